// The ECN book side: sorted insertion with the newest first among equal prices, the seven
// rotating level colours, the fixed 50 rows, and each update kind of the book windows.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

#include "books/BookListCtrl.h"
#include "books/ECNRow.h"
#include "tests/books/ListTestUtil.h"

namespace {

using Book = CBookListCtrl;

// Reads column 1, the price, of the filled rows; the blank rows up to the fixed 50 are left out
// because GetCount counts orders, not rows.
std::vector<std::string> Prices(const Book& b) {
    std::vector<std::string> out;
    for (int i = 0; i < b.GetCount(); ++i) out.push_back(b.GetRowText(i, 1));
    return out;
}
// The caller gives the number of rows, so a test can look one row past the last order and see the
// -1 of an empty row.
std::vector<int> Levels(const Book& b, int rows) {
    std::vector<int> out;
    for (int i = 0; i < rows; ++i) out.push_back(b.GetRowLevel(i));
    return out;
}
// Orders added one by one (reference "o<i>"), 100 shares each.
void AddAll(Book& b, const std::vector<const char*>& prices, char side) {
    // Numbering starts at o0, so a row's reference tells when its order arrived; the tests use
    // that to tell equal prices apart.
    int n = 0;
    for (const char* p : prices) b.AddOrder(p, "100", "o" + std::to_string(n++), side);
}

// The shared check gets each row's rank as a number parsed from the shown price text, so it judges
// the order and the levels by what a user would see.
void ExpectConsistent(const Book& b, char side) {
    bookstest::ExpectLevelsConsistent(b, side, [&](int i) { return std::stod(b.GetRowText(i, 1)); });
}

TEST(ECNRow, StartsEmptyAndStoresNothing) {
    CECNRow row;
    EXPECT_EQ(row.m_shares, 0);
    EXPECT_EQ(row.m_price, 0.0);
    EXPECT_EQ(row.GetReference(), "");
    EXPECT_EQ(row.m_index, -1);
    row.SetReference("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    EXPECT_EQ(row.GetReference(), "ABCDEFGHIJKLMNOPQRS");   // 19 characters kept
    pf::Archive ar = pf::Archive::ForStoring();
    row.Serialize(ar);
    EXPECT_TRUE(ar.Bytes().empty());
    EXPECT_EQ(CECNRow::classInfo.schema, 1);
}

TEST(BookList, AnEmptyBookTakesTheFirstOrderAtLevelZeroAndRefusesChanges) {
    Book b;
    EXPECT_EQ(b.GetItemCount(), Book::kCapacity);   // always 50 rows
    EXPECT_EQ(b.ReplaceOrder("10.00", "100", "x", 'B'), -1);
    EXPECT_EQ(b.RemoveOrder("0", "x"), -1);
    EXPECT_EQ(b.GetCount(), 0);
    // The -1 is no failure here: it says that no shown order had this reference. The count going
    // from 0 to 1 is what proves the insertion.
    EXPECT_EQ(b.AddOrder("10", "300", "x", 'B'), -1);
    EXPECT_EQ(b.GetCount(), 1);
    EXPECT_EQ(b.GetItemText(0, 1), "10.0000");   // inserted prices are shown "%.4f"
    EXPECT_EQ(b.GetItemText(0, 2), "300");
    EXPECT_EQ(b.GetRowLevel(0), 0);
    EXPECT_EQ(b.GetRowColor(0), Book::kDefaultLevelColors[0]);
}

TEST(BookList, NewOrdersGoInFrontOfTheirPriceAndLevelsStayDistinct) {
    Book bids;
    AddAll(bids, {"10.01", "10.00", "9.99"}, 'B');
    EXPECT_EQ(Levels(bids, 3), (std::vector<int>{0, 1, 2}));
    // The equal price already sits at row 1, so the new order takes row 1 and pushes "o1" to row
    // 2. Both share level 1, and 9.99 keeps level 2.
    bids.AddOrder("10.00", "500", "new", 'B');
    EXPECT_EQ(bids.GetRowText(1, 0), "new");
    EXPECT_EQ(bids.GetRowText(2, 0), "o1");
    EXPECT_EQ(Levels(bids, 4), (std::vector<int>{0, 1, 1, 2}));

    // A new best price takes level 0, so each price below it moves down one level: 10.01 to 1, the
    // two 10.00 rows to 2 and 9.99 to 3.
    bids.AddOrder("10.05", "100", "top", 'B');
    EXPECT_EQ(bids.GetRowText(0, 0), "top");
    EXPECT_EQ(Levels(bids, 5), (std::vector<int>{0, 1, 2, 2, 3}));
    ExpectConsistent(bids, 'B');

    Book one;
    one.AddOrder("5.00", "100", "a", 'S');
    one.AddOrder("5.00", "100", "b", 'S');
    EXPECT_EQ(Levels(one, 2), (std::vector<int>{0, 0}));
    EXPECT_EQ(one.GetRowText(0, 0), "b");

    Book asks;
    // Asks sort upwards, the lowest price on top. The second 5.01, "o3", goes in front of the
    // earlier "o1".
    AddAll(asks, {"5.03", "5.01", "5.02", "5.01"}, 'S');
    EXPECT_EQ(Prices(asks), (std::vector<std::string>{"5.0100", "5.0100", "5.0200", "5.0300"}));
    EXPECT_EQ(asks.GetRowText(0, 0), "o3");
    ExpectConsistent(asks, 'S');
}

TEST(BookList, TheEighthPriceWrapsToTheFirstColour) {
    Book b;
    // Eight distinct bids have price positions 0 to 7. There are seven levels, so position 7 wraps
    // round to 7 - 7 = 0.
    AddAll(b, {"8", "7", "6", "5", "4", "3", "2", "1"}, 'B');
    EXPECT_EQ(Levels(b, 8), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 0}));
    EXPECT_EQ(b.GetRowColor(7), Book::kDefaultLevelColors[0]);
}

