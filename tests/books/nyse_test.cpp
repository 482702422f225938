// The NYSE book: level entries and snapshot rows applied to the two lists, the "-1" marker
// entries that remove crossed rows, and the points at which it hands the snapshot's course to
// its window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "books/BookListCtrl.h"
#include "books/NyseBook.h"
#include "tests/books/ListTestUtil.h"

namespace {

// SOH, kind, side byte, body, ETX.
std::string Frame(char kind, char side, const std::string& body) {
    return std::string("\x01") + kind + side + body + "\x03";
}
std::string Level(char side, const std::string& price, const std::string& shares, const std::string& ref) {
    return Frame('9', side, "MSFT,N," + price + "," + shares + "," + ref);
}
std::string Snap(char side, const std::string& ref, const std::string& price = "", const std::string& shares = "",
                 const std::string& symbol = "USMSFT") {
    return Frame('H', side, symbol + "," + ref + "," + price + "," + shares);
}

std::vector<std::string> Prices(const CBookListCtrl& b) {
    std::vector<std::string> out;
    for (int i = 0; i < b.GetCount(); ++i) out.push_back(b.GetRowText(i, 1));
    return out;
}

// The window's side of a snapshot, recorded.
struct RecordedSteps : CNyseBook::SnapshotSteps {
    bool awaited = true;
    std::string symbol = "USMSFT";
    std::vector<std::string> calls;
    bool SnapshotAwaited() const override { return awaited; }
    bool IsCurrentSymbol(std::string_view s) const override { return s == symbol; }
    void BeginRow(const std::string& s) override { calls.push_back("row " + s); }
    void End(const std::string& s) override { calls.push_back("end " + s); }
    void Refuse(const std::string& s, bool notPermitted) override {
        calls.push_back(std::string(notPermitted ? "$ " : "* ") + s);
    }
};

class NyseBookTest : public bookstest::ListWindowTest {
protected:
    void SetUp() override {
        ListWindowTest::SetUp();
        Make(bids_, 3);
        Make(asks_, 3);
        book_ = std::make_unique<CNyseBook>(bids_, asks_);
    }
    void Feed(const std::string& m) { book_->Apply(m.data(), static_cast<int>(m.size()), steps_); }
    // Live bids and asks, each order 100 shares, references b<i> / a<i>.
    void Fill(const std::vector<const char*>& bidPrices, const std::vector<const char*>& askPrices) {
        int i = 0;
        for (const char* p : bidPrices) Feed(Level('1', p, "100", "b" + std::to_string(i++)));
        i = 0;
        for (const char* p : askPrices) Feed(Level('2', p, "100", "a" + std::to_string(i++)));
    }
    static bool Accepts(const std::string& m, bool awaited) {
        return CNyseBook::Accepts(m.data(), static_cast<int>(m.size()), awaited);
    }

