// A message box of the main server left open for 10 s while the feed runs, driven as a person
// drives it under a private X display against the simulator (the child's script in
// ServerBoxScenarios.inc): the stock box keeps showing new prints and quotes while the box waits
// for its answer, and nothing is lost: every frame the simulator sent on the main connection
// was handed on by the client's dispatcher, and the simulator dropped none for a slow reader.
// Screenshots of every step: <build>/artifacts/gui/server_box_feed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

#include "tests/gui_e2e/Harness.h"

namespace gui_e2e {
namespace {

using namespace std::chrono_literals;

uint64_t DroppedBySim(const CSimServer& sim) {
    uint64_t dropped = 0;
    for (const SimConnectionStats& c : sim.Connections()) dropped += c.framesDropped;
    return dropped;
}

TEST_F(GuiE2eTest, AServerBoxLeftOpenHoldsUpNoWindowAndLosesNoFrame) {
    SimConfig c = BaseConfig();
    c.ratePerSecond = 25;
    StartSim(std::move(c));
    WriteIni();
    ChildOptions o;
    o.shots = "server_box_feed";
    uint64_t sent = 0;
    const ChildRun run = RunChild("server_box_feed", [&](const std::string& sync) -> std::string {
        if (sync == "open_server_box") {
            // Field 1 '1': the program goes on after the answer.
            return sim->SendFrame(ServerConnection::Main, "\x01" "LZ,1,Maintenance tonight\x03") == 1
                       ? "go"
                       : "fail the main server has no connection to send its text on";
        }
        if (sync == "stop_feed") {
            // The simulator's thread runs the send after the feed's round: the text is the main
            // connection's last frame.
            sim->SetAutoAnswers(false);
            return sim->SendFrame(ServerConnection::Main, "\x01" "LZ,1,End of the feed\x03") == 1
                       ? "go"
                       : "fail the main server has no connection to send its text on";
        }
        if (sync.rfind("counted", 0) == 0) {
            const uint64_t handed = std::strtoull(SyncValue(sync, "main").c_str(), nullptr, 10);
            // The client handed on the last frame, so it was sent; its count follows the write.
            const auto end = std::chrono::steady_clock::now() + 10s;
            while ((sent = sim->FramesSent(ServerConnection::Main)) < handed && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(10ms);
            if (sent != handed)
                return "fail the simulator sent " + std::to_string(sent) + " frames on the main connection, the client handed on " +
                       std::to_string(handed);
            if (const uint64_t dropped = DroppedBySim(*sim); dropped != 0)
                return "fail the simulator dropped " + std::to_string(dropped) + " frames for a slow reader";
            return "go";
        }
        return "fail unexpected sync " + sync;
    }, o);
    EXPECT_TRUE(run.Passed()) << Report(run);
    PrintShown(run);
    std::cout << "main connection: " << sent << " frames sent and handed on\n";
    EXPECT_GT(sent, 250u) << "the feed did not run while the box was open";
}

}  // namespace
}  // namespace gui_e2e
