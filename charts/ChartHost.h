#pragma once
// CChartHost: what a chart window owns apart from its data source, and what every pane reads
// while it draws: plot geometry, scroll and zoom figures, colours, switches, fonts, the bar
// arrays, the overlay parameter table and the pane stack. The chart view and the tick chart
// view derive from it and supply their bar arrays; tests fill one by hand.
//
// Two names for one thing, kept once here:
//   CChartCanvas (the panes' name for the host)   -> CChartHost
//   plotRect                                      -> PlotLeft, PlotTop, PlotRight, PlotBottom
//   chartRect                                     -> ChartRect
//   firstBar / barSpacing / barGap               -> FirstVisibleBar / BarSpacing / BarGap
//   fitMode, IsFitMode                            -> FitMode, IsCompressed
//   FitScale                                      -> BarsPerSlot
//   PlotWidth                                     -> CompressedColumnCount
//   StudyAt / AddStudy / RemoveStudy (pane)       -> HitTestCaption / AddTabStudy / RemoveTabStudy
//   settings' main study record                   -> MainStudy
//   dataLoaded                                    -> IsValid
//   priceDenominator / barMinutes / periodCode    -> PriceDenominator / BarMinutes / PeriodCode
//   symbol / symbol2                              -> Symbol / Symbol2
//   the eleven colours (down, up, up wick, down wick, background, drawing, frame, scale,
//   grid, date grid, outline)                     -> DownColor ... OutlineColor below
//   font 1 / font 2                               -> Font1* (messages, values) / Font2* (scale)
//
// Threading: UI thread only. PaneLock guards Panes and every pane's state; it is re-entrant.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "chartdata/ChartPara.h"
#include "chartdata/ChartSingleQuote.h"
#include "chartdata/Indicators.h"
#include "platform/gdi/DC.h"
#include "platform/threads/CriticalSection.h"

class CChartPane;
class CChartSymbolCache;

// A chart font from its face, height, weight and italic flag (width, escapement, orientation
// 0; default precision and charset; proof quality; pitch-and-family 4).
pf::Font CreateFontByFace(const std::string& face, int height, int weight, int italic);

// The bars a pane walks: the point-and-figure columns in style 4, the bars otherwise.
struct ChartActiveBars {
    ChartBars bars;
    std::span<const CPointFigureColumn> columns;
    bool isColumns = false;
    int size() const {
        return static_cast<int>(isColumns ? columns.size() : bars.size());
    }
};

// One record of the overlay parameter table. Enabled flags and integers of parameter index
// 0..5 sit in the stored slots 0, 2, 1, 3, 4, 5 (the document keeps that layout); colours in
// slots 0..5; three doubles, index 2 and above reading the third.
struct ChartOverlayDefaults {
    std::array<int32_t, 6> enabled{};  // stored slots
    std::array<int32_t, 6> ints{};     // stored slots
    std::array<uint32_t, 6> colors{};
    std::array<double, 3> doubles{};

    static int Slot(int index);  // parameter index -> stored slot; -1 outside 0..5
    int32_t GetEnabled(int index) const;
    int32_t GetInt(int index) const;
    uint32_t GetColor(int index) const;
    double GetDouble(int index) const;
    void SetEnabled(int index, int32_t v);
    void SetInt(int index, int32_t v);
    void SetColor(int index, uint32_t v);
    void SetDouble(int index, double v);
    // Fills the record from a study record's parameters (and back).
    void FromPara(const CChartPara& para);
    void ToPara(CChartPara& para) const;
};

class CChartHost {
public:
    static constexpr int kOverlayKinds = 58;  // study kinds 0..57
    static constexpr int kMaxPanes = 100;

    CChartHost();
    virtual ~CChartHost();
    CChartHost(const CChartHost&) = delete;
    CChartHost& operator=(const CChartHost&) = delete;

    // --- Bars. A window overrides these to hand out its own arrays; the base answers the
    // host's PriceBars and Columns (what tests fill).
    virtual ChartActiveBars GetBars() const;
    virtual ChartBars GetPriceBars() const;
    int GetBarCount() const { return GetBars().size(); }

    // --- Fit mode (the whole history squeezed into the plot width).
    bool IsCompressed() const { return FitMode == 1; }
    // Bars per pixel column when compressed with a spacing of 1, else 1.0 (also 1.0 when the
    // plot has no width).
    double BarsPerSlot() const;
    int CompressedColumnCount() const { return BarGap / 2 + PlotRight - PlotLeft - 16; }

    // --- Fonts (created per call, as every chart drawing does).
    pf::Font CreateChartFont(int which) const;  // 1: font 1, 0: font 2
    pf::Font CreateBoldFont() const;             // font 1 in weight 700
    // Each selects its font and returns the one it replaced.
    pf::Font SelectCaptionFont(pf::DC& dc) const;  // bold font 1
    pf::Font SelectValueFont(pf::DC& dc) const;    // font 1
    pf::Font SelectScaleFont(pf::DC& dc) const;    // font 2

