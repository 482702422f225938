#pragma once
// Ids of the FuturesPanes table: the forms of the futures order box's bid and ask panes.
#include <cstdint>

inline constexpr uint32_t IDD_FUTURES_BID = 331;        // caption above the bid list
inline constexpr uint32_t IDC_FUTURES_BID_CAPTION = 1406;   // centred static "Bid"
inline constexpr uint32_t IDC_FUTURES_BID_LIST = 1821;      // report, no scrolling, no header
inline constexpr uint32_t IDD_FUTURES_ASK = 332;        // caption above the ask list
inline constexpr uint32_t IDC_FUTURES_ASK_CAPTION = 1407;   // centred static "Ask"
inline constexpr uint32_t IDC_FUTURES_ASK_LIST = 1090;      // report, no scrolling, no header
