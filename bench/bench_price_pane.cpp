// The price pane's two paint paths on the recording DC whose display list the presenter
// replays (the DC every chart paint draws into):
// BM_PricePanePaint: one full paint of the price pane with 2,000 visible candles and two
//   overlays (each a 2,000-point moving-average line and its caption): frame, range fit over
//   bars and overlays, price scale, date axis, the candles, the overlays, the caption line and
//   the newest bar. Goal: under 2 ms.
// BM_PricePaneDrawLastBar: the live-update path, the newest candle alone after a full paint
//   (range check, pens and brush, the candle). Goal: under 20 us.
// link: charts chartdata platform_gdi
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "chartdata/ChartPara.h"
#include "chartdata/ChartSingleQuote.h"
#include "charts/ChartHost.h"
#include "charts/PricePane.h"
#include "platform/gdi/DC.h"

namespace {

constexpr int kBars = 2000;

// An overlay that draws a moving average of the closes, as the chart's overlay studies do.
class AverageOverlay : public CChartPane {
public:
    AverageOverlay(CChartHost* host, int period) : CChartPane(host), period_(period) {}
    int Recalculate(int) override {
        const ChartBars bars = Host->GetPriceBars();
        values_.assign(bars.size(), 0.0);
        const size_t period = static_cast<size_t>(period_);
        double sum = 0;
        for (size_t i = 0; i < bars.size(); ++i) {
            sum += bars[i].GetClose();
            if (i >= period) sum -= bars[i - period].GetClose();
            values_[i] = sum / static_cast<double>(std::min(i + 1, period));
        }
        return 0;
    }
    void ComputeValueRange(int first) override {
        for (size_t i = static_cast<size_t>(first); i < values_.size(); ++i) {
            MinValue = std::min(MinValue, values_[i]);
            MaxValue = std::max(MaxValue, values_[i]);
        }
    }
    void DrawStudy(pf::DC& dc, int) override {
        points_.clear();
        for (size_t i = static_cast<size_t>(Host->FirstVisibleBar); i < values_.size(); ++i)
            points_.push_back({BarToX(static_cast<int>(i)) + 1, PriceToY(values_[i])});
        const pf::Pen pen(pf::PS_SOLID, 1, pf::RGB(0, 0, 200));
        const pf::Pen old = dc.SelectObject(pen);
        dc.Polyline(points_);
        dc.SelectObject(old);
    }
    int DrawCaptionLine(pf::DC& dc, int x) override {
        const std::string text = "SMA(" + std::to_string(period_) + "):";
        dc.TextOut(x, Host->PlotTop + 2, text);
        return x + dc.GetTextExtent(text).cx;
    }

private:
    int period_;
    std::vector<double> values_;
    std::vector<pf::POINT> points_;
};

class BenchHost : public CChartHost {
public:
    BenchHost() {
        BarSpacing = 3;
        BarGap = 1;
        PlotLeft = 0;
        PlotTop = 0;
        PlotRight = kBars * BarSpacing + 8;
        PlotBottom = 500;
        ClientRight = PlotRight + 60;
        VisibleBarCount = kBars;
        PeriodCode = 61;
        BarMinutes = 0;
        Symbol = "USMSFT";
        IsValid = 1;
        int y = 2018, m = 1, d = 1;
        double price = 50;
        for (int i = 0; i < kBars; ++i) {
            const double open = price;
            price += std::sin(i * 0.07) * 0.8 + ((i * 7919) % 13 - 6) * 0.05;
            const double close = price;
            CChartSingleQuote b(open, close, std::max(open, close) + 0.3,
                                std::min(open, close) - 0.3, 10000 + static_cast<uint32_t>(i));
            b.SetDate(y, m, d);
            b.ComputeChange();
            PriceBars.push_back(b);
            if (++d > 28) {
                d = 1;
                if (++m > 12) {
                    m = 1;
                    ++y;
                }
            }
        }
    }
    std::unique_ptr<CChartPane> CreateStudyPane(int kind, int role) override {
        auto p = std::make_unique<AverageOverlay>(this, kind == 36 ? 20 : 50);
        p->Kind = kind;
        p->Role = role;
        return p;
    }
};

struct Chart {
    BenchHost host;
    CPricePane pane{&host};
    Chart() {
        pane.SetVerticalExtent(0, 480);
        pane.AddOverlay(CChartPara(36))->Recalculate(CChartPane::kFullRecalc);
        pane.AddOverlay(CChartPara(37))->Recalculate(CChartPane::kFullRecalc);
        pf::RecordingDC dc(host.ClientRight, 520);
        pane.LayoutCaptionRect(dc);
    }
    void Paint(pf::DC& dc) {
        pane.DrawFrame(dc);
        pane.DrawPrices(dc);
        pane.DrawChildren(dc, 0);
        pane.CaptionX = pane.DrawCaptionLine(dc, 0);
        pane.DrawChildrenCaptionLines(dc);
        pane.DrawLastBar(dc, kBars - 1);
    }
};

void BM_PricePanePaint(benchmark::State& state) {
    Chart chart;
    size_t commands = 0;
    for (auto _ : state) {
        pf::RecordingDC dc(chart.host.ClientRight, 520);
        chart.Paint(dc);
        commands = dc.Commands().size();
        benchmark::DoNotOptimize(dc.Commands().data());
    }
    state.counters["commands"] = static_cast<double>(commands);
    state.SetLabel("2,000 candles + 2 overlays, full pane paint");
}
BENCHMARK(BM_PricePanePaint)->Unit(benchmark::kMicrosecond);

void BM_PricePaneDrawLastBar(benchmark::State& state) {
    Chart chart;
    pf::RecordingDC dc(chart.host.ClientRight, 520);
    chart.Paint(dc);
    int result = 0;
    for (auto _ : state) {
        dc.Clear();
        result += chart.pane.DrawLastBar(dc, kBars - 1);
        benchmark::DoNotOptimize(dc.Commands().data());
    }
    if (result != 0) state.SkipWithError("the newest bar did not fit the range");
    state.SetLabel("newest candle alone after a full paint");
}
BENCHMARK(BM_PricePaneDrawLastBar)->Unit(benchmark::kMicrosecond);

}  // namespace
