// The studies of the chart panes over a million bars, each into output series that keep their
// capacity from one run to the next (as a pane's series do).
// link: chartdata
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "chartdata/CandlePattern.h"
#include "chartdata/Indicators.h"

namespace {

constexpr int kBars = 1'000'000;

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
    state.SetItemsProcessed(state.iterations() * kBars);
}

int s0, s1, s2;

void BM_SimpleMovingAverage(benchmark::State& st) {
    RunStudy(st, 1, [](ChartBars b, auto& o) { ComputePriceSMA(b, o[0], 20, 3); });
}
void BM_ExponentialMovingAverage(benchmark::State& st) {
    RunStudy(st, 1, [](ChartBars b, auto& o) { ComputePriceEMA(b, o[0], 20, 3); });
}
void BM_RSI(benchmark::State& st) {
    RunStudy(st, 1, [](ChartBars b, auto& o) { ComputeRSI(b, o[0], 14, 3); });
}
void BM_MACD(benchmark::State& st) {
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
    st.SetItemsProcessed(st.iterations() * kBars);
}
void BM_ExpMovingAverageOnCloses(benchmark::State& st) {
    const auto& c = Closes();
    for (auto _ : st) {
        auto v = ExpMovingAverage(c, 20);
        benchmark::DoNotOptimize(v.data());
    }
    st.SetItemsProcessed(st.iterations() * kBars);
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
    state.SetItemsProcessed(state.iterations() * kBars);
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
    st.SetItemsProcessed(st.iterations() * kBars);
}
void BM_ReversalSignalScan(benchmark::State& st) {
    const auto& bars = Bars();
    std::vector<CCandleFlags> flags(kBars);
    for (auto _ : st) {
        flags.clear();
        ScanReversalSignals(bars, flags);
        benchmark::DoNotOptimize(flags.data());
    }
    st.SetItemsProcessed(st.iterations() * kBars);
}

}  // namespace

BENCHMARK(BM_SimpleMovingAverage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExponentialMovingAverage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RSI)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MACD)->Unit(benchmark::kMillisecond);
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
