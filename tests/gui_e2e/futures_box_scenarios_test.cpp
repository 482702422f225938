// The futures order box driven as a person drives it, under a private X display against the
// simulator with the futures routes (the child's script in FuturesBoxScenarios.inc); the orders
// the server holds are checked here. Screenshots of every step:
// <build>/artifacts/gui/futures_box_typed_ESZ6 and <build>/artifacts/gui/futures_box_typed_ZBZ6.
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

class FuturesBoxGuiE2e : public GuiE2eTest {
protected:
    void SetUp() override {
        GuiE2eTest::SetUp();
        SimConfig c = BaseConfig();
        AddFuturesRoutes(c);
        // The buys rest until cancelled: the simulator's walk would fill a limit a few ticks
        // under the bid within seconds on a slow run.
        c.orders.rules.push_back({"", 0, "", {SimOrderAction::Hold}});
        StartSim(std::move(c));
        WriteIni();
    }

    // The server's futures buy of `symbol` at `price` in `state` ('W' working, 'L' cancelled)
    // on a futures route, waited for (10 s at most): "go", or "fail ..." with what it holds.
    std::string ServerOrder(const std::string& sync, char state) {
        const std::string symbol = SyncValue(sync, "symbol");
        const double price = std::atof(SyncValue(sync, "price").c_str());
        std::string seen;
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < end) {
            seen.clear();
            for (const SimOrderState& o : sim->Orders()) {
                if (o.request.symbol != symbol) continue;
                seen += " [" + std::string(1, o.state) + " " + std::string(1, o.request.side) + " " + o.request.route + " " +
                        std::to_string(o.request.price) + " x" + std::to_string(o.request.quantity) + " kind " +
                        std::string(1, o.request.kind) + "]";
                if (o.state == state && std::fabs(o.request.price - price) < 1e-6 && o.request.side == 'B' &&
                    o.request.kind == 'F' && o.request.quantity == 2 &&
                    (o.request.route == "CME" || o.request.route == "CBOT"))
                    return "go";
            }
            std::this_thread::sleep_for(50ms);
        }
        return "fail the server holds no futures buy of 2 " + symbol + " at " + SyncValue(sync, "price") +
               " in state " + std::string(1, state) + " (it holds:" + seen + ")";
    }

    ChildRun Run(const std::string& arg, const std::string& shots) {
        ChildOptions o;
        o.shots = shots;
        o.arg = arg;
        o.timeoutSec = 240;
        return RunChild("futures_box_typed", [this](const std::string& sync) -> std::string {
            if (sync.rfind("fbox_order_open", 0) == 0) return ServerOrder(sync, 'W');
            if (sync.rfind("fbox_order_cancelled", 0) == 0) return ServerOrder(sync, 'L');
            return "fail unexpected sync " + sync;
        }, o);
    }
};

// ES, decimal: the box from the menu, the contract typed; a buy limit under the bid confirmed
// by a click rests ("fbox_first_resting" is the screenshot) and Cancel, confirmed by a click,
// takes it back; a double click on the bid pane's top row copies its price; a second buy and
// its cancel are confirmed by Enter.
TEST_F(FuturesBoxGuiE2e, TypedDecimalContractBuysRestAndAreCancelled) {
    const ChildRun run = Run("ESZ6", "futures_box_typed_ESZ6");
    EXPECT_TRUE(run.Passed()) << Report(run);
}

// The same on ZB, in 32nds: the prices typed as the box shows them ("105 16").
TEST_F(FuturesBoxGuiE2e, Typed32ndsContractBuysRestAndAreCancelled) {
    const ChildRun run = Run("ZBZ6", "futures_box_typed_ZBZ6");
    EXPECT_TRUE(run.Passed()) << Report(run);
}

}  // namespace
}  // namespace gui_e2e
