// Received bytes to the dispatcher, as the program runs them: the socket thread descrambles and
// cuts each 1,024-byte read (CFrameCutter::FeedToInboundRing) into g_InboundRing while the
// dispatcher thread (CPutDataToWindowThread::Run, started by StartPutDataThread) takes them in
// batches and sleeps when the ring is empty. The feed is quotes with an execution every 50th
// frame; executions must all arrive, in order, and every quote lost to a full ring is counted.
// Reported: frames delivered to the dispatcher per second of wall time, delivered, dropped,
// protected frames lost (must be 0) and whether received = taken + dropped + rejected + pending.
// The socket thread feeds as fast as it can, so on a machine whose other load takes the
// dispatcher's core for milliseconds the ring fills and quotes are dropped (counted): the
// delivered rate is then what the dispatcher took in the time it got.
// link: net shell_controls platform_threads platform_base
#include <benchmark/benchmark.h>

#include <time.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/Dispatcher.h"
#include "net/FrameCutter.h"
#include "net/MarketData.h"
#include "shell/controls/SessionState.h"

namespace {

constexpr int kExecEvery = 50;
constexpr int kChunks = 64;  // distinct reads, so the executions carry a running number

// Socket reads' worth (1,024 bytes each) of scrambled frames as the main server sends them: bid
// and ask quotes and every kExecEvery-th frame an execution "e<n>,..." numbered across the
// chunks. A frame may straddle two reads, as on a real socket.
struct Wire {
    std::vector<std::string> chunks;
    int frames = 0;      // per round of all chunks
    int executions = 0;  // per round
};

Wire MakeWire(const CWireScrambler& s) {
    std::string plain;
    Wire w;
    for (int i = 0; plain.size() < static_cast<size_t>(kChunks) * 1024; ++i) {
        if (i % kExecEvery == kExecEvery - 1) {
            plain += "\x01" "e" + std::to_string(w.executions++) + ",ORD1,USSYM1,B,100,100.25\x03";
        } else {
            CBidAskMsg q{"USSYM" + std::to_string(i % 50), "NQ", 100.25 + i % 7, 100, 100.5, 300 + i};
            plain += *ComposeBidAsk(q);
        }
        ++w.frames;
    }
    // Whole frames only in the round, so rounds join cleanly.
    CWireScrambler::Apply(s.ServerTable(ServerConnection::Main, WireDirection::Receive), plain.data(), plain.size());
    for (size_t at = 0; at < plain.size(); at += 1024) w.chunks.push_back(plain.substr(at, 1024));
    return w;
}

// The real dispatcher loop and take; only what it hands on is counted instead of routed.
class CountingDispatcher : public CPutDataToWindowThread {
public:
    std::atomic<uint64_t> frames{0};
    std::atomic<uint64_t> executions{0};
    std::atomic<uint64_t> outOfOrder{0};
    int rounds = 1;  // executions per round, for the running number

protected:
    void DispatchTaken(CInboundMessage* m, int count) override {
        uint64_t e = executions.load(std::memory_order_relaxed);
        for (int i = 0; i < count; ++i) {
            if (m[i].text[1] != 'e') continue;
            const long n = std::strtol(m[i].text + 2, nullptr, 10);
            if (n != static_cast<long>(e % static_cast<uint64_t>(rounds))) outOfOrder.fetch_add(1, std::memory_order_relaxed);
            ++e;
        }
        executions.store(e, std::memory_order_relaxed);
        frames.fetch_add(static_cast<uint64_t>(count), std::memory_order_release);
    }
};

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void DrainGlobalRing() {
    CInboundMessage m;
    while (TakeInboundFrame(m)) {
    }
}

// range(0): 1 = the dispatcher's own Dispatch after the take (quotes of unsubscribed symbols go
// to the quote, chart and alert services and reach no window); 0 = the take alone.
void BM_WireToDispatcher(benchmark::State& state) {
    const bool routed = state.range(0) != 0;
    const CWireScrambler scrambler;
    const Wire wire = MakeWire(scrambler);
    CFrameCutter cutter(ServerConnection::Main, scrambler);
    g_StopEvent.Reset();
    DrainGlobalRing();

    auto counting = std::make_shared<CountingDispatcher>();
    counting->rounds = wire.executions;
    std::shared_ptr<CPutDataToWindowThread> dispatcher = counting;
    if (routed) dispatcher = std::make_shared<CPutDataToWindowThread>();
    auto thread = StartPutDataThread(dispatcher);

    const CInboundRingCounts before = ReadInboundRingCounts();
    const uint64_t dispatchedBefore = dispatcher->Dispatched();
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ThreadCpuSeconds();
    size_t chunk = 0;
    uint64_t rounds = 0;
    for (auto _ : state) {
        cutter.FeedToInboundRing(wire.chunks[chunk].data(), wire.chunks[chunk].size());
        if (++chunk == wire.chunks.size()) {
            chunk = 0;
            ++rounds;
        }
    }
    const double cpu = ThreadCpuSeconds() - cpuStart;
    // Let the dispatcher empty the ring: what it has not taken yet is not delivered yet.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (g_InboundRing.Pending() > 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    StopPutDataThread(*thread);
    const CInboundRingCounts after = ReadInboundRingCounts();
    DrainGlobalRing();

    const auto received = static_cast<double>(after.received - before.received);
    const auto taken = static_cast<double>(after.taken - before.taken);
    const auto dropped = static_cast<double>(after.droppedMarketData - before.droppedMarketData);
    const auto rejected = static_cast<double>(after.rejected - before.rejected);
    // Executions put into the ring: whole rounds plus those of the partial last round.
    uint64_t execsSent = rounds * static_cast<uint64_t>(wire.executions);
    {
        CFrameCutter count(ServerConnection::Main, scrambler);
        uint64_t e = 0;
        for (size_t i = 0; i < chunk; ++i)
            count.Feed(wire.chunks[i].data(), wire.chunks[i].size(), [&e](const char* f, int, char) { e += f[1] == 'e'; });
        execsSent += e;
    }
    const double delivered = routed ? static_cast<double>(dispatcher->Dispatched() - dispatchedBefore)
                                    : static_cast<double>(counting->frames.load(std::memory_order_acquire));
    state.counters["delivered"] = delivered;
    state.counters["dropped"] = dropped;
    state.counters["delivered_per_s"] = delivered / seconds;
    // What the socket thread could cut and put per second of its own CPU time: the rate the wire
    // path allows when the machine's other load leaves both threads a core.
    state.counters["socket_thread_frames_per_cpu_s"] = cpu > 0 ? received / cpu : 0;
    state.counters["drop_pct"] = received > 0 ? 100.0 * dropped / received : 0;
    if (!routed) {
        state.counters["protected_lost"] =
            static_cast<double>(execsSent) - static_cast<double>(counting->executions.load());
        state.counters["protected_out_of_order"] = static_cast<double>(counting->outOfOrder.load());
    }
    state.counters["balanced"] = received == taken + dropped + rejected + (after.pending - before.pending) ? 1 : 0;
    state.SetLabel(routed ? "socket thread cut+ring -> dispatcher thread take+Dispatch"
                          : "socket thread cut+ring -> dispatcher thread take");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 1024);
}
BENCHMARK(BM_WireToDispatcher)->Arg(0)->Arg(1)->UseRealTime();

// One thread cutting, putting and taking in turn: the cost of the path without a second thread.
void BM_BytesToRingOneThread(benchmark::State& state) {
    const CWireScrambler scrambler;
    const Wire wire = MakeWire(scrambler);
    CFrameCutter cutter(ServerConnection::Main, scrambler);
    CInboundRing ring;
    pf::CriticalSection lock;
    std::vector<CInboundMessage> batch(CPutDataToWindowThread::kTakeBatch);
    uint64_t taken = 0;
    size_t chunk = 0;
    for (auto _ : state) {
        cutter.FeedToRing(wire.chunks[chunk].data(), wire.chunks[chunk].size(), ring, lock);
        if (++chunk == wire.chunks.size()) chunk = 0;
        pf::CsGuard g(lock);
        while (const int n = ring.TakeBatch(batch.data(), static_cast<int>(batch.size()))) taken += static_cast<uint64_t>(n);
    }
    state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(taken), benchmark::Counter::kIsRate);
    state.counters["dropped"] = static_cast<double>(ring.DroppedMarketData());
    state.SetLabel("one thread: cut+ring, then batch take");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 1024);
}
BENCHMARK(BM_BytesToRingOneThread);

}  // namespace
