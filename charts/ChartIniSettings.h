#pragma once
// The chart windows' program-wide settings from MainIni's [CHART] section, read once when
// the main frame is created, and the pending requests a chart command leaves for the window
// it opens.
//
// Other names in the chart windows' code: g_MinuteList is g_ChartMinuteList,
// LoadChartSettings is LoadChartIniSettings, g_PendingChartOpen is g_PendingCompareChart.
//
// Threading: the user-interface thread only (start-up, the chart commands and dialogs).
#include <array>
#include <string>
#include <string_view>
#include <vector>

// [CHART] "MinSelectString" holds at most this much.
inline constexpr size_t kMinSelectStringMax = 255;
inline constexpr size_t kMinSelectValuesMax = 50;
inline constexpr int kFibonacciLevelCount = 18;

// The bar minutes the chart windows' minutes combo offers.
extern std::vector<int> g_ChartMinuteList;
inline std::vector<int>& g_MinuteList = g_ChartMinuteList;
// The list without a usable "MinSelectString": 1, 2, 3, 4, 5, 10, 13, 15, 20, 30, 60, 90.
const std::vector<int>& DefaultChartMinuteList();

// Level flags and line width a new Fibonacci drawing takes.
extern std::array<int, kFibonacciLevelCount> g_FibonacciDefaults;
extern int g_FibonacciWidth;
inline constexpr std::array<int, kFibonacciLevelCount> kInitialFibonacciLevels = {0, 0, 0, 1, 1, 0, 1, 1, 1,
                                                                                  0, 0, 0, 1, 0, 0, 0, 0, 0};

// A symbol of a pending request: a key (at most 63 characters) and its instrument type.
struct CChartSymbolRecord {
    std::string key;
    int type = 1;
};

// Left by the "2軸チャート" (mode 1) and "チャート比較" (mode 2) commands for the compare
// view that opens next; the view reads it and leaves it as it is.
struct CPendingCompareChart {
    std::array<CChartSymbolRecord, 2> symbols;
    int mode = 2;
    int barMinutes = 1;
    int periodCode = 5;
};
extern CPendingCompareChart g_PendingCompareChart;
inline CPendingCompareChart& g_PendingChartOpen = g_PendingCompareChart;

// Left by the spread chart command for the next chart window created (dataKind 3 = spread).
struct CPendingSpreadChart {
    CChartSymbolRecord tickerA;
    CChartSymbolRecord tickerB;
    int priceType = 2;   // 0 ask, 1 bid, 2 last, 3 VWAP
    double multiplierA = 1.0;
    double multiplierB = 1.0;
    int dataKind = 0;    // 0: nothing pending
    int barMinutes = 1;
    int periodCode = 5;
};
extern CPendingSpreadChart g_PendingSpreadChart;
// The data kind the next chart window takes (1 an ordinary chart, 3 a spread chart).
extern int g_PendingChartDataKind;

// Reads [CHART] of the main settings file (g_MainIniPath): the minute list, the Fibonacci
// width and levels; clears the pending spread request; sets the pending data kind to 1.
// A "MinSelectString" past 255 characters or 50 values is used up to there (a cut-off value
// is left out) and a line in "ConnectionStatus.txt" says so; values that are not whole
// positive minutes are left out too. Fewer than two values give the default list.
void LoadChartIniSettings();
void LoadChartIniSettings(const std::string& mainIniPath);
// The same on the text of a settings file (no file is read).
void LoadChartIniSettingsFromText(std::string_view iniText);
inline void LoadChartSettings() { LoadChartIniSettings(); }

// The minute list of one "MinSelectString" value; `note` gets the message when the value was
// cut (left empty otherwise).
std::vector<int> ParseMinuteList(std::string_view value, std::string* note);
// "MinSelectString" for a list (what the minute dialog writes).
std::string FormatMinuteList(const std::vector<int>& minutes);
