// The tick chart window's costs on a view without a window, laid out as a 1265 x 800 window,
// with 50,000 ticks of MSFT loaded through its prints-history road, a 20-tick moving average
// over the prices and a volume pane.
// BM_TickLiveTrades: live trades as the program runs them. A feeding thread (the dispatcher's
//   place) hands each trade to OnServerMessage, which puts it into the data ring; the bench's
//   thread (the window's) then drains the ring with OnServerData: the bad-tick filter, the tick
//   appended, the merge into the last candle of 5 (a new candle every fifth), and every pane's
//   and study's newest value recomputed (event 1227). Batches of 200 trades go back and forth
//   between the two threads; every 100th trade is a bad print 3% off, which the filter refuses.
//   Goal: at least 200,000 trades a second (counter trades_per_s counts every trade the drain
//   took, refused ones included). Drops (ring overflow or refusal, trades put but never taken)
//   are counted apart (dropped), as are the filter's refusals (refused_by_filter).
// BM_TickFittedRedraw: the timer's redraw of a fitted chart of 50,000 ticks: RedrawChart, then
//   a paint (PaintTo) onto a recording DC, which builds the chart layer again on the off-screen
//   bitmap. Argument 3: a close line through every tick; 2: candles of 5. Goal: under 10 ms.
// link: charts chartdata platform_gdi
#include <benchmark/benchmark.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/ChartBenchFixture.h"
#include "charts/ChartPane.h"
#include "charts/ChartTickView.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/DisplayList.h"

namespace {

using chart_bench::kHeight;
using chart_bench::kWidth;

constexpr int kLoadedTicks = 50000;
constexpr int kBatch = 200;
constexpr int kBadPrintEvery = 100;
const std::string kKey = "USMSFT";

// The three time bytes of the feed: hour, minute and second, each plus 45.
std::string TimeBytes(int seconds) {
    const int s = seconds % 86400;
    return {static_cast<char>(s / 3600 + 45), static_cast<char>(s / 60 % 60 + 45), static_cast<char>(s % 60 + 45)};
}

// A deterministic walk around 50: a slow rise and fall of a tenth of a cent a trade with a
// cent of noise, so consecutive prints never differ by 3 cents and only bad prints are refused.
double WalkPrice(uint64_t i) {
    const int phase = static_cast<int>(i % 800);
    const int slope = phase < 400 ? phase : 800 - phase;
    return 50.0 + slope * 0.001 + static_cast<double>(static_cast<int>((i * 7919) % 3) - 1) * 0.01;
}

std::string Price(double p) {
    char b[32];
    std::snprintf(b, sizeof b, "%.2f", p);
    return b;
}

std::string HistoryRow(int i) {
    // Newest first, as the server sends them: row 0 is the last print before now.
    const int seconds = 16 * 3600 - i / 4;
    return "\x01I" + kKey + ",Q," + TimeBytes(seconds) + "," + Price(WalkPrice(static_cast<uint64_t>(kLoadedTicks - i))) + ",100\x03";
}

std::string Trade(uint64_t n) {
    double p = WalkPrice(kLoadedTicks + n);
    if (n % kBadPrintEvery == kBadPrintEvery - 1) p *= 1.03;
    return "\x01" "2" "0" + kKey + ",Q," + Price(p) + "," + std::to_string(100 + n % 9 * 100) + "," +
           TimeBytes(16 * 3600 + static_cast<int>(n / 10)) + "\x03";
}

void Feed(CChartTickView& v, const std::string& message) {
    short len = static_cast<short>(message.size());
    v.OnServerMessage(message.data(), &len, 1);
}

// A tick chart of MSFT in a 1265 x 800 client area: Level I seen, 50,000 prints loaded and
// drawn once, a moving average over the prices and a volume pane.
struct TickChart {
    CChartTickView v;
    bool ok = false;

