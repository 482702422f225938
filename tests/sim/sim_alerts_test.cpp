// The main server's alerts: the readers take exactly what the client composes, the account's
// rows (set by name, removed, refused) come back at every log-in, general alerts get events
// only within their filters and at most one a period, the scenario words send one on demand and
// steer a price, and a liquid symbol comes to a level a few cents away within seconds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "SimTestClient.h"
#include "sim/MarketFeed.h"
#include "sim/OrderProtocol.h"
#include "sim/Scenario.h"
#include "sim/SimAlerts.h"
#include "sim/SimProtocol.h"
#include "sim/SimServer.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::string F(const std::string& body) { return "\x01" + body + "\x03"; }
bool Type(const std::string& f, char t) { return f.size() > 2 && f[1] == t; }

// The general set of a definition with every condition off, volume 0, both amounts 0 in
// dollars, filter between "0" and "0" and only NYSE on: the client's own frame.
const std::string kGeneral = "W,g,ACC1,Quiet,F,F,F,F,0,0.0000,P,0.0000,P,T,0,0,0,T,F,F,F";
// A last-trade alert up $1 from 25.00 with no order: blank TIF and side, empty order texts.
const std::string kSpecific = "W,s,ACC1,Up one,USMSFT,F,T,F,0,0,26.0000,1.0000,P,0,,, , ,F,F,";

std::string Replace(std::string s, size_t field, const std::string& value) {
    // `field` counts from the form letter's field (0) on.
    size_t start = s.find(',') + 1;
    for (size_t i = 0; i < field; ++i) start = s.find(',', start) + 1;
    const size_t end = s.find(',', start);
    return s.replace(start, (end == std::string::npos ? s.size() : end) - start, value);
}

// ---- the readers ----

TEST(SimAlertRequest, ReadsTheClientsFramesAndRefusesWhatItCouldNotHaveWritten) {
    std::string why;
    const auto g = ReadAlertRequest(F(kGeneral), why);
    ASSERT_TRUE(g) << why;
    EXPECT_FALSE(g->remove);
    EXPECT_EQ(g->kind, 'g');
    EXPECT_EQ(g->account, "ACC1");
    EXPECT_EQ(g->name, "Quiet");
    ASSERT_EQ(g->fields.size(), 19u);
    EXPECT_EQ(g->fields.back(), "F");
    const auto s = ReadAlertRequest(F(kSpecific), why);
    ASSERT_TRUE(s) << why;
    EXPECT_EQ(s->kind, 's');
    EXPECT_EQ(s->fields[14], " ");
    EXPECT_EQ(s->fields[18], "");
    const auto d = ReadAlertRequest(F("W,d,s,ACC1,Up one"), why);
    ASSERT_TRUE(d && d->remove);
    EXPECT_EQ(d->kind, 's');
    EXPECT_EQ(d->name, "Up one");
    // Names and bounds as typed: Japanese names in the wire's code page, blanks around a bound.
    EXPECT_TRUE(ReadAlertRequest(F(Replace(Replace(kGeneral, 2, "\x83\x65\x83\x58\x83\x67"), 14, " 12.5")), why)) << why;
    EXPECT_TRUE(ReadAlertRequest(F(Replace(kGeneral, 2, std::string(51, 'N'))), why)) << why;

    const std::vector<std::pair<std::string, const char*>> refused = {
        {F(kGeneral + ",F"), "twenty fields"},
        {F(kGeneral.substr(0, kGeneral.size() - 2)), "eighteen fields"},
        {F(Replace(kGeneral, 1, "")), "no account"},
        {F(Replace(kGeneral, 2, "")), "no name"},
        {F(Replace(kGeneral, 2, std::string(52, 'N'))), "a name the record cannot hold"},
        {F(Replace(kGeneral, 3, "t")), "a flag in lower case"},
        {F(Replace(kGeneral, 7, "1e3")), "a volume that is not whole"},
        {F(Replace(kGeneral, 8, "nan")), "an amount that is no number"},
        {F(Replace(kGeneral, 9, "D")), "a unit other than P or %"},
        {F(Replace(kGeneral, 12, "F")), "field 11 not T"},
        {F(Replace(kGeneral, 13, "3")), "a filter other than 0, 1, 2"},
        {F(Replace(kGeneral, 14, "abc")), "a bound that is no number"},
        {F(Replace(kGeneral, 15, "-5")), "a negative bound"},
        {F(Replace(kSpecific, 2, std::string(51, 'N'))), "a specific name the record cannot hold"},
        {F(Replace(kSpecific, 3, "")), "no symbol"},
        {F(Replace(kSpecific, 7, "5")), "a price kind past 4"},
        {F(Replace(kSpecific, 8, "-1")), "a negative condition"},
        {F(Replace(kSpecific, 9, "inf")), "an endless trigger price"},
        {F(Replace(kSpecific, 12, "x")), "a quantity that is no number"},
        {F(Replace(kSpecific, 13, "ROUTE12345")), "a route the record cannot hold"},
        {F(Replace(kSpecific, 16, "BS")), "a side of two bytes"},
        {F(Replace(kSpecific, 19, std::string(64, 'Q'))), "a field past 63 bytes"},
        {F("W,d,g,ACC1"), "a removal without a name"},
        {F("W,d,x,ACC1,Quiet"), "a removal of no form"},
        {F("W,x," + kGeneral.substr(4)), "no form"},
        {F("W,g,ACC1,Qu\x02iet" + kGeneral.substr(13)), "a control byte in a name"},
        {"\x01W,d,g,ACC1,Quiet", "no ETX"},
        {F("V,d,g,ACC1,Quiet"), "another type"},
    };
    for (const auto& [frame, what] : refused) {
        why.clear();
        EXPECT_FALSE(ReadAlertRequest(frame, why)) << what;
        EXPECT_FALSE(why.empty()) << what;
    }
}

