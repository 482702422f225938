// Quote frames through the receive ring and the program's dispatcher thread to the rings of
// the windows that hold their symbol: 500 symbols subscribed, two windows each, every ring read
// while the dispatcher puts, so the rings fill whenever their reader falls behind and the drops
// are real. The feeding thread puts the frames into g_InboundRing as a socket read does (a batch
// of cut frames under one hold of the lock), holding back only while the ring is nearly full,
// as a socket's buffer would; the dispatcher thread takes them in its own batches and wakes the
// windows' readers as the program does.
//
// Readers: "workers" is the program's own, one CRingWorker per window that sleeps until a put
// wakes it; "sweeper" is one thread that takes every pending message of every ring in turn
// and reads the bid and ask out of it, as a window would before it draws.
//
// Output per run: frames fed, dispatched, and dispatched per second of wall time from the first
// put until the dispatcher took the last frame; frames dropped by the receive ring; messages put
// into the window rings, taken by the readers and dropped by full rings; check=1 when
// received = dispatched + dropped at the receive ring, put = 2 x dispatched (every frame
// reached its two windows) and put = taken + dropped at the window rings (after the readers
// finished); heap allocations per frame on the dispatcher thread; the CPU time per frame
// dispatched of the dispatcher thread and of the whole process (feeder, dispatcher and readers;
// the sweeper never sleeps, so its figure counts its spinning too), which a loaded machine
// disturbs less than the rate; the worker pool's threads, the sleeping pool threads woken and
// the strand turns they ran (the workers' case).
// link: net shell_controls platform_ui platform_threads platform_base
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <ctime>
#include <pthread.h>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "net/DispatchRoutes.h"
#include "net/Dispatcher.h"
#include "net/InboundRing.h"
#include "net/MarketData.h"
#include "net/Subscriptions.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "shell/controls/MessageRing.h"
#include "shell/controls/SessionState.h"

namespace {
thread_local uint64_t t_allocations = 0;
}

// The counting operator new hands out malloc'd memory, which its deletes free; g++ cannot see
// the pairing through the replacement.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t n) {
    ++t_allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr int kSymbols = 500;
constexpr int kWindowsPerSymbol = 2;

class BenchWindow : public CFormViewUpdateWnd {
public:
    void OnServerMessage(const char* message, short* length, int32_t) override { ring->Put(message, *length); }
    std::shared_ptr<CMessageRing> ring = std::make_shared<CMessageRing>(CMessageRing::kCapacityStandard);
};

// What a window does with a quote before it draws: the bid and the ask as numbers.
double ReadQuote(const char* m, int n) {
    std::string_view text(m, static_cast<size_t>(n));
    double sum = 0;
    int field = 0;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != ',') continue;
        if (field == 2 || field == 4)
            if (auto v = NumberField(text.substr(start, i - start))) sum += *v;
        ++field;
        start = i + 1;
    }
    return sum;
}

constexpr int kFeedBatch = 50;   // frames per socket read
constexpr int kFeedHighWater = CInboundRing::kDefaultSlots - 4 * kFeedBatch;

// The program's dispatcher, counting the heap allocations of its thread between the first
// counted batch and the last.
class CountingDispatcher : public CPutDataToWindowThread {
public:
    std::atomic<bool> counting{false};
    std::atomic<uint64_t> allocations{0};
    std::atomic<bool> hasClock{false};
    clockid_t clock{};   // the dispatcher thread's CPU clock, once hasClock

protected:
    void DispatchTaken(CInboundMessage* frames, int count) override {
        if (!hasClock.load(std::memory_order_relaxed) && pthread_getcpuclockid(pthread_self(), &clock) == 0)
            hasClock.store(true, std::memory_order_release);
        const uint64_t now = t_allocations;
        if (counting.load(std::memory_order_relaxed) && last_ != 0) allocations.fetch_add(now - last_, std::memory_order_relaxed);
        last_ = counting.load(std::memory_order_relaxed) ? now : 0;
        CPutDataToWindowThread::DispatchTaken(frames, count);
    }

private:
    uint64_t last_ = 0;
};

struct Setup {
    std::vector<std::unique_ptr<BenchWindow>> windows;
    std::vector<CFrameBatch> batches;   // every symbol's quote, kFeedBatch to a read

