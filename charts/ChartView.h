#pragma once
// CChartView2: the chart window of one symbol (or the spread of two): the price pane and the
// study panes of CChartHost over the bars that the chart data service keeps, the scroll strip
// along the bottom and a hidden symbol entry box. Its document is CChartViewDoc ("Chart<n>.cha").
//
// Data road: the view subscribes its symbol key, kind and period at g_ChartDataService; the
// service's notifications (WM_CHART_DATA_READY and the others, sent with SendNotifyMessage)
// reach WindowProc on the user-interface thread; the view rebuilds or extends its bars
// (ChartPeriods.h), lets the panes recompute (1224 / 1227) and sets `redrawRequest`, which the
// one-second timer turns into at most one repaint (1: live layer) or rebuild (2) per second.
//
// Other names of members kept once:
//   dataLoaded -> IsValid; firstBar -> FirstVisibleBar; barSpacing -> BarSpacing; fitMode ->
//   FitMode; scrollMin / pageBars -> ScrollMin / PageBars; spreadKey / vwapKey -> SpreadKey /
//   VwapKey; symbolCache -> SymbolCache; priceDenominator -> PriceDenominator; crosshair
//   state -> Crosshair*; vwapBars / compareBars -> VwapBars / CompareBars; the settings' main
//   study record -> MainStudy; period / minutes -> PeriodCode / BarMinutes; symbol, kind,
//   second symbol -> Symbol, SymbolKind, Symbol2, Symbol2Kind; the spread's price type ->
//   SpreadBasis; multipliers -> Multiplier1 / Multiplier2; pfReversal / pfBoxSize ->
//   ReversalAmount / BoxSize; `initialised` -> Initialised; `symbolEntryShown` ->
//   SymbolEntryShown (all of CChartHost). `bars` lives in the host's PriceBars and `pfColumns`
//   in its Columns, so the panes read them without a virtual call; `barLock` guards both.
//   The chart view keeps its own command flags (canZoomIn ...); the host's CanZoomIn ... are
//   the tick chart's.
//
// Threading: the user-interface thread only. Lock order everywhere: PaneLock, then barLock.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "chartdata/ChartSingleQuote.h"
#include "charts/ChartDrawings.h"
#include "charts/ChartHost.h"
#include "charts/ChartPeriods.h"
#include "charts/ChartScrollStrip.h"
#include "charts/OptionChartDlg.h"
#include "charts/TitleTipWnd.h"
#include "platform/gdi/DC.h"
#include "platform/threads/CriticalSection.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "shell/controls/SymbolEdit.h"

class CChartViewDoc;
class CChartSymbolCache;
class COptionChartDlg;
class CChartParaPageMain;
class CSymbolDropTarget;

// A chart view's subscription call, as the chart data service saw it (tests read these).
struct ChartViewSubscription {
    bool subscribe = true;
    std::string key;
    int kind = 1;
    int period = 0;
    bool operator==(const ChartViewSubscription&) const = default;
};

class CChartView2 : public CFormViewUpdateWnd, public CChartHost {
    PF_DECLARE_MESSAGE_MAP()
public:
    static constexpr const char* kKindName = "Chart";
    static constexpr pf::UINT kTimerId = 1;
    static constexpr pf::UINT kTimerMs = 1000;
    static constexpr int kScrollBarHeight = 20;
    static constexpr int kScrollBarId = 1584;
    static constexpr int kSymbolEditId = 1502;

    CChartView2();
    ~CChartView2() override;

    CChartViewDoc* GetChartDoc() const;

    // ---- CChartHost: `pfColumns` in style 4, else `bars` ----
    ChartActiveBars GetBars() const override;
    ChartBars GetPriceBars() const override;

    // ---- hooks ----
    void RedrawChart() override;
    // Type 0 stock, 1 option, 2 futures; 0 without effect for a null or a too short text.
    int32_t SetSymbol(const char* symbolKey, int32_t instrumentType) override;
    void CancelSymbolEntry() override;
    pf::LRESULT WindowProc(pf::UINT message, pf::WPARAM wParam, pf::LPARAM lParam) override;