    CBookListCtrl bids_, asks_;
    std::unique_ptr<CNyseBook> book_;
    RecordedSteps steps_;
};

TEST_F(NyseBookTest, MarkerEntriesRemoveCrossedRowsOnTheirSideOnly) {
    struct Case {
        const char* name;
        std::vector<std::string> markers;   // "-1" entries fed in turn
        std::vector<std::string> bids, asks;
    };
    const std::vector<Case> cases = {
        {"bid marker removes the bids above it",
         {Level('1', "10.02", "", "-1")}, {"10.0000"}, {"10.0500", "10.0800", "10.1200"}},
        {"ask marker removes the asks below it",
         {Level('2', "10.10", "", "-1")}, {"10.0500", "10.0300", "10.0000"}, {"10.1200"}},
        {"a marker beyond the book removes nothing",
         {Level('1', "10.10", "", "-1"), Level('2', "10.01", "", "-1")},
         {"10.0500", "10.0300", "10.0000"}, {"10.0500", "10.0800", "10.1200"}},
        {"price 0 with no known marker removes nothing",
         {Level('1', "0", "100", "-1"), Level('2', "0", "100", "-1")},
         {"10.0500", "10.0300", "10.0000"}, {"10.0500", "10.0800", "10.1200"}},
        {"a negative price is no marker",
         {Level('1', "-5", "", "-1")}, {"10.0500", "10.0300", "10.0000"}, {"10.0500", "10.0800", "10.1200"}},
        {"a marker below every bid empties the side",
         {Level('1', "9.00", "", "-1")}, {}, {"10.0500", "10.0800", "10.1200"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bids_.ClearBook();
        asks_.ClearBook();
        book_->ResetMarkerPrices();
        Fill({"10.05", "10.03", "10.00"}, {"10.05", "10.08", "10.12"});
        for (const std::string& m : c.markers) Feed(m);
        EXPECT_EQ(Prices(bids_), c.bids);
        EXPECT_EQ(Prices(asks_), c.asks);
    }
}

TEST_F(NyseBookTest, MarkerWithoutPriceReusesTheLastOneUntilTheSymbolChanges) {
    Fill({"10.00"}, {"10.20"});
    Feed(Level('1', "10.02", "", "-1"));
    Feed(Level('2', "10.15", "", "-1"));
    EXPECT_EQ(book_->BidMarkerPrice(), 10.02);
    EXPECT_EQ(book_->AskMarkerPrice(), 10.15);

    // New orders that cross the stored marker prices go at the next priceless marker entry.
    Feed(Level('1', "10.04", "100", "b9"));
    Feed(Level('2', "10.10", "100", "a9"));
    Feed(Level('1', "0", "300", "-1"));
    Feed(Level('2', "", "300", "-1"));
    EXPECT_EQ(Prices(bids_), std::vector<std::string>{"10.0000"});
    EXPECT_EQ(Prices(asks_), std::vector<std::string>{"10.2000"});
    EXPECT_EQ(book_->BidMarkerPrice(), 10.02);

    // A marker entry with neither price nor shares is no entry at all.
    Feed(Level('1', "10.04", "100", "b10"));
    Feed(Level('1', "", "", "-1"));
    EXPECT_EQ(bids_.GetCount(), 2);

    book_->ResetMarkerPrices();
    EXPECT_EQ(book_->BidMarkerPrice(), 0.0);
    EXPECT_EQ(book_->AskMarkerPrice(), 0.0);
    Feed(Level('1', "0", "", "-1"));
    EXPECT_EQ(bids_.GetCount(), 2);
}

TEST_F(NyseBookTest, LevelEntriesUpdateMoveAndRemoveOrders) {
    Fill({"10.05", "10.00"}, {"10.10"});
    // Shares 0 removes; a new price alone moves the order with its shares; price 0 removes.
    Feed(Level('1', "", "0", "b0"));
    EXPECT_EQ(Prices(bids_), std::vector<std::string>{"10.0000"});
    Feed(Level('1', "10.07", "", "b1"));
    ASSERT_EQ(Prices(bids_), std::vector<std::string>{"10.0700"});
    EXPECT_EQ(bids_.GetRowText(0, 2), "100");
    Feed(Level('1', "", "700", "b1"));
    EXPECT_EQ(bids_.GetRowText(0, 2), "700");
    Feed(Level('2', "0", "", "a0"));
    EXPECT_EQ(asks_.GetCount(), 0);

    // Unknown references with shares 0 or price 0 are not inserted; side bytes other than
    // '1' and '2' are ignored; an entry without price and shares changes nothing.
    for (const std::string& m : {Level('1', "10.01", "0", "x1"), Level('2', "0", "100", "x2"),
                                 Level('B', "10.01", "100", "x3"), Level('S', "10.30", "100", "x4"),
                                 Level('1', "", "", "b1")})
        Feed(m);
    EXPECT_EQ(Prices(bids_), std::vector<std::string>{"10.0700"});
    EXPECT_EQ(bids_.GetRowText(0, 2), "700");
    EXPECT_EQ(asks_.GetCount(), 0);
}

TEST_F(NyseBookTest, SnapshotRowsGoToTheirSideAndMarkerRowsOnlyStorePrices) {
    Fill({"9.00"}, {"11.00"});
    bids_.ClearBook();
    asks_.ClearBook();
    for (const std::string& m : {Snap('B', "z1", "5.00", "100", "USIBM"),   // another symbol
                                 Snap('B', "-1", "10.02", "0"), Snap('B', "h1", "10.01", "200"),
                                 Snap('B', "h2", "10.00", "300"), Snap('A', "h3", "10.05", "400"),
                                 Snap('A', "-1", "0", "0"),                 // price 0 keeps no marker
                                 Snap('X', "h4", "10.05", "400")})          // unknown side
        Feed(m);
    EXPECT_EQ(Prices(bids_), (std::vector<std::string>{"10.0100", "10.0000"}));
    EXPECT_EQ(Prices(asks_), std::vector<std::string>{"10.0500"});
    EXPECT_EQ(book_->BidMarkerPrice(), 10.02);
    EXPECT_EQ(book_->AskMarkerPrice(), 0.0);
    // Every row of the symbol, marker rows and unknown sides included, may be the first.
    EXPECT_EQ(steps_.calls, std::vector<std::string>(6, "row USMSFT"));
}

TEST_F(NyseBookTest, SnapshotMarkersAndTheAwaitedFlagReachTheWindow) {
    for (const std::string& m : {Snap('B', "@"), Snap('A', "*"), Snap('B', "$"), Snap('B', "@", "", "", "USIBM")})
        Feed(m);
    EXPECT_EQ(steps_.calls, (std::vector<std::string>{"end USMSFT", "* USMSFT", "$ USMSFT"}));

    const std::string row = Snap('B', "h9", "10.03", "100");
    const std::string level = Level('1', "10.03", "100", "n1");
    const std::string other = Frame('N', 'B', "USMSFT,o1,10.00,100");
    EXPECT_TRUE(Accepts(row, true));
    EXPECT_FALSE(Accepts(row, false));
    EXPECT_TRUE(Accepts(level, false));
    EXPECT_FALSE(Accepts(other, true));

    // Not awaited: a row that slipped into the ring is not applied.
    steps_.awaited = false;
    steps_.calls.clear();
    Feed(row);
    EXPECT_EQ(bids_.GetCount(), 0);
    EXPECT_TRUE(steps_.calls.empty());
}

TEST_F(NyseBookTest, TruncatedAndForeignFramesAreHarmless) {
    Fill({"10.00"}, {"10.10"});
    for (const std::string& m : {std::string("\x01"), std::string("\x01" "9"), std::string("\x01" "91"),
                                 std::string("\x01" "91\x03"), std::string("9" "1MSFT,N,10.5,100,q"),
                                 std::string("\x01" "H"), std::string("\x01" "HB\x03")})
        Feed(m);
    // An over-long reference is cut, never written past its cell.
    Feed(Level('1', "10.01", "100", std::string(300, 'r')));
    EXPECT_EQ(Prices(bids_), (std::vector<std::string>{"10.0100", "10.0000"}));
    EXPECT_EQ(bids_.GetRowText(0, 0).size(), 19u);
    EXPECT_TRUE(steps_.calls.empty());
}

}  // namespace
