// The trade manager's order history driven as a person drives it, under a private X display
// against the simulated servers (the child's script in OrderHistoryScenarios.inc); the query on
// the wire is checked here through the simulator. Screenshots of every step:
// <build>/artifacts/gui/order_history.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

#include "tests/gui_e2e/Harness.h"

namespace gui_e2e {
namespace {

class OrderHistoryGuiE2e : public GuiE2eTest {};

SimListedOrder Listed(std::string id, std::string symbol, char side, char status, int quantity, int open,
                      std::string time) {
    SimListedOrder o;
    o.status = status;
    o.symbol = std::move(symbol);
    o.side = side;
    o.qualifier = "ANY";
    o.price = 25.5;
    o.quantity = quantity;
    o.open = open;
    o.time = std::move(time);
    o.orderId = std::move(id);
    return o;
}

// The account's day: two MSFT buys, an MSFT sell and an IBM buy. "msft" and "BUY" picked on
// the page ask for today with those filters, and only the two MSFT buys come back and show.
// The step "order_history" is the screenshot.
TEST_F(OrderHistoryGuiE2e, ASearchFromTheHistoryTabListsTheServersRows) {
    SimConfig c = BaseConfig();
    auto& orders = c.orders.accounts["SIM00001"].orders;
    orders.push_back(Listed("900101", "USMSFT", 'B', 'E', 100, 0, "09:31:05"));
    orders.push_back(Listed("900102", "USMSFT", 'B', 'S', 200, 200, "10:02:40"));
    orders.push_back(Listed("900103", "USMSFT", 'S', 'E', 50, 0, "11:15:00"));
    orders.push_back(Listed("900104", "USIBM", 'B', 'E', 10, 0, "11:20:00"));
    StartSim(c);
    WriteIni();
    ChildOptions o;
    o.shots = "order_history";
    const ChildRun run = RunChild("order_history", [](const std::string& sync) -> std::string {
        return "fail unexpected sync " + sync;
    }, o);
    EXPECT_TRUE(run.Passed()) << Report(run);

    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char today[40];
    std::snprintf(today, sizeof today, "%02d-%02d-%04d", tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900);
    int queries = 0;
    std::string seen;
    for (const SimRequest& r : sim->Requests()) {
        if (r.frame.size() < 2 || r.frame[1] != 'Z') continue;
        ++queries;
        seen = r.frame;
    }
    EXPECT_EQ(queries, 1);
    EXPECT_EQ(seen, "\x01Z,SIM00001," + std::string(today) + "," + today + ",%,%,B,USMSFT%\x03");
}

}  // namespace
}  // namespace gui_e2e
