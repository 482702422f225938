// The stock box end to end: the real main frame logs in to the simulated servers, a box opens
// through its template, a typed symbol brings quotes, montage rows and prints, and a Buy (from
// the button, then from a bound hotkey with its template) is confirmed, goes out, fills and
// shows in the box's status line and position text. The test thread is the user-interface
// thread.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/E2eApp.h"
#include "appcore/Subsystems.h"
#include "hotkeys/AccelOrderOb.h"
#include "hotkeys/AcceleratorManager.h"
#include "hotkeys/HotkeyStartup.h"
#include "net/ConnectionRegistry.h"
#include "net/DispatchGateway.h"
#include "net/FieldHelpers.h"
#include "net/InboundRing.h"
#include "net/SendQueue.h"
#include "net/ServiceHooks.h"
#include "net/Subscriptions.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Resource.h"
#include "platform/ui/dlg/Dialog.h"
#include "platform/ui/dlg/MessageBox.h"
#include "platform/ui/dlg/ModalHost.h"
#include "platform/ui/doc/DocTemplate.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"
#include "shell/AccountSelectDlg.h"
#include "shell/ClientApp.h"
#include "shell/LoginDlg.h"
#include "shell/MainFrame.h"
#include "shell/Session.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowKinds.h"
#include "shell/controls/WindowRegistry.h"
#include "sim/OrderServer.h"
#include "sim/SimServer.h"
#include "stockbox/StockBox.h"
#include "stockbox/StockBoxKind.h"
#include "trading/AccountRecord.h"
#include "trading/OrderList.h"
#include "trading/PositionList.h"
#include "trading/TradeEngine.h"

namespace {

class StockBoxE2eTest : public e2e::ClientFixture {
protected:
    void RegisterKinds() override {
        RegisterStockBoxKind();
        g_HotkeyOrderList.clear();
    }

    void Configure(SimConfig& config) override {
        config.availableRoutes = {"ARCA", "INET", "NYSE"};
        config.orders.defaultBehaviour.action = SimOrderAction::Auto;
        // The account's identity with its permitted routes, and a cash account, as the order
        // server sends them at log-in.
        for (const std::string& account : config.accounts)
            config.orders.accounts[account].accountMessages = {
                {'B', {account, "E2E", "", "", "", "", "ARCA", "INET", "NYSE", ""}},
                {'R', {"0", "0", "0", "0", "0", "0", "0", "0", "C", "5.00", "T"}}};
    }

    void AfterFrameClosed() override {
        g_HotkeyOrderList.clear();
        if (startedHotkeys_) ReleaseHotkeys();
        g_HotkeysEnabled.store(0);
        g_ConfirmOrders.store(1);
    }

    static CStockBox* OpenBox() {
        if (OpenNewWindow("Stocks") != 1) return nullptr;
        CWindowRegistry& reg = GetWindowRegistry(WindowKind::Stocks);
        pf::CsGuard g(reg.Lock());
        for (int i = 0; i < 10; ++i)
            if (auto* b = dynamic_cast<CStockBox*>(reg.WindowAtLocked(i))) return b;
        return nullptr;
    }

    static int LongShares() { return g_TradeEngine->GetStockCashLongs()->GetQuantity("USMSFT") +
                                     g_TradeEngine->GetStockMarginLongs()->GetQuantity("USMSFT"); }

    bool startedHotkeys_ = false;
};

TEST_F(StockBoxE2eTest, TypedSymbolQuotesAndABuyFromTheButtonAndFromAHotkeyFill) {
    StartSim();
    ASSERT_TRUE(LogIn());
    // The server's route flags kept the routes the account may use.
    ASSERT_TRUE(PumpUntil([] { return AvailableRouteCount() == 3; }));
    EXPECT_EQ(g_TradeEngine->GetAccount()->GetAccountType(), 'C');
    CStockBox* box = OpenBox();
    ASSERT_NE(box, nullptr);

    // The symbol as a user enters it.
    box->m_SymbolEdit.SetFocus();
    pf::InputInjector in;
    in.TypeText("MSFT");
    in.PressKey(pf::VK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return std::string(box->GetSymbolKey()) == "USMSFT"; }));

    // Level I, the montage and the prints arrive.
    ASSERT_TRUE(PumpUntil([&] {
        return !box->m_Last.GetWindowText().empty() && box->QuoteForOrders().ask > 0 && box->m_BidList.GetRowCount() > 0 &&
               box->m_TimeSales.GetItemCount() > 0;
    })) << "last '" << box->m_Last.GetWindowText() << "' bids " << box->m_BidList.GetRowCount() << " prints "
        << box->m_TimeSales.GetItemCount();
    ASSERT_TRUE(PumpUntil([&] { return box->m_BuyButton.IsWindowEnabled(); }))
        << "routes " << box->m_RouteCombo.GetCount() << " route '" << box->m_Settings.route << "' lock "
        << g_ServerLock.load() << " listing '" << box->m_cListingExchange << "'";

    // Buy 100 at the ask, with the confirmation answered Yes.
    g_ConfirmOrders.store(1);
    char price[32];
    std::snprintf(price, sizeof price, "%.4f", box->QuoteForOrders().ask + 1.0);   // marketable
    box->m_PriceEdit.SetWindowText(price);
    box->m_QuantityEdit.SetWindowText("100");
    messages.clear();
    box->m_BuyButton.Click();
    EXPECT_EQ(messages.size(), 1u);   // the confirmation
    ASSERT_TRUE(PumpUntil([] { return LongShares() == 100; })) << box->m_StatusEdit.GetWindowText();
    ASSERT_TRUE(PumpUntil([&] { return !box->m_StatusEdit.GetWindowText().empty(); }));
    ASSERT_TRUE(PumpUntil([&] { return box->GetTitleText().find("Long 100") != std::string::npos; }))
        << box->GetTitleText();

    // The same by a key bound to STOCK BUY with a template of 100 shares at the ask.
    if (GetAppAcceleratorManager() == nullptr) {
        StartHotkeys(main_);
        startedHotkeys_ = true;
    }
    CAcceleratorManager* keys = GetAppAcceleratorManager();
    ASSERT_NE(keys, nullptr);
    ASSERT_NE(keys->FindCommand(ID_HK_STOCK_BUY), nullptr);
    keys->FindCommand(ID_HK_STOCK_BUY)->AddKey(CAccelsOb(pf::FVIRTKEY, static_cast<uint16_t>(pf::VK_F5), false));
    ASSERT_TRUE(keys->UpdateFrameTable());
    auto t = std::make_unique<CAccelOrderOb>();
    t->SetKeyText("F5");
    t->SetPriceBase('A');
    t->SetSharesMode('S');
    t->SetShares(100);
    t->SetRoute("ARCA");
    t->SetOrderType("MKT");
    t->SetQualifier("ANY");
    t->SetTif('D');
    g_HotkeyOrderList.push_back(std::move(t));
    g_ConfirmOrders.store(0);
    g_HotkeysEnabled.store(1);   // the settings' hotkey switch
    box->m_SymbolEdit.SetFocus();
    in.PressKey(pf::VK_F5);
    ASSERT_TRUE(PumpUntil([] { return LongShares() == 200; })) << box->m_StatusEdit.GetWindowText();
    ASSERT_TRUE(PumpUntil([&] { return box->GetTitleText().find("Long 200") != std::string::npos; }))
        << box->GetTitleText();
}

}  // namespace
