// The tape windows driven as a person drives them, under a private X display against the
// simulated servers (the child's scripts in TapeScenarios.inc); the wire is checked here
// through the simulator. Screenshots of every step: <build>/artifacts/gui/<scenario>.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/gui_e2e/Harness.h"

namespace gui_e2e {
namespace {

using namespace std::chrono_literals;

class TapeGuiE2e : public GuiE2eTest {
protected:
    bool Got(const std::string& body, uint64_t after = 0, SimRequest* found = nullptr) {
        return GotMain(body, after, found);
    }
};

// "シンボル編集" answered by clicks subscribes the three symbols typed into it (each once, at
// Level I only, as level 2 is off); answered by Esc it sends nothing. The step "ticker_live" is
// the picture of scripts/screenshot_windows.sh.
TEST_F(TapeGuiE2e, TickerFromTheMenuTakesItsSymbolsFromTheListDialog) {
    SimConfig c = BaseConfig();
    c.ratePerSecond = 10;
    StartSim(c);
    WriteIni();
    ChildOptions o;
    o.shots = "ticker";
    const ChildRun run = RunChild("ticker", [&](const std::string& sync) -> std::string {
        if (sync.rfind("subscribed", 0) == 0) return SubscribedAll(sync);
        if (sync.rfind("cancelled", 0) == 0) {
            for (const SimRequest& r : sim->Requests())
                if (r.frame.find(",USORCL") != std::string::npos) return "fail the cancelled dialog sent " + r.frame;
            return "go";
        }
        return "fail unexpected sync " + sync;
    }, o);
    EXPECT_TRUE(run.Passed()) << Report(run);
    for (const char* key : {"USMSFT", "USIBM", "USAAPL"}) {
        int level1 = 0, level2 = 0;
        for (const SimRequest& r : sim->Requests()) {
            level1 += r.frame == std::string("\x01" "A,1,1,") + key + "\x03";
            level2 += r.frame == std::string("\x01" "A,2,1,") + key + "\x03";
        }
        EXPECT_EQ(level1, 1) << key;
        EXPECT_EQ(level2, 0) << key;
    }
    EXPECT_TRUE(std::filesystem::exists(dir + "/data/Ticker1.tic")) << "the window's document";
}

// A typed MSFT asks for the prints history before the quotes; the history shows, then live
// prints. The step "time_and_sales_live" is the picture of scripts/screenshot_windows.sh.
TEST_F(TapeGuiE2e, TimeAndSalesFromTheMenuShowsHistoryThenLivePrints) {
    SimConfig c = BaseConfig();
    c.ratePerSecond = 10;
    StartSim(c);
    WriteIni();
    ChildOptions o;
    o.shots = "time_and_sales";
    const ChildRun run = RunChild("time_and_sales", [&](const std::string& sync) -> std::string {
        if (sync.rfind("requested", 0) != 0) return "fail unexpected sync " + sync;
        SimRequest history, level1;
        if (!Got("T0USMSFT", 0, &history)) return "fail the server got no T0USMSFT";
        if (!Got("A,1,1,USMSFT", 0, &level1)) return "fail the server got no A,1,1,USMSFT";
        if (history.seq > level1.seq) return "fail the quotes were asked for before the history";
        return "go";
    }, o);
    EXPECT_TRUE(run.Passed()) << Report(run);
    EXPECT_TRUE(std::filesystem::exists(dir + "/data/TimeOfSale1.tim")) << "the window's document";
}

// On an account holding MSFT, IBM and TSLA the monitor subscribes the three and shows their
// prints at once. The step "position_monitor_live" is the picture of scripts/screenshot_windows.sh.
TEST_F(TapeGuiE2e, PositionMonitorFromTheMenuShowsTheAccountsSymbolsLive) {
    SimConfig c = BaseConfig();
    c.ratePerSecond = 10;
    c.orders.accounts["SIM00001"].positions = {{"USMSFT", "", 101.25, 100, 'C', 'T', "", 'S', false},
                                               {"USIBM", "", 54.10, 200, 'M', 'T', "", 'S', false},
                                               {"USTSLA", "", 88.40, 50, 'S', 'F', "", 'S', false}};
    StartSim(c);
    WriteIni();
    ChildOptions o;
    o.shots = "position_monitor";
    const ChildRun run = RunChild("position_monitor", [&](const std::string& sync) -> std::string {
        if (sync.rfind("subscribed", 0) == 0) return SubscribedAll(sync);
        return "fail unexpected sync " + sync;
    }, o);
    EXPECT_TRUE(run.Passed()) << Report(run);
    EXPECT_TRUE(std::filesystem::exists(dir + "/data/Position1.pos")) << "the window's document";
}

}  // namespace
}  // namespace gui_e2e
