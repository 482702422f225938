/*
 * Runs a price chart window, from its document's settings through data subscriptions to bars,
 * panes and title. WindowProc receives the data service's notifications; the handlers fill or
 * extend the bar lists, recalculate the panes and set redrawRequest, which OnTimer turns into a
 * rebuilt layer (2) or a plain repaint (1). A change of symbol clears the bars and swaps
 * subscriptions, and IsValid stays 0 until FinishHistoryLoad has new history. Bars are guarded by
 * barLock and panes by PaneLock. Chart notifications are ignored until OnInitialUpdate has set
 * Initialised.
 */
#include "charts/ChartView.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "chartdata/ChartDataService.h"
#include "chartdata/ChartSymbolCache.h"
#include "charts/ChartFrame.h"
#include "charts/ChartPane.h"
#include "charts/ChartIniSettings.h"
#include "charts/ChartSmallDialogs.h"
#include "charts/ChartStyles.h"
#include "charts/ChartSymbols.h"
#include "charts/ChartViewDoc.h"
#include "charts/PricePane.h"
#include "charts/StudyPane.h"
#include "charts/ChartWindowShared.h"
#include "net/LocalLinkServer.h"
#include "net/Subscriptions.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/Resource.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/dlg/MessageBox.h"
#include "platform/ui/doc/Frame.h"
#include "res/ResourceIds.h"
#include "res/ids/ChartView.h"
#include "shell/ClientApp.h"
#include "shell/WindowLinks.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowKinds.h"
#include "shell/controls/WindowRegistry.h"

// A range entry sends each id between its two ends to one handler, so the ids of the drawing tools
// and of the previous day lines must stay consecutive, with no other command placed between them.
PF_BEGIN_MESSAGE_MAP(CChartView2, CFormViewUpdateWnd)
    ON_CBN_SELCHANGE(kChartPeriodComboId, OnPeriodSelected)
    ON_CBN_SELCHANGE(kChartMinutesComboId, OnBarMinutesSelected)
    ON_COMMAND(IDM_CV_REFRESH, OnRefresh)
    ON_COMMAND(IDM_CV_ZOOM_IN, OnZoomIn)
    ON_COMMAND(IDM_CV_ZOOM_OUT, OnZoomOut)
    ON_COMMAND(IDM_CV_SCROLL_LEFT, OnScrollLeft)
    ON_COMMAND(IDM_CV_SCROLL_RIGHT, OnScrollRight)
    ON_COMMAND(IDM_CV_FIT_TO_WINDOW, OnFitToWindow)
    ON_COMMAND(IDM_CV_ALWAYS_ON_TOP, OnAlwaysOnTop)
    // Commands on studies and chart settings (ChartViewCommands.cpp).
    ON_COMMAND(IDM_CV_INDICATORS, OnIndicators)
    ON_COMMAND(IDM_CV_PARAMETERS, OnParameters)
    ON_COMMAND(IDM_CV_DEFAULTS, OnChartDefault)
    ON_COMMAND(IDM_CV_STUDY_PARAMETERS, OnStudyParameters)
    ON_COMMAND(IDM_CV_STUDY_CLOSE, OnCloseStudy)
    ON_COMMAND(IDM_CV_FIX_ERROR_TICK, OnFixErrorTick)
    ON_UPDATE_COMMAND_UI(IDM_CV_INDICATORS, OnUpdateWhileLoaded)
    ON_UPDATE_COMMAND_UI(IDM_CV_FIX_ERROR_TICK, OnUpdateFixErrorTick)
    ON_COMMAND(IDM_CV_DUAL_AXIS, OnDualAxisChart)
    ON_COMMAND(IDM_CV_COMPARE, OnComparisonChart)
    ON_COMMAND(IDM_CV_SPREAD, OnSpreadChart)
    ON_COMMAND(IDM_CV_OPTION_CHART, OnOptionChart)
    ON_UPDATE_COMMAND_UI(IDM_CV_DUAL_AXIS, OnUpdateRelatedChart)
    ON_UPDATE_COMMAND_UI(IDM_CV_COMPARE, OnUpdateRelatedChart)
    ON_UPDATE_COMMAND_UI(IDM_CV_SPREAD, OnUpdateRelatedChart)
    ON_UPDATE_COMMAND_UI(IDM_CV_TICK_CHART, OnUpdateRelatedChart)
    ON_UPDATE_COMMAND_UI(IDM_CV_OPTION_CHART, OnUpdateOptionChart)
    ON_COMMAND(kShowChartToolbarCommand, OnShowToolbar)
    ON_UPDATE_COMMAND_UI(IDM_CV_ZOOM_IN, OnUpdateZoomIn)
    ON_UPDATE_COMMAND_UI(IDM_CV_ZOOM_OUT, OnUpdateZoomOut)
    ON_UPDATE_COMMAND_UI(IDM_CV_SCROLL_LEFT, OnUpdateScrollLeft)
    ON_UPDATE_COMMAND_UI(IDM_CV_SCROLL_RIGHT, OnUpdateScrollRight)
    ON_UPDATE_COMMAND_UI(IDM_CV_FIT_TO_WINDOW, OnUpdateFitToWindow)
    ON_UPDATE_COMMAND_UI(IDM_CV_ALWAYS_ON_TOP, OnUpdateAlwaysOnTop)
    ON_UPDATE_COMMAND_UI(kShowChartToolbarCommand, OnUpdateShowToolbar)
    // Drawing tools and drawings.
    ON_COMMAND_RANGE(IDM_CV_TOOL_NONE, IDM_CV_TOOL_LINE_BOTH, OnDrawingTool)
    ON_COMMAND(IDM_CV_TOOL_FIB_RETRACE, OnFibRetracementTool)
    ON_COMMAND(IDM_CV_TOOL_FIB_ARC, OnFibArcTool)
    ON_COMMAND(IDM_CV_TOOL_FIB_FAN, OnFibFanTool)
    ON_COMMAND(IDM_CV_TOOL_FIB_TIME, OnFibTimeZoneTool)
    ON_UPDATE_COMMAND_UI_RANGE(IDM_CV_TOOL_NONE, IDM_CV_TOOL_LINE_BOTH, OnUpdateDrawingTool)
    ON_UPDATE_COMMAND_UI(IDM_CV_TOOL_FIB_RETRACE, OnUpdateDrawingTool)
    ON_UPDATE_COMMAND_UI(IDM_CV_TOOL_FIB_ARC, OnUpdateDrawingTool)
    ON_UPDATE_COMMAND_UI(IDM_CV_TOOL_FIB_FAN, OnUpdateDrawingTool)
    ON_UPDATE_COMMAND_UI(IDM_CV_TOOL_FIB_TIME, OnUpdateDrawingTool)
    ON_COMMAND(IDM_CV_DELETE_DRAWINGS, OnDeleteAllDrawings)
    ON_COMMAND(IDM_CV_DELETE_DRAWING, OnDeleteSelectedDrawing)
    ON_COMMAND(IDM_CV_DRAWING_COLOUR, OnDrawingColour)
    ON_COMMAND(IDM_CV_FIB_LEVELS, OnFibonacciLevels)
    ON_COMMAND(IDM_CV_SUPPORT_LINE, OnSupportLine)
    ON_COMMAND_RANGE(IDM_CV_PREV_DAY_OPEN, IDM_CV_PREV_DAY_CLOSE, OnPreviousDayLine)
    ON_UPDATE_COMMAND_UI(IDM_CV_DELETE_DRAWING, OnUpdateSelectedDrawing)
    ON_UPDATE_COMMAND_UI(IDM_CV_DRAWING_COLOUR, OnUpdateSelectedDrawing)
    ON_UPDATE_COMMAND_UI(IDM_CV_FIB_LEVELS, OnUpdateFibonacciLevels)
    ON_UPDATE_COMMAND_UI(IDM_CV_SUPPORT_LINE, OnUpdateSupportLine)
    ON_UPDATE_COMMAND_UI_RANGE(IDM_CV_PREV_DAY_OPEN, IDM_CV_PREV_DAY_CLOSE, OnUpdatePreviousDayLine)
    ON_COMMAND(IDM_CV_TICK_CHART, OnTickChart)