TEST(BookList, AFullBookKeepsFiftyRows) {
    Book b;
    // Prices run from 100 down to 52 in rows 0 to 48, which leaves exactly one free row for the
    // next order.
    for (int i = 0; i < 49; ++i) b.AddOrder(std::to_string(100 - i), "100", "o" + std::to_string(i), 'B');
    b.AddOrder("1", "100", "last", 'B');   // after the 49 filled rows: row 49
    EXPECT_EQ(b.GetCount(), 50);
    EXPECT_EQ(b.GetRowText(49, 0), "last");

    b.AddOrder("0.5", "100", "worse", 'B');   // below the 50th price: dropped
    EXPECT_EQ(b.GetRowText(49, 0), "last");

    // The twenty prices 100 to 81 are better than 80.5 and fill rows 0 to 19. The rows from 20 on
    // shift down by one: "o48" goes from row 48 to 49 and "last" falls off the end.
    b.AddOrder("80.5", "100", "mid", 'B');    // lands at row 20, the last order leaves
    EXPECT_EQ(b.GetRowText(20, 0), "mid");
    EXPECT_EQ(b.GetCount(), 50);
    EXPECT_EQ(b.GetRowText(49, 0), "o48");
    EXPECT_EQ(b.GetItemCount(), 50);
    ExpectConsistent(b, 'B');
}

