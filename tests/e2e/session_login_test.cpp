// The session against the simulated servers: the real main frame logs in through the gateway,
// selects an account, completes the log-in, survives the loss of the main server, ends on a
// refusal, a forced log-off or an unreachable main server, and shuts down in order. The test
// thread is the user-interface thread; a responder answers every dialog and message box.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "net/ConnectionRegistry.h"
#include "net/DispatchGateway.h"
#include "net/InboundRing.h"
#include "net/MarketData.h"
#include "net/SendQueue.h"
#include "net/ServiceHooks.h"
#include "net/Subscriptions.h"
#include "platform/base/Clock.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Resource.h"
#include "platform/ui/dlg/Dialog.h"
#include "platform/ui/dlg/MessageBox.h"
#include "platform/ui/dlg/ModalHost.h"
#include "res/Resources.h"
#include "shell/AccountSelectDlg.h"
#include "shell/ClientApp.h"
#include "shell/LoginDlg.h"
#include "shell/MainFrame.h"
#include "shell/MarketHours.h"
#include "shell/ReferenceData.h"
#include "shell/Session.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "shell/controls/SessionState.h"
#include "sim/SimProtocol.h"
#include "sim/SimServer.h"
#include "tests/e2e/E2eApp.h"
#include "tests/support/Pump.h"

namespace {

constexpr int kWaitMs = 10000;

std::string F(const std::string& body) { return "\x01" + body + "\x03"; }

using e2e::DrainQueues;

class CQuietWnd : public CFormViewUpdateWnd {
public:
    void OnServerMessage(const char*, short*, int32_t) override {}
};

class SessionE2eTest : public ::testing::Test {
protected:
    void SetUp() override {
        res::RegisterAll();
        pf::BindModalUiThread();
        char tmpl[] = "/tmp/kv_session_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        ResetSessionState();
        ResetSessionReplies();
        ResetServiceHooks();
        ConnectionHooks() = CConnectionHooks{};
        ClearServerAddresses();
        DrainQueues();
        g_MainSubscriptions.Clear();
        g_AccountList.Clear();
        for (CSessionText* t : {&g_UserName, &g_Password, &g_RequestedAccount, &g_SelectedAccount}) t->Clear();
        g_MarketHours.Reset();
        g_FuturesProducts.RemoveAll();
        ReadStartSettings(dir);
        TakeStartupNotes();
        g_UpdateCheckEnabled.store(0);

        responder_ = std::make_unique<pf::ScopedModalResponder>([this](pf::ModalRequest& r) -> pf::INT_PTR {
            if (r.kind == pf::ModalKind::MessageBox) {
                boxes.push_back(r.templateId != 0 ? std::to_string(r.templateId) : r.text);
                auto it = answers.find(r.templateId);
                return it != answers.end() ? it->second : pf::IDOK;
            }
            if (r.kind != pf::ModalKind::Dialog && r.kind != pf::ModalKind::PropertySheet) return pf::IDCANCEL;
            dialogs.push_back(r.templateId);
            if (r.templateId == IDD_LOGIN && user.empty()) {
                r.dialog->ClickDlgButton(IDC_LOGIN_CANCEL);
                return pf::kModalRunLoop;
            }
            return e2e::AnswerLogIn(r, user, "s3cret") ? pf::kModalRunLoop : pf::IDCANCEL;
        });
    }

    void TearDown() override {
        if (frame_ && pf::IsWindow(frame_)) {
            answers[IDS_CONFIRM_EXIT] = pf::IDYES;
            answers[IDS_SAVE_LAYOUT] = pf::IDYES;
            pf::PostMessage(frame_, pf::WM_CLOSE, 0, 0);
            PumpUntil([this] { return !pf::IsWindow(frame_); });
        }
        responder_.reset();
        if (sim) sim->Stop();
        pf::SetClockSource(nullptr);
        e2e::ResetWire();
        std::filesystem::remove_all(dir);
    }

    void StartSim(SimConfig config = {}) {
        config.gatewayPort = 0;
        config.ratePerSecond = 0;
        sim = std::make_unique<CSimServer>(std::move(config));
        std::string error;
        ASSERT_TRUE(sim->Start(&error)) << error;
        g_WireSettings.gateways = {{"127.0.0.1", sim->Port(ServerConnection::Gateway)}};
    }

