// The main frame's own commands: cancel last order, the command states of the menu and tool
// bars, the web pages, the window requests of the link server and closing every window.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/ConnectionRegistry.h"
#include "net/DispatchGateway.h"
#include "net/LocalLinkServer.h"
#include "net/SendQueue.h"
#include "net/ServiceHooks.h"
#include "platform/base/Ini.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Resource.h"
#include "platform/ui/dlg/MessageBox.h"
#include "platform/ui/dlg/ModalHost.h"
#include "platform/ui/doc/Document.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"
#include "shell/ClientApp.h"
#include "shell/ConnectStatusView.h"
#include "shell/MainFrame.h"
#include "shell/MainFrameServices.h"
#include "shell/Session.h"
#include "shell/WindowCommands.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowKinds.h"
#include "shell/controls/WindowRegistry.h"
#include "trading/OrderList.h"
#include "trading/OrderTicket.h"
#include "trading/PostOrder.h"
#include "trading/TradeEngine.h"
#include "tests/support/OrderGateConditions.h"
#include "tests/support/SendQueueDrain.h"

namespace {

using test_support::DrainMainQueue;

std::string TimeText(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%m-%d-%Y %H:%M:%S", &tm);
    return buf;
}

// ---- cancel last order ------------------------------------------------------------------------

class CancelLastOrderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { res::RegisterAll(); }
    void SetUp() override {
        pf::BindModalUiThread();
        ResetSessionState();
        DrainMainQueue();
        g_MainConnected.store(1);
        g_LoginDataDone.store(1);
        g_ServerLock.store(0);
        g_ConfirmOrders.store(0);
        g_SelectedAccount.Set("ACC1");
        engine = std::make_unique<CTradeEngine>();
        g_TradeEngine = engine.get();
        responder = std::make_unique<pf::ScopedModalResponder>([this](pf::ModalRequest& r) -> pf::INT_PTR {
            boxes.push_back(r.templateId ? pf::LoadString(r.templateId) : r.text);
            flags.push_back(r.flags);
            return answer;
        });
    }
    void TearDown() override {
        responder.reset();
        pf::UnbindModalUiThread();
        g_TradeEngine = nullptr;
        engine.reset();
        DrainMainQueue();
        ResetSessionState();
        g_ConfirmOrders.store(0);
    }

    // A working order at the head of the list (the newest one).
    std::shared_ptr<CTicketList> Add(const std::string& id, const char* route, const char* mmid, std::time_t sent,
                                     int unfilled = 100) {
        COrderTicket t;
        t.SetOrderKind('S');
        t.SetStatus('M');
        t.SetSymbol("USMSFT");
        t.SetOrderId(id);
        t.SetSide('B');
        t.SetTIFType('D');
        t.SetTradeType('C');
        t.SetTradeCondition("ANY");
        t.SetRoute(route);
        t.SetMMID(mmid);
        t.SetPrice(25.5);
        t.SetQuantity(100);
        t.SetUnfilledQty(unfilled);
        t.SetUserName("trader1");
        t.SetAccount("ACC1");
        if (sent != 0) t.SetSendTime(TimeText(sent));
        engine->GetWorkingOrders()->AddFront(t, id);
        return engine->GetWorkingOrders()->FindEntry(id);
    }

    // The gate table of the cancel-last command, `press`ed, over the order `entry`: after the
    // `asked` boxes before it, one box says why, and the order keeps its version.
    test_support::GateTable Table(std::function<void()> press, std::shared_ptr<CTicketList> entry, size_t asked) {
        test_support::GateTable table;
        table.entries = {{"cancel last", std::move(press), nullptr}};
        table.arrange = [this] {
            test_support::TakeQueuedOrders();
            boxes.clear();
        };
        table.said = [this] {
            std::string said;
            for (const std::string& b : boxes) said += b + "|";
            return said;
        };
        table.pump = [this] { loop.PumpPending(); };
        table.keeps = [this, entry, asked](const test_support::GateRefusal& r, const test_support::GateEntry&) {
            return [this, entry, asked, text = OrderGateText(r.reason)] {
                EXPECT_EQ(entry->Count(), 1);
                ASSERT_EQ(boxes.size(), asked + 1);
                EXPECT_EQ(boxes[asked], text);
            };
        };
        return table;
    }

