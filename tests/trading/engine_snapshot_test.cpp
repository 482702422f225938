// The engine hub: the log-in's "PD" position list, the gate it opens for order events, the
// routing of order-server messages and echoes, the order-text log, the dispatcher's service
// registration, and lists replaced while others still use them.
#include <atomic>
#include <thread>

#include "tests/trading/engine_fixture.h"

namespace engine_test {
namespace {

using SnapshotTest = EngineTest;

std::string Row(const std::string& fields) { return "\x01t,PD," + fields + "\x03"; }

TEST_F(SnapshotTest, RowsBuildThePositionLists) {
    Snapshot(Row("USMSFT,,10.00,100,C,,,S,"));
    Snapshot(Row("USMSFT,,12.00,100,C,,,S,"));
    Snapshot(Row("USIBM,,50.00,200,M,,,S,"));
    Snapshot(Row("USAAPL,,20.00,300,S,,OP,S,T"));
    Snapshot(Row(".MSFTA,USMSFT,1.50,5,C,T,OP,O,"));
    Snapshot(Row(".MSFTB,USMSFT,2.00,4,C,F,OP,O,"));   // 'F' is short whatever the trade type
    Snapshot(Row(".MSFTC,USMSFT,2.00,4,M,T,CV,O,"));
    Snapshot(Row("\\ESZ6,,4500.00,2,M,T,OP,F,"));
    Snapshot(Row("\\NQZ6,,16000.00,1,M,F,OP,F,"));
    Snapshot(Row("USXYZ,,1.00,1,Q,,,S,"));             // no list takes it
    Snapshot(Row("USXYZ,,1.00,1,C,,,X,"));

    auto cash = engine->GetStockCashLongs();
    EXPECT_EQ(cash->GetQuantity("USMSFT"), 200);
    EXPECT_DOUBLE_EQ(cash->GetAveragePrice("USMSFT"), 11.0);
    EXPECT_EQ(cash->GetTranches("USMSFT")->size(), 2u);
    EXPECT_EQ(engine->GetStockMarginLongs()->GetQuantity("USIBM"), 200);
    EXPECT_EQ(engine->GetStockShorts()->GetQuantity("USAAPL"), 300);
    EXPECT_EQ(engine->GetStockShorts()->GetLockedQuantity("USAAPL"), 300);
    EXPECT_EQ(engine->GetStockShorts()->GetTranches("USAAPL")->at(0).bulletFlag, 1);
    EXPECT_EQ(engine->GetOptionCashLongs()->GetPosition(".MSFTA")->secondKey, "USMSFT");
    EXPECT_EQ(engine->GetOptionShorts()->GetQuantity(".MSFTB"), 4);
    EXPECT_EQ(engine->GetOptionMarginLongs()->GetTranches(".MSFTC")->at(0).OpenClose(), "CV");
    EXPECT_EQ(engine->GetFuturesLongs()->GetQuantity("\\ESZ6"), 2);
    EXPECT_EQ(engine->GetFuturesShorts()->GetQuantity("\\NQZ6"), 1);
    EXPECT_FALSE(cash->Contains("USXYZ"));
    EXPECT_EQ(monitor.size(), 9u);
    EXPECT_EQ(monitor[4], "+.MSFTA:1");
    EXPECT_EQ(monitor[7], "+\\ESZ6:2");
}

TEST_F(SnapshotTest, ZeroQuantityRowLeavesTheAverageAlone) {
    Snapshot(Row("USMSFT,,10.00,0,C,,,S,"));
    EXPECT_EQ(engine->GetStockCashLongs()->GetQuantity("USMSFT"), 0);
    EXPECT_DOUBLE_EQ(engine->GetStockCashLongs()->GetAveragePrice("USMSFT"), 0.0);
}

TEST_F(SnapshotTest, OrderEventsWaitForTheListToBegin) {
    g_OrderSnapshotStarted.store(0);
    AddWorking(StockOrder(), "17");
    Server("\x01o,0,T17,17,100,0,t\x03");
    Echo("\x01{,C,17,,,,\x03");
    EXPECT_EQ(Newest("17")->GetStatus(), 'S');
    // Order texts are logged whatever the gate.
    Server("\x01g,Order text 1\x03");
    EXPECT_NE(Log().find("\x01g,Order text 1\x03\n"), std::string::npos);

    Snapshot(Row("*"));
    EXPECT_EQ(g_OrderSnapshotStarted.load(), 1);
    Server("\x01o,0,T17,17,100,0,t\x03");
    EXPECT_EQ(Newest("T17")->GetStatus(), 'M');
}

TEST_F(SnapshotTest, EndOfTheListTellsThePositionWindows) {
    g_OrderSnapshotStarted.store(0);
    Snapshot(Row("USMSFT,,10.00,100,C,,,S,"));
    Snapshot(Row(".MSFTA,USMSFT,1.50,5,C,T,OP,O,"));
    DrainMainQueue();
    ClearProbes();
    const std::string end = Row("@");
    Snapshot(end);
    EXPECT_EQ(g_OrderSnapshotStarted.load(), 1);
    EXPECT_EQ(P(WindowKind::TradeManager).Types(), "\x08\x11\x12");
    for (WindowKind k : {WindowKind::Position, WindowKind::Stocks, WindowKind::Options, WindowKind::OptionOrderBox,
                         WindowKind::Futures, WindowKind::FuturesDome})
        EXPECT_EQ(P(k).got, std::vector<std::string>{end}) << static_cast<int>(k);
    EXPECT_TRUE(P(WindowKind::Xetra).got.empty());
    // Trade manager, account manager and info bar each subscribe the stock and the option;
    // the account manager also the option's underlying.
    const auto symbols = g_MainSubscriptions.Symbols();
    EXPECT_NE(std::find(symbols.begin(), symbols.end(), "USMSFT"), symbols.end());
    EXPECT_FALSE(g_OptionSubscriptions.Symbols().empty());
}

TEST_F(SnapshotTest, EchoesReachTheirHandlers) {
    AddWorking(StockOrder(), "T5");
    // A cancel echo adds the cancel-sent version.
    Echo("\x01{,C,T5,,,,\x03");
    EXPECT_EQ(Newest("T5")->GetStatus(), 'A');
    // An order event inside an echo is applied like the plain one.
    Echo("\x01{,m,0,T5,REF,EX,t,0,,txt\x03");
    EXPECT_EQ(Newest("T5")->GetStatus(), 'P');
    EXPECT_STREQ(Newest("T5")->GetMarketReference(), "REF");
    // Unknown inner kinds and frames too short for an inner message change nothing.
    Echo("\x01{,Z,1\x03");
    Echo("\x01{\x03");
    EXPECT_EQ(engine->GetWorkingOrders()->FindEntry("T5")->Count(), 3);
}

TEST_F(SnapshotTest, TheEngineServesTheDispatcherWhileRegistered) {
    EXPECT_EQ(&TradeEngineService(), &DefaultTradeEngineService());
    engine->Register();
    EXPECT_EQ(&TradeEngineService(), engine.get());
    EXPECT_EQ(&PriceAlertService(), engine.get());
    engine->GetAccount()->AddRoute("ARCA");
    engine->GetAccount()->SetSessionFlag(1);
    EXPECT_TRUE(TradeEngineService().IsRouteAllowed("ARCA"));
    EXPECT_FALSE(TradeEngineService().IsRouteAllowed("INET"));
    EXPECT_EQ(TradeEngineService().SessionFlag(), 1);
    engine.reset();
    EXPECT_EQ(&TradeEngineService(), &DefaultTradeEngineService());
    EXPECT_EQ(&PriceAlertService(), &DefaultPriceAlertService());
}

TEST_F(SnapshotTest, AResetListStaysAliveForItsHolder) {
    AddWorking(StockOrder(), "T6");
    auto held = engine->GetWorkingOrders();
    auto positions = engine->GetStockCashLongs();
    Snapshot(Row("USMSFT,,10.00,100,C,,,S,"));
    engine->ResetWorkingOrders();
    engine->ResetStockCashLongs();
    engine->ResetAccount();
    EXPECT_EQ(held->Count(), 1);
    EXPECT_EQ(positions->Count(), 1);
    EXPECT_EQ(engine->GetWorkingOrders()->Count(), 0);
    EXPECT_EQ(engine->GetStockCashLongs()->Count(), 0);
    EXPECT_NE(engine->GetWorkingOrders(), held);
}

TEST_F(SnapshotTest, ResetsRaceNoHandler) {
    // The account switch replaces the lists on the user-interface thread while the dispatcher
    // applies order events: neither may see a freed list.
    std::atomic<bool> stop{false};
    std::thread resetter([&] {
        while (!stop.load()) {
            engine->ResetWorkingOrders();
            engine->ResetStockCashLongs();
            engine->ResetAccount();
        }
    });
    for (int i = 0; i < 300; ++i) {
        const std::string id = std::to_string(i);
        COrderTicket t = StockOrder();
        t.SetOrderId(id);
        engine->GetWorkingOrders()->AddFront(t, id);
        Server("\x01o,0,T" + id + "," + id + ",100,0,t\x03");
        Server("\x01" "e,0,T" + id + ",R,E,10.00,100,0,0,t,ARCA,T\x03");
    }
    stop.store(true);
    resetter.join();
    SUCCEED();
}

}  // namespace
}  // namespace engine_test
