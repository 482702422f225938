#pragma once
// Ids of the BasketSend table: why a basket line was not sent (its "Message" cell).
#include <cstdint>

inline constexpr uint32_t IDS_BASKET_CBOT_NO_STOP_LIMIT = 444;   // futures stop-limit order on CBOT
inline constexpr uint32_t IDS_BASKET_BAD_EXCHANGE = 465;         // no Level I seen yet (listing code ' ')
inline constexpr uint32_t IDS_BASKET_BAD_SIDE = 466;             // side not allowed for the symbol type
inline constexpr uint32_t IDS_BASKET_NO_MAINTENANCE = 468;       // futures line without a maintenance price
inline constexpr uint32_t IDS_BASKET_BAD_TRADE_TYPE = 469;       // symbol type other than S, O, F
inline constexpr uint32_t IDS_BASKET_BAD_CONDITION = 470;        // trade condition other than MKT, LMT, STP, STL
inline constexpr uint32_t IDS_BASKET_BAD_SOURCE = 471;           // option open/close code not allowed for the side
inline constexpr uint32_t IDS_BASKET_BAD_COUNTRY = 480;          // stock of a market without an order route
