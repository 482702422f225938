// The account manager's worker with an account of 500 positions (300 stock cash longs, 100
// stock shorts, 50 option cash longs on stocks held, 50 futures longs): quotes of held symbols
// ('2' trades and '6' Level I updates, 1:1) handled as the worker handles them: the prices
// written into the position lists under their locks, a stock's price into every option on it,
// and the account's risk and value figures recomputed from all six lists. Reported as quotes
// per second (goal: at least 20,000/s).
//  - BM_AccountManagerQuoteHandling: the handling alone, on the benchmark's thread.
//  - BM_AccountManagerWorkerThroughput: through the window's ring and a CRingWorker, a feeder
//    thread putting quotes as the dispatcher does (holding back when the ring is nearly full,
//    so nothing is dropped) until the worker has handled them all.
// link: trademgr
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "shell/controls/MessageRing.h"
#include "trademgr/AccountManagerFeed.h"
#include "trading/TradeEngine.h"

namespace {

void Hold(const std::shared_ptr<CPositionList>& list, const std::string& symbol, const std::string& underlying = "") {
    CPositionTranche t;
    t.quantity = 100;
    t.price = 10.0;
    t.kind = 'S';
    list->AddTranche(t, symbol, underlying);
    list->SetQuantity(symbol, 100);
    list->SetAveragePrice(symbol, 10.0);
}

std::unique_ptr<CTradeEngine> Account() {
    auto engine = std::make_unique<CTradeEngine>();
    for (int i = 0; i < 300; ++i) Hold(engine->GetStockCashLongs(), "USS" + std::to_string(i));
    for (int i = 0; i < 100; ++i) Hold(engine->GetStockShorts(), "USH" + std::to_string(i));
    for (int i = 0; i < 50; ++i) Hold(engine->GetOptionCashLongs(), "USO" + std::to_string(i), "USS" + std::to_string(i * 6));
    for (int i = 0; i < 50; ++i) Hold(engine->GetFuturesLongs(), "USF" + std::to_string(i));
    return engine;
}

// Quotes of held stocks, spread over the list so a lookup does not always hit its head.
std::vector<std::string> Quotes() {
    std::vector<std::string> frames;
    for (int i = 0; i < 1000; ++i) {
        const std::string symbol = "USS" + std::to_string((i * 37) % 300);
        const std::string price = std::to_string(10 + i % 50) + "." + std::to_string(10 + i % 89);
        if (i % 2 == 0) {
            frames.push_back("\x01" "22" + symbol + ",Q," + price + ",100,\x36\x4B\x32,5000\x03");
        } else {
            std::string m = "\x01" "6" + symbol + ",Q,,,,," + price + "," + price + "," + price + "1";
            for (int f = 9; f < 26; ++f) m += ",";
            frames.push_back(m + "\x03");
        }
    }
    return frames;
}

void BM_AccountManagerQuoteHandling(benchmark::State& state) {
    auto engine = Account();
    g_TradeEngine = engine.get();
    const std::vector<std::string> frames = Quotes();
    size_t n = 0;
    for (auto _ : state) {
        const std::string& f = frames[n++ % frames.size()];
        const uint32_t pages = CAccountManagerFeed::Handle(f.data(), static_cast<int>(f.size()));
        benchmark::DoNotOptimize(pages);
        if (pages == 0) {
            state.SkipWithError("a quote refreshed nothing");
            break;
        }
    }
    if (engine->GetAccount()->Snapshot().cashExposure <= 0.0) state.SkipWithError("no recomputation");
    g_TradeEngine = nullptr;
    state.SetItemsProcessed(static_cast<int64_t>(n));
    state.counters["positions"] = 500;
    state.SetLabel("held stock's '2'/'6' quote -> position lists + RecomputeAccountValues, 500 positions, "
                   "goal >= 20,000 quotes/s");
}
BENCHMARK(BM_AccountManagerQuoteHandling)->Unit(benchmark::kMicrosecond);

void BM_AccountManagerWorkerThroughput(benchmark::State& state) {
    auto engine = Account();
    g_TradeEngine = engine.get();
    const std::vector<std::string> frames = Quotes();
    constexpr int kQuotes = 20000;
    for (auto _ : state) {
        auto ring = std::make_shared<CMessageRing>(1000);
        std::atomic<int> pages{0};
        CRingWorker worker(ring, [&](const char* m, int length) {
            if (CAccountManagerFeed::Handle(m, length) != 0) pages.fetch_add(1, std::memory_order_relaxed);
        });
        const auto t0 = std::chrono::steady_clock::now();
        worker.Start();
        std::thread feeder([&] {
            for (int i = 0; i < kQuotes; ++i) {
                while (ring->PendingRelaxed() > 900) std::this_thread::yield();
                const std::string& f = frames[static_cast<size_t>(i) % frames.size()];
                ring->Put(f.data(), static_cast<int>(f.size()));
            }
        });
        feeder.join();
        while (worker.Handled() < static_cast<uint64_t>(kQuotes)) std::this_thread::yield();
        const auto t1 = std::chrono::steady_clock::now();
        worker.Stop();
        if (pages.load() != kQuotes) state.SkipWithError("a quote was lost or refreshed nothing");
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    g_TradeEngine = nullptr;
    state.SetItemsProcessed(state.iterations() * kQuotes);
    state.counters["positions"] = 500;
    state.SetLabel("20,000 held-stock quotes through ring + worker thread incl. RecomputeAccountValues, "
                   "500 positions, goal >= 20,000 quotes/s");
}
BENCHMARK(BM_AccountManagerWorkerThroughput)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
