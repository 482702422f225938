// The chart view's paint layers on a view without a window: 5,000 daily bars fitted into the
// plot, a price pane with a 20-bar moving average, a volume pane and a MACD pane.
// BM_ChartViewLiveLayer: the live layer alone (newest segments, last-value markers, legend
//   restore) on a recording DC, as a tick paints it. Goal: under 100 us.
// BM_ChartViewTickPaint: a whole tick paint through PaintTo (the kept chart layer's picture as
//   one shared command, the live layer, the scroll strip).
// BM_ChartViewRebuild: a paint after RedrawChart (the chart layer drawn again).
// link: charts chartdata platform_gdi
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "chartdata/ChartPara.h"
#include "chartdata/ChartSingleQuote.h"
#include "charts/ChartView.h"
#include "charts/PricePane.h"
#include "charts/StudyPane.h"
#include "bench/ChartBenchFixture.h"
#include "platform/gdi/DC.h"

namespace {

using chart_bench::kBars;

struct View {
    CChartView2 v;

    View() { chart_bench::SetUpView(v, 1265, 820); }
};

void BM_ChartViewLiveLayer(benchmark::State& state) {
    View view;
    pf::RecordingDC dc(1265, 820);
    for (auto _ : state) {
        dc.Clear();
        benchmark::DoNotOptimize(view.v.PaintLiveUpdate(dc));
    }
}
BENCHMARK(BM_ChartViewLiveLayer)->Unit(benchmark::kMicrosecond);

void BM_ChartViewTickPaint(benchmark::State& state) {
    View view;
    for (auto _ : state) {
        pf::RecordingDC dc(1265, 820);
        view.v.PaintTo(dc);
        benchmark::DoNotOptimize(dc.Commands().size());
    }
}
BENCHMARK(BM_ChartViewTickPaint)->Unit(benchmark::kMicrosecond);

void BM_ChartViewRebuild(benchmark::State& state) {
    View view;
    for (auto _ : state) {
        view.v.RedrawChart();
        pf::RecordingDC dc(1265, 820);
        view.v.PaintTo(dc);
        benchmark::DoNotOptimize(dc.Commands().size());
    }
}
BENCHMARK(BM_ChartViewRebuild)->Unit(benchmark::kMillisecond);

}  // namespace
