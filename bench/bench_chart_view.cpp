// The period chart window's costs, with 5,000 bars, a 20-bar moving average over the prices,
// a volume pane and a MACD pane.
// BM_ChartLayerPresenter: the chart layer recorded once through the host (as a rebuild draws
//   it), then replayed by the Qt presenter's painter onto a raster image the size of the
//   window: what one full repaint costs on screen. Goal: under 16 ms.
// BM_ViewBarUpdate: WM_CHART_BAR_UPDATE through the chart view's window procedure on the
//   bench's thread (the view's user-interface thread), the cache's newest daily bar revised by
//   hand before each: the view brings its last bar up to date and every pane and study
//   recomputes its newest value (the MACD whole). Goal: at least 20,000 updates a second on
//   one core (counter updates_per_s).
// BM_ViewLiveRepaint: what a tick repaints: the kept chart layer's picture put on a new paint
//   DC as one shared command, and the live layer (newest segments, last values, captions)
//   drawn over it, as PaintTo does. Goal: under 100 us. A repaint whose scale no longer fits asks for a rebuild instead; those
//   are counted apart (rebuilds_asked) and not repaired inside the loop.
// BM_ViewLiveLayerOnly: the live layer alone on an empty recording DC (no layer copy), to tell
//   the live layer's own cost from the copy's.
// BM_ViewTickPaint: the whole paint of a tick (PaintTo with the chart layer cached), for
//   comparison.
// BM_ViewTickPresenter: that tick paint's display list replayed by the Qt presenter onto a
//   raster image the size of the window: what a tick costs on screen.
// link: charts chartdata platform_gdi gui_qt
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <memory>

#include "chartdata/ChartDataService.h"
#include "chartdata/ChartPara.h"
#include "chartdata/ChartSingleQuote.h"
#include "chartdata/ChartSymbolCache.h"
#include "charts/ChartHost.h"
#include "charts/ChartView.h"
#include "charts/PricePane.h"
#include "charts/StudyPane.h"
#include "gui/qt/PaintReplay.h"
#include "bench/ChartBenchFixture.h"
#include "platform/gdi/DC.h"

namespace {

using chart_bench::kBars;
using chart_bench::kHeight;
using chart_bench::kWidth;

QApplication* App() {
    static QApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "bench_chart_view";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return app;
}

using chart_bench::HostChart;

void BM_ChartLayerPresenter(benchmark::State& state) {
    App();
    HostChart chart;
    pf::RecordingDC dc(kWidth, kHeight);
    dc.FillSolidRect(pf::RECT{0, 0, kWidth, kHeight}, chart.host.BackColor);
    chart.Paint(dc);
    const pf::DisplayList& list = dc.List();
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        kvqt::ReplayDisplayList(painter, list);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["commands_replayed"] = static_cast<double>(list.commands.size());
    state.counters["bars"] = kBars;
    state.SetLabel("Qt replay of one recorded chart layer, 1265x800, 5000 fitted bars, MA+volume+MACD");
}
BENCHMARK(BM_ChartLayerPresenter)->Unit(benchmark::kMillisecond)->UseRealTime();

// A chart view without a window, laid out as a 1265 x 800 window in fit mode, on 5,000 daily
// bars of a cache, with the moving average, volume and MACD panes; loaded as the history
// notification loads it.
class BenchView : public CChartView2 {
public:
    BenchView() : ctx_(std::make_shared<CChartCacheContext>()), cache_("USMSFT", 1, ctx_) {
        chart_bench::FillBars(cache_.MutableBars(kChartClassDaily), kBars);
        Symbol = "USMSFT";
        SymbolKind = 1;
        PeriodCode = 61;
        BarMinutes = 0;
        BarSpacing = 1;
        FitMode = 1;
        clientRect = {0, 0, kWidth, kHeight};
        ChartRect = {0, 0, kWidth, kHeight};
        RecalcChartLayout();
        chart_bench::AddStudies(*this);
        Initialised = 1;
        WindowProc(WM_CHART_DATA_READY, 61, reinterpret_cast<pf::LPARAM>(&cache_));
        pf::RecordingDC dc(kWidth, kHeight);
        for (auto& pane : Panes) pane->LayoutCaptionRect(dc);
    }
    ~BenchView() override { SymbolCache = nullptr; }

    // The cache's newest bar revised as a trade revises it.
    void ReviseNewest(uint64_t n) {
        std::scoped_lock g(cache_.ClassLock(kChartClassDaily));
        CChartSingleQuote& last = cache_.MutableBars(kChartClassDaily).back();
        const double close = last.GetOpen() + ((n % 21) - 10) * 0.01;
        last.SetClose(close);
        last.SetHigh(std::max(last.GetHigh(), close));
        last.SetLow(std::min(last.GetLow(), close));
        last.SetVolume(last.GetVolume() + 100);
        last.ComputeChange();
    }
    pf::LRESULT BarUpdate() { return WindowProc(WM_CHART_BARS_CHANGED, 61, reinterpret_cast<pf::LPARAM>(&cache_)); }

