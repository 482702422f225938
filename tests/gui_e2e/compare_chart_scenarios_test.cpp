// The compare chart driven as a person meets it, under a private X display against the
// simulated servers (the child's script in CompareChartScenarios.inc): two symbols whose
// histories differ (one starts two days ago, one has a daily halt) shown aligned in mode 2 and
// mode 1, a trade moving the last point, a typed and a linked symbol joining. Screenshots of
// every step: <build>/artifacts/gui/compare_chart.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/gui_e2e/Harness.h"

namespace gui_e2e {
namespace {

class CompareChartGuiE2e : public GuiE2eTest {};

TEST_F(CompareChartGuiE2e, TwoSymbolsAlignedThenTypedAndLinked) {
    StartSim(BaseConfig());
    WriteIni();
    ChildOptions o;
    o.shots = "compare_chart";
    o.timeoutSec = 280;
    const ChildRun run = RunChild("compare_chart", [&](const std::string& sync) -> std::string {
        if (sync.rfind("aligned", 0) == 0) {
            // Both histories were asked of the chart server.
            bool late = false, halted = false;
            for (const SimRequest& r : sim->Requests()) {
                if (r.server != ServerConnection::Chart) continue;
                late = late || r.frame.find("USCMPNEW") != std::string::npos;
                halted = halted || r.frame.find("USCMPHLT") != std::string::npos;
            }
            if (!late || !halted) return "fail the chart server was not asked for both histories";
            if (SyncValue(sync, "first").size() != 8) return "fail no first bar date";
            return "go";
        }
        return "fail unexpected sync " + sync;
    }, o);
    EXPECT_TRUE(run.Passed()) << Report(run);
}

}  // namespace
}  // namespace gui_e2e
