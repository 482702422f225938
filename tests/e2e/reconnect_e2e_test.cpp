// The main server's connection lost with a stock box open: the client reconnects, logs in again
// before anything else and asks for the box's symbol again, while the first connection notice is
// still open; the notices that follow do not stack on it. The test thread is the
// user-interface thread; an open notice is a nested loop of it, as a real modal box is.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "net/ConnectionRegistry.h"
#include "net/MarketData.h"
#include "net/SendQueue.h"
#include "net/ServerFrame.h"
#include "net/Subscriptions.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Resource.h"
#include "platform/ui/dlg/MessageBox.h"
#include "platform/ui/dlg/ModalHost.h"
#include "res/ResourceIds.h"
#include "shell/MainFrame.h"
#include "shell/Session.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowKinds.h"
#include "shell/controls/WindowRegistry.h"
#include "sim/SimProtocol.h"
#include "sim/SimServer.h"
#include "stockbox/StockBox.h"
#include "stockbox/StockBoxKind.h"
#include "tests/e2e/E2eApp.h"

namespace {

using namespace std::chrono_literals;

size_t CountOf(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

bool IsSubscriptionOf(const SimRequest& r, const std::string& key) {
    return r.Type() == 'A' && r.frame.find("," + key + "\x03") != std::string::npos;
}

class CQuietWnd : public CFormViewUpdateWnd {
public:
    void OnServerMessage(const char*, short*, int32_t) override {}
};

// Parameter: whether the server asks for the account ('6' and 's') or names it itself.
class ReconnectE2eTest : public e2e::ClientFixture, public ::testing::WithParamInterface<bool> {
protected:
    void RegisterKinds() override { RegisterStockBoxKind(); }
    void Configure(SimConfig& config) override { config.askAccountSelection = GetParam(); }

    static CStockBox* OpenBox(const std::string& symbol) {
        if (OpenNewWindow("Stocks") != 1) return nullptr;
        CStockBox* box = nullptr;
        {
            CWindowRegistry& reg = GetWindowRegistry(WindowKind::Stocks);
            pf::CsGuard g(reg.Lock());
            for (int i = 0; i < 10 && box == nullptr; ++i) box = dynamic_cast<CStockBox*>(reg.WindowAtLocked(i));
        }
        if (box == nullptr) return nullptr;
        box->m_SymbolEdit.SetFocus();
        pf::InputInjector in;
        in.TypeText(symbol);
        in.PressKey(pf::VK_RETURN);
        return box;
    }

    // Index of a notice's text among the six, or -1.
    static int NoticeOf(const pf::ModalRequest& r) {
        if (r.kind != pf::ModalKind::MessageBox) return -1;
        for (uint32_t i = 0; i < 6; ++i) {
            const uint32_t id = IDS_NOTICE_MAIN_LOST + i;
            if (r.templateId == id || (r.templateId == 0 && r.text == pf::LoadString(id))) return static_cast<int>(i);
        }
        return -1;
    }

    std::vector<std::string> MainRequestsAfter(uint64_t seq) const {
        std::vector<std::string> out;
        for (const SimRequest& r : sim->Requests())
            if (r.seq > seq && r.server == ServerConnection::Main && !IsHeartbeat(r.frame)) out.push_back(r.frame);
        return out;
    }
};

// The loss is seen when the server closes; the first notice stays open (a nested loop) until the
// subscriptions are back on the wire. Every other box that comes meanwhile is counted as stacked.
// A request queued while the connection is down goes out right after the log-in.
TEST_P(ReconnectE2eTest, LostMainServerLogsInAgainAndResubscribesWhileOneNoticeIsOpen) {
    StartSim();
    ASSERT_TRUE(LogIn());
    CStockBox* box = OpenBox("MSFT");
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(sim->WaitForRequest(ServerConnection::Main, [](const SimRequest& r) { return IsSubscriptionOf(r, "USMSFT"); },
                                    std::chrono::milliseconds(e2e::kWaitMs)));
    // A second holder of the table, with a book: every holder is asked for again, in order.
    CQuietWnd other;
    ASSERT_GT(g_MainSubscriptions.Subscribe("USIBM", &other, kSubLevel1 | kSubArcaBook), 0);
    ASSERT_TRUE(PumpUntil([&] { return sim->SubscriptionsHeld(ServerConnection::Main) >= 3; }));
    // The option server's table is asked for again on its new connection, behind the session record.
    ASSERT_GT(g_OptionSubscriptions.Subscribe("OPXYZ", &other, kSubOptionLevel1), 0);
    ASSERT_TRUE(PumpUntil([&] { return sim->SubscriptionsHeld(ServerConnection::Option) >= 1; }));
    const std::vector<std::string> held = g_MainSubscriptions.Symbols();
    ASSERT_EQ(held, (std::vector<std::string>{"USMSFT", "USIBM"}));
    const uint64_t droppedAt = sim->Requests().back().seq;

    int open = 0, deepest = 0, noticesShown = 0;
    std::vector<int> shown;
    bool resubscribedWhileOpen = false, queuedWhileDown = false;
    pf::ScopedModalResponder responder([&](pf::ModalRequest& r) -> pf::INT_PTR {
        const int notice = NoticeOf(r);
        if (r.kind == pf::ModalKind::MessageBox) messages.push_back(r.text);
        if (notice < 0) return r.kind == pf::ModalKind::MessageBox ? pf::IDOK : pf::IDCANCEL;
        shown.push_back(notice);
        ++noticesShown;
        deepest = std::max(deepest, ++open);
        if (notice == 0 && noticesShown == 1) {
            // The reconnect starts only behind the notice of the loss: the connection is down.
            queuedWhileDown = g_MainConnected.load() == 0 &&
                              SendFrameToServer(*ComposeSubscribeRequest(kSubLevel1, "USAAPL"), kTargetMain);
            // The user leaves the first box open while the program goes on behind it.
            resubscribedWhileOpen = PumpUntil([&] {
                const auto after = MainRequestsAfter(droppedAt);
                return std::count(after.begin(), after.end(), *ComposeSubscribeRequest(kSubArcaBook, "USIBM")) > 0 &&
                       sim->WaitForRequest(ServerConnection::Option,
                                           [](const SimRequest& q) { return IsSubscriptionOf(q, "OPXYZ"); }, 0ms, droppedAt) &&
                       g_OptionConnected.load() && g_ChartConnected.load() && g_MainConnected.load();
            });
            // Long enough for the connect notices posted behind it to arrive.
            test_support::PumpFor(loop, 300);
        }
        --open;
        return pf::IDOK;
    });

    sim->DropConnections(ServerConnection::Main);
    ASSERT_TRUE(PumpUntil([&] { return noticesShown > 0 && open == 0; }));
    EXPECT_TRUE(queuedWhileDown);
    EXPECT_TRUE(resubscribedWhileOpen);

    // The log-in first, the stored account again, then the table's requests once each, in the
    // table's order: per symbol, per holder, per kind.
    const std::vector<std::string> after = MainRequestsAfter(droppedAt);
    ASSERT_FALSE(after.empty());
    ASSERT_GE(after.size(), 2u);
    EXPECT_EQ(after[0][1], 'l');
    EXPECT_EQ(after[1], *ComposeSubscribeRequest(kSubLevel1, "USAAPL"));
    std::vector<std::string> want;
    for (const auto& [symbol, mask] : {std::pair<std::string, uint32_t>{"USMSFT", box->SubscriptionMask()},
                                       std::pair<std::string, uint32_t>{"USIBM", kSubLevel1 | kSubArcaBook}})
        for (uint32_t bit : kSubscriptionBitOrder)
            if (mask & bit) want.push_back(*ComposeSubscribeRequest(bit, symbol));
    // What waited in the queue went out right after the log-in, before the server's replies.
    std::vector<std::string> resent;
    for (auto it = after.begin() + 2; it != after.end(); ++it)
        if ((*it)[1] == 'A') resent.push_back(*it);
    EXPECT_EQ(resent, want);

    // On the option server: the stored session record first, the new one when it comes, and the
    // table's request once.
    std::vector<std::string> option;
    for (const SimRequest& r : sim->Requests())
        if (r.seq > droppedAt && r.server == ServerConnection::Option && !IsHeartbeat(r.frame)) option.push_back(r.frame);
    ASSERT_GE(option.size(), 2u);
    EXPECT_EQ(option[0].substr(0, 3), "\x01Lq");
    EXPECT_EQ(std::count(option.begin(), option.end(), g_SessionTicket.Get()), 1);
    EXPECT_EQ(std::count(option.begin(), option.end(), *ComposeSubscribeRequest(kSubOptionLevel1, "OPXYZ")), 1);

    // One notice open at a time; those that came behind it follow, one by one: the main server
    // is back, and so are the option and chart servers.
    ASSERT_TRUE(PumpUntil([&] { return shown.size() >= 4 && open == 0; })) << shown.size();
    EXPECT_EQ(deepest, 1);
    EXPECT_EQ(shown.front(), 0);
    std::vector<int> rest(shown.begin() + 1, shown.end());
    std::sort(rest.begin(), rest.end());
    EXPECT_EQ(rest, (std::vector<int>{3, 4, 5}));
    g_MainSubscriptions.RemoveWindow(&other);
    g_OptionSubscriptions.RemoveWindow(&other);
}

// The main server closes the connection while nothing is being sent (the next heartbeat is 20 s
// away): the client notices it within a second, as it would a failed send, and says so in its
// title and with the notice; the loss is told once. The server refuses the reconnect for a while,
// so what the client shows can be read before it is connected again.
class ServerCloseE2eTest : public e2e::ClientFixture {};

TEST_F(ServerCloseE2eTest, AMainConnectionTheServerClosesIsNoticedWithinASecond) {
    StartSim();
    ASSERT_TRUE(LogIn());
    ASSERT_TRUE(PumpUntil([] { return g_MainConnected.load() != 0; }));
    const std::string lost = pf::LoadString(IDS_NOTICE_MAIN_LOST);
    auto noticesOfLoss = [&] { return std::count(messages.begin(), messages.end(), lost); };
    ASSERT_EQ(noticesOfLoss(), 0);
    uint64_t gatewayBefore = 0;
    for (const SimConnectionStats& c : sim->Connections())
        if (c.server == ServerConnection::Gateway) gatewayBefore = std::max(gatewayBefore, c.id);

    sim->RefuseConnects(ServerConnection::Main, std::chrono::milliseconds(3000));
    sim->DropConnections(ServerConnection::Main);
    const auto dropped = std::chrono::steady_clock::now();
    const bool noticed = PumpUntil(
        [&] {
            return g_MainConnected.load() == 0 && g_DisconnectedEvent.IsSet() && noticesOfLoss() == 1 &&
                   main_->GetWindowText() == ReconnectingTitle(1);
        },
        1000);
    ASSERT_TRUE(noticed) << "after " << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - dropped).count()
                         << " ms: connected " << g_MainConnected.load() << ", notices " << noticesOfLoss() << ", title \""
                         << main_->GetWindowText() << "\"";
    // The state machine starts over at the gateway at once, as after a failed send.
    EXPECT_TRUE(sim->WaitForConnection(ServerConnection::Gateway, std::chrono::milliseconds(e2e::kWaitMs), gatewayBefore, nullptr, true));
    std::ifstream in(dir + "/ConnectionStatus.txt");
    std::stringstream log;
    log << in.rdbuf();
    EXPECT_EQ(CountOf(log.str(), "]Server Connection Error ..."), 1) << log.str();
    // Still told once a moment later, when the refused connect has come back as well.
    test_support::PumpFor(loop, 300);
    EXPECT_EQ(noticesOfLoss(), 1);
}

INSTANTIATE_TEST_SUITE_P(AccountAskedOrNamed, ReconnectE2eTest, ::testing::Bool());

}  // namespace
