#pragma once
// CChartCompareView: the compare chart window. The close prices of several symbols over one
// common time line: mode 1 two symbols each on its own scale (left and right), mode 2 up to
// ten symbols as relative changes since a common base bar on one scale at the right.
//
// CCompareChartData is the window's chart without the window: the symbol slots, their bars
// aligned to one time line (gaps filled with the next bar's prices, a shorter symbol extended
// with its last prices), the legend, the base bar, the live merge and append, zoom and scroll.
// DrawCompareChart paints it on any DC. The view feeds it from the chart data service's
// messages and paints it through a cached bitmap.
//
// Threading: the user-interface thread. The data's lock guards the slot list and the legend;
// a slot's cache is read under that cache's period lock, never while holding the data's lock.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "chartdata/ChartSingleQuote.h"
#include "charts/ChartCompareViewDoc.h"
#include "charts/ChartTickDialogs.h"
#include "platform/gdi/DC.h"
#include "platform/threads/CriticalSection.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "shell/controls/SymbolEdit.h"

class CChartSymbolCache;
namespace pf { class ScrollBar; }

struct CompareSlot {
    std::string key;
    int32_t type = 1;
    bool loaded = false;
    bool arrived = false;   // its data (or its refusal) came; the waiting cursor ends when all did
    pf::CriticalSection* periodLock = nullptr;   // the cache's, remembered at arrival
    std::vector<CChartSingleQuote> bars;
    double minValue = 0.0, maxValue = 0.0;
};

struct CompareLegendEntry {
    std::string key;
    int shown = 1;
};

// What a live update did, for the window's repaint.
struct CompareLiveResult {
    bool applied = false;     // a slot took the bar
    bool appended = false;    // a new bar (else merged into the last one)
    bool visible = false;     // the newest bar lies in the visible window
    bool outOfRange = false;  // a newest point left the current value range
};

class CCompareChartData {
public:
    static constexpr int kMaxSymbols = CChartCompareViewDoc::kMaxSymbols;
    enum class AddResult { Added, Full, TooShort, Duplicate };

    // ---- settings ----
    int mode = 2;
    int barMinutes = 1;
    int periodCode = 5;
    int extendedHours = 1;
    int barSpacing = 7;
    int fitToWindow = 0;
    int barGap = 2;

    // ---- geometry (set by the layout) ----
    int plotLeft = 3, plotTop = 8, plotRight = 600, plotBottom = 380;
    int PlotWidth() const { return plotRight - plotLeft; }
    int PlotHeight() const { return plotBottom - plotTop - 15; }

    // ---- state ----
    std::vector<CompareSlot> series;
    std::vector<CompareLegendEntry> legend;
    int barCount = 0;
    int firstBar = 0;
    int scrollMin = 0, scrollMax = 0, page = 0;
    int baseBar = 0;
    int loadedCount = 0;
    int zoomInEnabled = 1, zoomOutEnabled = 1, scrollLeftEnabled = 1, scrollRightEnabled = 1;
    mutable std::recursive_mutex lock;   // the slot list and the legend

    // The symbols of a new window, in order (empty keys kept as empty slots, never subscribed).
    void SetSymbols(const std::vector<CompareChartSymbol>& symbols);
    std::vector<CompareChartSymbol> Symbols() const;

    // A typed symbol: entry type 0 stock, 1 option, 2 futures (-> 1, 3, 15).
    AddResult AddSymbol(std::string_view key, int entryType);
    int FindSlot(std::string_view key, bool loadedOnly) const;

    // The bars of a slot from its cache (period lock held while read), then aligned.
    static std::vector<CChartSingleQuote> BuildBarsFromCache(CChartSymbolCache& cache, int periodCode, int barMinutes,
                                                             int extendedHours);
    // Data arrival: the first not-loaded slot of the key takes `built`, aligned to the
    // loaded ones. True when the slot is loaded (then the legend has it).
    bool OnDataReady(std::string_view key, std::vector<CChartSingleQuote> built, pf::CriticalSection* periodLock);
    // Aligns `built` as slot `slot`'s bars; false (nothing changed) when there are no common bars.
    bool AlignSlot(int slot, std::vector<CChartSingleQuote> built);

    // Mode 2: base bar and relative changes (value field of each bar).
    static int BaseBarIndex(int barCount, int periodCode);
    void ComputeBase();
    void RecomputeLastChange(CompareSlot& s) const;

