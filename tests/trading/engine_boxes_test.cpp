// The trade engine's questions run on the dispatcher thread's handlers but never stop it: the
// confirmation of a fired alert's order, the notice of a confirmation no order matches, the
// confirmation of a reserve's next slice and the notice of a slice the gate refused are asked
// on the user-interface thread (this test's thread) while the dispatcher goes on. Each box is
// held open until quotes of another symbol, put in the receive ring after it opened, have
// reached the window that subscribed them; only then is it answered, and the answer acts.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "net/Dispatcher.h"
#include "net/FieldHelpers.h"
#include "net/InboundRing.h"
#include "tests/support/OrderGateConditions.h"
#include "tests/support/WaitUntil.h"
#include "res/ResourceIds.h"
#include "trading/OrderGate.h"

namespace engine_test {
namespace {

using test_support::WaitUntil;

// A window of another symbol: it counts what the dispatcher hands it.
class OtherSymbolWindow : public CFormViewUpdateWnd {
public:
    OtherSymbolWindow() : CFormViewUpdateWnd(IDD_FORMVIEWUPDATEWND) {}
    ~OtherSymbolWindow() override { UnsubscribeWindowEverywhere(this); }
    void OnServerMessage(const char*, short*, int32_t) override { got.fetch_add(1); }
    std::atomic<uint64_t> got{0};
};

std::string Exec(const std::string& id, int volume) {
    return "\x01" "e,0," + id + ",REF,X1,10.00," + std::to_string(volume) + ",0,1.00,09:40:00,ARCA,T\x03";
}

class EngineBoxesTest : public EngineTest {
protected:
    static constexpr int kQuotes = 200;

    void SetUp() override {
        EngineTest::SetUp();
        engine->Register();
        SetAvailableRoutes({"ARCA"});
        g_LoggedIn.store(1);
        g_MainSubscriptions.Add("USIBM", &other, kSubLevel1);
        dispatcher = StartPutDataThread(std::make_shared<CPutDataToWindowThread>());
        modal.reset();   // the fixture's goes first, or it would put nothing back over this one
        modal = std::make_unique<pf::ScopedModalResponder>([this](pf::ModalRequest& r) { return Hold(r); });
    }
    void TearDown() override {
        g_StopEvent.Set();
        EXPECT_TRUE(StopPutDataThread(*dispatcher, 10000));
        g_StopEvent.Reset();
        g_MainSubscriptions.RemoveWindow(&other);
        SetAvailableRoutes({});
        test_support::OpenOrderGate();
        EngineTest::TearDown();
    }

    // The box is open: the feed goes on (quotes put now reach the other symbol's window) and
    // nothing has left for it yet. Then whatever the case does meanwhile, then the answer.
    pf::INT_PTR Hold(pf::ModalRequest& r) {
        questions.push_back(r.text);
        const uint64_t before = other.got.load();
        for (int i = 0; i < kQuotes; ++i) {
            const std::string quote = "\x01" "3USIBM,Q," + std::to_string(10 + i) + ",1,11\x03";
            PutInboundFrame(quote.data(), static_cast<int>(quote.size()), '1');
        }
        EXPECT_TRUE(WaitUntil([&] { return other.got.load() == before + kQuotes; }))
            << "the other symbol's window got " << other.got.load() - before << " of " << kQuotes
            << " quotes while the box was open";
        const auto early = DrainOrders();
        EXPECT_TRUE(early.empty()) << "an order left while its question was open: " << early.front();
        if (whileOpen) whileOpen();
        return (r.flags & pf::MB_TYPEMASK) == pf::MB_YESNO ? answer : pf::IDOK;
    }
    // Hands `frame` to the dispatcher and answers (on this thread) until `boxes` were asked.
    void Feed(const std::string& frame, size_t boxes) {
        PutInboundFrame(frame.data(), static_cast<int>(frame.size()), '1');
        EXPECT_TRUE(WaitUntil([&] {
            loop.PumpPending();
            return questions.size() >= boxes;
        })) << "asked " << questions.size() << " of " << boxes;
        // The dispatcher is done with the frame and the quotes (its ring is empty and it sleeps).
        EXPECT_TRUE(WaitUntil([] { return g_InboundRing.Pending() == 0 && g_InboundRing.ReaderSleeps(); }));
        loop.PumpPending();
        ASSERT_EQ(questions.size(), boxes);
    }
    // How the trader answers, and whether the gate closes while the box is open.
    struct AnswerCase {
        const char* what;
        pf::INT_PTR answer;
        bool closeGate;
        bool sent;
    };
    void Arrange(const AnswerCase& c, void (*close)()) {
        ClearProbes();
        questions.clear();
        answer = c.answer;
        whileOpen = c.closeGate ? std::function<void()>(close) : nullptr;
    }
    std::vector<std::string> RowsRemoved() {
        std::vector<std::string> ids;
        for (const auto& m : P(WindowKind::TradeManager).OfType(kWmAutoOrderRemove)) ids.push_back(ReadAutoOrderRemove(m).value_or("?"));
        return ids;
    }