    pf::MessageLoop loop;
    std::unique_ptr<CTradeEngine> engine;
    std::unique_ptr<pf::ScopedModalResponder> responder;
    std::vector<std::string> boxes;
    std::vector<unsigned> flags;
    pf::INT_PTR answer = pf::IDYES;
};

TEST_F(CancelLastOrderTest, NothingToCancelSendsNothing) {
    EXPECT_EQ(CancelLastOrder(), CancelLastResult::NoOrder);
    // Filled and done orders are passed over.
    Add("A1", "ARCA", "", 0, 0);
    auto done = Add("A2", "ARCA", "", 0);
    engine->GetWorkingOrders()->SetEntryStatus("A2", 'D');
    EXPECT_EQ(CancelLastOrder(), CancelLastResult::NoOrder);
    EXPECT_TRUE(DrainMainQueue().empty());
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(done->Count(), 1);
}

TEST_F(CancelLastOrderTest, CancelsTheNewestOpenOrderAsACancelVersion) {
    auto older = Add("A1", "ARCA", "", 0);
    Add("A2", "ARCA", "", 0, 0);   // newest, but nothing left open
    EXPECT_EQ(CancelLastOrder(), CancelLastResult::Sent);
    ASSERT_EQ(older->Count(), 2);
    EXPECT_EQ(older->GetNewest()->GetStatus(), 'A');
    EXPECT_EQ(older->GetOldest()->GetStatus(), 'M');
    const auto frames = DrainMainQueue();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_NE(frames[0].find("A1"), std::string::npos);
}

TEST_F(CancelLastOrderTest, RefusedWhileTheServerIsLockedOrDown) {
    auto entry = Add("A1", "ARCA", "", 0);
    // A main server that is down gets the stock box's not-logged-in message, lock or not.
    const struct {
        int lock, connected;
        CancelLastResult result;
        uint32_t message;
    } cases[] = {
        {1, 1, CancelLastResult::ServerLocked, IDS_SERVER_LOCKED},
        {0, 0, CancelLastResult::NotLoggedIn, IDS_LOGIN_DATA_PENDING},
        {1, 0, CancelLastResult::NotLoggedIn, IDS_LOGIN_DATA_PENDING},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "lock " << c.lock << " connected " << c.connected);
        boxes.clear();
        flags.clear();
        g_ServerLock.store(c.lock);
        g_MainConnected.store(c.connected);
        EXPECT_EQ(CancelLastOrder(), c.result);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], pf::LoadString(c.message));
        EXPECT_EQ(flags[0] & pf::MB_ICONERROR, pf::MB_ICONERROR);
    }
    EXPECT_EQ(entry->Count(), 1);
    EXPECT_TRUE(DrainMainQueue().empty());
}

// Every refusal of the order gate: the box says why, nothing is queued, the order keeps its
// version, and nothing goes once the connection and the log-in data are back.
TEST_F(CancelLastOrderTest, RefusedByEveryGateConditionAndNothingGoesLater) {
    auto entry = Add("A1", "ARCA", "", 0);
    const test_support::GateTable table = Table([] { EXPECT_NE(CancelLastOrder(), CancelLastResult::Sent); }, entry, 0);
    test_support::RunGateTable(table);
}

// The gate closes while the cancel's confirmation is open (the connection lost, the log-in data
// asked for again, a server lock, the queue filled): the box says why, the order keeps its
// version, and nothing goes once the connection and the log-in data are back.
TEST_F(CancelLastOrderTest, RefusedAfterItsConfirmationSaysWhy) {
    auto entry = Add("A1", "ARCA", "", 0);
    g_ConfirmOrders.store(1);
    responder.reset();
    test_support::GateClosingConfirmations confirmations(boxes);
    test_support::GateTable table = Table([] { EXPECT_EQ(CancelLastOrder(), CancelLastResult::NotSent); }, entry, 1);
    table.whileAsked = confirmations.Hook();
    test_support::RunGateTable(table);
}

