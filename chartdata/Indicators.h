#pragma once
// Technical studies over a bar series (oldest first). Each full computation appends one value
// per bar to the caller's output series (the caller empties it first) and, where it has one,
// writes the start index: the first bar whose value the chart pane draws. Warm-up values are
// 0. A period that does not fit the series (too few bars, 0 or negative) appends nothing and
// returns 0 (VHF alone takes a period of 0: all zeros); success returns 1.
//
// A flat window has a value of 0 in CMO, VHF, Williams %R, %B and the raw stochastic %K, and
// a range without direction a DX of 0; PVT starts again from 0 after a zero close.
// No value: where any other value would need a division by zero (no movement in RSI, CCI or
// the ultimate oscillator, no range in DMI or KDJ, a zero average in the oscillators), the
// series holds kStudyNoValue at that bar. It is a finite number, never NaN; the chart panes
// skip it when they compute a range and when they draw (HasStudyValue).
#include <limits>
#include <span>
#include <vector>

#include "chartdata/ChartSingleQuote.h"

inline constexpr double kStudyNoValue = std::numeric_limits<double>::lowest();
inline constexpr bool HasStudyValue(double v) { return v != kStudyNoValue; }

// The largest magnitude of a study's integer parameter (a period, a smoothing, a level) that
// the dialogs take: far beyond any chart's bars, and small enough that every computation's
// sums and products of its parameters stay inside an int.
inline constexpr int kStudyParamMax = 100000;

using ChartBars = std::span<const CChartSingleQuote>;
using StudySeries = std::vector<double>;

// Price types: 0 open, 1 high, 2 low, 3 close, 4 typical (H + L + C) / 3, 5 median (H + L) / 2,
// 6 volume, anything else 0.
double GetBarPrice(ChartBars bars, int priceType, int index);
void FillBarPrices(ChartBars bars, double* values, int priceType, int count);

// Helpers on plain arrays; an empty result when the precondition fails.
// Cumulative mean for the first n values, then the exponential average with a = 2 / (n + 1).
std::vector<double> ExpMovingAverage(std::span<const double> values, int n);
// count - n + 1 means of n values each.
std::vector<double> SimpleMovingAverage(std::span<const double> values, int n);
// count - n + 1 extremes. A zero in the data counts as a missing price: a result of 0 so far
// is taken over by the next value (so a window 0, -3 has the maximum -3), and the minimum
// skips zeros unless the whole window is zero.
std::vector<double> RollingMax(std::span<const double> values, int n);
std::vector<double> RollingMin(std::span<const double> values, int n);
struct BollingerResult {
    std::vector<double> middle, upper, lower;
};
// Middle = simple average, bands at width population standard deviations.
bool BollingerBands(std::span<const double> values, int n, double width, BollingerResult& out);

// Full computations (study kind in brackets).
int ComputeBollingerPercentB(ChartBars bars, StudySeries& out, int n, double width, int& start,
                             int priceType = 4);                                      // 4
int ComputeCMO(ChartBars bars, StudySeries& out, int n, int& start);                  // 5
int ComputeRSI(ChartBars bars, StudySeries& out, int n, int priceType = 3);           // 6, 16
int ComputeUltimateOscillator(ChartBars bars, StudySeries& out, int a, int b, int c,
                              int& start);                                            // 7
int ComputeVHF(ChartBars bars, StudySeries& out, int n, int& start);                  // 8
int ComputeVolumeOscillator(ChartBars bars, StudySeries& out, int shortN, int longN); // 9
int ComputeWilliamsR(ChartBars bars, StudySeries& out, int n, int& start);            // 10
int ComputeWilliamsAD(ChartBars bars, StudySeries& out, int& start);                  // 11
int ComputeOBV(ChartBars bars, StudySeries& out);                                     // 12
int ComputePriceOscillator(ChartBars bars, StudySeries& out, int longN, int shortN);  // 13
int ComputePVT(ChartBars bars, StudySeries& out);                                     // 14
int ComputeKDJ(ChartBars bars, StudySeries& k, StudySeries& d, int n, int s, int dN,
               int& startK, int& startD);                                             // 15
int ComputeStochastic(ChartBars bars, StudySeries& k, StudySeries& d, int a, int b, int c,
                      int type, int& startK, int& startD);                            // 17
int ComputeDMI(ChartBars bars, StudySeries& plusDI, StudySeries& minusDI, StudySeries& adx, int n,
               int& startPlus, int& startMinus, int& startAdx);                       // 18
int ComputeMACD(ChartBars bars, StudySeries& macd, StudySeries& signal, StudySeries& hist,
                int fast, int signalN, int slow);                                     // 19
int ComputeVolume(ChartBars bars, StudySeries& out);                                  // 20
int ComputeCCI(ChartBars bars, StudySeries& out, int n, int& start);                  // 24
int ComputeBollingerBands(ChartBars bars, StudySeries& upper, StudySeries& middle,
                          StudySeries& lower, int n, double width, int& start);       // 36
int ComputeKeltnerChannel(ChartBars bars, StudySeries& middle, StudySeries& upper,
                          StudySeries& lower, double width, int n, int& start);       // 37
