// Price and P&L alerts evaluated on trades and quotes: the delete request, the event line in
// "SpecificAlertEvent.txt", the beep, the attached order with its confirmation, and the removal
// with the symbol's unsubscription.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "engine_fixture.h"
#include "tests/support/OrderGateConditions.h"
#include "net/FieldHelpers.h"
#include "trading/AlertRecords.h"
#include "trading/PostOrder.h"

namespace engine_test {
namespace {

class EngineAlertsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        for (WindowKind k : {WindowKind::Alerts, WindowKind::AlertSetupView}) {
            GetWindowRegistry(k).Reset();
            GetWindowRegistry(k).SetLimit(4);
            probes[k] = std::make_unique<Probe>(k);
            ASSERT_TRUE(probes[k]->registered);
        }
        ASSERT_TRUE(g_SpecificAlertLog.Open((dir / "SpecificAlertEvent.txt").string(), pf::LogStream::Mode::Truncate));
        engine->Register();
        SetAvailableRoutes({"ARCA", "INET"});
    }
    void TearDown() override {
        SetAvailableRoutes({});
        g_SpecificAlertLog.Close();
        EngineTest::TearDown();
    }
    std::string Events() const {
        std::ifstream in(dir / "SpecificAlertEvent.txt", std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    static CPriceAlert PriceAlert(const char* name, int kind, int condition, double trigger, char message = 'T') {
        CPriceAlert a;
        a.SetName(name);
        a.SetSymbol("USMSFT");
        a.SetPriceKind(kind);
        a.SetCondition(condition);
        a.SetValue(0.5);
        a.SetTriggerPrice(trigger);
        a.SetMessageFlag(message);
        return a;
    }
    void Position(const std::shared_ptr<CPositionList>& list, int quantity, double average) {
        CPositionTranche t;
        t.kind = 'S';
        t.quantity = quantity;
        t.price = average;
        ASSERT_TRUE(list->AddTranche(t, "USMSFT"));
        list->SetQuantity("USMSFT", quantity);
        list->SetAveragePrice("USMSFT", average);
    }
};

TEST_F(EngineAlertsTest, LastTradeAlertFiresAtOrAboveItsTriggerOnce) {
    engine->AddPriceAlert(PriceAlert("up", kAlertLastTrade, kAlertIncreasesBy, 10.50));
    const uint64_t beeps = AlertBeepCount();
    engine->CheckAlerts("USMSFT", 10.49, 0, 0);
    engine->CheckAlerts("USMSFT", 0, 10.60, 10.70);   // a quote without a trade
    engine->CheckAlerts("USIBM", 11.00, 0, 0);
    EXPECT_EQ(engine->PriceAlertCount(), 1);
    EXPECT_TRUE(DrainMainQueue().empty());

    engine->CheckAlerts("USMSFT", 10.50, 0, 0);
    EXPECT_EQ(engine->PriceAlertCount(), 0);
    EXPECT_EQ(DrainMainQueue(), (std::vector<std::string>{"\x01W,d,s,ACC1,up\x03", "\x01" "D,1,1,USMSFT\x03"}));
    EXPECT_EQ(P(WindowKind::AlertSetupView).got, std::vector<std::string>{"\x01W,d,s,ACC1,up\x03"s});
    const std::string event = "\x01w,e,\x04,MSFT Last Trade Increases by 0.5000 Dollars to a price of 10.5000,0,\x03"s;
    EXPECT_EQ(P(WindowKind::Alerts).got, std::vector<std::string>{event});
    EXPECT_EQ(Events(), event + "\n");
    EXPECT_EQ(AlertBeepCount(), beeps);   // sound flag 'F'

    engine->CheckAlerts("USMSFT", 10.60, 0, 0);   // fired once
    EXPECT_TRUE(DrainMainQueue().empty());
}

TEST_F(EngineAlertsTest, AlertsFiringTogetherAreAllDeletedLoggedAndRemoved) {
    auto bid = PriceAlert("bid", kAlertBid, kAlertDecreasesBy, 20.0);
    bid.SetSoundFlag('T');
    engine->AddPriceAlert(bid);
    engine->AddPriceAlert(PriceAlert("ask", kAlertAsk, kAlertEquals, 20.25, 'F'));
    engine->AddPriceAlert(PriceAlert("later", kAlertAsk, kAlertIncreasesBy, 30.0));
    const uint64_t beeps = AlertBeepCount();
    engine->CheckAlerts("USMSFT", 0, 19.95, 20.25);
    EXPECT_EQ(AlertBeepCount(), beeps + 1);
    EXPECT_EQ(DrainMainQueue(), (std::vector<std::string>{"\x01W,d,s,ACC1,bid\x03", "\x01W,d,s,ACC1,ask\x03"}));
    ASSERT_EQ(engine->PriceAlertCount(), 1);
    EXPECT_STREQ(engine->GetPriceAlerts()[0].GetName(), "later");
    EXPECT_EQ(P(WindowKind::Alerts).got.size(), 1u);   // only "bid" asked for an event
    EXPECT_NE(Events().find("MSFT Bid Decreases by"), std::string::npos);
}

// A cancel, from whichever window, is told to the server and to every window that lists the
// alert; a name already gone (fired meanwhile) sends nothing, and a symbol goes with its last
// alert.
TEST_F(EngineAlertsTest, CancelTellsTheServerAndEveryWindowThatListsTheAlert) {
    auto exit = PriceAlert("exit", kAlertLastTrade, kAlertIncreasesBy, 99.0);
    exit.SetAutoOrderFlag('T');
    exit.SetRefId("4711");
    engine->AddPriceAlert(exit);
    engine->AddPriceAlert(PriceAlert("watch", kAlertBid, kAlertDecreasesBy, 1.0));
    auto ibm = PriceAlert("ibm", kAlertAsk, kAlertEquals, 150.0);
    ibm.SetSymbol("USIBM");
    engine->AddPriceAlert(ibm);
    ClearProbes();

    const std::vector<CPriceAlert> cancelled = engine->CancelPriceAlerts({"exit", "never set", "ibm"});
    ASSERT_EQ(cancelled.size(), 2u);
    EXPECT_STREQ(cancelled[0].GetName(), "exit");
    EXPECT_STREQ(cancelled[1].GetName(), "ibm");
    ASSERT_EQ(engine->PriceAlertCount(), 1);
    // MSFT keeps its quotes for "watch".
    EXPECT_EQ(DrainMainQueue(),
              (std::vector<std::string>{"\x01W,d,s,ACC1,exit\x03", "\x01W,d,s,ACC1,ibm\x03", "\x01" "D,1,1,USIBM\x03"}));
    EXPECT_EQ(P(WindowKind::AlertSetupView).got,
              (std::vector<std::string>{"\x01W,d,s,ACC1,exit\x03", "\x01W,d,s,ACC1,ibm\x03"}));
    EXPECT_EQ(P(WindowKind::TradeManager).got, std::vector<std::string>{WriteAutoOrderRemove("4711")});

    ClearProbes();
    EXPECT_EQ(engine->CancelPriceAlerts({"watch"}).size(), 1u);
    EXPECT_EQ(DrainMainQueue(), (std::vector<std::string>{"\x01W,d,s,ACC1,watch\x03", "\x01" "D,1,1,USMSFT\x03"}));
    EXPECT_TRUE(P(WindowKind::TradeManager).got.empty());   // no order, no row there

    // Cancelled is cancelled: nothing fires, nothing more is sent.
    EXPECT_TRUE(engine->CancelPriceAlerts({"exit"}).empty());
    engine->CheckAlerts("USMSFT", 200.0, 0.5, 0.6);
    EXPECT_TRUE(DrainMainQueue().empty());
}

// A delete that cannot go leaves the alert where it was, armed, and says why; the walk stops
// there. One that went is tagged with its connection: a lost connection takes it out of the
// queue instead of sending it ahead of the next log-in, and the alert is listed again at once.
TEST_F(EngineAlertsTest, ADeleteThatCannotGoKeepsTheAlertAndOneLetOutDiesWithItsConnection) {
    auto exit = PriceAlert("exit", kAlertLastTrade, kAlertIncreasesBy, 99.0);
    exit.SetAutoOrderFlag('T');
    exit.SetRefId("4711");
    engine->AddPriceAlert(PriceAlert("first", kAlertBid, kAlertDecreasesBy, 1.0));
    engine->AddPriceAlert(exit);
    engine->AddPriceAlert(PriceAlert("last", kAlertBid, kAlertDecreasesBy, 2.0));
    for (const test_support::GateRefusal& r : test_support::SessionRefusals()) {
        SCOPED_TRACE(r.name);
        test_support::OpenOrderGate();
        ClearProbes();
        r.set();
        PostOutcome why;
        EXPECT_TRUE(engine->CancelPriceAlerts({"exit", "last"}, &why).empty());
        EXPECT_EQ(why.gate, r.reason);
        EXPECT_EQ(NotSentText(why), OrderGateText(r.reason));
        std::vector<std::string> names;
        for (const CPriceAlert& a : engine->GetPriceAlerts()) names.emplace_back(a.GetName());
        EXPECT_EQ(names, (std::vector<std::string>{"first", "exit", "last"}));   // in their places
        EXPECT_TRUE(test_support::TakeQueuedServerChanges().empty());
        EXPECT_TRUE(P(WindowKind::AlertSetupView).got.empty());
        EXPECT_TRUE(P(WindowKind::TradeManager).got.empty());
    }
    test_support::OpenOrderGate();
    DrainMainQueue();
    ASSERT_EQ(engine->CancelPriceAlerts({"last"}).size(), 1u);
    std::vector<COrderTag> taken;
    {
        pf::CsGuard g(g_MainSendQueue.Lock());
        taken = g_MainSendQueue.TakeOrdersBefore(UINT64_MAX);
    }
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].kind, 'W');
    EXPECT_STREQ(taken[0].orderId, "s:last");
    // Told to the engine as the purge tells it: no working order is touched, and the alert the
    // server still holds is listed again.
    const std::string before = test_support::WorkingOrdersShape(engine->GetWorkingOrders().get());
    engine->OnOrdersNotSent(taken);
    EXPECT_EQ(test_support::WorkingOrdersShape(engine->GetWorkingOrders().get()), before);
    std::vector<std::string> names;
    for (const CPriceAlert& a : engine->GetPriceAlerts()) names.emplace_back(a.GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"first", "exit", "last"}));
    DrainMainQueue();
}

