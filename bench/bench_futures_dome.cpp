// A busy futures contract into one DOM frame, run as the program runs it: the real frame (the DOM
// window, the ladder and the time-and-sales pane) opened through its template under a main
// frame; a feeder thread is the dispatcher: it hands each option-server frame to the dispatcher
// object, which routes it through the subscription table to the three windows' OnServerMessage;
// their rings and workers parse; this thread is the user-interface thread and applies.
// The frames are the simulator's own for USZBZ6 (32nds): Level I trades, quotes, field updates
// and partial records, and depth updates, interleaved as a DOM subscribes them.
//
// BM_DomeThroughput: a stream kept fed (the feeder waits while a ring is nearly full, so the
// workers and the user-interface thread set the pace, not evictions), or with /fed:0 handed over
// as fast as the dispatcher can (a ring that fills evicts its oldest market data: counted as
// dropped, apart). Reported: frames per second fully applied (every window done with them; unfed:
// taken in, evictions included), applications per second (DOM + ladder + time-and-sales updates),
// drops per ring, and the DOM window's hand-over losses (handed over by its worker, never applied).
// BM_DomeLatencyAt20k: 20,000 frames a second paced on the clock; for each frame the ladder
// applies, the time from its entering the client (the dispatcher's hand-over) to the ladder's
// state having changed on the user-interface thread; p50/p99/max, and drops (goal: none).
// link: futures sim
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "WindowBench.h"
#include "futures/FuturesDepth.h"
#include "futures/FuturesDome.h"
#include "futures/FuturesKinds.h"
#include "futures/FuturesTimeOfSale.h"
#include "net/Subscriptions.h"
#include "shell/controls/SessionState.h"
#include "sim/MarketFeed.h"

namespace {

using bench::Clock;

const std::string kKey = "USZBZ6";

struct Frame3 {
    CFuturesDome* dome = nullptr;
    CFuturesDepth* ladder = nullptr;
    CFuturesTimeOfSale* tos = nullptr;
};

struct Drops {
    uint64_t dome = 0, ladder = 0, tos = 0;
    uint64_t Total() const { return dome + ladder + tos; }
};

Drops DropsOf(const Frame3& f) {
    return {f.dome->Ring()->GetStats().droppedMarketData, f.ladder->Ring()->GetStats().droppedMarketData,
            f.tos->Ring().GetStats().droppedMarketData};
}

int MaxPending(const Frame3& f) {
    return std::max({f.dome->Ring()->Pending(), f.ladder->Ring()->Pending(), f.tos->Ring().Pending()});
}

class DomeBench {
public:
    bench::WindowBench w{"KvBenchFuturesDome", "kv_bench_dome_", pf::RECT{0, 0, 1280, 1000}, &RegisterFuturesKinds};
    Frame3 f;
    CMarketFeed feed{7};
    std::vector<std::string> stream;   // live updates, in the order the server sends them
    std::string error;

    DomeBench() {
        g_OptionSubscriptions.Clear();
        g_SelectedAccount.Set("BENCH1");
        f.dome = w.Open<CFuturesDome>("FuturesDome", WindowKind::FuturesDome);
        if (f.dome == nullptr || !w.Until([&] { return f.dome->IsInitialised() && f.dome->GetDepthPane() != nullptr &&
                                                        f.dome->GetTimeOfSalePane() != nullptr; })) {
            error = "the DOM frame did not open with its panes";
            return;
        }
        if (pf::FrameWnd* fr = f.dome->GetParentFrame()) fr->MoveWindow(pf::RECT{0, 0, 1280, 1000});
        w.loop.PumpPending();
        f.ladder = f.dome->GetDepthPane();
        f.tos = f.dome->GetTimeOfSalePane();
        f.dome->PickContract("ZBZ6");
        w.loop.PumpPending();
        // The snapshots: the product record, the depth rows; then a live stream of both kinds.
        for (const std::string& s : feed.Subscribed(FeedKind::FuturesLevel1, kKey, SymbolStatus::Known)) Option(s);
        for (const std::string& s : feed.Subscribed(FeedKind::FuturesDepth, kKey, SymbolStatus::Known)) Option(s);
        if (!w.Until([&] { return f.dome->productSeen != 0 && f.ladder->RowCount() > 0 && f.ladder->Bid(4).size > 0; })) {
            error = "the snapshots never reached the DOM and the ladder";
            return;
        }
        {
            const long long ticks = std::llround(f.dome->lastPrice * 32);
            lastCompact = std::to_string(ticks / 32 * 100 + ticks % 32);
        }
        for (uint64_t step = 0; stream.size() < 200000; ++step) {
            stream.push_back(feed.Update(FeedKind::FuturesLevel1, kKey, step));
            stream.push_back(feed.Update(FeedKind::FuturesDepth, kKey, step));
        }
    }
    // A frame of the option server, as the dispatcher hands it on.
    void Option(const std::string& frame) { w.dispatcher.DispatchFrame('2', frame); }
    ~DomeBench() {
        g_OptionSubscriptions.Clear();
        g_SelectedAccount.Clear();
    }

