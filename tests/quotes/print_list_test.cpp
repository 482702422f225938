// The time-and-sales list: rows as the list shows them (texts and colours through the list's
// own drawing path), trade colours against the best bid and ask, history rows, the price-step
// filter, bounded copies, the header's width refusals, and a worker filling the list while the
// user-interface thread draws it.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "PrintListFixture.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Wnd.h"
#include "quotes/PrintListCtrl.h"
#include "shell/controls/SessionState.h"

namespace {

using pf::COLORREF;
using pf::RGB;
using pf::UINT;

using namespace quotestest;

// One list row reduced to what the tests compare. The two colours are taken from the price cell
// and stand for the whole row; Rows() checks that the other cells agree on the text colour.
struct Shown {
    std::string price, volume, time, mmid, exchange;
    COLORREF text;
    COLORREF back;
};

class PrintListTest : public PrintListFixture<CPrintListCtrl> {
protected:
    void SetUp() override {
        // Each ASSERT inside the helper only returns from the helper, so the wrapper is needed to
        // stop SetUp when the list could not be created. The titles give the cell order that
        // Rows() relies on.
        ASSERT_NO_FATAL_FAILURE(CreateList(480, 2242, {"refrence", "Price", "Volume", "Time", "Mmid", "Exchange"}));
        list_.ClearRows();
    }
    // The rows as the list draws them.
    // Drawn while no other thread changes the list, every cell of a row has the row's colour.
    std::vector<Shown> Rows(bool stable = true) {
        std::vector<Shown> out;
        for (const pf::ListRow& r : list_.GetRows(0, CPrintListCtrl::kRowCount)) {
            // These are EXPECT checks because the ASSERT macros do not compile in a function that
            // returns a value.
            EXPECT_EQ(r.cells.size(), 6u);
            EXPECT_EQ(r.cells[0].text, "");
            // Cells run price, volume, time, mmid, exchange, whereas AddPrintRow takes the
            // exchange before the mmid. Swapping either order makes the kind test fail, since it
            // passes NSDQ and ARCA and looks for each in its own column.
            out.push_back({r.cells[1].text, r.cells[2].text, r.cells[3].text, r.cells[4].text, r.cells[5].text,
                           r.cells[1].textColor, r.cells[1].bkColor});
            for (size_t c = 0; stable && c < r.cells.size(); ++c) {
                EXPECT_EQ(r.cells[c].textColor, r.cells[1].textColor);
            }
        }
        return out;
    }
    // Adds a print of kind 'L', the one kind whose colour depends on the best bid and ask, so set
    // both before calling this.
    void Trade(const char* price) { list_.AddPrintRow(price, "100", "09:30:00", "Q", "", 1, 'L'); }
};

TEST_F(PrintListTest, ANewListShowsFiftyEmptyRowsAndClearingAFullListEmptiesThemAgain) {
    list_.SetBackColor(kBack);
    auto rows = Rows();
    ASSERT_EQ(rows.size(), 50u);
    for (const Shown& r : rows) {
        EXPECT_EQ(r.price + r.volume + r.time + r.mmid + r.exchange, "");
        EXPECT_EQ(r.text, CPrintListCtrl::kGreen);
        EXPECT_EQ(r.back, kBack);
    }

    list_.SetBestBid(9.0);
    list_.SetBestAsk(11.0);
    list_.AppendHistoryRow("10.5", "1", "t", "x");
    // A price of 10 between 9 and 11 gives every print the between colour, white by default. Sixty
    // prints are more than the fifty rows, so they also push out the history row and all the green
    // rows of the new list.
    for (int i = 0; i < 60; ++i) list_.AddPrintRow("10", "1", "t", "x", "m", 1, 'L');
    // The history row has already left the list here, yet the count is still 1: live prints do not
    // lower it, only clearing does.
    ASSERT_EQ(list_.GetHistoryCount(), 1);
    list_.ClearRows();
    rows = Rows();
    ASSERT_EQ(rows.size(), 50u);
    for (const Shown& r : rows) {
        EXPECT_EQ(r.price + r.volume + r.time + r.mmid + r.exchange, "");
        EXPECT_EQ(r.text, CPrintListCtrl::kWhite);   // the colours stay
    }
    // The zero matters beyond display, because the last price is what the step filter and the
    // colours of history rows compare against.
    EXPECT_EQ(list_.GetLastPrice(), 0.0);
    EXPECT_EQ(list_.GetHistoryCount(), 0);
}

TEST_F(PrintListTest, EachKindGetsItsLetterAndColour) {
    UseDistinctColours();
    list_.SetBestBid(10.0);
    list_.SetBestAsk(10.01);
    struct Case {
        char kind;
        int format;
        const char* text;
        const char* shown;
        COLORREF colour;
    };
    // A nonzero format prints the number with four decimals, zero keeps the text as given. Kinds A
    // and C show the letter A, B and D show B, and L shows T. Any letter outside these, here X,
    // gets no prefix and plain green.
    const Case cases[] = {
        {'A', 1, "10.01", "A10.0100", kL1Ask},  {'A', 0, "10.01", "A10.01", kL1Ask},
        {'B', 1, "10", "B10.0000", kL1Bid},     {'B', 0, "10", "B10", kL1Bid},
        {'L', 1, "10.005", "T10.0050", kBetween}, {'L', 0, "10.005", "T10.005", kBetween},
        {'D', 1, "9.9", "B9.9000", kL2Bid},     {'C', 1, "10.2", "A10.2000", kL2Ask},
        {'X', 1, "10.5", "10.5000", CPrintListCtrl::kGreen}, {'X', 0, "10.5", "10.5", CPrintListCtrl::kGreen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.kind) + " " + c.text);
        list_.AddPrintRow(c.text, "300", "10:01:02", "NSDQ", "ARCA", c.format, c.kind);
        // The row is copied because the vector returned by Rows() is gone at the end of this
        // statement.
        const Shown top = Rows()[0];
        EXPECT_EQ(top.price, c.shown);
        EXPECT_EQ(top.volume, "300");
        EXPECT_EQ(top.time, "10:01:02");
        EXPECT_EQ(top.mmid, "ARCA");
        EXPECT_EQ(top.exchange, "NSDQ");
        EXPECT_EQ(top.text, c.colour);
    }
}

