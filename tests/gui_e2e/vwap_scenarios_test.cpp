// The VWAP calculator driven as a person drives it, under a private X display against the
// simulated servers (the child's script in VWAPScenarios.inc); the wire is checked here through
// the simulator. Screenshots of every step: <build>/artifacts/gui/vwap.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>

#include "tests/gui_e2e/Harness.h"

namespace gui_e2e {
namespace {

using namespace std::chrono_literals;

class VwapGuiE2e : public GuiE2eTest {};

// MSFT entered, the start moved back by the keys, "計算": the chart server gets one range
// request from that date and the window shows the VWAP it answers; 09:30:00 typed into the start
// time and IBM typed without Enter, "計算" asks for IBM from that time; an empty entry asks
// nothing. The step "vwap_result" is the screenshot.
TEST_F(VwapGuiE2e, VwapFromTheMenuShowsTheChartServersValue) {
    StartSim(BaseConfig());
    WriteIni();
    ChildOptions o;
    o.shots = "vwap";
    const ChildRun run = RunChild("vwap", [&](const std::string& sync) -> std::string {
        if (sync.rfind("requested", 0) == 0) {
            const std::string start = SyncValue(sync, "start");
            const std::string head = "\x01H1USMSFT," + start + ",";
            SimRequest got;
            if (!sim->WaitForRequest(ServerConnection::Chart, [&](const SimRequest& r) { return r.frame.rfind(head, 0) == 0; },
                                     10s, 0, &got))
                return "fail the chart server got no request starting " + head.substr(1);
            // ",HHMMSS,YYYYMMDD,HHMMSS" and ETX after the start date.
            if (got.frame.size() != head.size() + 6 + 1 + 8 + 1 + 6 + 1 || got.frame.back() != '\x03')
                return "fail the request is not one whole range frame: " + got.frame.substr(1);
            return "go";
        }
        if (sync.rfind("result", 0) == 0) {
            const double value = std::atof(SyncValue(sync, "value").c_str());
            const SimInside inside = sim->Quote("USMSFT");
            if (!(value > 0)) return "fail the result is not a price";
            if (inside.bid > 0 && std::fabs(value / inside.bid - 1) > 0.15)
                return "fail the result " + std::to_string(value) + " is far from MSFT's " + std::to_string(inside.bid);
            return "go";
        }
        if (sync.rfind("retyped", 0) == 0) {
            const std::string head = "\x01H1USIBM," + SyncValue(sync, "start") + ",093000,";
            if (!sim->WaitForRequest(ServerConnection::Chart, [&](const SimRequest& r) { return r.frame.rfind(head, 0) == 0; }, 10s))
                return "fail the chart server got no request starting " + head.substr(1);
            return "go";
        }
        if (sync.rfind("refused", 0) == 0)
            return sim->RequestCount(ServerConnection::Chart, 'H') == 2 ? "go" : "fail the empty entry asked the server";
        return "fail unexpected sync " + sync;
    }, o);
    EXPECT_TRUE(run.Passed()) << Report(run);
    EXPECT_EQ(sim->RequestCount(ServerConnection::Chart, 'H'), 2u);
}

}  // namespace
}  // namespace gui_e2e
