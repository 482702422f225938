// The option order box end to end: the real main frame logs in to the simulated servers and
// opens a box on the demo account's option (the front month's MSFT call at the money). Level I,
// both montage sides, live montage quotes and the position line come over the wire; a buy of
// one contract on "SIS" fills and the position line follows. The test thread is the
// user-interface thread.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "net/Subscriptions.h"
#include "options/OptionKinds.h"
#include "options/OptionOrderBox.h"
#include "options/OptionOrderBoxDoc.h"
#include "res/ids/OptionBox.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowKinds.h"
#include "shell/controls/WindowRegistry.h"
#include "sim/OptionSeries.h"
#include "sim/OrderServer.h"
#include "sim/SimServer.h"
#include "tests/e2e/E2eApp.h"
#include "trading/PositionList.h"
#include "trading/TradeEngine.h"

namespace {

class OptionBoxSimTest : public e2e::ClientFixture {
protected:
    void RegisterKinds() override { RegisterOptionKinds(); }
    void Configure(SimConfig& config) override {
        // A cash account holding the demo's positions: its option and a bought one are cash longs.
        for (const std::string& account : config.accounts) {
            SimAccountBook& book = config.orders.accounts[account];
            book.accountMessages = {{'R', {"0", "0", "0", "0", "0", "0", "0", "0", "C", "5.00", "T"}}};
            AddMultiAssetPositions(book);
        }
        AddOptionRoutes(config);
    }
    void SetUp() override {
        ClientFixture::SetUp();
        g_OptionSubscriptions.Clear();
        g_OptionBoxSymbol.Clear();
    }
    void TearDown() override {
        ClientFixture::TearDown();
        g_OptionSubscriptions.Clear();
        g_OptionBoxSymbol.Clear();
    }

    // The demo account's option: the front month's call at the money.
    static std::string DemoOption() {
        return DemoOptionKey(std::time(nullptr));
    }

    static COptionOrderBox* OpenBox() {
        CWindowRegistry& reg = GetWindowRegistry(WindowKind::OptionOrderBox);
        pf::CsGuard g(reg.Lock());
        for (int i = 0; i < reg.Limit(); ++i)
            if (auto* b = dynamic_cast<COptionOrderBox*>(reg.WindowAtLocked(i))) return b;
        return nullptr;
    }

    // The filled rows of a montage side: MMID, price and size of each.
    static std::vector<std::string> Rows(const CMontageListCtrl& list) {
        std::vector<std::string> rows;
        for (int i = 0; i < list.GetRowCount(); ++i)
            if (list.GetRowLevel(i) >= 0)
                rows.push_back(list.GetRowText(i, 2) + "|" + list.GetRowText(i, 3) + "|" + list.GetRowText(i, 4));
        return rows;
    }
};

TEST_F(OptionBoxSimTest, DemoOptionQuotesMontagePositionAndABuyThatFills) {
    StartSim();
    ASSERT_TRUE(LogIn());
    const std::string key = DemoOption();
    ASSERT_TRUE(PumpUntil([&] { return g_TradeEngine->GetOptionCashLongs()->GetQuantity(key) == 5; }));

    g_OptionBoxSymbol.Set(key);
    ASSERT_EQ(OpenNewWindow(kOptionOrderBoxKindName), 1);
    COptionOrderBox* box = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (box = OpenBox()) != nullptr; }));
    box->GetParentFrame()->MoveWindow(pf::RECT{0, 0, 900, 600});
    auto text = [&](uint32_t id) { return box->ControlText(static_cast<int>(id)); };

    // Level I: every value the record carries, the full record's exchange, the price taken
    // from its last.
    ASSERT_TRUE(PumpUntil([&] { return !text(IDC_OB_LAST).empty() && !text(IDC_OB_BID).empty(); }));
    for (const uint32_t id : {IDC_OB_HIGH, IDC_OB_LOW, IDC_OB_CLOSE, IDC_OB_LAST, IDC_OB_BID, IDC_OB_ASK})
        EXPECT_GT(std::atof(text(id).c_str()), 0.0) << id << " " << text(id);
    EXPECT_NE(text(IDC_OB_SIZE).find('x'), std::string::npos);
    EXPECT_FALSE(text(IDC_OB_EXCHANGE).empty());
    EXPECT_GT(box->m_Price, 0.0);

    // The position line: the demo's five contracts of the MSFT call, contract text and strike.
    const std::string head = "OptionOrderBox1 -- Long 5  USMSFT ";
    ASSERT_TRUE(PumpUntil([&] { return box->GetTitleText().rfind(head, 0) == 0; })) << box->GetTitleText();
    EXPECT_EQ(box->GetTitleText().substr(box->GetTitleText().size() - 5), " CALL");
    EXPECT_EQ(box->GetBoxDoc()->GetTitle(), box->GetTitleText());

    // The montage: both sides filled at the end marker, repaint on, then moving with 'P'.
    ASSERT_TRUE(PumpUntil([&] { return !box->InSnapshotPhase() && Rows(box->AskList()).size() == 5; }));
    EXPECT_EQ(Rows(box->BidList()).size(), 5u) << ::testing::PrintToString(Rows(box->BidList())) << " asks "
                                                << ::testing::PrintToString(Rows(box->AskList()));
    EXPECT_TRUE(box->InLivePhase());
    EXPECT_FALSE(box->IsRedrawSuspended());
    EXPECT_TRUE(box->IsRedrawEnabled());
    const std::vector<std::string> bids = Rows(box->BidList()), asks = Rows(box->AskList());
    EXPECT_TRUE(PumpUntil([&] { return Rows(box->BidList()) != bids || Rows(box->AskList()) != asks; }));

    // Buy one contract, marketable: it fills at the inside ask. An order needs the underlying's
    // last price, which comes on its own connection, in no fixed order with the option's rows.
    ASSERT_TRUE(PumpUntil([&] { return box->GetDlgItem(static_cast<int>(IDC_OB_BUY))->IsWindowEnabled(); }));
    ASSERT_TRUE(PumpUntil([&] {
        pf::CsGuard guard(box->BoxLock());
        return box->m_UnderlyingQuote.last > 0;
    }));
    box->SetControlText(static_cast<int>(IDC_OB_QUANTITY), "1");
    char price[32];
    std::snprintf(price, sizeof price, "%.2f", std::atof(text(IDC_OB_ASK).c_str()) + 1.0);
    box->SetControlText(static_cast<int>(IDC_OB_PRICE), price);
    ASSERT_EQ(box->m_Quantity, 1);
    box->OnBuy();
    ASSERT_NE(box->m_LastRefId, -1) << text(IDC_OB_MESSAGE);

    EXPECT_TRUE(PumpUntil([&] { return g_TradeEngine->GetOptionCashLongs()->GetQuantity(key) == 6; }));
    EXPECT_TRUE(PumpUntil([&] { return box->GetTitleText().rfind("OptionOrderBox1 -- Long 6  USMSFT ", 0) == 0; }))
        << box->GetTitleText();
    // The fill's status line reached the box under the order id the 'o' line gave it.
    EXPECT_NE(std::string(box->m_LastOrderId), std::to_string(box->m_LastRefId));
}

}  // namespace
