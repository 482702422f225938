/*
 * Compares each chart study with a slow second version written straight from its formula, and pins
 * down what happens on flat, short or badly sized input. A fixed walk of 48 bars feeds both sides,
 * and ExpectLines compares them bar by bar, treating the no-value mark as its own kind of result.
 * Later tests take the edge cases from tables, check that updating the newest bar equals a full
 * run, and that the overloads on plain prices equal those on bars. Several studies share output
 * variables through lambdas, so these are reset or cleared between cases.
 */
#include "chartdata/Indicators.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bars = std::vector<CChartSingleQuote>;
using Lines = std::vector<std::vector<double>>;
// Marks a bar for which a study has no result. It is compared exactly and never enters an average.
constexpr double NV = kStudyNoValue;

// Takes open, high, low, close in the usual reading order, but the constructor wants open, close,
// high, low. New bars should go through here so that the order is changed in one place.
CChartSingleQuote Bar(double o, double h, double l, double c, uint32_t v = 1000) {
    return CChartSingleQuote(o, c, h, l, v);
}

// 48 bars of a walk with rises, falls, gaps and a flat stretch (bars 30 to 36), so that every
// study meets moves of both signs, zero changes and a zero range.
Bars Fixture() {
    Bars bars;
    double c = 50;
    for (int i = 0; i < 48; ++i) {
        // Each bar opens at the previous close, so a flat bar has neither a range nor a change
        // from the bar before it.
        const double o = c;
        if (i >= 30 && i <= 36) {
            bars.push_back(Bar(o, o, o, o, 500));
            continue;
        }
        // The sine gives moves of both signs and each seventh bar is pushed down by 2. No random
        // source is used, so every run sees the same bars.
        const double step = std::sin(i * 1.7) * 1.5 + (i % 7 == 0 ? -2.0 : 0.4);
        c = std::round((o + step) * 100) / 100;
        // The high lies at least 0.25 above the body and the low at least 0.2 below it, so outside
        // the flat stretch no bar has a zero range.
        const double h = std::max(o, c) + 0.25 + (i % 3) * 0.1;
        const double l = std::min(o, c) - 0.2 - (i % 4) * 0.05;
        bars.push_back(Bar(o, h, l, c, 1000 + 37 * static_cast<uint32_t>(i % 11)));
    }
    return bars;
}

// Reference formulas, written from the definitions: every value from its own window.
double Tp(const CChartSingleQuote& b) { return (b.GetHigh() + b.GetLow() + b.GetClose()) / 3; }
// Both ends are included, so to must not be below from: with to = from - 1 the divisor would be 0.
double Mean(const std::vector<double>& v, int from, int to) {
    double s = 0;
    for (int i = from; i <= to; ++i) s += v[i];
    return s / (to - from + 1);
}
// Works for getters that return double. The volume getter has another type, so the volumes are
// gathered in a loop of their own.
std::vector<double> Col(const Bars& b, double (CChartSingleQuote::*get)() const) {
    std::vector<double> v;
    for (const auto& x : b) v.push_back((x.*get)());
    return v;
}
// The first n values are means of everything so far; after that the weight 2 / (n + 1) applies.
// For 1, 2, 3 and n = 2 this gives 1, 1.5, then 2/3 * 3 + 1/3 * 1.5 = 2.5. n must be at least 1,
// since otherwise the first step would read before the array.
std::vector<double> Ema(const std::vector<double>& v, int n) {
    std::vector<double> e(v.size());
    for (size_t i = 0; i < v.size(); ++i)
        e[i] = static_cast<int>(i) < n ? Mean(v, 0, static_cast<int>(i))
                                       : 2.0 / (n + 1) * v[i] + (1 - 2.0 / (n + 1)) * e[i - 1];
    return e;
}
double Hi(const Bars& b, int from, int to) {
    // Starts below any real price so that the first bar in the window replaces it; Lo does the
    // same from above.
    double m = -1e300;
    for (int i = from; i <= to; ++i) m = std::max(m, b[i].GetHigh());
    return m;
}
double Lo(const Bars& b, int from, int to) {
    double m = 1e300;
    for (int i = from; i <= to; ++i) m = std::min(m, b[i].GetLow());
    return m;
}
// Reads the bar before, so i must be at least 1; callers treat bar 0 on their own.
double Tr(const Bars& b, int i) {
    const double pc = b[i - 1].GetClose();
    return std::max({b[i].GetHigh() - b[i].GetLow(), std::fabs(b[i].GetHigh() - pc),
                     std::fabs(pc - b[i].GetLow())});
}

void ExpectLines(const Lines& got, const Lines& want, const std::string& what) {
    // A fatal check leaves only this helper, and the calling test goes on with its next case. It
    // also keeps the loops below from indexing past the shorter side.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t k = 0; k < got.size(); ++k) {
        ASSERT_EQ(got[k].size(), want[k].size()) << what << " line " << k;
        for (size_t i = 0; i < got[k].size(); ++i) {
            const double g = got[k][i], w = want[k][i];
            // A missing value must be missing on both sides; going through the tolerance could
            // hide a mark set against a number.
            if (w == NV || g == NV) {
                EXPECT_EQ(g, w) << what << " line " << k << " bar " << i;
            } else {
                // The tolerance is relative above 1 and absolute below it, so volume sums in the
                // thousands and ratios near 0 are both compared sensibly.
                EXPECT_NEAR(g, w, 1e-9 * std::max(1.0, std::fabs(w)))
                    << what << " line " << k << " bar " << i;
            }
        }
    }
}

// One row of the main table. compute calls the study and may set the shared start variable, while
// reference returns the same lines from the formula, zeros included for bars before the first
// value.
struct StudyCase {
    std::string name;
    std::function<Lines(const Bars&)> compute;  // the code under test
    std::function<Lines(const Bars&)> reference;
    // The convention differs between studies. CMO 6 has its first value at bar 6 and reports 7,
    // one past it, while CCI 7 also begins at bar 6 and reports 6.
    int start;  // expected start index, -1 none
};