PF_END_MESSAGE_MAP()

namespace {

// Types other than 1 and 2 become a stock. SetSymbol and ReceiveLinkedSymbol refuse values outside
// 0 to 2 beforehand, so from there only 0 takes the default.
int KindOfEntryType(int32_t type) {
    switch (type) {
        case 1: return kChartSymbolOption;
        case 2: return kChartSymbolFutures;
        default: return kChartSymbolStock;
    }
}

// The reverse of KindOfEntryType: for 0, 1 and 2 a round trip gives the same number back.
int EntryTypeOfKind(int kind) {
    switch (kind) {
        case kChartSymbolOption: return 1;
        case kChartSymbolFutures: return 2;
        default: return 0;
    }
}

}  // namespace

CChartView2::CChartView2() {
    // WindowProc drops chart notifications while this is 0; OnInitialUpdate sets it.
    Initialised = 0;
    CrosshairFresh = 1;
    CrosshairHidden = 1;
    CrosshairTracking = 0;
    CrosshairPoint = {-1, -1};
    SymbolEntryShown = 0;
    DateAxisHeight = 16;
    PriceAxisWidth = 40;
    FitMode = 0;
    DrawTool = 0;
    SelectedDrawing = -1;
    FirstVisibleBar = 0;
    ScrollMin = 0;
    PageBars = 5;
    scrollMax = 100;
    TipBackColor = pf::GetSysColor(pf::COLOR_INFOBK);
    TipTextColor = 0x00AD0000;
    PreDayLineShown = {};
    // Later points at the cache handed to OnChartDataReady. The view doesn't own it, so the
    // destructor leaves it alone.
    SymbolCache = nullptr;
}

CChartView2::~CChartView2() {
    // The registry slot and its name are freed by the base (OnDestroy, or its destructor as a
    // last resort); what is left here is the window's own state.
    chartLayer = pf::Bitmap();
    chartPicture.reset();
    chartPictureOf = pf::Bitmap();
    frameLayer = pf::Bitmap();
    {
        // Panes hold a pointer to this view, so they go while its bars still exist. The scope
        // releases PaneLock before barLock is taken.
        std::scoped_lock g(PaneLock);
        Panes.clear();
    }
    std::scoped_lock g(barLock);
    PriceBars.clear();
    Columns.clear();
    legBars[0].clear();
    legBars[1].clear();
    VwapBars.clear();
    CompareBars.clear();
}

// Null when there is no document or it is of another type, so callers test the result.
CChartViewDoc* CChartView2::GetChartDoc() const { return dynamic_cast<CChartViewDoc*>(GetDocument()); }

ChartActiveBars CChartView2::GetBars() const { return CChartHost::GetBars(); }
ChartBars CChartView2::GetPriceBars() const { return CChartHost::GetPriceBars(); }

// ---------------------------------------------------------------- creation

int CChartView2::OnCreate(pf::CREATESTRUCT* cs) {
    if (CFormViewUpdateWnd::OnCreate(cs) == -1) return -1;
    // No free slot: no window. Creation fails, so no slot and no name of another window is
    // touched and nothing is subscribed.
    if (!RegisterInKind(WindowKind::Chart)) return -1;
    windowNumber = GetRegistrySlot();
    // Created without WS_VISIBLE, so it stays hidden until a symbol is entered.
    symbolEdit.Create(this, pf::RECT{0, 0, 50, 20}, kSymbolEditId,
                      pf::WS_CHILD | pf::WS_BORDER | pf::ES_AUTOHSCROLL | pf::ES_WANTRETURN);
    symbolEdit.SetView(this);
    dropTarget_ = std::make_unique<CSymbolDropTarget>(kKindName);
    dropTarget_->Register(this);
    return 0;
}

// Fills the view's settings from the document. It has to run before BuildPanes, which reads
// chartKind and ChartStyle, and before SubscribeAll, which reads the symbol and the period.
void CChartView2::CopyFromDocument(CChartViewDoc& doc) {
    const auto& c = doc.colours;
    // Matched to doc.colours by position alone: entry 0 is DownColor, entry 4 is BackColor. Moving
    // an entry here without changing the stored order would mix up the colours of saved charts.
    pf::COLORREF* hostColours[] = {&DownColor, &UpColor,   &UpWickColor,   &DownWickColor, &BackColor,   &DrawingColor,
                                   &FrameColor, &ScaleColor, &GridColor, &DateGridColor, &OutlineColor};
    // Stops at the shorter of the two lists; colours without a stored value keep what they had.
    for (size_t i = 0; i < c.size() && i < std::size(hostColours); ++i) *hostColours[i] = c[i];
    for (int kind = 0; kind < kOverlayKinds; ++kind) {
        const StudyDefaults& sd = doc.settings.studyDefaults[static_cast<size_t>(kind)];
        ChartOverlayDefaults& od = OverlayDefaults[static_cast<size_t>(kind)];
        od.enabled = sd.enabled;
        od.ints = sd.intParam;
        // Runs over the view's colour count, so the document's array must have at least as many
        // entries.
        for (size_t i = 0; i < od.colors.size(); ++i) od.colors[i] = sd.colour[i];
        od.doubles = sd.doubleParam;
    }
    Font1Face = doc.font1Face;
    Font1Height = doc.font1Height;
    Font1Weight = doc.font1Weight;
    Font1Italic = doc.font1Italic;
    Font2Face = doc.font2Face;
    Font2Height = doc.font2Height;
    Font2Weight = doc.font2Weight;
    Font2Italic = doc.font2Italic;
    for (int i = 0; i < 3; ++i) GeneralOptions[i] = doc.generalOptions[static_cast<size_t>(i)];
    FillCandles = GeneralOptions[0];
    ShowGrid = GeneralOptions[1];
    UseOutlineColor = GeneralOptions[2];
    extendedHours = doc.extendedHours;
    // A stored spacing outside the document's limits is pulled to the nearest one, so the zoom
    // tests below work on a usable value.
    BarSpacing = std::clamp(doc.barSpacing, CChartViewDoc::kMinBarSpacing, CChartViewDoc::kMaxBarSpacing);
    FitMode = doc.fitMode != 0 ? 1 : 0;
    // At one pixel per bar with the fit on, there is nothing further to zoom out to.
    if (BarSpacing == 1 && FitMode == 1) canZoomOut = 0;
    if (BarSpacing >= 100) canZoomIn = 0;

    // Chart identity: a pending spread request is written into the document first.
    TakePendingSpreadChart(doc);
    // A stored length of 0 or less becomes one minute.
    BarMinutes = std::max(1, doc.barMinutes);
    PeriodCode = doc.periodCode;
    SpreadBasis = doc.settings.spreadPriceType;
    Multiplier1 = doc.settings.spreadMultiplier1;
    Multiplier2 = doc.settings.spreadMultiplier2;
    Symbol = doc.symbol;
    SymbolKind = doc.symbolKind;
    Symbol2 = doc.symbol2;
    Symbol2Kind = doc.symbol2Kind;
    chartKind = doc.settings.chartKind;
    ChartStyle = doc.settings.chartStyle;
    ReversalAmount = doc.settings.pfReversal;
    pfBoxFixed = doc.settings.pfBoxFixed;
    BoxSize = doc.settings.pfBoxSize;
    SanitizePointFigureSettings(BoxSize, ReversalAmount, pfBoxFixed);
    autoPriceRange = doc.settings.autoPriceRange;
    priceRangeHigh = doc.settings.priceRangeHigh;
    priceRangeLow = doc.settings.priceRangeLow;
    LegendBox = doc.settings.legendBox;
    PriceOnAxis = LegendBox;
    prevSymbol = Symbol;
    prevSymbolKind = SymbolKind;
}

