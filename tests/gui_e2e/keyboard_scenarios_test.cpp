// The keyboard under a private X display with a window manager, against the simulated servers
// (the child's script in KeyboardScenarios.inc): the stock box and the option box filled by the
// keyboard alone buy what was typed; every window kind takes the keyboard at open (KeyboardTableScenarios.inc).
// Screenshots of every step: <build>/artifacts/gui/keyboard_buys and keyboard_table_*.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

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
        // The order request first, the orders read after: the simulator's own thread answers
        // Orders(), and it waits for the lock the request's wait holds.
        const bool came = sim->WaitForRequest(ServerConnection::Main, [&](const SimRequest& r) {
            return std::string("SBO").find(r.Type()) != std::string::npos && r.frame.find(symbol) != std::string::npos;
        }, 10s);
        std::string seen;
        bool found = false;
        for (const SimOrderState& o : came ? sim->Orders() : std::vector<SimOrderState>{}) {
            if (o.request.symbol != symbol) continue;
            seen += " [" + std::string(1, o.request.side) + " " + std::to_string(o.request.price) + " x" +
                    std::to_string(o.request.quantity) + "]";
            if (o.request.side == 'B' && o.request.quantity == quantity && std::fabs(o.request.price - price) < 1e-6) found = true;
        }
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

// Every window kind the program registers, opened in turn (a third of the kinds per program
// start, by their index in the registry's order): typed keys, Tab and Shift+Tab, Enter and Esc.
class KeyboardTableGuiE2e : public KeyboardGuiE2e, public ::testing::WithParamInterface<const char*> {};

TEST_P(KeyboardTableGuiE2e, EveryWindowKindTakesTypedKeysTabsAndKeepsItsPanesOnEnterAndEsc) {
    SimConfig c = BaseConfig();
    AddFuturesRoutes(c);
    AddOptionRoutes(c);
    StartSim(c);
    WriteIni();
    ChildOptions o;
    o.shots = std::string("keyboard_table_") + GetParam();
    o.arg = GetParam();
    // KV_E2E_KEYS_REPORT=1: what each kind does is printed, nothing fails.
    if (std::getenv("KV_E2E_KEYS_REPORT") != nullptr) o.arg += " report";
    o.timeoutSec = 300;
    const ChildRun run = RunChild("keyboard_table", [this](const std::string& sync) -> std::string {
        if (sync.rfind("nothing_sent", 0) != 0) return "fail unexpected sync " + sync;
        const std::string sent = OrderRequests();
        return sent.empty() ? "go" : "fail " + SyncValue(sync, "kind") + " sent without a confirmation:\n" + sent;
    }, o);
    // The rows left out of a column, and what each kind did when reporting.
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("KEYROW ", 0) == 0) std::printf("%s\n", line.c_str());
    EXPECT_TRUE(run.Passed()) << Report(run);
}

INSTANTIATE_TEST_SUITE_P(Kinds, KeyboardTableGuiE2e, ::testing::Values("0-12", "13-25", "26-38"),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                             std::string n = p.param;
                             std::replace(n.begin(), n.end(), '-', '_');
                             return "kinds_" + n;
                         });

}  // namespace
}  // namespace gui_e2e
