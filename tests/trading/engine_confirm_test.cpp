// Order confirmations of the order server ('o') and of the market ('m'): the working order's
// versions and key, the trade-manager rows, the order boxes of the order's market, the
// bullet and futures windows, the reserve that follows its child and the trade log.
#include "tests/trading/engine_fixture.h"

namespace engine_test {
namespace {

using ConfirmTest = EngineTest;

// The server's TradeID T900 takes the place of the reference 17 as the order's key. The
// confirmation adds a version to the same entry, and the reference stays reachable as the first
// id; the rename message and the order box carry it as their token.
TEST_F(ConfirmTest, AcceptanceRenamesTheOrderAndAnnouncesIt) {
    AddWorking(StockOrder(), "17");
    Server("\x01o,0,T900,17,100,0,09:30:01\x03");

    EXPECT_EQ(engine->GetWorkingOrders()->FindEntry("17"), nullptr);
    auto v = Newest("T900");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->GetStatus(), 'M');
    EXPECT_STREQ(v->GetOrderId(), "T900");
    EXPECT_STREQ(v->GetStatusTime(), "09:30:01");
    EXPECT_EQ(v->GetUnfilledQty(), 100);
    // The version added under 17 moved along with the key; the confirmed one makes two.
    EXPECT_EQ(engine->GetWorkingOrders()->FindEntry("T900")->Count(), 2);
    EXPECT_EQ(*engine->GetWorkingOrders()->GetFirstId("T900"), "17");

    Probe& tm = P(WindowKind::TradeManager);
    ASSERT_EQ(tm.Types(), "\x04\x05\x08");
    auto row = ReadOrderRow(tm.got[0]);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->status, 'M');
    EXPECT_EQ(row->quantity, "100");
    // Filled is quantity less unfilled: 100 - 100 = 0.
    EXPECT_EQ(row->filled, "0");
    EXPECT_EQ(row->unfilled, "100");
    EXPECT_EQ(row->orderId, "T900");
    EXPECT_EQ(row->tif, "DAY");
    auto rename = ReadOrderIdChange(tm.got[1]);
    ASSERT_TRUE(rename);
    EXPECT_EQ(rename->tradeId, "T900");
    EXPECT_EQ(rename->tokenId, "17");

    // The US stock boxes hear of it; no other market's boxes do.
    ASSERT_EQ(P(WindowKind::Stocks).got.size(), 1u);
    auto box = ReadOrderConfirmEvent(P(WindowKind::Stocks).got[0]);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->tokenId, "17");
    EXPECT_EQ(box->tradeId, "T900");
    EXPECT_TRUE(P(WindowKind::Euronext).got.empty());
    EXPECT_TRUE(P(WindowKind::Bullet).got.empty());

    EXPECT_NE(Log().find("OrderServer Confirm:0,TradeID:T900,TokenID:17,Qty:100,ReasonID:0,Time:09:30:01\n"),
              std::string::npos);
}

// The frame brings no TradeID, so the entry keeps the reference 18 as its key and the messages
// name the order by it. The refused version is 'J' and the entry ends with 'D'.
TEST_F(ConfirmTest, RejectionEndsTheOrderUnderItsReference) {
    AddWorking(StockOrder(), "18");
    Server("\x01o,1,,18,100,3,09:30:02\x03");

    auto v = Newest("18");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->GetStatus(), 'J');
    EXPECT_EQ(std::string(v->GetServerText()), COrderTicket::GetReasonText(3));
    EXPECT_EQ(EntryStatus("18"), 'D');

    Probe& tm = P(WindowKind::TradeManager);
    // With no new id there is no rename (0x05); an end row (0x07) closes the sequence.
    ASSERT_EQ(tm.Types(), "\x04\x06\x07");
    auto row = ReadOrderRow(tm.got[0]);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->orderId, "18");
    EXPECT_EQ(row->serverText, COrderTicket::GetReasonText(3));
    auto change = ReadOpenOrderChange(tm.got[1]);
    ASSERT_TRUE(change);
    EXPECT_EQ(change->orderId, "18");
    EXPECT_EQ(change->status, 'J');
    auto end = ReadOrderRow(tm.got[2]);
    ASSERT_TRUE(end);
    // The reason stands in the order row; the end row leaves the text empty.
    EXPECT_EQ(end->serverText, "");
}

