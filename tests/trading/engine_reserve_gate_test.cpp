// A reserve's next slice that cannot leave ends one way on every path, asked or not: the trader
// is told why and the reserve ends with its row; only the server lock holds the reserve as it is.
#include <gtest/gtest.h>

#include <thread>

#include "engine_fixture.h"
#include "tests/support/OrderGateConditions.h"
#include "trading/OrderGate.h"
#include "trading/PostOrder.h"

namespace engine_test {
namespace {

class ReserveGateTest : public EngineTest {
public:
    using EngineTest::engine;
};

TEST_F(ReserveGateTest, ARefusedSliceIsToldAndEndsTheReserveUnlessTheLockHoldsIt) {
    struct Refusal {
        const char* name;
        OrderGateReason reason;   // None: the slice's message cannot be composed
        std::function<void(ReserveGateTest&)> set;
    };
    std::vector<Refusal> refusals;
    for (const test_support::GateRefusal& r : test_support::SessionRefusals())
        refusals.push_back({r.name, r.reason, [set = r.set](ReserveGateTest&) { set(); }});
    refusals.push_back({"unsafe symbol", OrderGateReason::None, [](ReserveGateTest& t) {
                            t.engine->GetReserveOrders()->FindEntry("700")->UpdateNewest(
                                [](COrderTicket& r) { r.SetSymbol("US,MSFT"); });
                        }});
    for (const bool asked : {false, true}) {
        for (const Refusal& r : refusals) {
            SCOPED_TRACE(std::string(r.name) + (asked ? ", after the trader's yes" : ", not asked"));
            engine->ResetReserveOrders();
            engine->ResetWorkingOrders();
            test_support::OpenOrderGate();
            test_support::DrainMainQueue();
            confirm = asked;
            answer = pf::IDYES;
            AddReserve(1000, 300, "700");
            // An unsafe symbol is the reserve's own: the question already shows the slice made of it.
            const bool before = !asked || r.reason == OrderGateReason::None;
            if (before) r.set(*this);
            ClearProbes();
            questions.clear();
            const std::string fill = "\x01" "e,0,700,REF,X1,10.00,300,0,1.00,09:40:00,ARCA,T\x03";
            // On the dispatcher's side, so an open question waits for this thread's loop.
            std::thread([&] { Server(fill); }).join();
            if (!before) r.set(*this);
            loop.PumpPending();

            const bool locked = r.reason == OrderGateReason::ServerLocked;
            const bool heldSilently = locked && !asked;   // the fill came under the lock: no step ran
            EXPECT_TRUE(test_support::TakeQueuedOrders().empty());
            EXPECT_EQ(engine->GetWorkingOrders()->Count(), 1) << "only the filled slice";
            EXPECT_EQ(engine->GetReserveOrders()->Count(), locked ? 1 : 0);
            EXPECT_EQ(engine->GetReserveOrders()->FindEntry("700") != nullptr, locked);
            const auto removed = P(WindowKind::TradeManager).OfType(kWmAutoOrderRemove);
            EXPECT_EQ(removed.size(), locked ? 0u : 1u);
            if (!removed.empty()) EXPECT_EQ(ReadAutoOrderRemove(removed.back()), "700");
            // The confirmation, if asked, then the box that tells why.
            ASSERT_EQ(questions.size(), (asked ? 1u : 0u) + (heldSilently ? 0u : 1u));
            if (!heldSilently && r.reason != OrderGateReason::None)
                EXPECT_EQ(questions.back().rfind(OrderGateText(r.reason), 0), 0u) << questions.back();
        }
    }
    test_support::OpenOrderGate();
}

}  // namespace
}  // namespace engine_test
