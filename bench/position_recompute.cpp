// The account-value recomputation over 1,000 positions spread over the six lists it reads, in
// three currencies, as the account manager's worker runs it after every quote; and the quote
// write that precedes it.
// link: trading
#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include "trading/AccountRecord.h"
#include "trading/ExchangeRates.h"
#include "trading/PositionList.h"

namespace {

struct Book {
    std::array<CPositionList, 6> lists;
    CAccountRecord account;
    CAccountPositionLists view{&lists[0], &lists[1], &lists[2], &lists[3], &lists[4], &lists[5]};

    explicit Book(int positions) {
        static const char* kCurrencies[] = {"USD", "GBP", "EUR"};
        for (int i = 0; i < positions; ++i) {
            CPositionList& l = lists[static_cast<size_t>(i % 6)];
            const std::string symbol = "US" + std::to_string(100000 + i);
            CPositionTranche t;
            t.quantity = 100;
            t.price = 10 + i % 50;
            l.AddTranche(t, symbol);
            l.SetQuantity(symbol, 100);
            l.SetAveragePrice(symbol, t.price);
            l.SetLastPrice(symbol, t.price + 0.5);
            l.SetCurrency(symbol, kCurrencies[i % 3]);
        }
        account.Update([](CAccountFigures& a) {
            a.totalLiabilities = 5000;
            a.cashBalance = 1000;
        });
    }
};

void BM_RecomputeAccountValues(benchmark::State& state) {
    g_ExchangeRates.Reset();
    g_ExchangeRates.SetRateAt(0, 1, 1.25);
    g_ExchangeRates.SetRateAt(0, 3, 1.08);
    state.SetLabel("RecomputeAccountValues over the six position lists, three currencies");
    Book book(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        RecomputeAccountValues(book.account, book.view);
        benchmark::DoNotOptimize(book.account.GetTotalLiabilities());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RecomputeAccountValues)->Arg(1000);

// A quote for the last position of a list (the longest symbol walk) and then the recompute.
void BM_QuoteThenRecompute(benchmark::State& state) {
    state.SetLabel("SetLastPrice on one held symbol, then RecomputeAccountValues");
    g_ExchangeRates.Reset();
    Book book(static_cast<int>(state.range(0)));
    const std::string symbol = "US" + std::to_string(100000);
    double price = 10;
    for (auto _ : state) {
        price += 0.01;
        book.lists[0].SetLastPrice(symbol, price);
        RecomputeAccountValues(book.account, book.view);
    }
}
BENCHMARK(BM_QuoteThenRecompute)->Arg(1000);

}  // namespace
