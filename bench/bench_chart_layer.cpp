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
#include "platform/gdi/DC.h"

namespace {

constexpr int kBars = 5000;

struct Chart {
    CChartHost host;
    CPricePane* price = nullptr;
    CStudyPane* volume = nullptr;
    CStudyPane* macd = nullptr;

    Chart() {
        host.PlotLeft = 5;
        host.PlotTop = 8;
        host.PlotRight = 1205;
        host.PlotBottom = 760;
        host.ClientRight = host.PlotRight + 60;
        host.ChartRect = {0, 0, host.ClientRight, 800};
        host.BarSpacing = 1;
        host.BarGap = 0;
        host.FitMode = 1;
        host.FirstVisibleBar = 0;
        host.VisibleBarCount = kBars;
        host.PeriodCode = 61;
        host.BarMinutes = 0;
        host.Symbol = "USMSFT";
        int y = 2006, m = 1, d = 1;
        double p = 50;
        for (int i = 0; i < kBars; ++i) {
            const double open = p;
            p = std::max(5.0, p + std::sin(i * 0.05) * 0.7 + ((i * 7919) % 13 - 6) * 0.04);
            CChartSingleQuote b(open, p, std::max(open, p) + 0.3, std::min(open, p) - 0.3,
                                100000 + static_cast<uint32_t>((i * 7717) % 90000));
            b.SetDate(y, m, d);
            b.ComputeChange();
            host.PriceBars.push_back(b);
            if (++d > 28) {
                d = 1;
                if (++m > 12) m = 1, ++y;
            }
        }
        host.IsValid = 1;
        host.OverlayDefaults[52].FromPara(CChartPara(52));
        for (int i = 0; i < 6; ++i) host.OverlayDefaults[52].SetEnabled(i, i == 0);
        host.OverlayDefaults[52].SetInt(0, 20);

        auto pricePane = std::make_unique<CPricePane>(&host);
        price = pricePane.get();
        host.Panes.push_back(std::move(pricePane));
        auto vol = std::make_unique<CStudyPane>(&host, 20);
        volume = vol.get();
        host.Panes.push_back(std::move(vol));
        auto mac = std::make_unique<CStudyPane>(&host, 19);
        macd = mac.get();
        host.Panes.push_back(std::move(mac));
        host.ResetPaneRatios();
        price->AddOverlay(CChartPara(52));
        for (auto& pane : host.Panes) {
            pane->Recalculate(CStudyPane::kDataReady);
            pane->RecalculateChildren(CStudyPane::kDataReady);
        }
        pf::RecordingDC dc(host.ClientRight, 800);
        for (auto& pane : host.Panes) pane->LayoutCaptionRect(dc);
    }

    void Paint(pf::DC& dc) {
        const int first = host.FirstVisibleBar;
        price->DrawFrame(dc);
        price->DrawPrices(dc);
        price->DrawChildren(dc, first);
        price->CaptionX = price->DrawCaptionLine(dc, 0);
        price->DrawChildrenCaptionLines(dc);
        for (CStudyPane* s : {volume, macd}) {
            s->ComputeValueRange(first);
            s->DrawFrame(dc);
            s->DrawPriceScale(dc);
            s->DrawDateGrid(dc, false);
            s->DrawStudy(dc, first);
            s->DrawCaptionLine(dc, 0);
        }
    }
};

void BM_ChartLayer(benchmark::State& state) {
    Chart chart;
    size_t commands = 0;
    for (auto _ : state) {
        pf::RecordingDC dc(chart.host.ClientRight, 800);
        chart.Paint(dc);
        commands = dc.Commands().size();
        benchmark::DoNotOptimize(commands);
    }
    state.counters["commands"] = static_cast<double>(commands);
}
BENCHMARK(BM_ChartLayer)->Unit(benchmark::kMillisecond);

void BM_StudyBarUpdate(benchmark::State& state) {
    Chart chart;
    pf::RecordingDC dc(chart.host.ClientRight, 800);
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
