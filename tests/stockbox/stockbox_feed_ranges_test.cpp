// Sizes and volumes from the server that no market has: a negative or huge order size, volume
// or quote size is ignored like an empty field, and the sums that sizes in range still build
// (a level of many orders, a day's volume) saturate instead of wrapping on screen.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "stockbox/StockBoxFeedCore.h"
#include "tests/stockbox/stockbox_feed_fixture.h"
#include "trading/ServerQuantity.h"

namespace {

using feedtest::Frame;
using feedtest::FeedTest;
using namespace stockbox_feed;
using namespace std::string_literals;

std::vector<int> Sizes(const BookList& l) {
    std::vector<int> out;
    for (const auto& r : l) out.push_back(r->m_shares);
    return out;
}

const char* const kBadSizes[] = {"-100", "1000000000", "2147483648", "4294967396", "99999999999999999999"};

TEST(BookRanges, OrderSizesOutOfRangeChangeNoList) {
    for (const char* bad : kBadSizes) {
        SCOPED_TRACE(bad);
        BookList l;
        InsertBookOrder(l, "10.00", bad, "X", 'B');
        EXPECT_TRUE(l.empty()) << "a new order of that size is not taken";
        InsertBookOrder(l, "10.00", "300", "R", 'B');
        EXPECT_EQ(AddBookOrder(l, "10.10", bad, "R", 'B'), 0);
        EXPECT_EQ(AddBookOrder(l, "", bad, "R", 'B'), 0);
        EXPECT_EQ(ReplaceBookOrder(l, "10.20", bad, "R", 'B'), 0);
        EXPECT_EQ(UpdateNyseBookOrder(l, "10.20", bad, "R", 'B'), 0);
        if (bad[0] != '-') {
            EXPECT_EQ(ReduceBookOrder(l, bad, "R"), 0);
        }
        EXPECT_EQ(ReduceBookOrder(l, "-99999999999", "R"), 0);
        ASSERT_EQ(l.size(), 1u);
        EXPECT_DOUBLE_EQ(l[0]->m_price, 10.00);
        EXPECT_EQ(Sizes(l), std::vector<int>{300});
    }
    // The largest size is an order like any other.
    BookList l;
    InsertBookOrder(l, "10.00", std::to_string(kMaxServerQuantity), "M", 'B');
    EXPECT_EQ(Sizes(l), std::vector<int>{kMaxServerQuantity});
}

TEST(BookRanges, ALevelOfManyLargeOrdersSaturates) {
    BookList bids, asks;
    for (int i = 0; i < 5; ++i)
        InsertBookOrder(bids, "10.00", std::to_string(kMaxServerQuantity), "b" + std::to_string(i), 'B');
    InsertBookOrder(bids, "9.99", "500", "c", 'B');
    double p[5];
    int s[5];
    EXPECT_EQ(AggregateBookLevels(bids, p, s, asks, 'B'), 2);
    EXPECT_DOUBLE_EQ(p[0], 10.00);
    EXPECT_EQ(s[0], INT_MAX);
    EXPECT_EQ(s[1], 500);
}

TEST_F(FeedTest, VolumesAndSizesOutOfRangeLeaveThePanelAsItWas) {
    CStockBoxFeedOptions o;
    o.tsBids = true;
    Open(o);
    const std::string t = std::string(1, char(45 + 9)) + char(45 + 30) + char(45 + 5);
    Send(Frame("22MSFT,NYSE,0,700," + t));
    Send(Frame("3MSFT,Q ,10.0100,300,10.0200,400"));
    Drain();
    ASSERT_EQ(Text(1064), "700");
    ASSERT_EQ(Text(1077), "300x400");
    const int rows = TsRows();

    for (const char* bad : kBadSizes) {
        const std::string n = bad;
        Send(Frame("22MSFT,NYSE,10.0500," + n + "," + t));   // a trade's size, added to the volume
        Send(Frame("22MSFT,NYSE,10.0500," + n + "," + t));
        Send(Frame("3MSFT,Q ,10.0300," + n + ",10.0400," + n));
        Send(Frame("6MSFT,Q ,0,0,0,0,0,0,0," + n + "," + n + ",0"));
    }
    // A day's volume may pass int; it may not be negative or past 999,999,999,999.
    for (const char* bad : {"-100", "1000000000000", "99999999999999999999"}) {
        const std::string n = bad;
        Send(Frame("21MSFT,NSDQ,10.0500," + n + "," + t));   // the cumulative volume
        Send(Frame("4VMSFT,x," + n));
        Send(Frame("6MSFT,Q ,0,0,0,0,0,0,0,0,0," + n));
    }
    Drain();
    EXPECT_EQ(Text(1064), "700");
    EXPECT_EQ(feed_->Level1().volume, 700);
    EXPECT_EQ(Text(1077), "300x400");
    EXPECT_EQ(feed_->Level1().bidSize, 300);
    EXPECT_EQ(feed_->Level1().askSize, 400);
    EXPECT_EQ(TsRows(), rows) << "no time-and-sales row of a damaged size";

    // A day's volume near its limit: trades in range add up to the limit and stop there.
    Send(Frame("4VMSFT,x,999999999000"));
    Send(Frame("22MSFT,NYSE,0,600," + t));
    Send(Frame("22MSFT,NYSE,0,600," + t));
    Drain();
    EXPECT_EQ(Text(1064), "999999999999");
}

TEST_F(FeedTest, BookLevelFramesOutOfRangeAreNotShown) {
    CStockBoxFeedOptions o;
    o.arcaBook = true;
    Open(o);
    Send(Frame("\x05" "arbk,0,10.0000,300,B"));
    Drain();
    ASSERT_EQ(bid_.GetRowCount(), 1);
    for (const std::string& f : {"\x05" "arbk,7,10.0000,300,B"s, "\x05" "arbk,-1,10.0000,300,B"s,
                                 "\x05" "arbk,4294967296,10.0000,300,B"s, "\x05" "arbk,1,10.0000,-300,B"s,
                                 "\x05" "arbk,1,10.0000,4294967596,B"s})
        Send(Frame(f));
    Drain();
    EXPECT_EQ(Montage(bid_), std::vector<std::string>{"arbk 10.0000 3"});
}

}  // namespace
