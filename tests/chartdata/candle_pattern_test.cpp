#include "chartdata/CandlePattern.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using Bars = std::vector<CChartSingleQuote>;

CChartSingleQuote Bar(double o, double h, double l, double c) {
    return CChartSingleQuote(o, c, h, l, 1000);
}

// count bars trending by step per bar: small bodies in the trend's direction of varied size,
// the rest of each step a gap, and varied shadows, so every measure has a spread.
Bars Trend(int count, double start, double step) {
    Bars bars;
    double c = start;
    for (int i = 0; i < count; ++i) {
        const double body = (step < 0 ? -1 : 1) * (0.3 + 0.1 * (i % 6));
        const double o = c + (step - body);
        c = o + body;
        const double up = 0.1 + 0.05 * (i % 3), down = 0.1 + 0.05 * (i % 4);
        bars.push_back(Bar(o, std::max(o, c) + up, std::min(o, c) - down, c));
    }
    return bars;
}

Bars With(Bars bars, std::initializer_list<CChartSingleQuote> tail) {
    bars.insert(bars.end(), tail.begin(), tail.end());
    return bars;
}

std::string LastText(const Bars& bars) {
    std::vector<CCandlePattern> recs;
    ScanCandlePatterns(bars, static_cast<int>(bars.size()), recs);
    return recs.back().GetText();
}

std::string Name(int i) { return kCandlePatternTexts[i]; }

// Down trend ends near 100 - 40 = 60 after 40 bars of -1; up trend near 140. Long enough that
// the 20 records before a tested bar all hold their own means.
const Bars kDown = Trend(40, 100, -1.0);
const Bars kUp = Trend(40, 100, 1.0);
double LastClose(const Bars& b) { return b.back().GetClose(); }

struct PatternCase {
    const char* name;
    Bars shows;
    Bars doesNot;
    int pattern;  // index into the pattern texts
};

