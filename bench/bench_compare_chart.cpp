// BM_CompareChartBuild: a compare chart of 10 symbols, each with 1,950 one-minute bars (five
// days of 390), built as the window builds it when the histories arrive: each symbol's bars
// taken from its cache and merged into 1-minute bars, aligned to the loaded ones (every second
// symbol with a halt of 15 minutes a day to fill), then the base bar, the relative changes and
// the value range. Goal: under 5 ms.
// link: charts chartdata platform_gdi
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "chartdata/ChartSymbolCache.h"
#include "charts/ChartCompareView.h"

namespace {

constexpr int kSymbols = 10;
constexpr int kDays = 5;
constexpr int kMinutesPerDay = 390;

std::vector<std::unique_ptr<CChartSymbolCache>> MakeCaches() {
    auto ctx = std::make_shared<CChartCacheContext>();
    std::vector<std::unique_ptr<CChartSymbolCache>> caches;
    for (int s = 0; s < kSymbols; ++s) {
        auto cache = std::make_unique<CChartSymbolCache>("USSYM" + std::to_string(s), 1, ctx);
        auto& bars = cache->MutableBars(kChartClassMinute);
        for (int d = 0; d < kDays; ++d)
            for (int m = 0; m < kMinutesPerDay; ++m) {
                if (s % 2 == 1 && m >= 90 && m < 105) continue;   // a halt
                const double close = 50.0 + s + 0.01 * m;
                CChartSingleQuote b(close - 0.02, close, close + 0.05, close - 0.05, 100);
                b.SetDate(2026, 3, 9 + d);
                b.SetTime((570 + m) / 60, (570 + m) % 60);
                bars.push_back(b);
            }
        caches.push_back(std::move(cache));
    }
    return caches;
}

void BM_CompareChartBuild(benchmark::State& state) {
    const auto caches = MakeCaches();
    std::vector<CompareChartSymbol> symbols;
    for (const auto& c : caches) symbols.push_back({c->Key(), 1});
    for (auto _ : state) {
        CCompareChartData data;
        data.plotLeft = 3;
        data.plotRight = 1200;
        data.SetSymbols(symbols);
        for (const auto& c : caches) {
            auto bars = CCompareChartData::BuildBarsFromCache(*c, data.periodCode, data.barMinutes, data.extendedHours);
            data.OnDataReady(c->Key(), std::move(bars), c->GetPeriodLock(data.periodCode));
        }
        data.RecomputeScrollRange();
        data.ComputeRanges();
        benchmark::DoNotOptimize(data.barCount);
        if (data.loadedCount != kSymbols) state.SkipWithError("a symbol was not loaded");
    }
}
BENCHMARK(BM_CompareChartBuild)->Unit(benchmark::kMillisecond);

}  // namespace
