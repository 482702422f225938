// Trading end to end: the application's subsystems joined to the real main frame, which logs in
// to the simulated servers; orders go out through PostOrder and come back through the
// dispatcher into the trade engine. The test thread is the user-interface thread.
#include <gtest/gtest.h>

#include "tests/e2e/E2eApp.h"

#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "appcore/Subsystems.h"
#include "net/ConnectionRegistry.h"
#include "net/InboundRing.h"
#include "net/SendQueue.h"
#include "net/ServiceHooks.h"
#include "net/Subscriptions.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/dlg/Dialog.h"
#include "platform/ui/dlg/ModalHost.h"
#include "net/DispatchGateway.h"
#include "platform/ui/Resource.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"
#include "shell/LoginDlg.h"
#include "shell/AccountSelectDlg.h"
#include "shell/AccountSwitch.h"
#include "shell/ClientApp.h"
#include "shell/MainFrame.h"
#include "shell/Session.h"
#include "shell/controls/SessionState.h"
#include "sim/OrderProtocol.h"
#include "sim/OrderServer.h"
#include "sim/SimServer.h"
#include "trading/OrderTicket.h"
#include "trading/PostOrder.h"
#include "trading/TradeEngine.h"

namespace {

constexpr const char* kAccount = "SIM00001";

COrderTicket StockOrder(const char* symbol, char side, char tradeType, int quantity, double price) {
    COrderTicket t;
    t.SetOrderKind('S');
    t.SetStatus('S');
    t.SetSymbol(symbol);
    t.SetPrice(price);
    t.SetQuantity(quantity);
    t.SetUnfilledQty(quantity);
    t.SetSide(side);
    t.SetTIFType('D');
    t.SetTradeType(tradeType);
    t.SetTradeCondition("LMT");
    t.SetRoute("ARCA");
    t.SetUserName("alice");
    t.SetAccount(kAccount);
    t.SetOrderId(std::to_string(NextOrderRefId()));
    t.SetSendTime(OrderTimeNow());
    t.SetOrigin("Manually");
    return t;
}

class TradingE2eTest : public e2e::ClientFixture {
protected:
    // The account's book at log-in: a cash long, a short and one working buy.
    static SimConfig BookConfig() {
        SimConfig config;
        SimAccountBook book;
        SimPosition msft;
        msft.symbol = "USMSFT";
        msft.price = 10.0;
        msft.quantity = 100;
        msft.tradeType = 'C';
        SimPosition ibm;
        ibm.symbol = "USIBM";
        ibm.price = 120.0;
        ibm.quantity = 50;
        ibm.tradeType = 'S';
        book.positions = {msft, ibm};
        SimListedOrder aapl;
        aapl.status = 'S';
        aapl.symbol = "USAAPL";
        aapl.side = 'B';
        aapl.price = 5.0;
        aapl.quantity = 100;
        aapl.open = 100;
        aapl.orderId = "600001";
        book.orders = {aapl};
        config.orders.accounts[kAccount] = book;
        return config;
    }

    void StartSim(SimConfig config) {
        config.ratePerSecond = 0;
        ClientFixture::StartSim(std::move(config));
    }

