// Orders that wait for the market: stops rest until the market reaches them, then act as market
// or limit orders; resting limits fill once the market comes to them. Driven by a price the test
// moves (the order server alone) and through the simulator's sockets with its own feed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "SimTestClient.h"
#include "sim/OrderProtocol.h"
#include "sim/OrderServer.h"
#include "sim/SimProtocol.h"
#include "sim/SimServer.h"

namespace {

using namespace std::chrono_literals;

std::string F(const std::string& body) { return "\x01" + body + "\x03"; }
bool Type(const std::string& f, char t) { return f.size() > 2 && f[1] == t; }

COrderRequest Request(char kind, char side, const std::string& condition, const std::string& openClose, double price,
                      double stopPrice, const std::string& token = "T1") {
    COrderRequest r;
    r.kind = kind;
    r.symbol = "USMSFT";
    r.account = "ACC1";
    r.price = price;
    r.stopPrice = stopPrice;
    r.quantity = 100;
    r.side = side;
    r.condition = condition;
    r.openClose = openClose;
    r.route = "ARCA";
    r.orderId = token;
    return r;
}

class RestingOrders : public ::testing::Test {
protected:
    RestingOrders() : server_(Config(), [this](const std::string&) { return quote_; }, [] { return std::string("10:00:00"); }) {}
    static SimOrderConfig Config() {
        SimOrderConfig c;
        c.loginLists = false;
        c.dropCopies = false;
        return c;
    }
    // The frames an order request brings.
    std::vector<SimOut> Place(const COrderRequest& r) {
        std::vector<SimOut> out;
        std::string why;
        EXPECT_TRUE(server_.OnRequest(1, "ACC1", *ComposeOrderRequest(r), now_, out, why)) << why;
        return out;
    }
    std::vector<SimOut> Move(SimInside q) {
        quote_ = q;
        std::vector<SimOut> out;
        server_.OnPriceMove("USMSFT", now_, out);
        return out;
    }
    SimOrderState Only() const {
        const auto all = server_.Orders();
        EXPECT_EQ(all.size(), 1u);
        return all.empty() ? SimOrderState{} : all.front();
    }
    static int Fills(const std::vector<SimOut>& out) {
        return static_cast<int>(std::count_if(out.begin(), out.end(), [](const SimOut& o) { return Type(o.frame, 'e'); }));
    }

