#pragma once
// Ids of the StockHotkeys table: the stock box's hotkey orders and their refusals.
#include <cstdint>

inline constexpr uint32_t IDS_ROUTE_NOT_AVAILABLE = 379;     // "ルート利用不可", after the route and a blank
inline constexpr uint32_t IDS_NO_DIRECT_ECN = 380;           // mode 1 finds no available ECN
inline constexpr uint32_t IDS_NO_LEVEL2_ROW = 426;           // mode 2 finds no row
inline constexpr uint32_t IDS_NO_SCAN_ROUTE = 427;           // mode 3 finds no listed route
// Texts of our own (no number of the original's table).
inline constexpr uint32_t IDS_HK_BAD_TEMPLATE = 0x4B70;      // a template without price base or share mode

// The hotkey commands the box answers.
inline constexpr uint32_t ID_SB_HK_BUY = 32845;
inline constexpr uint32_t ID_SB_HK_BID = 233;
inline constexpr uint32_t ID_SB_HK_SELL = 32846;
inline constexpr uint32_t ID_SB_HK_OFFER = 234;
inline constexpr uint32_t ID_SB_HK_SHORT_SELL = 32847;
inline constexpr uint32_t ID_SB_HK_SHORT_OFFER = 235;
inline constexpr uint32_t ID_SB_HK_AUTO_SHORT = 262;
inline constexpr uint32_t ID_SB_HK_RESERVE = 250;
inline constexpr uint32_t ID_SB_HK_STOP = 251;
inline constexpr uint32_t ID_SB_HK_SELL_ALL_LONGS = 252;
inline constexpr uint32_t ID_SB_HK_BUY_ALL_SHORTS = 253;
inline constexpr uint32_t ID_SB_HK_EXIT_ALL = 254;
inline constexpr uint32_t ID_SB_HK_CANCEL_LAST = 249;
inline constexpr uint32_t ID_SB_HK_CANCEL_BOX = 464;
inline constexpr uint32_t ID_SB_HK_CANCEL_FIRST = 465;
inline constexpr uint32_t ID_SB_HK_CANCEL_ALL = 466;
