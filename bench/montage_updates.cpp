// Level II montage updates for one busy symbol: market makers moving and resizing their
// quotes and five book levels per side from four books, applied to both sides the way the
// stock box's workers apply them.
// link: books
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "books/MontageListCtrl.h"

namespace {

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

std::vector<Update> Feed() {
    const char* makers[] = {"NITE", "GSCO", "MSCO", "SBSH", "UBSS", "CSFB", "LEHM", "JPMS", "MLCO", "FBCO",
                            "HMQT", "SCHB", "ETRD", "TDCM", "BARD", "DBAB"};
    const char* books[] = {"isbk", "arbk", "inbk", "nybk"};
    std::vector<Update> out;
    unsigned x = 12345;
    auto rnd = [&x](unsigned n) {
        x = x * 1103515245u + 12345u;
        return (x >> 8) % n;
    };
    for (int i = 0; i < 4096; ++i) {
        const char side = rnd(2) ? 'B' : 'S';
        const double base = side == 'B' ? 24.90 : 24.95;
        const double tick = (side == 'B' ? -0.01 : 0.01) * rnd(12);
        Update u{};
        u.side = side;
        if (rnd(3) == 0) {
            u.book = true;
            u.mmid = books[rnd(4)];
            u.level = 1 + static_cast<int>(rnd(5));
            u.value = base + tick;
            u.shares = static_cast<int>(rnd(30)) * 100 + static_cast<int>(rnd(100));
        } else {
            u.book = false;
            u.mmid = makers[rnd(16)];
            char p[32];
            std::snprintf(p, sizeof(p), "%.2f", base + tick);
            u.price = p;
            u.size = std::to_string(100 * (1 + rnd(20)));
        }
        out.push_back(std::move(u));
    }
    return out;
}

void BM_MontageUpdates(benchmark::State& state) {
    CMontageListCtrl bids, asks;
    bids.SetLevelStep(0.01);
    asks.SetLevelStep(0.01);
    const std::vector<Update> feed = Feed();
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
BENCHMARK(BM_MontageUpdates);

}  // namespace
