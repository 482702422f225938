// The top lists window driven as a person drives it, under a private X display against the
// simulated servers (the child's script in TopListScenarios.inc). Screenshots of every step:
// <build>/artifacts/gui/top_lists.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "tests/gui_e2e/Harness.h"

namespace gui_e2e {
namespace {

using namespace std::chrono_literals;

class TopListGuiE2e : public GuiE2eTest {};

// After log-in the simulator sends a top-list cycle every two seconds; both panes fill, and the
// window asks the servers for nothing. The step "top_lists_live" is the picture of two panes.
TEST_F(TopListGuiE2e, TwoPanesFromTheMenuFillFromTheTopListCycles) {
    SimConfig c = BaseConfig();
    c.topListPeriod = 2s;
    StartSim(c);
    WriteIni();
    ChildOptions o;
    o.shots = "top_lists";
    const ChildRun run = RunChild("top_lists", {}, o);
    EXPECT_TRUE(run.Passed()) << Report(run);
    EXPECT_TRUE(std::filesystem::exists(dir + "/data/TopList1.top")) << "the window's document";
}

}  // namespace
}  // namespace gui_e2e
