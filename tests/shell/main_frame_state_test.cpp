// The main frame's connection state machine on its own: no server answers (the gateway
// endpoints point at closed loopback ports), the codes are posted as the other threads post
// them, and what the frame does is read from its title, the endpoint index, its log and the
// message boxes.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "net/ConnectionRegistry.h"
#include "net/DispatchGateway.h"
#include "net/SendQueue.h"
#include "net/ServiceHooks.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Resource.h"
#include "platform/ui/dlg/MessageBox.h"
#include "platform/ui/dlg/ModalHost.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"
#include "shell/ClientApp.h"
#include "shell/MainFrame.h"
#include "shell/Session.h"
#include "shell/controls/SessionState.h"

namespace {

struct Box {
    std::string text;
    unsigned flags;
};

class MainFrameStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        res::RegisterAll();
        pf::BindModalUiThread();
        char tmpl[] = "/tmp/kv_state_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        ResetSessionState();
        ResetSessionReplies();
        ResetServiceHooks();
        ClearServerAddresses();
        ReadStartSettings(dir);
        TakeStartupNotes();
        g_WireSettings.gateways = {{"127.0.0.1", 1}, {"127.0.0.1", 2}};
        // A kept user name: the frame connects without asking.
        g_UserName.Set("bob");
        responder_ = std::make_unique<pf::ScopedModalResponder>([this](pf::ModalRequest& r) -> pf::INT_PTR {
            boxes.push_back({r.templateId ? pf::LoadString(r.templateId) : r.text, r.flags});
            if (r.kind != pf::ModalKind::MessageBox) return pf::IDCANCEL;
            return (r.flags & 0xF) == pf::MB_YESNO ? pf::IDYES : pf::IDOK;
        });
        auto* frame = new CMainFrame;
        frame->m_bAutoDelete = true;
        frame->m_gatewayRetryMs = 50;
        ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME, pf::WS_OVERLAPPEDWINDOW, nullptr, nullptr, pf::RECT{0, 0, 640, 480}));
        hwnd = frame->GetSafeHwnd();
    }
    void TearDown() override {
        if (Alive()) {
            pf::PostMessage(hwnd, pf::WM_CLOSE, 0, 0);
            Pump([this] { return !Alive(); });
        }
        responder_.reset();
        g_UserName.Clear();
        ResetSessionState();
        ResetSessionReplies();
        ResetServiceHooks();
        g_WireSettings = CWireSettings{};
        std::filesystem::remove_all(dir);
    }
    bool Alive() const { return pf::IsWindow(hwnd); }
    CMainFrame* Frame() const { return dynamic_cast<CMainFrame*>(pf::Wnd::FromHandle(hwnd)); }
    bool Pump(const std::function<bool()>& done, int ms = 5000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            loop.PumpPending();
            if (done()) return true;
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    void State(int code, pf::WPARAM wParam = 0) {
        pf::PostMessage(hwnd, WM_CONNECTION_STATE, wParam, code);
        loop.PumpPending();
    }
    std::string Log() const {
        std::ifstream in(dir + "/ConnectionStatus.txt");
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    pf::MessageLoop loop;
    std::string dir;
    pf::HWND hwnd = nullptr;
    std::vector<Box> boxes;
    std::unique_ptr<pf::ScopedModalResponder> responder_;
    std::vector<std::string> shownNotices;
    int openBoxes = 0, deepest = 0;
};

TEST_F(MainFrameStateTest, GatewayEndpointsAreUsedInTurnAndFailedConnectsWaitForTheTimer) {
    EXPECT_EQ(Frame()->GetWindowText(), ConnectingTitle());
    EXPECT_EQ(Frame()->GatewayEndpoints().size(), 2u);
    g_ReconnectTries.store(kMaxReconnectTries);  // keep the timer from stepping meanwhile
    EXPECT_EQ(g_GatewayIndex.load(), 1);  // endpoint 0 was used at creation
    State(kConnStateReconnect);
    EXPECT_EQ(g_GatewayIndex.load(), 0);
    State(kConnStateReconnect);
    EXPECT_EQ(g_GatewayIndex.load(), 1);
    // A failed connect does not step at once; nor does a code nobody posts.
    State(kConnStateReconnect, kReconnectAfterConnectFailure);
    State(7);
    EXPECT_EQ(g_GatewayIndex.load(), 1);
    EXPECT_TRUE(Alive());

    // The timer steps with the retry count in the title, up to 1,000 retries.
    g_ReconnectTries.store(0);
    ASSERT_TRUE(Pump([] { return g_ReconnectTries.load() >= 2; }));
    EXPECT_NE(Frame()->GetWindowText().find("Reconnecting to Server"), std::string::npos);
    g_ReconnectTries.store(kMaxReconnectTries);
    const std::string title = Frame()->GetWindowText();
    const int index = g_GatewayIndex.load();
    Pump([] { return false; }, 200);
    EXPECT_EQ(Frame()->GetWindowText(), title);
    EXPECT_EQ(g_GatewayIndex.load(), index);
}

// The retry is armed with its timer and disarmed when the servers are connected again: the
// keep-connect thread leaves a main loss to a retry only while one is armed.
TEST_F(MainFrameStateTest, TheGatewayRetryIsArmedWithItsTimerAndDisarmedByTheConnect) {
    g_ReconnectTries.store(kMaxReconnectTries);  // keep the timer from stepping meanwhile
    EXPECT_EQ(g_GatewayRetryArmed.load(), 1);     // the gateway's first connect at creation
    State(kConnStateConnectServers);
    EXPECT_EQ(g_GatewayRetryArmed.load(), 0);
    State(kConnStateReconnect);
    EXPECT_EQ(g_GatewayRetryArmed.load(), 1);
    State(kConnStateConnectServers);
    State(kConnStateReconnect, kReconnectAfterConnectFailure);
    EXPECT_EQ(g_GatewayRetryArmed.load(), 1);
}

TEST_F(MainFrameStateTest, ServersAlreadyConnectedAreLeftAlone) {
    g_MainConnected.store(1);
    g_OptionConnected.store(1);
    g_ChartConnected.store(1);
    State(kConnStateConnectServers);
    EXPECT_EQ(Log().find("Could not start connecting"), std::string::npos);
    // The timer stopped: no further retry.
    const int tries = g_ReconnectTries.load();
    Pump([] { return false; }, 200);
    EXPECT_EQ(g_ReconnectTries.load(), tries);

    g_OptionConnected.store(0);
    State(kConnStateConnectServers);
    const std::string log = Log();
    EXPECT_NE(log.find("the option server"), std::string::npos);  // no address from a gateway yet
    EXPECT_EQ(log.find("the main server"), std::string::npos);
}

TEST_F(MainFrameStateTest, NoticesShowTheirMessageWithTheErrorIcon) {
    pf::PostMessage(hwnd, WM_CONNECTION_NOTICE, kNoticeMainConnected, 0);
    pf::PostMessage(hwnd, WM_CONNECTION_NOTICE, 9, 0);
    loop.PumpPending();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "サーバー接続OK.");
    EXPECT_TRUE(boxes[0].flags & pf::MB_ICONERROR);
}

