// The simulated order server from the wire: orders renamed to TradeIDs, confirmed, filled at
// the simulated prices at once or in parts, held, refused, cancelled and replaced; echoes and
// drop copies to the account's other sessions; the lists and account data at log-in; messages on
// demand and the scenario words.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <thread>

#include "SimTestClient.h"
#include "sim/OrderProtocol.h"
#include "sim/OrderServer.h"
#include "sim/SimProtocol.h"
#include "sim/SimServer.h"

namespace {

using namespace std::chrono_literals;

// Puts the frame bytes around a body. Where a test compares just the start of a frame, it cuts
// this result with substr so that the closing \x03 drops out of the comparison.
std::string F(const std::string& body) { return "\x01" + body + "\x03"; }
// The type byte follows the opening \x01, so it sits at index 1; the size check comes first to
// keep that index valid.
bool Type(const std::string& f, char t) { return f.size() > 2 && f[1] == t; }

// Writes prices with four decimals, as the server's frames do, so a quoted double can be searched
// for as text.
std::string Price(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    return buf;
}

// 03-05-2024 14:07:09 local time: every order event carries it, a listed order its date.
std::time_t FixedMoment() {
    std::tm tm{};
    // std::tm counts years from 1900 and months from 0, so 124 and 2 mean March 2024.
    tm.tm_year = 124;
    tm.tm_mon = 2;
    tm.tm_mday = 5;
    tm.tm_hour = 14;
    tm.tm_min = 7;
    tm.tm_sec = 9;
    // A negative value makes mktime work out daylight saving itself, so the local time stays
    // 14:07:09 whatever the zone of the machine.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

// The fixed clock lets the tests compare whole frames, time included. The port is left at 0, so
// clients ask the started server for its real one through Port(). With account selection off, a
// log-in runs straight through to the lists.
SimConfig OrderConfig() {
    SimConfig c;
    c.gatewayPort = 0;
    c.ratePerSecond = 0;  // no walk: the inside market stays where Quote() says
    c.fixedClock = FixedMoment();
    c.accounts = {"ACC1"};
    c.askAccountSelection = false;
    return c;
}

// The token is the client's own order number in a new order. In a cancel-replace the same field
// carries the TradeID the server gave, as in Order("700001", ...).
COrderRequest Order(const std::string& token, char side, double price, int quantity, const std::string& condition = "LMT") {
    COrderRequest r;
    r.symbol = "USMSFT";
    r.account = "ACC1";
    r.price = price;
    r.quantity = quantity;
    r.side = side;
    r.condition = condition;
    r.route = "ARCA";
    r.user = "alice";
    r.orderId = token;
    return r;
}

// gtest builds a new fixture for each test, so servers and their TradeID counters are not shared
// between tests. Tests that loop over several configurations reset server_ themselves.
class OrderServerTest : public ::testing::Test {
protected:
    void StartWith(SimConfig c) {
        server_ = std::make_unique<CSimServer>(std::move(c));
        std::string error;
        ASSERT_TRUE(server_->Start(&error)) << error;
    }
    // Logs in and returns the frames between the session record and 'k'.
    std::vector<std::string> LogIn(SimTestClient& main) {
        // Failures come back as a single line of text in place of the frames, so a comparison with
        // the expected lists fails and prints the reason.
        std::vector<std::string> lists;
        if (!main.Connect(server_->Port(ServerConnection::Main)) || !main.Send(*ComposeLoginRequest("alice", "pw")))
            return {"connect failed"};
        bool afterTicket = false;
        // The order of the three checks matters: 'k' ends the list before it can be stored, and
        // the flag is set after the push, so the 'q' record itself stays out. If no further frame
        // arrives, the loop ends and the missing 'k' is reported.
        while (auto f = main.Next()) {
            if (Type(*f, 'k')) return lists;
            if (afterTicket) lists.push_back(*f);
            if (SessionReplyCode(*f) == 'q') afterTicket = true;
        }
        return {"no 'k'"};
    }
    // Composing returns an optional that is dereferenced unchecked, so the order given must be one
    // the composer accepts. Malformed orders are sent as raw frames instead.
    void Send(SimTestClient& main, const COrderRequest& r) { ASSERT_TRUE(main.Send(*ComposeOrderRequest(r))); }
    // The frames that arrive within `quiet` of each other.
    static std::vector<std::string> Drain(SimTestClient& main, std::chrono::milliseconds quiet = 300ms) {
        // The wait restarts with each frame, so the end is found by silence. Choose `quiet` longer
        // than the largest gap expected between frames, or late frames leak into the next Drain.
        std::vector<std::string> out;
        while (auto f = main.Next(quiet)) out.push_back(*f);
        return out;
    }
    std::unique_ptr<CSimServer> server_;
};

TEST_F(OrderServerTest, TheLogInListsCarryTheAccountsPositionsOrdersAndData) {
    SimConfig c = OrderConfig();
    // operator[] creates the account's book on first use; the reference then fills it in place
    // inside the config, which must happen before StartWith copies it.
    SimAccountBook& book = c.orders.accounts["ACC1"];
    // After symbol, underlying, price and shares come the trade type, 'T' for long or 'F' for
    // short, the open or close code, the kind and the locked flag, in the order the PD rows below
    // print them.
    book.positions = {{"USMSFT", "", 310.25, 100, 'C', 'T', "", 'S', false},
                      {"USTSLA", "", 180.5, 50, 'S', 'F', "", 'S', true}};
    // Side, condition, route and currency are left at their defaults, which the expected row shows
    // as B, LMT, ARCA and USD. The row's date comes from the fixed clock and its time from o.time.
    SimListedOrder o;
    o.symbol = "USIBM";
    o.price = 140.1;
    o.quantity = 200;
    o.open = 200;
    o.orderId = "555";
    o.time = "09:30:00";
    book.orders = {o};
    book.accountMessages = {{'D', {"50000.00", "25000.00", "100000.00"}}};
    book.balance = SimAccountBook::Balance{50000, 100000, 25000};
    // The alert is stored without an account; the server puts ACC1 in after the kind letter,
    // giving w,s,ACC1,hi.
    book.alerts = {{'s', {"hi", "USMSFT", "T", "F", "F", "0", "1", "320.0000", "0.0000", "P", "0", "", "", "D", "B", "F", "F", ""}}};
    // Four values are given, and the expected row pads them with 13 commas to a fixed 17 fields
    // after the 'r'.
    book.basketLines = {{"tech", "B", "100", "USMSFT"}};
    book.bulletGrants = {{"USMSFT", 300}};
    c.orders.accounts["OTHER"].positions = {{"USAAPL", "", 1, 1, 'C', 'T', "", 'S', false}};
    StartWith(c);
    SimTestClient main(ServerConnection::Main);
    const std::vector<std::string> want = {
        F("t,PD,*"),
        F("t,PD,USMSFT,,310.2500,100,C,T,,S,F"),
        F("t,PD,USTSLA,,180.5000,50,S,F,,S,T"),
        F("t,PD,@"),
        F("t,TL,*"),
        F("t,TL,P,S,USIBM,B,,140.1000,200,200,,03-05-2024 09:30:00,555,R555,D,0,,C,LMT,0.0000,ARCA,,S, ,?4=USD"),
        F("t,TL,@"),
        F("a,D,50000.00,25000.00,100000.00"),
        F("\x11,ACC1,50000.00,100000.00,25000.00"),
        F("w,s,ACC1,hi,USMSFT,T,F,F,0,1,320.0000,0.0000,P,0,,,D,B,F,F,"),
        F("r,*"),
        F("r,tech,B,100,USMSFT" + std::string(13, ',')),
        F("r,@"),
        F("x,*"),
        F("x,USMSFT,300"),
        F("x,@"),
    };
    // Comparing the whole vector also checks the sequence: positions, orders, account messages,
    // balance, alerts, basket lines and bullet grants. Lists have '*' and '@' marks around them,
    // single messages do not.
    EXPECT_EQ(LogIn(main), want);  // nothing of the other account
}

TEST_F(OrderServerTest, AMarketableBuyIsRenamedToItsTradeIdAndFilledAtTheAsk) {
    StartWith(OrderConfig());
    SimTestClient main(ServerConnection::Main);
    LogIn(main);
    const SimInside q = server_->Quote("USMSFT");
    // With ask and bid equal, the checks below could not tell a fill at one from a fill at the
    // other.
    ASSERT_GT(q.ask, q.bid);
    // The limit lies 0.05 above the ask, yet the fill is expected at the ask: the limit decides
    // whether the order trades, not at what price.
    Send(main, Order("17", 'B', q.ask + 0.05, 100));
    // The 'o' frame is the link between the two names: it carries the new TradeID 700001 beside
    // the client's token 17. In the 'e' frame 100 shares are filled and 0 are left, and the
    // closing F marks the last fill; a partial one ends in T.
    EXPECT_EQ(Drain(main), (std::vector<std::string>{
                               F("o,0,700001,17,100,0,03-05-2024 14:07:09"),
                               F("m,0,700001,R700001,,03-05-2024 14:07:09,0,,"),
                               F("e,0,700001,R700001,X1," + Price(q.ask) + ",100,0,0.00,03-05-2024 14:07:09,ARCA,F"),
                           }));
    // A marketable sell fills at the bid, a market order at the inside.
    Send(main, Order("18", 'S', q.bid - 0.05, 10));
    // A price of 0 is accepted because the condition is MKT. The same price on an LMT order is
    // refused with -2.
    Send(main, Order("19", 'S', 0, 10, "MKT"));
    std::vector<std::string> fills;
    for (const auto& f : Drain(main))
        if (Type(f, 'e')) fills.push_back(f);
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_NE(fills[0].find("," + Price(q.bid) + ",10,0,"), std::string::npos) << fills[0];
    EXPECT_NE(fills[1].find("," + Price(q.bid) + ",10,0,"), std::string::npos) << fills[1];
    // Filled orders stay in the server's list, in the order they arrived, so index 0 is still the
    // first buy.
    const auto orders = server_->Orders();
    ASSERT_EQ(orders.size(), 3u);
    EXPECT_EQ(orders[0].tokenId, "17");
    EXPECT_EQ(orders[0].state, 'E');
}

TEST_F(OrderServerTest, EachBehaviourAnswersItsOwnWay) {
    // Each entry of types joins a frame's type byte and its result digit, so "m1" is an 'm' frame
    // that reports a refusal. A state of 0 means the server keeps no order at all.
    struct Case {
        const char* name;
        SimOrderBehaviour behaviour;
        double offset;  // from the ask, for a buy
        std::vector<std::string> types;  // type bytes of the answers
        char state;
    };
    SimOrderBehaviour fill{SimOrderAction::Fill}, hold{SimOrderAction::Hold}, refuse{SimOrderAction::Refuse},
        marketRefuse{SimOrderAction::MarketRefuse}, autoB{SimOrderAction::Auto};
    refuse.reason = -6;
    marketRefuse.reason = -22;
    // The offset makes the limit marketable at +1 and not at -1. Hold gets a marketable limit and
    // Fill one that is not, so both cases show the behaviour overriding the market; Auto follows
    // it.
    const Case cases[] = {
        {"auto, not marketable: held", autoB, -1.0, {"o0", "m0"}, 'W'},
        {"hold, marketable", hold, +1.0, {"o0", "m0"}, 'W'},
        {"fill, not marketable: at the limit", fill, -1.0, {"o0", "m0", "e0"}, 'E'},
        {"refuse", refuse, +1.0, {"o1"}, 0},
        {"market refuses", marketRefuse, +1.0, {"o0", "m1"}, 'J'},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SimConfig c = OrderConfig();
        c.orders.rules = {{"USMSFT", 'B', "", k.behaviour}};
        StartWith(c);
        SimTestClient main(ServerConnection::Main);
        LogIn(main);
        // The quote can be read after the log-in and still hold when the order arrives, because
        // the configuration has no price walk.
        const double limit = server_->Quote("USMSFT").ask + k.offset;
        Send(main, Order("5", 'B', limit, 100));
        std::vector<std::string> types;
        std::string last;
        for (const auto& f : Drain(main, 200ms)) {
            // Index 0 is the frame byte and index 2 a comma, so 1 and 3 pick "o0" out of an
            // o,0,... frame.
            types.push_back(std::string{f[1], f[3]});
            last = f;
        }
        EXPECT_EQ(types, k.types);
        if (k.behaviour.action == SimOrderAction::Refuse) {
            // A refused order gets no TradeID: the field holds 0, and the client recognises its
            // order by token 5.
            EXPECT_EQ(last, F("o,1,0,5,100,-6,03-05-2024 14:07:09"));
        } else if (k.behaviour.action == SimOrderAction::MarketRefuse) {
            EXPECT_NE(last.find(",-22,"), std::string::npos) << last;
        } else if (k.behaviour.action == SimOrderAction::Fill) {
            EXPECT_NE(last.find("," + Price(limit) + ",100,0,"), std::string::npos) << last;
        }
        const auto orders = server_->Orders();
        if (k.state) {
            ASSERT_EQ(orders.size(), 1u);
            EXPECT_EQ(orders[0].state, k.state);
        } else {
            EXPECT_TRUE(orders.empty());
        }
        // Assigning a new server would build it before destroying the old one, so the old one is
        // dropped here first.
        server_.reset();
    }
}

TEST_F(OrderServerTest, FillsInPartsComeOnePerDelayAndStopAtACancel) {
    SimConfig c = OrderConfig();
    // Three parts with 150 ms before each. The order's limit of 5 is also the fill price looked
    // for below.
    c.orders.defaultBehaviour = {SimOrderAction::FillInParts, 3, 150ms};
    StartWith(c);
    SimTestClient main(ServerConnection::Main);
    LogIn(main);
    Send(main, Order("1", 'B', 5, 100));
    // The clock starts once the order is confirmed, so the time for sending it does not count
    // towards the delays.
    ASSERT_TRUE(main.NextMatching([](const std::string& f) { return Type(f, 'm'); }));
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::string> volumes;
    for (int i = 0; i < 3; ++i) {
        const auto f = main.NextMatching([](const std::string& x) { return Type(x, 'e'); });
        ASSERT_TRUE(f);
        // The 8 skips ",5.0000," itself, and the six characters after it hold the filled and
        // remaining shares. In the last part "34,0,0" runs one digit into the 0.00 field.
        volumes.push_back(f->substr(f->find(",5.0000,") + 8, 6));
    }
    // Three delays make 450 ms. The bound is 400 because the clock starts when the client reads
    // the 'm' frame, a little after the server sent it.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 400ms);  // three delays, not one burst
    // 100 / 3 gives 33 for the first two parts, and the last takes the remaining 34, so the parts
    // add up to the full quantity; 67, 34 and 0 are left.
    EXPECT_EQ(volumes, (std::vector<std::string>{"33,67,", "33,34,", "34,0,0"}));  // the rest with the last

    // A cancel between the parts: the remaining parts never come.
    Send(main, Order("2", 'B', 5, 100));
    ASSERT_TRUE(main.NextMatching([](const std::string& f) { return Type(f, 'e'); }));
    ASSERT_TRUE(main.Send(*ComposeCancelRequest("700002")));
    // Waiting 500 ms covers more than three delays, so a part still scheduled after the cancel
    // would show up as an extra frame.
    const auto rest = Drain(main, 500ms);
    ASSERT_EQ(rest.size(), 3u);
    EXPECT_EQ(rest[0], F("c,0,700002,R700002,0"));
    EXPECT_EQ(rest[1], F("b,0,700002,R700002,,03-05-2024 14:07:09,0,,"));
    EXPECT_EQ(rest[2].substr(0, 20), F("f,0,700002,R700002,").substr(0, 20));
}

TEST_F(OrderServerTest, CancelsAreRefusedForUnknownFilledAndConfiguredOrders) {
    SimConfig c = OrderConfig();
    SimOrderBehaviour stubborn{SimOrderAction::Hold};
    stubborn.cancelRefusal = -21;
    // The rule's side is 0 rather than 'B' or 'S', and it still applies to the buy sent below.
    c.orders.rules = {{"USIBM", 0, "", stubborn}};
    StartWith(c);
    SimTestClient main(ServerConnection::Main);
    LogIn(main);
    const SimInside q = server_->Quote("USMSFT");
    Send(main, Order("1", 'B', q.ask, 100));  // filled at once: 700001
    COrderRequest ibm = Order("2", 'B', 1, 100);
    ibm.symbol = "USIBM";
    Send(main, ibm);  // held, cancels refused: 700002
    // Clears the answers to both orders, so that each cancel below can be compared with exactly
    // one frame.
    Drain(main, 200ms);
    // The unknown order is answered with its ID and an empty field where the known ones have their
    // R number. The codes tell unknown (-25), already filled (-19) and refused by configuration
    // (-21) apart.
    const std::pair<const char*, std::string> cases[] = {
        {"999", F("c,1,999,,-25")},
        {"700001", F("c,1,700001,R700001,-19")},
        {"700002", F("c,1,700002,R700002,-21")},
    };
    for (const auto& [id, answer] : cases) {
        ASSERT_TRUE(main.Send(*ComposeCancelRequest(id)));
        EXPECT_EQ(Drain(main, 200ms), std::vector<std::string>{answer}) << id;
    }
    EXPECT_EQ(server_->Orders()[1].state, 'W');
}

TEST_F(OrderServerTest, AReplaceIsCommittedOrRefusedAndTheNewPriceCanFill) {
    SimConfig c = OrderConfig();
    SimOrderBehaviour noReplace{SimOrderAction::Hold};
    noReplace.replaceRefusal = -33;
    c.orders.rules = {{"USIBM", 0, "", noReplace}};
    StartWith(c);
    SimTestClient main(ServerConnection::Main);
    LogIn(main);
    const SimInside q = server_->Quote("USMSFT");
    Send(main, Order("1", 'B', q.ask - 1, 100));  // held
    Drain(main, 200ms);
    // Names the order by its TradeID and moves the limit up from ask - 1 to the ask, which makes
    // the resting order marketable, while the quantity goes from 100 to 200.
    COrderRequest changed = Order("700001", 'B', q.ask, 200);
    ASSERT_TRUE(main.Send(*ComposeCancelReplaceRequest(changed)));
    const auto frames = Drain(main);
    // The replace is confirmed with 'm', committed with 'f' and 'M', and then filled for the new
    // quantity of 200 with nothing left. The TradeID stays 700001 throughout.
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0], F("m,0,700001,R700001,,03-05-2024 14:07:09,0,,"));  // the client's 'Y' becomes 'd'
    EXPECT_EQ(frames[1].substr(0, 20), F("f,M,700001,R700001,").substr(0, 20));
    EXPECT_NE(frames[2].find(",700001,R700001,X"), std::string::npos);
    EXPECT_NE(frames[2].find("," + Price(q.ask) + ",200,0,"), std::string::npos) << frames[2];