TEST_F(CancelLastOrderTest, SnetWaitsSixSecondsUnlessAnEcnHoldsTheOrder) {
    const std::time_t now = std::time(nullptr);
    struct Case {
        const char* mmid;
        int age;
        CancelLastResult want;
    } cases[] = {
        {"", 5, CancelLastResult::TooSoon},
        {"", 6, CancelLastResult::Sent},
        {"ARCA", 0, CancelLastResult::Sent},
        {"GSCO", 1, CancelLastResult::TooSoon},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mmid) + " " + std::to_string(c.age));
        engine->ResetWorkingOrders();
        boxes.clear();
        auto entry = Add("S" + std::to_string(n++), "SNET", c.mmid, now - c.age);
        EXPECT_EQ(CancelLastOrder(now), c.want);
        if (c.want == CancelLastResult::TooSoon) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0], pf::LoadString(IDS_CANCEL_TOO_SOON));
            EXPECT_EQ(entry->Count(), 1);
            EXPECT_TRUE(DrainMainQueue().empty());
        } else {
            EXPECT_TRUE(boxes.empty());
            EXPECT_EQ(entry->Count(), 2);
            EXPECT_EQ(DrainMainQueue().size(), 1u);
        }
    }
    // Another route is not held back.
    engine->ResetWorkingOrders();
    Add("I1", "INET", "", now);
    EXPECT_EQ(CancelLastOrder(now), CancelLastResult::Sent);
    DrainMainQueue();
}

TEST_F(CancelLastOrderTest, ConfirmationNoLeavesTheOrderAlone) {
    g_ConfirmOrders.store(1);
    auto entry = Add("A1", "ARCA", "", 0);
    answer = pf::IDNO;
    EXPECT_EQ(CancelLastOrder(), CancelLastResult::Declined);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind(pf::LoadString(IDS_ORDER_CONFIRM_HEAD) + "\r\n\r\n", 0), 0u);
    EXPECT_NE(boxes[0].find("\r\n\r\n" + pf::LoadString(IDS_ORDER_CONFIRM_TAIL)), std::string::npos);
    EXPECT_EQ((flags[0] & 0xF), pf::MB_YESNO);
    EXPECT_EQ(entry->Count(), 1);
    EXPECT_TRUE(DrainMainQueue().empty());

    answer = pf::IDYES;
    EXPECT_EQ(CancelLastOrder(), CancelLastResult::Sent);
    EXPECT_EQ(entry->Count(), 2);
    EXPECT_EQ(DrainMainQueue().size(), 1u);
}

// ---- the frame's commands ---------------------------------------------------------------------

class RecordingSubsystems : public IShellSubsystems {
public:
    void OpenWebPage(const std::string& url) override { pages.push_back(url); }
    bool HasHotkeyConfiguration() override { return hotkeys; }
    void RunHotkeyConfiguration(CMainFrame*) override { ++configRuns; }
    bool HasHotkeyMaker() override { return hotkeys; }
    void RunHotkeyMaker(CMainFrame*) override { ++makerRuns; }
    std::vector<std::string> pages;
    bool hotkeys = false;
    int configRuns = 0;
    int makerRuns = 0;
};

class ChartDoc : public pf::Document {};
class ChartView : public CFormViewUpdateWnd {
public:
    ChartView() = default;
    int OnCreate(pf::CREATESTRUCT* cs) override {
        if (CFormViewUpdateWnd::OnCreate(cs) == -1) return -1;
        RegisterInKind(WindowKind::Chart);
        return 0;
    }
};

class MainFrameCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        res::RegisterAll();
        pf::BindModalUiThread();
        char tmpl[] = "/tmp/kv_cmds_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        ResetSessionState();
        ResetSessionReplies();
        ResetServiceHooks();
        ClearServerAddresses();
        ReadStartSettings(dir);
        TakeStartupNotes();
        g_WireSettings.gateways = {{"127.0.0.1", 1}};
        g_UserName.Set("bob");
        SetShellSubsystems(&subsystems);
        ClearWindowKindFactories();
        ResetWindowRegistries(g_GeneralIniPath);
        responder_ = std::make_unique<pf::ScopedModalResponder>([this](pf::ModalRequest& r) -> pf::INT_PTR {
            boxes.push_back(r.templateId ? pf::LoadString(r.templateId) : r.text);
            return answer(r);
        });
        app_ = std::make_unique<pf::DocWinApp>("CommandsTest");
        frame = new CMainFrame;
        frame->m_bAutoDelete = true;
        frame->m_gatewayRetryMs = 60000;
        ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME, pf::WS_OVERLAPPEDWINDOW, nullptr, nullptr, pf::RECT{0, 0, 640, 480}));
        app_->m_pMainWnd = frame;
        hwnd = frame->GetSafeHwnd();
    }
    void TearDown() override {
        if (pf::GetDocManager() != nullptr) pf::GetDocManager()->CloseAllDocuments(true);
        if (pf::IsWindow(hwnd)) {
            g_Stopping.store(1);
            frame->DestroyWindow();
        }
        app_->m_pMainWnd = nullptr;
        app_.reset();
        responder_.reset();
        SetShellSubsystems(nullptr);
        ClearWindowKindFactories();
        g_UserName.Clear();
        ResetSessionState();
        ResetSessionReplies();
        ResetServiceHooks();
        g_WireSettings = CWireSettings{};
        std::filesystem::remove_all(dir);
    }
    // The state a menu or tool-bar item of `id` shows.
    pf::CmdUI Update(pf::UINT id) {
        pf::CmdUI ui(id);
        ui.DoUpdate(frame, true);
        return ui;
    }
    void Command(pf::UINT id) { pf::SendMessage(hwnd, pf::WM_COMMAND, id, 0); }

    pf::MessageLoop loop_;
    std::string dir;
    RecordingSubsystems subsystems;
    std::unique_ptr<pf::DocWinApp> app_;
    CMainFrame* frame = nullptr;
    pf::HWND hwnd{};
    std::vector<std::string> boxes;
    std::function<pf::INT_PTR(pf::ModalRequest&)> answer = [](pf::ModalRequest& r) { return pf::ModalDefaultResult(r); };
    std::unique_ptr<pf::ScopedModalResponder> responder_;
};

TEST_F(MainFrameCommandsTest, ItemsWithoutAHandlerShowDisabled) {
    for (pf::UINT id : {ID_MF_PRINT_LAYOUTS, ID_MF_PRINT_CHART, ID_MF_EXPORT_CHART, ID_MF_EXPORT_SHEET,
                        ID_MF_OPEN_EURONEXT, ID_MF_OPEN_NEWS, ID_MF_OPEN_NYSE, ID_MF_OPEN_ADAP, ID_MF_OPEN_RATE_TABLE,
                        ID_MF_OPEN_RATE_CONVERTER}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(Update(id).enabled);
    }
    for (pf::UINT id : {ID_MF_FILE_SAVE, ID_MF_MARKET_HOURS, ID_MF_LINK_SETTINGS, ID_MF_SYMBOL_LOOKUP,
                        ID_MF_TRADE_EVALUATION, ID_MF_CONTACT, ID_CANCEL_LAST_ORDER, ID_CLOSE_ALL_WINDOWS}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(Update(id).enabled);
    }
    Command(ID_MF_FILE_SAVE);   // taken, nothing happens
    EXPECT_TRUE(boxes.empty());
}

// The current layout's pane is enabled, so its text is drawn; the other items of the bar keep
// the framework's rule.
TEST_F(MainFrameCommandsTest, TheLayoutPaneShowsItsText) {
    EXPECT_TRUE(Update(IDS_LAYOUT_PANE).enabled);
    if (pf::GetApp() != nullptr) pf::GetApp()->OnIdle(0);
    EXPECT_EQ(frame->StatusBar().GetPaneStyle(1) & pf::SBPS_DISABLED, 0u);
}

TEST_F(MainFrameCommandsTest, HotkeyDialogsAreAvailableOnlyOnceInstalled) {
    EXPECT_FALSE(Update(ID_MF_HOTKEY_CONFIG).enabled);
    EXPECT_FALSE(Update(ID_MF_HOTKEY_MAKER).enabled);
    Command(ID_MF_HOTKEY_CONFIG);
    Command(ID_MF_HOTKEY_MAKER);
    EXPECT_EQ(subsystems.configRuns + subsystems.makerRuns, 0);
    subsystems.hotkeys = true;
    EXPECT_TRUE(Update(ID_MF_HOTKEY_CONFIG).enabled);
    EXPECT_TRUE(Update(ID_MF_HOTKEY_MAKER).enabled);
    Command(ID_MF_HOTKEY_CONFIG);
    Command(ID_MF_HOTKEY_MAKER);
    EXPECT_EQ(subsystems.configRuns, 1);
    EXPECT_EQ(subsystems.makerRuns, 1);
}

