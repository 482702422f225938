// Array helpers, price access and the moving averages of the price overlays.
#include "chartdata/IndicatorsInternal.h"

#include <algorithm>
#include <cmath>

using namespace indicators_detail;

// Reads prices out of bars and builds averages, extremes and bands from them. The helpers on plain
// arrays return new vectors, empty when the period does not fit, while the Compute functions
// extend the caller's series by one value per bar. The Update functions then keep the newest value
// current without a full run where they can, so they expect the series that the matching Compute
// function filled and bars that already include the newest one.
double GetBarPrice(ChartBars bars, int priceType, int index) {
    // A bad index reads as 0.0, just like an unknown price type, so the caller cannot tell either
    // from a real price of 0.
    if (index < 0 || static_cast<size_t>(index) >= bars.size()) return 0.0;
    const CChartSingleQuote& b = bars[static_cast<size_t>(index)];
    switch (priceType) {
    case 0: return PriceOf<0>(b);
    case 1: return PriceOf<1>(b);
    case 2: return PriceOf<2>(b);
    case 3: return PriceOf<3>(b);
    case 4: return PriceOf<4>(b);
    case 5: return PriceOf<5>(b);
    case 6: return PriceOf<6>(b);
    default: return 0.0;
    }
}

// The caller's array needs room for the smaller of count and the number of bars; entries past that
// stay untouched.
void FillBarPrices(ChartBars bars, double* values, int priceType, int count) {
    const int n = std::min(count, BarCount(bars));
    WithPrice(priceType, [&](auto price) {
        for (int i = 0; i < n; ++i) values[i] = price(bars[static_cast<size_t>(i)]);
    });
}

// The result is as long as the input. With n = 3 and values 3, 6, 9, 12 the means are 3, 4.5, 6,
// and with a = 0.5 the last value is 0.5 * 12 + 0.5 * 6 = 9.
std::vector<double> ExpMovingAverage(std::span<const double> values, int n) {
    const int count = static_cast<int>(values.size());
    if (n <= 0 || count < n) return {};
    std::vector<double> out(static_cast<size_t>(count));
    const double a = 2.0 / (n + 1.0);
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        sum += values[i];
        out[i] = sum / (i + 1);
    }
    for (int i = n; i < count; ++i) out[i] = a * values[i] + (1.0 - a) * out[i - 1];
    return out;
}

// Result k covers values k to k + n - 1, so it belongs to input index k + n - 1. Values 2, 4, 6, 8
// with n = 2 give 3, 5, 7.
std::vector<double> SimpleMovingAverage(std::span<const double> values, int n) {
    const int count = static_cast<int>(values.size());
    if (n <= 0 || count < n) return {};
    std::vector<double> out(static_cast<size_t>(count - n + 1));
    double sum = 0;
    for (int i = 0; i < n; ++i) sum += values[i];
    out[0] = sum / n;
    for (int k = 1; k <= count - n; ++k) {
        sum += values[k + n - 1] - values[k - 1];
        out[k] = sum / n;
    }
    return out;
}

std::vector<double> RollingMax(std::span<const double> values, int n) {
    const int count = static_cast<int>(values.size());
    if (n <= 0 || count < n) return {};
    std::vector<double> out(static_cast<size_t>(count - n + 1));
    for (int k = 0; k <= count - n; ++k) {
        // Here 0 also means that nothing has been seen yet, so a window of zeros gives 0.
        double m = 0;
        for (int j = 0; j < n; ++j) {
            const double v = values[k + j];
            if (m == 0 || v > m) m = v;  // a zero so far is a missing price, not a maximum
        }
        out[k] = m;
    }
    return out;
}

std::vector<double> RollingMin(std::span<const double> values, int n) {
    const int count = static_cast<int>(values.size());
    if (n <= 0 || count < n) return {};
    std::vector<double> out(static_cast<size_t>(count - n + 1));
    for (int k = 0; k <= count - n; ++k) {
        double m = 0;
        for (int j = 0; j < n; ++j) {
            const double v = values[k + j];
            // Without this skip a window 5, 3, 0 would have the minimum 0 instead of 3.
            if (v == 0) continue;  // a missing price
            if (m == 0 || v < m) m = v;
        }
        out[k] = m;
    }
    return out;
}

