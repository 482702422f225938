/*
 * Exercises the bounded queue of framed requests that wait to be sent, and the functions that
 * choose a queue by target. Requests go in at the back or the front, Peek copies out the head and
 * Pop removes it, so a reader calls the two in turn. Most tests use a queue of their own; the last
 * one works on the three global queues and empties them again.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "net/SendQueue.h"

namespace {

CServerRequest Req(int n, int target = kTargetMain) {
    // The literal is split after \x01 because a hex escape takes in every hex digit that follows,
    // and 'A' is one. The dereference relies on Make accepting the frame, which holds for texts
    // this short.
    return *CServerRequest::Make("\x01" "A,1,1,S" + std::to_string(n) + "\x03", target);
}
std::string Text(const CSendSlot& s) { return std::string(s.text, static_cast<size_t>(s.length)); }

TEST(SendQueue, HoldsFiveThousandInOrderAndDropsPastThem) {
    auto q = std::make_unique<CSendQueue>();
    for (int i = 0; i < CSendQueue::kCapacity; ++i) ASSERT_EQ(q->Push(Req(i), kTargetMain), 1);
    // The 5,001st request is refused and counted as dropped; the loop below shows that the 5,000
    // already waiting are untouched.
    EXPECT_EQ(q->Push(Req(5000), kTargetMain), 0);
    EXPECT_EQ(q->Count(), 5000);
    EXPECT_EQ(q->DroppedCount(), 1u);
    CSendSlot s;
    for (int i = 0; i < CSendQueue::kCapacity; ++i) {
        ASSERT_EQ(q->Peek(s), 1);
        ASSERT_EQ(Text(s), std::string(Req(i).Frame()));
        EXPECT_EQ(s.target, kTargetMain);
        ASSERT_EQ(q->Pop(), 1);
    }
    EXPECT_EQ(q->Pop(), 0);
    EXPECT_EQ(q->Peek(s), 0);
}

TEST(SendQueue, PeekLeavesTheRequestAndPopRemovesIt) {
    auto q = std::make_unique<CSendQueue>();
    q->Push(Req(1), kTargetMain);
    q->Push(Req(2), kTargetMain);
    CSendSlot s;
    ASSERT_EQ(q->Peek(s), 1);
    ASSERT_EQ(q->Peek(s), 1);
    EXPECT_EQ(Text(s), std::string(Req(1).Frame()));
    q->Pop();
    ASSERT_EQ(q->Peek(s), 1);
    EXPECT_EQ(Text(s), std::string(Req(2).Frame()));
}

TEST(SendQueue, PushFrontGoesAheadAndOnAFullQueueReplacesTheOldest) {
    auto q = std::make_unique<CSendQueue>();
    CSendSlot s;
    EXPECT_EQ(q->PushFront(Req(7)), 1);  // empty queue: head steps back from 0 to 4,999
    ASSERT_EQ(q->Peek(s), 1);
    EXPECT_EQ(Text(s), std::string(Req(7).Frame()));
    q->Pop();

    // The Pop above moved the head from slot 4,999 back to 0 and left the queue empty, so these
    // pushes fill it exactly.
    for (int i = 0; i < CSendQueue::kCapacity; ++i) q->Push(Req(i), kTargetMain);
    EXPECT_EQ(q->PushFront(Req(-1)), 1);
    EXPECT_EQ(q->Count(), CSendQueue::kCapacity);
    ASSERT_EQ(q->Peek(s), 1);
    EXPECT_EQ(Text(s), std::string(Req(-1).Frame()));
    q->Pop();
    ASSERT_EQ(q->Peek(s), 1);
    EXPECT_EQ(Text(s), std::string(Req(1).Frame()));  // Req(0) was lost
}

// The session record that leads a new connection may already wait behind others (queued by
// the session while the sender saw the connect): it goes once, in front, the rest in order.
TEST(SendQueue, MoveToFrontTakesOutTheQueuedCopiesAcrossTheWrap) {
    auto q = std::make_unique<CSendQueue>();
    CSendSlot s;
    // Start near the end of the slots, so the copies straddle the wrap.
    for (int i = 0; i < CSendQueue::kCapacity - 2; ++i) q->Push(Req(i), kTargetMain);
    // Head and tail now both stand at slot 4,998: 1 and 9 will take slots 4,998 and 4,999, and 2,
    // 9, 3 slots 0 to 2. That puts one copy of 9 on each side of the wrap.
    for (int i = 0; i < CSendQueue::kCapacity - 2; ++i) q->Pop();
    for (int i : {1, 9, 2, 9, 3}) q->Push(Req(i), kTargetMain);
    EXPECT_TRUE(q->Holds(Req(9)));
    EXPECT_FALSE(q->Holds(Req(8)));
    EXPECT_EQ(q->MoveToFront(Req(9)), 1);
    std::string order;
    while (q->Peek(s) == 1) {
        // In "\x01A,1,1,S9\x03" the digit is at index 8, after the start byte and "A,1,1,S".
        order += Text(s).substr(8, 1);
        q->Pop();
    }
    EXPECT_EQ(order, "9123");
}

TEST(SendQueue, MalformedRequestsAreRefused) {
    EXPECT_FALSE(CServerRequest::Make("", 1));
    EXPECT_FALSE(CServerRequest::Make("no frame", 1));
    EXPECT_FALSE(CServerRequest::Make("\x01" + std::string(2047, 'x') + "\x03", 1));  // 2,049 bytes
    // The limit counts both frame bytes: 2,046 + 2 = 2,048 still fits.
    EXPECT_TRUE(CServerRequest::Make("\x01" + std::string(2046, 'x') + "\x03", 1));
    CServerRequest bad;
    // Setting the length by hand bypasses Make, so Push and PushFront have to check it themselves.
    bad.length = 3000;
    auto q = std::make_unique<CSendQueue>();
    EXPECT_EQ(q->Push(bad, 1), 0);
    EXPECT_EQ(q->PushFront(bad), 0);
    EXPECT_EQ(q->Count(), 0);
}

TEST(SendToServer, PicksTheQueueOfTheTarget) {
    // Pops under the queue's own lock until Pop returns 0. The counts of 1 below hold only if the
    // global queues start empty, so each test that fills them must leave them drained.
    auto drain = [](CSendQueue& q) {
        pf::CsGuard g(q.Lock());
        while (q.Pop()) {
        }
    };
    EXPECT_TRUE(SendToServer(Req(1, kTargetMain)));
    EXPECT_TRUE(SendToServer(Req(2, kTargetOption)));
    EXPECT_TRUE(SendFrameToServer("\x01" "T0USIBM\x03", kTargetChart));
    EXPECT_FALSE(SendToServer(Req(3, 4)));  // there is no fourth queue
    EXPECT_EQ(g_MainSendQueue.Count(), 1);
    EXPECT_EQ(g_OptionSendQueue.Count(), 1);
    EXPECT_EQ(g_ChartSendQueue.Count(), 1);
    CSendSlot s;
    {
        pf::CsGuard g(g_OptionSendQueue.Lock());
        ASSERT_EQ(g_OptionSendQueue.Peek(s), 1);
    }
    EXPECT_EQ(s.target, kTargetOption);
    drain(g_MainSendQueue);
    drain(g_OptionSendQueue);
    drain(g_ChartSendQueue);
}

}  // namespace
