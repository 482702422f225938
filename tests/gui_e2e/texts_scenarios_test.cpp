// Every window kind the program registers, looked at on screen with live figures (the child's
// script in TextsScenarios.inc). Screenshots of every step: <build>/artifacts/gui/texts_every_kind.
#include <gtest/gtest.h>

#include <string>

#include "tests/gui_e2e/Harness.h"

namespace gui_e2e {
namespace {

// Each kind opens at its default size, on the simulator's widest prices where it takes a
// symbol (a three-digit stock, a five-digit futures contract, a deep in-the-money option, a
// European share): no text of any is cut by its control, a group's frame or the window's edge.
TEST_F(GuiE2eTest, EveryWindowKindShowsItsTextsWhole) {
    SimConfig c = BaseConfig();
    AddFuturesRoutes(c);
    c.ratePerSecond = 10;
    // The account holds every market's widest prices: a five-figure future among the futures,
    // 32nds, an option and a Euro share.
    SimAccountBook& book = c.orders.accounts["SIM00001"];
    AddMultiAssetPositions(book);
    book.positions.push_back({"USNQZ6", "", 21011.50, 1, 'M', 'T', "OP", 'F', false});
    StartSim(c);
    WriteIni();
    ChildOptions o;
    o.timeoutSec = 300;
    const ChildRun run = RunChild("texts_every_kind", [](const std::string& sync) { return "fail unexpected sync " + sync; }, o);
    EXPECT_TRUE(run.Passed()) << Report(run);
}

}  // namespace
}  // namespace gui_e2e
