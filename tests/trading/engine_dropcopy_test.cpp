// Drop copies of the account's orders (accepted, executed, cancelled) and the echo of a
// cancel-replace: the working orders, the positions and closed trades, the trade log and the
// windows. Drop copies of another account are ignored like its echoes.
#include <gtest/gtest.h>

#include "engine_fixture.h"

namespace engine_test {
namespace {

// Adds the helpers that build and deliver drop copies. The tests rely on the state the fixture
// leaves: account ACC1 and the order snapshot started. Without either, a copy would be ignored.
class EngineDropCopyTest : public EngineTest {
protected:
    // The engine takes the length through a pointer to short, so it needs a variable of its own,
    // and a frame must stay below 32768 bytes.
    void Drop(const std::string& frame) {
        short length = static_cast<short>(frame.size());
        engine->OnDropCopy(frame.data(), &length);
    }
    // Operations used here are 'U' accepted, 'T' executed and 'V' cancelled. As a side, 'T' means
    // a short sale, so the two must not be mixed up. Fields without a parameter are fixed, which
    // is why the tests find EX1, ER7 and note again.
    static std::string Frame(const char* account, char op, const char* id, char side, const char* price,
                             const char* shares, const char* liquidity = "") {
        // The s suffix applies to both joined literals and makes the first operand a std::string;
        // adding a const char* to a plain literal would not compile.
        return "\x01" "d,"s + account + "," + op + "," + id + ",USMSFT," + side + ",LMT,REF9,EX1,ER7," + price + "," +
               shares + ",10:15:00,note,ARCA," + liquidity + "\x03";
    }
};

// One accepted copy is enough to build a complete working order, with the whole quantity open.
TEST_F(EngineDropCopyTest, AcceptedCopyOfAnUnknownOrderCreatesIt) {
    Drop(Frame("ACC1", 'U', "D1", 'B', "25.5", "100"));
    auto t = Newest("D1");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->GetStatus(), 'P');
    EXPECT_EQ(t->GetQuantity(), 100);
    EXPECT_EQ(t->GetUnfilledQty(), 100);
    EXPECT_EQ(t->GetOrderKind(), 'S');
    // Not in the frame: the user, like the time in force 'D' below, is filled in by the engine.
    EXPECT_STREQ(t->GetUserName(), "trader1");
    EXPECT_STREQ(t->GetExecId(), "EX1");
    EXPECT_STREQ(t->GetDropCopyAccount(), "ER7");
    EXPECT_STREQ(t->GetServerText(), "note");
    // Changed and cancelled like an order sent here: the change starts from the copy's price.
    EXPECT_DOUBLE_EQ(t->GetEntryPrice(), 25.5);
    EXPECT_STREQ(t->GetAccount(), "ACC1");
    EXPECT_EQ(t->GetTIFType(), 'D');
    EXPECT_EQ(P(WindowKind::TradeManager).Types(), "\x04\x06\x08");
    auto row = ReadOrderRow(P(WindowKind::TradeManager).got[0]);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->status, 'P');
    EXPECT_EQ(row->quantity, "100");
    EXPECT_EQ(row->filled, "0");
    EXPECT_EQ(row->price, "25.5");
    EXPECT_EQ(row->serverText, "note");
    // Compares the whole log, so a second line for the same copy would fail. The blank line at the
    // end belongs to the entry.
    EXPECT_EQ(Log(),
              "DropCopyAccepted:Account:ACC1,Operate:U,Trade ID:D1,Symbol:USMSFT,Side:B,Trade Condition:LMT,"
              "Reference:REF9,ExecID:EX1,Executed Ref ID:ER7,Price:25.5,Shares:100,Time:10:15:00,Text:note,"
              "Route:ARCA\n\n");
}

// Three separate reasons to ignore a copy: account ACC2, the unknown operation 'P', and a snapshot
// that has not started.
TEST_F(EngineDropCopyTest, CopiesOfAnotherAccountBeforeTheSnapshotOrUnknownOperationsChangeNothing) {
    Drop(Frame("ACC2", 'U', "D1", 'B', "25.5", "100"));
    Drop(Frame("ACC1", 'P', "D2", 'B', "25.5", "100"));
    // Switched off only after the first two frames, so that each of those is refused for its own
    // reason.
    g_OrderSnapshotStarted.store(0);
    Drop(Frame("ACC1", 'U', "D3", 'B', "25.5", "100"));
    EXPECT_EQ(engine->GetWorkingOrders()->Count(), 0);
    // An ignored copy is not logged either.
    EXPECT_EQ(Log(), "");
    for (auto& [k, p] : probes) EXPECT_TRUE(p->got.empty());
}

