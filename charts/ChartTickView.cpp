/*
 * Sets up and tears down a tick chart window and routes its posted feed messages. OnCreate claims
 * a registry slot and publishes the window handle; OnInitialUpdate then copies the document's
 * settings, builds the panes, chooses the symbol, names and writes the document and joins the link
 * group. Only after that does it request ticks and start the timer, because data may arrive from
 * the request on. WindowProc hands the two feed messages to their drains. The bar getters choose
 * between ticks and candles by chart style.
 */
#include "charts/ChartTickView.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "charts/ChartIniSettings.h"
#include "charts/ChartPane.h"
#include "charts/ChartTickViewDoc.h"
#include "charts/StudyPane.h"
#include "charts/TickPricePane.h"
#include "charts/ChartWindowShared.h"
#include "net/Subscriptions.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/Resource.h"
#include "platform/ui/dlg/MessageBox.h"
#include "res/ResourceIds.h"
#include "shell/ClientApp.h"
#include "shell/WindowLinks.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowKinds.h"
#include "shell/controls/WindowRegistry.h"

// Commands that have no entry here go on to the map of CFormViewUpdateWnd.
PF_BEGIN_MESSAGE_MAP(CChartTickView, CFormViewUpdateWnd)
    // ==== display, navigation, commands: entries below ====
    ON_COMMAND(IDM_CV_REFRESH, OnRefresh)
    ON_COMMAND(IDM_CV_ZOOM_IN, OnZoomIn)
    ON_COMMAND(IDM_CV_ZOOM_OUT, OnZoomOut)
    ON_COMMAND(IDM_CV_SCROLL_LEFT, OnScrollLeft)
    ON_COMMAND(IDM_CV_SCROLL_RIGHT, OnScrollRight)
    ON_COMMAND(IDM_CV_FIT_TO_WINDOW, OnFitToWindow)
    ON_UPDATE_COMMAND_UI(IDM_CV_ZOOM_IN, OnUpdateZoomIn)
    ON_UPDATE_COMMAND_UI(IDM_CV_ZOOM_OUT, OnUpdateZoomOut)
    ON_UPDATE_COMMAND_UI(IDM_CV_SCROLL_LEFT, OnUpdateScrollLeft)
    ON_UPDATE_COMMAND_UI(IDM_CV_SCROLL_RIGHT, OnUpdateScrollRight)
    ON_UPDATE_COMMAND_UI(IDM_CV_FIT_TO_WINDOW, OnUpdateFitToWindow)
    ON_COMMAND(IDM_TV_TICKS_PER_CANDLE, OnTicksPerCandle)
    ON_COMMAND(IDM_CV_INDICATORS, OnIndicators)
    ON_UPDATE_COMMAND_UI(IDM_CV_INDICATORS, OnUpdateWhileLoaded)
    ON_COMMAND(IDM_CV_PARAMETERS, OnParameters)
    ON_COMMAND(IDM_CV_DEFAULTS, OnChartDefault)
    ON_COMMAND(IDM_CV_STUDY_PARAMETERS, OnStudyParameters)
    ON_COMMAND(IDM_CV_STUDY_CLOSE, OnCloseStudy)
    ON_COMMAND(IDM_TV_ALWAYS_ON_TOP, OnAlwaysOnTop)
    ON_UPDATE_COMMAND_UI(IDM_TV_ALWAYS_ON_TOP, OnUpdateAlwaysOnTop)
    // 33254, the chart frames' tool bar toggle (the compare chart's id names it too).
    ON_COMMAND(IDM_CMP_SHOW_TOOLBAR, OnShowToolbar)
    ON_UPDATE_COMMAND_UI(IDM_CMP_SHOW_TOOLBAR, OnUpdateShowToolbar)
    // ==== end of display, navigation, commands ====
PF_END_MESSAGE_MAP()