// Builds the price pane first and the study panes after it. Panes[0] must remain the price pane,
// because HasVwapOverlay, CompareOverlay and the VWAP and comparison updates look for their
// overlays there.
void CChartView2::BuildPanes(CChartViewDoc& doc) {
    std::scoped_lock g(PaneLock);
    Panes.clear();
    auto price = std::make_unique<CPricePane>(this, chartKind);
    price->Para.SetId(doc.settings.mainStudy.GetId());
    price->Para.SetPaneWeight(doc.settings.mainStudy.GetPaneWeight());
    // Taken before the move: the unique_ptr is empty afterwards, while the pane itself stays at
    // the same address.
    CChartPane* pricePane = price.get();
    Panes.push_back(std::move(price));
    // Style 4 is drawn from point and figure columns and gets the price pane only, without
    // overlays or studies.
    if (ChartStyle == 4) return;
    MainStudy.CopyFrom(doc.settings.mainStudy);
    // Only the main study's own settings are wanted from the copy. Its children are read from the
    // document below and added to the pane one at a time.
    MainStudy.ClearStudies();
    for (const auto& child : doc.settings.mainStudy.GetStudies())
        if (child) pricePane->AddTabStudy(*child);
    SyncOverlays();
    AddStudyPanesFromRecords(*this, doc.settings.studies, [](int kind) { return kind == 1 || kind == 3; });
}

// The order matters: settings, panes, Initialised, layout, link group, file, and only then
// subscriptions and the timer. SubscribeAll looks for overlays, so the panes have to exist by
// then.
void CChartView2::OnInitialUpdate() {
    CFormViewUpdateWnd::OnInitialUpdate();
    if (pf::Wnd* placeholder = GetDlgItem(pf::IDC_STATIC)) placeholder->ShowWindow(pf::SW_HIDE);
    CChartViewDoc* doc = GetChartDoc();
    // Without a document or a registry slot nothing is set up, and Initialised stays 0.
    if (doc == nullptr || GetRegistrySlot() < 0) return;
    alwaysOnTop = doc->alwaysOnTop != 0 ? 1 : 0;
    SetAlwaysOnTop(alwaysOnTop, g_FloatingWindows.load() != 0);
    // The title tip window is made by its owner's wiring.
    titleTip.Create(this);
    CopyFromDocument(*doc);
    BuildPanes(*doc);
    ShowPeriodInToolbar();
    // Set before SubscribeAll, so that no answer to a subscription is turned away.
    Initialised = 1;

    clientRect = GetSafeHwnd() != pf::HWND{} ? GetClientRect() : clientRect;
    ChartRect = clientRect;
    // The scroll strip takes the bottom of the client area. The max keeps a very low window from
    // getting a rectangle with its bottom above its top.
    ChartRect.bottom = std::max(ChartRect.top, ChartRect.bottom - kScrollBarHeight);
    // Starting margins: a ChartRect of 800 by 384 at the origin gives a plot from 5 to 740 across
    // and from 3 to 364 down.
    PlotLeft = ChartRect.left + 5;
    PlotTop = ChartRect.top + 3;
    PlotRight = ChartRect.right - 60;
    PlotBottom = ChartRect.bottom - 20;
    symbolEdit.SetWindowText(ChartSymbolText(Symbol, SymbolKind));
    symbolEdit.ShowWindow(pf::SW_HIDE);
    symbolEdit.MoveWindow(PlotLeft, PlotTop, 50, 20);
    UpdateBarGap();

    docLinkId = doc->linkId;
    // Gets the address of docLinkId and may change it, which is why the id is written back to the
    // document below.
    JoinLinkGroup(this, IsSpreadChart() ? "SpreadChart" : "Chart", &docLinkId, Symbol.c_str());
    doc->linkId = docLinkId;

    // Comes after the link id is stored, because this call also writes the document to its file.
    NameAndSaveDocument(*doc);

    // Until the history is in, live bars for the symbol are ignored.
    IsValid = 0;
    loadedBarCount = 0;
    SubscribeAll();
    SetTimer(kTimerId, kTimerMs);
    redrawRequest = 0;
    RecalcChartLayout();
    // A window whose size does not change after this point gets no other layout of its panes.
    LayoutPanes();
}

// Names the document, takes the bare window name from its title for captionBase, and saves it.
// UpdateTitle and EnterWaitingState build on that base later.
void CChartView2::NameAndSaveDocument(CChartViewDoc& doc) {
    NameWindowDocument(doc, IsSpreadChart() ? "SpreadChart" : "Chart", ".cha");
    // "Chart1" of "Chart1-..." (the character before the "-" goes too, as the title has a
    // blank there).
    std::string title = doc.GetTitle();
    // In "Chart1 -" the dash is at 7, so the title is cut to 6 characters, "Chart1". A dash at the
    // very start leaves an empty base.
    const size_t dash = title.find('-');
    if (dash != std::string::npos) title.resize(dash > 0 ? dash - 1 : 0);
    // A document opened from its file is titled with the file name: the base is the name
    // without ".cha", as the registry holds it.
    const size_t dot = title.find('.');
    if (dot != std::string::npos) title.resize(dot);
    captionBase = title;
    WriteWindowDocument(doc);
}

// A spread chart has its own set of subscriptions. Another chart takes its main series, then VWAP
// and the comparison symbol if pane 0 has those overlays.
void CChartView2::SubscribeAll() {
    if (IsSpreadChart()) {
        SubscribeSpreadChart();
        return;
    }
    SubscribeSeries(Symbol, SymbolKind, PeriodCode);
    if (HasVwapOverlay()) SubscribeVwap();
    if (const CChartPara* cmp = CompareOverlay())
        SubscribeSeries(cmp->GetName(), static_cast<int>(cmp->GetCompareFlag()), PeriodCode);
}

// ---------------------------------------------------------------- subscriptions

