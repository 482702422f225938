#pragma once
// Ids of the OrderHistory table: the trade manager's order-history page (form 145).
#include <cstdint>

inline constexpr uint32_t IDD_ORDER_HISTORY = 145;          // "過去のトレードログ"
inline constexpr uint32_t IDC_OH_FROM_DAY = 1148;
inline constexpr uint32_t IDC_OH_FROM_MONTH = 1261;
inline constexpr uint32_t IDC_OH_FROM_YEAR = 1173;
inline constexpr uint32_t IDC_OH_TO_DAY = 1149;
inline constexpr uint32_t IDC_OH_TO_MONTH = 1263;
inline constexpr uint32_t IDC_OH_TO_YEAR = 1174;
inline constexpr uint32_t IDC_OH_SEARCH = 1258;             // "検索"
inline constexpr uint32_t IDC_OH_SYMBOL = 1043;             // at most 20 characters
inline constexpr uint32_t IDC_OH_SIDE = 1279;               // "ALL", "BUY", "SELL"
inline constexpr uint32_t IDC_OH_STATUS = 1278;             // the 17 status items
inline constexpr uint32_t IDC_OH_TRADE_ID = 1152;           // at most 36 characters
inline constexpr uint32_t IDC_OH_LIST = 1262;               // COrderListCtrl
