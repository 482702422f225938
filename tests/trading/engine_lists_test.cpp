// The order lists: "TL" rebuilds the working orders and recounts the executed volume, "HS" is
// forwarded to the trade managers; a "TL" sent again does not double any order's history.
#include <gtest/gtest.h>

#include "engine_fixture.h"

namespace engine_test {
namespace {

// A "TL" row: status letter, then the 20 row fields and any tags.
std::string TlRow(char status, const std::string& fields) { return "\x01t,TL,"s + status + ",S," + fields + "\x03"; }

// Quantity 100 is followed by the unfilled 40, so 60 count as filled. T100 is the order id, and
// "?4=EUR" is a tag after the 20 fields that sets the currency.
const std::string kBuyRow = "USMSFT,B,ANY,25.5,100,40,GSCO,09:30:01,T100,REF1,D,0,,C,LMT,0,ARCA,,S,T,?4=EUR";

// Feeds list frames to the engine and checks the working orders, the account figures and the
// window messages that result. The letter after "TL" or "HS" steers a frame: '*' starts a list,
// '@' ends it, and other letters are the status of a row. "TL" rows go into the working orders and
// reach the trade managers, and the end mark sets off the recount; "HS" rows pass through and
// leave the working orders alone.
class EngineListsTest : public EngineTest {};

TEST_F(EngineListsTest, ListRowsBecomeWorkingOrdersAndAreAnnounced) {
    Server("\x01t,TL,*,S,\x03");
    // Drops whatever the start mark sent, so that message 0 below is the row itself.
    ClearProbes();
    Server(TlRow('P', kBuyRow));
    auto t = Newest("T100");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->GetStatus(), 'P');
    EXPECT_STREQ(t->GetSymbol(), "USMSFT");
    EXPECT_EQ(t->GetSide(), 'B');
    EXPECT_DOUBLE_EQ(t->GetPrice(), 25.5);
    // A row has one price, which fills both the current and the previous price of a new order.
    EXPECT_DOUBLE_EQ(t->GetPreviousPrice(), 25.5);
    EXPECT_EQ(t->GetQuantity(), 100);
    EXPECT_EQ(t->GetUnfilledQty(), 40);
    EXPECT_EQ(t->GetLastFill(), 60);
    EXPECT_STREQ(t->GetStatusTime(), "09:30:01");
    EXPECT_STREQ(t->GetMarketReference(), "REF1");
    EXPECT_EQ(t->GetTradeType(), 'C');
    EXPECT_EQ(t->GetOrderKind(), 'S');
    EXPECT_EQ(t->GetLiquidityFlag(), 'T');
    EXPECT_STREQ(t->GetCurrency(), "EUR");
    EXPECT_EQ(EntryStatus("T100"), 'P');

    auto& tm = P(WindowKind::TradeManager);
    // In order: the row, the open order change, the refresh of the stock page. The reads of got[0]
    // and got[1] rely on this order, hence the ASSERT.
    ASSERT_EQ(tm.Types(), "\x19\x1A\x08");
    auto row = ReadOrderRow(tm.got[0]);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->type, kWmListedOrder);
    EXPECT_EQ(row->quantity, "100");
    EXPECT_EQ(row->filled, "60");
    EXPECT_EQ(row->unfilled, "40");
    EXPECT_EQ(row->tif, "DAY");
    EXPECT_EQ(row->orderId, "T100");
    EXPECT_EQ(row->liquidity, "T");
    EXPECT_EQ(row->currency, "EUR");
    auto open = ReadOpenOrderChange(tm.got[1]);
    ASSERT_TRUE(open);
    EXPECT_EQ(open->orderId, "T100");
    EXPECT_EQ(open->unfilled, 40);
}

TEST_F(EngineListsTest, RowOfAKnownOrderIsItsOldestVersionAndASecondListAddsNothing) {
    COrderTicket mine = StockOrder('B', 100, 25.5);
    mine.SetStatus('S');
    AddWorking(mine, "T100");
    Server(TlRow('P', kBuyRow));
    auto entry = engine->GetWorkingOrders()->FindEntry("T100");
    // The row goes in behind the ticket already there: the newest version keeps its own 'S' and
    // the row's 'P' becomes the oldest.
    ASSERT_EQ(entry->Count(), 2);
    EXPECT_EQ(entry->GetNewest()->GetStatus(), 'S');
    EXPECT_EQ(entry->GetOldest()->GetStatus(), 'P');

    // The log-in after a reconnect sends the list again.
    Server("\x01t,TL,*,S,\x03");
    Server(TlRow('P', kBuyRow));
    Server("\x01t,TL,@,S,\x03");
    // The list counts orders and the entry counts versions: still one order with two versions
    // after the row came twice.
    EXPECT_EQ(engine->GetWorkingOrders()->Count(), 1);
    EXPECT_EQ(entry->Count(), 2);
}

