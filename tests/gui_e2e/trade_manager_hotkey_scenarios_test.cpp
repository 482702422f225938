// A trade manager hotkey typed into one of its lower panes under a private X display against the
// simulated servers (the child's script in TradeManagerHotkeyScenarios.inc): Ctrl+F6, bound in
// the key files to selling all longs, pressed in the activity log sends the sell of the long.
// Screenshots of every step: <build>/artifacts/gui/trade_manager_hotkey.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "hotkeys/AccelOrderOb.h"
#include "hotkeys/AcceleratorManager.h"
#include "hotkeys/KeyBinding.h"
#include "platform/ui/Keys.h"
#include "tests/gui_e2e/Harness.h"
#include "tests/support/HotkeyFiles.h"

namespace gui_e2e {
namespace {

using namespace std::chrono_literals;

// The parameter: [ConfirmBox] Enable, the box answered Yes when it is on.
class TradeManagerHotkeyGuiE2e : public GuiE2eTest, public ::testing::WithParamInterface<bool> {};

TEST_P(TradeManagerHotkeyGuiE2e, CtrlF6InTheActivityLogSellsTheLong) {
    const bool confirm = GetParam();
    SimConfig c = BaseConfig();
    SimAccountBook& book = c.orders.accounts["SIM00001"];
    book.positions = {{"USMSFT", "", 25.00, 300, 'C', 'T', "", 'S', false}};
    StartSim(c);
    WriteIni(std::string("[HotKey]\nEnable=1\n[ConfirmBox]\nEnable=") + (confirm ? "1" : "0") + "\n");
    {
        CAccelOrderList templates;
        auto t = std::make_unique<CAccelOrderOb>();
        t->SetName("Sell all longs at market");
        t->SetKeyText("Ctrl+F6");
        t->SetPriceBase('B');
        t->SetSharesMode('S');
        t->SetShares(100);
        t->SetRoute("ARCA");
        t->SetOrderType("MKT");
        t->SetTif('D');
        t->SetFrequency(1);
        templates.push_back(std::move(t));
        ASSERT_TRUE(test_support::WriteKeyFiles(
            dir, {{ID_HK_STOCK_SELL_ALL_LONGS, CAccelsOb(pf::FVIRTKEY | pf::FCONTROL, pf::VK_F6, false)}}, templates));
    }
    ChildOptions o;
    o.shots = confirm ? "trade_manager_hotkey_confirm" : "trade_manager_hotkey";
    o.arg = confirm ? "confirm" : "";
    const ChildRun run = RunChild("trade_manager_hotkey", [this](const std::string& sync) -> std::string {
        if (sync.rfind("hotkey_sell", 0) != 0) return "fail unexpected sync " + sync;
        SimRequest r;
        if (!sim->WaitForRequest(ServerConnection::Main,
                                 [](const SimRequest& q) { return q.Type() == 'S' && q.frame.find("USMSFT") != std::string::npos; },
                                 10s, 0, &r))
            return "fail no order of USMSFT reached the server after Ctrl+F6";
        for (const SimOrderState& s : sim->Orders())
            if (s.request.symbol == "USMSFT" && !s.tokenId.empty())
                return s.request.side == 'S' && s.request.quantity == 300 ? "go" : "fail the order is not a sell of 300";
        return "fail the server holds no order of USMSFT";
    }, o);
    EXPECT_TRUE(run.Passed()) << Report(run);
}

INSTANTIATE_TEST_SUITE_P(ConfirmBox, TradeManagerHotkeyGuiE2e, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Confirmed" : "Unconfirmed"; });

}  // namespace
}  // namespace gui_e2e
