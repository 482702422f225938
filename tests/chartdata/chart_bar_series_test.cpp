/*
 * Checks that SMA, EMA, RSI and MACD computed from a CChartBarSeries give exactly the same doubles
 * as the same studies computed from a plain vector of bars. Generated bars go through both paths
 * in ExpectSame, and SameBits compares what each path wrote. The tests that change bars keep a
 * plain vector, the mirror, beside the series. Each edit has to reach both before the next
 * comparison, because the mirror supplies the expected values.
 */
#include "chartdata/ChartBarSeries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bars = std::vector<CChartSingleQuote>;

// Arguments come in the order open, high, low, close, but the constructor takes open, close, high,
// low. Swapping them would still compile, since all four are doubles.
CChartSingleQuote Bar(double o, double h, double l, double c, uint32_t v = 1000) {
    return CChartSingleQuote(o, c, h, l, v);
}

// Bit for bit: a -0.0 for a 0.0, or a last-digit difference, is a difference.
::testing::AssertionResult SameBits(const StudySeries& got, const StudySeries& want) {
    // The sizes must agree before the loop, which indexes both series by the length of the first.
    if (got.size() != want.size())
        return ::testing::AssertionFailure() << "sizes " << got.size() << " and " << want.size();
    for (size_t i = 0; i < got.size(); ++i) {
        // Comparing bytes also lets a NaN match a NaN with the same bits, which == would report as
        // different.
        if (std::memcmp(&got[i], &want[i], sizeof(double)) != 0)
            return ::testing::AssertionFailure()
                   << "value " << i << ": " << got[i] << " and " << want[i];
    }
    return ::testing::AssertionSuccess();
}

// Deterministic, so a failure repeats. Each bar opens at the previous close. The fixed part of the
// step adds -0.45 + 4 * 0.2 = 0.35 over five bars, a drift of 0.07 * scale per bar under the sine
// swing. The volume adds at most 999 to its base, so a base of 4,000,000,000 still fits in 32
// bits.
Bars Walk(int count, double start, double scale, uint32_t volume) {
    Bars b;
    double c = start;
    for (int i = 0; i < count; ++i) {
        const double o = c;
        c = o + (std::sin(i * 0.91) * 0.7 + (i % 5 == 0 ? -0.45 : 0.2)) * scale;
        b.push_back(Bar(o, std::max(o, c) + 0.13 * scale, std::min(o, c) - 0.07 * scale, c,
                        volume + static_cast<uint32_t>(i * 37 % 1000)));
    }
    return b;
}

// Linear prices, so every change has the same sign: the rising case has no losses and the falling
// one no gains. The falling case ends at 100 - 0.75 * 59 = 55.75, still above zero.
Bars Ramp(int count, double from, double step) {
    Bars b;
    for (int i = 0; i < count; ++i) {
        const double p = from + step * i;
        b.push_back(Bar(p, p + 0.5, p - 0.5, p, 100));
    }
    return b;
}

struct Case {
    const char* name;
    Bars bars;
};