    // ---- subscriptions ----
    void SubscribeSeries(const std::string& key, int kind, int period);
    void UnsubscribeSeries(const std::string& key, int kind, int period);
    void UnsubscribeComposite(const std::string& key, int period);
    void SubscribeSpread(const std::string& symbol, int kind, const std::string& symbol2, int kind2, int minutes);
    void SubscribeVwap();
    void UnsubscribeVwap(const std::string& symbol, int kind);
    // Runs a period or reload result's requests in order.
    void ExecuteRequests(const std::vector<ChartRequest>& requests);
    // "s%s", "o%s", "f%s" for kinds 1, 3, 15; empty otherwise.
    static std::string PrefixedSymbol(const std::string& key, int kind);
    static std::string MakeSpreadKey(const std::string& symbol, int kind, const std::string& symbol2, int kind2,
                                     double multiplier1, double multiplier2, int minutes, int priceType);
    static std::string MakeVwapKey(const std::string& symbol, int kind);

    // ---- the chart data service's notifications (WindowProc calls these; so do tests) ----
    pf::LRESULT OnChartDataReady(pf::WPARAM period, CChartSymbolCache& cache);
    pf::LRESULT OnChartBarUpdate(pf::WPARAM period, CChartSymbolCache& cache);
    // The common end of a history load once the bars are built.
    pf::LRESULT FinishHistoryLoad();
    void OnChartSymbolUnknown(CChartSymbolCache& cache);
    void OnChartNotPermitted(CChartSymbolCache& cache);
    void OnChartInfoUpdate(CChartSymbolCache& cache);
    pf::LRESULT OnChartVwapUpdate(CChartSymbolCache& cache);
    void OnTimer(pf::UINT_PTR id) override;

    // ---- period commands ----
    void OnPeriodSelected();          // 33112 (CBN_SELCHANGE)
    void OnBarMinutesSelected();      // 33124 (CBN_SELCHANGE); "Custom" opens the minute list
    void OnRefresh();                 // 33118
    void ReloadData();
    // What the combos' choices do, without the frame (tests call them directly).
    void SelectPeriod(int periodCode);
    void SelectBarMinutes(int minutes);
    // The symbol edit's entry type of the current kind (0 stock, 1 option, 2 futures).
    int EntryType() const;
    // The period logic's view of this window.
    ChartPeriodState PeriodState() const;
    // Both combos of the frame's tool bar show the period.
    void ShowPeriodInToolbar();
    // The window title from the current state (FormatChartTitle).
    void UpdateTitle();
    // The document's corrections of the current series applied to the bars.
    void ApplyStoredCorrections();
    std::string SeriesKey() const;
    void OnAlwaysOnTop();             // 33181
    void OnShowToolbar();             // 33254
    void OnUpdateAlwaysOnTop(pf::CmdUI* ui);
    void OnUpdateShowToolbar(pf::CmdUI* ui);
    // The commands of later work: disabled.
    void OnUpdateDisabled(pf::CmdUI* ui);

    // ---- commands, studies and chart settings (ChartViewCommands.cpp) ----
    // What the indicator dialog calls while open; each writes the document at once.
    void AddStudyPane(const CChartPara& record);
    void AddOverlay(const CChartPara& record);   // nothing but a redraw when the kind is shown
    void RemovePane(int index);                  // 0 (the price pane) and past the last: nothing
    void RemoveOverlay(int kind);
    void SetChartType(int style);                // 1 bars, 2 candles, 3 close line, 4 point and figure
    void ApplyChartFonts(const char* face1, int32_t height1, int32_t weight1, int32_t style1, const char* face2,
                         int32_t height2, int32_t weight2, int32_t style2) override;
    // The eleven colours in the document's order (down, up, up wick, down wick, background,
    // drawing, frame, scale, grid, date grid, outline).
    // `write` false: the caller writes the document once after several setters.
    void SetChartColors(const std::array<pf::COLORREF, 11>& colours, bool write = true);
    void SetGeneralOptions(int colouredCandles, int grid, int border, bool write = true);
    void SetExtendedHours(int flag, bool write = true);   // stored only; the Chart Default sheet reloads
    void RecomputeStudies();                     // every pane in full, then a redraw (loaded only)
    // The panes' records into the document, whose file is written.
    void SaveStudiesToDocument();
    // Bars dropped and the series asked for again (extended hours changed).
    void RequestSeriesAgain();
    void OnIndicators();                          // 33130
    void OnParameters();                          // 33129
    void OnChartDefault();                        // 33146
    void OnStudyParameters();                     // 33263 (the right-clicked study)
    void OnCloseStudy();                          // 33189 (the right-clicked study or pane)
    void OnFixErrorTick();                        // 33290
    void OnUpdateWhileLoaded(pf::CmdUI* ui);
    void OnUpdateFixErrorTick(pf::CmdUI* ui);

