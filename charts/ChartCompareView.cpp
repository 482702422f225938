// The compare chart: its data (slots, alignment, base bar, live bars, scroll and zoom), its
// drawing, and the window.
#include "charts/ChartCompareView.h"

#include "charts/ChartScrollStrip.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>

#include "chartdata/ChartDataService.h"
#include "chartdata/ChartSymbolCache.h"
#include "charts/ChartBarBuilders.h"
#include "charts/ChartDefaultPages.h"
#include "charts/ChartFrame.h"
#include "charts/ChartIniSettings.h"
#include "charts/ChartPane.h"
#include "charts/ChartScrollStrip.h"
#include "charts/ChartSymbols.h"
#include "net/Subscriptions.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/Resource.h"
#include "platform/ui/controls/TextKeys.h"
#include "platform/ui/dlg/CommonDialogs.h"
#include "platform/ui/dlg/MessageBox.h"
#include "platform/ui/doc/Frame.h"
#include "res/ResourceIds.h"
#include "shell/ClientApp.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowRegistry.h"

namespace {

// Packs red into the low byte, green into the next and blue into the third, the order RedOf,
// GreenOf and BlueOf unpack. Rgb(218, 165, 32) gives 0x20A5DA.
constexpr pf::COLORREF Rgb(uint32_t r, uint32_t g, uint32_t b) {
    return static_cast<pf::COLORREF>(r | (g << 8) | (b << 16));
}
uint32_t RedOf(pf::COLORREF c) { return c & 0xFF; }
uint32_t GreenOf(pf::COLORREF c) { return (c >> 8) & 0xFF; }
uint32_t BlueOf(pf::COLORREF c) { return (c >> 16) & 0xFF; }

// Decides two things that must agree: which builder makes the bars in BuildBarsFromCache, and
// whether CompareTime looks at hours and minutes or only at the date.
bool IsIntradayCode(int code) { return (code >= 1 && code <= 5) || code == 30; }

// A copy of `bar` at its time with the prices of `prices`.
CChartSingleQuote WithPrices(const CChartSingleQuote& bar, const CChartSingleQuote& prices) {
    // Only the four prices are replaced. The rest, volume and change value included, stays that of
    // `bar`, so in mode 2 a bar made here needs its value computed again against its own slot's
    // base close.
    CChartSingleQuote b(bar);
    b.SetOpen(prices.GetOpen());
    b.SetHigh(prices.GetHigh());
    b.SetLow(prices.GetLow());
    b.SetClose(prices.GetClose());
    return b;
}

// Halves go up for negative values too: 2.5 gives 3 and -2.5 gives -2, where std::round would give
// -3. Column positions therefore step evenly on both sides of zero.
int RoundHalfUp(double v) { return static_cast<int>(std::floor(v + 0.5)); }

}  // namespace

// ---------------------------------------------------------------- symbols

void CCompareChartData::SetSymbols(const std::vector<CompareChartSymbol>& symbols) {
    // Replaces the whole list and empties the legend, which OnDataReady fills again as histories
    // arrive. Symbols past kMaxSymbols are dropped without notice.
    std::lock_guard g(lock);
    series.clear();
    legend.clear();
    for (const auto& s : symbols) {
        if (static_cast<int>(series.size()) >= kMaxSymbols) break;
        CompareSlot slot;
        slot.key = s.key;
        slot.type = s.type;
        // A slot with an empty key is never subscribed, so no answer would come for it. It counts
        // as arrived from the start, otherwise AllArrived could not become true.
        slot.arrived = s.key.empty();
        series.push_back(std::move(slot));
    }
    barCount = loadedCount = 0;
}

std::vector<CompareChartSymbol> CCompareChartData::Symbols() const {
    // Returns copies, so callers can subscribe, unsubscribe or save without holding the data lock
    // while doing it.
    std::lock_guard g(lock);
    std::vector<CompareChartSymbol> out;
    for (const auto& s : series) out.push_back({s.key, s.type});
    return out;
}

CCompareChartData::AddResult CCompareChartData::AddSymbol(std::string_view key, int entryType) {
    std::lock_guard g(lock);
    // The order of the tests decides the answer: a full chart reports Full even for a short or
    // repeated key, and Full is the one refusal for which SetSymbol shows a message.
    if (static_cast<int>(series.size()) >= kMaxSymbols) return AddResult::Full;
    // The first two characters of a key are its market prefix, which the captions cut off, so a
    // key of two characters or fewer names no symbol.
    if (key.size() <= 2) return AddResult::TooShort;
    for (const auto& s : series)
        if (s.key == key) return AddResult::Duplicate;
    CompareSlot slot;
    slot.key = std::string(key.substr(0, CChartCompareViewDoc::kMaxKeyChars));
    // Translates the entry's instrument type into the type the chart subscription uses: 1 becomes
    // 3, 2 becomes 15, and anything else becomes 1. Types coming through SetSymbols are already
    // translated and are stored as they are.
    slot.type = entryType == 1 ? 3 : entryType == 2 ? 15 : 1;
    series.push_back(std::move(slot));
    return AddResult::Added;
}

int CCompareChartData::FindSlot(std::string_view key, bool loadedOnly) const {
    // Returns the first match, or -1. With `loadedOnly` a slot still waiting for its history, or
    // one that was refused, is passed over. The lock is released on return, so the index holds
    // only as long as the list is not changed.
    std::lock_guard g(lock);
    for (size_t i = 0; i < series.size(); ++i)
        if (series[i].key == key && (!loadedOnly || series[i].loaded)) return static_cast<int>(i);
    return -1;
}

void CCompareChartData::MarkArrived(std::string_view key) {
    // Arrived means that an answer came, good or bad; loaded means that the slot has aligned bars.
    // A refused symbol is arrived but not loaded, so it ends the wait without being drawn.
    std::lock_guard g(lock);
    for (auto& s : series)
        if (s.key == key) s.arrived = true;
}

bool CCompareChartData::AllArrived() const {
    std::lock_guard g(lock);
    // True for an empty list as well, so a chart without symbols is not waiting for anything.
    return std::all_of(series.begin(), series.end(), [](const CompareSlot& s) { return s.arrived; });
}

bool CCompareChartData::IsShown(std::string_view key) const {
    // Visibility lives in the legend and not in the slot. A key without a legend entry counts as
    // hidden, and entries are added by OnDataReady, so a symbol whose history could not be aligned
    // is not drawn.
    std::lock_guard g(lock);
    for (const auto& e : legend)
        if (e.key == key) return e.shown != 0;
    return false;
}

// ---------------------------------------------------------------- bars and alignment

std::vector<CChartSingleQuote> CCompareChartData::BuildBarsFromCache(CChartSymbolCache& cache, int periodCode,
                                                                     int barMinutes, int extendedHours) {
    // Returns an empty list when the cache has no bar class for the period or when the code
    // belongs to neither group. AlignSlot refuses an empty list, so such a symbol simply stays
    // unloaded.
    std::vector<CChartSingleQuote> out;
    const ChartClass cls = cache.ClassOf(periodCode);
    if (cls == kChartClassNone) return out;
    // The lock is handed to the builder, which holds it while it reads `source`. Nothing here
    // reads the bars themselves, so taking the reference before the lock is held is enough.
    pf::CriticalSection* periodLock = cache.GetPeriodLock(periodCode);
    const std::vector<CChartSingleQuote>& source = cache.Bars(cls);
    if (IsIntradayCode(periodCode))
        BuildIntradayBars(source, out, periodLock, barMinutes, periodCode, cache.Key(), extendedHours);
    else if (periodCode >= 61 && periodCode <= 64)
        BuildDailyBars(source, out, periodLock, periodCode);
    return out;
}

int CCompareChartData::CompareTime(const CChartSingleQuote& a, const CChartSingleQuote& b) const {
    // Fields are compared from year down to minute and the first difference decides: day 1 of
    // month 3 is later than day 29 of month 2, because the month is reached before the day. For
    // daily and longer periods only the first three fields count, so the hour and minute of such
    // bars cannot keep two symbols apart.
    const int32_t ka[] = {a.GetYear(), a.GetMonth(), a.GetDay(), a.GetHour(), a.GetMinute()};
    const int32_t kb[] = {b.GetYear(), b.GetMonth(), b.GetDay(), b.GetHour(), b.GetMinute()};
    const int n = IsIntradayCode(periodCode) ? 5 : 3;
    for (int i = 0; i < n; ++i)
        if (ka[i] != kb[i]) return ka[i] < kb[i] ? -1 : 1;
    return 0;
}

bool CCompareChartData::SameTime(const CChartSingleQuote& a, const CChartSingleQuote& b) const {
    return CompareTime(a, b) == 0;
}

bool CCompareChartData::AlignSlot(int slotIndex, std::vector<CChartSingleQuote> built) {
    // Gives the slot the same times at the same indexes as the slots already loaded, which the
    // drawing and the live bars rely on. With reference times 1, 2, 3, 4 and new times 2, 4, 5 the
    // others lose time 1, the new slot gets 2, 3 (priced from its bar 4), 4 and 5, and the others
    // get a bar at 5 with their last prices. The shared count is then 4. The data lock is already
    // held when OnDataReady calls this, so it has to be one the same thread can take again.
    std::lock_guard g(lock);
    if (slotIndex < 0 || slotIndex >= static_cast<int>(series.size()) || built.empty()) return false;
    // Any loaded slot serves as the reference, since all loaded slots share their times. The first
    // one with bars is taken.
    int ref = -1;
    for (size_t i = 0; i < series.size(); ++i)
        if (static_cast<int>(i) != slotIndex && series[i].loaded && !series[i].bars.empty()) {
            ref = static_cast<int>(i);
            break;
        }
    CompareSlot& slot = series[static_cast<size_t>(slotIndex)];
    // The first symbol to load sets the time axis with its bars as they are; later ones are fitted
    // to it.
    if (ref < 0) {
        slot.bars = std::move(built);
        barCount = static_cast<int>(slot.bars.size());
        return true;
    }
    const std::vector<CChartSingleQuote>& r = series[static_cast<size_t>(ref)].bars;
    // Leading bars: find the first common time without touching the other slots yet, so a
    // symbol with no common bar leaves them whole.
    size_t i = 0, j0 = 0;
    // Walks both lists at once, moving on whichever is behind, so both must be in ascending time
    // order. It stops with `i` and `j0` at the first time they share.
    while (i < built.size() && j0 < r.size()) {
        const int c = CompareTime(built[i], r[j0]);
        if (c < 0) ++i;
        else if (c > 0) ++j0;
        else break;
    }
    if (i >= built.size() || j0 >= r.size()) return false;
    // Every loaded slot loses the same number of leading bars, not just the reference. Trimming
    // one alone would shift its indexes against the others.
    if (j0 > 0)
        for (size_t k = 0; k < series.size(); ++k)
            if (static_cast<int>(k) != slotIndex && series[k].loaded)
                series[k].bars.erase(series[k].bars.begin(),
                                    series[k].bars.begin() + static_cast<std::ptrdiff_t>(std::min(j0, series[k].bars.size())));
    std::vector<CChartSingleQuote> out;
    out.reserve(r.size() + built.size() - i);
    // `r` refers to the reference slot's own vector, which has just lost its first `j0` bars. Its
    // first bar is now the common one, so the walk restarts at 0 and not at `j0`, while `i` keeps
    // its place in the untouched `built`.
    size_t j = 0;
    while (i < built.size() && j < r.size()) {
        const int c = CompareTime(built[i], r[j]);
        if (c == 0) {
            out.push_back(built[i]);
            ++i;
            ++j;
        } else if (c < 0) {
            // A time inside the reference's span that only the new symbol has is dropped, so the
            // slots already loaded need no bars inserted in their middle.
            ++i;
        } else {
            // A gap in the new symbol: the reference's time with the next new bar's prices.
            out.push_back(WithPrices(r[j], built[i]));
            ++j;
        }
    }
    // One list has run out. If it is the reference, the new symbol reaches further and the axis
    // grows with it; otherwise the new symbol ended early and its last prices are carried to the
    // end.
    if (j >= r.size()) {
        for (; i < built.size(); ++i) {
            out.push_back(built[i]);
            for (size_t k = 0; k < series.size(); ++k) {
                // This also appends to the vector behind `r`. The loop is bounded by `built`, so
                // the growth does not prolong it, and WithPrices returns a finished copy before
                // push_back can move the elements.
                CompareSlot& other = series[k];
                if (static_cast<int>(k) == slotIndex || !other.loaded || other.bars.empty()) continue;
                other.bars.push_back(WithPrices(built[i], other.bars.back()));
            }
        }
    } else {
        // `out` cannot be empty here: the walk above began on a common time, so its first step
        // pushed a bar.
        for (; j < r.size(); ++j) out.push_back(WithPrices(r[j], out.back()));
    }
    slot.bars = std::move(out);
    barCount = static_cast<int>(slot.bars.size());
    return true;
}

