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
// Threading: the user-interface thread only. Lock order: the chart layer takes PaneLock then
// barLock, the live layer barLock then PaneLock; both run on this thread only.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chartdata/ChartSingleQuote.h"
#include "charts/ChartHost.h"
#include "charts/ChartPeriods.h"
#include "charts/ChartScrollStrip.h"
#include "platform/gdi/DC.h"
#include "platform/threads/CriticalSection.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "shell/controls/SymbolEdit.h"

class CChartViewDoc;
class CChartSymbolCache;
class COptionChartDlg;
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
    bool PaintLiveUpdate(pf::DC& dc);     // the live layer; false when it asked for RedrawChart
    void DrawScrollStrip(pf::DC& dc);     // the strip along the bottom 20 px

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

    std::unique_ptr<CSymbolDropTarget> dropTarget_;
    std::vector<ChartViewSubscription> live_;   // registrations held now
    std::string reportedUnknown_;               // the symbol whose refusal was shown
};