TEST_F(PrintListTest, TradesAreColouredByTheirPriceAgainstTheBestBidAndAsk) {
    UseDistinctColours();
    struct Case {
        double bid, ask;
        const char* price;
        COLORREF colour;
    };
    // With bid 10.00 and ask 10.01, a trade at 10.005 lies between them and one at 9.99 is below
    // the bid. With no quote both sides are 0, so a trade at 5 is over the ask.
    const Case cases[] = {
        {10.00, 10.01, "10.00", kAtBid},   {10.00, 10.01, "10.005", kBetween}, {10.00, 10.01, "10.02", kAboveAsk},
        {10.00, 10.01, "9.99", kBelowBid}, {10.00, 10.01, "10.01", kAtAsk},
        {10.00, 10.00, "10.00", kAtAsk},   // a locked market counts as at the ask
        {0.0, 0.0, "5", kAboveAsk},        // no quote yet
        {10.02, 10.00, "10.01", kAboveAsk},  // crossed: under the bid and over the ask, the later rule wins
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.price) + " in " + std::to_string(c.bid) + "/" + std::to_string(c.ask));
        list_.SetBestBid(c.bid);
        list_.SetBestAsk(c.ask);
        Trade(c.price);
        EXPECT_EQ(Rows()[0].text, c.colour);
    }
    // A colour changed later applies to new rows only.
    list_.SetBestBid(10.0);
    // The last case left a crossed market of 10.02 over 10.00, so both sides are set again to make
    // 10.005 a between price.
    list_.SetBestAsk(10.01);
    Trade("10.005");
    list_.SetBetweenColor(RGB(200, 200, 200));
    Trade("10.005");
    const auto rows = Rows();
    EXPECT_EQ(rows[0].text, RGB(200, 200, 200));
    EXPECT_EQ(rows[1].text, kBetween);
}

TEST_F(PrintListTest, LiveRowsGoOnTopAndTheOldestFallsOffWithItsColour) {
    UseDistinctColours();
    // Print i shows price i + 1 and volume i, with even i as bids. The last one, i = 50, becomes
    // B51 on top, and i = 1 ends in the bottom row as A2 with volume 1.
    for (int i = 0; i < 51; ++i) list_.AddPrintRow(std::to_string(i + 1), std::to_string(i), "", "", "", 0, i % 2 ? 'A' : 'B');
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), 50u);
    EXPECT_EQ(rows[0].price, "B51");
    EXPECT_EQ(rows[0].text, kL1Bid);
    EXPECT_EQ(rows[1].price, "A50");
    EXPECT_EQ(rows[1].text, kL1Ask);
    EXPECT_EQ(rows[49].price, "A2");   // print 1 is gone
    EXPECT_EQ(rows[49].volume, "1");
}

