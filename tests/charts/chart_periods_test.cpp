// Chart periods: the combos, the requests a period or bar-length change makes, the bars built
// from a symbol cache and kept current live, the fixed range, titles and corrections.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chartdata/ChartSingleQuote.h"
#include "chartdata/ChartSymbolCache.h"
#include "charts/ChartBarBuilders.h"
#include "charts/ChartIniSettings.h"
#include "charts/ChartPeriods.h"

namespace {

using Bars = std::vector<CChartSingleQuote>;

CChartSingleQuote Bar(int y, int mo, int d, int h, int mi, double price, uint32_t volume = 100) {
    CChartSingleQuote b(price);
    b.SetDate(y, mo, d);
    b.SetTime(h, mi, 0);
    b.SetVolume(volume);
    return b;
}

CChartSingleQuote Ohlc(int y, int mo, int d, int h, int mi, double o, double hi, double lo, double c,
                       uint32_t volume) {
    CChartSingleQuote b = Bar(y, mo, d, h, mi, o, volume);
    b.SetHigh(hi);
    b.SetLow(lo);
    b.SetClose(c);
    return b;
}

ChartSeriesParams Params(int code, int minutes, int extended = 1) { return {code, minutes, extended}; }

// The chart bars two source bars make under a period (one when they share a bar).
int BuiltBars(const Bars& src, int code, int minutes) {
    Bars out;
    if (IsCalendarPeriod(code)) return BuildDailyBars(src, out, nullptr, code);
    return BuildIntradayBars(src, out, nullptr, minutes, 5, ChartSessionMinutes{}, 1);
}

// The same two bars as the live road sees them: the chart built from the first, then the
// second arriving as the source's newest bar.
int LiveResult(const CChartSingleQuote& a, const CChartSingleQuote& b, int code, int minutes) {
    Bars dest = {a};
    return AppendLatestBar(Bars{a, b}, dest, IsCalendarPeriod(code) ? 61 : 1, Params(code, minutes), "USMSFT");
}

// Every road that groups bars (the builders, MergeBar, the live update) agrees on where a
// period ends: a bar before 06:00 has its own bucket, and weeks, months and quarters are of
// one year.
TEST(ChartPeriodsTest, PeriodBoundariesAgreeOnEveryRoad) {
    struct Case {
        const char* name;
        int code, minutes;
        CChartSingleQuote a, b;
        bool sameBar;
    } cases[] = {
        {"05:57 and 06:00 (5 min)", 5, 5, Bar(2026, 3, 2, 5, 57, 1), Bar(2026, 3, 2, 6, 0, 2), false},
        {"05:55 and 05:59 (5 min)", 5, 5, Bar(2026, 3, 2, 5, 55, 1), Bar(2026, 3, 2, 5, 59, 2), true},
        {"06:00 and 06:04 (5 min)", 5, 5, Bar(2026, 3, 2, 6, 0, 1), Bar(2026, 3, 2, 6, 4, 2), true},
        {"04:00 and 04:59 (60 min)", 30, 60, Bar(2026, 3, 2, 4, 0, 1), Bar(2026, 3, 2, 4, 59, 2), true},
        {"05:59 and 06:00 (60 min)", 30, 60, Bar(2026, 3, 2, 5, 59, 1), Bar(2026, 3, 2, 6, 0, 2), false},
        {"Mon 29 Dec and Wed 31 Dec", 62, 0, Bar(2025, 12, 29, 0, 0, 1), Bar(2025, 12, 31, 0, 0, 2), true},
        {"a week over the new year", 62, 0, Bar(2025, 12, 31, 0, 0, 1), Bar(2026, 1, 2, 0, 0, 2), false},
        {"two Januaries a year apart", 63, 0, Bar(2025, 1, 15, 0, 0, 1), Bar(2026, 1, 15, 0, 0, 2), false},
        {"January and its last day", 63, 0, Bar(2026, 1, 2, 0, 0, 1), Bar(2026, 1, 30, 0, 0, 2), true},
        {"first quarters a year apart", 64, 0, Bar(2025, 2, 3, 0, 0, 1), Bar(2026, 2, 3, 0, 0, 2), false},
        {"January and March", 64, 0, Bar(2026, 1, 5, 0, 0, 1), Bar(2026, 3, 31, 0, 0, 2), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CChartSingleQuote merged = c.a;
        EXPECT_EQ(merged.MergeBar(c.b, c.code, c.minutes), c.sameBar ? 1 : 0);
        EXPECT_EQ(BuiltBars({c.a, c.b}, c.code, c.minutes), c.sameBar ? 1 : 2);
        EXPECT_EQ(LiveResult(c.a, c.b, c.code, c.minutes), c.sameBar ? 0 : 1);
    }
}

TEST(ChartPeriodsTest, ComboTextsAndToolbar) {
    struct { const char* text; int period, minutes; } texts[] = {
        {"3 IntraDay", 3, -1}, {"30 IntraDay", 30, -1}, {"Daily", 61, -1}, {"Weekly", 62, -1},
        {"Monthly", 63, -1},   {"Quarterly", 64, -1},   {"", 64, -1},      {"1 Min", 64, 1},
        {"120 Mins", 64, 120}, {"Custom", 64, -1},
    };
    for (const auto& t : texts) {
        SCOPED_TRACE(t.text);
        EXPECT_EQ(PeriodFromComboText(t.text), t.period);
        EXPECT_EQ(MinutesFromComboText(t.text), t.minutes);
    }
    g_MinuteList = {1, 5, 13};
    EXPECT_EQ(MinutesComboEntries(false), (std::vector<std::string>{"1 Min", "5 Mins", "13 Mins", "Custom"}));
    EXPECT_EQ(PeriodComboEntries(true).size(), 5u);

    ChartPeriodToolbar t = ShowPeriodInToolbar(5, 3);
    EXPECT_TRUE(t.known && t.refillMinutes && t.minutesEnabled);
    EXPECT_EQ(t.periodSelection, "3 IntraDay");
    EXPECT_EQ(t.minutesSelection, "5 Mins");
    t = ShowPeriodInToolbar(60, 30);
    EXPECT_EQ(t.minuteEntries, (std::vector<std::string>{"30 Mins", "60 Mins", "90 Mins", "120 Mins"}));
    EXPECT_EQ(t.minutesSelection, "60 Mins");
    t = ShowPeriodInToolbar(5, 62);
    EXPECT_TRUE(t.known);
    EXPECT_FALSE(t.refillMinutes || t.minutesEnabled);
    EXPECT_EQ(t.periodSelection, "Weekly");
    EXPECT_FALSE(ShowPeriodInToolbar(5, 100).known);
    g_MinuteList = DefaultChartMinuteList();
}

ChartRequest Req(ChartRequest::Op op, std::string key, int kind, int period, int minutes = 0) {
    ChartRequest r;
    r.op = op;
    r.key = std::move(key);
    r.kind = kind;
    r.period = period;
    r.minutes = minutes;
    return r;
}

TEST(ChartPeriodsTest, PeriodSwitchSendsTheDocumentedRequests) {
    using R = ChartRequest;
    ChartPeriodState s;
    s.symbol = "USMSFT";
    s.periodCode = 61;
    s.barMinutes = 5;
    s.hasVwapOverlay = true;
    s.hasCompareOverlay = true;
    s.compareSymbol = "USIBM";

    // Daily -> 3 IntraDay: the minutes combo refilled, one-minute bars.
    ChartPeriodChange c = OnPeriodSelected(s, 3);
    EXPECT_TRUE(c.refillMinutes && c.minutesEnabled && c.clearBars && c.dataUnloaded && c.clearCompareBars);
    EXPECT_EQ(s.periodCode, 3);
    EXPECT_EQ(s.barMinutes, 1);
    EXPECT_EQ(c.requests, (std::vector<R>{Req(R::UnsubscribeVwap, "USMSFT", 1, 0), Req(R::SubscribeVwap, "USMSFT", 1, 0),
                                          Req(R::UnsubscribeSeries, "USIBM", 1, 61), Req(R::SubscribeSeries, "USIBM", 1, 3),
                                          Req(R::SubscribeSeries, "USMSFT", 1, 3),
                                          Req(R::UnsubscribeSeries, "USMSFT", 1, 61)}));

    // 3 -> 4 IntraDay keeps the bar length; -> 30 sets 30 and the thirty-minute entries;
    // -> Weekly disables the minutes combo and keeps the length.
    s.hasVwapOverlay = s.hasCompareOverlay = false;
    s.barMinutes = 5;
    c = OnPeriodSelected(s, 4);
    EXPECT_FALSE(c.refillMinutes);
    EXPECT_EQ(s.barMinutes, 5);
    EXPECT_EQ(c.requests, (std::vector<R>{Req(R::SubscribeSeries, "USMSFT", 1, 4), Req(R::UnsubscribeSeries, "USMSFT", 1, 3)}));
    c = OnPeriodSelected(s, 30);
    EXPECT_EQ(s.barMinutes, 30);
    EXPECT_EQ(c.minuteEntries.front(), "30 Mins");
    c = OnPeriodSelected(s, 62);
    EXPECT_FALSE(c.minutesEnabled || c.refillMinutes || c.resetPfBox);
    EXPECT_EQ(s.barMinutes, 30);

    // Bar length: the same length or "Custom" asks for nothing; another re-delivers the series.
    s.periodCode = 2;
    EXPECT_FALSE(OnBarMinutesSelected(s, 30).changed);
    EXPECT_FALSE(OnBarMinutesSelected(s, -1).changed);
    c = OnBarMinutesSelected(s, 5);
    EXPECT_TRUE(c.changed && c.dataUnloaded && c.updateTitle);
    EXPECT_FALSE(c.clearBars);
    EXPECT_EQ(s.barMinutes, 5);
    EXPECT_EQ(c.requests, (std::vector<R>{Req(R::SubscribeSeries, "USMSFT", 1, 2), Req(R::UnsubscribeSeries, "USMSFT", 1, 2)}));

    // Spread charts move only their composite series; a point-and-figure chart's box goes
    // back to automatic.
    ChartPeriodState sp;
    sp.symbol = "USXYZ";
    sp.symbol2 = "USABC";
    sp.chartKind = 3;
    sp.chartStyle = 4;
    sp.spreadKey = "1.00_sUSABC_0.50_sUSXYZ_1_2";
    sp.barMinutes = 1;
    c = OnPeriodSelected(sp, 2);
    EXPECT_TRUE(c.resetPfBox);
    EXPECT_EQ(c.requests, (std::vector<R>{Req(R::UnsubscribeComposite, sp.spreadKey, 101, 0, 1),
                                          Req(R::SubscribeSpread, "USXYZ", 1, 0, 1)}));
    c = OnBarMinutesSelected(sp, 5);
    EXPECT_EQ(c.requests, (std::vector<R>{Req(R::UnsubscribeComposite, sp.spreadKey, 101, 0, 1),
                                          Req(R::SubscribeSpread, "USXYZ", 1, 0, 5)}));
    // A reload leaves each leg subscribed once, however often it runs.
    c = ReloadData(sp);
    EXPECT_TRUE(c.clearLegBars);
    EXPECT_EQ(c.requests, (std::vector<R>{Req(R::UnsubscribeComposite, sp.spreadKey, 101, 0, 5),
                                          Req(R::SubscribeSpread, "USXYZ", 1, 0, 5),
                                          Req(R::UnsubscribeSeries, "USABC", 1, 100), Req(R::UnsubscribeSeries, "USXYZ", 1, 100),
                                          Req(R::SubscribeSeries, "USABC", 1, 100), Req(R::SubscribeSeries, "USXYZ", 1, 100)}));
}

class ChartPeriodsCacheTest : public ::testing::Test {
protected:
    CChartSymbolCache cache{"USMSFT", 1, std::make_shared<CChartCacheContext>()};
    pf::CriticalSection barLock;

    Bars& Minutes() { return cache.MutableBars(kChartClassMinute); }
};

TEST_F(ChartPeriodsCacheTest, TwoIntraDayKeepsTwoDays) {
    for (int d = 2; d <= 6; ++d)
        for (int m = 30; m < 40; ++m) Minutes().push_back(Bar(2026, 3, d, 10, m, 10.0 + m, 10));
    Bars dest = {Bar(2020, 1, 1, 10, 0, 1)};  // whatever was there goes
    ASSERT_EQ(BuildBarsFromCache(1, cache, dest, Params(2, 5, 0), &barLock), 1);
    ASSERT_EQ(dest.size(), 4u);
    EXPECT_EQ(dest.front().GetDay(), 5);
    EXPECT_EQ(dest.back().GetDay(), 6);
    EXPECT_EQ(dest.back().GetVolume(), 50u);

    // A series of another class than the view's is not taken; the view's bars stay.
    EXPECT_EQ(BuildBarsFromCache(61, cache, dest, Params(2, 5), &barLock), 0);
    EXPECT_EQ(BuildBarsFromCache(30, cache, dest, Params(2, 5), &barLock), 0);
    EXPECT_EQ(dest.size(), 4u);
    // An empty daily source leaves the view empty and waiting.
    EXPECT_EQ(BuildBarsFromCache(61, cache, dest, Params(63, 5), &barLock), 0);
    EXPECT_TRUE(dest.empty());
    cache.MutableBars(kChartClassDaily) = {Bar(2025, 1, 15, 0, 0, 1), Bar(2025, 1, 16, 0, 0, 2), Bar(2026, 1, 15, 0, 0, 3)};
    EXPECT_EQ(BuildBarsFromCache(61, cache, dest, Params(63, 5), &barLock), 1);
    EXPECT_EQ(dest.size(), 2u);
}

// The service revises the newest minute bar as trades come in (its volume is the minute's so
// far) and then adds the next one. Each notification must leave the chart bar holding the
// minutes' volumes once, never the earlier revision on top of the later one.
TEST_F(ChartPeriodsCacheTest, RevisedThenAddedBarCountsVolumeOnce) {
    Minutes() = {Ohlc(2026, 3, 6, 10, 0, 10, 10.5, 9.5, 10.2, 100), Ohlc(2026, 3, 6, 10, 1, 10.2, 10.4, 10.1, 10.3, 50)};
    const ChartSeriesParams p = Params(1, 5, 0);
    Bars dest;
    ASSERT_EQ(BuildBarsFromCache(1, cache, dest, p, &barLock), 1);
    ASSERT_EQ(dest.size(), 1u);
    EXPECT_EQ(dest.back().GetVolume(), 150u);

    Minutes().back() = Ohlc(2026, 3, 6, 10, 1, 10.2, 10.9, 10.1, 10.8, 80);  // revised
    EXPECT_EQ(AppendLatestBar(cache, dest, 1, p, &barLock), 0);
    EXPECT_EQ(dest.back().GetVolume(), 180u);
    EXPECT_DOUBLE_EQ(dest.back().GetHigh(), 10.9);
    EXPECT_DOUBLE_EQ(dest.back().GetClose(), 10.8);
    EXPECT_NEAR(dest.back().GetChange(), 0.8, 1e-9);
    EXPECT_EQ(AppendLatestBar(cache, dest, 1, p, &barLock), 0);  // the same again changes nothing
    EXPECT_EQ(dest.back().GetVolume(), 180u);

    Minutes().push_back(Ohlc(2026, 3, 6, 10, 2, 10.8, 10.8, 9.1, 9.2, 20));  // added, same bucket
    EXPECT_EQ(AppendLatestBar(cache, dest, 1, p, &barLock), 0);
    EXPECT_EQ(dest.back().GetVolume(), 200u);
    EXPECT_DOUBLE_EQ(dest.back().GetLow(), 9.1);

    // Two minutes that came between notifications: the 10:04 one finishes the bar, 10:05
    // starts the next.
    Minutes().push_back(Bar(2026, 3, 6, 10, 4, 9.3, 5));
    Minutes().push_back(Bar(2026, 3, 6, 10, 5, 9.4, 7));
    EXPECT_EQ(AppendLatestBar(cache, dest, 1, p, &barLock), 1);
    ASSERT_EQ(dest.size(), 2u);
    EXPECT_EQ(dest[0].GetVolume(), 205u);
    EXPECT_EQ(dest[1].GetVolume(), 7u);
    EXPECT_EQ(dest[1].GetMinute(), 5);

    // Without extended hours a bar after the close is left out; a bar older than the chart
    // is not put at its end.
    Minutes().push_back(Bar(2026, 3, 6, 19, 0, 9.5, 1));
    EXPECT_EQ(AppendLatestBar(cache, dest, 1, p, &barLock), -1);
    Minutes().back() = Bar(2026, 3, 5, 10, 0, 9.5, 1);
    EXPECT_EQ(AppendLatestBar(cache, dest, 1, p, &barLock), -1);
    EXPECT_EQ(dest.size(), 2u);
    // The close itself is in the session; one second after it is not.
    const ChartSessionMinutes session = ChartSessionOf("USMSFT");
    CChartSingleQuote atClose = Bar(2026, 3, 9, session.close / 60, session.close % 60, 9.5, 1);
    Bars closing = {Bar(2026, 3, 9, 10, 0, 9.5, 1)};
    EXPECT_EQ(AppendLatestBar(Bars{closing[0], atClose}, closing, 1, p, "USMSFT"), 1);
    atClose.SetTime(session.close / 60, session.close % 60, 1);
    EXPECT_EQ(AppendLatestBar(Bars{closing[0], atClose}, closing, 1, p, "USMSFT"), -1);
    // Empty series and codes without a series.
    Bars none;
    EXPECT_EQ(AppendLatestBar(cache, none, 1, p, &barLock), -1);
    EXPECT_EQ(AppendLatestBar(cache, dest, 65, p, &barLock), 0);
    EXPECT_EQ(AppendLatestBar(cache, dest, 7, p, &barLock), -1);
}

TEST_F(ChartPeriodsCacheTest, DailyAndLiveSources) {
    // Daily bars carry no time of day: they update with extended hours off.
    cache.MutableBars(kChartClassDaily) = {Bar(2026, 3, 5, 0, 0, 10, 1000), Bar(2026, 3, 6, 0, 0, 11, 500)};
    Bars weeks;
    ASSERT_EQ(BuildBarsFromCache(61, cache, weeks, Params(62, 1, 0), &barLock), 1);
    ASSERT_EQ(weeks.size(), 1u);
    cache.MutableBars(kChartClassDaily).back().SetVolume(900);
    EXPECT_EQ(AppendLatestBar(cache, weeks, 61, Params(62, 1, 0), &barLock), 0);
    EXPECT_EQ(weeks.back().GetVolume(), 1900u);
    EXPECT_STREQ(weeks.back().GetTimeText(), "20260305");
    cache.MutableBars(kChartClassDaily).push_back(Bar(2026, 3, 9, 0, 0, 12, 10));  // Monday
    EXPECT_EQ(AppendLatestBar(cache, weeks, 61, Params(62, 1, 0), &barLock), 1);
    EXPECT_STREQ(weeks.back().GetTimeText(), "20260309");

    // The live-quote series starts a leg with a blank bar.
    Bars leg;
    EXPECT_EQ(AppendLatestBar(cache, leg, 100, Params(1, 1), &barLock), -1);
    ASSERT_EQ(leg.size(), 1u);
    cache.MutableBars(kChartClassLive) = {Bar(2026, 3, 6, 10, 0, 20, 3)};
    EXPECT_EQ(AppendLatestBar(cache, leg, 100, Params(1, 1), &barLock), 1);
    ASSERT_EQ(leg.size(), 2u);
    EXPECT_DOUBLE_EQ(leg.back().GetClose(), 20);
}

TEST_F(ChartPeriodsCacheTest, QuoteBars) {
    Bars bars;
    const pf::LocalDateTime t1{2026, 3, 6, 10, 1, 5};
    const pf::LocalDateTime t2{2026, 3, 6, 10, 4, 59};
    const pf::LocalDateTime t3{2026, 3, 6, 10, 5, 0};
    EXPECT_EQ(AppendQuoteBar(0.0, t1, bars, Params(1, 5)), 0);  // no quote yet
    EXPECT_EQ(AppendQuoteBar(10.0, t1, bars, Params(1, 5)), 1);
    EXPECT_EQ(AppendQuoteBar(12.0, t2, bars, Params(1, 5)), 1);
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_DOUBLE_EQ(bars.back().GetHigh(), 12);
    EXPECT_DOUBLE_EQ(bars.back().GetClose(), 12);
    EXPECT_EQ(AppendQuoteBar(11.0, t3, bars, Params(1, 5)), 1);
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(bars.back().GetVolume(), 0u);
    cache.bid.store(9.5);
    EXPECT_EQ(AppendQuoteBar(cache, bars, 2, Params(1, 5), &barLock), -1);  // last is not a quote
    EXPECT_EQ(AppendQuoteBar(cache, bars, 1, Params(1, 5), &barLock), 1);
}

TEST(ChartPeriodsTest, FixedRangeClampsBars) {
    Bars bars = {Ohlc(2026, 3, 6, 10, 0, 12, 13, 11, 12.5, 1),   // above the range
                 Ohlc(2026, 3, 6, 10, 1, 5, 6, 4, 4.5, 1),       // below it
                 Ohlc(2026, 3, 6, 10, 2, 9, 11, 7, 10.5, 1)};    // across the top
    Bars last = bars;
    ClampToFixedRange(last, true, 10, 8, nullptr);
    EXPECT_DOUBLE_EQ(last[0].GetHigh(), 13);  // only the last bar
    EXPECT_DOUBLE_EQ(last[2].GetHigh(), 10);
    EXPECT_DOUBLE_EQ(last[2].GetClose(), 10);
    EXPECT_DOUBLE_EQ(last[2].GetLow(), 8);
    EXPECT_DOUBLE_EQ(last[2].GetChange(), 1);

    ClampToFixedRange(bars, false, 10, 8, nullptr);
    for (const auto& b : bars) {
        EXPECT_LE(b.GetHigh(), 10);
        EXPECT_GE(b.GetLow(), 8);
        EXPECT_LE(b.GetLow(), b.GetHigh());
    }
    EXPECT_DOUBLE_EQ(bars[0].GetOpen(), 10);
    EXPECT_DOUBLE_EQ(bars[1].GetClose(), 8);
}

TEST(ChartPeriodsTest, Titles) {
    ChartTitleInfo t;
    t.captionBase = "Chart1";
    t.symbol = "USMSFT";
    t.periodCode = 5;
    t.barMinutes = 5;
    EXPECT_EQ(FormatChartTitle(t), "Chart1 -- (MSFT- 5 Mins)");
    t.hasCache = true;
    t.securityName = "MICROSOFT";
    t.periodCode = 62;
    EXPECT_EQ(FormatChartTitle(t), "Chart1 -- MICROSOFT(MSFT- Weekly)");
    t.dataLoaded = t.hasLastBar = true;
    t.lastHigh = 11, t.lastLow = 9, t.lastOpen = 9.5, t.lastClose = 10.25;
    EXPECT_EQ(FormatChartTitle(t),
              "Chart1 -- MICROSOFT(MSFT- Weekly)   Hi:11.0000  Lo:9.0000  Op:9.5000  C:10.2500");
    t.periodCode = 100;
    t.dataLoaded = false;
    EXPECT_EQ(FormatChartTitle(t), "Chart1 -- MICROSOFT(MSFT- )");
    t.pointFigure = true;
    t.pfBoxSize = 0.25;
    t.pfReversal = 3;
    t.periodCode = 61;
    EXPECT_EQ(FormatChartTitle(t), "Chart1 -- MICROSOFT(MSFT- Daily) BoxSize:0.2500 ReversalAmount:3");

    ChartTitleInfo s;
    s.captionBase = "Chart2";
    s.chartKind = 3;
    s.symbol = "USXYZ";
    s.symbol2 = "USABC";
    s.spreadMultiplier2 = 1.0;
    s.spreadMultiplier1 = 0.5;
    s.spreadPriceType = 2;
    EXPECT_EQ(FormatChartTitle(s), "Chart2 -- (ABC * 1.00 - XYZ * 0.50 Last Price)");
    EXPECT_EQ(ErrorTickLabel(s), "ABC*1.00 - XYZ*0.50");
    s.spreadPriceType = 3;
    s.symbol2.clear();
    s.barMinutes = 1;
    s.periodCode = 1;
    EXPECT_EQ(FormatChartTitle(s), "Chart2 -- XYZ- 1 Min");
    s.spreadPriceType = 9;
    EXPECT_EQ(FormatChartTitle(s), "Chart2");
}

TEST(ChartPeriodsTest, CorrectionsPerSeriesKey) {
    EXPECT_EQ(ChartSeriesKey("USMSFT", 3, 5), "USMSFT_5_5");
    EXPECT_EQ(ChartSeriesKey("USMSFT", 30, 60), "USMSFT_30_60");
    EXPECT_EQ(ChartSeriesKey("USMSFT", 62, 5), "USMSFT_62_0");

    Bars corrections;
    CChartSingleQuote fixed = Ohlc(2026, 3, 6, 10, 0, 10, 11, 9, 10.5, 100);
    StoreBarCorrection(corrections, fixed);
    fixed.SetHigh(10.8);
    StoreBarCorrection(corrections, fixed);  // the same bar again: replaced, not added
    StoreBarCorrection(corrections, Ohlc(2026, 3, 6, 10, 5, 1, 1, 1, 1, 1));
    ASSERT_EQ(corrections.size(), 2u);
    EXPECT_DOUBLE_EQ(corrections[0].GetHigh(), 10.8);

    Bars bars = {Ohlc(2026, 3, 6, 9, 55, 10, 50, 9, 10, 7), Ohlc(2026, 3, 6, 10, 0, 10, 50, 1, 12, 7)};
    EXPECT_EQ(ApplyBarCorrections(bars, corrections), 1);
    EXPECT_DOUBLE_EQ(bars[0].GetHigh(), 50);
    EXPECT_DOUBLE_EQ(bars[1].GetHigh(), 10.8);
    EXPECT_DOUBLE_EQ(bars[1].GetLow(), 9);
    EXPECT_DOUBLE_EQ(bars[1].GetChange(), 0.5);
    EXPECT_EQ(bars[1].GetVolume(), 7u);  // prices only
}

}  // namespace
