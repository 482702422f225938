// Resident memory of 50 data windows on live simulated symbols: each window has the stock
// box's two rings (3,000 messages each) and a worker per ring (CRingWorker, woken by the puts);
// the dispatcher replays quotes and market makers' quotes for the 50 symbols. The replay alternates a
// burst at full speed (the workers fall behind, the rings fill and drop) with a quiet spell
// (one round of frames at a time, each handled before the next), ten times over.
//
// KV_SOAK_SECONDS sets the length of the replay in seconds (default 2, for the smoke run; 3600
// for the hour). Output: resident memory at the start, at its peak and at the end, the bytes
// the rings held at their peak and at the end, frames replayed and messages dropped; one line
// per tenth of the replay goes to stderr ("soak t=... rss_MB=... rings_MB=...").
// link: net shell_controls platform_ui platform_threads platform_base
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "net/Dispatcher.h"
#include "net/InboundRing.h"
#include "net/MarketData.h"
#include "net/Subscriptions.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "shell/controls/MessageRing.h"
#include "shell/controls/SessionState.h"

namespace {

constexpr int kWindows = 50;

double ResidentMB() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double SoakSeconds() {
    const char* v = std::getenv("KV_SOAK_SECONDS");
    const double s = v ? std::atof(v) : 0.0;
    return s > 0 ? s : 2.0;
}

// Quotes go to one ring, book levels to the other, as the stock box splits them.
class SoakWindow : public CFormViewUpdateWnd {
public:
    void OnServerMessage(const char* message, short* length, int32_t) override {
        (message[1] == '3' ? quotes : book)->Put(message, *length);
    }
    std::shared_ptr<CMessageRing> quotes = std::make_shared<CMessageRing>(CMessageRing::kCapacityStockBox);
    std::shared_ptr<CMessageRing> book = std::make_shared<CMessageRing>(CMessageRing::kCapacityStockBox);
};

CInboundMessage Frame(const std::string& text) {
    CInboundMessage m;
    m.tag = '1';
    m.length = static_cast<int16_t>(text.size());
    text.copy(m.text, text.size());
    m.text[text.size()] = '\0';
    return m;
}

void BM_FiftyWindowsSoak(benchmark::State& state) {
    const double seconds = SoakSeconds();
    for (auto _ : state) {
        g_StopEvent.Reset();
        const double rssStart = ResidentMB();
        std::vector<std::unique_ptr<SoakWindow>> windows;
        std::vector<std::unique_ptr<CRingWorker>> workers;
        std::vector<CInboundMessage> frames;
        for (int w = 0; w < kWindows; ++w) {
            const std::string symbol = "USSOAK" + std::to_string(w);
            windows.push_back(std::make_unique<SoakWindow>());
            g_MainSubscriptions.Add(symbol, windows.back().get(), kSubLevel1 | kSubLevel2);
            for (auto* ring : {&windows.back()->quotes, &windows.back()->book}) {
                workers.push_back(std::make_unique<CRingWorker>(
                    *ring, [](const char* m, int n) { benchmark::DoNotOptimize(m[n / 2]); }, "soak window"));
                workers.back()->Start();
            }
            // A quote and two market makers' quotes per symbol.
            frames.push_back(Frame(*ComposeBidAsk(CBidAskMsg{symbol, "NQ", 100.25 + w, 100, 100.5, 300})));
            frames.push_back(Frame(*ComposeMmQuote(CMmQuoteMsg{symbol, "MMAA", 100.20, 500, 100.55, 700})));
            frames.push_back(Frame(*ComposeMmQuote(CMmQuoteMsg{symbol, "MMBB", 100.15, 900, 100.60, 800})));
        }
        CPutDataToWindowThread dispatcher;
        auto ringBytes = [&] {
            size_t b = 0;
            for (auto& w : windows) b += w->quotes->MemoryBytes() + w->book->MemoryBytes();
            return static_cast<double>(b) / (1024.0 * 1024.0);
        };
        auto drained = [&] {
            for (auto& w : windows)
                if (w->quotes->PendingRelaxed() > 0 || w->book->PendingRelaxed() > 0) return false;
            return true;
        };

        using Clock = std::chrono::steady_clock;
        const auto begin = Clock::now();
        const auto tenth = std::chrono::duration<double>(seconds / 10);
        double rssPeak = rssStart, ringPeak = 0;
        uint64_t replayed = 0;
        size_t next = 0;
        for (int part = 1; part <= 10; ++part) {
            const auto partEnd = begin + std::chrono::duration_cast<Clock::duration>(tenth * part);
            const auto burstEnd = begin + std::chrono::duration_cast<Clock::duration>(tenth * (part - 0.5));
            while (Clock::now() < burstEnd) {
                for (int k = 0; k < 1024; ++k) {
                    dispatcher.Dispatch(frames[next]);
                    if (++next == frames.size()) next = 0;
                }
                replayed += 1024;
            }
            ringPeak = std::max(ringPeak, ringBytes());
            rssPeak = std::max(rssPeak, ResidentMB());
            while (Clock::now() < partEnd) {
                for (auto& f : frames) dispatcher.Dispatch(f);
                replayed += frames.size();
                while (!drained()) std::this_thread::yield();
            }
            const double rss = ResidentMB();
            rssPeak = std::max(rssPeak, rss);
            std::fprintf(stderr, "soak t=%.1fs rss_MB=%.1f rings_MB=%.2f frames=%llu\n",
                         std::chrono::duration<double>(Clock::now() - begin).count(), rss, ringBytes(),
                         static_cast<unsigned long long>(replayed));
        }
        const double ringEnd = ringBytes();
        uint64_t dropped = 0;
        for (auto& w : windows) dropped += w->quotes->GetStats().droppedMarketData + w->book->GetStats().droppedMarketData;
        for (auto& w : workers) w->Stop();
        state.counters["rss_MB_start"] = rssStart;
        state.counters["rss_MB_peak"] = rssPeak;
        state.counters["rss_MB_end"] = ResidentMB();
        state.counters["rings_MB_peak"] = ringPeak;
        state.counters["rings_MB_end"] = ringEnd;
        state.counters["frames"] = static_cast<double>(replayed);
        state.counters["dropped"] = static_cast<double>(dropped);
        state.counters["seconds"] = seconds;
        state.SetLabel("50 windows x 2 rings of 3000 with workers; replay bursts and quiet spells");
        for (auto& w : windows) g_MainSubscriptions.RemoveWindow(w.get());
    }
}
BENCHMARK(BM_FiftyWindowsSoak)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
