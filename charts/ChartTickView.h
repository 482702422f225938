#pragma once
// CChartTickView: the tick chart window. Every trade of one symbol of the day, as a close line or
// as candles of N trades, over the price pane (CTickPricePane) and the study panes of
// CChartHost. It does not use the chart data service: it subscribes its symbol itself (Level I
// on the main or option server), asks for the day's prints and builds its ticks and candles.
// Its document is CChartTickViewDoc ("TickChart<n>.cht").
//
// Data road:
//   dispatcher thread: OnServerMessage. Level I ('6') goes into the level-1 ring and posts
//     kLevel1Message; trades go into the data ring and post WM_SERVER_DATA once the price
//     denominator is known. Prints-history rows ('I', 'W') never enter a ring: they are
//     parsed here and appended to the pending rows under pendingLock, so no history is cut
//     however long it is and whatever the window is doing; the dispatcher never waits for a
//     draw or a recompute. Rows are taken only from the
//     window's own answer (see "history ownership" in ChartTickViewFeed.cpp).
//   user-interface thread: DrainLevel1 and OnServerData take the rings; the history end
//     (the row with '@') is finished on this thread once the denominator is known; the timer
//     turns new trades into at most one redraw a second.
//
// Other names of members kept once:
//   dataLoaded -> IsValid; firstBar -> FirstVisibleBar; pageBars -> PageBars (the panes read
//   VisibleBarCount, kept equal); barSpacing -> BarSpacing; barGap -> BarGap; scrollMin ->
//   ScrollMin; fitMode -> FitMode; priceDenominator -> PriceDenominator; symbol / symbolKind
//   -> Symbol / SymbolKind; chartRect -> ChartRect; plotRect -> PlotLeft..PlotBottom;
//   dateAxisHeight / priceAxisWidth -> DateAxisHeight / PriceAxisWidth; settings' main study
//   -> MainStudy; `symbolEntryShown` -> SymbolEntryShown; crosshair state -> Crosshair*;
//   zoom / scroll enable flags -> CanZoomOut, CanZoomIn, CanScrollLeft, CanScrollRight;
//   panes / paneCount / paneLock -> Panes / Panes.size() / PaneLock; the tick array ->
//   ticks; the candle array -> candles; the pending list -> pendingRows + pendingTrades;
//   GetDisplayBars is what the host's GetBars answers.
//
// Threading: the user-interface thread except OnServerMessage. Locks: ringLock (both rings),
// pendingLock (pending rows and trades, the history state; never held while drawing or
// recomputing), dataLock (ticks, candles, the filter's reference), PaneLock (panes).
// Order: a subscription table's lock (held by the dispatcher) before pendingLock, before a send
// queue's lock and the prints-history ledger's; pendingLock and dataLock are never held together;
// dataLock before PaneLock on the data paths; the drawing path takes PaneLock, then dataLock.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "chartdata/ChartSingleQuote.h"
#include "charts/ChartHost.h"
#include "charts/ChartScrollStrip.h"
#include "charts/TitleTipWnd.h"
#include "net/ServerFrame.h"
#include "platform/gdi/DC.h"
#include "platform/threads/CriticalSection.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "shell/controls/MessageRing.h"
#include "shell/controls/SymbolEdit.h"

class CChartTickViewDoc;
class CSymbolSubscriptions;

class CChartTickView : public CFormViewUpdateWnd, public CChartHost {
    PF_DECLARE_MESSAGE_MAP()
public:
    static constexpr const char* kKindName = "ChartTickView";
    static constexpr const char* kLinkName = "TickChart";
    static constexpr pf::UINT kFormId = 211;
    static constexpr pf::UINT kTimerId = 1;
    static constexpr pf::UINT kTimerMs = 1000;
    static constexpr pf::UINT kLevel1Message = pf::WM_USER + 100;
    static constexpr int kScrollBarHeight = 20;
    static constexpr int kScrollBarId = 1501;
    static constexpr int kSymbolEditId = 1502;
    static constexpr int kRingSlots = 256;
    // A ring slot holds a 16-bit length and up to 510 bytes of message.
    static constexpr int kMaxMessageBytes = 510;