    bool IsFitMode() const { return IsCompressed(); }

    int GetPeriodCode() const { return PeriodCode; }
    int GetBarMinutes() const { return BarMinutes; }
    bool IsCandleStyle() const { return ChartStyle == 2; }

    // Builds a study pane of `kind` with `role` (0 own pane, 1 tab study, 2 overlay): a
    // CStudyPane, or a plain pane for the price kinds 1..3.
    virtual std::unique_ptr<CChartPane> CreateStudyPane(int kind, int role);

    // --- Pane stack (each under PaneLock). A pane's height ratio is its record's pane weight.
    // Tops and bottoms from the ratios; pane 0 leaves the date axis strip below it. Ratios that
    // do not add up to 1 (a hand-edited or damaged settings file) are scaled to 1 and stored
    // back, and a ratio that is not above 0 first takes the standard one for its place, so
    // every pane fits the chart and none is lost.
    void LayoutPanes();
    // The standard ratios for the pane count, then LayoutPanes.
    void ResetPaneRatios();
    // The first pane whose plot columns and rows hold the point; -1 when none.
    int PaneAt(pf::POINT p);
    // The first pane whose top edge (one row either side) is under the point; -1 when none.
    int DividerAt(pf::POINT p);
    // Clips the DC to a pane's band of the plot; false for an index outside the stack.
    bool ClipToPane(pf::DC& dc, int paneIndex, pf::Region& region);
    // The price pane draws that bar wholly in the colour (pattern marks).
    void DrawPriceBar(pf::DC& dc, int index, pf::COLORREF colour);
    // The pane whose legend holds a study entry under the point, the study in `study`.
    // Entries of the price kinds 1..3 are passed over; -1 also when the entry is the pane's own
    // study while the pane holds tab studies (that one cannot be dragged off).
    int StudyLabelAt(pf::POINT p, CChartPane** study = nullptr);
    // The first shown pane whose record id is `id`; -1 when none.
    int FindVisiblePane(uint32_t id, CChartPane** pane = nullptr);
    // The region becomes the DC's present clip box (to restore clipping after ClipToPane).
    void SelectClipBoxRegion(pf::DC& dc, pf::Region& region);

    // --- Divider drag (SplitterPane is the pane below the divider).
    // XOR line across the chart at the point's y while it stays more than 20 px inside the
    // two neighbours; `final` erases the last line. Nothing unless SplitterPane is set.
    void DrawSplitterLine(pf::POINT p, bool final, pf::DC& dc);
    // Moves height ratio between the dragged pane and the one above it only, from
    // SplitterPoint; a pane of no height takes nothing (no division by zero).
    void ApplySplitter();

    // --- Crosshair readouts: the price pane's data window for the point, then every other
    // pane's legend values for the bar under it. Answers that bar index (-1 none).
    int DrawCrosshairInfo(pf::DC& dc, pf::POINT p);
    void EraseCrosshairInfo(pf::DC& dc);

    // --- Moves DragStudy (from pane DragSourcePane) into pane `target`: as a tab study of a
    // shown pane, else in place of that pane (a study pane of DragStudyKind with the same
    // extent and ratio). False when nothing was moved.
    bool MoveStudyToPane(int target);
    // The price pane's overlays become exactly the kinds of MainStudy's overlay list.
    void SyncOverlays();

    // The overlay table's record of a kind; null outside 0..57.
    ChartOverlayDefaults* OverlayRecord(int kind);
    const ChartOverlayDefaults* OverlayRecord(int kind) const;

    // --- Geometry and scroll.
    int PlotLeft = 0;
    int PlotTop = 0;
    int PlotRight = 0;
    int PlotBottom = 0;
    int ClientRight = 0;      // right edge of the price-scale column
    pf::RECT ChartRect{};     // client area less the scroll bar
    int FirstVisibleBar = 0;
    int VisibleBarCount = 0;
    int BarGap = 1;
    int BarSpacing = 5;
    int FitMode = 0;
    int DateAxisHeight = 0;
    int PriceAxisWidth = 0;