// Notices posted while a notice box is open (its nested loop runs them) wait behind it, one
// box at a time. Of one server a newer notice replaces the waiting ones, but a connect never
// replaces a loss: the loss is shown, then the connect.
TEST_F(MainFrameStateTest, NoticesWaitBehindTheOpenOneAndALossIsNeverReplacedByTheConnectAfterIt) {
    pf::ScopedModalResponder nested([this](pf::ModalRequest& r) -> pf::INT_PTR {
        const std::string text = r.templateId ? pf::LoadString(r.templateId) : r.text;
        shownNotices.push_back(text);
        deepest = std::max(deepest, ++openBoxes);
        if (shownNotices.size() == 1) {
            for (pf::WPARAM n : {kNoticeMainConnected, kNoticeOptionLost, kNoticeMainLost, kNoticeChartConnected,
                                 kNoticeOptionConnected, kNoticeMainConnected, kNoticeChartLost, kNoticeChartConnected,
                                 kNoticeChartConnected, kNoticeOptionLost})
                pf::PostMessage(hwnd, WM_CONNECTION_NOTICE, n, 0);
            loop.PumpPending();
        }
        --openBoxes;
        return pf::IDOK;
    });
    pf::PostMessage(hwnd, WM_CONNECTION_NOTICE, kNoticeMainLost, 0);
    ASSERT_TRUE(Pump([this] { return shownNotices.size() >= 6 && openBoxes == 0; }));
    loop.PumpPending();
    EXPECT_EQ(deepest, 1);
    // The main server's connect stays behind its loss; the chart's second connect replaces only
    // the first; the option server's last loss replaces its loss and connect before it.
    EXPECT_EQ(shownNotices, (std::vector<std::string>{pf::LoadString(IDS_NOTICE_MAIN_LOST), pf::LoadString(IDS_NOTICE_MAIN_LOST),
                                                      pf::LoadString(IDS_NOTICE_MAIN_OK), pf::LoadString(IDS_NOTICE_CHART_LOST),
                                                      pf::LoadString(IDS_NOTICE_CHART_OK),
                                                      pf::LoadString(IDS_NOTICE_OPTION_LOST)}));
    // Closed: the next notice opens a box of its own.
    pf::PostMessage(hwnd, WM_CONNECTION_NOTICE, kNoticeMainLost, 0);
    ASSERT_TRUE(Pump([this] { return shownNotices.size() == 7; }));
}

