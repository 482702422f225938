#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "net/InboundRing.h"
#include "net/ServerFrame.h"

namespace {

// Market data: trades ('2') carrying a number; protected: executions ('e') on the main server.
std::string Md(int n) { return "\x01" "2" + std::to_string(n) + "\x03"; }
std::string Exec(int n) { return "\x01" "e" + std::to_string(n) + "\x03"; }

RingPut Put(CInboundRing& r, const std::string& f, char tag = '1') { return r.Put(f.data(), static_cast<int>(f.size()), tag); }

std::vector<std::string> Drain(CInboundRing& r) {
    std::vector<std::string> out;
    CInboundMessage m;
    while (r.Take(m)) out.emplace_back(m.text, static_cast<size_t>(m.length));
    return out;
}

TEST(InboundRing, KeepsOrderAndTags) {
    CInboundRing r(4);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Put(r, Md(i), static_cast<char>('1' + i)), RingPut::Stored);
    EXPECT_EQ(r.Pending(), 3);
    CInboundMessage m;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(r.Take(m));
        EXPECT_EQ(std::string(m.text), Md(i));
        EXPECT_EQ(m.tag, '1' + i);
    }
    EXPECT_FALSE(r.Take(m));
    EXPECT_EQ(r.Pending(), 0);
}

TEST(InboundRing, UsesEverySlotAndWrapsAround) {
    CInboundRing r(3);
    for (int round = 0; round < 4; ++round) {
        for (int i = 0; i < 3; ++i) ASSERT_EQ(Put(r, Md(round * 10 + i)), RingPut::Stored);
        EXPECT_EQ(r.Pending(), 3);
        EXPECT_EQ(Drain(r), (std::vector<std::string>{Md(round * 10), Md(round * 10 + 1), Md(round * 10 + 2)}));
    }
    EXPECT_EQ(r.DroppedMarketData(), 0u);
}

TEST(InboundRing, FullOfMarketDataDropsTheOldestMarketData) {
    CInboundRing r(3);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Put(r, Md(i)), RingPut::Stored);
    EXPECT_EQ(r.DroppedMarketData(), 2u);
    EXPECT_EQ(Drain(r), (std::vector<std::string>{Md(2), Md(3), Md(4)}));
}

TEST(InboundRing, ProtectedFramesWaitInOrderAndComeOutFirst) {
    CInboundRing r(3);
    Put(r, Md(0));
    Put(r, Md(1));
    Put(r, Md(2));
    EXPECT_EQ(Put(r, Exec(1)), RingPut::Deferred);
    EXPECT_EQ(Put(r, Exec(2)), RingPut::Deferred);
    EXPECT_EQ(Put(r, "\x01L1\x03"), RingPut::Deferred);
    EXPECT_EQ(r.OverflowWaiting(), 3);
    EXPECT_EQ(r.Pending(), 6);
    // No protected frame is left in the ring, so the waiting ones go first, in order.
    EXPECT_EQ(Drain(r), (std::vector<std::string>{Exec(1), Exec(2), "\x01L1\x03", Md(0), Md(1), Md(2)}));
    EXPECT_EQ(r.DroppedMarketData(), 0u);
    EXPECT_EQ(r.DeferredFrames(), 3u);
}

TEST(InboundRing, ProtectedOrderHoldsAcrossRingAndOverflow) {
    CInboundRing r(3);
    Put(r, Exec(1));
    Put(r, Md(0));
    Put(r, Exec(2));
    EXPECT_EQ(Put(r, Exec(3)), RingPut::Deferred);
    // Market data pushes out the oldest frame only when that one is market data.
    EXPECT_EQ(Put(r, Md(1)), RingPut::Dropped);
    CInboundMessage m;
    ASSERT_TRUE(r.Take(m));  // Exec(1) leaves; a market-data frame is now the oldest
    EXPECT_EQ(std::string(m.text), Exec(1));
    // Once frames wait, later protected frames wait behind them even if the ring has room.
    EXPECT_EQ(Put(r, Exec(4)), RingPut::Deferred);
    EXPECT_EQ(Put(r, Md(2)), RingPut::Stored);
    EXPECT_EQ(Put(r, Md(3)), RingPut::Stored);  // full again: Md(0) gives way
    EXPECT_EQ(r.DroppedMarketData(), 2u);

    std::vector<std::string> protectedOrder;
    for (const auto& f : Drain(r))
        if (f[1] == 'e') protectedOrder.push_back(f);
    EXPECT_EQ(protectedOrder, (std::vector<std::string>{Exec(2), Exec(3), Exec(4)}));
}

