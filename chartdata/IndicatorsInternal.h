#pragma once
// Shared pieces of the study computations; not for use outside chartdata.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <type_traits>

#include "chartdata/Indicators.h"

namespace indicators_detail {

inline int BarCount(ChartBars bars) { return static_cast<int>(bars.size()); }

template <int T>
inline double PriceOf(const CChartSingleQuote& b) {
    if constexpr (T == 0) return b.GetOpen();
    if constexpr (T == 1) return b.GetHigh();
    if constexpr (T == 2) return b.GetLow();
    if constexpr (T == 3) return b.GetClose();
    if constexpr (T == 4) return (b.GetHigh() + (b.GetLow() + b.GetClose())) * 0.3333333333333333;
    if constexpr (T == 5) return (b.GetHigh() + b.GetLow()) * 0.5;
    if constexpr (T == 6) return static_cast<double>(b.GetVolume());
    return 0.0;
}

// Calls body with an accessor for the price type, chosen once outside the loops.
template <class Body>
inline void WithPrice(int type, Body&& body) {
    switch (type) {
    case 0: body([](const CChartSingleQuote& b) { return PriceOf<0>(b); }); break;
    case 1: body([](const CChartSingleQuote& b) { return PriceOf<1>(b); }); break;
    case 2: body([](const CChartSingleQuote& b) { return PriceOf<2>(b); }); break;
    case 3: body([](const CChartSingleQuote& b) { return PriceOf<3>(b); }); break;
    case 4: body([](const CChartSingleQuote& b) { return PriceOf<4>(b); }); break;
    case 5: body([](const CChartSingleQuote& b) { return PriceOf<5>(b); }); break;
    case 6: body([](const CChartSingleQuote& b) { return PriceOf<6>(b); }); break;
    default: body([](const CChartSingleQuote&) { return 0.0; }); break;
    }
}

// Grows the series by count values (one allocation) and returns where they start.
inline double* Extend(StudySeries& out, int count) {
    const size_t at = out.size();
    out.resize(at + static_cast<size_t>(count), 0.0);
    return out.data() + at;
}

// Appends v, or writes it over the last value (nothing to overwrite: appended).
inline int PutLast(StudySeries& out, double v, int append) {
    if (append || out.empty()) {
        out.push_back(v);
    } else {
        out.back() = v;
    }
    return 1;
}

// Population standard deviation of n values around mean.
inline double WindowDeviation(const double* v, int n, double mean) {
    double ss = 0;
    for (int j = 0; j < n; ++j) {
        const double d = v[j] - mean;
        ss += d * d;
    }
    return std::sqrt(ss / n);
}

// A spread that is zero but for the rounding of a running sum (a flat stretch of prices).
inline bool NegligibleSpread(double spread, double scale) {
    return std::fabs(spread) <= 1e-12 * std::fabs(scale);
}

inline double TrueRange(const CChartSingleQuote& b, double prevClose) {
    const double h = b.GetHigh(), l = b.GetLow();
    return std::max({std::fabs(h - l), std::fabs(h - prevClose), std::fabs(prevClose - l)});
}

// Extremes of a price over bars from..to (inclusive), read straight from the bars, by the
// rules of RollingMax and RollingMin: a zero (a missing price) is no extreme while another
// value follows it.
template <class Price>
inline double WindowHigh(ChartBars bars, int from, int to, Price price) {
    double m = 0;
    for (int j = from; j <= to; ++j) {
        const double v = price(bars[static_cast<size_t>(j)]);
        if (m == 0 || v > m) m = v;
    }
    return m;
}
template <class Price>
inline double WindowLow(ChartBars bars, int from, int to, Price price) {
    double m = 0;
    for (int j = from; j <= to; ++j) {
        const double v = price(bars[static_cast<size_t>(j)]);
        if (v != 0 && (m == 0 || v < m)) m = v;
    }
    return m;
}

// Cores shared by the bar and the plain-price forms; src(i) is the price of bar i.
template <class Src>
inline void SmaCore(const Src& src, int N, int n, double* o) {
    double sum = 0;
    const int warm = std::min(n, N);
    for (int i = 0; i < warm; ++i) {
        sum += src(i);
        o[i] = sum / (i + 1);
    }
    const double inv = 1.0 / n;
    for (int i = n; i < N; ++i) {
        sum += src(i) - src(i - n);
        o[i] = sum * inv;
    }
}

template <class Src>
inline void EmaCore(const Src& src, int N, int n, double* o) {
    const double a = 2.0 / (n + 1.0);
    const double b = 1.0 - a;
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        sum += src(i);
        o[i] = sum / (i + 1);
    }
    // Four values per step, each from the value four back, so the recurrence's latency is
    // paid once per four bars: e[i+k] = b^k e[i] + sum of a b^j x[i+k-j], j < k.
    double prev = o[n - 1];
    const double b2 = b * b, b3 = b2 * b, b4 = b3 * b;
    const double ab = a * b, ab2 = a * b2, ab3 = a * b3;
    int i = n;
    for (; i + 3 < N; i += 4) {
        const double x0 = src(i), x1 = src(i + 1), x2 = src(i + 2), x3 = src(i + 3);
        const double s1 = a * x1 + ab * x0;
        const double s2 = a * x2 + ab * x1 + ab2 * x0;
        const double s3 = a * x3 + ab * x2 + ab2 * x1 + ab3 * x0;
        o[i] = a * x0 + b * prev;
        o[i + 1] = s1 + b2 * prev;
        o[i + 2] = s2 + b3 * prev;
        prev = s3 + b4 * prev;
        o[i + 3] = prev;
    }
    for (; i < N; ++i) {
        prev = a * src(i) + b * prev;
        o[i] = prev;
    }
}

// Only gains: 100 (a steadily rising series); no movement at all: 0, as a flat window reads in
// the other oscillators.
inline double RsiOf(double gain, double loss) {
    if (loss > 0) return 100.0 - 100.0 / (gain / loss + 1.0);
    return gain > 0 ? 100.0 : 0.0;
}

template <class Src>
inline void RsiCore(const Src& src, int N, int n, double* o) {
    double gain = 0, loss = 0;
    double prev = src(0);
    for (int i = 1; i <= n; ++i) {
        const double p = src(i);
        const double d = p - prev;
        prev = p;
        if (d > 0) gain += d; else loss -= d;
    }
    gain /= n;
    loss /= n;
    o[n] = RsiOf(gain, loss);
    const double keep = n - 1.0;
    const double inv = 1.0 / n;
    for (int i = n + 1; i < N; ++i) {
        const double p = src(i);
        const double d = p - prev;
        prev = p;
        if (d > 0) {
            gain = (keep * gain + d) * inv;
            loss = keep * loss * inv;
        } else {
            gain = keep * gain * inv;
            loss = (keep * loss - d) * inv;
        }
        o[i] = RsiOf(gain, loss);
    }
}

template <class Src>
inline void MacdCore(const Src& src, int N, int fast, int signalN, int slow, double* mo, double* so,
                     double* ho) {
    const double af = 2.0 / (fast + 1.0), as = 2.0 / (slow + 1.0), ag = 2.0 / (signalN + 1.0);
    double f = src(0), s = f, g = 0;
    mo[0] = so[0] = ho[0] = 0;
    for (int i = 1; i < N; ++i) {
        const double c = src(i);
        f = (1.0 - af) * f + af * c;
        s = as * c + (1.0 - as) * s;
        const double m = f - s;
        g = (1.0 - ag) * g + ag * m;
        mo[i] = m;
        so[i] = g;
        ho[i] = m - g;
    }
}

}  // namespace indicators_detail