bool BollingerBands(std::span<const double> values, int n, double width, BollingerResult& out) {
    out.middle = SimpleMovingAverage(values, n);
    // Cleared before the check, so a failed call leaves no bands from an earlier one.
    out.upper.clear();
    out.lower.clear();
    if (out.middle.empty()) return false;
    const size_t m = out.middle.size();
    out.upper.resize(m);
    out.lower.resize(m);
    for (size_t k = 0; k < m; ++k) {
        // Window k starts at value k, which matches the mean in middle[k].
        const double s = WindowDeviation(values.data() + k, n, out.middle[k]);
        out.upper[k] = out.middle[k] + width * s;
        out.lower[k] = out.middle[k] - width * s;
    }
    return true;
}

int ComputeVolume(ChartBars bars, StudySeries& out) {
    const int N = BarCount(bars);
    if (N == 0) return 0;
    double* o = Extend(out, N);
    for (int i = 0; i < N; ++i) o[i] = PriceOf<6>(bars[static_cast<size_t>(i)]);
    return 1;
}

int UpdateVolume(ChartBars bars, StudySeries& out, int append) {
    if (bars.empty()) return 0;
    const double v = PriceOf<6>(bars.back());
    return PutLast(out, v, append);
}

int ComputePriceSMA(ChartBars bars, StudySeries& out, int n, int priceType) {
    const int N = BarCount(bars);
    if (n <= 0 || N == 0) return 0;
    double* o = Extend(out, N);
    WithPrice(priceType, [&](auto price) {
        SmaCore([&](int i) { return price(bars[static_cast<size_t>(i)]); }, N, n, o);
    });
    return 1;
}

// The prices must not be a view of out itself, since extending out may move the storage they point
// to.
int ComputePriceSMA(std::span<const double> prices, StudySeries& out, int n) {
    const int N = static_cast<int>(prices.size());
    if (n <= 0 || N == 0) return 0;
    SmaCore([&](int i) { return prices[static_cast<size_t>(i)]; }, N, n, Extend(out, N));
    return 1;
}

int UpdatePriceSMA(ChartBars bars, StudySeries& out, int n, int append, int priceType) {
    const int N = BarCount(bars);
    if (n <= 0 || N == 0 || out.empty()) return 0;
    // With fewer than n bars the mean covers those there are: 3 bars and n = 5 divide by 3.
    // Summing afresh also avoids the rounding of a slid sum.
    const int from = std::max(0, N - n);
    double sum = 0;
    WithPrice(priceType, [&](auto price) {
        for (int i = from; i < N; ++i) sum += price(bars[static_cast<size_t>(i)]);
    });
    return PutLast(out, sum / (N - from), append);
}

int ComputePriceEMA(ChartBars bars, StudySeries& out, int n, int priceType) {
    const int N = BarCount(bars);
    if (n <= 0 || n >= N) return 0;
    double* o = Extend(out, N);
    WithPrice(priceType, [&](auto price) {
        EmaCore([&](int i) { return price(bars[static_cast<size_t>(i)]); }, N, n, o);
    });
    return 1;
}

int ComputePriceEMA(std::span<const double> prices, StudySeries& out, int n) {
    const int N = static_cast<int>(prices.size());
    if (n <= 0 || n >= N) return 0;
    EmaCore([&](int i) { return prices[static_cast<size_t>(i)]; }, N, n, Extend(out, N));
    return 1;
}

int UpdatePriceEMA(ChartBars bars, StudySeries& out, int n, int append, int priceType) {
    const int N = BarCount(bars);
    if (n <= 0) return 0;
    // Too short a series is rebuilt in full, newest bar included, whatever append says. If the
    // period does not fit the bars, out stays empty and the result is 0.
    if (static_cast<int>(out.size()) < n) {
        out.clear();
        return ComputePriceEMA(bars, out, n, priceType);
    }
    // The recursive step holds only past the warm-up, so the newest index N - 1 must be at least
    // n. The size check protects the read of the second last value.
    if (n >= N || out.size() <= 1) return 0;
    const double a = 2.0 / (n + 1.0);
    const double p = GetBarPrice(bars, priceType, N - 1);
    // When overwriting, the last value belongs to the changing bar itself, so the step starts one
    // earlier. With n = 3, a series ending 6, 9 and a price of 14, overwriting gives 10 and
    // appending 11.5.
    const double prev = append ? out.back() : out[out.size() - 2];
    return PutLast(out, a * p + (1.0 - a) * prev, append);
}
