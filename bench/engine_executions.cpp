// Executions applied through the trade engine as the dispatcher hands them over, with 1,000
// working orders and 500 open positions: a partial fill that adds to a held position, and
// alternating buys and sells that close tranches and realise profit. No window is open, so
// this is the engine's own cost (the order lookup, the new version, the positions, the
// account recomputation over the 500 positions).
// link: trading
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "net/SendQueue.h"
#include "shell/controls/SessionState.h"
#include "trading/OrderTicket.h"
#include "trading/TradeEngine.h"

namespace {

constexpr int kOrders = 1000;
constexpr int kPositions = 500;
// Each applied fill keeps a version and a tranche; the book is rebuilt this often so memory
// stays flat over long runs.
constexpr int kRebuildEvery = 4096;

std::string Symbol(int i) { return "US" + std::to_string(100000 + i % kPositions); }

std::unique_ptr<CTradeEngine> MakeBook() {
    g_OrderSnapshotStarted.store(1);
    auto engine = std::make_unique<CTradeEngine>();
    auto longs = engine->GetStockCashLongs();
    for (int i = 0; i < kPositions; ++i) {
        CPositionTranche t;
        t.quantity = 1000000;
        t.price = 10 + i % 50;
        t.kind = 'S';
        longs->AddTranche(t, Symbol(i));
        longs->SetQuantity(Symbol(i), 1000000);
        longs->SetAveragePrice(Symbol(i), t.price);
    }
    auto working = engine->GetWorkingOrders();
    for (int i = 0; i < kOrders; ++i) {
        COrderTicket t;
        t.SetOrderKind('S');
        t.SetSide(i % 2 == 0 ? 'B' : 'S');
        t.SetTradeType('C');
        t.SetSymbol(Symbol(i / 2));
        t.SetQuantity(1000000);
        t.SetUnfilledQty(1000000);
        t.SetPrice(20.0);
        t.SetRoute("ARCA");
        t.SetTradeCondition("LMT");
        t.SetTIFType('D');
        t.SetStatus('M');
        const std::string id = "T" + std::to_string(i);
        t.SetOrderId(id);
        working->AddFront(t, id);
    }
    return engine;
}

std::vector<std::string> Frames() {
    std::vector<std::string> frames;
    for (int i = 0; i < kOrders; ++i)
        frames.push_back("\x01" "e,0,T" + std::to_string(i) + ",REF,EX,20.5,1,999999,0.00,10:00:00,ARCA,T\x03");
    return frames;
}

void Run(benchmark::State& state, int stride) {
    state.SetLabel("execution frame -> CTradeEngine::OnOrderServerMessage -> order, positions, account (no window)");
    const auto frames = Frames();
    auto engine = MakeBook();
    int n = 0;
    for (auto _ : state) {
        const std::string& f = frames[static_cast<size_t>((n * stride) % kOrders)];
        short length = static_cast<short>(f.size());
        engine->OnOrderServerMessage(f.data(), &length);
        if (++n % kRebuildEvery == 0) {
            state.PauseTiming();
            engine = MakeBook();
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}

// Buys only (even order ids): each adds a tranche to a held position.
void BM_PartialFillAddsToPosition(benchmark::State& state) { Run(state, 2); }
// Every order in turn: buys add, sells close the oldest tranche and carry the profit.
void BM_FillsBuyAndSell(benchmark::State& state) { Run(state, 1); }

}  // namespace

BENCHMARK(BM_PartialFillAddsToPosition);
BENCHMARK(BM_FillsBuyAndSell);