TEST_F(MainFrameCommandsTest, WebPagesComeFromTheSettings) {
    Command(ID_MF_SYMBOL_LOOKUP);
    ASSERT_EQ(subsystems.pages.size(), 1u);
    EXPECT_EQ(subsystems.pages[0], "https://www.broker.example.com/symbol_lookup/search.asp");
    pf::WritePrivateProfileString("Web", "Host", "http://127.0.0.1:8080/", g_MainIniPath);
    pf::WritePrivateProfileString("Web", "Contact", "https://help.example.org/ask", g_MainIniPath);
    Command(ID_MF_SYMBOL_LOOKUP);
    Command(ID_MF_TRADE_EVALUATION);
    Command(ID_MF_CONTACT);
    ASSERT_EQ(subsystems.pages.size(), 4u);
    EXPECT_EQ(subsystems.pages[1], "http://127.0.0.1:8080/symbol_lookup/search.asp");
    EXPECT_EQ(subsystems.pages[2], "http://127.0.0.1:8080/trade_evaluation/");
    EXPECT_EQ(subsystems.pages[3], "https://help.example.org/ask");
}

TEST_F(MainFrameCommandsTest, ToolBarsCarryOnePictureAButton) {
    // The strips are found wherever the program starts: the test's working folder has no "res".
    ASSERT_FALSE(std::filesystem::exists("res"));
    EXPECT_EQ(frame->MainToolBar().GetCount(), 24);
    EXPECT_EQ(frame->MainToolBar().GetImageCount(), 19);
    EXPECT_EQ(frame->OrderBoxToolBar().GetCount(), 11);
    EXPECT_EQ(frame->OrderBoxToolBar().GetImageCount(), 10);
    EXPECT_EQ(frame->MainToolBar().GetImageSize().cx, 16);
    EXPECT_EQ(frame->MainToolBar().GetImageSize().cy, 15);
    EXPECT_FALSE(frame->MainToolBar().GetImage(18).IsNull());
}

TEST_F(MainFrameCommandsTest, WindowRequestsOpenAKindPastItsLimit) {
    SetWindowKindFactories(WindowKind::Chart, WindowKindFactories{
                                                   [] { return std::make_unique<ChartDoc>(); },
                                                   [] { return new pf::MDIChildWnd; },
                                                   {},
                                                   [] { return new ChartView; },
                                               });
    EXPECT_EQ(RegisterWindowKindTemplates(false), 1);
    GetWindowRegistry(WindowKind::Chart).SetLimit(1);
    EXPECT_EQ(pf::SendMessage(hwnd, WM_OPEN_CHART, 0, 0), 1);
    EXPECT_EQ(pf::SendMessage(hwnd, WM_OPEN_CHART, 0, 0), 1);
    // The registry keeps its limit, but both documents opened.
    size_t docs = 0;
    for (const auto& t : pf::GetDocManager()->GetTemplates()) docs += t->GetDocuments().size();
    EXPECT_EQ(docs, 2u);
    // A kind without a template opens nothing and still answers 1.
    EXPECT_EQ(pf::SendMessage(hwnd, WM_OPEN_OPTIONS, 0, 0), 1);
    EXPECT_EQ(pf::SendMessage(hwnd, WM_OPEN_FUTURES, 0, 0), 1);
}

