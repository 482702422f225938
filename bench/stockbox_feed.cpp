// A stock box's market-data path under a busy symbol, run as the program runs it: this thread
// is the dispatcher (it hands frames to the box's hook, OnServerMessage) and, while it waits,
// the user-interface thread; the box's two workers drain the real quote and book rings into
// real controls. Level I trades and quotes, Nasdaq market makers, three ECN books and the NYSE
// book; every book frame also makes internal level frames for the quote worker.
//
// Throughput: a burst is handed to the hook as fast as the dispatcher can, then the workers
// finish it. A frame is "processed" when a worker handled it (the sent frames and the book
// worker's level frames alike); a frame evicted from a full ring is "dropped" and one the box's
// intake table refuses is "refused", each counted apart, and processed + dropped = sent -
// refused + level frames is checked. The rate is processed frames per second of wall time. A
// burst larger than a ring shows the evictions.
// Latency: from the hook to the last price's control text, behind a little book load, at p50
// and p99.
// link: stockbox
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "books/MontageListCtrl.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Wnd.h"
#include "quotes/PrintListCtrl.h"
#include "stockbox/StockBoxFeed.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string Frame(const std::string& body) { return "\x01" + body + "\x03"; }

struct Box {
    pf::MessageLoop loop;
    pf::Wnd parent;
    std::vector<std::unique_ptr<pf::Wnd>> controls;
    CMontageListCtrl bid, ask;
    CPrintListCtrl ts;
    std::unique_ptr<CStockBoxFeed> feed;
    bool ready = false;

    Box() {
        parent.Create(nullptr, pf::MakeRect(0, 0, 600, 900), 0, pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE);
        for (int id : {1046, 1047, 1062, 1064, 1068, 1069, 1071, 1072, 1076, 1077, 1080, 1084, 1217, 1218, 1312}) {
            auto w = std::make_unique<pf::Wnd>();
            w->Create(&parent, pf::MakeRect(0, 0, 60, 20), static_cast<pf::UINT>(id));
            controls.push_back(std::move(w));
        }
        for (auto* l : {&bid, &ask}) {
            l->Create(&parent, pf::MakeRect(0, 0, 300, 400), 1423, pf::WS_CHILD | pf::WS_VISIBLE | pf::LVS_REPORT);
            for (int c = 0; c < 6; ++c) l->InsertColumn(c, "c", pf::LVCFMT_LEFT, 60);
        }
        ts.Create(&parent, pf::MakeRect(0, 0, 300, 400), 2242, pf::WS_CHILD | pf::WS_VISIBLE | pf::LVS_REPORT);
        for (int c = 0; c < 6; ++c) ts.InsertColumn(c, "c", pf::LVCFMT_LEFT, 60);
        feed = std::make_unique<CStockBoxFeed>(CStockBoxFeedView{&parent, &bid, &ask, &ts});
        CStockBoxFeedOptions o;
        o.inetBook = o.arcaBook = o.incaBook = o.nyseBook = true;
        o.tsBids = o.tsAsks = true;
        feed->SetOptions(o);
        feed->ResetForSymbolChange(false, "MSFT");
        feed->MarkInitialised();
        feed->Start();
        // The Level II snapshot's end and the books' snapshot ends open the updates.
        Send(Frame("JBMSFT,@"));
        for (const char* k : {"K", "N", "O", "H"}) Send(Frame(std::string(k) + "BMSFT,@"));
        ready = Drain();
    }
    ~Box() {
        feed->Stop();
        parent.DestroyWindow();
    }
    void Send(const std::string& f) {
        short n = static_cast<short>(f.size());
        feed->OnServerMessage(f.data(), &n, 0);
    }
    // Until both rings are empty and each worker has handled what it took, pumping this
    // thread's messages meanwhile; false after 20 s (a stuck worker, not a slow one).
    bool Drain() {
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        for (;;) {
            const auto c = feed->GetCounters();
            if (feed->QuotePending() == 0 && feed->BookPending() == 0 && c.quoteTaken == c.quoteHandled &&
                c.bookTaken == c.bookHandled)
                return true;
            if (Clock::now() > deadline) return false;
            loop.PumpPending();
            std::this_thread::yield();
        }
    }
    std::string Describe() const {
        const auto c = feed->GetCounters();
        char b[256];
        std::snprintf(b, sizeof b,
                      "workers did not finish: quote pending %d taken %llu handled %llu, book pending %d taken %llu "
                      "handled %llu",
                      feed->QuotePending(), static_cast<unsigned long long>(c.quoteTaken),
                      static_cast<unsigned long long>(c.quoteHandled), feed->BookPending(),
                      static_cast<unsigned long long>(c.bookTaken), static_cast<unsigned long long>(c.bookHandled));
        return b;
    }
};

