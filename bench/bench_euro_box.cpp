// One Euronext box under a busy symbol, run as the program runs it: the box opened through its
// template under a main frame with FRXYZ subscribed; a feeder thread is the dispatcher: it hands
// each main-server frame to the dispatcher object, which routes it through the subscription table
// to the box's OnServerMessage (the hook); the box's ring and worker handle it, setting the
// control texts and book cells directly. The stream interleaves best bid and ask ('3'), trades
// ('2') and book level updates ('8'), each with new prices.
//
// BM_EuroBoxThroughput: a stream kept fed (the feeder waits while the ring is nearly full, so the
// worker sets the pace, not evictions). Reported: frames per second from the hook to the worker
// having applied them (goal: at least 200,000), and market data dropped by the ring.
// BM_EuroBoxLatency: 20,000 frames a second paced on the clock; for each frame the time from its
// hand-over to the dispatcher until the worker has set its control texts; p50/p99/max (goal: p99
// under 1 ms).
// link: eurobox sim
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "WindowBench.h"
#include "eurobox/EuroBox.h"
#include "eurobox/EuroBoxKinds.h"
#include "net/MarketData.h"
#include "res/ids/EuroBox.h"

namespace {

using bench::Clock;

const std::string kKey = "FRXYZ";

std::string Price(int cents) {
    char b[32];
    std::snprintf(b, sizeof b, "%d.%02d", cents / 100, cents % 100);
    return b;
}

// Frame i of the stream: quotes, trades and book updates in turn, prices walking in cents.
std::string StreamFrame(size_t i) {
    const int bid = 1000 + static_cast<int>(i % 97);
    switch (i % 3) {
        case 0: return bench::Frame("3" + kKey + ",XP ," + Price(bid) + ",100," + Price(bid + 2) + ",200");
        case 1: return bench::Frame("22" + kKey + ",X ," + Price(bid + 1) + ",100,,0");
        default: {
            CEuroBookMsg m;
            m.symbol = kKey;
            m.level = static_cast<int>(i % 5);
            m.bid = {Price(bid - m.level), "500", "3"};
            m.ask = {Price(bid + 2 + m.level), "700", "4"};
            return ComposeEuroBook(m).value_or(std::string());
        }
    }
}

class BoxBench {
public:
    bench::WindowBench w{"KvBenchEuroBox", "kv_bench_eurobox_", pf::RECT{0, 0, 1280, 1000}, &RegisterEuroBoxKinds};
    CEuroBox* box = nullptr;
    std::vector<std::string> stream;
    std::string error;

    BoxBench() {
        box = w.Open<CEuroBox>("Euronext", WindowKind::Euronext);
        if (box == nullptr || !w.InitialiseFullScreen(box)) {
            error = "the box did not open";
            return;
        }
        box->SetSymbol(kKey.c_str(), 0);
        w.DropSentFrames();
        for (size_t i = 0; i < 300000; ++i) stream.push_back(StreamFrame(i));
    }
    void Dispatch(const std::string& f) { w.Dispatch(f); }
};

void BM_EuroBoxThroughput(benchmark::State& state) {
    state.SetLabel("dispatcher -> subscription table -> box hook -> ring -> worker sets texts and cells; kept fed");
    BoxBench b;
    if (!b.error.empty()) {
        state.SkipWithError(b.error.c_str());
        return;
    }
    constexpr size_t kBurst = 100000;
    size_t next = 0;
    uint64_t frames = 0;
    double seconds = 0;
    const uint64_t dropped0 = b.box->Ring()->GetStats().droppedMarketData;
    for (auto _ : state) {
        const uint64_t target = b.box->Handled() + kBurst;
        const auto t0 = Clock::now();
        std::thread feeder([&] {
            for (size_t i = 0; i < kBurst; ++i) {
                while (b.box->Ring()->PendingRelaxed() > CEuroBox::kRingSlots - 64) std::this_thread::yield();
                b.Dispatch(b.stream[(next + i) % b.stream.size()]);
            }
        });
        // The user-interface thread idles as in the program: nothing of these frames needs it.
        bool done = true;
        const auto limit = Clock::now() + std::chrono::seconds(30);
        while (b.box->Handled() < target) {
            if (Clock::now() > limit) {
                done = false;
                break;
            }
            b.w.loop.PumpPending();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        feeder.join();
        if (!done) {
            state.SkipWithError("the worker did not finish the burst");
            return;
        }
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(s);
        seconds += s;
        next += kBurst;
        frames += kBurst;
    }
    state.counters["frames_per_s"] = static_cast<double>(frames) / seconds;
    state.counters["dropped"] = static_cast<double>(b.box->Ring()->GetStats().droppedMarketData - dropped0);
}
BENCHMARK(BM_EuroBoxThroughput)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_EuroBoxLatency(benchmark::State& state) {
    state.SetLabel("20,000 frames/s paced; dispatcher hand-over -> the worker has set the frame's texts");
    BoxBench b;
    if (!b.error.empty()) {
        state.SkipWithError(b.error.c_str());
        return;
    }
    constexpr int kRate = 20000;
    constexpr size_t kFrames = 40000;
    std::vector<double> us;
    size_t offset = 0;
    for (auto _ : state) {
        std::vector<std::atomic<int64_t>> sentAt(kFrames);
        const uint64_t base = b.box->Handled();
        const auto t0 = Clock::now();
        std::thread feeder([&] {
            for (size_t i = 0; i < kFrames; ++i) {
                const auto due = t0 + std::chrono::nanoseconds(static_cast<int64_t>(i) * 1000000000 / kRate);
                while (Clock::now() < due) {
                }
                sentAt[i].store(Clock::now().time_since_epoch().count(), std::memory_order_release);
                b.Dispatch(b.stream[(offset + i) % b.stream.size()]);
            }
        });
        size_t seen = 0;
        const auto deadline = t0 + std::chrono::seconds(30);
        auto pumped = t0;
        while (seen < kFrames && Clock::now() < deadline) {
            if (Clock::now() - pumped > std::chrono::milliseconds(1)) {
                b.w.loop.PumpPending();
                pumped = Clock::now();
            }
            std::this_thread::yield();
            const size_t now = std::min<size_t>(static_cast<size_t>(b.box->Handled() - base), kFrames);
            if (now > seen) {
                const int64_t t = Clock::now().time_since_epoch().count();
                for (; seen < now; ++seen)
                    us.push_back(static_cast<double>(t - sentAt[seen].load(std::memory_order_acquire)) / 1000.0);
            }
        }
        feeder.join();
        offset += kFrames;
        if (seen < kFrames) {
            state.SkipWithError("the worker did not handle every frame");
            return;
        }
    }
    std::sort(us.begin(), us.end());
    auto pct = [&](double p) { return us.empty() ? 0.0 : us[static_cast<size_t>(p * static_cast<double>(us.size() - 1))]; };
    state.counters["p50_us"] = pct(0.50);
    state.counters["p99_us"] = pct(0.99);
    state.counters["max_us"] = us.empty() ? 0.0 : us.back();
    state.counters["dropped"] = static_cast<double>(b.box->Ring()->GetStats().droppedMarketData);
}
BENCHMARK(BM_EuroBoxLatency)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
