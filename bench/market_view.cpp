// A market view of 500 rows under quotes, run as the program runs it: a real window opened
// through its document template, 500 stock rows added as the user adds them, each filled by
// its full Level I record. Then, for a fixed time:
//   - a dispatcher thread hands '2' (trade) and '3' (bid and ask) frames of the 500 symbols
//     to CPutDataToWindowThread::DispatchFrame (subscription table -> the window's hook ->
//     its ring), keeping the ring fed without overrunning it; every frame moves its symbol's
//     prices, so each one changes several cells;
//   - the window's worker applies them to the rows and writes the changed cells into the grid;
//   - this thread is the user-interface thread: it runs the window's message loop, and on a
//     60 Hz timer does what the presenter does at each repaint: when the grid's change count
//     moved, it takes the dirty range and reads every visible row with its colours
//     (ListCtrl::GetRows over the visible page, which asks the grid's colour hooks).
// Reported: cell updates per second (the grid's change count: cell texts and arrow images
// that changed), messages applied per second, messages dropped by the full ring, repaints
// and cells read per second, and the user-interface thread's busy share (time inside message
// handling, the repaint reads included, over wall time).
// link: quotes
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "WindowBench.h"
#include "quotes/MarketView.h"
#include "quotes/QuoteKinds.h"

namespace {

using bench::Frame;

constexpr int kRows = 500;

std::string Key(int i) {
    char b[16];
    std::snprintf(b, sizeof b, "USQ%03d", i);
    return b;
}

// A full Level I record of row i: 26 fields, the byte before ETX 0x04.
std::string Snapshot(int i) {
    char b[512];
    const double p = 20.0 + i * 0.37;
    std::snprintf(b, sizeof b,
                  "6%s,Q,%.2f,%.2f,%.2f,%.2f,%.2f,%.2f,%.2f,300,400,120000,%.2f,%.2f,,18.5,1.2,2.4,0.5,,SIM %s,,,T,%.2f,TUSD\x04",
                  Key(i).c_str(), p, p + 1, p - 1, p - 0.5, p, p - 0.01, p + 0.01, p * 1.4, p * 0.6, Key(i).c_str(), p);
    return Frame(b);
}

// The n-th quote frame: trades and bids/asks in turn over the rows, prices walking so that
// every frame changes what it carries.
std::string Quote(uint64_t n) {
    const int i = static_cast<int>(n % kRows);
    const uint64_t round = n / kRows;
    const double p = 20.0 + i * 0.37 + static_cast<double>(round % 97) * 0.01 - 0.48;
    char b[160];
    if (round % 2 == 0) {
        // Time bytes: hour, minute, second, each plus 45.
        std::snprintf(b, sizeof b, "22%s,Q,%.2f,%d,%c%c%c,%llu", Key(i).c_str(), p, 100 + static_cast<int>(round % 9) * 100,
                      10 + 45, static_cast<int>(round / 60 % 60) + 45, static_cast<int>(round % 60) + 45,
                      static_cast<unsigned long long>(120000 + round * 100));
    } else {
        std::snprintf(b, sizeof b, "3%s,RQ,%.2f,%d,%.2f,%d", Key(i).c_str(), p - 0.01, 100 + static_cast<int>(round % 13) * 100,
                      p + 0.01, 200 + static_cast<int>(round % 11) * 100);
    }
    return Frame(b);
}

struct Window : bench::WindowBench {
    CMarketView* view = nullptr;
    std::string error;

    Window() : WindowBench("BenchMarketView", "kv_bench_market_view_", pf::RECT{0, 0, 1280, 1024}, RegisterQuoteKinds) {
        view = Open<CMarketView>("MarketView", WindowKind::MarketView);
        if (view == nullptr) {
            error = "the market view did not open";
            return;
        }
        if (!InitialiseFullScreen(view)) {
            error = "the market view did not initialise";
            view = nullptr;
            return;
        }
        for (int i = 0; i < kRows; ++i) view->AddSymbol(Key(i), 0);
        DropSentFrames();
        const uint64_t applied0 = view->Applied();
        for (int i = 0; i < kRows; ++i) Dispatch(Snapshot(i));
        if (!Until([&] { return view->Applied() >= applied0 + kRows; })) {
            error = "the rows' snapshots were not applied";
            view = nullptr;
        }
    }
};

void BM_MarketView500RowsUnderQuotes(benchmark::State& state) {
    state.SetLabel("500 rows under quotes: cell updates = grid cells changed by the worker (the list's change count); UI thread repaints the visible page at 60 Hz; ui_busy = its time in message handling / wall");
    Window w;
    if (w.view == nullptr) {
        state.SkipWithError(w.error.c_str());
        return;
    }
    CQuoteGridCtrl& grid = w.view->Grid();
    const auto seconds = std::chrono::milliseconds(state.range(0));

    for (auto _ : state) {
        const uint64_t changes0 = grid.GetChangeCount();
        const uint64_t applied0 = w.view->Applied();
        const uint64_t dropped0 = w.view->Ring()->GetStats().droppedMarketData;
        const bench::UiRun run = bench::RunUnderFeed(w, w.view, grid, seconds, Quote);
        const double wall = run.wall;

        const double cells = static_cast<double>(grid.GetChangeCount() - changes0);
        state.counters["cell_updates_per_s"] = cells / wall;
        state.counters["applied_per_s"] = static_cast<double>(w.view->Applied() - applied0) / wall;
        state.counters["dropped"] = static_cast<double>(w.view->Ring()->GetStats().droppedMarketData - dropped0);
        run.Report(state);
    }
}
// Two seconds under quotes (the goal: at least 200,000 cell updates a second with the
// user-interface thread under half busy).
BENCHMARK(BM_MarketView500RowsUnderQuotes)->ArgName("ms")->Arg(2000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