TEST_F(MainFrameCommandsTest, CloseAllAsksForModifiedDocumentsAndCancelKeepsThem) {
    SetWindowKindFactories(WindowKind::Chart, WindowKindFactories{
                                                   [] { return std::make_unique<ChartDoc>(); },
                                                   [] { return new pf::MDIChildWnd; },
                                                   {},
                                                   [] { return new ChartView; },
                                               });
    RegisterWindowKindTemplates(false);
    ASSERT_EQ(OpenWindowOfKind("Chart"), 1);
    ASSERT_EQ(OpenWindowOfKind("Chart"), 1);
    auto count = [] {
        size_t n = 0;
        for (const auto& t : pf::GetDocManager()->GetTemplates()) n += t->GetDocuments().size();
        return n;
    };
    ASSERT_EQ(count(), 2u);
    pf::GetDocManager()->GetTemplates().front()->GetDocuments().front()->SetModifiedFlag(true);

    answer = [](pf::ModalRequest& r) -> pf::INT_PTR {
        return r.kind == pf::ModalKind::MessageBox ? pf::IDCANCEL : pf::ModalDefaultResult(r);
    };
    EXPECT_FALSE(CloseAllDataWindows());
    EXPECT_EQ(count(), 2u);
    EXPECT_EQ(GetWindowRegistry(WindowKind::Chart).OpenCount(), 2);

    answer = [](pf::ModalRequest& r) -> pf::INT_PTR {
        return r.kind == pf::ModalKind::MessageBox ? pf::IDNO : pf::ModalDefaultResult(r);
    };
    Command(ID_CLOSE_ALL_WINDOWS);
    EXPECT_EQ(count(), 0u);
    EXPECT_EQ(GetWindowRegistry(WindowKind::Chart).OpenCount(), 0);
}

}  // namespace

TEST_F(MainFrameCommandsTest, WindowCommandsOpenWithinTheLimitAndGreyKindsWithoutWindows) {
    // The application object holds the window commands.
    app_->m_pMainWnd = nullptr;
    app_.reset();
    app_ = std::make_unique<CClientApp>();
    app_->m_pMainWnd = frame;
    SetWindowKindFactories(WindowKind::Chart, WindowKindFactories{
                                                   [] { return std::make_unique<ChartDoc>(); },
                                                   [] { return new pf::MDIChildWnd; },
                                                   {},
                                                   [] { return new ChartView; },
                                               });
    ASSERT_EQ(RegisterWindowKindTemplates(false), 1);
    GetWindowRegistry(WindowKind::Chart).SetLimit(2);

    EXPECT_TRUE(Update(ID_MF_OPEN_CHART).enabled);
    EXPECT_FALSE(Update(ID_MF_OPEN_MARKET_VIEW).enabled);   // no template: nothing to open
    for (int i = 0; i < 3; ++i) Command(ID_MF_OPEN_CHART);
    EXPECT_EQ(GetWindowRegistry(WindowKind::Chart).OpenCount(), 2);   // the third stopped at the limit
    Command(ID_MF_OPEN_MARKET_VIEW);
    size_t docs = 0;
    for (const auto& t : pf::GetDocManager()->GetTemplates()) docs += t->GetDocuments().size();
    EXPECT_EQ(docs, 2u);
}

namespace {

pf::Menu* FindPopup(pf::Menu* menu, const std::string& text) {
    for (int i = 0; menu != nullptr && i < menu->GetMenuItemCount(); ++i)
        if (menu->GetSubMenu(i) != nullptr && menu->GetMenuString(static_cast<pf::UINT>(i), pf::MF_BYPOSITION) == text)
            return menu->GetSubMenu(i);
    return nullptr;
}

bool Grayed(const pf::Menu& menu, pf::UINT id) { return (menu.GetMenuState(id, pf::MF_BYCOMMAND) & pf::MF_GRAYED) != 0; }

}  // namespace

