// The studies of the chart panes over a million bars, each into output series that keep their
// capacity from one run to the next (as a pane's series do).
// BM_<study>: the path a pane calls, the study over its CChartBarSeries, whose price column is
// in step with the bars (built once when the bars arrived; see BM_BarSeriesAssign* for that
// cost and BM_BarSeriesAppend for keeping it in step). BM_<study>BarRecords: the same study
// walking the 128-byte bar records. BM_<study>CloseSeries: a plain close array, the floor.
// link: chartdata
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "chartdata/CandlePattern.h"
#include "chartdata/ChartBarSeries.h"
#include "chartdata/Indicators.h"

namespace {

// A million bars, as the figures are quoted; the sanitizer build's smoke run takes a
// twentieth (each benchmark's "bars" counter says which).
#if defined(__SANITIZE_ADDRESS__)
constexpr int kBars = 50'000;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr int kBars = 50'000;
#else
constexpr int kBars = 1'000'000;
#endif
#else
constexpr int kBars = 1'000'000;
#endif

// Every study benchmark states how many bars it walked.
void CountBars(benchmark::State& st) {
    st.counters["bars"] = kBars;
    st.SetItemsProcessed(st.iterations() * kBars);
}

const std::vector<CChartSingleQuote>& Bars() {
    static const std::vector<CChartSingleQuote> bars = [] {
        std::vector<CChartSingleQuote> b;
        b.reserve(kBars);
        double c = 100;
        for (int i = 0; i < kBars; ++i) {
            const double o = c;
            c = o + std::sin(i * 0.37) * 0.8 + std::cos(i * 0.011) * 0.3;
            if (c < 10) c = 10;
            b.emplace_back(o, c, std::max(o, c) + 0.3, std::min(o, c) - 0.25,
                           static_cast<uint32_t>(1000 + i % 977));
        }
        return b;
    }();
    return bars;
}

const std::vector<double>& Closes() {
    static const std::vector<double> v = [] {
        std::vector<double> c(kBars);
        FillBarPrices(Bars(), c.data(), 3, kBars);
        return c;
    }();
    return v;
}

// A pane's series over the same bars, its close column built as its first study would.
CChartBarSeries& Series() {
    static CChartBarSeries s = [] {
        CChartBarSeries x;
        x.Assign(Bars());
        x.Prices(3);
        return x;
    }();
    return s;
}

template <class F>
void RunStudy(benchmark::State& state, int lines, F f) {
    const auto& bars = Bars();
    std::vector<StudySeries> out(static_cast<size_t>(lines));
    // Touch the series' memory once, as a pane's long-lived series would have been.
    for (auto& s : out) s.assign(kBars, 0.0);
    for (auto _ : state) {
        for (auto& s : out) s.clear();
        f(bars, out);
        benchmark::DoNotOptimize(out[0].data());
        benchmark::ClobberMemory();
    }
    state.SetLabel("over the 128-byte bar records");
    CountBars(state);
}

int s0, s1, s2;

void BM_SimpleMovingAverageBarRecords(benchmark::State& st) {
    RunStudy(st, 1, [](ChartBars b, auto& o) { ComputePriceSMA(b, o[0], 20, 3); });
}
void BM_ExponentialMovingAverageBarRecords(benchmark::State& st) {
    RunStudy(st, 1, [](ChartBars b, auto& o) { ComputePriceEMA(b, o[0], 20, 3); });
}
void BM_RSIBarRecords(benchmark::State& st) {
    RunStudy(st, 1, [](ChartBars b, auto& o) { ComputeRSI(b, o[0], 14, 3); });
}
void BM_MACDBarRecords(benchmark::State& st) {
    RunStudy(st, 3, [](ChartBars b, auto& o) { ComputeMACD(b, o[0], o[1], o[2], 12, 9, 26); });
}
void BM_CMO(benchmark::State& st) {
    RunStudy(st, 1, [](ChartBars b, auto& o) { ComputeCMO(b, o[0], 14, s0); });
}
void BM_BollingerPercentB(benchmark::State& st) {
    RunStudy(st, 1, [](ChartBars b, auto& o) { ComputeBollingerPercentB(b, o[0], 10, 2.0, s0); });
}
void BM_UltimateOscillator(benchmark::State& st) {
    RunStudy(st, 1, [](ChartBars b, auto& o) { ComputeUltimateOscillator(b, o[0], 7, 14, 28, s0); });
}
void BM_VHF(benchmark::State& st) {
    RunStudy(st, 1, [](ChartBars b, auto& o) { ComputeVHF(b, o[0], 14, s0); });
}
void BM_VolumeOscillator(benchmark::State& st) {
    RunStudy(st, 1, [](ChartBars b, auto& o) { ComputeVolumeOscillator(b, o[0], 12, 26); });
}
void BM_PriceOscillator(benchmark::State& st) {
    RunStudy(st, 1, [](ChartBars b, auto& o) { ComputePriceOscillator(b, o[0], 26, 12); });
}
void BM_WilliamsR(benchmark::State& st) {
    RunStudy(st, 1, [](ChartBars b, auto& o) { ComputeWilliamsR(b, o[0], 14, s0); });
}
void BM_WilliamsAD(benchmark::State& st) {
    RunStudy(st, 1, [](ChartBars b, auto& o) { ComputeWilliamsAD(b, o[0], s0); });
}
void BM_OBV(benchmark::State& st) {
    RunStudy(st, 1, [](ChartBars b, auto& o) { ComputeOBV(b, o[0]); });
}
void BM_PVT(benchmark::State& st) {
    RunStudy(st, 1, [](ChartBars b, auto& o) { ComputePVT(b, o[0]); });
}
void BM_KDJ(benchmark::State& st) {
    RunStudy(st, 2, [](ChartBars b, auto& o) { ComputeKDJ(b, o[0], o[1], 5, 3, 5, s0, s1); });
}
void BM_StochasticSlow(benchmark::State& st) {
    RunStudy(st, 2, [](ChartBars b, auto& o) { ComputeStochastic(b, o[0], o[1], 14, 3, 5, 1, s0, s1); });
}
void BM_DMI(benchmark::State& st) {
    RunStudy(st, 3, [](ChartBars b, auto& o) { ComputeDMI(b, o[0], o[1], o[2], 14, s0, s1, s2); });
}
void BM_Volume(benchmark::State& st) {
    RunStudy(st, 1, [](ChartBars b, auto& o) { ComputeVolume(b, o[0]); });
}
void BM_CCI(benchmark::State& st) {
    RunStudy(st, 1, [](ChartBars b, auto& o) { ComputeCCI(b, o[0], 20, s0); });
}
void BM_BollingerBands(benchmark::State& st) {
    RunStudy(st, 3, [](ChartBars b, auto& o) { ComputeBollingerBands(b, o[0], o[1], o[2], 10, 2.0, s0); });
}
void BM_KeltnerChannel(benchmark::State& st) {
    RunStudy(st, 3, [](ChartBars b, auto& o) { ComputeKeltnerChannel(b, o[0], o[1], o[2], 1.5, 20, s0); });
}

// The array helpers on a close series already extracted (no bar records to walk).
void BM_SimpleMovingAverageOnCloses(benchmark::State& st) {
    const auto& c = Closes();
    for (auto _ : st) {
        auto v = SimpleMovingAverage(c, 20);
        benchmark::DoNotOptimize(v.data());
    }
    CountBars(st);
}
void BM_ExpMovingAverageOnCloses(benchmark::State& st) {
    const auto& c = Closes();
    for (auto _ : st) {
        auto v = ExpMovingAverage(c, 20);
        benchmark::DoNotOptimize(v.data());
    }
    CountBars(st);
}

// The same studies over a close series kept beside the bars, into reused output series.
template <class F>
void RunOnCloses(benchmark::State& state, int lines, F f) {
    const auto& closes = Closes();
    std::vector<StudySeries> out(static_cast<size_t>(lines));
    for (auto& s : out) s.assign(kBars, 0.0);
    for (auto _ : state) {
        for (auto& s : out) s.clear();
        f(closes, out);
        benchmark::DoNotOptimize(out[0].data());
        benchmark::ClobberMemory();
    }
    state.SetLabel("over a plain close array");
    CountBars(state);
}
void BM_SimpleMovingAverageCloseSeries(benchmark::State& st) {
    RunOnCloses(st, 1, [](std::span<const double> c, auto& o) { ComputePriceSMA(c, o[0], 20); });
}
void BM_ExponentialMovingAverageCloseSeries(benchmark::State& st) {
    RunOnCloses(st, 1, [](std::span<const double> c, auto& o) { ComputePriceEMA(c, o[0], 20); });
}
void BM_RSICloseSeries(benchmark::State& st) {
    RunOnCloses(st, 1, [](std::span<const double> c, auto& o) { ComputeRSI(c, o[0], 14); });
}
void BM_MACDCloseSeries(benchmark::State& st) {
    RunOnCloses(st, 3, [](std::span<const double> c, auto& o) { ComputeMACD(c, o[0], o[1], o[2], 12, 9, 26); });
}

// The path the chart panes call: the study over the pane's bar series, reading its close column.
template <class F>
void RunOnSeries(benchmark::State& state, int lines, const char* study, F f) {
    CChartBarSeries& series = Series();
    std::vector<StudySeries> out(static_cast<size_t>(lines));
    for (auto& s : out) s.assign(kBars, 0.0);
    for (auto _ : state) {
        for (auto& s : out) s.clear();
        f(series, out);
        benchmark::DoNotOptimize(out[0].data());
        benchmark::ClobberMemory();
    }
    state.SetLabel(std::string(study) + " over CChartBarSeries (close column in step)");
    state.counters["values"] = static_cast<double>(out[0].size());
    CountBars(state);
}
void BM_SimpleMovingAverage(benchmark::State& st) {
    RunOnSeries(st, 1, "ComputeSma(20)", [](const CChartBarSeries& s, auto& o) { ComputeSma(s, o[0], 20, 3); });
}
void BM_ExponentialMovingAverage(benchmark::State& st) {
    RunOnSeries(st, 1, "ComputeEma(20)", [](const CChartBarSeries& s, auto& o) { ComputeEma(s, o[0], 20, 3); });
}
void BM_RSI(benchmark::State& st) {
    RunOnSeries(st, 1, "ComputeRsi(14)", [](const CChartBarSeries& s, auto& o) { ComputeRsi(s, o[0], 14, 3); });
}
void BM_MACD(benchmark::State& st) {
    RunOnSeries(st, 3, "ComputeMacd(12,9,26)",
                [](const CChartBarSeries& s, auto& o) { ComputeMacd(s, o[0], o[1], o[2], 12, 9, 26); });
}

// What keeping the column costs. A pane's refresh copies the bars from the cache into its
// series (the vector keeps its capacity) and its first study rebuilds the close column from the
// records; the difference of the two below is that rebuild. Then one appended bar with the
// close column kept in step.
void AssignBars(benchmark::State& st, bool column) {
    CChartBarSeries series;
    series.Assign(Bars());
    series.Prices(3);
    for (auto _ : st) {
        series.Assign(Bars());
        if (column) benchmark::DoNotOptimize(series.Prices(3).data());
        benchmark::ClobberMemory();
    }
    st.SetLabel(column ? "Assign bars + close column rebuilt" : "Assign bars, no column read");
    CountBars(st);
}
void BM_BarSeriesAssign(benchmark::State& st) { AssignBars(st, false); }
void BM_BarSeriesAssignAndColumn(benchmark::State& st) { AssignBars(st, true); }
void BM_BarSeriesAppend(benchmark::State& st) {
    const auto& bars = Bars();
    CChartBarSeries series;
    series.Reserve(kBars);
    series.Prices(3);
    size_t i = 0;
    for (auto _ : st) {
        if (i == bars.size()) {
            st.PauseTiming();
            series.Clear();
            series.Prices(3);
            i = 0;
            st.ResumeTiming();
        }
        series.Append(bars[i++]);
    }
    st.SetLabel("Append with the close column in step");
    st.counters["bars"] = kBars;
}

// Newest-bar updates, as the panes run them on every tick.
void BM_UpdatePriceEMA(benchmark::State& st) {
    const auto& bars = Bars();
    StudySeries o;
    ComputePriceEMA(bars, o, 20, 3);
    for (auto _ : st) {
        UpdatePriceEMA(bars, o, 20, 0, 3);
        benchmark::DoNotOptimize(o.back());
    }
}
void BM_UpdateCCI(benchmark::State& st) {
    const auto& bars = Bars();
    StudySeries o;
    int s = 0;
    ComputeCCI(bars, o, 20, s);
    for (auto _ : st) {
        UpdateCCI(bars, o, 20, 0);
        benchmark::DoNotOptimize(o.back());
    }
}

void BM_CandlePatternScan(benchmark::State& st) {
    const auto& bars = Bars();
    std::vector<CCandlePattern> recs(kBars);
    for (auto _ : st) {
        recs.clear();
        ScanCandlePatterns(bars, kBars, recs);
        benchmark::DoNotOptimize(recs.data());
    }
    CountBars(st);
}
void BM_ReversalSignalScan(benchmark::State& st) {
    const auto& bars = Bars();
    std::vector<CCandleFlags> flags(kBars);
    for (auto _ : st) {
        flags.clear();
        ScanReversalSignals(bars, flags);
        benchmark::DoNotOptimize(flags.data());
    }
    CountBars(st);
}

}  // namespace

BENCHMARK(BM_SimpleMovingAverage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExponentialMovingAverage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RSI)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MACD)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BarSeriesAssign)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BarSeriesAssignAndColumn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BarSeriesAppend);
BENCHMARK(BM_SimpleMovingAverageBarRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExponentialMovingAverageBarRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RSIBarRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MACDBarRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimpleMovingAverageCloseSeries)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExponentialMovingAverageCloseSeries)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RSICloseSeries)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MACDCloseSeries)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimpleMovingAverageOnCloses)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpMovingAverageOnCloses)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CMO)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BollingerPercentB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UltimateOscillator)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VHF)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VolumeOscillator)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PriceOscillator)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WilliamsR)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WilliamsAD)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OBV)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PVT)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KDJ)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StochasticSlow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DMI)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Volume)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CCI)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BollingerBands)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeltnerChannel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdatePriceEMA);
BENCHMARK(BM_UpdateCCI);
BENCHMARK(BM_CandlePatternScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReversalSignalScan)->Unit(benchmark::kMillisecond);