// A mix of a busy symbol: per 20 frames 2 trades, 2 quotes, 4 market makers, 9 ECN book
// changes and 3 NYSE book changes.
std::vector<std::string> Burst(int n, int seed) {
    static const char* kMm[] = {"NITE", "GSCO", "MLCO", "ARCA", "NYSE"};
    static const char* kBooks[] = {"ISLD", "ARCA", "INCA"};
    std::vector<std::string> out;
    char b[160];
    for (int i = 0; i < n; ++i) {
        const int k = (i + seed) % 20;
        const double p = 50.0 + ((i * 7 + seed) % 40) * 0.01;
        if (k < 2) {
            std::snprintf(b, sizeof b, "22MSFT,NSDQ,%.2f,%d,6K2", p, 100 + (i % 9) * 100);
        } else if (k < 4) {
            std::snprintf(b, sizeof b, "3MSFT,QN,%.2f,%d,%.2f,%d", p - 0.01, 300, p + 0.01, 400);
        } else if (k < 8) {
            std::snprintf(b, sizeof b, "PMSFT,%s,%.2f,%d,%.2f,%d", kMm[i % 5], p - 0.02, 200, p + 0.02, 300);
        } else if (k < 17) {
            const char side = (i % 2) ? 'B' : 'S';
            std::snprintf(b, sizeof b, "%cMSFT,%s,%.2f,%d,,r%d", side, kBooks[i % 3], side == 'B' ? p - 0.03 : p + 0.03,
                          100 * (1 + i % 5), i % 60);
        } else {
            std::snprintf(b, sizeof b, "9%cMSFT,,%.2f,%d,n%d", (i % 2) ? '1' : '2', (i % 2) ? p - 0.04 : p + 0.04,
                          100 * (1 + i % 4), i % 40);
        }
        out.push_back(Frame(b));
    }
    return out;
}

void BM_FeedThroughput(benchmark::State& state) {
    state.SetLabel("hook -> quote+book rings -> 2 workers -> controls; processed = handled by the workers (sent frames and the book worker's level frames), apart from evicted and refused");
    Box box;
    if (!box.ready) {
        state.SkipWithError(box.Describe().c_str());
        return;
    }
    const auto frames = Burst(static_cast<int>(state.range(0)), 0);
    const auto before = box.feed->GetCounters();
    uint64_t sent = 0;
    for (auto _ : state) {
        for (const auto& f : frames) box.Send(f);
        sent += frames.size();
        if (!box.Drain()) {
            state.SkipWithError(box.Describe().c_str());
            return;
        }
    }
    const auto after = box.feed->GetCounters();
    const uint64_t refused = after.dropped - before.dropped;
    const uint64_t dropped =
        (after.quoteRingDropped - before.quoteRingDropped) + (after.bookRingDropped - before.bookRingDropped);
    const uint64_t handled =
        (after.quoteHandled - before.quoteHandled) + (after.bookHandled - before.bookHandled);
    const uint64_t internal = after.internalFrames - before.internalFrames;
    // Into the rings went the sent frames the intake kept and the book worker's level frames;
    // each was either handled by a worker or evicted from a full ring.
    if (handled + dropped != sent - refused + internal) {
        state.SkipWithError("handled + dropped differs from what went into the rings");
        return;
    }
    state.SetItemsProcessed(static_cast<int64_t>(handled));
    state.counters["sent"] = static_cast<double>(sent);
    state.counters["processed"] = static_cast<double>(handled);
    state.counters["dropped"] = static_cast<double>(dropped);
    state.counters["refused"] = static_cast<double>(refused);
    state.counters["level_frames"] = static_cast<double>(internal);
    state.counters["processed_per_s"] = benchmark::Counter(static_cast<double>(handled), benchmark::Counter::kIsRate);
}
// 2,000 frames fit in a ring; 20,000 outrun the workers while the hook keeps taking them.
BENCHMARK(BM_FeedThroughput)->ArgName("burst")->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HookToLastPriceLatency(benchmark::State& state) {
    state.SetLabel("hook (OnServerMessage) -> quote ring -> quote worker -> last-price text, 20 mixed frames ahead");
    Box box;
    if (!box.ready) {
        state.SkipWithError(box.Describe().c_str());
        return;
    }
    const auto load = Burst(20, 5);
    std::vector<double> us;
    us.reserve(1 << 16);
    int tick = 0;
    char b[96], want[32];
    for (auto _ : state) {
        for (const auto& f : load) box.Send(f);   // the book load ahead of the trade
        const double p = 60.0 + (tick++ % 5000) * 0.0001;
        std::snprintf(b, sizeof b, "22MSFT,NSDQ,%.4f,100,6K2", p);
        std::snprintf(want, sizeof want, "%.4f", p);
        const std::string f = Frame(b);
        const auto t0 = Clock::now();
        const auto deadline = t0 + std::chrono::seconds(20);
        box.Send(f);
        while (box.parent.GetDlgItemText(1069) != want) {
            if (Clock::now() > deadline) {
                state.SkipWithError("the last price never reached its control");
                return;
            }
            box.loop.PumpPending();
        }
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        if (!box.Drain()) {
            state.SkipWithError(box.Describe().c_str());
            return;
        }
    }
    std::sort(us.begin(), us.end());
    if (!us.empty()) {
        state.counters["p50_us"] = us[us.size() / 2];
        state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
        state.counters["samples"] = static_cast<double>(us.size());
    }
}
BENCHMARK(BM_HookToLastPriceLatency)->UseRealTime();

}  // namespace
