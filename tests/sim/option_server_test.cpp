// The option server's options: series keys, chain answers, option Level I and the five
// exchanges' montage priced from the underlying, option orders on SIS, and the server lock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "SimTestClient.h"
#include "net/MarketData.h"
#include "sim/MarketFeed.h"
#include "sim/OptionSeries.h"
#include "sim/OrderProtocol.h"
#include "sim/Scenario.h"
#include "sim/SimProtocol.h"
#include "sim/SimServer.h"

namespace {

using namespace std::chrono_literals;

// Frames a message body as the tests compare and send it: a 0x01 byte, the body, a 0x03 byte. The
// type letter therefore sits at index 1.
std::string F(const std::string& body) { return "\x01" + body + "\x03"; }
// The size check comes first so that index 1 is never read from an empty or one-byte frame; a
// frame with nothing after its type letter is not matched either.
bool Type(const std::string& f, char t) { return f.size() > 2 && f[1] == t; }

// Noon keeps the date well clear of midnight, and tm_isdst = -1 lets mktime work out daylight
// saving for the date, so the local day is the one asked for.
std::time_t LocalNoon(int year, int month, int day) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = 12;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

// The month code of a chain request for a month.
char MonthCode(int month) { return month <= 9 ? static_cast<char>('0' + month) : static_cast<char>('A' + month - 10); }

// A frame that cannot be read fails the test but still adds a row, so the number of rows equals
// the number of frames and indexes stay in step.
std::vector<COptionChainRowMsg> Rows(const std::vector<std::string>& frames) {
    std::vector<COptionChainRowMsg> rows;
    for (const auto& f : frames) {
        COptionChainRowMsg r;
        EXPECT_TRUE(ReadOptionChainRow(f, r)) << f;
        rows.push_back(r);
    }
    return rows;
}

// Chain row columns hold Level I fields 1..19: column k-1 is field k.
const std::string& Col(const COptionChainRowMsg& r, int levelOneField) { return r.columns[static_cast<size_t>(levelOneField - 1)]; }

// A key is the underlying plus two letters. The first gives month and right: calls run A to L and
// puts M to X, so December's call is L and January's put is M. The second gives the strike index
// from A = 0, so K is 10.
TEST(OptionSeries, KeysCarryMonthRightAndStrikeAsTheClientReadsThem) {
    EXPECT_EQ(OptionKey("USMSFT", 12, true, 10), "USMSFTLK");
    EXPECT_EQ(OptionKey("USMSFT", 1, false, 0), "USMSFTMA");
    // The underlying has 18 characters and the two letters make 20, one too many, so the result is
    // an empty key and not a shortened one.
    EXPECT_EQ(OptionKey("USABCDEFGHIJKLMNOP", 1, true, 0), "");  // past the wire's 19 characters
    for (int month = 1; month <= 12; ++month)
        for (const bool call : {true, false})
            for (int i = 0; i < kOptionStrikes; ++i) {
                const std::string key = OptionKey("USBRK.B", month, call, i);
                const auto c = DecodeOptionKey(key);
                ASSERT_TRUE(c) << key;
                EXPECT_EQ(c->underlying, "USBRK.B");
                EXPECT_EQ(c->month, month);
                EXPECT_EQ(c->call, call);
                EXPECT_EQ(c->strikeIndex, i);
                // The second letter from the end is the month letter; since L is the last call
                // month, a plain comparison with M tells the right.
                EXPECT_EQ(key[key.size() - 2] < 'M', call) << key;  // the client's call/put rule
            }
    // Y lies past X, the last put month, and U would be strike index 20. USLK has a valid pair of
    // letters but leaves nothing of the underlying after US.
    for (const char* bad : {"MSFT", "USMSFTLU", "USMSFTYA", "usmsftlk", "US\\ESZ6", "US1SFTLK", "USLK"})
        EXPECT_FALSE(DecodeOptionKey(bad)) << bad;
}

TEST(OptionSeries, ExpirationsAreTheNextTwelveThirdFridays) {
    struct Case {
        std::time_t now;
        SimExpiration front;
    } cases[] = {
        {LocalNoon(2026, 12, 15), {2026, 12, 18}},  // before the third Friday
        {LocalNoon(2026, 12, 18), {2026, 12, 18}},  // on it: still trading
        {LocalNoon(2026, 12, 19), {2027, 1, 15}},   // past it: the next month, next year
        {LocalNoon(2026, 5, 2), {2026, 5, 15}},     // a month that begins on a Friday
    };
    // Each case fixes the clock, so the roll to the next month is checked without regard to the
    // day the test runs.
    for (const Case& c : cases) {
        const auto e = OptionExpirations(c.now);
        ASSERT_EQ(e.size(), 12u);
        EXPECT_EQ(e.front(), c.front);
        std::set<int> months;
        for (const auto& x : e) {
            months.insert(x.month);
            EXPECT_EQ(x.day, ThirdFriday(x.year, x.month));
            // The first Friday falls on the 1st to the 7th, and the third is 14 days later, which
            // gives 15 to 21.
            EXPECT_GE(x.day, 15);
            EXPECT_LE(x.day, 21);
        }
        EXPECT_EQ(months.size(), 12u);  // one expiration per month letter
    }
}

// The variable parts of the request are the month code, the underlying and the count. A count of 0
// is valid and must be told apart from a missing or unreadable one.
TEST(OptionSeries, ChainRequestReader) {
    SimChainRequest r;
    ASSERT_TRUE(ReadOptionChainRequest(F("A,4,C,USIBM,1.6,12,1"), r));
    EXPECT_EQ(r.monthCode, 'C');
    EXPECT_EQ(r.underlying, "USIBM");
    EXPECT_EQ(r.count, 12);
    ASSERT_TRUE(ReadOptionChainRequest(F("A,4,D,USMSFT,1.6,0,1"), r));
    EXPECT_EQ(r.count, 0);
    // The refused forms cover a count outside the range, a letter that is no month code, a field
    // too few or too many, an empty underlying, another version field and a count that is not a
    // number. Only the return value is checked, because r is reused between them.
    for (const char* bad : {"A,4,C,USIBM,1.6,100,1", "A,4,G,USIBM,1.6,1,1", "A,4,C,USIBM,1.6,1", "A,4,C,USIBM,1.6,1,1,",
                            "A,4,C,,1.6,1,1", "A,4,C,USIBM,1.7,1,1", "A,4,C,USIBM,1.6,-1,1", "A,1,1,USMSFT", "A,4,C,USIBM,1.6,x,1"})
        EXPECT_FALSE(ReadOptionChainRequest(F(bad), r)) << bad;
}

// Drives the feed directly, without sockets. The test framework builds a new fixture for each
// test, so price moves made in one test do not reach another.
class OptionFeed : public ::testing::Test {
protected:
    CMarketFeed feed_{5};
    std::vector<SimExpiration> listed_ = OptionExpirations(std::time(nullptr));
    // A count of 0 asks for the whole strike ladder; a positive count asks for that many strikes
    // on either side of the price.
    std::vector<std::string> Chain(char code, int count = 0, SymbolStatus status = SymbolStatus::Known) {
        return feed_.OptionChain({code, "USMSFT", count}, status);
    }
};

TEST_F(OptionFeed, AMonthsChainListsCallsAndPutsAroundTheUnderlyingThenEnds) {
    const SimExpiration e = listed_[3];
    const auto rows = Rows(Chain(MonthCode(e.month)));
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back().optionSymbol, "@");
    // The expected ladder is rebuilt from the previous close and not from the last price, so
    // trading during the day does not shift which strike an index in a key stands for.
    const double close = feed_.Day("USMSFT").previousClose;
    const auto ladder = OptionStrikeLadder(close);
    const double step = OptionStrikeStep(close);
    std::vector<double> strikes;
    // Stops one short of the end because the last row is the '@' marker, which has no contract to
    // decode.
    for (size_t i = 0; i + 1 < rows.size(); ++i) {
        const COptionChainRowMsg& r = rows[i];
        SCOPED_TRACE(r.optionSymbol);
        EXPECT_EQ(r.underlying, "USMSFT");
        EXPECT_EQ(r.IsCall(), i % 2 == 0);  // each strike's call, then its put
        const auto code = DecodeOptionKey(r.optionSymbol);
        ASSERT_TRUE(code);
        EXPECT_EQ(code->month, e.month);
        EXPECT_EQ(Col(r, 1), "C2O");
        // The expected text comes from a call with blank names and strike 0, yet it must match
        // puts and all strikes too: the contract text depends on the expiration alone.
        EXPECT_EQ(Col(r, 14), (SimOptionSeries{"", "", true, e, 0}).ContractText());
        const double strike = std::stod(Col(r, 19));
        EXPECT_DOUBLE_EQ(strike, ladder[static_cast<size_t>(code->strikeIndex)]);
        EXPECT_GT(std::stod(Col(r, 18)), 0);  // open interest
        EXPECT_LT(std::stod(Col(r, 7)), std::stod(Col(r, 8)));  // bid below the ask
        // Takes the strike from the call row only, so each strike enters the list once although it
        // has two rows.
        if (i % 2 == 0) strikes.push_back(strike);
    }
    ASSERT_EQ(strikes.size(), static_cast<size_t>(kOptionStrikes));
    EXPECT_TRUE(std::is_sorted(strikes.begin(), strikes.end()));
    // The middle strike is the one nearest the close, so it is at most half a step away: with a
    // step of 5 and a close of 402 it is 400, 2 away.
    EXPECT_NEAR(strikes[kOptionAtTheMoney], close, step / 2 + 1e-9);
    for (size_t i = 1; i < strikes.size(); ++i) EXPECT_NEAR(strikes[i] - strikes[i - 1], step, 1e-9);
}