    // ---- layout, navigation, linking (ChartViewNav.cpp) ----
    void UpdateBarGap();
    void FitOrScroll();
    void RecalcChartLayout() override;
    void OnZoomIn();
    void OnZoomOut();
    void OnScrollLeft();
    void OnScrollRight();
    void OnFitToWindow();
    void OnUpdateZoomIn(pf::CmdUI* ui);
    void OnUpdateZoomOut(pf::CmdUI* ui);
    void OnUpdateScrollLeft(pf::CmdUI* ui);
    void OnUpdateScrollRight(pf::CmdUI* ui);
    void OnUpdateFitToWindow(pf::CmdUI* ui);
    void ReceiveLinkedSymbol(const char* symbolKey, int32_t instrumentType) override;
    void BroadcastSymbolOnce();

    // ---- painting, size, scroll (ChartViewPaint.cpp) ----
    // What a paint shows, on any DC: the cached chart layer (rebuilt when dropped), the live
    // layer, the XOR overlays.
    void PaintTo(pf::DC& dc);
    void PaintPanes(pf::DC& dc);          // the chart layer
    // The live layer; false when it asked for RedrawChart (never when `mayDropLayer` is false).
    bool PaintLiveUpdate(pf::DC& dc, bool mayDropLayer = true);
    void DrawScrollStrip(pf::DC& dc);     // the strip along the bottom 20 px

    // ---- keys, mouse, crosshair, tips and context menus (ChartViewInput.cpp) ----
    bool PreTranslateMessage(pf::MSG* msg) override;
    void OnRButtonDown(pf::UINT flags, pf::POINT pt) override;
    // A second press soon after the first is a press like any other (a new drag or click).
    void OnLButtonDblClk(pf::UINT flags, pf::POINT pt) override;
    void OnContextMenu(pf::Wnd* wnd, pf::POINT screenPt) override;
    // Snaps the point to the bar body's centre and keeps it as the crosshair (the paint draws
    // it); 1 when a crosshair is shown for it.
    int SnapCrosshair(pf::POINT pt);
    void DrawCrosshair(pf::DC& dc, pf::POINT pt, bool useStoredPoint);
    void ShowValueTip(pf::POINT pt);
    void ShowBarDataTip(pf::POINT pt);
    // Bar index under x (fit mode scaled); `column` gets the unscaled one.
    int BarIndexAt(int x, int* column = nullptr) const;
    // The context menu for the present state (167, 323, 321, 462 or 322), its items set;
    // 0 when none could be loaded.
    uint32_t PrepareContextMenu(pf::Menu& menu);
    // The scroll strip's share of the left button (ChartViewPaint.cpp); true when it took it.
    bool StripLButtonDown(pf::POINT pt);
    bool StripMouseMove(pf::POINT pt);
    bool StripLButtonUp(pf::POINT pt);
    CTitleTipWnd titleTip;                // value and bar data tips
    DrawingSegments hitSegments;          // the drawings' pieces of the last chart layer
    // The cursor the pointer shows (the platform keeps none): 0 arrow, else kCursor*.
    static constexpr int kCursorCross = 32515;   // IDC_CROSS
    static constexpr int kCursorSizeNS = 32645;  // IDC_SIZENS
    static constexpr int kCursorDrawing = 1340;
    static constexpr int kCursorStudy = 1100;
    int cursorShape = 0;
    int lastDragEffect = -1;              // the last symbol drag-out's result (-1 none)

