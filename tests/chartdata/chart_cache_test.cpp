// The per-symbol cache on its own: its ring, the trade filter, the fraction code, the period
// locks and subscriber bookkeeping.
#include "chartdata/ChartSymbolCache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using pf::HWND;

std::shared_ptr<CChartSymbolCache> MakeCache(const std::string& key, int kind,
                                             std::vector<std::string>* sent = nullptr) {
    auto ctx = std::make_shared<CChartCacheContext>();
    ctx->send = [sent](std::string_view f, int) {
        if (sent) sent->emplace_back(f);
        return true;
    };
    ctx->tick = [] { return 0u; };
    ctx->folder = "/nonexistent/kv/data/buf";
    return std::make_shared<CChartSymbolCache>(key, kind, ctx);
}

std::vector<std::string> Drain(CChartRing& ring) {
    std::vector<std::string> got;
    std::string out;
    while (ring.Pop(out)) got.push_back(out);
    return got;
}

TEST(ChartRing, FullRingDropsOldestMarketDataAndCutsLongTexts) {
    CChartRing ring(3);
    std::string out;
    EXPECT_FALSE(ring.Pop(out));
    EXPECT_EQ(ring.Put("a", false), CChartRing::PutResult::Stored);
    ring.Put("b", false);
    ring.Put("c", false);
    EXPECT_EQ(ring.Put("d", false), CChartRing::PutResult::StoredDroppedOldest);
    EXPECT_EQ(ring.GetStats().droppedMarketData, 1u);
    EXPECT_EQ(Drain(ring), (std::vector<std::string>{"b", "c", "d"}));

    ring.Put(std::string(300, 'x'), false);
    ASSERT_TRUE(ring.Pop(out));
    EXPECT_EQ(out.size(), CChartRing::kTextMax);
}

// A history's rows, its end marker, then a flood of rows (a second history, live quotes) into
// a ring that cannot hold them: the marker survives and comes out after every row kept before
// it and before every row after it; the rows lost are counted.
TEST(ChartRing, FloodBehindAnEndMarkerKeepsItInOrder) {
    CChartRing ring(4, 8);
    std::vector<std::string> put;
    auto row = [&](int i) {
        put.push_back("T,row" + std::to_string(i));
        ring.Put(put.back(), false);
    };
    for (int i = 0; i < 3; ++i) row(i);
    ring.Put("T,@1", true);
    for (int i = 3; i < 20; ++i) row(i);
    ring.Put("T,@2", true);
    for (int i = 20; i < 24; ++i) row(i);
    EXPECT_EQ(ring.Pending(), 6);  // the slots and the two markers moved out of them

    const auto got = Drain(ring);
    ASSERT_EQ(got.size(), 6u);
    EXPECT_EQ(got[0], "T,@1");
    EXPECT_EQ(got[1], "T,@2");
    EXPECT_EQ(std::vector<std::string>(got.begin() + 2, got.end()),
              (std::vector<std::string>{"T,row20", "T,row21", "T,row22", "T,row23"}));
    const CChartRing::Stats st = ring.GetStats();
    EXPECT_EQ(st.droppedMarketData, 20u);
    EXPECT_EQ(st.overflowed, 2u);
    EXPECT_EQ(st.overflowPeak, 2);
    EXPECT_EQ(st.refusedBehind, 0u);
}

// Protected messages interleaved with rows keep their order among themselves and relative to
// the rows that survive, whatever the fill.
TEST(ChartRing, EverySurvivorComesOutInPutOrder) {
    for (int slots : {1, 2, 5, 16}) {
        SCOPED_TRACE(slots);
        CChartRing ring(slots, 64);
        std::vector<std::string> markers;
        std::vector<std::string> all;
        for (int i = 0; i < 200; ++i) {
            const bool marker = i % 17 == 5;
            const std::string t = (marker ? "M" : "r") + std::to_string(i);
            all.push_back(t);
            if (marker) markers.push_back(t);
            EXPECT_NE(ring.Put(t, marker), CChartRing::PutResult::RefusedBehind);
        }
        const auto got = Drain(ring);
        // In put order: a subsequence of everything put.
        size_t at = 0;
        for (const auto& g : got) {
            while (at < all.size() && all[at] != g) ++at;
            ASSERT_LT(at, all.size()) << g << " out of order";
        }
        std::vector<std::string> gotMarkers;
        for (const auto& g : got)
            if (g[0] == 'M') gotMarkers.push_back(g);
        EXPECT_EQ(gotMarkers, markers);
        EXPECT_EQ(ring.GetStats().droppedMarketData + got.size(), all.size());
    }
}