// ---- the account's rows ----

TEST(SimAlertStore, SetsByNameInPlaceRemovesAndRefusesWithoutChangingAnything) {
    CSimAlertStore store;
    store.Seed("ACC1", 's', {"kept", "USIBM", "T", "F", "F", "0", "1", "320.0000", "0.0000", "P", "0", "", "", "D", "B", "F", "F", ""});
    std::string why;
    ASSERT_TRUE(store.OnRequest("ACC1", F(kGeneral), why)) << why;
    ASSERT_TRUE(store.OnRequest("ACC1", F(kSpecific), why)) << why;
    // The same name replaces its row where it stands; a general and a specific alert may share one.
    ASSERT_TRUE(store.OnRequest("ACC1", F(Replace(kSpecific, 10, "2.0000")), why)) << why;
    ASSERT_TRUE(store.OnRequest("ACC1", F("W,g,ACC1,Up one" + kGeneral.substr(14)), why)) << why;
    ASSERT_TRUE(store.OnRequest("ACC1", F("W,d,s,ACC1,kept"), why)) << why;
    ASSERT_TRUE(store.OnRequest("ACC1", F("W,d,g,ACC1,never held"), why)) << why;  // no fault, no change
    EXPECT_EQ(store.LoginFrames("ACC1"),
              (std::vector<std::string>{F("w,g" + kGeneral.substr(3)),
                                        F("w,s" + Replace(kSpecific, 10, "2.0000").substr(3)),
                                        F("w,g,ACC1,Up one" + kGeneral.substr(14))}));
    ASSERT_EQ(store.GeneralAlerts("ACC1").size(), 2u);
    EXPECT_EQ(store.GeneralAlerts("ACC1")[1].name, "Up one");

    const auto before = store.LoginFrames("ACC1");
    for (const auto& [account, frame] : std::vector<std::pair<std::string, std::string>>{
             {"", F(kGeneral)},                          // before the session
             {"ACC2", F(kGeneral)},                      // another account's
             {"ACC1", F("W,d,g,ACC2,Quiet")},            // another account's removal
             {"ACC1", F(Replace(kGeneral, 13, "9"))}}) {  // malformed
        why.clear();
        EXPECT_FALSE(store.OnRequest(account, frame, why)) << frame;
        EXPECT_FALSE(why.empty());
    }
    EXPECT_EQ(store.LoginFrames("ACC1"), before);
    EXPECT_TRUE(store.LoginFrames("ACC2").empty());
}

TEST(SimAlertStore, AnAccountHoldsAtMostItsLimitButMayStillChangeWhatItHolds) {
    CSimAlertStore store;
    std::string why;
    for (size_t i = 0; i < kMaxAlertsPerAccount; ++i)
        ASSERT_TRUE(store.OnRequest("ACC1", F(Replace(kGeneral, 2, "A" + std::to_string(i))), why)) << why;
    EXPECT_FALSE(store.OnRequest("ACC1", F(Replace(kGeneral, 2, "one more")), why));
    EXPECT_TRUE(store.OnRequest("ACC1", F(Replace(Replace(kGeneral, 2, "A7"), 3, "T")), why)) << why;
    EXPECT_EQ(store.Rows("ACC1").size(), kMaxAlertsPerAccount);
    EXPECT_TRUE(store.GeneralAlerts("ACC1")[7].crossed);
}