TEST_F(MainFrameCommandsTest, SubMenuItemsShowWhetherTheirWindowsCanOpen) {
    app_->m_pMainWnd = nullptr;
    app_.reset();
    app_ = std::make_unique<CClientApp>();
    app_->m_pMainWnd = frame;
    SetWindowKindFactories(WindowKind::Stocks, WindowKindFactories{
                                                    [] { return std::make_unique<ChartDoc>(); },
                                                    [] { return new pf::MDIChildWnd; },
                                                    {},
                                                    [] { return new ChartView; },
                                                });
    ASSERT_EQ(RegisterWindowKindTemplates(false), 1);

    // As the menu bar does when "トレードツール" opens: its pop-ups come up to date with it.
    pf::Menu* tools = FindPopup(frame->GetEffectiveMenu(), "トレードツール");
    ASSERT_NE(tools, nullptr);
    frame->OnInitMenuPopup(tools);
    const pf::Menu* boxes = FindPopup(tools, "注文ボックス");
    const pf::Menu* books = FindPopup(tools, "ブック");
    const pf::Menu* alarms = FindPopup(tools, "アラーム");
    const pf::Menu* hotkeys = FindPopup(tools, "ホットキー");
    ASSERT_TRUE(boxes && books && alarms && hotkeys);
    EXPECT_FALSE(Grayed(*boxes, ID_MF_OPEN_STOCKS));
    for (pf::UINT id : {ID_MF_OPEN_OPTION_CHAIN, ID_MF_OPEN_OPTIONS, ID_MF_OPEN_FUTURES, ID_MF_OPEN_FUTURES_DOME}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(Grayed(*boxes, id));
    }
    EXPECT_TRUE(Grayed(*books, ID_MF_OPEN_ARCA));
    EXPECT_TRUE(Grayed(*books, ID_MF_OPEN_INET));
    EXPECT_TRUE(Grayed(*alarms, ID_MF_OPEN_TRADE_IDEAS));
    EXPECT_FALSE(Grayed(*hotkeys, ID_MF_HOTKEYS_ENABLE));

    // The file menu's export pop-up has no handler at all.
    pf::Menu* file = FindPopup(frame->GetEffectiveMenu(), "ファイル");
    ASSERT_NE(file, nullptr);
    frame->OnInitMenuPopup(file);
    const pf::Menu* exports = FindPopup(file, "エクスポート");
    ASSERT_NE(exports, nullptr);
    EXPECT_TRUE(Grayed(*exports, ID_MF_EXPORT_CHART));
    EXPECT_TRUE(Grayed(*exports, ID_MF_EXPORT_SHEET));
}

TEST_F(MainFrameCommandsTest, ConnectionLogWindowOpensFromTheCommunicationMenu) {
    app_->m_pMainWnd = nullptr;
    app_.reset();
    app_ = std::make_unique<CClientApp>();
    app_->m_pMainWnd = frame;
    pf::Menu* comm = FindPopup(frame->GetEffectiveMenu(), "通信");
    ASSERT_NE(comm, nullptr);
    EXPECT_EQ(comm->GetMenuString(ID_MF_OPEN_CONNECTION_STATUS, pf::MF_BYCOMMAND), "接続");
    EXPECT_FALSE(Update(ID_MF_OPEN_CONNECTION_STATUS).enabled);   // no template yet

    RegisterConnectStatusKind();
    ASSERT_EQ(RegisterWindowKindTemplates(false), 1);
    EXPECT_TRUE(Update(ID_MF_OPEN_CONNECTION_STATUS).enabled);
    Command(ID_MF_OPEN_CONNECTION_STATUS);
    Command(ID_MF_OPEN_CONNECTION_STATUS);   // one window at most
    EXPECT_EQ(GetWindowRegistry(WindowKind::ConnectionStatus).OpenCount(), 1);
}

TEST_F(MainFrameCommandsTest, KeyIndicatorsAreSizedByTheirTexts) {
    pf::StatusBar& bar = frame->StatusBar();
    ASSERT_EQ(bar.GetCount(), 5);
    int widths[3] = {};
    for (int i = 2; i < 5; ++i) {
        pf::UINT id = 0, style = 0;
        bar.GetPaneInfo(i, id, style, widths[i - 2]);
    }
    EXPECT_EQ(bar.GetPaneText(2), "CAP");
    EXPECT_EQ(bar.GetPaneText(3), "NUM");
    EXPECT_EQ(bar.GetPaneText(4), "SCRL");
    EXPECT_GT(widths[0], 0);
    EXPECT_GT(widths[2], widths[0]);   // "SCRL" is the widest
}