    std::string File(const std::string& name) const {
        std::ifstream in(dir + "/" + name, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    // Posts `t` as the order windows do: followed in the working orders first.
    bool Post(COrderTicket& t) {
        g_TradeEngine->GetWorkingOrders()->AddFront(t, t.GetOrderId());
        return PostOrder(t).Sent();
    }
    static CTicketPtr Newest(const std::string& id) {
        auto entry = g_TradeEngine->GetWorkingOrders()->FindEntry(id);
        return entry ? entry->GetNewest() : nullptr;
    }
    // The engine files the entry under the server's TradeID before it stores the version that
    // carries it: a copy taken in between would still name the client's token.
    static bool Confirmed(const std::string& tradeId) {
        const CTicketPtr t = Newest(tradeId);
        return t != nullptr && std::string_view(t->GetOrderId()) == tradeId;
    }

    SimOrderState SimOrder(const std::string& tradeId) const {
        for (const auto& o : sim->Orders())
            if (o.tradeId == tradeId) return o;
        ADD_FAILURE() << "no order " << tradeId;
        return {};
    }

};

TEST_F(TradingE2eTest, EngineLivesWithTheMainFrameAndLogInFillsItsLists) {
    StartSim(BookConfig());
    EXPECT_EQ(g_TradeEngine, nullptr);
    ASSERT_TRUE(LogIn());
    ASSERT_NE(g_TradeEngine, nullptr);
    EXPECT_EQ(&TradeEngineService(), static_cast<ITradeEngineService*>(g_TradeEngine));

    EXPECT_EQ(g_TradeEngine->GetStockCashLongs()->GetQuantity("USMSFT"), 100);
    EXPECT_DOUBLE_EQ(g_TradeEngine->GetStockCashLongs()->GetAveragePrice("USMSFT"), 10.0);
    EXPECT_EQ(g_TradeEngine->GetStockShorts()->GetQuantity("USIBM"), 50);
    CTicketPtr aapl = Newest("600001");
    ASSERT_NE(aapl, nullptr);
    EXPECT_STREQ(aapl->GetSymbol(), "USAAPL");
    EXPECT_EQ(aapl->GetUnfilledQty(), 100);
    // The session reply's settings reached the account record.
    EXPECT_EQ(g_TradeEngine->GetAccount()->GetPermissionFlag(), 1);
    EXPECT_EQ(g_TradeEngine->GetAccount()->GetSessionClass(), 'A');
    EXPECT_EQ(g_TradeEngine->GetAccount()->GetBaseCurrency(), "USD");

    CloseFrame();
    EXPECT_EQ(g_TradeEngine, nullptr);
    EXPECT_NE(&TradeEngineService(), nullptr);
    EXPECT_EQ(TradeEngineService().SessionFlag(), 0);
}

TEST_F(TradingE2eTest, OrderIsConfirmedFilledInPartsAndClosesTheLong) {
    SimConfig config = BookConfig();
    config.orders.defaultBehaviour.action = SimOrderAction::FillInParts;
    config.orders.defaultBehaviour.parts = 2;
    config.orders.defaultBehaviour.delay = std::chrono::milliseconds(400);
    StartSim(config);
    ASSERT_TRUE(LogIn());

    COrderTicket sell = StockOrder("USMSFT", 'S', 'C', 100, 0.01);
    const std::string ref = sell.GetOrderId();
    ASSERT_TRUE(Post(sell));

    // Confirmed: the entry goes by the server's TradeID from then on.
    ASSERT_TRUE(PumpUntil([] { return Confirmed("700001"); }));
    EXPECT_EQ(Newest(ref), nullptr);
    ASSERT_TRUE(PumpUntil([] { return Newest("700001")->GetUnfilledQty() == 50; }));
    EXPECT_EQ(Newest("700001")->GetStatus(), 'F');
    EXPECT_EQ(g_TradeEngine->GetStockCashLongs()->GetQuantity("USMSFT"), 50);

    ASSERT_TRUE(PumpUntil([] { return Newest("700001")->GetUnfilledQty() == 0; }));
    EXPECT_EQ(Newest("700001")->GetStatus(), 'E');
    EXPECT_EQ(g_TradeEngine->GetWorkingOrders()->GetEntryStatus("700001"), 'D');
    EXPECT_FALSE(g_TradeEngine->GetStockCashLongs()->Contains("USMSFT") &&
                 g_TradeEngine->GetStockCashLongs()->GetQuantity("USMSFT") != 0);

    const double fill = SimOrder("700001").lastFillPrice;
    EXPECT_NEAR(g_TradeEngine->GetAccount()->GetTotalProfitLoss(), (fill - 10.0) * 100, 0.01);

    // The log holds the order as sent (by its reference 1: the session's first), its confirmations
    // by TradeID and both executions.
    const std::string log = File("TradeLog.txt");
    EXPECT_NE(log.find("Symbol:USMSFT,Price:0.0100000"), std::string::npos) << log;
    EXPECT_NE(log.find(",ID:1, TIME:"), std::string::npos) << log;
    EXPECT_NE(log.find("OrderServer Confirm:0,TradeID:700001,TokenID:1,Qty:100"), std::string::npos) << log;
    EXPECT_NE(log.find("Market Confirm:0,TradeID:700001"), std::string::npos) << log;
    EXPECT_NE(log.find("Market Execute:0,TradeID:700001,Reference:R700001,ExecID:X1"), std::string::npos) << log;
    EXPECT_NE(log.find("Volume:50,Unfill:50"), std::string::npos) << log;
    EXPECT_NE(log.find("Volume:50,Unfill:0"), std::string::npos) << log;
}

// The day's fills outlive the client: after a buy that adds to a long and one that covers part of
// a short, the program quits and logs in again, and the positions the server lists hold the
// fills, not the day's opening positions.
TEST_F(TradingE2eTest, PositionsAfterARestartHoldTheDaysFills) {
    SimConfig config = BookConfig();
    config.orders.defaultBehaviour.action = SimOrderAction::Fill;
    StartSim(config);
    ASSERT_TRUE(LogIn());
    COrderTicket buy = StockOrder("USMSFT", 'B', 'C', 600, 17.0);
    ASSERT_TRUE(Post(buy));
    COrderTicket cover = StockOrder("USIBM", 'B', 'C', 20, 130.0);
    ASSERT_TRUE(Post(cover));
    const auto held = [] {
        return std::make_pair(g_TradeEngine->GetStockCashLongs()->GetQuantity("USMSFT"),
                              g_TradeEngine->GetStockShorts()->GetQuantity("USIBM"));
    };
    ASSERT_TRUE(PumpUntil([&] { return held() == std::make_pair(700, 30); }))
        << held().first << " " << held().second;
    const double average = g_TradeEngine->GetStockCashLongs()->GetAveragePrice("USMSFT");

    CloseFrame();
    ASSERT_EQ(g_TradeEngine, nullptr);
    // The program starts again: nothing of the first session is left but the server's.
    e2e::ResetWire();
    g_WireSettings.gateways = {{"127.0.0.1", sim->Port(ServerConnection::Gateway)}};
    ASSERT_TRUE(LogIn());
    EXPECT_TRUE(PumpUntil([&] { return g_TradeEngine != nullptr && g_OrderSnapshotStarted.load() != 0 && held() == std::make_pair(700, 30); }))
        << held().first << " " << held().second;
    EXPECT_NEAR(g_TradeEngine->GetStockCashLongs()->GetAveragePrice("USMSFT"), average, 1e-4);
    EXPECT_FALSE(g_TradeEngine->GetStockCashLongs()->Contains("USIBM"));
}

TEST_F(TradingE2eTest, HeldOrderIsCancelled) {
    SimConfig config = BookConfig();
    config.orders.defaultBehaviour.action = SimOrderAction::Hold;
    StartSim(config);
    ASSERT_TRUE(LogIn());
    COrderTicket buy = StockOrder("USIBM", 'B', 'C', 100, 1.0);
    ASSERT_TRUE(Post(buy));
    ASSERT_TRUE(PumpUntil([] { return Confirmed("700001"); }));

    COrderTicket cancel = *Newest("700001");
    cancel.SetStatus('A');
    ASSERT_TRUE(PostOrder(cancel).Sent());
    // The engine marks the entry done before it stores the cancelled version: wait for both.
    ASSERT_TRUE(PumpUntil([] {
        return g_TradeEngine->GetWorkingOrders()->GetEntryStatus("700001") == 'D' && Newest("700001")->GetStatus() == 'L';
    }));
    EXPECT_EQ(Newest("700001")->GetStatus(), 'L');
    EXPECT_NE(File("TradeLog.txt").find("Market Cancel Execute:0,TradeID:700001"), std::string::npos);
    EXPECT_EQ(SimOrder("700001").state, 'L');
    EXPECT_EQ(g_TradeEngine->GetStockCashLongs()->GetQuantity("USIBM"), 0);
}

// After a restart the day's list brings back what each cancelled order left unfilled: one
// cancelled before any fill shows nothing filled, one partly filled and then cancelled shows
// its real fill, as the live rows did.
TEST_F(TradingE2eTest, CancelledOrdersListedAfterARestartKeepWhatWasFilled) {
    SimConfig config = BookConfig();
    config.orders.defaultBehaviour.action = SimOrderAction::Hold;
    StartSim(config);
    ASSERT_TRUE(LogIn());
    COrderTicket untouched = StockOrder("USIBM", 'B', 'C', 100, 1.0);
    ASSERT_TRUE(Post(untouched));
    ASSERT_TRUE(PumpUntil([] { return Confirmed("700001"); }));
    COrderTicket partly = StockOrder("USMSFT", 'B', 'C', 100, 2.0);
    ASSERT_TRUE(Post(partly));
    ASSERT_TRUE(PumpUntil([] { return Confirmed("700002"); }));
    ASSERT_TRUE(sim->FillOrder("700002", 30, 2.0));
    ASSERT_TRUE(PumpUntil([] { return Newest("700002")->GetUnfilledQty() == 70; }));
    for (const char* id : {"700001", "700002"}) {
        COrderTicket cancel = *Newest(id);
        cancel.SetStatus('A');
        ASSERT_TRUE(PostOrder(cancel).Sent());
        ASSERT_TRUE(PumpUntil([id] { return Newest(id)->GetStatus() == 'L'; })) << id;
    }

    CloseFrame();
    e2e::ResetWire();
    g_WireSettings.gateways = {{"127.0.0.1", sim->Port(ServerConnection::Gateway)}};
    ASSERT_TRUE(LogIn());
    ASSERT_TRUE(PumpUntil([] { return g_TradeEngine != nullptr && Newest("700001") && Newest("700002"); }));
    struct Want {
        const char* id;
        int filled, unfilled;
    };
    for (const Want& w : {Want{"700001", 0, 100}, Want{"700002", 30, 70}}) {
        const CTicketPtr t = Newest(w.id);
        EXPECT_EQ(t->GetStatus(), 'L') << w.id;
        EXPECT_EQ(t->GetLastFill(), w.filled) << w.id;
        EXPECT_EQ(t->GetUnfilledQty(), w.unfilled) << w.id;
    }
}

TEST_F(TradingE2eTest, RefusedOrderEndsWithTheServersReason) {
    SimConfig config = BookConfig();
    config.orders.defaultBehaviour.action = SimOrderAction::Refuse;
    config.orders.defaultBehaviour.reason = -5;
    StartSim(config);
    ASSERT_TRUE(LogIn());
    COrderTicket buy = StockOrder("USIBM", 'B', 'C', 100, 1.0);
    const std::string ref = buy.GetOrderId();
    ASSERT_TRUE(Post(buy));
    ASSERT_TRUE(PumpUntil([&] { return Newest(ref) != nullptr && Newest(ref)->GetStatus() == 'J'; }));
    EXPECT_STRNE(Newest(ref)->GetServerText(), "");
    EXPECT_EQ(g_TradeEngine->GetStockCashLongs()->GetQuantity("USIBM"), 0);
}

TEST_F(TradingE2eTest, DropCopiesOfAnotherSessionAreFollowed) {
    StartSim(BookConfig());
    ASSERT_TRUE(LogIn());
    CDropCopyMsg accepted;
    accepted.operation = 'U';
    accepted.tradeId = "800001";
    accepted.symbol = "USIBM";
    accepted.side = 'B';
    accepted.condition = "LMT";
    accepted.price = 100.0;
    accepted.shares = 100;
    accepted.route = "ARCA";
    ASSERT_EQ(sim->SendDropCopy(accepted), 1);
    ASSERT_TRUE(PumpUntil([] { return Newest("800001") != nullptr; }));

    CDropCopyMsg executed = accepted;
    executed.operation = 'T';
    executed.shares = 100;
    ASSERT_EQ(sim->SendDropCopy(executed), 1);
    // The dispatcher stores the executed ticket before it applies the fill to the positions and
    // the account, so wait for all three.
    PumpUntil([] {
        return Newest("800001")->GetStatus() == 'E' && g_TradeEngine->GetStockShorts()->GetQuantity("USIBM") == 0 &&
               std::abs(g_TradeEngine->GetAccount()->GetTotalProfitLoss() - 1000.0) < 0.01;
    });
    EXPECT_EQ(Newest("800001")->GetStatus(), 'E');
    // The buy covered the short of 50 at 120 from the log-in list.
    EXPECT_EQ(g_TradeEngine->GetStockShorts()->GetQuantity("USIBM"), 0);
    EXPECT_NEAR(g_TradeEngine->GetAccount()->GetTotalProfitLoss(), 50 * (120.0 - 100.0), 0.01);
    const std::string log = File("TradeLog.txt");
    EXPECT_NE(log.find("DropCopyAccepted:Account:SIM00001,Operate:U,Trade ID:800001"), std::string::npos) << log;
    EXPECT_NE(log.find("DropCopyExecuted:Account:SIM00001,Operate:T,Trade ID:800001"), std::string::npos) << log;
}

TEST_F(TradingE2eTest, AccountSwitchEmptiesTheEnginesLists) {
    StartSim(BookConfig());
    ASSERT_TRUE(LogIn());
    const auto oldAccount = g_TradeEngine->GetAccount();
    ASSERT_EQ(g_TradeEngine->GetOptionThrottle()->Check("MSFT", "AMEX", 'B', '1'), 1);
    ASSERT_GT(g_TradeEngine->GetWorkingOrders()->Count(), 0);

    ResetTradeEngineForAccountSwitch();
    EXPECT_EQ(g_TradeEngine->GetWorkingOrders()->Count(), 0);
    EXPECT_EQ(g_TradeEngine->GetStockCashLongs()->Count(), 0);
    EXPECT_EQ(g_TradeEngine->GetStockShorts()->Count(), 0);
    EXPECT_EQ(g_TradeEngine->GetOptionThrottle()->Count(), 0u);
    EXPECT_NE(g_TradeEngine->GetAccount(), oldAccount);
    // Whoever still held the old record keeps it whole.
    EXPECT_EQ(oldAccount->GetSessionClass(), 'A');
}

// Counts the account resets (replies '5'); added once for the whole run.
std::atomic<int> g_Resets{0};
void CountResets() {
    static std::once_flag added;
    std::call_once(added, [] { AddAccountResetHook([] { g_Resets.fetch_add(1); }); });
}

class ClientHeldOrdersE2eTest : public TradingE2eTest {
protected:
    // A buy of 300 USIBM shown 100 at a time, as the stock box makes it, and a trailing stop the
    // client holds; true once the first slice works under the server's TradeID 700001.
    bool MakeReserveAndTrigger() {
        COrderTicket slice = StockOrder("USIBM", 'B', 'C', 100, 1.0);
        COrderTicket held = slice;
        held.SetQuantity(200);
        held.SetUnfilledQty(200);
        held.SetLastFill(100);
        g_TradeEngine->GetReserveOrders()->AddFront(held, slice.GetOrderId());
        COrderTicket trail = StockOrder("USMSFT", 'S', 'C', 100, 9.0);
        trail.SetTradeCondition("TSS");
        g_TradeEngine->GetTriggerOrders()->AddFront(trail, "T1");
        return Post(slice) && PumpUntil([] { return Reserve("700001") != nullptr; });
    }
    static CTicketPtr Reserve(const std::string& id) {
        auto entry = g_TradeEngine->GetReserveOrders()->FindEntry(id);
        return entry ? entry->GetNewest() : nullptr;
    }
    static bool HoldsTrigger() { return g_TradeEngine->GetTriggerOrders()->FindEntry("T1") != nullptr; }
    // The main connection lost and made again; `whileDown` runs while the server refuses it.
    bool Reconnect(const std::function<void()>& whileDown = {}) {
        CountResets();
        const int before = g_Resets.load();
        if (whileDown) sim->RefuseConnects(ServerConnection::Main, std::chrono::seconds(30));
        sim->DropConnections(ServerConnection::Main);
        // The loss is noticed as the server closes; without a refusal the client may be back
        // before a look finds it down, and its log-in's reset tells then.
        if (!PumpUntil([&] { return g_MainConnected.load() == 0 || g_Resets.load() > before; })) return false;
        if (whileDown) {
            whileDown();
            sim->RefuseConnects(ServerConnection::Main, std::chrono::milliseconds(0));
        }
        // The reset clears the log-in data flag before its hooks run: set again, the new lists are in.
        return PumpUntil([&] { return g_Resets.load() > before && g_LoginDataDone.load() != 0; }, 60000);
    }
    const SimOrderState* SimSlice(const std::string& tradeId, std::vector<SimOrderState>& orders) const {
        orders = sim->Orders();
        for (const auto& o : orders)
            if (o.tradeId == tradeId) return &o;
        return nullptr;
    }
};

TEST_F(ClientHeldOrdersE2eTest, ANewLogInToTheSameAccountKeepsTheReserveAndTheTriggerOrderAndTheReserveGoesOn) {
    SimConfig config = BookConfig();
    config.orders.defaultBehaviour.action = SimOrderAction::Hold;
    StartSim(config);
    ASSERT_TRUE(LogIn());
    ASSERT_TRUE(MakeReserveAndTrigger());

    ASSERT_TRUE(Reconnect());
    ASSERT_NE(Reserve("700001"), nullptr);
    EXPECT_EQ(Reserve("700001")->GetQuantity(), 200);
    EXPECT_TRUE(HoldsTrigger());
    // The log-in listed the slice again under the key that links the reserve to it.
    ASSERT_NE(Newest("700001"), nullptr);

    // The slice fills after the log-in: the next one goes and the reserve follows it.
    ASSERT_TRUE(sim->FillOrder("700001", 100));
    ASSERT_TRUE(PumpUntil([] { return Reserve("700002") != nullptr; })) << File("TradeLog.txt");
    EXPECT_EQ(Reserve("700002")->GetQuantity(), 100);
    std::vector<SimOrderState> orders;
    const SimOrderState* next = SimSlice("700002", orders);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->request.symbol, "USIBM");
    EXPECT_EQ(next->request.quantity, 100);

    // That slice fills while nobody listens: the log-in lists it filled, and the last one goes.
    ASSERT_TRUE(Reconnect([this] { ASSERT_TRUE(sim->FillOrder("700002", 100)); }));
    ASSERT_TRUE(PumpUntil([this] {
        std::vector<SimOrderState> o;
        return SimSlice("700003", o) != nullptr;
    }));
    EXPECT_EQ(SimSlice("700003", orders)->request.quantity, 100);
    ASSERT_TRUE(PumpUntil([] { return g_TradeEngine->GetReserveOrders()->Count() == 0; }));
    EXPECT_TRUE(HoldsTrigger());
}

TEST_F(ClientHeldOrdersE2eTest, OnlyTheSameUserAndAccountKeepTheClientHeldOrders) {
    StartSim(BookConfig());
    ASSERT_TRUE(LogIn());
    const std::string account = g_SelectedAccount.Get();
    const std::string name = g_UserName.Get();
    ASSERT_FALSE(name.empty());
    struct Case {
        const char* what;
        std::string user, account;
        bool kept;
    } cases[] = {
        {"the same user and account", name, account, true},
        {"another account", name, "SIM00002", false},
        {"another user", "bob", account, false},
    };
    for (const Case& c : cases) {
        // Each case starts from a log-in of the kept identity, as a reply '5' makes it.
        g_UserName.Set(name);
        g_RequestedAccount.Set(account);
        ResetAccountState();
        g_TradeEngine->GetReserveOrders()->AddFront(StockOrder("USIBM", 'B', 'C', 200, 1.0), "700001");
        g_TradeEngine->GetTriggerOrders()->AddFront(StockOrder("USMSFT", 'S', 'C', 100, 9.0), "T1");
        g_UserName.Set(c.user);
        g_RequestedAccount.Set(c.account);
        ResetAccountState();
        EXPECT_EQ(g_TradeEngine->GetReserveOrders()->Count() == 1, c.kept) << c.what;
        EXPECT_EQ(HoldsTrigger(), c.kept) << c.what;
        EXPECT_EQ(g_TradeEngine->GetWorkingOrders()->Count(), 0) << c.what;
        g_TradeEngine->ResetReserveOrders();
        g_TradeEngine->ResetTriggerOrders();
    }
    g_UserName.Set(name);
    g_RequestedAccount.Set(account);
    g_SelectedAccount.Set(account);
}

TEST(AppSubsystemsTest, UninstallDeletesTheEngineAndPutsTheDefaultsBack) {
    ResetServiceHooks();
    ITradeEngineService* defaults = &TradeEngineService();
    {
        CAppSubsystems subsystems;
        subsystems.Install();
        EXPECT_EQ(&ShellSubsystems(), &subsystems);
        ShellSubsystems().CreateTradeEngine();
        ASSERT_NE(g_TradeEngine, nullptr);
        EXPECT_EQ(&TradeEngineService(), static_cast<ITradeEngineService*>(g_TradeEngine));
        ShellSubsystems().SetAccountSession(1, 'B', "EURUSDXX");
        EXPECT_EQ(g_TradeEngine->GetAccount()->GetSessionFlag(), 1);
        EXPECT_EQ(g_TradeEngine->GetAccount()->GetBaseCurrency(), "EURUSDX");
        // A second creation keeps the engine (and its lists) in place.
        CTradeEngine* first = g_TradeEngine;
        ShellSubsystems().CreateTradeEngine();
        EXPECT_EQ(g_TradeEngine, first);
        // Without an engine the account calls and the reset do nothing.
        ShellSubsystems().DeleteTradeEngine();
        EXPECT_EQ(g_TradeEngine, nullptr);
        ShellSubsystems().SetAccountPermission(0);
        ResetTradeEngineForAccountSwitch();
        ShellSubsystems().CreateTradeEngine();
    }
    EXPECT_EQ(g_TradeEngine, nullptr);
    EXPECT_EQ(&TradeEngineService(), defaults);
    EXPECT_EQ(dynamic_cast<CAppSubsystems*>(&ShellSubsystems()), nullptr);
}

}  // namespace
