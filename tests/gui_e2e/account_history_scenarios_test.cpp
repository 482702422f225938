// The account manager's account-history tab driven as a person drives it, under a private X
// display against the simulated servers (the child's script in AccountHistoryScenarios.inc);
// the query on the wire is checked here through the simulator. Screenshots of every step:
// <build>/artifacts/gui/account_history.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "sim/AccountHistory.h"
#include "tests/gui_e2e/Harness.h"

namespace gui_e2e {
namespace {

class AccountHistoryGuiE2e : public GuiE2eTest {};

// 5 January 2004 picked on "口座履歴" asks the main server for that day of the session's account,
// once, and the answer's figures show on the page; "照会" on "過去のトレード" asks for today. The step "account_history" is the screenshot.
TEST_F(AccountHistoryGuiE2e, APastDaysFiguresShowOnTheHistoryTab) {
    // The figures the child waits for ("21,125.00" margin risk, "42,250.00" total risk).
    const std::vector<std::string> day = AccountHistoryFigures(2004, 1, 5);
    ASSERT_EQ(day[0], "21125.00");
    ASSERT_EQ(day[3], "42250.00");
    SimConfig c = BaseConfig();
    StartSim(c);
    WriteIni();
    ChildOptions o;
    o.shots = "account_history";
    const ChildRun run = RunChild("account_history", [](const std::string& sync) -> std::string {
        return "fail unexpected sync " + sync;
    }, o);
    EXPECT_TRUE(run.Passed()) << Report(run);

    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char today[32];
    std::snprintf(today, sizeof today, "%02d-%02d-%04d", tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900);
    std::vector<std::string> queries;
    for (const SimRequest& r : sim->Requests())
        if (r.frame.size() > 1 && (r.frame[1] == 'V' || r.frame[1] == 'U')) queries.push_back(r.frame);
    EXPECT_EQ(queries, (std::vector<std::string>{"\x01V,SIM00001,01-05-2004\x03",
                                                 "\x01U,SIM00001," + std::string(today) + "\x03"}));
}

}  // namespace
}  // namespace gui_e2e