    // Refusals restore the order on the client: 'c' '2'.
    COrderRequest ibm = Order("2", 'B', 1, 100);
    ibm.symbol = "USIBM";
    Send(main, ibm);
    Drain(main, 200ms);
    ibm.orderId = "700002";
    ibm.price = 2;
    ASSERT_TRUE(main.Send(*ComposeCancelReplaceRequest(ibm)));
    EXPECT_EQ(Drain(main, 200ms), std::vector<std::string>{F("c,2,700002,R700002,-33")});
    // Fills 60 of the 100 held shares, so that the next replace can ask for a total no higher than
    // what is already done.
    ASSERT_TRUE(server_->FillOrder("700002", 60));
    Drain(main, 200ms);
    SimOrderBehaviour plain{SimOrderAction::Hold};
    server_->SetOrderBehaviour(plain);
    // A replace quantity is the new total, not the open rest: 60 wanted with 60 filled would leave
    // nothing to work, and the answer is -33 again.
    ibm.quantity = 60;  // not above what is filled
    ASSERT_TRUE(main.Send(*ComposeCancelReplaceRequest(ibm)));
    EXPECT_EQ(Drain(main, 200ms), std::vector<std::string>{F("c,2,700002,R700002,-33")});
    ibm.orderId = "424242";
    ASSERT_TRUE(main.Send(*ComposeCancelReplaceRequest(ibm)));
    EXPECT_EQ(Drain(main, 200ms), std::vector<std::string>{F("c,2,424242,,-25")});
    // The refused replaces asked for a price of 2, and the order must still stand at its original
    // 1.
    EXPECT_DOUBLE_EQ(server_->Orders()[1].request.price, 1.0);
}

