// Cancels tried while the main server is down, driven as a person drives them under a private X
// display against the simulator (the child's script in CancelOutageScenarios.inc): the
// account's price alert with an order and a reserve buy shown a slice at a time are cancelled
// from the trade manager's automatic orders while the servers are down and refused; after the
// reconnect and the new log-in the server still keeps both, nothing fired, and the cancels made
// then remove them at the server too. The wire and the server's books are checked at each SYNC.
// Screenshots of every step: <build>/artifacts/gui/cancel_outage.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <string>
#include <thread>

#include "sim/OrderServer.h"
#include "tests/gui_e2e/Harness.h"

namespace gui_e2e {
namespace {

using namespace std::chrono_literals;

constexpr const char* kAccount = "SIM00001";
constexpr ServerConnection kServers[] = {ServerConnection::Main, ServerConnection::Option, ServerConnection::Chart};

class CancelOutageGuiE2e : public GuiE2eTest {
protected:
    uint64_t LastSeq() const {
        uint64_t last = 0;
        for (const SimRequest& r : sim->Requests()) last = std::max(last, r.seq);
        return last;
    }
    bool ServerKeepsAlert() const {
        for (const SimAlertRow& r : sim->AlertRows(kAccount))
            if (r.kind == 's' && r.fields.size() > 1 && r.fields[1] == "AAPL exit") return true;
        return false;
    }
    // The cancels and deletes the main server got after request `after`, a line each.
    std::string CancelsAfter(uint64_t after) const {
        std::string out;
        for (const SimRequest& r : sim->Requests())
            if (r.seq > after && r.server == ServerConnection::Main &&
                (r.Type() == 'C' || r.frame.rfind("\x01W,d,", 0) == 0))
                out += r.frame.substr(1, r.frame.size() - 2) + "\n";
        return out;
    }
    std::string ServerOrders() const {
        std::string out;
        for (const SimOrderState& o : sim->Orders())
            out += " [" + o.tradeId + " " + o.request.symbol + " " + std::string(1, o.request.side) + " x" +
                   std::to_string(o.request.quantity) + " state " + std::string(1, o.state) + "]";
        return out;
    }
    // The one order the server holds: the reserve's shown slice, a buy of 100 MSFT, in `state`.
    std::string SliceIn(char state, std::chrono::milliseconds wait) const {
        const auto end = std::chrono::steady_clock::now() + wait;
        for (;;) {
            const auto orders = sim->Orders();
            if (orders.size() > 1) return "fail the server holds more than the reserve's slice:" + ServerOrders();
            if (orders.size() == 1) {
                const SimOrderState& o = orders.front();
                if (o.request.symbol != "USMSFT" || o.request.side != 'B' || o.request.quantity != 100)
                    return "fail the server's order is not the reserve's slice of 100 MSFT:" + ServerOrders();
                if (o.state == state) return "go";
            }
            if (std::chrono::steady_clock::now() >= end) break;
            std::this_thread::sleep_for(50ms);
        }
        return "fail the server holds no slice in state " + std::string(1, state) + ":" + ServerOrders();
    }
};

TEST_F(CancelOutageGuiE2e, AnAlertAndAReserveCancelledWhileTheMainServerIsDownStayAndAreCancelledAfterTheLogIn) {
    SimConfig c = BaseConfig();
    c.ratePerSecond = 10;
    AddAlertWithOrder(c.orders.accounts[kAccount]);
    StartSim(c);
    WriteIni("[ConfirmBox]\nEnable=0\n");
    ChildOptions o;
    o.shots = "cancel_outage";
    o.timeoutSec = 280;
    uint64_t droppedAt = 0;
    const ChildRun run = RunChild("cancels_during_outage", [&](const std::string& sync) -> std::string {
        if (sync == "reserve_working") return SliceIn('W', 10s);
        if (sync == "drop") {
            droppedAt = LastSeq();
            // No server takes a connection until the child has tried its cancels.
            for (ServerConnection s : kServers) sim->RefuseConnects(s, 240s);
            sim->DropConnections(ServerConnection::Main);
            return "go";
        }
        if (sync == "tried") {
            if (!ServerKeepsAlert()) return "fail the server lost the alert during the outage";
            return SliceIn('W', 0ms);
        }
        if (sync == "restore") {
            for (ServerConnection s : kServers) sim->RefuseConnects(s, 0ms);
            return "go";
        }
        if (sync == "relogged") {
            if (!sim->WaitForRequest(ServerConnection::Main, [](const SimRequest& r) { return r.Type() == 'l'; }, 60s,
                                     droppedAt))
                return "fail no new log-in reached the server after the outage";
            if (!sim->WaitForRequest(ServerConnection::Main, [](const SimRequest& r) { return r.Type() == 's'; }, 30s,
                                     droppedAt))
                return "fail the new log-in selected no account";
            if (const std::string sent = CancelsAfter(droppedAt); !sent.empty())
                return "fail cancels tried during the outage went out after it:\n" + sent;
            if (!ServerKeepsAlert()) return "fail the server no longer keeps the alert after the new log-in";
            // Nothing fired: the slice is the server's one order, still working.
            return SliceIn('W', 0ms);
        }
        if (sync == "cancelled") {
            if (!sim->WaitForRequest(
                    ServerConnection::Main,
                    [](const SimRequest& r) { return r.frame == "\x01W,d,s," + std::string(kAccount) + ",AAPL exit\x03"; },
                    10s, droppedAt))
                return "fail the server got no delete of the alert after the log-in";
            if (const std::string answer = SliceIn('L', 10s); answer != "go") return answer;
            const auto end = std::chrono::steady_clock::now() + 10s;
            while (ServerKeepsAlert() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(50ms);
            return ServerKeepsAlert() ? "fail the server still keeps the alert after its delete" : "go";
        }
        return "fail unexpected sync " + sync;
    }, o);
    EXPECT_TRUE(run.Passed()) << Report(run);
    PrintShown(run);
    // Over the whole session: one delete and one cancel, both after the log-in.
    const std::string sent = CancelsAfter(droppedAt);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), '\n'), 2) << sent;
    EXPECT_EQ(sim->Orders().size(), 1u) << ServerOrders();
}

}  // namespace
}  // namespace gui_e2e
