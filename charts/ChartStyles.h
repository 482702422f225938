#pragma once
// Chart styles and point-and-figure columns: what switching the price pane's style does to a
// chart window, and how the columns are built from the bars, kept up to date by live bars and
// parameterised. The chart view delegates its SetChartType, BuildPointFigure and
// UpdatePointFigure here; the price pane draws the columns (Columns of CChartHost).
//
// Names kept once: chartStyle -> CChartHost::ChartStyle; pfColumns -> CChartHost::Columns;
// pfBoxSize / pfReversal -> CChartHost::BoxSize / ReversalAmount; pfBoxFixed stays the view's
// (and the document's) own flag and is passed in.
//
// A box size of 0 or below (or not finite) and a reversal below 1 never reach the column
// loops: the builders refuse them, and the sheet and document paths turn them into usable
// values first (SanitizePointFigureSettings).
//
// Threading: UI thread only; the caller holds the window's bar lock around anything that
// touches Columns (ApplyChartStyle takes PaneLock itself for the pane stack, and the bar lock
// it is given for the rebuild).
#include <cstdint>
#include <vector>

#include "chartdata/ChartSingleQuote.h"
#include "chartdata/Indicators.h"
#include "platform/threads/CriticalSection.h"

class CChartHost;

enum : int {
    kChartStyleBars = 1,         // "バーチャート"
    kChartStyleCandles = 2,      // "ローソク足チャート"
    kChartStyleCloseLine = 3,    // "C&lose Only Chart"
    kChartStylePointFigure = 4,  // "ポイント＆フィギュアチャート"
};

inline constexpr int kPointFigureBarSpacing = 10;  // px per column in style 4
inline constexpr int kDefaultBarSpacing = 7;       // px per bar on leaving style 4
inline constexpr double kDefaultPointFigureBox = 1.0;
inline constexpr int kDefaultPointFigureReversal = 3;
inline constexpr int kMaxPointFigureReversal = 100;  // the most a document may carry

bool IsChartStyle(int style);  // 1..4

// --- Parameter checks.
// A box the column loops can divide by: finite and above 0.
bool IsUsableBoxSize(double box);
// 1..kMaxPointFigureReversal boxes.
bool IsUsableReversal(int reversal);
// Makes settings from a sheet or a document usable: a box of 0 or below (or not finite)
// becomes the default box and is no longer fixed (the next build chooses one); a reversal
// outside 1..100 becomes 3. True when something was changed.
bool SanitizePointFigureSettings(double& box, int32_t& reversal, int32_t& boxFixed);

// box x trunc(price x 1000 / (box x 1000)): truncated toward zero (12.345 at 0.05 -> 12.3).
// An unusable box leaves the price as it is.
double PointFigureLevel(double price, double box);

// --- Building and updating columns.
struct PointFigureBuild {
    bool built = false;   // false: no bars, or an unusable reversal or box
    double box = 0.0;     // the box size used (chosen when not fixed)
    int columnCount = 0;
};
// Rebuilds `columns` from the whole series (emptied first). When `boxFixed` is 0, or the
// given box is unusable, the box is chosen with ChooseBoxSize (high, low, period, reversal).
PointFigureBuild BuildPointFigureColumns(ChartBars bars, double box, int reversal, int boxFixed, int periodCode,
                                         std::vector<CPointFigureColumn>& columns);
// Extends the columns after the last bar changed or was appended, from that bar's close.
// Nothing (false) when columns or bars are empty, or the box or reversal is unusable.
// Answers true when the columns changed (a new column or a moved end).
bool UpdatePointFigureColumns(ChartBars bars, double box, int reversal, std::vector<CPointFigureColumn>& columns);

// The host's form of the two: reads GetPriceBars, BoxSize, ReversalAmount, PeriodCode and
// writes Columns (and BoxSize when it was chosen). The caller holds the bar lock.
PointFigureBuild RebuildPointFigure(CChartHost& host, int boxFixed);
bool UpdatePointFigure(CChartHost& host);

// --- Style switch.
struct ChartStyleChange {
    bool changed = false;         // false: the style was already `style` (or is not 1..4)
    bool enteredPointFigure = false;
    bool leftPointFigure = false;
    int activeBarCount = 0;       // the active array's length afterwards
};
// What SetChartType does to the host: style, BarSpacing (10 entering style 4, 7 leaving
// it), FitMode := 0 on either; entering style 4 deletes every pane after the price pane and
// every overlay of the price pane (and of MainStudy) under PaneLock, forgets a dragged or
// right-clicked study and a divider drag (their panes are gone), and rebuilds Columns
// when the host is valid. Between styles 1..3 only ChartStyle changes. The caller then
// recomputes the bar gap, runs FitOrScroll, ResetPaneRatios, saves the studies and the style
// into the document and redraws (only when `changed`).
// `barLock` (may be null) is taken around the rebuild of Columns, after PaneLock is released.
ChartStyleChange ApplyChartStyle(CChartHost& host, int style, int boxFixed, pf::CriticalSection* barLock = nullptr);

// --- Parameter sheet.
struct PointFigureSheetResult {
    bool stored = false;       // box and reversal were stored (pfBoxFixed then 1, or 0 for an
                               // automatic box); the title needs updating
    bool rebuild = false;      // the caller rebuilds the columns and the scroll range
};
// The Parameter sheet confirmed: for a style-4 chart whose box or reversal differs from the
// host's (or whenever `autoScaleChanged`), stores both into the host and sets `boxFixed` to
// 1; a box of 0 or below means "automatic" (boxFixed 0, box kept) and a reversal below 1
// keeps the host's. `rebuild` whenever the host is valid.
PointFigureSheetResult ApplyPointFigureSheet(CChartHost& host, int32_t& boxFixed, double sheetBox,
                                             int32_t sheetReversal, bool autoScaleChanged);
