// The stock box's book worker: the order lists of the ECN and NYSE books, their five levels in
// the montage, crossed books, snapshots shown at their end, and the source and filter commands
// with their subscription requests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/controls/FormViewUpdateWnd.h"
#include "stockbox/StockBoxFeedCore.h"
#include "tests/stockbox/stockbox_feed_fixture.h"

namespace {

using feedtest::Frame;
using feedtest::FeedTest;
using namespace stockbox_feed;

// Renders each order as "price/shares/reference" in list order, so one comparison checks the
// content and the sorting together. The text is cut at 31 characters, so test references have to
// stay short.
std::vector<std::string> Prices(const BookList& l) {
    std::vector<std::string> out;
    char b[32];
    for (const auto& r : l) {
        std::snprintf(b, sizeof b, "%.2f/%d/%s", r->m_price, r->m_shares, std::string(r->GetReference()).c_str());
        out.push_back(b);
    }
    return out;
}

TEST(BookLists, LaterOrderAtAPriceGoesAheadAndSmallLevelsAreGivenUp) {
    BookList bids, asks;
    InsertBookOrder(bids, "10.05", "60", "A", 'B');
    InsertBookOrder(bids, "10.05", "30", "B", 'B');
    InsertBookOrder(bids, "10.04", "500", "C", 'B');
    // "OPNG" is not a numeric price. The order is dropped although its 500 shares would otherwise
    // make a level.
    InsertBookOrder(bids, "OPNG", "500", "D", 'B');
    EXPECT_EQ(Prices(bids), (std::vector<std::string>{"10.05/30/B", "10.05/60/A", "10.04/500/C"}));
    double p[5];
    int s[5];
    // The two orders at 10.05 add up to 60 + 30 = 90 shares, under the 100 a level needs, so 10.04
    // with 500 moves up to the first place. The arrays start uninitialised, so the zero in p[1]
    // shows that unused levels are written too.
    AggregateBookLevels(bids, p, s, asks, 'B');
    EXPECT_DOUBLE_EQ(p[0], 10.04);
    EXPECT_EQ(s[0], 500);
    EXPECT_EQ(p[1], 0.0);
}

// A signed share text is a change, an unsigned one a new total: from 100, "-50" leaves 50 and
// "300" gives 300. The order leaves the list when nothing remains, and also for "0" and for an
// empty text.
TEST(BookLists, ReduceAndReplaceFollowTheirRules) {
    struct Case {
        const char* shares;
        std::vector<std::string> left;
    } cases[] = {{"-100", {}}, {"-50", {"10.00/50/R"}}, {"300", {"10.00/300/R"}}, {"0", {}}, {"", {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shares);
        BookList l;
        InsertBookOrder(l, "10.00", "100", "R", 'B');
        EXPECT_EQ(ReduceBookOrder(l, c.shares, "R"), 1);
        EXPECT_EQ(Prices(l), c.left);
        // An unknown reference gives -1 whether the list still holds R or has just been emptied.
        EXPECT_EQ(ReduceBookOrder(l, "0", "missing"), -1);
    }
    BookList l;
    InsertBookOrder(l, "10.00", "100", "R", 'B');
    InsertBookOrder(l, "10.10", "200", "S", 'B');
    // Replacing does not insert: an unknown reference gives -1 and leaves the list as it was.
    // Adding with a known reference, as below, acts as a replacement, and the order is sorted
    // again, so R moves from behind 10.10 to the front at 10.20.
    EXPECT_EQ(ReplaceBookOrder(l, "10.20", "", "nope", 'B'), -1);
    EXPECT_EQ(AddBookOrder(l, "10.20", "", "R", 'B'), 1) << "a known reference with a new price keeps its shares";
    EXPECT_EQ(Prices(l), (std::vector<std::string>{"10.20/100/R", "10.10/200/S"}));
}

TEST(BookLists, DepthLimitsOnlyWorseOrders) {
    BookList asks;
    // Fills the ask side with 50 orders from 10.00 to 10.49. At that size an order worse than the
    // last one is refused, while a better one is still taken and the list grows to 51.
    for (int i = 0; i < 50; ++i) InsertBookOrder(asks, std::to_string(10.0 + i * 0.01), "100", "r" + std::to_string(i), 'S');
    InsertBookOrder(asks, "11.00", "100", "worse", 'S');
    EXPECT_EQ(asks.size(), 50u);
    InsertBookOrder(asks, "9.99", "100", "better", 'S');
    EXPECT_EQ(asks.size(), 51u);
    EXPECT_EQ(asks.front()->GetReference(), "better");
    // 10.005 belongs behind 9.99 at index 0 and 10.00 at index 1, so its position is 2.
    EXPECT_EQ(FindBookPosition(asks, 10.005, 'S'), 2);
}

TEST(BookLists, NyseTopRemovesBetterOrdersAndCrossedBooksLoseTheStaleTop) {
    BookList bids, asks;
    for (const char* p : {"10.08", "10.07", "10.05", "10.04"}) InsertBookOrder(bids, p, "100", p, 'B');
    // A top of 10.05 removes the bids at 10.08 and 10.07 and keeps the one equal to it. The result
    // 1 says that something was removed and is not a count, as two orders went.
    EXPECT_EQ(RemoveBetterBookOrders(bids, 10.05, 'B'), 1);
    EXPECT_EQ(bids.size(), 2u);
    EXPECT_EQ(RemoveBetterBookOrders(bids, 10.10, 'B'), 0);

    // Best bid 10.05: an ask at 10.04 is 0.01 below (kept), at 10.03 more (deleted).
    double p[5];
    int s[5];
    InsertBookOrder(asks, "10.04", "100", "a1", 'S');
    AggregateBookLevels(bids, p, s, asks, 'B');
    EXPECT_EQ(asks.size(), 1u);
    asks.clear();
    InsertBookOrder(asks, "10.03", "100", "a2", 'S');
    InsertBookOrder(asks, "10.20", "100", "a3", 'S');
    // a2 at 10.03 is 0.02 below the best bid of 10.05 and is deleted from the opposite list passed
    // in. That list is changed by the call, not just read.
    AggregateBookLevels(bids, p, s, asks, 'B');
    ASSERT_EQ(asks.size(), 1u);
    EXPECT_EQ(asks.front()->GetReference(), "a3");
    // And from the ask side: a best ask more than 0.01 below the first bid deletes that bid.
    asks.clear();
    InsertBookOrder(asks, "10.02", "100", "a4", 'S');
    // The ask side is 'A' here, while the insert calls take 'S'. The ask at 10.02 is 0.03 below
    // the bid at 10.05, which goes. The bid at 10.04 is also more than 0.01 above the ask but
    // stays, so one call deletes just the first bid.
    AggregateBookLevels(asks, p, s, bids, 'A');
    EXPECT_EQ(Prices(bids), (std::vector<std::string>{"10.04/100/10.04"}));
}

TEST(BookLists, NyseUpdatesInsertRemoveAndMove) {
    BookList l;
    EXPECT_EQ(UpdateNyseBookOrder(l, "10.00", "0", "n1", 'B'), -1);
    EXPECT_TRUE(l.empty()) << "a new order of 0 shares is not kept";
    UpdateNyseBookOrder(l, "10.00", "200", "n1", 'B');
    // An empty field keeps the stored value: here the price moves to 10.10 with the 200 shares
    // kept, and the next update changes the shares at the kept price. A price of "0" removes the
    // order.
    UpdateNyseBookOrder(l, "10.10", "", "n1", 'B');
    EXPECT_EQ(Prices(l), (std::vector<std::string>{"10.10/200/n1"}));
    UpdateNyseBookOrder(l, "", "300", "n1", 'B');
    EXPECT_EQ(Prices(l), (std::vector<std::string>{"10.10/300/n1"}));
    UpdateNyseBookOrder(l, "0", "", "n1", 'B');
    EXPECT_TRUE(l.empty());
}

class BookFeedTest : public FeedTest {
protected:
    // Opens the box with three books switched on. The "@" line ends the Level II snapshot, and
    // draining it here means that a test's own frames meet a box already past that point. Pass
    // false to test the state before it.
    void OpenWithBooks(bool nasdaqSnapshotOver = true) {
        CStockBoxFeedOptions o;
        o.inetBook = o.arcaBook = o.nyseBook = true;
        Open(o);
        if (!nasdaqSnapshotOver) return;
        Send(Frame("JBMSFT,@"));
        Drain();
    }
};

TEST_F(BookFeedTest, SnapshotRowsShowNothingUntilTheEndThenFiveLevelsPerSide) {
    OpenWithBooks(false);   // no Level II line of the symbol yet
    // Puts a row straight into the montage, past the feed, so that the clearing by the first
    // snapshot row can be seen.
    bid_.UpdateMarketMaker("OLDX", "9.0000", "100", 'B');
    // Seven prices per side, two more than the montage shows: bids from 10.00 down to 9.94, asks
    // from 10.05 up to 10.11. The book keeps all seven; the limit of five applies to display.
    for (int i = 0; i < 7; ++i) {
        char price[16];
        std::snprintf(price, sizeof price, "%.2f", 10.00 - i * 0.01);
        Send(Frame(std::string("KBMSFT,b") + std::to_string(i) + "," + price + ",200"));
        std::snprintf(price, sizeof price, "%.2f", 10.05 + i * 0.01);
        Send(Frame(std::string("KAMSFT,a") + std::to_string(i) + "," + price + ",300"));
    }
    Drain();
    EXPECT_EQ(bid_.GetRowCount(), 0) << "the first snapshot row clears the montage";
    EXPECT_EQ(ask_.GetRowCount(), 0);
    EXPECT_FALSE(parent_.IsRedrawEnabled()) << "drawing is off while the snapshot fills";
    EXPECT_EQ(feed_->BookRows(CStockBoxFeed::Inet, 'B'), 7);

    Send(Frame("KBMSFT,@"));
    Drain();
    EXPECT_TRUE(parent_.IsRedrawEnabled());
    // Book rows show their size in hundreds, so 200 shares read "2".
    EXPECT_EQ(Montage(bid_), (std::vector<std::string>{"isbk 10.0000 2", "isbk 9.9900 2", "isbk 9.9800 2",
                                                         "isbk 9.9700 2", "isbk 9.9600 2"}));
    EXPECT_EQ(Rows(ask_, 3), (std::vector<std::string>{"10.0500", "10.0600", "10.0700", "10.0800", "10.0900"}));
    // Snapshot rows after the end are not taken.
    Send(Frame("KBMSFT,late,10.50,100"));
    Drain();
    EXPECT_EQ(feed_->BookRows(CStockBoxFeed::Inet, 'B'), 7);
}

TEST_F(BookFeedTest, IncrementalBookMessagesMergeIntoOneMontage) {
    OpenWithBooks();
    Send(Frame("PMSFT,MASH,10.0100,300,10.5000,300"));
    Send({Frame("BMSFT,ISLD,10.0200,200,,i1"), Frame("BMSFT,ARCA,10.0200,100,,a1"), Frame("BMSFT,ARCA,10.0200,100,,a2"),
          Frame("SMSFT,ARCA,10.0400,500,,a3"), Frame("9" "1MSFT,,10.0000,400,n1")});
    Drain();
    // The two ARCA orders of 100 share one level and show as "2". The market maker row keeps its
    // size as sent, 300, unlike the book rows.
    EXPECT_EQ(Montage(bid_), (std::vector<std::string>{"isbk 10.0200 2", "arbk 10.0200 2", "MASH 10.0100 300",
                                                         "nybk 10.0000 4"}));
    EXPECT_EQ(Montage(ask_), (std::vector<std::string>{"arbk 10.0400 5", "MASH 10.5000 300"}));
    // Reduce below 100 shares hides the level; remove by side-less 'X' finds the ask.
    Send(Frame("XMSFT,ISLD,,-150,,i1,B"));
    // With no side given, a3 has to be found by its reference. Zero shares delete it, and ARCA's
    // ask row goes with its last order.
    Send(Frame("XMSFT,ARCA,,0,,a3,"));
    Drain();
    EXPECT_EQ(Montage(bid_), (std::vector<std::string>{"arbk 10.0200 2", "MASH 10.0100 300", "nybk 10.0000 4"}));
    EXPECT_EQ(Montage(ask_), (std::vector<std::string>{"MASH 10.5000 300"}));
    // An INCA message is dropped at the hook while INCA is off, an 'OPNG' price ignored when on.
    Send(Frame("BMSFT,INCA,10.0300,500,,c1"));
    Drain();
    EXPECT_EQ(bid_.GetRowCount(), 3);
}

TEST_F(BookFeedTest, RowsTakenFromTheMontageComeBackWithTheBooksNextChange) {
    OpenWithBooks();
    Send({Frame("BMSFT,ARCA,10.0200,100,,a1"), Frame("BMSFT,ARCA,10.0200,100,,a2"),
          Frame("BMSFT,ARCA,10.0100,300,,a3")});
    Drain();
    ASSERT_EQ(Montage(bid_), (std::vector<std::string>{"arbk 10.0200 2", "arbk 10.0100 3"}));
    // The filter takes the book's rows; once lifted, a change of one level brings back both,
    // not only the level that changed.
    feed_->ApplyMmidFilter({"arbk"});
    EXPECT_EQ(bid_.GetRowCount(), 0);
    feed_->ApplyMmidFilter({});
    // Adds 100 to the 300 at 10.01, giving "4". The level at 10.02 has not changed, so redrawing
    // changed levels alone would leave its row missing.
    Send(Frame("BMSFT,ARCA,10.0100,100,,a4"));
    Drain();
    EXPECT_EQ(Montage(bid_), (std::vector<std::string>{"arbk 10.0200 2", "arbk 10.0100 4"}));
}

TEST_F(BookFeedTest, CrossedBidDeletesTheStaleAskOfTheSameBook) {
    OpenWithBooks();
    Send({Frame("SMSFT,ISLD,10.0500,300,,s1"), Frame("SMSFT,ISLD,10.0800,300,,s2")});
    // The bid at 10.07 is 0.02 above the ask at 10.05, so s1 leaves the book at once. Its montage
    // row stays until the ask side is shown again, which is why the row count of the book and the
    // montage differ below.
    Send(Frame("BMSFT,ISLD,10.0700,200,,b1"));
    Drain();
    EXPECT_EQ(feed_->BookRows(CStockBoxFeed::Inet, 'S'), 1);
    EXPECT_EQ(Rows(ask_, 3), (std::vector<std::string>{"10.0500", "10.0800"}))
        << "only the refreshed side is shown again; the asks follow with their next message";
    Send(Frame("SMSFT,ISLD,10.0900,300,,s3"));
    Drain();
    EXPECT_EQ(Rows(ask_, 3), (std::vector<std::string>{"10.0800", "10.0900"}));
}

TEST_F(BookFeedTest, SourceChangesSendRequestsAndRemoveRows) {
    CStockBoxFeedOptions o;
    Open(o);
    Send(Frame("JBMSFT,@"));
    Drain();
    // Discards what opening the box queued, so the next check sees just the requests of the source
    // change.
    Requests();
    feed_->ApplyLevel2Sources(true, true, false, false, true, true);
    // The literals are split after "\x01" because a hex escape takes in every hex digit that
    // follows, and both A and D are hex digits.
    EXPECT_EQ(Requests(), (std::vector<std::string>{"\x01" "A,4,1,MSFT\x03", "\x01" "A,3,1,MSFT\x03"}));
    EXPECT_EQ(feed_->SubscriptionMask(), kSubLevel1 | kSubLevel2 | kSubIsldBook | kSubArcaBook);
    Send({Frame("KBMSFT,b1,10.00,500"), Frame("KBMSFT,@"), Frame("BMSFT,ARCA,10.0100,300,,a1"),
          Frame("JBMSFT,MASH,10.0000,100"), Frame("PMSFT,NYSE,9.9000,200,10.5000,200")});
    Drain();
    // MASH is absent: its "JB" row came after the "@" that ended the Level II snapshot.
    EXPECT_EQ(Rows(bid_, 2), (std::vector<std::string>{"arbk", "isbk", "NYSE"}));

    // Another window of the symbol still holds ARCA: no unsubscribe for it.
    CFormViewUpdateWnd other;
    g_MainSubscriptions.Add("MSFT", &other, kSubArcaBook | kSubLevel2);
    feed_->ApplyLevel2Sources(false, false, false, false, false, true);
    EXPECT_EQ(Requests(), (std::vector<std::string>{"\x01" "D,3,1,MSFT\x03"}));
    EXPECT_EQ(bid_.GetRowCount(), 0) << "book rows and the participants' rows go at once";
    // The box empties its own ARCA book even though the symbol's ARCA subscription lives on for
    // the other window.
    EXPECT_EQ(feed_->BookRows(CStockBoxFeed::Arca, 'B'), 0);
    // Late book messages of a deselected book are dropped at the hook.
    Send(Frame("BMSFT,ARCA,10.0100,300,,a2"));
    Drain();
    EXPECT_EQ(bid_.GetRowCount(), 0);

    // Both Nasdaq options off: the Level 2 data stays subscribed while the other window holds it.
    feed_->ApplyLevel2Sources(false, false, false, false, false, false);
    EXPECT_TRUE(Requests().empty());
    // With the other window gone, this box is the last holder, so switching its Nasdaq options on
    // and off now sends a Level 2 request each time.
    g_MainSubscriptions.Remove("MSFT", &other, kSubArcaBook | kSubLevel2);
    Requests();
    feed_->ApplyLevel2Sources(false, false, false, false, true, false);
    EXPECT_EQ(Requests(), (std::vector<std::string>{"\x01" "A,2,1,MSFT\x03"}));
    feed_->ApplyLevel2Sources(false, false, false, false, false, false);
    EXPECT_EQ(Requests(), (std::vector<std::string>{"\x01" "D,2,1,MSFT\x03"}));
}

TEST_F(BookFeedTest, NotPermittedBookShowsItsMessageAndStaysEmpty) {
    OpenWithBooks();
    Send(Frame("HBMSFT,$"));
    Send(Frame("HBMSFT,n1,10.00,500"));
    // The worker's message box is answered on this thread while draining; the fixture records its
    // text for Modals().
    Drain();
    ASSERT_EQ(Modals().size(), 1u);
    EXPECT_NE(Modals()[0].find("'MSFT'.(NYSE book in Order Box)"), std::string::npos);
    EXPECT_EQ(feed_->BookRows(CStockBoxFeed::Nyse, 'B'), 0);
    EXPECT_EQ(bid_.GetRowCount(), 0);
}

TEST_F(BookFeedTest, TwoBoxesOnOneSymbolKeepTheirOwnBooks) {
    OpenWithBooks();
    CMontageListCtrl bid2, ask2;
    MakeList(bid2, 1423, 6);
    MakeList(ask2, 1424, 6);
    CStockBoxFeed second(CStockBoxFeedView{nullptr, &bid2, &ask2, nullptr});
    CStockBoxFeedOptions o;
    o.arcaBook = true;
    second.SetOptions(o);
    second.ResetForSymbolChange(false, "MSFT");
    second.MarkInitialised();
    // Same order as the fixture's Open: options, symbol, initialised mark, then the workers.
    second.Start();
    const std::vector<std::string> frames = {Frame("JBMSFT,@"), Frame("BMSFT,ISLD,10.0200,200,,i1"),
                                             Frame("BMSFT,ARCA,10.0100,300,,a1")};
    for (const auto& f : frames) {
        short n = static_cast<short>(f.size());
        second.OnServerMessage(f.data(), &n, 0);
        Send(f);
    }
    Drain();
    // Drain watches the counters of feed_ alone, so the second box is polled separately, for about
    // a second at least before giving up.
    for (int i = 0; i < 500 && bid2.GetRowCount() < 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(Rows(bid_, 2), (std::vector<std::string>{"isbk", "arbk"}));
    EXPECT_EQ(Rows(bid2, 2), (std::vector<std::string>{"arbk"}));
    // TearDown stops feed_ only, so this box's workers are stopped here, while their lists still
    // exist.
    second.Stop();
}

}  // namespace
