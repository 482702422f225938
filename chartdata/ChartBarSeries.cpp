/*
 * Holds a pane's bars together with price columns built on demand, and runs moving averages, RSI
 * and MACD on those columns. The bits of built_ tell which columns match the bars: replacing or
 * clearing the bars just zeroes the bits, while appending, changing or popping one bar patches the
 * columns whose bit is set. Prices fills an unmarked column and returns a view into it, so that
 * view must not be kept across a change to the series. The studies fall back to the bars for a
 * price type that has no column.
 */
#include "chartdata/ChartBarSeries.h"

#include <algorithm>
#include <functional>

#include "chartdata/IndicatorsInternal.h"

using namespace indicators_detail;

namespace {

// Must hold before priceType is used as a shift count or as an index into columns_.
bool HasPriceColumn(int priceType) { return priceType >= 0 && priceType < CChartBarSeries::kPriceTypes; }

// The price of one bar as GetBarPrice gives it, by the same accessor the bar forms use.
double PriceAt(const CChartSingleQuote& b, int priceType) {
    double v = 0;
    WithPrice(priceType, [&](auto price) { v = price(b); });
    return v;
}

}  // namespace

void CChartBarSeries::Assign(ChartBars bars) {
    // std::less orders pointers into unrelated arrays consistently; the built-in < does not
    // promise that.
    const std::less<const CChartSingleQuote*> before;
    const bool own = !bars_.empty() && !before(bars.data(), bars_.data()) &&
                     before(bars.data(), bars_.data() + bars_.size());
    if (own) {
        // A part of this series' own bars: assign would read what it overwrites.
        std::vector<CChartSingleQuote> copy(bars.begin(), bars.end());
        bars_ = std::move(copy);
    } else {
        bars_.assign(bars.begin(), bars.end());
    }
    // The columns still hold the old prices; with the bits at zero, Prices refills them before
    // handing them out.
    built_ = 0;
}

void CChartBarSeries::Assign(std::vector<CChartSingleQuote>&& bars) {
    bars_ = std::move(bars);
    built_ = 0;
}

void CChartBarSeries::Append(const CChartSingleQuote& bar) {
    bars_.push_back(bar);
    // Unbuilt columns are skipped, since their first read covers this bar too. With built_ at 8,
    // only column 3 grows.
    for (int t = 0; t < kPriceTypes; ++t)
        if (built_ & (1u << t)) columns_[t].push_back(PriceAt(bar, t));
}

void CChartBarSeries::SetLast(const CChartSingleQuote& bar) {
    if (bars_.empty()) {
        Append(bar);
        return;
    }
    Put(bars_.size() - 1, bar);
}

void CChartBarSeries::SetBar(size_t index, const CChartSingleQuote& bar) {
    if (index < bars_.size()) Put(index, bar);
}

// Needs index below bars_.size(); both callers check it. A marked column is as long as bars_, so
// the same index fits.
void CChartBarSeries::Put(size_t index, const CChartSingleQuote& bar) {
    bars_[index] = bar;
    for (int t = 0; t < kPriceTypes; ++t)
        if (built_ & (1u << t)) columns_[t][index] = PriceAt(bar, t);
}

void CChartBarSeries::PopLast() {
    if (bars_.empty()) return;
    bars_.pop_back();
    for (int t = 0; t < kPriceTypes; ++t)
        if (built_ & (1u << t)) columns_[t].pop_back();
}

void CChartBarSeries::Clear() {
    bars_.clear();
    built_ = 0;
}

void CChartBarSeries::Reserve(size_t count) { bars_.reserve(count); }

bool CChartBarSeries::HasColumn(int priceType) const {
    return HasPriceColumn(priceType) && (built_ & (1u << priceType));
}

std::span<const double> CChartBarSeries::Prices(int priceType) const {
    if (!HasPriceColumn(priceType)) return {};
    std::vector<double>& col = columns_[priceType];
    if (!(built_ & (1u << priceType))) {
        // Keeps the column's memory from an earlier build: an Assign of as many bars
        // allocates nothing.
        col.resize(bars_.size());
        FillBarPrices(bars_, col.data(), priceType, static_cast<int>(bars_.size()));
        // Marked after the fill, so a resize that throws leaves the column unbuilt.
        built_ |= 1u << priceType;
    }
    return col;
}

int ComputePriceSMA(const CChartBarSeries& series, StudySeries& out, int n, int priceType) {
    if (!HasPriceColumn(priceType)) return ComputePriceSMA(series.Bars(), out, n, priceType);
    return ComputePriceSMA(series.Prices(priceType), out, n);
}

int ComputePriceEMA(const CChartBarSeries& series, StudySeries& out, int n, int priceType) {
    if (!HasPriceColumn(priceType)) return ComputePriceEMA(series.Bars(), out, n, priceType);
    return ComputePriceEMA(series.Prices(priceType), out, n);
}

int ComputeRSI(const CChartBarSeries& series, StudySeries& out, int n, int priceType) {
    if (!HasPriceColumn(priceType)) return ComputeRSI(series.Bars(), out, n, priceType);
    return ComputeRSI(series.Prices(priceType), out, n);
}

int ComputeMACD(const CChartBarSeries& series, StudySeries& macd, StudySeries& signal,
                StudySeries& hist, int fast, int signalN, int slow) {
    // Price type 3 is the close and has a column, so no fallback is needed.
    return ComputeMACD(series.Prices(3), macd, signal, hist, fast, signalN, slow);
}

int UpdatePriceSMA(const CChartBarSeries& series, StudySeries& out, int n, int append, int priceType) {
    if (!HasPriceColumn(priceType)) return UpdatePriceSMA(series.Bars(), out, n, append, priceType);
    const std::span<const double> p = series.Prices(priceType);
    const int N = static_cast<int>(p.size());
    if (n <= 0 || N == 0 || out.empty()) return 0;
    // With 100 prices and n = 20 this averages indexes 80 to 99; with 5 prices it averages those 5
    // and divides by 5.
    const int from = std::max(0, N - n);
    double sum = 0;
    for (int i = from; i < N; ++i) sum += p[static_cast<size_t>(i)];
    return PutLast(out, sum / (N - from), append);
}

int UpdatePriceEMA(const CChartBarSeries& series, StudySeries& out, int n, int append, int priceType) {
    if (!HasPriceColumn(priceType)) return UpdatePriceEMA(series.Bars(), out, n, append, priceType);
    const std::span<const double> p = series.Prices(priceType);
    const int N = static_cast<int>(p.size());
    if (n <= 0) return 0;
    // Too few values to continue from, so the whole average is computed again.
    if (static_cast<int>(out.size()) < n) {
        out.clear();
        return ComputePriceEMA(p, out, n);
    }
    if (n >= N || out.size() <= 1) return 0;
    const double a = 2.0 / (n + 1);
    // When the last value is being replaced, the step starts from the one before it; otherwise
    // repeated updates of one bar would compound. The size check above makes size() - 2 valid.
    const double prev = append ? out.back() : out[out.size() - 2];
    return PutLast(out, a * p[static_cast<size_t>(N - 1)] + (1.0 - a) * prev, append);
}