CChartTickView::CChartTickView() {
    CanZoomOut = 1;
    CanZoomIn = 1;
    CanScrollLeft = 1;
    CanScrollRight = 1;
    CrosshairPoint = {-1, -1};
    CrosshairHidden = 1;
    BarGap = 2;
    DateAxisHeight = 10;
    PriceAxisWidth = 10;
    // Zero stands for "not known yet", which no real divisor can be.
    PriceDenominator = 0;
    ChartStyle = 3;
    PeriodCode = -1;
    BarMinutes = -1;
    // The price pane has to be element 0: BuildPanes takes Panes[0] as the price pane and adds the
    // study panes after it.
    Panes.push_back(std::make_unique<CTickPricePane>(this));
}

CChartTickView::~CChartTickView() {
    // Closing normally has left every table in OnDestroy; a view that never got a window
    // (creation refused) may still be registered.
    if (!subscribedKey_.empty()) CancelTicks(subscribedKey_, subscribedKindUi_);
    chartLayer = pf::Bitmap();
    frameLayer = pf::Bitmap();
    {
        // Each block holds one lock and releases it before the next is taken, so the teardown
        // cannot break the lock order. The panes go first, as the price pane was built with a
        // pointer to this view, whose data is still whole here.
        std::scoped_lock g(PaneLock);
        Panes.clear();
    }
    {
        std::scoped_lock g(dataLock);
        ticks.clear();
        candles.clear();
    }
    {
        std::scoped_lock g(pendingLock);
        pendingRows.clear();
        pendingTrades.clear();
    }
    std::scoped_lock g(ringLock);
    level1Ring.Reset();
    dataRing.Reset();
    level1Ring.Trim();
    dataRing.Trim();
}

CChartTickViewDoc* CChartTickView::GetTickDoc() const { return dynamic_cast<CChartTickViewDoc*>(GetDocument()); }

// ---------------------------------------------------------------- bars

ChartBars CChartTickView::GetDisplayBars() const { return IsCandleStyle() ? ChartBars(candles) : ChartBars(ticks); }
// Like GetDisplayBars, this reads its vector without taking dataLock, while the counters below do
// take it; where the lock is needed, the caller holds it.
ChartBars CChartTickView::GetTickBars() const { return ChartBars(ticks); }

ChartActiveBars CChartTickView::GetBars() const {
    ChartActiveBars a;
    a.bars = GetDisplayBars();
    return a;
}

ChartBars CChartTickView::GetPriceBars() const { return GetDisplayBars(); }

int CChartTickView::TickCount() const {
    std::scoped_lock g(dataLock);
    return static_cast<int>(ticks.size());
}

int CChartTickView::HistoryTickCount() const {
    std::scoped_lock g(dataLock);
    return static_cast<int>(historyTicks);
}

int CChartTickView::CandleCount() const {
    std::scoped_lock g(dataLock);
    return static_cast<int>(candles.size());
}

int CChartTickView::PendingCount() const {
    std::scoped_lock g(pendingLock);
    return static_cast<int>(pendingRows.size() + pendingTrades.size());
}

// ---------------------------------------------------------------- creation

int CChartTickView::OnCreate(pf::CREATESTRUCT* cs) {
    if (CFormViewUpdateWnd::OnCreate(cs) == -1) return -1;
    // No free slot: no window, nothing subscribed and no other window's slot touched.
    if (!RegisterInKind(WindowKind::ChartTickView)) return -1;
    registrySlot = GetRegistrySlot();
    // Published only once the slot is secured; a refused window never gives the dispatcher thread
    // a handle to post to.
    hwnd_.store(GetSafeHwnd());
    symbolEdit.Create(this, pf::RECT{0, 0, 50, 20}, kSymbolEditId,
                      pf::WS_CHILD | pf::WS_BORDER | pf::ES_AUTOHSCROLL | pf::ES_WANTRETURN);
    symbolEdit.SetView(this);
    return 0;
}

