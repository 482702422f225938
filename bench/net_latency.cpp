// From the simulated main server's socket to a window's worker over loopback: the client's main
// server socket (its descrambling and framer), the receive ring, the dispatcher thread, the
// window's ring and the worker that drains it. Each frame carries its send time; the worker
// records the delay. Reported as p50 / p99 / max in microseconds, for sparse frames (every
// thread idles between them) and for a steady stream.
// link: net sim shell_controls platform_ui platform_net platform_threads platform_base
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/ConnectionRegistry.h"
#include "net/Dispatcher.h"
#include "net/InboundRing.h"
#include "net/ServerSocket.h"
#include "net/Subscriptions.h"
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
        atDispatcher->Add(NowNs() - std::strtoll(message + 10, nullptr, 10));
        ring->Put(message, *length);
    }
    std::shared_ptr<Samples> atDispatcher = std::make_shared<Samples>();
    std::shared_ptr<CMessageRing> ring = std::make_shared<CMessageRing>(CMessageRing::kDefaultCapacity);
};

// The client side: a user-interface thread owning the main server's socket, the dispatcher
// thread, and one window with its worker.
class Client {
public:
    Client(int port, bool hotPollWorker) : samples_(std::make_shared<Samples>()) {
        g_StopEvent.Reset();
        g_MainSubscriptions.Add("USLAT", &window_, kSubLevel1);
        auto samples = samples_;
        auto record = [samples](const char* m, int) {
            // "\x01" "3USLAT,Q,<sent ns>,..."
            samples->Add(NowNs() - std::strtoll(m + 10, nullptr, 10));
        };
        if (hotPollWorker) {
            // The dispatcher's idle scheme in the window's worker, for comparison.
            hotWorker_ = std::thread([this, record] {
                char buffer[CMessageRing::kTakeBufferSize];
                auto last = Clock::now();
                while (!g_StopEvent.IsSet()) {
                    int n;
                    bool any = false;
                    while ((n = window_.ring->Take(buffer, sizeof buffer)) >= 0) {
                        record(buffer, n);
                        any = true;
                    }
                    if (any) last = Clock::now();
                    if (Clock::now() - last < std::chrono::milliseconds(100))
                        std::this_thread::sleep_for(std::chrono::microseconds(100));
                    else
                        g_StopEvent.Wait(1);
                }
            });
        } else {
            worker_ = std::make_unique<CRingWorker>(window_.ring, record, "latency-window");
            worker_->Start();
        }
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
        if (worker_) worker_->Stop();
        if (hotWorker_.joinable()) hotWorker_.join();
        g_MainSubscriptions.RemoveWindow(&window_);
    }
    Samples& Got() { return *samples_; }
    Samples& AtDispatcher() { return *window_.atDispatcher; }

private:
    std::shared_ptr<Samples> samples_;
    LatencyWindow window_;
    std::unique_ptr<CRingWorker> worker_;
    std::thread hotWorker_;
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

// range(0): microseconds between frames (a steady stream below 1,000); range(1): 0 the window's
// own worker (CRingWorker, 1 ms idle waits), 1 a worker that idles as the dispatcher does.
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
    Client client(sim.Port(ServerConnection::Main), state.range(1) != 0);
    if (!sim.WaitForConnection(ServerConnection::Main, std::chrono::seconds(5))) {
        state.SkipWithError("the client did not connect");
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto gap = std::chrono::microseconds(state.range(0));
    size_t sent = 0;
    for (auto _ : state) {
        const std::string frame = "\x01" "3USLAT,Q," + std::to_string(NowNs()) + ",1,1,1\x03";
        sim.SendFrame(ServerConnection::Main, frame);
        ++sent;
        // Sleep to the next send time: the threads on the way idle as they would between quotes.
        const auto until = Clock::now() + gap;
        while (Clock::now() < until) {
            if (gap > std::chrono::microseconds(200)) std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    }
    const auto end = Clock::now() + std::chrono::seconds(5);
    while (client.Got().count.load() < sent && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const size_t n = std::min(client.Got().count.load(), client.Got().ns.size());
    std::vector<int64_t> v(client.Got().ns.begin(), client.Got().ns.begin() + static_cast<long>(n));
    state.counters["p50_us"] = Percentile(v, 0.50);
    state.counters["p99_us"] = Percentile(v, 0.99);
    state.counters["max_us"] = Percentile(v, 1.0);
    {
        const size_t m = std::min(client.AtDispatcher().count.load(), client.AtDispatcher().ns.size());
        std::vector<int64_t> d(client.AtDispatcher().ns.begin(), client.AtDispatcher().ns.begin() + static_cast<long>(m));
        state.counters["dispatcher_p50_us"] = Percentile(d, 0.50);
        state.counters["dispatcher_p99_us"] = Percentile(d, 0.99);
    }
    state.counters["received"] = static_cast<double>(n);
    state.counters["lost"] = static_cast<double>(sent - std::min(sent, n));
}
BENCHMARK(BM_SimSocketToWindowWorker)->Args({5000, 0})->Iterations(2000)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SimSocketToWindowWorker)->Args({100, 0})->Iterations(20000)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SimSocketToWindowWorker)->Args({5000, 1})->Iterations(2000)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SimSocketToWindowWorker)->Args({100, 1})->Iterations(20000)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