// ---- the general alerts' events ----

// A market at rest: each stock at 50 with a previous close of 50, except the ones a case moves.
struct FakeMarket {
    std::map<std::string, SimSymbolQuote> moved;
    SimSymbolQuote operator()(const std::string& symbol) const {
        const auto it = moved.find(symbol);
        if (it != moved.end()) return it->second;
        return SimSymbolQuote{50, 50, 50, 50, 50, 49.99, 50.01, 1000};
    }
};

SimGeneralAlert Alert(const std::string& fields) {
    const auto r = ReadGeneralAlert(SplitFields("ACC1," + fields));
    EXPECT_TRUE(r) << fields;
    return r.value_or(SimGeneralAlert{});
}

// The event's fields after "w,e,g,".
std::vector<std::string> EventFields(const std::string& frame) {
    EXPECT_EQ(frame.substr(0, 7), "\x01w,e,g,");
    return SplitFields(std::string_view(frame).substr(7, frame.size() - 8));
}

TEST(SimGeneralAlerts, AnEventComesOnlyForAStockWithinTheFilterThatMeetsACondition) {
    FakeMarket market;
    market.moved["USIBM"] = {117, 118, 120, 117.5, 120, 119.99, 120.01, 9000000};  // NYSE, up 3 from 117, at its high
    market.moved["USMSFT"] = {31, 30.5, 31, 29.9, 29.9, 29.89, 29.91, 800000};     // NNM, down 1.10, at its low
    market.moved["USPENY"] = {0.40, 0.40, 0.52, 0.40, 0.52, 0.51, 0.53, 50000};    // OTCBB, up 30%
    struct Case {
        const char* what;
        const char* fields;  // from the name on
        std::set<std::string> want;  // "<kind> <symbol>"
    };
    const Case cases[] = {
        {"up $2 on NYSE between 200 and 100", "a,F,F,F,F,0,2.0000,P,0.0000,P,T,0,200,100,T,F,F,F", {"u USIBM"}},
        {"up $2 above 150", "a,F,F,F,F,0,2.0000,P,0.0000,P,T,1,150,0,T,T,T,T", {}},
        {"up $2 on NNM only", "a,F,F,F,F,0,2.0000,P,0.0000,P,T,0,0,0,F,T,F,F", {}},
        {"up 10% anywhere", "a,F,F,F,F,0,10.0000,%,0.0000,P,T,0,0,0,T,T,T,T", {"u USPENY"}},
        {"down $1 below 40", "a,F,F,F,F,0,0.0000,P,1.0000,P,T,2,0,40,T,T,T,T", {"d USMSFT"}},
        {"highs and lows on NYSE and NNM", "a,F,F,T,T,0,0.0000,P,0.0000,P,T,0,0,0,T,T,F,F", {"h USIBM", "w USMSFT"}},
        {"volume 5,000,000", "a,F,F,F,F,5000000,0.0000,P,0.0000,P,T,0,0,0,T,T,T,T", {"r USIBM"}},
        {"no exchange chosen", "a,F,F,T,T,1,1.0000,P,1.0000,P,T,0,0,0,F,F,F,F", {}},
        {"every condition off", "a,F,F,F,F,0,0.0000,P,0.0000,P,T,0,0,0,T,T,T,T", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh scanner per kind of event the case may give, each due at once.
        std::set<std::string> got;
        CSimGeneralAlertScanner scanner(1, 1000ms);
        const SimGeneralAlert a = Alert(c.fields);
        auto t = Clock::now();
        for (int i = 0; i < 8; ++i, t += 1000ms)
            for (const std::string& e : scanner.Scan("ACC1", {a}, t, market)) {
                const auto f = EventFields(e);
                ASSERT_EQ(f.size(), 6u) << e;
                got.insert(f[0] + " " + f[1]);
                // The values of the stock as it stands: its price, or the high or low it is at.
                const SimSymbolQuote q = market(f[1]);
                char price[32];
                std::snprintf(price, sizeof price, "%.2f", f[0] == "h" ? q.high : f[0] == "w" ? q.low : q.last);
                EXPECT_EQ(f[4], f[0] == "r" ? "" : price) << e;
                EXPECT_EQ(f[5], f[0] == "r" ? std::to_string(q.volume) : "") << e;
            }
        EXPECT_EQ(got, c.want);
    }
}

TEST(SimGeneralAlerts, EachAlertGetsAtMostOneEventAPeriodAndAConditionIsToldOnceWhileItHolds) {
    FakeMarket market;
    for (const char* s : {"USIBM", "USGE", "USKO"}) market.moved[s] = {40, 40, 45, 40, 45, 44.99, 45.01, 1000};  // up 5
    CSimGeneralAlertScanner scanner(7, 3000ms);
    const SimGeneralAlert up = Alert("Up,F,F,F,F,0,1.0000,P,0.0000,P,T,0,0,0,T,F,F,F");
    const SimGeneralAlert crossed = Alert("Crossed,T,F,F,F,0,0.0000,P,0.0000,P,T,0,0,0,T,F,F,F");
    const auto t0 = Clock::now();
    auto scan = [&](Clock::time_point t) { return scanner.Scan("ACC1", {up, crossed}, t, market); };
    std::vector<std::string> ups;
    auto take = [&](const std::vector<std::string>& events) {
        for (const auto& e : events) {
            const auto f = EventFields(e);
            if (f[0] == "u") ups.push_back(f[1]);
            if (f[0] == "c") EXPECT_GT(std::stod(f[2]), std::stod(f[3])) << "a crossed quote's bid is over its ask";
        }
    };
    const auto first = scan(t0);
    EXPECT_EQ(first.size(), 2u);  // each new alert is due at once
    take(first);
    EXPECT_TRUE(scan(t0 + 2999ms).empty());
    take(scan(t0 + 3750ms));  // a period, and up to a quarter more
    take(scan(t0 + 7500ms));
    take(scan(t0 + 11250ms));  // the three stocks are told; nothing new holds
    EXPECT_EQ(ups.size(), 3u);
    EXPECT_EQ(std::set<std::string>(ups.begin(), ups.end()).size(), 3u) << "a stock told twice";

    // IBM falls back and rises again: told again. A changed alert starts afresh at once.
    market.moved["USIBM"].last = 40;
    EXPECT_TRUE(scanner.Scan("ACC1", {up}, t0 + 15000ms, market).empty());
    market.moved["USIBM"].last = 45;
    const auto again = scanner.Scan("ACC1", {up}, t0 + 15001ms, market);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(EventFields(again[0])[1], "USIBM");
    const SimGeneralAlert changed = Alert("Up,F,F,F,F,0,2.0000,P,0.0000,P,T,0,0,0,T,F,F,F");
    EXPECT_EQ(scanner.Scan("ACC1", {changed}, t0 + 15002ms, market).size(), 1u);
}

// ---- against the server ----

SimConfig Config() {
    SimConfig c;
    c.gatewayPort = 0;
    c.ratePerSecond = 0;
    c.accounts = {"ACC1", "ACC2"};
    c.generalAlertPeriod = 0ms;  // events on demand only, unless a test asks
    return c;
}

class SimAlertsServer : public ::testing::Test {
protected:
    void StartWith(SimConfig c) {
        sim_ = std::make_unique<CSimServer>(std::move(c));
        std::string error;
        ASSERT_TRUE(sim_->Start(&error)) << error;
    }
    // Logs in on `account`; the alert rows before 'k'.
    std::vector<std::string> LogIn(SimTestClient& main, const std::string& account = "ACC1") {
        if (!main.Connect(sim_->Port(ServerConnection::Main)) || !main.Send(*ComposeLoginRequest("alice", "pw")) ||
            !main.NextMatching([](const std::string& f) { return SessionReplyCode(f) == '6'; }) ||
            !main.Send(*ComposeSelectAccountRequest(account)))
            return {"no log-in"};
        std::vector<std::string> rows;
        while (auto f = main.Next()) {
            if (Type(*f, 'k')) return rows;
            if (Type(*f, 'w')) rows.push_back(*f);
        }
        return {"no 'k'"};
    }
    // Sends the frames and waits until the server has taken the last of them.
    void SendAll(SimTestClient& main, const std::vector<std::string>& frames) {
        const uint64_t before = sim_->Requests().empty() ? 0 : sim_->Requests().back().seq;
        for (const auto& f : frames) ASSERT_TRUE(main.Send(f));
        ASSERT_TRUE(sim_->WaitForRequest(ServerConnection::Main, [&](const SimRequest& r) { return r.frame == frames.back(); },
                                         2s, before));
        sim_->AlertRows("");  // a round trip through the network thread: the frames are filed
    }
    ScenarioResult Run(const char* text) {
        const auto script = ParseScenario(text);
        EXPECT_TRUE(script.Ok()) << script.error;
        return sim_->RunScenario(script.steps);
    }
    std::unique_ptr<CSimServer> sim_;
};

TEST_F(SimAlertsServer, TheAccountsAlertsComeBackAtEveryLogInAsTheClientLeftThem) {
    SimConfig c = Config();
    AddAlertWithOrder(c.orders.accounts["ACC1"]);
    StartWith(c);
    SimTestClient main(ServerConnection::Main);
    const std::vector<std::string> demo = LogIn(main);
    ASSERT_EQ(demo.size(), 1u);
    EXPECT_EQ(demo[0].substr(0, 20), "\x01w,s,ACC1,AAPL exit,");

    const uint64_t malformed = sim_->MalformedRequests();
    SendAll(main, {F(kGeneral), F(kSpecific), F(Replace(kSpecific, 10, "3.0000")), F("W,d,s,ACC1,AAPL exit"),
                   F("W,g,ACC2,Theirs" + kGeneral.substr(13)), F(Replace(kGeneral, 4, "x"))});
    EXPECT_EQ(sim_->MalformedRequests(), malformed + 2);
    const std::vector<std::string> want = {F("w,g" + kGeneral.substr(3)), F("w,s" + Replace(kSpecific, 10, "3.0000").substr(3))};
    SimTestClient again(ServerConnection::Main), other(ServerConnection::Main);
    EXPECT_EQ(LogIn(again), want);
    EXPECT_EQ(LogIn(main), want);  // a reconnect of the same client
    EXPECT_TRUE(LogIn(other, "ACC2").empty());
    EXPECT_EQ(sim_->AlertRows("ACC1").size(), 2u);
}

TEST_F(SimAlertsServer, AGeneralAlertSetByTheClientGetsEventsOfTheFeedWithinItsFilter) {
    SimConfig c = Config();
    c.ratePerSecond = 50;
    c.generalAlertPeriod = 100ms;
    StartWith(c);
    SimTestClient main(ServerConnection::Main), other(ServerConnection::Main);
    LogIn(main);
    LogIn(other, "ACC2");
    // NASDAQ NNM stocks between $20 and $150 a cent up or down, or at a new high or low.
    SendAll(main, {F("W,g,ACC1,Movers,F,F,T,T,0,0.0100,P,0.0100,P,T,0,150,20,F,T,F,F")});
    std::set<std::string> nnm;
    for (const SimListedSymbol& u : GeneralAlertUniverse())
        if (u.listing == SimListing::Nnm) nnm.insert(u.symbol);
    int events = 0;
    while (events < 5) {
        const auto e = main.NextMatching([](const std::string& f) { return f.rfind("\x01w,e,g,", 0) == 0; }, 10s);
        ASSERT_TRUE(e) << "no event after " << events;
        const auto f = EventFields(*e);
        ASSERT_EQ(f.size(), 6u) << *e;
        EXPECT_TRUE(f[0] == "u" || f[0] == "d" || f[0] == "h" || f[0] == "w") << *e;
        EXPECT_TRUE(nnm.count(f[1])) << *e;
        const double price = std::stod(f[4]);
        EXPECT_GE(price, 20.0) << *e;
        EXPECT_LE(price, 150.0) << *e;
        ++events;
    }
    EXPECT_FALSE(other.NextMatching([](const std::string& f) { return Type(f, 'w'); }, 200ms)) << "another account's event";
}

TEST_F(SimAlertsServer, TheScenarioWordSendsAnEventOfTheNamedAlertNow) {
    SimConfig c = Config();
    AddDemoGeneralAlerts(c.orders.accounts["ACC1"]);
    StartWith(c);
    SimTestClient main(ServerConnection::Main), other(ServerConnection::Main);
    const auto rows = LogIn(main);
    EXPECT_EQ(rows.size(), 5u);
    LogIn(other, "ACC2");
    ASSERT_TRUE(Run("alertevent \"Crossed or locked\"\n").ok);
    const auto e = main.NextMatching([](const std::string& f) { return Type(f, 'w'); }, 2s);
    ASSERT_TRUE(e);
    const auto f = EventFields(*e);
    EXPECT_TRUE(f[0] == "c" || f[0] == "l") << *e;
    ASSERT_TRUE(Run("alertevent\n").ok);  // the first alert
    EXPECT_TRUE(main.NextMatching([](const std::string& f) { return f.rfind("\x01w,e,g,", 0) == 0; }, 2s));

    const ScenarioResult missing = Run("alertevent Nothing\n");
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.message.find("Nothing"), std::string::npos);
    EXPECT_FALSE(other.NextMatching([](const std::string& f) { return Type(f, 'w'); }, 200ms));
}

