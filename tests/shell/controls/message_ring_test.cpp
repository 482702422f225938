// The data windows' message ring: order, wrap, a full ring, slot size, the memory it takes
// and gives back, and both ways of draining it.
#include "shell/controls/MessageRing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <random>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/MessageLoop.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/Wnd.h"
#include "shell/controls/FrameTally.h"
#include "shell/controls/SessionState.h"

namespace {

// A market-data frame ('3', bid and ask) and a protected one (an order-server kind 'o').
std::string Quote(int n) { return "\x01" "3USMSFT," + std::to_string(n) + "\x03"; }
std::string Order(int n) { return "\x01" "oA,T" + std::to_string(n) + "\x03"; }
std::string Trade(int n) { return "\x01" "2USMSFT," + std::to_string(n) + "\x03"; }

std::vector<std::string> TakeAll(CMessageRing& ring) {
    std::vector<std::string> out;
    std::string m;
    while (ring.Take(m)) out.push_back(m);
    return out;
}

TEST(MessageRing, TakesBackTheSameBytesInOrderNulTerminated) {
    CMessageRing ring(100);
    EXPECT_EQ(ring.Pending(), 0);
    char buf[CMessageRing::kTakeBufferSize];
    EXPECT_EQ(ring.Take(buf, sizeof buf), -1);

    // Embedded NULs and an empty message survive; the copy gets a NUL although the slot has none.
    const std::string withNul("\x01" "4a\0b\x03", 6);
    EXPECT_EQ(ring.Put(withNul), CMessageRing::PutResult::Stored);
    EXPECT_EQ(ring.Put("", 0), CMessageRing::PutResult::Stored);
    EXPECT_EQ(ring.Put(Quote(1)), CMessageRing::PutResult::Stored);
    EXPECT_EQ(ring.Pending(), 3);
    EXPECT_EQ(ring.PendingRelaxed(), 3);

    std::memset(buf, 'x', sizeof buf);
    ASSERT_EQ(ring.Take(buf, sizeof buf), 6);
    EXPECT_EQ(std::string(buf, 6), withNul);
    EXPECT_EQ(buf[6], '\0');
    ASSERT_EQ(ring.Take(buf, sizeof buf), 0);
    EXPECT_EQ(buf[0], '\0');
    ASSERT_EQ(ring.Take(buf, sizeof buf), static_cast<int>(Quote(1).size()));
    EXPECT_STREQ(buf, Quote(1).c_str());
    EXPECT_EQ(ring.Pending(), 0);
}

TEST(MessageRing, WrapsAroundAndResetForgetsEverything) {
    CMessageRing ring(50);
    int next = 0;
    // Several laps with a few messages outstanding each time.
    for (int lap = 0; lap < 7; ++lap) {
        for (int i = 0; i < 30; ++i) ring.Put(Quote(next + i));
        const auto got = TakeAll(ring);
        ASSERT_EQ(got.size(), 30u);
        for (int i = 0; i < 30; ++i) EXPECT_EQ(got[static_cast<size_t>(i)], Quote(next + i));
        next += 30;
    }
    for (int i = 0; i < 10; ++i) ring.Put(i % 2 ? Quote(i) : Order(i));
    ring.Reset();
    EXPECT_EQ(ring.Pending(), 0);
    EXPECT_EQ(ring.PendingRelaxed(), 0);
    ring.Put(Quote(999));
    EXPECT_EQ(TakeAll(ring), std::vector<std::string>{Quote(999)});
}

TEST(MessageRing, CapacityIsBoundedAndNamedPerWindow) {
    EXPECT_EQ(CMessageRing(10).Capacity(), CMessageRing::kMinCapacity);
    EXPECT_EQ(CMessageRing(99999).Capacity(), CMessageRing::kMaxCapacity);
    EXPECT_EQ(CMessageRing().Capacity(), 1000);
    EXPECT_EQ(CMessageRing::kCapacityVWAP, 50);
    EXPECT_EQ(CMessageRing::kCapacityStockBox, 3000);
}

TEST(MessageRing, FullRingDropsOldestMarketDataAndKeepsN1Waiting) {
    CMessageRing ring(100);
    for (int i = 0; i < 99; ++i) EXPECT_EQ(ring.Put(Quote(i)), CMessageRing::PutResult::Stored);
    // The hundredth put finds the ring full: the first is lost, 99 wait.
    EXPECT_EQ(ring.Put(Quote(99)), CMessageRing::PutResult::StoredDropped);
    EXPECT_EQ(ring.Pending(), 99);
    EXPECT_EQ(ring.Put(Quote(100)), CMessageRing::PutResult::StoredDropped);
    const auto got = TakeAll(ring);
    ASSERT_EQ(got.size(), 99u);
    EXPECT_EQ(got.front(), Quote(2));
    EXPECT_EQ(got.back(), Quote(100));
    EXPECT_EQ(ring.GetStats().droppedMarketData, 2u);

    CMessageRing big(CMessageRing::kCapacityStockBox);
    for (int i = 0; i < 3000; ++i) big.Put(Quote(i));
    EXPECT_EQ(big.Pending(), 2999);
}

TEST(MessageRing, FullRingNeverDropsProtectedMessagesAndKeepsTheOrder) {
    CMessageRing ring(50);
    std::vector<std::string> expected;
    // 49 slots: orders at 0, 10, 20 among trades; then 100 more trades and orders interleaved.
    for (int i = 0; i < 49; ++i) ring.Put(i % 10 == 0 ? Order(i) : Trade(i));
    for (int i = 49; i < 149; ++i) ring.Put(i % 10 == 0 ? Order(i) : Trade(i));
    const CMessageRing::Stats st = ring.GetStats();
    EXPECT_GT(st.overflowed, 0u);
    EXPECT_GT(st.droppedMarketData, 0u);

    const auto got = TakeAll(ring);
    // Every order is there, in order, and the whole sequence is in put order.
    std::vector<int> orders;
    int last = -1;
    for (const std::string& m : got) {
        const int n = std::stoi(m.substr(m[1] == 'o' ? 5 : 9));
        EXPECT_GT(n, last) << m;
        last = n;
        if (m[1] == 'o') orders.push_back(n);
    }
    std::vector<int> allOrders;
    for (int i = 0; i < 149; i += 10) allOrders.push_back(i);
    EXPECT_EQ(orders, allOrders);
    // Only trades were lost, and as few as the slots force: 49 remain in the slots.
    EXPECT_EQ(got.size(), 49u + st.overflowed);
    EXPECT_EQ(st.droppedMarketData + got.size(), 149u);
}

TEST(MessageRing, OverflowSurvivesALongStallOfProtectedMessages) {
    CMessageRing ring(50);
    for (int i = 0; i < 500; ++i) ring.Put(Order(i));
    EXPECT_EQ(ring.Pending(), 500);
    EXPECT_EQ(ring.OverflowCount(), 451);
    // New messages keep coming while the consumer catches up.
    std::string m;
    for (int i = 0; i < 500; ++i) {
        ASSERT_TRUE(ring.Take(m));
        EXPECT_EQ(m, Order(i));
        if (i < 100) ring.Put(Order(500 + i));
    }
    for (int i = 500; i < 600; ++i) {
        ASSERT_TRUE(ring.Take(m));
        EXPECT_EQ(m, Order(i));
    }
    EXPECT_FALSE(ring.Take(m));
    ring.Put(Order(1));
    ring.Reset();
    EXPECT_EQ(ring.OverflowCount(), 0);
}

TEST(MessageRing, AnAnswerToARequestOutlivesAFloodWhateverClassItsPutNames) {
    struct Case {
        std::string message;
        bool kept;
    };
    const Case cases[] = {
        {"\x01" "6USMSFT,Q,1,2,3,4,5\x04\x03", true},   // the complete Level I record
        {"\x01" "6USMSFT,*\x03", true},                  // a refused Level I request
        {"\x01" "JBUSMSFT,@\x03", true},                 // end of a Level II snapshot
        {"\x01" "OAUSIBM,IBMAX,1,2\x03", true},          // an option chain row
        {"\x01" "8\x06" "FRABC,0,1.5,100\x03", true},    // a European book's snapshot row
        {"\x01" "IUSMSFT,@\x03", true},                  // end of a prints history
        {"\x01" "WESZ6,$\x03", true},                    // a futures history refused
        {"\x01" "hUSMSFT:a,b\x03", true},                // an Axe table or VWAP result
        {"\x01" "IUSMSFT,Q,abc,10.0,100\x03", false},    // a history's row: the flood itself
        {"\x01" "8\x05" "FRABC,0,1.5,100\x03", false},   // a European book's update
        {"\x01" "6USMSFT,Q,1,2\x03", false},             // a Level I update
    };
    for (const Case& c : cases) {
        CMessageRing ring(50);
        ring.Put(c.message.data(), static_cast<int>(c.message.size()), MessageClass::MarketData);
        for (int i = 0; i < 200; ++i) {
            const std::string m = i % 2 ? Quote(i) : Trade(i);
            ring.Put(m.data(), static_cast<int>(m.size()), MessageClass::MarketData);
        }
        const auto got = TakeAll(ring);
        EXPECT_EQ(std::count(got.begin(), got.end(), c.message), c.kept ? 1 : 0) << c.message;
        if (c.kept) EXPECT_EQ(got.front(), c.message);
    }
}

TEST(MessageRing, TheOverflowListStopsAtItsLimitKeepsItsDeepestAndCountsWhatItRefused) {
    CMessageRing ring(50);
    const int held = 49 + CMessageRing::kOverflowLimit;
    for (int i = 0; i < held; ++i) ASSERT_NE(ring.Put(Order(i)), CMessageRing::PutResult::RefusedBehind) << i;
    EXPECT_EQ(ring.OverflowCount(), CMessageRing::kOverflowLimit);
    // The reader is behind for good: nothing more is held, protected or not.
    EXPECT_EQ(ring.Put(Order(held)), CMessageRing::PutResult::RefusedBehind);
    EXPECT_EQ(ring.Put(Trade(held)), CMessageRing::PutResult::Dropped);
    EXPECT_EQ(ring.Pending(), held);
    CMessageRing::Stats st = ring.GetStats();
    EXPECT_EQ(st.refusedBehind, 1u);
    EXPECT_EQ(st.overflowPeak, static_cast<size_t>(CMessageRing::kOverflowLimit));
    EXPECT_EQ(st.put, st.taken + st.droppedMarketData + static_cast<uint64_t>(ring.Pending()));
    // Once the reader takes one, the next protected message is held again, in order.
    std::string m;
    ASSERT_TRUE(ring.Take(m));
    EXPECT_EQ(m, Order(0));
    EXPECT_EQ(ring.Put(Order(held + 1)), CMessageRing::PutResult::StoredOverflowed);
    const auto got = TakeAll(ring);
    ASSERT_EQ(got.size(), static_cast<size_t>(held));
    EXPECT_EQ(got.back(), Order(held + 1));
    EXPECT_EQ(ring.GetStats().overflowPeak, static_cast<size_t>(CMessageRing::kOverflowLimit));
}

TEST(MessageRing, ClassifiesByTypeByte) {
    struct Case {
        std::string msg;
        MessageClass cls;
    };
    const Case cases[] = {
        {"\x01" "2USA,1\x03", MessageClass::MarketData},  {"\x01" "6USA\x03", MessageClass::MarketData},
        {"\x01" "BUSA\x03", MessageClass::MarketData},    {"\x01" "hUSA:x\x03", MessageClass::MarketData},
        {"\x01" "a,\x04\x03", MessageClass::Protected},   {"\x01" "oA,1\x03", MessageClass::Protected},
        {"\x01" "!U\x03", MessageClass::Protected},       {"\x01\x04" "A,x\x03", MessageClass::Protected},
        {"\x01\x08\x03", MessageClass::Protected},        {"\x01" "k\x03", MessageClass::Protected},
        {"\x01" "w1\x03", MessageClass::Protected},       {"\x01" "x1\x03", MessageClass::Protected},
        {"\x01" "r1\x03", MessageClass::Protected},       {"\x01" "M\x03", MessageClass::Protected},
        {"no frame", MessageClass::Protected},            {"", MessageClass::Protected},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassifyMessage(c.msg.data(), static_cast<int>(c.msg.size())), c.cls) << c.msg;
    // A caller that knows better says so.
    CMessageRing ring(50);
    for (int i = 0; i < 60; ++i) ring.Put(Quote(i).data(), static_cast<int>(Quote(i).size()), MessageClass::Protected);
    EXPECT_EQ(ring.Pending(), 60);
}

TEST(MessageRing, MessageAtTheSlotSizeFitsLongerIsRefused) {
    CMessageRing ring(50);
    const std::string full(CMessageRing::kSlotBytes, 'q');
    const std::string over(CMessageRing::kSlotBytes + 1, 'q');
    EXPECT_EQ(ring.Put(full), CMessageRing::PutResult::Stored);
    EXPECT_EQ(ring.Put(over), CMessageRing::PutResult::Refused);
    EXPECT_EQ(ring.Put("x", -1), CMessageRing::PutResult::Refused);
    EXPECT_EQ(ring.Pending(), 1);
    EXPECT_EQ(ring.GetStats().refusedOversized, 2u);
    char buf[CMessageRing::kTakeBufferSize];
    ASSERT_EQ(ring.Take(buf, sizeof buf), CMessageRing::kSlotBytes);
    EXPECT_EQ(std::string(buf), full);
    // A small buffer gets the message cut to fit, never overrun.
    ring.Put(Quote(12345));
    char small[6];
    ASSERT_EQ(ring.Take(small, sizeof small), 5);
    EXPECT_EQ(std::string(small), Quote(12345).substr(0, 5));
    EXPECT_EQ(ring.Pending(), 0);
}

// The drop rule, kept as simply as it can be said: N - 1 wait; a put into a full ring drops the
// oldest quote, the new one included; without one it evicts the oldest, which market data
// leaves and anything else leaves for the overflow list.
struct ReferenceRing {
    explicit ReferenceRing(int n) : capacity(n) {}
    static bool IsQuote(const std::string& m, MessageClass cls) {
        return cls == MessageClass::MarketData && m.size() >= 2 && IsQuoteType(static_cast<unsigned char>(m[1]));
    }
    CMessageRing::PutResult Put(const std::string& m, MessageClass cls) {
        if (m.size() > CMessageRing::kSlotBytes) return CMessageRing::PutResult::Refused;
        auto result = CMessageRing::PutResult::Stored;
        if (static_cast<int>(slots.size()) == capacity - 1) {
            auto quote = slots.begin();
            while (quote != slots.end() && !IsQuote(quote->first, quote->second)) ++quote;
            if (quote != slots.end()) {
                slots.erase(quote);
                result = CMessageRing::PutResult::StoredDropped;
            } else if (IsQuote(m, cls)) {
                return CMessageRing::PutResult::Dropped;
            } else {
                auto oldest = slots.front();
                slots.pop_front();
                result = CMessageRing::PutResult::StoredDropped;
                if (oldest.second != MessageClass::MarketData) {
                    overflow.push_back(oldest.first);
                    result = CMessageRing::PutResult::StoredOverflowed;
                }
            }
        }
        slots.emplace_back(m, cls);
        return result;
    }
    bool Take(std::string& out) {
        if (!overflow.empty()) {
            out = overflow.front();
            overflow.pop_front();
            return true;
        }
        if (slots.empty()) return false;
        out = slots.front().first;
        slots.pop_front();
        return true;
    }
    int capacity;
    std::deque<std::pair<std::string, MessageClass>> slots;
    std::deque<std::string> overflow;
};

TEST(MessageRing, KeepsAndDropsWhatTheFixedSlotRingDid) {
    // Sizes from empty to a whole slot, so messages end exactly at and just past a chunk's end.
    std::mt19937 rng(25);
    for (int capacity : {50, 137, CMessageRing::kCapacityStockBox}) {
        CMessageRing ring(capacity);
        ReferenceRing ref(capacity);
        int serial = 0;
        for (int step = 0; step < 40000; ++step) {
            const unsigned r = rng() % 100;
            if (r < 62) {
                const MessageClass cls = rng() % 7 == 0 ? MessageClass::Protected : MessageClass::MarketData;
                const size_t size = rng() % 3 == 0 ? rng() % (CMessageRing::kSlotBytes + 2) : 8 + rng() % 60;
                // Quotes, trades and book rows by their type byte (a protected quote stays); a
                // stretch without quotes lets the ring run out of them.
                static constexpr char kTypes[] = "3462B";
                const unsigned type = (step / 10000) % 2 == 0 ? rng() % 5 : 3 + rng() % 2;
                std::string m = std::string("\x01") + kTypes[type] + std::to_string(serial++);
                m.resize(size, static_cast<char>('a' + serial % 26));
                ASSERT_EQ(ring.Put(m.data(), static_cast<int>(m.size()), cls), ref.Put(m, cls)) << step;
            } else {
                std::string a, b;
                const bool got = ring.Take(a);
                ASSERT_EQ(got, ref.Take(b)) << step;
                if (got) {
                    ASSERT_EQ(a, b) << step;
                }
            }
            if (step % 997 == 0) {
                ASSERT_EQ(ring.Pending(), static_cast<int>(ref.slots.size() + ref.overflow.size()));
                ASSERT_EQ(ring.OverflowCount(), static_cast<int>(ref.overflow.size()));
            }
        }
        std::string a, b;
        while (ref.Take(b)) {
            ASSERT_TRUE(ring.Take(a));
            ASSERT_EQ(a, b);
        }
        EXPECT_FALSE(ring.Take(a));
        const CMessageRing::Stats st = ring.GetStats();
        EXPECT_EQ(st.put, st.taken + st.droppedMarketData);
        EXPECT_EQ(st.droppedMarketData, st.droppedQuotes + st.droppedOtherMarketData);
        EXPECT_GT(st.droppedQuotes, 0u);
        EXPECT_GT(st.droppedOtherMarketData, 0u);
    }
}

// What a full ring gives up, by the pattern of its puts: Q a quote, T a trade, B a book row,
// O an order. Each message carries its place in the puts; what is not dropped comes out in
// that order, and the frame tally counts the losses by the same kinds.
TEST(MessageRing, FullRingDropsQuotesFirstThenOldestMarketDataNeverProtected) {
    struct Case {
        const char* name;
        std::string puts;
        std::vector<int> dropped;
        uint64_t overflowed;
    };
    auto n = [](char c, int k) { return std::string(static_cast<size_t>(k), c); };
    auto range = [](int from, int to) {
        std::vector<int> v;
        for (int i = from; i <= to; ++i) v.push_back(i);
        return v;
    };
    const Case cases[] = {
        {"all quotes: the oldest", n('Q', 49) + "T", {0}, 0},
        {"the one quote among trades, then the oldest trade", n('T', 48) + "QTT", {48, 0}, 0},
        {"a quote into a ring of trades drops itself", n('T', 49) + "Q", {49}, 0},
        {"trades only: the oldest", n('T', 49) + "TT", {0, 1}, 0},
        {"quotes behind books go before the books", n('B', 10) + n('Q', 39) + n('O', 12), range(10, 21), 0},
        {"interleaved: every quote, then the oldest trade", n('T', 1) + [] {
             std::string s;
             for (int i = 0; i < 24; ++i) s += "QT";
             return s;
         }() + n('T', 25), [&] {
             std::vector<int> v;
             for (int i = 1; i < 49; i += 2) v.push_back(i);
             v.push_back(0);
             return v;
         }(), 0},
        {"orders move to the overflow list, never dropped", n('O', 49) + "QTO", {49}, 2},
    };
    g_FrameTallyOn.store(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FrameTally before = ReadFrameTally();
        CMessageRing ring(50);
        for (size_t i = 0; i < c.puts.size(); ++i) {
            const char type = c.puts[i] == 'Q' ? '3' : c.puts[i] == 'T' ? '2' : c.puts[i] == 'B' ? 'B' : 'o';
            ring.Put("\x01" + std::string(1, type) + std::to_string(i) + "\x03");
        }
        std::vector<int> kept;
        for (const std::string& m : TakeAll(ring)) kept.push_back(std::stoi(m.substr(2)));
        std::vector<int> expected;
        for (int i = 0; i < static_cast<int>(c.puts.size()); ++i)
            if (std::find(c.dropped.begin(), c.dropped.end(), i) == c.dropped.end()) expected.push_back(i);
        EXPECT_EQ(kept, expected);

        uint64_t quotes = 0;
        for (int i : c.dropped) quotes += c.puts[static_cast<size_t>(i)] == 'Q';
        const CMessageRing::Stats st = ring.GetStats();
        EXPECT_EQ(st.droppedQuotes, quotes);
        EXPECT_EQ(st.droppedOtherMarketData, c.dropped.size() - quotes);
        EXPECT_EQ(st.droppedMarketData, c.dropped.size());
        EXPECT_EQ(st.overflowed, c.overflowed);
        const FrameTally after = ReadFrameTally();
        const auto lost = [&](FrameKind k) {
            const auto s = static_cast<size_t>(FrameStage::WindowLost);
            return after[s][static_cast<size_t>(k)] - before[s][static_cast<size_t>(k)];
        };
        EXPECT_EQ(lost(FrameKind::Quote), quotes);
        EXPECT_EQ(lost(FrameKind::Trade) + lost(FrameKind::Book), c.dropped.size() - quotes);
        EXPECT_EQ(lost(FrameKind::Order), 0u);
    }
    g_FrameTallyOn.store(false);

    // What the put says: the quote that dropped itself was not stored.
    CMessageRing ring(50);
    for (int i = 0; i < 49; ++i) ring.Put("\x01" "2T" + std::to_string(i));
    EXPECT_EQ(ring.Put(Quote(1)), CMessageRing::PutResult::Dropped);
    EXPECT_EQ(ring.Put("\x01" "2T"), CMessageRing::PutResult::StoredDropped);
    EXPECT_EQ(ring.Put(Quote(2)), CMessageRing::PutResult::Dropped);
    EXPECT_EQ(ring.Pending(), 49);
}

// A reader that keeps up with quotes and other messages in turn: the order of puts holds at
// every drain, and a drained ring holds what its last burst used, one chunk once the bursts
// are of one message, however the two kinds alternated before.
TEST(MessageRing, AlternatingKindsKeepTheirOrderAndADrainedRingHoldsOneChunk) {
    CMessageRing ring(CMessageRing::kMinCapacity);
    for (int round = 0; round < 200; ++round) {
        std::vector<std::string> put;
        for (int i = 0; i <= round % 5; ++i) put.push_back((round + i) % 3 ? Quote(round * 10 + i) : Order(round * 10 + i));
        for (const auto& m : put) ring.Put(m);
        ASSERT_EQ(TakeAll(ring), put) << "round " << round;
        EXPECT_LE(ring.MemoryBytes(), 2u * CMessageRing::kChunkBytes) << round;
    }
    for (const std::string& m : {Order(1), Quote(2), Order(3)}) {
        ring.Put(m);
        EXPECT_EQ(TakeAll(ring), std::vector<std::string>{m});
    }
    EXPECT_EQ(ring.MemoryBytes(), static_cast<size_t>(CMessageRing::kChunkBytes));
    ring.Trim();
    EXPECT_EQ(ring.MemoryBytes(), 0u);
    ring.Put(Order(1));
    ring.Put(Quote(2));
    EXPECT_EQ(TakeAll(ring), (std::vector<std::string>{Order(1), Quote(2)}));
    EXPECT_EQ(ring.GetStats().bytesHeld, ring.MemoryBytes());
}

TEST(MessageRing, HoldsNothingUntilUsedGrowsByChunksAndGivesMemoryBack) {
    CMessageRing ring(CMessageRing::kCapacityStockBox);
    EXPECT_EQ(ring.MemoryBytes(), 0u);
    ring.Put(Quote(1));
    EXPECT_EQ(ring.MemoryBytes(), static_cast<size_t>(CMessageRing::kChunkBytes));

    // A full ring of quotes holds their bytes (and eight of header each), not 3,000 whole slots.
    for (int i = 0; i < 5000; ++i) ring.Put(Quote(i));
    EXPECT_EQ(ring.Pending(), 2999);
    const size_t full = ring.MemoryBytes();
    EXPECT_GT(full, 2999 * Quote(0).size());
    EXPECT_LT(full, 2 * 2999 * (Quote(0).size() + 8) + CMessageRing::kChunkBytes);

    // Drained, it keeps what that burst used: the same burst again allocates nothing.
    TakeAll(ring);
    EXPECT_EQ(ring.MemoryBytes(), full);
    const uint64_t allocations = ring.GetStats().chunkAllocations;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 5000; ++i) ring.Put(Quote(i));
        TakeAll(ring);
    }
    EXPECT_EQ(ring.GetStats().chunkAllocations, allocations);
    EXPECT_EQ(ring.MemoryBytes(), full);

    // A reader that keeps up writes over one chunk; at its next drain the spares go.
    for (int i = 0; i < 10000; ++i) {
        ring.Put(Quote(i));
        TakeAll(ring);
    }
    ring.Put(Quote(1));
    TakeAll(ring);
    EXPECT_EQ(ring.MemoryBytes(), static_cast<size_t>(CMessageRing::kChunkBytes));
    ring.Trim();
    EXPECT_EQ(ring.MemoryBytes(), 0u);
    // Trim keeps what is unread; Reset forgets it and keeps one chunk.
    for (int i = 0; i < 1000; ++i) ring.Put(Order(i));
    ring.Trim();
    EXPECT_EQ(ring.Pending(), 1000);
    EXPECT_GT(ring.MemoryBytes(), 0u);
    ring.Reset();
    EXPECT_EQ(ring.MemoryBytes(), static_cast<size_t>(CMessageRing::kChunkBytes));
    ring.Put(Quote(7));
    EXPECT_EQ(TakeAll(ring), std::vector<std::string>{Quote(7)});
    const CMessageRing::Stats st = ring.GetStats();
    EXPECT_EQ(st.bytesHeld, ring.MemoryBytes());
    EXPECT_GE(st.bytesPeak, full);
}

