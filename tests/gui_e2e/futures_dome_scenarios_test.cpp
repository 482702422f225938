// The futures DOM frame driven as a person drives it, under a private X display against the
// simulator with the futures routes (the child's scripts in FuturesDomeScenarios.inc); the
// orders the server holds are checked here. Screenshots of every step:
// <build>/artifacts/gui/futures_dome_tree and <build>/artifacts/gui/futures_dome_typed.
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

class FuturesDomeGuiE2e : public GuiE2eTest {
protected:
    static SimConfig FuturesConfig() {
        SimConfig c = BaseConfig();
        AddFuturesRoutes(c);
        // The orders rest until cancelled: the simulator's walk would fill a limit a few ticks
        // under the bid within seconds on a slow run.
        c.orders.rules.push_back({"", 0, "", {SimOrderAction::Hold}});
        return c;
    }

    // The server's order of `symbol` at `price` in `state` ('W' working, 'L' cancelled), waited
    // for (10 s at most): "go", or "fail ..." with what the server holds.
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
                        std::to_string(o.request.price) + " kind " + std::string(1, o.request.kind) + "]";
                if (o.state == state && std::fabs(o.request.price - price) < 1e-6 && o.request.side == 'B' &&
                    o.request.kind == 'F' && (o.request.route == "CME" || o.request.route == "CBOT"))
                    return "go";
            }
            std::this_thread::sleep_for(50ms);
        }
        return "fail the server holds no futures buy of " + symbol + " at " + SyncValue(sync, "price") + " in state " +
               std::string(1, state) + " (it holds:" + seen + ")";
    }

    ChildRun RunTyped(const std::string& contract) {
        ChildOptions o;
        o.shots = "futures_dome_typed_" + contract;
        o.arg = contract;
        o.timeoutSec = 240;
        return RunChild("futures_dome_typed", [this](const std::string& s) { return OnSync(s); }, o);
    }

    std::string OnSync(const std::string& sync) {
        if (sync.rfind("dome_order_open", 0) == 0 || sync.rfind("dome_order_moved", 0) == 0) return ServerOrder(sync, 'W');
        if (sync.rfind("dome_order_cancelled", 0) == 0) return ServerOrder(sync, 'L');
        return "fail unexpected sync " + sync;
    }
};

// ZB picked in the drop-down tree (the picker dropped by a click, the branches expanded by
// their arrows, the month clicked), then the ladder's flow: the ladder centres on the last
// trade; a buy limit confirmed by Enter and another by a click rest on the ladder and at the
// server; the second is cancelled by a click on its cell, the first dragged two rows (a replace
// at the server) and cancelled.
TEST_F(FuturesDomeGuiE2e, ContractFromTheTreeOrdersRestAreDraggedAndCancelled) {
    StartSim(FuturesConfig());
    WriteIni();
    ChildOptions o;
    o.shots = "futures_dome_tree";
    o.timeoutSec = 240;
    const ChildRun run = RunChild("futures_dome_tree", [this](const std::string& s) { return OnSync(s); }, o);
    EXPECT_TRUE(run.Passed()) << Report(run);
}

// The same flow on a contract typed over the window ("\ESZ6", decimal, and "\ZBZ6", in
// 32nds); "dome_typed_working" (both orders resting) is the screenshot.
TEST_F(FuturesDomeGuiE2e, TypedDecimalContractOrdersRestAreDraggedAndCancelled) {
    StartSim(FuturesConfig());
    WriteIni();
    const ChildRun run = RunTyped("ESZ6");
    EXPECT_TRUE(run.Passed()) << Report(run);
}

TEST_F(FuturesDomeGuiE2e, Typed32ndsContractOrdersRestAreDraggedAndCancelled) {
    StartSim(FuturesConfig());
    WriteIni();
    const ChildRun run = RunTyped("ZBZ6");
    EXPECT_TRUE(run.Passed()) << Report(run);
}

}  // namespace
}  // namespace gui_e2e