TEST_F(EngineListsTest, EndedBulletAndReserveRowsTakeTheirSpecialForms) {
    ClearProbes();
    Server(TlRow('4', "USIBM,S,ANY,100,100,100,,10:00:00,T200,,D,0,,M,LMT,0,ARCA,,S,F"));
    // Status '4' is stored as 'D'. An ended order is announced with \x1B where a live one has
    // \x1A.
    EXPECT_EQ(EntryStatus("T200"), 'D');
    EXPECT_EQ(P(WindowKind::TradeManager).Types(), "\x19\x1B");

    Server(TlRow('P', "USIBM,S,ANY,100,100,100,,10:00:00,T201,,D,0,,S,LMT,0,ARCA,,B,F"));
    auto bullet = Newest("T201");
    ASSERT_TRUE(bullet);
    EXPECT_EQ(bullet->GetOrderKind(), 'S');
    // The 'B' in the kind field does not become the order kind: the ticket stays a stock order
    // with the bullet mark set.
    EXPECT_EQ(bullet->GetBullet(), 1);

    Server(TlRow('P', "USIBM,B,ANY,100,1000,1000,,10:00:00,T202,,D,0,,C,RSL,300,ARCA,,S,F"));
    auto reserve = Newest("T202");
    // For an RSL order the field after the condition is the shown size, and it lands in both the
    // stop price and the display type.
    EXPECT_DOUBLE_EQ(reserve->GetStopPrice(), 300.0);
    EXPECT_EQ(reserve->GetDisplayType(), 300);

    // SIAC goes back to NYSE for an account with the session flag.
    engine->GetAccount()->SetSessionFlag(1);
    Server(TlRow('A', "USIBM,B,ANY,100,10,10,,10:00:00,T203,,G,0,,C,LMT,0,SIAC,,S,F"));
    EXPECT_STREQ(Newest("T203")->GetRoute(), "NYSE");
    // The status letter is translated as well: 'A' in the row is 'd' on the ticket.
    EXPECT_EQ(Newest("T203")->GetStatus(), 'd');
}

TEST_F(EngineListsTest, ListEndRecountsTheExecutedVolume) {
    for (int q : {100, 200, 300}) {
        COrderTicket t = StockOrder('B', q);
        t.SetStatus('E');
        t.SetLastFill(q);
        t.SetUnfilledQty(0);
        AddWorking(t, "F" + std::to_string(q));
    }
    COrderTicket fut = StockOrder('B', 5);
    fut.SetOrderKind('F');
    fut.SetStatus('F');
    // The order is for 5 contracts with 2 filled. The recount goes by the last fill, so futures
    // add 2 and not 5.
    fut.SetLastFill(2);
    AddWorking(fut, "FUT");
    ClearProbes();
    // The end mark comes without a start or rows, so the recount works on the orders added above:
    // 100 + 200 + 300 shares and 2 contracts make 602.
    Server("\x01t,TL,@,S,\x03");
    const CAccountFigures f = engine->GetAccount()->Snapshot();
    EXPECT_EQ(f.stockSharesExecuted, 600);
    EXPECT_EQ(f.futuresContractsExecuted, 2);
    EXPECT_EQ(f.executedVolume, 602);
    EXPECT_EQ(P(WindowKind::InfoBarView).got, std::vector<std::string>{"\x01\x04,600,2,0\x03"s});
    EXPECT_EQ(P(WindowKind::Futures).got, std::vector<std::string>{"\x01\x05\x03"s});
    EXPECT_EQ(P(WindowKind::FuturesDome).got, std::vector<std::string>{"\x01\x05\x03"s});
    EXPECT_TRUE(P(WindowKind::TradeManager).got.empty());
}

TEST_F(EngineListsTest, HistoryRowsAreForwardedWithTheirWords) {
    Server("\x01t,HS,*,S,\x03");
    // status, side, trade type (14), bullet mark (19), condition (15), open/close (13) -> texts
    Server("\x01t,HS,P,S,USMSFT,B,ANY,25.5,100,60,40,GSCO,09:31:00,H1,,D,,,C,LMT,0,ARCA,,,T\x03");
    // The positions in the comment above count from 0 at the symbol. History rows have the filled
    // quantity as an extra field after the unfilled one, so later fields sit one place further on
    // than in a "TL" row.
    Server("\x01t,HS,P,S,USIBM,S,ANY,0,100,100,0,,09:32:00,H2,,I,,,S,RSL,300,ARCA,,B,F\x03");
    Server("\x01t,HS,4,S,USIBM,S,ANY,10,100,100,0,,09:33:00,H3,,X,,ST,M,STL,9.5,ARCA,,,\x03");
    Server("\x01t,HS,@,S,\x03");
    EXPECT_EQ(engine->GetWorkingOrders()->Count(), 0);
    const auto& got = P(WindowKind::TradeManager).got;
    // Start mark, three rows and end mark: unlike "TL" marks, these are forwarded too.
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(ReadHistoryMark(got[0]), '*');
    EXPECT_EQ(ReadHistoryMark(got[4]), '@');
    auto a = ReadOrderRow(got[1]), b = ReadOrderRow(got[2]), c = ReadOrderRow(got[3]);
    ASSERT_TRUE(a && b && c);
    // The row came in as 'P'; its filled part turns that into 'F', while the untouched second row
    // stays 'P'.
    EXPECT_EQ(a->status, 'F');   // 40 of 100 filled
    EXPECT_EQ(a->sideAndType, "BUY LMT");
    EXPECT_EQ(a->filled, "40");
    EXPECT_EQ(a->unfilled, "60");
    EXPECT_EQ(a->tif, "DAY");
    EXPECT_EQ(a->liquidity, "T");
    // The row has no currency tag, so USD is filled in.
    EXPECT_EQ(a->currency, "USD");
    EXPECT_EQ(b->status, 'P');
    // The wording is put together from the bullet mark 'B', the side 'S' and the condition RSL.
    EXPECT_EQ(b->sideAndType, "BULLET SELL RESERVE LMT");
    EXPECT_EQ(b->tif, "IOC");
    EXPECT_EQ(c->sideAndType, "SELL STOP LMT");
    // A time in force with no word of its own is passed on as the bare letter.
    EXPECT_EQ(c->tif, "X");
    EXPECT_EQ(c->statusText, pf::LoadString(357));
}

}  // namespace
}  // namespace engine_test