void CChartView2::SubscribeSeries(const std::string& key, int kind, int period) {
    if (key.empty()) return;
    ChartViewSubscription s{true, key, kind, period};
    subscriptionLog.push_back(s);
    live_.push_back(s);
    int p = period;
    g_ChartDataService.Subscribe(key.c_str(), kind, GetSafeHwnd(), &p);
}

void CChartView2::UnsubscribeSeries(const std::string& key, int kind, int period) {
    if (key.empty()) return;
    ChartViewSubscription s{false, key, kind, period};
    subscriptionLog.push_back(s);
    // Entries in live_ were stored with subscribe set, so the flag is turned round for the
    // comparison to match. One entry goes per call, and the service is told even when none was
    // found.
    s.subscribe = true;
    if (auto it = std::find(live_.begin(), live_.end(), s); it != live_.end()) live_.erase(it);
    int p = period;
    g_ChartDataService.Unsubscribe(key.c_str(), kind, GetSafeHwnd(), &p);
}

// The composite constant goes in as the kind, not as the period; the period argument carries the
// bar length.
void CChartView2::UnsubscribeComposite(const std::string& key, int period) {
    UnsubscribeSeries(key, kChartPeriodComposite, period);
}

// Puts the instrument letter in front, so that a stock "ABC" becomes "sABC" and can't be confused
// with a future "fABC". An unknown kind gives an empty string.
std::string CChartView2::PrefixedSymbol(const std::string& key, int kind) {
    switch (kind) {
        case kChartSymbolStock: return "s" + key;
        case kChartSymbolOption: return "o" + key;
        case kChartSymbolFutures: return "f" + key;
        default: return {};
    }
}

// With one stock "ABC", 5 minutes and price type 1 the key is "___sABC_5_1". With a second stock
// "XYZ" and multipliers 1 and 2 it is "2.00_sXYZ_1.00_sABC_5_1": the second leg comes first.
// Multipliers keep two decimals, so 0.333 and 0.33 give the same key, and text beyond the buffer
// is cut off.
std::string CChartView2::MakeSpreadKey(const std::string& symbol, int kind, const std::string& symbol2, int kind2,
                                       double multiplier1, double multiplier2, int minutes, int priceType) {
    char buf[256];
    if (symbol2.empty())
        std::snprintf(buf, sizeof buf, "___%s_%d_%d", PrefixedSymbol(symbol, kind).c_str(), minutes, priceType);
    else
        std::snprintf(buf, sizeof buf, "%.2f_%s_%.2f_%s_%d_%d", multiplier2, PrefixedSymbol(symbol2, kind2).c_str(),
                      multiplier1, PrefixedSymbol(symbol, kind).c_str(), minutes, priceType);
    return buf;
}

// The same form as a one-symbol spread key, fixed at 1 minute and type 3: a stock "ABC" gives
// "___sABC_1_3". Whatever the chart's own bar length is, the key stays the same.
std::string CChartView2::MakeVwapKey(const std::string& symbol, int kind) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "___%s_%d_%d", PrefixedSymbol(symbol, kind).c_str(), 1, 3);
    return buf;
}

void CChartView2::SubscribeSpread(const std::string& symbol, int kind, const std::string& symbol2, int kind2,
                                  int minutes) {
    // Kept because SeriesKey and PeriodState need the exact key later. The multipliers and the
    // price basis come from the members, so these must be set before the call.
    SpreadKey = MakeSpreadKey(symbol, kind, symbol2, kind2, Multiplier1, Multiplier2, minutes, SpreadBasis);
    SubscribeSeries(SpreadKey, kChartPeriodComposite, minutes);
}

void CChartView2::SubscribeVwap() {
    // Without the overlay, or with a period code above 5, nothing is subscribed and VwapKey stays
    // as it was.
    if (!HasVwapOverlay() || PeriodCode > 5) return;
    VwapKey = MakeVwapKey(Symbol, SymbolKind);
    // Two sources: the composite series brings the history, the symbol's live quotes bring the
    // updates that OnChartVwapUpdate adds to it.
    SubscribeSeries(VwapKey, kChartPeriodComposite, 1);
    SubscribeSeries(Symbol, SymbolKind, kChartPeriodLiveQuote);
}

// Takes the symbol as an argument because ChangeSymbol calls it when Symbol already holds the new
// one. The key is built again from that argument, not taken from VwapKey.
void CChartView2::UnsubscribeVwap(const std::string& symbol, int kind) {
    UnsubscribeSeries(MakeVwapKey(symbol, kind), kChartPeriodComposite, 1);
    UnsubscribeSeries(symbol, kind, kChartPeriodLiveQuote);
    // With the key empty, late history for the old symbol is no longer recognised as VWAP data;
    // with the bars empty, quotes are not added to them.
    VwapKey.clear();
    std::scoped_lock g(barLock);
    VwapBars.clear();
}

// Carries out the requests in the order given. A spread request names only the first leg; the
// second comes from Symbol2 and Symbol2Kind.
void CChartView2::ExecuteRequests(const std::vector<ChartRequest>& requests) {
    for (const ChartRequest& r : requests) {
        switch (r.op) {
            case ChartRequest::SubscribeSeries: SubscribeSeries(r.key, r.kind, r.period); break;
            case ChartRequest::UnsubscribeSeries: UnsubscribeSeries(r.key, r.kind, r.period); break;
            case ChartRequest::SubscribeVwap: SubscribeVwap(); break;
            case ChartRequest::UnsubscribeVwap: UnsubscribeVwap(r.key, r.kind); break;
            case ChartRequest::SubscribeSpread: SubscribeSpread(r.key, r.kind, Symbol2, Symbol2Kind, r.minutes); break;
            case ChartRequest::UnsubscribeComposite: UnsubscribeComposite(r.key, r.minutes); break;
        }
    }
}

int CChartView2::LiveSubscriptionCount() const { return static_cast<int>(live_.size()); }

bool CChartView2::HasVwapOverlay() const {
    // The cast is needed because locking changes the critical section, while the method itself is
    // const.
    std::scoped_lock g(const_cast<pf::CriticalSection&>(PaneLock));
    return !Panes.empty() && Panes[0]->FindOverlay(57) != nullptr;
}

// The pointer leads into the overlay owned by pane 0, and the lock is gone when the method
// returns. Use it at once, and don't keep it past a change of the panes.
const CChartPara* CChartView2::CompareOverlay() const {
    std::scoped_lock g(const_cast<pf::CriticalSection&>(PaneLock));
    if (Panes.empty()) return nullptr;
    CChartPane* o = Panes[0]->FindOverlay(56);
    return o != nullptr ? &o->Para : nullptr;
}

// ---------------------------------------------------------------- hooks

void CChartView2::RedrawChart() {
    // Drops everything made from the old drawing, so that the next paint starts from nothing. For
    // a repaint that may keep the layer, OnTimer calls Invalidate by itself.
    layerUnmendable_.clear();
    chartLayer = pf::Bitmap();
    chartPicture.reset();
    chartPictureOf = pf::Bitmap();
    frameLayer = pf::Bitmap();
    if (GetSafeHwnd() != pf::HWND{}) Invalidate(true);
}

