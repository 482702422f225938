#pragma once
// Ids of the ChartToolbars table: the picture strips of the chart windows' tool bars.
#include <cstdint>

inline constexpr uint32_t IDR_CHART_TOOLBAR = 156;       // chart frames, 22 pictures of 16 x 16
inline constexpr uint32_t IDR_TICK_CHART_TOOLBAR = 187;  // tick and compare chart frames, 6 pictures