// ---- draining on the user-interface thread ----

class DrainWnd : public pf::Wnd {
public:
    std::shared_ptr<CMessageRing> ring = std::make_shared<CMessageRing>(100);
    std::vector<std::string> got;
    int posts = 0;

protected:
    pf::LRESULT OnServerData(pf::WPARAM w, pf::LPARAM l) {
        EXPECT_EQ(w, 0u);
        EXPECT_EQ(l, 0);
        ++posts;
        ring->DrainOnUiThread([this](const char* m, int n) { got.emplace_back(m, static_cast<size_t>(n)); });
        return 0;
    }
    PF_DECLARE_MESSAGE_MAP()
};

PF_BEGIN_MESSAGE_MAP(DrainWnd, pf::Wnd)
    ON_MESSAGE(WM_SERVER_DATA, OnServerData)
PF_END_MESSAGE_MAP()

TEST(MessageRingDrain, PutPostsServerDataAndTheWindowDrainsOnIt) {
    pf::MessageLoop loop;
    DrainWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, "drain", pf::WS_OVERLAPPED, pf::RECT{0, 0, 10, 10}, nullptr, 0));
    // From another thread, as the dispatcher would.
    std::thread producer([&] {
        for (int i = 0; i < 20; ++i) wnd.ring->PutAndPost(wnd.GetSafeHwnd(), Quote(i).data(), static_cast<int>(Quote(i).size()));
    });
    producer.join();
    EXPECT_TRUE(wnd.got.empty());   // nothing happens until the loop runs
    loop.PumpPending();
    ASSERT_EQ(wnd.got.size(), 20u);
    EXPECT_EQ(wnd.got[19], Quote(19));
    EXPECT_EQ(wnd.posts, 1);   // one post for the burst
    // After the drain the next put posts again.
    wnd.ring->PutAndPost(wnd.GetSafeHwnd(), Order(1).data(), static_cast<int>(Order(1).size()));
    loop.PumpPending();
    EXPECT_EQ(wnd.posts, 2);
    EXPECT_EQ(wnd.got.back(), Order(1));
    // A destroyed window's post is dropped; the message stays in the ring.
    const pf::HWND h = wnd.GetSafeHwnd();
    wnd.DestroyWindow();
    wnd.ring->PutAndPost(h, Quote(7).data(), static_cast<int>(Quote(7).size()));
    loop.PumpPending();
    EXPECT_EQ(wnd.ring->Pending(), 1);
}