TEST_F(PrintListTest, LastPriceMovesWithTheTextFormOnly) {
    list_.AddPrintRow("12.5", "1", "", "", "", 1, 'A');
    EXPECT_EQ(list_.GetLastPrice(), 12.5);
    list_.AddPrintRow("12.25", "1", "", "", "", 1, 'B');
    EXPECT_EQ(list_.GetLastPrice(), 12.25);
    // The text and the number describe the same price, 98 and 16/32 = 98.5. Format 0 shows the
    // text and format 1 the number, and neither call moves the last price.
    list_.AddPrintRowDouble("98 16", 98.5, "2", "", "", "", 0, 'L');
    EXPECT_EQ(list_.GetLastPrice(), 12.25);
    EXPECT_EQ(Rows()[0].price, "T98 16");
    list_.AddPrintRowDouble("98 16", 98.5, "2", "", "", "", 1, 'L');
    EXPECT_EQ(Rows()[0].price, "T98.5000");
}

TEST_F(PrintListTest, PriceStepDropsOffStepPricesNearTheLastPrice) {
    struct Case {
        int step;
        const char* price;
        bool shown;
    };
    // A price is dropped only when both conditions hold: its cents are no multiple of the step,
    // and it is nearer to the last price than the step. With step 10 and last price 20.00, 20.05
    // fails both, while 20.25 is off the step but far enough away to stay. Steps are clamped to 1
    // to 99.
    const Case cases[] = {
        {10, "20.05", false},  // 5 cents is off the step and nearer than 10 cents
        {10, "19.97", false},
        {10, "20.25", true},   // off the step but 25 cents away
        {10, "20.50", true},   // 50 cents is on the step
        {10, "20.40", true},   // 2039.9999999999998 hundredths round to 40 cents
        {10, "-20.25", true},  // 40.25 away
        {1, "20.03", true},
        {0, "20.03", true},    // clamped to 1: no filter
        {-5, "20.03", true},
        {150, "20.50", false}, // clamped to 99
        {150, "21.00", true},
    };
    // Each form of adding starts from a list whose last price is 20.00.
    auto startAt20 = [&](int step) {
        // Clearing also resets the last price and the history count. Step 1 filters nothing, so
        // the 20.00 row goes in whatever step the previous case left behind; the step under test
        // must be set after it.
        list_.ClearRows();
        list_.SetPriceStep(1);
        list_.AddPrintRow("20.00", "1", "", "", "", 1, 'L');
        list_.SetPriceStep(step);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.step) + " " + c.price);
        startAt20(c.step);
        list_.AddPrintRow(c.price, "2", "", "", "", 0, 'L');
        // When the print is dropped the top row is still the T20.0000 from the setup, so the
        // comparison is false.
        EXPECT_EQ(Rows()[0].price == std::string("T") + c.price, c.shown);
        EXPECT_EQ(list_.GetLastPrice(), c.shown ? CPrintListCtrl::ReadPrice(c.price) : 20.0);

        startAt20(c.step);
        // The text "x" holds no price, so this shows that the filter works on the number passed
        // beside it.
        list_.AddPrintRowDouble("x", CPrintListCtrl::ReadPrice(c.price), "3", "", "", "", 0, 'L');
        EXPECT_EQ(Rows()[0].price == "Tx", c.shown);

        startAt20(c.step);
        // The 20.00 row was a live print, so the history count starts at 0 and a dropped row must
        // leave it there.
        list_.AppendHistoryRow(c.price, "2", "", "");
        EXPECT_EQ(list_.GetHistoryCount(), c.shown ? 1 : 0);
        startAt20(c.step);
        list_.AppendHistoryRowDouble("y", CPrintListCtrl::ReadPrice(c.price), "2", "", "");
        EXPECT_EQ(list_.GetHistoryCount(), c.shown ? 1 : 0);
    }
}