    OtherSymbolWindow other;
    std::unique_ptr<pf::Thread> dispatcher;
    std::function<void()> whileOpen;
};

// A price alert with an order fires on a trade the dispatcher hands on: its confirmation is
// open while the feed runs; Yes sends the order, No sends nothing; either way the alert's row
// leaves the automatic orders once the answer is in. With the gate closed while the trader
// read, Yes sends nothing and says why.
TEST_F(EngineBoxesTest, AFiredAlertsConfirmationStopsNoFeedAndItsAnswerActs) {
    const AnswerCase cases[] = {
        {"yes", pf::IDYES, false, true},
        {"no", pf::IDNO, false, false},
        {"yes after the log-in data went pending", pf::IDYES, true, false},
    };
    int n = 0;
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.what);
        Arrange(c, [] { g_LoginDataDone.store(0); });
        const std::string ref = std::to_string(500 + n++);
        engine->AddPriceAlert(AlertBuying200("auto" + ref, ref));

        Feed("\x01" "2xUSMSFT,1,25.10\x03", c.closeGate ? 2 : 1);
        if (HasFatalFailure()) return;
        EXPECT_NE(questions[0].find(pf::LoadString(IDS_ORDER_CONFIRM_HEAD)), std::string::npos);
        const auto sent = DrainOrders();
        EXPECT_EQ(sent.size(), c.sent ? 1u : 0u);
        EXPECT_EQ(Newest(ref) != nullptr, c.sent);
        if (c.closeGate) {
            EXPECT_EQ(questions[1].rfind(OrderGateText(OrderGateReason::LoginDataPending), 0), 0u) << questions[1];
        }
        EXPECT_EQ(RowsRemoved(), std::vector<std::string>{ref});
        test_support::OpenOrderGate();
    }
}

// The gate refuses a fired alert's order when the price comes: nobody is asked to confirm it,
// the trader is told why and what did not leave (the box open while the feed runs), and the
// alert's row leaves the automatic orders.
TEST_F(EngineBoxesTest, AFiredAlertsOrderTheGateRefusesIsTold) {
    const std::string ref = "590";
    engine->AddPriceAlert(AlertBuying200("refused", ref));
    g_LoginDataDone.store(0);
    Feed("\x01" "2xUSMSFT,1,25.10\x03", 1);
    if (HasFatalFailure()) return;
    EXPECT_EQ(questions[0].rfind(OrderGateText(OrderGateReason::LoginDataPending), 0), 0u) << questions[0];
    EXPECT_NE(questions[0].find("MSFT"), std::string::npos) << "the order is named: " << questions[0];
    EXPECT_TRUE(DrainOrders().empty());
    EXPECT_EQ(RowsRemoved(), std::vector<std::string>{ref});
    test_support::OpenOrderGate();
}

// A confirmation of an order the engine does not know: the notice is open while the feed runs.
TEST_F(EngineBoxesTest, TheNoticeOfAnUnmatchedConfirmationStopsNoFeed) {
    Feed("\x01o,0,T77,NOSUCH,100,0,09:30:01\x03", 1);
    if (HasFatalFailure()) return;
    EXPECT_EQ(questions[0], pf::LoadString(IDS_ORDER_CHAIN_NOT_FOUND));
    EXPECT_EQ(engine->GetWorkingOrders()->Count(), 0);
}

