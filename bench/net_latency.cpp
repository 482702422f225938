// From a server's socket to a window's worker over loopback: the client's main server socket
// (its bytes read, descrambled, cut and put into the receive ring on the socket reactor
// thread), the dispatcher's pass (on the reactor thread itself when the dispatcher thread
// sleeps, else on that thread, woken by the put), the window's ring and its CRingWorker.
// "on_reactor" counts the passes the reactor ran.
// Each frame carries its send time; the window stamps the dispatcher's hand-over time on its
// copy and the worker (a strand of the ring worker pool, as every window's) records both delays. Reported in microseconds: p50 / p99 / max to the
// worker, the first frame's time, p50 / p99 to the dispatcher's hand-over, and the worker's own
// part (hand-over to worker), for sparse frames (every thread idles between them) and for a steady stream.
// Two senders: "socket", where the benchmark writes each frame into the server's end of the
// connection itself and takes the time just before (socket to worker); "sim", where the time
// is taken before the simulated server is asked to send, so its own wake-up and write count too.
// The "socket" sender runs with TCP_NODELAY on its end and again without it (Nagle on), where a
// client's delayed acknowledgement would hold each small write back. The client writes now and
// then, as the program does (a request or a heartbeat every 20 ms here): a connection that
// carries data both ways is one whose receiver delays its acknowledgements, so only then can
// the stall show.
// The floors below time one bare hop each, with the sleeping thread as an ordinary one and as one
// that asked for short turns, as the path's threads do.
// Each case also reports the CPU the path's threads took while it ran (socket reactor,
// dispatcher thread, ring worker pool), as a share of one core, how often a sleeping pool
// thread was woken, per frame, the time those threads waited for a CPU they were ready for,
// and the time the host took from the process's CPUs meanwhile.
// Sample counts are short by default (the test command's smoke run); KV_BENCH_FULL=1 takes the
// full counts for figures.
// link: net sim shell_controls platform_ui platform_net platform_threads platform_base
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <unistd.h>

#include "net/ConnectionRegistry.h"
#include "net/Dispatcher.h"
#include "net/InboundRing.h"
#include "net/ServerSocket.h"
#include "net/Subscriptions.h"
#include "net/WireScrambler.h"
#include "platform/net/BlockingSocket.h"
#include "platform/net/SocketWait.h"
#include "platform/threads/ShortTurns.h"
#include "platform/ui/MessageLoop.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "shell/controls/MessageRing.h"
#include "shell/controls/SessionState.h"
#include "sim/SimServer.h"

