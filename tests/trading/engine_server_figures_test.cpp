// Figures and texts from the server that must not hurt the engine: counts out of range are
// refused where the message is read, sums of counts in range saturate instead of wrapping,
// control bytes never reach "TradeLog.txt", and fills the positions cannot take are shown to
// the user.
#include <climits>

#include "engine_fixture.h"
#include "trading/OrderEchoes.h"
#include "trading/PostOrder.h"
#include "trading/ServerQuantity.h"

namespace engine_test {
namespace {

// Builds raw server frames around a count given as text, so a test can put in a number that no int
// could hold, and sets up holdings directly instead of through messages.
class ServerFiguresTest : public EngineTest {
protected:
    // The literal is split after "\x01" because 'e' is a hex digit: written in one piece, "\x01e"
    // would be the single byte 0x1e. The 'd' of the drop copy needs the same split; the 'o', 't'
    // and 'g' frames below do not.
    static std::string Exec(const std::string& id, const std::string& volume, const std::string& unfill) {
        return "\x01" "e,0," + id + ",R,E,12.00," + volume + "," + unfill + ",0,10:00:00,ARCA,F\x03";
    }
    // The s suffix covers the joined literal and makes it a std::string. Without it, adding the
    // char op would move a pointer instead of appending a letter.
    static std::string DropCopy(char op, const char* id, const std::string& shares) {
        return "\x01" "d,ACC1,"s + op + "," + id + ",USMSFT,B,LMT,REF9,EX1,ER7,25.5," + shares +
               ",10:15:00,note,ARCA,\x03";
    }
    void Drop(const std::string& frame) {
        short length = static_cast<short>(frame.size());
        engine->OnDropCopy(frame.data(), &length);
    }
    // The tranche and the symbol's totals are set separately, so both must be given the same
    // figures. A failed ASSERT_TRUE leaves only this helper, not the test that called it.
    void HoldCash(const char* symbol, int quantity, double price) {
        CPositionTranche t;
        t.quantity = quantity;
        t.price = price;
        t.kind = 'S';
        auto list = engine->GetStockCashLongs();
        ASSERT_TRUE(list->AddTranche(t, symbol));
        list->SetQuantity(symbol, quantity);
        list->SetAveragePrice(symbol, price);
    }
};

// Each message carries one count that no order can have; the message is dropped whole and
// counted, and nothing it names changes.
TEST_F(ServerFiguresTest, CountsOutOfRangeAreRefusedWhereTheMessageIsRead) {
    // The values fail in different ways: a plain negative, a number that fits an int but is over
    // the limit, INT_MAX + 1, INT_MIN, and one too large even for 64 bits.
    const std::string bad[] = {"-100", "1000000000", "2147483648", "-2147483648", "99999999999999999999"};
    for (const std::string& n : bad) {
        SCOPED_TRACE(n);
        // A fresh engine for each value, so a change let through by one cannot hide or cause a
        // failure in the next.
        engine = std::make_unique<CTradeEngine>();
        AddWorking(StockOrder('B', 100, 12.0, 'C'), "E1");
        const auto before = engine->DroppedMessageCount();

        Server(Exec("E1", n, "0"));          // volume
        Server(Exec("E1", "100", n));        // open quantity
        Server("\x01o,0,T1,E1," + n + ",0,09:30:01\x03");
        Drop(DropCopy('U', "D1", n));
        Drop(DropCopy('T', "E1", n));
        Echo("\x01{,L,S,USMSFT,,ACC1,10.5000," + n + ",B,D,0,C,,LMT,ARCA,ANY,9.8000,,trader1, ,E1,10:20:00\x03");
        Server("\x01t,TL,P,S,USIBM,B,ANY,25.5," + n + ",40,GSCO,09:30:01,T100,REF1,D,0,,C,LMT,0,ARCA,,S,T\x03");
        Server("\x01t,TL,P,S,USIBM,B,ANY,25.5,100," + n + ",GSCO,09:30:01,T101,REF1,D,0,,C,LMT,0,ARCA,,S,T\x03");
        Snapshot("\x01t,PD,USAAPL,,10.00," + n + ",C,,,S,\x03");

        // One drop for each of the nine messages above; a smaller difference means that one of
        // them was applied.
        EXPECT_EQ(engine->DroppedMessageCount() - before, 9u);
        // An accepted "o" message would have moved the entry from E1 to T1, so finding it under E1
        // shows that the message changed nothing.
        const auto entry = engine->GetWorkingOrders()->FindEntry("E1");
        ASSERT_TRUE(entry) << "the order keeps its key";
        EXPECT_EQ(entry->Count(), 1) << "no version added";
        EXPECT_EQ(engine->GetWorkingOrders()->Count(), 1);
        EXPECT_EQ(Newest("E1")->GetQuantity(), 100);
        EXPECT_EQ(Newest("E1")->GetUnfilledQty(), 100);
        EXPECT_FALSE(engine->GetStockCashLongs()->Contains("USMSFT"));
        EXPECT_FALSE(engine->GetStockCashLongs()->Contains("USAAPL"));
        EXPECT_EQ(engine->GetAccount()->Snapshot().executedVolume, 0);
    }
    // The largest count still goes through.
    engine = std::make_unique<CTradeEngine>();
    // The limit itself is valid: an order and a fill of exactly kMaxServerQuantity must pass, so
    // the range check has to be inclusive.
    AddWorking(StockOrder('B', kMaxServerQuantity, 12.0, 'C'), "E2");
    Server(Exec("E2", std::to_string(kMaxServerQuantity), "0"));
    EXPECT_EQ(engine->GetStockCashLongs()->GetQuantity("USMSFT"), kMaxServerQuantity);
}

// Counts in range still add up past int over a day: positions, the executed volume, the
// snapshot's rows of one symbol and an order's quantity grown by drop copies saturate.
TEST_F(ServerFiguresTest, SumsOfCountsInRangeSaturateInsteadOfWrapping) {
    // Only 10 shares below the top, so the fill of 100 would pass INT_MAX by 90.
    HoldCash("USMSFT", INT_MAX - 10, 10.0);
    engine->GetAccount()->Update([](CAccountFigures& f) { f.executedVolume = f.stockSharesExecuted = INT_MAX - 10; });
    AddWorking(StockOrder('B', 100, 12.0, 'C'), "B1");
    Server(Exec("B1", "100", "0"));
    auto cash = engine->GetStockCashLongs();
    EXPECT_EQ(cash->GetQuantity("USMSFT"), INT_MAX);
    // 100 shares at 12.00 lift an average of 10.00 over some two billion shares by about
    // 0.0000001, hence the narrow band. An average divided by a wrapped, negative count would fall
    // outside it.
    EXPECT_GT(cash->GetAveragePrice("USMSFT"), 10.0);
    EXPECT_LT(cash->GetAveragePrice("USMSFT"), 10.01);
    const auto f = engine->GetAccount()->Snapshot();
    EXPECT_EQ(f.executedVolume, INT_MAX);
    EXPECT_EQ(f.stockSharesExecuted, INT_MAX);

    // The count of symbols held starts from the server's figure.
    engine->GetAccount()->Update([](CAccountFigures& a) { a.positionsHeld = INT_MAX; });
    // The symbol must be one not held yet, since only a new position raises positionsHeld.
    AddWorking(StockOrder('B', 100, 12.0, 'C', "USNEW"), "B2");
    Server(Exec("B2", "100", "0"));
    EXPECT_EQ(engine->GetAccount()->Snapshot().positionsHeld, INT_MAX);

    // Three rows are needed: two add up to 1999999998, which still fits an int, while the third
    // brings 2999999997. The last field 'T' marks the shares as locked, so the locked total has to
    // saturate as well.
    for (int i = 0; i < 3; ++i) Snapshot("\x01t,PD,USIBM,,50.00,999999999,S,,,S,T\x03");
    auto shorts = engine->GetStockShorts();
    EXPECT_EQ(shorts->GetQuantity("USIBM"), INT_MAX);
    EXPECT_EQ(shorts->GetLockedQuantity("USIBM"), INT_MAX);
    EXPECT_DOUBLE_EQ(shorts->GetAveragePrice("USIBM"), 50.0);

    AddWorking(StockOrder('S', kMaxServerQuantity, 12.0, 'C', "USAAPL"), "D1");
    for (int i = 0; i < 3; ++i) Drop(DropCopy('T', "D1", std::to_string(kMaxServerQuantity)));
    // Every version is checked, not just the newest, because a wrapped sum would show as a
    // negative quantity in whichever version it was first stored.
    for (const CTicketPtr& v : engine->GetWorkingOrders()->FindEntry("D1")->Versions()) {
        EXPECT_GT(v->GetQuantity(), 0);
        EXPECT_GE(v->GetUnfilledQty(), 0);
    }
}

// Works on an account record alone, without the engine. The calls mix gains and a loss on both
// sides, so that the winning, losing, long and short counters are all pushed from INT_MAX.
TEST(AccountCounts, TradeCountsFromTheServerDoNotWrapWithTheNextTrade) {
    CAccountRecord r;
    r.Update([](CAccountFigures& a) {
        a.trades = a.tradesWithoutBestWorst = a.winningTrades = a.losingTrades = INT_MAX;
        a.longTrades = a.winningLongTrades = a.shortTrades = a.winningShortTrades = INT_MAX;
        a.futuresTrades = a.optionTrades = INT_MAX;
    });
    r.RecordClosedTrade(5.0, 100.0, 'S');
    r.RecordClosedTrade(-5.0, 100.0, 'B');
    r.RecordClosedTrade(5.0, 100.0, 'B');
    r.RecordFuturesTrade(1.0, 'S', 1);
    r.RecordOptionTrade(1.0, 'S', 1);
    const auto a = r.Snapshot();
    for (int n : {a.trades, a.tradesWithoutBestWorst, a.winningTrades, a.losingTrades, a.longTrades,
                  a.winningLongTrades, a.shortTrades, a.winningShortTrades, a.futuresTrades, a.optionTrades})
        EXPECT_EQ(n, INT_MAX);
}

TEST_F(ServerFiguresTest, TicketFilledQuantityHoldsWithinIntForAnyStoredFigures) {
    COrderTicket t;
    // Filled is quantity less unfilled, held to the int range. 100 - 40 gives 60; 100 - INT_MIN is
    // 2147483748 and stops at INT_MAX; INT_MIN - 1 stops at INT_MIN; -1 - INT_MAX is exactly
    // INT_MIN and needs no clamping.
    struct Case {
        int quantity, unfilled, filled;
    } cases[] = {{100, 40, 60}, {100, INT_MIN, INT_MAX}, {INT_MIN, 1, INT_MIN}, {-1, INT_MAX, INT_MIN}};
    for (const auto& c : cases) {
        t.SetQuantity(c.quantity);
        t.SetUnfilledQty(c.unfilled);
        EXPECT_EQ(t.GetFilledQty(), c.filled) << c.quantity << " " << c.unfilled;
    }
}

TEST_F(ServerFiguresTest, OrderTextsAndTicketTextsReachTheTradeLogWithoutControlBytes) {
    Server("\x01g,Halted\x1b[2J\x07 now\r\nForged:1\x03");
    // Each control byte inside the text becomes one space, so "\r\n" leaves two and the text
    // cannot start a log line of its own. The frame's own \x01 and \x03 stay, and the log adds the
    // newline.
    EXPECT_EQ(Log(), "\x01g,Halted [2J  now  Forged:1\x03\n");

    // A ticket that carries the server's texts (here an accepted drop copy) posted as a cancel.
    Drop("\x01" "d,ACC1,U,D7,USM\x1bSFT,B,LMT,REF9,EX1,ER7,25.5,100,10:15:00,no\x07te,ARCA,\x03");
    COrderTicket t = *Newest("D7");
    t.SetStatus('A');
    t.SetOrigin("rule\x1b\x07");
    // The log already holds earlier lines, so only what PostOrder appends after this size is
    // searched.
    const auto before = Log().size();
    ASSERT_TRUE(PostOrder(t).Sent());
    const std::string line = Log().substr(before);
    EXPECT_NE(line.find("Symbol:USM SFT,"), std::string::npos) << line;
    EXPECT_NE(line.find("Decision Rules:rule  \n"), std::string::npos) << line;
    // The cast keeps bytes from 0x80 up, which are negative where char is signed, from being taken
    // for control bytes.
    for (char c : Log())
        EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 || c == '\n' || c == '\x01' || c == '\x03')
            << "control byte " << int(c) << " in the trade log";
}

// Selling 150 against 100 held leaves 50 that no position can take. The notice names the symbol
// and that remainder, not the whole fill, and reading it clears it, so a second read comes back
// empty.
TEST_F(ServerFiguresTest, ASellLargerThanThePositionIsShownToTheUser) {
    HoldCash("USMSFT", 100, 10.0);
    AddWorking(StockOrder('S', 150, 12.0, 'C'), "S1");
    Server(Exec("S1", "150", "0"));

    EXPECT_EQ(engine->UnmatchedFillCount(), 1u);
    const std::string notice = TakeUserNotice();
    EXPECT_NE(notice.find("USMSFT"), std::string::npos) << notice;
    EXPECT_NE(notice.find("売り 50 株"), std::string::npos) << notice;
    EXPECT_EQ(TakeUserNotice(), "") << "one notice per mismatch";

    // A fill of a position that matches tells the user nothing.
    HoldCash("USIBM", 100, 10.0);
    // Exactly the 100 held are sold, the boundary at which nothing is left over and no notice may
    // appear.
    AddWorking(StockOrder('S', 100, 12.0, 'C', "USIBM"), "S2");
    Server(Exec("S2", "100", "0"));
    EXPECT_EQ(TakeUserNotice(), "");
}

}  // namespace
}  // namespace engine_test