// The overflow list stops at its limit: a protected message past it is refused and counted,
// market data that can make no room is dropped; the deepest list is kept. The ring takes
// again once the reader empties it.
TEST(ChartRing, OverflowListStopsAtItsLimit) {
    CChartRing ring(2, 3);
    for (int i = 0; i < 5; ++i) EXPECT_NE(ring.Put("M" + std::to_string(i), true), CChartRing::PutResult::RefusedBehind);
    EXPECT_EQ(ring.OverflowWaiting(), 3);
    EXPECT_EQ(ring.Put("M5", true), CChartRing::PutResult::RefusedBehind);
    EXPECT_EQ(ring.Put("r", false), CChartRing::PutResult::Dropped);
    CChartRing::Stats st = ring.GetStats();
    EXPECT_EQ(st.refusedBehind, 1u);
    EXPECT_EQ(st.droppedMarketData, 1u);
    EXPECT_EQ(st.overflowPeak, 3);
    EXPECT_EQ(Drain(ring), (std::vector<std::string>{"M0", "M1", "M2", "M3", "M4"}));
    EXPECT_EQ(ring.Put("M6", true), CChartRing::PutResult::Stored);
    EXPECT_EQ(Drain(ring), (std::vector<std::string>{"M6"}));
    EXPECT_EQ(ring.GetStats().overflowPeak, 3);
}

TEST(ChartSymbolCache, TradeFilter) {
    struct Row {
        double last;
        std::vector<double> prices;
        std::vector<int> expected;
    };
    const Row rows[] = {
        {20.00, {20.02}, {1}},                            // within 0.0299
        {20.00, {20.40, 20.40, 20.40, 20.40}, {0, 0, 0, 1}},  // the fourth outlier wins
        {4.00, {4.07}, {1}},                              // ratio 1.0175 below 5.00
        {4.00, {4.08}, {0}},                              // ratio 1.02
        {20.00, {0.0}, {0}},                              // a zero price
        {0.0, {55.0}, {1}},                               // no reference yet
    };
    for (const auto& r : rows) {
        auto c = MakeCache("USQQQ", kChartKindStock);
        c->lastPrice.store(r.last);
        for (size_t i = 0; i < r.prices.size(); ++i)
            EXPECT_EQ(c->AcceptTradePrice(r.prices[i]), r.expected[i]) << r.last << " -> " << r.prices[i] << " #" << i;
    }
    auto accepted = MakeCache("USQQQ", kChartKindStock);
    accepted->lastPrice.store(20.00);
    accepted->AcceptTradePrice(20.02);
    EXPECT_DOUBLE_EQ(accepted->lastPrice.load(), 20.02);
    EXPECT_EQ(accepted->AcceptTradePrice(20.40), 0);  // the new reference holds

    auto index = MakeCache("usspinx", kChartKindStock);
    index->lastPrice.store(20.00);
    EXPECT_EQ(index->AcceptTradePrice(40.0), 1);
    auto option = MakeCache("USXYZ", kChartKindOption);
    option->lastPrice.store(20.00);
    EXPECT_EQ(option->AcceptTradePrice(40.0), 1);
}

TEST(ChartSymbolCache, PriceFractionOfFuturesLevel1) {
    struct Row {
        std::string field2;
        bool complete;
        int divisor;
    };
    const Row rows[] = {
        {"QcF", true, 32}, {"QaF", true, 8}, {"QfF", true, 256}, {"QgF", true, 1},
        {"Qc", true, 0},   {"QcX", true, 0}, {"QcF", false, 0},
    };
    for (const auto& r : rows) {
        auto c = MakeCache("USES", kChartKindFutures);
        ASSERT_EQ(c->priceDivisor.load(), 0);
        std::string frame = "\x01" "6USES," + r.field2 + ",1,2,3";
        if (r.complete) frame.push_back('\x04');
        frame.push_back('\x03');
        c->ParsePriceFraction(frame);
        EXPECT_EQ(c->priceDivisor.load(), r.divisor) << r.field2 << " " << r.complete;
    }
    EXPECT_EQ(MakeCache("USQQQ", kChartKindStock)->priceDivisor.load(), 1);
}

TEST(ChartSymbolCache, PeriodLocksAndSubscribers) {
    auto c = MakeCache("USQQQ", kChartKindStock);
    EXPECT_EQ(c->GetPeriodLock(1), c->GetPeriodLock(5));
    EXPECT_EQ(c->GetPeriodLock(61), c->GetPeriodLock(99));
    EXPECT_NE(c->GetPeriodLock(30), c->GetPeriodLock(1));
    EXPECT_NE(c->GetPeriodLock(100), c->GetPeriodLock(101));
    EXPECT_EQ(c->GetPeriodLock(45), nullptr);
    EXPECT_EQ(c->GetPeriodLock(102), nullptr);

    const HWND w = HWND::FromValue(7);
    // Live only: the live ring, never a class ring.
    EXPECT_EQ(c->AddSubscriber(w, 100), 1);
    EXPECT_TRUE(c->HasRing(kChartClassLive));
    for (ChartClass cls : {kChartClassMinute, kChartClassThirty, kChartClassDaily, kChartClassComposite})
        EXPECT_FALSE(c->HasRing(cls));
    EXPECT_EQ(c->SubscriberCount(CChartSymbolCache::kListLiveComposite), 1);

    // A code outside the classes registers nothing.
    EXPECT_EQ(c->AddSubscriber(w, 45), 0);
    EXPECT_EQ(c->SubscriberCount(CChartSymbolCache::kListMinute) + c->SubscriberCount(CChartSymbolCache::kListDaily), 0);

    // The first minute subscriber must request; the second rides along.
    EXPECT_EQ(c->AddSubscriber(w, 1), 1);
    EXPECT_TRUE(c->HasRing(kChartClassMinute));
    EXPECT_EQ(c->AddSubscriber(HWND::FromValue(8), 5), 0);
    EXPECT_EQ(c->SubscriberCount(CChartSymbolCache::kListMinute), 2);
    // A null window (quote service, prefetch) is never listed.
    EXPECT_EQ(c->AddSubscriber(nullptr, 30), 1);
    EXPECT_EQ(c->SubscriberCount(CChartSymbolCache::kListThirty), 0);
}