namespace {

using Clock = std::chrono::steady_clock;

int64_t NowNs() { return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count(); }

struct Samples {
    std::vector<int64_t> ns = std::vector<int64_t>(1 << 20);
    std::atomic<size_t> count{0};
    void Add(int64_t v) {
        const size_t i = count.fetch_add(1, std::memory_order_relaxed);
        if (i < ns.size()) ns[i] = v;
    }
};

class LatencyWindow : public CFormViewUpdateWnd {
public:
    void OnServerMessage(const char* message, short* length, int32_t) override {
        const int64_t now = NowNs();
        atDispatcher->Add(now - std::strtoll(message + 10, nullptr, 10));
        // "...,<hand-over ns>" ETX: the worker tells its own part from the rest.
        char copy[CMessageRing::kSlotBytes];
        const int n = *length - 1;
        if (n <= 0 || n + 24 > CMessageRing::kSlotBytes) return;
        std::memcpy(copy, message, static_cast<size_t>(n));
        const int m = n + std::snprintf(copy + n, sizeof copy - static_cast<size_t>(n), ",%lld\x03", static_cast<long long>(now));
        ring->Put(copy, m);
    }
    std::shared_ptr<Samples> atDispatcher = std::make_shared<Samples>();
    std::shared_ptr<CMessageRing> ring = std::make_shared<CMessageRing>(CMessageRing::kDefaultCapacity);
};

// The client side: a user-interface thread owning the main server's socket, the dispatcher
// thread, and one window with its worker.
class Client {
public:
    explicit Client(int port) : samples_(std::make_shared<Samples>()), workerPart_(std::make_shared<Samples>()) {
        g_StopEvent.Reset();
        g_MainSubscriptions.Add("USLAT", &window_, kSubLevel1);
        auto samples = samples_;
        auto part = workerPart_;
        auto record = [samples, part](const char* m, int n) {
            // "\x01" "3USLAT,Q,<sent ns>,...,<hand-over ns>" ETX
            const int64_t now = NowNs();
            samples->Add(now - std::strtoll(m + 10, nullptr, 10));
            int last = n - 1;
            while (last > 0 && m[last] != ',') --last;
            if (last > 0) part->Add(now - std::strtoll(m + last + 1, nullptr, 10));
        };
        worker_ = std::make_unique<CRingWorker>(window_.ring, record, "latency-window");
        worker_->Start();
        dispatcher_ = StartPutDataThread(std::make_shared<CPutDataToWindowThread>());
        ui_ = std::thread([this, port] {
            pf::MessageLoop loop;
            CClientSocket& socket = g_MainSocket.Create();
            uiThread_.store(true);
            socket.Reconnect("127.0.0.1", static_cast<unsigned>(port));
            loop.Run();
            g_MainSocket.Destroy();
        });
        while (!uiThread_.load()) std::this_thread::yield();
        uiId_ = ui_.get_id();
    }
    ~Client() {
        pf::PostThreadMessage(uiId_, pf::WM_QUIT, 0, 0);
        ui_.join();
        g_StopEvent.Set();
        StopPutDataThread(*dispatcher_);
        worker_->Stop();
        g_MainSubscriptions.RemoveWindow(&window_);
    }
    // A request written on the client's connection from this thread, as the sender thread
    // writes: scrambled for the main server.
    void Write(std::string frame) {
        CWireScrambler::Apply(CWireScrambler().ClientTable(ServerConnection::Main, WireDirection::Send), frame.data(),
                              frame.size());
        int error = 0;
        SocketSlotFor(ServerConnection::Main).Send(frame.data(), static_cast<int>(frame.size()), &error);
    }
    Samples& Got() { return *samples_; }
    Samples& AtDispatcher() { return *window_.atDispatcher; }
    Samples& WorkerPart() { return *workerPart_; }

private:
    std::shared_ptr<Samples> samples_;
    std::shared_ptr<Samples> workerPart_;
    LatencyWindow window_;
    std::unique_ptr<CRingWorker> worker_;
    std::unique_ptr<pf::Thread> dispatcher_;
    std::thread ui_;
    std::thread::id uiId_;
    std::atomic<bool> uiThread_{false};
};

double Percentile(std::vector<int64_t> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
    return static_cast<double>(v[i]) / 1000.0;
}

std::vector<int64_t> Taken(Samples& s) {
    const size_t n = std::min(s.count.load(), s.ns.size());
    return {s.ns.begin(), s.ns.begin() + static_cast<long>(n)};
}

// Per thread name, this process's threads' nanoseconds so far on a CPU and waiting for one
// (runnable, but another thread had the CPU).
struct ThreadTimes {
    int64_t onCpu = 0;
    int64_t waiting = 0;
};
using TimesByName = std::map<std::string, ThreadTimes>;
TimesByName ThreadTimesNow() {
    TimesByName byName;
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        std::ifstream comm(task.path() / "comm");
        std::ifstream stat(task.path() / "schedstat");
        std::string name;
        int64_t ns = 0, waited = 0;
        if (std::getline(comm, name) && (stat >> ns >> waited)) {
            byName[name].onCpu += ns;
            byName[name].waiting += waited;
        }
    }
    return byName;
}

// What the threads named `name` took between two readings.
ThreadTimes Spent(const TimesByName& before, const TimesByName& after, const std::string& name) {
    const auto a = after.find(name);
    const auto b = before.find(name);
    ThreadTimes t = a == after.end() ? ThreadTimes{} : a->second;
    if (b != before.end()) {
        t.onCpu -= b->second.onCpu;
        t.waiting -= b->second.waiting;
    }
    return t;
}