TEST_F(OrderServerTest, BadOrdersAreRefusedByNameAndNamelessOnesAreNotAnswered) {
    StartWith(OrderConfig());
    SimTestClient main(ServerConnection::Main);
    ASSERT_TRUE(main.Connect(server_->Port(ServerConnection::Main)));
    // Connected but not yet logged in, the session still gets an answer by its token, with reason
    // -23.
    Send(main, Order("1", 'B', 10, 100));  // before the log-in
    EXPECT_EQ(main.Next().value_or(""), F("o,1,0,1,100,-23,03-05-2024 14:07:09"));
    LogIn(main);
    COrderRequest other = Order("2", 'B', 10, 100);
    other.account = "ACC9";
    // Three reasons for orders that read correctly: an account that is not the session's (-3), a
    // quantity of 0 (-16) and a limit price of 0 (-2).
    const std::pair<COrderRequest, std::string> cases[] = {
        {other, F("o,1,0,2,100,-3,03-05-2024 14:07:09")},
        {Order("3", 'B', 10, 0), F("o,1,0,3,0,-16,03-05-2024 14:07:09")},
        {Order("4", 'B', 0, 100), F("o,1,0,4,100,-2,03-05-2024 14:07:09")},
    };
    for (const auto& [order, answer] : cases) {
        Send(main, order);
        EXPECT_EQ(Drain(main, 200ms), std::vector<std::string>{answer});
    }
    // A price the client never writes, but an order id to answer to.
    ASSERT_TRUE(main.Send(F("S,USMSFT,,ACC1,abc,100,B,D,0,C,,LMT,ARCA,,0.0000,,alice, ,5,@0.0000,,?19=USD")));
    // The answer shows quantity 0 although the frame says 100, because reading failed at the
    // price. The token was still recovered, so the client can be told which order it was.
    EXPECT_EQ(Drain(main, 200ms), std::vector<std::string>{F("o,1,0,5,0,-2,03-05-2024 14:07:09")});
    // The counter is compared with its earlier value, since the unreadable price above may already
    // have been counted.
    const uint64_t before = server_->MalformedRequests();
    ASSERT_TRUE(main.Send(F("S,USMSFT")));
    ASSERT_TRUE(main.Send(F("C,")));
    EXPECT_TRUE(Drain(main, 200ms).empty());
    EXPECT_EQ(server_->MalformedRequests(), before + 2);
    // Covers the whole test: none of the refused or unreadable requests may leave an order behind.
    EXPECT_TRUE(server_->Orders().empty());
}