TEST_F(PrintListTest, HistoryRowsFillDownwardColouredByDirectionAndStopAtFifty) {
    // Each history row is coloured against the last price and then becomes the last price itself,
    // so the order of these calls decides the expected colours.
    list_.AppendHistoryRow("10.00", "100", "09:30:01", "Q");   // above the cleared 0: green
    list_.AppendHistoryRow("10.00", "200", "09:30:00", "N");   // equal: yellow
    list_.AppendHistoryRow("9.50", "300", "09:29:59", "P");    // below: red
    list_.AppendHistoryRow("9.75", "400", "09:29:58", "Z");    // above: green
    // Appended rows are not repainted until the owner refreshes.
    const uint64_t before = list_.GetChangeCount();
    list_.AppendHistoryRow("9.75", "500", "09:29:57", "Z");
    EXPECT_EQ(list_.GetChangeCount(), before);
    list_.RefreshRows();
    EXPECT_NE(list_.GetChangeCount(), before);

    auto rows = Rows();
    const COLORREF expected[] = {CPrintListCtrl::kGreen, CPrintListCtrl::kYellow, CPrintListCtrl::kRed,
                                 CPrintListCtrl::kGreen, CPrintListCtrl::kYellow};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(rows[static_cast<size_t>(i)].text, expected[i]) << i;
    EXPECT_EQ(rows[0].price, "10.0000");   // no letter on history rows, four decimals as the live rows
    EXPECT_EQ(rows[2].volume, "300");
    EXPECT_EQ(rows[2].time, "09:29:59");
    EXPECT_EQ(rows[2].exchange, "P");
    EXPECT_EQ(list_.GetLastPrice(), 9.75);

    // A live print in between pushes the rows down; the next history row still goes to the
    // index the history count says, and keeps the market maker that was there.
    list_.AddPrintRow("9.80", "1", "", "", "MMID", 1, 'B');
    // Five history rows exist, so this one is written at index 5. The live print has just pushed
    // the fifth history row, 9.75, down to that index, and it is overwritten.
    list_.AppendHistoryRow("9.70", "600", "09:29:56", "Q");
    rows = Rows();
    EXPECT_EQ(rows[0].price, "B9.8000");
    EXPECT_EQ(rows[5].price, "9.7000");
    EXPECT_EQ(rows[5].mmid, "");
    EXPECT_EQ(rows[5].text, CPrintListCtrl::kRed);   // against the live print's 9.80
    EXPECT_EQ(list_.GetHistoryCount(), 6);

    // The count stands at 6, so 44 of these rows fill indexes 6 to 49 and the other 16 are
    // ignored. Index 0 keeps the live print.
    for (int i = 0; i < 60; ++i) list_.AppendHistoryRow("1.00", "1", "", "");
    EXPECT_EQ(list_.GetHistoryCount(), 50);
    rows = Rows();
    EXPECT_EQ(rows[0].price, "B9.8000");   // the 51st history row was ignored
    EXPECT_EQ(rows[49].price, "1.0000");
}

TEST_F(PrintListTest, HistoryOfAFractionPricedContractFollowsTheNumber) {
    // All three texts begin with 98 and would compare equal if read as numbers up to the space.
    // The colours therefore have to come from the second argument: 98.5, up to 98.625, down to
    // 98.25. Unlike the live form with a number, this one does move the last price.
    list_.AppendHistoryRowDouble("98 16", 98.5, "1", "", "@F");
    list_.AppendHistoryRowDouble("98 20", 98.625, "1", "", "@F");
    list_.AppendHistoryRowDouble("98 08", 98.25, "1", "", "@F");
    const auto rows = Rows();
    EXPECT_EQ(rows[0].price, "98 16");
    EXPECT_EQ(rows[1].text, CPrintListCtrl::kGreen);
    EXPECT_EQ(rows[2].text, CPrintListCtrl::kRed);
    EXPECT_EQ(list_.GetLastPrice(), 98.25);
}

TEST_F(PrintListTest, OverLongTextsAreCutToTheirFieldsAtWholeCharacters) {
    const std::string longAscii(500, '9');
    std::string wide;
    for (int i = 0; i < 40; ++i) wide += "あ";   // three bytes each
    // The wide text is 120 bytes long. A cut may not split a three-byte character, so the kept
    // lengths are multiples of three: 57 and 21 bytes.
    list_.AddPrintRow(longAscii, longAscii, longAscii, wide, wide, 0, 'L');
    const CPrintListCtrl::PrintRow row = list_.GetRow(0);
    EXPECT_EQ(std::strlen(row.price), 29u);
    EXPECT_EQ(std::strlen(row.volume), 29u);
    EXPECT_EQ(std::strlen(row.time), 31u);
    EXPECT_EQ(std::string(row.exchange), wide.substr(0, 57));   // 19 whole characters
    EXPECT_EQ(std::string(row.mmid), wide.substr(0, 21));       // 7
    list_.AddPrintRow("1e300", "1", "", "", "", 1, 'L');          // the formatted number is cut too
    EXPECT_EQ(std::strlen(list_.GetRow(0).price), 29u);
    // No history row has been added yet, so this one goes to index 0 and replaces the live print
    // there. Row 0 then shows the cut made on the history path.
    list_.AppendHistoryRow("1e300", longAscii, longAscii, wide);
    EXPECT_EQ(std::strlen(list_.GetRow(0).price), 29u);
}