TEST_F(OptionFeed, MonthCodesCountsAndMarkersShapeTheChain) {
    // Returns the number of different contract texts, which is the number of expirations, together
    // with the number of rows that are not markers.
    auto expirations = [&](char code, int count = 0) {
        std::set<std::string> texts;
        size_t n = 0;
        for (const auto& r : Rows(Chain(code, count)))
            if (!r.Marker()) texts.insert(Col(r, 14)), ++n;
        return std::make_pair(texts.size(), n);
    };
    EXPECT_EQ(expirations('D'), std::make_pair(size_t{1}, size_t{2 * kOptionStrikes}));  // SPOT: the front month
    EXPECT_EQ(expirations('E'), std::make_pair(size_t{2}, size_t{4 * kOptionStrikes}));  // NEAR: two
    EXPECT_EQ(expirations('F'), std::make_pair(size_t{12}, size_t{24 * kOptionStrikes}));  // ALL
    for (int month = 1; month <= 12; ++month) EXPECT_EQ(expirations(MonthCode(month)).first, 1u) << month;
    EXPECT_EQ(expirations('D', 3).second, 12u);  // three strikes either side, call and put

    // The count keeps the strikes nearest the underlying's price now.
    const double last = feed_.Day("USMSFT").last;
    // With a step of 5 and a last price of 402, two strikes either side are 395, 400, 405 and 410.
    // The farthest is 8 away, under the limit of two steps, 10.
    for (const auto& r : Rows(Chain('D', 2))) {
        if (r.Marker()) continue;
        EXPECT_LT(std::fabs(std::stod(Col(r, 19)) - last), 2 * OptionStrikeStep(last) + 1e-9) << r.optionSymbol;
    }

    // When the symbol is not known or is refused, the marker row is the whole answer: no contract
    // rows and no closing '@'. It still names the underlying, so a client can tell which request
    // it answers.
    for (const auto& [status, marker] : {std::pair{SymbolStatus::Unknown, '*'}, std::pair{SymbolStatus::Refused, '$'}}) {
        const auto rows = Rows(Chain('D', 0, status));
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].Marker(), marker);
        EXPECT_EQ(rows[0].underlying, "USMSFT");
    }
}

