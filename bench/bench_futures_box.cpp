// A busy futures contract into one futures order box, run as the program runs it: the real
// frame (the box, its bid, ask and time-and-sales panes) opened through its template under a
// main frame; a feeder thread is the dispatcher: it hands each option-server frame to the
// dispatcher object, which routes it through the subscription table to the box's
// OnServerMessage; the box's ring and worker parse; this thread is the user-interface thread and
// applies each message to the box and its three panes. The frames are the simulator's own
// futures Level I stream for USZBZ6 (32nds): trades, quotes, field updates and partial records.
//
// BM_BoxThroughput: the stream kept fed (the feeder waits while the ring or the hand-over to the
// user-interface thread is nearly full, so the worker and that thread set the pace, not drops). Reported: frames per second
// the box finished and messages per second applied on the user-interface thread (goal: at least
// 200,000), drops in the ring or the hand-over (goal: none).
// BM_BoxBusyAt5k: 5,000 frames a second paced on the clock for two seconds, while a 60 Hz timer
// does what the presenter does at each repaint (reads the visible rows of the three panes'
// lists when they changed). Reported: the share of wall time the user-interface thread spent
// handling messages (goal: under 20 %), repaints per second, and drops.
// link: futures sim
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "WindowBench.h"
#include "futures/FuturesKinds.h"
#include "futures/FuturesPanes.h"
#include "futures/StockBoxFuturesView.h"
#include "net/Subscriptions.h"
#include "shell/controls/SessionState.h"
#include "sim/MarketFeed.h"

namespace {

using bench::Clock;

const std::string kKey = "USZBZ6";

class BoxBench {
public:
    bench::WindowBench w{"KvBenchFuturesBox", "kv_bench_futbox_", pf::RECT{0, 0, 1280, 1000}, &RegisterFuturesKinds};
    CStockBoxFuturesView* box = nullptr;
    CMarketFeed feed{11};
    std::vector<std::string> stream;
    std::string error;
    uint64_t sentinels = 0;

    BoxBench() {
        g_OptionSubscriptions.Clear();
        g_SelectedAccount.Set("BENCH1");
        box = w.Open<CStockBoxFuturesView>("Futures", WindowKind::Futures);
        if (box == nullptr || !w.Until([&] { return box->IsReady() && box->PanesRegistered(); })) {
            error = "the order box did not open with its panes";
            return;
        }
        if (pf::FrameWnd* fr = box->GetParentFrame()) fr->MoveWindow(pf::RECT{0, 0, 1280, 1000});
        w.loop.PumpPending();
        box->SetSymbol(kKey.c_str(), 2);
        for (const std::string& s : feed.Subscribed(FeedKind::FuturesLevel1, kKey, SymbolStatus::Known)) Option(s);
        if (!w.Until([&] { return box->fractionMode == 1 && box->lastPrice > 0; })) {
            error = "the product record never reached the box";
            return;
        }
        for (uint64_t step = 0; stream.size() < 200000; ++step)
            stream.push_back(feed.Update(FeedKind::FuturesLevel1, kKey, step));
    }
    ~BoxBench() {
        g_OptionSubscriptions.Clear();
        g_SelectedAccount.Clear();
    }
    // Messages in the ring and in the hand-over, not yet applied.
    int64_t Waiting() const {
        return box->Ring()->Pending() +
               static_cast<int64_t>(box->HandedOver() - box->Applied() - box->DroppedWaiting());
    }
    void Option(const std::string& frame) { w.dispatcher.DispatchFrame('2', frame); }
    // Market data let go: evicted from the full ring, or from the hand-over while the
    // user-interface thread was a whole ring behind.
    uint64_t Dropped() const { return box->Ring()->GetStats().droppedMarketData + box->DroppedWaiting(); }