int ComputePriceSMA(ChartBars bars, StudySeries& out, int n, int priceType);          // 52
int ComputePriceEMA(ChartBars bars, StudySeries& out, int n, int priceType);          // 53

// The same averages and oscillators over a plain price series (one price per bar, e.g. the
// closes a pane keeps beside its bars); identical values to the bar forms of that price.
int ComputePriceSMA(std::span<const double> prices, StudySeries& out, int n);
int ComputePriceEMA(std::span<const double> prices, StudySeries& out, int n);
int ComputeRSI(std::span<const double> prices, StudySeries& out, int n);
int ComputeMACD(std::span<const double> closes, StudySeries& macd, StudySeries& signal,
                StudySeries& hist, int fast, int signalN, int slow);

// Updates of the newest value: append (append = 1, a bar was added) or overwrite the last
// value (append = 0, the newest bar changed). Each equals what a full computation gives there.
int UpdateVolume(ChartBars bars, StudySeries& out, int append);
int UpdateCCI(ChartBars bars, StudySeries& out, int n, int append);
int UpdatePriceSMA(ChartBars bars, StudySeries& out, int n, int append, int priceType);
int UpdatePriceEMA(ChartBars bars, StudySeries& out, int n, int append, int priceType);

// The names the chart windows call the same computations by.
inline int ComputePercentB(ChartBars bars, StudySeries& out, int n, double width, int& start,
                           int priceType) {
    return ComputeBollingerPercentB(bars, out, n, width, start, priceType);
}
inline int ComputeCmo(ChartBars bars, StudySeries& out, int n, int& start) {
    return ComputeCMO(bars, out, n, start);
}
inline int ComputeRsi(ChartBars bars, StudySeries& out, int n, int priceType) {
    return ComputeRSI(bars, out, n, priceType);
}
inline int ComputeUos(ChartBars bars, StudySeries& out, int a, int b, int c, int& start) {
    return ComputeUltimateOscillator(bars, out, a, b, c, start);
}
inline int ComputeVhf(ChartBars bars, StudySeries& out, int n, int& start) {
    return ComputeVHF(bars, out, n, start);
}
inline int ComputePvo(ChartBars bars, StudySeries& out, int shortN, int longN) {
    return ComputeVolumeOscillator(bars, out, shortN, longN);
}
inline int ComputeWr(ChartBars bars, StudySeries& out, int n, int& start) {
    return ComputeWilliamsR(bars, out, n, start);
}
inline int ComputeWsad(ChartBars bars, StudySeries& out, int& start) {
    return ComputeWilliamsAD(bars, out, start);
}
inline int ComputeObv(ChartBars bars, StudySeries& out) { return ComputeOBV(bars, out); }
inline int ComputePpo(ChartBars bars, StudySeries& out, int longN, int shortN) {
    return ComputePriceOscillator(bars, out, longN, shortN);
}
inline int ComputePvt(ChartBars bars, StudySeries& out) { return ComputePVT(bars, out); }
inline int ComputeKdj(ChartBars bars, StudySeries& k, StudySeries& d, int n, int s, int dN,
                      int& startK, int& startD) {
    return ComputeKDJ(bars, k, d, n, s, dN, startK, startD);
}
inline int ComputeDmi(ChartBars bars, StudySeries& p, StudySeries& m, StudySeries& adx, int n,
                      int& s0, int& s1, int& s2) {
    return ComputeDMI(bars, p, m, adx, n, s0, s1, s2);
}
inline int ComputeMacd(ChartBars bars, StudySeries& macd, StudySeries& signal, StudySeries& hist,
                       int fast, int signalN, int slow) {
    return ComputeMACD(bars, macd, signal, hist, fast, signalN, slow);
}
inline int ComputeBollinger(ChartBars bars, StudySeries& upper, StudySeries& middle,
                            StudySeries& lower, int n, double width, int& start) {
    return ComputeBollingerBands(bars, upper, middle, lower, n, width, start);
}
inline int ComputeKeltner(ChartBars bars, StudySeries& middle, StudySeries& upper,
                          StudySeries& lower, double width, int n, int& start) {
    return ComputeKeltnerChannel(bars, middle, upper, lower, width, n, start);
}
inline int ComputeCci(ChartBars bars, StudySeries& out, int n, int& start) {
    return ComputeCCI(bars, out, n, start);
}
inline int ComputeSma(ChartBars bars, StudySeries& out, int n, int priceType) {
    return ComputePriceSMA(bars, out, n, priceType);
}
inline int ComputeEma(ChartBars bars, StudySeries& out, int n, int priceType) {
    return ComputePriceEMA(bars, out, n, priceType);
}
inline int UpdateCci(ChartBars bars, StudySeries& out, int n, int append) {
    return UpdateCCI(bars, out, n, append);
}
inline int UpdateSma(ChartBars bars, StudySeries& out, int n, int append, int priceType) {
    return UpdatePriceSMA(bars, out, n, append, priceType);
}
inline int UpdateEma(ChartBars bars, StudySeries& out, int n, int append, int priceType) {
    return UpdatePriceEMA(bars, out, n, append, priceType);
}