TEST_F(OptionFeed, OptionLevelOneCarriesTheContractAndItsUpdatesAreMarkedAsOptions) {
    const std::string key = OptionKey("USMSFT", listed_[0].month, true, kOptionAtTheMoney);
    const auto snap = feed_.Subscribed(FeedKind::OptionLevel1, key, SymbolStatus::Known);
    ASSERT_EQ(snap.size(), 1u);
    CLevel1Msg l1;
    ASSERT_TRUE(ReadLevel1(snap[0], l1)) << snap[0];
    const auto series = feed_.OptionSeriesOf(key);
    ASSERT_TRUE(series);
    EXPECT_TRUE(l1.complete);
    EXPECT_EQ(l1.exchange, "C2O");  // third character 'O': an option quote
    EXPECT_EQ(l1.f14, series->ContractText());
    // An option's record reuses stock fields: the tick value holds the strike, the company name
    // the underlying and the dividend the open interest. Code that reads them must first know from
    // the exchange that it is an option.
    EXPECT_DOUBLE_EQ(*l1.tickValue, series->strike);
    EXPECT_EQ(l1.companyName, "USMSFT");
    EXPECT_GT(*l1.dividend, 0);  // open interest
    EXPECT_EQ(l1.Currency(), "USD");
    EXPECT_LT(*l1.bid, *l1.ask);
    // The quote must enclose the model value; the small tolerance only absorbs floating-point
    // error.
    const double value = feed_.OptionValue(key);
    EXPECT_LE(*l1.bid, value + 1e-9);
    EXPECT_GE(*l1.ask, value - 1e-9);

    std::set<char> types;
    // Forty steps must be enough for each of the three update kinds to turn up, since the set is
    // compared for equality below.
    for (uint64_t step = 0; step < 40; ++step) {
        const std::string f = feed_.Update(FeedKind::OptionLevel1, key, step);
        types.insert(f[1]);
        SCOPED_TRACE(f);
        switch (f[1]) {
        // The ask here is the snapshot's, so the extra 1.0 leaves room for a trade made after it.
        case '2': { CTradeMsg m; ASSERT_TRUE(ReadTrade(f, m)); EXPECT_LE(*m.price, *l1.ask + 1.0); break; }
        // The option mark is again the third character, this time of the condition, and nothing
        // may follow it.
        case '3': { CBidAskMsg m; ASSERT_TRUE(ReadBidAsk(f, m)); EXPECT_EQ(m.condition.substr(2), "O"); EXPECT_LT(*m.bid, *m.ask); break; }
        case '4': { CFieldUpdateMsg m; ASSERT_TRUE(ReadFieldUpdate(f, m)); EXPECT_EQ(m.unread, "C2O"); break; }
        default: ADD_FAILURE();
        }
    }
    // No records after the snapshot: the chain list would take a partial one as a whole row.
    EXPECT_EQ(types, (std::set<char>{'2', '3', '4'}));
}