TEST_F(EngineAlertsTest, ShareLossAlertComparesLossPerShareAndWaitsWithoutAPosition) {
    engine->AddPriceAlert(PriceAlert("loss", kAlertSharePnl, kAlertLoses, 0.0));
    engine->CheckAlerts("USMSFT", 0, 9.0, 9.1);   // no position: nothing to compare
    EXPECT_EQ(engine->PriceAlertCount(), 1);

    Position(engine->GetStockCashLongs(), 100, 10.0);
    engine->CheckAlerts("USMSFT", 0, 9.6, 9.7);   // -0.40 a share
    EXPECT_EQ(engine->PriceAlertCount(), 1);
    engine->CheckAlerts("USMSFT", 9.5, 0, 0);     // P&L needs bid and ask
    EXPECT_EQ(engine->PriceAlertCount(), 1);
    engine->CheckAlerts("USMSFT", 0, 9.5, 9.6);   // -0.50 a share
    EXPECT_EQ(engine->PriceAlertCount(), 0);
    EXPECT_EQ(P(WindowKind::Alerts).got, std::vector<std::string>{"\x01w,e,\x04,MSFT Share P&L Loses -50.0000\x03"s});
}

TEST_F(EngineAlertsTest, PercentTradeGainComparesAgainstThePositionCost) {
    auto gain = PriceAlert("gain", kAlertTradePnl, kAlertGains, 0.0);
    gain.SetValue(10.0);   // percent, as typed
    gain.SetValueUnit('%');
    engine->AddPriceAlert(gain);
    Position(engine->GetStockShorts(), 100, 20.0);
    engine->CheckAlerts("USMSFT", 0, 18.0, 18.1);   // 190 on 2000: 9.5 %
    EXPECT_EQ(engine->PriceAlertCount(), 1);
    engine->CheckAlerts("USMSFT", 0, 17.9, 18.0);   // 200 on 2000: 10 %
    EXPECT_EQ(engine->PriceAlertCount(), 0);
}