TEST_F(PrintListTest, PricesThatAreNoNumberCountAsZero) {
    struct Case {
        const char* text;
        double value;
    };
    // Leading blanks and a sign are accepted and reading stops at the first character that does
    // not fit, so "1.5abc" gives 1.5. Text without a number, nan, inf and values too large for a
    // double all give 0.
    const Case cases[] = {{"12.5", 12.5},  {"  7", 7.0},  {"-3.25", -3.25}, {"+2", 2.0}, {"1.5abc", 1.5},
                          {".5", 0.5},     {"abc", 0.0},  {"", 0.0},        {"nan", 0.0}, {"inf", 0.0},
                          {"1e999", 0.0},  {"-", 0.0}};
    for (const Case& c : cases) EXPECT_EQ(CPrintListCtrl::ReadPrice(c.text), c.value) << c.text;
    list_.SetPriceStep(10);
    // Not-a-number counts as 0, which is on any step, so the print passes the filter of 10 and is
    // shown as zero.
    list_.AddPrintRowDouble("n", std::numeric_limits<double>::quiet_NaN(), "1", "", "", "", 1, 'L');
    EXPECT_EQ(Rows()[0].price, "T0.0000");
}

TEST_F(PrintListTest, HeaderRefusesWidthChangesOfColumnZeroAndHiddenColumns) {
    // Hides column 3. Its divider stays at 200 because a hidden column keeps its width of 50 in
    // the header.
    list_.SetShowTime(0);
    // Dividers at 50 (column 0), 100 (1), 200 (3), each dragged 20 pixels right.
    DragDivider(50);
    EXPECT_EQ(list_.GetColumnWidth(0), 50);
    EXPECT_EQ(parent_.Count(WM_COLUMN_WIDTHS), 0);
    DragDivider(200);
    EXPECT_EQ(list_.GetColumnWidth(3), 50);
    EXPECT_EQ(parent_.Count(WM_COLUMN_WIDTHS), 0);
    DragDivider(100);
    EXPECT_EQ(list_.GetColumnWidth(1), 70);
    EXPECT_EQ(parent_.Count(WM_COLUMN_WIDTHS), 1);
    // Shown again, the column can be resized.
    list_.SetShowTime(1);
    // Column 1 grew from 50 to 70, which moved the divider of column 3 from 200 to 220.
    DragDivider(220);
    EXPECT_EQ(list_.GetColumnWidth(3), 70);
    EXPECT_EQ(parent_.Count(WM_COLUMN_WIDTHS), 1);
}

TEST_F(PrintListTest, AWorkerFillsTheListWhileTheInterfaceThreadDrawsIt) {
    UseDistinctColours();
    std::atomic<bool> done{false};
    std::thread worker([&] {
        // The last clearing is at i = 3500. The 499 rounds after it add 1497 prints, so the list
        // is full again at the end and its top three rows are known.
        for (int i = 0; i < 4000; ++i) {
            list_.SetBestBid(10.0);
            list_.SetBestAsk(10.01);
            list_.AddPrintRow("10", "100", "09:30:00", "Q", "", 1, 'B');
            list_.AddPrintRow("10.01", "200", "09:30:00", "Q", "", 1, 'A');
            list_.AddPrintRow("10.005", "300", "09:30:00", "Q", "", 1, 'L');
            if (i % 500 == 0) list_.ClearRows();
        }
        done = true;
    });
    int draws = 0;
    // At least three draws take place even if the worker finishes first. Only EXPECT checks are
    // used up to the join, since returning early with the thread still joinable would terminate
    // the program.
    while (!done || draws < 3) {
        for (const Shown& r : Rows(false)) {
            // A row must be empty or hold one of the three complete prices; a text mixed from two
            // prints would match none of them.
            const bool known = r.price.empty() || r.price == "B10.0000" || r.price == "A10.0100" || r.price == "T10.0050";
            EXPECT_TRUE(known) << r.price;
            if (!known) break;
        }
        loop_.PumpPending();
        ++draws;
    }
    // Once the worker has ended nothing else changes the rows, so Rows() can again require one
    // colour across each row.
    worker.join();
    const auto rows = Rows();
    // Each round adds bid, ask, trade in that order, so from the top the rows read trade, ask,
    // bid.
    EXPECT_EQ(rows[0].price, "T10.0050");
    EXPECT_EQ(rows[0].text, kBetween);
    EXPECT_EQ(rows[2].text, kL1Bid);
}

}  // namespace