TEST_F(OptionFeed, MontageOfTheFiveExchangesMatchesLevelOneAndCatchesUpWithTheUnderlying) {
    // A put one strike above the middle, in the second listed month, so this test covers the put
    // side of the pricing.
    const std::string key = OptionKey("USMSFT", listed_[1].month, false, kOptionAtTheMoney + 1);
    const auto snap = feed_.Subscribed(FeedKind::OptionLevel2, key, SymbolStatus::Known);
    // Five exchanges with a bid and an ask record each make ten, and the end marker makes eleven.
    ASSERT_EQ(snap.size(), 11u);
    std::map<std::string, std::pair<double, double>> montage;  // as a client holds it
    std::vector<double> bids, asks;
    for (size_t i = 0; i + 1 < snap.size(); ++i) {
        CLevel2SnapshotMsg m;
        ASSERT_TRUE(ReadOptionLevel2Snapshot(snap[i], m)) << snap[i];
        (m.side == 'B' ? montage[m.mmid].first : montage[m.mmid].second) = *m.price;
        (m.side == 'B' ? bids : asks).push_back(*m.price);
        EXPECT_GT(*m.size, 0);
    }
    CLevel2SnapshotMsg end;
    ASSERT_TRUE(ReadOptionLevel2Snapshot(snap.back(), end));
    EXPECT_EQ(end.Marker(), '@');
    EXPECT_EQ(montage.size(), 5u);
    for (const char* x : CMarketFeed::OptionExchanges()) EXPECT_TRUE(montage.count(x)) << x;
    // Reading the bids backwards must give a rising order, which means they were sent from highest
    // to lowest.
    EXPECT_TRUE(std::is_sorted(bids.rbegin(), bids.rend()));  // best first
    EXPECT_TRUE(std::is_sorted(asks.begin(), asks.end()));
    const auto [bid, ask] = feed_.Inside(key);
    EXPECT_DOUBLE_EQ(bids.front(), bid);
    EXPECT_DOUBLE_EQ(asks.front(), ask);

    // The underlying moves; within five updates every exchange has re-quoted around the new
    // value, and the client's montage is the inside again.
    uint64_t step = 0;
    // The step counter is not reset between moves, so each round of updates goes on from where the
    // last one stopped and still has to reach all five exchanges.
    for (int moves = 0; moves < 3; ++moves) {
        const double before = feed_.OptionValue(key);
        // Moves the underlying until the option's value has changed by at least 0.15, enough for
        // old quotes to stand out. The iteration limit keeps the loop from running forever.
        for (int i = 0; i < 200000 && std::fabs(feed_.OptionValue(key) - before) < 0.15; ++i)
            feed_.Update(FeedKind::Level1, "USMSFT", static_cast<uint64_t>(i));
        // One update replaces both sides of a single exchange, so five in a row must leave no
        // quote in the map from before the move.
        for (int i = 0; i < CMarketFeed::kOptionExchanges; ++i) {
            CMmQuoteMsg m;
            const std::string f = feed_.Update(FeedKind::OptionLevel2, key, step++);
            ASSERT_TRUE(ReadMmQuote(f, m)) << f;
            montage[m.mmid] = {*m.bid, *m.ask};
        }
        const auto inside = feed_.Inside(key);
        // best becomes the highest bid and worst the lowest ask, so they start at values that the
        // first real quote replaces.
        double best = 0, worst = 1e9;
        for (const auto& [mm, q] : montage) best = std::max(best, q.first), worst = std::min(worst, q.second);
        EXPECT_DOUBLE_EQ(best, inside.first);
        EXPECT_DOUBLE_EQ(worst, inside.second);
        // A leftover quote could cross the market: after a fall in value, an old bid may stand
        // above a new ask.
        EXPECT_LT(best, worst);
    }
}

