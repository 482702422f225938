// The studies built on windows of bars: bands, channels, ranges, stochastics and the
// commodity channel index. Each writes straight into its output series; the windows are read
// again from the bars rather than copied, so nothing is allocated but the outputs.
#include <algorithm>
#include <cmath>

#include "chartdata/IndicatorsInternal.h"

using namespace indicators_detail;

namespace {

const auto kHigh = [](const CChartSingleQuote& b) { return b.GetHigh(); };
const auto kLow = [](const CChartSingleQuote& b) { return b.GetLow(); };
const auto kClose = [](const CChartSingleQuote& b) { return b.GetClose(); };
const auto kTypical = [](const CChartSingleQuote& b) { return PriceOf<4>(b); };

// Mean and population deviation of a price over bars from..to.
template <class Price>
void WindowStats(ChartBars bars, int from, int to, double sum, Price price, double& mean,
                 double& dev) {
    const int n = to - from + 1;
    mean = sum / n;
    double ss = 0;
    for (int j = from; j <= to; ++j) {
        const double d = price(bars[static_cast<size_t>(j)]) - mean;
        ss += d * d;
    }
    dev = std::sqrt(ss / n);
}

// Commodity channel index of the n bars ending at bar end.
double CciAt(ChartBars bars, int end, int n) {
    double sum = 0;
    for (int j = end - n + 1; j <= end; ++j) sum += kTypical(bars[static_cast<size_t>(j)]);
    const double mean = sum / n;
    double md = 0;
    for (int j = end - n + 1; j <= end; ++j) md += std::fabs(kTypical(bars[static_cast<size_t>(j)]) - mean);
    const double meanDev = md / n;
    if (meanDev == 0 || NegligibleSpread(meanDev, mean)) return kStudyNoValue;
    return (kTypical(bars[static_cast<size_t>(end)]) - mean) / (meanDev * 0.015);
}

// Percentage of the short over the long exponential average of a price, per the short one;
// both averages start as cumulative means.
template <class Price>
int AverageOscillator(ChartBars bars, StudySeries& out, int shortN, int longN, Price price) {
    const int N = BarCount(bars);
    if (!(1 <= shortN && shortN < longN && longN <= N)) return 0;
    double* o = Extend(out, N);
    const double as = 2.0 / (shortN + 1.0), al = 2.0 / (longN + 1.0);
    double s = 0, l = 0, sum = 0;
    for (int i = 0; i < N; ++i) {
        const double p = price(bars[static_cast<size_t>(i)]);
        sum += p;
        s = i < shortN ? sum / (i + 1) : as * p + (1.0 - as) * s;
        l = i < longN ? sum / (i + 1) : al * p + (1.0 - al) * l;
        o[i] = s != 0 ? (s - l) * 100.0 / s : kStudyNoValue;
    }
    return 1;
}

// Simple average over the w values ending at index end.
double TrailingMean(const double* v, int end, int w) {
    double sum = 0;
    for (int j = end - w + 1; j <= end; ++j) sum += v[j];
    return sum / w;
}
// In place, from the end down so every window still reads the values it averages. Values
// below the new start become 0. Returns the new start.
int SmaInPlace(double* v, int from, int N, int w) {
    const int start = from + w - 1;
    for (int i = N - 1; i >= start; --i) v[i] = TrailingMean(v, i, w);
    for (int i = from; i < start && i < N; ++i) v[i] = 0;
    return start;
}
int SmaInto(const double* src, int from, int N, int w, double* dst) {
    const int start = from + w - 1;
    for (int i = start; i < N; ++i) dst[i] = TrailingMean(src, i, w);
    return start;
}

}  // namespace

int ComputeBollingerPercentB(ChartBars bars, StudySeries& out, int n, double width, int& start,
                             int priceType) {
    const int N = BarCount(bars);
    if (n <= 0 || N < n) return 0;
    double* o = Extend(out, N);
    WithPrice(priceType, [&](auto price) {
        double sum = 0;
        for (int i = 0; i < n - 1; ++i) sum += price(bars[static_cast<size_t>(i)]);
        for (int i = n - 1; i < N; ++i) {
            sum += price(bars[static_cast<size_t>(i)]);
            if (i >= n) sum -= price(bars[static_cast<size_t>(i - n)]);
            double mean, dev;
            WindowStats(bars, i - n + 1, i, sum, price, mean, dev);
            const double lower = mean - width * dev, spread = (mean + width * dev) - lower;
            o[i] = spread == 0 || NegligibleSpread(spread, mean)
                       ? 0.0
                       : (bars[static_cast<size_t>(i)].GetClose() - lower) / spread * 100.0;
        }
    });
    start = n;
    return 1;
}

