// The main server's basket copies and bullet grants: a saved store comes back byte for byte at
// the next log-in, frames it cannot file are dropped and counted, the demo baskets hold every
// line kind at prices the feed quotes, grants go out between markers at log-in and on demand,
// and a bullet order on "BULL" fills at the ask.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "SimTestClient.h"
#include "net/MarketData.h"
#include "sim/MarketFeed.h"
#include "sim/OptionSeries.h"
#include "sim/OrderProtocol.h"
#include "sim/Scenario.h"
#include "sim/SimBaskets.h"
#include "sim/SimProtocol.h"
#include "sim/SimServer.h"

namespace {

using namespace std::chrono_literals;

// The start byte is joined at run time, so a body may begin with any letter. Inside one literal,
// "\x01" followed by a hex digit such as 'a' or 'B' would be read as a longer escape.
std::string F(const std::string& body) { return "\x01" + body + "\x03"; }
// The type letter sits at index 1, just behind the start byte. The size check also covers replies
// too short to hold a type and an end byte.
bool Type(const std::string& f, char t) { return f.size() > 2 && f[1] == t; }

// An R frame as the client's composer writes it.
std::string R(const char* account, const char* basket, int index, char side, int quantity, const char* symbol,
              double price, const char* route, const char* condition, char tradeType, char symbolType, char orderType,
              const char* openClose = "", int reserve = -1) {
    // The longest frame built here carries a 480-byte symbol and still fits. snprintf cuts a
    // longer one short, which would lose the closing \x03, so enlarge this buffer before passing
    // bigger fields.
    char buf[1024];
    // Writes 19 fields after the R. The server stores 17 of them: the account and the index are
    // left out of the r frames it sends back. A negative `reserve` means "same as the quantity",
    // so 100 shares end in ",100" unless the test passes something else, such as 500.
    std::snprintf(buf, sizeof buf, "\x01R,%s,%s,%d,%c,%d,%s,%.7f,%s,%s,%c,%c,%s,%c,%c,%s,%d,%.7f,%s,%d\x03", account,
                  basket, index, side, quantity, symbol, price, route, condition, tradeType, 'D', "ANY", symbolType,
                  orderType, "", 0, 0.0, openClose, reserve < 0 ? quantity : reserve);
    return buf;
}

SimConfig Config() {
    SimConfig c;
    c.gatewayPort = 0;
    c.ratePerSecond = 0;  // no walk: the inside stays where Quote() says
    // Two accounts let the tests show that copies and grants of one do not reach the other.
    c.accounts = {"ACC1", "ACC2"};
    return c;
}

// Each test gets a new fixture with `sim_` still null, so StartWith must run before any other
// helper. The configuration is taken over at that point, and baskets, grants and routes have to be
// in it beforehand.
class SimBasketsTest : public ::testing::Test {
protected:
    void StartWith(SimConfig c) {
        sim_ = std::make_unique<CSimServer>(std::move(c));
        std::string error;
        ASSERT_TRUE(sim_->Start(&error)) << error;
    }
    // Logs in on `account`; the frames between the session record and 'k'.
    std::vector<std::string> LogIn(SimTestClient& main, const std::string& account = "ACC1") {
        // The order is fixed: connect, log in, wait for session reply '6', then choose the
        // account. The short-circuiting || stops at the first step that fails and returns a single
        // text that is not a frame.
        if (!main.Connect(sim_->Port(ServerConnection::Main)) || !main.Send(*ComposeLoginRequest("alice", "pw")) ||
            !main.NextMatching([](const std::string& f) { return SessionReplyCode(f) == '6'; }) ||
            !main.Send(*ComposeSelectAccountRequest(account)))
            return {"no log-in"};
        std::vector<std::string> lists;
        // Collecting starts only after the 'q' reply. The flag is set after the push, so the 'q'
        // frame itself stays out of the result, and 'k' returns before it could be added. The
        // client is left just behind 'k', ready for whatever the server sends next.
        bool afterTicket = false;
        while (auto f = main.Next()) {
            if (Type(*f, 'k')) return lists;
            if (afterTicket) lists.push_back(*f);
            if (SessionReplyCode(*f) == 'q') afterTicket = true;
        }
        return {"no 'k'"};
    }
    // The frames of one list ('r' or 'x'), markers included.
    static std::vector<std::string> ListOf(const std::vector<std::string>& frames, char type) {
        std::vector<std::string> out;
        for (const auto& f : frames)
            if (Type(f, type)) out.push_back(f);
        return out;
    }
    // Sends the frames and waits until the server has taken the last of them.
    void SendAll(SimTestClient& main, const std::vector<std::string>& frames) {
        // Remembers the newest request already recorded, so the wait below looks only at later
        // ones. Tests send the same line more than once, and an earlier identical frame would
        // otherwise end the wait too soon.
        const uint64_t before = sim_->Requests().empty() ? 0 : sim_->Requests().back().seq;
        for (const auto& f : frames) ASSERT_TRUE(main.Send(f));
        ASSERT_TRUE(sim_->WaitForRequest(ServerConnection::Main, [&](const SimRequest& r) { return r.frame == frames.back(); },
                                         2s, before));
        sim_->BasketCopy("");  // a round trip through the network thread: the frames are filed
    }
    std::unique_ptr<CSimServer> sim_;
};

// ---- the basket copy ----

TEST_F(SimBasketsTest, ASavedStoreReplacesTheCopyAndComesBackByteForByteAtTheNextLogIn) {
    SimConfig c = Config();
    // Only the first four of the 17 fields are given. The frame expected below has the other 13 as
    // empty fields, hence the 13 commas.
    c.orders.accounts["ACC1"].basketLines = {{"old", "B", "1", "USIBM"}};
    StartWith(c);
    SimTestClient main(ServerConnection::Main);
    EXPECT_EQ(ListOf(LogIn(main), 'r'), (std::vector<std::string>{F("r,*"), F("r,old,B,1,USIBM" + std::string(13, ',')), F("r,@")}));

    // "テスト" in the wire's code page: the server keeps bytes, not characters.
    const std::string japanese = "\x83\x65\x83\x58\x83\x67";
    // The Q frame opens the save and discards the old copy, which is why "old" is missing from the
    // list expected later. The lines that follow are added in the order they arrive.
    const std::vector<std::string> save = {
        F("Q,ACC1"),
        R("ACC1", "Tech", 0, 'B', 100, "USMSFT", 310.25, "ARCA", "LMT", 'M', 'S', 'N'),
        R("ACC1", "Tech", 1, 'S', 200, "USAAPL", 0, "INET", "MKT", 'S', 'S', 'N'),  // a short sale
        R("ACC1", "Tech", 2, 'B', 100, "", 0, "ARCA", "MKT", 'M', 'S', 'N'),        // a new line, no symbol yet
        R("ACC1", japanese.c_str(), 0, 'B', 5, "USMSFTLK", 2.35, "SIS", "LMT", 'M', 'O', 'N', "OP"),
        R("ACC1", "zz", 0, 'B', 100, "USINTC", 21.5, "INET", "LMT", 'M', 'S', 'R', "", 500),
    };
    SendAll(main, save);
    // Each line is the R frame without account and index: "R,ACC1,Tech,0,B,100,..." returns as
    // "r,Tech,B,100,...". Prices keep their seven decimals, and a line without a symbol keeps its
    // empty field so that later fields do not shift.
    const std::vector<std::string> want = {
        F("r,*"),
        F("r,Tech,B,100,USMSFT,310.2500000,ARCA,LMT,M,D,ANY,S,N,,0,0.0000000,,100"),
        F("r,Tech,S,200,USAAPL,0.0000000,INET,MKT,S,D,ANY,S,N,,0,0.0000000,,200"),
        F("r,Tech,B,100,,0.0000000,ARCA,MKT,M,D,ANY,S,N,,0,0.0000000,,100"),
        F("r," + japanese + ",B,5,USMSFTLK,2.3500000,SIS,LMT,M,D,ANY,O,N,,0,0.0000000,OP,5"),
        F("r,zz,B,100,USINTC,21.5000000,INET,LMT,M,D,ANY,S,R,,0,0.0000000,,500"),
        F("r,@"),
    };
    EXPECT_EQ(sim_->BasketCopy("ACC1").size(), 5u);
    EXPECT_TRUE(sim_->BasketCopy("ACC2").empty());
    SimTestClient again(ServerConnection::Main), other(ServerConnection::Main);
    EXPECT_EQ(ListOf(LogIn(again), 'r'), want);
    EXPECT_TRUE(ListOf(LogIn(other, "ACC2"), 'r').empty());  // an account without a copy gets no list

    // Deleting every basket saves an empty copy: the next log-in's empty list empties the store.
    SendAll(again, {F("Q,ACC1")});
    SimTestClient third(ServerConnection::Main);
    // An emptied copy still sends both markers, whereas ACC2, which never had a copy, sends
    // neither. The client can only tell "no baskets" from "nothing saved" by this difference.
    EXPECT_EQ(ListOf(LogIn(third), 'r'), (std::vector<std::string>{F("r,*"), F("r,@")}));
}

TEST_F(SimBasketsTest, FramesThatCannotBeFiledAreDroppedAndCounted) {
    StartWith(Config());
    SimTestClient main(ServerConnection::Main);
    LogIn(main);
    const std::string good = R("ACC1", "b", 0, 'B', 100, "USMSFT", 1, "ARCA", "LMT", 'M', 'S', 'N');
    // Opens a save and files one valid line first, so each bad line below is refused for its own
    // defect and not for lack of a save start.
    SendAll(main, {F("Q,ACC1"), good});
    const std::string longSymbol(480, 'X');
    // Each entry departs from the valid line in one way. Order matters at the end: the refused Q
    // for ACC2 ends the open save, which makes the otherwise valid last line fail. New cases
    // belong above those two.
    const struct {
        const char* what;
        std::string frame;
    } bad[] = {
        {"18 fields", F("R,ACC1,b,0,B,100,USMSFT,1.0000000,ARCA,LMT,M,D,ANY,S,N,,0,0.0000000,")},
        {"20 fields", F("R,ACC1,b,0,B,100,USMSFT,1.0000000,ARCA,LMT,M,D,ANY,S,N,,0,0.0000000,,100,")},
        {"side T", R("ACC1", "b", 0, 'T', 100, "USMSFT", 1, "ARCA", "LMT", 'M', 'S', 'N')},
        {"negative index", R("ACC1", "b", -1, 'B', 100, "USMSFT", 1, "ARCA", "LMT", 'M', 'S', 'N')},
        {"price text", F("R,ACC1,b,0,B,100,USMSFT,abc,ARCA,LMT,M,D,ANY,S,N,,0,0.0000000,,100")},
        {"price nan", F("R,ACC1,b,0,B,100,USMSFT,nan,ARCA,LMT,M,D,ANY,S,N,,0,0.0000000,,100")},
        {"quantity 1.5", F("R,ACC1,b,0,B,1.5,USMSFT,1.0000000,ARCA,LMT,M,D,ANY,S,N,,0,0.0000000,,100")},
        {"trade type X", R("ACC1", "b", 0, 'B', 100, "USMSFT", 1, "ARCA", "LMT", 'X', 'S', 'N')},
        {"empty TIF", F("R,ACC1,b,0,B,100,USMSFT,1.0000000,ARCA,LMT,M,,ANY,S,N,,0,0.0000000,,100")},
        {"list marker as name", R("ACC1", "*b", 0, 'B', 100, "USMSFT", 1, "ARCA", "LMT", 'M', 'S', 'N')},
        {"empty name", R("ACC1", "", 0, 'B', 100, "USMSFT", 1, "ARCA", "LMT", 'M', 'S', 'N')},
        {"control byte", R("ACC1", "b", 0, 'B', 100, "US\x02MSFT", 1, "ARCA", "LMT", 'M', 'S', 'N')},
        {"too long to send back", R("ACC1", "b", 0, 'B', 100, longSymbol.c_str(), 1, "ARCA", "LMT", 'M', 'S', 'N')},
        {"another account's line", R("ACC2", "b", 0, 'B', 100, "USMSFT", 1, "ARCA", "LMT", 'M', 'S', 'N')},
        {"another account's save", F("Q,ACC2")},
        // The refused save start leaves no save open on the connection.
        {"a line after a refused save start", good},
    };
    uint64_t malformed = sim_->MalformedRequests();
    for (const auto& b : bad) {
        SendAll(main, {b.frame});
        // Expects exactly one more refusal per entry, so both a frame that is accepted and one
        // that is counted twice show up here.
        EXPECT_EQ(sim_->MalformedRequests(), ++malformed) << b.what;
    }
    // Still the one good line: neither the bad lines nor the refused save start for the other
    // account has touched ACC1's copy.
    EXPECT_EQ(sim_->BasketCopy("ACC1").size(), 1u);

    // Before a session: nothing is filed.
    SimTestClient bare(ServerConnection::Main);
    ASSERT_TRUE(bare.Connect(sim_->Port(ServerConnection::Main)));
    SendAll(bare, {F("Q,ACC1"), good});
    // Both frames count, the Q as well as the line, because this connection never logged in.
    EXPECT_EQ(sim_->MalformedRequests(), malformed + 2);
    EXPECT_EQ(sim_->BasketCopy("ACC1").size(), 1u);
    EXPECT_EQ(sim_->OpenConnections(ServerConnection::Main), 2u);  // dropped frames close nothing
}

TEST(SimBasketCopies, ACopyHoldsAtMostItsLimitAndAnEmptySaveIsStillACopy) {
    CSimBasketCopies copies;
    std::string why;
    // No copy and an empty copy are different states: Copy() yields nothing before the first save,
    // then an empty list once a save start has been taken.
    EXPECT_FALSE(copies.Copy("ACC1"));
    ASSERT_TRUE(copies.OnSave(1, "ACC1", F("Q,ACC1"), why)) << why;
    ASSERT_TRUE(copies.Copy("ACC1"));
    EXPECT_TRUE(copies.Copy("ACC1")->empty());
    const std::string line = R("ACC1", "big", 0, 'B', 1, "USMSFT", 1, "ARCA", "LMT", 'M', 'S', 'N');
    // The same line with the same index 0 is filed again and again. Lines are appended and not
    // keyed by index or name, so duplicates use up the limit too.
    for (size_t i = 0; i < kMaxBasketCopyLines; ++i) ASSERT_TRUE(copies.OnSave(1, "ACC1", line, why)) << why;
    EXPECT_FALSE(copies.OnSave(1, "ACC1", line, why));
    EXPECT_EQ(why, "basket copy full");
    EXPECT_EQ(copies.Copy("ACC1")->size(), kMaxBasketCopyLines);
    // Another connection's lines need their own save start.
    why.clear();
    // ACC1's copy is full at this point, yet the reason given is the missing save start, so that
    // check comes before the limit. The first argument identifies the connection, and an open save
    // belongs to it alone.
    EXPECT_FALSE(copies.OnSave(2, "ACC1", line, why));
    EXPECT_EQ(why, "basket line without its save start");
}

// ---- the demo baskets and their quotes ----

TEST(SimDemoBaskets, EveryLineKindIsThereNearTheFeedsPrices) {
    SimAccountBook book;
    // The baskets and the feed must use the same seed, since the prices below are compared with
    // what this feed quotes.
    AddDemoBaskets(book, 7);
    CMarketFeed feed(7);
    bool kinds[4] = {};  // stock, option, futures in 32nds, reserve on INET
    for (const SimBasketLine& l : book.basketLines) {
        ASSERT_EQ(l.size(), kBasketLineFields);
        ASSERT_TRUE(ComposeStoredBasketLine(l)) << l[0] << " " << l[3];
        // Positions in a stored line, counted from the basket name at 0: 2 quantity, 3 symbol, 4
        // price, 5 route, 10 symbol type, 11 order type, 15 open or close, 16 reserve.
        const std::string& symbol = l[3];
        const double price = std::stod(l[4]);
        const char type = l[10][0];
        if (type == 'O') {
            ASSERT_TRUE(DecodeOptionKey(symbol)) << symbol;  // a series the option server quotes
            // The series is set up in the feed before its value is asked for. Option prices are
            // held to 0.5 in absolute terms, while other lines are held to 5 percent of the last
            // price.
            feed.AsOption(symbol);
            EXPECT_NEAR(price, feed.OptionValue(symbol), 0.5) << symbol;
            EXPECT_TRUE(l[15] == "OP" || l[15] == "CL");
            kinds[1] = true;
            continue;
        }
        // A price of 0 stands for a line without a limit and has nothing to compare.
        if (price > 0) EXPECT_NEAR(price / feed.Day(symbol).last, 1.0, 0.05) << symbol;
        if (type == 'S') kinds[0] = true;
        if (type == 'F' && CMarketFeed::FractionCodeOf(symbol) == 'c') {
            // A price on the grid becomes a whole number when multiplied by 32: 110.5 gives 3536,
            // while 110.51 gives 3536.32 and fails.
            EXPECT_DOUBLE_EQ(price * 32, std::round(price * 32)) << "on the 32nds grid";
            kinds[2] = true;
        }
        if (l[11] == "R" && l[5] == "INET") {
            EXPECT_EQ(l[2], "100");
            EXPECT_EQ(l[16], "500");
            kinds[3] = true;
        }
    }
    // The checks above run per line, so a kind missing from the baskets would pass unnoticed
    // without this.
    for (bool k : kinds) EXPECT_TRUE(k);
}

// The basket window takes from Level I: the listing code (field 1, character 0) and fields 6 to
// 8; a stock's 21 to 24; an option's class 'O' and fields 14, 19, 20, 21, 22; a future's
// character 1 of field 1 (its fraction code or decimals) and fields 15, 16, 17, 19, 24, 25.
TEST_F(SimBasketsTest, EveryDemoLineIsQuotedWithTheFieldsTheBasketWindowReads) {
    StartWith(Config());
    SimAccountBook book;
    // Uses the seed the server was started with, so the baskets match its feed.
    AddDemoBaskets(book, Config().seed);
    SimTestClient main(ServerConnection::Main), option(ServerConnection::Option);
    ASSERT_TRUE(main.Connect(sim_->Port(ServerConnection::Main)));
    ASSERT_TRUE(option.Connect(sim_->Port(ServerConnection::Option)));
    int seen = 0;
    for (const SimBasketLine& l : book.basketLines) {
        const std::string& symbol = l[3];
        const char type = l[10][0];
        // Stocks are asked for on the main connection, options and futures on the option
        // connection. The request's first number follows the type: 1 for a stock, 3 for an option,
        // 5 for a future.
        SimTestClient& c = type == 'S' ? main : option;
        ASSERT_TRUE(c.Send(F(std::string(type == 'S' ? "A,1,1," : type == 'O' ? "A,3,1," : "A,5,1,") + symbol)));
        // The symbol follows the start byte and the '6' directly, so it must be found at index 2.
        // Other frames on the connection are passed over.
        const auto f = c.NextMatching([&](const std::string& x) { return Type(x, '6') && x.find(symbol) == 2; });
        ASSERT_TRUE(f) << symbol;
        EXPECT_EQ((*f)[f->size() - 2], '\x04') << "a complete record";
        CLevel1Msg m;
        ASSERT_TRUE(ReadLevel1(*f, m)) << *f;
        // A missing value reads as 0 and fails the comparison, so these lines check presence as
        // well as sign.
        EXPECT_GT(m.last.value_or(0), 0) << symbol;
        EXPECT_GT(m.ask.value_or(0), m.bid.value_or(0)) << symbol;
        if (type == 'O') {
            EXPECT_EQ(m.exchange.substr(2, 1), "O");
            EXPECT_FALSE(m.f14.empty());
            EXPECT_GT(m.tickValue.value_or(0), 0) << "strike";
            EXPECT_EQ(m.companyName, "USMSFT") << "the underlying, which the window subscribes as a stock";
            EXPECT_FALSE(m.f21.empty());
            EXPECT_FALSE(m.f22.empty());
        } else if (type == 'F') {
            EXPECT_EQ(m.exchange.substr(2, 1), "F");
            EXPECT_EQ(m.exchange[1], symbol == "USZBZ6" ? 'c' : '2');
            EXPECT_GT(m.peRatio.value_or(0), 0) << "maintenance margin";
            EXPECT_GT(m.yield.value_or(0), 0) << "initial margin";
            EXPECT_GT(m.eps.value_or(0), 0) << "tick size";
            EXPECT_GT(m.tickValue.value_or(0), 0);
            EXPECT_TRUE(m.vwap);
            EXPECT_EQ(m.status, "TUSD");
        } else {
            EXPECT_TRUE(m.vwap);
            EXPECT_NE(m.shortSaleCode, 0);
        }
        ++seen;
    }
    EXPECT_EQ(seen, static_cast<int>(book.basketLines.size()));
}

// ---- bullets ----

TEST_F(SimBasketsTest, GrantsGoOutBetweenMarkersAtLogInAndOnDemandOnceAnAccount) {
    SimConfig c = Config();
    c.orders.accounts["ACC1"].bulletGrants = {{"USMSFT", 500}};
    StartWith(c);
    SimTestClient one(ServerConnection::Main), two(ServerConnection::Main), other(ServerConnection::Main);
    EXPECT_EQ(ListOf(LogIn(one), 'x'), (std::vector<std::string>{F("x,*"), F("x,USMSFT,500"), F("x,@")}));
    LogIn(two);
    EXPECT_TRUE(ListOf(LogIn(other, "ACC2"), 'x').empty());

    const auto script = ParseScenario("grant USMSFT 200\ngrant USIBM 300\n");
    ASSERT_TRUE(script.Ok()) << script.error;
    ASSERT_TRUE(sim_->RunScenario(script.steps).ok);
    // Each session of ACC1 gets its account's whole list, the grant counted once, then 'k'.
    for (SimTestClient* s : {&one, &two}) {
        std::vector<std::string> got;
        // Nine frames: the first grant sends two markers, one line and 'k', which makes four; the
        // second has one line more and makes five. LogIn stopped right behind 'k', so nothing from
        // the log-in is mixed in.
        for (int i = 0; i < 9; ++i) got.push_back(s->Next().value_or("none"));
        EXPECT_EQ(got, (std::vector<std::string>{F("x,*"), F("x,USMSFT,700"), F("x,@"), ComposeLoginDataDone(), F("x,*"),
                                                 F("x,USMSFT,700"), F("x,USIBM,300"), F("x,@"), ComposeLoginDataDone()}));
    }
    SimTestClient later(ServerConnection::Main);
    EXPECT_EQ(ListOf(LogIn(later), 'x'),
              (std::vector<std::string>{F("x,*"), F("x,USMSFT,700"), F("x,USIBM,300"), F("x,@")}));
    // A scenario grant reaches every configured account. ACC1 had 500 and now holds 700, while
    // ACC2 started from nothing and holds 200. Two open sessions on ACC1 do not double the amount
    // to 900.
    EXPECT_EQ(ListOf(LogIn(later, "ACC2"), 'x'),
              (std::vector<std::string>{F("x,*"), F("x,USMSFT,200"), F("x,USIBM,300"), F("x,@")}));

    EXPECT_EQ(sim_->GrantBullets("*", 1), 0);  // a marker is no symbol
    EXPECT_FALSE(ParseScenario("grant USMSFT lots\n").Ok());
}

TEST_F(SimBasketsTest, BullIsAnAvailableRouteAndABulletOrderFillsAtTheAsk) {
    SimConfig c = Config();
    c.availableRoutes = {"ARCA"};
    c.orders.accounts["ACC1"].accountMessages = {{'B', {"ACC1", "n", "a", "s", "p", "e", "ARCA", ""}}};
    // Runs after the routes and the identity message are filled in, because it extends both, and
    // before the server takes the configuration.
    AddBulletRoutes(c);
    StartWith(c);
    SimTestClient main(ServerConnection::Main);
    // The client keeps a flagged route only when the account's identity names it too.
    std::string identity, routes;
    for (const auto& f : LogIn(main)) {
        // The substr keeps the start byte and "a,B," but drops the end byte F() adds, leaving a
        // five-byte prefix. rfind from position 0 then tests whether the frame starts with it.
        if (f.rfind(F("a,B,").substr(0, 5), 0) == 0) identity = f;
        if (Type(f, 'i')) routes = f;
    }
    EXPECT_NE(identity.find(",ARCA,BULL,"), std::string::npos) << identity;
    CRouteAvailabilityMsg m;
    ASSERT_TRUE(ReadRouteAvailability(routes, m)) << routes;
    for (const auto& p : kRouteFlagPositions)
        if (std::string_view(p.route) == "BULL") EXPECT_TRUE(m.flagged[static_cast<size_t>(p.position)]);

    COrderRequest r;
    r.kind = 'B';
    r.symbol = "USMSFT";
    r.account = "ACC1";
    r.quantity = 100;
    r.side = 'B';
    r.condition = "MKT";
    r.route = "BULL";
    r.user = "alice";
    r.orderId = "41";
    ASSERT_TRUE(main.Send(*ComposeOrderRequest(r)));
    const auto fill = main.NextMatching([](const std::string& f) { return Type(f, 'e'); });
    ASSERT_TRUE(fill);
    // Reading the quote after the fill is sound only because the configured rate of 0 keeps the
    // inside still. With a moving price the ask could differ from the one the order filled at.
    const SimInside q = sim_->Quote("USMSFT");
    char price[32];
    // The commas on both sides pin whole fields: an ask of 310.25 is searched as
    // ",310.2500,100,0,", so a longer number ending in the same digits does not match.
    std::snprintf(price, sizeof price, ",%.4f,100,0,", q.ask);
    EXPECT_NE(fill->find(price), std::string::npos) << *fill << " at the ask " << q.ask;
    const auto orders = sim_->Orders();
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].state, 'E');
    EXPECT_EQ(orders[0].request.kind, 'B');
}

}  // namespace