int32_t CChartView2::SetSymbol(const char* symbolKey, int32_t instrumentType) {
    // Looks at 4 characters at most and wants at least 3: "AB" is refused, "ABC" goes on to the
    // checks below.
    if (symbolKey == nullptr || ::strnlen(symbolKey, 4) < 3) return 0;
    // The length is limited while reading, so a text without an end is not followed past the
    // longest key.
    const std::string key(symbolKey, ::strnlen(symbolKey, kChartSymbolKeyMax));
    // The key goes into the chart server's frames: refused unless it can.
    if (instrumentType < 0 || instrumentType > 2 || !IsSubscribableSymbol(key)) return 0;
    // Only marked here. The group is told through BroadcastSymbolOnce, when the service answers
    // with history or information for the chart.
    linkBroadcastPending = 1;
    ChangeSymbol(key, KindOfEntryType(instrumentType));
    return 1;
}

void CChartView2::ReceiveLinkedSymbol(const char* symbolKey, int32_t instrumentType) {
    // Linked symbols come from other programs (the link server, drops): the same checks as a
    // typed one, and no broadcast back to the group.
    if (symbolKey == nullptr || ::strnlen(symbolKey, 4) < 3) return;
    const std::string key(symbolKey, ::strnlen(symbolKey, kChartSymbolKeyMax));
    // The test for the symbol already shown also stops a message that travels round the group and
    // comes back.
    if (instrumentType < 0 || instrumentType > 2 || !IsSubscribableSymbol(key) || key == Symbol) return;
    ChangeSymbol(key, KindOfEntryType(instrumentType));
}

// Switches the chart to another symbol: keep the old identity, empty the bars, then swap the
// subscriptions. FinishHistoryLoad completes the change when the new history arrives.
void CChartView2::ChangeSymbol(const std::string& key, int kind) {
    if (symbolEdit.GetSafeHwnd() != pf::HWND{}) symbolEdit.ShowWindow(pf::SW_HIDE);
    SymbolEntryShown = 0;
    UpdateLinkSymbol(this, key.c_str());
    // Saved before Symbol is overwritten, since the old series can only be unsubscribed with its
    // own key and kind.
    prevSymbol = Symbol;
    prevSymbolKind = SymbolKind;
    Symbol = key;
    SymbolKind = kind;
    {
        std::scoped_lock g(barLock);
        PriceBars.clear();
        Columns.clear();
    }
    loadedBarCount = 0;
    activeBarCount = 0;
    // Blocks OnChartBarUpdate, so live bars can't be added to the empty list before the history is
    // in.
    IsValid = 0;
    // A new choice of symbol may be reported again, even one already reported as unknown.
    reportedUnknown_.clear();
    // A spread needs a new composite key, not the plain swap of series below.
    if (IsSpreadChart()) {
        SetSpreadSymbol();
        return;
    }
    UnsubscribeSeries(prevSymbol, prevSymbolKind, PeriodCode);
    SubscribeSeries(Symbol, SymbolKind, PeriodCode);
    if (HasVwapOverlay()) {
        // The old VWAP goes first: it clears VwapKey and VwapBars, which SubscribeVwap then sets
        // up for the new symbol.
        UnsubscribeVwap(prevSymbol, prevSymbolKind);
        SubscribeVwap();
    }
    // The old bars must not stay on screen while the new symbol loads.
    RedrawChart();
}

void CChartView2::CancelSymbolEntry() {
    symbolEdit.ShowWindow(pf::SW_HIDE);
    SymbolEntryShown = 0;
}

// ---------------------------------------------------------------- notifications

pf::LRESULT CChartView2::WindowProc(pf::UINT message, pf::WPARAM wParam, pf::LPARAM lParam) {
    // Holds a cache only for the chart messages. In WM_LINK_SYMBOL the same parameter is the
    // instrument type, so the pointer must not be followed outside the chart cases.
    auto* cache = reinterpret_cast<CChartSymbolCache*>(lParam);
    // Without a cache or before the setup is finished, the chart messages do no work.
    const bool ready = Initialised != 0 && cache != nullptr;
    try {
        switch (message) {
            case WM_CHART_DATA_READY:
                if (ready) return OnChartDataReady(wParam, *cache);
                return 1;
            case WM_CHART_NO_SUCH_SYMBOL:
                if (ready) OnChartSymbolUnknown(*cache);
                return 1;
            case WM_CHART_BARS_CHANGED:
                if (ready) return OnChartBarUpdate(wParam, *cache);
                return 1;
            case WM_CHART_HISTORY_PENDING:
                if (ready) OnChartInfoUpdate(*cache);
                break;
            case WM_CHART_NOT_PERMITTED:
                if (ready) OnChartNotPermitted(*cache);
                break;
            case WM_CHART_BIDASK:
                // Only spread charts of ask or bid prices use quotes.
                if (ready) return OnSpreadQuoteUpdate(*cache);
                return 0;
            case WM_CHART_W_FIELD:
                if (ready) return OnChartVwapUpdate(*cache);
                return 0;
            case WM_LINK_SYMBOL:
                if (const char* symbol = reinterpret_cast<const char*>(wParam)) {
                    const auto type = static_cast<int32_t>(lParam);
                    ReceiveLinkedSymbol(symbol, type);
                    // Passed on only when this window took it (or showed it already).
                    if (Symbol == std::string(symbol, ::strnlen(symbol, kChartSymbolKeyMax)))
                        BroadcastLinkSymbol(this, symbol, type);
                }
                break;
            default:
                break;
        }
    } catch (...) {
        // No exception may leave the window procedure. A failed history load counts as handled;
        // other messages go on to the base class.
        if (message == WM_CHART_DATA_READY) return 1;
    }
    return CFormViewUpdateWnd::WindowProc(message, wParam, lParam);
}

// Sorts the history by its key: VWAP, the comparison symbol or the chart's own symbol. Spread
// charts are handled apart.
pf::LRESULT CChartView2::OnChartDataReady(pf::WPARAM period, CChartSymbolCache& cache) {
    if (IsSpreadChart()) return OnSpreadDataReady(period, cache);
    const std::string& key = cache.Key();
    const int code = static_cast<int>(period);
    if (!VwapKey.empty() && pf::EqualsNoCase(key, VwapKey)) {
        ChartSeriesParams vp{code, BarMinutes, extendedHours};
        // A result of 0 means that no bars were built; nothing is recalculated then and the
        // subscription stays open.
        if (BuildBarsFromCache(code, cache, VwapBars, vp, &barLock) != 0) {
            {
                std::scoped_lock g(PaneLock);
                if (!Panes.empty()) Panes[0]->RecalculateChildren(1234);
            }
            // The composite history is needed once; from here on the live quotes extend VwapBars.
            UnsubscribeSeries(VwapKey, kChartPeriodComposite, 1);
            redrawRequest = 2;
        }
        return 1;
    }
    const ChartSeriesParams params{PeriodCode, BarMinutes, extendedHours};
    // There is no return after this block, because the comparison symbol can be the same as the
    // chart's and its data then serves both.
    if (const CChartPara* cmp = CompareOverlay(); cmp != nullptr && key == cmp->GetName()) {
        if (BuildBarsFromCache(code, cache, CompareBars, params, &barLock) == 0) return 1;
        {
            std::scoped_lock g(PaneLock);
            if (!Panes.empty()) Panes[0]->RecalculateChildren(CChartPane::kFullRecalc);
        }
        redrawRequest = 2;
    }
    if (!pf::EqualsNoCase(key, Symbol)) return 1;
    BroadcastSymbolOnce();
    if (BuildBarsFromCache(code, cache, PriceBars, params, &barLock) == 0) return 1;
    // Goes after the build, which fills PriceBars from the cache, and before anything is
    // calculated from the bars.
    ApplyStoredCorrections();
    SymbolCache = &cache;
    PriceDenominator = cache.priceDivisor.load();
    cache.GetLastBarVolume(code, &lastCacheBarCount, &lastCacheBarVolume);
    return FinishHistoryLoad();
}