    // Until every window is done with what it was handed: a closing trade with a day volume of
    // its own reaches the DOM and the ladder (each applies in order, so all before it is done
    // or dropped), and the time-and-sales ring is empty with its count still for a pass.
    bool Settle() {
        const int32_t volume = 1000000000 + static_cast<int32_t>(++sentinels % 1000000);
        Option("\x01" "21" + kKey + ",OcF," + lastCompact + "," + std::to_string(volume) + ",,0\x03");
        uint64_t lastTos = ~0ull;
        return w.Until([&] {
            if (f.dome->totalVolume != volume || f.ladder->Snapshot().volume != volume) return false;
            if (f.tos->Ring().Pending() != 0) return false;
            const uint64_t t = f.tos->Handled();
            const bool still = t == lastTos;
            lastTos = t;
            return still;
        });
    }
    // Hand-over drops of the DOM window: handed over by its worker, never applied.
    uint64_t DomeLost() const { return f.dome->HandedOver() - f.dome->Applied(); }

    uint64_t sentinels = 0;
    std::string lastCompact = "10516";
};

void BM_DomeThroughput(benchmark::State& state) {
    const bool fed = state.range(0) != 0;
    state.SetLabel(fed ? "dispatcher -> subscription table -> DOM+ladder+T&S rings -> workers -> UI thread applies; feeder kept under the rings' size"
                       : "same, handed over as fast as the dispatcher can: full rings evict (dropped, counted apart)");
    DomeBench b;
    if (!b.error.empty()) {
        state.SkipWithError(b.error.c_str());
        return;
    }
    constexpr size_t kBurst = 50000;
    size_t next = 0;
    uint64_t frames = 0, applied = 0;
    double seconds = 0;
    const Drops before = DropsOf(b.f);
    const uint64_t lostBefore = b.DomeLost();
    for (auto _ : state) {
        const uint64_t a0 = b.f.dome->Applied() + b.f.ladder->Applied() + b.f.tos->Handled();
        std::atomic<bool> sent{false};
        const auto t0 = Clock::now();
        std::thread dispatcher([&] {
            for (size_t i = 0; i < kBurst; ++i) {
                if (fed)
                    while (MaxPending(b.f) > CFuturesDome::kRingSlots - 64) std::this_thread::yield();
                b.Option(b.stream[(next + i) % b.stream.size()]);
            }
            sent = true;
        });
        // The user-interface thread's loop while the dispatcher runs, then until all is applied.
        while (!sent.load()) {
            b.w.loop.PumpPending();
            std::this_thread::yield();
        }
        dispatcher.join();
        if (!b.Settle()) {
            state.SkipWithError("the windows did not finish the burst");
            return;
        }
        seconds += std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        next += kBurst;
        frames += kBurst;
        applied += b.f.dome->Applied() + b.f.ladder->Applied() + b.f.tos->Handled() - a0;
    }
    const Drops after = DropsOf(b.f);
    // Kept fed, every frame is applied by every window; unfed, the evicted ones are among them.
    state.counters[fed ? "frames_applied_per_s" : "frames_taken_in_per_s"] = static_cast<double>(frames) / seconds;
    state.counters["applications_per_s"] = static_cast<double>(applied) / seconds;
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["dropped_dome"] = static_cast<double>(after.dome - before.dome);
    state.counters["dropped_ladder"] = static_cast<double>(after.ladder - before.ladder);
    state.counters["dropped_tas"] = static_cast<double>(after.tos - before.tos);
    state.counters["dome_handover_lost"] = static_cast<double>(b.DomeLost() - lostBefore);
}
BENCHMARK(BM_DomeThroughput)->ArgName("fed")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_DomeLatencyAt20k(benchmark::State& state) {
    state.SetLabel("20,000 frames/s paced; frame enters the client (dispatcher hand-over) -> ladder state changed on the UI thread");
    DomeBench b;
    if (!b.error.empty()) {
        state.SkipWithError(b.error.c_str());
        return;
    }
    constexpr int kRate = 20000;
    constexpr size_t kFrames = 40000;   // two seconds a run
    // Which frames of the stream the ladder applies (its own parser says so, the product
    // record first); the k-th update applied on the user-interface thread is the k-th of these.
    std::vector<char> moves(b.stream.size(), 0);
    {
        CLadderParseState parse;
        parse.symbol = kKey;
        for (const std::string& s : b.feed.Subscribed(FeedKind::FuturesLevel1, kKey, SymbolStatus::Known))
            ParseLadderMessage(s.data(), static_cast<int>(s.size()), parse, "BENCH1");
        for (size_t i = 0; i < b.stream.size(); ++i)
            moves[i] = ParseLadderMessage(b.stream[i].data(), static_cast<int>(b.stream[i].size()), parse, "BENCH1") ? 1 : 0;
    }
    // A check of that count against the window, unpaced.
    {
        const uint64_t a0 = b.f.ladder->Applied();
        uint64_t expect = 1;   // the closing trade of Settle
        for (size_t i = 0; i < 2000; ++i) {
            b.Option(b.stream[i]);
            expect += static_cast<uint64_t>(moves[i]);
        }
        if (!b.Settle() || b.f.ladder->Applied() - a0 != expect || DropsOf(b.f).ladder != 0) {
            char m[160];
            std::snprintf(m, sizeof m, "the ladder applied %llu updates where its parser predicts %llu",
                          static_cast<unsigned long long>(b.f.ladder->Applied() - a0), static_cast<unsigned long long>(expect));
            state.SkipWithError(m);
            return;
        }
    }
    std::vector<double> us;
    const Drops before = DropsOf(b.f);
    const uint64_t lostBefore = b.DomeLost();
    size_t offset = 2000;
    for (auto _ : state) {
        std::vector<std::atomic<int64_t>> sentAt(kFrames);
        std::vector<size_t> updates;   // frame numbers of this run that move the ladder
        for (size_t i = 0; i < kFrames; ++i)
            if (moves[(offset + i) % b.stream.size()]) updates.push_back(i);
        const uint64_t base = b.f.ladder->Applied();
        const auto t0 = Clock::now();
        std::thread dispatcher([&] {
            for (size_t i = 0; i < kFrames; ++i) {
                const auto due = t0 + std::chrono::nanoseconds(static_cast<int64_t>(i) * 1000000000 / kRate);
                while (Clock::now() < due) {
                }
                sentAt[i].store(Clock::now().time_since_epoch().count(), std::memory_order_release);
                b.Option(b.stream[(offset + i) % b.stream.size()]);
            }
        });
        size_t seen = 0;
        const auto deadline = t0 + std::chrono::seconds(30);
        while (seen < updates.size() && Clock::now() < deadline) {
            pf::MSG msg;
            if (b.w.loop.PeekMessage(msg)) b.w.loop.TranslateAndDispatch(msg);
            else std::this_thread::yield();
            const size_t now = std::min<size_t>(static_cast<size_t>(b.f.ladder->Applied() - base), updates.size());
            if (now > seen) {
                const int64_t t = Clock::now().time_since_epoch().count();
                for (; seen < now; ++seen)
                    us.push_back(static_cast<double>(t - sentAt[updates[seen]].load(std::memory_order_acquire)) / 1000.0);
            }
        }
        dispatcher.join();
        if (seen < updates.size()) {
            state.SkipWithError("the ladder did not apply every frame (dropped or stuck)");
            return;
        }
        if (!b.Settle()) {
            state.SkipWithError("the windows did not settle after the run");
            return;
        }
        offset += kFrames;
    }
    const Drops after = DropsOf(b.f);
    std::sort(us.begin(), us.end());
    if (!us.empty()) {
        state.counters["p50_us"] = us[us.size() / 2];
        state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
        state.counters["max_us"] = us.back();
        state.counters["samples"] = static_cast<double>(us.size());
    }
    state.counters["dropped_rings"] = static_cast<double>(after.Total() - before.Total());
    state.counters["dome_handover_lost"] = static_cast<double>(b.DomeLost() - lostBefore);
}
BENCHMARK(BM_DomeLatencyAt20k)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
