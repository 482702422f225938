// The trade manager's intake, through a real trade manager window (its four-row frame and panes)
// with 500 stock position rows (400 long, 100 short) on the stock page and 1,000 order rows on the trade log:
//  - BM_TradeManagerHook: one OnServerMessage call as the dispatcher thread makes it (a copy
//    into the view's ring and at most one post per burst); counters p50_ns / p99_ns are the
//    per-call latency (goal: p99 under 1 µs). The ring is drained, untimed, every 256 calls.
//  - BM_TradeManagerDrain: DrainTradeMessages over a batch of 512 messages already in the ring,
//    on one core: bid/ask and Level I quotes of held stocks (each recomputes the matching row's
//    Cost/P&L/%P&L and writes Bid/Ask/Last through the position lists' setters), trades, and
//    one open-order change in eight; items_per_second is messages a second (goal: 100,000).
// link: trademgr
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "WindowBench.h"
#include "trademgr/TradeManager.h"
#include "trademgr/TradeMgrKinds.h"
#include "trademgr/TradeMgrSheet.h"
#include "trading/OrderTicket.h"
#include "trading/TradeEngine.h"
#include "trading/WindowMessages.h"

namespace {

void Hold(const std::shared_ptr<CPositionList>& list, const std::string& key, int qty, double avg) {
    CPositionTranche t;
    t.quantity = qty;
    t.price = avg;
    t.kind = 'S';
    list->AddTranche(t, key);
    list->SetQuantity(key, qty);
    list->SetAveragePrice(key, avg);
}

struct IntakeBench {
    std::unique_ptr<CTradeEngine> engine;
    std::unique_ptr<bench::WindowBench> host;
    CTradeManager* view = nullptr;
    std::vector<std::string> mix;

    IntakeBench() {
        engine = std::make_unique<CTradeEngine>();
        g_TradeEngine = engine.get();
        for (int i = 0; i < 300; ++i) Hold(engine->GetStockCashLongs(), "USS" + std::to_string(i), 100 + i, 10.0 + i);
        for (int i = 250; i < 400; ++i) Hold(engine->GetStockMarginLongs(), "USS" + std::to_string(i), 200, 12.0);
        for (int i = 0; i < 100; ++i) Hold(engine->GetStockShorts(), "USH" + std::to_string(i), 300, 20.0);
        for (int i = 0; i < 1000; ++i) {
            COrderTicket t;
            t.SetOrderKind('S');
            t.SetSide('B');
            t.SetSymbol("USS" + std::to_string(i % 300));
            t.SetQuantity(100);
            t.SetUnfilledQty(100);
            t.SetPrice(10.0 + i % 50);
            t.SetStatus('S');
            engine->GetWorkingOrders()->AddFront(t, "O" + std::to_string(i));
        }
        host = std::make_unique<bench::WindowBench>("BenchTradeManager", "kv_bench_tm_", pf::RECT{0, 0, 1200, 900},
                                                    RegisterTradeMgrKinds);
        view = host->Open<CTradeManager>("TradeManager", WindowKind::TradeManager);
        if (view == nullptr) return;
        host->loop.PumpPending();
        for (int i = 0; i < 64; ++i) {
            const std::string key = i % 8 == 7 ? "USH" + std::to_string(i % 100) : "USS" + std::to_string(i * 5 % 400);
            const std::string px = std::to_string(10 + i % 40) + ".25";
            if (i % 8 == 3) {
                mix.push_back("\x01" "22" + key + ",   ," + px + "\x03");
            } else if (i % 8 == 5) {
                std::string m = "\x01" "6" + key + ",X  ,,,,," + px + "," + px + "," + px;
                for (int f = 9; f < 26; ++f) m += ",";
                mix.push_back(m + "USD\x04\x03");
            } else if (i % 8 == 6) {
                mix.push_back(WriteOpenOrderChange({kWmOpenOrderChange, "BUY 100 " + key, "O" + std::to_string(i), 'S', 100}));
            } else {
                mix.push_back("\x01" "3" + key + ",   ," + px + ",100," + px + "1,200\x03");
            }
        }
    }
    ~IntakeBench() {
        host.reset();
        g_TradeEngine = nullptr;
    }
    void Put(const std::string& m) {
        short n = static_cast<short>(m.size());
        view->OnServerMessage(m.data(), &n, 0);
    }
};

IntakeBench& Bench() {
    static IntakeBench* b = new IntakeBench;   // kept: the window model's thread state goes first
    return *b;
}

void BM_TradeManagerHook(benchmark::State& state) {
    IntakeBench& b = Bench();
    if (b.view == nullptr) {
        state.SkipWithError("no trade manager");
        return;
    }
    std::vector<double> ns;
    ns.reserve(1 << 20);
    size_t i = 0;
    for (auto _ : state) {
        const std::string& m = b.mix[i++ % b.mix.size()];
        const auto t0 = bench::Clock::now();
        b.Put(m);
        const auto t1 = bench::Clock::now();
        if (ns.size() < ns.capacity()) ns.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count());
        if (i % 256 == 0) {
            state.PauseTiming();
            b.view->Ring()->DrainOnUiThread(nullptr);
            state.ResumeTiming();
        }
    }
    b.view->Ring()->DrainOnUiThread(nullptr);
    b.host->loop.PumpPending();
    if (!ns.empty()) {
        std::sort(ns.begin(), ns.end());
        state.counters["p50_ns"] = ns[ns.size() / 2];
        state.counters["p99_ns"] = ns[ns.size() * 99 / 100];
    }
}
BENCHMARK(BM_TradeManagerHook);

void BM_TradeManagerDrain(benchmark::State& state) {
    IntakeBench& b = Bench();
    if (b.view == nullptr) {
        state.SkipWithError("no trade manager");
        return;
    }
    constexpr int kBatch = 512;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < kBatch; ++i) b.Put(b.mix[static_cast<size_t>(i) % b.mix.size()]);
        state.ResumeTiming();
        b.view->DrainTradeMessages();
    }
    b.host->loop.PumpPending();
    state.SetItemsProcessed(state.iterations() * kBatch);
    state.counters["stock_rows"] = b.view->GetSheet()->m_page2.m_list.m_realRows;
    state.counters["order_rows"] = b.view->GetSheet()->m_page1.m_list.GetItemCount();
}
BENCHMARK(BM_TradeManagerDrain);

}  // namespace