void CChartTickView::CopyFromDocument(CChartTickViewDoc& doc) {
    const auto& c = doc.colours;
    // The order of this array is the mapping from the document: colour 0 is DownColor, 1 is
    // UpColor and so on to OutlineColor. Moving an entry would reassign the colours of saved
    // charts. The loop stops at the shorter of the two lists.
    pf::COLORREF* hostColours[] = {&DownColor,  &UpColor,    &UpWickColor, &DownWickColor, &BackColor,   &DrawingColor,
                                   &FrameColor, &ScaleColor, &GridColor,   &DateGridColor, &OutlineColor};
    for (size_t i = 0; i < c.size() && i < std::size(hostColours); ++i) *hostColours[i] = c[i];
    BarSpacing = std::clamp(doc.barSpacing, CChartTickViewDoc::kMinBarSpacing, CChartTickViewDoc::kMaxBarSpacing);
    FitMode = doc.fitMode != 0 ? 1 : 0;
    // The zoom flags are only cleared here and rely on the constructor having set them to 1. At
    // spacing 1 zooming out stays possible while fit mode is off.
    if (BarSpacing == 1 && FitMode == 1) CanZoomOut = 0;
    if (BarSpacing >= 100) CanZoomIn = 0;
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
    ChartStyle = doc.settings.chartStyle == 2 ? 2 : 3;
    // A candle needs at least one tick, so a stored 0 or -4 becomes 1.
    ticksPerCandle = std::max(1, doc.settings.ticksPerCandle);
    LegendBox = doc.settings.legendBox;
    PriceOnAxis = LegendBox;
    ReversalAmount = doc.settings.pfReversal;
    BoxSize = doc.settings.pfBoxSize;
    for (int kind = 0; kind < kOverlayKinds; ++kind) {
        const StudyDefaults& sd = doc.settings.studyDefaults[static_cast<size_t>(kind)];
        ChartOverlayDefaults& od = OverlayDefaults[static_cast<size_t>(kind)];
        od.enabled = sd.enabled;
        od.ints = sd.intParam;
        for (size_t i = 0; i < od.colors.size(); ++i) od.colors[i] = sd.colour[i];
        od.doubles = sd.doubleParam;
    }
}

void CChartTickView::BuildPanes(CChartTickViewDoc& doc) {
    std::scoped_lock g(PaneLock);
    if (Panes.empty()) Panes.push_back(std::make_unique<CTickPricePane>(this));
    CChartPane* price = Panes[0].get();
    MainStudy.CopyFrom(doc.settings.mainStudy);
    // The children are dropped from the copy because each is added to the price pane from the
    // document's record just below. SyncOverlays runs after the last one, when the set is
    // complete.
    MainStudy.ClearStudies();
    price->Para.SetId(doc.settings.mainStudy.GetId());
    price->Para.SetPaneWeight(doc.settings.mainStudy.GetPaneWeight());
    for (const auto& child : doc.settings.mainStudy.GetStudies())
        if (child) price->AddTabStudy(*child);
    SyncOverlays();
    // Kind 2 is the tick price pane's own record.
    AddStudyPanesFromRecords(*this, doc.settings.studies, [](int kind) { return kind == 2; });
}

