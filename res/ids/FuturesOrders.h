#pragma once
// Ids of the FuturesOrders table: the futures DOM window's and ladder's order refusals.
#include <cstdint>

// "CMEではストップマーケットオーダーが利用できません.": a stop order on the CME route.
inline constexpr uint32_t IDS_CME_NO_STOP_MARKET = 443;
// A contract whose margins have not arrived: its orders cannot be checked by the server yet.
inline constexpr uint32_t IDS_FUTURES_NO_MARGINS = 4443;
// A typed price or trail that is not a number in the contract's notation.
inline constexpr uint32_t IDS_FUTURES_BAD_PRICE_TEXT = 4444;