TEST(InboundRing, CountsDropsByConnectionAndType) {
    CInboundRing r(2);
    Put(r, Md(0));                  // a trade on the main server
    Put(r, "\x01" "3Q\x03", '2');  // a quote on the option server
    Put(r, Md(1));                  // full: the trade gives way
    Put(r, Md(2));                  // full: the quote gives way
    EXPECT_EQ(r.DroppedOfType('1', '2'), 1u);
    EXPECT_EQ(r.DroppedOfType('2', '3'), 1u);
    EXPECT_EQ(r.DroppedOfType('1', '3'), 0u);
    // With protected frames in every slot, the arriving one is the one lost.
    CInboundRing p(1);
    Put(p, Exec(1));
    EXPECT_EQ(Put(p, "\x01" "3Q\x03"), RingPut::Dropped);
    EXPECT_EQ(p.DroppedOfType('1', '3'), 1u);
    EXPECT_EQ(p.DroppedOfType('1', 'e'), 0u);
    EXPECT_EQ(r.DroppedMarketData() + p.DroppedMarketData(), 3u);
}

TEST(InboundRing, RejectsEmptyAndOverlongFrames) {
    CInboundRing r(2);
    std::string big(kInboundSlotBytes + 1, 'x');
    EXPECT_EQ(r.Put(big.data(), static_cast<int>(big.size()), '1'), RingPut::Rejected);
    EXPECT_EQ(r.Put(big.data(), 0, '1'), RingPut::Rejected);
    EXPECT_EQ(r.RejectedFrames(), 2u);
    big.resize(kInboundSlotBytes);
    EXPECT_EQ(r.Put(big.data(), static_cast<int>(big.size()), '1'), RingPut::Stored);
    CInboundMessage m;
    ASSERT_TRUE(r.Take(m));
    EXPECT_EQ(m.length, kInboundSlotBytes);
    EXPECT_EQ(m.text[kInboundSlotBytes], '\0');
}

TEST(InboundRing, WhichKindsAreProtected) {
    for (int t : std::initializer_list<int>{0x11, 0xC6, 'L', 'a', 'o', 'm', 'e', 'c', 'b', 'f', 'g', 't', 'd', '{', 'r', 'w', 'x', '!', 'i', 'k', 'j'})
        EXPECT_TRUE(IsProtectedFrame('1', static_cast<unsigned char>(t))) << t;
    for (int t : std::initializer_list<int>{'2', '3', '4', '6', 'J', 'P', 'B', 'S', 'h', 'T', 'M', '&', ']'})
        EXPECT_FALSE(IsProtectedFrame('1', static_cast<unsigned char>(t))) << t;
    EXPECT_TRUE(IsProtectedFrame('0', '2'));   // server addresses
    EXPECT_FALSE(IsProtectedFrame('2', 'e'));  // option server: all market data
    EXPECT_FALSE(IsProtectedFrame('3', 'B'));
}