// Status 2 has the same outcome as status 1, also when the reason number is 0.
TEST_F(ConfirmTest, StatusTwoEndsTheOrderLikeARejection) {
    AddWorking(StockOrder(), "19");
    Server("\x01o,2,,19,100,0,09:30:03\x03");
    EXPECT_EQ(EntryStatus("19"), 'D');
    EXPECT_EQ(Newest("19")->GetStatus(), 'J');
    EXPECT_EQ(P(WindowKind::TradeManager).Types(), "\x04\x06\x07");
    // Nothing pending is left to hold shares for a sell that no longer exists.
    EXPECT_EQ(engine->GetWorkingOrders()->SumPendingBuys("USMSFT", 0, 0), 0);
}

// Only a reserve exists under 21, no working order. The missing order raises a message box, yet
// handling goes on to the reserve, which is rekeyed from 21 to T21. Stopping at the failed lookup
// would leave the reserve under the old reference while the server already names the child T21.
TEST_F(ConfirmTest, UnknownOrderAsksAndTheReserveStillFollows) {
    COrderTicket reserve = StockOrder('B', 1000);
    reserve.SetLastFill(300);
    reserve.SetOrderId("21");
    ASSERT_TRUE(engine->GetReserveOrders()->AddFront(reserve, "21"));

    Server("\x01o,0,T21,21,300,0,09:31:00\x03");

    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], pf::LoadString(388));
    auto r = engine->GetReserveOrders()->FindEntry("T21");
    ASSERT_NE(r, nullptr);
    // Both places change, the entry's key and the id inside the ticket.
    EXPECT_STREQ(r->GetNewest()->GetOrderId(), "T21");
    Probe& tm = P(WindowKind::TradeManager);
    // Without a working order there is no order row, just the rename of the reserve.
    ASSERT_EQ(tm.got.size(), 1u);
    auto m = ReadAutoOrderIdChange(tm.got[0]);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->tokenId, "21");
    EXPECT_EQ(m->tradeId, "T21");

    // A refusal drops the reserve keyed by the reference.
    ASSERT_TRUE(engine->GetReserveOrders()->AddFront(reserve, "22"));
    // The ticket still names order 21 while its key is 22, so the removal checked below goes by
    // the key. The earlier rename is cleared to leave only the messages of the refusal.
    tm.got.clear();
    Server("\x01o,1,,22,300,0,09:31:01\x03");
    EXPECT_EQ(engine->GetReserveOrders()->FindEntry("22"), nullptr);
    EXPECT_EQ(tm.Types(), "\x16");
}