TEST(Indicators, EveryStudyMatchesItsDefinitionOnTheFixture) {
    const Bars bars = Fixture();
    const int N = static_cast<int>(bars.size());
    // Captured by reference in the compute lambdas, which pass it to the study as its output; the
    // loop at the end reads it after each call.
    int start = -1;
    const std::vector<double> C = Col(bars, &CChartSingleQuote::GetClose);
    std::vector<double> V;
    for (const auto& b : bars) V.push_back(b.GetVolume());

    std::vector<StudyCase> cases = {
        {"SMA 5 close",
         [&](const Bars& b) { Lines o(1); ComputePriceSMA(b, o[0], 5, 3); return o; },
         [&](const Bars&) {
             Lines o(1);
             // Until five closes exist the window shrinks, so bars 0 to 3 are cumulative means and
             // not gaps. Price type 3 is the close and 4 the typical price.
             for (int i = 0; i < N; ++i) o[0].push_back(Mean(C, std::max(0, i - 4), i));
             return o;
         }, -1},
        {"EMA 6 typical",
         [&](const Bars& b) { Lines o(1); ComputePriceEMA(b, o[0], 6, 4); return o; },
         [&](const Bars& b) {
             std::vector<double> tp;
             for (const auto& x : b) tp.push_back(Tp(x));
             return Lines{Ema(tp, 6)};
         }, -1},
        {"RSI 9",
         [&](const Bars& b) { Lines o(1); ComputeRSI(b, o[0], 9, 3); return o; },
         [&](const Bars&) {
             Lines o(1, std::vector<double>(N, 0.0));
             double g = 0, l = 0;
             // The first averages are plain means of nine changes, which need ten closes; the
             // first value is therefore at bar 9.
             for (int i = 1; i <= 9; ++i) {
                 g += std::max(C[i] - C[i - 1], 0.0);
                 l += std::max(C[i - 1] - C[i], 0.0);
             }
             g /= 9;
             l /= 9;
             for (int i = 9; i < N; ++i) {
                 // Bar 9 uses the starting means as they are. Smoothing it too would count its
                 // change twice.
                 if (i > 9) {
                     g = (8 * g + std::max(C[i] - C[i - 1], 0.0)) / 9;
                     l = (8 * l + std::max(C[i - 1] - C[i], 0.0)) / 9;
                 }
                 // The fixture moves within its first nine changes, and a flat bar only shrinks
                 // the averages by 8/9, so both cannot reach 0 here. Flat RSI input is covered by
                 // the edge case table.
                 o[0][i] = g + l == 0 ? NV : 100 * g / (g + l);
             }
             return o;
         }, -1},
        {"CMO 6",
         [&](const Bars& b) { Lines o(1); ComputeCMO(b, o[0], 6, start); return o; },
         [&](const Bars&) {
             Lines o(1, std::vector<double>(N, 0.0));
             for (int i = 6; i < N; ++i) {
                 double u = 0, d = 0;
                 // Six changes need seven closes, so the first value is at bar 6. Changes 30 to 36
                 // are all zero, so the windows ending at bars 35 and 36 have no movement and must
                 // read 0.
                 for (int j = i - 5; j <= i; ++j) {
                     u += std::max(C[j] - C[j - 1], 0.0);
                     d += std::max(C[j - 1] - C[j], 0.0);
                 }
                 o[0][i] = u + d == 0 ? 0 : (u - d) / (u + d) * 100;
             }
             return o;
         }, 7},
        {"Bollinger %B 8 x2",
         [&](const Bars& b) { Lines o(1); ComputeBollingerPercentB(b, o[0], 8, 2.0, start); return o; },
         [&](const Bars& b) {
             Lines o(1, std::vector<double>(N, 0.0));
             std::vector<double> tp;
             for (const auto& x : b) tp.push_back(Tp(x));
             for (int i = 7; i < N; ++i) {
                 const double m = Mean(tp, i - 7, i);
                 double ss = 0;
                 for (int j = i - 7; j <= i; ++j) ss += (tp[j] - m) * (tp[j] - m);
                 // Divides by the full count of 8, not by 7: the population deviation.
                 const double s = std::sqrt(ss / 8);
                 // The bands lie 4 * s apart, so a close on the lower band reads 0 and one on the
                 // upper band 100. The bands are built on typical prices, yet it is the close that
                 // is placed between them.
                 o[0][i] = s < 1e-9 ? 0 : (C[i] - (m - 2 * s)) / (4 * s) * 100;
             }
             return o;
         }, 8},
        {"Ultimate 3 5 9",
         [&](const Bars& b) { Lines o(1); ComputeUltimateOscillator(b, o[0], 3, 5, 9, start); return o; },
         [&](const Bars& b) {
             Lines o(1, std::vector<double>(N, 0.0));
             auto ratio = [&](int end, int n) {
                 double bp = 0, tr = 0;
                 for (int j = end - n + 1; j <= end; ++j) {
                     bp += b[j].GetClose() - std::min(b[j].GetLow(), b[j - 1].GetClose());
                     tr += Tr(b, j);
                 }
                 // The close is never below the low, so a real ratio is never negative and -1 can
                 // stand for a window without range.
                 return tr == 0 ? -1.0 : bp / tr;
             };
             for (int i = 9; i < N; ++i) {
                 const double a = ratio(i, 3), m = ratio(i, 5), l = ratio(i, 9);
                 // The weights 4, 2 and 1 add up to 7. One window without range is enough to lose
                 // the value, so the three-bar window goes missing inside the flat stretch even
                 // while the longer ones still have a range.
                 o[0][i] = (a < 0 || m < 0 || l < 0) ? NV : (4 * a + 2 * m + l) / 7 * 100;
             }
             return o;
         }, 10},
        {"VHF 6",
         [&](const Bars& b) { Lines o(1); ComputeVHF(b, o[0], 6, start); return o; },
         [&](const Bars&) {
             Lines o(1, std::vector<double>(N, 0.0));
             for (int i = 6; i < N; ++i) {
                 // closes i-5..i against the changes of closes i-6..i-1 ... as windowed
                 const int k = i - 6;
                 double hi = -1e300, lo = 1e300, s = 0;
                 for (int j = k + 1; j <= k + 6; ++j) hi = std::max(hi, C[j]), lo = std::min(lo, C[j]);
                 // Adds six changes beginning at close k, although the range above leaves close k
                 // out. For bar 6 that is the range of closes 1 to 6 over the steps 0 to 1 up to 5
                 // to 6.
                 for (int j = k; j < k + 6; ++j) s += std::fabs(C[j + 1] - C[j]);
                 o[0][i] = s == 0 ? 0 : (hi - lo) / s;
             }
             return o;
         }, 7},
        {"PVO 4 9",
         [&](const Bars& b) { Lines o(1); ComputeVolumeOscillator(b, o[0], 4, 9); return o; },
         [&](const Bars&) {
             // The difference is taken relative to the short average. This study takes its short
             // period first.
             const auto s = Ema(V, 4), l = Ema(V, 9);
             Lines o(1);
             for (int i = 0; i < N; ++i) o[0].push_back((s[i] - l[i]) * 100 / s[i]);
             return o;
         }, -1},
        {"PPO 10 4",
         [&](const Bars& b) { Lines o(1); ComputePriceOscillator(b, o[0], 10, 4); return o; },
         [&](const Bars&) {
             // Here the long period is passed first, the reverse of the volume oscillator, so the
             // 4 is still the short average.
             const auto s = Ema(C, 4), l = Ema(C, 10);
             Lines o(1);
             for (int i = 0; i < N; ++i) o[0].push_back((s[i] - l[i]) * 100 / s[i]);
             return o;
         }, -1},
        {"Williams %R 5",
         [&](const Bars& b) { Lines o(1); ComputeWilliamsR(b, o[0], 5, start); return o; },
         [&](const Bars& b) {
             Lines o(1, std::vector<double>(N, 0.0));
             for (int i = 4; i < N; ++i) {
                 const double hh = Hi(b, i - 4, i), ll = Lo(b, i - 4, i);
                 // Runs from 0 at the highest high to -100 at the lowest low: with a high of 13, a
                 // low of 9 and a close of 11 it is 2 / 4 * -100 = -50. A window without range
                 // reads 0.
                 o[0][i] = hh == ll ? 0 : (hh - C[i]) / (hh - ll) * -100;
             }
             return o;
         }, 5},
        {"Williams A/D",
         [&](const Bars& b) { Lines o(1); ComputeWilliamsAD(b, o[0], start); return o; },
         [&](const Bars& b) {
             Lines o(1, std::vector<double>(N, 0.0));
             for (int i = 1; i < N; ++i) {
                 // A rise adds the distance from the lower of today's low and the last close; a
                 // fall adds a negative distance from the higher of today's high and the last
                 // close. An unchanged close adds nothing.
                 double step = 0;
                 if (C[i] > C[i - 1]) step = C[i] - std::min(b[i].GetLow(), C[i - 1]);
                 if (C[i] < C[i - 1]) step = C[i] - std::max(b[i].GetHigh(), C[i - 1]);
                 o[0][i] = o[0][i - 1] + step;
             }
             return o;
         }, 2},
        {"OBV",
         [&](const Bars& b) { Lines o(1); ComputeOBV(b, o[0]); return o; },
         [&](const Bars&) {
             // The running total begins with the first bar's own volume, not with 0.
             Lines o(1, std::vector<double>(N, V[0]));
             for (int i = 1; i < N; ++i)
                 o[0][i] = o[0][i - 1] + (C[i] > C[i - 1] ? V[i] : C[i] < C[i - 1] ? -V[i] : 0);
             return o;
         }, -1},
        {"PVT",
         [&](const Bars& b) { Lines o(1); ComputePVT(b, o[0]); return o; },
         [&](const Bars&) {
             Lines o(1, std::vector<double>(N, 0.0));
             // Weights the volume by the relative change, so the close before must not be 0. The
             // fixture has none; the edge case table shows what the study does with one.
             for (int i = 1; i < N; ++i) o[0][i] = o[0][i - 1] + (C[i] - C[i - 1]) / C[i - 1] * V[i];
             return o;
         }, -1},
        {"Stochastic fast 5 3",
         [&](const Bars& b) {
             Lines o(2);
             int sd = 0;
             // The four numbers are the raw period, the %D period, the extra period of the full
             // form, and the form, 0 being fast.
             ComputeStochastic(b, o[0], o[1], 5, 3, 0, 0, start, sd);
             // The table has room for one start index only, so the second one is checked on the
             // spot: raw values from bar 4 and a three-bar average give 6.
             EXPECT_EQ(sd, 6);
             return o;
         },
         [&](const Bars& b) {
             Lines o(2, std::vector<double>(N, 0.0));
             auto raw = [&](int i) {
                 const double hh = Hi(b, i - 4, i), ll = Lo(b, i - 4, i);
                 // A flat window reads 0 here and is not marked as missing, so it still counts in
                 // the %D average.
                 return hh == ll ? 0 : (C[i] - ll) / (hh - ll) * 100;
             };
             for (int i = 4; i < N; ++i) o[0][i] = raw(i);
             for (int i = 6; i < N; ++i) o[1][i] = (raw(i) + raw(i - 1) + raw(i - 2)) / 3;
             return o;
         }, 4},
        {"DMI 5",
         [&](const Bars& b) {
             Lines o(3);
             int s1 = 0, s2 = 0;
             ComputeDMI(b, o[0], o[1], o[2], 5, start, s1, s2);
             return o;
         },
         [&](const Bars& b) {
             Lines o(3, std::vector<double>(N, 0.0));
             double sp = 0, sm = 0, st = 0, adx = 0;
             for (int i = 1; i < N; ++i) {
                 const double up = b[i].GetHigh() - b[i - 1].GetHigh();
                 const double dn = b[i - 1].GetLow() - b[i].GetLow();
                 double p = 0, m = 0;
                 // At most one side counts per bar, and it is the larger move. When the opposite
                 // extreme is unchanged, neither branch applies: a higher high over an equal low
                 // leaves both at 0.
                 if (up > 0 && (dn < 0 || (dn > 0 && dn < up))) p = up;
                 else if ((up > 0 && dn > 0 && dn > up) || (up < 0 && dn > 0)) m = dn;
                 // The first bar starts the sums. After that each keeps 1 - 1/5 = 0.8 of its old
                 // value, which fades old bars out without storing a window.
                 if (i == 1) sp = p, sm = m, st = Tr(b, i);
                 else sp = sp * 0.8 + p, sm = sm * 0.8 + m, st = st * 0.8 + Tr(b, i);
                 const double pdi = sp / st * 100, mdi = sm / st * 100;
                 o[0][i] = pdi;
                 o[1][i] = mdi;
                 const double dx = pdi + mdi > 0 ? std::fabs(pdi - mdi) / (pdi + mdi) * 100 : 0;
                 // The ADX starts from the first DX and then moves a fifth of the way to each new
                 // one, beginning at bar 1 and not after a full period.
                 adx = i == 1 ? dx : (4 * adx + dx) / 5;
                 o[2][i] = adx;
             }
             return o;
         }, 2},
        {"MACD 4 3 9",
         [&](const Bars& b) { Lines o(3); ComputeMACD(b, o[0], o[1], o[2], 4, 3, 9); return o; },
         [&](const Bars&) {
             Lines o(3, std::vector<double>(N, 0.0));
             // Both averages start at the first close, unlike Ema above with its cumulative means.
             // The factors show the order of the periods: 4 gives 2/5 = 0.4 for the fast line, 3
             // gives 2/4 = 0.5 for the signal, and 9 gives 2/10 = 0.2 for the slow line.
             double f = C[0], s = C[0], g = 0;
             for (int i = 1; i < N; ++i) {
                 f += 0.4 * (C[i] - f);
                 s += 0.2 * (C[i] - s);
                 // The signal follows the difference of the two lines just updated, so it has to
                 // come after them.
                 g += 0.5 * (f - s - g);
                 o[0][i] = f - s;
                 o[1][i] = g;
                 o[2][i] = f - s - g;
             }
             return o;
         }, -1},
        {"CCI 7",
         [&](const Bars& b) { Lines o(1); ComputeCCI(b, o[0], 7, start); return o; },
         [&](const Bars& b) {
             Lines o(1, std::vector<double>(N, 0.0));
             std::vector<double> tp;
             for (const auto& x : b) tp.push_back(Tp(x));
             for (int i = 6; i < N; ++i) {
                 const double m = Mean(tp, i - 6, i);
                 double md = 0;
                 for (int j = i - 6; j <= i; ++j) md += std::fabs(tp[j] - m);
                 // The flat stretch fills exactly one window of seven, the one ending at bar 36,
                 // and that value must be missing. The small limit instead of 0 allows for
                 // rounding in the mean.
                 o[0][i] = md < 1e-9 ? NV : (tp[i] - m) / (md / 7 * 0.015);
             }
             return o;
         }, 6},
        {"Bollinger bands 6 x1.5",
         [&](const Bars& b) { Lines o(3); ComputeBollingerBands(b, o[0], o[1], o[2], 6, 1.5, start); return o; },
         [&](const Bars& b) {
             Lines o(3, std::vector<double>(N, 0.0));
             std::vector<double> tp;
             for (const auto& x : b) tp.push_back(Tp(x));
             for (int i = 5; i < N; ++i) {
                 const double m = Mean(tp, i - 5, i);
                 double ss = 0;
                 for (int j = i - 5; j <= i; ++j) ss += (tp[j] - m) * (tp[j] - m);
                 const double s = std::sqrt(ss / 6);
                 // Lines come in the order upper, middle, lower, and the study takes its period
                 // before the multiplier.
                 o[0][i] = m + 1.5 * s;
                 o[1][i] = m;
                 o[2][i] = m - 1.5 * s;
             }
             return o;
         }, 5},
        {"Keltner 5 x2",
         [&](const Bars& b) { Lines o(3); ComputeKeltnerChannel(b, o[0], o[1], o[2], 2.0, 5, start); return o; },
         [&](const Bars& b) {
             Lines o(3, std::vector<double>(N, 0.0));
             std::vector<double> tp, tr;
             for (int i = 0; i < N; ++i) {
                 tp.push_back(Tp(b[i]));
                 // Bar 0 has no close before it, so its range is just high minus low.
                 tr.push_back(i == 0 ? b[0].GetHigh() - b[0].GetLow() : Tr(b, i));
             }
             for (int i = 4; i < N; ++i) {
                 // Here the middle line comes first, then upper and lower, and the multiplier is
                 // passed before the period; both differ from the Bollinger bands.
                 o[0][i] = Mean(tp, i - 4, i);
                 o[1][i] = o[0][i] + 2 * Mean(tr, i - 4, i);
                 o[2][i] = o[0][i] - 2 * Mean(tr, i - 4, i);
             }
             return o;
         }, 4},
    };
    for (const StudyCase& c : cases) {
        // Cleared so that a study which forgets to set its start cannot pass with the value of the
        // case before it.
        start = -1;
        const Lines got = c.compute(bars);
        ExpectLines(got, c.reference(bars), c.name);
        if (c.start >= 0) {
            EXPECT_EQ(start, c.start) << c.name;
        }
    }
}

