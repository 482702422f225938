// CChartView2: the charts opened from a chart (dual axis, comparison, spread, the option
// calculator), the spread chart's data road (composite history once, then the legs' quotes)
// and the comparison overlay's settings.
//
// Spread arithmetic: ticker A is `Symbol2` with multiplier A `Multiplier2`, ticker B is `Symbol`
// with multiplier B `Multiplier1`; legBars[0] holds ticker A's live bars, legBars[1] ticker
// B's. A spread value is multiplier A x A's close - multiplier B x B's close.
#include <algorithm>
#include <mutex>
#include <string>

#include "chartdata/ChartSymbolCache.h"
#include "charts/ChartBarBuilders.h"
#include "charts/ChartCompareView.h"
#include "charts/ChartFrame.h"
#include "charts/ChartIniSettings.h"
#include "charts/ChartPane.h"
#include "charts/ChartParaPages.h"
#include "charts/ChartSmallDialogs.h"
#include "charts/ChartStyles.h"
#include "charts/ChartSymbols.h"
#include "charts/ChartTickDialogs.h"
#include "charts/ChartView.h"
#include "charts/ChartViewDoc.h"
#include "platform/ui/CmdTarget.h"
#include "platform/ui/controls/Control.h"
#include "shell/controls/WindowKinds.h"
#include "shell/controls/WindowRegistry.h"

namespace {

// The same number marks a waiting request, in g_PendingChartDataKind and in the request's own
// dataKind, and the chart kind stored in the document, so a change here touches all three.
constexpr int kSpreadKind = 3;
constexpr int kCompareOverlayKind = 56;

// Whether `x` lies before `y`: dates always, hour and minute too for intraday periods.
bool Earlier(const CChartSingleQuote& x, const CChartSingleQuote& y, int periodCode) {
    // Packs date and time into one number whose order is the time order: 2024-03-05 09:30 gives
    // 20240305 for a daily period and 202403050930 for an intraday one, which is too big for 32
    // bits. Seconds are left out, so two quotes in the same minute count as equal and neither is
    // earlier.
    auto key = [&](const CChartSingleQuote& b) {
        long long k = (static_cast<long long>(b.GetYear()) * 100 + b.GetMonth()) * 100 + b.GetDay();
        if (IsIntradayPeriod(periodCode)) k = k * 10000 + b.GetHour() * 100 + b.GetMinute();
        return k;
    };
    return key(x) < key(y);
}

// Needed beside the bucket test in AppendSpreadBar, because a bucket is made from the minute of
// the day alone and comes round again the next day.
bool SameDate(const CChartSingleQuote& x, const CChartSingleQuote& y) {
    return x.GetYear() == y.GetYear() && x.GetMonth() == y.GetMonth() && x.GetDay() == y.GetDay();
}

void OpenCompareFromDialog(CChartView2& view, int mode, const char* title) {
    if (!view.IsDataLoaded()) return;
    CDualAxisDlg dlg(&view);
    dlg.title = title;
    dlg.ticker1 = SymbolKeyToDisplay(view.Symbol, view.SymbolKind);
    if (dlg.DoModal() != pf::IDOK) return;
    CPendingCompareChart pending;
    ParseChartSymbol(dlg.ticker1, pending.symbols[0].key, pending.symbols[0].type);
    ParseChartSymbol(dlg.ticker2, pending.symbols[1].key, pending.symbols[1].type);
    // A side that parses to no key ends the command here, before the global request is touched.
    if (pending.symbols[0].key.empty() || pending.symbols[1].key.empty()) return;
    pending.mode = mode;
    pending.barMinutes = view.BarMinutes;
    pending.periodCode = view.PeriodCode;
    // At the limit the command does nothing, silently.
    if (!GetWindowRegistry(WindowKind::ChartCompareView).CanOpen()) return;
    // OpenNewWindow is given only a kind name, so the symbols, mode and period travel in this
    // global, which must be filled before the call.
    g_PendingCompareChart = pending;
    // Left behind it would turn the next compare window opened another way into this one.
    if (OpenNewWindow(CChartCompareView::kKindName) != 1) g_PendingCompareChart = CPendingCompareChart{};
}

}  // namespace

