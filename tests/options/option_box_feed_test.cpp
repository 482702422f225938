// The option order box's market data: the intake filter, Level I, trades, quotes, field
// updates, the montage snapshot and live quotes, repaint, order-status lines and the position
// line in the title.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "options/OptionOrderBox.h"
#include "options/OptionOrderBoxDoc.h"
#include "res/ResourceIds.h"
#include "tests/options/option_box_fixture.h"
#include "trading/PositionList.h"

using namespace option_box_test;

namespace {

class OptionBoxFeedTest : public OptionBoxTest {
protected:
    OptionBoxFeedTest() : OptionBoxTest(31462, "OptionBoxFeedTest") {}

    void SetUp() override {
        OptionBoxTest::SetUp();
        g_OptionBoxSymbol.Set(kCall);
        box_ = Open();
        ASSERT_NE(box_, nullptr);
        DrainOptionQueue();
        test_support::DrainMainQueue();
    }

    std::string Text(uint32_t id) const { return box_->ControlText(static_cast<int>(id)); }

    COptionOrderBox* box_ = nullptr;
};

}  // namespace

TEST(OptionBoxIntake, ThirdCharacterOfTheMarkerFieldDecidesForQuotes) {
    struct Case {
        std::string frame;
        bool accepted;
    };
    const Case cases[] = {
        {Frame("3USMSFTAC,CcO,1,2,3,4"), true},
        // The symbol's first byte is no marker.
        {Frame("3OSYM,CcF,1,2,3,4"), false},
        {Frame("3USMSFTAC,Cc"), false},
        {Frame("4AUSMSFTAC,CcO,1.5"), true},
        {Frame("4AUSMSFTAC,CcO"), false},
        {Frame("4AUSMSFTAC,CcS,1.5"), false},
        {Frame("6USMSFTAC,C"), true},
        {Frame("HBUSMSFTAC,CBOE,1,2"), true},
        {Frame("oA,1,2,x"), true},
        {Frame("Z"), false},
        {"\x02" "6X\x03", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AcceptOptionBoxFrame(c.frame.data(), static_cast<int>(c.frame.size())), c.accepted) << c.frame;
}

TEST_F(OptionBoxFeedTest, Level1TradeQuoteAndUpdatesShowTheirValues) {
    ASSERT_TRUE(Feed(box_, {FullCall()}));
    EXPECT_EQ(Text(IDC_OB_OPEN), "1.1000");
    EXPECT_EQ(Text(IDC_OB_LAST), "1.3000");
    EXPECT_EQ(Text(IDC_OB_PRICE), "1.3000");
    EXPECT_DOUBLE_EQ(box_->m_Price, 1.3);
    EXPECT_EQ(Text(IDC_OB_BID), "1.2500");
    EXPECT_EQ(Text(IDC_OB_SIZE), "10x20");
    EXPECT_EQ(Text(IDC_OB_VOLUME), "300");
    EXPECT_EQ(Text(IDC_OB_EXCHANGE), "C");
    EXPECT_EQ(Text(IDC_OB_CHANGE), "0.1000");
    EXPECT_EQ(box_->m_UnderlyingSymbol, "USMSFT");
    EXPECT_DOUBLE_EQ(box_->m_Strike, 400);
    EXPECT_STREQ(box_->m_OptionQuote.GetCurrency(), "USD");
    // The underlying's Level I is asked for on the main server.
    EXPECT_EQ(MainMask("USMSFT", box_), 1u);
    EXPECT_EQ(test_support::DrainMainQueue(), std::vector<std::string>{"\x01" "A,1,1,USMSFT\x03"});

    // A second full record counts only for its status; a plain record is applied.
    ASSERT_TRUE(Feed(box_, {Level1(kCall, "X", {{6, "9"}, {19, "1"}}, true), Level1(kCall, "C", {{3, "2"}})}));
    EXPECT_EQ(Text(IDC_OB_LAST), "1.3000");
    EXPECT_DOUBLE_EQ(box_->m_Strike, 400);
    EXPECT_EQ(Text(IDC_OB_HIGH), "2.0000");

    // A trade, then one at price 0 (volume only), the underlying's trade, a quote, updates.
    ASSERT_TRUE(Feed(box_, {Frame("21" + kCall + ",CcO,2.5,400"), Frame("22" + kCall + ",CcO,0,5"),
                            Frame("22USMSFT,CcS,401.5,100"), Frame("3" + kCall + ",CcO,1.4,11,1.6,12")}));
    EXPECT_EQ(Text(IDC_OB_LAST), "2.5000");
    EXPECT_EQ(Text(IDC_OB_HIGH), "2.5000");
    EXPECT_EQ(Text(IDC_OB_VOLUME), "405");
    EXPECT_DOUBLE_EQ(box_->m_UnderlyingQuote.last, 401.5);
    EXPECT_EQ(Text(IDC_OB_BID), "1.4000");
    EXPECT_EQ(Text(IDC_OB_ASK), "1.6000");
    EXPECT_EQ(Text(IDC_OB_SIZE), "11x12");
    EXPECT_EQ(Text(IDC_OB_EXCHANGE), "Cc");
    EXPECT_EQ(box_->m_BidBackColor, 0x00FF00u);

    // An equal bid keeps the colour; a lower one turns it.
    ASSERT_TRUE(Feed(box_, {Frame("3" + kCall + ",CcO,1.4,,,")}));
    EXPECT_EQ(box_->m_BidBackColor, 0x00FF00u);
    ASSERT_TRUE(Feed(box_, {Frame("3" + kCall + ",CcO,1.3,,,")}));
    EXPECT_EQ(box_->m_BidBackColor, 0x0000FFu);

    // 'A' moves the stored last but not the one on screen; 'L' starts a new day.
    ASSERT_TRUE(Feed(box_, {Frame("4A" + kCall + ",CcO,3")}));
    EXPECT_DOUBLE_EQ(box_->m_OptionQuote.last, 3);
    EXPECT_EQ(Text(IDC_OB_LAST), "2.5000");
    EXPECT_EQ(Text(IDC_OB_HIGH), "3.0000");
    ASSERT_TRUE(Feed(box_, {Frame("4L" + kCall + ",CcO,2.75")}));
    for (const uint32_t id : {IDC_OB_CLOSE, IDC_OB_OPEN, IDC_OB_HIGH, IDC_OB_LOW, IDC_OB_VOLUME, IDC_OB_BID, IDC_OB_ASK})
        EXPECT_EQ(Text(id), "2.7500") << id;
    EXPECT_EQ(Text(IDC_OB_SIZE), " X ");
}

TEST_F(OptionBoxFeedTest, RefusedSymbolsSayWhyAndEmptyTheBox) {
    ASSERT_TRUE(Feed(box_, {FullCall(), Snapshot(kCall, 'B', "CBOE", "1.2", "5")}));
    ASSERT_TRUE(Feed(box_, {Level1(kCall, "$", {})}));
    EXPECT_EQ(Text(IDC_OB_LAST), "");
    EXPECT_EQ(box_->BidList().GetRowText(0, 2), "CBOE");
    ASSERT_TRUE(Feed(box_, {Level1(kCall, "*", {})}));
    EXPECT_EQ(box_->BidList().GetRowText(0, 2), "");
    EXPECT_EQ(OptionMask(kCall, box_), 0u);
    const std::vector<test_support::RecordedBox> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "このシンボルのデータは許可されていません '" + kCall + "'(Level 1)");
    EXPECT_EQ(boxes[1].text, "'" + kCall + "' シンボルが見つかりません.");
}

