// The main server's connection lost with a stock box open: the client reconnects, logs in again
// before anything else and asks for the box's symbol again, while the first connection notice is
// still open; the notices that follow do not stack on it. The test thread is the
// user-interface thread; an open notice is a nested loop of it, as a real modal box is.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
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

// The loss is seen at the next send; the first notice stays open (a nested loop) until the
// subscriptions are back on the wire. Every other box that comes meanwhile is counted as stacked.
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
    bool resubscribedWhileOpen = false;
    pf::ScopedModalResponder responder([&](pf::ModalRequest& r) -> pf::INT_PTR {
        const int notice = NoticeOf(r);
        if (r.kind == pf::ModalKind::MessageBox) messages.push_back(r.text);
        if (notice < 0) return r.kind == pf::ModalKind::MessageBox ? pf::IDOK : pf::IDCANCEL;
        shown.push_back(notice);
        ++noticesShown;
        deepest = std::max(deepest, ++open);
        if (notice == 0 && noticesShown == 1) {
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
    ASSERT_TRUE(PumpUntil([] { return !g_MainSocket->IsOpen(); }));
    ASSERT_TRUE(SendFrameToServer(*ComposeSubscribeRequest(kSubLevel1, "USAAPL"), kTargetMain));
    ASSERT_TRUE(PumpUntil([&] { return noticesShown > 0 && open == 0; }));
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

INSTANTIATE_TEST_SUITE_P(AccountAskedOrNamed, ReconnectE2eTest, ::testing::Bool());

}  // namespace