// A history's bars are in: clamped, counted, shown (both a chart's and a spread's).
pf::LRESULT CChartView2::FinishHistoryLoad() {
    // With a fixed price range the bars are limited before the panes, the columns and the title
    // read them.
    if (autoPriceRange == 0) ClampToFixedRange(PriceBars, false, priceRangeHigh, priceRangeLow, &barLock);
    {
        std::scoped_lock g(barLock);
        loadedBarCount = static_cast<int>(PriceBars.size());
    }
    // An empty history leaves IsValid at 0, and the chart goes on waiting.
    if (loadedBarCount == 0) return 1;
    // Saved only now that bars have arrived, so a symbol without data doesn't get into the file
    // from here.
    WriteSymbolToDocument();
    ShowPeriodInToolbar();
    // The crosshair's readouts belonged to the old bars.
    CrosshairTracking = 0;
    IsValid = 1;
    {
        std::scoped_lock g(PaneLock);
        for (auto& p : Panes) {
            p->Recalculate(CChartPane::kFullRecalc);
            p->RecalculateChildren(CChartPane::kFullRecalc);
        }
    }
    if (ChartStyle == 4) {
        std::scoped_lock g(barLock);
        // The columns come from PriceBars, so they follow the clamping, and they have to be ready
        // before the active bars are counted.
        RebuildPointFigure(*this, pfBoxFixed);
    }
    activeBarCount = GetBars().size();
    FitOrScroll();
    UpdateTitle();
    // Left to the timer, so several notifications in a row cost one redraw.
    redrawRequest = 2;
    return 1;
}

pf::LRESULT CChartView2::OnChartBarUpdate(pf::WPARAM period, CChartSymbolCache& cache) {
    if (IsSpreadChart()) return OnSpreadBarUpdate(cache);
    const std::string& key = cache.Key();
    const int code = static_cast<int>(period);
    const ChartSeriesParams params{PeriodCode, BarMinutes, extendedHours};
    {
        // CompareOverlay takes PaneLock again inside this scope, which relies on the critical
        // section letting its own thread in a second time.
        std::scoped_lock g(PaneLock);
        if (const CChartPara* cmp = CompareOverlay(); cmp != nullptr && key == cmp->GetName() &&
                                                      AppendLatestBar(cache, CompareBars, code, params, &barLock) >= 0) {
            if (!Panes.empty()) Panes[0]->RecalculateChildren(1227);
            // A waiting request for a full redraw is never lowered to a plain repaint.
            if (redrawRequest != 2) redrawRequest = 1;
        }
    }
    // Live bars count only for the symbol on show and only after its history; without that there
    // is nothing to add them to.
    if (key != Symbol || IsValid == 0) return 1;
    // A negative result means the bar was not taken, so neither the count nor the panes change.
    if (AppendLatestBar(cache, PriceBars, code, params, &barLock) < 0) return 1;
    const int count = GetBars().size();
    loadedBarCount = count;
    // AppendLatestBar rebuilds a revised last bar from the cache's source bars, so its volume
    // is never counted twice and nothing is taken off here; the cache's figures are only
    // remembered.
    cache.GetLastBarVolume(code, &lastCacheBarCount, &lastCacheBarVolume);
    LiveTail(count);
    return 1;
}

// Brings the chart up to date after a live bar. It repaints when only the last bar changed, and
// moves or extends the scroll range when the number of bars did.
void CChartView2::LiveTail(int newActiveCount) {
    if (autoPriceRange == 0) ClampToFixedRange(PriceBars, true, priceRangeHigh, priceRangeLow, &barLock);
    if (ChartStyle == 4) {
        std::scoped_lock g(barLock);
        // In style 4 the count that matters is that of the columns, as one new price bar need not
        // start a new column.
        if (UpdatePointFigure(*this)) newActiveCount = static_cast<int>(Columns.size());
    }
    {
        std::scoped_lock g(PaneLock);
        for (auto& p : Panes) {
            p->Recalculate(1227);
            p->RecalculateChildren(1227);
        }
    }
    if (newActiveCount == activeBarCount) {
        if (redrawRequest != 2) redrawRequest = 1;
        return;
    }
    activeBarCount = newActiveCount;
    // Follows the newest bar only if it was in view. With a page of 50 and first bar 70, bar 121
    // gives 121 - 50 = 71 and the chart moves on. Scrolled back to 40 it stays there, and only the
    // strip's range grows.
    if (FitMode != 0 || newActiveCount - PageBars == FirstVisibleBar + 1) {
        FitOrScroll();
    } else {
        scrollMax = newActiveCount;
        SetChartStripRange(scrollBar, ScrollMin, scrollMax, PageBars, FirstVisibleBar);
    }
    redrawRequest = 2;
}

void CChartView2::ShowSymbolError(const std::string& text) {
    pf::MessageBox(this, text, pf::LoadString(AFX_IDS_APP_TITLE), pf::MB_OK | pf::MB_ICONERROR);
}

// Reports the failed symbol and leaves an empty chart under the bare window name. The box is
// modal, so title, scroll range and picture change only after the user has closed it.
void CChartView2::EnterWaitingState(const std::string& displayed, bool notPermitted) {
    char buf[512];
    if (notPermitted)
        std::snprintf(buf, sizeof buf, "%s '%s'", pf::LoadString(IDS_DATA_NOT_PERMITTED).c_str(), displayed.c_str());
    else
        std::snprintf(buf, sizeof buf, "'%s' %s", displayed.c_str(), pf::LoadString(IDS_SYMBOL_NOT_FOUND).c_str());
    ShowSymbolError(buf);
    if (CChartViewDoc* doc = GetChartDoc()) doc->SetTitle(captionBase);
    activeBarCount = 0;
    FitOrScroll();
    RedrawChart();
}

void CChartView2::OnChartSymbolUnknown(CChartSymbolCache& cache) {
    // The spread code may decline by returning false; the plain checks below then apply.
    if (IsSpreadChart() && OnSpreadSymbolUnknown(cache)) return;
    if (cache.Key() != Symbol) return;
    // One box per symbol: every registration of the window (series, quote stream) is told.
    if (reportedUnknown_ == Symbol) return;
    // Set before the box opens, because its message loop can deliver the next notice for the same
    // symbol while it is still up.
    reportedUnknown_ = Symbol;
    EnterWaitingState(SymbolKeyToDisplayText(Symbol), false);
}