void CChartTickView::OnInitialUpdate() {
    CFormViewUpdateWnd::OnInitialUpdate();
    if (pf::Wnd* placeholder = GetDlgItem(pf::IDC_STATIC)) placeholder->ShowWindow(pf::SW_HIDE);
    CChartTickViewDoc* doc = GetTickDoc();
    // Leaving here means no subscription, no timer and no document written.
    if (doc == nullptr || GetRegistrySlot() < 0) return;
    alwaysOnTop = doc->alwaysOnTop != 0 ? 1 : 0;
    SetAlwaysOnTop(alwaysOnTop, g_FloatingWindows.load() != 0);
    titleTip.Create(this);
    CopyFromDocument(*doc);
    BuildPanes(*doc);

    // A file that was read wins over the symbol a chart command left for the next window.
    const bool fromFile = doc->Loaded != 0 || !doc->GetFilePath().empty();
    const CChartSymbolRecord& pending = g_PendingChartOpen.symbols[0];
    if (!fromFile && !pending.key.empty() && IsSubscribableSymbol(pending.key)) {
        doc->symbol = pending.key;
        // Kinds other than 3 and 15 become stock, since RequestTicks does nothing for a kind it
        // does not know.
        doc->symbolKind = pending.type == 3 || pending.type == 15 ? pending.type : 1;
    }
    Symbol = doc->symbol;
    SymbolKind = doc->symbolKind == 3 || doc->symbolKind == 15 ? doc->symbolKind : 1;

    Initialised = 1;
    const pf::RECT client = GetSafeHwnd() != pf::HWND{} ? GetClientRect() : pf::RECT{0, 0, 0, 0};
    ChartRect = client;
    // The strip at the bottom belongs to the scroll bar; the max keeps a very low window from
    // giving an inverted rectangle.
    ChartRect.bottom = std::max(ChartRect.top, ChartRect.bottom - kScrollBarHeight);
    PlotLeft = ChartRect.left + 5;
    PlotTop = ChartRect.top + 8;
    PlotRight = ChartRect.right - 60;
    PlotBottom = ChartRect.bottom - 20;
    // With a client area from 0 to 800 and a spacing of 5, the plot runs from 5 to 740, so (740 -
    // 5 - 16) / 5 gives 143 bars. A window too narrow for the margins gives 0 rather than a
    // negative page.
    PageBars = std::max(0, (PlotRight - PlotLeft - 16) / std::max(1, BarSpacing));
    VisibleBarCount = PageBars;

    // Follows the choice of symbol, so the document already holds the final symbol when it is
    // named.
    NameAndSaveDocument(*doc);
    symbolEdit.SetWindowText(DisplaySymbol(Symbol));
    symbolEdit.ShowWindow(pf::SW_HIDE);
    symbolEdit.MoveWindow(PlotLeft, PlotTop, 50, 20);

    docLinkId = doc->linkId;
    // The link id is passed by address and copied back into the document afterwards, so the write
    // below stores the id as it stands after joining.
    JoinLinkGroup(this, kLinkName, &docLinkId, Symbol.c_str());
    doc->linkId = docLinkId;
    WriteWindowDocument(*doc);

    RequestTicks(Symbol, SymbolKind);
    SetTimer(kTimerId, kTimerMs);
    RecalcChartLayout();
    LayoutPanes();
}

void CChartTickView::NameAndSaveDocument(CChartTickViewDoc& doc) {
    NameWindowDocument(doc, kLinkName, ".cht");
    // "TickChart1" of "TickChart1 -- USMSFT" (the blank before the '-' goes too).
    std::string title = doc.GetTitle();
    const size_t dash = title.find('-');
    // A dash at position 0 gives an empty caption; without that test, dash - 1 would wrap to a
    // huge size. A title with no dash, such as "TickChart1.cht", is cut at the dot instead.
    if (dash != std::string::npos) title.resize(dash > 0 ? dash - 1 : 0);
    const size_t dot = title.find('.');
    if (dot != std::string::npos) title.resize(dot);
    captionBase = title;
}

// ---------------------------------------------------------------- messages

pf::LRESULT CChartTickView::WindowProc(pf::UINT message, pf::WPARAM wParam, pf::LPARAM lParam) {
    // One post can stand for many queued messages, so each case drains its ring rather than
    // reading wParam or lParam. The drains' counts are not needed here, and the base class does
    // not see these two messages.
    switch (message) {
        case kLevel1Message:
            DrainLevel1();
            return 0;
        case WM_SERVER_DATA:
            OnServerData();
            return 0;
        default:
            break;
    }
    return CFormViewUpdateWnd::WindowProc(message, wParam, lParam);
}

// The box is modal, so the caller goes on only after the user has closed it.
void CChartTickView::ShowSymbolError(const std::string& text) {
    pf::MessageBox(this, text, pf::LoadString(AFX_IDS_APP_TITLE), pf::MB_OK | pf::MB_ICONERROR);
}