TEST_F(EngineAlertsTest, AttachedOrderIsConfirmedThenSentAndItsRowAlwaysLeaves) {
    struct Case {
        char sendFlag;
        pf::INT_PTR answer;
        bool locked;
        const char* route;
        bool sent;
    } cases[] = {
        {'T', pf::IDYES, false, "ARCA", true},
        {'T', pf::IDNO, false, "ARCA", false},
        {'F', pf::IDYES, false, "ARCA", false},
        {'T', pf::IDYES, true, "ARCA", false},
        {'T', pf::IDYES, false, "NITE", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        ClearProbes();
        questions.clear();
        DrainMainQueue();
        answer = c.answer;
        g_ServerLock.store(c.locked ? 1 : 0);
        auto a = PriceAlert("auto", kAlertLastTrade, kAlertIncreasesBy, 25.0, 'F');
        a.SetAutoOrderFlag('T');
        a.SetSendOrderFlag(c.sendFlag);
        a.SetRoute(c.route);
        a.SetOrderType("LMT");
        a.SetQualifier("ANY");
        a.SetTif('D');
        a.SetSide('B');
        a.SetQuantity(200);
        const std::string ref = std::to_string(100 + n++);
        a.SetRefId(ref);
        engine->AddPriceAlert(a);
        engine->CheckAlerts("USMSFT", 25.10, 0, 0);

        EXPECT_EQ(P(WindowKind::TradeManager).OfType(kWmAutoOrderRemove),
                  std::vector<std::string>{"\x01\x16," + ref + ",\x03"});
        // Confirmed when it can leave; told, and not asked, when the gate refuses it.
        const bool attached = c.sendFlag == 'T' && std::string(c.route) == "ARCA";
        EXPECT_EQ(questions.size(), attached ? 1u : 0u);
        if (attached && c.locked && !questions.empty()) {
            EXPECT_EQ(questions[0].rfind(OrderGateText(OrderGateReason::ServerLocked), 0), 0u) << questions[0];
        }
        auto working = Newest(ref);
        EXPECT_EQ(working != nullptr, c.sent);
        const auto sent = DrainMainQueue();
        const bool orderSent = std::any_of(sent.begin(), sent.end(), [](const std::string& s) { return s[1] == 'S'; });
        EXPECT_EQ(orderSent, c.sent);
        if (c.sent) {
            EXPECT_EQ(working->GetSide(), 'B');
            EXPECT_EQ(working->GetQuantity(), 200);
            EXPECT_DOUBLE_EQ(working->GetPrice(), 25.10);
            EXPECT_STREQ(working->GetRoute(), "ARCA");
            EXPECT_STREQ(working->GetAccount(), "ACC1");
        }
    }
    g_ServerLock.store(0);
}

TEST_F(EngineAlertsTest, ProfitAlertClosesBothSidesWithOrdersOfTheirOwnIds) {
    confirm = false;
    auto a = PriceAlert("flat", kAlertTradePnl, kAlertGains, 0.0, 'F');
    a.SetValue(0.0);
    a.SetAutoOrderFlag('T');
    a.SetSendOrderFlag('T');
    a.SetRoute("ARCA");
    a.SetOrderType("LMT");
    a.SetRefId("77");
    engine->AddPriceAlert(a);
    Position(engine->GetStockMarginLongs(), 100, 10.0);
    Position(engine->GetStockShorts(), 50, 12.0);
    engine->CheckAlerts("USMSFT", 0, 11.0, 11.1);
    auto sell = Newest("77");
    ASSERT_TRUE(sell);
    EXPECT_EQ(sell->GetSide(), 'S');
    EXPECT_EQ(sell->GetQuantity(), 100);
    EXPECT_DOUBLE_EQ(sell->GetPrice(), 11.0);
    EXPECT_DOUBLE_EQ(sell->GetEntryPrice(), 11.0);   // the change dialog starts there
    EXPECT_EQ(engine->GetWorkingOrders()->Count(), 2);
    const auto entries = engine->GetWorkingOrders()->Entries();
    EXPECT_NE(entries[0].id, entries[1].id);
    EXPECT_EQ(entries[0].versions->GetNewest()->GetSide(), 'B');
    EXPECT_EQ(entries[0].versions->GetNewest()->GetQuantity(), 50);
}

TEST_F(EngineAlertsTest, CurrencyFollowsTheLevelOneStatusAndTheEndUnsubscribes) {
    engine->AddPriceAlert(PriceAlert("a", kAlertLastTrade, kAlertIncreasesBy, 99.0));
    engine->PassStatusToAlerts("USMSFT", "TEUR");
    EXPECT_STREQ(engine->GetPriceAlerts()[0].GetCurrency(), "EUR");
    DrainMainQueue();
    engine.reset();
    EXPECT_EQ(DrainMainQueue(), std::vector<std::string>{"\x01" "D,1,1,USMSFT\x03"});
}

TEST_F(EngineAlertsTest, SetupWindowAndDispatcherShareTheListSafely) {
    std::atomic<bool> stop{false};
    std::thread ui([&] {
        int i = 0;
        while (!stop.load()) {
            const std::string name = "n" + std::to_string(i++ % 50);
            engine->AddPriceAlert(PriceAlert(name.c_str(), kAlertLastTrade, kAlertIncreasesBy, 1e9, 'F'));
            engine->UpdatePriceAlert(name, [](CPriceAlert& a) { a.SetValue(2.0); });
            engine->RemovePriceAlert(name);
        }
    });
    for (int i = 0; i < 2000; ++i) engine->CheckAlerts("USMSFT", 10.0 + i * 0.001, 0, 0);
    stop = true;
    ui.join();
    EXPECT_LE(engine->PriceAlertCount(), 1);
}

// The order of an alert that fires against every refusal of the order gate (priced at the
// trade that fired it, so no price rule): nobody is asked, nothing is queued, no order stays
// among the working ones, the trade log says why, and nothing goes once the connection and the
// log-in data are back.
TEST_F(EngineAlertsTest, AttachedOrderIsRefusedByEveryGateConditionAndNothingGoesLater) {
    int n = 0;
    std::string ref;
    size_t logged = 0;
    test_support::GateTable table;
    table.entries = {{"attached order", [this] { engine->CheckAlerts("USMSFT", 25.10, 0, 0); }, nullptr}};
    table.arrange = [this, &n, &ref, &logged] {
        questions.clear();
        ref = std::to_string(300 + n++);
        engine->AddPriceAlert(AlertBuying200("auto", ref));
        test_support::TakeQueuedOrders();
        logged = Log().size();
    };
    table.said = [this, &logged] { return Log().substr(logged); };
    table.pump = [this] { loop.PumpPending(); };
    table.working = [this] { return engine->GetWorkingOrders().get(); };
    // The fired alert's delete goes whatever the gate says of its order.
    table.queued = [] {
        std::vector<std::string> orders = test_support::TakeQueuedOrders();
        orders.erase(std::remove_if(orders.begin(), orders.end(), [](const std::string& f) { return f.rfind("\x01W,", 0) == 0; }),
                     orders.end());
        return orders;
    };
    table.keeps = [this, &ref](const test_support::GateRefusal& why, const test_support::GateEntry&) {
        return [this, &ref, &why] {
            // Told why, never asked to confirm what cannot leave.
            ASSERT_EQ(questions.size(), 1u);
            EXPECT_EQ(questions[0].rfind(OrderGateText(why.reason), 0), 0u) << questions[0];
            EXPECT_EQ(Newest(ref), nullptr);
            EXPECT_EQ(engine->GetWorkingOrders()->Count(), 0);
        };
    };
    test_support::RunGateTable(table);
}

}  // namespace
}  // namespace engine_test
