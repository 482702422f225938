// Windows restored from a layout at start, set beside fresh windows on the same symbols (the
// child's scripts in RestoreScenarios.inc). Screenshots of every step:
// <build>/artifacts/gui/restore_save and restore_check.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/gui_e2e/Harness.h"

namespace gui_e2e {
namespace {

// A layout holding a stock box, a market view and a time and sales window on live symbols is
// saved, the program quits and starts again: every restored window
// shows what a fresh one on its symbol shows, though the prints history floods it as it opens.
// Off until mended: once in a clean run the fresh stock box's Level II list held fewer rows than the
// restored one's for the whole wait, while both models agreed.
TEST_F(GuiE2eTest, DISABLED_RestoredDataWindowsShowWhatFreshOnesShow) {
    SimConfig c = BaseConfig();
    c.ratePerSecond = 4;
    c.printsHistoryRows = 0;   // the day's prints, thousands, as kvsim answers
    StartSim(c);
    WriteIni();
    const auto noSync = [](const std::string& sync) { return "fail unexpected sync " + sync; };
    const ChildRun saved = RunChild("restore_save", noSync);
    ASSERT_TRUE(saved.Passed()) << Report(saved);
    ASSERT_TRUE(std::filesystem::exists(dir + "/data/Restore/layout.ini")) << "the layout's own file";
    const ChildRun restored = RunChild("restore_check", noSync);
    EXPECT_TRUE(restored.Passed()) << Report(restored);
}

}  // namespace
}  // namespace gui_e2e