    // ---- drawing-tool commands (ChartViewDrawCmds.cpp) ----
    void OnDrawingTool(pf::UINT id);      // 33141-33145, 33249, 33200, 33201, 33250
    void OnFibRetracementTool();
    void OnFibArcTool();
    void OnFibFanTool();
    void OnFibTimeZoneTool();
    void OnUpdateDrawingTool(pf::CmdUI* ui);
    void OnDeleteAllDrawings();           // 33139
    void OnDeleteSelectedDrawing();       // 33188
    void OnDrawingColour();               // 33187
    void OnFibonacciLevels();             // 33232
    void OnSupportLine();                 // 33149
    void OnPreviousDayLine(pf::UINT id);  // 33195-33198
    void OnUpdateSupportLine(pf::CmdUI* ui);
    void OnUpdatePreviousDayLine(pf::CmdUI* ui);
    void OnUpdateSelectedDrawing(pf::CmdUI* ui);
    void OnUpdateFibonacciLevels(pf::CmdUI* ui);
    void OnUpdateDataLoaded(pf::CmdUI* ui);

    // ---- spread, comparison and dual-axis charts, option calculator (ChartViewSpread.cpp) ----
    void OnDualAxisChart();           // 33115
    void OnComparisonChart();         // 33117
    void OnSpreadChart();             // 33227
    void OnOptionChart();             // 33135
    void OnTickChart();               // 33116: a tick chart of this symbol
    void OnUpdateRelatedChart(pf::CmdUI* ui);   // 33115, 33117, 33227: while data is loaded
    void OnUpdateOptionChart(pf::CmdUI* ui);
    // Called when the option calculator closes: deletes it and forgets it.
    void DestroyOptionChart();
    // The spread's last bar from the legs' last bars (under barLock): 1 when it changed.
    int AppendSpreadBar();
    // The same on given series: multiplier A x leg A's close - multiplier B x leg B's close.
    static int AppendSpreadBar(const std::vector<CChartSingleQuote>& legA, const std::vector<CChartSingleQuote>& legB,
                               std::vector<CChartSingleQuote>& spread, double multiplierA, double multiplierB,
                               int periodCode, int barMinutes);
    // The Parameter sheet's comparison group confirmed (non-spread charts): `on` the check box.
    void ApplyCompareSettings(bool on, const std::string& key, int kind, double multiplier, pf::COLORREF colour);
    // The Parameter sheet's spread group confirmed (spread charts with a ticker A); with
    // `priceScaleChanged` the values are stored and the data reloaded without comparing.
    void ApplySpreadSettings(const std::string& keyA, int kindA, const std::string& keyB, int kindB,
                             double multiplierA, double multiplierB, int priceType, bool priceScaleChanged);
    // Both of the above from the Main page after OK, as the chart's kind asks.
    void ApplyMainPageChartSettings(const CChartParaPageMain& page, bool priceScaleChanged);
    std::unique_ptr<COptionChartDlg> optionChartSlot;   // owns what optionChartDialog points to
    struct OptionChartOwner : IOptionChartOwner {
        CChartView2* view = nullptr;
        void OnOptionChartClosed(COptionChartDlg* dlg) override;
    } optionChartOwner;
    // The spread branches of the window's data road (ChartView.cpp calls them for kind 3).
    void TakePendingSpreadChart(CChartViewDoc& doc);   // a pending spread request into the document
    void SubscribeSpreadChart();
    pf::LRESULT OnSpreadDataReady(pf::WPARAM period, CChartSymbolCache& cache);
    pf::LRESULT OnSpreadBarUpdate(CChartSymbolCache& cache);
    pf::LRESULT OnSpreadQuoteUpdate(CChartSymbolCache& cache);
    pf::LRESULT OnSpreadVwapUpdate(CChartSymbolCache& cache);
    void SetSpreadSymbol();           // after SetSymbol stored the new ticker B
    bool OnSpreadSymbolUnknown(CChartSymbolCache& cache);   // ticker A refused: true when handled

    // ---- state (public: the panes, dialogs, V2's files and tests read it) ----
    CChartScrollStrip scrollBar;          // control 1584's place: drawn by the view
    CSymbolEdit symbolEdit;               // control 1502
    std::string captionBase;              // "Chart1"
    int windowNumber = 0;                 // registry slot
    int loadedBarCount = 0;
    int activeBarCount = 0;
    int scrollMax = 100;
    std::array<std::vector<CChartSingleQuote>, 2> legBars;  // [0] second symbol, [1] first
    mutable pf::CriticalSection barLock;  // PriceBars, legBars, Columns, VwapBars, CompareBars
    int canZoomOut = 1;
    int canZoomIn = 1;
    int canScrollLeft = 1;
    int canScrollRight = 1;
    int lastCacheBarCount = 0;
    int extendedHours = 1;
    int redrawRequest = 0;                // 0 nothing, 1 live layer, 2 rebuild
    COptionChartDlg* optionChartDialog = nullptr;
    int alwaysOnTop = 0;
    int lastCacheBarVolume = 0;
    double tipValue = 0.0;
    int linkBroadcastPending = 0;
    int rightClickBar = -1;

