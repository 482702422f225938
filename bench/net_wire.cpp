// Received bytes through the main connection's descrambling and framer into the receive ring,
// and the dispatcher's take: frames per second. Nothing allocates on this path.
// link: net platform_threads platform_base
#include <benchmark/benchmark.h>

#include <string>

#include "net/FrameCutter.h"
#include "net/MarketData.h"

namespace {

// A socket read's worth (1,024 bytes) of scrambled quote frames, as the main server sends them.
std::string WireChunk(const CWireScrambler& s) {
    std::string plain;
    int i = 0;
    while (true) {
        CBidAskMsg q{"USSYM" + std::to_string(i % 50), "NQ", 100.25 + i % 7, 100, 100.5, 300 + i};
        const std::string f = *ComposeBidAsk(q);
        if (plain.size() + f.size() > 1024) break;
        plain += f;
        ++i;
    }
    CWireScrambler::Apply(s.ServerTable(ServerConnection::Main, WireDirection::Receive), plain.data(), plain.size());
    return plain;
}

void BM_BytesToRing(benchmark::State& state) {
    const CWireScrambler scrambler;
    const std::string wire = WireChunk(scrambler);
    CFrameCutter cutter(ServerConnection::Main, scrambler);
    CInboundRing ring;
    pf::CriticalSection lock;
    CInboundMessage msg;
    // Warm the ring so its slots exist before timing.
    cutter.FeedToRing(wire.data(), wire.size(), ring, lock);
    while (ring.Take(msg)) {
    }
    const uint64_t before = cutter.FramesCut();
    for (auto _ : state) {
        cutter.FeedToRing(wire.data(), wire.size(), ring, lock);
        {
            pf::CsGuard g(lock);
            while (ring.Take(msg)) benchmark::DoNotOptimize(msg.text[1]);
        }
    }
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(cutter.FramesCut() - before), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(wire.size()));
}
BENCHMARK(BM_BytesToRing);

// The same through the global ring one frame per lock, as a socket without batching would.
void BM_BytesToGlobalRingPerFrame(benchmark::State& state) {
    const CWireScrambler scrambler;
    const std::string wire = WireChunk(scrambler);
    CFrameCutter cutter(ServerConnection::Main, scrambler);
    CInboundMessage msg;
    uint64_t frames = 0;
    for (auto _ : state) {
        cutter.Feed(wire.data(), wire.size(), [&frames](const char* f, int n, char tag) {
            PutInboundFrame(f, n, tag);
            ++frames;
        });
        while (TakeInboundFrame(msg)) benchmark::DoNotOptimize(msg.text[1]);
    }
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BytesToGlobalRingPerFrame);

}  // namespace
