// Keys typed at once into a window just brought to the front, under a private X display against
// the simulated servers (the child's scripts in FrontKeysScenarios.inc): a stock box and a time
// and sales window, each brought to the front by its title bar and by the "ウィンドウ" menu, take
// a symbol and Enter typed right after; each European box opened takes a market's symbol typed at
// once in its symbol field. Without a window manager and with openbox. Screenshots of every step:
// <build>/artifacts/gui/keys_to_the_front[_wm] and euro_box_keys_at_open[_wm].
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/gui_e2e/Harness.h"

namespace gui_e2e {
namespace {

using namespace std::chrono_literals;

class FrontKeysGuiE2e : public GuiE2eTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        GuiE2eTest::SetUp();
        if (GetParam()) StartWindowManager();
    }
    std::string Shots(const std::string& scenario) const { return scenario + (GetParam() ? "_wm" : ""); }
};

TEST_P(FrontKeysGuiE2e, ASymbolTypedAtOnceIntoAWindowBroughtToTheFrontLandsInItsField) {
    StartSim(BaseConfig());
    WriteIni();
    ChildOptions o;
    o.shots = Shots("keys_to_the_front");
    const ChildRun run = RunChild("keys_to_the_front", [this](const std::string& sync) -> std::string {
        if (sync.rfind("subscribed", 0) != 0) return "fail unexpected sync " + sync;
        // The Level I request of the symbol, with or without the window's own flag.
        const std::string key = SyncValue(sync, "symbols");
        const bool got = sim->WaitForRequest(ServerConnection::Main, [&](const SimRequest& r) {
            return r.frame.find("\x01" "A,1,0," + key + "\x03") != std::string::npos ||
                   r.frame.find("\x01" "A,1,1," + key + "\x03") != std::string::npos;
        }, 10s);
        return got ? "go" : "fail the main server got no Level I request of " + key;
    }, o);
    EXPECT_TRUE(run.Passed()) << Report(run);
}

TEST_P(FrontKeysGuiE2e, AEuropeanBoxOpensWithTheCaretInItsSymbolFieldAndTakesASymbolTypedAtOnce) {
    SimConfig c = BaseConfig();
    AddEuroRoutes(c);
    StartSim(c);
    WriteIni();
    ChildOptions o;
    o.shots = Shots("euro_box_keys_at_open");
    const ChildRun run = RunChild("euro_box_keys_at_open", [this](const std::string& sync) -> std::string {
        if (sync.rfind("euro_subscribed", 0) != 0) return "fail unexpected sync " + sync;
        const std::string key = SyncValue(sync, "symbol");
        for (const std::string request : {"A,1,1,", "A,6,1,"})
            if (!GotMain(request + key)) return "fail the server got no " + request + key;
        return "go";
    }, o);
    EXPECT_TRUE(run.Passed()) << Report(run);
}

INSTANTIATE_TEST_SUITE_P(Desktops, FrontKeysGuiE2e, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "openbox" : "no_window_manager"; });

}  // namespace
}  // namespace gui_e2e