    // Creates the main frame: its creation runs the log-in and connects.
    CMainFrame* CreateFrame(pf::UINT retryMs = 10000) {
        auto* frame = new CMainFrame;
        frame->m_bAutoDelete = true;
        frame->m_gatewayRetryMs = retryMs;
        if (!frame->LoadFrame(IDR_MAINFRAME, pf::WS_OVERLAPPEDWINDOW, nullptr, nullptr, pf::RECT{0, 0, 800, 600})) return nullptr;
        frame_ = frame->GetSafeHwnd();
        return frame;
    }
    bool Alive() const { return frame_ && pf::IsWindow(frame_); }

    bool PumpUntil(const std::function<bool()>& done, int timeoutMs = kWaitMs) {
        // Every title the frame shows on the way is kept.
        return test_support::PumpUntil(loop, [&] {
            if (Alive()) {
                const std::string t = pf::Wnd::FromHandle(frame_)->GetWindowText();
                if (titles.empty() || titles.back() != t) titles.push_back(t);
            }
            return done();
        }, timeoutMs);
    }

    std::vector<SimRequest> RequestsOn(ServerConnection server) const {
        std::vector<SimRequest> out;
        for (const auto& r : sim->Requests())
            if (r.server == server && !IsHeartbeat(r.frame)) out.push_back(r);
        return out;
    }
    std::string File(const std::string& name) const {
        std::ifstream in(dir + "/" + name, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    void Write(const std::string& name, const std::string& text) const { std::ofstream(dir + "/" + name) << text; }
    // A box of string `id`, shown by its id or with its text.
    bool Boxed(uint32_t id) const {
        for (const auto& b : boxes)
            if (b == std::to_string(id) || b == pf::LoadString(id)) return true;
        return false;
    }
    bool LogIn() {
        CMainFrame* frame = CreateFrame();
        return frame != nullptr && PumpUntil([] { return g_LoggedIn.load() != 0; });
    }
    static bool NothingLeft() {
        return g_GatewaySocket.Empty() && g_MainSocket.Empty() && g_OptionSocket.Empty() && g_ChartSocket.Empty();
    }

    pf::MessageLoop loop;
    std::string dir;
    std::string user = "alice";
    std::unique_ptr<CSimServer> sim;
    std::vector<std::string> boxes;
    std::vector<uint32_t> dialogs;
    std::vector<std::string> titles;
    std::map<uint32_t, pf::INT_PTR> answers;
    pf::HWND frame_ = nullptr;
    std::unique_ptr<pf::ScopedModalResponder> responder_;
    std::unique_ptr<pf::ManualClock> manualClock;  // lives until the frame has closed
};

TEST_F(SessionE2eTest, FullLogInThroughTheGateway) {
    StartSim();
    Write("FuturesInfo.txt", "ES,a,b,CME,3-6-,E,00\nNQ,a,b,CME,3-,E,00\n");
    ASSERT_TRUE(LogIn());
    auto* frame = dynamic_cast<CMainFrame*>(pf::Wnd::FromHandle(frame_));
    ASSERT_NE(frame, nullptr);

    EXPECT_EQ(dialogs, (std::vector<uint32_t>{IDD_LOGIN, CAccountSelectDlg::IDD}));
    const auto main = RequestsOn(ServerConnection::Main);
    ASSERT_GE(main.size(), 2u);
    EXPECT_EQ(main[0].frame, F("l1alice,s3cret,3"));
    EXPECT_EQ(main[1].frame, F("sSIM00001"));
    EXPECT_EQ(g_SelectedAccount.Get(), "SIM00001");

    // The session record goes unchanged to the option and chart servers.
    const std::string record = g_SessionTicket.Get();
    ASSERT_EQ(SessionReplyCode(record), 'q');
    ASSERT_TRUE(PumpUntil([&] {
        return !RequestsOn(ServerConnection::Option).empty() && !RequestsOn(ServerConnection::Chart).empty();
    }));
    EXPECT_EQ(RequestsOn(ServerConnection::Option)[0].frame, record);
    EXPECT_EQ(RequestsOn(ServerConnection::Chart)[0].frame, record);

    EXPECT_TRUE(frame->IsWindowVisible());
    EXPECT_EQ(frame->GetWindowText(), ConnectedTitle());
    EXPECT_EQ(titles.front(), ConnectingTitle());
    EXPECT_EQ(g_FuturesProducts.GetSize(), 2u);
    EXPECT_EQ(frame->StatusBar().GetPaneText(1), "Current Layout: ");
    EXPECT_EQ(frame->MainToolBar().GetCount(), 24);
    EXPECT_EQ(frame->OrderBoxToolBar().GetCount(), 11);
    EXPECT_TRUE(boxes.empty());

    // The password stays in memory: no file of the working directory holds it.
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        EXPECT_EQ(File(entry.path().filename().string()).find("s3cret"), std::string::npos) << entry.path();
}

TEST_F(SessionE2eTest, MainServerLostReconnectsThroughTheNextGatewayAndLogsInFirst) {
    StartSim();
    // The second endpoint answers nobody: the retry timer goes on to the first one.
    g_WireSettings.gateways.push_back({"127.0.0.2", sim->Port(ServerConnection::Gateway)});
    CMainFrame* frame = CreateFrame(500);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(PumpUntil([] { return g_LoggedIn.load() != 0 && g_MainConnected.load() != 0; }));
    EXPECT_EQ(g_GatewayIndex.load(), 1);
    CQuietWnd window;
    ASSERT_GT(g_MainSubscriptions.Subscribe("MSFT", &window, kSubLevel1), 0);
    ASSERT_TRUE(PumpUntil([&] { return sim->SubscriptionsHeld(ServerConnection::Main) == 1; }));
    const size_t before = sim->Requests().size();

    sim->DropConnections(ServerConnection::Main);
    ASSERT_TRUE(PumpUntil([] { return !g_MainSocket->IsOpen(); }));
    // A request made while the connection is down waits for the next one.
    ASSERT_TRUE(SendFrameToServer(*ComposeSubscribeRequest(kSubLevel1, "IBM"), kTargetMain));
    ASSERT_TRUE(PumpUntil([&] { return Boxed(IDS_NOTICE_MAIN_LOST); }));
    ASSERT_TRUE(PumpUntil([&] {
        return sim->OpenConnections(ServerConnection::Main) == 1 && frame->GetWindowText() == ConnectedTitle() &&
               sim->SubscriptionsHeld(ServerConnection::Main) >= 1 && g_MainConnected.load();
    }));
    bool retried = false;
    for (const auto& t : titles) retried |= t == ReconnectingTitle(1);
    EXPECT_TRUE(retried);

    std::vector<std::string> after;
    ASSERT_TRUE(PumpUntil([&] {
        after.clear();
        for (const auto& r : sim->Requests())
            if (r.seq > before && r.server == ServerConnection::Main && !IsHeartbeat(r.frame)) after.push_back(r.frame);
        return std::find(after.begin(), after.end(), *ComposeSubscribeRequest(kSubLevel1, "MSFT")) != after.end();
    }));
    // The log-in goes before the request that waited; the stored account is selected again
    // without a dialog, and the session record brings the subscription back.
    EXPECT_EQ(after[0], F("l1alice,s3cret,3"));
    const auto at = [&](const std::string& f) { return std::find(after.begin(), after.end(), f) - after.begin(); };
    const auto waited = at(*ComposeSubscribeRequest(kSubLevel1, "IBM"));
    const auto select = at(F("sSIM00001"));
    const auto again = at(*ComposeSubscribeRequest(kSubLevel1, "MSFT"));
    EXPECT_LT(0, waited);
    EXPECT_LT(waited, static_cast<long>(after.size()));
    EXPECT_LT(select, again);
    EXPECT_LT(again, static_cast<long>(after.size()));
    EXPECT_EQ(std::count(dialogs.begin(), dialogs.end(), CAccountSelectDlg::IDD), 1);
    g_MainSubscriptions.Clear();
}

// The retry's timer stops when the servers are connected again, but its count stands until the
// log-in is accepted: a main server that takes the connection and drops it before it accepts is
// a loss of its own, told and reconnected, not left to a retry that is over.
TEST_F(SessionE2eTest, MainServerLostAgainBeforeTheRetrysLogInIsAcceptedIsToldAndReconnected) {
    StartSim();
    // The second endpoint answers nobody: the retry counts a tick before the first one answers.
    g_WireSettings.gateways.push_back({"127.0.0.2", sim->Port(ServerConnection::Gateway)});
    CMainFrame* frame = CreateFrame(500);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(PumpUntil([] { return g_LoggedIn.load() != 0 && g_MainConnected.load() != 0; }));
    const auto lostBoxes = [&] {
        return std::count_if(boxes.begin(), boxes.end(), [](const std::string& b) {
            return b == std::to_string(IDS_NOTICE_MAIN_LOST) || b == pf::LoadString(IDS_NOTICE_MAIN_LOST);
        });
    };
    const auto lose = [&] {
        sim->DropConnections(ServerConnection::Main);
        return PumpUntil([] { return !g_MainSocket->IsOpen(); }) &&
               SendFrameToServer(*ComposeSubscribeRequest(kSubLevel1, "IBM"), kTargetMain);  // the loss shows at a send
    };

    // The server holds its answers to the log-in of the retry's connection (it drops it first).
    sim->SetAnswerDelay(ServerConnection::Main, std::chrono::milliseconds(60000));
    ASSERT_TRUE(lose());
    ASSERT_TRUE(PumpUntil([&] { return lostBoxes() == 1; }));
    ASSERT_TRUE(PumpUntil([] { return g_MainConnected.load() != 0; }));
    ASSERT_NE(g_ReconnectTries.load(), 0) << "the retry's count stands until the acceptance";

    sim->SetAnswerDelay(ServerConnection::Main, std::chrono::milliseconds(0));
    ASSERT_TRUE(lose());
    EXPECT_TRUE(PumpUntil([&] { return lostBoxes() == 2; }));
    EXPECT_TRUE(PumpUntil([&] {
        return g_MainConnected.load() && sim->OpenConnections(ServerConnection::Main) == 1 && g_ReconnectTries.load() == 0 &&
               frame->GetWindowText() == ConnectedTitle();
    }));
}

TEST_F(SessionE2eTest, OptionServerThatNeverConnectedIsRetriedThroughTheGateway) {
    StartSim();
    sim->RefuseConnects(ServerConnection::Option, std::chrono::milliseconds(300));
    CMainFrame* frame = CreateFrame(400);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(PumpUntil([] { return g_LoggedIn.load() != 0; }));
    ASSERT_TRUE(PumpUntil([&] { return g_OptionConnected.load() != 0 && !RequestsOn(ServerConnection::Option).empty(); }));
    EXPECT_EQ(RequestsOn(ServerConnection::Option)[0].frame, g_SessionTicket.Get());
    // The retry ended with the option server: the count is clear, so a later loss of the main
    // server is reported again, and the title shows the connection.
    EXPECT_EQ(g_ReconnectTries.load(), 0);
    EXPECT_EQ(frame->GetWindowText(), ConnectedTitle());
    EXPECT_EQ(sim->OpenConnections(ServerConnection::Main), 1u);
}

TEST_F(SessionE2eTest, RefusalsEndTheProgramCleanly) {
    const struct {
        char code;
        uint32_t message;
    } cases[] = {{'4', IDS_USER_SETUP_FAILED}, {'7', IDS_ALREADY_LOGGED_IN}, {'8', IDS_PASSWORD_LOCKED},
                 {'F', IDS_ACCOUNT_LOCKED},    {'G', IDS_ACCESS_RESTRICTED}, {'H', IDS_WRONG_CLIENT_VERSION}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        SimConfig config;
        SimUser alice;
        alice.name = "alice";
        alice.password = "s3cret";
        alice.accounts = {"SIM00001"};
        alice.refuseWith = c.code;
        config.users = {alice};
        StartSim(config);
        boxes.clear();
        ASSERT_NE(CreateFrame(), nullptr);
        ASSERT_TRUE(PumpUntil([this] { return !Alive(); }));
        EXPECT_TRUE(Boxed(c.message));
        EXPECT_TRUE(NothingLeft());
        EXPECT_EQ(g_LoggedIn.load(), 0);
        sim->Stop();
        ResetSessionState();
        ResetSessionReplies();
        DrainQueues();
    }
}

TEST_F(SessionE2eTest, ForcedLogOffShowsTheRefusalAndCloses) {
    StartSim();
    ASSERT_TRUE(LogIn());
    answers[IDS_SAVE_LAYOUT] = pf::IDNO;
    ASSERT_GT(sim->ForceLogoff(), 0);
    ASSERT_TRUE(PumpUntil([this] { return !Alive(); }));
    EXPECT_TRUE(Boxed(IDS_LOGIN_REFUSED_BY_ORDER_SERVER));
    EXPECT_FALSE(Boxed(IDS_CONFIRM_EXIT));  // already stopping: no question about it
    EXPECT_TRUE(Boxed(IDS_SAVE_LAYOUT));
    EXPECT_TRUE(NothingLeft());
}

TEST_F(SessionE2eTest, UnreachableMainServerEndsWithMessage272) {
    StartSim();
    sim->RefuseConnects(ServerConnection::Main, std::chrono::seconds(5));
    ASSERT_NE(CreateFrame(), nullptr);
    ASSERT_TRUE(PumpUntil([this] { return !Alive(); }));
    EXPECT_TRUE(Boxed(IDS_MAIN_SERVER_UNREACHABLE));
    EXPECT_TRUE(RequestsOn(ServerConnection::Main).empty());
    EXPECT_TRUE(NothingLeft());
}

TEST_F(SessionE2eTest, CancelledLogInClosesWithoutConnecting) {
    StartSim();
    user = "";  // the responder cancels the log-in
    ASSERT_NE(CreateFrame(), nullptr);
    ASSERT_TRUE(PumpUntil([this] { return !Alive(); }));
    EXPECT_EQ(sim->OpenConnections(ServerConnection::Gateway), 0u);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(NothingLeft());
}

TEST_F(SessionE2eTest, MarketClocksAdvanceWithTheOneSecondTimer) {
    manualClock = std::make_unique<pf::ManualClock>();
    pf::ManualClock& clock = *manualClock;
    pf::SetClockSource(&clock);
    SimConfig config;
    config.askAccountSelection = false;
    StartSim(config);
    ASSERT_TRUE(LogIn());
    ASSERT_TRUE(g_MarketHours.Region(0).clockSet.load());
    const int64_t start = g_MarketHours.Region(0).clock.load();
    for (int s = 1; s <= 3; ++s) {
        clock.Advance(1000);
        loop.Wake();
        ASSERT_TRUE(PumpUntil([&] { return g_MarketHours.Region(0).clock.load() == start + s; }, 3000)) << s;
    }
    // Without the clock moving, no tick comes.
    PumpUntil([] { return false; }, 100);
    EXPECT_EQ(g_MarketHours.Region(0).clock.load(), start + 3);
}

TEST_F(SessionE2eTest, ShutdownAsksThenStopsThreadsBeforeSockets) {
    StartSim();
    ASSERT_TRUE(LogIn());
    // The log-in keeps the links as they were then.
    const std::string atLogIn = File("LinkManagerOld.txt");
    ASSERT_FALSE(atLogIn.empty());
    Write("LinkManager.txt", "links changed since\n");
    auto* frame = dynamic_cast<CMainFrame*>(pf::Wnd::FromHandle(frame_));
    ASSERT_NE(frame, nullptr);
    std::weak_ptr<CClientKeepConnectThread> sender = frame->Sender();
    std::weak_ptr<CPutDataToWindowThread> dispatcher = frame->Dispatcher();

    // No to the question keeps everything running.
    answers[IDS_CONFIRM_EXIT] = pf::IDNO;
    pf::PostMessage(frame_, pf::WM_CLOSE, 0, 0);
    PumpUntil([] { return false; }, 200);
    ASSERT_TRUE(Alive());
    EXPECT_EQ(g_Stopping.load(), 0);
    EXPECT_TRUE(g_MainConnected.load());

    answers[IDS_CONFIRM_EXIT] = pf::IDYES;
    answers[IDS_SAVE_LAYOUT] = pf::IDNO;
    pf::PostMessage(frame_, pf::WM_CLOSE, 0, 0);
    ASSERT_TRUE(PumpUntil([this] { return !Alive(); }));
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), std::to_string(IDS_CONFIRM_EXIT)), 2);
    EXPECT_TRUE(Boxed(IDS_SAVE_LAYOUT));
    // No to the layout question takes the links back to their state at log-in.
    EXPECT_EQ(File("LinkManager.txt"), atLogIn);

    const std::string log = File("ConnectionStatus.txt");
    const size_t dispatcherEnded = log.find("Dispatcher thread ended.");
    const size_t senderEnded = log.find("Sender thread ended.");
    const size_t closed = log.find("Session closed.");
    ASSERT_NE(dispatcherEnded, std::string::npos);
    ASSERT_NE(senderEnded, std::string::npos);
    ASSERT_NE(closed, std::string::npos);
    EXPECT_LT(dispatcherEnded, senderEnded);
    EXPECT_LT(senderEnded, closed);
    EXPECT_TRUE(sender.expired());
    EXPECT_TRUE(dispatcher.expired());
    EXPECT_TRUE(NothingLeft());
    EXPECT_TRUE(PumpUntil([&] { return sim->OpenConnections(ServerConnection::Main) == 0; }));
}

}  // namespace