std::vector<Case> Cases() {
    std::vector<Case> c;
    c.push_back({"empty", {}});
    c.push_back({"one bar", {Bar(10, 11, 9, 10.5)}});
    c.push_back({"two bars", {Bar(10, 11, 9, 10.5), Bar(10.5, 12, 10, 11.75)}});
    // The lengths lie at or next to periods used below, such as 13, 14, 15 around 14 and 25, 26,
    // 27 around 26, where a study goes from too few bars to just enough.
    for (int n : {4, 5, 6, 7, 8, 9, 13, 14, 15, 20, 21, 25, 26, 27})
        c.push_back({"walk", Walk(n, 50, 1, 1000)});
    c.push_back({"long walk", Walk(400, 50, 1, 1000)});
    c.push_back({"flat", Bars(40, Bar(25, 25, 25, 25, 0))});
    c.push_back({"flat then a step", [] {
                     Bars b(30, Bar(25, 25, 25, 25, 10));
                     b.push_back(Bar(25, 26, 25, 26, 10));
                     return b;
                 }()});
    c.push_back({"zeros", Bars(30, Bar(0, 0, 0, 0, 0))});
    c.push_back({"rising", Ramp(60, 1, 0.25)});
    c.push_back({"falling", Ramp(60, 100, -0.75)});
    // The close moves by 0.2 up and down in turn, so gains and losses stay nearly balanced.
    c.push_back({"alternating", [] {
                     Bars b;
                     for (int i = 0; i < 50; ++i) b.push_back(Bar(10, 11, 9, i % 2 ? 10.1 : 9.9));
                     return b;
                 }()});
    c.push_back({"tiny prices", Walk(80, 3e-6, 1e-7, 1)});
    c.push_back({"large prices and volumes", Walk(80, 4e11, 3e9, 4'000'000'000u)});
    c.push_back({"fractions", Walk(120, 0.3, 0.1, 7)});
    return c;
}

// Price types with a column, and two without (they read 0 on both paths).
constexpr int kTypes[] = {0, 1, 2, 3, 4, 5, 6, 7, -1};
// Includes a negative and a zero period, and 30, which is longer than many of the cases.
constexpr int kPeriods[] = {-1, 0, 1, 2, 5, 14, 20, 26, 30};
struct Macd {
    int fast, signal, slow;
};
// Order is fast, signal, slow. Besides ordinary settings there are equal fast and slow (5, 3, 5),
// a signal longer than the slow period (2, 5, 3), and a zero fast or signal period.
constexpr Macd kMacds[] = {{12, 9, 26}, {3, 4, 8}, {1, 1, 2}, {2, 5, 3}, {5, 3, 5}, {0, 3, 5}, {2, 0, 4}};

using BarStudy = std::function<int(ChartBars, StudySeries&)>;
using SeriesStudy = std::function<int(const CChartBarSeries&, StudySeries&)>;

// Both paths into outputs that already hold a value (a study appends).
void ExpectSame(const std::string& what, const Bars& bars, const CChartBarSeries& series,
                const BarStudy& onBars, const SeriesStudy& onSeries) {
    StudySeries want{7.25}, got{7.25};
    const int rw = onBars(bars, want);
    const int rg = onSeries(series, got);
    EXPECT_EQ(rg, rw) << what;
    EXPECT_TRUE(SameBits(got, want)) << what;
}

// Runs 9 types by 9 periods by 3 studies, 243 comparisons, plus 7 MACD settings for each set of
// bars. Extending a table multiplies the work of every caller.
void ExpectAllStudiesSame(const std::string& name, const Bars& bars, const CChartBarSeries& series) {
    for (int t : kTypes) {
        for (int n : kPeriods) {
            const std::string at = name + " type " + std::to_string(t) + " n " + std::to_string(n);
            ExpectSame("SMA " + at, bars, series,
                       [&](ChartBars b, StudySeries& o) { return ComputePriceSMA(b, o, n, t); },
                       [&](const CChartBarSeries& s, StudySeries& o) { return ComputeSma(s, o, n, t); });
            ExpectSame("EMA " + at, bars, series,
                       [&](ChartBars b, StudySeries& o) { return ComputePriceEMA(b, o, n, t); },
                       [&](const CChartBarSeries& s, StudySeries& o) { return ComputeEma(s, o, n, t); });
            ExpectSame("RSI " + at, bars, series,
                       [&](ChartBars b, StudySeries& o) { return ComputeRSI(b, o, n, t); },
                       [&](const CChartBarSeries& s, StudySeries& o) { return ComputeRsi(s, o, n, t); });
        }
    }
    for (const Macd& m : kMacds) {
        const std::string at = name + " MACD " + std::to_string(m.fast) + "," +
                               std::to_string(m.signal) + "," + std::to_string(m.slow);
        // The second output starts empty while the others hold one value, so the three are filled
        // from unequal lengths.
        StudySeries w1{1}, w2, w3{3}, g1{1}, g2, g3{3};
        const int rw = ComputeMACD(ChartBars(bars), w1, w2, w3, m.fast, m.signal, m.slow);
        const int rg = ComputeMacd(series, g1, g2, g3, m.fast, m.signal, m.slow);
        EXPECT_EQ(rg, rw) << at;
        EXPECT_TRUE(SameBits(g1, w1)) << at;
        EXPECT_TRUE(SameBits(g2, w2)) << at;
        EXPECT_TRUE(SameBits(g3, w3)) << at;
    }
}

TEST(ChartBarSeries, ColumnStudiesEqualTheRecordStudiesBitForBit) {
    for (const Case& c : Cases()) {
        CChartBarSeries series;
        series.Assign(c.bars);
        ExpectAllStudiesSame(c.name + std::string(" (") + std::to_string(c.bars.size()) + " bars)",
                             c.bars, series);
    }
}

// Every built column against the prices of a plain copy of the bars, and the studies with it.
void ExpectInStep(const std::string& what, const Bars& mirror, const CChartBarSeries& series) {
    // A failed ASSERT leaves only this helper; the calling test goes on with its next step.
    ASSERT_EQ(series.size(), mirror.size()) << what;
    for (int t = 0; t < CChartBarSeries::kPriceTypes; ++t) {
        // HasColumn has to be asked first, because reading Prices would build the column and hide
        // that it was absent.
        if (!series.HasColumn(t)) continue;
        StudySeries want(mirror.size());
        FillBarPrices(mirror, want.data(), t, static_cast<int>(mirror.size()));
        const auto col = series.Prices(t);
        EXPECT_TRUE(SameBits(StudySeries(col.begin(), col.end()), want)) << what << " column " << t;
    }
    ExpectAllStudiesSame(what, mirror, series);
}

TEST(ChartBarSeries, ColumnsFollowEveryChangeOfTheBars) {
    Bars mirror = Walk(30, 40, 1, 500);
    CChartBarSeries series;
    EXPECT_TRUE(series.Prices(3).empty());
    EXPECT_TRUE(series.Prices(7).empty());
    series.Assign(mirror);
    // Reads each column once so that it exists before the edits. The later steps then test columns
    // being kept up to date, not columns built fresh from the edited bars.
    for (int t = 0; t < CChartBarSeries::kPriceTypes; ++t) series.Prices(t);
    ExpectInStep("assigned", mirror, series);

    const Bars more = Walk(8, 70, 2, 900);
    for (const auto& b : more) {
        mirror.push_back(b);
        series.Append(b);
    }
    ExpectInStep("appended", mirror, series);

    const CChartSingleQuote changed = Bar(71, 75.5, 69.25, 74.125, 123456);
    mirror.back() = changed;
    series.SetLast(changed);
    ExpectInStep("last bar changed", mirror, series);

    mirror[3] = Bar(1, 2, 0.5, 1.5, 9);
    series.SetBar(3, mirror[3]);
    // The mirror holds 30 + 8 = 38 bars here, so index 38 is the first invalid one. The mirror is
    // left alone, and the next check would show any change.
    series.SetBar(mirror.size(), changed);  // past the end: nothing
    ExpectInStep("an older bar changed", mirror, series);

    mirror.pop_back();
    series.PopLast();
    ExpectInStep("last bar removed", mirror, series);

    // A part of its own bars, then a new set of bars: the columns are built again on reading.
    series.Assign(series.Bars().subspan(5, 20));
    mirror = Bars(mirror.begin() + 5, mirror.begin() + 25);
    // Assigning drops the built columns. The column loop in ExpectInStep therefore skips type 3
    // this time, and the studies it runs afterwards build the column again, as the check after it
    // expects.
    EXPECT_FALSE(series.HasColumn(3));
    ExpectInStep("own bars assigned", mirror, series);
    EXPECT_TRUE(series.HasColumn(3));
    mirror = Ramp(50, 3, 0.5);
    // A temporary copy is handed over, so the mirror keeps its bars for the comparison.
    series.Assign(Bars(mirror));
    ExpectInStep("moved in", mirror, series);

    series.Clear();
    mirror.clear();
    series.SetLast(changed);  // an empty series takes the bar as its first
    mirror.push_back(changed);
    series.PopLast();
    // The second removal meets an empty series and has to leave it empty.
    series.PopLast();
    mirror.clear();
    ExpectInStep("emptied", mirror, series);
}

TEST(ChartBarSeries, NewestBarUpdatesEqualTheRecordUpdates) {
    Bars mirror = Walk(40, 20, 1, 300);
    CChartBarSeries series;
    series.Assign(mirror);
    for (int t : kTypes) {
        // The bars are not reset between pairs: each pair appends two, so type 0 starts at 40 bars
        // for n 0 and at 48 for n 39. The outputs are computed afresh for each pair.
        for (int n : {0, 1, 5, 20, 39, 40, 41}) {
            const std::string at = "type " + std::to_string(t) + " n " + std::to_string(n);
            StudySeries ws, gs, we, ge;
            ComputePriceSMA(ChartBars(mirror), ws, n, t);
            ComputeSma(series, gs, n, t);
            ComputePriceEMA(ChartBars(mirror), we, n, t);
            ComputeEma(series, ge, n, t);
            // Appends a bar, rewrites it twice, then appends another. The close goes from 20.625
            // to 20.5 at the first rewrite. The second repeats the same bar, so an update that
            // built on its own last result instead of replacing it would drift.
            for (int append : {1, 0, 0, 1}) {
                const CChartSingleQuote b = Bar(21 + append, 22.5, 19.75, 20.5 + 0.125 * append, 77);
                if (append) {
                    mirror.push_back(b);
                    series.Append(b);
                } else {
                    mirror.back() = b;
                    series.SetLast(b);
                }
                // The bars must already hold the change when the updates run. Each update alters
                // its output in place, so it may run only once per step, and any difference
                // carries into the next step.
                EXPECT_EQ(UpdateSma(series, gs, n, append, t), UpdatePriceSMA(mirror, ws, n, append, t)) << at;
                EXPECT_EQ(UpdateEma(series, ge, n, append, t), UpdatePriceEMA(mirror, we, n, append, t)) << at;
                EXPECT_TRUE(SameBits(gs, ws)) << "SMA " << at;
                EXPECT_TRUE(SameBits(ge, we)) << "EMA " << at;
            }
        }
    }
}

// Every other study takes the series as its bars.
TEST(ChartBarSeries, OtherStudiesReadTheSeriesAsBars) {
    const Bars bars = Walk(60, 30, 1, 800);
    // The braces matter: with Bars(bars) this line would declare a function instead of a series.
    // The copy leaves the original bars for the record path.
    const CChartBarSeries series(Bars{bars});
    StudySeries a, b;
    int sa = 0, sb = 0;
    EXPECT_EQ(ComputeCci(series, a, 14, sa), ComputeCCI(bars, b, 14, sb));
    EXPECT_TRUE(SameBits(a, b));
    EXPECT_EQ(sa, sb);
    EXPECT_EQ(series.back().GetClose(), bars.back().GetClose());
}

}  // namespace
