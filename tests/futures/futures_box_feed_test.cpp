// The futures order box's market data, sent through OnServerMessage from a second thread as
// the dispatcher sends it and applied on WM_SERVER_DATA: volumes and prints, sizes, the full
// record and the fraction codes, fixed margins, a new trading day, order lines of other
// windows, and the title with the position.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "res/ResourceIds.h"
#include "tests/futures/FuturesBoxFixture.h"
#include "trading/PositionList.h"

namespace {

using namespace futures_box_test;

// Each test starts with one open box already set to kSym, and talks to it only through frames and
// its public state. Frames go in as server text and the checks read control texts, list rows and
// members once the box has applied them, so a test covers parsing and display together.
class FuturesBoxFeedTest : public BoxWindowTest {
protected:
    FuturesBoxFeedTest() : BoxWindowTest(64832, "FuturesBoxFeed") {}

    // A failed fatal assertion here keeps the test body from running, which is why the bodies use
    // box_ without checking it again.
    void SetUp() override {
        BoxWindowTest::SetUp();
        box_ = Open();
        ASSERT_NE(box_, nullptr);
        ASSERT_EQ(box_->SetSymbol(kSym.c_str(), 2), 1);
    }

    // Expects one applied message per frame. A test that feeds a frame the box gets no message for
    // must call FeedAndApply itself with the smaller count.
    bool Feed(const std::vector<std::string>& frames) {
        return FeedAndApply(box_, frames, frames.size());
    }
    std::string Text(int id) const { return box_->ControlText(id); }
    std::string BidTop(int column) { return box_->GetBidPane()->List().GetItemText(0, column); }
    std::string AskTop(int column) { return box_->GetAskPane()->List().GetItemText(0, column); }

    // A full record of a decimal contract on CME with margins 4000 / 5000.
    static std::string DecimalRecord() {
        // Field 15 ends up as the maintenance margin and 16 as the initial one, so the spread is
        // 5000 - 4000 = 1000. The middle character of "C2F" becomes the format code, and the
        // closing true marks the record as full.
        return Level1(kSym, "C2F",
                      {{2, "99"}, {3, "101"}, {4, "98"}, {5, "99.5"}, {6, "100"}, {7, "99.75"}, {8, "100.25"},
                       {9, "12"}, {10, "7"}, {11, "4990"}, {15, "4000"}, {16, "5000"}, {17, "0.25"},
                       {19, "12.5"}, {20, "ES DEC26"}, {24, "99.9"}, {25, "TUSD"}},
                      true);
    }