void CChartView2::OnChartNotPermitted(CChartSymbolCache& cache) {
    if (cache.Key() != Symbol) return;
    // Done for each notice, even when the box has been shown already, so no registration stays
    // open for data that won't come.
    UnsubscribeSeries(Symbol, SymbolKind, PeriodCode);
    if (reportedUnknown_ == Symbol) return;
    reportedUnknown_ = Symbol;
    EnterWaitingState(SymbolKeyToDisplayText(Symbol), true);
}

void CChartView2::OnChartInfoUpdate(CChartSymbolCache& cache) {
    BroadcastSymbolOnce();
    // The title is rebuilt only once the cache holds a name of more than 5 characters.
    if (cache.Key() == Symbol && cache.Name().size() > 5) UpdateTitle();
}

pf::LRESULT CChartView2::OnChartVwapUpdate(CChartSymbolCache& cache) {
    if (IsSpreadChart()) return OnSpreadVwapUpdate(cache);
    if (!pf::EqualsNoCase(cache.Key(), Symbol)) return 0;
    bool have = false;
    {
        std::scoped_lock g(barLock);
        // Read under the lock and kept in a local: AppendQuoteBar is given the same lock, and an
        // empty history must not be started from a quote.
        have = !VwapBars.empty();
    }
    if (have) {
        const ChartSeriesParams params{PeriodCode, BarMinutes, extendedHours};
        AppendQuoteBar(cache, VwapBars, 3, params, &barLock);
        std::scoped_lock g(PaneLock);
        if (!Panes.empty()) Panes[0]->RecalculateChildren(1233);
    }
    // Asked for even when no bar was added; a waiting full redraw keeps its rank.
    if (redrawRequest != 2) redrawRequest = 1;
    return 1;
}

void CChartView2::OnTimer(pf::UINT_PTR id) {
    if (id == kTimerId) {
        if (redrawRequest == 2) {
            // Cleared before the redraw, so a request made during it waits for the next tick and
            // isn't lost.
            redrawRequest = 0;
            RedrawChart();
        } else if (redrawRequest == 1) {
            redrawRequest = 0;
            // The layer stays as it is; this only asks for a paint, without erasing.
            if (GetSafeHwnd() != pf::HWND{}) Invalidate(false);
        }
    }
    CFormViewUpdateWnd::OnTimer(id);
}

bool CChartView2::OnEraseBkgnd(pf::DC*) { return true; }

void CChartView2::OnSetFocus(pf::Wnd* oldWnd) {
    CrosshairFresh = 1;
    CrosshairHidden = 1;
    Invalidate(true);
    CFormViewUpdateWnd::OnSetFocus(oldWnd);
}

// ---------------------------------------------------------------- document, title, corrections

void CChartView2::WriteSymbolToDocument() {
    CChartViewDoc* doc = GetChartDoc();
    if (doc == nullptr) return;
    // The second leg is compared and stored only for a spread; other charts leave the document's
    // values for it alone.
    const bool spread = IsSpreadChart();
    // Every history load comes here: the file is written only when the series changed.
    if (doc->symbol == Symbol && doc->symbolKind == SymbolKind && doc->barMinutes == BarMinutes &&
        doc->periodCode == PeriodCode && (!spread || (doc->symbol2 == Symbol2 && doc->symbol2Kind == Symbol2Kind)))
        return;
    doc->symbol = Symbol;
    doc->symbolKind = SymbolKind;
    doc->barMinutes = BarMinutes;
    doc->periodCode = PeriodCode;
    if (spread) {
        doc->symbol2 = Symbol2;
        doc->symbol2Kind = Symbol2Kind;
    }
    WriteWindowDocument(*doc);
}

// The name under which corrections are looked up. It contains the bar length, so a correction made
// for one length is not applied to another.
std::string CChartView2::SeriesKey() const {
    return IsSpreadChart() ? SpreadKey : ChartSeriesKey(Symbol, PeriodCode, BarMinutes);
}

void CChartView2::ApplyStoredCorrections() {
    CChartViewDoc* doc = GetChartDoc();
    if (doc == nullptr) return;
    const auto it = doc->corrections.find(SeriesKey());
    if (it == doc->corrections.end() || it->second.empty()) return;
    std::vector<CChartSingleQuote> fixes;
    fixes.reserve(it->second.size());
    // Copied to plain values first, leaving out empty pointers, so barLock is needed only for the
    // change to the bars.
    for (const auto& b : it->second)
        if (b) fixes.push_back(*b);
    std::scoped_lock g(barLock);
    ApplyBarCorrections(PriceBars, fixes);
}

void CChartView2::UpdateTitle() {
    CChartViewDoc* doc = GetChartDoc();
    if (doc == nullptr) return;
    ChartTitleInfo info;
    info.captionBase = captionBase;
    // The cache of the symbol before a change names another security until the new symbol's
    // history arrives, and never when the chart server does not know the new one.
    const bool ownCache = SymbolCache != nullptr && pf::EqualsNoCase(SymbolCache->Key(), Symbol);
    info.hasCache = ownCache;
    if (ownCache) info.securityName = SymbolCache->Name();
    info.symbol = Symbol;
    info.periodCode = PeriodCode;
    info.barMinutes = BarMinutes;
    info.chartKind = chartKind;
    info.symbol2 = Symbol2;
    info.spreadMultiplier1 = Multiplier1;
    info.spreadMultiplier2 = Multiplier2;
    info.spreadPriceType = SpreadBasis;
    info.pointFigure = ChartStyle == 4;
    info.pfBoxSize = BoxSize;
    info.pfReversal = ReversalAmount;
    info.priceDenominator = PriceDenominator;
    info.dataLoaded = IsValid != 0;
    {
        std::scoped_lock g(barLock);
        // A column has a top and a bottom but no open or close, so those two fields stay at their
        // defaults for style 4.
        if (ChartStyle == 4 && !Columns.empty()) {
            info.hasLastBar = true;
            info.lastHigh = Columns.back().GetTop();
            info.lastLow = Columns.back().GetBottom();
        } else if (ChartStyle != 4 && !PriceBars.empty()) {
            const CChartSingleQuote& b = PriceBars.back();
            info.hasLastBar = true;
            info.lastHigh = b.GetHigh();
            info.lastLow = b.GetLow();
            info.lastOpen = b.GetOpen();
            info.lastClose = b.GetClose();
        }
    }
    // Every paint asks; the frames are retitled only when the text changed.
    std::string title = FormatChartTitle(info);
    if (title != doc->GetTitle()) doc->SetTitle(title);
}

// ---------------------------------------------------------------- period commands

ChartPeriodState CChartView2::PeriodState() const {
    ChartPeriodState s;
    s.symbol = Symbol;
    s.symbolKind = SymbolKind;
    s.periodCode = PeriodCode;
    s.barMinutes = BarMinutes;
    s.chartKind = chartKind;
    s.chartStyle = ChartStyle;
    s.symbol2 = Symbol2;
    s.symbol2Kind = Symbol2Kind;
    s.spreadKey = SpreadKey;
    s.hasVwapOverlay = HasVwapOverlay();
    if (const CChartPara* cmp = CompareOverlay()) {
        s.hasCompareOverlay = true;
        s.compareSymbol = cmp->GetName();
        s.compareKind = static_cast<int>(cmp->GetCompareFlag());
    }
    return s;
}