    Setup() {
        g_StopEvent.Reset();
        batches.emplace_back();
        for (int s = 0; s < kSymbols; ++s) {
            const std::string symbol = "USSYM" + std::to_string(s);
            for (int w = 0; w < kWindowsPerSymbol; ++w) {
                windows.push_back(std::make_unique<BenchWindow>());
                g_MainSubscriptions.Add(symbol, windows.back().get(), kSubLevel1 | kSubLevel2);
            }
            CBidAskMsg q{symbol, "NQ", 100.25 + s % 7, 100, 100.5, 300 + s};
            const std::string frame = *ComposeBidAsk(q);
            if (batches.back().Count() == kFeedBatch) batches.emplace_back();
            batches.back().Add(frame.data(), static_cast<int>(frame.size()));
        }
    }
    ~Setup() {
        for (auto& w : windows) g_MainSubscriptions.RemoveWindow(w.get());
    }
};

struct FeedResult {
    uint64_t received = 0, dispatched = 0, dropped = 0, allocations = 0, poolWakes = 0, poolTurns = 0;
    double seconds = 0;
    double dispatcherCpuSeconds = 0;   // the dispatcher thread's CPU time
    double processCpuSeconds = 0;      // every thread's: feeder, dispatcher, readers
};

double CpuSeconds(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Feeds the receive ring from this thread while the benchmark runs; the dispatcher thread
// hands the frames on. Returns once the dispatcher has taken every frame.
FeedResult Feed(benchmark::State& state, Setup& setup) {
    auto dispatcher = std::make_shared<CountingDispatcher>();
    std::unique_ptr<pf::Thread> thread = StartPutDataThread(dispatcher);
    auto put = [&](const CFrameBatch& b) {
        // A socket's buffer fills while the dispatcher is behind: the feeder waits off the CPU.
        while (g_InboundRing.Pending() > kFeedHighWater) std::this_thread::sleep_for(std::chrono::microseconds(20));
        pf::CsGuard guard(g_InboundRingLock);
        g_InboundRing.PutBatch(b, '1');
    };
    auto drained = [&] {
        while (g_InboundRing.Pending() > 0) std::this_thread::yield();
    };
    // Every ring takes its first chunk before the timing starts.
    for (const auto& b : setup.batches) put(b);
    drained();
    const CInboundRingCounts start = ReadInboundRingCounts();
    const RingPoolStats poolBefore = CRingWorker::PoolStats();
    dispatcher->counting.store(true);
    const bool clocked = dispatcher->hasClock.load(std::memory_order_acquire);
    const double dispatcherCpu0 = clocked ? CpuSeconds(dispatcher->clock) : 0;
    const double processCpu0 = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const auto t0 = std::chrono::steady_clock::now();
    size_t i = 0;
    for (auto _ : state) {
        put(setup.batches[i]);
        if (++i == setup.batches.size()) i = 0;
    }
    drained();
    const auto t1 = std::chrono::steady_clock::now();
    const double dispatcherCpu1 = clocked ? CpuSeconds(dispatcher->clock) : 0;
    const double processCpu1 = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    dispatcher->counting.store(false);
    StopPutDataThread(*thread);
    const CInboundRingCounts end = ReadInboundRingCounts();
    FeedResult r;
    r.received = end.received - start.received;
    r.dispatched = end.taken - start.taken;
    r.dropped = (end.droppedMarketData - start.droppedMarketData) + (end.rejected - start.rejected);
    r.allocations = dispatcher->allocations.load();
    const RingPoolStats poolAfter = CRingWorker::PoolStats();
    r.poolWakes = poolAfter.wakes - poolBefore.wakes;
    r.poolTurns = poolAfter.turns - poolBefore.turns;
    r.seconds = std::chrono::duration<double>(t1 - t0).count();
    r.dispatcherCpuSeconds = dispatcherCpu1 - dispatcherCpu0;
    r.processCpuSeconds = processCpu1 - processCpu0;
    return r;
}

// Reports; the readers must be stopped already.
void Report(benchmark::State& state, Setup& setup, const FeedResult& feed, uint64_t takenByReaders, const char* reader) {
    uint64_t put = 0, dropped = 0, taken = 0, filled = 0, refused = 0;
    size_t bytes = 0;
    for (auto& w : setup.windows) {
        const CMessageRing::Stats st = w->ring->GetStats();
        put += st.put;
        dropped += st.droppedMarketData;
        taken += st.taken;
        refused += st.refusedOversized;
        bytes += st.bytesPeak;
        if (st.droppedMarketData > 0) ++filled;
    }
    // The warm-up round is in the rings' counts, not in the feed's.
    const uint64_t warm = static_cast<uint64_t>(kSymbols);
    const bool ok = feed.received == feed.dispatched + feed.dropped &&
                    put == (feed.dispatched + warm) * kWindowsPerSymbol && put == taken + dropped && refused == 0 &&
                    takenByReaders == taken;
    const double frames = static_cast<double>(feed.dispatched);
    state.counters["frames_per_s"] = feed.seconds > 0 ? frames / feed.seconds : 0;
    state.counters["frames"] = frames;
    const double perFrame = frames > 0 ? 1e9 / frames : 0;
    state.counters["dispatcher_cpu_ns_per_frame"] = feed.dispatcherCpuSeconds * perFrame;
    state.counters["process_cpu_ns_per_frame"] = feed.processCpuSeconds * perFrame;
    state.counters["received"] = static_cast<double>(feed.received);
    state.counters["inbound_dropped"] = static_cast<double>(feed.dropped);
    state.counters["put"] = static_cast<double>(put);
    state.counters["taken"] = static_cast<double>(taken);
    state.counters["dropped"] = static_cast<double>(dropped);
    state.counters["rings_filled"] = static_cast<double>(filled);
    state.counters["ring_MB_peak"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
    state.counters["allocs_per_frame"] = static_cast<double>(feed.allocations) / (frames > 0 ? frames : 1);
    state.counters["pool_threads"] = CRingWorker::PoolStats().threads;
    state.counters["pool_wakes"] = static_cast<double>(feed.poolWakes);
    state.counters["pool_turns"] = static_cast<double>(feed.poolTurns);
    state.counters["check"] = ok ? 1 : 0;
    state.SetLabel(std::string("socket batch -> receive ring -> dispatcher thread -> 1000 window rings; reader: ") + reader);
    if (!ok) state.SkipWithError("received != dispatched + dropped, put != 2 x dispatched or put != taken + dropped");
}

void BM_DispatchToWindowWorkers(benchmark::State& state) {
    Setup setup;
    std::vector<std::unique_ptr<CRingWorker>> workers;
    for (auto& w : setup.windows) {
        workers.push_back(std::make_unique<CRingWorker>(
            w->ring, [](const char* m, int n) { benchmark::DoNotOptimize(ReadQuote(m, n)); }, "bench window"));
        workers.back()->Start();
    }
    const FeedResult feed = Feed(state, setup);
    // The workers finish what is in their rings, then stop.
    for (auto& w : setup.windows)
        while (w->ring->PendingRelaxed() > 0) std::this_thread::yield();
    uint64_t handled = 0;
    for (auto& w : workers) {
        w->Stop();
        handled += w->Handled();
    }
    Report(state, setup, feed, handled, "a worker per window (CRingWorker strands on the pool), queued by the dispatcher's puts");
}
BENCHMARK(BM_DispatchToWindowWorkers)->UseRealTime();

void BM_DispatchToWindowRingsSwept(benchmark::State& state) {
    Setup setup;
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> swept{0};
    std::thread sweeper([&] {
        char buffer[CMessageRing::kTakeBufferSize];
        uint64_t n = 0;
        double sum = 0;
        for (;;) {
            const bool last = stop.load(std::memory_order_acquire);
            for (auto& w : setup.windows) {
                CMessageRing& ring = *w->ring;
                if (ring.PendingRelaxed() == 0) continue;
                int len;
                while ((len = ring.Take(buffer, sizeof buffer)) >= 0) {
                    sum += ReadQuote(buffer, len);
                    ++n;
                }
            }
            if (last) break;
        }
        benchmark::DoNotOptimize(sum);
        swept.store(n);
    });
    const FeedResult feed = Feed(state, setup);
    stop.store(true, std::memory_order_release);
    sweeper.join();
    Report(state, setup, feed, swept.load(), "one thread sweeping every ring");
}
BENCHMARK(BM_DispatchToWindowRingsSwept)->UseRealTime();

}  // namespace
