// The chart layer of a period chart on the recording DC the presenter replays: 5,000 daily bars
// fitted into the plot (fit mode, one pixel per column), a price pane with a 20-bar moving
// average overlay, a volume pane and a MACD pane, each pane framed, ranged, scaled and drawn
// with its caption line.
// BM_ChartLayer: one chart-layer paint of the three panes. Goal: under 5 ms.
// BM_StudyBarUpdate: a revised newest bar through the volume pane (in place) and the MACD pane
//   (recomputed whole, as that study is), then both panes' newest segments.
// link: charts chartdata platform_gdi
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "chartdata/ChartPara.h"
#include "chartdata/ChartSingleQuote.h"
#include "charts/ChartHost.h"
#include "charts/PricePane.h"
#include "charts/StudyPane.h"
#include "bench/ChartBenchFixture.h"
#include "platform/gdi/DC.h"

namespace {

using Chart = chart_bench::HostChart;

void BM_ChartLayer(benchmark::State& state) {
    Chart chart;
    size_t commands = 0;
    for (auto _ : state) {
        pf::RecordingDC dc(chart_bench::kWidth, chart_bench::kHeight);
        chart.Paint(dc);
        commands = dc.Commands().size();
        benchmark::DoNotOptimize(commands);
    }
    state.counters["commands"] = static_cast<double>(commands);
}
BENCHMARK(BM_ChartLayer)->Unit(benchmark::kMillisecond);

void BM_StudyBarUpdate(benchmark::State& state) {
    Chart chart;
    pf::RecordingDC dc(chart_bench::kWidth, chart_bench::kHeight);
    chart.Paint(dc);
    for (auto _ : state) {
        dc.Clear();
        CChartSingleQuote& last = chart.host.PriceBars.back();
        last.SetClose(last.GetClose() + 0.01);
        last.SetVolume(last.GetVolume() + 1);
        chart.volume->Recalculate(CStudyPane::kBarUpdate);
        chart.macd->Recalculate(CStudyPane::kBarUpdate);
        benchmark::DoNotOptimize(chart.volume->DrawLastBar(dc, chart.host.FirstVisibleBar));
        benchmark::DoNotOptimize(chart.macd->DrawLastBar(dc, chart.host.FirstVisibleBar));
    }
}
BENCHMARK(BM_StudyBarUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace
