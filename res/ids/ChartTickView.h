#pragma once
// Ids of the tick chart window: its kind's document string and menu, its context menu 220 and
// the commands that only it has. The commands it shares with the chart window keep the chart
// window's ids (res/ids/ChartView.h: 33118-33122, 33129, 33130, 33146, 33245, 33263, 33189 and
// the study menu 322); the tool bar toggle 33254 is kShowChartToolbarCommand (charts/ChartFrame.h).
#include <cstdint>

inline constexpr uint32_t IDR_CHART_TICK_VIEW = 214;            // document string and menu bar
inline constexpr uint32_t IDR_TICK_CHART_CONTEXT = 220;         // popup "チャート"

// --- commands ----------------------------------------------------------------------------------
inline constexpr uint32_t IDM_TV_TICKS_PER_CANDLE = 33134;      // "カスタム..."
inline constexpr uint32_t IDM_TV_ALWAYS_ON_TOP = 33183;         // "常に上部に"
