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

constexpr int kWaitMs = 20000;   // bounded; generous for a loaded machine

void DrainQueues() {
    for (CSendQueue* q : {&g_MainSendQueue, &g_OptionSendQueue, &g_ChartSendQueue}) {
        pf::CsGuard g(q->Lock());
        while (q->Pop()) {
        }
    }
    CInboundMessage m;
    while (TakeInboundFrame(m)) {
    }
}

class StockBoxE2eTest : public ::testing::Test {
protected:
    void SetUp() override {
        res::RegisterAll();
        pf::BindModalUiThread();
        char tmpl[] = "/tmp/kv_stockbox_e2e_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        oldDir_ = std::filesystem::current_path();
        std::filesystem::create_directories(dir + "/data");
        std::filesystem::current_path(dir);
        ResetSessionState();
        ResetSessionReplies();
        ResetServiceHooks();
        ConnectionHooks() = CConnectionHooks{};
        ClearServerAddresses();
        DrainQueues();
        g_MainSubscriptions.Clear();
        g_AccountList.Clear();
        for (CSessionText* t : {&g_UserName, &g_Password, &g_RequestedAccount, &g_SelectedAccount}) t->Clear();
        ReadStartSettings(dir);
        TakeStartupNotes();
        g_UpdateCheckEnabled.store(0);
        subsystems.Install();
        app_ = std::make_unique<pf::DocWinApp>("StockBoxE2e");
        ClearWindowKindFactories();
        ResetWindowRegistries(dir + "/GeneralFile.ini");
        RegisterStockBoxKind();
        RegisterWindowKindTemplates(false);
        g_HotkeyOrderList.clear();

        responder_ = std::make_unique<pf::ScopedModalResponder>([this](pf::ModalRequest& r) -> pf::INT_PTR {
            if (r.kind == pf::ModalKind::MessageBox) {
                messages.push_back(r.templateId != 0 ? pf::LoadString(r.templateId) : r.text);
                if ((r.flags & pf::MB_TYPEMASK) == pf::MB_YESNO) return pf::IDYES;   // confirmations
                auto it = answers.find(r.templateId);
                return it != answers.end() ? it->second : pf::IDOK;
            }
            if (r.kind != pf::ModalKind::Dialog) return pf::IDCANCEL;
            if (r.templateId == IDD_LOGIN) {
                r.dialog->SetDlgItemText(IDC_LOGIN_USER, "alice");
                r.dialog->SetDlgItemText(IDC_LOGIN_PASSWORD, "s3cret");
                r.dialog->ClickDlgButton(IDC_LOGIN_OK);
                return pf::kModalRunLoop;
            }
            if (r.templateId == CAccountSelectDlg::IDD) {
                r.dialog->ClickDlgButton(pf::IDOK);
                return pf::kModalRunLoop;
            }
            return pf::IDCANCEL;
        });
    }

    void TearDown() override {
        if (pf::GetDocManager() != nullptr) pf::GetDocManager()->CloseAllDocuments(true);
        loop.PumpPending();
        if (frame_ && pf::IsWindow(frame_)) {
            answers[IDS_CONFIRM_EXIT] = pf::IDYES;
            answers[IDS_SAVE_LAYOUT] = pf::IDNO;
            pf::PostMessage(frame_, pf::WM_CLOSE, 0, 0);
            PumpUntil([this] { return !pf::IsWindow(frame_); });
        }
        g_HotkeyOrderList.clear();
        if (startedHotkeys_) ReleaseHotkeys();
        g_HotkeysEnabled.store(0);
        g_ConfirmOrders.store(1);
        if (app_) app_->m_pMainWnd = nullptr;
        ClearWindowKindFactories();
        responder_.reset();
        subsystems.Uninstall();
        app_.reset();
        if (sim) sim->Stop();
        g_MainSubscriptions.Clear();
        ResetServiceHooks();
        ConnectionHooks() = CConnectionHooks{};
        ClearServerAddresses();
        DrainQueues();
        ResetSessionState();
        ResetSessionReplies();
        g_WireSettings = CWireSettings{};
        std::filesystem::current_path(oldDir_);
        std::filesystem::remove_all(dir);
    }

    void StartSim() {
        SimConfig config;
        config.gatewayPort = 0;
        config.ratePerSecond = 20;
        config.availableRoutes = {"ARCA", "INET", "NYSE"};
        config.orders.defaultBehaviour.action = SimOrderAction::Auto;
        // The account's identity with its permitted routes, and a cash account, as the order
        // server sends them at log-in.
        for (const std::string& account : config.accounts)
            config.orders.accounts[account].accountMessages = {
                {'B', {account, "E2E", "", "", "", "", "ARCA", "INET", "NYSE", ""}},
                {'R', {"0", "0", "0", "0", "0", "0", "0", "0", "C", "5.00", "T"}}};
        sim = std::make_unique<CSimServer>(std::move(config));
        std::string error;
        ASSERT_TRUE(sim->Start(&error)) << error;
        g_WireSettings.gateways = {{"127.0.0.1", sim->Port(ServerConnection::Gateway)}};
    }

    bool LogIn() {
        auto* frame = new CMainFrame;
        frame->m_bAutoDelete = true;
        if (!frame->LoadFrame(IDR_MAINFRAME, pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE, nullptr, nullptr,
                              pf::RECT{0, 0, 1200, 900}))
            return false;
        frame_ = frame->GetSafeHwnd();
        app_->m_pMainWnd = frame;
        main_ = frame;
        return PumpUntil([] { return g_LoggedIn.load() != 0 && g_LoginDataDone.load() != 0; });
    }

    bool PumpUntil(const std::function<bool()>& done, int timeoutMs = kWaitMs) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            loop.PumpPending();
            if (done()) return true;
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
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

    CAppSubsystems subsystems;
    pf::MessageLoop loop;
    std::string dir;
    std::filesystem::path oldDir_;
    std::unique_ptr<pf::DocWinApp> app_;
    std::unique_ptr<CSimServer> sim;
    std::map<uint32_t, pf::INT_PTR> answers;
    std::vector<std::string> messages;
    pf::HWND frame_ = nullptr;
    CMainFrame* main_ = nullptr;
    bool startedHotkeys_ = false;
    std::unique_ptr<pf::ScopedModalResponder> responder_;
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