    // Until the box is done with what it was handed: a closing trade with a day volume of its
    // own is applied after everything before it.
    bool Settle() {
        const int32_t volume = 1000000000 + static_cast<int32_t>(++sentinels % 1000000);
        Option("\x01" "21" + kKey + ",OcF,10516," + std::to_string(volume) + ",,0\x03");
        return w.Until([&] { return box->totalVolume == volume; });
    }
};

void BM_BoxThroughput(benchmark::State& state) {
    state.SetLabel("dispatcher -> subscription table -> box ring -> worker parses -> UI thread applies to the box, "
                   "bid, ask and time-and-sales panes; feeder kept under the ring's size");
    BoxBench b;
    if (!b.error.empty()) {
        state.SkipWithError(b.error.c_str());
        return;
    }
    constexpr size_t kBurst = 50000;
    size_t next = 0;
    uint64_t applied = 0, frames = 0;
    double seconds = 0;
    const uint64_t dropsBefore = b.Dropped();
    for (auto _ : state) {
        const uint64_t a0 = b.box->Applied();
        std::atomic<bool> sent{false};
        const auto t0 = Clock::now();
        std::thread dispatcher([&] {
            for (size_t i = 0; i < kBurst; ++i) {
                while (b.Waiting() > CStockBoxFuturesView::kRingSlots - 64) std::this_thread::yield();
                b.Option(b.stream[(next + i) % b.stream.size()]);
            }
            sent = true;
        });
        while (!sent.load()) {
            b.w.loop.PumpPending();
            std::this_thread::yield();
        }
        dispatcher.join();
        if (!b.Settle()) {
            state.SkipWithError("the box did not finish the burst");
            return;
        }
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        seconds += s;
        state.SetIterationTime(s);
        next += kBurst;
        applied += b.box->Applied() - a0;
        frames += kBurst;
    }
    // Frames the box was handed and finished with (applied, or never meant for it: kinds and
    // codes it does not show); messages applied on the user-interface thread.
    state.counters["frames_per_s"] = static_cast<double>(frames) / seconds;
    state.counters["messages_applied_per_s"] = static_cast<double>(applied) / seconds;
    state.counters["goal_per_s"] = 200000;
    state.counters["dropped"] = static_cast<double>(b.Dropped() - dropsBefore);
}
BENCHMARK(BM_BoxThroughput)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_BoxBusyAt5k(benchmark::State& state) {
    state.SetLabel("5,000 frames/s paced for 2 s; share of wall time the UI thread handles messages, with a 60 Hz "
                   "presenter repaint reading the three panes' visible rows");
    BoxBench b;
    if (!b.error.empty()) {
        state.SkipWithError(b.error.c_str());
        return;
    }
    constexpr int kRate = 5000;
    constexpr size_t kFrames = 10000;
    CPrintListCtrl& prints = b.box->GetTimeOfSalePane()->PrintList();
    CFuturesListCtrl& bids = b.box->GetBidPane()->List();
    CFuturesListCtrl& asks = b.box->GetAskPane()->List();
    const uint64_t dropsBefore = b.Dropped();
    double busySeconds = 0, wallSeconds = 0;
    uint64_t repaints = 0;
    size_t offset = 0;
    for (auto _ : state) {
        uint64_t shown[3] = {prints.GetChangeCount(), bids.GetChangeCount(), asks.GetChangeCount()};
        const pf::HWND timerWnd = pf::RegisterTarget([&](pf::HWND, pf::UINT message, pf::WPARAM, pf::LPARAM) -> pf::LRESULT {
            if (message != pf::WM_TIMER) return 0;
            pf::ListCtrl* lists[3] = {&prints, &bids, &asks};
            for (int i = 0; i < 3; ++i) {
                const uint64_t c = lists[i]->GetChangeCount();
                if (c == shown[i]) continue;
                shown[i] = c;
                lists[i]->TakeDirtyRange();
                volatile size_t cells = 0;
                for (const pf::ListRow& row : lists[i]->GetVisibleRows()) cells = cells + row.cells.size();
                ++repaints;
            }
            return 0;
        });
        pf::SetTimer(timerWnd, 1, 16);
        std::atomic<bool> sent{false};
        const auto t0 = Clock::now();
        std::thread dispatcher([&] {
            for (size_t i = 0; i < kFrames; ++i) {
                const auto due = t0 + std::chrono::nanoseconds(static_cast<int64_t>(i) * 1000000000 / kRate);
                std::this_thread::sleep_until(due);
                b.Option(b.stream[(offset + i) % b.stream.size()]);
            }
            sent = true;
        });
        Clock::duration busy{};
        while (!sent.load()) {
            pf::MSG msg;
            if (!b.w.loop.GetMessage(msg)) break;
            const auto m0 = Clock::now();
            b.w.loop.TranslateAndDispatch(msg);
            busy += Clock::now() - m0;
        }
        dispatcher.join();
        const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
        pf::KillTimer(timerWnd, 1);
        pf::UnregisterTarget(timerWnd);
        if (!b.Settle()) {
            state.SkipWithError("the box did not settle after the run");
            return;
        }
        busySeconds += std::chrono::duration<double>(busy).count();
        wallSeconds += wall;
        state.SetIterationTime(wall);
        offset += kFrames;
    }
    state.counters["ui_busy_pct"] = 100.0 * busySeconds / wallSeconds;
    state.counters["goal_busy_pct_below"] = 20;
    state.counters["repaints_per_s"] = static_cast<double>(repaints) / wallSeconds;
    state.counters["dropped"] = static_cast<double>(b.Dropped() - dropsBefore);
}
BENCHMARK(BM_BoxBusyAt5k)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
