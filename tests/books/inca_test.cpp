// The INCA book: its list (opening orders on top, the oldest order first among equal prices,
// size codes on the shares, the routed mark) and the book messages that drive it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "books/INCABook.h"
#include "books/RediBookListCtrl.h"
#include "res/Resources.h"
#include "tests/books/ListTestUtil.h"

namespace {

using Book = CRediBookListCtrl;

std::vector<std::string> Column(const Book& b, int column) {
    std::vector<std::string> out;
    for (int i = 0; i < b.GetCount(); ++i) out.push_back(b.GetRowText(i, column));
    return out;
}
std::vector<int> Levels(const Book& b) {
    std::vector<int> out;
    for (int i = 0; i < b.GetCount(); ++i) out.push_back(b.GetRowLevel(i));
    return out;
}
// Orders added one by one (reference "o<i>"), 100 shares each, no flags.
void AddAll(Book& b, const std::vector<const char*>& prices, char side) {
    int n = 0;
    for (const char* p : prices) b.AddOrder(p, "100", "o" + std::to_string(n++), side, "", 0);
}

// The level invariant, with opening orders ranked above every price.
void ExpectConsistent(const Book& b, char side) {
    bookstest::ExpectLevelsConsistent(b, side, [&](int i) {
        const std::string p = b.GetRowText(i, 1);
        if (p == "OPNG") return side == 'B' ? Book::kOpeningBidRank : Book::kOpeningAskRank;
        return std::stod(p);
    });
}

TEST(RediBookList, ANewOrderGoesBelowTheOrdersOfItsPrice) {
    struct Case {
        std::vector<const char*> book;
        char side;
        const char* price;
        int row;
    };
    const Case cases[] = {
        {{"10.01", "10.00"}, 'B', "10.00", 2},
        {{"10.00"}, 'B', "10.00", 1},
        {{"10.00", "10.00", "9.99"}, 'B', "10.00", 2},
        {{"10.02", "10.01", "9.99"}, 'B', "10.00", 2},
        {{"5.01", "5.01", "5.02"}, 'S', "5.01", 2},
        {{}, 'S', "5.01", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.side) + c.price + " into " + std::to_string(c.book.size()) + " rows");
        Book b;
        AddAll(b, c.book, c.side);
        EXPECT_EQ(b.AddOrder(c.price, "300", "new", c.side, "", 0), -1);
        EXPECT_EQ(b.GetRowText(c.row, 0), "new");
        ExpectConsistent(b, c.side);
    }
}

TEST(RediBookList, OpeningOrdersSitAboveThePricedOnes) {
    for (char side : {'B', 'S'}) {
        SCOPED_TRACE(side);
        Book b;
        AddAll(b, {"10.00", "10.05", "9.95"}, side);
        b.AddOrder("OPNG", "100", "open1", side, "", 0);
        EXPECT_EQ(b.GetRowText(0, 0), "open1");
        EXPECT_EQ(b.GetRowText(0, 1), "OPNG");
        // Placement 'F': at the very top, in front of the opening order already shown.
        b.AddOrder("OPNG", "100", "open2", side, "", 0);
        EXPECT_EQ(Column(b, 0)[0], "open2");
        EXPECT_EQ(Column(b, 0)[1], "open1");
        // Another placement: below the opening orders, above every priced one.
        EXPECT_EQ(b.InsertOrderRow("100", "O", "open3", side, "", 0, 'L'), true);
        EXPECT_EQ(Column(b, 0)[2], "open3");
        EXPECT_EQ(Column(b, 1)[3], side == 'B' ? "10.0500" : "9.9500");
        // The opening orders share one level.
        EXPECT_EQ(Levels(b), (std::vector<int>{0, 0, 0, 1, 2, 3}));
        // A priced order never passes them, not even beyond the stand-in prices.
        b.AddOrder(side == 'B' ? "99.00" : "0.01", "100", "best", side, "", 0);
        EXPECT_EQ(b.GetRowText(3, 0), "best");
        b.AddOrder(side == 'B' ? "16666666" : "-5", "100", "odd", side, "", 0);
        EXPECT_EQ(b.GetRowText(3, 0), "odd");
        // The stand-in prices are opening orders too.
        b.AddOrder(side == 'B' ? "9999999" : "-1", "100", "open4", side, "", 0);
        EXPECT_EQ(b.GetRowText(0, 1), "OPNG");
        ExpectConsistent(b, side);
    }
}