TEST_F(OrderServerTest, OtherSessionsOfTheAccountGetEchoesAndEventsOrDropCopies) {
    for (const bool dropCopies : {false, true}) {
        SCOPED_TRACE(dropCopies ? "drop copies" : "echoes");
        SimConfig c = OrderConfig();
        c.orders.dropCopies = dropCopies;
        StartWith(c);
        // The first session sends the order and the second watches; both are logged in to the same
        // account before it goes out.
        SimTestClient a(ServerConnection::Main), b(ServerConnection::Main);
        LogIn(a);
        LogIn(b);
        const SimInside q = server_->Quote("USMSFT");
        COrderRequest order = Order("9", 'S', q.bid, 100);
        order.tradeType = 'S';  // a short sale
        Send(a, order);
        ASSERT_EQ(Drain(a).size(), 3u);  // 'o', 'm', 'e' to the sender either way
        const auto seen = Drain(b);
        if (!dropCopies) {
            // The watcher sees four frames, the echoed request and then the sender's 'o', 'm' and
            // 'e'.
            ASSERT_EQ(seen.size(), 4u);
            // The echo inserts '{' and a comma after the frame byte, so substr(1) drops the
            // request's own opening byte before the rest is appended.
            EXPECT_EQ(seen[0], "\x01{," + ComposeOrderRequest(order)->substr(1));  // the request as sent
            EXPECT_EQ(seen[1], F("o,0,700001,9,100,0,03-05-2024 14:07:09"));
            EXPECT_TRUE(Type(seen[3], 'e'));
        } else {
            // Drop copies replace the echo and the three events with two frames: U for the
            // accepted order and T for its fill. The short sale shows as T in the side field, and
            // token 9 is carried along.
            ASSERT_EQ(seen.size(), 2u);
            EXPECT_EQ(seen[0], F("d,ACC1,U,700001,USMSFT,T,LMT,R700001,,9," + Price(q.bid) + ",100,03-05-2024 14:07:09,,ARCA,X"));
            EXPECT_EQ(seen[1], F("d,ACC1,T,700001,USMSFT,T,LMT,R700001,X1,9," + Price(q.bid) + ",100,03-05-2024 14:07:09,,ARCA,F"));
        }
        // The second round expects TradeID 700001 again, which needs a new server.
        server_.reset();
    }
}

