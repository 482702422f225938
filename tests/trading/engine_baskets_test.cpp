// What the server keeps for the account, through the engine: stored basket lines, bullet grants
// and the share rebuild, general and specific alert rows, general alert events and balances.
// A list the server sends again (the log-in after a reconnect) replaces what it describes.
#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "trading/AlertRecords.h"
#include "trading/PostOrder.h"

namespace engine_test {
namespace {

// Feeds hand-written server frames straight into the engine's handlers on the test's own thread
// and compares what the engine then holds, sends and posts. The fixture adds probes for two more
// window kinds and an empty event log to what its base sets up. Each test plays frames through one
// of four short wrappers, then reads the engine's stores, the main queue, the log file or the
// frames a probe collected. Several tests replay the same frames, so that a handler which adds
// where it must replace shows up as a doubled figure.
class EngineServerListsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        for (WindowKind k : {WindowKind::Alerts, WindowKind::AlertSetupView}) {
            GetWindowRegistry(k).Reset();
            GetWindowRegistry(k).SetLimit(4);
            probes[k] = std::make_unique<Probe>(k);
            // A fatal failure here makes gtest skip the test body, so no test runs with a probe
            // that gets nothing.
            ASSERT_TRUE(probes[k]->registered);
        }
        // Truncated so that a test can compare the whole file with just the lines it caused.
        ASSERT_TRUE(g_GeneralAlertLog.Open((dir / "GeneralAlertEvent.txt").string(), pf::LogStream::Mode::Truncate));
    }
    void TearDown() override {
        g_GeneralAlertLog.Close();
        EngineTest::TearDown();
    }
    // The handler gets the frame's length through a pointer to a local copy, so anything it writes
    // back is lost. The length counts the closing \x03 and must fit in a short.
    template <class Fn>
    void Call(Fn fn, const std::string& frame) {
        short length = static_cast<short>(frame.size());
        (engine.get()->*fn)(frame.data(), &length);
    }
    void Basket(const std::string& f) { Call(&CTradeEngine::OnBasketLine, f); }
    void Bullet(const std::string& f) { Call(&CTradeEngine::OnBulletShares, f); }
    void Alert(const std::string& f) { Call(&CTradeEngine::OnAlertMessage, f); }
    void Balance(const std::string& f) { Call(&CTradeEngine::OnAccountBalance, f); }
    // Binary mode keeps line ends as written. A file that can't be opened reads as an empty
    // string.
    std::string File(const char* name) const {
        std::ifstream in(dir / name, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};

TEST_F(EngineServerListsTest, BasketLinesFillTheStoreAndAListSentAgainReplacesIt) {
    const std::vector<std::string> list = {
        "\x01r,*\x03",
        "\x01r,Tech,S,300,USMSFT,25.5,INET,LMT,S,D,ANY,S,N,,0,0,,100\x03",
        "\x01r,Tech,S,100,USIBM,0,ARCA,MKT,M,D,ANY,S,N,,0,0,,100\x03",
        "\x01r,Energy,B,50,USXOM,0,ARCA,MKT,M,D,ANY,S,N,,0,0,,100\x03",
        "\x01r,@\x03",
    };
    for (const auto& f : list) Basket(f);
    auto store = engine->GetBasketStore();
    auto tech = store->Lines("Tech");
    ASSERT_TRUE(tech);
    ASSERT_EQ(tech->size(), 2u);
    // Both Tech rows carry S after the basket name, yet the first is expected as 'T' and the
    // second as 'S': the stored side is not a plain copy of that field.
    EXPECT_EQ((*tech)[0].side, 'T');
    EXPECT_EQ((*tech)[1].side, 'S');
    // Counts baskets, not lines: three rows under two names.
    EXPECT_EQ(store->Count(), 2);
    // No window is told: the basket window reads the store.
    for (auto& [k, p] : probes) EXPECT_TRUE(p->got.empty());

    for (const auto& f : list) Basket(f);
    // Appending instead of replacing would give 4 lines here and 2 for Energy.
    EXPECT_EQ(store->Lines("Tech")->size(), 2u);
    EXPECT_EQ(store->Lines("Energy")->size(), 1u);
}

TEST_F(EngineServerListsTest, BulletGrantsAddUpAndTheRebuildCountsThemOnce) {
    Bullet("\x01x,*\x03");
    Bullet("\x01x,USMSFT,300\x03");
    Bullet("\x01x,USMSFT,200\x03");
    Bullet("\x01x,@\x03");
    auto bullets = engine->GetBulletPositions();
    // One symbol, although two grants came in: 300 + 200 = 500, with each grant kept as its own
    // tranche.
    EXPECT_EQ(bullets->Count(), 1);
    EXPECT_EQ(bullets->GetQuantity("USMSFT"), 500);
    auto tranches = bullets->GetTranches("USMSFT");
    ASSERT_TRUE(tranches);
    ASSERT_EQ(tranches->size(), 2u);
    EXPECT_EQ((*tranches)[0].kind, 'B');
    EXPECT_EQ((*tranches)[1].kind, 'B');

    engine->RebuildBulletShares();
    EXPECT_EQ(engine->GetBulletShares().Get("USMSFT")->total, 500);

    // The log-in data again after a reconnect: the same grants, the same figures.
    Bullet("\x01x,*\x03");
    Bullet("\x01x,USMSFT,300\x03");
    Bullet("\x01x,USMSFT,200\x03");
    Bullet("\x01x,@\x03");
    engine->RebuildBulletShares();
    // Adding the repeated grants to the first ones would make this 1000.
    EXPECT_EQ(engine->GetBulletPositions()->GetQuantity("USMSFT"), 500);
    EXPECT_EQ(engine->GetBulletShares().Get("USMSFT")->total, 500);
    EXPECT_EQ(engine->GetBulletShares().Get("USMSFT")->available, 500);
}

TEST_F(EngineServerListsTest, GeneralAlertRowsOfTheAccountAreKeptOncePerName) {
    // The four fields after the name match the four getters checked below: T gives 1, F gives 0,
    // and x, being neither, gives 0 as well.
    const std::string row = "\x01w,g,ACC1,Gappers,T,F,x,T,0,0.0000,P,0.0000,P,T,0,0,0,T,F,F,F\x03";
    Alert(row);
    Alert("\x01w,g,ACC2,Other,T,F,F,F,0,0,P,0,P,T,0,0,0,T,F,F,F\x03");
    ASSERT_EQ(engine->GeneralAlertCount(), 1);
    auto alerts = engine->GetGeneralAlerts();
    EXPECT_EQ(alerts[0].GetCrossed(), 1);
    EXPECT_EQ(alerts[0].GetLocked(), 0);
    EXPECT_EQ(alerts[0].GetIntradayHigh(), 0);
    EXPECT_EQ(alerts[0].GetIntradayLow(), 1);
    // Sent again, the row replaces its definition instead of adding a second one.
    Alert("\x01w,g,ACC1,Gappers,F,T,F,F,0,0.0000,P,0.0000,P,T,0,0,0,T,F,F,F\x03");
    ASSERT_EQ(engine->GeneralAlertCount(), 1);
    EXPECT_EQ(engine->GetGeneralAlerts()[0].GetLocked(), 1);
    // Unlike specific alerts, these definitions queue nothing for the server.
    EXPECT_TRUE(DrainMainQueue().empty());
    for (auto& [k, p] : probes) EXPECT_TRUE(p->got.empty());
}

TEST_F(EngineServerListsTest, SpecificAlertRowsSubscribeAndAnnounceTheirAutomaticOrderOnce) {
    // The next reference id handed out is therefore 42.
    SetOrderRefIdCounter(41);
    engine->GetAccount()->Update([](CAccountFigures& f) { f.accountType = 'D'; });
    // This row has no automatic order: its third flag is F and its order fields are empty. It must
    // not use up a reference id, or the next alert would get 43.
    Alert("\x01w,s,ACC1,plain,USIBM,F,T,F,0,0,101.0000,1.0000,P,0,,, , ,F,F,\x03");
    EXPECT_TRUE(P(WindowKind::TradeManager).got.empty());
    Alert("\x01w,s,ACC1,buyer,USMSFT,F,T,T,0,0,26.5000,1.5000,P,300,ARCA,LMT,D,B,F,T,ANY\x03");
    EXPECT_EQ(P(WindowKind::TradeManager).got,
              std::vector<std::string>{"\x01\x1C,A,B,300,300,USMSFT,26.5000,ARCA,LMT,M,D,ANY,42\x03"s});
    // Both alerts subscribe, with or without an order. The literals are split after \x01 because
    // the A would otherwise be read as a further hex digit.
    EXPECT_EQ(DrainMainQueue(), (std::vector<std::string>{"\x01" "A,1,1,USIBM\x03", "\x01" "A,1,1,USMSFT\x03"}));
    ASSERT_EQ(engine->PriceAlertCount(), 2);
    EXPECT_STREQ(engine->GetPriceAlerts()[1].GetRefId(), "42");
    EXPECT_STREQ(engine->GetPriceAlerts()[0].GetRefId(), "");
    EXPECT_TRUE(engine->IsSymbolInPriceAlerts("USMSFT"));

    // Sent again: the same alert under the same reference id, no second automatic-order row.
    P(WindowKind::TradeManager).got.clear();
    Alert("\x01w,s,ACC1,buyer,USMSFT,F,T,T,0,0,26.5000,1.5000,P,300,ARCA,LMT,D,B,F,T,ANY\x03");
    EXPECT_EQ(engine->PriceAlertCount(), 2);
    // A repeat treated as a new alert would carry 43.
    EXPECT_STREQ(engine->GetPriceAlerts()[1].GetRefId(), "42");
    EXPECT_TRUE(P(WindowKind::TradeManager).got.empty());
    // Another account's rows change nothing and send nothing.
    DrainMainQueue();
    // The row carries an order and would subscribe USAAPL if the account were not checked.
    Alert("\x01w,s,ACC2,theirs,USAAPL,F,T,T,0,0,1,1,P,1,ARCA,LMT,D,B,F,T,ANY\x03");
    EXPECT_EQ(engine->PriceAlertCount(), 2);
    EXPECT_TRUE(DrainMainQueue().empty());
}

TEST_F(EngineServerListsTest, GeneralEventsAreLoggedAsReceivedAndShownInTheAlertsWindows) {
    const std::string event = "\x01w,e,g,c,USMSFT,25.10,25.00\x03";
    Alert(event);
    Alert("\x01w,e,g,z,USMSFT\x03");   // an unknown kind is logged like any other
    Alert("\x01w,q,whatever\x03");     // an unknown form is dropped
    EXPECT_EQ(File("GeneralAlertEvent.txt"), event + "\n" + "\x01w,e,g,z,USMSFT\x03\n");
    // Windows get the bare frame; the line end belongs to the log alone.
    EXPECT_EQ(P(WindowKind::Alerts).got, (std::vector<std::string>{event, "\x01w,e,g,z,USMSFT\x03"}));
    // An event is not a definition, so it adds no alert.
    EXPECT_EQ(engine->GeneralAlertCount(), 0);
}

TEST_F(EngineServerListsTest, BalanceOfTheAccountSetsItsFiguresAndTellsTheInfoBars) {
    // Another account's figures come first, while the balance is still zero, so a missing account
    // check would show at once.
    Balance("\x01\x11,ACC2,1,2,3\x03");
    EXPECT_EQ(engine->GetAccount()->GetCashBalance(), 0.0);
    EXPECT_TRUE(P(WindowKind::InfoBarView).got.empty());

    Balance("\x01\x11,ACC1,50000.5,25000.25,12000\x03");
    auto account = engine->GetAccount();
    EXPECT_DOUBLE_EQ(account->GetDayTradingBuyingPower(), 50000.5);
    EXPECT_DOUBLE_EQ(account->GetOvernightBuyingPower(), 25000.25);
    EXPECT_DOUBLE_EQ(account->GetCashBalance(), 12000.0);
    // The frame carries no figures; it only signals the change.
    EXPECT_EQ(P(WindowKind::InfoBarView).got, std::vector<std::string>{"\x01\x06,\x03"s});
}


// A symbol of a client-held trigger order counts as used, as a price alert's does: the chart
// cache keeps its live feed for it.
TEST_F(EngineServerListsTest, TriggerOrdersKeepTheirSymbolsInUse) {
    COrderTicket t;
    t.SetSymbol("USMSFT");
    t.SetSide('B');
    t.SetQuantity(100);
    engine->GetTriggerOrders()->AddFront(t, "T1");
    EXPECT_TRUE(engine->IsSymbolInAutoOrders("USMSFT"));
    EXPECT_FALSE(engine->IsSymbolInAutoOrders("USIBM"));
    // A null symbol is answered with false.
    EXPECT_FALSE(engine->IsSymbolInAutoOrders(nullptr));

    // The free function answers through whichever service is registered here.
    SetPriceAlertService(engine.get());
    EXPECT_TRUE(IsSymbolInAutoOrders("USMSFT"));
    // Unregistered before the engine goes, since the service is a raw pointer to it. With no
    // service the answer is false, even though the trigger order is still held.
    SetPriceAlertService(nullptr);
    EXPECT_FALSE(IsSymbolInAutoOrders("USMSFT"));
}

}  // namespace
}  // namespace engine_test