TEST(RediBookList, AReplaceCanPlaceAnOpeningOrderBelowTheOthers) {
    Book b;
    AddAll(b, {"10.00", "9.90"}, 'B');
    b.AddOrder("OPNG", "100", "open", 'B', "", 0);
    // Placement from the replace: 'F' would be the top, anything else below "open".
    EXPECT_EQ(b.ReplaceOrder("OPNG", "", "o1", 'B', "  L", 0, 'L'), 1);
    EXPECT_EQ(Column(b, 0), (std::vector<std::string>{"open", "o1", "o0"}));
    EXPECT_EQ(b.GetRowText(1, 2), "100");   // the kept shares
    EXPECT_EQ(b.ReplaceOrder("9.80", "", "o1", 'B', "", 0, 'F'), 1);
    EXPECT_EQ(Column(b, 0), (std::vector<std::string>{"open", "o0", "o1"}));
    ExpectConsistent(b, 'B');
}

TEST(RediBookList, SizeCodesOnTheShares) {
    struct Case {
        const char* shares;
        char code;
        const char* shown;
    };
    const Case cases[] = {
        {"500", 'a', "500(f)"},       {"10000", 'a', "10000(a)"}, {"500", 'F', "500(F)"},
        {"500", 'f', "500(f)"},       {"500", 'x', "500"},        {"500", 0, "500"},
        {"999", '1', "999(f)"},       {"1000", '1', "1000(1)"},   {"9000", '9', "9000(9)"},
        {"14999", 'b', "14999(f)"},   {"25000", 'c', "25000(c)"}, {"49999", 'd', "49999(f)"},
        {"100000", 'e', "100000(e)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.shares) + " " + (c.code ? std::string(1, c.code) : "none"));
        EXPECT_EQ(Book::FormatShares(c.shares, c.code), c.shown);
        Book b;
        b.AddOrder("10.00", c.shares, "x", 'B', "", c.code);
        EXPECT_EQ(b.GetRowText(0, 2), c.shown);
        b.ClearBook();
        b.AppendSnapshotRow(c.shares, "10.00", "x", ' ', ' ', c.code);
        EXPECT_EQ(b.GetRowText(0, 2), c.shown);
    }
    // An over-long text keeps its suffix.
    EXPECT_EQ(Book::FormatShares(std::string(40, '9'), 'F'), std::string(20, '9') + "(F)");
}

TEST(RediBookList, RemovalsCountTheValueInFrontOfTheSuffix) {
    struct Case {
        const char* shares;
        const char* left;   // nullptr: removed
    };
    const Case cases[] = {{"-200", "300"}, {"-500", nullptr}, {"-700", nullptr}, {"0", nullptr}, {"250", "250"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shares);
        Book b;
        b.AddOrder("10.01", "100", "a", 'B', "", 0);
        b.AddOrder("10.00", "500", "x", 'B', "", 'a');
        b.AddOrder("9.99", "100", "c", 'B', "", 0);
        ASSERT_EQ(b.GetRowText(1, 2), "500(f)");
        EXPECT_EQ(b.RemoveOrder(c.shares, "x"), 1);
        if (c.left == nullptr) {
            EXPECT_EQ(Column(b, 0), (std::vector<std::string>{"a", "c"}));
            EXPECT_EQ(Levels(b), (std::vector<int>{0, 1}));
        } else {
            EXPECT_EQ(b.GetRowText(1, 2), c.left);
        }
        ExpectConsistent(b, 'B');
    }
    Book empty;
    EXPECT_EQ(empty.RemoveOrder("0", "x"), -1);
}

TEST(RediBookList, ChangesOfAShownOrder) {
    Book b;
    AddAll(b, {"10.00", "10.00", "9.90"}, 'B');
    // A given price re-queues the order even when unchanged: below the other 10.00.
    EXPECT_EQ(b.AddOrder("10.00", "700", "o0", 'B', "T5", '5'), 1);
    EXPECT_EQ(Column(b, 0), (std::vector<std::string>{"o1", "o0", "o2"}));
    EXPECT_EQ(b.GetRowText(1, 2), "700(f)");
    EXPECT_EQ(b.GetRowText(1, 3), "X");
    // No price: the shares change in place; none above 0 changes nothing.
    EXPECT_EQ(b.AddOrder("", "6000", "o0", 'B', "", '5'), 1);
    EXPECT_EQ(b.GetRowText(1, 2), "6000(5)");
    EXPECT_EQ(b.AddOrder("", "0", "o0", 'B', "", 0), 1);
    EXPECT_EQ(b.GetRowText(1, 2), "6000(5)");
    // A move without shares keeps the value, not the suffix of the old code.
    EXPECT_EQ(b.AddOrder("9.80", "", "o0", 'B', "", 0), 1);
    EXPECT_EQ(Column(b, 0), (std::vector<std::string>{"o1", "o2", "o0"}));
    EXPECT_EQ(b.GetRowText(2, 2), "6000");
    EXPECT_EQ(b.GetRowText(2, 3), "");

    // A replace at the same price stays in place; an unknown one inserts nothing.
    EXPECT_EQ(b.ReplaceOrder("10.000001", "200", "o1", 'B', "", 0, 'F'), 1);
    EXPECT_EQ(b.GetRowText(0, 0), "o1");
    EXPECT_EQ(b.GetRowText(0, 2), "200");
    EXPECT_EQ(b.ReplaceOrder("10.00", "200", "nobody", 'B', "", 0, 'F'), -1);
    EXPECT_EQ(b.GetCount(), 3);
    ExpectConsistent(b, 'B');
}

TEST(RediBookList, AFullBookDropsWhatFallsBeyondTheLastRow) {
    Book b;
    for (int i = 0; i < 50; ++i) b.AddOrder("10.00", "100", "o" + std::to_string(i), 'B', "", 0);
    EXPECT_EQ(b.GetCount(), 50);
    // Below fifty orders of its price: no room.
    EXPECT_EQ(b.AddOrder("10.00", "100", "late", 'B', "", 0), -1);
    EXPECT_EQ(b.GetRowText(49, 0), "o49");
    // A better price pushes the last order out.
    b.AddOrder("10.01", "100", "top", 'B', "", 0);
    EXPECT_EQ(b.GetRowText(0, 0), "top");
    EXPECT_EQ(b.GetRowText(49, 0), "o48");
    EXPECT_EQ(b.GetItemCount(), 50);
    ExpectConsistent(b, 'B');
}

TEST(RediBookList, SnapshotRowsAreShownAsSentWithTheirMarks) {
    Book b;
    b.AppendSnapshotRow("100", "0", "op", 'O', 'T', 0);
    b.AppendSnapshotRow("2000", "10.5", "r1", ' ', ' ', '1');
    b.AppendSnapshotRow("300", "10.5", "r2", ' ', 'T', '1');
    b.AppendSnapshotRow("300", "10.4", "r3", ' ', ' ', 0);
    EXPECT_EQ(Column(b, 1), (std::vector<std::string>{"OPNG", "10.5000", "10.5000", "10.4000"}));
    EXPECT_EQ(Column(b, 2), (std::vector<std::string>{"100", "2000(1)", "300(f)", "300"}));
    EXPECT_EQ(Column(b, 3), (std::vector<std::string>{"X", "", "X", ""}));
    EXPECT_EQ(Levels(b), (std::vector<int>{0, 1, 1, 2}));
    // Updates after the snapshot keep the opening order on top.
    b.AddOrder("10.45", "100", "n", 'B', "", 0);
    EXPECT_EQ(b.GetRowText(3, 0), "n");
    ExpectConsistent(b, 'B');
}

// ------------------------------------------------------------------- the book messages

class IncaBookTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { res::RegisterAll(); }
    CIncaBook::Host Host() {
        return {[this] { return awaited; }, [this](std::string_view s) { return s == current; },
                [this](const std::string& s) { events.push_back("row " + s); },
                [this](const std::string& s) { events.push_back("end " + s); },
                [this](const std::string& s, bool notPermitted) {
                    events.push_back((notPermitted ? "refused " : "unknown ") + s);
                }};
    }
    void Feed(const std::string& body) {
        const std::string frame = "\x01" + body + "\x03";
        if (book.Accepts(frame.data(), static_cast<int>(frame.size())))
            book.Apply(frame.data(), static_cast<int>(frame.size()));
    }
    Book bids, asks;
    bool awaited = false;
    std::string current = "USMSFT";
    std::vector<std::string> events;
    CIncaBook book{bids, asks, Host()};
};

