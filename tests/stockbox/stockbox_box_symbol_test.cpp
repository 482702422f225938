// Symbol changes of the stock box: what is subscribed, what is asked of the server, what is
// reset, and which keys are refused.
#include <algorithm>

#include "stockbox_box_fixture.h"

namespace boxtest {
namespace {

// Puts symbols into open boxes, through SetSymbol or as a linked symbol, and watches two things
// the boxes share: the frames waiting for the server, taken out by DrainMain, and
// g_MainSubscriptions, which records who needs which symbol. SetSymbol answers 1 for a key it
// takes and 0 for one it refuses, and a refused key leaves both untouched. The cases with two
// boxes drain first, so that frames found after a Close come from that Close.
TEST_F(BoxTest, ATypedSymbolSubscribesAndSendsExactlyTheRequests) {
    CStockBox* box = OpenBox();
    ASSERT_NE(box, nullptr);
    box->m_StatusEdit.SetWindowText("old status");
    box->m_nLastOrderRef = 12;
    EXPECT_EQ(box->SetSymbol("USIBM", 0), 1);
    EXPECT_EQ(DrainMain(), (std::vector<std::string>{Frame("A,1,0,USIBM"), Frame("A,2,0,USIBM"), Frame("T0USIBM")}));
    EXPECT_EQ(g_MainSubscriptions.Symbols(), std::vector<std::string>{"USIBM"});
    EXPECT_EQ(box->GetStockDoc()->GetSymbol(), "USIBM");
    EXPECT_EQ(box->m_bLinkBroadcastDue.load(), 1);
    EXPECT_EQ(box->m_StatusEdit.GetWindowText(), "");
    EXPECT_EQ(box->m_nLastOrderRef, -1);
    EXPECT_FALSE(box->m_BuyButton.IsWindowEnabled());   // until the first complete quote
    for (const pf::Static& total : box->m_LevelTotals) EXPECT_EQ(total.GetWindowText(), "0");

    // The next symbol leaves the first one.
    EXPECT_EQ(box->SetSymbol("USMSFT", 0), 1);
    const auto sent = DrainMain();
    EXPECT_EQ(g_MainSubscriptions.Symbols(), std::vector<std::string>{"USMSFT"});
    ASSERT_GE(sent.size(), 3u);
    // Frames for leaving USIBM may come first, so only the last three are compared; they must be
    // the requests for the new symbol.
    EXPECT_EQ(std::vector<std::string>(sent.end() - 3, sent.end()),
              (std::vector<std::string>{Frame("A,1,0,USMSFT"), Frame("A,2,0,USMSFT"), Frame("T0USMSFT")}));
}

TEST_F(BoxTest, KeysOutsideTheUsMarketOrUnfitForAFrameAreRefused) {
    CStockBox* box = OpenBox();
    ASSERT_NE(box, nullptr);
    // Each key breaks a rule: another market's prefix, no text, a lone letter short of US, commas
    // that would add fields to a frame, and a control character.
    for (const char* key : {"FRABC", "", "U", "US,A,1", "US\x01X"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(box->SetSymbol(key, 0), 0);
    }
    EXPECT_TRUE(DrainMain().empty());
    EXPECT_EQ(g_MainSubscriptions.SymbolCount(), 0);
    // "US" plus one letter works.
    EXPECT_EQ(box->SetSymbol("USA", 0), 1);
    EXPECT_FALSE(DrainMain().empty());
}

TEST_F(BoxTest, LinkedSymbolsTakeOnlyOtherUsStocks) {
    CStockBox* box = OpenBox();
    ASSERT_NE(box, nullptr);
    struct Case {
        const char* key;
        int type;
    } ignored[] = {{"USMSFT", 1}, {"USMSFT", 2}, {"US", 0}, {"FRABC", 0}, {"US,X", 0}};
    // USMSFT is ignored with types 1 and 2 yet taken with type 0 below, so the type alone decides
    // there.
    for (const Case& c : ignored) box->ReceiveLinkedSymbol(c.key, c.type);
    EXPECT_TRUE(DrainMain().empty());
    EXPECT_STREQ(box->GetSymbolKey(), "");

    box->ReceiveLinkedSymbol("USMSFT", 0);
    EXPECT_STREQ(box->GetSymbolKey(), "USMSFT");
    EXPECT_EQ(box->m_SymbolEdit.GetWindowText(), "MSFT");
    EXPECT_EQ(box->m_bLinkBroadcastDue.load(), 0);   // not passed back to the group
    EXPECT_EQ(DrainMain().size(), 3u);
    box->ReceiveLinkedSymbol("USMSFT", 0);   // the symbol it shows already
    EXPECT_TRUE(DrainMain().empty());
}

TEST_F(BoxTest, TwoBoxesOnOneSymbolShareTheSubscriptionUntilTheLastCloses) {
    CStockBox* a = OpenBox();
    CStockBox* b = OpenBox();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    a->SetSymbol("USIBM", 0);
    b->SetSymbol("USIBM", 0);
    DrainMain();
    {
        // The lock is held for as long as the list pointer is used, since the list belongs to the
        // shared table.
        pf::CsGuard g(g_MainSubscriptions.Lock());
        const CSubscriberList* list = g_MainSubscriptions.Find("USIBM");
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->Subscribers().size(), 2u);
        EXPECT_EQ(list->MaskOf(a), kSubLevel1 | kSubLevel2);
    }
    Close(a);
    EXPECT_TRUE(DrainMain().empty());   // the other box still needs everything
    EXPECT_EQ(g_MainSubscriptions.Symbols(), std::vector<std::string>{"USIBM"});
    Close(b);
    EXPECT_FALSE(DrainMain().empty());   // the server is told
    EXPECT_EQ(g_MainSubscriptions.SymbolCount(), 0);
}

TEST_F(BoxTest, ClosingABoxWithoutASymbolRemovesNothing) {
    CStockBox* a = OpenBox();
    CStockBox* b = OpenBox();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    b->SetSymbol("USIBM", 0);
    DrainMain();
    // Box a's key is empty; closing it must leave b's entry alone.
    Close(a);
    EXPECT_TRUE(DrainMain().empty());
    EXPECT_EQ(g_MainSubscriptions.Symbols(), std::vector<std::string>{"USIBM"});
}

}  // namespace
}  // namespace boxtest