// ---------------------------------------------------------------- commands

void CChartView2::OnDualAxisChart() { OpenCompareFromDialog(*this, 1, "Dual Axis Chart"); }

void CChartView2::OnComparisonChart() { OpenCompareFromDialog(*this, 2, "Comparison Chart"); }

void CChartView2::OnSpreadChart() {
    if (IsValid == 0) return;
    CWindowRegistry& charts = GetWindowRegistry(WindowKind::Chart);
    if (!charts.CanOpen()) return;
    CSpreadChartDlg dlg(this);
    dlg.m_tickerA = SymbolKeyToDisplay(Symbol, SymbolKind);
    if (dlg.DoModal() != pf::IDOK) return;
    StorePendingSpreadChart(dlg, BarMinutes, PeriodCode);
    // The limit is asked about again because other windows may have opened while the modal dialog
    // was up.
    const bool opened = charts.CanOpen() && OpenNewWindow(kKindName) == 1;
    // A request nobody took must not make the next chart a spread chart.
    if (!opened || g_PendingChartDataKind == kSpreadKind) {
        // TakePendingSpreadChart sets the kind back to 1 when it reads a request, so a kind still
        // at 3 after a successful open means the new window never picked it up.
        g_PendingSpreadChart = CPendingSpreadChart{};
        g_PendingChartDataKind = 1;
    }
}

void CChartView2::OnOptionChart() {
    optionChartOwner.view = this;
    optionChartDialog = ShowOptionChart(optionChartSlot, &optionChartOwner, GetParent());
}

// The pointer is cleared before the slot is reset, so code that runs while the slot lets go of the
// dialog finds none here.
void CChartView2::DestroyOptionChart() {
    optionChartDialog = nullptr;
    optionChartSlot.reset();
}

// The notice comes from the dialog that is closing, and the slot has been reset by the time this
// returns, so the caller must not count on the dialog afterwards.
void CChartView2::OptionChartOwner::OnOptionChartClosed(COptionChartDlg*) {
    if (view != nullptr) view->DestroyOptionChart();
}

void CChartView2::OnUpdateRelatedChart(pf::CmdUI* ui) { ui->Enable(IsValid != 0); }

// Stays enabled on a chart without valid data, since OnOptionChart, unlike OnSpreadChart, does not
// ask for IsValid.
void CChartView2::OnUpdateOptionChart(pf::CmdUI* ui) { ui->Enable(true); }

// ---------------------------------------------------------------- opening a spread chart

void CChartView2::TakePendingSpreadChart(CChartViewDoc& doc) {
    if (g_PendingChartDataKind != kSpreadKind || g_PendingSpreadChart.dataKind != kSpreadKind) return;
    // Copied first, because the global is cleared before its fields are used. Clearing it makes
    // the request good for one chart only.
    const CPendingSpreadChart p = g_PendingSpreadChart;
    g_PendingSpreadChart = CPendingSpreadChart{};
    g_PendingChartDataKind = 1;
    // A bar length of zero or less becomes 1, so the bucket arithmetic later on gets a positive
    // length.
    doc.barMinutes = std::max(1, p.barMinutes);
    doc.periodCode = p.periodCode;
    // The order crosses over: ticker B becomes the main symbol and ticker A the second one, and
    // the multipliers below cross the same way. Changing one pair without the other would put a
    // multiplier on the wrong leg.
    doc.symbol = p.tickerB.key;
    doc.symbolKind = p.tickerB.type;
    doc.symbol2 = p.tickerA.key;
    doc.symbol2Kind = p.tickerA.type;
    doc.settings.chartKind = kSpreadKind;
    doc.settings.spreadPriceType = p.priceType;
    doc.settings.spreadMultiplier2 = p.multiplierA;
    doc.settings.spreadMultiplier1 = p.multiplierB;
    // The VWAP of ticker B alone is a line.
    if (p.priceType == 3 && p.tickerA.key.empty()) doc.settings.chartStyle = 3;
}