int ComputeUltimateOscillator(ChartBars bars, StudySeries& out, int a, int b, int c, int& start) {
    const int N = BarCount(bars);
    if (!(1 <= a && a <= b && b <= c && c < N)) return 0;
    double* o = Extend(out, N);
    // Pair j is bar j with the bar before it (j >= 1).
    auto bp = [&](int j) {
        const CChartSingleQuote& bar = bars[static_cast<size_t>(j)];
        return bar.GetClose() - std::min(bar.GetLow(), bars[static_cast<size_t>(j - 1)].GetClose());
    };
    auto tr = [&](int j) {
        return TrueRange(bars[static_cast<size_t>(j)], bars[static_cast<size_t>(j - 1)].GetClose());
    };
    const int w[3] = {a, b, c};
    double bpSum[3] = {}, trSum[3] = {};
    int ranged[3] = {};  // pairs with a range in each window; none: no value
    for (int i = 1; i < N; ++i) {
        const double bpi = bp(i), tri = tr(i);
        for (int k = 0; k < 3; ++k) {
            bpSum[k] += bpi;
            trSum[k] += tri;
            ranged[k] += tri != 0;
            const int gone = i - w[k];
            if (gone >= 1) {
                const double trg = tr(gone);
                bpSum[k] -= bp(gone);
                trSum[k] -= trg;
                ranged[k] -= trg != 0;
            }
            if (ranged[k] == 0) bpSum[k] = trSum[k] = 0;
        }
        if (i < c) continue;
        if (ranged[0] == 0 || ranged[1] == 0 || ranged[2] == 0) {
            o[i] = kStudyNoValue;
            continue;
        }
        o[i] = (bpSum[0] / trSum[0] * 4.0 + bpSum[1] / trSum[1] * 2.0 + bpSum[2] / trSum[2]) *
               14.285714285714285;
    }
    start = c + 1;
    return 1;
}

int ComputeVHF(ChartBars bars, StudySeries& out, int n, int& start) {
    const int N = BarCount(bars);
    if (n < 0 || N <= n) return 0;
    double* o = Extend(out, N);
    start = n + 1;
    if (n == 0) return 1;  // no window: all zeros
    auto change = [&](int j) {  // between closes j - 1 and j
        return std::fabs(kClose(bars[static_cast<size_t>(j)]) - kClose(bars[static_cast<size_t>(j - 1)]));
    };
    double sum = 0;
    int moves = 0;
    for (int j = 1; j < n; ++j) {
        const double d = change(j);
        sum += d;
        moves += d != 0;
    }
    for (int i = n; i < N; ++i) {
        // The range of the n closes ending here against the n changes that led to them.
        const double in = change(i);
        sum += in;
        moves += in != 0;
        if (i > n) {
            const double gone = change(i - n);
            sum -= gone;
            moves -= gone != 0;
        }
        if (moves == 0) {
            sum = 0;  // no move, only the rounding a slid sum keeps: the value is 0
            continue;
        }
        const double hi = WindowHigh(bars, i - n + 1, i, kClose);
        const double lo = WindowLow(bars, i - n + 1, i, kClose);
        o[i] = std::fabs(hi - lo) / sum;
    }
    return 1;
}

int ComputeVolumeOscillator(ChartBars bars, StudySeries& out, int shortN, int longN) {
    return AverageOscillator(bars, out, shortN, longN, [](const CChartSingleQuote& b) { return PriceOf<6>(b); });
}

int ComputePriceOscillator(ChartBars bars, StudySeries& out, int longN, int shortN) {
    return AverageOscillator(bars, out, shortN, longN, kClose);
}

int ComputeWilliamsR(ChartBars bars, StudySeries& out, int n, int& start) {
    const int N = BarCount(bars);
    if (n <= 0 || n >= N) return 0;
    double* o = Extend(out, N);
    for (int i = n - 1; i < N; ++i) {
        const double hh = WindowHigh(bars, i - n + 1, i, kHigh);
        const double ll = WindowLow(bars, i - n + 1, i, kLow);
        o[i] = hh == ll ? 0.0 : (hh - kClose(bars[static_cast<size_t>(i)])) / (hh - ll) * -100.0;
    }
    start = n;
    return 1;
}

int ComputeKDJ(ChartBars bars, StudySeries& k, StudySeries& d, int n, int s, int dN, int& startK,
               int& startD) {
    const int N = BarCount(bars);
    // Compared in 64 bits: a period from a chart file may be any int.
    if (n <= 0 || N < 2LL * n || s <= 0 || dN <= 0) return 0;
    const int W = N - n + 1;  // windows of n bars; window w ends at bar n - 1 + w
    const int M = W - s + 1;  // K values, each over s windows
    if (M < 1 || M < dN) return 0;
    const int first = N - M;
    // A later window run without range ends the study with no output at all: the K values are
    // taken back then.
    const size_t kept = k.size();
    double* ko = Extend(k, N);
    double num = 0, den = 0;
    int ranged = 0;  // windows with a range among the s summed: the sum is 0 exactly when none
    auto slide = [&](int w, int sign) {
        const int end = n - 1 + w;
        const double hh = WindowHigh(bars, w, end, kHigh), ll = WindowLow(bars, w, end, kLow);
        num += sign * (kClose(bars[static_cast<size_t>(end)]) - ll);
        den += sign * (hh - ll);
        if (hh != ll) ranged += sign;
    };
    for (int w = 0; w < s; ++w) slide(w, 1);
    for (int m = 0; m < M; ++m) {
        if (m > 0) {
            slide(m + s - 1, 1);
            slide(m - 1, -1);
            if (ranged == 0) {
                k.resize(kept);
                return 0;
            }
        }
        ko[first + m] = ranged == 0 ? 0.0 : num / den * 100.0;
    }
    double* dout = Extend(d, N);
    EmaCore([&](int i) { return ko[first + i]; }, M, dN, dout + first);
    startK = startD = first + 1;
    return 1;
}