// A reserve's slice is filled: the next one's confirmation is open while the feed runs. Yes
// sends it and the reserve goes on under its id; No sends nothing and the reserve ends with its
// row; the gate closing while the trader read sends nothing, ends the reserve and says why.
TEST_F(EngineBoxesTest, AReservesNextSliceIsAskedWithoutStoppingTheFeedAndTheAnswerActs) {
    const AnswerCase cases[] = {
        {"yes", pf::IDYES, false, true},
        {"no", pf::IDNO, false, false},
        {"yes after the main server dropped", pf::IDYES, true, false},
    };
    int n = 0;
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.what);
        engine->ResetReserveOrders();
        Arrange(c, [] { g_MainConnected.store(0); });
        const std::string id = "R" + std::to_string(n++);
        AddReserve(1000, 300, id);

        Feed(Exec(id, 300), c.closeGate ? 2 : 1);
        if (HasFatalFailure()) return;
        EXPECT_NE(questions[0].find(pf::LoadString(IDS_ORDER_CONFIRM_TAIL)), std::string::npos);
        const auto sent = DrainOrders();
        ASSERT_EQ(sent.size(), c.sent ? 1u : 0u);
        const auto reserves = engine->GetReserveOrders()->Entries();
        if (c.sent) {
            ASSERT_EQ(reserves.size(), 1u);
            EXPECT_NE(sent[0].find("," + reserves[0].id + ","), std::string::npos) << sent[0];
            EXPECT_EQ(reserves[0].versions->GetNewest()->GetQuantity(), 700);
            ASSERT_EQ(P(WindowKind::TradeManager).OfType(kWmReserveContinues).size(), 1u);
            EXPECT_TRUE(RowsRemoved().empty());
        } else {
            EXPECT_TRUE(reserves.empty());
            EXPECT_EQ(RowsRemoved(), std::vector<std::string>{id});
        }
        if (c.closeGate) {
            EXPECT_EQ(questions[1].rfind(OrderGateText(OrderGateReason::MainServerDown), 0), 0u) << questions[1];
        }
        test_support::OpenOrderGate();
    }
}

// The gate refuses the next slice when the fill comes: nobody is asked to confirm it, the
// trader is told why (the box open while the feed runs), and the reserve ends with its row, the
// last slice's too, whose entry had already gone.
TEST_F(EngineBoxesTest, ARefusedSliceIsToldAndTheReserveRowGoes) {
    struct Case {
        const char* what;
        int total;
        OrderGateReason reason;
        void (*close)();
    } cases[] = {
        {"a slice of more", 1000, OrderGateReason::LoginDataPending, [] { g_LoginDataDone.store(0); }},
        {"the last slice", 300, OrderGateReason::LoginDataPending, [] { g_LoginDataDone.store(0); }},
        {"main server down", 1000, OrderGateReason::MainServerDown, [] { g_MainConnected.store(0); }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine->ResetReserveOrders();
        ClearProbes();
        questions.clear();
        const std::string id = "Q" + std::to_string(n++);
        AddReserve(c.total, 300, id);
        c.close();

        Feed(Exec(id, 300), 1);
        if (HasFatalFailure()) return;
        EXPECT_EQ(questions[0].rfind(OrderGateText(c.reason), 0), 0u) << questions[0];
        EXPECT_NE(questions[0].find("300"), std::string::npos) << "the slice is named: " << questions[0];
        EXPECT_TRUE(DrainOrders().empty());
        EXPECT_EQ(engine->GetReserveOrders()->Count(), 0);
        EXPECT_EQ(RowsRemoved(), std::vector<std::string>{id});
        EXPECT_TRUE(P(WindowKind::TradeManager).OfType(kWmReserveContinues).empty());
        test_support::OpenOrderGate();
    }
}

}  // namespace
}  // namespace engine_test