    int chartKind = 1;                    // 3 spread chart (a later command sets it)
    int autoPriceRange = 1;
    double priceRangeHigh = 100.0;
    double priceRangeLow = 1.0;
    int pfBoxFixed = 0;
    std::string prevSymbol;               // before the last SetSymbol, for unsubscribing
    int prevSymbolKind = 1;
    int32_t docLinkId = -1;

    // Off-screen layers: the chart layer (dropped by RedrawChart) and the frame it is copied
    // to before the live layer is drawn.
    pf::Bitmap chartLayer;
    pf::Bitmap frameLayer;
    // The chart layer's picture, made once per chart layer and drawn on every paint as one
    // shared command; `chartPictureOf` is the chart layer it was made from.
    std::shared_ptr<const pf::DisplayList> chartPicture;
    pf::Bitmap chartPictureOf;
    pf::RECT clientRect{0, 0, 0, 0};      // for PaintTo without a window
    int scrollDragging = 0;               // the strip's thumb is being dragged
    int scrollDragOffset = 0;

    // Every Subscribe / Unsubscribe this view made, in order (tests; bounded by clearing).
    std::vector<ChartViewSubscription> subscriptionLog;
    // Whether the view is subscribed now (subscriptions minus unsubscriptions).
    int LiveSubscriptionCount() const;
    const std::vector<ChartViewSubscription>& LiveSubscriptions() const { return live_; }

    bool IsDataLoaded() const { return IsValid != 0; }
    bool IsSpreadChart() const { return chartKind == 3; }

protected:
    int OnCreate(pf::CREATESTRUCT* cs) override;
    void OnInitialUpdate() override;
    void OnDestroy() override;
    void OnDraw(pf::DC* dc) override;
    bool OnEraseBkgnd(pf::DC* dc) override;
    void OnSetFocus(pf::Wnd* oldWnd) override;
    void OnSize(pf::UINT type, int cx, int cy) override;
    void OnHScroll(pf::UINT code, pf::UINT pos, pf::Wnd* scrollBar) override;
    void OnLButtonDown(pf::UINT flags, pf::POINT pt) override;
    void OnLButtonUp(pf::UINT flags, pf::POINT pt) override;
    void OnMouseMove(pf::UINT flags, pf::POINT pt) override;

private:
    void CopyFromDocument(CChartViewDoc& doc);
    void BuildPanes(CChartViewDoc& doc);
    void NameAndSaveDocument(CChartViewDoc& doc);
    void SubscribeAll();
    void WriteSymbolToDocument();
    void ApplyPeriodChange(const ChartPeriodChange& change);
    void LiveTail(int newActiveCount);
    void ShowSymbolError(const std::string& text);
    void EnterWaitingState(const std::string& displayed, bool notPermitted);
    bool HasVwapOverlay() const;
    const CChartPara* CompareOverlay() const;
    // Both roads to a new symbol (typed or linked) end here, after their checks.
    void ChangeSymbol(const std::string& key, int kind);
    void StoreChartFonts(const char* face1, int32_t height1, int32_t weight1, int32_t style1, const char* face2,
                         int32_t height2, int32_t weight2, int32_t style2, bool write);

    std::unique_ptr<CSymbolDropTarget> dropTarget_;
    std::vector<ChartViewSubscription> live_;   // registrations held now
    std::string reportedUnknown_;               // the symbol whose refusal was shown
    std::vector<char> barTipBuffer_;            // the bar-data tip's text
    // Panes (0 itself, 1 its overlays) whose newest value was off the scale of the layer built
    // for it: PaintLiveUpdate does not drop that layer for them again.
    std::vector<std::pair<const CChartPane*, int>> layerUnmendable_;
};