// ---- draining on a worker thread ----

class RingWorkerTest : public ::testing::Test {
protected:
    void SetUp() override { g_StopEvent.Reset(); }
    void TearDown() override { g_StopEvent.Reset(); }
};

TEST_F(RingWorkerTest, DrainsAProducerInOrderAndStopsOnTheStopEvent) {
    auto ring = std::make_shared<CMessageRing>(CMessageRing::kCapacityStockBox);
    auto seen = std::make_shared<std::vector<std::string>>();
    auto mu = std::make_shared<std::mutex>();
    CRingWorker worker(ring, [seen, mu](const char* m, int n) {
        std::lock_guard<std::mutex> g(*mu);
        seen->emplace_back(m, static_cast<size_t>(n));
    }, "test ring");
    ASSERT_TRUE(worker.Start());

    constexpr int kCount = 5000;
    std::thread producer([&] {
        for (int i = 0; i < kCount; ++i) {
            // Orders are protected: none may be lost even if the worker falls behind.
            ring->Put(Order(i));
            if (i % 500 == 0) std::this_thread::yield();
        }
    });
    producer.join();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (worker.Handled() < kCount && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    {
        std::lock_guard<std::mutex> g(*mu);
        ASSERT_EQ(seen->size(), static_cast<size_t>(kCount));
        for (int i = 0; i < kCount; ++i) ASSERT_EQ((*seen)[static_cast<size_t>(i)], Order(i));
    }
    EXPECT_FALSE(worker.IsStopped());

    g_StopEvent.Set();
    const auto stopBy = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!worker.HasEnded() && std::chrono::steady_clock::now() < stopBy)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(worker.HasEnded());
    EXPECT_TRUE(worker.IsStopped());
    EXPECT_TRUE(worker.Stop());
}