// Milliseconds the host took from this process's CPUs so far (steal time, summed over the CPUs
// it may run on): a virtual machine whose host runs something else stalls every thread at once,
// and a case's tail then shows the host, not the path.
double HostStealMs() {
    cpu_set_t mine;
    CPU_ZERO(&mine);
    if (sched_getaffinity(0, sizeof mine, &mine) != 0) return 0;
    std::ifstream stat("/proc/stat");
    std::string line;
    uint64_t ticks = 0;
    while (std::getline(stat, line)) {
        // The first line ("cpu  ...") is the sum over all CPUs: %u would skip its blanks and take
        // its user time for a CPU's number.
        if (line.size() < 4 || line[3] < '0' || line[3] > '9') continue;
        unsigned cpu = 0;
        unsigned long long user, nice, sys, idle, iowait, irq, softirq, steal;
        if (std::sscanf(line.c_str(), "cpu%u %llu %llu %llu %llu %llu %llu %llu %llu", &cpu, &user, &nice, &sys, &idle,
                        &iowait, &irq, &softirq, &steal) == 9 &&
            cpu < CPU_SETSIZE && CPU_ISSET(cpu, &mine))
            ticks += steal;
    }
    return 1000.0 * static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Full sample counts only when asked (KV_BENCH_FULL=1).
int64_t SampleCount(int64_t full) {
    const char* e = std::getenv("KV_BENCH_FULL");
    return e && *e && *e != '0' ? full : full / 10;
}

// Sends frames at range(0) microseconds apart (a steady stream below 1,000) with `send`
// (given the frame, it sends it) and reports what `client` received.
template <class Send>
void Measure(benchmark::State& state, Client& client, Send&& send, const char* path) {
    const auto gap = std::chrono::microseconds(state.range(0));
    // The sender sleeps to each send time, as a server does between writes: a writer that spins
    // keeps its CPU from the network work its own writes leave behind, which then waits for the
    // next tick (4 ms) and holds the frame back on the server's side. A 1 us timer slack keeps
    // the stream's gaps.
    prctl(PR_SET_TIMERSLACK, 1000UL, 0UL, 0UL, 0UL);
    const uint64_t passesBefore = DispatchPassesOnReactor();
    const RingPoolStats poolBefore = CRingWorker::PoolStats();
    const auto cpuBefore = ThreadTimesNow();
    const double stealBefore = HostStealMs();
    const auto startedAt = Clock::now();
    size_t sent = 0;
    auto next = Clock::now();
    // The client's own writes: a heartbeat-sized request every 20 ms between the server's frames.
    constexpr auto kClientWriteEvery = std::chrono::milliseconds(20);
    auto nextClientWrite = next;
    for (auto _ : state) {
        send("\x01" "3USLAT,Q," + std::to_string(NowNs()) + ",1,1,1\x03");
        ++sent;
        if (Clock::now() >= nextClientWrite) {
            client.Write(std::string("\x01@\x03\0", 4));
            nextClientWrite += kClientWriteEvery;
        }
        next += gap;
        std::this_thread::sleep_until(next);
    }
    const auto end = Clock::now() + std::chrono::seconds(5);
    while (client.Got().count.load() < sent && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const double wallNs = static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - startedAt).count());
    const auto cpuAfter = ThreadTimesNow();
    const char* const pathThreads[] = {"socket reactor", "PutDataToWindow", "ring worker"};
    const char* const cpuCounters[] = {"reactor_cpu_pct", "dispatcher_cpu_pct", "workers_cpu_pct"};
    double waitedMs = 0;
    for (size_t i = 0; i < 3; ++i) {
        const ThreadTimes t = Spent(cpuBefore, cpuAfter, pathThreads[i]);
        state.counters[cpuCounters[i]] = 100.0 * static_cast<double>(t.onCpu) / wallNs;
        waitedMs += static_cast<double>(t.waiting) / 1e6;
    }
    // Time the path's threads were ready but other threads held their CPUs: on a loaded
    // machine the tail follows it, and the floors below show what a bare hop pays for it.
    state.counters["path_runqueue_ms"] = waitedMs;
    state.counters["host_steal_ms"] = HostStealMs() - stealBefore;
    const double frames = static_cast<double>(std::max<size_t>(sent, 1));
    const RingPoolStats poolAfter = CRingWorker::PoolStats();
    state.counters["pool_wakes_per_frame"] = static_cast<double>(poolAfter.wakes - poolBefore.wakes) / frames;
    const std::vector<int64_t> v = Taken(client.Got());
    state.counters["p50_us"] = Percentile(v, 0.50);
    state.counters["p99_us"] = Percentile(v, 0.99);
    state.counters["max_us"] = Percentile(v, 1.0);
    // The first frame pays whatever the path does once (a page of a queue touched, a buffer
    // made); a stall there holds up every frame behind it.
    state.counters["first_us"] = v.empty() ? 0.0 : static_cast<double>(v.front()) / 1000.0;
    const std::vector<int64_t> d = Taken(client.AtDispatcher());
    state.counters["dispatcher_p50_us"] = Percentile(d, 0.50);
    state.counters["dispatcher_p99_us"] = Percentile(d, 0.99);
    const std::vector<int64_t> w = Taken(client.WorkerPart());
    state.counters["worker_part_p50_us"] = Percentile(w, 0.50);
    state.counters["worker_part_p99_us"] = Percentile(w, 0.99);
    state.counters["received"] = static_cast<double>(v.size());
    state.counters["lost"] = static_cast<double>(sent - std::min(sent, v.size()));
    state.counters["on_reactor"] = static_cast<double>(DispatchPassesOnReactor() - passesBefore);
    state.SetLabel(std::string(state.range(0) >= 1000 ? "sparse: " : "stream: ") + path +
                    " -> reactor thread cut -> receive ring -> dispatcher pass -> window ring -> CRingWorker");
}