// Carries out what the period rules decided. PeriodCode and BarMinutes must already hold the new
// values, because the document, the toolbar and the title are filled from them here.
void CChartView2::ApplyPeriodChange(const ChartPeriodChange& change) {
    if (!change.changed) return;
    if (change.clearBars) {
        std::scoped_lock g(barLock);
        PriceBars.clear();
        Columns.clear();
        // Reset together with the lists, so no count refers to bars that are gone.
        loadedBarCount = 0;
        activeBarCount = 0;
    }
    if (change.clearLegBars) {
        std::scoped_lock g(barLock);
        legBars[0].clear();
        legBars[1].clear();
    }
    if (change.dataUnloaded) IsValid = 0;
    CChartViewDoc* doc = GetChartDoc();
    if (change.resetPfBox) {
        pfBoxFixed = 0;
        // Reset in the document as well, or the old fixed box would return when the chart is next
        // opened.
        if (doc != nullptr) doc->settings.pfBoxFixed = 0;
    }
    if (change.clearCompareBars) {
        std::scoped_lock g(barLock);
        CompareBars.clear();
    }
    // A frame without these combos still gets the change; only the toolbar part is left out.
    if (CChartFrameBars* bars = ChartFrameBarsOf(GetParentFrame()); bars != nullptr && bars->HasCombos()) {
        if (change.refillMinutes) {
            pf::ComboBox& mc = bars->MinutesCombo();
            mc.ResetContent();
            for (const auto& e : change.minuteEntries) mc.AddString(e);
        }
        bars->MinutesCombo().EnableWindow(change.minutesEnabled);
    }
    if (doc != nullptr) {
        doc->periodCode = PeriodCode;
        doc->barMinutes = BarMinutes;
        WriteWindowDocument(*doc);
    }
    // Comes after the clearing above, so bars from the new subscriptions can't be wiped by it.
    ExecuteRequests(change.requests);
    ShowPeriodInToolbar();
    if (change.updateTitle) UpdateTitle();
    RedrawChart();
}

void CChartView2::SelectPeriod(int periodCode) {
    ChartPeriodState s = PeriodState();
    // The leading :: picks the free function; the plain name would find the command handler of
    // this class. It puts the new period into s, and that must reach the members before
    // ApplyPeriodChange runs.
    const ChartPeriodChange change = ::OnPeriodSelected(s, periodCode);
    PeriodCode = s.periodCode;
    BarMinutes = s.barMinutes;
    ApplyPeriodChange(change);
}

void CChartView2::SelectBarMinutes(int minutes) {
    ChartPeriodState s = PeriodState();
    // Works as in SelectPeriod. The period code is read back as well, not just the minutes, since
    // the rules may set both.
    const ChartPeriodChange change = ::OnBarMinutesSelected(s, minutes);
    PeriodCode = s.periodCode;
    BarMinutes = s.barMinutes;
    ApplyPeriodChange(change);
}

void CChartView2::OnPeriodSelected() {
    CChartFrameBars* bars = ChartFrameBarsOf(GetParentFrame());
    if (bars == nullptr || !bars->HasCombos()) return;
    const int sel = bars->PeriodCombo().GetCurSel();
    // A combo without a selection gives a negative index, and there is no text to read.
    if (sel < 0) return;
    SelectPeriod(PeriodFromComboText(bars->PeriodCombo().GetLBText(sel)));
}

void CChartView2::OnBarMinutesSelected() {
    CChartFrameBars* bars = ChartFrameBarsOf(GetParentFrame());
    if (bars == nullptr || !bars->HasCombos()) return;
    const int sel = bars->MinutesCombo().GetCurSel();
    if (sel < 0) return;
    const int minutes = MinutesFromComboText(bars->MinutesCombo().GetLBText(sel));
    if (minutes < 0) {
        // "Custom": the combo shows the current length again while the minute list is edited;
        // a list that lost that length moves the chart to its first entry.
        ShowPeriodInToolbar();
        CMinuteListDlg dlg(this);
        // A cancelled dialog leaves both the combo and the chart as they were.
        if (dlg.DoModal() != pf::IDOK) return;
        const int kept = FillChartMinutesCombo(bars->MinutesCombo(), g_ChartMinuteList, BarMinutes);
        if (kept > 0 && kept != BarMinutes) SelectBarMinutes(kept);
        return;
    }
    SelectBarMinutes(minutes);
}

void CChartView2::OnRefresh() { ReloadData(); }

// Uses the same path as a change of period, but the state is a temporary and nothing is read back,
// so the period stays.
void CChartView2::ReloadData() { ApplyPeriodChange(::ReloadData(PeriodState())); }

void CChartView2::ShowPeriodInToolbar() {
    CChartFrameBars* bars = ChartFrameBarsOf(GetParentFrame());
    if (bars == nullptr || !bars->HasCombos()) return;
    const ChartPeriodToolbar t = ::ShowPeriodInToolbar(BarMinutes, PeriodCode);
    // For a period the toolbar doesn't know, the combos keep what they show.
    if (!t.known) return;
    pf::ComboBox& mc = bars->MinutesCombo();
    // The list is refilled before the selection, since an entry can be selected only if it is
    // there.
    if (t.refillMinutes) {
        mc.ResetContent();
        for (const auto& e : t.minuteEntries) mc.AddString(e);
    }
    bars->PeriodCombo().SelectString(-1, t.periodSelection);
    if (!t.minutesSelection.empty()) mc.SelectString(-1, t.minutesSelection);
    mc.EnableWindow(t.minutesEnabled);
}

void CChartView2::OnAlwaysOnTop() {
    // Stores the state that results from the toggle, so the menu check and the saved document
    // agree with the window.
    alwaysOnTop = ToggleAlwaysOnTop(g_FloatingWindows.load() != 0);
    if (CChartViewDoc* doc = GetChartDoc()) {
        doc->SetAlwaysOnTop(alwaysOnTop);
        WriteWindowDocument(*doc);
    }
}

void CChartView2::OnUpdateAlwaysOnTop(pf::CmdUI* ui) {
    ui->SetCheck(alwaysOnTop != 0 ? 1 : 0);
    // The command is available only while windows float on their own.
    ui->Enable(g_FloatingWindows.load() != 0);
}

void CChartView2::OnShowToolbar() {
    pf::FrameWnd* frame = GetParentFrame();
    if (frame == nullptr) return;
    ToggleFrameToolbar(frame);
    if (CChartViewDoc* doc = GetChartDoc()) {
        // Read back from the frame after the toggle and not worked out from the old value, so the
        // file records what is really shown.
        doc->toolbarVisible = IsFrameToolbarVisible(frame) ? 1 : 0;
        WriteWindowDocument(*doc);
    }
}

void CChartView2::OnUpdateShowToolbar(pf::CmdUI* ui) {
    pf::FrameWnd* frame = GetParentFrame();
    ui->SetCheck(frame != nullptr && IsFrameToolbarVisible(frame) ? 1 : 0);
}

void CChartView2::OnUpdateDisabled(pf::CmdUI* ui) { ui->Enable(false); }

// Gives the kind in the 0 to 2 numbering that SetSymbol accepts, so the result can be passed to
// another window.
int CChartView2::EntryType() const { return EntryTypeOfKind(SymbolKind); }