// The copy adds an 'L' version as a second one, and the order row carries the copy's text while
// the end row has none.
TEST_F(EngineDropCopyTest, CancelledCopyAddsAnEndedVersion) {
    AddWorking(StockOrder('B', 100, 25.5), "D1");
    Drop(Frame("ACC1", 'V', "D1", 'B', "25.5", "100"));
    auto entry = engine->GetWorkingOrders()->FindEntry("D1");
    ASSERT_EQ(entry->Count(), 2);
    EXPECT_EQ(entry->GetNewest()->GetStatus(), 'L');
    auto& tm = P(WindowKind::TradeManager);
    EXPECT_EQ(tm.Types(), "\x04\x06\x07\x08");
    EXPECT_EQ(ReadOrderRow(tm.got[0])->serverText, "note");
    EXPECT_EQ(ReadOrderRow(tm.got[2])->serverText, "");
}

// The frame's side 'T' is stored as two fields, side 'S' and trade type 'S'. Opening a position
// realises nothing, so trades stays 0, while the 100 shares do count as executed.
TEST_F(EngineDropCopyTest, ExecutedShortSaleOpensAShortAndRecordsNothing) {
    Drop(Frame("ACC1", 'T', "D1", 'T', "30", "100", "F"));
    auto shorts = engine->GetStockShorts();
    EXPECT_EQ(shorts->GetQuantity("USMSFT"), 100);
    EXPECT_DOUBLE_EQ(shorts->GetAveragePrice("USMSFT"), 30.0);
    const CAccountFigures f = engine->GetAccount()->Snapshot();
    EXPECT_EQ(f.trades, 0);
    EXPECT_EQ(f.stockSharesExecuted, 100);
    auto t = Newest("D1");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->GetStatus(), 'E');
    EXPECT_EQ(t->GetSide(), 'S');
    EXPECT_EQ(t->GetTradeType(), 'S');
    EXPECT_EQ(t->GetLastFill(), 100);
    EXPECT_EQ(t->GetLiquidityFlag(), 'F');
    // Compares the last message byte for byte; earlier ones to the same window are not checked.
    EXPECT_EQ(P(WindowKind::AccountManager).got.back(), "\x01" "a,\x04\x03"s);
    EXPECT_EQ(P(WindowKind::InfoBarView).got.back(), "\x01\x05\x03"s);
}

// 100 shares sold short at 30 and bought back at 28 bring (30 - 28) * 100 = 200. The profit is in
// the account as soon as the buy is handled.
TEST_F(EngineDropCopyTest, ExecutedBuyCoveringAShortRecordsTheClosedTradeAtOnce) {
    Drop(Frame("ACC1", 'T', "S1", 'T', "30", "100"));
    // Leaves only the buy's messages, so that the last order row and end row below cannot come
    // from the short sale.
    ClearProbes();
    Drop(Frame("ACC1", 'T', "B1", 'B', "28", "100"));
    // A position closed to zero is removed, not kept with quantity 0.
    EXPECT_FALSE(engine->GetStockShorts()->Contains("USMSFT"));
    const CAccountFigures f = engine->GetAccount()->Snapshot();
    EXPECT_EQ(f.trades, 1);
    EXPECT_DOUBLE_EQ(f.totalProfitLoss, 200.0);
    auto& tm = P(WindowKind::TradeManager);
    const auto rows = tm.OfType(kWmOrderRow);
    ASSERT_FALSE(rows.empty());
    auto exec = ReadOrderRow(rows.back());
    EXPECT_EQ(exec->status, 'E');
    EXPECT_EQ(exec->filled, "100");
    EXPECT_EQ(exec->unfilled, "0");
    auto end = ReadOrderRow(tm.OfType(kWmEndRow).back());
    EXPECT_EQ(end->quantity, "100");
    EXPECT_EQ(end->filled, "100");
}