int ComputeStochastic(ChartBars bars, StudySeries& k, StudySeries& d, int a, int b, int c,
                      int type, int& startK, int& startD) {
    const int N = BarCount(bars);
    if (a <= 0 || b <= 0 || type < 0 || type > 2) return 0;
    if (type != 2 && N < 2LL + a + b) return 0;
    if (type == 2 && (c <= 0 || N < -1LL + a + b + c)) return 0;
    const int kWidth = type == 0 ? 1 : (type == 1 ? 3 : b);
    const int dWidth = type == 2 ? c : b;
    const int sk = a - 1 + kWidth - 1, sd = sk + dWidth - 1;
    if (sd >= N) return 0;
    double* ko = Extend(k, N);
    double* dout = Extend(d, N);
    for (int i = a - 1; i < N; ++i) {
        const double hh = WindowHigh(bars, i - a + 1, i, kHigh);
        const double ll = WindowLow(bars, i - a + 1, i, kLow);
        ko[i] = hh == ll ? 0.0 : (kClose(bars[static_cast<size_t>(i)]) - ll) / (hh - ll) * 100.0;
    }
    startK = kWidth > 1 ? SmaInPlace(ko, a - 1, N, kWidth) : a - 1;
    startD = SmaInto(ko, startK, N, dWidth, dout);
    return 1;
}

int ComputeCCI(ChartBars bars, StudySeries& out, int n, int& start) {
    const int N = BarCount(bars);
    if (N < 1 || n <= 0 || N < n) return 0;
    double* o = Extend(out, N);
    for (int i = n - 1; i < N; ++i) o[i] = CciAt(bars, i, n);
    start = n - 1;
    return 1;
}

int UpdateCCI(ChartBars bars, StudySeries& out, int n, int append) {
    const int N = BarCount(bars);
    if (N < 1 || n <= 0 || N < n) return 0;
    const double v = CciAt(bars, N - 1, n);
    if (!append && static_cast<int>(out.size()) >= N) {
        out[static_cast<size_t>(N - 1)] = v;
        return 1;
    }
    return PutLast(out, v, append);
}

int ComputeBollingerBands(ChartBars bars, StudySeries& upper, StudySeries& middle,
                          StudySeries& lower, int n, double width, int& start) {
    const int N = BarCount(bars);
    if (n <= 0 || N < n) return 0;
    double* uo = Extend(upper, N);
    double* mo = Extend(middle, N);
    double* lo = Extend(lower, N);
    double sum = 0;
    for (int i = 0; i < n - 1; ++i) sum += kTypical(bars[static_cast<size_t>(i)]);
    for (int i = n - 1; i < N; ++i) {
        sum += kTypical(bars[static_cast<size_t>(i)]);
        if (i >= n) sum -= kTypical(bars[static_cast<size_t>(i - n)]);
        double mean, dev;
        WindowStats(bars, i - n + 1, i, sum, kTypical, mean, dev);
        uo[i] = mean + width * dev;
        mo[i] = mean;
        lo[i] = mean - width * dev;
    }
    start = n - 1;
    return 1;
}

int ComputeKeltnerChannel(ChartBars bars, StudySeries& middle, StudySeries& upper,
                          StudySeries& lower, double width, int n, int& start) {
    const int N = BarCount(bars);
    if (n <= 0 || N < n) return 0;
    auto tp = [&](int i) {
        const CChartSingleQuote& b = bars[static_cast<size_t>(i)];
        return (b.GetLow() + (b.GetClose() + b.GetHigh())) * 0.3333333333333333;
    };
    auto tr = [&](int i) {
        const CChartSingleQuote& b = bars[static_cast<size_t>(i)];
        if (i == 0) return b.GetHigh() - b.GetLow();
        const double pc = bars[static_cast<size_t>(i - 1)].GetClose();
        return std::max(b.GetHigh(), pc) - std::min(b.GetLow(), pc);
    };
    double* mo = Extend(middle, N);
    double* uo = Extend(upper, N);
    double* lo = Extend(lower, N);
    double tpSum = 0, trSum = 0;
    const double inv = 1.0 / n;
    for (int i = 0; i < N; ++i) {
        tpSum += tp(i);
        trSum += tr(i);
        if (i >= n) {
            tpSum -= tp(i - n);
            trSum -= tr(i - n);
        }
        if (i < n - 1) continue;
        const double mid = tpSum * inv, atr = trSum * inv;
        mo[i] = mid;
        uo[i] = mid + width * atr;
        lo[i] = mid - width * atr;
    }
    start = n - 1;
    return 1;
}