void CChartView2::SubscribeSpreadChart() {
    if (CChartFrameBars* bars = ChartFrameBarsOf(GetParentFrame()); bars != nullptr && bars->ReloadToolbar(258))
        ShowPeriodInToolbar();
    // Three registrations: the composite for the history, which OnSpreadDataReady drops once bars
    // are built, and one live quote stream for each leg, which stays.
    SubscribeSpread(Symbol, SymbolKind, Symbol2, Symbol2Kind, BarMinutes);
    SubscribeSeries(Symbol2, Symbol2Kind, kChartPeriodLiveQuote);
    SubscribeSeries(Symbol, SymbolKind, kChartPeriodLiveQuote);
}

// Replaces ticker B alone; ticker A's bars and quote stream are kept. The caller must already have
// put the new ticker in Symbol and left the old one in prevSymbol, since the old quote stream is
// dropped by that name.
void CChartView2::SetSpreadSymbol() {
    {
        // With this leg empty AppendSpreadBar returns 0, so no spread value is made from the old
        // ticker's close while the new one has sent no quote.
        std::scoped_lock g(barLock);
        legBars[1].clear();
    }
    UnsubscribeComposite(SpreadKey, BarMinutes);
    SubscribeSpread(Symbol, SymbolKind, Symbol2, Symbol2Kind, BarMinutes);
    UnsubscribeSeries(prevSymbol, prevSymbolKind, kChartPeriodLiveQuote);
    SubscribeSeries(Symbol, SymbolKind, kChartPeriodLiveQuote);
    RedrawChart();
}

// Returns true only when the unknown symbol is ticker A; false leaves the notice, for instance one
// about ticker B, to the caller.
bool CChartView2::OnSpreadSymbolUnknown(CChartSymbolCache& cache) {
    if (Symbol2.empty() || cache.Key() != Symbol2) return false;
    // Its quote stream is the only registration that names ticker A: one box.
    UnsubscribeSeries(Symbol2, Symbol2Kind, kChartPeriodLiveQuote);
    EnterWaitingState(SymbolKeyToDisplayText(Symbol2), false);
    return true;
}

// ---------------------------------------------------------------- the spread's data road

pf::LRESULT CChartView2::OnSpreadDataReady(pf::WPARAM period, CChartSymbolCache& cache) {
    PriceDenominator = 1;
    if (!pf::EqualsNoCase(cache.Key(), SpreadKey)) return 1;
    const ChartSeriesParams params{PeriodCode, BarMinutes, extendedHours};
    // When no bars come out, the composite stays subscribed and a later notice can try again; the
    // unsubscribe below is reached only after a successful build.
    if (BuildBarsFromCache(static_cast<int>(period), cache, PriceBars, params, &barLock) == 0) return 1;
    ApplyStoredCorrections();
    BroadcastSymbolOnce();
    // The history is loaded once; the legs' quote streams carry it on.
    UnsubscribeComposite(SpreadKey, BarMinutes);
    SymbolCache = &cache;
    return FinishHistoryLoad();
}

// The live path for basis 2. Bases 0 and 1 go through OnSpreadQuoteUpdate and basis 3 through
// OnSpreadVwapUpdate. The leg named by the cache is brought up to date first, then the last spread
// bar is worked out from both legs.
pf::LRESULT CChartView2::OnSpreadBarUpdate(CChartSymbolCache& cache) {
    if (SpreadBasis != 2) return 1;
    const ChartSeriesParams params{PeriodCode, BarMinutes, extendedHours};
    // The order must match legBars: index 0 is ticker A, index 1 ticker B.
    const std::string* legKeys[2] = {&Symbol2, &Symbol};
    bool reached = false;
    for (size_t i = 0; i < 2; ++i) {
        if (legKeys[i]->empty() || !pf::EqualsNoCase(cache.Key(), *legKeys[i])) continue;
        // Only a negative result stops here; on 0 the spread is still worked out again, whereas
        // the quote builder in the next two methods stops on 0 as well. The loop has no break, so
        // when both legs name the same symbol one notice updates both.
        if (AppendLatestBar(cache, legBars[i], kChartPeriodLiveQuote, params, &barLock) < 0) return 1;
        reached = true;
    }
    // The leg's bars are kept up even while IsValid is 0; only the spread's own bar waits.
    if (!reached || IsValid == 0 || AppendSpreadBar() == 0) return 1;
    LiveTail(GetBars().size());
    return 1;
}