    // --- Colours (0x00BBGGRR).
    pf::COLORREF DownColor = 0x0000FF;
    pf::COLORREF UpColor = 0x008000;
    pf::COLORREF UpWickColor = 0x578B2E;
    pf::COLORREF DownWickColor = 0x0000FF;
    pf::COLORREF BackColor = 0xFFFFFF;
    pf::COLORREF DrawingColor = 0xFF0000;  // lines the user draws
    pf::COLORREF FrameColor = 0x000000;
    pf::COLORREF ScaleColor = 0x000000;
    pf::COLORREF GridColor = 0xC0C0C0;
    pf::COLORREF DateGridColor = 0xC0C0C0;
    pf::COLORREF OutlineColor = 0x000000;
    pf::COLORREF TipBackColor = 0xE1FFFF;
    pf::COLORREF TipTextColor = 0x00AD0000;
    pf::COLORREF DataWindowBackColor = 0xE1FFFF;
    pf::COLORREF DataWindowLabelColor = 0x000000;
    pf::COLORREF DataWindowValueColor = 0x800000;
    // 0xFFFFFF minus (background XOR 0xFF0000): the XOR drawing colour.
    pf::COLORREF XorColor() const { return 0xFFFFFF - (BackColor ^ 0xFF0000); }

    // --- Switches.
    int FillCandles = 1;
    int ShowGrid = 1;
    int UseOutlineColor = 0;
    int PriceOnAxis = 0;
    int IsValid = 0;  // bars are loaded and the panes may draw (dataLoaded)

    // --- Text metrics of the chart font (set by the window's layout).
    int LineHeight = 14;
    int TextHeight = 12;

    // --- Fonts.
    std::string Font1Face = "Arial";
    int Font1Height = -12;
    int Font1Weight = 400;
    int Font1Italic = 0;
    std::string Font2Face = "Arial";
    int Font2Height = -11;
    int Font2Weight = 400;
    int Font2Italic = 0;

    // --- What is shown.
    int ChartStyle = 2;        // 1 bars, 2 candles, 3 close line, 4 point and figure
    int InstrumentClass = 1;   // 15 futures
    int PriceDenominator = 1;  // 1 decimal, else 8, 16, 32, 64 or 128
    int PeriodCode = -1;
    int BarMinutes = -1;
    std::string Symbol;   // market-prefixed key
    int SymbolKind = 1;   // 1 stock, 3 option, 15 futures
    std::string Symbol2;  // empty unless a spread is shown
    int Symbol2Kind = 1;
    int SpreadBasis = 2;  // 0 ask, 1 bid, 3 VWAP, else last
    double Multiplier1 = 1.0;
    double Multiplier2 = 1.0;
    int ReversalAmount = 3;
    double BoxSize = 0.0;  // 0: not chosen yet; the panes draw no boxes for 0 or below

    // Overlay parameter table, index = study kind.
    std::array<ChartOverlayDefaults, kOverlayKinds> OverlayDefaults{};

    // --- Bar arrays (what GetBars/GetPriceBars answer unless a window overrides them).
    std::vector<CChartSingleQuote> PriceBars;
    std::vector<CPointFigureColumn> Columns;
    std::vector<CChartSingleQuote> VwapBars;     // the VWAP line's bars (study kind 57)
    std::vector<CChartSingleQuote> CompareBars;  // the compare overlay's bars (kind 56)
    int LegendBox = 0;  // 1: last-value markers instead of the caption line
    CChartSymbolCache* SymbolCache = nullptr;

    // --- Window state read and written by the view's input handlers.
    std::array<int, 4> PreDayLineShown{};  // pre-day open/high/low/close line drawn
    int Initialised = 0;                   // OnInitialUpdate finished; sizing ignored before
    int CrosshairFresh = 0;
    int CrosshairHidden = 1;
    int CrosshairTracking = 0;
    pf::POINT CrosshairPoint{-1, -1};
    // The tick chart view's command enable flags (the chart view keeps its own).
    int CanZoomOut = 1;
    int CanZoomIn = 1;
    int CanScrollLeft = 1;
    int CanScrollRight = 1;
    int SymbolEntryShown = 0;
    std::string SpreadKey;
    int ScrollMin = 0;
    int PageBars = 5;
    int GeneralOptions[3] = {};  // the document's general page
    int SplitterDragging = 0;
    int SplitterPane = -1;
    int SplitterFresh = 0;
    pf::POINT SplitterPoint{};
    int StudyDragging = 0;
    int DragStudyKind = 0;
    int DragSourcePane = -1;
    CChartPane* DragStudy = nullptr;  // also the right-clicked study
    int StudyMenuPending = 0;
    int DrawTool = 0;  // 0..8
    pf::POINT ToolAnchor{-1, -1};
    pf::POINT ToolEnd{-1, -1};
    int SelectedDrawing = -1;
    std::string VwapKey;
    // The main study record of the chart settings: its overlay list is what the price pane
    // shows (SyncOverlays).
    CChartPara MainStudy{1};

    // --- Pane stack, top to bottom; pane 0 is the price pane.
    std::vector<std::unique_ptr<CChartPane>> Panes;
    pf::CriticalSection PaneLock;
};

// The panes' name for the host.
using CChartCanvas = CChartHost;