// The status before the frame matters for code 0: 'M' becomes 'P', but a version waiting on a
// replace ('Y') becomes 'd'. Code 2 leaves version and entry at 'M' and 'P' and still sends an end
// row, so an end row does not imply an ended entry.
TEST_F(ConfirmTest, MarketConfirmationStatuses) {
    struct Case {
        char before;
        const char* frame;
        char version;
        char entry;
        const char* tmTypes;
    } cases[] = {
        {'M', "\x01m,0,T1,REF,EX1,09:32:00,0,,OK\x03", 'P', 'P', "\x04\x06\x08"},
        {'Y', "\x01m,0,T1,REF,EX1,09:32:00,0,,OK\x03", 'd', 'P', "\x04\x06\x08"},
        {'M', "\x01m,1,T1,REF,EX1,09:32:00,7,,NO\x03", 'J', 'D', "\x04\x06\x07\x08"},
        {'M', "\x01m,2,T1,REF,EX1,09:32:00,0,,END\x03", 'M', 'P', "\x04\x06\x07\x08"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        engine->ResetWorkingOrders();
        // Probes collect across frames, so without this the message types of the previous case
        // would be compared too.
        ClearProbes();
        COrderTicket t = StockOrder();
        t.SetStatus(c.before);
        t.SetUnfilledQty(60);
        AddWorking(t, "T1");
        Server(c.frame);
        auto v = Newest("T1");
        EXPECT_EQ(v->GetStatus(), c.version);
        EXPECT_EQ(EntryStatus("T1"), c.entry);
        EXPECT_STREQ(v->GetMarketReference(), "REF");
        EXPECT_STREQ(v->GetExecId(), "EX1");
        EXPECT_EQ(P(WindowKind::TradeManager).Types(), c.tmTypes);
        const auto ends = P(WindowKind::TradeManager).OfType(kWmEndRow);
        // Codes 1 and 2 are the ones with an end row; with 60 of 100 unfilled, its filled total is
        // 40.
        if (!ends.empty()) {
            EXPECT_EQ(ReadOrderRow(ends[0])->filled, "40");
        }
        ASSERT_EQ(P(WindowKind::Stocks).got.size(), 1u);
        EXPECT_TRUE(ReadMarketEvent(P(WindowKind::Stocks).got[0]));
    }
}

// Listed 0 silences the windows, but the version and the trade log are kept up.
TEST_F(ConfirmTest, UnlistedOrderChangesButTellsNobody) {
    COrderTicket t = StockOrder();
    t.SetListed(0);
    AddWorking(t, "T2");
    Server("\x01m,0,T2,R,E,09:33:00,0,,\x03");
    EXPECT_EQ(Newest("T2")->GetStatus(), 'P');
    for (auto& [k, p] : probes) EXPECT_TRUE(p->got.empty()) << static_cast<int>(k);
    EXPECT_NE(Log().find("Market Confirm:0,TradeID:T2"), std::string::npos);
}

// For stock orders the first two letters of the symbol pick the boxes: US for one kind, FR and BE
// for another, DE for a third. GB reaches none of them, and neither does a bare US with nothing
// after it. The option and the future each reach two kinds of window.
TEST_F(ConfirmTest, OrderBoxesOfTheOrdersMarket) {
    struct Case {
        char kind;
        const char* symbol;
        std::vector<WindowKind> reached;
    } cases[] = {
        {'S', "USIBM", {WindowKind::Stocks}},
        {'S', "FRAIR", {WindowKind::Euronext}},
        {'S', "BEABI", {WindowKind::Euronext}},
        {'S', "DESAP", {WindowKind::Xetra}},
        {'S', "GBVOD", {}},
        {'S', "US", {}},
        {'O', ".MSFTA", {WindowKind::Options, WindowKind::OptionOrderBox}},
        {'F', "\\ESZ6", {WindowKind::Futures, WindowKind::FuturesDome}},
    };
    const std::vector<WindowKind> boxes = {WindowKind::Stocks,  WindowKind::Euronext,       WindowKind::Xetra,
                                           WindowKind::Options, WindowKind::OptionOrderBox, WindowKind::Futures,
                                           WindowKind::FuturesDome};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol);
        engine->ResetWorkingOrders();
        ClearProbes();
        COrderTicket t = StockOrder('B', 100, 10.0, 'C', c.symbol);
        t.SetOrderKind(c.kind);
        AddWorking(t, "T3");
        Server("\x01m,0,T3,R,E,09:34:00,0,,\x03");
        // Goes over the whole list of boxes, not just the expected ones, so a message to a wrong
        // market fails as well.
        for (WindowKind k : boxes) {
            const bool expected = std::find(c.reached.begin(), c.reached.end(), k) != c.reached.end();
            // Filtered by type because a window may also receive other messages.
            const auto events = P(k).OfType(kWmMarketEvent);
            EXPECT_EQ(events.size(), expected ? 1u : 0u) << static_cast<int>(k);
        }
    }
}

// An accepted future is handed to the futures windows as 'P', where an accepted stock order gets
// 'M'.
TEST_F(ConfirmTest, FuturesWindowsGetTheVersionThenARefresh) {
    COrderTicket t = StockOrder('S', 2, 4500.0, 'M', "\\ESZ6");
    t.SetOrderKind('F');
    AddWorking(t, "31");
    Server("\x01o,0,T31,31,2,0,09:35:00\x03");
    for (WindowKind k : {WindowKind::Futures, WindowKind::FuturesDome}) {
        Probe& p = P(k);
        ASSERT_EQ(p.updates.size(), 1u);
        // Updates are recorded apart from the messages in got; the pair shows the order already
        // under its new id T31.
        EXPECT_EQ(p.updates[0], std::make_pair(std::string("T31"), 'P'));
        // The refresh (type 4 without fields) comes before the order box's 'o' line.
        ASSERT_GE(p.got.size(), 2u);
        EXPECT_TRUE(IsSignal(p.got[0], 0x04));
        EXPECT_TRUE(ReadOrderConfirmEvent(p.got[1]));
    }
    // 0x12 stands where a stock order's sequence has 0x08.
    EXPECT_EQ(P(WindowKind::TradeManager).Types(), "\x04\x05\x12");
}

