// The simulated futures a DOM trades against: the product record on futures Level I, depth on
// the contract's grid around the same walk, the day's reset and field updates, the account's
// margins, the CME and CBOT routes and futures orders that rest until the market comes to them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <tuple>

#include "SimTestClient.h"
#include "net/MarketData.h"
#include "sim/MarketFeed.h"
#include "sim/OrderProtocol.h"
#include "sim/OrderServer.h"
#include "sim/SimProtocol.h"
#include "sim/SimServer.h"

namespace {

using namespace std::chrono_literals;

std::string F(const std::string& body) { return "\x01" + body + "\x03"; }
bool Type(const std::string& f, char t) { return f.size() > 2 && f[1] == t; }

// Comma fields of a frame's body from byte `from` up to the ETX.
std::vector<std::string> Fields(const std::string& frame, size_t from) {
    std::vector<std::string> out;
    std::string body = frame.substr(from, frame.size() - from - 1);
    if (!body.empty() && body.back() == '\x04') body.pop_back();
    std::stringstream in(body);
    std::string f;
    while (std::getline(in, f, ',')) out.push_back(f);
    if (!body.empty() && body.back() == ',') out.emplace_back();
    return out;
}

// A wire price under the contract's notation: compact 32nds for 'c', else decimal.
double Price(double wire, char code) {
    if (code != 'c') return wire;
    const double whole = std::trunc(wire / 100);
    return whole + (wire - whole * 100) / 32;
}

bool OnGrid(double price, double tick) { return std::fabs(price / tick - std::round(price / tick)) < 1e-9; }

struct ProductCase {
    const char* symbol;
    std::string descriptor;  // exchange, price code, 'F'
    double tick, tickValue, maintenance, initial;
    const char* text;        // the contract text begins so
};

// The first futures Level I frame is the product record a DOM takes its contract from.
TEST(FuturesFeed, ProductRecordCarriesTheContract) {
    const ProductCase cases[] = {
        {"USESZ6", "C2F", 0.25, 12.5, 12000, 13200, "E-mini S&P 500 DEC 20"},
        {"USNQH7", "C2F", 0.25, 5.0, 17000, 18700, "E-mini NASDAQ 100 MAR 20"},
        {"USYMZ6", "O0F", 1.0, 5.0, 9000, 9900, "E-mini Dow DEC 20"},
        {"USZBZ6", "OcF", 1.0 / 32, 31.25, 4000, 4400, "30 Year US Treasury Bond DEC 20"},
        {"\\ESZ6", "C2F", 0.25, 12.5, 12000, 13200, "E-mini S&P 500 DEC 20"},
    };
    for (const ProductCase& c : cases) {
        SCOPED_TRACE(c.symbol);
        CMarketFeed feed(3);
        const auto snap = feed.Subscribed(FeedKind::FuturesLevel1, c.symbol, SymbolStatus::Known);
        ASSERT_EQ(snap.size(), 1u);
        const std::string& f = snap[0];
        ASSERT_GE(f.size(), 3u);
        EXPECT_EQ(f[f.size() - 2], '\x04');  // a product record
        const auto v = Fields(f, 2);
        ASSERT_EQ(v.size(), 26u) << f;
        EXPECT_EQ(v[1], c.descriptor);
        EXPECT_DOUBLE_EQ(std::stod(v[15]), c.maintenance);
        EXPECT_DOUBLE_EQ(std::stod(v[16]), c.initial);
        EXPECT_DOUBLE_EQ(std::stod(v[17]), c.tick);
        EXPECT_DOUBLE_EQ(std::stod(v[19]), c.tickValue);
        EXPECT_EQ(v[20].rfind(c.text, 0), 0u) << v[20];
        EXPECT_EQ(v[25], "TUSD");
        const char code = c.descriptor[1];
        for (int i : {2, 3, 4, 5, 6, 7, 8, 24}) {
            ASSERT_FALSE(v[static_cast<size_t>(i)].empty()) << i;
            // The VWAP (24) is a decimal in every notation.
            const double p = i == 24 ? std::stod(v[24]) : Price(std::stod(v[static_cast<size_t>(i)]), code);
            EXPECT_TRUE(OnGrid(p, c.tick)) << i << ' ' << v[static_cast<size_t>(i)];
        }
        EXPECT_DOUBLE_EQ(Price(std::stod(v[6]), code), feed.Day(c.symbol).last);
        EXPECT_LT(std::stod(v[7]), std::stod(v[8]));
    }
    // A future the exchanges do not list keeps decimal cents and sends no margins, so a DOM
    // keeps the margins it has.
    CMarketFeed feed(3);
    const auto other = Fields(feed.Subscribed(FeedKind::FuturesLevel1, "USCLZ6", SymbolStatus::Known)[0], 2);
    EXPECT_EQ(other[1], "CgF");
    EXPECT_TRUE(other[15].empty());
    EXPECT_TRUE(other[16].empty());
    EXPECT_EQ(CMarketFeed::FuturesContractOf("USESS"), nullptr);  // a stock, not ES
    EXPECT_NE(CMarketFeed::FuturesContractOf("USESZ6.G"), nullptr);
}

// Depth follows Level I's walk: one book of five levels a side on the contract's grid, never
// crossed, near the last price, in all three update kinds; the 32nds contract's depth is
// compact, as its Level I is.
TEST(FuturesFeed, DepthLevelsStayOnTheGridAroundTheWalk) {
    for (auto [symbol, code, tick] : {std::tuple{"USESZ6", '2', 0.25}, std::tuple{"USZBZ6", 'c', 1.0 / 32}}) {
        SCOPED_TRACE(symbol);
        CMarketFeed feed(11);
        feed.Subscribed(FeedKind::FuturesLevel1, symbol, SymbolStatus::Known);
        double bid[5] = {}, ask[5] = {};
        const auto snap = feed.Subscribed(FeedKind::FuturesDepth, symbol, SymbolStatus::Known);
        ASSERT_EQ(snap.size(), 6u);
        for (int i = 0; i < 5; ++i) {
            CFuturesDepthSnapshotMsg m;
            ASSERT_TRUE(ReadFuturesDepthSnapshot(snap[static_cast<size_t>(i)], m)) << snap[static_cast<size_t>(i)];
            EXPECT_EQ(m.level, i);
            bid[i] = Price(*m.bidPrice, code);
            ask[i] = Price(*m.askPrice, code);
        }
        CFuturesDepthSnapshotMsg end;
        ASSERT_TRUE(ReadFuturesDepthSnapshot(snap.back(), end));
        EXPECT_EQ(end.marker, '@');
        std::set<char> sides;
        for (uint64_t step = 0; step < 600; ++step) {
            // Level I and depth take turns on the one walk.
            feed.Update(FeedKind::FuturesLevel1, symbol, step);
            const std::string f = feed.Update(FeedKind::FuturesDepth, symbol, step);
            CFuturesDepthMsg m;
            ASSERT_TRUE(ReadFuturesDepth(f, m)) << f;
            sides.insert(m.sides);
            if (m.bidPrice) bid[m.level] = Price(*m.bidPrice, code);
            if (m.askPrice) ask[m.level] = Price(*m.askPrice, code);
            EXPECT_EQ(m.bidPrice.has_value(), m.sides != '2') << f;
            EXPECT_EQ(m.askPrice.has_value(), m.sides != '1') << f;
            const double last = feed.Day(symbol).last;
            for (int i = 0; i < 5; ++i) {
                ASSERT_TRUE(OnGrid(bid[i], tick) && OnGrid(ask[i], tick)) << f;
                ASSERT_LE(bid[i], last) << f;
                ASSERT_GE(ask[i], last) << f;
                ASSERT_LT(last - bid[i], 100 * tick) << f;
                ASSERT_LT(ask[i] - last, 100 * tick) << f;
            }
            ASSERT_LT(*std::max_element(bid, bid + 5), *std::min_element(ask, ask + 5)) << f;
        }
        EXPECT_EQ(sides, (std::set<char>{'1', '2', '3'}));
    }
}

// 'J' field updates carry the walk's last; 'L' starts a new day from it.
TEST(FuturesFeed, FieldUpdatesAndTheNewDay) {
    CMarketFeed feed(7);
    feed.Subscribed(FeedKind::FuturesLevel1, "USZBZ6", SymbolStatus::Known);
    int lastUpdates = 0;
    for (uint64_t step = 0; step < 64; ++step) {
        const std::string f = feed.Update(FeedKind::FuturesLevel1, "USZBZ6", step);
        CFieldUpdateMsg m;
        if (!Type(f, '4') || !ReadFieldUpdate(f, m) || m.code != 'J') continue;
        ++lastUpdates;
        EXPECT_DOUBLE_EQ(Price(*m.value, 'c'), feed.Day("USZBZ6").last) << f;
        EXPECT_EQ(Fields(f, 3)[1], "OcF");
    }
    EXPECT_GT(lastUpdates, 0);

    const double last = feed.Day("USZBZ6").last;
    const std::string day = feed.NewTradingDay("USZBZ6");
    CFieldUpdateMsg m;
    ASSERT_TRUE(ReadFieldUpdate(day, m)) << day;
    EXPECT_EQ(m.code, 'L');
    EXPECT_EQ(m.symbol, "USZBZ6");
    EXPECT_DOUBLE_EQ(Price(*m.value, 'c'), last);
    EXPECT_EQ(Fields(day, 3)[1], "OcF");
    EXPECT_DOUBLE_EQ(feed.Day("USZBZ6").previousClose, last);
    EXPECT_DOUBLE_EQ(feed.Day("USZBZ6").open, last);
    // The day's volume starts again: the next full record counts only the new day's trades.
    std::string record;
    for (uint64_t step = 0; step < 8 && record.empty(); ++step) {
        const std::string f = feed.Update(FeedKind::FuturesLevel1, "USZBZ6", step);
        if (Type(f, '6')) record = f;
    }
    ASSERT_FALSE(record.empty());
    EXPECT_LE(std::stoll(Fields(record, 2)[11]), 50);
}

// A client's main and option connections with a session of account ACC1.
class FuturesSession : public ::testing::Test {
protected:
    void Start(SimConfig c) {
        c.gatewayPort = 0;
        c.accounts = {"ACC1"};
        c.askAccountSelection = false;
        sim_ = std::make_unique<CSimServer>(c);
        ASSERT_TRUE(sim_->Start());
        ASSERT_TRUE(main_.Connect(sim_->Port(ServerConnection::Main)));
        ASSERT_TRUE(main_.Send(*ComposeLoginRequest("alice", "pw")));
        // The session record the client forwards to the option server.
        CSessionTicketMsg ticket;
        const auto record = main_.NextMatching([&](const std::string& f) { return ReadSessionTicket(f, ticket); });
        ASSERT_TRUE(record);
        ticket_ = *record;
        loginFrames_.clear();
        for (;;) {
            const auto f = main_.Next();
            ASSERT_TRUE(f);
            loginFrames_.push_back(*f);
            if (Type(*f, 'k')) break;
        }
        ASSERT_TRUE(option_.Connect(sim_->Port(ServerConnection::Option)));
        ASSERT_TRUE(option_.Send(ticket_));
    }
    std::optional<std::string> Next(SimTestClient& c, char type, std::chrono::milliseconds timeout = 2000ms) {
        return c.NextMatching([type](const std::string& f) { return Type(f, type); }, timeout);
    }

