// The option chain and the option order box driven as a person drives them, under a private X
// display against the simulator with the option route "SIS" (the child's scripts in
// OptionScenarios.inc); the option server's subscriptions and the orders the server holds are
// checked here. Screenshots of every step: <build>/artifacts/gui/option_chain_box and
// <build>/artifacts/gui/option_menus.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>

#include "tests/gui_e2e/Harness.h"

namespace gui_e2e {
namespace {

using namespace std::chrono_literals;

class OptionGuiE2e : public GuiE2eTest {
protected:
    static SimConfig OptionConfig() {
        SimConfig c = BaseConfig();
        AddOptionRoutes(c);
        return c;
    }

    // "go" once the option server was asked for the Level I of every option of the
    // comma-separated "symbols=" list (as a chain row asks: "A,3,0,<key>").
    std::string RowsSubscribed(const std::string& sync) {
        std::stringstream list(SyncValue(sync, "symbols"));
        std::string key;
        while (std::getline(list, key, ',')) {
            const std::string frame = "\x01" "A,3,0," + key + "\x03";
            if (!sim->WaitForRequest(ServerConnection::Option, [&](const SimRequest& r) { return r.frame == frame; }, 10s))
                return "fail the option server got no Level I request of " + key;
        }
        return "go";
    }

    // The server's option buy of `symbol` at `price` on SIS in `state` ('E' filled, 'W'
    // working, 'L' cancelled), waited for (10 s at most).
    std::string ServerOrder(const std::string& sync) {
        const std::string symbol = SyncValue(sync, "symbol");
        const std::string stateText = SyncValue(sync, "state");
        const char state = stateText.empty() ? 0 : stateText[0];
        const double price = std::atof(SyncValue(sync, "price").c_str());
        std::string seen;
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < end) {
            seen.clear();
            for (const SimOrderState& o : sim->Orders()) {
                if (o.request.symbol != symbol) continue;
                seen += " [" + std::string(1, o.state) + " " + std::string(1, o.request.side) + " " + o.request.route + " " +
                        o.request.mmid + " " + std::to_string(o.request.price) + " x" + std::to_string(o.request.quantity) +
                        " kind " + std::string(1, o.request.kind) + "]";
                if (o.state == state && std::fabs(o.request.price - price) < 1e-6 && o.request.side == 'B' &&
                    o.request.kind == 'O' && o.request.route == "SIS")
                    return "go";
            }
            std::this_thread::sleep_for(50ms);
        }
        return "fail the server holds no option buy of " + symbol + " at " + SyncValue(sync, "price") + " on SIS in state " +
               stateText + " (it holds:" + seen + ")";
    }

    std::string OnSync(const std::string& sync) {
        if (sync.rfind("option_rows_subscribed", 0) == 0) return RowsSubscribed(sync);
        if (sync.rfind("option_order", 0) == 0) return ServerOrder(sync);
        return "fail unexpected sync " + sync;
    }

    ChildRun Run(const std::string& scenario) {
        ChildOptions o;
        o.shots = scenario;
        o.timeoutSec = 270;
        return RunChild(scenario, [this](const std::string& s) { return OnSync(s); }, o);
    }
};

// MSFT typed into the chain opened from the menu: both lists fill and quote the rows shown
// ("option_chain_msft" is the screenshot); with every month the list is paged by Page Down, and
// the rows that come into view are subscribed at the option server and quoted; a click puts a call into the order line and a double click opens an option
// box on an at-the-money call. In the box: Level I, both montage sides and the position line;
// a buy of 2 confirmed by a click fills ("option_box_live" is the screenshot); a limit far
// below the bid confirmed by Enter rests at the server and Cancel, confirmed by "Y", cancels it.
TEST_F(OptionGuiE2e, ChainScrolledClickedAndDoubleClickedIntoABoxThatBuysAndCancels) {
    StartSim(OptionConfig());
    WriteIni();
    const ChildRun run = Run("option_chain_box");
    EXPECT_TRUE(run.Passed()) << Report(run);
}

// Under a window manager, a double click on a call opens its option box in front of the chain
// with the focus.
TEST_F(OptionGuiE2e, DoubleClickedBoxComesInFrontUnderAWindowManager) {
    StartWindowManager();
    StartSim(OptionConfig());
    WriteIni();
    const ChildRun run = Run("option_box_in_front");
    EXPECT_TRUE(run.Passed()) << Report(run);
}

// Every month of MSFT's chain: the calls list's scroll-bar handle dragged down by a hand moves
// the list, and the rows that come into view are subscribed at the option server and quoted.
TEST_F(OptionGuiE2e, ChainScrollBarDraggedRowsComingIntoViewAreQuoted) {
    StartSim(OptionConfig());
    WriteIni();
    const ChildRun run = Run("option_chain_drag");
    EXPECT_TRUE(run.Passed()) << Report(run);
}

// The layout-only forms' items grayed; "トレードツール > 注文ボックス > オプション" opens a box
// that takes a typed option live; the tool bar's buttons open the chain and a second box.
TEST_F(OptionGuiE2e, BoxFromTheMenuChainAndBoxFromTheToolBarFormsStayGrayed) {
    StartSim(OptionConfig());
    WriteIni();
    const ChildRun run = Run("option_menus");
    EXPECT_TRUE(run.Passed()) << Report(run);
}

// A box freshly opened from the chain: its first order, priced at 0.01 and confirmed by Enter
// (pressed on the confirmation, released over the box), rests at the server as the box's own
// order and is cancelled from the box ("option_box_fresh_rests" and
// "option_box_fresh_cancelled" are the screenshots).
TEST_F(OptionGuiE2e, FreshBoxFromTheChainBuysAndCancelsItsFirstOrder) {
    StartSim(OptionConfig());
    WriteIni();
    const ChildRun run = Run("option_box_fresh_cancel");
    EXPECT_TRUE(run.Passed()) << Report(run);
}

}  // namespace
}  // namespace gui_e2e
