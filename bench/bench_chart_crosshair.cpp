// The chart view's crosshair as the program runs it: 5,000 daily bars fitted into the plot, a
// price pane with a 20-bar moving average, a volume pane and a MACD pane (three studies).
// BM_ChartCrosshairDrag: the left button held since a press in the plot, one mouse move a step
//   to the right (the view's mouse-move path through WindowProc: snap to the bar, value tip),
//   then a paint through PaintTo (the kept chart layer, the live layer, the crosshair and its
//   readouts). One iteration = one move + one repaint. Goal: under 1 ms.
// BM_ChartCrosshairHover: the same without a button (the bar data tip's path), then PaintTo.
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
constexpr int kWidth = 1265, kHeight = 820;

pf::LPARAM PointParam(int x, int y) { return static_cast<pf::LPARAM>((y << 16) | (x & 0xffff)); }

struct View {
    CChartView2 v;

    View() { chart_bench::SetUpView(v, kWidth, kHeight); }

    // The x positions a move walks over: the plot's width, left to right, again and again.
    int Left() const { return v.PlotLeft + 2; }
    int Right() const { return v.PlotRight - 2; }
    int MidY() const { return (v.Panes[0]->Top + v.Panes[0]->Bottom) / 2; }
};

void Move(benchmark::State& state, bool buttonHeld) {
    View view;
    const int y = view.MidY();
    int x = view.Left();
    if (buttonHeld) {
        // The press that starts the crosshair, as a person makes it.
        view.v.CrosshairTracking = 1;
        view.v.SnapCrosshair(pf::POINT{x, y});
    }
    const pf::WPARAM flags = buttonHeld ? pf::MK_LBUTTON : 0;
    size_t commands = 0;
    for (auto _ : state) {
        x += 3;
        if (x > view.Right()) x = view.Left();
        view.v.WindowProc(pf::WM_MOUSEMOVE, flags, PointParam(x, y));
        pf::RecordingDC dc(kWidth, kHeight);
        view.v.PaintTo(dc);
        commands = dc.Commands().size();
        benchmark::DoNotOptimize(commands);
    }
    state.counters["bars"] = kBars;
    state.counters["studies"] = 3;
    state.counters["paint_commands"] = static_cast<double>(commands);
    state.counters["crosshair_x"] = view.v.CrosshairPoint.x;
}

void BM_ChartCrosshairDrag(benchmark::State& state) { Move(state, true); }
BENCHMARK(BM_ChartCrosshairDrag)->Unit(benchmark::kMicrosecond);

void BM_ChartCrosshairHover(benchmark::State& state) { Move(state, false); }
BENCHMARK(BM_ChartCrosshairHover)->Unit(benchmark::kMicrosecond);

}  // namespace
