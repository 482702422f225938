// What the server lists at log-in, across a reconnect, used as a person does under a private X
// display against the simulator (the child's script in LoginListsScenarios.inc): a price alert
// with an order cancelled from the trade manager is deleted at the server and stays gone after
// the main connection drops and the client logs in again; an order of the log-in lists changed
// by its quantity alone goes out with its own price. What the main server received is checked
// at each step. Screenshots of every step: <build>/artifacts/gui/login_lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "sim/OrderProtocol.h"
#include "sim/OrderServer.h"
#include "sim/SimAlerts.h"
#include "tests/gui_e2e/Harness.h"

namespace gui_e2e {
namespace {

using namespace std::chrono_literals;

constexpr const char* kAccount = "SIM00001";

class LoginListsGuiE2e : public GuiE2eTest {
protected:
    uint64_t LastSeq() const {
        uint64_t last = 0;
        for (const SimRequest& r : sim->Requests()) last = std::max(last, r.seq);
        return last;
    }
    bool ServerKeeps(const std::string& name) const {
        for (const SimAlertRow& r : sim->AlertRows(kAccount))
            if (r.kind == 's' && r.fields.size() > 1 && r.fields[1] == name) return true;
        return false;
    }
};

TEST_F(LoginListsGuiE2e, ACancelledAlertStaysGoneAfterAReconnectAndAListedOrderChangesByQuantity) {
    SimConfig c = BaseConfig();
    c.ratePerSecond = 10;
    SimAccountBook& book = c.orders.accounts[kAccount];
    book.positions = {{"USMSFT", "", 25.00, 300, 'C', 'T', "", 'S', false}};
    AddAlertWithOrder(book);
    // The day's working order of the log-in lists, far below the market: it stays open.
    SimListedOrder working;
    working.symbol = "USAAPL";
    working.price = 5.00;
    working.quantity = 100;
    working.open = 100;
    working.orderId = "600001";
    working.time = "09:30:00";
    book.orders = {working};
    StartSim(c);
    WriteIni();
    ChildOptions o;
    o.shots = "login_lists";
    uint64_t droppedAt = 0;
    const ChildRun run = RunChild("login_lists", [&](const std::string& sync) -> std::string {
        if (sync == "alert_cancelled") {
            if (!GotMain("W,d,s," + std::string(kAccount) + ",AAPL exit"))
                return "fail the server got no delete of the cancelled alert";
            if (ServerKeeps("AAPL exit")) return "fail the server still keeps the cancelled alert";
            return "go";
        }
        if (sync == "drop") {
            droppedAt = LastSeq();
            sim->DropConnections(ServerConnection::Main);
            return "go";
        }
        if (sync == "relogged") {
            if (!sim->WaitForRequest(ServerConnection::Main, [](const SimRequest& r) { return r.Type() == 'l'; }, 60s,
                                     droppedAt))
                return "fail no new log-in reached the server after the drop";
            if (!sim->WaitForRequest(ServerConnection::Main, [](const SimRequest& r) { return r.Type() == 's'; }, 30s,
                                     droppedAt))
                return "fail the new log-in selected no account";
            // Behind the session's log-in lists on the same connection: an alert with an order on
            // MSFT, whose row tells the child that the lists before it were read.
            const auto marker = ComposeAlertMessage(
                's', {kAccount, "MSFT marker", "USMSFT", "F", "T", "T", "0", "0", "9999.0000", "9999.0000", "D", "10",
                      "ARCA", "LMT", "D", "B", "F", "T", "ANY"});
            if (!marker || sim->SendToAccount(kAccount, *marker) != 1) return "fail the marker alert could not be sent";
            return "go";
        }
        if (sync == "replaced") {
            SimRequest replace;
            if (!sim->WaitForRequest(
                    ServerConnection::Main, [](const SimRequest& r) { return r.frame.rfind("\x01L,S,USAAPL,", 0) == 0; }, 10s,
                    droppedAt, &replace))
                return "fail the server got no cancel-replace of the listed order";
            // The original price, the new quantity, the order's own ID.
            const std::string want = ",SIM00001,5.0000,200,B,";
            if (replace.frame.find(want) == std::string::npos || replace.frame.find(",600001,") == std::string::npos)
                return "fail the cancel-replace reads " + replace.frame.substr(1, replace.frame.size() - 2);
            for (const SimOrderState& s : sim->Orders())
                if (s.tradeId == "600001")
                    return s.request.quantity == 200 && s.request.price == 5.0 && s.state == 'W'
                               ? "go"
                               : "fail the server's order is " + std::to_string(s.request.quantity) + " at " +
                                     std::to_string(s.request.price) + " in state " + std::string(1, s.state);
            return "fail the server holds no order 600001";
        }
        return "fail unexpected sync " + sync;
    }, o);
    EXPECT_TRUE(run.Passed()) << Report(run);
    // Nothing set the alert again after its delete.
    EXPECT_FALSE(ServerKeeps("AAPL exit"));
    for (const SimRequest& r : sim->Requests())
        EXPECT_NE(r.frame.rfind("\x01W,s," + std::string(kAccount) + ",AAPL exit,", 0), 0u) << r.frame;
}

}  // namespace
}  // namespace gui_e2e