TEST(SimAlertScenarioParse, ReadsTheAlertWordsAndNamesTheirUsage) {
    const auto ok = ParseScenario("alertevent\nalertevent Movers\nalertevent \"New highs and lows\"\nsteer USMSFT 25.5\n");
    ASSERT_TRUE(ok.Ok()) << ok.error;
    EXPECT_EQ(ok.steps[0].op, ScenarioOp::AlertEvent);
    EXPECT_EQ(ok.steps[0].text, "");
    EXPECT_EQ(ok.steps[2].text, "New highs and lows");
    EXPECT_EQ(ok.steps[3].op, ScenarioOp::Steer);
    EXPECT_EQ(ok.steps[3].text, "USMSFT");
    EXPECT_DOUBLE_EQ(ok.steps[3].numbers[0], 25.5);
    for (const char* bad : {"alertevent a b", "alertevent \"a,b\"", "alertevent \"\"", "steer USMSFT", "steer USMSFT -1",
                            "steer \"USMSFT\" 2", "steer USMSFT x"}) {
        const auto s = ParseScenario(bad);
        EXPECT_FALSE(s.Ok()) << bad;
        EXPECT_NE(s.error.find("usage"), std::string::npos) << bad;
    }
}

// ---- the price alerts' quotes ----

TEST(SimAlertQuotes, ASteeredPriceGetsThereThroughItsQuotesAndWalksOnFromThere) {
    CMarketFeed feed(3);
    feed.Subscribed(FeedKind::Level1, "USMSFT", SymbolStatus::Known);
    feed.Subscribed(FeedKind::Level2, "USMSFT", SymbolStatus::Known);
    const double start = feed.Day("USMSFT").last;
    const double target = std::round((start + 0.25) * 100) / 100;
    feed.SteerTo("USMSFT", target);
    double previous = start;
    int steps = 0;
    for (; steps < 400 && std::fabs(feed.Day("USMSFT").last - target) > 0.001; ++steps) {
        feed.Update(steps % 2 ? FeedKind::Level2 : FeedKind::Level1, "USMSFT", static_cast<uint64_t>(steps / 2));
        const double last = feed.Day("USMSFT").last;
        EXPECT_GE(last, previous - 1e-9) << "steered up, it never steps back";
        EXPECT_LE(last - previous, 0.03 + 1e-9);
        const auto [bid, ask] = feed.Inside("USMSFT");
        EXPECT_LT(bid, ask);
        previous = last;
    }
    EXPECT_LT(steps, 400) << "the target was not reached";
    bool walksOn = false;
    for (int i = 0; i < 200 && !walksOn; ++i) {
        feed.Update(FeedKind::Level1, "USMSFT", static_cast<uint64_t>(1000 + i));
        walksOn = std::fabs(feed.Day("USMSFT").last - target) > 0.001;
    }
    EXPECT_TRUE(walksOn) << "the walk goes on from the target";
}

// A liquid symbol comes to a level five cents away, either way, within 20 seconds of updates at
// 10 a second for most starting points; a plain walk, held a cent a quote, mostly does not.
TEST(SimAlertQuotes, ALiquidSymbolReachesALevelAFewCentsAwayInSeconds) {
    auto reached = [](bool liquid) {
        int n = 0;
        for (uint64_t seed = 1; seed <= 40; ++seed) {
            CMarketFeed feed(seed);
            if (liquid) feed.SetLiquidSymbols({"USMSFT"});
            feed.Subscribed(FeedKind::Level1, "USMSFT", SymbolStatus::Known);
            const double start = feed.Day("USMSFT").last;
            const int way = seed % 2 ? 1 : -1;
            for (uint64_t step = 0; step < 200; ++step) {
                feed.Update(FeedKind::Level1, "USMSFT", step);
                const double last = feed.Day("USMSFT").last;
                if (way * (last - start) >= 0.05 - 1e-9) {
                    ++n;
                    break;
                }
            }
        }
        return n;
    };
    const int liquid = reached(true);
    EXPECT_GE(liquid, 30) << "of 40";
    EXPECT_GT(liquid, reached(false));
}

}  // namespace
