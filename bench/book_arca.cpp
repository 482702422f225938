// One ARCA book window under a busy symbol, run as the program runs it: a real window opened
// through its document template, subscribed to USMSFT; this thread is the dispatcher
// (CPutDataToWindowThread::DispatchFrame routes each frame through the subscription table to
// the window's hook, OnServerMessage, which filters and copies it into the window's ring) and,
// while it waits, the user-interface thread; the window's worker applies each message to the
// real bid and ask lists (sorted inserts, level colours).
//
// Throughput: bursts of book messages (adds, replaces, removes of ARCA orders, with other
// ECNs' messages of the same symbol mixed in, which the hook filters out) are dispatched as
// fast as possible, then the worker finishes them. "applied" = messages the worker finished,
// "dropped" = messages evicted from the full ring; applied + dropped = the ARCA messages sent
// is checked. The rate is applied messages per second of wall time.
// Paced: 44,000 messages a second for two seconds; the latency of each message from its
// dispatch to the worker having applied it (p50, p99, max), and the drops.
// link: books
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "WindowBench.h"
#include "books/ARCA.h"
#include "books/BookKinds.h"

namespace {

using bench::Clock;
using bench::Frame;

struct Window : bench::WindowBench {
    CARCA* view = nullptr;

    Window() : WindowBench("BenchArca", "kv_bench_arca_", pf::RECT{0, 0, 800, 600}, RegisterBookKinds) {
        view = Open<CARCA>("ARCA", WindowKind::ARCA);
        if (view == nullptr || view->SetSymbol("USMSFT", 0) != 1) {
            view = nullptr;
            return;
        }
        Dispatch(Frame("NBUSMSFT,@"));
        if (!Drain()) view = nullptr;
        DropSentFrames();
    }
    // Until the ring is empty and the worker has finished what it took; false after 20 s.
    bool Drain() {
        return Until([&] { return view->Ring()->Pending() == 0 && view->Applied() == view->Ring()->GetStats().taken; },
                     std::chrono::seconds(20));
    }
};

// Per 10 messages: 4 adds, 2 replaces, 2 removes of ARCA orders, and 2 of other ECNs.
std::vector<std::string> Burst(int n, int seed) {
    std::vector<std::string> out;
    char b[128];
    for (int i = 0; i < n; ++i) {
        const int k = (i + seed) % 10;
        const char side = (i % 2) ? 'B' : 'S';
        const double p = side == 'B' ? 50.00 - ((i * 7 + seed) % 30) * 0.01 : 50.05 + ((i * 7 + seed) % 30) * 0.01;
        const int ref = (i + seed) % 80;
        if (k < 4) std::snprintf(b, sizeof b, "%cUSMSFT,ARCA,%.2f,%d,,a%d,%c", side, p, 100 * (1 + i % 5), ref, side);
        else if (k < 6) std::snprintf(b, sizeof b, "RUSMSFT,ARCA,%.2f,%d,,a%d,", p, 100 * (1 + i % 3), ref);
        else if (k < 8) std::snprintf(b, sizeof b, "XUSMSFT,ARCA,,%d,,a%d,%c", (i % 3) ? 0 : -100, ref, side);
        else std::snprintf(b, sizeof b, "%cUSMSFT,%s,%.2f,100,,o%d,%c", side, (i % 2) ? "ISLD" : "INCA", p, ref, side);
        out.push_back(Frame(b));
    }
    return out;
}

int ArcaCount(const std::vector<std::string>& frames) {
    int n = 0;
    for (const auto& f : frames) n += f.find(",ARCA,") != std::string::npos ? 1 : 0;
    return n;
}

void BM_ArcaThroughput(benchmark::State& state) {
    state.SetLabel("dispatcher -> hook -> ring -> worker -> bid/ask lists; applied = finished by the worker, apart from evicted");
    Window w;
    if (w.view == nullptr) {
        state.SkipWithError("the ARCA window did not open");
        return;
    }
    const auto frames = Burst(static_cast<int>(state.range(0)), 0);
    const int arca = ArcaCount(frames);
    const uint64_t applied0 = w.view->Applied();
    const uint64_t dropped0 = w.view->Ring()->GetStats().droppedMarketData;
    uint64_t sent = 0;
    for (auto _ : state) {
        for (const auto& f : frames) w.Dispatch(f);
        sent += static_cast<uint64_t>(arca);
        if (!w.Drain()) {
            state.SkipWithError("the worker did not finish");
            return;
        }
    }
    const uint64_t applied = w.view->Applied() - applied0;
    const uint64_t dropped = w.view->Ring()->GetStats().droppedMarketData - dropped0;
    if (applied + dropped != sent) {
        state.SkipWithError("applied + dropped differs from the ARCA messages sent");
        return;
    }
    state.SetItemsProcessed(static_cast<int64_t>(applied));
    state.counters["sent_arca"] = static_cast<double>(sent);
    state.counters["applied"] = static_cast<double>(applied);
    state.counters["dropped"] = static_cast<double>(dropped);
    state.counters["applied_per_s"] = benchmark::Counter(static_cast<double>(applied), benchmark::Counter::kIsRate);
}
// 900 messages fit in the ring (1,000 slots); 20,000 outrun the worker while the hook goes on.
BENCHMARK(BM_ArcaThroughput)->ArgName("burst")->Arg(900)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ArcaPaced44k(benchmark::State& state) {
    state.SetLabel("44,000 msg/s for 2 s: dispatch -> applied by the worker, latency per message, drops");
    Window w;
    if (w.view == nullptr) {
        state.SkipWithError("the ARCA window did not open");
        return;
    }
    constexpr int kRate = 44000;
    constexpr int kCount = 2 * kRate;
    // Only ARCA messages: each one is applied, so the worker's count names the message.
    std::vector<std::string> frames;
    for (const auto& f : Burst(kCount * 10 / 8 + 16, 3))
        if (f.find(",ARCA,") != std::string::npos && static_cast<int>(frames.size()) < kCount) frames.push_back(f);
    std::vector<Clock::time_point> sentAt(frames.size()), doneAt(frames.size());
    std::vector<double> us;
    uint64_t dropped = 0;
    for (auto _ : state) {
        const uint64_t base = w.view->Applied();
        const uint64_t dropped0 = w.view->Ring()->GetStats().droppedMarketData;
        // While it waits for the next message's time, the dispatcher thread stamps each
        // message as the worker's count passes it (no third thread competes for a core).
        uint64_t seen = 0;
        auto stamp = [&] {
            const uint64_t now = w.view->Applied() - base;
            if (now > seen) {
                const auto t = Clock::now();
                for (; seen < now && seen < frames.size(); ++seen) doneAt[seen] = t;
            }
        };
        const auto start = Clock::now();
        for (size_t i = 0; i < frames.size(); ++i) {
            const auto due = start + std::chrono::nanoseconds(static_cast<int64_t>(i) * 1000000000LL / kRate);
            while (Clock::now() < due) stamp();
            sentAt[i] = Clock::now();
            w.Dispatch(frames[i]);
        }
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        while (w.view->Ring()->Pending() != 0 || w.view->Applied() != w.view->Ring()->GetStats().taken) {
            stamp();
            if (Clock::now() > deadline) {
                state.SkipWithError("the worker did not finish");
                return;
            }
        }
        stamp();
        dropped += w.view->Ring()->GetStats().droppedMarketData - dropped0;
        for (size_t i = 0; i < frames.size(); ++i)
            if (doneAt[i] >= sentAt[i]) us.push_back(std::chrono::duration<double, std::micro>(doneAt[i] - sentAt[i]).count());
    }
    std::sort(us.begin(), us.end());
    state.counters["dropped"] = static_cast<double>(dropped);
    if (!us.empty()) {
        state.counters["p50_us"] = us[us.size() / 2];
        state.counters["p90_us"] = us[us.size() * 90 / 100];
        state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
        state.counters["max_us"] = us.back();
        state.counters["over_1ms"] = static_cast<double>(us.end() - std::upper_bound(us.begin(), us.end(), 1000.0));
        state.counters["samples"] = static_cast<double>(us.size());
    }
}
BENCHMARK(BM_ArcaPaced44k)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