    std::unique_ptr<CSimServer> sim_;
    SimTestClient main_{ServerConnection::Main};
    SimTestClient option_{ServerConnection::Option};
    std::string ticket_;
    std::vector<std::string> loginFrames_;
};

// The account's margins follow the product record, for the account of the option
// connection's session only; 'Y' and 'L' on demand reach the contract's subscribers.
TEST_F(FuturesSession, MarginsFollowTheProductRecordAndTheDayResets) {
    SimConfig c;
    c.ratePerSecond = 0;
    c.orders.loginLists = false;
    c.futuresMarginRates = {{"ACC1", 0.5}};
    Start(c);
    ASSERT_TRUE(option_.Send(F("A,5,1,USESZ6")));
    const auto record = option_.Next();
    ASSERT_TRUE(record && Type(*record, '6'));
    EXPECT_EQ((*record)[record->size() - 2], '\x04');
    const auto margins = option_.Next();
    ASSERT_TRUE(margins);
    CFuturesMarginMsg y;
    ASSERT_TRUE(ReadFuturesMargin(*margins, y)) << *margins;
    EXPECT_EQ(y.symbol, "USESZ6");
    EXPECT_EQ(y.account, "ACC1");
    EXPECT_DOUBLE_EQ(*y.initialMargin, 6600);
    EXPECT_DOUBLE_EQ(*y.maintenanceMargin, 6000);

    // A contract without exchange margins, and a connection without a session: no 'Y'.
    ASSERT_TRUE(option_.Send(F("A,5,1,USCLZ6")));
    ASSERT_TRUE(Next(option_, '6'));
    EXPECT_FALSE(Next(option_, 'Y', 300ms));
    SimTestClient bare(ServerConnection::Option);
    ASSERT_TRUE(bare.Connect(sim_->Port(ServerConnection::Option)));
    ASSERT_TRUE(bare.Send(F("A,5,1,USESZ6")));
    ASSERT_TRUE(Next(bare, '6'));
    EXPECT_FALSE(Next(bare, 'Y', 300ms));

    // On demand, any account and values, to every subscriber of the contract.
    EXPECT_EQ(sim_->SendFuturesMargins("USESZ6", "OTHER", -1, 5000), 2);
    const auto other = Next(option_, 'Y');
    ASSERT_TRUE(other);
    ASSERT_TRUE(ReadFuturesMargin(*other, y));
    EXPECT_EQ(y.account, "OTHER");
    EXPECT_DOUBLE_EQ(*y.initialMargin, -1);
    EXPECT_DOUBLE_EQ(*y.maintenanceMargin, 5000);

    const double last = sim_->Quote("USESZ6").bid + 0.25;  // the walk's price, a tick inside
    EXPECT_EQ(sim_->NewTradingDay("USESZ6"), 2);
    EXPECT_EQ(sim_->NewTradingDay("USNQZ6"), 0);  // nobody subscribed
    const auto reset = option_.NextMatching([](const std::string& f) { return Type(f, '4') && f[2] == 'L'; });
    ASSERT_TRUE(reset);
    CFieldUpdateMsg l;
    ASSERT_TRUE(ReadFieldUpdate(*reset, l));
    EXPECT_DOUBLE_EQ(*l.value, last);
}

// The session offers CME and CBOT; a futures order on either route rests until the feed's walk
// reaches its limit and then fills at the market, its 32nds price written exactly.
TEST_F(FuturesSession, FuturesOrdersOnCmeAndCbotRestUntilTheMarketReachesThem) {
    SimConfig c;
    c.ratePerSecond = 0;
    c.availableRoutes = {"ARCA"};
    c.orders.accounts["ACC1"].accountMessages = {{'B', {"ACC1", "T", "", "", "", "", "ARCA", ""}}};
    AddFuturesRoutes(c);
    Start(c);
    bool routesOffered = false, routesAllowed = false;
    for (const std::string& f : loginFrames_) {
        CRouteAvailabilityMsg r;
        if (Type(f, 'i') && ReadRouteAvailability(f, r)) routesOffered = r.flagged[35] && r.flagged[47] && r.flagged[3];
        if (Type(f, 'a') && f.find(",ACC1,") != std::string::npos && f.find(",ARCA,CME,CBOT,") != std::string::npos)
            routesAllowed = true;
    }
    EXPECT_TRUE(routesOffered);
    EXPECT_TRUE(routesAllowed);

    auto order = [](const std::string& symbol, const std::string& route, char side, double price, const std::string& token) {
        COrderRequest r;
        r.kind = 'F';
        r.symbol = symbol;
        r.account = "ACC1";
        r.price = price;
        r.quantity = 2;
        r.side = side;
        r.condition = "LMT";
        r.route = route;
        r.orderId = token;
        return *ComposeOrderRequest(r);
    };
    const SimInside zb = sim_->Quote("USZBZ6");
    const SimInside es = sim_->Quote("USESZ6");
    // Marketable: fills at once at the ask, a 32nds price in full.
    ASSERT_TRUE(main_.Send(order("USZBZ6", "CBOT", 'B', zb.ask, "NOW")));
    const auto now = Next(main_, 'e');
    ASSERT_TRUE(now);
    char exact[32];
    std::snprintf(exact, sizeof exact, ",%.7f,", zb.ask);
    if (OnGrid(zb.ask, 1.0 / 16)) std::snprintf(exact, sizeof exact, ",%.4f,", zb.ask);
    EXPECT_NE(now->find(exact), std::string::npos) << *now << " " << exact;
    // Away from the market: both rest while nothing moves.
    ASSERT_TRUE(main_.Send(order("USZBZ6", "CBOT", 'B', zb.bid - 1.0 / 32, "ZB")));
    ASSERT_TRUE(main_.Send(order("USESZ6", "CME", 'S', es.ask + 0.25, "ES")));
    EXPECT_FALSE(Next(main_, 'e', 300ms));
    int working = 0;
    for (const SimOrderState& s : sim_->Orders()) working += s.state == 'W';
    EXPECT_EQ(working, 2);

    // The DOM's subscriptions move the walks; each order fills where the market reached it.
    sim_->Stop();
    c.ratePerSecond = 500;
    Start(c);
    const SimInside zb2 = sim_->Quote("USZBZ6");
    const SimInside es2 = sim_->Quote("USESZ6");
    ASSERT_TRUE(main_.Send(order("USZBZ6", "CBOT", 'B', zb2.bid - 1.0 / 32, "ZB")));
    ASSERT_TRUE(main_.Send(order("\\ESZ6", "CME", 'S', es2.ask + 0.25, "ES")));
    ASSERT_TRUE(Next(main_, 'o'));
    ASSERT_TRUE(option_.Send(F("A,5,1,USZBZ6")));
    ASSERT_TRUE(option_.Send(F("A,6,1,USESZ6")));
    std::set<std::string> filled;
    for (int i = 0; i < 2; ++i) {
        const auto e = Next(main_, 'e', 20000ms);
        ASSERT_TRUE(e) << "fills so far: " << filled.size();
        filled.insert(Fields(*e, 3)[1]);
    }
    EXPECT_EQ(filled.size(), 2u);
    for (const SimOrderState& s : sim_->Orders()) {
        EXPECT_EQ(s.state, 'E') << s.request.symbol;
        if (s.request.side == 'B') EXPECT_LE(s.lastFillPrice, s.request.price + 1e-9);
        else EXPECT_GE(s.lastFillPrice, s.request.price - 1e-9);
    }
}

// The run command's "FuturesInfo.txt" lists contracts the simulated exchanges quote, each under
// the exchange whose route trades it.
TEST(FuturesInfoFile, ListsTheSimulatedContracts) {
    std::ifstream in(std::string(KV_SOURCE_DIR) + "/sim/data/FuturesInfo.txt", std::ios::binary);
    ASSERT_TRUE(in);
    std::string line;
    int products = 0;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        SCOPED_TRACE(line);
        const auto f = Fields("," + line + "\x03", 1);  // field 0 is the exchange
        ASSERT_EQ(f.size(), 7u);
        ASSERT_TRUE(f[0] == "CME" || f[0] == "CBOT");
        EXPECT_FALSE(f[3].empty());
        EXPECT_TRUE(f[5] == "E" || f[5] == "F");
        EXPECT_EQ(f[4], "3-6-9-12-");
        for (const std::string& root : {f[1], f[2]}) {
            if (root.empty()) continue;
            const auto* contract = CMarketFeed::FuturesContractOf("US" + root + f[6]);
            ASSERT_NE(contract, nullptr) << root;
            EXPECT_EQ(contract->exchange, f[0] == "CME" ? 'C' : 'O');
            EXPECT_EQ(f[3], contract->description);
        }
        ++products;
    }
    EXPECT_GE(products, 4);
}

}  // namespace
