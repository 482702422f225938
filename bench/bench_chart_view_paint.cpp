// The chart view's paint layers on a view without a window: 5,000 daily bars fitted into the
// plot, a price pane with a 20-bar moving average, a volume pane and a MACD pane.
// BM_ChartViewLiveLayer: the live layer alone (newest segments, last-value markers, legend
//   restore) on a recording DC, as a tick paints it. Goal: under 100 us.
// BM_ChartViewTickPaint: a whole tick paint through PaintTo (the kept chart layer copied into a
//   new frame, the live layer, the frame copied to the paint DC, the scroll strip).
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
#include "platform/gdi/DC.h"

namespace {

constexpr int kBars = 5000;

struct View {
    CChartView2 v;

    View() {
        v.clientRect = {0, 0, 1265, 820};
        v.ChartRect = {0, 0, 1265, 820};
        v.FitMode = 1;
        v.PeriodCode = 61;
        v.Symbol = "USMSFT";
        int y = 2006, m = 1, d = 1;
        double p = 50;
        for (int i = 0; i < kBars; ++i) {
            const double open = p;
            p = std::max(5.0, p + std::sin(i * 0.05) * 0.7 + ((i * 7919) % 13 - 6) * 0.04);
            CChartSingleQuote b(open, p, std::max(open, p) + 0.3, std::min(open, p) - 0.3,
                                100000 + static_cast<uint32_t>((i * 7717) % 90000));
            b.SetDate(y, m, d);
            b.ComputeChange();
            v.PriceBars.push_back(b);
            if (++d > 28) {
                d = 1;
                if (++m > 12) m = 1, ++y;
            }
        }
        v.activeBarCount = kBars;
        v.IsValid = 1;
        v.OverlayDefaults[52].FromPara(CChartPara(52));
        for (int i = 0; i < 6; ++i) v.OverlayDefaults[52].SetEnabled(i, i == 0);
        v.OverlayDefaults[52].SetInt(0, 20);
        v.Panes.push_back(std::make_unique<CPricePane>(&v));
        v.Panes.push_back(std::make_unique<CStudyPane>(&v, 20));
        v.Panes.push_back(std::make_unique<CStudyPane>(&v, 19));
        v.Panes[0]->AddOverlay(CChartPara(52));
        v.RecalcChartLayout();
        v.ResetPaneRatios();
        v.FitOrScroll();
        for (auto& pane : v.Panes) {
            pane->Recalculate(CStudyPane::kDataReady);
            pane->RecalculateChildren(CStudyPane::kDataReady);
        }
        pf::RecordingDC dc(1265, 820);
        v.PaintTo(dc);
    }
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