TEST_F(IncaBookTest, OrdersOfTheINCABookOnly) {
    Feed("BUSMSFT,INCA,10.00,500,,b1,Ta");
    Feed("BUSMSFT,ARCA,10.01,100,,a1,");
    Feed("BUSIBM,INCA,10.01,100,,i1,");   // left over from another symbol
    Feed("SUSMSFT,INCA,10.02,2000,,s1,");
    Feed("SUSMSFT,INCA,10.02,2000,,s2, 1");
    ASSERT_EQ(Column(bids, 0), (std::vector<std::string>{"b1"}));
    EXPECT_EQ(bids.GetRowText(0, 2), "500(f)");
    EXPECT_EQ(bids.GetRowText(0, 3), "X");
    EXPECT_EQ(Column(asks, 2), (std::vector<std::string>{"2000", "2000(1)"}));

    // A replace with no side finds the ask; its flags bring the routed mark and the code.
    Feed("RUSMSFT,INCA,10.03,,,s1,,T1");
    EXPECT_EQ(Column(asks, 0), (std::vector<std::string>{"s2", "s1"}));
    EXPECT_EQ(asks.GetRowText(1, 2), "2000(1)");
    EXPECT_EQ(asks.GetRowText(1, 3), "X");
    Feed("RUSMSFT,INCA,,,,s1,S,");   // neither price nor shares: nothing
    EXPECT_EQ(asks.GetRowText(1, 2), "2000(1)");
    // A replace's third flag places an opening order below those shown.
    Feed("BUSMSFT,INCA,OPNG,100,,open,");
    Feed("RUSMSFT,INCA,OPNG,300,,b1,B,T1L");
    EXPECT_EQ(Column(bids, 0), (std::vector<std::string>{"open", "b1"}));
    EXPECT_EQ(bids.GetRowText(1, 2), "300(f)");
    Feed("RUSMSFT,INCA,OPNG,100,,nobody,B,T1L");   // unknown reference: nothing inserted
    EXPECT_EQ(bids.GetCount(), 2);

    // 'X' with an empty side and a reference only the ask list holds.
    Feed("XUSMSFT,INCA,,0,,s2,");
    EXPECT_EQ(Column(asks, 0), (std::vector<std::string>{"s1"}));
    Feed("XUSMSFT,ARCA,,0,,b1,B");
    EXPECT_EQ(bids.GetCount(), 2);
    Feed("XUSMSFT,INCA,,-200,,b1,B");
    EXPECT_EQ(bids.GetRowText(1, 2), "100");

    Feed("@USIBM");
    EXPECT_EQ(bids.GetCount(), 2);
    Feed("@USMSFT");
    EXPECT_EQ(bids.GetCount(), 0);
    EXPECT_EQ(asks.GetCount(), 0);
    EXPECT_TRUE(events.empty());
}