TEST(Indicators, KdjMatchesItsDefinitionAndStopsWhereARangeSumReachesZero) {
    // Bars 30 to 36 of the fixture are flat: windows inside them have no range.
    const Bars fixture = Fixture();
    // Keeps only the bars before the flat stretch, so each window has a range and the study runs
    // through.
    const Bars ranged(fixture.begin(), fixture.begin() + 30);
    const int N = static_cast<int>(ranged.size());
    StudySeries k, d;
    int sk = 0, sd = 0;
    ASSERT_EQ(ComputeKDJ(ranged, k, d, 3, 2, 4, sk, sd), 1);
    // With 30 bars, W = 28 windows of three bars and M = 27 sums over two windows. The first value
    // stands at bar 3, and the reported start is 30 - 27 + 1 = 4, one past it.
    const int W = N - 3 + 1, M = W - 2 + 1;
    EXPECT_EQ(sk, N - M + 1);
    EXPECT_EQ(sd, N - M + 1);
    std::vector<double> want(M);
    for (int m = 0; m < M; ++m) {
        // Divides the sum of the distances by the sum of the ranges. That is not the mean of two
        // separate ratios: the wider window weighs more.
        double num = 0, den = 0;
        for (int w = m; w < m + 2; ++w) {
            const int end = w + 2;
            num += ranged[end].GetClose() - Lo(ranged, w, end);
            den += Hi(ranged, w, end) - Lo(ranged, w, end);
        }
        want[m] = num / den * 100;
    }
    const std::vector<double> wantD = Ema(want, 4);
    // Bars before the first value hold zeros, so both lines stay as long as the bars.
    std::vector<double> padK(N - M, 0.0), padD(N - M, 0.0);
    padK.insert(padK.end(), want.begin(), want.end());
    padD.insert(padD.end(), wantD.begin(), wantD.end());
    ExpectLines({k, d}, {padK, padD}, "KDJ");

    // A sliding range sum of 0 after the first value: nothing at all, whatever the periods;
    // a first sum of 0 reads 0.
    const Bars flat(6, Bar(5, 5, 5, 5));
    struct Case {
        const char* what;
        const Bars* bars;
        int n, s, dN;
        std::vector<double> k;  // empty: no output
    } cases[] = {
        {"fixture (3,2,4)", &fixture, 3, 2, 4, {}},
        {"fixture (3,3,3)", &fixture, 3, 3, 3, {}},
        {"fixture (4,2,3)", &fixture, 4, 2, 3, {}},
        {"flat, several K values", &flat, 2, 2, 1, {}},
        {"flat, one K value", &flat, 3, 4, 1, {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The outputs are not empty at the start. A refused run must leave 7 and 8 untouched, and
        // a successful one must append behind them.
        StudySeries ck{7.0}, cd{8.0};
        const int r = ComputeKDJ(*c.bars, ck, cd, c.n, c.s, c.dN, sk, sd);
        EXPECT_EQ(r, c.k.empty() ? 0 : 1);
        std::vector<double> wantK{7.0}, wantD{8.0};
        wantK.insert(wantK.end(), c.k.begin(), c.k.end());
        // The K values serve for D too, since any average of zeros is zero.
        wantD.insert(wantD.end(), c.k.begin(), c.k.end());
        EXPECT_EQ(ck, wantK);
        EXPECT_EQ(cd, wantD);
    }
}

TEST(Indicators, StochasticSlowAndFullAverageTheRawLine) {
    const Bars bars = Fixture();
    const int N = static_cast<int>(bars.size());
    // The prefixes f, s and u stand for the fast, slow and full results; fk holds the raw line
    // from which the others are rebuilt.
    StudySeries fk, fd, sk, sd, uk, ud;
    int a = 0, b = 0;
    ASSERT_EQ(ComputeStochastic(bars, fk, fd, 5, 4, 0, 0, a, b), 1);
    // The slow form smooths the raw line over a fixed three bars and uses the 4 for %D.
    ASSERT_EQ(ComputeStochastic(bars, sk, sd, 5, 4, 0, 1, a, b), 1);
    EXPECT_EQ(a, 4 + 2);   // raw values from bar 4, three-bar average
    EXPECT_EQ(b, 4 + 2 + 3);
    // In the full form the 4 smooths the raw line and the 2 that follows it is the %D period. The
    // last argument selects the form.
    ASSERT_EQ(ComputeStochastic(bars, uk, ud, 5, 4, 2, 2, a, b), 1);
    EXPECT_EQ(a, 4 + 3);
    EXPECT_EQ(b, 4 + 3 + 1);
    auto avg = [](const StudySeries& s, int i, int n) {
        double sum = 0;
        for (int j = i - n + 1; j <= i; ++j) {
            // One missing value in the window makes the average missing too; adding it up would
            // spoil the sum.
            if (s[j] == NV) return NV;
            sum += s[j];
        }
        return sum / n;
    };
    // Bar 9 is where the slow %D begins, the last of the lines compared here, so all windows below
    // are filled.
    for (int i = 9; i < N; ++i) {
        const double slowK = avg(fk, i, 3), fullK = avg(fk, i, 4);
        if (slowK == NV) EXPECT_EQ(sk[i], NV); else EXPECT_NEAR(sk[i], slowK, 1e-9) << i;
        if (fullK == NV) EXPECT_EQ(uk[i], NV); else EXPECT_NEAR(uk[i], fullK, 1e-9) << i;
        const double slowD = avg(sk, i, 4);
        if (slowD == NV) EXPECT_EQ(sd[i], NV); else EXPECT_NEAR(sd[i], slowD, 1e-9) << i;
    }
}

TEST(Indicators, HelpersOnArrays) {
    const std::vector<double> v = {1, 2, 3, 4, 5};
    EXPECT_EQ(ExpMovingAverage(v, 2), (std::vector<double>{1, 1.5, 2.5, 3.5, 4.5}));
    // The simple average gives only full windows, 5 - 2 + 1 = 4 values, while the exponential one
    // keeps the input's length by starting with cumulative means.
    EXPECT_EQ(SimpleMovingAverage(v, 2), (std::vector<double>{1.5, 2.5, 3.5, 4.5}));
    // A zero is a missing price: a result of 0 so far gives way to the next value.
    struct Rolling {
        std::vector<double> values;
        int n;
        std::vector<double> max, min;
    };
    // For -2, 0, -5 the maximum first climbs to 0, and that 0 then gives way to -5, which is why
    // it ends below the -2 it began with. For 0, 5, 3 the minimum moves 0, 5, 3 and never stays at
    // the zero.
    const Rolling rolling[] = {
        {{1, 2, 3, 4, 5}, 3, {3, 4, 5}, {1, 2, 3}},
        {{0, 5, 3}, 3, {5}, {3}},
        {{0, 0}, 2, {0}, {0}},
        {{0, -3}, 2, {-3}, {-3}},
        {{-2, 0, -5}, 3, {-5}, {-5}},
        {{-1, -3}, 2, {-1}, {-3}},
    };
    for (const Rolling& r : rolling) {
        EXPECT_EQ(RollingMax(r.values, r.n), r.max) << ::testing::PrintToString(r.values);
        EXPECT_EQ(RollingMin(r.values, r.n), r.min) << ::testing::PrintToString(r.values);
    }
    // A period longer than the series, zero or negative gives an empty result and no partial one.
    EXPECT_TRUE(ExpMovingAverage(v, 6).empty());
    EXPECT_TRUE(ExpMovingAverage(v, 0).empty());
    EXPECT_TRUE(SimpleMovingAverage(v, -1).empty());
    EXPECT_TRUE(RollingMax(v, 0).empty());
    BollingerResult bb;
    // The mean is 40 / 8 = 5 and the squared distances add up to 32, so the deviation is the root
    // of 32 / 8, which is 2.
    ASSERT_TRUE(BollingerBands(std::vector<double>{2, 4, 4, 4, 5, 5, 7, 9}, 8, 2.0, bb));
    EXPECT_DOUBLE_EQ(bb.middle[0], 5.0);  // population deviation 2
    EXPECT_DOUBLE_EQ(bb.upper[0], 9.0);
    EXPECT_DOUBLE_EQ(bb.lower[0], 1.0);
    EXPECT_FALSE(BollingerBands(v, 9, 2.0, bb));
}

TEST(Indicators, BarPrices) {
    const Bars bars = {Bar(10, 13, 9, 11, 700)};
    // The index is the price type: 0 open, 1 high, 2 low, 3 close, 4 typical price, 6 volume. Type
    // 7 gives 0, as do the bar indexes outside the series below.
    const double want[] = {10, 13, 9, 11, (13 + 9 + 11) / 3.0, 11, 700, 0};
    for (int t = 0; t < 8; ++t) EXPECT_NEAR(GetBarPrice(bars, t, 0), want[t], 1e-12) << t;
    EXPECT_EQ(GetBarPrice(bars, 3, 1), 0.0);
    EXPECT_EQ(GetBarPrice(bars, 3, -1), 0.0);
    // Filled with -1 so that an entry left untouched can be told from one written as 0.
    double out[3] = {-1, -1, -1};
    FillBarPrices(bars, out, 1, 3);  // count past the bars: only bar 0
    EXPECT_EQ(out[0], 13);
    EXPECT_EQ(out[1], -1);
}

Bars Closes(const std::vector<double>& c) {
    Bars b;
    // Gives each bar a range of 1 around its close, so that only the closes vary and a zero range
    // cannot interfere with what a case tests.
    for (double x : c) b.push_back(Bar(x, x + 0.5, x - 0.5, x));
    return b;
}

struct EdgeCase {
    const char* name;
    std::function<Lines(int& start)> compute;  // the lines a study fills
    Lines want;                                // empty lines: nothing computed
    int start;                                 // expected start index, -1 not checked
};

TEST(Indicators, EdgeCasesOfTheStudies) {
    const Bars flat = {Bar(5, 5, 5, 5), Bar(5, 5, 5, 5), Bar(5, 5, 5, 5), Bar(5, 5, 5, 5)};
    // The stochastic needs a + b + 2 bars, so periods 2 and 1 take five and the four flat bars
    // would be refused.
    Bars flat5 = flat;
    flat5.push_back(Bar(5, 5, 5, 5));
    const Bars fixture = Fixture();
    // One bar short on purpose: periods 5 and 3 need ten.
    const Bars nine(fixture.begin(), fixture.begin() + 9);
    // The expected PVT steps are +10 for 10 to 11 and -100 for 11 to 0. Nothing can be divided by
    // the zero close, so the total returns to 0, and 12 to 15 then adds 25.
    const Bars pvt = {Bar(10, 10, 10, 10, 100), Bar(11, 11, 11, 11, 100), Bar(0, 0, 0, 0, 100),
                      Bar(12, 12, 12, 12, 100), Bar(15, 15, 15, 15, 100)};
    // The highs and lows of the first pair are equal: a range without direction.
    const Bars undirected = {Bar(10, 11, 9, 10), Bar(10, 11, 9, 10), Bar(10, 13, 10, 12),
                             Bar(12, 12.5, 11, 11)};
    auto one = [](auto f) {
        // Makes fresh empty lines on each call, so a study that refuses returns them empty, just
        // as the table expects.
        return [f](int& start) { Lines o(1); f(o[0], start); return o; };
    };
    auto three = [](auto f) {
        return [f](int& start) { Lines o(3); f(o[0], o[1], o[2], start); return o; };
    };
    // Some rows follow one value through a change. CMO with period 2 over 4, 5, 5, 5, 6 sees only
    // a gain at bar 2 (100), no change at all at bar 3 (0) and a gain again at bar 4 (100). RSI
    // with period 1 keeps nothing of older changes, so it drops from 100 to 0 right after the
    // move.
    const std::vector<EdgeCase> cases = {
        // RSI keeps its own choice: only gains read 100; no movement reads 0.
        {"RSI rising", one([](StudySeries& o, int&) { ComputeRSI(Closes({1, 2, 3, 4, 5, 6}), o, 3, 3); }),
         {{0, 0, 0, 100, 100, 100}}, -1},
        {"RSI flat", one([](StudySeries& o, int&) { ComputeRSI(Closes({4, 4, 4, 4, 4}), o, 2, 3); }),
         {{0, 0, 0, 0, 0}}, -1},
        {"RSI flat window after moves", one([](StudySeries& o, int&) { ComputeRSI(std::vector<double>{4, 5, 5, 5, 5}, o, 1); }),
         {{0, 100, 0, 0, 0}}, -1},
        {"CMO flat window reads 0",
         one([](StudySeries& o, int& s) { ComputeCMO(Closes({4, 5, 5, 5, 6}), o, 2, s); }),
         {{0, 0, 100, 0, 100}}, 3},
        {"Williams %R flat reads 0", one([&](StudySeries& o, int& s) { ComputeWilliamsR(flat, o, 2, s); }),
         {{0, 0, 0, 0}}, 2},
        {"CCI flat", one([&](StudySeries& o, int& s) { ComputeCCI(flat, o, 2, s); }),
         {{0, NV, NV, NV}}, 1},
        {"%B flat reads 0",
         one([](StudySeries& o, int& s) { ComputeBollingerPercentB(Closes({10.1, 10.1, 10.1, 10.1}), o, 3, 2.0, s); }),
         {{0, 0, 0, 0}}, 3},
        {"Ultimate flat", one([&](StudySeries& o, int& s) { ComputeUltimateOscillator(flat, o, 1, 1, 2, s); }),
         {{0, 0, NV, NV}}, 3},
        {"Ultimate middle period above the long one",
         one([&](StudySeries& o, int& s) { ComputeUltimateOscillator(fixture, o, 7, 20, 14, s); }), {{}}, -1},
        {"VHF flat reads 0", one([&](StudySeries& o, int& s) { ComputeVHF(flat, o, 2, s); }),
         {{0, 0, 0, 0}}, 3},
        {"VHF period 0: a zero per bar",
         one([](StudySeries& o, int& s) { ComputeVHF(Closes({3, 5, 4}), o, 0, s); }), {{0, 0, 0}}, 1},
        {"VHF negative period", one([](StudySeries& o, int& s) { ComputeVHF(Closes({3, 5, 4}), o, -1, s); }),
         {{}}, -1},
        {"DMI flat: no range, no value", three([&](StudySeries& p, StudySeries& m, StudySeries& a, int& s) {
             int s1 = 0, s2 = 0;
             ComputeDMI(flat, p, m, a, 2, s, s1, s2);
         }),
         {{0, NV, NV, NV}, {0, NV, NV, NV}, {0, NV, NV, NV}}, 2},
        {"DMI range without direction: DX 0 starts the ADX",
         three([&](StudySeries& p, StudySeries& m, StudySeries& a, int& s) {
             int s1 = 0, s2 = 0;
             ComputeDMI(undirected, p, m, a, 2, s, s1, s2);
         }),
         {{0, 0, 50, 100 / 3.5}, {0, 0, 0, 0}, {0, 0, 50, 75}}, 2},
        {"Stochastic fast flat: raw %K reads 0", three([&](StudySeries& k, StudySeries& d, StudySeries&, int& s) {
             int sd = 0;
             ComputeStochastic(flat5, k, d, 2, 1, 0, 0, s, sd);
         }),
         {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {}}, 1},
        {"Stochastic needs a + b + 2 bars", three([&](StudySeries& k, StudySeries& d, StudySeries&, int& s) {
             int sd = 0;
             ComputeStochastic(nine, k, d, 5, 3, 0, 0, s, sd);
         }),
         {{}, {}, {}}, -1},
        {"PVT restarts from 0 after a zero close", one([&](StudySeries& o, int&) { ComputePVT(pvt, o); }),
         {{0, 10, 10 - 100, 0, 25}}, -1},
        {"PVT from a zero first close",
         one([](StudySeries& o, int&) {
             ComputePVT(Bars{Bar(0, 0, 0, 0, 100), Bar(5, 5, 5, 5, 100), Bar(6, 6, 6, 6, 100)}, o);
         }),
         {{0, 0, 20}}, -1},
        {"PVT of one bar", one([](StudySeries& o, int&) { ComputePVT(Closes({3}), o); }), {{0}}, -1},
        {"EMA over as many bars as its period",
         one([](StudySeries& o, int&) { ComputePriceEMA(Closes({1, 2, 3}), o, 3, 3); }), {{}}, -1},
        {"EMA one bar short of its period: cumulative means, then one average",
         one([](StudySeries& o, int&) { ComputePriceEMA(Closes({1, 2, 3}), o, 2, 3); }),
         {{1, 1.5, 2.0 / 3 * 3 + 1.0 / 3 * 1.5}}, -1},
        {"SMA longer than the bars: cumulative means",
         one([](StudySeries& o, int&) { ComputePriceSMA(Closes({2, 4, 9}), o, 5, 3); }), {{2, 3, 5}}, -1},
        {"Volume", one([&](StudySeries& o, int&) { ComputeVolume(pvt, o); }), {{100, 100, 100, 100, 100}}, -1},
    };
    for (const EdgeCase& c : cases) {
        int start = -1;
        ExpectLines(c.compute(start), c.want, c.name);
        // Rows with -1 skip this check, either because the study reports no start or because it
        // refused the input.
        if (c.start >= 0) {
            EXPECT_EQ(start, c.start) << c.name;
        }
    }
}

TEST(Indicators, ShortSeriesAndBadPeriodsReadNothingOutside) {
    const Bars all = Fixture();
    // Pairs every length from no bars to five with periods from -2 to 7, so periods below 1, equal
    // to the length and beyond it all occur.
    for (int N = 0; N <= 5; ++N) {
        const Bars bars(all.begin(), all.begin() + N);
        for (int p = -2; p <= 7; ++p) {
            StudySeries a, b, c;
            int s0 = 0, s1 = 0, s2 = 0;
            // Each study may either refuse, leaving all lines empty, or fill a line to one entry
            // per bar; a line of any other length is an error. A division of 0 by 0 would show as
            // NaN.
            auto check = [&](int ok, const char* what) {
                for (const StudySeries* s : {&a, &b, &c}) {
                    EXPECT_TRUE(s->empty() || static_cast<int>(s->size()) == N)
                        << what << " N=" << N << " p=" << p;
                }
                if (!ok) {
                    EXPECT_TRUE(a.empty() && b.empty() && c.empty()) << what << " N=" << N << " p=" << p;
                }
                for (const StudySeries* s : {&a, &b, &c})
                    for (double v : *s) EXPECT_FALSE(std::isnan(v)) << what;
                // The next study must begin with empty outputs, or its lines would be measured
                // together with those of the one before.
                a.clear(), b.clear(), c.clear();
            };
            check(ComputeBollingerPercentB(bars, a, p, 2, s0), "pb");
            check(ComputeCMO(bars, a, p, s0), "cmo");
            check(ComputeRSI(bars, a, p), "rsi");
            // Offsets of 1 and 2 keep the three periods in rising order, while the next call makes
            // them equal, so both arrangements meet each short series.
            check(ComputeUltimateOscillator(bars, a, p, p + 1, p + 2, s0), "uo");
            check(ComputeUltimateOscillator(bars, a, p, p, p, s0), "uo same");
            check(ComputeVHF(bars, a, p, s0), "vhf");
            check(ComputeVolumeOscillator(bars, a, p, p + 1), "pvo");
            check(ComputePriceOscillator(bars, a, p + 1, p), "ppo");
            check(ComputeWilliamsR(bars, a, p, s0), "wr");
            check(ComputeWilliamsAD(bars, a, s0), "wad");
            check(ComputeOBV(bars, a), "obv");
            check(ComputePVT(bars, a), "pvt");
            check(ComputeKDJ(bars, a, b, p, p, p, s0, s1), "kdj");
            check(ComputeKDJ(bars, a, b, 1, p, 1, s0, s1), "kdj s");
            // The known forms are 0 to 2; -1 and 3 test a value on either side of them.
            for (int type = -1; type <= 3; ++type)
                check(ComputeStochastic(bars, a, b, p, 1, p, type, s0, s1), "stoch");
            check(ComputeDMI(bars, a, b, c, p, s0, s1, s2), "dmi");
            check(ComputeMACD(bars, a, b, c, p, p, p + 1), "macd");
            check(ComputeMACD(bars, a, b, c, 1, 0, 2), "macd signal 0");
            check(ComputeVolume(bars, a), "vol");
            check(ComputeCCI(bars, a, p, s0), "cci");
            check(ComputeBollingerBands(bars, a, b, c, p, 2, s0), "bb");
            check(ComputeKeltnerChannel(bars, a, b, c, 2, p, s0), "kc");
            check(ComputePriceSMA(bars, a, p, 3), "sma");
            check(ComputePriceEMA(bars, a, p, 3), "ema");
            // Updates on an empty or mismatched output never read past the bars.
            UpdateCCI(bars, a, p, 1);
            // These calls have no expected result. They only have to return, whether the series
            // passed in is empty or was filled by the update before.
            UpdatePriceSMA(bars, b, p, 0, 3);
            UpdatePriceEMA(bars, c, p, 1, 3);
            UpdateVolume(bars, c, 0);
        }
    }
}

// An update of the newest bar equals a full computation over the same bars.
TEST(Indicators, UpdatesEqualFullRecomputation) {
    const Bars all = Fixture();
    using Full = std::function<void(const Bars&, StudySeries&)>;
    using Update = std::function<void(const Bars&, StudySeries&, int)>;
    struct UpdateCase {
        const char* name;
        // The shortest series the full run can fill. The EMA needs one bar more than its period,
        // because at exactly five bars it gives nothing, and an update would then have no series
        // to extend.
        int minBars;
        Full full;
        // The last argument tells the update what happened to the bars: 1 when one was appended, 0
        // when the newest was changed in place.
        Update update;
    };
    const int n = 5;
    const UpdateCase cases[] = {
        {"volume", 1, [](const Bars& b, StudySeries& o) { ComputeVolume(b, o); },
         [](const Bars& b, StudySeries& o, int ap) { UpdateVolume(b, o, ap); }},
        {"cci", n, [](const Bars& b, StudySeries& o) { int s; ComputeCCI(b, o, n, s); },
         [](const Bars& b, StudySeries& o, int ap) { UpdateCCI(b, o, n, ap); }},
        {"sma", 1, [](const Bars& b, StudySeries& o) { ComputePriceSMA(b, o, n, 4); },
         [](const Bars& b, StudySeries& o, int ap) { UpdatePriceSMA(b, o, n, ap, 4); }},
        {"ema", n + 1, [](const Bars& b, StudySeries& o) { ComputePriceEMA(b, o, n, 3); },
         [](const Bars& b, StudySeries& o, int ap) { UpdatePriceEMA(b, o, n, ap, 3); }},
    };
    for (const UpdateCase& c : cases) {
        // Stops one short of the fixture, since bar L itself is the one to be appended.
        for (int L = c.minBars; L < static_cast<int>(all.size()); ++L) {
            Bars bars(all.begin(), all.begin() + L);
            StudySeries series;
            c.full(bars, series);
            // A bar is appended.
            bars.push_back(all[L]);
            // The series still has one entry fewer than the bars here, and the update has to add
            // exactly one.
            c.update(bars, series, 1);
            StudySeries want;
            c.full(bars, want);
            ExpectLines({series}, {want}, std::string(c.name) + " append " + std::to_string(L));
            // The newest bar changes.
            bars.back() = Bar(all[L].GetOpen(), all[L].GetHigh() + 1, all[L].GetLow(),
                              all[L].GetHigh() + 0.5, all[L].GetVolume() + 5);
            // Works on the series the append has just updated, so the replaced value must not
            // leave a trace in the result. The changed bar's close lies 0.5 below its raised high
            // and so stays within its range.
            c.update(bars, series, 0);
            // Emptied so that the second full run starts as the first one did.
            want.clear();
            c.full(bars, want);
            ExpectLines({series}, {want}, std::string(c.name) + " overwrite " + std::to_string(L));
        }
    }
    // The EMA update on an empty series computes it in full.
    StudySeries e;
    // Seven bars are enough for period 5, so an empty series must come back with an entry for each
    // bar and not just one for the newest.
    const Bars seven(all.begin(), all.begin() + 7);
    EXPECT_EQ(UpdatePriceEMA(seven, e, 5, 1, 3), 1);
    EXPECT_EQ(e.size(), 7u);
}

}  // namespace

namespace {

TEST(Indicators, PlainPriceFormsEqualTheBarForms) {
    const Bars bars = Fixture();
    std::vector<double> closes;
    for (const auto& b : bars) closes.push_back(b.GetClose());
    StudySeries a, b, a2, b2, a3, b3;
    ComputePriceSMA(bars, a, 7, 3);
    ComputePriceSMA(closes, b, 7);
    // Exact equality, with no tolerance: both forms have to do the same arithmetic in the same
    // order. Rewriting only one of them could fail here through rounding alone.
    EXPECT_EQ(a, b);
    // Both outputs are emptied before the next study reuses them.
    a.clear(), b.clear();
    ComputePriceEMA(bars, a, 7, 3);
    ComputePriceEMA(closes, b, 7);
    EXPECT_EQ(a, b);
    a.clear(), b.clear();
    ComputeRSI(bars, a, 7, 3);
    ComputeRSI(closes, b, 7);
    EXPECT_EQ(a, b);
    a.clear(), b.clear();
    ComputeMACD(bars, a, a2, a3, 3, 4, 8);
    ComputeMACD(closes, b, b2, b3, 3, 4, 8);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a2, b2);
    EXPECT_EQ(a3, b3);
    // Two prices hold a single change, which is too few for period 2, so the study reports 0.
    EXPECT_EQ(ComputeRSI(std::vector<double>{1, 2}, a, 2), 0);
    EXPECT_EQ(ComputeMACD(std::vector<double>{}, a, a2, a3, 1, 1, 2), 0);
}

}  // namespace