TEST(CandlePatterns, EachPatternOnABarThatShowsItAndOneThatDoesNot) {
    const double d = LastClose(kDown);  // about 60
    const double u = LastClose(kUp);    // about 140
    const std::vector<PatternCase> cases = {
        {"spinning tops",
         With(kDown, {Bar(d - 0.3, d - 0.28, d - 0.33, d - 0.31), Bar(d - 0.4, d - 0.38, d - 0.43, d - 0.41),
                      Bar(d - 0.5, d - 0.48, d - 0.53, d - 0.51)}),
         // the bar itself has a long shadow
         With(kDown, {Bar(d - 0.3, d - 0.28, d - 0.33, d - 0.31), Bar(d - 0.4, d - 0.38, d - 0.43, d - 0.41),
                      Bar(d - 0.5, d - 0.48, d - 2.0, d - 0.51)}),
         0},
        {"morning star",
         With(kDown, {Bar(d - 0.5, d - 0.4, d - 2.6, d - 2.5), Bar(d - 3.2, d - 3.0, d - 3.4, d - 3.25),
                      Bar(d - 2.9, d - 1.9, d - 3.0, d - 2.0)}),
         // the last bar opens inside the star, not above its high
         With(kDown, {Bar(d - 0.5, d - 0.4, d - 2.6, d - 2.5), Bar(d - 3.2, d - 3.0, d - 3.4, d - 3.25),
                      Bar(d - 3.1, d - 1.9, d - 3.2, d - 2.0)}),
         1},
        {"evening star",
         With(kUp, {Bar(u + 0.5, u + 2.6, u + 0.4, u + 2.5), Bar(u + 3.2, u + 3.4, u + 3.0, u + 3.25),
                    Bar(u + 2.9, u + 3.0, u + 0.9, u + 1.0)}),
         // a short black body: the evening star asks for more than the morning star
         With(kUp, {Bar(u + 0.5, u + 2.6, u + 0.4, u + 2.5), Bar(u + 3.2, u + 3.4, u + 3.0, u + 3.25),
                    Bar(u + 2.9, u + 3.0, u + 2.05, u + 2.1)}),
         2},
        {"bullish engulfing",
         With(kDown, {Bar(d - 0.5, d - 0.4, d - 1.3, d - 1.2), Bar(d - 1.4, d + 0.3, d - 1.5, d + 0.2)}),
         // the white bar does not reach the previous open
         With(kDown, {Bar(d - 0.5, d - 0.4, d - 1.3, d - 1.2), Bar(d - 1.4, d - 0.5, d - 1.5, d - 0.6)}),
         3},
        {"bearish engulfing",
         With(kUp, {Bar(u + 0.5, u + 1.3, u + 0.4, u + 1.2), Bar(u + 1.4, u + 1.5, u - 0.3, u - 0.2)}),
         With(kUp, {Bar(u + 0.5, u + 1.3, u + 0.4, u + 1.2), Bar(u + 1.4, u + 1.5, u + 0.5, u + 0.6)}),
         4},
        {"piercing line",
         With(kDown, {Bar(d - 0.5, d - 0.4, d - 2.1, d - 2.0), Bar(d - 2.6, d - 1.2, d - 2.7, d - 1.3)}),
         // no new low
         With(kDown, {Bar(d - 0.5, d - 0.4, d - 2.1, d - 2.0), Bar(d - 2.05, d - 1.2, d - 2.08, d - 1.3)}),
         5},
        {"dark cloud cover",
         With(kUp, {Bar(u + 0.5, u + 2.1, u + 0.4, u + 2.0), Bar(u + 2.6, u + 2.7, u + 1.2, u + 1.3)}),
         With(kUp, {Bar(u + 0.5, u + 2.1, u + 0.4, u + 2.0), Bar(u + 2.05, u + 2.08, u + 1.2, u + 1.3)}),
         6},
        {"bullish harami",
         With(kDown, {Bar(d - 0.5, d - 0.4, d - 3.1, d - 3.0), Bar(d - 2.0, d - 1.8, d - 2.2, d - 1.9)}),
         // the small bar closes below the previous close
         With(kDown, {Bar(d - 0.5, d - 0.4, d - 3.1, d - 3.0), Bar(d - 2.9, d - 2.8, d - 3.2, d - 3.05)}),
         7},
        {"bearish harami",
         With(kUp, {Bar(u + 0.5, u + 3.1, u + 0.4, u + 3.0), Bar(u + 2.0, u + 2.2, u + 1.8, u + 1.9)}),
         With(kUp, {Bar(u + 0.5, u + 3.1, u + 0.4, u + 3.0), Bar(u + 2.9, u + 3.2, u + 2.8, u + 3.05)}),
         8},
        {"long white body",
         With(kUp, {Bar(u + 0.5, u + 3.1, u + 0.4, u + 3.0)}),
         With(kDown, {Bar(d - 0.5, d + 2.1, d - 0.6, d + 2.0)}),  // not in an up trend
         9},
        {"long black body",
         With(kDown, {Bar(d - 0.5, d - 0.4, d - 3.1, d - 3.0)}),
         With(kUp, {Bar(u + 0.5, u + 0.6, u - 2.1, u - 2.0)}),
         10},
        {"doji",
         With(kDown, {Bar(d - 0.5, d - 0.3, d - 0.8, d - 0.52)}),
         With(kDown, {Bar(d - 0.5, d - 0.3, d - 0.9, d - 0.8)}),
         11},
        {"hammer",
         With(kDown, {Bar(d - 1.0, d - 0.8, d - 2.5, d - 0.8)}),
         With(kDown, {Bar(d - 1.0, d - 0.5, d - 2.5, d - 0.8)}),  // an upper shadow
         12},
        {"shooting star",
         With(kUp, {Bar(u + 1.0, u + 2.5, u + 0.8, u + 0.8)}),
         With(kUp, {Bar(u + 1.0, u + 2.5, u + 0.5, u + 0.8)}),  // a lower shadow
         13},
    };
    for (const PatternCase& c : cases) {
        EXPECT_EQ(LastText(c.shows), Name(c.pattern)) << c.name;
        if (!c.doesNot.empty()) {
            EXPECT_NE(LastText(c.doesNot), Name(c.pattern)) << c.name;
        }
    }
}

Bars Alternating(int count) {
    Bars bars;
    for (int i = 0; i < count; ++i)
        bars.push_back(i % 2 ? Bar(50.5, 50.7, 49.8, 50) : Bar(50, 50.7, 49.8, 50.5));
    return bars;
}

TEST(CandlePatterns, DojiNeedsAMeanBody) {
    // White and black bodies of one size cancel out: the mean signed body is 0 and no bar is
    // a doji, although every body is far below the others' mean.
    const Bars bars = Alternating(30);
    std::vector<CCandlePattern> recs;
    ScanCandlePatterns(bars, static_cast<int>(bars.size()), recs);
    for (const auto& r : recs) EXPECT_NE(r.GetText(), Name(11));
    // A bar whose open equals its close counts as white.
    const double d = LastClose(kDown);
    recs.clear();
    const Bars even = With(kDown, {Bar(d, d + 0.1, d - 0.1, d)});
    ScanCandlePatterns(even, static_cast<int>(even.size()), recs);
    EXPECT_EQ(recs.back().GetWhite(), 1);
    EXPECT_EQ(recs.back().GetBlack(), 0);
    EXPECT_EQ(recs.back().GetText(), Name(11));
}