    TickChart(int style, int fit) {
        v.clientRect = {0, 0, kWidth, kHeight};
        v.ChartRect = {0, 0, kWidth, fit == 1 ? kHeight : kHeight - CChartTickView::kScrollBarHeight};
        v.PlotLeft = 5;
        v.PlotTop = 8;
        v.Symbol = kKey;
        v.SymbolKind = 1;
        v.ChartStyle = style;
        v.ticksPerCandle = 5;
        v.FitMode = fit;
        v.BarSpacing = fit == 1 ? 1 : 7;
        v.Initialised = 1;
        chart_bench::AddAverageAndVolume(v);
        v.RecalcChartLayout();
        v.LayoutPanes();
        v.UpdateBarMetrics();
        v.RequestTicks(kKey, 1);
        Feed(v, "\x01" "6" + kKey + ",xxT,50.00,50.01,50.00\x04\x03");
        v.DrainLevel1();
        for (int i = 0; i < kLoadedTicks; ++i) Feed(v, HistoryRow(i));
        Feed(v, "\x01I" + kKey + ",@\x03");
        v.OnServerData();
        pf::RecordingDC dc(kWidth, kHeight);
        v.PaintTo(dc);
        ok = v.level1Seen == 1 && v.IsValid == 1 && v.TickCount() == kLoadedTicks;
    }
    ~TickChart() { v.CancelTicks(kKey, 1); }
};

// The dispatcher's place: puts a batch into the view when asked, then says it is done.
class Feeder {
public:
    explicit Feeder(CChartTickView& v) : v_(v), thread_([this] { Run(); }) {}
    ~Feeder() {
        {
            std::lock_guard g(m_);
            stop_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }
    // Puts the next batch from the feeding thread; returns once all of it is in the ring.
    void PutBatch() {
        std::unique_lock g(m_);
        ++asked_;
        cv_.notify_all();
        cv_.wait(g, [this] { return done_ == asked_; });
    }
    uint64_t sent = 0;

private:
    void Run() {
        std::unique_lock g(m_);
        for (;;) {
            cv_.wait(g, [this] { return stop_ || asked_ > done_; });
            if (stop_) return;
            g.unlock();
            for (int i = 0; i < kBatch; ++i) Feed(v_, trades_[next_++ % trades_.size()]);
            g.lock();
            sent += kBatch;
            ++done_;
            cv_.notify_all();
        }
    }

    CChartTickView& v_;
    // The trades made ahead, so the feeding thread pays only what the dispatcher pays.
    std::vector<std::string> trades_ = [] {
        std::vector<std::string> t;
        // A whole number of the walk's periods, so the cycle joins without a jump.
        for (uint64_t n = 0; n < 8000; ++n) t.push_back(Trade(n));
        return t;
    }();
    size_t next_ = 0;
    std::mutex m_;
    std::condition_variable cv_;
    uint64_t asked_ = 0, done_ = 0;
    bool stop_ = false;
    std::thread thread_;
};

void BM_TickLiveTrades(benchmark::State& state) {
    TickChart chart(2, 0);
    if (!chart.ok) {
        state.SkipWithError("the view did not load its 50,000 ticks");
        return;
    }
    CChartTickView& v = chart.v;
    const int ticksBefore = v.TickCount();
    uint64_t taken = 0;
    {
        Feeder feeder(v);
        for (auto _ : state) {
            feeder.PutBatch();
            taken += static_cast<uint64_t>(v.OnServerData());
        }
        const uint64_t accepted = static_cast<uint64_t>(v.TickCount() - ticksBefore);
        state.counters["trades_per_s"] = benchmark::Counter(static_cast<double>(taken), benchmark::Counter::kIsRate);
        state.counters["dropped"] = static_cast<double>(feeder.sent - taken);
        state.counters["refused_by_filter"] = static_cast<double>(taken - accepted);
    }
    state.counters["ticks_at_end"] = v.TickCount();
    state.counters["candles_at_end"] = v.CandleCount();
    state.SetItemsProcessed(static_cast<int64_t>(taken));
    state.SetLabel("OnServerMessage on a feeding thread -> data ring -> OnServerData: filter, candle of 5, 1227 on MA(20)+volume; 50,000 ticks loaded");
}
BENCHMARK(BM_TickLiveTrades)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_TickFittedRedraw(benchmark::State& state) {
    const int style = static_cast<int>(state.range(0));
    TickChart chart(style, 1);
    if (!chart.ok) {
        state.SkipWithError("the view did not load its 50,000 ticks");
        return;
    }
    CChartTickView& v = chart.v;
    if (v.FitMode != 1 || v.PageBars != v.barCount) {
        state.SkipWithError("the chart is not fitted");
        return;
    }
    size_t commands = 0;
    for (auto _ : state) {
        v.RedrawChart();
        pf::RecordingDC dc(kWidth, kHeight);
        v.PaintTo(dc);
        commands = dc.Commands().size();
        benchmark::DoNotOptimize(commands);
    }
    // What the chart layer holds: a command per drawn segment, bar and label.
    state.counters["layer_commands"] = v.chartPicture ? static_cast<double>(v.chartPicture->commands.size()) : 0.0;
    state.counters["bars_fitted"] = v.barCount;
    state.counters["ticks"] = v.TickCount();
    state.SetLabel(style == 2 ? "RedrawChart + PaintTo, 50,000 ticks fitted as candles of 5, MA(20)+volume"
                              : "RedrawChart + PaintTo, 50,000 ticks fitted as a close line, MA(20)+volume");
}
BENCHMARK(BM_TickFittedRedraw)->Arg(3)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