// The view menu's bars: either command of a bar flips it and both check marks follow; only the
// status bar's state goes to the ini.
TEST_F(MainFrameCommandsTest, ViewCommandsFlipTheirBarsAndCheckMarks) {
    constexpr pf::UINT kMainToolBarAlt = 59392, kOrderBoxToolBarAlt = 33151;
    const struct {
        pf::UINT first, second;
        pf::ControlBar* bar;
    } bars[] = {
        {ID_MF_VIEW_MAIN_TOOLBAR, kMainToolBarAlt, &frame->MainToolBar()},
        {ID_MF_VIEW_ORDERBOX_TOOLBAR, kOrderBoxToolBarAlt, &frame->OrderBoxToolBar()},
        {ID_MF_VIEW_STATUS_BAR, ID_MF_VIEW_STATUS_BAR, &frame->StatusBar()},
    };
    pf::Menu* view = FindPopup(frame->GetEffectiveMenu(), "ビュー");
    ASSERT_NE(view, nullptr);
    const auto menuChecked = [&](pf::UINT id) {
        frame->OnInitMenuPopup(view);
        return (view->GetMenuState(id, pf::MF_BYCOMMAND) & pf::MF_CHECKED) != 0;
    };
    const auto statusIni = [] { return pf::GetPrivateProfileString("ToolBar", "StatusBar", "-", g_MainIniPath); };
    for (const auto& b : bars) {
        SCOPED_TRACE(b.first);
        ASSERT_TRUE(b.bar->IsVisible());
        EXPECT_TRUE(menuChecked(b.first));
        Command(b.second);
        EXPECT_FALSE(b.bar->IsVisible());
        EXPECT_EQ(Update(b.first).check, 0);
        EXPECT_EQ(Update(b.second).check, 0);
        EXPECT_FALSE(menuChecked(b.first));
        EXPECT_EQ(statusIni(), b.bar == &frame->StatusBar() ? "0" : "-");
        Command(b.first);
        EXPECT_TRUE(b.bar->IsVisible());
        EXPECT_EQ(Update(b.first).check, 1);
        EXPECT_EQ(Update(b.second).check, 1);
        EXPECT_TRUE(menuChecked(b.first));
        EXPECT_EQ(statusIni(), b.bar == &frame->StatusBar() ? "1" : "-");
    }
}

// "常に上部に" makes the frame topmost where it stands; "次のログインは浮動ウィンドウを使って" changes
// only the ini for the next start.
TEST_F(MainFrameCommandsTest, ConfigurationTogglesWriteTheIniAndCheckTheirItems) {
    pf::Menu* config = FindPopup(frame->GetEffectiveMenu(), "コンフィギュレーション");
    ASSERT_NE(config, nullptr);
    const auto menuChecked = [&](pf::UINT id) {
        frame->OnInitMenuPopup(config);
        return (config->GetMenuState(id, pf::MF_BYCOMMAND) & pf::MF_CHECKED) != 0;
    };
    const auto ini = [](const char* section) { return pf::GetPrivateProfileString(section, "Enable", "-", g_MainIniPath); };
    const pf::RECT before = frame->GetWindowRect();
    const int floating = g_FloatingWindows.load();
    EXPECT_FALSE(menuChecked(ID_MF_ALWAYS_ON_TOP));
    EXPECT_FALSE(menuChecked(ID_MF_FLOATING_NEXT));

    for (const char* expected : {"1", "0"}) {
        SCOPED_TRACE(expected);
        const bool on = expected[0] == '1';
        Command(ID_MF_ALWAYS_ON_TOP);
        EXPECT_EQ(g_AlwaysOnTop.load(), on ? 1 : 0);
        EXPECT_EQ(ini("AlwaysOnTop"), expected);
        EXPECT_EQ((frame->GetExStyle() & pf::WS_EX_TOPMOST) != 0, on);
        const pf::RECT after = frame->GetWindowRect();
        EXPECT_TRUE(after.left == before.left && after.top == before.top && after.right == before.right &&
                    after.bottom == before.bottom);
        EXPECT_EQ(Update(ID_MF_ALWAYS_ON_TOP).check, on ? 1 : 0);
        EXPECT_EQ(menuChecked(ID_MF_ALWAYS_ON_TOP), on);

        Command(ID_MF_FLOATING_NEXT);
        EXPECT_EQ(g_FloatingWindowsNext.load(), on ? 1 : 0);
        EXPECT_EQ(ini("FloatingWnd"), expected);
        EXPECT_EQ(g_FloatingWindows.load(), floating);   // the running frames keep their style
        EXPECT_EQ(Update(ID_MF_FLOATING_NEXT).check, on ? 1 : 0);
        EXPECT_EQ(menuChecked(ID_MF_FLOATING_NEXT), on);
    }
}