TEST(CandlePatterns, RecordsMeasuresAndWarmUp) {
    const Bars bars = kDown;
    std::vector<CCandlePattern> recs;
    ASSERT_EQ(ScanCandlePatterns(bars, 20, recs), 1);
    ASSERT_EQ(recs.size(), 20u);
    for (const auto& r : recs) EXPECT_EQ(r.GetText(), "");  // patterns start at bar 20
    const CChartSingleQuote& b = bars[3];
    EXPECT_DOUBLE_EQ(recs[3].GetBody(), std::fabs(b.GetOpen() - b.GetClose()));
    EXPECT_DOUBLE_EQ(recs[3].GetUpperShadow(), b.GetHigh() - std::max(b.GetOpen(), b.GetClose()));
    EXPECT_DOUBLE_EQ(recs[3].GetLowerShadow(), std::min(b.GetOpen(), b.GetClose()) - b.GetLow());
    EXPECT_DOUBLE_EQ(recs[3].GetSignedBody(), b.GetOpen() - b.GetClose());
    EXPECT_EQ(recs[18].GetMeanBody(), 0.0);
    // From bar 19: the 20-bar mean of the bar's own measure and the 19 before it.
    double sum = 0;
    for (int i = 0; i < 20; ++i) sum += std::fabs(bars[i].GetOpen() - bars[i].GetClose());
    EXPECT_NEAR(recs[19].GetMeanBody(), sum / 20, 1e-12);
    EXPECT_EQ(recs[9].GetDownTrend(), 0);  // trends from bar 10
    EXPECT_EQ(recs[12].GetDownTrend(), 1);
    EXPECT_EQ(ScanCandlePatterns(bars, 0, recs), 0);
    EXPECT_EQ(recs.size(), 20u);
}

TEST(CandlePatterns, BodyZScoreTakesEachEarlierBarAroundItsOwnStoredMean) {
    // White bars without shadows: body 1 each, then the bar under test. The bars before bar 19
    // store a mean of 0, so their bodies count whole in the spread; bar 19 stores its mean.
    struct Row {
        const char* what;
        int ones;  // bars of body 1 before the last
        double last;
        int aboveHalf, aboveOne, small;
    };
    const Row rows[] = {
        {"1.5 at bar 19: z 0.48", 19, 1.5, 0, 0, 0},
        {"0.5 at bar 19: z -0.48", 19, 0.5, 0, 0, 0},
        {"0.2 at bar 19: z -0.77", 19, 0.2, 0, 0, 1},
        {"3 at bar 19: z 1.79", 19, 3.0, 1, 1, 0},
        {"1.51 at bar 20: z 0.507, bar 19 around its own mean 1", 20, 1.51, 1, 0, 0},
    };
    for (const Row& r : rows) {
        Bars bars(static_cast<size_t>(r.ones), Bar(10, 11, 10, 11));
        bars.push_back(Bar(10, 10 + r.last, 10, 10 + r.last));
        std::vector<CCandlePattern> recs;
        ScanCandlePatterns(bars, static_cast<int>(bars.size()), recs);
        ASSERT_EQ(recs.size(), bars.size()) << r.what;
        const CCandlePattern& p = recs.back();
        EXPECT_NEAR(p.GetMeanBody(), (19 + r.last) / 20, 1e-12) << r.what;
        EXPECT_EQ(p.GetBodyAboveHalf(), r.aboveHalf) << r.what;
        EXPECT_EQ(p.GetBodyAboveOne(), r.aboveOne) << r.what;
        EXPECT_EQ(p.GetSmallBody(), r.small) << r.what;
    }
}

