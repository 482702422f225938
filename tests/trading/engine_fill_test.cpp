// What fills do to positions and profit: closing tranches first in first out, realised P&L
// carried across partial fills, covers that flip into longs, margin and cash sells, options
// and futures results, bullet shares, the count of stock symbols held and the quote
// subscriptions of the position windows.
#include "tests/trading/engine_fixture.h"

namespace engine_test {
namespace {

// Drives the engine's handling of fills from the frame to the results: a test puts working orders
// in place, and positions where it needs them, hands in execution frames, then reads back the
// position lists, the account figures, the trade log and what the windows received. Orders and
// positions have to be there before the frame, because the frame carries no symbol or side, just
// the order id that leads to the ticket. Price and volume come from the frame; side, kind and
// trade type come from the ticket.
class FillTest : public EngineTest {
protected:
    // The literal is split after \x01 because the "e" that follows is a hex digit and would be
    // read as part of the escape. `unfill` is what stays open after this fill: an order of 100
    // filled by 80 passes 80 and 20, and 0 marks the order as done.
    static std::string Exec(const std::string& id, const std::string& price, int volume, int unfill) {
        return "\x01" "e,0," + id + ",R,E," + price + "," + std::to_string(volume) + "," + std::to_string(unfill) +
               ",0,10:00:00,ARCA,F\x03";
    }
    // A position built by fills of earlier orders.
    void Hold(const std::shared_ptr<CPositionList>& list, const char* symbol,
              std::initializer_list<std::pair<int, double>> tranches, const char* underlying = "") {
        int quantity = 0;
        double cost = 0;
        for (const auto& [q, p] : tranches) {
            CPositionTranche t;
            t.quantity = q;
            t.price = p;
            t.kind = 'S';
            // A failed ASSERT returns from this helper alone; the calling test still runs on, with
            // the totals below not set.
            ASSERT_TRUE(list->AddTranche(t, symbol, underlying));
            quantity += q;
            cost += q * p;
        }
        // The totals are set from this call's tranches alone, so a symbol should be built in one
        // call. {60, 10.0} and {40, 11.0} give quantity 100, cost 1040 and average 10.4. An empty
        // list would divide zero by zero.
        list->SetQuantity(symbol, quantity);
        list->SetAveragePrice(symbol, cost / quantity);
    }
};

TEST_F(FillTest, CashSellClosesTranchesOldestFirstAndNeverLosesTheRest) {
    Hold(engine->GetStockCashLongs(), "USMSFT", {{60, 10.0}, {40, 11.0}});
    AddWorking(StockOrder('S', 150, 12.0, 'C'), "S1");
    Server(Exec("S1", "12.00", 150, 0));

    EXPECT_FALSE(engine->GetStockCashLongs()->Contains("USMSFT"));
    const auto f = engine->GetAccount()->Snapshot();
    EXPECT_EQ(f.trades, 1);
    // 60 shares gain 2.00 and 40 gain 1.00, so 120 + 40 = 160. The 50 shares with no long behind
    // them add neither profit nor cost.
    EXPECT_DOUBLE_EQ(f.totalProfitLoss, 160.0);
    EXPECT_DOUBLE_EQ(f.closedCost, 1040.0);
    EXPECT_EQ(f.longTrades, 1);
    // The 50 shares no long held: no short for this account, so a logged mismatch.
    EXPECT_FALSE(engine->GetStockShorts()->Contains("USMSFT"));
    EXPECT_EQ(engine->UnmatchedFillCount(), 1u);
    EXPECT_NE(Log().find("Position Mismatch:USMSFT,Side:S,TradeType:C,Unmatched:50"), std::string::npos);
    EXPECT_EQ(P(WindowKind::AccountManager).OfType('a').size(), 2u);   // closed trade, then the fill
}

TEST_F(FillTest, BuyOfAnUnknownTradeTypeOpensNothingButIsLoggedAsAMismatch) {
    // The blank trade type is neither cash 'C' nor margin 'M', so no long list fits and the full
    // 100 shares count as unmatched.
    AddWorking(StockOrder('B', 100, 12.0, ' '), "B9");
    Server(Exec("B9", "12.00", 100, 0));

    EXPECT_FALSE(engine->GetStockCashLongs()->Contains("USMSFT"));
    EXPECT_FALSE(engine->GetStockMarginLongs()->Contains("USMSFT"));
    EXPECT_EQ(engine->UnmatchedFillCount(), 1u);
    EXPECT_NE(Log().find("Position Mismatch:USMSFT,Side:B,TradeType: ,Unmatched:100"), std::string::npos);
}

TEST_F(FillTest, SellsTakeBothLongListsAndShortTheRestWhenTheAccountMay) {
    // The flag together with trade type 'M' sets this sell apart from the cash sell above, whose
    // surplus was logged and not shorted.
    engine->GetAccount()->SetSessionFlag(1);
    Hold(engine->GetStockMarginLongs(), "USMSFT", {{30, 10.0}});
    Hold(engine->GetStockCashLongs(), "USMSFT", {{20, 9.0}});
    AddWorking(StockOrder('S', 100, 12.0, 'M'), "S2");
    Server(Exec("S2", "12.00", 100, 0));

    EXPECT_FALSE(engine->GetStockMarginLongs()->Contains("USMSFT"));
    EXPECT_FALSE(engine->GetStockCashLongs()->Contains("USMSFT"));
    // 100 sold less 30 margin and 20 cash shares leaves 50 to open the short.
    EXPECT_EQ(engine->GetStockShorts()->GetQuantity("USMSFT"), 50);
    const auto f = engine->GetAccount()->Snapshot();
    EXPECT_EQ(f.trades, 1);   // one record for both lists
    EXPECT_DOUBLE_EQ(f.totalProfitLoss, 30 * 2.0 + 20 * 3.0);
    EXPECT_EQ(engine->UnmatchedFillCount(), 0u);
}

TEST_F(FillTest, PartialSellsCarryTheProfitUntilTheOrderIsDone) {
    Hold(engine->GetStockCashLongs(), "USMSFT", {{60, 10.0}, {40, 11.0}});
    AddWorking(StockOrder('S', 100, 12.0, 'C'), "S3");
    Server(Exec("S3", "12.00", 80, 20));
    auto v = Newest("S3");
    // With 20 shares still open no trade is booked yet; profit and cost so far wait on the order's
    // newest ticket, marked by the sell close flag.
    EXPECT_EQ(engine->GetAccount()->Snapshot().trades, 0);
    EXPECT_EQ(v->GetSellCloseFlag(), 1);
    EXPECT_DOUBLE_EQ(v->GetRealizedPnl(), 60 * 2.0 + 20 * 1.0);
    EXPECT_DOUBLE_EQ(v->GetClosedCost(), 600.0 + 220.0);
    EXPECT_EQ(engine->GetStockCashLongs()->GetQuantity("USMSFT"), 20);
    // The 60 shares at 10.00 are gone, so the average is that of the surviving tranche and no
    // longer the blended 10.4.
    EXPECT_DOUBLE_EQ(engine->GetStockCashLongs()->GetAveragePrice("USMSFT"), 11.0);

    Server(Exec("S3", "13.00", 20, 0));
    // Read again, since an entry can hold several versions of an order and the ticket from the
    // first fill need not be the newest now.
    v = Newest("S3");
    const auto f = engine->GetAccount()->Snapshot();
    EXPECT_EQ(f.trades, 1);
    EXPECT_DOUBLE_EQ(f.totalProfitLoss, 140.0 + 40.0);
    EXPECT_DOUBLE_EQ(f.closedCost, 1040.0);
    // Once the trade is booked the carried amounts are back at zero, so they cannot be counted a
    // second time.
    EXPECT_EQ(v->GetSellCloseFlag(), 0);
    EXPECT_DOUBLE_EQ(v->GetRealizedPnl(), 0.0);
}

TEST_F(FillTest, BuysCoverShortsFirst) {
    // A cover larger than the short flips into a margin long.
    Hold(engine->GetStockShorts(), "USMSFT", {{30, 20.0}});
    AddWorking(StockOrder('B', 100, 18.0, 'M'), "B1");
    Server(Exec("B1", "18.00", 100, 0));
    EXPECT_FALSE(engine->GetStockShorts()->Contains("USMSFT"));
    // 30 of the 100 bought close the short and the other 70 open a long at the fill price. The
    // ticket's 'M' puts them in the margin list.
    EXPECT_EQ(engine->GetStockMarginLongs()->GetQuantity("USMSFT"), 70);
    EXPECT_DOUBLE_EQ(engine->GetStockMarginLongs()->GetAveragePrice("USMSFT"), 18.0);
    auto f = engine->GetAccount()->Snapshot();
    EXPECT_EQ(f.shortTrades, 1);
    // Sold at 20.00 and covered at 18.00: 30 * 2.00 = 60.
    EXPECT_DOUBLE_EQ(f.shortProfitLoss, 60.0);

    // A smaller cover leaves the short with the average of what remains.
    Hold(engine->GetStockShorts(), "USIBM", {{20, 10.0}, {30, 12.0}});
    AddWorking(StockOrder('B', 20, 11.0, 'C', "USIBM"), "B2");
    Server(Exec("B2", "11.00", 20, 0));
    EXPECT_EQ(engine->GetStockShorts()->GetQuantity("USIBM"), 30);
    // The cover takes the older 20 shares at 10.00, so the average moves from 11.2 to 12.0.
    EXPECT_DOUBLE_EQ(engine->GetStockShorts()->GetAveragePrice("USIBM"), 12.0);
    EXPECT_FALSE(engine->GetStockCashLongs()->Contains("USIBM"));
}

TEST_F(FillTest, CoveringBulletSharesGivesThemBack) {
    engine->GetBulletShares().AddTotal("USAAPL", 1000);
    // The used count is entered by hand. The sell fill below leaves it at 300, which is why
    // covering 100 brings it to 200 and not to 500.
    engine->GetBulletShares().AddUsed("USAAPL", 300);
    COrderTicket sell = StockOrder('S', 300, 20.0, 'S', "USAAPL");
    sell.SetBullet(1);
    AddWorking(sell, "BS");
    Server(Exec("BS", "20.00", 300, 0));
    EXPECT_EQ(engine->GetStockShorts()->GetLockedQuantity("USAAPL"), 300);

    AddWorking(StockOrder('B', 100, 19.0, 'C', "USAAPL"), "BC");
    // Cleared after the sell, so that message 0 of the bullet window belongs to the cover.
    ClearProbes();
    Server(Exec("BC", "19.00", 100, 0));
    EXPECT_EQ(engine->GetStockShorts()->GetLockedQuantity("USAAPL"), 200);
    EXPECT_EQ(engine->GetBulletShares().Get("USAAPL")->used, 200);
    EXPECT_EQ(ReadBulletAvailability(P(WindowKind::Bullet).got.at(0)), "USAAPL");
}

TEST_F(FillTest, FirstFillOfASymbolSubscribesAndTheLastCloseUnsubscribes) {
    AddWorking(StockOrder('B', 100, 10.0), "N1");
    Server(Exec("N1", "10.00", 100, 0));
    EXPECT_EQ(engine->GetAccount()->Snapshot().positionsHeld, 1);
    // The hook in the fixture writes a sign, the symbol and the kind number; "+" is an add and "-"
    // a removal.
    EXPECT_EQ(monitor, std::vector<std::string>{"+USMSFT:0"});
    const auto requests = DrainMainQueue();
    EXPECT_EQ(requests.size(), 3u);   // trade manager, account manager, info bar
    EXPECT_EQ(P(WindowKind::TradeIdeasAlerts).got, std::vector<std::string>{"\x01\x04USMSFT,0,L\x03"});

    AddWorking(StockOrder('S', 100, 11.0), "N2");
    // This also empties `monitor`, so the removal below stands alone. The sell is a cash order
    // like the buy and closes exactly what it opened.
    ClearProbes();
    Server(Exec("N2", "11.00", 100, 0));
    EXPECT_EQ(engine->GetAccount()->Snapshot().positionsHeld, 0);
    EXPECT_EQ(monitor, std::vector<std::string>{"-USMSFT:0"});
    EXPECT_EQ(P(WindowKind::TradeIdeasAlerts).got, std::vector<std::string>{"\x01\x05USMSFT,0,L\x03"});
    // The close gives back every subscription the first fill took; one left over would keep the
    // symbol counted.
    EXPECT_EQ(g_MainSubscriptions.SymbolCount(), 0);
}

TEST_F(FillTest, OptionBuyOfAnUnknownTradeTypeOpensNothingButIsLoggedAsAMismatch) {
    COrderTicket t = StockOrder('B', 2, 1.5, ' ', "USMSFTLK");
    t.SetOrderKind('O');
    // An opening order with a blank trade type fits neither option list, so both contracts end up
    // unmatched.
    t.SetOpenCloseCode("OP");
    t.SetUnderlying("USMSFT");
    AddWorking(t, "O9");
    Server(Exec("O9", "1.50", 2, 0));

    EXPECT_FALSE(engine->GetOptionCashLongs()->Contains("USMSFTLK"));
    EXPECT_FALSE(engine->GetOptionMarginLongs()->Contains("USMSFTLK"));
    EXPECT_EQ(engine->UnmatchedFillCount(), 1u);
    EXPECT_NE(Log().find("Position Mismatch:USMSFTLK,Side:B,TradeType: ,Unmatched:2"), std::string::npos);
}

TEST_F(FillTest, OptionCloseTakesMarginThenCashLongs) {
    Hold(engine->GetOptionMarginLongs(), ".MSFTA", {{3, 1.0}}, "USMSFT");
    Hold(engine->GetOptionCashLongs(), ".MSFTA", {{4, 2.0}}, "USMSFT");
    COrderTicket t = StockOrder('S', 5, 3.0, 'M', ".MSFTA");
    t.SetOrderKind('O');
    t.SetOpenCloseCode("CL");
    t.SetUnderlying("USMSFT");
    AddWorking(t, "O1");
    Server(Exec("O1", "3.00", 5, 0));
    EXPECT_FALSE(engine->GetOptionMarginLongs()->Contains(".MSFTA"));
    // The margin list gives its 3 contracts first, then cash gives 2 of its 4.
    EXPECT_EQ(engine->GetOptionCashLongs()->GetQuantity(".MSFTA"), 2);
    const auto f = engine->GetAccount()->Snapshot();
    EXPECT_EQ(f.optionTrades, 1);
    // 3 contracts gain 2.00 and 2 gain 1.00, which is 8.00, times 100 per contract = 800. Taking
    // cash first would give 600.
    EXPECT_DOUBLE_EQ(f.optionProfitLoss, (3 * 2.0 + 2 * 1.0) * 100);
    EXPECT_EQ(f.optionContractsExecuted, 5);
    // The trade managers refresh the stock page, then the option page.
    const std::string types = P(WindowKind::TradeManager).Types();
    // Just the first two messages are compared, so later ones may change without failing this
    // test.
    EXPECT_EQ(types.substr(0, 2), "\x08\x11");
}

TEST_F(FillTest, FuturesCountOneTradePerClosingOrder) {
    // Built by hand because Hold marks its tranches 'S', while this one needs kind 'O'.
    CPositionTranche t;
    t.quantity = 3;
    t.price = 4500.0;
    t.kind = 'O';
    auto shorts = engine->GetFuturesShorts();
    ASSERT_TRUE(shorts->AddTranche(t, "\\ESZ6"));
    shorts->SetQuantity("\\ESZ6", 3);
    COrderTicket buy = StockOrder('B', 3, 4490.0, 'M', "\\ESZ6");
    buy.SetOrderKind('F');
    buy.SetTickValue(12.5);
    buy.SetTickSize(0.25);
    AddWorking(buy, "F1");
    // The open volume runs 2, 1, 0, and the three fills together count as one trade when the last
    // arrives.
    Server(Exec("F1", "4490.00", 1, 2));
    Server(Exec("F1", "4490.00", 1, 1));
    Server(Exec("F1", "4490.00", 1, 0));
    auto f = engine->GetAccount()->Snapshot();
    EXPECT_EQ(f.futuresTrades, 1);
    // 10 points on 3 contracts at 12.5 per 0.25 tick: 30 * 50 = 1500.
    EXPECT_DOUBLE_EQ(f.futuresProfitLoss, 3 * 10.0 * 12.5 / 0.25);
    EXPECT_FALSE(shorts->Contains("\\ESZ6"));

    // A buy past the short opens a long of the rest; a single closing fill counts once.
    t.quantity = 1;
    ASSERT_TRUE(shorts->AddTranche(t, "\\ESZ6"));
    // AddWorking takes the ticket by value, so `buy` is unchanged by the first order and can be
    // used again under a new id.
    AddWorking(buy, "F2");
    Server(Exec("F2", "4490.00", 3, 0));
    f = engine->GetAccount()->Snapshot();
    EXPECT_EQ(f.futuresTrades, 2);
    // 3 bought less the 1 short contract leaves 2.
    EXPECT_EQ(engine->GetFuturesLongs()->GetQuantity("\\ESZ6"), 2);
    // The new long takes its tick value from the order ticket, the one place here that sets it.
    EXPECT_DOUBLE_EQ(engine->GetFuturesLongs()->GetTickValue("\\ESZ6"), 12.5);
}

TEST_F(FillTest, FilledBulletBuyGrantsSharesAndTellsOnlyTheBulletWindow) {
    COrderTicket t = StockOrder('B', 500, 0.0, 'C', "USAAPL");
    // Order kind 'B' makes this a purchase of bullet shares; a stock order sold against them keeps
    // kind 'S' and has its bullet mark set instead.
    t.SetOrderKind('B');
    AddWorking(t, "G1");
    Server(Exec("G1", "0", 500, 0));
    EXPECT_EQ(engine->GetBulletPositions()->GetQuantity("USAAPL"), 500);
    const auto e = engine->GetBulletShares().Get("USAAPL");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->total, 500);
    // Nothing is used yet, so all 500 are available.
    EXPECT_EQ(e->available, 500);
    EXPECT_EQ(P(WindowKind::Bullet).Types(), "\x04\x05\x06");
    EXPECT_TRUE(P(WindowKind::TradeManager).got.empty());
    EXPECT_TRUE(P(WindowKind::AccountManager).got.empty());
    // The grant is no stock trade: its 500 shares stay out of the executed volume.
    EXPECT_EQ(engine->GetAccount()->Snapshot().executedVolume, 0);
}

}  // namespace
}  // namespace engine_test