bool CCompareChartData::OnDataReady(std::string_view key, std::vector<CChartSingleQuote> built,
                                    pf::CriticalSection* periodLock) {
    // Takes the history of one symbol from arrival to drawable: align, count, compute the changes,
    // add to the legend. Returns whether the slot ended up loaded.
    std::lock_guard g(lock);
    // Only a slot that is not loaded yet is accepted. A second ready message for a loaded symbol
    // returns false and leaves the aligned bars alone.
    int index = -1;
    for (size_t i = 0; i < series.size(); ++i)
        if (series[i].key == key && !series[i].loaded) {
            index = static_cast<int>(i);
            break;
        }
    if (index < 0) return false;
    CompareSlot& slot = series[static_cast<size_t>(index)];
    // Set before the alignment, so a history without a single common time still ends the wait for
    // this symbol.
    slot.arrived = true;
    slot.periodLock = periodLock;
    if (!AlignSlot(index, std::move(built))) return false;
    slot.loaded = true;
    ++loadedCount;
    // Aligning may have trimmed or extended every slot, which moves the base bar, so the changes
    // of all slots are computed again and not just those of the new one.
    if (mode == 2) ComputeBase();
    if (static_cast<int>(legend.size()) < kMaxSymbols) legend.push_back({slot.key, 1});
    // ComputeBase can unload the slot again when it has no bar at the base index, so the flag is
    // returned rather than plain true.
    return slot.loaded;
}

int CCompareChartData::BaseBarIndex(int count, int code) {
    // Counts back from the newest bar: 50 bars for the intraday codes and for 61, 7 bars for the
    // longer periods. With code 61, 120 bars give index 70 and 30 bars give 0; with code 62, 20
    // bars give 13.
    const int back = (code < 6 || code == 30 || code == 61) ? 50 : 7;
    return std::max(0, count - back);
}

void CCompareChartData::RecomputeLastChange(CompareSlot& s) const {
    // Updates the newest bar only. The base index does not move with live bars, so the older
    // values remain right until ComputeBase runs again. The value is a fraction: a base close of
    // 50 and a last close of 52 store 0.04.
    if (s.bars.empty() || baseBar >= static_cast<int>(s.bars.size())) return;
    const double base = s.bars[static_cast<size_t>(baseBar)].GetClose();
    CChartSingleQuote& last = s.bars.back();
    // A base close of 0 gives no change rather than an infinity on the scale.
    last.SetValue(base != 0.0 ? (last.GetClose() - base) / base : 0.0);
}

void CCompareChartData::ComputeBase() {
    // Sets the common base bar and each bar's change from its own slot's close there. The base bar
    // itself gets 0, which is why the base marker is drawn at the row of 0.0. It is also called
    // with the lock already held by OnDataReady.
    std::lock_guard g(lock);
    baseBar = BaseBarIndex(barCount, periodCode);
    for (auto& s : series) {
        if (!s.loaded) continue;
        // A slot without a bar at the base index has nothing to be measured against. It is
        // unloaded and loadedCount lowered with it, which takes it out of the drawing.
        if (static_cast<int>(s.bars.size()) < baseBar - 1 || baseBar >= static_cast<int>(s.bars.size())) {
            if (s.loaded) --loadedCount;
            s.loaded = false;
            continue;
        }
        const double base = s.bars[static_cast<size_t>(baseBar)].GetClose();
        // A close of 55 over a base of 50 stores 0.1. A base close of 0 stores 0 for the whole
        // slot instead of dividing by it.
        for (auto& b : s.bars) b.SetValue(base != 0.0 ? (b.GetClose() - base) / base : 0.0);
    }
}

CompareLiveResult CCompareChartData::OnLiveBar(std::string_view key, const CChartSingleQuote& bar) {
    // Applies one live bar to its slot and tells the caller how much must be redrawn. A default
    // result, with nothing applied, comes back for an unknown or unloaded key, an empty slot or an
    // older bar.
    std::lock_guard g(lock);
    CompareLiveResult res;
    int index = -1;
    for (size_t i = 0; i < series.size(); ++i)
        if (series[i].loaded && series[i].key == key) {
            index = static_cast<int>(i);
            break;
        }
    if (index < 0) return res;
    CompareSlot& slot = series[static_cast<size_t>(index)];
    if (slot.bars.empty() || CompareTime(bar, slot.bars.back()) < 0) return res;   // older than the chart
    res.applied = true;
    // A result of 1 from MergeBar means that the bar went into the newest one; any other result
    // starts a new bar. In the merged case no count or index changes, so only this slot's last
    // change value is touched.
    if (slot.bars.back().MergeBar(bar, periodCode, barMinutes) == 1) {
        if (mode == 2) RecomputeLastChange(slot);
    } else {
        res.appended = true;
        slot.bars.push_back(bar);
        // The other symbols get a bar at the same time with their last prices, so one index still
        // means one time in every slot. A real bar for them at that time passes the age test above
        // and can then be merged.
        for (size_t k = 0; k < series.size(); ++k) {
            CompareSlot& other = series[k];
            if (static_cast<int>(k) == index || !other.loaded || other.bars.empty()) continue;
            other.bars.push_back(WithPrices(bar, other.bars.back()));
        }
        ++barCount;
        // All loaded slots are recomputed, because the filler bars copied the change value of the
        // live bar, which was not measured against their own base.
        if (mode == 2)
            for (auto& s : series)
                if (s.loaded) RecomputeLastChange(s);
    }
    // Judged with the scroll range from before this bar. With firstBar 80 and page 40 a count of
    // 120 is visible, and 121 is not until the range is recomputed. In fit mode page equals the
    // old count, so an appended bar counts as not visible and waits for a full redraw.
    res.visible = barCount >= 2 && barCount >= firstBar && barCount <= firstBar + page;
    // All loaded slots are tested, since any of them may have gained a bar. In mode 2 the common
    // range is kept in series[0]; in mode 1 each slot has its own. The margin of two rows is the
    // one DrawCompareNewestSegments applies.
    for (size_t k = 0; k < series.size(); ++k) {
        const CompareSlot& s = series[k];
        if (!s.loaded || s.bars.empty()) continue;
        const int row = ValueToRow(PlotValue(s.bars.back()), static_cast<int>(k));
        const CompareSlot& range = mode == 2 ? series[0] : s;
        if (range.maxValue <= range.minValue || row < plotTop + 2 || row > plotBottom - 2) res.outOfRange = true;
    }
    return res;
}

void CCompareChartData::ResetForResubscribe() {
    // Keeps keys and types but forgets bars and legend, so that the following data messages align
    // each symbol from the start. Symbols hidden before come back shown, because new legend
    // entries start with 1.
    std::lock_guard g(lock);
    loadedCount = 0;
    legend.clear();
    for (auto& s : series) {
        s.loaded = false;
        s.arrived = s.key.empty();
        s.bars.clear();
    }
    barCount = 0;
}

// ---------------------------------------------------------------- scroll and zoom

int CCompareChartData::PageForWidth() const { return std::max(1, (PlotWidth() - 16) / std::max(1, barSpacing)); }

void CCompareChartData::RecomputeScrollRange() {
    // In fit mode all bars are on screen, so there is nothing to scroll and page is the bar count
    // itself.
    if (fitToWindow != 0) {
        firstBar = scrollMin = scrollMax = 0;
        page = barCount;
    } else {
        scrollMin = 0;
        // With a plot width of 616 and a spacing of 7, (616 - 16) / 7 gives 85 bars a page; 500
        // bars then allow first bars from 0 to 415.
        page = PageForWidth();
        // The last first bar puts the newest bar at the right edge: no page past the data.
        scrollMax = std::max(0, barCount - page);
        // Each recompute returns the view to the newest bars, so a live bar, a resize or a zoom
        // ends any scrolling back.
        firstBar = scrollMax;
    }
    scrollLeftEnabled = firstBar != 0 ? 1 : 0;
    scrollRightEnabled = fitToWindow == 0 && firstBar < scrollMax ? 1 : 0;
}

void CCompareChartData::ZoomIn() {
    // The first step out of fit mode goes to the narrowest fixed spacing, 1, and does not widen
    // further. The page set to 0 is only passing, as RecomputeScrollRange sets it below.
    if (fitToWindow != 0) {
        fitToWindow = 0;
        barSpacing = 1;
        page = 0;
    } else {
        barSpacing = std::min(100, barSpacing + 1);
    }
    // The upper limit of 100 matches the clamp applied to the stored spacing in OnInitialUpdate.
    zoomInEnabled = barSpacing >= 100 ? 0 : 1;
    zoomOutEnabled = 1;
    RecomputeScrollRange();
}

void CCompareChartData::ZoomOut() {
    // Spacing 1 is not the last step: zooming out from there enters fit mode, and only then is the
    // command disabled. From spacing 2 it takes two steps, to 1 and then to fit.
    if (barSpacing <= 1) {
        barSpacing = 1;
        fitToWindow = 1;
        zoomOutEnabled = 0;
    } else {
        --barSpacing;
    }
    zoomInEnabled = 1;
    RecomputeScrollRange();
}

void CCompareChartData::SnapToWindow() {
    // Toggles between the whole history and a fixed spacing. The spacing used before fitting is
    // not remembered; leaving fit mode starts at 7.
    if (fitToWindow != 0) {
        fitToWindow = 0;
        barSpacing = 7;
        zoomOutEnabled = 1;
    } else {
        fitToWindow = 1;
        barSpacing = 1;
        zoomOutEnabled = 0;
    }
    zoomInEnabled = 1;
    RecomputeScrollRange();
}

void CCompareChartData::ScrollLeft() {
    // Moves by one bar and stops at the limit, then refreshes both enabled flags. The flags are
    // all that the menu and toolbar look at, so every method that moves firstBar has to keep them
    // up to date.
    if (firstBar > scrollMin) --firstBar;
    scrollLeftEnabled = firstBar != 0 ? 1 : 0;
    scrollRightEnabled = 1;
}

void CCompareChartData::ScrollRight() {
    if (firstBar < scrollMax) ++firstBar;
    scrollLeftEnabled = 1;
    scrollRightEnabled = firstBar < scrollMax ? 1 : 0;
}

void CCompareChartData::PageLeft() {
    if (firstBar <= 0) return;
    // Cut at 0: from first bar 60 with a page of 85 the view goes to 0 and left scrolling is
    // switched off.
    firstBar = std::max(0, firstBar - page);
    scrollLeftEnabled = firstBar != 0 ? 1 : 0;
    scrollRightEnabled = 1;
}

void CCompareChartData::PageRight() {
    if (firstBar >= scrollMax) return;
    // Cut at scrollMax: with a limit of 415 and a page of 85, first bar 400 goes to 415 and not to
    // 485, so the newest bar stays at the right edge.
    firstBar = std::min(scrollMax, firstBar + page);
    scrollLeftEnabled = 1;
}

// ---------------------------------------------------------------- geometry

int CCompareChartData::ColumnCount() const { return std::max(1, PlotWidth() + barGap / 2 - 16); }

double CCompareChartData::BarsPerColumn() const {
    // Used in fit mode. 1000 bars over 500 columns give 2 bars a column, 250 bars give 0.5, that
    // is two columns a bar. An empty chart gives 1.0, because callers divide by the result.
    const double bpc = static_cast<double>(barCount) / ColumnCount();
    return bpc > 0.0 ? bpc : 1.0;
}

int CCompareChartData::LastVisibleBar() const {
    // The end is exclusive: loops run from the first visible bar up to, but not including, this
    // index. The bar count limits it when the page is wider than the data.
    return fitToWindow != 0 ? barCount : std::min(barCount, firstBar + page);
}

