// Level II montage updates for one busy symbol, from the frame's bytes: the stock box's intake
// sorts each frame into its ring, and the workers' own handlers read it (the market maker's
// fields; an ECN or NYSE book change merged into the book, whose changed levels come back as
// the book worker's level frames and are read again) up to the montage list writes on both
// sides. Both handlers run here on one thread (the feed's caller-thread drain), so the figure
// is the work per frame without the hand-over between threads (bench_stockbox_feed has that).
// For comparison, the list writes alone from values read beforehand.
// link: stockbox
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "books/MontageListCtrl.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Wnd.h"
#include "stockbox/StockBoxFeed.h"

namespace {

std::string Frame(const std::string& body) { return "\x01" + body + "\x03"; }

// The pseudo-random source both streams share, so each run sees the same frames.
struct Rnd {
    unsigned x = 12345;
    unsigned operator()(unsigned n) {
        x = x * 1103515245u + 12345u;
        return (x >> 8) % n;
    }
};

const char* const kMakers[] = {"NITE", "GSCO", "MSCO", "SBSH", "UBSS", "CSFB", "LEHM", "JPMS",
                               "MLCO", "FBCO", "HMQT", "SCHB", "ETRD", "TDCM", "BARD", "DBAB"};

// Two of three frames a market maker's quote (both sides), the rest book changes: orders
// added or replaced on ISLD, ARCA and INCA (40 references a book), one in eight removed, and
// NYSE book levels.
std::vector<std::string> Level2Frames() {
    static const char* kEcn[] = {"ISLD", "ARCA", "INCA"};
    std::vector<std::string> out;
    Rnd rnd;
    char b[160];
    for (int i = 0; i < 4096; ++i) {
        const double bid = 24.90 - 0.01 * rnd(12);
        const double ask = 24.95 + 0.01 * rnd(12);
        if (rnd(3) != 0) {
            std::snprintf(b, sizeof b, "PMSFT,%s,%.2f,%u,%.2f,%u", kMakers[rnd(16)], bid, 100 * (1 + rnd(20)), ask,
                          100 * (1 + rnd(20)));
        } else if (rnd(4) == 0) {
            const bool buy = rnd(2) != 0;
            std::snprintf(b, sizeof b, "9%cMSFT,,%.2f,%u,n%u", buy ? '1' : '2', buy ? bid : ask, 100 * (1 + rnd(30)),
                          rnd(40));
        } else {
            const char* book = kEcn[rnd(3)];
            const unsigned ref = rnd(40);
            if (rnd(8) == 0) {
                std::snprintf(b, sizeof b, "XMSFT,%s,,0,,r%u,", book, ref);
            } else {
                const bool buy = rnd(2) != 0;
                std::snprintf(b, sizeof b, "%cMSFT,%s,%.2f,%u,,r%u", buy ? 'B' : 'S', book, buy ? bid : ask,
                              100 * (1 + rnd(30)), ref);
            }
        }
        out.push_back(Frame(b));
    }
    return out;
}

// A box's lists and its feed with all four books on; the workers are not started, the
// caller drains.
struct Montage {
    pf::MessageLoop loop;
    pf::Wnd parent;
    CMontageListCtrl bids, asks;
    std::unique_ptr<CStockBoxFeed> feed;

