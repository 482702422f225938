// Letters and a digit bound as hotkeys, typed into fields under a private X display against the
// simulated servers (the child's script in HotkeyFieldsScenarios.inc): with "U" bound to buying
// stock, "5" and F6 to buying futures and "L" to selling all longs, text with those keys typed
// into the futures box's quantity and price and the order history's symbol and trade id lands
// there and sends nothing; F6 from the futures box's quantity then buys the contract and "L" on
// the activity log's list sells the long, and nothing else ever reaches the order server.
// Screenshots of every step: <build>/artifacts/gui/hotkey_fields.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/gui_e2e/HotkeyScenarioTest.h"

namespace gui_e2e {
namespace {

class HotkeyFieldsGuiE2e : public HotkeyScenarioTest {};

TEST_F(HotkeyFieldsGuiE2e, BoundLettersTypedIntoTheFuturesBoxAndTheTradeManagerLandThereAndSendNothing) {
    SimConfig c = BaseConfig();
    AddFuturesRoutes(c);
    c.orders.accounts["SIM00001"].positions = {{"USMSFT", "", 25.00, 300, 'C', 'T', "", 'S', false}};
    StartSim(c);
    {
        CAccelOrderList templates;
        for (const char* key : {"U", "5", "F6"}) templates.push_back(BuyAtTheAsk(key, std::string("Buy on ") + key));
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
        ASSERT_NO_FATAL_FAILURE(WriteHotkeys(false,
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
        if (sync == "bought_by_f6") return OrderCame('F', "USESZ6", 1, "F6 in the quantity", "the F6's buy");
        if (sync == "typed_in_trade_manager")
            return Lines(sent) == 1 ? "go" : "fail typed text reached the order server:\n" + sent;
        if (sync == "sold_by_l") return OrderCame('S', "USMSFT", 2, "L on the activity log", "the F6's buy and the L's sell");
        return "fail unexpected sync " + sync;
    }, o);
    EXPECT_TRUE(run.Passed()) << Report(run);
}

}  // namespace
}  // namespace gui_e2e