// range(0): microseconds between frames; range(1): 1 when the server's end sets TCP_NODELAY, 0
// when it leaves Nagle's algorithm on, as a server may: then a small write waits for the
// client's acknowledgement of the one before, and a client that delays its acknowledgements
// holds the stream back.
void BM_SocketToWindowWorker(benchmark::State& state) {
    pf::BlockingSocket listener;
    if (!listener.Listen(0)) {
        state.SkipWithError("no listening socket");
        return;
    }
    pf::BlockingSocket peer;   // closed after the client
    Client client(listener.LocalPort());
    if (listener.Accept(peer, 5000) != pf::WaitStatus::Ready) {
        state.SkipWithError("the client did not connect");
        return;
    }
    if (state.range(1) != 0) peer.SetNoDelay();
    const auto table = CWireScrambler().ServerTable(ServerConnection::Main, WireDirection::Receive);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Measure(state, client, [&](std::string frame) {
        CWireScrambler::Apply(table, frame.data(), frame.size());
        peer.Send(frame);
    }, state.range(1) != 0 ? "server socket write (TCP_NODELAY)" : "server socket write (Nagle on)");
}
BENCHMARK(BM_SocketToWindowWorker)->Args({5000, 1})->Iterations(SampleCount(2000))->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SocketToWindowWorker)->Args({100, 1})->Iterations(SampleCount(20000))->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SocketToWindowWorker)->Args({5000, 0})->Iterations(SampleCount(2000))->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SocketToWindowWorker)->Args({100, 0})->Iterations(SampleCount(20000))->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_SimSocketToWindowWorker(benchmark::State& state) {
    SimConfig cfg;
    cfg.gatewayPort = 0;
    cfg.ratePerSecond = 0;
    cfg.autoAnswers = false;
    CSimServer sim(cfg);
    if (!sim.Start()) {
        state.SkipWithError("the simulated servers did not start");
        return;
    }
    Client client(sim.Port(ServerConnection::Main));
    if (!sim.WaitForConnection(ServerConnection::Main, std::chrono::seconds(5))) {
        state.SkipWithError("the client did not connect");
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Measure(state, client, [&](const std::string& frame) { sim.SendFrame(ServerConnection::Main, frame); },
            "sim asked to send");
}
BENCHMARK(BM_SimSocketToWindowWorker)->Arg(5000)->Iterations(SampleCount(2000))->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SimSocketToWindowWorker)->Arg(100)->Iterations(SampleCount(20000))->UseRealTime()->Unit(benchmark::kMicrosecond);