TEST_F(OptionBoxFeedTest, SnapshotFillsBothMontagesAndLiveQuotesFollow) {
    // At the initial update both phases are on: rows go in without a clear.
    ASSERT_TRUE(Feed(box_, {Snapshot(kCall, 'B', "CBOE", "1.20", "5"), Snapshot(kCall, 'B', "AMEX", "1.25", "3"),
                            Snapshot(kCall, 'A', "PHIL", "1.40", "7"), Snapshot(kCall, 'B', "@", "", "")}));
    EXPECT_EQ(box_->BidList().GetRowText(0, 2), "AMEX");
    EXPECT_EQ(box_->BidList().GetRowText(1, 2), "CBOE");
    EXPECT_EQ(box_->AskList().GetRowText(0, 2), "PHIL");
    EXPECT_EQ(box_->AskList().GetRowText(0, 3), "1.4000");
    EXPECT_FALSE(box_->InSnapshotPhase());

    ASSERT_TRUE(Feed(box_, {MarketMaker(kCall, "ISE", "1.30", "4", "1.35", "2"), Snapshot(kCall, 'B', "XXX", "9", "9")}));
    EXPECT_EQ(box_->BidList().GetRowText(0, 2), "ISE");
    EXPECT_EQ(box_->AskList().GetRowText(0, 3), "1.3500");
    // A snapshot row after the end marker is dropped.
    EXPECT_NE(box_->BidList().GetRowText(0, 2), "XXX");
    EXPECT_NE(box_->BidList().GetRowText(3, 2), "XXX");

    // After a symbol change 'P' waits for the new snapshot; its first row clears the lists.
    box_->SetSymbol(kPut.c_str(), 1);
    ASSERT_TRUE(Feed(box_, {MarketMaker(kPut, "ISE", "2.0", "1", "2.1", "1")}));
    EXPECT_EQ(box_->BidList().GetRowText(0, 3), "1.3000");
    ASSERT_TRUE(Feed(box_, {Snapshot(kPut, 'A', "AMEX", "2.2", "1"), Snapshot(kPut, 'A', "@", "", "")}));
    EXPECT_EQ(box_->BidList().GetRowText(0, 2), "");
    EXPECT_EQ(box_->AskList().GetRowText(0, 2), "AMEX");
}