    SimInside quote_{10.00, 10.02};
    COrderServer::Clock::time_point now_ = COrderServer::Clock::now();
    COrderServer server_;
};

struct TriggerCase {
    const char* name;
    COrderRequest order;
    SimOrderAction action;
    std::vector<SimInside> path;  // the market after placing, one move at a time
    int fillsOn;                  // 0: at once; n: on the n-th move; -1: never
    double fillPrice;
};

TEST_F(RestingOrders, StopsAndLimitsFillOnlyWhenTheMarketReachesThem) {
    const TriggerCase cases[] = {
        {"buy stop above the market", Request('S', 'B', "LOS", "ST", 10.10, 0), SimOrderAction::Auto,
         {{10.05, 10.07}, {10.09, 10.11}}, 2, 10.11},
        {"sell stop below the market", Request('S', 'S', "LOS", "ST", 9.90, 0), SimOrderAction::Auto,
         {{9.95, 9.97}, {9.89, 9.91}}, 2, 9.89},
        {"buy stop the market already passed", Request('S', 'B', "LOS", "ST", 9.95, 0), SimOrderAction::Auto, {}, 0, 10.02},
        {"buy stop limit: triggered past its limit it waits as a limit", Request('S', 'B', "LMT", "ST", 10.10, 10.12),
         SimOrderAction::Auto, {{10.12, 10.14}, {10.09, 10.11}}, 2, 10.11},
        {"sell stop limit never reaching its stop", Request('S', 'S', "LMT", "ST", 9.80, 9.78), SimOrderAction::Auto,
         {{9.90, 9.92}, {9.85, 9.87}, {10.10, 10.12}}, -1, 0},
        {"buy limit below the market", Request('S', 'B', "LMT", "", 9.95, 0), SimOrderAction::Auto,
         {{9.97, 9.99}, {9.93, 9.95}}, 2, 9.95},
        {"sell limit above the market", Request('S', 'S', "LMT", "", 10.05, 0), SimOrderAction::Auto,
         {{10.03, 10.05}, {10.06, 10.08}}, 2, 10.06},
        {"option stop: the stop-price field", Request('O', 'B', "STP", "", 1.00, 10.10), SimOrderAction::Auto,
         {{10.05, 10.07}, {10.10, 10.12}}, 2, 10.12},
        {"buy stop under the fill behaviour waits too", Request('S', 'B', "LOS", "ST", 10.10, 0), SimOrderAction::Fill,
         {{10.05, 10.07}, {10.08, 10.10}}, 2, 10.10},
        {"held orders are not filled by the market", Request('S', 'B', "LMT", "", 9.95, 0), SimOrderAction::Hold,
         {{9.90, 9.92}}, -1, 0},
    };
    for (const TriggerCase& c : cases) {
        SCOPED_TRACE(c.name);
        quote_ = {10.00, 10.02};
        SimOrderBehaviour b;
        b.action = c.action;
        COrderServer server(Config(), [this](const std::string&) { return quote_; }, [] { return std::string("10:00:00"); });
        server.SetOverride(b);
        std::vector<SimOut> out;
        std::string why;
        ASSERT_TRUE(server.OnRequest(1, "ACC1", *ComposeOrderRequest(c.order), now_, out, why)) << why;
        int filledOn = Fills(out) ? 0 : -1;
        for (size_t i = 0; i < c.path.size() && filledOn < 0; ++i) {
            quote_ = c.path[i];
            out.clear();
            server.OnPriceMove("USMSFT", now_, out);
            if (Fills(out)) filledOn = static_cast<int>(i + 1);
        }
        EXPECT_EQ(filledOn, c.fillsOn);
        const SimOrderState s = server.Orders().front();
        if (c.fillsOn >= 0) {
            EXPECT_EQ(s.state, 'E');
            EXPECT_DOUBLE_EQ(s.lastFillPrice, c.fillPrice);
        } else {
            EXPECT_EQ(s.state, 'W');
        }
    }
}

TEST_F(RestingOrders, ACancelledStopNeverFillsAndAReplacedOneWaitsForItsNewStop) {
    Place(Request('S', 'B', "LOS", "ST", 10.10, 0, "T1"));
    const std::string id = Only().tradeId;
    COrderRequest replace = Request('S', 'B', "LOS", "ST", 10.20, 0, id);
    std::vector<SimOut> out;
    std::string why;
    ASSERT_TRUE(server_.OnRequest(1, "ACC1", *ComposeCancelReplaceRequest(replace), now_, out, why)) << why;
    EXPECT_EQ(Fills(out), 0);
    EXPECT_EQ(Fills(Move({10.11, 10.13})), 0);  // past the old stop, short of the new one
    EXPECT_EQ(Fills(Move({10.19, 10.21})), 1);
    EXPECT_DOUBLE_EQ(Only().lastFillPrice, 10.21);

    Place(Request('S', 'S', "LOS", "ST", 9.00, 0, "T2"));
    std::string stopId;
    for (const SimOrderState& s : server_.Orders())
        if (s.tokenId == "T2") stopId = s.tradeId;
    out.clear();
    ASSERT_TRUE(server_.OnRequest(1, "ACC1", *ComposeCancelRequest(stopId), now_, out, why)) << why;
    EXPECT_TRUE(std::any_of(out.begin(), out.end(), [](const SimOut& o) { return Type(o.frame, 'f'); }));
    EXPECT_EQ(Fills(Move({8.90, 8.92})), 0);
    for (const SimOrderState& s : server_.Orders())
        if (s.tokenId == "T2") {
            EXPECT_EQ(s.state, 'L');
        }
}

// Through the sockets: with the market still, a buy stop above it and a sell stop below it rest
// (the order server used to fill them at once as limits), and a stop the market has passed fills.
// One account, named by the server, without log-in lists; `rate` feed updates a second.
SimConfig WireConfig(double rate) {
    SimConfig c;
    c.gatewayPort = 0;
    c.ratePerSecond = rate;
    c.accounts = {"ACC1"};
    c.askAccountSelection = false;
    c.orders.loginLists = false;
    return c;
}

// `main` connected to `sim`'s main server and logged in.
void LogIn(CSimServer& sim, SimTestClient& main) {
    ASSERT_TRUE(main.Connect(sim.Port(ServerConnection::Main)));
    ASSERT_TRUE(main.Send(*ComposeLoginRequest("alice", "pw")));
    ASSERT_TRUE(main.NextMatching([](const std::string& f) { return Type(f, 'k'); }));
}

TEST(RestingOrdersOnTheWire, StopsRestUntilTheFeedReachesThem) {
    CSimServer sim(WireConfig(0));
    ASSERT_TRUE(sim.Start());
    SimTestClient main(ServerConnection::Main);
    LogIn(sim, main);

    const SimInside q = sim.Quote("USMSFT");
    ASSERT_TRUE(main.Send(*ComposeOrderRequest(Request('S', 'B', "LOS", "ST", q.ask + 0.50, 0, "UP"))));
    ASSERT_TRUE(main.Send(*ComposeOrderRequest(Request('S', 'S', "LMT", "ST", q.bid - 0.50, q.bid - 0.60, "DOWN"))));
    ASSERT_TRUE(main.Send(*ComposeOrderRequest(Request('S', 'B', "LOS", "ST", q.ask - 0.50, 0, "PASSED"))));
    const auto fill = main.NextMatching([](const std::string& f) { return Type(f, 'e'); });
    ASSERT_TRUE(fill);
    EXPECT_NE(fill->find(",700003,"), std::string::npos) << *fill;  // the third order only
    EXPECT_FALSE(main.NextMatching([](const std::string& f) { return Type(f, 'e'); }, 300ms));
    int working = 0;
    for (const SimOrderState& s : sim.Orders()) working += s.state == 'W';
    EXPECT_EQ(working, 2);

    // With the feed walking, a stop a cent either side of the market triggers on the first move.
    sim.Stop();
    CSimServer fed(WireConfig(500));
    ASSERT_TRUE(fed.Start());
    LogIn(fed, main);
    const SimInside now = fed.Quote("USMSFT");
    ASSERT_TRUE(main.Send(*ComposeOrderRequest(Request('S', 'B', "LOS", "ST", now.ask + 0.01, 0, "UP"))));
    ASSERT_TRUE(main.Send(*ComposeOrderRequest(Request('S', 'S', "LOS", "ST", now.bid - 0.01, 0, "DOWN"))));
    ASSERT_TRUE(main.Send(F("A,1,1,USMSFT")));
    ASSERT_TRUE(main.NextMatching([](const std::string& f) { return Type(f, 'e'); }, 5000ms));
    bool filled = false;
    for (const SimOrderState& s : fed.Orders()) {
        if (s.state != 'E') continue;
        filled = true;
        if (s.request.side == 'B') EXPECT_GE(s.lastFillPrice, s.request.price - 1e-9);
        else EXPECT_LE(s.lastFillPrice, s.request.price + 1e-9);
    }
    EXPECT_TRUE(filled);
}

// A stock whose key also reads as an option key ("USMSFT": underlying "USMS", month 'F', strike
// 'T') asked for on the option server, as a client asks again for every symbol of its option
// table after a reconnect: the stock stays a stock. Its resting buy far under the market keeps
// resting, and a marketable buy fills at the stock's ask, not at a price the option would have.
TEST(RestingOrdersOnTheWire, AStockAskedForOnTheOptionServerKeepsItsOwnQuotesForItsOrders) {
    CSimServer sim(WireConfig(200));
    ASSERT_TRUE(sim.Start());
    SimTestClient main(ServerConnection::Main);
    LogIn(sim, main);
    ASSERT_TRUE(main.Send(F("A,1,1,USMSFT")));
    ASSERT_TRUE(main.NextMatching([](const std::string& f) { return f.rfind("\x01" "6USMSFT", 0) == 0; }));
    const SimInside stock = sim.Quote("USMSFT");
    ASSERT_GT(stock.bid, 5.0);
    const double far = std::round(stock.bid * 0.8);
    ASSERT_TRUE(main.Send(*ComposeOrderRequest(Request('S', 'B', "LMT", "", far, 0, "LOW"))));
    ASSERT_TRUE(main.NextMatching([](const std::string& f) { return Type(f, 'm'); }));

    SimTestClient option(ServerConnection::Option);
    ASSERT_TRUE(option.Connect(sim.Port(ServerConnection::Option)));
    ASSERT_TRUE(option.Send(F("A,3,1,USMSFT")));
    ASSERT_TRUE(option.NextMatching([](const std::string& f) { return f.rfind("\x01" "6USMSFT", 0) == 0; }));
    // The feed goes on (each update checks the resting orders): no fill.
    EXPECT_FALSE(main.NextMatching([](const std::string& f) { return Type(f, 'e'); }, 500ms));
    const SimInside after = sim.Quote("USMSFT");
    EXPECT_NEAR(after.ask, stock.ask, stock.ask * 0.05) << "the stock's quote became " << after.bid << " " << after.ask;

    ASSERT_TRUE(main.Send(*ComposeOrderRequest(Request('S', 'B', "LMT", "", std::round(stock.ask * 1.2), 0, "HIGH"))));
    const auto fill = main.NextMatching([](const std::string& f) { return Type(f, 'e'); }, 5000ms);
    ASSERT_TRUE(fill);
    for (const SimOrderState& s : sim.Orders()) {
        if (s.tokenId == "LOW") EXPECT_EQ(s.state, 'W');
        if (s.tokenId == "HIGH") {
            EXPECT_EQ(s.state, 'E');
            EXPECT_NEAR(s.lastFillPrice, stock.ask, stock.ask * 0.05);
        }
    }
}

}  // namespace