TEST(InboundRing, AnswersToTheProgramsRequestsWaitInAFullRingHistoryRowsAndBarsDoNot) {
    struct Case {
        char tag;
        std::string frame;
        bool kept;
    };
    const Case cases[] = {
        {'1', "\x01" "6USMSFT,Q,1,2,3,4,5\x04\x03", true},  // complete Level I record
        {'1', "\x01" "JBUSMSFT,MASH,10.01,300\x03", true},  // Level II snapshot row
        {'1', "\x01" "KAUSMSFT,@\x03", true},               // ISLD snapshot end
        {'1', "\x01" "GBUSMSFT,$\x03", true},               // ADAP refused
        {'1', "\x01" "8\x06" "FRABC,0,1.5,100\x03", true},   // European book snapshot row
        {'1', "\x01" "IUSMSFT,@\x03", true},                // end of the prints history
        {'1', "\x01" "hUSMSFT:a,b\x03", true},              // Axe table
        {'2', "\x01" "OAUSIBM,IBMAX,1,2\x03", true},        // option chain row
        {'2', "\x01" "HBUSIBMAX,@\x03", true},              // option Level II snapshot end
        {'2', "\x01" "J\x05" "ESZ6,1,2,3,4\x03", true},      // futures depth snapshot
        {'2', "\x01" "WESZ6,@\x03", true},                  // end of a futures history
        {'3', "\x01" "TUSMSFT\x04@\x04\x03", true},          // end of a chart history
        {'3', "\x01" "hUSMSFT,x,10.5\x03", true},           // VWAP result
        {'3', "\x01" "TUSMSFT\x04\x41\x42\x43\x44\x04\x45\x46\x04\x10\x04\x11\x04\x12\x04\x13\x04\x14\x03", false},  // a bar
        {'1', "\x01" "IUSMSFT,Q,abc,10.0,100\x03", false},  // a history's row
        {'1', "\x01" "3USMSFT,Q,1,2,3,4\x03", false},
        {'2', "\x01" "8\x01" "ESZ6,\x05,1,2\x03", false},   // futures depth update
    };
    for (const Case& c : cases) {
        CInboundRing r(3);
        for (int i = 0; i < 3; ++i) Put(r, Md(i));
        Put(r, c.frame, c.tag);
        for (int i = 3; i < 6; ++i) Put(r, Md(i));
        const auto got = Drain(r);
        EXPECT_EQ(std::count(got.begin(), got.end(), c.frame), c.kept ? 1 : 0) << c.tag << " " << c.frame;
        EXPECT_EQ(IsProtectedInboundFrame(c.tag, c.frame.data(), static_cast<int>(c.frame.size())), c.kept) << c.frame;
    }
}

TEST(InboundRing, TheOverflowListStopsAtItsLimitKeepsItsDeepestAndFaultsTheConnection) {
    CInboundRing r(2, 3);
    EXPECT_EQ(r.OverflowLimit(), 3);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(Put(r, Exec(i)), RingPut::Stored);
    for (int i = 2; i < 5; ++i) EXPECT_EQ(Put(r, Exec(i)), RingPut::Deferred);
    EXPECT_FALSE(r.TakeOverflowFault('1'));
    // The reader is behind for good: the next protected frame is refused and its connection
    // marked faulted, once.
    EXPECT_EQ(Put(r, Exec(5)), RingPut::RefusedBehind);
    EXPECT_EQ(Put(r, Md(0)), RingPut::Dropped);
    EXPECT_TRUE(r.TakeOverflowFault('1'));
    EXPECT_FALSE(r.TakeOverflowFault('1'));
    EXPECT_FALSE(r.TakeOverflowFault('2'));
    const CInboundRingCounts c = r.Counts();
    EXPECT_EQ(c.refusedBehind, 1u);
    EXPECT_EQ(c.overflowPeak, 3);
    EXPECT_EQ(c.received, c.taken + c.droppedMarketData + c.rejected + c.refusedBehind + static_cast<uint64_t>(c.pending));
    EXPECT_EQ(Drain(r), (std::vector<std::string>{Exec(0), Exec(1), Exec(2), Exec(3), Exec(4)}));
    EXPECT_EQ(Put(r, Exec(6)), RingPut::Stored);
    EXPECT_EQ(r.OverflowPeak(), 3);
}

TEST(InboundRing, GlobalRingAcrossThreads) {
    constexpr int kFrames = 20000;
    std::thread producer([] {
        for (int i = 0; i < kFrames; ++i) {
            const std::string f = (i % 10 == 0) ? Exec(i) : Md(i);
            PutInboundFrame(f.data(), static_cast<int>(f.size()), '1');
        }
    });
    int lastExec = -1, execs = 0;
    CInboundMessage m;
    while (execs < kFrames / 10) {
        if (!TakeInboundFrame(m)) {
            std::this_thread::yield();
            continue;
        }
        if (m.text[1] == 'e') {
            const int n = std::stoi(std::string(m.text + 2, static_cast<size_t>(m.length - 3)));
            EXPECT_GT(n, lastExec);
            lastExec = n;
            ++execs;
        }
    }
    producer.join();
    while (TakeInboundFrame(m)) {
    }
    EXPECT_EQ(g_InboundRing.Capacity(), CInboundRing::kDefaultSlots);
}

}  // namespace