    std::shared_ptr<CChartCacheContext> ctx_;
    CChartSymbolCache cache_;
};

void BM_ViewBarUpdate(benchmark::State& state) {
    BenchView view;
    if (view.PriceBars.size() != static_cast<size_t>(kBars)) {
        state.SkipWithError("the view did not load its bars");
        return;
    }
    uint64_t n = 0;
    for (auto _ : state) {
        view.ReviseNewest(n++);
        benchmark::DoNotOptimize(view.BarUpdate());
    }
    state.counters["updates_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["bars"] = static_cast<double>(view.PriceBars.size());
    state.SetLabel("WM_CHART_BAR_UPDATE through the view, 5000 daily bars, MA+volume+MACD, one thread");
}
BENCHMARK(BM_ViewBarUpdate)->Unit(benchmark::kMicrosecond);

void BM_ViewLiveRepaint(benchmark::State& state) {
    BenchView view;
    if (view.PriceBars.size() != static_cast<size_t>(kBars)) {
        state.SkipWithError("the view did not load its bars");
        return;
    }
    pf::RecordingDC warm(kWidth, kHeight);
    view.PaintTo(warm);  // builds the chart layer and keeps its picture
    const pf::Bitmap layer = view.chartLayer;
    const auto picture = view.chartPicture;
    if (layer.IsNull() || !picture) {
        state.SkipWithError("no chart layer");
        return;
    }
    const pf::RECT layerRect{0, 0, layer.Width(), layer.Height()};
    uint64_t rebuilds = 0;
    for (auto _ : state) {
        pf::RecordingDC screen(kWidth, kHeight);
        screen.DrawPicture(layerRect, picture);
        if (!view.PaintLiveUpdate(screen)) ++rebuilds;
        benchmark::DoNotOptimize(screen.Commands().size());
    }
    state.counters["rebuilds_asked"] = static_cast<double>(rebuilds);
    state.counters["bars"] = static_cast<double>(view.PriceBars.size());
    state.SetLabel("live layer over the kept chart layer's picture, 5000 fitted bars, MA+volume+MACD");
}
BENCHMARK(BM_ViewLiveRepaint)->Unit(benchmark::kMicrosecond);

void BM_ViewLiveLayerOnly(benchmark::State& state) {
    BenchView view;
    if (view.PriceBars.size() != static_cast<size_t>(kBars)) {
        state.SkipWithError("the view did not load its bars");
        return;
    }
    pf::RecordingDC warm(kWidth, kHeight);
    view.PaintTo(warm);
    uint64_t rebuilds = 0;
    size_t commands = 0;
    for (auto _ : state) {
        pf::RecordingDC dc(kWidth, kHeight);
        if (!view.PaintLiveUpdate(dc)) ++rebuilds;
        commands = dc.Commands().size();
        benchmark::DoNotOptimize(commands);
    }
    state.counters["rebuilds_asked"] = static_cast<double>(rebuilds);
    state.counters["commands"] = static_cast<double>(commands);
    state.SetLabel("live layer alone, 5000 fitted bars, MA+volume+MACD");
}
BENCHMARK(BM_ViewLiveLayerOnly)->Unit(benchmark::kMicrosecond);

void BM_ViewTickPaint(benchmark::State& state) {
    BenchView view;
    if (view.PriceBars.size() != static_cast<size_t>(kBars)) {
        state.SkipWithError("the view did not load its bars");
        return;
    }
    pf::RecordingDC warm(kWidth, kHeight);
    view.PaintTo(warm);
    uint64_t rebuilds = 0;
    for (auto _ : state) {
        pf::RecordingDC screen(kWidth, kHeight);
        view.PaintTo(screen);
        if (view.chartLayer.IsNull()) ++rebuilds;
        benchmark::DoNotOptimize(screen.Commands().size());
    }
    state.counters["rebuilds_asked"] = static_cast<double>(rebuilds);
    state.SetLabel("PaintTo with the chart layer cached: layer picture + live layer + overlays");
}
BENCHMARK(BM_ViewTickPaint)->Unit(benchmark::kMicrosecond);

void BM_ViewTickPresenter(benchmark::State& state) {
    App();
    BenchView view;
    if (view.PriceBars.size() != static_cast<size_t>(kBars)) {
        state.SkipWithError("the view did not load its bars");
        return;
    }
    pf::RecordingDC warm(kWidth, kHeight);
    view.PaintTo(warm);
    pf::RecordingDC screen(kWidth, kHeight);
    view.PaintTo(screen);
    const pf::DisplayList& list = screen.List();
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        kvqt::ReplayDisplayList(painter, list);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["commands_replayed"] = static_cast<double>(list.commands.size());
    state.SetLabel("Qt replay of one tick paint (PaintTo with the chart layer cached), 1265x800");
}
BENCHMARK(BM_ViewTickPresenter)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
