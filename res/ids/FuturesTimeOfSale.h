#pragma once
// Ids of the FuturesTimeOfSale table: the form of the futures time-and-sales panes.
#include <cstdint>

inline constexpr uint32_t IDD_FUTURES_TIME_OF_SALE = 308;    // caption above the print list
inline constexpr uint32_t IDC_FTS_CAPTION = 1792;             // centred static "タイムオブセール"
inline constexpr uint32_t IDC_FTS_LIST = 1793;                // report, owner data