TEST_F(OrderServerTest, MessagesOnDemandReachTheSessionsOfTheirAccount) {
    SimConfig c = OrderConfig();
    c.accounts = {"ACC1", "ACC2"};
    c.askAccountSelection = true;
    StartWith(c);
    SimTestClient one(ServerConnection::Main), two(ServerConnection::Main);
    // With account selection on, the server asks with '6' and the lists come after the choice.
    // Waiting for 'k' takes the log-in frames off the queue before the checks below read the next
    // one.
    for (auto [client, account] : {std::pair{&one, "ACC1"}, std::pair{&two, "ACC2"}}) {
        ASSERT_TRUE(client->Connect(server_->Port(ServerConnection::Main)));
        ASSERT_TRUE(client->Send(*ComposeLoginRequest("u", "p")));
        ASSERT_TRUE(client->NextMatching([](const std::string& f) { return SessionReplyCode(f) == '6'; }));
        ASSERT_TRUE(client->Send(*ComposeSelectAccountRequest(account)));
        ASSERT_TRUE(client->NextMatching([](const std::string& f) { return Type(f, 'k'); }));
    }
    // The return value is the number of sessions reached, here the one on ACC2.
    EXPECT_EQ(server_->SendToAccount("ACC2", *ComposeBulletGrant("USMSFT", 500)), 1);
    EXPECT_EQ(two.Next().value_or(""), F("x,USMSFT,500"));
    EXPECT_FALSE(one.Next(100ms));
    // The callback runs with a session's account, so each client gets a frame carrying its own
    // account name.
    EXPECT_EQ(server_->SendToSessions([](const std::string& account) { return ComposeAccountBalance(account, 1, 2, 3); }), 2);
    EXPECT_EQ(one.Next().value_or(""), F("\x11,ACC1,1.00,2.00,3.00"));
    EXPECT_EQ(two.Next().value_or(""), F("\x11,ACC2,1.00,2.00,3.00"));
    // Account and TradeID are left unset. The server fills in the receiver's account and one
    // TradeID, 700001, for both copies.
    CDropCopyMsg d;
    d.operation = 'V';
    d.symbol = "USIBM";
    d.shares = 10;
    EXPECT_EQ(server_->SendDropCopy(d), 2);
    EXPECT_EQ(one.Next().value_or("").substr(0, 22), F("d,ACC1,V,700001,USIBM").substr(0, 22));
    EXPECT_EQ(two.Next().value_or("").substr(0, 22), F("d,ACC2,V,700001,USIBM").substr(0, 22));

    // An expired order and a fill on demand go to the order's account only.
    Send(one, Order("1", 'B', 1, 100));
    Drain(one, 200ms);
    EXPECT_TRUE(server_->FillOrder("", 40, 1.5));  // the newest open order
    // The order is 700002 because the drop copy above took 700001 from the same counter. The given
    // price of 1.5 is used instead of the limit of 1, and the closing T marks a fill that leaves
    // shares open.
    EXPECT_EQ(one.Next().value_or(""), F("e,0,700002,R700002,X1,1.5000,40,60,0.00,03-05-2024 14:07:09,ARCA,T"));
    EXPECT_TRUE(server_->CancelOrderAtMarket("700002"));
    EXPECT_TRUE(Type(one.Next().value_or(""), 'f'));
    // Once cancelled, the order is no longer open, so a second cancel and a further fill both
    // return false.
    EXPECT_FALSE(server_->CancelOrderAtMarket("700002"));
    EXPECT_FALSE(server_->FillOrder("700002", 1));
    EXPECT_FALSE(two.Next(100ms));
}