    // A live bar of `key` (the cache's newest bar of the period).
    CompareLiveResult OnLiveBar(std::string_view key, const CChartSingleQuote& bar);
    // Subscribe again: every slot not loaded, bars and legend gone.
    void ResetForResubscribe();
    // A symbol the server refused: its slot counts as arrived (the waiting cursor may end).
    void MarkArrived(std::string_view key);
    bool AllArrived() const;

    // ---- scroll and zoom ----
    void RecomputeScrollRange();
    int PageForWidth() const;
    void ZoomIn();
    void ZoomOut();
    void SnapToWindow();
    void ScrollLeft();
    void ScrollRight();
    void PageLeft();
    void PageRight();

    // ---- geometry of bars and values ----
    int ColumnCount() const;
    double BarsPerColumn() const;
    int LastVisibleBar() const;   // exclusive
    int BarSlotX(int i) const;    // left edge of bar i's slot
    int BarCentreX(int i) const;   // the date grid's centre: slot + (spacing - 3) / 2
    int BarPointX(int i) const;    // the line's point: slot + (spacing - gap) / 2
    void ComputeRanges();
    int ValueToRow(double v, int slot) const;   // slot's range (mode 2: slot 0's)
    double PlotValue(const CChartSingleQuote& b) const { return mode == 2 ? b.GetValue() : b.GetClose(); }
    bool IsShown(std::string_view key) const;
    bool SameTime(const CChartSingleQuote& a, const CChartSingleQuote& b) const;
    int CompareTime(const CChartSingleQuote& a, const CChartSingleQuote& b) const;
};

// The look of the chart: colours and fonts of the document.
struct CompareChartStyle {
    std::array<pf::COLORREF, CChartCompareViewDoc::kColorCount> colors{};
    int showGrid = 1;
    int priceOnAxis = 0;
    CompareChartFont captionFont;
    CompareChartFont scaleFont;
    pf::RECT client{0, 0, 0, 0};
};

pf::COLORREF CompareSeriesColor(int slot);
// RGB(255,255,255) minus the background with its blue inverted first: 255-r, 255-g, b.
pf::COLORREF CompareCrosshairColor(pf::COLORREF back);
// The whole chart (frame, scales, date axis, lines, legend, captions or tags).
void DrawCompareChart(pf::DC& dc, CCompareChartData& data, const CompareChartStyle& style);
// The newest segment of every shown slot; false when a point fell outside the plot rows.
bool DrawCompareNewestSegments(pf::DC& dc, const CCompareChartData& data);
// The data window's rectangle: at the plot's top left, wide enough for a bar label, one line
// per shown symbol.
pf::RECT CompareDataWindowRect(pf::DC& dc, const CCompareChartData& data, const CompareChartStyle& style);
// The data window for bar `index` at the plot's top left; false when none is drawn.
bool DrawCompareDataWindow(pf::DC& dc, const CCompareChartData& data, const CompareChartStyle& style, int index);

// "CompareChart<n>", n from slot + 1 up, skipping names in use and existing files.
std::string GenerateCompareChartName(int slot, const std::function<bool(const std::string&)>& nameUsed,
                                     const std::function<bool(const std::string&)>& fileExists);
// The title of the window ("%s -- Comparing %s vs %s (%s)", "%s -- Technical Chart (%s)" ...).
std::string CompareChartTitle(const std::string& windowName, int mode, const std::vector<CompareChartSymbol>& symbols,
                              int barMinutes, int periodCode);

// ---- the window ----------------------------------------------------------------------------------

class CChartCompareView : public CFormViewUpdateWnd, public ITickerListOwner {
    PF_DECLARE_MESSAGE_MAP()
public:
    static constexpr const char* kKindName = "ChartCompareView";
    static constexpr int kScrollBarHeight = 20;
    static constexpr pf::UINT kTimerId = 1;
    static constexpr pf::UINT kTimerMs = 1000;
    static constexpr pf::UINT WM_CHART_RESUBSCRIBE = pf::WM_USER + 206;

    CChartCompareView();
    ~CChartCompareView() override;

    CChartCompareViewDoc* GetCompareDoc() const;

    // ---- hooks ----
    void RedrawChart() override;
    int32_t SetSymbol(const char* symbolKey, int32_t instrumentType) override;
    void CancelSymbolEntry() override;
    void ReceiveLinkedSymbol(const char* symbolKey, int32_t instrumentType) override;
    void RecalcChartLayout() override;
    void ApplyChartColors(int32_t v1, int32_t v2, int32_t v3, int32_t v4, int32_t v5, int32_t v6, int32_t v7,
                          int32_t v8, int32_t v9, int32_t v10) override;
    void ApplyChartFlags(int32_t a, int32_t b) override;
    void ApplyChartFonts(const char* face1, int32_t height1, int32_t weight1, int32_t style1, const char* face2,
                         int32_t height2, int32_t weight2, int32_t style2) override;

