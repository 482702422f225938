// The trade manager's open orders pane used as a person does, under a private X display against
// the simulated servers (the child's script in OpenOrdersScenarios.inc): a limit buy from a stock
// box shows working in the pane and is cancelled from it; the server's side is checked here.
// Screenshots of every step: <build>/artifacts/gui/open_orders; "trade_manager_panes" is the
// window with the order working.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>

#include "tests/gui_e2e/Harness.h"

namespace gui_e2e {
namespace {

using namespace std::chrono_literals;

class OpenOrdersGuiE2e : public GuiE2eTest {};

TEST_F(OpenOrdersGuiE2e, ABuyFromTheStockBoxIsCancelledFromTheOpenOrdersPane) {
    SimConfig c = BaseConfig();
    c.ratePerSecond = 10;
    SimAccountBook& book = c.orders.accounts["SIM00001"];
    book.positions = {{"USMSFT", "", 25.00, 300, 'C', 'T', "", 'S', false},
                      {"USTSLA", "", 200.00, 50, 'S', 'T', "", 'S', false}};
    StartSim(c);
    WriteIni();
    ChildOptions o;
    o.shots = "open_orders";
    const ChildRun run = RunChild("open_orders_cancel", [this](const std::string& sync) -> std::string {
        if (sync.rfind("order_open", 0) == 0) {
            const double typed = std::atof(SyncValue(sync, "price").c_str());
            for (const SimOrderState& s : sim->Orders()) {
                if (s.request.symbol != "USMSFT") continue;
                if (s.state != 'W') return "fail the server's order is in state " + std::string(1, s.state);
                if (std::fabs(s.request.price - typed) > 0.0001 || s.request.side != 'B')
                    return "fail the server got side " + std::string(1, s.request.side) + " at " +
                           std::to_string(s.request.price) + ", typed " + std::to_string(typed);
                return "go";
            }
            return "fail the server holds no order of USMSFT";
        }
        if (sync == "order_cancelled") {
            const auto end = std::chrono::steady_clock::now() + 10s;
            while (std::chrono::steady_clock::now() < end) {
                for (const SimOrderState& s : sim->Orders())
                    if (s.request.symbol == "USMSFT" && s.state == 'L') return "go";
                std::this_thread::sleep_for(50ms);
            }
            return "fail the server's order was not cancelled";
        }
        return "fail unexpected sync " + sync;
    }, o);
    EXPECT_TRUE(run.Passed()) << Report(run);
    // The cancel reached the main server as the client's cancel frame of that order.
    EXPECT_TRUE(sim->WaitForRequest(
        ServerConnection::Main, [](const SimRequest& r) { return r.frame.rfind("\x01" "C,7", 0) == 0; }, 1s));
}

}  // namespace
}  // namespace gui_e2e
