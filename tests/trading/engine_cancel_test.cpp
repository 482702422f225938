// Cancel confirmations ('c', 'b') and market cancel executions ('f'): version and entry
// statuses, the cancel-replace values restored or committed, bullet shares given back once,
// a closed trade the order carried, the reserve and the windows.
#include "tests/trading/engine_fixture.h"

namespace engine_test {
namespace {

using CancelTest = EngineTest;

// Each case puts a fresh 'M' order under T1, sends one frame and checks two separate statuses:
// that of the newest version and that of the entry holding the versions. For 'f', codes 0, 2, 3, 4
// and 8 end the entry ('D'), while 7, M and Q leave it at 'P'; no 'c' or 'b' code here ends it.
TEST_F(CancelTest, StatusTable) {
    struct Case {
        // The literals are split after \x01 because a hex escape takes every hex digit that
        // follows, so \x01c would be read as one character. Frames starting with 'o' or 'm' need
        // no split.
        const char* frame;
        char version;
        char entry;
    } cases[] = {
        {"\x01" "c,0,T1,R,0\x03", 'B', 'P'},           {"\x01" "c,1,T1,R,4\x03", 'C', 'P'},
        {"\x01" "c,2,T1,R,4\x03", 'c', 'P'},           {"\x01" "c,9,T1,R,0\x03", 'M', 'P'},
        {"\x01" "b,0,T1,R,E,t,0,,x\x03", 'G', 'P'},    {"\x01" "b,1,T1,R,E,t,0,,x\x03", 'C', 'P'},
        {"\x01" "b,2,T1,R,E,t,0,,x\x03", 'c', 'P'},    {"\x01" "f,0,T1,R,E,t\x03", 'L', 'D'},
        {"\x01" "f,2,T1,R,E,t\x03", 'D', 'D'},         {"\x01" "f,3,T1,R,E,t\x03", 'L', 'D'},
        {"\x01" "f,8,T1,R,E,t\x03", 'L', 'D'},         {"\x01" "f,4,T1,R,E,t\x03", '4', 'D'},
        {"\x01" "f,7,T1,R,E,t\x03", 'D', 'P'},         {"\x01" "f,M,T1,R,E,t\x03", 'a', 'P'},
        {"\x01" "f,Q,T1,R,E,t\x03", 'M', 'P'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        engine->ResetWorkingOrders();
        COrderTicket t = StockOrder();
        // A code without a status of its own, such as 9 or Q, is expected to leave this 'M' in the
        // new version.
        t.SetStatus('M');
        AddWorking(t, "T1");
        Server(c.frame);
        EXPECT_EQ(Newest("T1")->GetStatus(), c.version);
        EXPECT_EQ(EntryStatus("T1"), c.entry);
        EXPECT_STREQ(Newest("T1")->GetMarketReference(), "R");
    }
}

// Current fields hold the replace, the previous fields the order it came from. Condition,
// qualifier and time in force are set only as previous values; the current ones stay as StockOrder
// gives them (LMT, ANY, 'D'), so a restore and a commit lead to different results.
COrderTicket ReplacePending() {
    // A replace of 100 at 10.00, stop 9.50 to 200 at 10.50, stop 9.80, 30 filled before.
    COrderTicket t = EngineTest::StockOrder('B', 200, 10.5);
    t.SetEntryPrice(10.5);
    t.SetStatus('Y');
    t.SetReplacePending(1);
    t.SetLastFill(30);
    // The open quantity belongs to the new size: 200 - 30 = 170.
    t.SetUnfilledQty(170);
    t.SetStopPrice(9.8);
    t.SetPreviousStopPrice(9.5);
    t.SetPreviousPrice(10.0);
    t.SetPreviousQuantity(100);
    t.SetPreviousCondition("MKT");
    t.SetPreviousQualifier("AON");
    t.SetPreviousTIFType('M');
    t.SetPreviousTIFPeriod(5);
    return t;
}

TEST_F(CancelTest, RefusedReplaceRestoresThePreviousValues) {
    for (const char* frame : {"\x01" "c,2,T2,R,0\x03", "\x01" "b,2,T2,R,E,t,0,,x\x03"}) {
        SCOPED_TRACE(frame);
        engine->ResetWorkingOrders();
        AddWorking(ReplacePending(), "T2");
        Server(frame);
        auto v = Newest("T2");
        EXPECT_DOUBLE_EQ(v->GetPrice(), 10.0);
        EXPECT_DOUBLE_EQ(v->GetEntryPrice(), 10.0);  // where the next change starts
        EXPECT_EQ(v->GetQuantity(), 100);
        // Filled shares survive the refusal: 200 - 170 = 30 are filled, so 100 - 30 = 70 stay
        // open.
        EXPECT_EQ(v->GetUnfilledQty(), 70);
        EXPECT_DOUBLE_EQ(v->GetStopPrice(), 9.5);
        EXPECT_STREQ(v->GetTradeCondition(), "MKT");
        EXPECT_STREQ(v->GetQualifier(), "AON");
        EXPECT_EQ(v->GetTIFType(), 'M');
        EXPECT_EQ(v->GetTIFPeriod(), 5);
        EXPECT_EQ(v->GetReplacePending(), 0);
    }
}

// The way a refused replace really comes about: fills, the echo of the replace, then the
// refusal. What comes back is the old order less everything filled, with its old stop.
TEST_F(CancelTest, RefusedReplaceAfterTwoFillsAndTheEchoRestoresTheOrder) {
    // The volume also forms the ExecID, so the fills of 30 and 20 carry the different ids X30 and
    // X20.
    auto exec = [](int volume, int unfill) {
        return "\x01" "e,0,T20,REF,X" + std::to_string(volume) + ",10.00," + std::to_string(volume) + "," +
               std::to_string(unfill) + ",1.00,09:40:00,ARCA,T\x03";
    };
    for (const char* refusal : {"\x01" "c,2,T20,R,0\x03", "\x01" "b,2,T20,R,E,t,0,,x\x03"}) {
        SCOPED_TRACE(refusal);
        engine->ResetWorkingOrders();
        COrderTicket t = StockOrder('B', 100, 10.0);
        t.SetStopPrice(9.5);
        t.SetStatus('M');
        AddWorking(t, "T20");
        Server(exec(30, 70));
        // The last fill is now 20, but 50 are filled in all. A restore counting only the last fill
        // would reopen 80 instead of 50.
        Server(exec(20, 50));
        ASSERT_EQ(Newest("T20")->GetUnfilledQty(), 50);
        Echo("\x01{,L,S,USMSFT,,ACC1,10.5000,200,B,D,0,C,,LMT,ARCA,ANY,9.8000,,trader1, ,T20,10:20:00\x03");
        auto echoed = Newest("T20");
        ASSERT_EQ(echoed->GetStatus(), 'Y');
        EXPECT_DOUBLE_EQ(echoed->GetStopPrice(), 9.8);
        EXPECT_DOUBLE_EQ(echoed->GetPreviousStopPrice(), 9.5);
        // The echo applies the 50 filled shares to the new size: 200 - 50 = 150.
        EXPECT_EQ(echoed->GetUnfilledQty(), 150);

        Server(refusal);
        auto v = Newest("T20");
        EXPECT_EQ(v->GetStatus(), 'c');
        EXPECT_EQ(v->GetQuantity(), 100);
        // Worked back from the echoed version: 200 - 150 = 50 filled, and 100 - 50 = 50 open.
        EXPECT_EQ(v->GetUnfilledQty(), 50);
        EXPECT_DOUBLE_EQ(v->GetPrice(), 10.0);
        EXPECT_DOUBLE_EQ(v->GetStopPrice(), 9.5);
        EXPECT_EQ(v->GetReplacePending(), 0);
    }
}

// Code M goes the other way from a refusal: the current values are copied over the previous ones
// and the pending flag is cleared, so the previous fields now hold 200 at 10.50.
TEST_F(CancelTest, DoneReplaceCommitsTheCurrentValues) {
    AddWorking(ReplacePending(), "T3");
    Server("\x01" "f,M,T3,R,E,t\x03");
    auto v = Newest("T3");
    EXPECT_DOUBLE_EQ(v->GetPreviousPrice(), 10.5);
    EXPECT_EQ(v->GetPreviousQuantity(), 200);
    EXPECT_DOUBLE_EQ(v->GetPreviousStopPrice(), 9.8);
    EXPECT_STREQ(v->GetPreviousCondition(), "LMT");
    EXPECT_STREQ(v->GetPreviousQualifier(), "ANY");
    EXPECT_EQ(v->GetPreviousTIFType(), 'D');
    EXPECT_EQ(v->GetReplacePending(), 0);
}

TEST_F(CancelTest, CancelledBulletSellGivesItsUnfilledSharesBackOnce) {
    engine->GetBulletShares().AddTotal("USAAPL", 1000);
    engine->GetBulletShares().AddUsed("USAAPL", 500);
    COrderTicket t = StockOrder('S', 500, 20.0, 'S', "USAAPL");
    t.SetBullet(1);
    // 300 of the 500 are sold and stay used. The cancel frees just these 200, so used goes from
    // 500 to 300 and available is 1000 - 300 = 700.
    t.SetUnfilledQty(200);
    AddWorking(t, "T4");
    Server("\x01" "f,0,T4,R,E,t\x03");
    EXPECT_EQ(engine->GetBulletShares().Get("USAAPL")->used, 300);
    EXPECT_EQ(engine->GetBulletShares().Get("USAAPL")->available, 700);
    EXPECT_EQ(ReadBulletAvailability(P(WindowKind::Bullet).got.at(0)), "USAAPL");
}

// The ticket itself carries a closed trade that is not yet in the account: flag, profit and cost.
// The cancel that ends the order books it as one long trade.
TEST_F(CancelTest, CancelledPartlyFilledSellRecordsWhatItCarried) {
    COrderTicket t = StockOrder('S', 100, 12.0, 'C');
    t.SetSellCloseFlag(1);
    t.SetRealizedPnl(140.0);
    t.SetClosedCost(820.0);
    t.SetUnfilledQty(20);
    AddWorking(t, "T5");
    Server("\x01" "f,0,T5,R,E,t\x03");
    const auto f = engine->GetAccount()->Snapshot();
    EXPECT_EQ(f.trades, 1);
    EXPECT_DOUBLE_EQ(f.totalProfitLoss, 140.0);
    EXPECT_DOUBLE_EQ(f.closedCost, 820.0);
    EXPECT_EQ(f.longTrades, 1);
    auto v = Newest("T5");
    // The new version no longer carries the trade, so it is not there to be booked a second time.
    EXPECT_EQ(v->GetSellCloseFlag(), 0);
    EXPECT_DOUBLE_EQ(v->GetRealizedPnl(), 0.0);
    // The cancel ends the order: rows 4, 6 and the end row with the filled total, the page.
    Probe& tm = P(WindowKind::TradeManager);
    EXPECT_EQ(tm.Types(), "\x04\x06\x07\x08");
    // 100 ordered less 20 still open gives 80 filled.
    EXPECT_EQ(ReadOrderRow(tm.OfType(kWmEndRow)[0])->filled, "80");
    EXPECT_NE(Log().find("Market Cancel Execute:0,TradeID:T5,Reference:R,ExecID:E,Time:t\n"), std::string::npos);
}

TEST_F(CancelTest, UnlistedOrderGetsItsVersionAndNoMessage) {
    COrderTicket t = StockOrder();
    t.SetListed(0);
    AddWorking(t, "T6");
    Server("\x01" "b,0,T6,R,E,t,0,,x\x03");
    Server("\x01" "c,1,T6,R,4\x03");
    EXPECT_EQ(Newest("T6")->GetStatus(), 'C');
    // One version from AddWorking and one for each of the two confirmations.
    EXPECT_EQ(engine->GetWorkingOrders()->FindEntry("T6")->Count(), 3);
    for (auto& [k, p] : probes) EXPECT_TRUE(p->got.empty()) << static_cast<int>(k);
}

TEST_F(CancelTest, WindowsOfAConfirmedCancel) {
    AddWorking(StockOrder(), "T7");
    Server("\x01" "c,0,T7,R,0\x03");
    Probe& tm = P(WindowKind::TradeManager);
    // Code 0 leaves the entry at 'P', so no end row follows the order row and the open-order
    // change.
    ASSERT_EQ(tm.Types(), "\x04\x06");
    auto row = ReadOrderRow(tm.got[0]);
    EXPECT_EQ(row->status, 'B');
    // A 'c' frame has no time field, unlike 'b' and 'f', so the row's time is empty.
    EXPECT_EQ(row->eventTime, "");
    // The frame's last field is the reason number by which the text is looked up.
    EXPECT_EQ(row->serverText, COrderTicket::GetReasonText(0));
    auto box = ReadMarketEvent(P(WindowKind::Stocks).got.at(0));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->status, 'B');
    EXPECT_EQ(box->tradeId, "T7");
}

TEST_F(CancelTest, CancelledChildEndsItsReserve) {
    COrderTicket r = StockOrder('B', 1000);
    r.SetLastFill(300);
    // Reserve and child share the key T8, and the reserve's last fill of 300 matches the child's
    // size.
    ASSERT_TRUE(engine->GetReserveOrders()->AddFront(r, "T8"));
    AddWorking(StockOrder('B', 300), "T8");
    Server("\x01" "f,3,T8,R,E,t\x03");
    EXPECT_EQ(engine->GetReserveOrders()->Count(), 0);
    // The reserve's removal (0x16) comes after the messages about the child. No end row (0x07) is
    // sent here, although code 3 ends the entry, as the status table shows.
    EXPECT_EQ(P(WindowKind::TradeManager).Types(), "\x04\x06\x08\x16");
}

TEST_F(CancelTest, UnknownOrderOnlyLogs) {
    Server("\x01" "c,0,NOPE,R,0\x03");
    Server("\x01" "f,0,NOPE,R,E,t\x03");
    for (auto& [k, p] : probes) EXPECT_TRUE(p->got.empty()) << static_cast<int>(k);
    // The log line is written even though no entry matches the id.
    EXPECT_NE(Log().find("OrderServer Cancel Confirm:0,TradeID:NOPE"), std::string::npos);
}

}  // namespace
}  // namespace engine_test
