#pragma once
// The chart window kinds: their document, frame and view classes, and opening a compare chart.
//
// Threading: the user-interface thread.
#include <string_view>

// Called once at start, before the window kinds' templates are registered.
void RegisterChartKinds();

// Opens a compare chart of two symbol keys (as a chart window's comparison commands do, through
// g_PendingCompareChart): mode 1 dual axis, 2 comparison. 1 when a window was opened.
int OpenCompareChart(std::string_view key1, std::string_view key2, int mode, int barMinutes, int periodCode);
// Opens a tick chart of a symbol key of kind 1 stock, 3 option or 15 futures (through the
// pending chart-open record). 1 when a window was opened.
int OpenTickChart(std::string_view key, int kind);
// The demo switch's text "QQQ,MSFT[,mode]" (symbols without their market code): a compare
// chart of 1-minute bars of 5 days. 0 for a text that names fewer than two symbols.
int OpenDemoCompareChart(std::string_view symbols);