int CCompareChartData::BarSlotX(int i) const {
    // In fit mode a bar's column is its index divided by the bars per column, so with 2 bars a
    // column bar 100 lies 50 columns in. Otherwise it depends on the first bar: with firstBar 415
    // and spacing 7, bar 418 lies 21 columns in. BarAtX is the inverse and must change together
    // with this.
    if (fitToWindow != 0) return RoundHalfUp(i / BarsPerColumn()) + plotLeft + 2;
    return (i - firstBar) * barSpacing + plotLeft + 2;
}

// The date grid uses this centre, the price lines BarPointX below. The halving truncates toward
// zero, so spacing 7 adds 2, and spacing 1 gives (1 - 3) / 2 = -1.
int CCompareChartData::BarCentreX(int i) const { return BarSlotX(i) + (barSpacing - 3) / 2; }
int CCompareChartData::BarPointX(int i) const { return BarSlotX(i) + (barSpacing - barGap) / 2; }

void CCompareChartData::ComputeRanges() {
    // Must run before ValueToRow means anything. Mode 1 gives each of the first two slots its own
    // range of closes; otherwise one range over the change values of all loaded slots goes into
    // series[0], even if that slot is not loaded itself. Hidden symbols still count.
    std::lock_guard g(lock);
    const int first = fitToWindow != 0 ? 0 : firstBar;
    const int last = LastVisibleBar();
    auto finish = [](CompareSlot& s, double lo, double hi) {
        // The starting values are crossed over, so a low above the high means that no bar was
        // visited. The range becomes 0 to 0 and is then widened to -1 to 1 by the flat case.
        if (lo > hi) lo = hi = 0.0;
        if (hi - lo <= 0.0) {   // a flat range is widened so every value maps to a row
            const double d = lo != 0.0 ? std::fabs(lo) * 0.01 : 1.0;
            lo -= d;
            hi += d;
        }
        // Leaves room above and below the curve. The second margin is taken from the already
        // raised high: 100 to 110 becomes 111 at the top, then loses 1.1 at the bottom to 98.9.
        hi += (hi - lo) * 0.1;
        lo -= (hi - lo) * 0.1;
        s.minValue = lo;
        s.maxValue = hi;
    };
    if (mode == 1) {
        for (size_t k = 0; k < series.size() && k < 2; ++k) {
            CompareSlot& s = series[k];
            if (!s.loaded) continue;
            double lo = 1e300, hi = -1e300;
            for (int i = first; i < last && i < static_cast<int>(s.bars.size()); ++i) {
                lo = std::min(lo, s.bars[static_cast<size_t>(i)].GetClose());
                hi = std::max(hi, s.bars[static_cast<size_t>(i)].GetClose());
            }
            finish(s, lo, hi);
        }
        return;
    }
    if (series.empty()) return;
    double lo = 1e300, hi = -1e300;
    for (const auto& s : series) {
        if (!s.loaded) continue;
        for (int i = first; i < last && i < static_cast<int>(s.bars.size()); ++i) {
            lo = std::min(lo, s.bars[static_cast<size_t>(i)].GetValue());
            hi = std::max(hi, s.bars[static_cast<size_t>(i)].GetValue());
        }
    }
    finish(series[0], lo, hi);
}

int CCompareChartData::ValueToRow(double v, int slot) const {
    // Rows grow downward, so the value is measured up from two rows above the plot's bottom. With
    // a range of 0 to 10 and a plot height of 200, 2.5 lies 50 rows up. A value outside the range
    // gives a row outside it too, which the live bar tests depend on. A missing or empty range
    // gives the bottom row and avoids a division by zero.
    if (series.empty()) return plotBottom - 2;
    const size_t k = mode == 2 ? 0 : static_cast<size_t>(std::clamp(slot, 0, static_cast<int>(series.size()) - 1));
    const CompareSlot& s = series[k];
    const double range = s.maxValue - s.minValue;
    if (range <= 0.0) return plotBottom - 2;
    return plotBottom - 2 - static_cast<int>((v - s.minValue) / range * PlotHeight());
}

// ---------------------------------------------------------------- names and titles

pf::COLORREF CompareSeriesColor(int slot) {
    static constexpr pf::COLORREF kColors[] = {Rgb(255, 0, 0), Rgb(0, 0, 200), Rgb(0, 128, 0), Rgb(255, 0, 255),
                                               Rgb(0, 255, 100)};
    // The double remainder keeps the index in 0 to 4 for negative slots as well: -1 gives 4. Slot
    // 5 starts over with the first colour.
    return kColors[static_cast<size_t>(((slot % 5) + 5) % 5)];
}

pf::COLORREF CompareCrosshairColor(pf::COLORREF back) {
    // Red and green are inverted and blue is kept, to suit the not-xor pen of DrawCrosshair. Over
    // the background, red and green come out as 0 and blue as 255 whatever the colour: on white
    // the pen is (0, 0, 255), on black (255, 255, 0), and both show as pure blue.
    return Rgb(255 - RedOf(back), 255 - GreenOf(back), BlueOf(back));
}

std::string GenerateCompareChartName(int slot, const std::function<bool(const std::string&)>& nameUsed,
                                     const std::function<bool(const std::string&)>& fileExists) {
    // Starts at the registry slot's own number, so slot 2 tries CompareChart3 first and goes on to
    // CompareChart4 if that name is in use or its .chc file exists. A negative slot starts at 1,
    // and an empty callback is taken as "not used".
    int n = slot >= 0 ? slot + 1 : 1;
    for (;; ++n) {
        std::string name = "CompareChart" + std::to_string(n);
        if ((nameUsed && nameUsed(name)) || (fileExists && fileExists(name + ".chc"))) continue;
        return name;
    }
}

std::string CompareChartTitle(const std::string& windowName, int mode, const std::vector<CompareChartSymbol>& symbols,
                              int barMinutes, int periodCode) {
    const std::string period = FormatPeriodText(barMinutes, periodCode);
    // snprintf cuts a long window name or key at the buffer's end rather than writing past it.
    // Mode 1 with fewer than two symbols shows "..." in place of the second one.
    char buf[512];
    if (mode == 1 && symbols.size() >= 2)
        std::snprintf(buf, sizeof buf, "%s -- Comparing %s vs %s (%s)", windowName.c_str(), symbols[0].key.c_str(),
                      symbols[1].key.c_str(), period.c_str());
    else if (mode == 1)
        std::snprintf(buf, sizeof buf, "%s -- Comparing %s vs ... (%s)", windowName.c_str(),
                      symbols.empty() ? "" : symbols[0].key.c_str(), period.c_str());
    else
        std::snprintf(buf, sizeof buf, "%s -- Technical Chart (%s)", windowName.c_str(), period.c_str());
    return buf;
}

// ---------------------------------------------------------------- drawing

namespace {

constexpr pf::COLORREF kFixedLabelColor = Rgb(218, 165, 32);
constexpr pf::COLORREF kDataWindowText = Rgb(0, 0, 173);

// A weight of 0 means the font's own weight; the captions pass 700 to get a bold form of the same
// face and height.
pf::Font FontOf(const CompareChartFont& f, int weight = 0) {
    return CreateFontByFace(f.face, f.height, weight != 0 ? weight : f.weight, f.italic);
}

void Line(pf::DC& dc, int x0, int y0, int x1, int y1) {
    dc.MoveTo(x0, y0);
    dc.LineTo(x1, y1);
}

// Text widths come from the regular face; bold capitals are drawn wider, so they get 40 % more.
int BoldTextWidth(const pf::DC& dc, std::string_view text) { return dc.GetTextExtent(text).cx * 7 / 5 + 2; }

// Taller plots get more value divisions and large fonts a third fewer, so labels do not run
// together: a height of 500 gives 11, and with a font height of -24 it gives 2 * 11 / 3 = 7. The
// absolute value is needed because font heights can be negative.
int Divisions(int plotHeight, int fontHeight) {
    int n = plotHeight > 1000 ? 18 : plotHeight > 800 ? 15 : plotHeight > 600 ? 13 : plotHeight > 400 ? 11
          : plotHeight > 200 ? 8 : plotHeight > 100 ? 6 : 4;
    if (std::abs(fontHeight) > 20) n = 2 * n / 3;
    return std::max(1, n);
}

std::string Fmt(const char* f, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, f, v);
    return buf;
}

// One value scale; `left` puts it at the plot's left edge. The first scale drawn adds the
// ticks at both plot edges and the grid.
void DrawValueScale(pf::DC& dc, const CCompareChartData& d, const CompareChartStyle& st, int slot, bool left,
                    bool first) {
    // Draws nothing until ComputeRanges has given the slot a real range. In mode 2 the range
    // always comes from series[0], whatever slot is passed.
    const CompareSlot& s = d.series[d.mode == 2 ? 0 : static_cast<size_t>(slot)];
    const double lo = s.minValue, hi = s.maxValue;
    if (hi <= lo) return;
    const int n = Divisions(d.PlotHeight(), st.scaleFont.height);
    const double step = (hi - lo) / n;
    const char* fmt = d.mode == 1 ? "%.3f" : "%.4f";
    const pf::COLORREF scale = st.colors[CChartCompareViewDoc::kScale];
    dc.SetTextColor(scale);
    dc.SetBkColor(st.colors[CChartCompareViewDoc::kBack]);
    // Left labels are right-aligned to end two pixels before the plot, so their width has to be
    // measured; right labels start at a fixed column.
    auto put = [&](double v, int y) {
        const std::string text = Fmt(fmt, v);
        if (left) dc.TextOut(d.plotLeft - 2 - dc.GetTextExtent(text).cx, y, text);
        else dc.TextOut(d.plotRight + 3, y, text);
    };
    // The two end labels are placed separately: the lowest is lifted to eleven rows above the
    // bottom edge, so it does not reach into the date axis.
    for (int k = 1; k < n; ++k) put(lo + k * step, d.ValueToRow(lo + k * step, slot) - 7);
    put(lo, d.plotBottom - 11);
    put(hi, d.ValueToRow(hi, slot) - 5);
    if (!first) return;
    const pf::Pen scalePen(pf::PS_SOLID, 1, scale);
    const pf::Pen oldPen = dc.SelectObject(scalePen);
    const int xl = d.plotLeft + 2, xr = d.plotRight - 2;
    // Each division has four short ticks at its fifths and a long one at its start, except at the
    // very bottom. Divisions are equal parts of the range, so a second scale's ticks would land on
    // the same rows; that is why one scale draws them for both edges.
    for (int k = 0; k < n; ++k) {
        const double a = lo + k * step;
        for (int part = 1; part < 5; ++part) {
            const int y = d.ValueToRow(a + step * part / 5.0, slot);
            Line(dc, xl, y, xl + 5, y);
            Line(dc, xr, y, xr - 5, y);
        }
        if (k == 0) continue;
        const int y = d.ValueToRow(a, slot);
        Line(dc, xl, y, xl + 10, y);
        Line(dc, xr, y, xr - 10, y);
    }
    if (st.showGrid != 0) {
        dc.SelectObject(pf::Pen(pf::PS_SOLID, 1, st.colors[CChartCompareViewDoc::kGrid]));
        for (int k = 1; k < n; ++k) {
            const int y = d.ValueToRow(lo + k * step, slot);
            Line(dc, xl, y, xr, y);
        }
    }
    dc.SelectObject(oldPen);
}

