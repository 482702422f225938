// Letters and a digit bound as hotkeys, typed into fields under a private X display against the
// simulated servers (the child's script in HotkeyFieldsScenarios.inc): with "U" bound to buying
// stock, "5" and F6 to buying futures and "L" to selling all longs, text with those keys typed
// into the futures box's quantity and price and the order history's symbol and trade id lands
// there and sends nothing; F6 from the futures box's quantity then buys the contract and "L" on
// the activity log's list sells the long, and nothing else ever reaches the order server.
// Screenshots of every step: <build>/artifacts/gui/hotkey_fields.
#include <gtest/gtest.h>

#include <algorithm>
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

class HotkeyFieldsGuiE2e : public GuiE2eTest {
protected:
    // The order and cancel requests the order server got, one "<type> <frame>" line each.
    std::string OrderRequests() const {
        std::string out;
        for (const SimRequest& r : sim->Requests())
            if (r.server == ServerConnection::Main && std::string("SBOFCL").find(r.Type()) != std::string::npos)
                out += std::string(1, r.Type()) + " " + r.frame + "\n";
        return out;
    }
    static size_t Lines(const std::string& s) { return static_cast<size_t>(std::count(s.begin(), s.end(), '\n')); }
};

TEST_F(HotkeyFieldsGuiE2e, BoundLettersTypedIntoTheFuturesBoxAndTheTradeManagerLandThereAndSendNothing) {
    SimConfig c = BaseConfig();
    AddFuturesRoutes(c);
    c.orders.accounts["SIM00001"].positions = {{"USMSFT", "", 25.00, 300, 'C', 'T', "", 'S', false}};
    StartSim(c);
    WriteIni("[HotKey]\nEnable=1\n[ConfirmBox]\nEnable=0\n");
    {
        CAccelOrderList templates;
        for (const char* key : {"U", "5", "F6"}) {
            auto t = test_support::AskLimitTemplate(key);
            t->SetName(std::string("Buy on ") + key);
            t->SetRoute("ARCA");
            t->SetFrequency(1);
            templates.push_back(std::move(t));
        }
        auto sell = std::make_unique<CAccelOrderOb>();
        sell->SetName("Sell all longs at market");
        sell->SetKeyText("L");
        sell->SetPriceBase('B');
        sell->SetSharesMode('S');
        sell->SetShares(100);
        sell->SetRoute("ARCA");
        sell->SetOrderType("MKT");
        sell->SetTif('D');
        sell->SetFrequency(1);
        templates.push_back(std::move(sell));
        ASSERT_TRUE(test_support::WriteKeyFiles(dir,
                                                {{ID_HK_STOCK_BUY, CAccelsOb(pf::FVIRTKEY, 'U', false)},
                                                 {ID_HK_FUTURE_BUY, CAccelsOb(pf::FVIRTKEY, '5', false)},
                                                 {ID_HK_FUTURE_BUY, CAccelsOb(pf::FVIRTKEY, pf::VK_F6, false)},
                                                 {ID_HK_STOCK_SELL_ALL_LONGS, CAccelsOb(pf::FVIRTKEY, 'L', false)}},
                                                templates));
    }
    ChildOptions o;
    o.shots = "hotkey_fields";
    o.timeoutSec = 240;
    const ChildRun run = RunChild("hotkey_fields", [this](const std::string& sync) -> std::string {
        const std::string sent = OrderRequests();
        if (sync == "typed_in_futures_box") return sent.empty() ? "go" : "fail typed text reached the order server:\n" + sent;
        if (sync == "bought_by_f6") {
            if (!sim->WaitForRequest(ServerConnection::Main,
                                     [](const SimRequest& q) { return q.Type() == 'F' && q.frame.find("USESZ6") != std::string::npos; }, 10s))
                return "fail no order of ESZ6 reached the server after F6 in the quantity:\n" + OrderRequests();
            const std::string now = OrderRequests();
            return Lines(now) == 1 ? "go" : "fail more than the F6's buy went out:\n" + now;
        }
        if (sync == "typed_in_trade_manager")
            return Lines(sent) == 1 ? "go" : "fail typed text reached the order server:\n" + sent;
        if (sync == "sold_by_l") {
            if (!sim->WaitForRequest(ServerConnection::Main,
                                     [](const SimRequest& q) { return q.Type() == 'S' && q.frame.find("USMSFT") != std::string::npos; }, 10s))
                return "fail no order of USMSFT reached the server after L on the activity log:\n" + OrderRequests();
            const std::string now = OrderRequests();
            return Lines(now) == 2 ? "go" : "fail more than the F6's buy and the L's sell went out:\n" + now;
        }
        return "fail unexpected sync " + sync;
    }, o);
    EXPECT_TRUE(run.Passed()) << Report(run);
}

}  // namespace
}  // namespace gui_e2e