// Returns 0 when the chart or its basis is not served here. Past that test the answer is 1, even
// if no leg matched or nothing changed.
pf::LRESULT CChartView2::OnSpreadQuoteUpdate(CChartSymbolCache& cache) {
    if (!IsSpreadChart() || (SpreadBasis != 0 && SpreadBasis != 1)) return 0;
    const ChartSeriesParams params{PeriodCode, BarMinutes, extendedHours};
    const std::string* legKeys[2] = {&Symbol2, &Symbol};
    bool reached = false;
    for (size_t i = 0; i < 2; ++i) {
        if (legKeys[i]->empty() || !pf::EqualsNoCase(cache.Key(), *legKeys[i])) continue;
        if (AppendQuoteBar(cache, legBars[i], SpreadBasis, params, &barLock) <= 0) return 1;
        reached = true;
    }
    if (!reached || IsValid == 0 || AppendSpreadBar() == 0) return 1;
    LiveTail(GetBars().size());
    return 1;
}

pf::LRESULT CChartView2::OnSpreadVwapUpdate(CChartSymbolCache& cache) {
    if (SpreadBasis != 3) return 0;
    const ChartSeriesParams params{PeriodCode, BarMinutes, extendedHours};
    if (!Symbol2.empty()) {
        const std::string* legKeys[2] = {&Symbol2, &Symbol};
        bool reached = false;
        for (size_t i = 0; i < 2; ++i) {
            if (!pf::EqualsNoCase(cache.Key(), *legKeys[i])) continue;
            if (AppendQuoteBar(cache, legBars[i], 3, params, &barLock) <= 0) return 1;
            reached = true;
        }
        if (!reached) return 0;
        if (IsValid == 0 || AppendSpreadBar() == 0) return 1;
    } else {
        // Without a ticker A there is no difference to work out: ticker B's VWAP bars go straight
        // into PriceBars, and neither the legs nor the multipliers are used.
        if (!pf::EqualsNoCase(cache.Key(), Symbol) || IsValid == 0) return 0;
        if (AppendQuoteBar(cache, PriceBars, 3, params, &barLock) <= 0) return 1;
    }
    // The VWAP follows the quotes as they are: no fixed-range clamp here.
    const int keepAuto = autoPriceRange;
    autoPriceRange = 1;
    LiveTail(GetBars().size());
    // The earlier value is put back, so only this one LiveTail call runs with the automatic range.
    autoPriceRange = keepAuto;
    return 1;
}

int CChartView2::AppendSpreadBar() {
    // Held over the whole step, because both legs and the spread bars are read and changed
    // together. LiveTail is called by the update methods after it is released.
    std::scoped_lock g(barLock);
    return AppendSpreadBar(legBars[0], legBars[1], PriceBars, Multiplier2, Multiplier1, PeriodCode, BarMinutes);
}