    Montage() {
        parent.Create(nullptr, pf::MakeRect(0, 0, 600, 900), 0, pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE);
        for (auto* l : {&bids, &asks}) {
            l->Create(&parent, pf::MakeRect(0, 0, 300, 400), 1423, pf::WS_CHILD | pf::WS_VISIBLE | pf::LVS_REPORT);
            for (int c = 0; c < 6; ++c) l->InsertColumn(c, "c", pf::LVCFMT_LEFT, 60);
            l->SetLevelStep(0.01);
        }
        feed = std::make_unique<CStockBoxFeed>(CStockBoxFeedView{&parent, &bids, &asks, nullptr});
        CStockBoxFeedOptions o;
        o.inetBook = o.arcaBook = o.incaBook = o.nyseBook = true;
        feed->SetOptions(o);
        feed->ResetForSymbolChange(false, "MSFT");
        feed->MarkInitialised();
        // The Level II snapshot's end and the books' snapshot ends open the updates.
        Send(Frame("JBMSFT,@"));
        for (const char* k : {"K", "N", "O", "H"}) Send(Frame(std::string(k) + "BMSFT,@"));
        feed->DrainOnCallerThread();
    }
    ~Montage() { parent.DestroyWindow(); }
    void Send(const std::string& f) {
        short n = static_cast<short>(f.size());
        feed->OnServerMessage(f.data(), &n, 0);
    }
};

void BM_MontageFromFrames(benchmark::State& state) {
    state.SetLabel("frame bytes -> intake -> ring -> parse (worker handlers, one thread) -> montage lists");
    Montage m;
    const std::vector<std::string> frames = Level2Frames();
    const auto before = m.feed->GetCounters();
    size_t i = 0;
    int64_t handled = 0;
    for (auto _ : state) {
        m.Send(frames[i]);
        handled += m.feed->DrainOnCallerThread();
        i = (i + 1) & 4095;
    }
    const auto after = m.feed->GetCounters();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    state.counters["frames"] = static_cast<double>(state.iterations());
    // Frames the intake refused or a ring dropped: none expected, shown so it cannot hide.
    state.counters["refused"] = static_cast<double>(after.dropped - before.dropped);
    state.counters["dropped"] = static_cast<double>((after.quoteRingDropped - before.quoteRingDropped) +
                                                    (after.bookRingDropped - before.bookRingDropped));
    state.counters["level_frames"] = static_cast<double>(handled - static_cast<int64_t>(state.iterations()));
    state.counters["rows"] = m.bids.GetRowCount() + m.asks.GetRowCount();
}
BENCHMARK(BM_MontageFromFrames);

// The list writes alone, with the values the handlers would have read.
struct Update {
    bool book;
    char side;
    std::string mmid;
    std::string price;   // market makers
    std::string size;
    int level;           // books
    double value;
    int shares;
};

std::vector<Update> Updates() {
    static const char* kBooks[] = {"isbk", "arbk", "inbk", "nybk"};
    std::vector<Update> out;
    Rnd rnd;
    for (int i = 0; i < 4096; ++i) {
        const char side = rnd(2) ? 'B' : 'S';
        const double base = side == 'B' ? 24.90 : 24.95;
        const double tick = (side == 'B' ? -0.01 : 0.01) * rnd(12);
        Update u{};
        u.side = side;
        if (rnd(3) == 0) {
            u.book = true;
            u.mmid = kBooks[rnd(4)];
            u.level = static_cast<int>(rnd(CStockBoxFeed::kShownLevels));
            u.value = base + tick;
            u.shares = static_cast<int>(rnd(30)) * 100 + static_cast<int>(rnd(100));
        } else {
            u.book = false;
            u.mmid = kMakers[rnd(16)];
            char p[32];
            std::snprintf(p, sizeof(p), "%.2f", base + tick);
            u.price = p;
            u.size = std::to_string(100 * (1 + rnd(20)));
        }
        out.push_back(std::move(u));
    }
    return out;
}

void BM_MontageListWritesOnly(benchmark::State& state) {
    state.SetLabel("montage list writes alone, values read beforehand (no frame, no ring)");
    CMontageListCtrl bids, asks;
    bids.SetLevelStep(0.01);
    asks.SetLevelStep(0.01);
    const std::vector<Update> feed = Updates();
    size_t i = 0;
    for (auto _ : state) {
        const Update& u = feed[i];
        CMontageListCtrl& list = u.side == 'B' ? bids : asks;
        if (u.book) list.UpdateBookLevel(u.mmid, u.level, u.value, u.shares, u.side);
        else list.UpdateMarketMaker(u.mmid, u.price, u.size, u.side);
        i = (i + 1) & 4095;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["rows"] = bids.GetRowCount() + asks.GetRowCount();
}
BENCHMARK(BM_MontageListWritesOnly);

}  // namespace
