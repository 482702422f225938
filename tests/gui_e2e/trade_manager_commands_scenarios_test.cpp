// The trade manager's context menu used as a person does, under a private X display against the
// simulated servers (the child's script in TradeManagerCommandsScenarios.inc): a right click on
// the trade log, the CSV export chosen by a click and written. Screenshots of every step:
// <build>/artifacts/gui/trade_manager_commands; the step "context_menu" shows the menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/gui_e2e/Harness.h"

namespace gui_e2e {
namespace {

class TradeManagerCommandsGuiE2e : public GuiE2eTest {};

TEST_F(TradeManagerCommandsGuiE2e, TheTradeLogIsExportedAsCsvFromTheContextMenu) {
    SimConfig c = BaseConfig();
    c.ratePerSecond = 10;
    SimAccountBook& book = c.orders.accounts["SIM00001"];
    book.positions = {{"USMSFT", "", 25.00, 300, 'C', 'T', "", 'S', false}};
    SimListedOrder filled;
    filled.status = 'E';
    filled.symbol = "USMSFT";
    filled.side = 'B';
    filled.qualifier = "ANY";
    filled.price = 25.00;
    filled.quantity = 300;
    filled.open = 0;
    filled.time = "09:31:05";
    filled.orderId = "900201";
    SimListedOrder open = filled;
    open.status = 'S';
    open.symbol = "USAAPL";
    open.price = 150.00;
    open.quantity = open.open = 100;
    open.time = "10:02:40";
    open.orderId = "900202";
    book.orders = {filled, open};
    StartSim(c);
    WriteIni();
    ChildOptions o;
    o.shots = "trade_manager_commands";
    const ChildRun run = RunChild("trade_manager_commands", [](const std::string& sync) -> std::string {
        return "fail unexpected sync " + sync;
    }, o);
    EXPECT_TRUE(run.Passed()) << Report(run);
    const std::string path = dir + "/trade_log_export.csv";
    ASSERT_TRUE(std::filesystem::exists(path));
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    const std::string text = s.str();
    EXPECT_EQ(text.rfind("\"Status\",\"Side\",\"Quantity\"", 0), 0u) << text;
    EXPECT_NE(text.find("\"AAPL\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"MSFT\""), std::string::npos) << text;
    // A file the user may write again.
    EXPECT_NE(std::filesystem::status(path).permissions() & std::filesystem::perms::owner_write,
              std::filesystem::perms::none);
}

}  // namespace
}  // namespace gui_e2e
