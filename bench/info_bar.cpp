// The index info bar's worker with an account of 500 positions (300 stock cash longs, 100
// stock shorts, 50 option cash longs, 50 futures longs): one Level I bid/ask message of a held
// stock, handled as the worker handles it (the bid and ask written into the position lists
// under their locks, the unrealised profit and loss summed over all eight lists, options x 100,
// and formatted), until the unrealised text is ready for the user-interface thread. Each
// message's time is measured alone; reported as p50 / p99 / max in microseconds (the goal is a
// p99 under 50 microseconds). The label says what was measured.
// link: quotes
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "quotes/InfoBarFeed.h"
#include "trading/TradeEngine.h"

namespace {

using Clock = std::chrono::steady_clock;

void Hold(const std::shared_ptr<CPositionList>& list, const std::string& symbol, char kind) {
    CPositionTranche t;
    t.quantity = 100;
    t.price = 10.0;
    t.kind = kind;
    list->AddTranche(t, symbol);
    list->SetQuantity(symbol, 100);
    list->SetAveragePrice(symbol, 10.0);
    list->SetTickSize(symbol, 0.25, 1);
    list->SetTickValue(symbol, 12.5);
}

void BM_InfoBarHeldQuoteToUnrealisedText(benchmark::State& state) {
    auto engine = std::make_unique<CTradeEngine>();
    g_TradeEngine = engine.get();
    for (int i = 0; i < 300; ++i) Hold(engine->GetStockCashLongs(), "USS" + std::to_string(i), 'S');
    for (int i = 0; i < 100; ++i) Hold(engine->GetStockShorts(), "USH" + std::to_string(i), 'S');
    for (int i = 0; i < 50; ++i) Hold(engine->GetOptionCashLongs(), "USO" + std::to_string(i), 'O');
    for (int i = 0; i < 50; ++i) Hold(engine->GetFuturesLongs(), "USF" + std::to_string(i), 'O');

    // Quotes of held stocks, spread over the list so a lookup does not always hit its head.
    std::vector<std::string> frames;
    for (int i = 0; i < 1000; ++i) {
        const int s = (i * 37) % 300;
        const std::string bid = std::to_string(10 + i % 50) + "." + std::to_string(10 + i % 89);
        frames.push_back("\x01" "3USS" + std::to_string(s) + ",Q," + bid + ",100," + bid + "9,200\x03");
    }
    CInfoBarFeed feed;
    std::vector<double> us;
    us.reserve(1 << 20);
    size_t n = 0;
    for (auto _ : state) {
        const std::string& f = frames[n++ % frames.size()];
        const auto t0 = Clock::now();
        InfoBarUpdate update;
        feed.Handle(f.data(), static_cast<int>(f.size()), update);
        benchmark::DoNotOptimize(update.texts[kIbUnrealized]);
        const auto t1 = Clock::now();
        if (!update.texts[kIbUnrealized]) {
            state.SkipWithError("no unrealised text");
            break;
        }
        us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    g_TradeEngine = nullptr;
    std::sort(us.begin(), us.end());
    if (!us.empty()) {
        state.counters["p50_us"] = us[us.size() / 2];
        state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
        state.counters["max_us"] = us.back();
        state.counters["positions"] = 500;
    }
    state.SetLabel("held stock's '3' quote -> unrealised P&L text, worker handling, 500 positions, goal p99 < 50 us");
}
BENCHMARK(BM_InfoBarHeldQuoteToUnrealisedText)->Unit(benchmark::kMicrosecond);

}  // namespace
