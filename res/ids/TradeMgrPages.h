#pragma once
// Ids of the TradeMgrPages table: the trade manager sheet's trade-log and position pages.
#include <cstdint>

inline constexpr uint32_t IDD_TM_TRADE_LOG = 140;        // "トレードログ"
inline constexpr uint32_t IDD_TM_STOCK_POSITIONS = 142;  // "証券ポジション"
inline constexpr uint32_t IDD_TM_OPTION_POSITIONS = 143; // "オプションポジション"
inline constexpr uint32_t IDD_TM_FUTURES_POSITIONS = 216; // "先物"
inline constexpr uint32_t IDC_TM_TRADE_LOG_LIST = 1245;
inline constexpr uint32_t IDC_TM_STOCK_LIST = 1252;
inline constexpr uint32_t IDC_TM_OPTION_LIST = 1255;
inline constexpr uint32_t IDC_TM_FUTURES_LIST = 1437;
inline constexpr uint32_t IDS_TM_SHEET_CAPTION = 147;    // "プロパティシート"