TEST(ChartSymbolCache, MessagesWithoutRingAreDropped) {
    auto c = MakeCache("USQQQ", kChartKindStock);
    EXPECT_EQ(c->PutMessage("T,x", 1, '3', "\x01Tx\x03"), CChartRing::PutResult::Dropped);
    std::string out;
    EXPECT_FALSE(c->PopMessage(kChartClassMinute, out));
    c->AllocRing(kChartClassMinute);
    c->PutMessage("T,x", 3, '3', "\x01Tx\x03");
    EXPECT_TRUE(c->EventSet(kChartClassMinute));
    EXPECT_TRUE(c->PopMessage(kChartClassMinute, out));
    EXPECT_EQ(out, "T,x");
    EXPECT_FALSE(c->PopMessage(kChartClassMinute, out));
    EXPECT_FALSE(c->EventSet(kChartClassMinute));  // reset with the empty take
}

TEST(ChartSymbolCache, LastWindowReleasesLiveFeed) {
    std::vector<std::string> sent;
    auto c = MakeCache("USQQQ", kChartKindStock, &sent);
    const HWND w = HWND::FromValue(3);
    c->AddSubscriber(w, 1);
    c->RemoveSubscriber(w, 1);  // incomplete class: nothing saved, the feed is cancelled
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], "\x01" "D,1,0,USQQQ\x03");
    EXPECT_TRUE(c->HasRing(kChartClassMinute));  // an incomplete class keeps its ring
}

TEST(ChartSymbolCache, PopLastBarAndLastBarVolume) {
    auto c = MakeCache("USQQQ", kChartKindStock);
    int count = -1, volume = -1;
    c->GetLastBarVolume(1, &count, &volume);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(volume, 0);
    EXPECT_FALSE(c->PopLastBar(kChartClassDaily).has_value());
    {
        std::lock_guard<pf::CriticalSection> g(*c->GetPeriodLock(61));
        CChartSingleQuote a(10.0), b(11.0);
        b.SetVolume(700);
        c->MutableBars(kChartClassDaily) = {a, b};
    }
    c->GetLastBarVolume(62, &count, &volume);  // any other code reads the daily bars
    EXPECT_EQ(count, 2);
    EXPECT_EQ(volume, 700);
    const auto last = c->PopLastBar(kChartClassDaily);
    ASSERT_TRUE(last.has_value());
    EXPECT_DOUBLE_EQ(last->GetClose(), 11.0);
    EXPECT_EQ(c->BarCount(kChartClassDaily), 1u);
}

TEST(ChartSymbolCache, KeyThatIsNoFileNameIsReleasedWithoutWriting) {
    char tmpl[] = "/tmp/kv_chart_cache_XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    auto ctx = std::make_shared<CChartCacheContext>();
    ctx->tick = [] { return 0u; };
    ctx->folder = dir + "/data/buf";
    for (const std::string key : {"../USQQQ", "US/QQQ", "USQQQ"}) {
        CChartSymbolCache c(key, kChartKindStock, ctx);
        c.AddSubscriber(nullptr, 61);
        {
            std::lock_guard<pf::CriticalSection> g(*c.GetPeriodLock(61));
            c.MutableBars(kChartClassDaily).assign(3, CChartSingleQuote(10.0));
        }
        c.Complete(kChartClassDaily).store(1);
        EXPECT_EQ(c.SaveDiskCache(61), 1) << key;
        EXPECT_EQ(c.IsSavedToDisk(kChartClassDaily), key == "USQQQ" ? 1 : 0) << key;
        EXPECT_FALSE(c.HasRing(kChartClassDaily));
        EXPECT_EQ(c.BarCount(kChartClassDaily), 0u);
    }
    EXPECT_FALSE(std::filesystem::exists(dir + "/data/USQQQ.d"));
    EXPECT_TRUE(std::filesystem::exists(dir + "/data/buf/USQQQ.d"));
    // Weekly (62) and other codes above 69 do not save the daily class.
    CChartSymbolCache weekly("USIBM", kChartKindStock, ctx);
    weekly.Complete(kChartClassDaily).store(1);
    weekly.MutableBars(kChartClassDaily).assign(1, CChartSingleQuote(10.0));
    EXPECT_EQ(weekly.SaveDiskCache(72), 0);
    std::filesystem::remove_all(dir);
}

}  // namespace
