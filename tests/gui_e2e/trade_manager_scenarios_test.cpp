// The trade manager opened and read as a person does, under a private X display against the
// simulated servers (the child's script in TradeManagerScenarios.inc); the wire is checked here
// through the simulator. Screenshots of every step: <build>/artifacts/gui/trade_manager.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "tests/gui_e2e/Harness.h"

namespace gui_e2e {
namespace {

using namespace std::chrono_literals;

class TradeManagerGuiE2e : public GuiE2eTest {};

SimListedOrder DayOrder(std::string id, std::string symbol, char side, char status, int quantity, int open,
                        double price, std::string time) {
    SimListedOrder o;
    o.status = status;
    o.symbol = std::move(symbol);
    o.side = side;
    o.qualifier = "ANY";
    o.price = price;
    o.quantity = quantity;
    o.open = open;
    o.time = std::move(time);
    o.orderId = std::move(id);
    return o;
}

// The account holds MSFT (cash) and IBM (margin) long and TSLA short, and has an open AAPL buy
// besides the day's filled MSFT buy. The trade log shows the day's orders, the stock tab the
// three positions valued by live quotes, whose symbols the window asked the server for. The step
// "trade_manager_live" is the screenshot.
TEST_F(TradeManagerGuiE2e, TradeManagerFromTheMenuShowsTheDaysOrdersAndThePositions) {
    SimConfig c = BaseConfig();
    c.ratePerSecond = 10;
    SimAccountBook& book = c.orders.accounts["SIM00001"];
    book.positions = {{"USMSFT", "", 25.00, 300, 'C', 'T', "", 'S', false},
                      {"USIBM", "", 120.00, 100, 'M', 'T', "", 'S', false},
                      {"USTSLA", "", 200.00, 50, 'S', 'T', "", 'S', false}};
    book.orders.push_back(DayOrder("900201", "USMSFT", 'B', 'E', 300, 0, 25.00, "09:31:05"));
    book.orders.push_back(DayOrder("900202", "USAAPL", 'B', 'S', 100, 100, 150.00, "10:02:40"));
    AddAlertWithOrder(book);   // the automatic orders pane's ALERT row
    StartSim(c);
    WriteIni();
    ChildOptions o;
    o.shots = "trade_manager";
    const ChildRun run = RunChild("trade_manager", [](const std::string& sync) -> std::string {
        return "fail unexpected sync " + sync;
    }, o);
    EXPECT_TRUE(run.Passed()) << Report(run);
    EXPECT_TRUE(std::filesystem::exists(dir + "/data/TradeManager1.tra")) << "the window's document";
    EXPECT_EQ(std::filesystem::file_size(dir + "/data/TradeManager1.tra"), 1836u);
    for (const char* key : {"USMSFT", "USIBM", "USTSLA"})
        EXPECT_TRUE(sim->WaitForRequest(
            ServerConnection::Main,
            [&](const SimRequest& r) { return r.frame.find("\x01" "A,1,1," + std::string(key) + "\x03") != std::string::npos; },
            1s))
            << key;
}

}  // namespace
}  // namespace gui_e2e