// Works on its arguments alone. With A closing at 52 times 2 and B at 100 times 1, the value is
// 104 - 100 = 4. Returns 1 whenever a value was written, even an unchanged one.
int CChartView2::AppendSpreadBar(const std::vector<CChartSingleQuote>& legA, const std::vector<CChartSingleQuote>& legB,
                                 std::vector<CChartSingleQuote>& spread, double multiplierA, double multiplierB,
                                 int periodCode, int barMinutes) {
    // The spread needs a bar from the history first, because its last bar decides whether the new
    // value extends that bar or starts another. With any list empty nothing is changed.
    if (legA.empty() || legB.empty() || spread.empty()) return 0;
    const CChartSingleQuote& a = legA.back();
    const CChartSingleQuote& b = legB.back();
    // A reference into the vector, which push_back may invalidate, so the branch that appends
    // returns without touching it again.
    CChartSingleQuote& s = spread.back();
    // The later leg's time, unless the spread's last bar is later still.
    const CChartSingleQuote& later = Earlier(a, b, periodCode) ? b : a;
    // Keeps time from running backwards. With legs at 10:31 and 10:29 and a last bar at 10:30, the
    // new bar takes 10:31; if the last bar were at 10:35, it would take 10:35 and so fall in that
    // bar's own bucket.
    CChartSingleQuote bar(Earlier(later, s, periodCode) ? s : later);
    const double v = multiplierA * a.GetClose() - multiplierB * b.GetClose();
    bar.SetOpen(v);
    bar.SetClose(v);
    if (IsIntradayPeriod(periodCode)) {
        // Buckets are floored as the bar builders' are: a quote before 06:00 never joins the
        // 06:00 bar.
        const int bucket = ChartBarBucket(bar.GetHour() * 60 + bar.GetMinute(), barMinutes);
        const int lastBucket = ChartBarBucket(s.GetHour() * 60 + s.GetMinute(), barMinutes);
        // With five-minute bars, 10:31 and 10:34 share a bucket and 10:35 opens a new bar.
        if (bucket != lastBucket || !SameDate(bar, s)) {
            // The bar began as a copy of a leg's bar or of the last spread bar, so high, low and
            // volume have to be replaced or those old figures would show in the new bar.
            bar.SetHigh(v);
            bar.SetLow(v);
            bar.SetVolume(0);
            bar.ComputeChange();
            spread.push_back(bar);
            return 1;
        }
    }
    // Reached by an intraday value in the last bar's bucket, and by every value of the other
    // periods. Time and open stay as they are: for a bar with high 5 and low 3, a value of 4 moves
    // only the close, while 6 also lifts the high.
    s.SetClose(v);
    if (v > s.GetHigh()) s.SetHigh(v);
    if (v < s.GetLow()) s.SetLow(v);
    s.ComputeChange();
    return 1;
}

// ---------------------------------------------------------------- the Parameter sheet's groups

void CChartView2::ApplyCompareSettings(bool on, const std::string& key, int kind, double multiplier,
                                       pf::COLORREF colour) {
    if (IsSpreadChart()) return;
    std::string oldKey;
    double oldMultiplier = 0;
    // The old values are copied out under the lock, so the decisions below, and the calls to
    // RemoveOverlay and AddOverlay, run without holding it.
    bool had = false;
    {
        std::scoped_lock g(PaneLock);
        if (Panes.empty()) return;
        if (CChartPane* o = Panes[0]->FindOverlay(kCompareOverlayKind)) {
            had = true;
            oldKey = o->Para.GetName();
            oldMultiplier = o->Para.GetDoubleParam(0);
        }
    }
    if (!had && !on) return;
    // Writes the view's defaults and the document's together, so the two agree on the colour.
    auto storeDefaultColour = [&] {
        OverlayDefaults[kCompareOverlayKind].colors[0] = colour;
        if (CChartViewDoc* doc = GetChartDoc()) doc->settings.studyDefaults[kCompareOverlayKind].colour[0] = colour;
    };
    // An unchanged symbol and multiplier take this short way, which leaves the overlay's series
    // and bars in place instead of loading them again.
    if (had && on && key == oldKey && multiplier == oldMultiplier) {
        // Only the colour: in the overlay, its price-pane record and the settings' copy.
        {
            std::scoped_lock g(PaneLock);
            if (CChartPane* o = Panes[0]->FindOverlay(kCompareOverlayKind)) o->Para.SetColor(0, colour);
            for (const auto* list : {&Panes[0]->Para.GetOverlays(), &MainStudy.GetOverlays()})
                for (const auto& r : *list)
                    if (r && r->GetKind() == kCompareOverlayKind) r->SetColor(0, colour);
        }
        storeDefaultColour();
        SaveStudiesToDocument();
        if (IsValid != 0) RedrawChart();
        return;
    }
    // RemoveOverlay releases the old series and its bars.
    if (had) RemoveOverlay(kCompareOverlayKind);
    // Switched on with no symbol counts as switched off: an existing overlay has just been removed
    // and none is added.
    if (!on || key.empty()) return;
    CChartPara record(kCompareOverlayKind);
    record.SetName(key);
    record.SetCompareFlag(kind);
    record.SetFlag(kind);
    record.SetDoubleParam(0, multiplier);
    record.SetColor(0, colour);
    AddOverlay(record);
    {
        // The pane copies the record's values but not its flags word, which other readers of
        // the overlay take as the instrument kind.
        std::scoped_lock g(PaneLock);
        if (CChartPane* o = Panes[0]->FindOverlay(kCompareOverlayKind)) o->Para.SetFlag(kind);
    }
    storeDefaultColour();
    // Asks for bars of the chart's own period, unlike the spread legs, which take the live quote
    // stream.
    SubscribeSeries(key, kind, PeriodCode);
}