TEST_F(IncaBookTest, SnapshotRowsAndMarkers) {
    Feed("OBUSMSFT,r0,10.00,100,T");   // nothing awaited: dropped
    EXPECT_EQ(bids.GetCount(), 0);

    awaited = true;
    Feed("OBUSIBM,r0,10.00,100,T");    // another symbol
    Feed("OBUSMSFT,r1,0,100,TO");
    Feed("OBUSMSFT,r2,10.00,12000,  b");
    Feed("OAUSMSFT,r3,10.10,100,");
    Feed("OXUSMSFT,r4,10.10,100,");   // no such side: announced, not shown
    Feed("OBUSMSFT,@,,,");
    Feed("OBUSMSFT,*");
    Feed("OAUSMSFT,$");
    EXPECT_EQ(events, (std::vector<std::string>{"row USMSFT", "row USMSFT", "row USMSFT", "row USMSFT",
                                                "end USMSFT", "unknown USMSFT", "refused USMSFT"}));
    EXPECT_EQ(Column(bids, 1), (std::vector<std::string>{"OPNG", "10.0000"}));
    EXPECT_EQ(Column(bids, 2), (std::vector<std::string>{"100", "12000(f)"}));
    EXPECT_EQ(Column(bids, 3), (std::vector<std::string>{"X", ""}));
    EXPECT_EQ(Column(asks, 0), (std::vector<std::string>{"r3"}));
}

TEST(IncaBookTexts, RefusalTexts) {
    res::RegisterAll();
    EXPECT_EQ(CIncaBook::UnknownSymbolText("USXYZ"), "'USXYZ' シンボルが見つかりません.");
    EXPECT_EQ(CIncaBook::NotPermittedText("USXYZ"), "このシンボルのデータは許可されていません 'USXYZ'.(INCA)");
}

}  // namespace
