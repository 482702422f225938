#pragma once
// The bars a chart pane draws (oldest first) with price columns kept beside them. A bar record
// is 128 bytes; a study that walks the records to read one price per bar moves 16 times the
// data it uses. The series keeps one compact column (8 bytes a bar) per price type that a study
// has asked for: built from the bars the first time, then kept in step as bars are appended or
// changed. The bar records, and their archive form, are left as they are.
//
// The studies below read their prices from the columns and give the same values, bit for bit,
// as the forms over the bars in Indicators.h; every other study takes the series as its bars
// (it converts to ChartBars).
//
// Threading: none of its own. A series belongs to its pane, like a std::vector; a reader on
// another thread needs the pane's lock, since reading a price column may build it.
//
// Example (a pane, on WM_CHART_DATA_READY and then on each changed bar):
//     {
//         std::lock_guard<pf::CriticalSection> g(*cache->GetPeriodLock(period));
//         series.Assign(cache->Bars(kChartClassMinute));
//     }
//     ComputeRsi(series, rsi, 14, 3);      // builds the close column once
//     series.SetLast(changedBar);          // the column follows
//     UpdateEma(series, ema, 20, 0, 3);
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "chartdata/ChartSingleQuote.h"
#include "chartdata/Indicators.h"

class CChartBarSeries {
public:
    // The price types with a column: GetBarPrice's 0 open .. 6 volume.
    static constexpr int kPriceTypes = 7;

    CChartBarSeries() = default;
    explicit CChartBarSeries(std::vector<CChartSingleQuote> bars) : bars_(std::move(bars)) {}

    // Replaces every bar (the vector keeps its capacity); columns are rebuilt when next read.
    void Assign(ChartBars bars);
    void Assign(std::vector<CChartSingleQuote>&& bars);
    void Append(const CChartSingleQuote& bar);
    // The newest bar changed (a trade merged into it); appended when the series is empty.
    void SetLast(const CChartSingleQuote& bar);
    void SetBar(size_t index, const CChartSingleQuote& bar);
    void PopLast();
    void Clear();
    void Reserve(size_t count);

    ChartBars Bars() const { return bars_; }
    operator ChartBars() const { return bars_; }  // a series is its pane's bars
    size_t size() const { return bars_.size(); }
    bool empty() const { return bars_.empty(); }
    const CChartSingleQuote& operator[](size_t i) const { return bars_[i]; }
    const CChartSingleQuote& back() const { return bars_.back(); }

    // One price per bar, as GetBarPrice gives it; empty for a type without a column.
    std::span<const double> Prices(int priceType) const;
    bool HasColumn(int priceType) const;

private:
    void Put(size_t index, const CChartSingleQuote& bar);

    std::vector<CChartSingleQuote> bars_;
    // Mutable: reading a price builds its column (see Threading above).
    mutable std::array<std::vector<double>, kPriceTypes> columns_;
    mutable uint32_t built_ = 0;  // bit t: column t is in step with the bars
};

// The studies of the price overlays and oscillators over a series, from its columns. A price
// type without a column (anything past volume) reads the bars, as the bar forms do.
int ComputePriceSMA(const CChartBarSeries& series, StudySeries& out, int n, int priceType);
int ComputePriceEMA(const CChartBarSeries& series, StudySeries& out, int n, int priceType);
int ComputeRSI(const CChartBarSeries& series, StudySeries& out, int n, int priceType = 3);
int ComputeMACD(const CChartBarSeries& series, StudySeries& macd, StudySeries& signal,
                StudySeries& hist, int fast, int signalN, int slow);
int UpdatePriceSMA(const CChartBarSeries& series, StudySeries& out, int n, int append, int priceType);
int UpdatePriceEMA(const CChartBarSeries& series, StudySeries& out, int n, int append, int priceType);

// The names the chart windows call them by.
inline int ComputeSma(const CChartBarSeries& s, StudySeries& out, int n, int priceType) {
    return ComputePriceSMA(s, out, n, priceType);
}
inline int ComputeEma(const CChartBarSeries& s, StudySeries& out, int n, int priceType) {
    return ComputePriceEMA(s, out, n, priceType);
}
inline int ComputeRsi(const CChartBarSeries& s, StudySeries& out, int n, int priceType) {
    return ComputeRSI(s, out, n, priceType);
}
inline int ComputeMacd(const CChartBarSeries& s, StudySeries& macd, StudySeries& signal,
                       StudySeries& hist, int fast, int signalN, int slow) {
    return ComputeMACD(s, macd, signal, hist, fast, signalN, slow);
}
inline int UpdateSma(const CChartBarSeries& s, StudySeries& out, int n, int append, int priceType) {
    return UpdatePriceSMA(s, out, n, append, priceType);
}
inline int UpdateEma(const CChartBarSeries& s, StudySeries& out, int n, int append, int priceType) {
    return UpdatePriceEMA(s, out, n, append, priceType);
}
