// A ticker of 50 busy symbols, run as the program runs it: a real window opened through its
// document template, the 50 stocks added as linked symbols (each subscribed and put in the
// list's quote table), each given a bid and ask. Then, for a fixed time:
//   - a dispatcher thread hands '2' trade frames of the 50 symbols (both sub-kinds: the size,
//     or the day's volume the size comes from) to CPutDataToWindowThread::DispatchFrame
//     (subscription table -> the window's hook -> its ring), keeping the ring fed without
//     overrunning it; prices walk around the quotes, so rows take every trade colour;
//   - the window's worker parses each trade, takes its size from the quote table and puts a
//     row on top of the 1,000-row list (the default filters pass every trade: minimum size 1,
//     price step 1 cent, trades shown);
//   - this thread is the user-interface thread: it runs the window's message loop, and on a
//     60 Hz timer does what the presenter does at each repaint: when the list's change count
//     moved, it takes the dirty range and reads every visible row with its colours
//     (ListCtrl::GetVisibleRows, which asks the list for the cell texts and colour hooks).
// Reported: rows put on top of the list per second (trade frames the worker applied; only
// trades are fed, each makes one row, and the top row is checked to be a trade of the feed),
// frames dropped by the full ring, repaints and cells read per repaint, and the user-interface
// thread's busy share (time inside message handling, the repaint reads included, over wall
// time).
// link: quotes
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "WindowBench.h"
#include "quotes/QuoteKinds.h"
#include "quotes/Ticker.h"

namespace {

using bench::Frame;

constexpr int kSymbols = 50;

std::string Key(int i) {
    char b[16];
    std::snprintf(b, sizeof b, "USK%03d", i);
    return b;
}

double BasePrice(int i) { return 20.0 + i * 1.37; }

std::string BidAsk(int i) {
    char b[128];
    const double p = BasePrice(i);
    std::snprintf(b, sizeof b, "3%s,RQ,%.2f,500,%.2f,700", Key(i).c_str(), p - 0.02, p + 0.02);
    return Frame(b);
}

// The n-th trade: the symbols in turn, every other round of sub-kind '1' (the day's volume in
// place of the size); prices step -3..+3 cents around the quote.
std::string Trade(uint64_t n, std::vector<long long>& volumes) {
    const int i = static_cast<int>(n % kSymbols);
    const uint64_t round = n / kSymbols;
    const double p = BasePrice(i) + (static_cast<double>(round % 7) - 3.0) * 0.01;
    const long long size = 100 + static_cast<long long>(round % 9) * 100;
    volumes[static_cast<size_t>(i)] += size;
    char b[160];
    // Time bytes: hour, minute, second, each plus 45.
    const int h = 10 + 45, m = static_cast<int>(round / 60 % 60) + 45, s = static_cast<int>(round % 60) + 45;
    if (round % 2 == 0)
        std::snprintf(b, sizeof b, "22%s,Q,%.2f,%lld,%c%c%c,%lld", Key(i).c_str(), p, size, h, m, s, volumes[static_cast<size_t>(i)]);
    else
        std::snprintf(b, sizeof b, "21%s,Q,%.2f,%lld,%c%c%c", Key(i).c_str(), p, volumes[static_cast<size_t>(i)], h, m, s);
    return Frame(b);
}

struct Window : bench::WindowBench {
    CTicker* view = nullptr;
    std::string error;

    Window() : WindowBench("BenchTicker", "kv_bench_ticker_", pf::RECT{0, 0, 1280, 1024}, RegisterQuoteKinds) {
        view = Open<CTicker>("Ticker", WindowKind::Ticker);
        if (view == nullptr) {
            error = "the ticker did not open";
            return;
        }
        if (!InitialiseFullScreen(view)) {
            error = "the ticker did not initialise";
            view = nullptr;
            return;
        }
        for (int i = 0; i < kSymbols; ++i) view->ReceiveLinkedSymbol(Key(i).c_str(), 0);
        DropSentFrames();
        const uint64_t applied0 = view->Applied();
        for (int i = 0; i < kSymbols; ++i) Dispatch(BidAsk(i));
        if (!Until([&] { return view->Applied() >= applied0 + kSymbols; })) {
            error = "the symbols' quotes were not applied";
            view = nullptr;
        }
    }
};

void BM_Ticker50BusySymbols(benchmark::State& state) {
    state.SetLabel("50 symbols' trades into the 1,000-row ticker list: rows_per_s = trade frames the worker applied, "
                   "each one row on top; UI thread repaints the visible page at 60 Hz; ui_busy = its time in message handling / wall");
    Window w;
    if (w.view == nullptr) {
        state.SkipWithError(w.error.c_str());
        return;
    }
    CTickerListCtrl& list = w.view->List();
    const auto duration = std::chrono::milliseconds(state.range(0));
    // The day's volume of each symbol as the feed reports it; the list learns it from the
    // first trade of sub-kind '2'.
    std::vector<long long> volumes(kSymbols, 1000000);

    for (auto _ : state) {
        const uint64_t applied0 = w.view->Applied();
        const uint64_t dropped0 = w.view->Ring()->GetStats().droppedMarketData;
        const uint64_t changes0 = list.GetChangeCount();
        const bench::UiRun run = bench::RunUnderFeed(w, w.view, list, duration, [&](uint64_t n) { return Trade(n, volumes); });
        const double wall = run.wall;

        // The rows are there: the top one is a trade of one of the feed's symbols.
        const CTickerListCtrl::TickerRow top = list.GetRow(0);
        if (top.price[0] != 'T' || std::string(top.symbol).rfind("USK", 0) != 0) {
            state.SkipWithError("the list's top row is not a trade of the feed");
            return;
        }
        state.counters["rows_per_s"] = static_cast<double>(w.view->Applied() - applied0) / wall;
        state.counters["list_changes_per_s"] = static_cast<double>(list.GetChangeCount() - changes0) / wall;
        state.counters["dropped"] = static_cast<double>(w.view->Ring()->GetStats().droppedMarketData - dropped0);
        run.Report(state);
    }
}
// Two seconds of trades (the goal: at least 200,000 rows a second while the user-interface
// thread draws).
BENCHMARK(BM_Ticker50BusySymbols)->ArgName("ms")->Arg(2000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