// Two cases are called bullet here: an order of kind 'B', whose news goes to the bullet window,
// and a sell with the bullet flag set, which draws on the share pool kept by symbol.
TEST_F(ConfirmTest, BulletOrdersTellTheBulletWindow) {
    // A bullet buy reaches only the bullet window.
    COrderTicket buy = StockOrder('B', 500, 0.0, 'C', "USAAPL");
    buy.SetOrderKind('B');
    AddWorking(buy, "41");
    Server("\x01o,1,,41,500,2,09:36:00\x03");
    Probe& bullet = P(WindowKind::Bullet);
    ASSERT_EQ(bullet.Types(), "\x05\x06");
    auto e = ReadBulletOrderEvent(bullet.got[0]);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->quantity, "500");
    // The refusal sends two events, type 0x05 with the order's 500 and then type 0x06 with
    // quantity 0.
    EXPECT_EQ(ReadBulletOrderEvent(bullet.got[1])->quantity, "0");
    EXPECT_TRUE(P(WindowKind::TradeManager).got.empty());
    EXPECT_TRUE(P(WindowKind::Stocks).got.empty());

    // An accepted bullet sell ties up its shares; the market's refusal gives back the unfilled.
    engine->GetBulletShares().AddTotal("USAAPL", 1000);
    COrderTicket sell = StockOrder('S', 400, 20.0, 'S', "USAAPL");
    sell.SetBullet(1);
    AddWorking(sell, "42");
    // Removes the messages of the refused buy, so that got.at(0) below is the first one caused by
    // the sell.
    ClearProbes();
    Server("\x01o,0,T42,42,400,0,09:36:01\x03");
    EXPECT_EQ(engine->GetBulletShares().Get("USAAPL")->used, 400);
    EXPECT_EQ(ReadBulletAvailability(bullet.got.at(0)), "USAAPL");
    Server("\x01m,1,T42,R,E,09:36:02,5,,\x03");
    // Nothing was filled, so all 400 return: used is 400 - 400 = 0 and the full 1000 is available.
    EXPECT_EQ(engine->GetBulletShares().Get("USAAPL")->used, 0);
    EXPECT_EQ(engine->GetBulletShares().Get("USAAPL")->available, 1000);
}

// Three frames are sent but two drops are expected. The 'm' frame has all eight fields after its
// letter, with an empty TradeID, while the 'o' frames are short of fields.
TEST_F(ConfirmTest, ShortAndHostileFramesChangeNothing) {
    AddWorking(StockOrder(), "51");
    for (const std::string& f : {"\x01o\x03"s, "\x01o,\x03"s, "\x01m,0,,,,,,,\x03"s}) Server(f);
    EXPECT_EQ(engine->DroppedMessageCount(), 2u);
    // A TradeID too long for a key leaves the order under its reference.
    Server("\x01o,0," + std::string(300, 'X') + ",51,100,0,t\x03");
    // The 300-character id is not taken as a key, so the order can still be found under 51, and
    // its newest version has the 'M' of an accepted order.
    ASSERT_NE(engine->GetWorkingOrders()->FindEntry("51"), nullptr);
    EXPECT_EQ(Newest("51")->GetStatus(), 'M');
    // A line break inside a field cannot start a line of its own in the trade log.
    Server("\x01o,1,\nForged:1,51,100,0,t\x03");
    // Looks for the word at the start of a line; the field's text may still appear within the
    // confirmation's own line.
    EXPECT_EQ(Log().find("\nForged"), std::string::npos);
}

}  // namespace
}  // namespace engine_test