TEST_F(OrderServerTest, TheDaysOrdersOfThisRunComeBackInTheListAfterAReconnect) {
    SimConfig c = OrderConfig();
    SimListedOrder listed;
    listed.symbol = "USIBM";
    listed.price = 1;
    listed.quantity = 100;
    listed.open = 100;
    listed.orderId = "555";
    c.orders.accounts["ACC1"].orders = {listed};
    StartWith(c);
    SimTestClient main(ServerConnection::Main);
    LogIn(main);
    // The listed order is open: it can be filled and cancelled like a new one.
    EXPECT_TRUE(server_->FillOrder("555", 30));
    Drain(main, 200ms);
    ASSERT_TRUE(main.Send(*ComposeCancelRequest("555")));
    // The order came from the configuration rather than this run, yet its cancel gets the same
    // three frames as a new order's.
    EXPECT_EQ(Drain(main, 200ms).size(), 3u);
    Send(main, Order("1", 'B', server_->Quote("USMSFT").ask, 100));
    Drain(main, 200ms);
    main.Close();
    const auto lists = LogIn(main);
    // Two marks and two rows for the positions, then the same for the orders. The indexes below
    // rely on this: positions at 1 and 2, orders at 5 and 6.
    ASSERT_EQ(lists.size(), 8u);
    // The day's fills are in the positions: the 30 of the listed order and the 100 bought.
    EXPECT_EQ(lists[1].rfind("\x01t,PD,USIBM,,", 0), 0u) << lists[1];
    EXPECT_NE(lists[1].find(",30,C,T,,S,F"), std::string::npos) << lists[1];
    EXPECT_EQ(lists[2], F("t,PD,USMSFT,," + Price(server_->Quote("USMSFT").ask) + ",100,C,T,,S,F"));
    // Cancelled after 30 filled: the 70 it left unfilled stay its open quantity.
    EXPECT_EQ(lists[5].substr(0, 12), F("t,TL,L,S,USIBM").substr(0, 12));
    // Quantity 100 followed by open 70, which is the 100 less the 30 filled before the cancel.
    EXPECT_NE(lists[5].find(",100,70,"), std::string::npos) << lists[5];
    EXPECT_EQ(lists[6].substr(0, 17), F("t,TL,E,S,USMSFT,B").substr(0, 17));
    EXPECT_NE(lists[6].find(",700001,R700001,"), std::string::npos) << lists[6];
}