void DrawDateAxis(pf::DC& dc, const CCompareChartData& d, const CompareChartStyle& st,
                  const std::vector<CChartSingleQuote>& bars) {
    // Works from one slot's bars for the whole chart, which is valid because the loaded slots
    // share their times index by index.
    const int first = d.fitToWindow != 0 ? 0 : d.firstBar;
    const int last = std::min(d.LastVisibleBar(), static_cast<int>(bars.size()));
    if (first >= last) return;
    const int y = d.plotBottom + 2;
    const bool weekly = d.periodCode == 62;
    const pf::Pen gridPen(pf::PS_SOLID, 1, st.colors[CChartCompareViewDoc::kDateGrid]);
    const pf::Pen oldPen = dc.SelectObject(gridPen);
    // Holds the right end of the last label drawn. A label that would start at or before it is
    // left out unless forced; the large negative start lets the first one through.
    int prevEnd = -1000000;
    auto grid = [&](int i) {
        if (st.showGrid == 0) return;
        const int x = d.BarCentreX(i);
        Line(dc, x, d.plotBottom - 1, x, d.plotTop);
    };
    auto label = [&](int i, const std::string& text, pf::COLORREF color, bool forced) {
        // A label that would start left of the window starts at its edge instead of being cut.
        const int x = std::max(0, i == 0 ? d.BarCentreX(i) : d.BarSlotX(i) - (weekly ? 25 : 10));
        if (!forced && x <= prevEnd) return;
        dc.SetTextColor(color);
        dc.TextOut(x, y, text);
        prevEnd = x + dc.GetTextExtent(text).cx;
    };
    char buf[64];
    const pf::COLORREF frame = st.colors[CChartCompareViewDoc::kFrame];
    if (d.periodCode < 61) {
        const auto& b0 = bars[static_cast<size_t>(first)];
        // At the very start of the data the remembered day is made wrong on purpose, so the first
        // bar counts as a new day and gets its date. When the chart is scrolled, the first visible
        // bar is usually mid-day and gets none.
        int day = first == 0 ? b0.GetDay() - 1 : b0.GetDay();
        int month = b0.GetMonth();
        const int m = d.barMinutes;
        // Bars of these widths put the hours close together, so just the hours divisible by 3 are
        // labelled: 12:00 is, 11:00 is not.
        const bool everyThird = m == 10 || m == 13 || m == 15;
        for (int i = first; i < last; ++i) {
            const auto& b = bars[static_cast<size_t>(i)];
            const bool newDay = b.GetDay() != day || b.GetMonth() != month;
            if (newDay) {
                std::snprintf(buf, sizeof buf, m == 90 ? "%02d%s" : "%02d %s", b.GetDay(), ChartMonthName(b.GetMonth()));
                grid(i);
                label(i, buf, kFixedLabelColor, true);
                day = b.GetDay();
                month = b.GetMonth();
                continue;
            }
            // Bars wider than 19 minutes get dates only.
            if (m > 19) continue;
            const int h = b.GetHour(), mi = b.GetMinute();
            // Full hours are labelled, with 16:00 as a special case: it is shown only if the bar
            // two places on is still in hour 16, that is when the day goes on after it. Off the
            // full hour, only the second visible bar can get a time, and only for minutes 4 to 29
            // outside hour 9.
            bool show = false;
            if (mi == 0 && h != 16) show = !everyThird || h % 3 == 0;
            else if (mi == 0 && h == 16)
                show = !everyThird && i + 2 < static_cast<int>(bars.size()) && bars[static_cast<size_t>(i + 2)].GetHour() == 16;
            else show = i == first + 1 && mi >= 4 && mi <= 29 && h != 9;
            if (!show) continue;
            std::snprintf(buf, sizeof buf, "%02d:%02d", h, mi);
            grid(i);
            label(i, buf, frame, false);
        }
    } else {
        // Starting two bars in keeps the previous bar at `i - 1` inside the visible range and
        // leaves the left corner free of labels.
        for (int i = first + 2; i < last; ++i) {
            const auto& b = bars[static_cast<size_t>(i)];
            const auto& p = bars[static_cast<size_t>(i - 1)];
            if (d.periodCode == 61) {
                // Daily bars are labelled where the month changes. January shows the full year,
                // other months a two-digit one, so 2024 becomes '24 and 1998 becomes '98.
                if (b.GetMonth() == p.GetMonth()) continue;
                grid(i);
                if (b.GetMonth() == 1) {
                    std::snprintf(buf, sizeof buf, "%04d", b.GetYear());
                    label(i, buf, kFixedLabelColor, false);
                } else {
                    std::snprintf(buf, sizeof buf, "%s '%02d", ChartMonthName(b.GetMonth()),
                                  b.GetYear() >= 2000 ? b.GetYear() - 2000 : b.GetYear() - 1900);
                    label(i, buf, frame, false);
                }
            } else {
                // Weeks, months and quarters are labelled once a year, at the first January bar
                // after a bar of another month.
                if (b.GetMonth() != 1 || p.GetMonth() == 1) continue;
                grid(i);
                if (weekly) std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", b.GetYear(), b.GetMonth(), b.GetDay());
                else std::snprintf(buf, sizeof buf, "%04d", b.GetYear());
                label(i, buf, kFixedLabelColor, false);
            }
        }
    }
    dc.SelectObject(oldPen);
}

void DrawLegend(pf::DC& dc, const CCompareChartData& d, const CompareChartStyle& st) {
    int n = 0;
    for (const auto& e : d.legend)
        if (d.mode == 1 || e.shown != 0) ++n;
    // The legend font is selected before the names are measured, since the step between names
    // depends on it. Both ways out put the old font back.
    const pf::Font old = dc.SelectObject(CreateFontByFace("Arial", 15, 700, 0));
    // 60 pixels a symbol, more when a display key is wider, so no two names overlap.
    int step = 60;
    for (const auto& e : d.legend) step = std::max(step, BoldTextWidth(dc, FormatDisplaySymbol(e.key)) + 20);
    const int half = step / 2;
    // The legend is left out entirely when it would not fit. Three names at 60 pixels need a plot
    // wider than 180 and higher than 17.
    if (n == 0 || step * n >= d.PlotWidth() || d.plotBottom - d.plotTop <= 17) {
        dc.SelectObject(old);
        return;
    }
    const int mid = (d.plotLeft + d.plotRight) / 2;
    const pf::RECT box{mid - half * n - 3, d.plotTop, mid + half * n, d.plotTop + 17};
    dc.FillSolidRect(box, st.colors[CChartCompareViewDoc::kBack]);
    dc.FrameRect(box, pf::Brush(st.colors[CChartCompareViewDoc::kFrame]));
    dc.SetBkMode(pf::TRANSPARENT);
    int x = mid - half * n + 1;
    // Names are taken in slot order, not legend order, so each one gets the colour its line is
    // drawn with.
    const size_t m = std::min(d.legend.size(), d.series.size());
    for (size_t k = 0; k < m; ++k) {
        if (d.mode == 2 && !d.IsShown(d.series[k].key)) continue;
        dc.SetTextColor(CompareSeriesColor(static_cast<int>(k)));
        dc.TextOut(x, d.plotTop + 1, FormatDisplaySymbol(d.series[k].key));
        x += step;
    }
    dc.SelectObject(old);
}

void DrawCaptionsOrTags(pf::DC& dc, const CCompareChartData& d, const CompareChartStyle& st) {
    // Needs mode 1 and two bars, because the colour of a tag comes from comparing the last two
    // closes.
    if (d.mode != 1 || d.barCount < 2) return;
    const pf::COLORREF back = st.colors[CChartCompareViewDoc::kBack];
    const pf::Font normal = FontOf(st.scaleFont);
    const pf::Font bold = FontOf(st.scaleFont, 700);
    const pf::Font old = dc.SelectObject(normal);
    dc.SetBkMode(pf::TRANSPARENT);
    int x = d.plotLeft + 5;
    for (size_t k = 0; k < d.series.size() && k < 2; ++k) {
        const CompareSlot& s = d.series[k];
        if (!s.loaded || s.bars.size() < 2 || !d.IsShown(s.key)) continue;
        const double c = s.bars.back().GetClose();
        const double p = s.bars[s.bars.size() - 2].GetClose();
        // Without prices on the axis, each symbol's name and last close go side by side at the top
        // of the plot, `x` carrying the position from one to the next. Otherwise the last close
        // becomes a coloured tag on that symbol's own scale.
        if (st.priceOnAxis == 0) {
            if (x >= d.plotRight) break;
            const std::string name = (s.key.size() > 2 ? s.key.substr(2) : s.key) + ": ";
            dc.SelectObject(bold);
            dc.SetTextColor(back ^ 0xFFFFFFu);
            dc.TextOut(x, d.plotTop + 2, name);
            x += BoldTextWidth(dc, name);
            dc.SelectObject(normal);
            const std::string value = Fmt("%.4f", c);
            dc.SetTextColor(CompareSeriesColor(static_cast<int>(k)));
            dc.TextOut(x, d.plotTop + 2, value);
            x += dc.GetTextExtent(value).cx + 20;
            continue;
        }
        // An unchanged close counts as up.
        const bool up = c >= p;
        const pf::COLORREF fill = up ? Rgb(0, 255, 0) : st.colors[CChartCompareViewDoc::kDown];
        dc.SetTextColor(up ? Rgb(0, 0, 255) : Rgb(255, 255, 255));
        const int h = std::max(1, dc.GetTextExtent("0").cy);
        // Follows the row of the last close, but is held within the plot so that a tag at an
        // extreme does not cover the date axis.
        const int top = std::max(d.plotTop, std::min(d.ValueToRow(c, static_cast<int>(k)) - 7, d.plotBottom - 15));
        // The arrows point at the plot: the first symbol's tag is on the left, the second's on the
        // right. Four decimals are used while the slot's scale starts below 100, two above that.
        const char* f = k == 0 ? (s.minValue < 100 ? "%.4f>>" : "%.2f>>") : (s.minValue < 100 ? "<<%.4f" : "<<%.2f");
        const std::string text = Fmt(f, c);
        if (k == 0) {
            dc.FillSolidRect(pf::RECT{3, top, d.plotLeft, top + h}, fill);
            dc.TextOut(d.plotLeft - 2 - dc.GetTextExtent(text).cx, top, text);
        } else {
            dc.FillSolidRect(pf::RECT{d.plotRight + 2, top, st.client.right - 4, top + h}, fill);
            dc.TextOut(d.plotRight + 5, top, text);
        }
    }
    dc.SelectObject(old);
}

}  // namespace

void DrawCompareChart(pf::DC& dc, CCompareChartData& d, const CompareChartStyle& st) {
    // Holds the data lock for the whole picture, so bars, ranges and legend cannot change between
    // two steps. ComputeRanges and IsShown take the same lock again inside.
    std::lock_guard g(d.lock);
    const int save = dc.SaveDC();
    dc.FillSolidRect(st.client, st.colors[CChartCompareViewDoc::kBack]);
    const pf::Pen oldPen = dc.SelectObject(pf::Pen(pf::PS_SOLID, 1, st.colors[CChartCompareViewDoc::kFrame]));
    Line(dc, d.plotLeft, d.plotTop, d.plotRight, d.plotTop);
    Line(dc, d.plotLeft, d.plotBottom, d.plotRight, d.plotBottom);
    dc.SelectObject(pf::Pen(pf::PS_SOLID, 1, st.colors[CChartCompareViewDoc::kScale]));
    Line(dc, d.plotLeft, d.plotTop, d.plotLeft, d.plotBottom);
    Line(dc, d.plotRight, d.plotTop, d.plotRight, d.plotBottom);
    dc.SelectObject(oldPen);
    // The background and frame are already drawn, so a chart without data still shows an empty
    // plot. This early return has to restore the DC as the normal one does.
    const CompareSlot* firstLoaded = nullptr;
    for (const auto& s : d.series)
        if (s.loaded && !s.bars.empty()) {
            firstLoaded = &s;
            break;
        }
    if (firstLoaded == nullptr || d.firstBar > d.barCount) {
        dc.RestoreDC(save);
        return;
    }
    // Has to come before the scales and lines, which all place their values through ValueToRow.
    d.ComputeRanges();
    dc.SelectObject(FontOf(st.scaleFont));
    dc.SetBkMode(pf::TRANSPARENT);
    if (d.mode == 1) {
        // Stays true until a scale has really been drawn. If the first symbol is hidden, the
        // second one's scale brings the ticks and the grid.
        bool first = true;
        for (size_t k = 0; k < d.series.size() && k < 2; ++k) {
            if (!d.series[k].loaded || !d.IsShown(d.series[k].key)) continue;
            DrawValueScale(dc, d, st, static_cast<int>(k), k == 0, first);
            first = false;
        }
    } else {
        DrawValueScale(dc, d, st, 0, false, true);
    }
    DrawDateAxis(dc, d, st, firstLoaded->bars);
    const int first = d.fitToWindow != 0 ? 0 : d.firstBar;
    const int last = d.LastVisibleBar();
    for (size_t k = 0; k < d.series.size(); ++k) {
        const CompareSlot& s = d.series[k];
        if (!s.loaded || !d.IsShown(s.key)) continue;
        // The first visible point sits at the left of its slot and the others at their point
        // column, so the line begins at the plot's edge. Fewer than two points make no line.
        std::vector<pf::POINT> pts;
        for (int i = first; i < last && i < static_cast<int>(s.bars.size()); ++i)
            pts.push_back({i == first ? d.BarSlotX(i) : d.BarPointX(i),
                           d.ValueToRow(d.PlotValue(s.bars[static_cast<size_t>(i)]), static_cast<int>(k))});
        if (pts.size() < 2) continue;
        const pf::Pen old = dc.SelectObject(pf::Pen(pf::PS_SOLID, 1, CompareSeriesColor(static_cast<int>(k))));
        dc.Polyline(pts);
        dc.SelectObject(old);
    }
    // Marks the bar all changes are measured from, and only when it lies strictly inside the
    // visible bars. Every line passes through 0.0 there, so one dot serves all symbols.
    if (d.mode == 2 && d.baseBar > first && d.baseBar < last - 1) {
        const pf::Pen old = dc.SelectObject(pf::Pen(pf::PS_SOLID, 3, Rgb(255, 0, 0)));
        const pf::Brush oldBrush = dc.SelectObject(pf::Brush::Solid(Rgb(255, 0, 0)));
        const int x = d.BarPointX(d.baseBar), y = d.ValueToRow(0.0, 0);
        dc.Ellipse(x - 3, y - 3, x + 3, y + 3);
        dc.SelectObject(oldBrush);
        dc.SelectObject(old);
    }
    // Legend and captions come last so that they lie on top of the lines.
    if (d.mode == 2 || st.priceOnAxis != 0) DrawLegend(dc, d, st);
    DrawCaptionsOrTags(dc, d, st);
    dc.RestoreDC(save);
}