// The copy's fill comes on top of the order instead of using up its open shares. An order of 100
// with 30 filled grows by 50 to 150, and the growth is applied to the old version too: its
// unfilled quantity goes from 70 to 120.
TEST_F(EngineDropCopyTest, ExecutedCopyOfAKnownOrderRaisesItsVersions) {
    COrderTicket mine = StockOrder('B', 100, 25.0, 'C');
    mine.SetUnfilledQty(70);   // 30 already filled
    mine.SetEntryPrice(25.0);
    mine.SetTIFType('G');
    AddWorking(mine, "D1");
    engine->GetAccount()->Update([](CAccountFigures& f) { f.accountType = 'C'; });
    Drop(Frame("ACC1", 'T', "D1", 'B', "24.5", "50"));
    auto entry = engine->GetWorkingOrders()->FindEntry("D1");
    const auto versions = entry->Versions();
    // Versions run from newest to oldest: [0] is the fill, [1] the order as it was added.
    ASSERT_EQ(versions.size(), 2u);
    EXPECT_EQ(versions[1]->GetQuantity(), 150);
    EXPECT_EQ(versions[1]->GetUnfilledQty(), 120);
    EXPECT_EQ(versions[0]->GetQuantity(), 150);
    // The fill's price is the version's; the order keeps its own price and terms.
    EXPECT_DOUBLE_EQ(versions[0]->GetPrice(), 24.5);
    EXPECT_DOUBLE_EQ(versions[0]->GetEntryPrice(), 25.0);
    EXPECT_EQ(versions[0]->GetTIFType(), 'G');
    EXPECT_STREQ(versions[0]->GetQualifier(), "ANY");
    auto end = ReadOrderRow(P(WindowKind::TradeManager).OfType(kWmEndRow).back());
    EXPECT_EQ(end->quantity, "150");
    // 30 filled before plus 50 now; 150 - 80 leaves the same 70 open as before the copy.
    EXPECT_EQ(end->filled, "80");
    // Only the 50 of the copy: the earlier 30 were set on the ticket and went through no
    // execution.
    EXPECT_EQ(engine->GetStockCashLongs()->GetQuantity("USMSFT"), 50);
}

TEST_F(EngineDropCopyTest, CancelReplaceEchoKeepsThePreviousValues) {
    COrderTicket mine = StockOrder('B', 100, 10.0);
    mine.SetUnfilledQty(80);   // 20 filled
    AddWorking(mine, "R1");
    ClearProbes();
    // The symbol field carries a suffix after '|' that is cut off: the row below shows plain
    // USMSFT.
    Echo("\x01{,L,S,USMSFT|X,,ACC1,10.5000,200,B,I,0,C,GSCO,LMT,ARCA,ANY,0.0000,,trader1, ,R1,10:20:00\x03");
    auto v = Newest("R1");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->GetStatus(), 'Y');
    EXPECT_DOUBLE_EQ(v->GetPrice(), 10.5);
    EXPECT_DOUBLE_EQ(v->GetEntryPrice(), 10.5);   // where the next change starts
    EXPECT_DOUBLE_EQ(v->GetPreviousPrice(), 10.0);
    EXPECT_EQ(v->GetQuantity(), 200);
    EXPECT_EQ(v->GetPreviousQuantity(), 100);
    // The 20 shares filled before count against the new size: 200 - 20 = 180.
    EXPECT_EQ(v->GetUnfilledQty(), 180);
    EXPECT_EQ(v->GetTIFType(), 'I');
    EXPECT_EQ(v->GetPreviousTIFType(), 'D');
    EXPECT_EQ(v->GetReplacePending(), 1);
    auto row = ReadOrderRow(P(WindowKind::TradeManager).got.at(0));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->status, 'Y');
    EXPECT_EQ(row->symbol, "USMSFT");
    EXPECT_EQ(row->eventTime, "10:20:00");
    // The log gives the echo's full 200 as unfilled and leaves the fill empty, while the version
    // holds 180.
    EXPECT_NE(Log().find("SENT CANCEL REPLACE BUY LMT,Qty:200,Fill:,Unfill:200,Symbol:USMSFT,Price:10.5000"),
              std::string::npos);

    // Another account's echo changes nothing and writes nothing.
    const std::string before = Log();
    Echo("\x01{,L,S,USMSFT,,ACC2,11.0000,300,B,D,0,C,,LMT,ARCA,ANY,0.0000,,x, ,R1,10:21:00\x03");
    // Still the original and the first echo.
    EXPECT_EQ(engine->GetWorkingOrders()->FindEntry("R1")->Count(), 2);
    EXPECT_EQ(Log(), before);
}

}  // namespace
}  // namespace engine_test