// What each kind of fill does to the position rows the next log-in lists, from the rows a day
// began with: buys cover shorts before they hold long, sells close their own trade type's longs
// first and hold the rest short, options open or close by their code, futures net out.
TEST(SimPositionsTest, FillsOpenAddCloseAndTurnTheRowsAsTheServerReportsThem) {
    // The cases refer to these rows by index: 0 is the cash long, 1 the margin long, 2 the short,
    // 3 the option long and 4 the futures long. Moving a row means changing the indexes in the
    // cases too.
    const std::vector<SimPosition> start = {
        {"USMSFT", "", 10.0, 100, 'C', 'T', "", 'S', false},
        {"USMSFT", "", 12.0, 50, 'M', 'T', "", 'S', false},
        {"USIBM", "", 20.0, 40, 'S', 'F', "", 'S', false},
        {"USCALL", "USMSFT", 1.5, 5, 'C', 'T', "OP", 'O', false},
        {"USESZ6", "", 6000.0, 2, 'M', 'T', "OP", 'F', false},
    };
    auto req = [](char kind, const char* symbol, char side, char tradeType, const char* openClose = "") {
        COrderRequest r;
        r.kind = kind;
        r.symbol = symbol;
        r.side = side;
        r.tradeType = tradeType;
        r.openClose = openClose;
        r.underlying = kind == 'O' ? "USMSFT" : "";
        return r;
    };
    // Rows are compared as the text the server would send, so prices count to the four decimals
    // written and a failure prints readable rows.
    auto text = [](const std::vector<SimPosition>& rows) {
        std::string s;
        for (const SimPosition& p : rows) s += *ComposePositionRow(p) + "\n";
        return s;
    };
    struct Case {
        const char* name;
        COrderRequest order;
        int shares;
        double price;
        std::vector<SimPosition> want;   // the rows of `start` that change, replaced; the rest as they were
    };
    // Builds the expected rows from `start`: an index paired with a position replaces that row,
    // one paired with nullopt removes it, and unnamed rows stay. Added rows go at the end, so the
    // cases also fix where a newly opened position appears.
    auto with = [&](std::vector<std::pair<size_t, std::optional<SimPosition>>> changes, std::vector<SimPosition> added = {}) {
        std::vector<SimPosition> rows;
        for (size_t i = 0; i < start.size(); ++i) {
            auto c = std::find_if(changes.begin(), changes.end(), [&](const auto& ch) { return ch.first == i; });
            if (c == changes.end()) rows.push_back(start[i]);
            else if (c->second) rows.push_back(*c->second);
        }
        rows.insert(rows.end(), added.begin(), added.end());
        return rows;
    };
    // Adding averages the price: (100 x 10 + 600 x 17) / 700 = 16. Closing keeps it: the margin
    // sale of 70 takes the 50 margin shares and 20 of the cash ones, leaving 80 still at 10. What
    // goes past the closed position opens at the fill price: a buy of 50 against the short of 40
    // leaves 10 long at 22, and a sell of 3 futures against 2 leaves 1 short at 6010.
    const Case cases[] = {
        {"cash buy adds to the cash long at the average", req('S', "USMSFT", 'B', 'C'), 600, 17.0,
         with({{0, SimPosition{"USMSFT", "", 16.0, 700, 'C', 'T', "", 'S', false}}})},
        {"buy covers the short first, the rest long", req('S', "USIBM", 'B', 'C'), 50, 22.0,
         with({{2, std::nullopt}}, {{"USIBM", "", 22.0, 10, 'C', 'T', "", 'S', false}})},
        {"partial cover leaves the short", req('S', "USIBM", 'B', 'M'), 10, 22.0,
         with({{2, SimPosition{"USIBM", "", 20.0, 30, 'S', 'F', "", 'S', false}}})},
        {"margin sell closes the margin long first", req('S', "USMSFT", 'S', 'M'), 70, 15.0,
         with({{0, SimPosition{"USMSFT", "", 10.0, 80, 'C', 'T', "", 'S', false}}, {1, std::nullopt}})},
        {"a sell past the longs holds the rest short", req('S', "USMSFT", 'S', 'C'), 200, 15.0,
         with({{0, std::nullopt}, {1, std::nullopt}}, {{"USMSFT", "", 15.0, 50, 'S', 'F', "", 'S', false}})},
        {"short sale adds a short row", req('S', "USAAPL", 'S', 'S'), 30, 5.0,
         with({}, {{"USAAPL", "", 5.0, 30, 'S', 'F', "", 'S', false}})},
        {"bullet short sale is locked", req('B', "USAAPL", 'S', 'S'), 30, 5.0,
         with({}, {{"USAAPL", "", 5.0, 30, 'S', 'F', "", 'S', true}})},
        {"option buy to open adds to the long", req('O', "USCALL", 'B', 'C', "OP"), 5, 2.5,
         with({{3, SimPosition{"USCALL", "USMSFT", 2.0, 10, 'C', 'T', "OP", 'O', false}}})},
        {"option sell to close takes the long", req('O', "USCALL", 'S', 'C', "CL"), 5, 2.5, with({{3, std::nullopt}})},
        {"option sell to open holds short", req('O', "USCALL", 'S', 'M', "OP"), 2, 2.5,
         with({}, {{"USCALL", "USMSFT", 2.5, 2, 'M', 'F', "OP", 'O', false}})},
        {"futures sell past the long turns short", req('F', "USESZ6", 'S', 'M'), 3, 6010.0,
         with({{4, std::nullopt}}, {{"USESZ6", "", 6010.0, 1, 'M', 'F', "OP", 'F', false}})},
        {"nothing for no shares", req('S', "USMSFT", 'B', 'C'), 0, 17.0, start},
    };
    for (const Case& c : cases) {
        // ApplyFillToPositions changes the vector it is given, so each case works on its own copy.
        std::vector<SimPosition> rows = start;
        ApplyFillToPositions(rows, c.order, c.shares, c.price);
        EXPECT_EQ(text(rows), text(c.want)) << c.name;
    }
}

// Resting orders stay in the book across the client's reconnects and are listed open at each
// log-in as they stand now: the listed one with the quantity a replace gave it, the one of this
// run under its TradeID; a second reconnect lists the same again.
TEST_F(OrderServerTest, RestingOrdersAreListedOpenWithTheirChangesAtEveryLogIn) {
    SimConfig c = OrderConfig();
    // With Hold as the default, neither the replaced order nor the new one can fill, so both are
    // still open at the log-ins below.
    c.orders.defaultBehaviour = SimOrderBehaviour{SimOrderAction::Hold};
    SimListedOrder listed;
    listed.symbol = "USAAPL";
    listed.price = 5;
    listed.quantity = 100;
    listed.open = 100;
    listed.orderId = "600001";
    c.orders.accounts["ACC1"].orders = {listed};
    StartWith(c);
    SimTestClient main(ServerConnection::Main);
    LogIn(main);
    // Doubles the quantity of the configured order at the same price; the later lists must show
    // 200 and not the configured 100.
    COrderRequest changed = Order("600001", 'B', 5, 200);
    changed.symbol = "USAAPL";
    ASSERT_TRUE(main.Send(*ComposeCancelReplaceRequest(changed)));
    Drain(main, 200ms);
    Send(main, Order("1", 'B', 1, 50));   // held: it rests
    Drain(main, 200ms);
    // The second pass checks that listing the orders does not itself change or duplicate them.
    for (int reconnect = 0; reconnect < 2; ++reconnect) {
        main.Close();
        const auto lists = LogIn(main);
        ASSERT_GE(lists.size(), 6u);  // the positions' markers, then the orders'
        EXPECT_EQ(lists[3].substr(0, 13), F("t,TL,P,S,USAAPL").substr(0, 13)) << lists[3];
        // Price, quantity and open quantity: the replace raised the open shares along with the
        // total, as nothing was filled.
        EXPECT_NE(lists[3].find(",5.0000,200,200,"), std::string::npos) << lists[3];
        EXPECT_NE(lists[3].find(",600001,"), std::string::npos) << lists[3];
        EXPECT_NE(lists[4].find(",1.0000,50,50,"), std::string::npos) << lists[4];
        EXPECT_NE(lists[4].find(",700001,R700001,"), std::string::npos) << lists[4];
    }
}