    pf::LRESULT WindowProc(pf::UINT message, pf::WPARAM wParam, pf::LPARAM lParam) override;
    bool PreTranslateMessage(pf::MSG* msg) override;

    // ---- commands ----
    void OnChartDefault();
    void OnTickerList();
    void OnRefresh();
    void OnZoomIn();
    void OnZoomOut();
    void OnScrollLeft();
    void OnScrollRight();
    void OnAlwaysOnTop();
    void OnSnapToWindow();
    void OnShowToolbar();
    void OnUpdateZoomIn(pf::CmdUI* ui);
    void OnUpdateZoomOut(pf::CmdUI* ui);
    void OnUpdateScrollLeft(pf::CmdUI* ui);
    void OnUpdateScrollRight(pf::CmdUI* ui);
    void OnUpdateTickerList(pf::CmdUI* ui);
    // The ticker list's check boxes: which symbols the chart shows.
    void ApplyTickerVisibility(const TickerListEntry* entries, int count) override;
    void OnUpdateSnapToWindow(pf::CmdUI* ui);
    void OnUpdateShowToolbar(pf::CmdUI* ui);
    void OnUpdateAlwaysOnTop(pf::CmdUI* ui);

    // ---- the chart data service's messages (also called by tests) ----
    void OnDataReady(CChartSymbolCache& cache);
    void OnBarsChanged(CChartSymbolCache& cache);
    void OnSymbolRefused(CChartSymbolCache& cache, bool notPermitted);
    void OnResubscribe();

    // ---- state for tests and the presenter ----
    CCompareChartData& Data() { return m_Data; }
    const CompareChartStyle& Style() const { return m_Style; }
    int TimerAction() const { return m_nTimerAction; }
    bool IsWaiting() const { return m_bWaiting; }
    bool IsTyping() const { return m_bTyping; }
    CSymbolEdit& SymbolEntry() { return m_SymbolEdit; }
    void OnTimer(pf::UINT_PTR id) override;
    // Draws what OnDraw shows on any DC (the cached picture rebuilt when dropped).
    void PaintTo(pf::DC& dc);

protected:
    int OnCreate(pf::CREATESTRUCT* cs) override;
    void OnInitialUpdate() override;
    void OnDestroy() override;
    void OnDraw(pf::DC* dc) override;
    bool OnEraseBkgnd(pf::DC* dc) override;
    void OnSize(pf::UINT type, int cx, int cy) override;
    void OnSetFocus(pf::Wnd* oldWnd) override;
    void OnLButtonDown(pf::UINT flags, pf::POINT pt) override;
    void OnLButtonUp(pf::UINT flags, pf::POINT pt) override;
    void OnMouseMove(pf::UINT flags, pf::POINT pt) override;
    void OnContextMenu(pf::Wnd* wnd, pf::POINT screenPt) override;
    void OnHScroll(pf::UINT code, pf::UINT pos, pf::Wnd* scrollBar) override;

private:
    void SubscribeAll();
    void UnsubscribeAll();
    void Subscribe(const CompareSlot& slot);
    void Unsubscribe(const std::string& key, int type);
    void StoreSymbolsInDoc();
    void StoreViewInDoc();
    void NameAndTitle();
    void AfterScrollChange();
    void DrawScrollStrip(pf::DC& dc) const;
    void EraseCrosshair(pf::DC& dc);
    void DrawCrosshair(pf::DC& dc, pf::POINT pt);
    int BarAtX(int x) const;
    bool FloatingFrames() const;

    CCompareChartData m_Data;
    CompareChartStyle m_Style;
    CSymbolEdit m_SymbolEdit;
    bool m_bTyping = false;
    bool m_bWaiting = false;
    bool m_bInitialised = false;
    pf::RECT m_ClientRect{0, 0, 0, 0};
    pf::Bitmap m_FullChart;
    pf::Bitmap m_Working;
    int m_nTimerAction = 0;
    bool m_bTracking = false;
    pf::POINT m_Crosshair{-1, -1};
    bool m_bCrosshairShown = false;
    bool m_bDataWindowShown = false;
};