void CChartView2::ApplySpreadSettings(const std::string& keyA, int kindA, const std::string& keyB, int kindB,
                                      double multiplierA, double multiplierB, int priceType, bool priceScaleChanged) {
    if (!IsSpreadChart()) return;
    // Ticker A is compared with the second symbol and multiplier, ticker B with the first. A
    // changed price scale forces the reload even when all of these match.
    const bool same = multiplierA == Multiplier2 && multiplierB == Multiplier1 && priceType == SpreadBasis &&
                      keyA == Symbol2 && kindA == Symbol2Kind && keyB == Symbol && kindB == SymbolKind;
    if (same && !priceScaleChanged) return;
    // Both old streams must be dropped before the symbols are overwritten, or their names would be
    // lost and the streams would stay subscribed.
    UnsubscribeSeries(Symbol, SymbolKind, kChartPeriodLiveQuote);
    UnsubscribeSeries(Symbol2, Symbol2Kind, kChartPeriodLiveQuote);
    Symbol2 = keyA;
    Symbol2Kind = kindA;
    Symbol = keyB;
    SymbolKind = kindB;
    // SetSpreadSymbol drops the quote stream named here, so it has to follow the ticker now in
    // use.
    prevSymbol = Symbol;
    prevSymbolKind = SymbolKind;
    Multiplier2 = multiplierA;
    Multiplier1 = multiplierB;
    // The live update methods serve bases 0 to 3 only, so a value outside that range would leave
    // the chart without live bars; 5, for example, becomes 3.
    SpreadBasis = std::clamp(priceType, 0, 3);
    if (CChartViewDoc* doc = GetChartDoc()) {
        doc->symbol = Symbol;
        doc->symbolKind = SymbolKind;
        doc->symbol2 = Symbol2;
        doc->symbol2Kind = Symbol2Kind;
        doc->settings.spreadPriceType = SpreadBasis;
        doc->settings.spreadMultiplier1 = Multiplier1;
        doc->settings.spreadMultiplier2 = Multiplier2;
        WriteWindowDocument(*doc);
    }
    // The reload drops the old composite, asks for the new key's and subscribes the new legs.
    ReloadData();
    UpdateTitle();
}

void CChartView2::ApplyMainPageChartSettings(const CChartParaPageMain& page, bool priceScaleChanged) {
    if (IsSpreadChart()) {
        // A hidden group's fields are not applied, so the chart keeps its present tickers and
        // multipliers.
        if (page.m_spreadHidden != 0) return;
        // The page's first multiplier is its "A" field.
        ApplySpreadSettings(page.m_tickerAKey, page.m_tickerAKind, page.m_tickerBKey, page.m_tickerBKind,
                            page.m_multiplier1, page.m_multiplier2, page.m_spreadBasis, priceScaleChanged);
        return;
    }
    // Without this test, a hidden group whose switch reads 0 would remove a comparison overlay
    // that is on the chart.
    if (page.m_compareHidden != 0) return;
    ApplyCompareSettings(page.m_compareOn != 0, page.m_compareKey, page.m_compareKind, page.m_compareMultiplier,
                         page.m_compareColor);
}