TEST_F(OrderServerTest, ScenarioWordsDriveTheOrderServer) {
    StartWith(OrderConfig());
    SimTestClient main(ServerConnection::Main);
    LogIn(main);
    // Parses the text and runs its steps. A parse error is a test failure here, so the scripts
    // expected to fail at the end must still parse and fail only when run.
    auto run = [&](const char* text) {
        const auto script = ParseScenario(text);
        EXPECT_TRUE(script.Ok()) << script.error;
        return server_->RunScenario(script.steps);
    };
    ASSERT_TRUE(run("orders hold\n").ok);
    Send(main, Order("1", 'B', 1000, 100));  // marketable, but held
    Drain(main, 200ms);
    // The words run in order against the order held above: the fill leaves 60 open, which the
    // expire then takes off the market.
    const ScenarioResult r = run(
        "fill last 40 2.5\n"
        "expire 700001\n"
        "account D \"1,2,3\"\n"
        "balance 10 20 30.5\n"
        "alert g \"a1,T,F,F,F,0,0,P,0,P,T,0,0,0,T,T,T,T\"\n"
        "alert e \"evt\"\n"
        "basket \"b1,S,100,USMSFT\"\n"
        "bullet USIBM 200\n"
        "dropcopy T USIBM S 100 12.5\n"
        "orders refuse -6\n");
    ASSERT_TRUE(r.ok) << r.message;
    const auto frames = Drain(main);
    // Ten lines give nine frames: "orders refuse -6" sends nothing itself and shows its effect on
    // the next order.
    ASSERT_EQ(frames.size(), 9u);
    EXPECT_EQ(frames[0], F("e,0,700001,R700001,X1,2.5000,40,60,0.00,03-05-2024 14:07:09,ARCA,T"));
    EXPECT_TRUE(Type(frames[1], 'f'));
    EXPECT_EQ(frames[2], F("a,D,1,2,3"));
    EXPECT_EQ(frames[3], F("\x11,ACC1,10.00,20.00,30.50"));
    // The 'g' alert gets the account inserted after its kind, while the 'e' alert in the next
    // frame goes out without one.
    EXPECT_EQ(frames[4], F("w,g,ACC1,a1,T,F,F,F,0,0,P,0,P,T,0,0,0,T,T,T,T"));
    EXPECT_EQ(frames[5], F("w,e,evt"));
    EXPECT_EQ(frames[6], F("r,b1,S,100,USMSFT" + std::string(13, ',')));
    EXPECT_EQ(frames[7], F("x,USIBM,200"));
    // The drop copy takes the next TradeID, 700002, and leaves the fields for an R number, an
    // execution and a token empty.
    EXPECT_EQ(frames[8], F("d,ACC1,T,700002,USIBM,S,LMT,,,,12.5000,100,03-05-2024 14:07:09,,ARCA,X"));
    Send(main, Order("2", 'B', 1000, 100));
    EXPECT_EQ(Drain(main, 200ms), std::vector<std::string>{F("o,1,0,2,100,-6,03-05-2024 14:07:09")});
    // An unknown order ID is valid text, so the failure is reported by the run and not by the
    // parser.
    EXPECT_FALSE(run("fill 999 10\n").ok);
    EXPECT_FALSE(run("basket \"b,\x02\"\n").ok);  // no frame for a control byte
}

TEST(OrderScenarioParse, BadOrderWordsNameTheirUsage) {
    // Among the limits shown: a split needs at least one part, a refusal reason may not be
    // positive, a fill needs shares, account data must be quoted, and a drop copy takes neither
    // operation X nor side Q.
    for (const char* bad : {"orders sometimes", "orders parts 0 10", "orders refuse 5", "fill", "fill x 0",
                            "fill last 10 abc", "expire", "account DD \"1\"", "account D 1", "alert x \"1\"",
                            "balance 1 2", "bullet USMSFT many", "dropcopy X USMSFT B 1 1", "dropcopy U USMSFT Q 1 1",
                            "basket \"\""}) {
        const auto s = ParseScenario(bad);
        EXPECT_FALSE(s.Ok()) << bad;
        EXPECT_EQ(s.errorLine, 1) << bad;
    }
    const auto ok = ParseScenario("orders parts 3 250\nfill 700001 10\n");
    ASSERT_TRUE(ok.Ok()) << ok.error;
    // The two numbers after "parts" are the count and the delay in milliseconds; for a fill the
    // order ID is kept as text.
    EXPECT_EQ(ok.steps[0].count, 3);
    EXPECT_EQ(ok.steps[0].ms, 250);
    EXPECT_EQ(ok.steps[1].text, "700001");
}

}  // namespace
