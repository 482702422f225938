// Quote frames from the dispatcher (a frame as it is taken from the receive ring) to the rings
// of the windows that hold their symbol: 500 symbols subscribed, two windows each, every ring
// read while the dispatcher puts, so the rings fill whenever their reader falls behind and
// the drops are real.
//
// Readers: "workers" is the program's own, one CRingWorker per window that sleeps until a put
// wakes it; "sweeper" is one thread that takes every pending message of every ring in turn
// and reads the bid and ask out of it, as a window would before it draws.
//
// Output per run: frames dispatched and their rate; messages put into the window rings, taken
// by the readers and dropped by full rings; check=1 when put = 2 x frames (every frame reached
// its two windows) and put = taken + dropped (after the readers finished); heap allocations
// per frame on the dispatching thread.
// link: net shell_controls platform_ui platform_threads platform_base
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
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

struct Setup {
    std::vector<std::unique_ptr<BenchWindow>> windows;
    std::vector<CInboundMessage> messages;

    Setup() {
        g_StopEvent.Reset();
        for (int s = 0; s < kSymbols; ++s) {
            const std::string symbol = "USSYM" + std::to_string(s);
            for (int w = 0; w < kWindowsPerSymbol; ++w) {
                windows.push_back(std::make_unique<BenchWindow>());
                g_MainSubscriptions.Add(symbol, windows.back().get(), kSubLevel1 | kSubLevel2);
            }
            CBidAskMsg q{symbol, "NQ", 100.25 + s % 7, 100, 100.5, 300 + s};
            const std::string frame = *ComposeBidAsk(q);
            CInboundMessage m;
            m.tag = '1';
            m.length = static_cast<int16_t>(frame.size());
            frame.copy(m.text, frame.size());
            m.text[frame.size()] = '\0';
            messages.push_back(m);
        }
    }
    ~Setup() {
        for (auto& w : windows) g_MainSubscriptions.RemoveWindow(w.get());
    }
};

// Stops the readers, drains what is left and reports; the readers must be stopped already.
void Report(benchmark::State& state, Setup& setup, uint64_t frames, uint64_t takenByReaders, uint64_t allocations,
            const char* reader) {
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
    const bool ok = put == frames * kWindowsPerSymbol && put == taken + dropped && refused == 0 &&
                    takenByReaders == taken;
    state.SetItemsProcessed(static_cast<int64_t>(frames));
    state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["put"] = static_cast<double>(put);
    state.counters["taken"] = static_cast<double>(taken);
    state.counters["dropped"] = static_cast<double>(dropped);
    state.counters["rings_filled"] = static_cast<double>(filled);
    state.counters["ring_MB_peak"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames ? frames : 1);
    state.counters["check"] = ok ? 1 : 0;
    state.SetLabel(std::string("taken frame -> dispatcher -> 1000 window rings; reader: ") + reader);
    if (!ok) state.SkipWithError("put != 2 x frames or put != taken + dropped");
}

void BM_DispatchToWindowWorkers(benchmark::State& state) {
    Setup setup;
    CPutDataToWindowThread dispatcher;
    std::vector<std::unique_ptr<CRingWorker>> workers;
    for (auto& w : setup.windows) {
        workers.push_back(std::make_unique<CRingWorker>(
            w->ring, [](const char* m, int n) { benchmark::DoNotOptimize(ReadQuote(m, n)); }, "bench window"));
        workers.back()->Start();
    }
    uint64_t frames = 0;
    // Every ring takes its first chunk before the timing starts.
    for (auto& m : setup.messages) {
        dispatcher.Dispatch(m);
        ++frames;
    }
    size_t i = 0;
    const uint64_t before = t_allocations;
    for (auto _ : state) {
        dispatcher.Dispatch(setup.messages[i]);
        ++frames;
        if (++i == setup.messages.size()) i = 0;
    }
    const uint64_t allocations = t_allocations - before;
    // The workers finish what is in their rings, then stop.
    for (auto& w : setup.windows)
        while (w->ring->PendingRelaxed() > 0) std::this_thread::yield();
    uint64_t handled = 0;
    for (auto& w : workers) {
        w->Stop();
        handled += w->Handled();
    }
    Report(state, setup, frames, handled, allocations, "a worker per window (CRingWorker), woken by the puts");
}
BENCHMARK(BM_DispatchToWindowWorkers)->UseRealTime();

void BM_DispatchToWindowRingsSwept(benchmark::State& state) {
    Setup setup;
    CPutDataToWindowThread dispatcher;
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
    uint64_t frames = 0;
    for (auto& m : setup.messages) {
        dispatcher.Dispatch(m);
        ++frames;
    }
    size_t i = 0;
    const uint64_t before = t_allocations;
    for (auto _ : state) {
        dispatcher.Dispatch(setup.messages[i]);
        ++frames;
        if (++i == setup.messages.size()) i = 0;
    }
    const uint64_t allocations = t_allocations - before;
    stop.store(true, std::memory_order_release);
    sweeper.join();
    Report(state, setup, frames, swept.load(), allocations, "one thread sweeping every ring");
}
BENCHMARK(BM_DispatchToWindowRingsSwept)->UseRealTime();

}  // namespace
