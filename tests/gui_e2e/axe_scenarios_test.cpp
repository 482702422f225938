// The Axe window driven as a person drives it, under a private X display against the simulated
// servers (the child's script in AxeScenarios.inc); the wire is checked here through the
// simulator. Screenshots of every step: <build>/artifacts/gui/axe.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "tests/gui_e2e/Harness.h"

namespace gui_e2e {
namespace {

using namespace std::chrono_literals;

class AxeGuiE2e : public GuiE2eTest {
protected:
    int Count(const std::string& body) {
        int n = 0;
        for (const SimRequest& r : sim->Requests()) n += r.frame == "\x01" + body + "\x03";
        return n;
    }
};

// Each typed symbol is asked for its table at once ("H1", "H2"), and again by the window's
// timer; both tables fill and refresh. The step "axe_tables" is the picture of two tables.
TEST_F(AxeGuiE2e, TwoTablesFromTheMenuFillAndRefresh) {
    SimConfig c = BaseConfig();
    StartSim(c);
    WriteIni();
    ChildOptions o;
    o.shots = "axe";
    o.timeoutSec = 200;
    const ChildRun run = RunChild("axe_tables", [&](const std::string& sync) -> std::string {
        if (sync.rfind("requested", 0) != 0) return "fail unexpected sync " + sync;
        for (const char* body : {"H1USMSFT", "H2USIBM"}) {
            const bool got = sim->WaitForRequest(
                ServerConnection::Main, [&](const SimRequest& r) { return r.frame == "\x01" + std::string(body) + "\x03"; },
                10s);
            if (!got) return std::string("fail the server got no ") + body;
        }
        return "go";
    }, o);
    EXPECT_TRUE(run.Passed()) << Report(run);
    EXPECT_GE(Count("H1USMSFT"), 2) << "the timer's request";
    EXPECT_GE(Count("H2USIBM"), 2) << "the timer's request";
    EXPECT_EQ(Count("H2USMSFT"), 0) << "table 1's symbol went to table 1 only";
    EXPECT_TRUE(std::filesystem::exists(dir + "/data/Axe1.ham")) << "the window's document";
}

}  // namespace
}  // namespace gui_e2e
