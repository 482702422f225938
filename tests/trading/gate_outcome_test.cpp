// What a post the order gate refused says, one outcome per reason whichever road the request took.
#include <gtest/gtest.h>

#include <map>

#include "net/SendQueue.h"
#include "res/Resources.h"
#include "shell/controls/SessionState.h"
#include "tests/support/OrderGateConditions.h"
#include "tests/support/SendQueueDrain.h"
#include "trading/OrderGate.h"
#include "trading/OrderTicket.h"
#include "trading/PostOrder.h"

namespace {

class GateOutcomeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { res::RegisterAll(); }
    void SetUp() override {
        ResetSessionState();
        test_support::DrainMainQueue();
        test_support::OpenOrderGate();
    }
    void TearDown() override {
        test_support::DrainMainQueue();
        ResetSessionState();
    }
};

// Every reason the gate gives, found through the messages it has, so a reason left out of the
// table fails here.
std::vector<OrderGateReason> EveryRefusal() {
    std::vector<OrderGateReason> all;
    for (int i = 1; OrderGateMessageId(static_cast<OrderGateReason>(i)) != 0; ++i)
        all.push_back(static_cast<OrderGateReason>(i));
    return all;
}

TEST_F(GateOutcomeTest, EachReasonHasOneOutcomeAndTheGatesText) {
    const std::map<OrderGateReason, PostResult> results = {
        {OrderGateReason::MainServerDown, PostResult::Refused},
        {OrderGateReason::LoginDataPending, PostResult::Refused},
        {OrderGateReason::ServerLocked, PostResult::Refused},
        {OrderGateReason::PriceNotAboveZero, PostResult::Refused},
        {OrderGateReason::QueueFull, PostResult::Dropped},   // nothing refused it: there was no room
    };
    EXPECT_TRUE(GateOutcome(OrderGateReason::None).Sent());
    EXPECT_EQ(NotSentText(GateOutcome(OrderGateReason::None)), "");
    const std::vector<OrderGateReason> all = EveryRefusal();
    EXPECT_EQ(all.size(), results.size());
    for (const OrderGateReason why : all) {
        SCOPED_TRACE(OrderGateText(why));
        ASSERT_TRUE(results.count(why)) << "no row for reason " << static_cast<int>(why);
        const PostOutcome out = GateOutcome(why);
        EXPECT_EQ(out.result, results.at(why));
        EXPECT_EQ(out.gate, why);
        EXPECT_FALSE(out.Sent());
        EXPECT_EQ(NotSentText(out), OrderGateText(why));
    }
}

// The roads out say the same as GateOutcome for every refusal of the session.
TEST_F(GateOutcomeTest, EveryRoadSaysWhatTheGateSays) {
    for (const test_support::GateRefusal& r : test_support::SessionRefusals()) {
        SCOPED_TRACE(r.name);
        test_support::OpenOrderGate();
        r.set();
        const PostOutcome expected = GateOutcome(r.reason);
        COrderTicket order;
        order.SetOrderKind('S');
        order.SetSide('B');
        order.SetSymbol("USMSFT");
        order.SetQuantity(100);
        order.SetPrice(10.0);
        order.SetRoute("ARCA");
        order.SetTradeCondition("LMT");
        order.SetOrderId("900");
        for (const PostOutcome& out : {PostOrder(order), PostGatedRequest("\x01W,d,s,ACC1,exit\x03", "s:exit")}) {
            EXPECT_EQ(out.result, expected.result);
            EXPECT_EQ(out.gate, expected.gate);
            EXPECT_EQ(NotSentText(out), NotSentText(expected));
        }
        test_support::DrainMainQueue();
    }
}

}  // namespace