    CChartTickView();
    ~CChartTickView() override;

    CChartTickViewDoc* GetTickDoc() const;

    // ---- bars ----
    // Candles in candlestick style (ChartStyle 2), ticks otherwise; the host's GetBars.
    ChartBars GetDisplayBars() const;
    ChartBars GetTickBars() const;
    ChartActiveBars GetBars() const override;
    ChartBars GetPriceBars() const override;

    // ---- hooks ----
    // Type 0 stock, 1 option, 2 futures; 0 for a null key or one shorter than 3 characters.
    int32_t SetSymbol(const char* symbolKey, int32_t instrumentType) override;
    void CancelSymbolEntry() override;
    // Dispatcher thread: rings, pending rows, posts.
    void OnServerMessage(const char* message, short* length, int32_t source) override;
    void ReceiveLinkedSymbol(const char* symbolKey, int32_t instrumentType) override;
    pf::LRESULT WindowProc(pf::UINT message, pf::WPARAM wParam, pf::LPARAM lParam) override;

    // ---- data side ----
    // Kind 1 stock, 3 option, 15 futures; other kinds do nothing.
    void RequestTicks(const std::string& key, int kind);
    void CancelTicks(const std::string& key, int kind);
    // The bad-tick filter of live trades.
    bool AcceptTradePrice(double price);
    void RebuildCandles();
    void BroadcastPendingLink();
    // The two drains (kLevel1Message, WM_SERVER_DATA); tests call them directly. Each returns
    // the messages it took.
    int DrainLevel1();
    int OnServerData();
    void OnTimer(pf::UINT_PTR id) override;

    // The request texts and registry of a kind (tests read them); false for another kind.
    struct TickRequest {
        CSymbolSubscriptions* registry = nullptr;
        uint32_t mask = 0;
        std::string history;   // "\x01T0<key>\x03"
        std::string level1;    // "\x01A,1,1,<key>\x03"
        int target = 0;        // 1 main server, 2 option server
        int denominator = 0;   // what PriceDenominator starts at
    };
    static bool MakeTickRequest(const std::string& key, int kind, TickRequest& out);

    // ---- state (public: the panes, C's files, the document code and tests read it) ----
    CSymbolEdit symbolEdit;               // control 1502
    int linkBroadcastPending = 0;
    int level1Seen = 0;
    int dirty = 0;
    int alwaysOnTop = 0;
    int registrySlot = -1;
    std::string captionBase;
    int ticksPerCandle = 5;
    int barCount = 0;
    int scrollMax = 0;
    double referencePrice = 0.0;
    int rejectCount = 0;
    int32_t docLinkId = -1;

    CMessageRing level1Ring{kRingSlots};
    CMessageRing dataRing{kRingSlots};
    pf::CriticalSection ringLock;
    mutable pf::CriticalSection dataLock;
    mutable pf::CriticalSection pendingLock;
    std::vector<CChartSingleQuote> ticks;          // accepted trades, oldest first
    std::vector<CChartSingleQuote> candles;        // candles of ticksPerCandle ticks
    // The pending list (under pendingLock), in arrival order each: history rows (newest
    // first, as the server sends them) and trades that came before the history was complete.
    // Both wait unconverted until the price denominator is known.
    std::vector<CChartSingleQuote> pendingRows;
    std::vector<CChartSingleQuote> pendingTrades;
    size_t historyTicks = 0;   // under dataLock
    // Messages refused as longer than a slot (both rings), and history rows refused as
    // malformed or foreign (not this window's answer).
    std::atomic<uint64_t> refusedOversized{0};
    std::atomic<uint64_t> foreignRows{0};

    bool IsDataLoaded() const { return IsValid != 0; }
    // Each takes its lock.
    int TickCount() const;
    // How many of the ticks came from the prints history (the first ones); the rest are live.
    int HistoryTickCount() const;
    int CandleCount() const;
    int PendingCount() const;

