#pragma once
// Ids of the dual-axis, ticker-list and tick-chart configuration dialogs. Control ids repeat
// between dialogs, as the templates give them.
#include <cstdint>

inline constexpr uint32_t IDD_CHART_TICK_CONFIG = 255;   // "ティックチャートコンフィギュア..."
inline constexpr uint32_t IDD_CHART_DUAL_AXIS = 256;     // "２軸チャート "
inline constexpr uint32_t IDD_CHART_TICKER_LIST = 264;   // "ティッカーリスト"

inline constexpr uint32_t IDC_CDA_TICKER1 = 1153;
inline constexpr uint32_t IDC_CDA_TICKER2 = 1144;
inline constexpr uint32_t IDC_CTL_GROUP = 1688;
inline constexpr uint32_t IDC_CTL_FIRST_CHECK = 34817;   // run-time check box of ticker i: + i
inline constexpr uint32_t IDC_CTC_TICKS = 1153;