TEST_F(OptionFeed, PricesFollowTheUnderlyingAsIntrinsicPlusTimeValue) {
    const int month = listed_[2].month;
    // Index 0 is the lowest strike and the last index the highest, so the first key is a call deep
    // in the money, the second a call far out of it and the third a put deep in the money.
    const std::string deepCall = OptionKey("USMSFT", month, true, 0);
    const std::string farCall = OptionKey("USMSFT", month, true, kOptionStrikes - 1);
    const std::string deepPut = OptionKey("USMSFT", month, false, kOptionStrikes - 1);
    for (const auto& k : {deepCall, farCall, deepPut}) ASSERT_TRUE(feed_.AsOption(k)) << k;
    const double callStrike = feed_.OptionSeriesOf(deepCall)->strike;
    const double putStrike = feed_.OptionSeriesOf(deepPut)->strike;
    double lowest = 1e9, highest = 0, callAtLowest = 0, callAtHighest = 0;
    for (int i = 0; i < 4000; ++i) {
        feed_.Update(FeedKind::Level1, "USMSFT", static_cast<uint64_t>(i));
        // Updates the price 4000 times but checks every hundredth, which gives 40 samples.
        if (i % 100) continue;
        const double s = feed_.Day("USMSFT").last;
        const double call = feed_.OptionValue(deepCall);
        // A call is worth at least the price less its strike: at a price of 400 and a strike of
        // 380, no less than 20. The put has the mirrored floor, strike less price.
        EXPECT_GE(call, s - callStrike - 1e-9);
        EXPECT_GE(feed_.OptionValue(deepPut), putStrike - s - 1e-9);
        EXPECT_GT(feed_.OptionValue(farCall), 0);  // out of the money: time value only
        EXPECT_LT(feed_.OptionValue(farCall), call);
        const auto [bid, ask] = feed_.Inside(deepCall);
        EXPECT_LE(bid, call + 1e-9);
        EXPECT_GT(ask, call - 1e-9);
        // Remembers the call's value at the extremes of the underlying, so the two can be compared
        // once the run is over.
        if (s < lowest) lowest = s, callAtLowest = call;
        if (s > highest) highest = s, callAtHighest = call;
    }
    // If the price had never moved, both extremes would be the same sample and the comparison
    // below would prove nothing, so the test stops here.
    ASSERT_GT(highest, lowest);
    EXPECT_GT(callAtHighest, callAtLowest);
}