// Drives a floor benchmark: `send` once per iteration at range(0) microseconds apart, then waits
// for `got` to hold every sample, stops `sleeper` through `stop` and reports the percentiles.
template <class Send>
void RunFloor(benchmark::State& state, Samples& got, pf::WakeSignal& stop, std::thread& sleeper, Send&& send,
              const char* what) {
    prctl(PR_SET_TIMERSLACK, 1000UL, 0UL, 0UL, 0UL);
    const auto gap = std::chrono::microseconds(state.range(0));
    pthread_setname_np(sleeper.native_handle(), "floor sleeper");
    const auto timesBefore = ThreadTimesNow();
    const double stealBefore = HostStealMs();
    size_t sent = 0;
    auto next = Clock::now();
    for (auto _ : state) {
        send(sent++);
        next += gap;
        std::this_thread::sleep_until(next);
    }
    const auto end = Clock::now() + std::chrono::seconds(5);
    while (got.count.load() < sent && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    state.counters["host_steal_ms"] = HostStealMs() - stealBefore;
    state.counters["sleeper_runqueue_ms"] =
        static_cast<double>(Spent(timesBefore, ThreadTimesNow(), "floor sleeper").waiting) / 1e6;
    stop.Signal();
    sleeper.join();
    const std::vector<int64_t> v = Taken(got);
    state.counters["p50_us"] = Percentile(v, 0.50);
    state.counters["p99_us"] = Percentile(v, 0.99);
    state.counters["max_us"] = Percentile(v, 1.0);
    state.SetLabel(std::string(state.range(0) >= 1000 ? "sparse: " : "stream: ") + what);
}

// The least one hop can cost on this machine: a thread asleep on a wake descriptor, as the
// dispatcher sleeps, signalled at the same spacing as the frames above; each signal's time
// until the sleeper runs and takes it (a sleeper held up takes every signal that waited, as a
// reader takes the frames). Three such hops (reactor, dispatcher, ring worker) lie between a
// socket and a window's worker, so the tail here is the floor of theirs: what it shows is the
// machine's scheduling, not the path's. range(1): 1 when the sleeper asks for short turns, as
// the path's threads do (pf::RequestShortTurns), 0 for an ordinary thread.
void BM_ThreadWakeFloor(benchmark::State& state) {
    pf::WakeSignal wake;
    pf::WakeSignal stop;
    std::vector<int64_t> signalledAt(static_cast<size_t>(state.max_iterations));
    std::atomic<size_t> published{0};
    Samples got;
    const bool shortTurns = state.range(1) != 0;
    std::thread sleeper([&] {
        if (shortTurns) pf::RequestShortTurns();
        const pf::SOCKET fds[2] = {stop.Handle(), wake.Handle()};
        size_t seen = 0;
        for (;;) {
            bool ready[2] = {};
            if (pf::WaitAnyReadable(fds, ready, 2, pf::kInfinite) < 0 || ready[0]) return;
            const int64_t now = NowNs();
            wake.Consume();
            for (const size_t upTo = published.load(std::memory_order_acquire); seen < upTo; ++seen)
                got.Add(now - signalledAt[seen]);
        }
    });
    RunFloor(state, got, stop, sleeper, [&](size_t i) {
        signalledAt[i] = NowNs();
        published.store(i + 1, std::memory_order_release);
        wake.Signal();
    }, shortTurns ? "signal -> sleeping thread (short turns) runs (one hop)" : "signal -> sleeping thread runs (one hop)");
}
BENCHMARK(BM_ThreadWakeFloor)->Args({5000, 0})->Iterations(SampleCount(2000))->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ThreadWakeFloor)->Args({100, 0})->Iterations(SampleCount(20000))->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ThreadWakeFloor)->Args({5000, 1})->Iterations(SampleCount(2000))->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ThreadWakeFloor)->Args({100, 1})->Iterations(SampleCount(20000))->UseRealTime()->Unit(benchmark::kMicrosecond);

// The least the socket's own hop costs: a loopback connection written by the benchmark as in
// BM_SocketToWindowWorker, a thread asleep until the socket is readable (as the reactor
// sleeps), each frame's time until that thread runs and has read it. The kernel carries a
// loopback write over on the writer's core, or, when that core is busy, later in its network
// thread: the tail here is the machine's, below the client's first line of code. range(1) as in
// BM_ThreadWakeFloor.
void BM_LoopbackSocketFloor(benchmark::State& state) {
    pf::BlockingSocket listener;
    pf::BlockingSocket writer, reader;
    if (!listener.Listen(0) || !writer.Connect(pf::BlockingSocket::kLoopback, listener.LocalPort()) ||
        listener.Accept(reader, 5000) != pf::WaitStatus::Ready) {
        state.SkipWithError("no loopback connection");
        return;
    }
    writer.SetNoDelay();
    pf::WakeSignal stop;
    Samples got;
    const bool shortTurns = state.range(1) != 0;
    std::thread sleeper([&] {
        if (shortTurns) pf::RequestShortTurns();
        const pf::SOCKET fds[2] = {stop.Handle(), reader.Handle()};
        int64_t sent[256];
        for (;;) {
            bool ready[2] = {};
            if (pf::WaitAnyReadable(fds, ready, 2, pf::kInfinite) < 0 || ready[0]) return;
            const int n = reader.Receive(sent, static_cast<int>(sizeof sent));
            if (n <= 0) return;
            const int64_t now = NowNs();
            for (int i = 0; i < n / static_cast<int>(sizeof(int64_t)); ++i) got.Add(now - sent[i]);
        }
    });
    RunFloor(state, got, stop, sleeper, [&](size_t) {
        const int64_t at = NowNs();
        writer.Send(&at, sizeof at);
    }, shortTurns ? "loopback socket write -> thread (short turns) asleep on it has read it (one hop)"
                  : "loopback socket write -> thread asleep on it has read it (one hop)");
}
BENCHMARK(BM_LoopbackSocketFloor)->Args({5000, 0})->Iterations(SampleCount(2000))->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoopbackSocketFloor)->Args({100, 0})->Iterations(SampleCount(20000))->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoopbackSocketFloor)->Args({5000, 1})->Iterations(SampleCount(2000))->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoopbackSocketFloor)->Args({100, 1})->Iterations(SampleCount(20000))->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