TEST(CandlePatterns, UpdateEqualsFullScan) {
    const double d = LastClose(kDown);
    const Bars all = With(kDown, {Bar(d - 0.5, d - 0.4, d - 1.3, d - 1.2),
                                  Bar(d - 1.4, d + 0.3, d - 1.5, d + 0.2),
                                  Bar(d + 0.2, d + 0.5, d - 0.1, d + 0.3)});
    std::vector<CCandlePattern> full;
    ScanCandlePatterns(all, static_cast<int>(all.size()), full);
    for (size_t L = 1; L < all.size(); ++L) {
        Bars bars(all.begin(), all.begin() + static_cast<long>(L));
        std::vector<CCandlePattern> recs;
        ScanCandlePatterns(bars, static_cast<int>(L), recs);
        bars.push_back(all[L]);
        ASSERT_EQ(UpdateCandlePatterns(bars, static_cast<int>(recs.size()), recs, 1), 1);
        ASSERT_EQ(recs.size(), L + 1);
        EXPECT_EQ(recs.back().GetText(), full[L].GetText()) << L;
        EXPECT_EQ(recs.back().GetMeanBody(), full[L].GetMeanBody()) << L;
        EXPECT_EQ(recs.back().GetSmallBody(), full[L].GetSmallBody()) << L;
        // Rewriting the last record after the bar changed.
        bars.back() = Bar(d, d + 0.1, d - 0.1, d);
        ASSERT_EQ(UpdateCandlePatterns(bars, static_cast<int>(recs.size()), recs, 0), 1);
        std::vector<CCandlePattern> again;
        ScanCandlePatterns(bars, static_cast<int>(bars.size()), again);
        EXPECT_EQ(recs.back().GetText(), again.back().GetText()) << L;
        EXPECT_EQ(recs.back().GetMeanShadows(), again.back().GetMeanShadows()) << L;
    }
    // Nothing to redo at bar 0, and no reading past the records or the bars.
    std::vector<CCandlePattern> recs(1);
    EXPECT_EQ(UpdateCandlePatterns(all, 1, recs, 0), 0);
    EXPECT_EQ(UpdateCandlePatterns(all, 5, recs, 1), 0);
    std::vector<CCandlePattern> many(all.size());
    EXPECT_EQ(UpdateCandlePatterns(all, static_cast<int>(all.size()), many, 1), 0);
}

TEST(CandlePatterns, FirstMatchWins) {
    // A long white body in an up trend that also engulfs a black bar: only the engulfing
    // test comes first when the trend is down; in an up trend the long white body is named.
    const double u = LastClose(kUp);
    const Bars bars = With(kUp, {Bar(u + 0.6, u + 0.7, u - 0.1, u), Bar(u - 0.2, u + 3.1, u - 0.3, u + 3.0)});
    EXPECT_EQ(LastText(bars), Name(9));
}

// Reversal signals: bar fixtures of three bars (pp, p, bar) per signal.
struct SignalCase {
    int signal;
    CChartSingleQuote pp, p, bar;
    bool on;
};