TEST_F(OptionBoxFeedTest, RepaintComesBackAfterAnyEndMarkerAndASymbolChange) {
    struct Case {
        const char* name;
        std::string ending;   // empty: a symbol change cuts the snapshot short
    };
    const Case cases[] = {{"at", Snapshot(kCall, 'B', "@", "", "")},
                          {"star", Snapshot(kCall, 'B', "*", "", "")},
                          {"dollar", Snapshot(kCall, 'B', "$", "", "")},
                          {"symbol change", ""}};
    // Each case loads the call afresh: the key the box shows, entered again, loads nothing.
    box_->SetSymbol(kPut.c_str(), 1);
    for (const Case& c : cases) {
        // A load starts a snapshot whose first row turns the repaint off.
        box_->SetSymbol(kCall.c_str(), 1);
        ASSERT_TRUE(Feed(box_, {Snapshot(kCall, 'B', "CBOE", "1.2", "5")}));
        ASSERT_TRUE(box_->IsRedrawSuspended()) << c.name;
        ASSERT_FALSE(box_->IsRedrawEnabled()) << c.name;
        if (c.ending.empty()) {
            box_->SetSymbol(kPut.c_str(), 1);
        } else {
            ASSERT_TRUE(Feed(box_, {c.ending}));
            EXPECT_TRUE(box_->InLivePhase()) << c.name;
        }
        EXPECT_FALSE(box_->IsRedrawSuspended()) << c.name;
        EXPECT_TRUE(box_->IsRedrawEnabled()) << c.name;
        box_->SetSymbol(kPut.c_str(), 1);
    }
}

TEST_F(OptionBoxFeedTest, OrderLinesSwapTheIdAndColourTheMessageLine) {
    box_->m_LastRefId = 7;
    ASSERT_TRUE(Feed(box_, {Frame("oA,7,ORD123,受付")}));
    EXPECT_STREQ(box_->m_LastOrderId, "ORD123");
    EXPECT_EQ(Text(IDC_OB_MESSAGE), "受付");
    EXPECT_EQ(box_->m_MessageColor, 0x000080u);

    // Another box's order: the colour only.
    ASSERT_TRUE(Feed(box_, {Frame("oC,8,ORD999,other")}));
    EXPECT_STREQ(box_->m_LastOrderId, "ORD123");
    EXPECT_EQ(Text(IDC_OB_MESSAGE), "受付");
    EXPECT_EQ(box_->m_MessageColor, 0x0000FFu);

    // 'm' of this order shows its text; 'L' has its own colour on each line kind.
    ASSERT_TRUE(Feed(box_, {Frame("mL,ORD123,working")}));
    EXPECT_EQ(Text(IDC_OB_MESSAGE), "working");
    EXPECT_EQ(box_->m_MessageColor, 0x008000u);
    ASSERT_TRUE(Feed(box_, {Frame("oL,8,X,y")}));
    EXPECT_EQ(box_->m_MessageColor, 0x808000u);

    // An order id longer than the field keeps its first 35 characters.
    ASSERT_TRUE(Feed(box_, {Frame("oA,7," + std::string(50, 'Z') + ",long")}));
    EXPECT_EQ(std::string(box_->m_LastOrderId), std::string(35, 'Z'));
}

TEST_F(OptionBoxFeedTest, ServerLockSwitchesTheOrderButtons) {
    g_ServerLock.store(1);
    ASSERT_TRUE(Feed(box_, {Frame("!1")}));
    EXPECT_FALSE(box_->GetDlgItem(static_cast<int>(IDC_OB_BUY))->IsWindowEnabled());
    g_ServerLock.store(0);
    ASSERT_TRUE(Feed(box_, {Frame("!0")}));
    EXPECT_TRUE(box_->GetDlgItem(static_cast<int>(IDC_OB_CANCEL))->IsWindowEnabled());
}

TEST_F(OptionBoxFeedTest, PositionLineGoesIntoTheTitleAndTheQuantityRule) {
    engine_ = std::make_unique<CTradeEngine>();
    g_TradeEngine = engine_.get();
    CPositionTranche longs;
    longs.quantity = 3;
    longs.kind = 'O';
    engine_->GetOptionMarginLongs()->AddTranche(longs, kCall, "USMSFT");
    engine_->GetOptionMarginLongs()->SetQuantity(kCall, 3);
    CPositionTranche shorts = longs;
    shorts.quantity = 2;
    engine_->GetOptionShorts()->AddTranche(shorts, kCall, "USMSFT");
    engine_->GetOptionShorts()->SetQuantity(kCall, 2);
    box_->GetBoxDoc()->m_UsePositionQuantity = 1;

    ASSERT_TRUE(Feed(box_, {FullCall()}));
    const std::string line = "Long 3  Short 2 USMSFT JAN26 400.0000 CALL";
    EXPECT_EQ(box_->GetTitleText(), "OptionOrderBox1 -- " + line);
    EXPECT_EQ(box_->GetBoxDoc()->GetTitle(), "OptionOrderBox1 -- " + line);
    EXPECT_EQ(box_->m_Quantity, 3);
    EXPECT_EQ(Text(IDC_OB_QUANTITY), "3");

    // An execution line refreshes it without piling up the separator.
    engine_->GetOptionShorts()->RemovePosition(kCall);
    ASSERT_TRUE(Feed(box_, {Frame("mE,ORD1,filled")}));
    EXPECT_EQ(box_->GetTitleText(), "OptionOrderBox1 -- Long 3  USMSFT JAN26 400.0000 CALL");
}