TEST(BookList, ChangesOfAShownOrder) {
    struct Case {
        const char* name;
        const char* price;
        const char* shares;
        // Row 1 is the starting place. 9.90 is worse than 9.95 and ends at row 2, while 10.10
        // beats 10.05 and ends at row 0.
        int row;             // where "x" is afterwards, -1 gone
        const char* shown;   // its shares
    };
    // "x" starts at 10.00 with 200 shares between 10.05 and 9.95.
    const Case cases[] = {
        {"a hair's difference only changes the size", "10.000005", "300", 1, "300"},
        {"no size change without shares", "10.00", "", 1, "200"},
        {"a zero size is ignored", "", "0", 1, "200"},
        {"a new price moves the order, keeping its size", "9.90", "", 2, "200"},
        {"a new price and size", "10.10", "700", 0, "700"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Book b;
        b.AddOrder("10.05", "100", "a", 'B');
        b.AddOrder("10.00", "200", "x", 'B');
        b.AddOrder("9.95", "100", "c", 'B');
        // An empty price or size means that this part stays as it is. The result is 1 because "x"
        // was found, even in the case where nothing changes.
        EXPECT_EQ(b.ReplaceOrder(c.price, c.shares, "x", 'B'), 1);
        // A fatal check, because the next line would otherwise read the shares of some other
        // order. It ends the whole test, not just this case.
        ASSERT_EQ(b.GetRowText(c.row, 0), "x");
        EXPECT_EQ(b.GetRowText(c.row, 2), c.shown);
        EXPECT_EQ(b.GetCount(), 3);
        ExpectConsistent(b, 'B');
    }
}

TEST(BookList, RemovalsByRemainingSize) {
    struct Case {
        const char* shares;
        const char* left;   // nullptr: removed
    };
    // "x" holds 200 shares. A positive value is the size that remains, a negative one is taken
    // off, and 0 removes the order: -100 leaves 100, while -200 and -300 leave nothing and remove
    // the row.
    const Case cases[] = {{"0", nullptr}, {"50", "50"}, {"-100", "100"}, {"-200", nullptr}, {"-300", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shares);
        Book b;
        b.AddOrder("10.01", "100", "a", 'B');
        b.AddOrder("10.00", "200", "x", 'B');
        b.AddOrder("9.99", "100", "c", 'B');
        EXPECT_EQ(b.RemoveOrder(c.shares, "x"), 1);
        if (c.left == nullptr) {
            EXPECT_EQ(b.GetCount(), 2);
            EXPECT_EQ(Levels(b, 3), (std::vector<int>{0, 1, -1}));   // 9.99 moved up one level
        } else {
            EXPECT_EQ(b.GetRowText(1, 2), c.left);
        }
        ExpectConsistent(b, 'B');
    }
}

TEST(BookList, NyseLevelUpdates) {
    Book b;
    b.AddOrder("20.00", "100", "n1", 'S');
    b.AddOrder("20.10", "300", "n2", 'S');
    // 20.20 is now worse than the 20.10 of "n2", so "n1" moves from row 0 to row 1. The empty size
    // keeps its 100 shares.
    EXPECT_EQ(b.UpdateNyseLevel("20.20", "", "n1", 'S'), 1);   // moves, keeping its size
    EXPECT_EQ(b.GetRowText(1, 0), "n1");
    EXPECT_EQ(b.GetRowText(1, 2), "100");
    EXPECT_EQ(b.UpdateNyseLevel("", "500", "n1", 'S'), 1);
    EXPECT_EQ(b.GetRowText(1, 2), "500");
    // A zero size removes the order here, whereas ReplaceOrder ignores one.
    EXPECT_EQ(b.UpdateNyseLevel("", "0", "n1", 'S'), 1);
    EXPECT_EQ(b.GetCount(), 1);
    EXPECT_EQ(b.UpdateNyseLevel("-1", "100", "n2", 'S'), 1);   // a marker price removes
    EXPECT_EQ(b.GetCount(), 0);

    // An unknown reference becomes an order if both price and size are above zero. The result is
    // -1 whether or not a row was inserted, so the count has to tell the cases apart.
    EXPECT_EQ(b.UpdateNyseLevel("20.00", "0", "u", 'S'), -1);
    EXPECT_EQ(b.UpdateNyseLevel("-1", "100", "u", 'S'), -1);
    EXPECT_EQ(b.UpdateNyseLevel("20.00", "-100", "u", 'S'), -1);
    EXPECT_EQ(b.GetCount(), 0);   // none of them is an order
    EXPECT_EQ(b.UpdateNyseLevel("20.00", "100", "u", 'S'), -1);
    EXPECT_EQ(b.GetCount(), 1);
}

TEST(BookList, CrossedRowsLeaveFromTheTop) {
    Book bids;
    AddAll(bids, {"10.05", "10.03", "10.00"}, 'B');
    // Bids priced above the marker are the crossed ones. The best bid, 10.05, is below 10.10, so
    // nothing leaves.
    bids.RemoveCrossedRows(10.10, 'B');
    EXPECT_EQ(bids.GetCount(), 3);
    // 10.05 and 10.03 are above 10.02 and go. The level of the remaining 10.00 must then be
    // renumbered from 2 to 0.
    bids.RemoveCrossedRows(10.02, 'B');
    EXPECT_EQ(Prices(bids), (std::vector<std::string>{"10.0000"}));
    EXPECT_EQ(bids.GetRowLevel(0), 0);
    ExpectConsistent(bids, 'B');

    // Every ask below the marker: the book empties and counts no further.
    Book asks;
    AddAll(asks, {"5.01", "5.02"}, 'S');
    asks.RemoveCrossedRows(6.00, 'S');
    EXPECT_EQ(asks.GetCount(), 0);
    // An order added after the book was emptied must land in row 0, which shows that the count was
    // left at zero.
    asks.AddOrder("5.50", "100", "z", 'S');
    EXPECT_EQ(asks.GetCount(), 1);
    EXPECT_EQ(asks.GetRowText(0, 0), "z");
    ExpectConsistent(asks, 'S');
}

// Snapshot rows come in the order sent, their prices shown with four decimals as the updates'
// beside them, whatever form the server wrote them in.
TEST(BookList, SnapshotRowsAreAppendedInOrderInTheFormOfTheUpdates) {
    Book b;
    b.AddOrder("1", "1", "old", 'B');
    b.ClearBook();
    EXPECT_EQ(b.GetCount(), 0);
    // The arguments run shares, price, reference here, while AddOrder takes the price first.
    b.AppendSnapshotRow("100", "10.5", "s1");
    b.AppendSnapshotRow("200", "10.50", "s2");
    b.AppendSnapshotRow("300", "10.4", "s3");
    EXPECT_EQ(Prices(b), (std::vector<std::string>{"10.5000", "10.5000", "10.4000"}));
    // "10.5" and "10.50" are the same price and share level 0; 10.4 opens level 1, and row 3 is
    // still empty.
    EXPECT_EQ(Levels(b, 4), (std::vector<int>{0, 0, 1, -1}));
    // Three rows are there already, so 47 of these fit and the other 13 must be dropped without
    // harming the count.
    for (int i = 0; i < 60; ++i) b.AppendSnapshotRow("1", std::to_string(10 - i * 0.01), "f");
    EXPECT_EQ(b.GetCount(), 50);
    // An update after the snapshot lands in front of its equal price.
    b.ClearBook();
    b.AppendSnapshotRow("100", "10.50", "s1");
    b.AddOrder("10.5", "100", "n", 'B');
    EXPECT_EQ(b.GetRowText(0, 0), "n");
    EXPECT_EQ(Prices(b), (std::vector<std::string>{"10.5000", "10.5000"}));
    EXPECT_EQ(Levels(b, 2), (std::vector<int>{0, 0}));
}

TEST(BookList, UnknownSidesInsertNothing) {
    Book b;
    // AddOrder also gives -1 for a new order it did insert, so the count is checked too.
    // InsertOrderRow reports the refusal directly with false.
    EXPECT_EQ(b.AddOrder("10", "100", "x", 'Q'), -1);
    EXPECT_EQ(b.GetCount(), 0);
    EXPECT_FALSE(b.InsertOrderRow("100", "10", "x", '\0'));
}

TEST(BookList, RandomFeedKeepsTheBookConsistent) {
    for (char side : {'B', 'S'}) {
        Book b;
        // The side's character code is the seed, so each run repeats the same feed and a failing
        // step can be reproduced.
        std::mt19937 rng(side);
        // 81 references compete for 50 rows and just 21 prices, 9.90 to 10.10, so full books,
        // equal prices and repeated references come up often. Sizes may be negative or zero.
        std::uniform_int_distribution<int> price(990, 1010), ref(0, 80), kind(0, 9), sh(-300, 500);
        for (int step = 0; step < 4000; ++step) {
            const std::string r = "r" + std::to_string(ref(rng));
            const std::string p = std::to_string(price(rng) / 100.0);
            const std::string s = std::to_string(sh(rng));
            // Kinds 0 to 3 get about a tenth of the steps each; the remaining six tenths are
            // additions, which keep the book filled against the removals.
            switch (kind(rng)) {
                case 0: b.RemoveOrder(s, r); break;
                case 1: b.UpdateNyseLevel(p, s, r, side); break;
                case 2: b.RemoveCrossedRows(price(rng) / 100.0, side); break;
                case 3: b.ReplaceOrder(p, "", r, side); break;
                default: b.AddOrder(p, "100", r, side); break;
            }
            if (step % 50 == 0) {
                SCOPED_TRACE(step);
                ExpectConsistent(b, side);
                // Stops at the first bad check, since later ones would repeat the same damage. The
                // return leaves the whole test, so the other side is not run then.
                if (HasFatalFailure() || HasFailure()) return;
            }
        }
        // The last check in the loop is at step 3950; this one covers the 49 steps after it.
        ExpectConsistent(b, side);
    }
}

class BookListWindow : public bookstest::ListWindowTest {};

TEST_F(BookListWindow, RowsArePaintedOnTheirLevelColours) {
    Book b;
    Make(b, 3);
    // The integer division gives each price to two orders, from 100 down to 76. Asks sort upwards,
    // so "o49" ends in row 0 and "o0" in row 49, at price position 24 and so level 24 % 7 = 3.
    for (int i = 0; i < 50; ++i) b.AddOrder(std::to_string(100 - i / 2), "100", "o" + std::to_string(i), 'S');
    // The red part is ten times the level, so a painted colour shows which level it came from. The
    // rows are already in the book, hence the refresh that follows.
    for (int l = 0; l < 7; ++l) b.SetLevelColor(l, pf::RGB(10 * l, 1, 2));
    b.RefreshLevelColors();
    const auto rows = b.GetRows(0, 50);
    ASSERT_EQ(rows.size(), 50u);
    for (int i : {0, 1, 2, 49}) {
        SCOPED_TRACE(i);
        const pf::COLORREF want = pf::RGB(10 * b.GetRowLevel(i), 1, 2);
        for (const auto& cell : rows[static_cast<size_t>(i)].cells) EXPECT_EQ(cell.bkColor, want);
    }
    EXPECT_EQ(rows[49].cells[1].text, b.GetRowText(49, 1));

    // With 49 orders left, row 49 turns blank and must go back to the window background instead of
    // keeping its old level colour.
    b.RemoveOrder("0", "o0");
    const auto after = b.GetRows(49, 1);
    EXPECT_EQ(after[0].cells[0].text, "");
    EXPECT_EQ(after[0].cells[0].bkColor, pf::GetSysColor(pf::COLOR_WINDOW));
}

TEST(BookListThreads, AWorkerUpdatesWhileAnotherThreadReads) {
    Book b;
    std::atomic<bool> stop{false};
    // The values read are thrown away, since they depend on timing. What counts is that reads
    // overlapping the updates do no harm, and that the book is intact at the end.
    std::thread reader([&] {
        while (!stop.load()) {
            (void)b.GetItemText(0, 1);
            (void)b.GetRowColor(3);
            (void)b.GetCount();
        }
    });
    // One step in five removes an order. The 97 references and 13 prices make the rest a mix of
    // new orders and changes to shown ones.
    for (int i = 0; i < 20000; ++i) {
        const std::string r = "o" + std::to_string(i % 97);
        if (i % 5 == 4) b.RemoveOrder("0", r);
        else b.AddOrder(std::to_string(10 + (i % 13) * 0.01), "100", r, 'B');
    }
    // The flag must be set before the join, or the reader would loop for ever. After the join this
    // thread alone uses the book.
    stop = true;
    reader.join();
    ExpectConsistent(b, 'B');
}

}  // namespace