TEST(ReversalSignals, EachSignalOnAndOff) {
    const SignalCase cases[] = {
        // CPR buy: opens low, closes high, lower high and low, close above the previous.
        {CCandleFlags::kCprBuy, Bar(10, 11, 9, 10), Bar(10, 12, 9, 9.5), Bar(8.1, 11, 8, 10.9), true},
        {CCandleFlags::kCprBuy, Bar(10, 11, 9, 10), Bar(10, 12, 9, 11.5), Bar(8.1, 11, 8, 10.9), false},
        {CCandleFlags::kCprSell, Bar(10, 11, 9, 10), Bar(10, 11, 8, 10.5), Bar(11.9, 12, 9, 9.1), true},
        {CCandleFlags::kCprSell, Bar(10, 11, 9, 10), Bar(10, 11, 8, 8.5), Bar(11.9, 12, 9, 9.1), false},
        {CCandleFlags::kHrBuy, Bar(10, 11, 9, 10), Bar(10, 13, 7, 10), Bar(8.1, 12, 8, 11.9), true},
        {CCandleFlags::kHrBuy, Bar(10, 11, 9, 10), Bar(10, 13, 7, 10), Bar(9, 12, 8, 11.9), false},
        {CCandleFlags::kHrSell, Bar(10, 11, 9, 10), Bar(10, 13, 7, 10), Bar(11.9, 12, 8, 8.1), true},
        {CCandleFlags::kHrSell, Bar(10, 11, 9, 10), Bar(10, 13, 7, 10), Bar(11.9, 14, 8, 8.1), false},
        {CCandleFlags::kIrBuy, Bar(12, 13, 11.5, 12), Bar(10, 11, 9, 10), Bar(11.5, 12, 11.2, 11.8), true},
        {CCandleFlags::kIrBuy, Bar(12, 13, 10.5, 12), Bar(10, 11, 9, 10), Bar(11.5, 12, 11.2, 11.8), false},
        {CCandleFlags::kIrSell, Bar(8, 8.5, 7, 8), Bar(10, 11, 9, 10), Bar(8.5, 8.8, 8, 8.2), true},
        {CCandleFlags::kIrSell, Bar(8, 9.5, 7, 8), Bar(10, 11, 9, 10), Bar(8.5, 8.8, 8, 8.2), false},
        {CCandleFlags::kKrBuy, Bar(10, 11, 9, 10), Bar(10, 11, 9, 10), Bar(9.5, 11.5, 8.5, 11.2), true},
        {CCandleFlags::kKrBuy, Bar(10, 11, 9, 10), Bar(10, 11, 9, 10), Bar(9.5, 11.5, 8.5, 10.8), false},
        {CCandleFlags::kKrSell, Bar(10, 11, 9, 10), Bar(10, 11, 9, 10), Bar(10.5, 11.5, 8.5, 8.8), true},
        {CCandleFlags::kKrSell, Bar(10, 11, 9, 10), Bar(10, 11, 9, 10), Bar(10.5, 11.5, 8.5, 9.2), false},
        {CCandleFlags::kOcrBuy, Bar(10, 11, 9, 10), Bar(10, 12, 9, 11.5), Bar(8.1, 11, 8, 10.9), true},
        {CCandleFlags::kOcrBuy, Bar(10, 11, 9, 10), Bar(10, 12, 9, 9.5), Bar(8.1, 11, 8, 10.9), false},
        {CCandleFlags::kOcrSell, Bar(10, 11, 9, 10), Bar(10, 11, 8, 8.5), Bar(11.9, 12, 9, 9.1), true},
        {CCandleFlags::kOcrSell, Bar(10, 11, 9, 10), Bar(10, 11, 8, 10.5), Bar(11.9, 12, 9, 9.1), false},
        {CCandleFlags::kPprBuy, Bar(10, 11, 9, 10), Bar(9, 10, 8, 9), Bar(9, 10.5, 8.5, 10.2), true},
        {CCandleFlags::kPprBuy, Bar(10, 11, 8, 10), Bar(9, 10, 8, 9), Bar(9, 10.5, 8.5, 10.2), false},
        {CCandleFlags::kPprSell, Bar(10, 11, 9, 10), Bar(11, 12, 10, 11), Bar(11, 11.5, 10.5, 9.8), true},
        {CCandleFlags::kPprSell, Bar(10, 12, 9, 10), Bar(11, 12, 10, 11), Bar(11, 11.5, 10.5, 9.8), false},
    };
    for (const SignalCase& c : cases) {
        const Bars bars = {c.pp, c.p, c.bar};
        std::vector<CCandleFlags> flags;
        ASSERT_EQ(ScanReversalSignals(bars, flags), 1);
        ASSERT_EQ(flags.size(), 3u);
        EXPECT_EQ(flags[2].Get(c.signal), c.on ? 1 : 0) << CCandleFlags::Label(c.signal) << c.on;
        EXPECT_FALSE(flags[0].Any());
        EXPECT_FALSE(flags[1].Any());
    }
}

TEST(ReversalSignals, UpdateAndShortSeries) {
    const Bars bars = {Bar(10, 11, 9, 10), Bar(10, 12, 9, 9.5), Bar(8.1, 11, 8, 10.9)};
    std::vector<CCandleFlags> flags;
    EXPECT_EQ(ScanReversalSignals(Bars{}, flags), 0);
    EXPECT_TRUE(flags.empty());
    // Two bars: a clear record.
    ASSERT_EQ(UpdateReversalSignals(Bars(bars.begin(), bars.begin() + 2), flags, 1), 1);
    ASSERT_EQ(flags.size(), 1u);
    EXPECT_FALSE(flags[0].Any());
    ASSERT_EQ(UpdateReversalSignals(bars, flags, 1), 1);
    EXPECT_EQ(flags.back().GetCPRBuy(), 1);
    ASSERT_EQ(UpdateReversalSignals(Bars{bars[0], bars[1], Bar(10, 11, 9, 10)}, flags, 0), 1);
    EXPECT_EQ(flags.size(), 2u);
    EXPECT_FALSE(flags.back().Any());
    EXPECT_EQ(std::string(CCandleFlags::Label(CCandleFlags::kPprSell)), "PPRsell ");
}

}  // namespace

namespace {

TEST(CandlePatterns, FlatStretchHasNoSpreadAndNoPattern) {
    // Identical bars: every z-score would divide by a zero spread; none is taken.
    const Bars bars(30, Bar(20, 20.5, 19.5, 20.2));
    std::vector<CCandlePattern> recs;
    ScanCandlePatterns(bars, 30, recs);
    for (const auto& r : recs) {
        EXPECT_EQ(r.GetText(), "");
        EXPECT_EQ(r.GetSmallBody(), 0);
        EXPECT_EQ(r.GetBodyAboveHalf(), 0);
    }
}

}  // namespace
