// A data window's message ring: the dispatcher's put path, put and take in turn, a full ring
// that keeps evicting market data, and one whose evictions pick the quotes out from among
// trades.
// link: shell_controls
#include <benchmark/benchmark.h>

#include <string>

#include "shell/controls/MessageRing.h"

namespace {

const std::string kQuote = "\x01" "3USMSFT,Q,412.3100,100,412.3300,200,N,N,\x03";

void BM_PutTake(benchmark::State& state) {
    CMessageRing ring(CMessageRing::kCapacityStandard);
    char buf[CMessageRing::kTakeBufferSize];
    for (auto _ : state) {
        ring.Put(kQuote);
        benchmark::DoNotOptimize(ring.Take(buf, sizeof buf));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PutTake);

void BM_PutIntoFullRing(benchmark::State& state) {
    CMessageRing ring(CMessageRing::kCapacityStockBox);
    for (int i = 0; i < CMessageRing::kCapacityStockBox; ++i) ring.Put(kQuote);
    for (auto _ : state) benchmark::DoNotOptimize(ring.Put(kQuote));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PutIntoFullRing);

// Nine quotes to a trade and no reader: each put into the full ring drops the oldest quote,
// however many trades wait ahead of it, until only trades are left and a quote is dropped as
// it comes.
void BM_PutMixIntoFullRing(benchmark::State& state) {
    const std::string trade = "\x01" "2USMSFT,Q,412.3200,100,093001,\x03";
    CMessageRing ring(CMessageRing::kCapacityStandard);
    int n = 0;
    for (int i = 0; i < CMessageRing::kCapacityStandard; ++i) ring.Put(++n % 10 == 0 ? trade : kQuote);
    for (auto _ : state) benchmark::DoNotOptimize(ring.Put(++n % 10 == 0 ? trade : kQuote));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PutMixIntoFullRing);

void BM_PutFullSlot(benchmark::State& state) {
    CMessageRing ring(CMessageRing::kCapacityStandard);
    const std::string big(CMessageRing::kSlotBytes, 'x');
    for (auto _ : state) benchmark::DoNotOptimize(ring.Put(big.data(), static_cast<int>(big.size()), MessageClass::MarketData));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(big.size()));
}
BENCHMARK(BM_PutFullSlot);

}  // namespace
