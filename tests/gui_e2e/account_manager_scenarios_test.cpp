// The account manager driven as a person drives it, under a private X display against the
// simulated servers (the child's script in AccountManagerScenarios.inc); the wire is checked
// here through the simulator. Screenshots of every step: <build>/artifacts/gui/account_manager.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "tests/gui_e2e/Harness.h"

namespace gui_e2e {
namespace {

using namespace std::chrono_literals;

using AccountManagerGuiE2e = GuiE2eTest;

// On an account holding MSFT and IBM, with its balances and trade totals sent at log-in, the
// window asks for the held symbols' quotes, shows the buying power and, after a click on its
// tab, the trade statistics. The step "account_manager_live" is the screenshot.
TEST_F(AccountManagerGuiE2e, AccountManagerFromTheMenuShowsTheAccountsFigures) {
    SimConfig c = BaseConfig();
    c.ratePerSecond = 10;
    SimAccountBook& book = c.orders.accounts["SIM00001"];
    book.positions = {{"USMSFT", "", 101.25, 100, 'C', 'T', "", 'S', false},
                      {"USIBM", "", 54.10, 200, 'M', 'T', "", 'S', false}};
    book.accountMessages.push_back({'S', {"12", "1520.50", "96.00", "10", "1210.25"}});
    book.accountMessages.push_back({'I', {"8", "2100.00", "640.00", "4", "-579.50", "-310.00"}});
    book.accountMessages.push_back({'X', {"150000.00", "2", "151520.50", "20945.00"}});
    StartSim(c);
    WriteIni();
    ChildOptions o;
    o.shots = "account_manager";
    const ChildRun run = RunChild("account_manager", [&](const std::string& sync) -> std::string {
        if (sync.rfind("subscribed", 0) != 0) return "fail unexpected sync " + sync;
        return SubscribedAll(sync);
    }, o);
    EXPECT_TRUE(run.Passed()) << Report(run);
    EXPECT_TRUE(std::filesystem::exists(dir + "/data/AccountManager1.acc")) << "the window's document";
}

// Enter and Esc in the trade manager's trade log and in the account manager's page leave each
// window's tabbed pane whole: every tab shown, another page a click away.
TEST_F(AccountManagerGuiE2e, EnterAndEscKeepTheTabbedPanesOfBothManagers) {
    SimConfig c = BaseConfig();
    SimAccountBook& book = c.orders.accounts["SIM00001"];
    book.positions = {{"USMSFT", "", 101.25, 100, 'C', 'T', "", 'S', false}};
    for (const auto& [id, symbol, time] : {std::tuple{"900201", "USMSFT", "09:31:05"}, std::tuple{"900202", "USAAPL", "10:02:40"}}) {
        SimListedOrder o;
        o.status = 'E';
        o.symbol = symbol;
        o.side = 'B';
        o.qualifier = "ANY";
        o.price = 25.00;
        o.quantity = 100;
        o.open = 0;
        o.time = time;
        o.orderId = id;
        book.orders.push_back(o);
    }
    StartSim(c);
    WriteIni();
    ChildOptions o;
    o.shots = "tabbed_panes_enter_esc";
    const ChildRun run = RunChild("tabbed_panes_enter_esc", {}, o);
    EXPECT_TRUE(run.Passed()) << Report(run);
}

}  // namespace
}  // namespace gui_e2e
