// A data window's message ring: the dispatcher's put path, put and take in turn, and a full
// ring that keeps evicting market data.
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

void BM_PutFullSlot(benchmark::State& state) {
    CMessageRing ring(CMessageRing::kCapacityStandard);
    const std::string big(CMessageRing::kSlotBytes, 'x');
    for (auto _ : state) benchmark::DoNotOptimize(ring.Put(big.data(), static_cast<int>(big.size()), MessageClass::MarketData));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(big.size()));
}
BENCHMARK(BM_PutFullSlot);

}  // namespace