bool DrawCompareNewestSegments(pf::DC& dc, const CCompareChartData& d) {
    // Adds just the last line segment of each shown symbol to a picture already drawn, using the
    // ranges of the last full drawing. False means that a newest value lies outside the plot and a
    // full redraw is needed; symbols before that one may already have their segment.
    std::lock_guard g(d.lock);
    const int n = d.barCount;
    if (n < 2) return true;
    for (size_t k = 0; k < d.series.size(); ++k) {
        const CompareSlot& s = d.series[k];
        if (!s.loaded || static_cast<int>(s.bars.size()) < n || !d.IsShown(s.key)) continue;
        int from = n - 2;
        int x0 = d.BarPointX(n - 2), x1 = d.BarPointX(n - 1);
        // In fit mode several bars can share a column, so the segment spans columns rather than
        // two neighbouring bars. With 2000 bars over 500 columns there are 4 bars a column: the
        // end is at column 500, the start at 499, and the start's value comes from bar 4 * 499 =
        // 1996 and not 1998.
        if (d.fitToWindow != 0) {
            const double bpc = d.BarsPerColumn();
            const int c = RoundHalfUp((n - 1) / bpc);
            x1 = c + d.plotLeft + 2;
            x0 = c - static_cast<int>(std::ceil(1.0 / bpc)) + d.plotLeft + 2;
            from = std::min(n - 2, RoundHalfUp(bpc * (d.ColumnCount() - 1)));
        }
        const int y0 = d.ValueToRow(d.PlotValue(s.bars[static_cast<size_t>(from)]), static_cast<int>(k));
        const int y1 = d.ValueToRow(d.PlotValue(s.bars[static_cast<size_t>(n - 1)]), static_cast<int>(k));
        if (y1 < d.plotTop + 2 || y1 > d.plotBottom - 2) return false;
        const pf::Pen old = dc.SelectObject(pf::Pen(pf::PS_SOLID, 1, CompareSeriesColor(static_cast<int>(k))));
        Line(dc, x0, y0, x1, y1);
        dc.SelectObject(old);
    }
    return true;
}

pf::RECT CompareDataWindowRect(pf::DC& dc, const CCompareChartData& d, const CompareChartStyle& st) {
    // The width comes from a sample text in the caption font, and the height is one line for the
    // time plus one for each symbol shown. The previous font is put back, so the caller's DC is
    // unchanged.
    const pf::Font old = dc.SelectObject(FontOf(st.captionFont));
    const pf::SIZE ext = dc.GetTextExtent("20020203 00:0000");
    dc.SelectObject(old);
    int shown = 0;
    for (const auto& e : d.legend) shown += e.shown != 0 ? 1 : 0;
    const int h = std::max(1, ext.cy);
    return {d.plotLeft, d.plotTop, d.plotLeft + ext.cx + 1, d.plotTop + (shown + 1) * h + 3};
}

bool DrawCompareDataWindow(pf::DC& dc, const CCompareChartData& d, const CompareChartStyle& st, int index) {
    std::lock_guard g(d.lock);
    const pf::RECT r = CompareDataWindowRect(dc, d, st);
    // Nothing is drawn when the box is higher than the plot or the index lies outside the bars.
    // The result tells the caller whether the box is on screen.
    if (d.plotBottom - d.plotTop < r.bottom - r.top || index < 0 || index >= d.barCount) return false;
    const CompareSlot* first = nullptr;
    for (const auto& s : d.series)
        if (s.loaded && static_cast<int>(s.bars.size()) > index) {
            first = &s;
            break;
        }
    if (first == nullptr) return false;
    const int save = dc.SaveDC();
    dc.FillSolidRect(r, pf::GetSysColor(pf::COLOR_INFOBK));
    dc.FrameRect(r, pf::Brush(Rgb(0, 0, 0)));
    dc.SelectObject(FontOf(st.captionFont));
    dc.SetBkMode(pf::TRANSPARENT);
    const int h = std::max(1, dc.GetTextExtent("0").cy);
    dc.SetTextColor(kDataWindowText);
    dc.TextOut(r.left + 2, r.top + 2, first->bars[static_cast<size_t>(index)].GetTimeText());
    // Counts the lines drawn, not the slots, so a hidden or unloaded symbol leaves no gap.
    int line = 1;
    for (size_t k = 0; k < d.series.size(); ++k) {
        const CompareSlot& s = d.series[k];
        if (!s.loaded || static_cast<int>(s.bars.size()) <= index || !d.IsShown(s.key)) continue;
        const auto& b = s.bars[static_cast<size_t>(index)];
        // Shows the close in mode 1 and otherwise the change from the base bar, the same quantity
        // as the value scale.
        char buf[96];
        std::snprintf(buf, sizeof buf, "%s:%.4f", s.key.size() > 2 ? s.key.substr(2).c_str() : s.key.c_str(),
                      d.mode == 1 ? b.GetClose() : b.GetValue());
        dc.SetTextColor(CompareSeriesColor(static_cast<int>(k)));
        dc.TextOut(r.left + 2, r.top + 2 + line * h, buf);
        ++line;
    }
    dc.RestoreDC(save);
    return true;
}

// ---------------------------------------------------------------- the window

PF_BEGIN_MESSAGE_MAP(CChartCompareView, CFormViewUpdateWnd)
    ON_COMMAND(IDM_CMP_CHART_DEFAULT, OnChartDefault)
    ON_COMMAND(IDM_CMP_TICKER_LIST, OnTickerList)
    ON_COMMAND(IDM_CMP_REFRESH, OnRefresh)
    ON_COMMAND(IDM_CMP_ZOOM_IN, OnZoomIn)
    ON_COMMAND(IDM_CMP_ZOOM_OUT, OnZoomOut)
    ON_COMMAND(IDM_CMP_SCROLL_LEFT, OnScrollLeft)
    ON_COMMAND(IDM_CMP_SCROLL_RIGHT, OnScrollRight)
    ON_COMMAND(IDM_CMP_ALWAYS_ON_TOP, OnAlwaysOnTop)
    ON_COMMAND(IDM_CMP_SNAP_TO_WINDOW, OnSnapToWindow)
    ON_COMMAND(IDM_CMP_SHOW_TOOLBAR, OnShowToolbar)
    ON_UPDATE_COMMAND_UI(IDM_CMP_ZOOM_IN, OnUpdateZoomIn)
    ON_UPDATE_COMMAND_UI(IDM_CMP_ZOOM_OUT, OnUpdateZoomOut)
    ON_UPDATE_COMMAND_UI(IDM_CMP_SCROLL_LEFT, OnUpdateScrollLeft)
    ON_UPDATE_COMMAND_UI(IDM_CMP_SCROLL_RIGHT, OnUpdateScrollRight)
    ON_UPDATE_COMMAND_UI(IDM_CMP_TICKER_LIST, OnUpdateTickerList)
    ON_UPDATE_COMMAND_UI(IDM_CMP_SNAP_TO_WINDOW, OnUpdateSnapToWindow)
    ON_UPDATE_COMMAND_UI(IDM_CMP_SHOW_TOOLBAR, OnUpdateShowToolbar)
    ON_UPDATE_COMMAND_UI(IDM_CMP_ALWAYS_ON_TOP, OnUpdateAlwaysOnTop)
PF_END_MESSAGE_MAP()

namespace {

// The compare chart's first bar runs from scrollMin to scrollMax.
CChartScrollStrip CompareScrollStrip(const CCompareChartData& d) {
    CChartScrollStrip s;
    // The range's end includes a page: with scrollMax 415 and a page of 85 it is 499, the index of
    // the last bar of 500. The page is taken as at least 1, so the end does not fall below
    // scrollMax.
    s.SetScrollInfo(d.scrollMin, d.scrollMax + std::max(d.page, 1) - 1, d.page, d.firstBar);
    return s;
}

// Scroll codes of the horizontal scroll messages.
enum : pf::UINT { kSbLineLeft = 0, kSbLineRight = 1, kSbPageLeft = 2, kSbPageRight = 3, kSbThumbPosition = 4,
                  kSbThumbTrack = 5, kSbLeft = 6, kSbRight = 7 };

void ShowError(pf::Wnd* owner, const std::string& text) {
    pf::MessageBox(owner, text, pf::LoadString(AFX_IDS_APP_TITLE), pf::MB_OK | pf::MB_ICONERROR);
}

}  // namespace

CChartCompareView::CChartCompareView() = default;
CChartCompareView::~CChartCompareView() = default;

CChartCompareViewDoc* CChartCompareView::GetCompareDoc() const {
    // Gives null for a missing document or one of another type, so callers test the result before
    // using the settings.
    return dynamic_cast<CChartCompareViewDoc*>(GetDocument());
}

bool CChartCompareView::FloatingFrames() const { return g_FloatingWindows.load() != 0; }

int CChartCompareView::OnCreate(pf::CREATESTRUCT* cs) {
    if (CFormViewUpdateWnd::OnCreate(cs) == -1) return -1;
    // Created without the visible style; it appears when PreTranslateMessage starts a symbol
    // entry.
    m_SymbolEdit.Create(this, pf::RECT{0, 0, 50, 20}, IDC_CMP_SYMBOL_EDIT,
                        pf::WS_CHILD | pf::WS_BORDER | pf::ES_AUTOHSCROLL | pf::ES_WANTRETURN);
    m_SymbolEdit.SetView(this);
    // No free slot: the frame is closed at once and nothing is subscribed.
    RegisterInKindOrClose(WindowKind::ChartCompareView);
    return 0;
}