// ---- through the sockets ----

class OptionServer : public ::testing::Test {
protected:
    // The configuration is completed, positions and option routes included, before it is handed to
    // the server's constructor. The clients then ask the running server for each port.
    void SetUp() override {
        SimConfig c;
        c.gatewayPort = 0;
        c.ratePerSecond = 100;
        c.seed = 3;
        c.accounts = {"DEMO0001"};
        c.askAccountSelection = false;
        c.unknownSymbols = {"USNOPE"};
        c.availableRoutes = {"ARCA"};
        c.orders.accounts["DEMO0001"].accountMessages = {
            {'B', {"DEMO0001", "Demo", "1 St", "0", "5", "d@e", "ARCA", "INET", ""}}};
        AddMultiAssetPositions(c.orders.accounts["DEMO0001"]);
        AddOptionRoutes(c);
        sim_ = std::make_unique<CSimServer>(c);
        ASSERT_TRUE(sim_->Start());
    }
    // Reads frames until the 'k' frame and leaves later ones for the caller; loginFrames, if
    // given, receives all of them, the 'k' included. It returns void because the ASSERT macros
    // need that.
    void LogIn(SimTestClient& main, std::vector<std::string>* loginFrames = nullptr) {
        ASSERT_TRUE(main.Connect(sim_->Port(ServerConnection::Main)));
        ASSERT_TRUE(main.Send(*ComposeLoginRequest("demo", "demo")));
        ASSERT_TRUE(main.NextMatching([&](const std::string& f) {
            if (loginFrames) loginFrames->push_back(f);
            return Type(f, 'k');
        }));
    }
    // The option connection opens with a session ticket in place of a name and password.
    void OpenOption(SimTestClient& option) {
        ASSERT_TRUE(option.Connect(sim_->Port(ServerConnection::Option)));
        ASSERT_TRUE(option.Send(*ComposeSessionTicket({0x04000000u, "SIM1"})));
    }
    std::unique_ptr<CSimServer> sim_;
};