// Notices of other parts (a refused file, a position that does not match) share the one box:
// the same text waiting twice is shown once, and they wait behind an open connection notice.
TEST_F(MainFrameStateTest, UserNoticesShareTheOneBoxAndRepeatsAreShownOnce) {
    pf::ScopedModalResponder nested([this](pf::ModalRequest& r) -> pf::INT_PTR {
        const std::string text = r.templateId ? pf::LoadString(r.templateId) : r.text;
        shownNotices.push_back(text);
        deepest = std::max(deepest, ++openBoxes);
        if (shownNotices.size() == 1) {
            PostUserNotice("file A refused");
            PostUserNotice("file A refused");
            PostUserNotice("file B refused");
            loop.PumpPending();
        }
        --openBoxes;
        return pf::IDOK;
    });
    pf::PostMessage(hwnd, WM_CONNECTION_NOTICE, kNoticeMainLost, 0);
    ASSERT_TRUE(Pump([this] { return shownNotices.size() >= 3 && openBoxes == 0; }));
    loop.PumpPending();
    EXPECT_EQ(deepest, 1);
    EXPECT_EQ(shownNotices, (std::vector<std::string>{pf::LoadString(IDS_NOTICE_MAIN_LOST), "file A refused",
                                                      "file B refused"}));
    EXPECT_EQ(TakeUserNotice(), "");
}

TEST_F(MainFrameStateTest, RefusedByTheOrderServerTellsSoAndCloses) {
    State(kConnStateStop, 1);
    ASSERT_TRUE(Pump([this] { return !Alive(); }));
    ASSERT_EQ(boxes.size(), 1u);  // not logged in: no question at close
    EXPECT_EQ(boxes[0].text, pf::LoadString(IDS_LOGIN_REFUSED_BY_ORDER_SERVER));
    EXPECT_TRUE(boxes[0].flags & pf::MB_ICONERROR);
    EXPECT_NE(Log().find("Sender thread ended."), std::string::npos);
    EXPECT_TRUE(g_MainSocket.Empty());
}

TEST_F(MainFrameStateTest, StopWithoutRefusalShowsNothing) {
    State(kConnStateStop, 0);
    ASSERT_TRUE(Pump([this] { return !Alive(); }));
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(g_SendMutex.IsOwnedByCurrentThread());
}

}  // namespace
