// The trade manager's automatic orders pane used as a person does, under a private X display
// against the simulated servers (the child's script in AutoOrdersScenarios.inc): the account's
// price alert with an attached order shows as an ALERT row and is cancelled from the pane; the
// wire is checked here. Screenshots of every step: <build>/artifacts/gui/auto_orders;
// "auto_orders_alert" is the window with the alert's row.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "sim/OrderServer.h"
#include "tests/gui_e2e/Harness.h"

namespace gui_e2e {
namespace {

using namespace std::chrono_literals;

class AutoOrdersGuiE2e : public GuiE2eTest {};

TEST_F(AutoOrdersGuiE2e, AnAlertWithAnOrderIsListedAndCancelledFromTheAutomaticOrdersPane) {
    SimConfig c = BaseConfig();
    c.ratePerSecond = 10;
    SimAccountBook& book = c.orders.accounts["SIM00001"];
    book.positions = {{"USMSFT", "", 25.00, 300, 'C', 'T', "", 'S', false}};
    AddAlertWithOrder(book);
    StartSim(c);
    WriteIni();
    ChildOptions o;
    o.shots = "auto_orders";
    const ChildRun run = RunChild("auto_orders_cancel", [this](const std::string& sync) -> std::string {
        if (sync == "alert_cancelled") {
            // The alert's quotes, which nothing else on screen uses, are given up.
            const bool left = sim->WaitForRequest(
                ServerConnection::Main,
                [](const SimRequest& r) { return r.frame.find("\x01" "D,1,1,USAAPL\x03") != std::string::npos; }, 10s);
            return left ? "go" : "fail no unsubscribe of USAAPL reached the server";
        }
        return "fail unexpected sync " + sync;
    }, o);
    EXPECT_TRUE(run.Passed()) << Report(run);
    // The alert was watched: its quotes were asked for at log-in.
    EXPECT_TRUE(sim->WaitForRequest(
        ServerConnection::Main,
        [](const SimRequest& r) { return r.frame.find("\x01" "A,1,1,USAAPL\x03") != std::string::npos; }, 1s));
}

}  // namespace
}  // namespace gui_e2e
