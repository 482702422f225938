// The trade manager's position tabs valued by live Level I quotes under a private X display
// against the simulated servers (the child's script in TradeManagerIntakeScenarios.inc): futures
// in 32nds and decimals, and a stock of another market in its currency. Screenshots of every
// step: <build>/artifacts/gui/trade_manager_intake.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/gui_e2e/Harness.h"

namespace gui_e2e {
namespace {

using namespace std::chrono_literals;

class TradeManagerIntakeGuiE2e : public GuiE2eTest {};

TEST_F(TradeManagerIntakeGuiE2e, FuturesAndForeignStockPositionsAreValuedFromTheirLevelOne) {
    SimConfig c = BaseConfig();
    c.ratePerSecond = 10;
    SimAccountBook& book = c.orders.accounts["SIM00001"];
    book.positions = {{"USMSFT", "", 25.00, 300, 'C', 'T', "", 'S', false}};
    AddMultiAssetPositions(book);
    StartSim(c);
    WriteIni();
    ChildOptions o;
    o.shots = "trade_manager_intake";
    const ChildRun run = RunChild("trade_manager_intake", [](const std::string& sync) -> std::string {
        return "fail unexpected sync " + sync;
    }, o);
    EXPECT_TRUE(run.Passed()) << Report(run);
    // The futures went to the option server's futures Level I.
    for (const char* key : {"USZBZ6", "USESZ6"})
        EXPECT_TRUE(sim->WaitForRequest(
            ServerConnection::Option,
            [&](const SimRequest& r) { return r.frame.find("\x01" "A,5,1," + std::string(key) + "\x03") != std::string::npos; },
            1s))
            << key;
}

}  // namespace
}  // namespace gui_e2e
