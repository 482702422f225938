// The stock box's intake and quote worker: the Level I panel and its colours, trades and
// quotes in the time and sales, the Nasdaq montage with its snapshot and filters, the order
// status line, and a full ring that drops only market data.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "shell/controls/FormViewUpdateWnd.h"
#include "tests/stockbox/stockbox_feed_fixture.h"

namespace {

using feedtest::Frame;
using feedtest::FeedTest;

// A complete Level I record of 26 fields, ending with the 0x04 marker.
std::string CompleteLevel1(const std::string& symbol, const std::string& last, const std::string& shortStatus = "",
                           const std::string& status = "TUSD") {
    return Frame("6" + symbol + ",Q ,10.0000,10.5000,9.8000,10.1000," + last + ",10.0100,10.0200,5,7,120000,,,,,,,,," +
                 "Acme Corp,,," + shortStatus + ",10.0500," + status + "\x04");
}

TEST_F(FeedTest, CompleteLevelOneFillsThePanelOnceAndPartialRecordsKeepUpdating) {
    CStockBoxFeedOptions o;
    o.priceSource = "Last";
    Open(o);
    Send(CompleteLevel1("MSFT", "10.2000", "t", "TCADXYZ12345"));
    Drain();
    EXPECT_EQ(Text(1080), "10.0000");
    EXPECT_EQ(Text(1068), "10.5000");
    EXPECT_EQ(Text(1071), "9.8000");
    EXPECT_EQ(Text(1076), "10.1000");
    EXPECT_EQ(Text(1069), "10.2000");
    EXPECT_EQ(Text(1217), "10.0100");
    EXPECT_EQ(Text(1218), "10.0200");
    EXPECT_EQ(Text(1064), "120000");
    EXPECT_EQ(Text(1047), "Q ");
    EXPECT_EQ(Text(1077), "5x7");
    EXPECT_EQ(Text(1072), "0.1000");
    EXPECT_EQ(Text(1046), "10.2000");
    EXPECT_EQ(Text(1312), "VWAP:  10.0500");
    CStockBoxLevel1 l1 = feed_->Level1();
    EXPECT_EQ(l1.netChangeColor, pf::RGB(0, 128, 0));
    EXPECT_EQ(l1.vwapLineColor, pf::RGB(0, 255, 0));
    EXPECT_EQ(l1.shortStatus, 't');
    EXPECT_EQ(l1.tickTestExempt, 1);
    EXPECT_EQ(l1.listingExchange, 'Q');
    EXPECT_EQ(l1.currency, "CADXYZ1") << "the currency is cut to its seven characters";
    EXPECT_EQ(l1.description, "Acme Corp");

    // A second complete record of the same symbol is ignored; a partial one is applied.
    Send(CompleteLevel1("MSFT", "11.0000"));
    Send(Frame("6MSFT,Q ,0,0,0,0,9.9000,0,0,0,0,0"));
    Drain();
    EXPECT_EQ(Text(1069), "9.9000");
    EXPECT_EQ(Text(1072), "-0.2000");
    EXPECT_EQ(Text(1217), "10.0100") << "a bid of 0 in a partial record keeps the bid";
    EXPECT_EQ(feed_->Level1().netChangeColor, pf::RGB(255, 0, 0));
    EXPECT_EQ(feed_->Level1().vwapLineColor, pf::RGB(255, 0, 0));
}

TEST_F(FeedTest, UnknownSymbolShowsOneMessageAndEmptiesThePanelUntilAValidRecord) {
    Open();
    Send(CompleteLevel1("MSFT", "10.2000"));
    Send(Frame("6ZZZZ,*"));
    Drain();
    ASSERT_EQ(Modals().size(), 1u);
    EXPECT_NE(Modals()[0].find("'ZZZZ'"), std::string::npos);
    EXPECT_EQ(Text(1069), "");
    EXPECT_EQ(Text(1046), "0");
    Send(Frame("6MSFT,$"));
    Drain();
    ASSERT_EQ(Modals().size(), 2u);
    EXPECT_NE(Modals()[1].find("'MSFT'(Level 1)"), std::string::npos);

    feed_->ResetForSymbolChange(true, "AAPL");
    Send(CompleteLevel1("AAPL", "150.0000"));
    Drain();
    EXPECT_EQ(Text(1069), "150.0000");
}

TEST_F(FeedTest, TradesMoveTheLastAndAddFilteredTimeAndSalesRows) {
    CStockBoxFeedOptions o;
    o.tsMinSize = 100;
    Open(o);
    const std::string t = std::string(1, char(45 + 9)) + char(45 + 30) + char(45 + 5);
    // Sub-kind '1': the size is the difference of the cumulative volume.
    Send(Frame("21MSFT,NSDQ,10.0500,1000," + t));
    Send(Frame("21MSFT,NSDQ,10.0600,1050," + t));   // 50 shares: under the minimum
    Send(Frame("21MSFT,NSDQ,10.0400,1300," + t));
    Send(Frame("22MSFT,NYSE,0,700," + t));          // price 0: only the volume
    Drain();
    EXPECT_EQ(Text(1069), "10.0400");
    EXPECT_EQ(Text(1068), "10.0600");
    EXPECT_EQ(Text(1071), "10.0400");
    EXPECT_EQ(Text(1080), "10.0500");
    EXPECT_EQ(Text(1064), "2000");
    ASSERT_EQ(TsRows(), 2);
    const auto top = ts_.GetRow(0);
    EXPECT_STREQ(top.price, "T10.0400");
    EXPECT_STREQ(top.volume, "250");
    EXPECT_STREQ(top.time, "09:30:05");
    EXPECT_STREQ(top.exchange, "NSDQ");
    EXPECT_STREQ(ts_.GetRow(1).volume, "1000") << "the first trade shows the whole cumulative volume";
}

TEST_F(FeedTest, TimeAndSalesOffAddsNoRowAndSetsNoBestPrices) {
    CStockBoxFeedOptions o;
    o.tsHidden = true;
    o.tsBids = o.tsAsks = true;
    Open(o);
    Send(Frame("21MSFT,NSDQ,10.0500,1000,ABC"));
    Send(Frame("3MSFT,Q ,10.0100,300,10.0200,400"));
    Drain();
    EXPECT_EQ(TsRows(), 0);
    EXPECT_EQ(ts_.GetBestBid(), 0.0);
    EXPECT_EQ(Text(1069), "10.0500");
}

TEST_F(FeedTest, BidTicksColourTheCaptionAndQuotesGoToTheTimeAndSales) {
    CStockBoxFeedOptions o;
    o.tsBids = true;
    o.priceSource = "Bid";
    Open(o);
    Send(Frame("3MSFT,QN,10.0100,300,10.0200,400"));
    Drain();
    EXPECT_EQ(feed_->Level1().bidCaptionColor, pf::RGB(0, 255, 0));
    EXPECT_EQ(feed_->Downtick(), 0);
    EXPECT_EQ(Text(1046), "10.0100");
    EXPECT_EQ(Text(1077), "300x400");
    EXPECT_EQ(Text(1047), " N");
    Send(Frame("3MSFT,QN,10.0000,200,10.0200,0"));
    Drain();
    EXPECT_EQ(feed_->Level1().bidCaptionColor, pf::RGB(255, 0, 0));
    EXPECT_EQ(feed_->Downtick(), 1);
    EXPECT_EQ(Text(1077), "200x400") << "an ask size of 0 keeps the stored one";
    EXPECT_EQ(TsRows(), 2) << "bid rows only: the asks switch is off";
    EXPECT_DOUBLE_EQ(ts_.GetBestBid(), 10.0);
    EXPECT_DOUBLE_EQ(ts_.GetBestAsk(), 10.02);
}

TEST_F(FeedTest, NasdaqSnapshotFillsTheMontageFilteredThenUpdatesApply) {
    CStockBoxFeedOptions o;
    o.nasdaqLevel1 = false;              // participants such as NYSE are hidden
    o.mmidFilter = {"GSCO"};
    Open(o);
    // Updates before the end of the snapshot are dropped by the hook.
    Send(Frame("PMSFT,MASH,10.0000,100,10.0300,100"));
    Send({Frame("JBMSFT,MASH,10.0100,300"), Frame("JBMSFT,GSCO,10.0200,300"), Frame("JBMSFT,NYSE,10.0300,300"),
          Frame("JAMSFT,MASH,10.0400,500"), Frame("JBMSFT,@")});
    Drain();
    EXPECT_EQ(Montage(bid_), (std::vector<std::string>{"MASH 10.0100 300"}));
    EXPECT_EQ(Montage(ask_), (std::vector<std::string>{"MASH 10.0400 500"}));
    EXPECT_TRUE(parent_.IsRedrawEnabled()) << "drawing comes back at the end of the snapshot";
    Send(Frame("PMSFT,MASH,10.0150,200,10.0350,100"));
    Send(Frame("PMSFT,NYSE,10.0500,200,10.0600,100"));
    Drain();
    EXPECT_EQ(Montage(bid_), (std::vector<std::string>{"MASH 10.0150 200"}));
    EXPECT_EQ(Montage(ask_), (std::vector<std::string>{"MASH 10.0350 100"}));

    // A filter change removes the MMID at once.
    feed_->ApplyMmidFilter({"MASH"});
    EXPECT_TRUE(bid_.GetRowCount() == 0 && ask_.GetRowCount() == 0);
}

TEST_F(FeedTest, SnapshotEndingBeforeAnyLineClearsBothLists) {
    Open();
    bid_.UpdateMarketMaker("OLDX", "9.0000", "100", 'B');
    Send(Frame("JBMSFT,@"));
    Drain();
    EXPECT_EQ(bid_.GetRowCount(), 0);
    Send(Frame("JBMSFT,MASH,10.0100,300"));
    Drain();
    EXPECT_EQ(bid_.GetRowCount(), 0) << "the snapshot is over: later lines are dropped";
}

TEST_F(FeedTest, LevelTwoQuotesInTheTimeAndSalesFollowTheMmidMode) {
    struct Case {
        int mode;
        std::string mmid;
        int rows;
    } cases[] = {{CStockBoxFeedOptions::AllMmids, "", 2},
                 {CStockBoxFeedOptions::EcnOnly, "", 1},
                 {CStockBoxFeedOptions::AllButEcn, "", 1},
                 {CStockBoxFeedOptions::OneMmid, "MASH", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        CStockBoxFeedOptions o;
        o.tsLevel2 = true;
        o.tsBids = true;
        o.tsMmidMode = c.mode;
        o.tsMmid = c.mmid;
        feed_->Stop();
        ts_.ClearRows();
        Open(o);
        Send(Frame("JBMSFT,@"));
        Drain();
        Send(Frame("PMSFT,MASH,10.0000,100,10.0300,100"));
        Send(Frame("PMSFT,ARCA,10.0100,100,10.0300,100"));
        Drain();
        EXPECT_EQ(TsRows(), c.rows);
    }
}

TEST_F(FeedTest, OrderLinesSetTheStatusOnlyForTheBoxsOrder) {
    Open();
    feed_->SetLastOrderRef(42);
    Send(Frame("oA,41,T-1,other order"));
    Drain();
    EXPECT_EQ(Text(1062), "") << "a reference that is not the box's changes nothing";
    EXPECT_EQ(feed_->StatusLine().color, pf::RGB(0, 0, 0)) << "the colour changes only with the text";
    Send(Frame("oE,42,T-42,Accepted"));
    Drain();
    EXPECT_EQ(Text(1062), "Accepted");
    EXPECT_EQ(feed_->StatusLine().color, pf::RGB(0, 128, 0));
    EXPECT_EQ(feed_->StatusLine().serverOrderId, "T-42");
    Send(Frame("mC,T-42,Cancelled"));
    Drain();
    EXPECT_EQ(Text(1062), "Cancelled");
    EXPECT_EQ(feed_->StatusLine().color, pf::RGB(255, 0, 0));
}

// An order's description is longer than a split field: the status line shows all of it, up
// to 256 bytes, never half a character.
TEST_F(FeedTest, OrderLinesShowTheWholeDescription) {
    Open();
    feed_->SetLastOrderRef(42);
    const std::string accepted = "ACCEPTED BUY  LMT MSFT  100  @ 36.9100000 ARCA A 02-13-2025 10:22:33 T-42";
    Send(Frame("oS,42,T-42," + accepted));
    Drain();
    EXPECT_EQ(Text(1062), accepted);
    const std::string filled = "FILLED BUY LMT MSFT  total:100 fill:100 unfill:0 @ 36.9100000 ARCA A 02-13-2025 10:22:35";
    Send(Frame("mF,T-42," + filled));
    Drain();
    EXPECT_EQ(Text(1062), filled);
    // 85 three-byte characters: 255 bytes fit, the 86th character does not fit whole.
    std::string wide;
    for (int i = 0; i < 90; ++i) wide += "注";
    Send(Frame("mC,T-42," + wide));
    Drain();
    EXPECT_EQ(Text(1062), wide.substr(0, 255));
}

TEST_F(FeedTest, ATypedSymbolIsPassedToTheGroupOnceWithItsFirstQuoteNeverOnARefusal) {
    std::mutex lock;
    std::vector<std::string> passed;
    CStockBoxFeedHooks hooks;
    hooks.broadcastSymbol = [&](std::string_view s) {
        std::lock_guard g(lock);
        passed.emplace_back(s);
    };
    feed_->SetHooks(hooks);
    Open();
    auto taken = [&] {
        std::lock_guard g(lock);
        auto out = passed;
        passed.clear();
        return out;
    };
    feed_->ResetForSymbolChange(true, "ZZZZ");
    Send(Frame("6ZZZZ,*"));
    Drain();
    EXPECT_TRUE(taken().empty()) << "an unknown symbol is not passed on";

    feed_->ResetForSymbolChange(true, "AAPL");
    Send(CompleteLevel1("AAPL", "150.0000"));
    Send(CompleteLevel1("AAPL", "151.0000"));
    Drain();
    EXPECT_EQ(taken(), std::vector<std::string>{"AAPL"});

    // Typed, then replaced from the group before its first quote: nothing goes back.
    feed_->ResetForSymbolChange(true, "IBM");
    feed_->ResetForSymbolChange(false, "MSFT");
    Send(CompleteLevel1("MSFT", "10.0000"));
    Drain();
    EXPECT_TRUE(taken().empty());
}

TEST_F(FeedTest, ASymbolChangeForgetsTheBoxsOrder) {
    Open();
    feed_->SetLastOrderRef(9);
    Send(Frame("oE,9,T-9,Accepted"));
    Drain();
    ASSERT_EQ(Text(1062), "Accepted");
    feed_->ResetForSymbolChange(true, "AAPL");
    EXPECT_EQ(feed_->StatusLine().lastOrderRef, -1);
    EXPECT_EQ(feed_->StatusLine().serverOrderId, "");
    parent_.SetDlgItemText(1062, "");
    Send(Frame("mF,T-9,Filled"));
    Send(Frame("oE,9,T-9,Accepted again"));
    Drain();
    EXPECT_EQ(Text(1062), "") << "a late line of the old symbol's order is not shown";
}

TEST_F(FeedTest, FullQuoteRingDropsMarketDataButKeepsOrderLines) {
    feed_->SetOptions({});
    feed_->ResetForSymbolChange(false, "MSFT");
    feed_->SetLastOrderRef(7);
    feed_->Start();   // not initialised yet: everything waits in the rings
    Send(Frame("oE,7,T-7,Accepted"));
    for (int i = 0; i < 3500; ++i) Send(Frame("3MSFT,Q ," + std::to_string(10 + i % 7) + ".0000,100,20.0000,100"));
    Send(Frame("mF,T-7,Filled"));
    EXPECT_GT(feed_->GetCounters().quoteRingDropped, 0u);
    feed_->MarkInitialised();
    Drain();
    EXPECT_EQ(Text(1062), "Filled");
    EXPECT_EQ(feed_->StatusLine().serverOrderId, "T-7") << "the older order line was kept";
}

// The symbol's answers come first and the day's prints right behind them. A worker slow to
// start (a box opening among the other windows of a layout) still finds every answer: the
// Level I panel, the whole montage, drawing back on and the market makers' updates taken.
TEST_F(FeedTest, SnapshotAnswersSurviveTheDaysPrintsBehindThem) {
    feed_->SetOptions({});
    feed_->ResetForSymbolChange(false, "MSFT");
    feed_->Start();   // not initialised yet: everything waits in the rings
    Send(CompleteLevel1("MSFT", "10.2000"));
    Send({Frame("JBMSFT,MASH,10.0100,300"), Frame("JAMSFT,MASH,10.0400,500"), Frame("JAMSFT,GSCO,10.0500,200"),
          Frame("JBMSFT,@")});
    for (int i = 0; i < 3500; ++i) Send(Frame("IMSFT,Q,abc," + std::to_string(10 + i % 7) + ".0000,100"));
    EXPECT_GT(feed_->GetCounters().quoteRingDropped, 0u) << "prints were dropped to make room";
    feed_->MarkInitialised();
    Drain();
    EXPECT_EQ(Text(1217), "10.0100");
    EXPECT_EQ(Text(1218), "10.0200");
    EXPECT_EQ(Text(1069), "10.2000");
    EXPECT_EQ(Montage(bid_), (std::vector<std::string>{"MASH 10.0100 300"}));
    EXPECT_EQ(Montage(ask_), (std::vector<std::string>{"MASH 10.0400 500", "GSCO 10.0500 200"}));
    EXPECT_TRUE(parent_.IsRedrawEnabled()) << "drawing came back at the end of the snapshot";
    Send(Frame("PMSFT,MASH,10.0150,200,10.0350,100"));
    Drain();
    EXPECT_EQ(Montage(bid_), (std::vector<std::string>{"MASH 10.0150 200"}));
}

// The book worker's level frames are market data too: a ring full of them makes room for a
// trade by dropping the oldest level, never the trade.
TEST_F(FeedTest, AQuoteRingFullOfBookLevelsStillTakesATrade) {
    feed_->SetOptions({});
    feed_->ResetForSymbolChange(false, "MSFT");
    feed_->Start();   // not initialised yet: everything waits in the rings
    for (int i = 0; i < 3500; ++i)
        Send(std::string("\x01\x05NITE,") + std::to_string(i % 5) + ",10.0000,100,B\x03");
    const std::string t = std::string(1, char(45 + 9)) + char(45 + 30) + char(45 + 5);
    Send(Frame("21MSFT,NSDQ,10.0500,1000," + t));
    const auto c = feed_->GetCounters();
    EXPECT_GT(c.quoteRingDropped, 0u);
    EXPECT_EQ(c.internalFrames, 3500u);
    feed_->MarkInitialised();
    Drain();
    EXPECT_EQ(Text(1069), "10.0500") << "the trade was kept";
}

TEST_F(FeedTest, HookDropsWhatTheBoxDoesNotTake) {
    Open();
    const uint64_t before = feed_->GetCounters().dropped;
    Send(Frame("BMSFT,ISLD,10.0000,100,,R1"));   // INET book off
    Send(Frame("9" "1MSFT,,10.0000,100,N1"));    // NYSE book off
    Send(Frame("ZMSFT,unknown"));
    Send(std::string("\x01"));
    EXPECT_EQ(feed_->GetCounters().dropped - before, 4u);
    EXPECT_EQ(feed_->BookPending(), 0);
}

}  // namespace