void CChartCompareView::OnInitialUpdate() {
    CFormViewUpdateWnd::OnInitialUpdate();
    if (pf::Wnd* placeholder = GetDlgItem(pf::IDC_STATIC)) placeholder->ShowWindow(pf::SW_HIDE);
    CChartCompareViewDoc* doc = GetCompareDoc();
    // A window without a registry slot is on its way to being closed, so it returns before
    // anything is subscribed or named and before the timer starts.
    if (doc == nullptr || GetRegistrySlot() < 0) return;
    auto& d = doc->Settings();
    m_Style.colors = d.colors;
    m_Style.showGrid = d.showGrid;
    m_Style.priceOnAxis = d.priceOnAxis;
    m_Style.captionFont = d.captionFont;
    m_Style.scaleFont = d.scaleFont;
    // The spacing comes from a document and is brought into the range the zoom commands keep to, 1
    // to 100.
    m_Data.barSpacing = std::clamp(d.barSpacing, 1, 100);
    m_Data.fitToWindow = d.fitToWindow != 0 ? 1 : 0;
    m_Data.extendedHours = d.extendedHours;
    if (m_Data.barSpacing == 1 && m_Data.fitToWindow == 1) m_Data.zoomOutEnabled = 0;
    if (m_Data.barSpacing >= 100) m_Data.zoomInEnabled = 0;
    // A chart window's comparison commands leave two symbols for the next new compare window.
    CPendingCompareChart& pending = g_PendingCompareChart;
    // Only a document that was not loaded takes the pending pair, and only if both symbols are
    // there; an opened chart keeps its own symbols.
    if (doc->Loaded == 0 && !pending.symbols[0].key.empty() && !pending.symbols[1].key.empty()) {
        d.symbols = {{pending.symbols[0].key, pending.symbols[0].type}, {pending.symbols[1].key, pending.symbols[1].type}};
        d.mode = pending.mode == 1 ? 1 : 2;
        d.barMinutes = pending.barMinutes;
        d.periodCode = pending.periodCode;
        pending = CPendingCompareChart{};   // taken: a later window does not take it again
    }
    // Everything but 1 is treated as mode 2, so the rest of the view has just two cases to deal
    // with.
    m_Data.mode = d.mode == 1 ? 1 : 2;
    m_Data.barMinutes = std::max(1, d.barMinutes);
    m_Data.periodCode = d.periodCode;
    m_Data.SetSymbols(d.symbols);
    SetAlwaysOnTop(d.alwaysOnTop, FloatingFrames());
    // The order matters: the layout needs the fonts and the mode set above, and the page needs the
    // plot width the layout gives.
    RecalcChartLayout();
    m_Data.page = m_Data.PageForWidth();
    // Before subscribing: a cache that has the bars already answers at once, within Subscribe.
    m_bInitialised = true;
    SubscribeAll();
    m_SymbolEdit.ShowWindow(pf::SW_HIDE);
    // Symbols can be typed in mode 2 only; mode 1 compares a fixed pair.
    m_SymbolEdit.EnableWindow(m_Data.mode == 2);
    NameAndTitle();
    SetTimer(kTimerId, kTimerMs);
}

void CChartCompareView::NameAndTitle() {
    CChartCompareViewDoc* doc = GetCompareDoc();
    if (doc == nullptr) return;
    std::string name;
    // A document with a path keeps its name. A new one gets the first free name, which is entered
    // in the registry so that the next window does not choose it as well, and a path to be saved
    // under.
    if (!doc->GetFilePath().empty()) {
        name = NameWindowDocument(*doc, "CompareChart", ".chc");
    } else {
        CWindowRegistry* reg = GetRegistry();
        const int slot = GetRegistrySlot();
        name = GenerateCompareChartName(
            slot, [&](const std::string& n) { return reg != nullptr && reg->IsNameUsed(n, slot); },
            [](const std::string& file) { return std::filesystem::exists(GetWindowDocumentPath(file)); });
        if (reg != nullptr && slot >= 0) reg->SetName(slot, name);
        doc->SetPathName(GetWindowDocumentPath(name + ".chc"), false);
        doc->SetTitle(name);
    }
    // Comes after the naming, because the window title contains the final name and replaces the
    // plain one set above. The document is then written at once.
    doc->SetTitle(CompareChartTitle(name, m_Data.mode, m_Data.Symbols(), m_Data.barMinutes, m_Data.periodCode));
    WriteWindowDocument(*doc);
}

void CChartCompareView::OnDestroy() {
    // Unsubscribing uses the window handle, so it comes before the base class handles the message.
    // Clearing m_bInitialised makes WindowProc ignore chart messages that still arrive afterwards.
    KillTimer(kTimerId);
    UnsubscribeAll();
    m_bInitialised = false;
    CFormViewUpdateWnd::OnDestroy();
}

// ---------------------------------------------------------------- subscriptions

void CChartCompareView::Subscribe(const CompareSlot& slot) {
    if (slot.key.empty()) return;
    int period = m_Data.periodCode;
    SubscribeChartSymbol(GetSafeHwnd(), slot.key, slot.type, &period);
    m_bWaiting = true;
}

void CChartCompareView::Unsubscribe(const std::string& key, int type) {
    if (key.empty()) return;
    // Names the subscription by the key, type, window and period that Subscribe used. The view
    // sets its period before the first subscription and keeps it.
    int period = m_Data.periodCode;
    g_ChartDataService.Unsubscribe(key.c_str(), type, GetSafeHwnd(), &period);
}

void CChartCompareView::SubscribeAll() {
    // Keys and types are copied out first because an answer can come within Subscribe itself and
    // change the slots through OnDataReady. Neither the lock nor an iterator into the series is
    // held during those calls.
    std::vector<CompareSlot> series;
    {
        std::lock_guard g(m_Data.lock);
        for (const auto& s : m_Data.series) {
            CompareSlot copy;
            copy.key = s.key;
            copy.type = s.type;
            series.push_back(std::move(copy));
        }
    }
    for (const auto& s : series) Subscribe(s);
    // Subscribe sets the flag for each symbol, but some or all answers may already have come, so
    // the true state is worked out once at the end.
    m_bWaiting = !m_Data.AllArrived();
}

void CChartCompareView::UnsubscribeAll() {
    for (const auto& s : m_Data.Symbols()) Unsubscribe(s.key, s.type);
}

void CChartCompareView::StoreSymbolsInDoc() {
    if (CChartCompareViewDoc* doc = GetCompareDoc()) doc->Settings().symbols = m_Data.Symbols();
}

void CChartCompareView::StoreViewInDoc() {
    CChartCompareViewDoc* doc = GetCompareDoc();
    if (doc == nullptr) return;
    auto& d = doc->Settings();
    // Only spacing and fit are saved. The scroll position is not, since a recomputed range starts
    // at the newest bar anyway.
    d.barSpacing = m_Data.barSpacing;
    d.fitToWindow = m_Data.fitToWindow;
}

void CChartCompareView::OnDataReady(CChartSymbolCache& cache) {
    const std::string key = cache.Key();
    // A message for a symbol not in this chart is ignored before any bars are built.
    if (m_Data.FindSlot(key, false) < 0) return;
    // The cache is read under its own period lock, before the data's lock is taken.
    auto bars = CCompareChartData::BuildBarsFromCache(cache, m_Data.periodCode, m_Data.barMinutes, m_Data.extendedHours);
    m_Data.OnDataReady(key, std::move(bars), cache.GetPeriodLock(m_Data.periodCode));
    m_Data.MarkArrived(key);   // a history that could not be used ends the wait too
    m_bWaiting = !m_Data.AllArrived();
    // The bar count may have changed, and with it the scroll range, so this comes before the
    // redraw.
    m_Data.RecomputeScrollRange();
    RedrawChart();
}

void CChartCompareView::OnBarsChanged(CChartSymbolCache& cache) {
    const std::string key = cache.Key();
    // Live bars are taken only for loaded symbols; one still waiting gets its newest bar with its
    // history.
    if (m_Data.FindSlot(key, true) < 0) return;
    const ChartClass cls = cache.ClassOf(m_Data.periodCode);
    if (cls == kChartClassNone) return;
    // The newest bar is copied under the cache's lock, which is released before OnLiveBar takes
    // the data lock. The two locks are not held together here.
    std::optional<CChartSingleQuote> newest;
    if (pf::CriticalSection* lock = cache.GetPeriodLock(m_Data.periodCode)) {
        std::scoped_lock g(*lock);
        if (!cache.Bars(cls).empty()) newest = cache.Bars(cls).back();
    }
    if (!newest) return;
    const CompareLiveResult r = m_Data.OnLiveBar(key, *newest);
    if (!r.applied) return;
    // Newest segments into the working picture for now; a bar outside the range, or one not
    // visible, waits for the full redraw of the next tick.
    if (r.visible && !r.outOfRange && !m_FullChart.IsNull() && !m_Working.IsNull()) {
        // Starts again from the full chart each time, so the previous position of a moving last
        // segment does not remain visible under the new one.
        pf::MemoryDC mem;
        mem.SelectObject(m_Working);
        mem.DrawBitmap(0, 0, m_FullChart);
        DrawCompareNewestSegments(mem, m_Data);
        Invalidate(false);
    }
    // Comes after the quick drawing, which needs the first bar and page the picture was made with.
    // The flag lets the next timer tick do one full redraw for however many live bars came in
    // between.
    m_Data.RecomputeScrollRange();
    m_nTimerAction = 2;
}

void CChartCompareView::OnSymbolRefused(CChartSymbolCache& cache, bool notPermitted) {
    const std::string key = cache.Key();
    const int slot = m_Data.FindSlot(key, false);
    // The slot's own type is the one it was subscribed with; the cache's kind is used only if the
    // symbol is no longer in the chart.
    Unsubscribe(key, slot >= 0 ? m_Data.series[static_cast<size_t>(slot)].type : cache.Kind());
    m_Data.MarkArrived(key);
    m_bWaiting = !m_Data.AllArrived();
    char buf[256];
    if (notPermitted)
        std::snprintf(buf, sizeof buf, "%s '%s'", pf::LoadString(IDS_DATA_NOT_PERMITTED).c_str(), key.c_str());
    else
        std::snprintf(buf, sizeof buf, "'%s' %s", key.c_str(), pf::LoadString(IDS_SYMBOL_NOT_FOUND).c_str());
    // Shown last, when the subscription and the waiting flag are settled, because messages can
    // still be handled while the box is open.
    ShowError(this, buf);
}

void CChartCompareView::OnResubscribe() {
    // The symbols stay, their bars go. Each history arriving afterwards is built with the current
    // extended hours setting and aligned as if the window had just opened.
    m_Data.ResetForResubscribe();
    SubscribeAll();
    RedrawChart();
}

