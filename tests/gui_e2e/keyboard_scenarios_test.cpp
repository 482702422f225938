// The keyboard under a private X display with a window manager, against the simulated servers
// (the child's script in KeyboardScenarios.inc): the stock box and the option box filled by the
// keyboard alone buy what was typed. Screenshots of every step: <build>/artifacts/gui/keyboard_buys.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>

#include "tests/gui_e2e/HotkeyScenarioTest.h"

namespace gui_e2e {
namespace {

using namespace std::chrono_literals;

class KeyboardGuiE2e : public HotkeyScenarioTest {
protected:
    // "go" once the server holds a buy of `symbol` with the quantity and price of the SYNC line.
    std::string BuyHeld(const std::string& sync) {
        const std::string symbol = SyncValue(sync, "symbol");
        const long quantity = std::atol(SyncValue(sync, "quantity").c_str());
        const double price = std::atof(SyncValue(sync, "price").c_str());
        std::string seen;
        const bool found = sim->WaitForRequest(ServerConnection::Main, [&](const SimRequest&) {
            seen.clear();
            for (const SimOrderState& o : sim->Orders()) {
                if (o.request.symbol != symbol) continue;
                seen += " [" + std::string(1, o.request.side) + " " + std::to_string(o.request.price) + " x" +
                        std::to_string(o.request.quantity) + "]";
                if (o.request.side == 'B' && o.request.quantity == quantity && std::fabs(o.request.price - price) < 1e-6)
                    return true;
            }
            return false;
        }, 10s);
        return found ? "go" : "fail the server holds no buy of " + symbol + " " + std::to_string(quantity) + " @ " +
                                  SyncValue(sync, "price") + "; it holds:" + seen;
    }
};

TEST_F(KeyboardGuiE2e, TheStockAndOptionBoxesFilledByKeyboardAloneBuyWhatWasTyped) {
    StartWindowManager();
    SimConfig c = BaseConfig();
    AddOptionRoutes(c);
    StartSim(c);
    WriteIni();
    ChildOptions o;
    o.shots = "keyboard_buys";
    const ChildRun run = RunChild("keyboard_buys", [this](const std::string& sync) -> std::string {
        if (sync.rfind("option_rows_subscribed", 0) == 0) return "go";
        if (sync.rfind("stock_order", 0) == 0 || sync.rfind("option_order", 0) == 0) return BuyHeld(sync);
        return "fail unexpected sync " + sync;
    }, o);
    EXPECT_TRUE(run.Passed()) << Report(run);
}

}  // namespace
}  // namespace gui_e2e