TEST_F(RingWorkerTest, ASleepingWorkerWakesOnEachPutAndOnStop) {
    // The worker has no clock to wake it: every round below finds it asleep (or about to be)
    // and only the put can get the message handled.
    auto ring = std::make_shared<CMessageRing>(50);
    struct Seen {
        std::mutex mu;
        std::condition_variable cv;
        int count = 0;
    };
    auto seen = std::make_shared<Seen>();
    CRingWorker worker(ring, [seen](const char*, int) {
        std::lock_guard<std::mutex> g(seen->mu);
        ++seen->count;
        seen->cv.notify_all();
    });
    ASSERT_TRUE(worker.Start());
    for (int i = 1; i <= 300; ++i) {
        ring->Put(Quote(i));
        std::unique_lock<std::mutex> lk(seen->mu);
        ASSERT_TRUE(seen->cv.wait_for(lk, std::chrono::seconds(5), [&] { return seen->count == i; })) << i;
    }
    EXPECT_FALSE(worker.HasEnded());
    EXPECT_TRUE(worker.Stop(5000));
    EXPECT_TRUE(worker.IsStopped());
}

TEST(MessageRingWait, ReturnsAtOnceForAPendingMessageOrAStopAndWakesOnInterrupt) {
    CMessageRing ring(50);
    ring.Put(Quote(1));
    ring.WaitForMessage(nullptr);   // pending: no sleep
    TakeAll(ring);
    std::atomic<bool> stop{true};
    ring.WaitForMessage([&] { return stop.load(); });
    stop.store(false);
    std::thread stopper([&] {
        stop.store(true);
        ring.Interrupt();
    });
    ring.WaitForMessage([&] { return stop.load(); });
    stopper.join();
    EXPECT_EQ(ring.Pending(), 0);
}

