// The option chain end to end: the real main frame logs in to the simulated servers, opens the
// chain through its template, asks for MSFT's chain, opens an option box with a double click
// on a call, and buys one contract from the chain's order line; the fill comes back over the
// wire into the engine's option position. The test thread is the user-interface thread.
#include <gtest/gtest.h>

#include <string>

#include "net/Subscriptions.h"
#include "options/OptionChainListCtrl.h"
#include "options/OptionKinds.h"
#include "options/OptionOrderBox.h"
#include "options/OptionOrderBoxDoc.h"
#include "options/StockBoxOptionsView.h"
#include "res/ids/OptionChain.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowKinds.h"
#include "shell/controls/WindowRegistry.h"
#include "sim/SimServer.h"
#include "tests/e2e/E2eApp.h"
#include "trading/PositionList.h"
#include "trading/TradeEngine.h"

namespace {

class OptionChainSimTest : public e2e::ClientFixture {
protected:
    void RegisterKinds() override { RegisterOptionKinds(); }
    void Configure(SimConfig& config) override {
        // A cash account, as the order server tells it at log-in: an option bought to open is
        // then held in the engine's option cash longs.
        for (const std::string& account : config.accounts)
            config.orders.accounts[account].accountMessages = {
                {'R', {"0", "0", "0", "0", "0", "0", "0", "0", "C", "5.00", "T"}}};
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

    static void Notify(CStockBoxOptionsView* v, COptionChainListCtrl* list, int row, pf::UINT code) {
        list->SetItemState(row, pf::LVIS_SELECTED | pf::LVIS_FOCUSED, pf::LVIS_SELECTED | pf::LVIS_FOCUSED);
        pf::NMITEMACTIVATE n;
        n.hdr.hwndFrom = list->GetSafeHwnd();
        n.hdr.idFrom = static_cast<pf::UINT_PTR>(list->GetDlgCtrlID());
        n.hdr.code = code;
        n.iItem = row;
        v->SendMessage(pf::WM_NOTIFY, n.hdr.idFrom, reinterpret_cast<pf::LPARAM>(&n));
    }
};

TEST_F(OptionChainSimTest, ChainOnMsftDoubleClickACallAndBuyOneContract) {
    StartSim();
    ASSERT_TRUE(LogIn());
    ASSERT_EQ(OpenNewWindow("Options"), 1);
    CStockBoxOptionsView* view = nullptr;
    ASSERT_TRUE(PumpUntil([&] {
        CWindowRegistry& reg = GetWindowRegistry(WindowKind::Options);
        pf::CsGuard g(reg.Lock());
        for (int i = 0; i < reg.Limit() && view == nullptr; ++i)
            view = dynamic_cast<CStockBoxOptionsView*>(reg.WindowAtLocked(i));
        return view != nullptr && view->IsReady();
    }));
    view->GetParentFrame()->MoveWindow(pf::RECT{0, 0, 1100, 800});
    ASSERT_EQ(view->SetSymbol("USMSFT", 0), 1);
    view->SetControlText(IDC_CHN_SYMBOL, "MSFT");

    COptionChainListCtrl* calls = view->GetCallsList();
    ASSERT_TRUE(PumpUntil([&] { return calls->GetItemCount() > 0 && view->GetPutsList()->GetItemCount() > 0; }));
    const std::string call = calls->GetItemText(0, 0);
    EXPECT_EQ(ChainSideOfSymbol(call), ChainSide::Calls);

    // A double click opens an option box on that call.
    Notify(view, calls, 0, pf::NM_DBLCLK);
    ASSERT_TRUE(PumpUntil([] { return GetWindowRegistry(WindowKind::OptionOrderBox).OpenCount() == 1; }));
    EXPECT_EQ(g_OptionBoxSymbol.Get(), call);

    // A click chooses it, Buy sends one contract, and the fill's status line comes back.
    ASSERT_TRUE(PumpUntil([&] { return std::atof(calls->GetItemText(0, 8).c_str()) > 0; }));
    Notify(view, calls, 0, pf::NM_CLICK);
    ASSERT_EQ(view->ControlText(IDC_CHN_QUANTITY), "1");
    view->OnBuy();
    ASSERT_NE(view->lastOrderRef, 0) << view->ControlText(IDC_CHN_STATUS);
    // An execution ('E' or 'T') turns the line green.
    EXPECT_TRUE(PumpUntil([&] { return view->statusColor == pf::RGB(0, 128, 0); })) << view->ControlText(IDC_CHN_STATUS);
    EXPECT_NE(view->ControlText(IDC_CHN_STATUS).find(call.substr(2)), std::string::npos);

    // The contract is held: the engine's option cash longs, the chain's default quantity rule
    // and the box's position line all see it.
    EXPECT_TRUE(PumpUntil([&] { return g_TradeEngine->GetOptionCashLongs()->GetQuantity(call) == 1; }));
    EXPECT_EQ(g_TradeEngine->GetOptionMarginLongs()->GetQuantity(call), 0);
    COptionOrderBox* box = nullptr;
    {
        CWindowRegistry& reg = GetWindowRegistry(WindowKind::OptionOrderBox);
        pf::CsGuard g(reg.Lock());
        for (int i = 0; i < reg.Limit() && box == nullptr; ++i)
            box = dynamic_cast<COptionOrderBox*>(reg.WindowAtLocked(i));
    }
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(PumpUntil([&] { return box->GetTitleText().find("Long 1 ") != std::string::npos; }))
        << box->GetTitleText();
}

}  // namespace