    // ==== display, navigation, commands (ChartTickViewPaint.cpp, ChartTickViewInput.cpp,
    // ChartTickViewCommands.cpp) ====
    CChartScrollStrip scrollBar;          // control 1501's place: drawn by the view
    CTitleTipWnd titleTip;
    pf::Bitmap chartLayer;
    pf::Bitmap frameLayer;
    // Delete both cached bitmaps and invalidate.
    void RedrawChart() override;
    void RecalcChartLayout() override;
    // The scroll reset (fit mode or half a page of room after the newest bar).
    void ResetScroll();
    // Bar gap and page from the bar spacing; zoom-out enabled above spacing 1.
    void UpdateBarMetrics();
    // What a paint shows, on any DC: the cached chart layer (rebuilt when dropped), then the
    // crosshair, divider line and the scroll strip over it.
    void PaintTo(pf::DC& dc);
    // The chart layer: frames, prices, study panes, children and legend boxes.
    void DrawChart(pf::DC& dc);
    void DrawScrollStrip(pf::DC& dc);
    bool StripLButtonDown(pf::POINT pt);
    bool StripMouseMove(pf::POINT pt);
    bool StripLButtonUp(pf::POINT pt);
    pf::RECT clientRect{0, 0, 0, 0};       // for sizing and painting without a window
    int scrollDragging = 0;
    // The chart layer's picture, made once per chart layer and drawn by every paint.
    std::shared_ptr<const pf::DisplayList> chartPicture;

    // Keys, mouse, crosshair, bar tip, context menus (ChartTickViewInput.cpp).
    bool PreTranslateMessage(pf::MSG* msg) override;
    // Snaps the point to its bar's centre and keeps it as the crosshair; true when one is shown.
    bool DrawCrosshair(pf::POINT pt);
    void DrawCrosshairLines(pf::DC& dc, pf::POINT p);
    // Bar index under x (fit mode scaled), counted from the first visible bar.
    int BarSlotIndex(int x) const;
    void ShowBarTip(pf::POINT pt);
    void OnRButtonDown(pf::UINT flags, pf::POINT pt) override;
    void OnContextMenu(pf::Wnd* wnd, pf::POINT screenPt) override;
    // The context menu for the present state (322 or 220), its items set; 0 when none loaded.
    uint32_t PrepareContextMenu(pf::Menu& menu);
    void OnDraw(pf::DC* dc) override;
    bool OnEraseBkgnd(pf::DC* dc) override;
    void OnSetFocus(pf::Wnd* oldWnd) override;
    void OnSize(pf::UINT type, int cx, int cy) override;
    void OnHScroll(pf::UINT code, pf::UINT pos, pf::Wnd* scrollBar) override;
    void OnLButtonDown(pf::UINT flags, pf::POINT pt) override;
    void OnLButtonUp(pf::UINT flags, pf::POINT pt) override;
    void OnMouseMove(pf::UINT flags, pf::POINT pt) override;
    static constexpr int kCursorSizeNS = 32645;  // IDC_SIZENS
    static constexpr int kCursorStudy = 1100;
    int cursorShape = 0;                  // the pointer's shape (the platform keeps none)

