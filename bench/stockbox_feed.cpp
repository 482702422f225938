// A stock box's market-data path under a busy symbol: Level I trades and quotes, Nasdaq
// market makers and four books (INET, ARCA, INCA, NYSE) arriving through the box's hook and
// drained by its two workers into real controls. Throughput counts the frames handed to the
// hook per second until both workers have handled them (book frames also make five level
// frames each); latency runs from the hook (OnServerMessage, the dispatcher's call) to the
// last price's control text, under a steady book load, at p50 and p99.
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

std::string Frame(const std::string& body) { return "\x01" + body + "\x03"; }

struct Box {
    pf::MessageLoop loop;
    pf::Wnd parent;
    std::vector<std::unique_ptr<pf::Wnd>> controls;
    CMontageListCtrl bid, ask;
    CPrintListCtrl ts;
    std::unique_ptr<CStockBoxFeed> feed;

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
        Send(Frame("JBMSFT,@"));
        for (const char* k : {"K", "N", "O", "H"}) {
            Send(Frame(std::string(k) + "BMSFT,@"));
        }
        Drain();
    }
    ~Box() {
        feed->Stop();
        parent.DestroyWindow();
    }
    void Send(const std::string& f) {
        short n = static_cast<short>(f.size());
        feed->OnServerMessage(f.data(), &n, 0);
    }
    void Drain() {
        for (;;) {
            const auto c = feed->GetCounters();
            if (feed->QuotePending() == 0 && feed->BookPending() == 0 && c.quoteTaken == c.quoteHandled &&
                c.bookTaken == c.bookHandled)
                return;
            loop.PumpPending();
            std::this_thread::yield();
        }
    }
};

// A mix of a busy symbol: per 20 frames 2 trades, 2 quotes, 4 market makers, 12 book changes.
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
    Box box;
    const auto frames = Burst(2000, 0);
    for (auto _ : state) {
        for (const auto& f : frames) box.Send(f);
        box.Drain();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(frames.size()));
    const auto c = box.feed->GetCounters();
    state.counters["ring_drops"] = static_cast<double>(c.quoteRingDropped + c.bookRingDropped);
}
BENCHMARK(BM_FeedThroughput)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HookToLastPriceLatency(benchmark::State& state) {
    Box box;
    const auto load = Burst(20, 5);
    std::vector<double> us;
    int tick = 0;
    char b[96], want[32];
    for (auto _ : state) {
        for (const auto& f : load) box.Send(f);   // the book load ahead of the trade
        const double p = 60.0 + (tick++ % 5000) * 0.0001;
        std::snprintf(b, sizeof b, "22MSFT,NSDQ,%.4f,100,6K2", p);
        std::snprintf(want, sizeof want, "%.4f", p);
        const std::string f = Frame(b);
        const auto t0 = std::chrono::steady_clock::now();
        box.Send(f);
        while (box.parent.GetDlgItemText(1069) != want) box.loop.PumpPending();
        us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        box.Drain();
    }
    std::sort(us.begin(), us.end());
    if (!us.empty()) {
        state.counters["p50_us"] = us[us.size() / 2];
        state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
    }
}
BENCHMARK(BM_HookToLastPriceLatency)->Iterations(3000)->UseRealTime();

}  // namespace
