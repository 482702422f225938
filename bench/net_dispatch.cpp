// Quote frames through the dispatcher to the rings of the windows that hold their symbol:
// 500 symbols subscribed, two windows each. Counts the heap allocations made per frame (the
// hot path makes none) and reports frames per second.
// link: net shell_controls platform_ui platform_threads platform_base
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "net/Dispatcher.h"
#include "net/InboundRing.h"
#include "net/MarketData.h"
#include "net/Subscriptions.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "shell/controls/MessageRing.h"

namespace {
std::atomic<uint64_t> g_Allocations{0};
}

// The counting operator new hands out malloc'd memory, which its deletes free; g++ cannot see
// the pairing through the replacement.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t n) {
    g_Allocations.fetch_add(1, std::memory_order_relaxed);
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
    void OnServerMessage(const char* message, short* length, int32_t) override { ring.Put(message, *length); }
    CMessageRing ring{CMessageRing::kDefaultCapacity};
};

struct Setup {
    std::vector<std::unique_ptr<BenchWindow>> windows;
    std::vector<std::string> frames;

    Setup() {
        for (int s = 0; s < kSymbols; ++s) {
            const std::string symbol = "USSYM" + std::to_string(s);
            for (int w = 0; w < kWindowsPerSymbol; ++w) {
                windows.push_back(std::make_unique<BenchWindow>());
                g_MainSubscriptions.Add(symbol, windows.back().get(), kSubLevel1 | kSubLevel2);
            }
            CBidAskMsg q{symbol, "NQ", 100.25 + s % 7, 100, 100.5, 300 + s};
            frames.push_back(*ComposeBidAsk(q));
        }
    }
    ~Setup() {
        for (auto& w : windows) g_MainSubscriptions.RemoveWindow(w.get());
    }
};

void Report(benchmark::State& state, uint64_t allocations) {
    state.SetItemsProcessed(state.iterations());
    state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations() ? state.iterations() : 1);
}

// The dispatcher alone: a frame already copied out of the receive ring.
void BM_DispatchToWindowRings(benchmark::State& state) {
    Setup setup;
    CPutDataToWindowThread dispatcher;
    std::vector<CInboundMessage> messages(setup.frames.size());
    for (size_t i = 0; i < setup.frames.size(); ++i) {
        messages[i].tag = '1';
        messages[i].length = static_cast<int16_t>(setup.frames[i].size());
        setup.frames[i].copy(messages[i].text, setup.frames[i].size());
    }
    // Fill every window ring once, so the measured puts include the full-ring case.
    for (int i = 0; i < 1000 * kSymbols / 2; ++i) dispatcher.Dispatch(messages[static_cast<size_t>(i) % messages.size()]);
    size_t i = 0;
    const uint64_t before = g_Allocations.load();
    for (auto _ : state) {
        dispatcher.Dispatch(messages[i]);
        if (++i == messages.size()) i = 0;
    }
    Report(state, g_Allocations.load() - before);
}
BENCHMARK(BM_DispatchToWindowRings);

// The receive ring included: put under its lock as the socket does, taken by the dispatcher.
void BM_RingAndDispatchToWindowRings(benchmark::State& state) {
    Setup setup;
    CPutDataToWindowThread dispatcher;
    CInboundMessage drain;
    while (TakeInboundFrame(drain)) {
    }
    for (int i = 0; i < 1000 * kSymbols / 2; ++i) {
        const std::string& f = setup.frames[static_cast<size_t>(i) % setup.frames.size()];
        PutInboundFrame(f.data(), static_cast<int>(f.size()), '1');
        dispatcher.RunOnePass();
    }
    size_t i = 0;
    const uint64_t before = g_Allocations.load();
    for (auto _ : state) {
        const std::string& f = setup.frames[i];
        PutInboundFrame(f.data(), static_cast<int>(f.size()), '1');
        dispatcher.RunOnePass();
        if (++i == setup.frames.size()) i = 0;
    }
    Report(state, g_Allocations.load() - before);
}
BENCHMARK(BM_RingAndDispatchToWindowRings);

}  // namespace