    // Commands (ChartTickViewCommands.cpp). Every change is written into the document.
    void OnRefresh();                     // 33118
    void OnZoomIn();                      // 33119, up arrow
    void OnZoomOut();                     // 33120, down arrow
    void OnScrollLeft();                  // 33121, left arrow
    void OnScrollRight();                 // 33122, right arrow
    void OnPageUp();
    void OnPageDown();
    void OnFitToWindow();                 // 33245
    void OnUpdateZoomIn(pf::CmdUI* ui);
    void OnUpdateZoomOut(pf::CmdUI* ui);
    void OnUpdateScrollLeft(pf::CmdUI* ui);
    void OnUpdateScrollRight(pf::CmdUI* ui);
    void OnUpdateFitToWindow(pf::CmdUI* ui);
    void OnTicksPerCandle();              // 33134
    // The dialog's text: a whole number above 0 becomes N; false (N kept) otherwise.
    bool ApplyTicksPerCandle(const std::string& text);
    void OnIndicators();                  // 33130
    void OnUpdateWhileLoaded(pf::CmdUI* ui);
    void OnParameters();                  // 33129
    void OnChartDefault();                // 33146
    void OnStudyParameters();             // 33263
    void OnCloseStudy();                  // 33189
    void OnAlwaysOnTop();                 // 33183
    void OnUpdateAlwaysOnTop(pf::CmdUI* ui);
    void OnShowToolbar();                 // 33254
    void OnUpdateShowToolbar(pf::CmdUI* ui);
    // What the indicator dialog calls while open.
    void AddStudyPane(const CChartPara& record);
    void RemoveStudyPane(int index);      // 0 (the price pane) and past the last: nothing
    void SetChartStyle(int style);        // 2 candles, 3 close line
    void AddOverlay(const CChartPara& record);
    void RemoveOverlay(int kind);
    void ApplyChartFonts(const char* face1, int32_t height1, int32_t weight1, int32_t style1, const char* face2,
                         int32_t height2, int32_t weight2, int32_t style2) override;
    // Every pane and its children recompute in full (loaded only).
    void RecomputePanes();
    // The panes' records into the document, whose file is written.
    void SaveStudiesToDocument();
    // "%s -- %s-%d ticks" in candle style, "%s -- %s" otherwise, as the document's title.
    void SetTitleForStyle();
    // ==== end of display, navigation, commands ====

protected:
    int OnCreate(pf::CREATESTRUCT* cs) override;
    void OnInitialUpdate() override;
    void OnDestroy() override;

private:
    // The prints-history answer the window waits for (ChartTickViewFeed.cpp tells how a
    // window tells its own answer from another window's).
    struct HistoryState {
        static constexpr uint64_t kNotSent = UINT64_MAX;
        ServerConnection server = ServerConnection::Main;
        std::string symbol;
        uint64_t number = kNotSent;  // the request's number among the symbol's requests
        bool ended = false;          // this window's end row arrived
        bool finished = false;       // the history end was handled
        uint64_t epoch = 0;          // the server's connect count when the request was sent
    };
    void CopyFromDocument(CChartTickViewDoc& doc);
    void BuildPanes(CChartTickViewDoc& doc);
    void NameAndSaveDocument(CChartTickViewDoc& doc);
    void OnHistoryRow(const char* message, int length);
    void HandleTrade(const char* text, int length);
    void FinishHistory();
    // Asks for the subscribed symbol's history again under a new number, without leaving the
    // subscription. `afterReconnect`: only a request still unanswered when its server connected
    // anew (that answer never comes). True when a request was sent.
    bool AskHistoryAgain(bool afterReconnect);
    // Queues the history request and keeps its number in history_.
    void SendHistoryRequest(const TickRequest& req);
    // The newest pending row's price, converted; 0 without rows or denominator.
    double NewestRowPrice() const;
    void ClearData();
    void ChangeSymbol(const std::string& key, int kind, bool typed);
    void ShowSymbolError(const std::string& text);
    void WriteSymbolToDocument();
    void SetDenominator(int d);
    // Trade sizes (user-interface thread). Sub-kind '1' carries the day's cumulative volume in
    // its size field, so its size is the rise over the last cumulative volume known (0 when
    // none is known yet or the volume fell); '2' carries the size and may carry the day's
    // volume after it. The day's volume comes from those and from a complete Level I record.
    uint32_t TradeSize(char subKind, std::string_view sizeText, std::string_view dayVolumeText);
    void TakeLevel1Volume(std::string_view volumeText);

    // The history answer this window waits for (under pendingLock).
    std::unique_ptr<HistoryState> history_;
    // PriceDenominator for the dispatcher thread.
    std::atomic<int> feedDenominator_{0};
    // The window's handle for the dispatcher thread's posts (null before creation and after
    // destruction); one post per ring until its drain starts.
    std::atomic<pf::HWND> hwnd_{};
    std::atomic<bool> level1Posted_{false};
    std::atomic<bool> dataPosted_{false};
    std::string subscribedKey_;            // what CancelTicks removes on closing
    int64_t dayVolume_ = 0;                // the symbol's cumulative volume, when known
    bool dayVolumeKnown_ = false;
    int subscribedKindUi_ = 0;
};
