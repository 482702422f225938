// The chart data service's two halves: the dispatcher's cost per chart-server reply (decode,
// find the cache, copy into the class ring), the worker building a day of one-minute bars from
// its ring, and a live trade from the dispatcher's call to the bars it was merged into.
// link: chartdata sim
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "chartdata/ChartDataService.h"
#include "sim/ChartPacking.h"

namespace {

// The chart log of the requests goes below a folder of its own, removed at exit.
const std::string& WorkDir() {
    static const std::string dir = [] {
        char tmpl[] = "/tmp/kv_bench_chart_XXXXXX";
        const char* d = ::mkdtemp(tmpl);
        return std::string(d != nullptr ? d : "/tmp");
    }();
    static const struct Cleanup {
        ~Cleanup() {
            std::error_code ec;
            if (dir.rfind("/tmp/kv_bench_chart_", 0) == 0) std::filesystem::remove_all(dir, ec);
        }
    } cleanup;
    return dir;
}

CChartServiceOptions QuietOptions() {
    CChartServiceOptions o;
    o.workingDir = WorkDir();
    o.send = [](std::string_view, int) { return true; };
    o.notify = [](HWND, UINT, WPARAM, LPARAM) {};
    o.ddeWriter = [](const CDdeChartHistory&) {};
    o.keyInUse = [](std::string_view) { return false; };
    o.tick = [] { return 1000u; };
    return o;
}

std::vector<std::string> DayOfMinuteBars(const char* key) {
    std::vector<std::string> frames;
    double price = 100.0;
    for (int i = 0; i < 390; ++i) {
        SimChartBar b;
        b.year = 2026;
        b.month = 2;
        b.day = 13;
        b.hour = 9 + (30 + i) / 60;
        b.minute = (30 + i) % 60;
        b.open = price;
        price += (i % 7 < 3 ? 0.05 : -0.03);
        b.close = price;
        b.high = std::max(b.open, b.close) + 0.02;
        b.low = std::min(b.open, b.close) - 0.02;
        b.volume = 1000 + i;
        frames.push_back(*ComposeChartBarReply('T', key, b));
    }
    frames.push_back(*ComposeChartEndReply('T', key, '@'));
    return frames;
}

void Feed(CChartDataService& s, const std::string& frame) {
    short len = static_cast<short>(frame.size());
    s.OnServerReply(frame.c_str(), &len, 3, frame[1]);
}

// A service with USQQQ's minute class requested by a window (its ring exists; a class with a
// window is kept in memory, not saved to disk at its end).
std::unique_ptr<CChartDataService> Subscribed() {
    auto s = std::make_unique<CChartDataService>(QuietOptions());
    int period = 1;
    s->Subscribe("USQQQ", kChartKindStock, HWND::FromValue(7), &period);
    return s;
}

void BM_ReplyIntake(benchmark::State& state) {
    auto s = Subscribed();
    const auto frames = DayOfMinuteBars("USQQQ");
    size_t i = 0;
    for (auto _ : state) {
        Feed(*s, frames[i]);
        i = (i + 1) % 390;  // bars only; a full ring drops its oldest
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReplyIntake);

void BM_BuildDayOfMinuteBars(benchmark::State& state) {
    const auto frames = DayOfMinuteBars("USQQQ");
    for (auto _ : state) {
        state.PauseTiming();
        auto s = Subscribed();
        for (const auto& f : frames) Feed(*s, f);
        state.ResumeTiming();
        while (s->RunWorkerPass() > 0) {
        }
        state.PauseTiming();
        s.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 390);
}
BENCHMARK(BM_BuildDayOfMinuteBars)->Unit(benchmark::kMicrosecond);

// A trade ('2', sub-kind '2') of the main server merged into the complete minute class.
void BM_LiveTradeToBars(benchmark::State& state) {
    auto s = Subscribed();
    for (const auto& f : DayOfMinuteBars("USQQQ")) Feed(*s, f);
    while (s->RunWorkerPass() > 0) {
    }
    // Price within the filter's band of the last close; time 15:59 (value + 45).
    const std::string trade = std::string("\x01" "22USQQQ,x,108.50,100,") + char(15 + 45) + char(59 + 45) + "\x03";
    for (auto _ : state) {
        Feed(*s, trade);
        s->RunWorkerPass();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LiveTradeToBars);

}  // namespace