pf::LRESULT CChartCompareView::WindowProc(pf::UINT message, pf::WPARAM wParam, pf::LPARAM lParam) {
    // Only the chart messages carry a cache here. The pointer is formed for every message but used
    // in those cases alone, and the resubscribe message, posted with 0, does not need it.
    auto* cache = reinterpret_cast<CChartSymbolCache*>(lParam);
    switch (message) {
        case WM_CHART_DATA_READY:
            if (cache != nullptr && m_bInitialised) OnDataReady(*cache);
            break;
        case WM_CHART_BARS_CHANGED:
            if (cache != nullptr && m_bInitialised) OnBarsChanged(*cache);
            break;
        case WM_CHART_NO_SUCH_SYMBOL:
        case WM_CHART_NOT_PERMITTED:
            if (cache != nullptr && m_bInitialised) OnSymbolRefused(*cache, message == WM_CHART_NOT_PERMITTED);
            break;
        case WM_CHART_RESUBSCRIBE:
            if (m_bInitialised) OnResubscribe();
            break;
        default:
            break;
    }
    return CFormViewUpdateWnd::WindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------- hooks

void CChartCompareView::RedrawChart() {
    // Dropping the pictures is what requests a new drawing: PaintTo builds both again when the
    // working one is missing. A plain Invalidate shows the old picture again.
    m_FullChart = pf::Bitmap();
    m_Working = pf::Bitmap();
    Invalidate(true);
}

int32_t CChartCompareView::SetSymbol(const char* symbolKey, int32_t instrumentType) {
    // The entry field is closed before any check, so a null, refused or repeated symbol ends the
    // typing too. The result is 1 only when the symbol was added.
    m_SymbolEdit.ShowWindow(pf::SW_HIDE);
    m_bTyping = false;
    if (symbolKey == nullptr) return 0;
    // Reads no further than kMaxKeyChars, so a longer text is cut there.
    const std::string key(symbolKey, ::strnlen(symbolKey, CChartCompareViewDoc::kMaxKeyChars));
    // A key from a link or a drop goes into the chart server's frames: refused unless it can.
    if (!IsSubscribableSymbol(key)) return 0;
    switch (m_Data.AddSymbol(key, instrumentType)) {
        case CCompareChartData::AddResult::Full:
            ShowError(this, pf::LoadString(IDS_CMP_MAX_TICKERS));
            return 0;
        case CCompareChartData::AddResult::TooShort:
        case CCompareChartData::AddResult::Duplicate:
            return 0;
        case CCompareChartData::AddResult::Added:
            break;
    }
    // The slot has to exist before subscribing, because a cached history may be answered within
    // the call and OnDataReady looks the key up.
    const int slot = m_Data.FindSlot(key, false);
    if (slot >= 0) Subscribe(m_Data.series[static_cast<size_t>(slot)]);
    StoreSymbolsInDoc();
    return 1;
}

void CChartCompareView::CancelSymbolEntry() {
    m_SymbolEdit.ShowWindow(pf::SW_HIDE);
    m_bTyping = false;
}

void CChartCompareView::ReceiveLinkedSymbol(const char* symbolKey, int32_t instrumentType) {
    // Links and drops carry the entry's instrument type (0 stock, 1 option, 2 futures).
    if (m_Data.mode != 2 || symbolKey == nullptr || instrumentType < 0 || instrumentType > 2) return;
    SetSymbol(symbolKey, instrumentType);
}

void CChartCompareView::RecalcChartLayout() {
    // Without a window an area of 700 by 420 is used. The strip for the scroll bar is taken off
    // only at a fixed spacing, so entering or leaving fit mode requires a new layout.
    pf::RECT client = GetSafeHwnd() != pf::HWND{} ? GetClientRect() : pf::RECT{0, 0, 700, 420};
    if (m_Data.fitToWindow == 0) client.bottom -= kScrollBarHeight;
    m_ClientRect = client;
    m_Style.client = client;
    pf::MemoryDC mem;
    mem.SelectObject(FontOf(m_Style.scaleFont));
    // The sample is as wide as a price tag with its arrows, so the margins hold both scale labels
    // and tags. Mode 2 has no left scale and keeps three pixels there; the bottom margin is one
    // text line for the dates.
    const pf::SIZE ext = mem.GetTextExtent("<<99.99999");
    m_Data.plotLeft = client.left + (m_Data.mode == 2 ? 3 : ext.cx);
    m_Data.plotTop = client.top + 8;
    m_Data.plotRight = client.right - ext.cx;
    m_Data.plotBottom = client.bottom - (ext.cy + 3);
}

void CChartCompareView::ApplyChartColors(int32_t v1, int32_t v2, int32_t v3, int32_t v4, int32_t v5, int32_t v6,
                                         int32_t v7, int32_t v8, int32_t v9, int32_t v10) {
    // The values must come in the order of the colour indexes. Style and document are both
    // updated, but the picture is not rebuilt here, nor in the two methods below.
    const int32_t v[] = {v1, v2, v3, v4, v5, v6, v7, v8, v9, v10};
    for (size_t i = 0; i < m_Style.colors.size(); ++i) m_Style.colors[i] = static_cast<pf::COLORREF>(v[i]);
    if (CChartCompareViewDoc* doc = GetCompareDoc()) doc->Settings().colors = m_Style.colors;
}

void CChartCompareView::ApplyChartFlags(int32_t a, int32_t b) {
    // Only the second flag affects the drawing; the first is just kept in the document.
    m_Style.showGrid = b;
    if (CChartCompareViewDoc* doc = GetCompareDoc()) {
        doc->Settings().flag1 = a;
        doc->Settings().showGrid = b;
    }
}

void CChartCompareView::ApplyChartFonts(const char* face1, int32_t height1, int32_t weight1, int32_t style1,
                                        const char* face2, int32_t height2, int32_t weight2, int32_t style2) {
    m_Style.captionFont = {face1 != nullptr ? face1 : "", height1, weight1, style1};
    m_Style.scaleFont = {face2 != nullptr ? face2 : "", height2, weight2, style2};
    if (CChartCompareViewDoc* doc = GetCompareDoc()) {
        doc->Settings().captionFont = m_Style.captionFont;
        doc->Settings().scaleFont = m_Style.scaleFont;
    }
}

// ---------------------------------------------------------------- commands

void CChartCompareView::OnChartDefault() {
    // Fills the dialog from the current style, and takes the values back only if it is accepted.
    // The style then goes to the document as a whole, so that view and saved settings agree.
    ChartDefaultValues v;
    v.priceDisplay = m_Style.priceOnAxis;
    v.grid = m_Style.showGrid;
    v.extendedHours = m_Data.extendedHours;
    // These two are set for the dialog only and are not read back.
    v.fillCandles = 1;
    v.border = 1;
    v.messageFont = {m_Style.captionFont.face, std::abs(m_Style.captionFont.height), m_Style.captionFont.weight,
                     m_Style.captionFont.italic};
    v.scaleFont = {m_Style.scaleFont.face, std::abs(m_Style.scaleFont.height), m_Style.scaleFont.weight,
                   m_Style.scaleFont.italic};
    using P = CChartDefaultColorPage;
    v.colors[P::kBack] = m_Style.colors[CChartCompareViewDoc::kBack];
    v.colors[P::kFrame] = m_Style.colors[CChartCompareViewDoc::kFrame];
    v.colors[P::kScale] = m_Style.colors[CChartCompareViewDoc::kScale];
    v.colors[P::kGrid] = m_Style.colors[CChartCompareViewDoc::kGrid];
    v.colors[P::kDateGrid] = m_Style.colors[CChartCompareViewDoc::kDateGrid];
    if (!RunChartDefaultSheet(v, ChartDefaultVariant::Compare, this)) return;
    // Kept because a change here needs different bars and not just another drawing.
    const int oldExtended = m_Data.extendedHours;
    m_Style.priceOnAxis = v.priceDisplay;
    m_Style.showGrid = v.grid;
    m_Data.extendedHours = v.extendedHours;
    m_Style.captionFont = {v.messageFont.face, v.messageFont.size, v.messageFont.weight, v.messageFont.italic};
    m_Style.scaleFont = {v.scaleFont.face, v.scaleFont.size, v.scaleFont.weight, v.scaleFont.italic};
    m_Style.colors[CChartCompareViewDoc::kBack] = v.colors[P::kBack];
    m_Style.colors[CChartCompareViewDoc::kFrame] = v.colors[P::kFrame];
    m_Style.colors[CChartCompareViewDoc::kScale] = v.colors[P::kScale];
    m_Style.colors[CChartCompareViewDoc::kGrid] = v.colors[P::kGrid];
    m_Style.colors[CChartCompareViewDoc::kDateGrid] = v.colors[P::kDateGrid];
    if (CChartCompareViewDoc* doc = GetCompareDoc()) {
        auto& d = doc->Settings();
        d.priceOnAxis = m_Style.priceOnAxis;
        d.showGrid = m_Style.showGrid;
        d.extendedHours = m_Data.extendedHours;
        d.captionFont = m_Style.captionFont;
        d.scaleFont = m_Style.scaleFont;
        d.colors = m_Style.colors;
    }
    // The scale font sets the margins, so the layout comes before the redraw. Changed extended
    // hours need the histories built anew; that message is posted, so it is handled after this
    // command has returned.
    RecalcChartLayout();
    if (oldExtended != m_Data.extendedHours) PostMessage(WM_CHART_RESUBSCRIBE, 0, 0);
    else RedrawChart();
}

// The ticker list dialog is not there yet; its command stays disabled.
void CChartCompareView::OnTickerList() {
    // The legend is copied under the lock and the lock released before the dialog runs; holding it
    // would block other users of the data for as long as the dialog is open.
    std::vector<TickerListEntry> entries;
    {
        std::lock_guard g(m_Data.lock);
        for (const CompareLegendEntry& e : m_Data.legend) {
            if (static_cast<int>(entries.size()) == CTickerListDlg::kMaxTickers) break;
            TickerListEntry t{};
            // string::copy writes no terminator. The entry was cleared first and its last
            // character is left out of the copy, so a long key is cut but still ends with a zero.
            e.key.copy(t.name, sizeof(t.name) - 1);
            t.shown = e.shown;
            entries.push_back(t);
        }
    }
    CTickerListDlg dlg(this);
    dlg.owner = this;
    dlg.SetTickers(entries.data(), static_cast<int>(entries.size()));
    dlg.DoModal();
}

void CChartCompareView::OnUpdateTickerList(pf::CmdUI* ui) {
    std::lock_guard g(m_Data.lock);
    ui->Enable(!m_Data.legend.empty());
}

void CChartCompareView::ApplyTickerVisibility(const TickerListEntry* entries, int count) {
    {
        // Entries are matched to the legend by position, the order in which OnTickerList hands
        // them out. Extra entries are ignored.
        std::lock_guard g(m_Data.lock);
        for (int i = 0; i < count && i < static_cast<int>(m_Data.legend.size()); ++i)
            m_Data.legend[i].shown = entries[i].shown != 0 ? 1 : 0;
    }
    RedrawChart();
}

void CChartCompareView::OnRefresh() { RedrawChart(); }

void CChartCompareView::AfterScrollChange() {
    StoreViewInDoc();
    RedrawChart();
}

void CChartCompareView::OnZoomIn() {
    // Changes spacing or fit first, then the layout, which gains or loses the scroll bar strip,
    // then the range that depends on it. The other zoom commands keep the same order.
    m_Data.ZoomIn();
    RecalcChartLayout();
    m_Data.RecomputeScrollRange();
    AfterScrollChange();
}

void CChartCompareView::OnZoomOut() {
    m_Data.ZoomOut();
    RecalcChartLayout();
    m_Data.RecomputeScrollRange();
    AfterScrollChange();
}

void CChartCompareView::OnSnapToWindow() {
    m_Data.SnapToWindow();
    RecalcChartLayout();
    m_Data.RecomputeScrollRange();
    AfterScrollChange();
}

void CChartCompareView::OnScrollLeft() {
    // Nothing is stored in the document, because the scroll position is not a saved setting.
    m_Data.ScrollLeft();
    RedrawChart();
}

void CChartCompareView::OnScrollRight() {
    m_Data.ScrollRight();
    RedrawChart();
}

void CChartCompareView::OnAlwaysOnTop() {
    const int on = ToggleAlwaysOnTop(FloatingFrames());
    if (CChartCompareViewDoc* doc = GetCompareDoc()) doc->Settings().alwaysOnTop = on;
}

void CChartCompareView::OnShowToolbar() {
    const int shown = ToggleFrameToolbar(GetParentFrame());
    if (CChartCompareViewDoc* doc = GetCompareDoc()) doc->Settings().toolBarVisible = shown;
}

void CChartCompareView::OnUpdateZoomIn(pf::CmdUI* ui) { ui->Enable(m_Data.zoomInEnabled != 0); }
void CChartCompareView::OnUpdateZoomOut(pf::CmdUI* ui) { ui->Enable(m_Data.zoomOutEnabled != 0); }
void CChartCompareView::OnUpdateScrollLeft(pf::CmdUI* ui) { ui->Enable(m_Data.scrollLeftEnabled != 0); }
void CChartCompareView::OnUpdateScrollRight(pf::CmdUI* ui) { ui->Enable(m_Data.scrollRightEnabled != 0); }
void CChartCompareView::OnUpdateSnapToWindow(pf::CmdUI* ui) { ui->SetCheck(m_Data.fitToWindow != 0 ? 1 : 0); }

void CChartCompareView::OnUpdateShowToolbar(pf::CmdUI* ui) {
    // Asks the frame for the real state each time the command is updated, so the document follows
    // the toolbar even if it was not switched by this command.
    const int shown = IsFrameToolbarVisible(GetParentFrame());
    if (CChartCompareViewDoc* doc = GetCompareDoc()) doc->Settings().toolBarVisible = shown;
    ui->SetCheck(shown != 0 ? 1 : 0);
}

void CChartCompareView::OnUpdateAlwaysOnTop(pf::CmdUI* ui) {
    ui->SetCheck(GetAlwaysOnTop() != 0 ? 1 : 0);
    ui->Enable(FloatingFrames());
}

void CChartCompareView::OnContextMenu(pf::Wnd*, pf::POINT screenPt) {
    pf::Menu menu;
    if (!menu.LoadMenu(IDR_COMPARE_CHART_CONTEXT)) return;
    pf::Menu* popup = menu.GetSubMenu(0);
    if (popup == nullptr) return;
    // The items are greyed by hand from the same flags the update handlers use.
    auto grey = [&](pf::UINT id, int on) { popup->EnableMenuItem(id, on != 0 ? pf::MF_ENABLED : pf::MF_GRAYED); };
    grey(IDM_CMP_ZOOM_IN, m_Data.zoomInEnabled);
    grey(IDM_CMP_ZOOM_OUT, m_Data.zoomOutEnabled);
    grey(IDM_CMP_SCROLL_LEFT, m_Data.scrollLeftEnabled);
    grey(IDM_CMP_SCROLL_RIGHT, m_Data.scrollRightEnabled);
    grey(IDM_CMP_TICKER_LIST, 0);
    PrepareAlwaysOnTopItem(*popup, IDM_CMP_ALWAYS_ON_TOP, FloatingFrames());
    // The menu returns the chosen command rather than sending it, and 0 when it is dismissed.
    // Sending it as WM_COMMAND runs it through the message map like a toolbar click.
    const pf::UINT cmd = pf::TrackPopupMenu(*popup, pf::TPM_RIGHTBUTTON | pf::TPM_RETURNCMD, screenPt, this);
    if (cmd != 0) SendMessage(pf::WM_COMMAND, cmd, 0);
}

// ---------------------------------------------------------------- keys

bool CChartCompareView::PreTranslateMessage(pf::MSG* msg) {
    const pf::UINT m = msg->message;
    // A key typed into a field lands in that field.
    if (m_bTyping || (m != pf::WM_KEYDOWN && m != pf::WM_KEYUP) || pf::TakesTypedText(pf::Wnd::FromHandle(msg->hwnd)))
        return CFormViewUpdateWnd::PreTranslateMessage(msg);
    const pf::UINT vk = static_cast<pf::UINT>(msg->wParam);
    const bool letter = vk >= 'A' && vk <= 'Z';
    const bool digit = vk >= '0' && vk <= '9';
    const bool typed = letter || vk == pf::VK_OEM_PERIOD || vk == pf::VK_OEM_5;
    const bool arrow = vk == pf::VK_LEFT || vk == pf::VK_RIGHT || vk == pf::VK_UP || vk == pf::VK_DOWN;
    const bool pageKey = vk == pf::VK_PRIOR || vk == pf::VK_NEXT;
    // The releases of keys the chart handles are swallowed here, so they do not reach the base
    // class as releases without a press.
    if (m == pf::WM_KEYUP) {
        if (letter || digit || arrow || pageKey || typed) return true;
        return CFormViewUpdateWnd::PreTranslateMessage(msg);
    }
    // A Ctrl combination of a letter is a hotkey's, not the first character of a symbol.
    if (typed && m_Data.mode == 2 && pf::KeyTypesCharacter(*msg)) {
        // The key press is consumed, so its character has to be put into the field by hand: 'A'
        // arrives as a key code and is entered as 'a'. The caret goes behind it, so the next
        // character follows instead of replacing it.
        std::string first;
        if (letter) first.push_back(static_cast<char>(vk - 'A' + 'a'));
        else first.push_back(vk == pf::VK_OEM_PERIOD ? '.' : '\\');
        m_bTyping = true;
        m_SymbolEdit.MoveWindow(m_Data.plotLeft, m_Data.plotTop, 50, 20);
        m_SymbolEdit.SetWindowText(first);
        m_SymbolEdit.ShowWindow(pf::SW_SHOW);
        m_SymbolEdit.SetFocus();
        m_SymbolEdit.SetSel(static_cast<int>(first.size()), static_cast<int>(first.size()));
        return true;
    }
    if (pageKey) {
        if (vk == pf::VK_PRIOR) m_Data.PageLeft();
        else m_Data.PageRight();
        RedrawChart();
        return true;
    }
    if (arrow) {
        // Up zooms in and Down zooms out. They go through the command handlers, so keys, menu and
        // toolbar act alike.
        const pf::UINT cmd = vk == pf::VK_LEFT ? IDM_CMP_SCROLL_LEFT : vk == pf::VK_UP ? IDM_CMP_ZOOM_IN
                           : vk == pf::VK_RIGHT ? IDM_CMP_SCROLL_RIGHT : IDM_CMP_ZOOM_OUT;
        SendMessage(pf::WM_COMMAND, cmd, 0);
        return true;
    }
    return CFormViewUpdateWnd::PreTranslateMessage(msg);
}

// ---------------------------------------------------------------- scrolling

void CChartCompareView::OnHScroll(pf::UINT code, pf::UINT pos, pf::Wnd*) {
    // Every case keeps the first bar between scrollMin and scrollMax; the thumb position comes
    // from outside and is clamped as well. An unknown code returns without a redraw.
    CCompareChartData& d = m_Data;
    switch (code) {
        case kSbLineLeft: d.firstBar = std::max(d.scrollMin, d.firstBar - 1); break;
        case kSbLineRight: d.firstBar = std::min(d.scrollMax, d.firstBar + 1); break;
        case kSbPageLeft: d.firstBar = std::max(d.scrollMin, d.firstBar - d.page); break;
        case kSbPageRight: d.firstBar = std::min(d.scrollMax, d.firstBar + d.page); break;
        case kSbThumbPosition:
        case kSbThumbTrack: d.firstBar = std::clamp(static_cast<int>(pos), d.scrollMin, d.scrollMax); break;
        case kSbLeft: d.firstBar = d.scrollMin; break;
        case kSbRight: d.firstBar = d.scrollMax; break;
        default: return;
    }
    d.scrollLeftEnabled = d.firstBar != 0 ? 1 : 0;
    d.scrollRightEnabled = d.firstBar < d.scrollMax ? 1 : 0;
    RedrawChart();
}

// The scroll bar along the bottom 20 pixels: arrows at both ends, the thumb at the first bar.
void CChartCompareView::DrawScrollStrip(pf::DC& dc) const {
    if (m_Data.fitToWindow != 0) return;
    const pf::RECT client = GetSafeHwnd() != pf::HWND{} ? GetClientRect() : m_ClientRect;
    CompareScrollStrip(m_Data).Draw(dc, CChartScrollStrip::StripRect(client));
}

// ---------------------------------------------------------------- painting and the mouse

bool CChartCompareView::OnEraseBkgnd(pf::DC*) { return true; }

void CChartCompareView::OnSize(pf::UINT type, int cx, int cy) {
    CFormViewUpdateWnd::OnSize(type, cx, cy);
    // Size messages can come before OnInitialUpdate has set fonts and mode; the first layout is
    // made there.
    if (!m_bInitialised) return;
    RecalcChartLayout();
    if (m_SymbolEdit.GetSafeHwnd() != pf::HWND{}) m_SymbolEdit.MoveWindow(m_Data.plotLeft, m_Data.plotTop, 50, 20);
    m_Data.RecomputeScrollRange();
    RedrawChart();
}

void CChartCompareView::OnSetFocus(pf::Wnd* oldWnd) {
    CFormViewUpdateWnd::OnSetFocus(oldWnd);
    // The crosshair exists only while the button is held, so it is not brought back by the focus
    // returning.
    m_bCrosshairShown = m_bCrosshairShown && m_bTracking;
    Invalidate(false);
}

void CChartCompareView::OnTimer(pf::UINT_PTR id) {
    if (id != kTimerId) {
        CFormViewUpdateWnd::OnTimer(id);
        return;
    }
    // Action 2 builds the picture anew, 1 only shows it again. Resetting the value afterwards
    // means a quiet chart costs nothing at the next tick.
    if (m_nTimerAction == 2) RedrawChart();
    else if (m_nTimerAction == 1) Invalidate(false);
    m_nTimerAction = 0;
}

void CChartCompareView::PaintTo(pf::DC& dc) {
    const pf::RECT client = GetSafeHwnd() != pf::HWND{} ? GetClientRect() : m_ClientRect;
    const int w = std::max(1, client.right), h = std::max(1, client.bottom);
    // Two pictures are kept: m_FullChart stays as drawn, while m_Working is its copy that receives
    // the live segments. Both are built again only after RedrawChart has dropped them.
    if (m_Working.IsNull()) {
        pf::Bitmap full(w, h);
        {
            pf::MemoryDC mem;
            mem.SelectObject(full);
            DrawCompareChart(mem, m_Data, m_Style);
        }
        m_FullChart = full;
        pf::Bitmap work(w, h);
        pf::MemoryDC mem;
        mem.SelectObject(work);
        mem.DrawBitmap(0, 0, full);
        m_Working = work;
    }
    dc.DrawBitmap(0, 0, m_Working);
    // The scroll bar and the crosshair go straight to the target and not into the kept picture, so
    // moving or removing the crosshair takes just another paint.
    DrawScrollStrip(dc);
    if (m_bTracking && m_bCrosshairShown) DrawCrosshair(dc, m_Crosshair);
}

void CChartCompareView::OnDraw(pf::DC* dc) {
    if (dc != nullptr) PaintTo(*dc);
}

int CChartCompareView::BarAtX(int x) const {
    const CCompareChartData& d = m_Data;
    // The inverse of BarSlotX: with firstBar 415 and spacing 7, 25 pixels right of the plot's edge
    // gives 415 + 23 / 7 = 418. The result may lie outside the bars, so DrawCrosshair checks it.
    if (d.fitToWindow != 0) return static_cast<int>((x - d.plotLeft - 2) * d.BarsPerColumn());
    return d.firstBar + (x - d.plotLeft - 2) / std::max(1, d.barSpacing);
}

void CChartCompareView::DrawCrosshair(pf::DC& dc, pf::POINT pt) {
    const CCompareChartData& d = m_Data;
    const int i = BarAtX(pt.x);
    if (i < 0 || i >= d.barCount || pt.x < d.plotLeft || pt.x > d.plotRight || pt.y < d.plotTop || pt.y > d.plotBottom)
        return;
    // At a fixed spacing the vertical line snaps to the bar's point on the curve; in fit mode,
    // where several bars can share a column, it follows the mouse.
    const int x = d.fitToWindow != 0 ? pt.x : d.BarPointX(i);
    const int save = dc.SaveDC();
    dc.SetROP2(pf::R2_NOTXORPEN);
    dc.SelectObject(pf::Pen(pf::PS_SOLID, 1, CompareCrosshairColor(m_Style.colors[CChartCompareViewDoc::kBack])));
    dc.MoveTo(d.plotLeft, pt.y);
    dc.LineTo(d.plotRight, pt.y);
    dc.MoveTo(x, d.plotTop);
    dc.LineTo(x, d.plotBottom);
    dc.RestoreDC(save);
    // Drawn after the DC is restored, so the box is painted normally and not with the crosshair's
    // not-xor mode.
    m_bDataWindowShown = DrawCompareDataWindow(dc, d, m_Style, i);
}

void CChartCompareView::EraseCrosshair(pf::DC&) {
    // Only the flags are cleared. The lines disappear with the next paint, which copies the
    // working picture without them, so callers invalidate afterwards.
    m_bCrosshairShown = false;
    m_bDataWindowShown = false;
}

void CChartCompareView::OnLButtonDown(pf::UINT flags, pf::POINT pt) {
    CFormViewUpdateWnd::OnLButtonDown(flags, pt);
    const pf::RECT client = GetClientRect();
    // The scroll bar has the first claim on a click. A press on the thumb is consumed without
    // moving anything, so no crosshair starts on top of the bar.
    if (m_Data.fitToWindow == 0) {
        // Arrows step one bar, the track either side of the thumb pages.
        const pf::UINT code = CompareScrollStrip(m_Data).HitTest(CChartScrollStrip::StripRect(client), pt);
        if (code != CChartScrollStrip::kNone) {
            if (code != pf::SB_THUMBTRACK) OnHScroll(code, 0, nullptr);
            return;
        }
    }
    // With the mouse captured, moves and the release are received even outside the window, so the
    // tracking is ended by OnLButtonUp.
    SetCapture();
    m_bTracking = true;
    m_Crosshair = pt;
    m_bCrosshairShown = true;
    Invalidate(false);
}

void CChartCompareView::OnMouseMove(pf::UINT flags, pf::POINT pt) {
    CFormViewUpdateWnd::OnMouseMove(flags, pt);
    if (!m_bTracking) return;
    m_Crosshair = pt;
    m_bCrosshairShown = true;
    Invalidate(false);
}

void CChartCompareView::OnLButtonUp(pf::UINT flags, pf::POINT pt) {
    CFormViewUpdateWnd::OnLButtonUp(flags, pt);
    // A release after a click on the scroll bar did not start tracking, so there is no capture to
    // give back.
    if (!m_bTracking) return;
    m_bTracking = false;
    pf::ReleaseCapture();
    pf::MemoryDC unused;
    EraseCrosshair(unused);
    Invalidate(false);
}
