// Typed text and order hotkeys under a private X display against the simulated servers (the
// child's script in TypedKeysScenarios.inc): with F6, F7 and F8 bound to buying, cancelling the
// last order and cancelling all orders, lower-case text with u, v and w typed into the stock
// box's quantity and symbol edits and the hotkey maker's name edit sends nothing and opens
// nothing; F6 pressed twice then opens one confirmation, keys pressed while it is up reach no
// window beneath it, and its Yes buys once. Keys typed into the fields of the futures DOM, the
// market view's grid and an option box just opened from the chain land there. Screenshots of every
// step: <build>/artifacts/gui/typed_keys and typed_fields.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/gui_e2e/HotkeyScenarioTest.h"

namespace gui_e2e {
namespace {

using namespace std::chrono_literals;

class TypedKeysGuiE2e : public HotkeyScenarioTest {
protected:
    std::string KeyStrokes() const {
        std::ifstream in(dir + "/KeyStroke.txt");
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(TypedKeysGuiE2e, LowerCaseTextWithUVWSendsNothingAndARealF6Buys) {
    StartSim(BaseConfig());
    {
        CAccelOrderList templates;
        templates.push_back(BuyAtTheAsk("F6", "Buy 100 at the ask"));
        ASSERT_NO_FATAL_FAILURE(WriteHotkeys(true,
                                             {{ID_HK_STOCK_BUY, CAccelsOb(pf::FVIRTKEY, pf::VK_F6, false)},
                                              {ID_HK_CANCEL_LAST, CAccelsOb(pf::FVIRTKEY, pf::VK_F7, false)},
                                              {ID_HK_STOCK_CANCEL_ALL, CAccelsOb(pf::FVIRTKEY, pf::VK_F8, false)}},
                                             templates));
    }
    ChildOptions o;
    o.shots = "typed_keys";
    const ChildRun run = RunChild("typed_keys", [this](const std::string& sync) -> std::string {
        if (sync == "typed_in_box" || sync == "typed_in_maker") {
            if (const std::string sent = OrderRequests(); !sent.empty())
                return "fail typed text reached the order server:\n" + sent;
            // The log names the letter keys released, never a function key.
            const std::string keys = KeyStrokes();
            if (keys.find("U ") == std::string::npos || keys.find("V ") == std::string::npos ||
                keys.find("W ") == std::string::npos)
                return "fail KeyStroke.txt does not name U, V and W: " + keys;
            if (keys.find("F6") != std::string::npos || keys.find("F7") != std::string::npos ||
                keys.find("F8") != std::string::npos)
                return "fail KeyStroke.txt names a function key for typed text: " + keys;
            return "go";
        }
        if (sync != "f6_order") return "fail unexpected sync " + sync;
        // Everything typed went out before the F6's order, in order on one connection: the
        // buy is the only order or cancel request.
        if (const std::string got = OrderCame('S', "USMSFT", 1, "F6", "the F6's buy"); got != "go") return got;
        for (const SimOrderState& s : sim->Orders())
            if (s.request.symbol == "USMSFT" && !s.tokenId.empty())
                return s.request.side == 'B' && s.request.quantity == 100 ? "go" : "fail the order is not a buy of 100";
        return "fail the server holds no order of USMSFT";
    }, o);
    EXPECT_TRUE(run.Passed()) << Report(run);
}

// "5" typed into the DOM's quantity lands there and opens no symbol entry; "msft" and Enter typed
// into the market view's grid add a live MSFT row; an option box a double click in the chain
// opens (under a window manager) takes digits typed at once, and Tab moves on to its price.
TEST_F(TypedKeysGuiE2e, KeysTypedIntoTheDomTheGridAndAFreshOptionBoxLandInTheirFields) {
    StartWindowManager();
    SimConfig c = BaseConfig();
    AddFuturesRoutes(c);
    AddOptionRoutes(c);
    StartSim(c);
    WriteIni();
    ChildOptions o;
    o.shots = "typed_fields";
    const ChildRun run = RunChild("typed_fields", [this](const std::string& sync) -> std::string {
        if (sync.rfind("option_rows_subscribed", 0) != 0) return "fail unexpected sync " + sync;
        // The chain's rows on screen asked the option server for their Level I.
        std::stringstream list(SyncValue(sync, "symbols"));
        std::string key;
        while (std::getline(list, key, ',')) {
            const std::string frame = "\x01" "A,3,0," + key + "\x03";
            if (!sim->WaitForRequest(ServerConnection::Option, [&](const SimRequest& r) { return r.frame == frame; }, 10s))
                return "fail the option server got no Level I request of " + key;
        }
        return "go";
    }, o);
    EXPECT_TRUE(run.Passed()) << Report(run);
}

}  // namespace
}  // namespace gui_e2e