TEST_F(RingWorkerTest, StopFlagEndsTheWorkerWithoutTheStopEvent) {
    auto ring = std::make_shared<CMessageRing>(50);
    CRingWorker worker(ring, nullptr);
    ASSERT_TRUE(worker.Start());
    ring->Put(Quote(1));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (ring->PendingRelaxed() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(ring->Pending(), 0);
    EXPECT_TRUE(worker.Stop(5000));
    EXPECT_TRUE(worker.HasEnded());
    EXPECT_TRUE(worker.IsStopped());
}

TEST_F(RingWorkerTest, AWorkerThatDoesNotEndInTimeIsLeftRunningOnWhatItOwns) {
    auto ring = std::make_shared<CMessageRing>(50);
    auto release = std::make_shared<std::atomic<bool>>(false);
    auto entered = std::make_shared<std::atomic<bool>>(false);
    {
        CRingWorker worker(ring, [release, entered](const char*, int) {
            entered->store(true);
            while (!release->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        ASSERT_TRUE(worker.Start());
        ring->Put(Quote(1));
        while (!entered->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_FALSE(worker.Stop(50));   // detached, not killed
    }
    // The worker object is gone; the thread still runs on the ring it co-owns.
    ring->Put(Quote(2));
    release->store(true);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (ring.use_count() > 1 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(ring.use_count(), 1);
}

}  // namespace

// ---- wake-ups collected by a batch ----

// Rings with a worker each, counting what they handle, and a way to wait until every worker
// sleeps (what a batch's puts have to find to owe a wake-up).
struct WorkerSet {
    struct Seen {
        std::mutex mu;
        std::condition_variable cv;
        int count = 0;
    };
    std::shared_ptr<Seen> seen = std::make_shared<Seen>();
    std::vector<std::shared_ptr<CMessageRing>> rings;
    std::vector<std::unique_ptr<CRingWorker>> workers;

    explicit WorkerSet(int n) {
        for (int i = 0; i < n; ++i) {
            rings.push_back(std::make_shared<CMessageRing>(50));
            auto s = seen;
            workers.push_back(std::make_unique<CRingWorker>(rings.back(), [s](const char*, int) {
                std::lock_guard<std::mutex> g(s->mu);
                ++s->count;
                s->cv.notify_all();
            }));
            workers.back()->Start();
        }
    }
    bool AllAsleep() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (auto& r : rings) {
            while (!r->ReaderSleeps()) {
                if (std::chrono::steady_clock::now() > deadline) return false;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        return true;
    }
    bool WaitHandled(int n) {
        std::unique_lock<std::mutex> lk(seen->mu);
        return seen->cv.wait_for(lk, std::chrono::seconds(5), [&] { return seen->count >= n; });
    }
    int Handled() {
        std::lock_guard<std::mutex> g(seen->mu);
        return seen->count;
    }
};

TEST_F(RingWorkerTest, ABatchSendsItsWakeUpsWhenTheOutermostEndsAndLosesNone) {
    // More idle workers than the pool has threads.
    constexpr int kRings = 4 * CRingWakeBatch::kWakeOnCaller + 3;
    WorkerSet set(kRings);
    ASSERT_TRUE(set.AllAsleep());
    {
        const CRingWakeBatch outer;
        {
            const CRingWakeBatch inner;
            for (auto& r : set.rings) r->Put(Quote(1));
        }
        // Claimed, not sent: every message still waits, every worker still sleeps.
        for (auto& r : set.rings) {
            EXPECT_EQ(r->Pending(), 1);
            EXPECT_FALSE(r->ReaderSleeps());
        }
        EXPECT_EQ(set.Handled(), 0);
    }
    ASSERT_TRUE(set.WaitHandled(kRings));

    // Rounds of batches racing the workers' sleeps: every message is handled.
    int total = kRings;
    for (int round = 0; round < 200; ++round) {
        const CRingWakeBatch batch;
        for (size_t i = 0; i < set.rings.size(); i += 1 + static_cast<size_t>(round % 3)) {
            set.rings[i]->Put(Order(round));   // never dropped by a full ring
            ++total;
        }
    }
    ASSERT_TRUE(set.WaitHandled(total));
    for (auto& w : set.workers) EXPECT_TRUE(w->Stop(5000));
}

TEST_F(RingWorkerTest, AWakeUpStillQueuedWhenItsRingIsGoneIsHarmless) {
    constexpr int kRings = 3 * CRingWakeBatch::kWakeOnCaller;
    for (int round = 0; round < 20; ++round) {
        auto set = std::make_unique<WorkerSet>(kRings);
        ASSERT_TRUE(set->AllAsleep());
        const CRingWakeBatch batch;
        for (auto& r : set->rings) r->Put(Quote(round));
        // The workers end on their stop and the rings go while the batch still owes their wake-ups.
        for (auto& w : set->workers) EXPECT_TRUE(w->Stop(5000));
        set.reset();
    }
}
