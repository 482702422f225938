// The index info bar driven as a person drives it, under a private X display against the
// simulated servers (the child's script in InfoBarScenarios.inc); the wire is checked here
// through the simulator. Screenshots of every step: <build>/artifacts/gui/info_bar.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/gui_e2e/Harness.h"

namespace gui_e2e {
namespace {

using namespace std::chrono_literals;

using InfoBarGuiE2e = GuiE2eTest;

// On an account holding MSFT and IBM the bar asks for the three indices and the held symbols;
// the indices move on screen and the figures fill; "水平" and back. The step "info_bar_live"
// is the screenshot.
TEST_F(InfoBarGuiE2e, InfoBarFromTheMenuShowsMovingIndicesAndTheAccountsFigures) {
    SimConfig c = BaseConfig();
    c.ratePerSecond = 10;
    c.orders.accounts["SIM00001"].positions = {{"USMSFT", "", 101.25, 100, 'C', 'T', "", 'S', false},
                                               {"USIBM", "", 54.10, 200, 'M', 'T', "", 'S', false}};
    StartSim(c);
    WriteIni();
    ChildOptions o;
    o.shots = "info_bar";
    const ChildRun run = RunChild("info_bar", [&](const std::string& sync) -> std::string {
        if (sync.rfind("subscribed", 0) != 0) return "fail unexpected sync " + sync;
        return SubscribedAll(sync);
    }, o);
    EXPECT_TRUE(run.Passed()) << Report(run);
    EXPECT_TRUE(std::filesystem::exists(dir + "/data/InfoBar1.inf")) << "the window's document";
}

}  // namespace
}  // namespace gui_e2e