    CStockBoxFuturesView* box_ = nullptr;
};

// The sub-kind decides how field 3 is read: '1' gives the day's volume, '2' the size of the print.
// The missing one of the two is worked out from the volume already held.
TEST_F(FuturesBoxFeedTest, TradeSubKindsMoveTheVolumeAndPrintTheSize) {
    struct Case {
        char subKind;
        std::string field3, field5, volume, printSize;
    };
    // All rows start from a volume of 4990. Row one prints 5000 - 4990 = 10, row two shows 4990 +
    // 3 = 4993, and row three takes 6000 as given while still printing 3.
    const Case table[] = {
        {'1', "5000", "0", "5000", "10"},   // the day's volume: the size is the rise
        {'2', "3", "0", "4993", "3"},       // the size, no day's volume: added
        {'2', "3", "6000", "6000", "3"},    // the size with the day's volume
    };
    for (const Case& c : table) {
        // Puts the volume back to 4990 before each trade, otherwise the sizes and sums of a row
        // would depend on the row before it.
        ASSERT_TRUE(Feed({Level1(kSym, "C2F", {{11, "4990"}})}));
        const std::string trade =
            Frame(std::string("2") + c.subKind + kSym + ",C2F,100.5," + c.field3 + ",7K<," + c.field5);
        ASSERT_TRUE(Feed({trade}));
        EXPECT_EQ(Text(IDC_FB_VOLUME), c.volume) << c.subKind << c.field5;
        const CPrintListCtrl::PrintRow row = box_->GetTimeOfSalePane()->PrintList().GetRow(0);
        EXPECT_EQ(std::string(row.volume), c.printSize) << c.subKind << c.field5;
        EXPECT_EQ(std::string(row.time), "10:30:15");
        EXPECT_EQ(Text(IDC_FB_LAST), "100.5");
    }
    // A price of 0 moves only the volume; another instrument class nothing.
    ASSERT_TRUE(Feed({Trade(kSym, '2', "0", "5")}));
    // The last row left the volume at 6000, and this size of 5 comes without a day's volume, so it
    // is added: 6000 + 5 = 6005.
    EXPECT_EQ(Text(IDC_FB_VOLUME), "6005");
    EXPECT_EQ(Text(IDC_FB_LAST), "100.5");
    const std::string stock = Frame("22" + kSym + ",C2S,200,5,7K<,0");
    // The stock frame gives the box no message to wait for, hence a count of 1 for two frames. The
    // margin line of another account follows as a marker: once it is applied the stock frame has
    // been dealt with, and it changes nothing itself.
    ASSERT_TRUE(FeedAndApply(box_, {stock, Margins(kSym, "OTHER", "1", "1")}, 1));
    EXPECT_EQ(Text(IDC_FB_VOLUME), "6005");
}

TEST_F(FuturesBoxFeedTest, EmptySizesKeepTheShownSizes) {
    ASSERT_TRUE(Feed({BidAsk(kSym, "100", "12", "101", "7")}));
    EXPECT_EQ(Text(IDC_FB_SIZE), "12x7");
    // The prices are new but both sizes are empty. Empty must not be read as 0, so the label and
    // the top rows of both books keep 12 and 7 beside the new prices.
    ASSERT_TRUE(Feed({BidAsk(kSym, "100.25", "", "101.25", "")}));
    EXPECT_EQ(Text(IDC_FB_SIZE), "12x7");
    EXPECT_EQ(BidTop(CFuturesListCtrl::kColPrice), "100.25");
    EXPECT_EQ(BidTop(CFuturesListCtrl::kColSize), "12");
    EXPECT_EQ(AskTop(CFuturesListCtrl::kColSize), "7");
    EXPECT_DOUBLE_EQ(box_->bidPrice, 100.25);
}

TEST_F(FuturesBoxFeedTest, OnlyAFullRecordSetsMarginsTickContractAndFormat) {
    ASSERT_TRUE(Feed({DecimalRecord()}));
    EXPECT_DOUBLE_EQ(box_->tickStep, 0.25);
    EXPECT_EQ(box_->contractText, "ES DEC26");
    EXPECT_EQ(Text(IDC_FB_MAINT), "4000.0000000");
    EXPECT_EQ(Text(IDC_FB_INITIAL), "5000.0000000");
    EXPECT_EQ(Text(IDC_FB_SPREAD), "1000.0000000");
    // Field 25 came as "TUSD"; the stored currency lacks its first letter.
    EXPECT_EQ(std::string(box_->quote.GetCurrency()), "USD");
    EXPECT_EQ(box_->formatCode[0], '2');
    EXPECT_EQ(Text(IDC_FB_SIZE), "12x7");
    EXPECT_EQ(Text(IDC_FB_PRICE), "100");

    // Without the 0x04 mark: prices move, the rest stays.
    ASSERT_TRUE(Feed({Level1(kSym, "C F", {{6, "101"}, {15, "1"}, {16, "2"}, {17, "9"}, {20, "X"}})}));
    // Only field 6 of that record is taken. Had the others been used, the tick would be 9, the
    // contract text "X" and the maintenance margin 1.
    EXPECT_EQ(Text(IDC_FB_LAST), "101");
    EXPECT_DOUBLE_EQ(box_->lastPrice, 101);
    EXPECT_DOUBLE_EQ(box_->tickStep, 0.25);
    EXPECT_EQ(box_->contractText, "ES DEC26");
    EXPECT_EQ(box_->fractionMode, 0);
    EXPECT_EQ(Text(IDC_FB_MAINT), "4000.0000000");
    // The price entry is filled once per symbol.
    EXPECT_EQ(Text(IDC_FB_PRICE), "100");
}

TEST_F(FuturesBoxFeedTest, ThirtySecondsShowWithABlankAndDecimalCodesSwitchBack) {
    ASSERT_TRUE(Feed({Level1(kSym, "CcF", {{6, "10516"}, {5, "10500"}, {7, "10515"}, {9, "3"}, {17, "0.01"}}, true)}));
    EXPECT_EQ(box_->fractionMode, 1);
    // The tick is written in the contract's notation too: under code 'c', 0.01 means one
    // thirty-second and not a hundredth.
    EXPECT_DOUBLE_EQ(box_->tickStep, 1.0 / 32);
    EXPECT_EQ(Text(IDC_FB_LAST), "105 16");
    EXPECT_EQ(Text(IDC_FB_PRICE), "10516");
    // 10516 reads as 105 and 16/32, which is 105.5. Labels and lists put a blank before the
    // thirty-seconds, while the price entry keeps the digits together; the order price is always
    // the plain decimal.
    EXPECT_DOUBLE_EQ(box_->orderPrice, 105.5);
    EXPECT_EQ(BidTop(CFuturesListCtrl::kColPrice), "105 15");
    EXPECT_EQ(box_->formatCode[0], '0');

    ASSERT_TRUE(Feed({Level1(kSym, "CgF", {{6, "105.5"}, {17, "0.25"}}, true)}));
    // A full record with a decimal code must undo the fraction mode, or 105.5 and the tick of 0.25
    // would be read in thirty-seconds.
    EXPECT_EQ(box_->fractionMode, 0);
    EXPECT_DOUBLE_EQ(box_->tickStep, 0.25);
    EXPECT_EQ(Text(IDC_FB_LAST), "105.5");
}

TEST_F(FuturesBoxFeedTest, VwapIsADecimalUnderFractionsAndShowsAsTheDomShowsIt) {
    // Field 24 and the 'W' update carry a decimal average whatever the contract's notation;
    // the DOM shows the same record's VWAP as "105.3000".
    ASSERT_TRUE(Feed({Level1(kSym, "CcF", {{6, "10516"}, {17, "0.01"}, {24, "105.3"}}, true)}));
    EXPECT_EQ(box_->fractionMode, 1);
    EXPECT_DOUBLE_EQ(box_->vwap, 105.3);
    EXPECT_EQ(Text(IDC_FB_VWAP), "105.3000");
    EXPECT_EQ(box_->vwapColor, pf::RGB(0, 128, 0));   // at or under the last price
    ASSERT_TRUE(Feed({FieldUpdate(kSym, 'W', "105.28125")}));
    EXPECT_DOUBLE_EQ(box_->vwap, 105.28125);
    // 105.28125 lies exactly between two four-digit values and is exact in binary, so rounding to
    // even gives 105.2812 and not 105.2813.
    EXPECT_EQ(Text(IDC_FB_VWAP), "105.2812");
    ASSERT_TRUE(Feed({FieldUpdate(kSym, 'W', "105.75")}));
    // The last price is still 105.5 (10516), so an average of 105.75 is above it and the colour
    // turns red.
    EXPECT_EQ(box_->vwapColor, pf::RGB(255, 0, 0));
    EXPECT_EQ(Text(IDC_FB_VWAP), "105.7500");
    // A trade moves the last price and shows the stored VWAP again, still in decimals.
    ASSERT_TRUE(Feed({Trade(kSym, '2', "10526", "1")}));
    EXPECT_EQ(Text(IDC_FB_VWAP), "105.7500");
}

TEST_F(FuturesBoxFeedTest, MarginLineFixesBothMarginsForLaterRecords) {
    ASSERT_TRUE(Feed({Margins(kSym, "OTHER", "1", "1")}));   // another account's: ignored
    EXPECT_EQ(Text(IDC_FB_INITIAL), "");
    ASSERT_TRUE(Feed({Margins(kSym, "ACC1", "5000", "4000")}));
    EXPECT_EQ(Text(IDC_FB_INITIAL), "5000");
    EXPECT_EQ(Text(IDC_FB_MAINT), "4000");
    EXPECT_EQ(Text(IDC_FB_SPREAD), "1000.0000000");
    ASSERT_TRUE(Feed({Level1(kSym, "C2F", {{15, "1"}, {16, "2"}}, true)}));
    // The record's 1 and 2 are passed over because the margin line has fixed both values.
    // settlementPrice2 holds the initial margin and settlementPrice1 the maintenance margin.
    EXPECT_DOUBLE_EQ(box_->quote.settlementPrice2, 5000);
    EXPECT_DOUBLE_EQ(box_->quote.settlementPrice1, 4000);
    EXPECT_EQ(Text(IDC_FB_SPREAD), "1000.0000000");
    // An empty field says nothing about its margin.
    ASSERT_TRUE(Feed({Margins(kSym, "ACC1", "", "3000")}));
    EXPECT_DOUBLE_EQ(box_->quote.settlementPrice2, 5000);
    // Only the maintenance margin moved, from 4000 to 3000, so the spread is 5000 - 3000 = 2000.
    EXPECT_EQ(Text(IDC_FB_SPREAD), "2000.0000000");
}

TEST_F(FuturesBoxFeedTest, NewTradingDayEmptiesTheBooksButKeepsTheLastAndItsChange) {
    ASSERT_TRUE(Feed({DecimalRecord()}));
    // Taken before the day rolls over, because the shown change must come through it untouched
    // even though the close is replaced.
    const std::string change = Text(IDC_FB_CHANGE);
    ASSERT_EQ(BidTop(CFuturesListCtrl::kColPrice), "99.75");
    // The 'L' update brings the new close and starts the new day in one step: the day's figures,
    // the sizes and both books are emptied.
    ASSERT_TRUE(Feed({FieldUpdate(kSym, 'L', "100")}));
    for (int id : {IDC_FB_OPEN, IDC_FB_HIGH, IDC_FB_LOW, IDC_FB_VOLUME}) EXPECT_EQ(Text(id), "0") << id;
    EXPECT_EQ(Text(IDC_FB_SIZE), "0x0");
    EXPECT_EQ(Text(IDC_FB_CLOSE), "100");
    EXPECT_EQ(BidTop(CFuturesListCtrl::kColPrice), "");
    EXPECT_EQ(AskTop(CFuturesListCtrl::kColPrice), "");
    EXPECT_DOUBLE_EQ(box_->lastPrice, 100);
    EXPECT_EQ(Text(IDC_FB_CHANGE), change);
    EXPECT_EQ(box_->quote.bidSize, 0);
    // A value of 0 is no update at all.
    ASSERT_TRUE(FeedAndApply(box_, {FieldUpdate(kSym, 'E', "0"), Margins(kSym, "OTHER", "1", "1")}, 1));
    EXPECT_EQ(Text(IDC_FB_HIGH), "0");
}

TEST_F(FuturesBoxFeedTest, OrderLinesOfOtherWindowsLeaveTheStatusLine) {
    // The box knows its order by number and by id. Number 7 is what the confirmation below
    // matches, and "OLD" shows whether the id was replaced.
    box_->lastOrderRef = 7;
    std::snprintf(box_->lastOrderId, sizeof box_->lastOrderId, "%s", "OLD");
    ASSERT_TRUE(Feed({Frame("oE,8,ZZZ,another window")}));
    EXPECT_STREQ(box_->lastOrderId, "OLD");
    EXPECT_EQ(Text(IDC_FB_STATUS), "");
    ASSERT_TRUE(Feed({Frame("oA,7,NEW1,accepted")}));
    EXPECT_STREQ(box_->lastOrderId, "NEW1");
    EXPECT_EQ(Text(IDC_FB_STATUS), "accepted");
    EXPECT_EQ(box_->statusColor, pf::RGB(128, 0, 0));
    // Cancel lines are matched by id. The second one is taken only because the confirmation before
    // it changed the id from "OLD" to "NEW1"; the first names an order of some other window.
    ASSERT_TRUE(Feed({Frame("mX,OTHER,cancelled elsewhere"), Frame("mC,NEW1,cancelled")}));
    EXPECT_EQ(Text(IDC_FB_STATUS), "cancelled");
    EXPECT_EQ(box_->statusColor, pf::RGB(255, 0, 0));
}

TEST_F(FuturesBoxFeedTest, TitleCarriesTheAvailablePosition) {
    CPositionTranche tranche;
    tranche.quantity = 3;
    tranche.kind = 'O';
    // The position is in place before the record is fed, since the title is checked right after
    // that record: the quantity of 3 comes from the long list and "X" from field 20.
    ASSERT_TRUE(engine_->GetFuturesLongs()->AddTranche(tranche, kSym));
    ASSERT_TRUE(engine_->GetFuturesLongs()->SetQuantity(kSym, 3));
    const std::string name = box_->GetDocument()->GetTitle();
    ASSERT_EQ(name, "Future1");
    ASSERT_TRUE(Feed({Level1(kSym, "C2F", {{20, "X"}}, true)}));
    EXPECT_EQ(box_->GetDocument()->GetTitle(), "Future1 -- Long 3  X");
    // Again: the position part is replaced, not appended.
    ASSERT_TRUE(Feed({Level1(kSym, "C2F", {{20, "X"}}, true)}));
    EXPECT_EQ(box_->GetDocument()->GetTitle(), "Future1 -- Long 3  X");
}

TEST_F(FuturesBoxFeedTest, UnknownOrRefusedSymbolDropsTheSubscriptionAndSaysSo) {
    struct Case {
        const char* descriptor;
        std::string text;
    };
    const Case table[] = {
        {"*cF", "'" + kSym + "' シンボルが見つかりません."},
        {"$cF", "このシンボルのデータは許可されていません '" + kSym + "'"},
    };
    for (const Case& c : table) {
        box_->SetSymbol(kSym.c_str(), 2);
        ClearBoxes();
        // Proves the subscription exists before the refusal, so the mask of 0 afterwards can only
        // come from the '*' or '$' descriptor.
        ASSERT_EQ(MaskOf(kSym, box_), CStockBoxFuturesView::kMask);
        ASSERT_TRUE(Feed({Level1(kSym, c.descriptor, {{6, "100"}})}));
        EXPECT_EQ(MaskOf(kSym, box_), 0u) << c.descriptor;
        const std::vector<test_support::RecordedBox> boxes = Boxes();
        ASSERT_EQ(boxes.size(), 1u) << c.descriptor;
        EXPECT_EQ(boxes[0].text, c.text);
        // The refused record also carried a price of 100, which must not reach the label.
        EXPECT_EQ(Text(IDC_FB_LAST), "") << c.descriptor;
        box_->SetSymbol("", 2);
    }
}

TEST_F(FuturesBoxFeedTest, MessagesOfTheOldSymbolAreNotApplied) {
    ASSERT_TRUE(Feed({DecimalRecord()}));
    box_->SetSymbol("US\\NQZ6", 2);
    EXPECT_EQ(Text(IDC_FB_LAST), "");
    // The old contract's record yields no message once the symbol has changed. The margin line of
    // the new symbol is the one message waited for, and belongs to another account so that it
    // leaves the box as it is.
    ASSERT_TRUE(FeedAndApply(box_, {DecimalRecord(), Margins("US\\NQZ6", "OTHER", "1", "1")}, 1));
    EXPECT_EQ(Text(IDC_FB_LAST), "");
    EXPECT_EQ(box_->contractText, "");
}

}  // namespace
