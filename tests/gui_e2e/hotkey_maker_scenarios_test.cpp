// The hotkey maker under a private X display against the simulated servers (the child's script
// in HotkeyMakerScenarios.inc): a script bound to Ctrl+Shift+B in the maker, then that key
// pressed in a stock box on MSFT sends one buy of 100 MSFT at the ask. Screenshots of every
// step (the maker with its coloured script: "maker_script", the dictionary: "dictionary"):
// <build>/artifacts/gui/hotkey_maker.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/gui_e2e/Harness.h"

namespace gui_e2e {
namespace {

using namespace std::chrono_literals;

class HotkeyMakerGuiE2e : public GuiE2eTest {};

TEST_F(HotkeyMakerGuiE2e, AScriptBoundInTheMakerBuysInTheStockBox) {
    StartSim(BaseConfig());
    WriteIni("[HotKey]\nEnable=1\n");
    ChildOptions o;
    o.shots = "hotkey_maker";
    const ChildRun run = RunChild("hotkey_maker", [this](const std::string& sync) -> std::string {
        if (sync != "script_order") return "fail unexpected sync " + sync;
        SimRequest r;
        if (!sim->WaitForRequest(ServerConnection::Main,
                                 [](const SimRequest& q) { return q.Type() == 'S' && q.frame.find("USMSFT") != std::string::npos; },
                                 10s, 0, &r))
            return "fail no order of USMSFT reached the server after the script's key";
        // One buy of 100. It is priced at the ask the box saw; on a loaded machine the market may
        // have moved up by the time it arrives, so it rests instead of filling: either counts.
        const auto until = std::chrono::steady_clock::now() + 10s;
        std::string seen = "no order";
        while (std::chrono::steady_clock::now() < until) {
            int count = 0;
            const SimOrderState* buy = nullptr;
            const auto orders = sim->Orders();
            for (const SimOrderState& s : orders)
                if (s.request.symbol == "USMSFT" && !s.tokenId.empty()) {
                    ++count;
                    buy = &s;
                }
            const bool filled = buy != nullptr && buy->state == 'E' && buy->filled == 100;
            const bool resting = buy != nullptr && buy->state == 'W' && buy->filled == 0;
            if (count == 1 && buy->request.side == 'B' && buy->request.quantity == 100 && (filled || resting))
                return "go";
            seen = std::to_string(count) + " orders" +
                   (buy != nullptr ? std::string(", last side ") + buy->request.side + " qty " + std::to_string(buy->request.quantity) +
                                         " state " + buy->state + " filled " + std::to_string(buy->filled)
                                   : std::string());
            std::this_thread::sleep_for(50ms);
        }
        return "fail expected one buy of 100 USMSFT, the server holds " + seen;
    }, o);
    EXPECT_TRUE(run.Passed()) << Report(run);
}

}  // namespace
}  // namespace gui_e2e
