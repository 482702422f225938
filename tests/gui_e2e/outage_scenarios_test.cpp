// A trader's session across an outage of the main server, driven as a person drives it under a
// private X display against the simulator with the futures routes (the child's script in
// OutageScenarios.inc): orders tried from the stock box (its button and its hotkey), the futures
// box and the futures DOM while the servers are down, and again once connected but before the
// new log-in is answered, are refused and never go out, not even after the new log-in; a fresh
// order afterwards goes out once. The wire is checked at each step. Screenshots of every step: <build>/artifacts/gui/outage.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include "hotkeys/AccelOrderOb.h"
#include "hotkeys/AcceleratorManager.h"
#include "hotkeys/KeyBinding.h"
#include "platform/ui/Keys.h"
#include "tests/gui_e2e/Harness.h"

namespace gui_e2e {
namespace {

using namespace std::chrono_literals;

constexpr ServerConnection kServers[] = {ServerConnection::Main, ServerConnection::Option, ServerConnection::Chart};

bool IsMsftSubscription(const SimRequest& r) { return r.Type() == 'A' && r.frame.find(",USMSFT") != std::string::npos; }

class OutageGuiE2e : public GuiE2eTest {
protected:
    uint64_t LastSeq() const {
        uint64_t last = 0;
        for (const SimRequest& r : sim->Requests()) last = std::max(last, r.seq);
        return last;
    }
    // The order and cancel requests the main server got after request `after`, a line each.
    std::string OrderRequestsAfter(uint64_t after) const {
        std::string out;
        for (const SimRequest& r : sim->Requests())
            if (r.seq > after && r.server == ServerConnection::Main && std::string("SBOFCL").find(r.Type()) != std::string::npos)
                out += r.frame.substr(1, r.frame.size() - 2) + "\n";
        return out;
    }
    std::string ServerOrders() const {
        std::string out;
        for (const SimOrderState& o : sim->Orders())
            out += " [" + o.request.symbol + " " + std::string(1, o.request.side) + " " + std::to_string(o.request.price) +
                   " x" + std::to_string(o.request.quantity) + " state " + std::string(1, o.state) + "]";
        return out;
    }
    // The server's one order, a buy of USMSFT at `price`, waited for in `state`.
    std::string OneOrderIn(char state, double price) {
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < end) {
            const auto orders = sim->Orders();
            if (orders.size() > 1) return "fail the server holds more than one order:" + ServerOrders();
            if (orders.size() == 1) {
                const SimOrderState& o = orders.front();
                if (o.request.symbol != "USMSFT" || o.request.side != 'B' || std::fabs(o.request.price - price) > 1e-4)
                    return "fail the server's order is not the buy of USMSFT at the typed price:" + ServerOrders();
                if (o.state == state) return "go";
            }
            std::this_thread::sleep_for(50ms);
        }
        return "fail the server holds no buy of USMSFT in state " + std::string(1, state) + ":" + ServerOrders();
    }
};

// The main server closes the connection: the title and the notice show it within a second (the
// child measures from before it asks for the close).
TEST_F(OutageGuiE2e, AConnectionTheMainServerClosesIsShownWithinASecond) {
    StartSim(BaseConfig());
    WriteIni();
    ChildOptions o;
    o.shots = "server_close";
    uint64_t gatewayBefore = 0;
    const ChildRun run = RunChild("server_close", [&](const std::string& sync) -> std::string {
        if (sync == "close") {
            for (const SimConnectionStats& c : sim->Connections())
                if (c.server == ServerConnection::Gateway) gatewayBefore = std::max(gatewayBefore, c.id);
            // Until the notice is answered no new main connection is taken.
            sim->RefuseConnects(ServerConnection::Main, 240s);
            sim->DropConnections(ServerConnection::Main);
            return "go";
        }
        if (sync == "restore") {
            if (!sim->WaitForConnection(ServerConnection::Gateway, 10s, gatewayBefore, nullptr, true))
                return "fail the client did not go back to the gateway after the close";
            sim->RefuseConnects(ServerConnection::Main, 0ms);
            return "go";
        }
        return "fail unexpected sync " + sync;
    }, o);
    EXPECT_TRUE(run.Passed()) << Report(run);
    PrintShown(run);
}

TEST_F(OutageGuiE2e, OrdersTriedWhileTheServersAreDownAreRefusedAndNeverSentLater) {
    SimConfig c = BaseConfig();
    AddFuturesRoutes(c);
    StartSim(std::move(c));
    WriteIni("[HotKey]\nEnable=1\n[ConfirmBox]\nEnable=1\n");
    {
        CAcceleratorManager keys;
        for (const HotkeyCommand& h : g_HotkeyCommands) keys.RegisterCommand(h.id, h.name);
        keys.FindCommand(ID_HK_STOCK_BUY)->AddKey(CAccelsOb(pf::FVIRTKEY, pf::VK_F6, false));
        keys.SetKeyboardFilePath(dir + "/KeyBoard.txt");
        ASSERT_TRUE(keys.Write());
        CAccelOrderList templates;
        auto t = std::make_unique<CAccelOrderOb>();
        t->SetName("Buy 100 at the ask");
        t->SetKeyText("F6");
        t->SetPriceBase('A');
        t->SetSharesMode('S');
        t->SetShares(100);
        t->SetRoute("ARCA");
        t->SetOrderType("LMT");
        t->SetTif('D');
        t->SetFrequency(1);
        templates.push_back(std::move(t));
        ASSERT_TRUE(SaveHotkeyOrderTemplates(dir + "/KeyBoardPara.txt", templates));
    }
    ChildOptions o;
    o.shots = "outage";
    o.timeoutSec = 280;
    uint64_t droppedAt = 0;
    const ChildRun run = RunChild("outage", [&](const std::string& sync) -> std::string {
        if (sync == "box_ready")
            return sim->WaitForRequest(ServerConnection::Main, [](const SimRequest& r) { return IsMsftSubscription(r); }, 10s)
                       ? "go"
                       : "fail the server got no subscription of USMSFT";
        if (sync == "drop") {
            if (!sim->Orders().empty()) return "fail the server holds orders before the outage:" + ServerOrders();
            droppedAt = LastSeq();
            // The whole site goes down: no server takes a connection until the child is done.
            for (ServerConnection s : kServers) sim->RefuseConnects(s, 240s);
            sim->DropConnections(ServerConnection::Main);
            return "go";
        }
        if (sync == "restore") {
            // Connections are taken again; the main server holds what it gets until "answer".
            sim->Stall(ServerConnection::Main, 240s);
            for (ServerConnection s : kServers) sim->RefuseConnects(s, 0ms);
            return "go";
        }
        if (sync == "answer") {
            sim->Stall(ServerConnection::Main, 0ms);
            return "go";
        }
        if (sync == "relogged") {
            // The new session's log-in, its account and the box's symbol again: whatever waited
            // in the client's queue would have gone out before these.
            if (!sim->WaitForRequest(ServerConnection::Main, [](const SimRequest& r) { return r.Type() == 'l'; }, 60s,
                                     droppedAt))
                return "fail no new log-in reached the server after the outage";
            if (!sim->WaitForRequest(ServerConnection::Main, [](const SimRequest& r) { return r.Type() == 's'; }, 30s,
                                     droppedAt))
                return "fail the new log-in selected no account";
            if (!sim->WaitForRequest(ServerConnection::Main,
                                     [](const SimRequest& r) { return IsMsftSubscription(r); }, 30s, droppedAt))
                return "fail the stock box's symbol was not subscribed again after the new log-in";
            if (const std::string sent = OrderRequestsAfter(droppedAt); !sent.empty())
                return "fail orders tried during the outage went out after it:\n" + sent;
            if (!sim->Orders().empty()) return "fail the server holds orders after the outage:" + ServerOrders();
            return "go";
        }
        if (sync.rfind("fresh_order", 0) == 0) {
            const std::string answer = OneOrderIn('W', std::atof(SyncValue(sync, "price").c_str()));
            if (answer != "go") return answer;
            const std::string sent = OrderRequestsAfter(droppedAt);
            if (std::count(sent.begin(), sent.end(), '\n') != 1) return "fail more than the one buy went out:\n" + sent;
            return "go";
        }
        if (sync == "fresh_cancelled") {
            const auto orders = sim->Orders();
            return orders.size() == 1 ? OneOrderIn('L', orders.front().request.price)
                                      : "fail the server holds not one order:" + ServerOrders();
        }
        return "fail unexpected sync " + sync;
    }, o);
    EXPECT_TRUE(run.Passed()) << Report(run);
    // What the trader was told at each refusal.
    PrintShown(run);
    // Over the whole session: the one buy and its cancel, nothing more.
    const std::string sent = OrderRequestsAfter(droppedAt);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), '\n'), 2) << sent;
    EXPECT_EQ(sim->Orders().size(), 1u) << ServerOrders();
}

}  // namespace
}  // namespace gui_e2e