TEST_F(OptionServer, ChainRequestIsAnsweredAndItsKeysAreQuoted) {
    SimTestClient option(ServerConnection::Option);
    OpenOption(option);
    ASSERT_TRUE(option.Send(F("A,4,D,USMSFT,1.6,2,1")));
    std::vector<COptionChainRowMsg> rows;
    // The predicate also collects: each chain row is stored as it passes, and only the '@' row
    // ends the wait.
    ASSERT_TRUE(option.NextMatching([&](const std::string& f) {
        COptionChainRowMsg r;
        if (!Type(f, 'O') || !ReadOptionChainRow(f, r)) return false;
        rows.push_back(r);
        return r.Marker() == '@';
    }));
    ASSERT_EQ(rows.size(), 9u);  // two strikes either side, call and put, then '@'
    ASSERT_TRUE(option.Send(F("A,4,D,USNOPE,1.6,0,1")));
    COptionChainRowMsg unknown;
    ASSERT_TRUE(option.NextMatching([&](const std::string& f) { return Type(f, 'O') && ReadOptionChainRow(f, unknown); }));
    EXPECT_EQ(unknown.Marker(), '*');
    ASSERT_TRUE(option.Send(F("A,4,Z,USMSFT,1.6,0,1")));  // no such month code: not answered

    // The chain list's own request for a row's Level I: the full option record.
    const std::string key = rows[0].optionSymbol;
    ASSERT_TRUE(option.Send(F("A,3,0," + key)));
    CLevel1Msg l1;
    // Waits for a complete record, because a partial one of the same type would leave fields such
    // as the strike unset.
    ASSERT_TRUE(option.NextMatching([&](const std::string& f) { return Type(f, '6') && ReadLevel1(f, l1) && l1.complete; }));
    EXPECT_EQ(l1.symbol, key);
    EXPECT_EQ(l1.exchange, "C2O");
    EXPECT_DOUBLE_EQ(*l1.tickValue, std::stod(Col(rows[0], 19)));
    EXPECT_EQ(sim_->MalformedRequests(), 1u);
}

TEST_F(OptionServer, OptionOrdersOnSisFillAtTheMontageAndRestingOnesCancel) {
    std::vector<std::string> login;
    SimTestClient main(ServerConnection::Main);
    LogIn(main, &login);
    // The demo account holds an option of a listed series and may use SIS.
    const std::string held = DemoOptionKey(std::time(nullptr));
    EXPECT_TRUE(std::any_of(login.begin(), login.end(), [&](const std::string& f) {
        return Type(f, 't') && f.find("," + held + ",USMSFT,") != std::string::npos;
    }));
    EXPECT_TRUE(std::any_of(login.begin(), login.end(), [](const std::string& f) {
        return Type(f, 'a') && f.find(",SIS") != std::string::npos;
    }));
    CRouteAvailabilityMsg routes;
    EXPECT_TRUE(std::any_of(login.begin(), login.end(), [&](const std::string& f) {
        return Type(f, 'i') && ReadRouteAvailability(f, routes) && routes.flagged[37];  // SIS
    }));

    // The held series is quoted as an option from the start: its inside is the montage's.
    const SimInside q = sim_->Quote(held);
    ASSERT_GT(q.ask, q.bid);
    // A multiple of 0.05 leaves exactly the added half: 12.35 gives 1235.5, and the remainder by 5
    // is 0.5. Without the half, a rounding error just below 1235 would leave nearly 5 and fail.
    EXPECT_NEAR(std::fmod(q.ask * 100 + 0.5, 5.0), 0.5, 1e-6);  // nickels, not a stock's cents
    EXPECT_GE(q.ask - q.bid, 0.05 - 1e-9);
    // Builds a limit order for two contracts of the held series. The token goes out as the order
    // id and comes back as tokenId, which is how the order is found later.
    auto order = [&](char side, double price, const std::string& token) {
        COrderRequest r;
        r.kind = 'O';
        r.symbol = held;
        r.underlying = "USMSFT";
        r.account = "DEMO0001";
        r.price = price;
        r.quantity = 2;
        r.side = side;
        r.condition = "LMT";
        r.mmid = "CBOE";
        r.route = "SIS";
        // A buy opens a position and a sell closes one, which suits an account that already holds
        // this series.
        r.openClose = side == 'B' ? "OP" : "CL";
        r.optionRight = '1';
        r.orderId = token;
        return *ComposeOrderRequest(r);
    };
    // The limit sits 0.20 above the ask so the order can still fill if the quote rises a little
    // before it arrives.
    ASSERT_TRUE(main.Send(order('B', q.ask + 0.20, "1")));  // marketable: fills at the ask
    ASSERT_TRUE(main.Send(order('S', q.ask + 5.0, "2")));  // far above: rests
    // The orders travel over a socket, so the server's order list is read only after an 'e' frame
    // has come back.
    ASSERT_TRUE(main.NextMatching([](const std::string& f) { return Type(f, 'e'); }));
    // Searches a fresh list on each call, so it shows the state at that moment. An unknown token
    // gives a default state, which then fails the checks below.
    auto find = [&](const std::string& token) {
        for (const SimOrderState& s : sim_->Orders())
            if (s.tokenId == token) return s;
        return SimOrderState{};
    };
    EXPECT_EQ(find("1").state, 'E');
    // The fill price is the ask and not the higher limit that was sent.
    EXPECT_NEAR(find("1").lastFillPrice, sim_->Quote(held).ask, 1e-9);
    // Keeps a copy of the order, because the cancel names it by the server's trade id and not by
    // the token.
    const SimOrderState resting = find("2");
    ASSERT_EQ(resting.state, 'W');
    // The option form of the cancel, as the option windows send it.
    ASSERT_TRUE(main.Send(F("C," + resting.tradeId + ",JAN 16 2027,400.0000,1,CL")));
    // The literal is split because a hex escape takes in every hex digit after it: joined, \x01c
    // would be the single byte 0x1C. rfind at position 0 tests for a prefix.
    ASSERT_TRUE(main.NextMatching([&](const std::string& f) { return f.rfind("\x01" "c,0,", 0) == 0; }));
    EXPECT_EQ(find("2").state, 'L');
}

