// A message box of the main server, and the trade engine's confirmation of a fired alert's
// order, each left open for 10 s while the feed runs, driven as a person drives them under a
// private X display against the simulator (the child's scripts in ServerBoxScenarios.inc): the
// stock box keeps showing new prints and quotes while the box waits for its answer, and nothing
// is lost: every frame the simulator sent on the main connection was handed on by the client's
// dispatcher, and the simulator dropped none for a slow reader. Screenshots of every step:
// <build>/artifacts/gui/server_box_feed and .../alert_box_feed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <thread>

#include "sim/OrderProtocol.h"
#include "tests/gui_e2e/Harness.h"

namespace gui_e2e {
namespace {

using namespace std::chrono_literals;

constexpr const char* kAccount = "SIM00001";

uint64_t DroppedBySim(const CSimServer& sim) {
    uint64_t dropped = 0;
    for (const SimConnectionStats& c : sim.Connections()) dropped += c.framesDropped;
    return dropped;
}

// The end of the feed and the count of the main connection's frames (CountMainFramesAfterTheFeed
// on the child's side): answered "go" or "fail ...", or nullopt for another sync.
// `handedText` is the SYNC line's "main=" value.
std::optional<std::string> CountMainFrames(CSimServer& sim, const std::string& sync, const std::string& handedText,
                                           uint64_t& sent) {
    if (sync == "stop_feed") {
        // The simulator's thread runs the send after the feed's round: the text is the main
        // connection's last frame.
        sim.SetAutoAnswers(false);
        return sim.SendFrame(ServerConnection::Main, "\x01" "LZ,1,End of the feed\x03") == 1
                   ? "go"
                   : "fail the main server has no connection to send its text on";
    }
    if (sync.rfind("counted", 0) == 0) {
        const uint64_t handed = std::strtoull(handedText.c_str(), nullptr, 10);
        // The client handed on the last frame, so it was sent; its count follows the write.
        const auto end = std::chrono::steady_clock::now() + 10s;
        while ((sent = sim.FramesSent(ServerConnection::Main)) < handed && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(10ms);
        if (sent != handed)
            return "fail the simulator sent " + std::to_string(sent) + " frames on the main connection, the client handed on " +
                   std::to_string(handed);
        if (const uint64_t dropped = DroppedBySim(sim); dropped != 0)
            return "fail the simulator dropped " + std::to_string(dropped) + " frames for a slow reader";
        return "go";
    }
    return std::nullopt;
}

class BoxFeedGuiE2e : public GuiE2eTest {
protected:
    // The child's `scenario` against a feed of 25 frames a second (`ini` appended to the
    // settings); `onSync` answers the scenario's own syncs, the end of the feed is counted here.
    void RunWithTheFeed(const std::string& scenario, const std::string& ini, const SyncHandler& onSync) {
        SimConfig c = BaseConfig();
        c.ratePerSecond = 25;
        StartSim(std::move(c));
        WriteIni(ini);
        ChildOptions o;
        o.shots = scenario;
        uint64_t sent = 0;
        const ChildRun run = RunChild(scenario, [&](const std::string& sync) -> std::string {
            if (auto counted = CountMainFrames(*sim, sync, SyncValue(sync, "main"), sent)) return *counted;
            return onSync(sync);
        }, o);
        EXPECT_TRUE(run.Passed()) << Report(run);
        PrintShown(run);
        std::cout << "main connection: " << sent << " frames sent and handed on\n";
        EXPECT_GT(sent, 250u) << "the feed did not run while the box was open";
    }
};

TEST_F(BoxFeedGuiE2e, AServerBoxLeftOpenHoldsUpNoWindowAndLosesNoFrame) {
    RunWithTheFeed("server_box_feed", "", [&](const std::string& sync) -> std::string {
        if (sync == "open_server_box") {
            // Field 1 '1': the program goes on after the answer.
            return sim->SendFrame(ServerConnection::Main, "\x01" "LZ,1,Maintenance tonight\x03") == 1
                       ? "go"
                       : "fail the main server has no connection to send its text on";
        }
        return "fail unexpected sync " + sync;
    });
}

// A price alert with an order fires while the feed runs: the trade engine's confirmation stays
// open 10 s, the stock box of another symbol keeps changing, nothing is lost; Enter answers Yes
// and the order reaches the server.
TEST_F(BoxFeedGuiE2e, AFiredAlertsConfirmationLeftOpenHoldsUpNoWindowAndItsOrderGoesWhenAnswered) {
    RunWithTheFeed("alert_box_feed", "[ConfirmBox]\nEnable=1\n", [&](const std::string& sync) -> std::string {
        if (sync == "arm_alert") {
            // Buy 100 MSFT LMT on ARCA when the last trade reaches a cent: the next trade.
            const auto row = ComposeAlertMessage('s', {kAccount, "MSFT buy", "USMSFT", "F", "F", "T", "0", "0", "0.0100",
                                                       "0.0100", "D", "100", "ARCA", "LMT", "D", "B", "F", "T", "ANY"});
            if (!row) return "fail the alert row does not compose";
            return sim->SendToAccount(kAccount, *row) == 1 ? "go" : "fail no main session of " + std::string(kAccount);
        }
        if (sync == "alert_order_sent") {
            const auto end = std::chrono::steady_clock::now() + 10s;
            for (;;) {
                for (const SimOrderState& s : sim->Orders())
                    if (s.request.symbol == "USMSFT" && s.request.side == 'B' && s.request.quantity == 100) return "go";
                if (std::chrono::steady_clock::now() >= end) return "fail the answered order did not reach the server";
                std::this_thread::sleep_for(50ms);
            }
        }
        return "fail unexpected sync " + sync;
    });
}

}  // namespace
}  // namespace gui_e2e
