// Windows restored from a layout at start, set beside fresh windows on the same symbols (the
// child's scripts in RestoreScenarios.inc). Screenshots of every step:
// <build>/artifacts/gui/restore_save and restore_check.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "sim/SimAlerts.h"
#include "sim/SimBaskets.h"
#include "tests/gui_e2e/Harness.h"

namespace gui_e2e {
namespace {

// A layout holding one window of every kind a layout holds on live symbols (the kinds the
// scenario leaves out are named, with why; any other kind fails it) is saved, the program quits
// and starts again: every restored window shows what a fresh one on its symbol shows, though the
// prints history floods them as they open; opened again through "レイアウトを開く..." after
// another layout, they show it once more.
TEST_F(GuiE2eTest, RestoredDataWindowsShowWhatFreshOnesShow) {
    SimConfig c = BaseConfig();
    AddFuturesRoutes(c);
    // Positions for the position monitor and the info bar to show.
    c.orders.accounts["SIM00001"].positions = {{"USMSFT", "", 25.00, 300, 'C', 'T', "", 'S', false},
                                               {"USIBM", "", 120.00, 50, 'M', 'T', "", 'S', false}};
    // The demo baskets and a bullet grant for the account's tool windows; top lists cycling.
    AddDemoBaskets(c.orders.accounts["SIM00001"], c.seed);
    c.orders.accounts["SIM00001"].bulletGrants = {{"USMSFT", 500}};
    AddDemoGeneralAlerts(c.orders.accounts["SIM00001"]);
    c.topListPeriod = std::chrono::seconds(2);
    c.ratePerSecond = 4;
    c.printsHistoryRows = 0;   // the day's prints, thousands, as kvsim answers
    StartSim(c);
    WriteIni();
    // Room for a fresh position monitor and fresh rate windows beside the restored ones.
    std::ofstream(dir + "/GeneralFile.ini") << "[FTP]\nEnable=0\n[PageNum]\nPosition=2\nExchangeRate=2\nExRateConverter=2\n";
    const auto noSync = [](const std::string& sync) { return "fail unexpected sync " + sync; };
    ChildOptions o;
    o.timeoutSec = 420;
    o.shots = "restore_save";
    const ChildRun saved = RunChild("restore_save", noSync, o);
    ASSERT_TRUE(saved.Passed()) << Report(saved);
    ASSERT_TRUE(std::filesystem::exists(dir + "/data/Restore/layout.ini")) << "the layout's own file";
    o.shots = "restore_check";
    const ChildRun restored = RunChild("restore_check", noSync, o);
    EXPECT_TRUE(restored.Passed()) << Report(restored);
}

// Two ADAP books beside a stock box take the box's symbol, changed between drops, dragged onto
// each in turn while the data flows: each time the book shows the dropped symbol's levels,
// colours and prices on the screen (no book is left blank).
TEST_F(GuiE2eTest, AdapBooksShowEverySymbolDroppedOnThem) {
    SimConfig c = BaseConfig();
    c.ratePerSecond = 20;
    StartSim(c);
    WriteIni();
    ChildOptions o;
    o.timeoutSec = 240;
    const ChildRun run = RunChild("adap_drops", [](const std::string& sync) { return "fail unexpected sync " + sync; }, o);
    EXPECT_TRUE(run.Passed()) << Report(run);
}

}  // namespace
}  // namespace gui_e2e
