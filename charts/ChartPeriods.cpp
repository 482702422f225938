/*
 * Turns a chart window's period and bar-length choices into ordered subscription requests, and the
 * series a symbol cache then holds into the window's bars, title text and corrected prices. A
 * choice first rewrites the caller's state and yields requests. When a series arrives, a full
 * build fills the bar vector, and live updates then rebuild or extend its tail. That order
 * matters, because the live path normally refuses an empty vector. Builder and updater must agree
 * on which source bars share a chart bar, which the updater decides with a period key. No state is
 * kept here between calls: bars, corrections and their lock belong to the caller.
 */
#include "charts/ChartPeriods.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <optional>
#include <utility>

#include "chartdata/ChartSymbolCache.h"
#include "charts/ChartBarBuilders.h"
#include "charts/ChartIniSettings.h"
#include "charts/ChartPane.h"
#include "charts/ChartSymbols.h"

namespace {

using Bars = std::vector<CChartSingleQuote>;

// Locks a lock that may be absent.
class OptionalLock {
public:
    // A null lock makes the whole object a no-op, so callers without a shared bar vector can run
    // the same code path.
    explicit OptionalLock(pf::CriticalSection* lock) : lock_(lock) {
        if (lock_ != nullptr) lock_->lock();
    }
    // Locks are released in reverse order of construction, on early returns as well.
    ~OptionalLock() {
        if (lock_ != nullptr) lock_->unlock();
    }
    // A copy would unlock the same lock a second time when it is destroyed.
    OptionalLock(const OptionalLock&) = delete;
    OptionalLock& operator=(const OptionalLock&) = delete;

private:
    pf::CriticalSection* lock_;
};

// Runs snprintf twice: once to measure, once to write. Arguments go through C varargs, so a
// std::string must be passed as c_str(). Empty output and a formatting error both give an empty
// string.
std::string Format(const char* fmt, auto... args) {
    const int n = std::snprintf(nullptr, 0, fmt, args...);
    if (n <= 0) return {};
    // The extra character is room for the terminating zero that snprintf writes; the final resize
    // cuts it off again.
    std::string out(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(out.data(), out.size(), fmt, args...);
    out.resize(static_cast<size_t>(n));
    return out;
}

// Leading decimal number of a text (0 when none), as the combo texts carry them.
int LeadingNumber(std::string_view text) {
    int value = 0;
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Stops before value * 10 + 9 could overflow an int. A number that is too long is cut, not
        // saturated: eleven nines give 999999999, because nine digits already exceed the limit of
        // 214748363.
        if (value > (std::numeric_limits<int>::max() - 9) / 10) break;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// Leaves minutes at 0, since requests are compared field by field and a series request is
// identified by its period.
ChartRequest Series(ChartRequest::Op op, const std::string& key, int kind, int period) {
    ChartRequest r;
    r.op = op;
    r.key = key;
    r.kind = kind;
    r.period = period;
    return r;
}

// The counterpart of Series for spread calls: the bar length travels in minutes and period stays
// 0.
ChartRequest Spread(ChartRequest::Op op, const std::string& key, int kind, int minutes) {
    ChartRequest r;
    r.op = op;
    r.key = key;
    r.kind = kind;
    r.minutes = minutes;
    return r;
}

// Drops the old VWAP subscription before making the new one, so the pair leaves no second
// registration behind. Without the overlay nothing is added.
void AddVwapResubscribe(const ChartPeriodState& s, std::vector<ChartRequest>& out) {
    if (!s.hasVwapOverlay) return;
    out.push_back(Series(ChartRequest::UnsubscribeVwap, s.symbol, s.symbolKind, 0));
    out.push_back(Series(ChartRequest::SubscribeVwap, s.symbol, s.symbolKind, 0));
}

// ---- periods of bars -----------------------------------------------------------------------

int64_t DateKey(const CChartSingleQuote& b) {
    // Packs the date so that integer order is date order: 5 March 2024 becomes 20240305.
    return int64_t{b.GetYear()} * 10000 + int64_t{b.GetMonth()} * 100 + b.GetDay();
}

// Orders bars by the view's period: two bars with the same key belong to one chart bar.
using PeriodKey = std::pair<int64_t, int64_t>;

// Pairs compare first part first, so a later year or date outranks any week, month or bucket
// number. With the year in front, a week that spans New Year falls into two keys and therefore two
// chart bars.
PeriodKey KeyOf(const CChartSingleQuote& b, const ChartSeriesParams& p) {
    switch (p.periodCode) {
        case kChartPeriodWeekly: return {b.GetYear(), WeekOfYear(b.GetYear(), b.GetMonth(), b.GetDay())};
        case kChartPeriodMonthly: return {b.GetYear(), b.GetMonth()};
        case kChartPeriodQuarterly: return {b.GetYear(), QuarterOfMonth(b.GetMonth())};
        default: break;
    }
    // Daily and the remaining calendar codes get one key per date. Other codes add the bucket of
    // the minute of the day, so an intraday chart bar never reaches across midnight.
    if (IsCalendarPeriod(p.periodCode)) return {DateKey(b), 0};
    return {DateKey(b), ChartBarBucket(b.GetHour() * 60 + b.GetMinute(), p.barMinutes)};
}

void SetDateLabel(CChartSingleQuote& bar) {
    char label[32];
    std::snprintf(label, sizeof label, "%4d%02d%02d", bar.GetYear(), bar.GetMonth(), bar.GetDay());
    bar.SetTimeText(label);
}

// Tests to the second, with both ends inside. With a close of 960 (16:00), a bar at 16:00:00
// passes and one at 16:00:01 is outside.
bool OutsideSession(const CChartSingleQuote& b, const ChartSessionMinutes& s) {
    const int64_t t = int64_t{b.GetHour()} * 3600 + int64_t{b.GetMinute()} * 60 + b.GetSecond();
    return t < int64_t{s.open} * 60 || t > int64_t{s.close} * 60;
}

// Tests whole minutes, so the entire closing minute counts as inside: with a close of 960,
// 16:00:59 still passes.
bool OutsideSessionMinutes(const CChartSingleQuote& b, const ChartSessionMinutes& s) {
    const int m = b.GetHour() * 60 + b.GetMinute();
    return m < s.open || m > s.close;
}

// Picks which of the cache's bar vectors feeds a live update. Weekly, monthly and quarterly codes
// read the daily series, as their bars are merged from days. The composite code has no live source
// here.
std::optional<ChartClass> LiveSourceClass(int c) {
    if (c >= 1 && c <= 5) return kChartClassMinute;
    if (c == kChartPeriodThirty) return kChartClassThirty;
    if (c >= kChartPeriodDaily && c <= kChartPeriodQuarterly) return kChartClassDaily;
    if (c == kChartPeriodLiveQuote) return kChartClassLive;
    return std::nullopt;
}

// The whole part is cut towards zero, not rounded; otherwise 101.75 would show 102 in front of its
// fraction.
std::string PriceWithFraction(const char* label, double v, int denominator) {
    return Format("%s%.0f %s", label, std::trunc(v), FormatPriceFraction(v, denominator).c_str());
}

}  // namespace

// ---- combos --------------------------------------------------------------------------------

std::string PeriodComboText(int periodCode) {
    // PeriodFromComboText reads these texts back, so a change of wording must be made in both
    // functions.
    if (IsIntradayPeriod(periodCode)) return Format("%d IntraDay", periodCode);
    switch (periodCode) {
        case kChartPeriodDaily: return "Daily";
        case kChartPeriodWeekly: return "Weekly";
        case kChartPeriodMonthly: return "Monthly";
        case kChartPeriodQuarterly: return "Quarterly";
        default: return {};
    }
}

std::vector<std::string> PeriodComboEntries(bool spreadChart) {
    std::vector<std::string> out;
    for (int code = 1; code <= 5; ++code) out.push_back(PeriodComboText(code));
    // A spread chart stops after the five short intraday entries; the thirty-minute and calendar
    // codes are not offered to it.
    if (spreadChart) return out;
    for (int code : {30, 61, 62, 63, 64}) out.push_back(PeriodComboText(code));
    return out;
}

int PeriodFromComboText(std::string_view text) {
    // The search includes the leading blank, so only the number is handed on: "30 IntraDay" gives
    // 30. A text with no digits there gives 0.
    const size_t intra = text.find(" Intra");
    if (intra != std::string_view::npos) return LeadingNumber(text.substr(0, intra));
    if (text == "Daily") return kChartPeriodDaily;
    if (text == "Weekly") return kChartPeriodWeekly;
    if (text == "Monthly") return kChartPeriodMonthly;
    return kChartPeriodQuarterly;
}

// The singular and plural forms both contain " Min", which is what MinutesFromComboText searches
// for.
std::string MinutesComboText(int minutes) { return Format(minutes == 1 ? "%d Min" : "%d Mins", minutes); }

int MinutesFromComboText(std::string_view text) {
    const size_t min = text.find(" Min");
    if (min == std::string_view::npos) return -1;
    return LeadingNumber(text.substr(0, min));
}

std::vector<std::string> MinutesComboEntries(bool thirtyMinuteData) {
    std::vector<std::string> out;
    if (thirtyMinuteData) {
        for (int m : {30, 60, 90, 120}) out.push_back(MinutesComboText(m));
        return out;
    }
    for (int m : g_MinuteList) out.push_back(MinutesComboText(m));
    out.emplace_back("Custom");
    return out;
}

// For a code outside both groups the result keeps its defaults, with known false. A calendar
// period leaves the minutes entries and selection alone and only disables that combo.
ChartPeriodToolbar ShowPeriodInToolbar(int barMinutes, int periodCode) {
    ChartPeriodToolbar t;
    if (IsIntradayPeriod(periodCode)) {
        t.known = true;
        t.refillMinutes = true;
        t.minuteEntries = MinutesComboEntries(periodCode == kChartPeriodThirty);
        t.periodSelection = PeriodComboText(periodCode);
        t.minutesSelection = MinutesComboText(barMinutes);
        t.minutesEnabled = true;
    } else if (periodCode >= kChartPeriodDaily && periodCode <= kChartPeriodQuarterly) {
        t.known = true;
        t.periodSelection = PeriodComboText(periodCode);
        t.minutesEnabled = false;
    }
    return t;
}

// ---- requests ------------------------------------------------------------------------------

ChartPeriodChange OnPeriodSelected(ChartPeriodState& s, int p) {
    ChartPeriodChange c;
    c.changed = true;
    c.minutesEnabled = p <= 60;
    // Entries and bar length are reset only when crossing into the group. Going from 5 to 3 keeps
    // a 15-minute length, while going from 61 to 5 sets it to 1, as a length from the other group
    // may not be among the new entries.
    if (p <= 5 && s.periodCode > 5) {
        c.refillMinutes = true;
        c.minuteEntries = MinutesComboEntries(false);
        s.barMinutes = 1;
    } else if (p == kChartPeriodThirty && s.periodCode != kChartPeriodThirty) {
        c.refillMinutes = true;
        c.minuteEntries = MinutesComboEntries(true);
        s.barMinutes = 30;
    }
    c.clearBars = true;
    c.dataUnloaded = true;
    c.resetPfBox = s.chartStyle == 4;
    // Saved before the overwrite, because the unsubscribes below must name the period that was
    // registered.
    const int old = s.periodCode;
    s.periodCode = p;
    auto& out = c.requests;
    // A spread chart is fed by its composite series, so the composite is replaced and the overlay
    // and single-symbol requests below are skipped.
    if (s.chartKind == 3) {
        out.push_back(Spread(ChartRequest::UnsubscribeComposite, s.spreadKey, kChartPeriodComposite, s.barMinutes));
        out.push_back(Spread(ChartRequest::SubscribeSpread, s.symbol, s.symbolKind, s.barMinutes));
        return c;
    }
    AddVwapResubscribe(s, out);
    if (s.hasCompareOverlay) {
        c.clearCompareBars = true;
        out.push_back(Series(ChartRequest::UnsubscribeSeries, s.compareSymbol, s.compareKind, old));
        out.push_back(Series(ChartRequest::SubscribeSeries, s.compareSymbol, s.compareKind, p));
    }
    // Going from 61 to 5 yields a subscribe with period 5, then an unsubscribe with period 61. The
    // view must carry them out in list order.
    out.push_back(Series(ChartRequest::SubscribeSeries, s.symbol, s.symbolKind, p));
    out.push_back(Series(ChartRequest::UnsubscribeSeries, s.symbol, s.symbolKind, old));
    return c;
}

ChartPeriodChange OnBarMinutesSelected(ChartPeriodState& s, int m) {
    ChartPeriodChange c;
    // "Custom" (-1) is the dialog's business; a length below 1 would divide by it.
    if (m < 1 || m == s.barMinutes) return c;
    c.changed = true;
    c.dataUnloaded = true;
    c.updateTitle = true;
    // The composite is registered under its bar length, so it has to be released with the old one.
    const int old = s.barMinutes;
    s.barMinutes = m;
    auto& out = c.requests;
    if (s.chartKind == 3) {
        out.push_back(Spread(ChartRequest::UnsubscribeComposite, s.spreadKey, kChartPeriodComposite, old));
        out.push_back(Spread(ChartRequest::SubscribeSpread, s.symbol, s.symbolKind, m));
        return c;
    }
    AddVwapResubscribe(s, out);
    // The overlay's bars were built with the old length, so they are dropped and its series is
    // requested again under the unchanged period.
    if (s.hasCompareOverlay) {
        c.clearCompareBars = true;
        out.push_back(Series(ChartRequest::UnsubscribeSeries, s.compareSymbol, s.compareKind, s.periodCode));
        out.push_back(Series(ChartRequest::SubscribeSeries, s.compareSymbol, s.compareKind, s.periodCode));
    }
    // Subscribing again re-delivers the cached series; the unsubscribe drops that extra
    // registration, so the window stays subscribed once.
    out.push_back(Series(ChartRequest::SubscribeSeries, s.symbol, s.symbolKind, s.periodCode));
    out.push_back(Series(ChartRequest::UnsubscribeSeries, s.symbol, s.symbolKind, s.periodCode));
    return c;
}

// Takes the state as const: period and bar length stay as they are, so each unsubscribe and
// subscribe names the same registration.
ChartPeriodChange ReloadData(const ChartPeriodState& s) {
    ChartPeriodChange c;
    c.changed = true;
    c.clearBars = true;
    c.dataUnloaded = true;
    auto& out = c.requests;
    // Besides the composite, the two legs have live quote series of their own, which must be
    // emptied and requested again too.
    if (s.chartKind == 3) {
        c.clearLegBars = true;
        out.push_back(Spread(ChartRequest::UnsubscribeComposite, s.spreadKey, kChartPeriodComposite, s.barMinutes));
        out.push_back(Spread(ChartRequest::SubscribeSpread, s.symbol, s.symbolKind, s.barMinutes));
        // Each reload subscribing the legs again would leave one more registration behind
        // every time; an unsubscribe of a window not registered does nothing, so this keeps
        // exactly one whatever came before.
        out.push_back(Series(ChartRequest::UnsubscribeSeries, s.symbol2, s.symbol2Kind, kChartPeriodLiveQuote));
        out.push_back(Series(ChartRequest::UnsubscribeSeries, s.symbol, s.symbolKind, kChartPeriodLiveQuote));
        out.push_back(Series(ChartRequest::SubscribeSeries, s.symbol2, s.symbol2Kind, kChartPeriodLiveQuote));
        out.push_back(Series(ChartRequest::SubscribeSeries, s.symbol, s.symbolKind, kChartPeriodLiveQuote));
        return c;
    }
    out.push_back(Series(ChartRequest::SubscribeSeries, s.symbol, s.symbolKind, s.periodCode));
    out.push_back(Series(ChartRequest::UnsubscribeSeries, s.symbol, s.symbolKind, s.periodCode));
    AddVwapResubscribe(s, out);
    if (s.hasCompareOverlay) {
        c.clearCompareBars = true;
        out.push_back(Series(ChartRequest::UnsubscribeSeries, s.compareSymbol, s.compareKind, s.periodCode));
        out.push_back(Series(ChartRequest::SubscribeSeries, s.compareSymbol, s.compareKind, s.periodCode));
    }
    return c;
}

// ---- bar series ----------------------------------------------------------------------------

int BuildBarsFromCache(int c, CChartSymbolCache& cache, Bars& dest, const ChartSeriesParams& p,
                       pf::CriticalSection* barLock) {
    // The code that arrived and the code on display may differ within a group. A daily series (61)
    // serves a weekly view (62), and a composite series is accepted for any view. A thirty-minute
    // series serves only a thirty-minute view.
    const int view = p.periodCode;
    const bool accepted = (c <= 5 && view <= 5) || (c == kChartPeriodThirty && view == kChartPeriodThirty) ||
                          (IsCalendarPeriod(c) && IsCalendarPeriod(view)) || c == kChartPeriodComposite;
    if (!accepted) return 0;
    // Taken after the mismatch test, so a series meant for another period leaves dest untouched.
    // From here on dest is emptied first, and a return of 0 means the chart has no bars.
    OptionalLock bars(barLock);
    dest.clear();
    const bool daily = c >= kChartPeriodDaily && c <= kChartPeriodQuarterly;
    const bool minute = c <= 5 || c == kChartPeriodThirty || c == kChartPeriodComposite;
    if (!daily && !minute) return 1;
    const ChartClass cls = cache.ClassOf(c);
    if (cls == kChartClassNone) return 0;
    {
        // The source vector is read in place, so the period lock must cover the whole build. The
        // inner scope releases it as soon as the bars are made.
        OptionalLock period(cache.GetPeriodLock(c));
        const Bars& source = cache.Bars(cls);
        if (source.empty()) return 0;
        if (daily)
            BuildDailyBars(source, dest, nullptr, view);
        else
            BuildIntradayBars(source, dest, nullptr, p.barMinutes, view, cache.Key(), p.extendedHours);
    }
    return dest.empty() ? 0 : 1;
}

int AppendLatestBar(const Bars& source, Bars& dest, int c, const ChartSeriesParams& p, std::string_view symbolKey) {
    if (source.empty() || dest.empty()) return -1;
    // Daily bars carry no time of day worth testing: the session test is for intraday sources.
    const bool intradaySource = !IsCalendarPeriod(c);
    // The filter applies only while extended hours are off.
    const bool filterHours = p.extendedHours == 0 && intradaySource;
    const ChartSessionMinutes session = ChartSessionOf(symbolKey);
    // An out-of-hours newest bar ends the call before dest is touched.
    if (filterHours && OutsideSession(source.back(), session)) return -1;

    // Both sides are keyed with the view's settings, not the source's, so a daily source bar is
    // compared with a monthly chart bar by its month.
    const PeriodKey last = KeyOf(dest.back(), p);
    if (KeyOf(source.back(), p) < last) return -1;  // older than the chart's last bar

    // Rebuild every chart bar from the last one on out of the source bars of its period. A
    // revised source bar then replaces its share instead of being merged in a second time,
    // and source bars that came in between notifications are not lost.
    size_t first = source.size();
    while (first > 0 && !(KeyOf(source[first - 1], p) < last)) --first;
    // Example for a monthly view whose last bar is March, with daily source bars up to 2 April:
    // the walk back stops at the first March day. March is rebuilt and replaces the last bar,
    // April is appended, and the result is 1.
    Bars built;
    PeriodKey current{};
    for (size_t i = first; i < source.size(); ++i) {
        const CChartSingleQuote& bar = source[i];
        // Older bars of the period are tested one by one, since the newest one passing says
        // nothing about them. A newest bar that passed the test to the second passes this one too.
        if (filterHours && OutsideSessionMinutes(bar, session)) continue;
        const PeriodKey k = KeyOf(bar, p);
        // Merging only with the previous bar is enough because the source is expected in time
        // order; an out-of-order bar would open a second chart bar for the same period.
        if (!built.empty() && k == current) {
            MergeBarInto(built.back(), bar);
            continue;
        }
        built.push_back(bar);
        current = k;
    }
    if (built.empty()) return -1;
    int result = 0;
    for (size_t i = 0; i < built.size(); ++i) {
        CChartSingleQuote& bar = built[i];
        // Done after merging, so the label shows the date the finished bar carries. Intraday bars
        // keep their source's time text.
        if (IsCalendarPeriod(p.periodCode)) SetDateLabel(bar);
        bar.ComputeChange();
        // Only the first rebuilt bar can match the chart's last one. If the source has no bar left
        // in that period, the last bar stays as it is and everything rebuilt is appended.
        if (i == 0 && KeyOf(bar, p) == last) {
            dest.back() = bar;
        } else {
            dest.push_back(bar);
            result = 1;
        }
    }
    return result;
}

int AppendLatestBar(CChartSymbolCache& cache, Bars& dest, int c, const ChartSeriesParams& p,
                    pf::CriticalSection* barLock) {
    pf::CriticalSection* periodLock = cache.GetPeriodLock(c);
    const std::optional<ChartClass> cls = LiveSourceClass(c);
    if (!cls) return periodLock != nullptr ? 0 : -1;
    // Both locks are held until the return, since the overload below reads the source and writes
    // dest in the same pass.
    OptionalLock period(periodLock);
    OptionalLock bars(barLock);
    // The overload returns -1 on an empty dest, so a live quote series would never start without
    // this blank bar.
    if (c == kChartPeriodLiveQuote && dest.empty()) dest.emplace_back();
    return AppendLatestBar(cache.Bars(*cls), dest, c, p, cache.Key());
}

int AppendQuoteBar(double price, const pf::LocalDateTime& now, Bars& dest, const ChartSeriesParams& p) {
    // No quote yet (or a broken one): a bar at 0 would drag the line to the axis.
    if (!std::isfinite(price) || price == 0.0) return 0;
    CChartSingleQuote bar(price);
    bar.SetDate(now.year, now.month, now.day);
    bar.SetTime(now.hour, now.minute, now.second);
    // The text has the form "20240305 09:07"; the seconds are kept only in the bar's time.
    bar.SetTimeText(Format("%d%02d%02d %02d:%02d", now.year, now.month, now.day, now.hour, now.minute));
    // MergeBar decides from the period and bar length whether the quote still belongs to the last
    // bar. A result of 1 means it was absorbed; anything else starts a new bar.
    if (!dest.empty() && dest.back().MergeBar(bar, p.periodCode, p.barMinutes) == 1) return 1;
    bar.ComputeChange();
    dest.push_back(bar);
    return 1;
}

int AppendQuoteBar(CChartSymbolCache& cache, Bars& dest, int priceType, const ChartSeriesParams& p,
                   pf::CriticalSection* barLock) {
    double price = 0;
    // Price type 2 is refused like an unknown one: the last trade is not taken from these quote
    // fields.
    switch (priceType) {
        case 0: price = cache.ask.load(); break;
        case 1: price = cache.bid.load(); break;
        case 3: price = cache.wValue.load(); break;
        default: return -1;
    }
    const std::string_view key = cache.Key();
    // The first two characters of the key select the market whose clock stamps the bar. Price and
    // time are both read before the bar lock is taken, so it is held only for the merge.
    const pf::LocalDateTime now = ChartMarketNow(key.substr(0, std::min<size_t>(2, key.size())));
    OptionalLock bars(barLock);
    return AppendQuoteBar(price, now, dest, p);
}

// Expects lo not above hi, otherwise the lower cut would undo the upper one. For a range of 10 to
// 20, a bar with open 18, high 25, low 15 and close 22 becomes 18, 20, 15, 20.
void ClampToFixedRange(Bars& bars, bool lastOnly, double hi, double lo, pf::CriticalSection* barLock) {
    OptionalLock lock(barLock);
    // Counts down from size() to 1 and indexes with i - 1, so an empty vector is skipped and the
    // unsigned index never wraps.
    for (size_t i = bars.size(); i > 0; --i) {
        CChartSingleQuote& b = bars[i - 1];
        // Open and close are tested only when the high is cut, relying on them lying between low
        // and high.
        if (b.GetHigh() > hi) {
            b.SetHigh(hi);
            if (b.GetOpen() > hi) b.SetOpen(hi);
            if (b.GetClose() > hi) b.SetClose(hi);
        }
        // Matters for a bar wholly above the range: its low has to come down as well, which leaves
        // a flat bar at hi. The next test does the same at lo for a bar wholly below.
        if (b.GetLow() > hi) b.SetLow(hi);
        if (b.GetHigh() < lo) b.SetHigh(lo);
        if (b.GetLow() < lo) {
            b.SetLow(lo);
            if (b.GetOpen() < lo) b.SetOpen(lo);
            if (b.GetClose() < lo) b.SetClose(lo);
        }
        // Open or close may have moved: the change shown must be the drawn bar's.
        b.ComputeChange();
        if (lastOnly) break;
    }
}

// ---- title ---------------------------------------------------------------------------------

std::string FormatChartTitle(const ChartTitleInfo& t) {
    // One blank first; a code outside the table leaves only the blank.
    const bool named = IsIntradayPeriod(t.periodCode) ||
                       (t.periodCode >= kChartPeriodDaily && t.periodCode <= kChartPeriodQuarterly);
    // The blank ends up after the dash in the formats below, as in "(symbol- period)".
    const std::string period = named ? " " + PeriodText(t.barMinutes, t.periodCode) : std::string(" ");
    const std::string symbolText = SymbolKeyToDisplayText(t.symbol);
    std::string title;
    // In the spread formula ticker A (symbol2 with multiplier 2) comes first and symbol is
    // subtracted. An unknown price type leaves just the caption, and VWAP without a ticker A is
    // titled as a single symbol.
    if (t.chartKind == 3) {
        const std::string a = SymbolKeyToDisplayText(t.symbol2);
        const char* name = nullptr;
        switch (t.spreadPriceType) {
            case 0: name = "Ask"; break;
            case 1: name = "Bid"; break;
            case 2: name = "Last"; break;
            case 3: name = "VWAP"; break;
            default: break;
        }
        if (name == nullptr)
            title = t.captionBase;
        else if (t.spreadPriceType == 3 && t.symbol2.empty())
            title = Format("%s -- %s-%s", t.captionBase.c_str(), symbolText.c_str(), period.c_str());
        else
            title = Format("%s -- (%s * %.2f - %s * %.2f %s Price)", t.captionBase.c_str(), a.c_str(),
                           t.spreadMultiplier2, symbolText.c_str(), t.spreadMultiplier1, name);
    } else if (!t.hasCache) {
        title = Format("%s -- (%s-%s)", t.captionBase.c_str(), symbolText.c_str(), period.c_str());
    } else if (t.pointFigure) {
        title = Format("%s -- %s(%s-%s) BoxSize:%.4f ReversalAmount:%d", t.captionBase.c_str(),
                       t.securityName.c_str(), symbolText.c_str(), period.c_str(), t.pfBoxSize, t.pfReversal);
    } else {
        title = Format("%s -- %s(%s-%s)", t.captionBase.c_str(), t.securityName.c_str(), symbolText.c_str(),
                       period.c_str());
    }
    // Prices are added only when the data is loaded and a last bar exists; otherwise the last
    // values are meaningless defaults.
    if (!t.dataLoaded || !t.hasLastBar) return title;
    // A denominator of 1 means decimal prices with four places; any other value switches to whole
    // number and fraction.
    const bool fraction = t.priceDenominator != 1;
    if (t.pointFigure) {
        if (!fraction) return title + Format("   Hi:%.4f  Lo:%.4f", t.lastHigh, t.lastLow);
        return title + PriceWithFraction("   Hi:", t.lastHigh, t.priceDenominator) +
               PriceWithFraction("   Lo:", t.lastLow, t.priceDenominator);
    }
    if (!fraction)
        return title + Format("   Hi:%.4f  Lo:%.4f  Op:%.4f  C:%.4f", t.lastHigh, t.lastLow, t.lastOpen, t.lastClose);
    return title + PriceWithFraction("   Hi:", t.lastHigh, t.priceDenominator) +
           PriceWithFraction("  Lo:", t.lastLow, t.priceDenominator) +
           PriceWithFraction("  Op:", t.lastOpen, t.priceDenominator) +
           PriceWithFraction("  La:", t.lastClose, t.priceDenominator);
}

// Uses the same order as the title's spread formula: ticker A with multiplier 2, then the symbol
// with multiplier 1.
std::string ErrorTickLabel(const ChartTitleInfo& t) {
    if (t.chartKind == 3)
        return Format("%s*%.2f - %s*%.2f", SymbolKeyToDisplayText(t.symbol2).c_str(), t.spreadMultiplier2,
                      SymbolKeyToDisplayText(t.symbol).c_str(), t.spreadMultiplier1);
    return SymbolKeyToDisplayText(t.symbol);
}

// ---- corrections ---------------------------------------------------------------------------

std::string ChartSeriesKey(std::string_view symbolKey, int periodCode, int barMinutes) {
    // The copy supplies the terminating zero that %s needs, which a string_view does not
    // guarantee.
    const std::string key(symbolKey);
    // Codes 1 to 5 share one key, so a correction made under period 3 also applies under period 5
    // at the same length: code 3 with 15 minutes ends in "_5_15", weekly in "_62_0".
    if (periodCode <= 5) return Format("%s_5_%d", key.c_str(), barMinutes);
    if (periodCode == kChartPeriodThirty) return Format("%s_30_%d", key.c_str(), barMinutes);
    return Format("%s_%d_0", key.c_str(), periodCode);
}

namespace {
// Compares down to the second, so a correction fits only a bar carrying exactly the same stamp.
bool SameStamp(const CChartSingleQuote& a, const CChartSingleQuote& b) {
    return a.GetYear() == b.GetYear() && a.GetMonth() == b.GetMonth() && a.GetDay() == b.GetDay() &&
           a.GetHour() == b.GetHour() && a.GetMinute() == b.GetMinute() && a.GetSecond() == b.GetSecond();
}

// Only the four prices are taken over; volume and time text stay the target's own. The change is
// derived from the prices, so it is recomputed last.
void CopyPrices(CChartSingleQuote& to, const CChartSingleQuote& from) {
    to.SetOpen(from.GetOpen());
    to.SetHigh(from.GetHigh());
    to.SetLow(from.GetLow());
    to.SetClose(from.GetClose());
    to.ComputeChange();
}
}  // namespace

// Keeps one entry per stamp, the latest winning. ApplyBarCorrections relies on this when it stops
// at the first match.
void StoreBarCorrection(Bars& corrections, const CChartSingleQuote& bar) {
    for (CChartSingleQuote& c : corrections) {
        if (SameStamp(c, bar)) {
            CopyPrices(c, bar);
            return;
        }
    }
    corrections.push_back(bar);
    corrections.back().ComputeChange();
}

// Takes no lock, so the caller must hold the one guarding bars. A rebuild from the cache brings
// back the source's prices, so corrections have to be applied again after it.
int ApplyBarCorrections(Bars& bars, const Bars& corrections) {
    if (corrections.empty()) return 0;
    int changed = 0;
    for (CChartSingleQuote& b : bars) {
        for (const CChartSingleQuote& c : corrections) {
            if (SameStamp(b, c)) {
                CopyPrices(b, c);
                // Counts matches, not differences: a second run over the same bars returns the
                // same number although no price moves.
                ++changed;
                break;
            }
        }
    }
    return changed;
}