TEST_F(OptionServer, LockStepTellsEverySessionAndLaterLogInsWhileOn) {
    SimTestClient main(ServerConnection::Main);
    LogIn(main);
    const auto script = ParseScenario("lock on\nwait 50\nlock off\n");
    ASSERT_TRUE(script.Ok()) << script.error;
    // The lock step needs the word on or off; a missing or different word makes the whole script
    // invalid.
    EXPECT_FALSE(ParseScenario("lock\n").Ok());
    EXPECT_FALSE(ParseScenario("lock maybe\n").Ok());
    ASSERT_TRUE(sim_->RunScenario(script.steps).ok);
    // Reads on to the next lock frame and returns its state, or an empty optional if none arrives,
    // so silence cannot be mistaken for an unlock.
    auto lock = [&](SimTestClient& c) {
        CServerLockMsg m;
        const auto f = c.NextMatching([&](const std::string& x) { return Type(x, '!') && ReadServerLock(x, m); });
        return f ? std::optional<bool>(m.locked) : std::nullopt;
    };
    // Each call consumes one lock frame, so the two lines also check the order: on first, then
    // off.
    EXPECT_EQ(lock(main), std::optional<bool>(true));
    EXPECT_EQ(lock(main), std::optional<bool>(false));

    // A session that logs in while the lock is on is told right after its log-in data.
    EXPECT_EQ(sim_->SetServerLock(true), 1);
    SimTestClient later(ServerConnection::Main);
    LogIn(later);
    // LogIn stopped at the 'k' frame, so taking the very next frame, without searching, proves
    // that nothing comes between the log-in data and the lock notice.
    const auto next = later.Next();
    ASSERT_TRUE(next);
    EXPECT_EQ(*next, F("!L"));
    EXPECT_TRUE(sim_->ServerLocked());
}

}  // namespace
