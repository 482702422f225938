// The main server's session from the wire: the user table, every refusal, the account switch,
// route availability, password changes, the forced log-off and the market clock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <iterator>
#include <thread>

#include "SimTestClient.h"
#include "net/MarketData.h"
#include "net/PasswordTransform.h"
#include "sim/SimClock.h"
#include "sim/SimProtocol.h"
#include "sim/SimServer.h"

namespace {

using namespace std::chrono_literals;

// Runs a CSimServer and talks to it through test client connections, judging the session by the
// frames that come back. The fixture starts a server from SessionConfig(); a test that needs other
// settings changes a copy and calls StartWith() again before it opens a client. LogInCodes() sends
// a log-in and reduces each reply to its one-character code, so a flow reads as a short string:
// "1156" is two account entries, the acceptance and the request to select an account. Selecting
// one brings the session data, which CodesUntilDataDone() collects up to the closing frame.
std::string F(const std::string& body) { return "\x01" + body + "\x03"; }
bool Type(const std::string& f, char t) { return f.size() > 2 && f[1] == t; }

// 2024-03-05 14:07:09 local time.
std::time_t FixedMoment() {
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 2 are March 2024.
    std::tm tm{};
    tm.tm_year = 124;
    tm.tm_mon = 2;
    tm.tm_mday = 5;
    tm.tm_hour = 14;
    tm.tm_min = 7;
    tm.tm_sec = 9;
    // -1 lets mktime() find out whether daylight saving applies. The 0 left by the initialiser
    // would claim standard time and move the hour in a zone that has daylight saving on that day.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

SimConfig SessionConfig() {
    SimConfig c;
    c.gatewayPort = 0;
    c.ratePerSecond = 0;
    c.fixedClock = FixedMoment();
    c.orders.loginLists = false;  // the bare session: the order server's lists are tested on their own
    SimUser alice;
    alice.name = "alice";
    alice.password = "secret1";
    alice.accounts = {"ACC1", "ACC2"};
    // ACC2 is offered at the log-in like ACC1; it is its selection that is answered with 'E'. The
    // switch test clears this entry to be able to move to ACC2.
    alice.selectRefusals = {{"ACC2", 'E'}};
    SimUser bob;
    bob.name = "bob";
    bob.password = "bobpass";
    bob.accounts = {"BOB1"};
    bob.passwordChangeFails = true;
    // The order counts: tests reach alice as users[0] and bob as users[1], and the refusal test
    // finds its own users from index 2 on.
    c.users = {alice, bob};
    return c;
}

class SimSessionTest : public ::testing::Test {
protected:
    void SetUp() override { StartWith(SessionConfig()); }
    // Takes the configuration by value, so a test can go on reading its own copy. A second call
    // replaces and destroys the earlier server, so clients must be opened after it. A failed
    // ASSERT in here leaves this method, not the calling test.
    void StartWith(SimConfig c) {
        server_ = std::make_unique<CSimServer>(std::move(c));
        std::string error;
        ASSERT_TRUE(server_->Start(&error)) << error;
    }
    // Sends the log-in and collects the reply codes until `last` (or a pause).
    std::string LogInCodes(SimTestClient& main, const std::string& user, const std::string& password, char last = '6') {
        if (!main.Send(*ComposeLoginRequest(user, password))) return "send failed";
        std::string codes;
        // With a last code given, each frame may take 2 s and reading stops at that code, leaving
        // later frames for the test. With 0, reading ends after 200 ms of silence, so an
        // unexpected acceptance behind a refusal would show up as "25" instead of "2".
        while (auto f = main.Next(last ? 2000ms : 200ms)) {
            codes += SessionReplyCode(*f);
            if (codes.back() == last) break;
        }
        return codes;
    }
    // Replies after a request until the end of the log-in data (or a pause).
    static std::string CodesUntilDataDone(SimTestClient& main) {
        std::string codes;
        while (auto f = main.Next(500ms)) {
            // An 'L' frame is represented by its reply code, another frame by its type letter, so
            // one string can mix both: in "5qik" the '5' is a reply code and the final 'k' is the
            // letter of the closing frame.
            codes += Type(*f, 'L') ? SessionReplyCode(*f) : (*f)[1];
            if (Type(*f, 'k')) break;
        }
        return codes;
    }
    void Open(SimTestClient& main) { ASSERT_TRUE(main.Connect(server_->Port(ServerConnection::Main))); }
    std::unique_ptr<CSimServer> server_;
};

TEST_F(SimSessionTest, UserTableOffersEachUsersAccountsAndRefusesUnknownUsersAndWrongPasswords) {
    SimTestClient main(ServerConnection::Main);
    Open(main);
    ASSERT_TRUE(main.Send(*ComposeLoginRequest("alice", "secret1")));
    std::vector<std::string> accounts;
    std::string codes;
    while (auto f = main.Next()) {
        std::string account;
        if (ReadAccountEntry(*f, account)) accounts.push_back(account);
        codes += SessionReplyCode(*f);
        if (codes.back() == '6') break;
    }
    EXPECT_EQ(codes, "1156");
    EXPECT_EQ(accounts, (std::vector<std::string>{"ACC1", "ACC2"}));

    struct Case {
        const char* user;
        const char* password;
    };
    // An unknown name, a wrong password, one in the wrong case and an empty one must be answered
    // alike, so the reply does not tell which part was wrong.
    for (const Case& c : {Case{"mallory", "secret1"}, Case{"alice", "wrong"}, Case{"alice", "SECRET1"}, Case{"alice", ""}}) {
        SCOPED_TRACE(std::string(c.user) + "/" + c.password);
        SimTestClient other(ServerConnection::Main);
        Open(other);
        EXPECT_EQ(LogInCodes(other, c.user, c.password, 0), "2");  // nothing but the refusal
        // A refused log-in holds no session: a selection is not answered.
        ASSERT_TRUE(other.Send(*ComposeSelectAccountRequest("ACC1")));
        EXPECT_FALSE(other.Next(150ms));
        // The same connection may try again, as the client does after its log-in dialog.
        EXPECT_EQ(LogInCodes(other, "alice", "secret1"), "1156");
    }
}

// Every code a user can be configured to be refused with goes out alone, with its payload.
TEST_F(SimSessionTest, ConfiguredRefusalsAnswerTheLogInInPlaceOfTheAcceptance) {
    struct Case {
        char code;
        const char* text;
        std::string frame;
    };
    // The code alone makes the frame except for two: 'D' carries a number, 0 when the text is
    // empty and -3 when the text is "-3", and 'Z' carries ",0," and then the text.
    const Case cases[] = {
        {'2', "", F("L2")}, {'3', "", F("L3")}, {'4', "", F("L4")}, {'7', "", F("L7")}, {'8', "", F("L8")},
        {'D', "", F("LD0")}, {'D', "-3", F("LD-3")}, {'E', "", F("LE")}, {'F', "", F("LF")}, {'G', "", F("LG")},
        {'H', "", F("LH")}, {'Z', "closed for maintenance", F("LZ,0,closed for maintenance")},
    };
    SimConfig c = SessionConfig();
    for (const Case& k : cases) {
        SimUser u;
        // The user count in the name keeps the two 'D' users apart: they are added when the table
        // holds 7 and 8 users, which makes uD7 and uD8.
        u.name = std::string("u") + k.code + std::to_string(c.users.size());
        u.password = "pw12345";
        u.accounts = {"X1"};
        u.refuseWith = k.code;
        u.refusalText = k.text;
        c.users.push_back(u);
    }
    StartWith(c);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const SimUser& u = c.users[2 + i];
        SCOPED_TRACE(u.name);
        SimTestClient main(ServerConnection::Main);
        Open(main);
        ASSERT_TRUE(main.Send(*ComposeLoginRequest(u.name, u.password)));
        const auto f = main.Next();
        ASSERT_TRUE(f);
        EXPECT_EQ(*f, cases[i].frame);
        EXPECT_FALSE(main.Next(100ms)) << "nothing follows a refusal";
    }
    // A wrong password is refused before the user's own refusal is looked at.
    SimTestClient main(ServerConnection::Main);
    Open(main);
    // Case 3 is the user refused with '7', so a '2' here must come from the password check. The
    // user of case 0 could not show this, as its own refusal is '2' as well.
    EXPECT_EQ(LogInCodes(main, c.users[2 + 3].name, "nope", 0), "2");
}

TEST_F(SimSessionTest, ExpiringPasswordsBringTheirNoticeOrTheForcedChangeSelection) {
    SimConfig c = SessionConfig();
    c.users[0].passwordExpired = true;
    c.users[1].passwordDaysLeft = 7;
    c.askAccountSelection = false;  // an expired password still asks, with '9'
    StartWith(c);
    SimTestClient a(ServerConnection::Main), b(ServerConnection::Main);
    Open(a);
    Open(b);
    EXPECT_EQ(LogInCodes(a, "alice", "secret1", '9'), "1159");
    ASSERT_TRUE(b.Send(*ComposeLoginRequest("bob", "bobpass")));
    std::vector<std::string> frames;
    while (auto f = b.Next(300ms)) frames.push_back(*f);
    // At least four, as more session data may follow the 'q'. The ASSERT guards the indexes used
    // below; frames[0] is the entry of bob's single account.
    ASSERT_GE(frames.size(), 4u);
    EXPECT_EQ(frames[1], F("LD7"));  // after the account, before the acceptance
    EXPECT_EQ(SessionReplyCode(frames[2]), '5');
    EXPECT_EQ(SessionReplyCode(frames[3]), 'q');  // no selection asked: the session follows
}

TEST_F(SimSessionTest, AccountSwitchAnswersAgainWithTheAcceptanceAndTheWholeSession) {
    SimConfig c = SessionConfig();
    c.users[0].selectRefusals.clear();
    c.availableRoutes = {"ARCA", "SIAC", "REDI"};
    StartWith(c);
    SimTestClient main(ServerConnection::Main);
    Open(main);
    ASSERT_EQ(LogInCodes(main, "alice", "secret1"), "1156");
    ASSERT_TRUE(main.Send(*ComposeSelectAccountRequest("ACC1")));
    EXPECT_EQ(CodesUntilDataDone(main), "5qik");
    ASSERT_TRUE(main.Send(*ComposeSelectAccountRequest("ACC2")));
    std::vector<std::string> frames;
    while (auto f = main.Next(300ms)) frames.push_back(*f);
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(SessionReplyCode(frames[0]), '5');
    EXPECT_EQ(SessionReplyCode(frames[1]), 'q');
    // The routes are sent again after a switch: the client emptied them on the acceptance.
    CRouteAvailabilityMsg routes;
    ASSERT_TRUE(ReadRouteAvailability(frames[2], routes)) << frames[2];
    for (const auto& p : kRouteFlagPositions) {
        // Three configured names flag four positions, so names and positions do not match one to
        // one. The other positions in the table must come out unflagged.
        const bool want = p.position == 3 || p.position == 59 || p.position == 19 || p.position == 33;
        EXPECT_EQ(routes.flagged[static_cast<size_t>(p.position)], want) << p.position;
    }
    EXPECT_EQ(frames[3], ComposeLoginDataDone());
    // Another user's account is not offered: asked again.
    ASSERT_TRUE(main.Send(*ComposeSelectAccountRequest("BOB1")));
    EXPECT_EQ(main.Next().value_or(""), F("L6"));
}

TEST_F(SimSessionTest, AnAccountConfiguredAsRefusedAnswersItsSelectionWithTheRefusal) {
    SimTestClient main(ServerConnection::Main);
    Open(main);
    ASSERT_EQ(LogInCodes(main, "alice", "secret1"), "1156");
    ASSERT_TRUE(main.Send(*ComposeSelectAccountRequest("ACC2")));
    EXPECT_EQ(main.Next().value_or(""), F("LE"));
    EXPECT_FALSE(main.Next(100ms));
    ASSERT_TRUE(main.Send(*ComposeSelectAccountRequest("ACC1")));
    EXPECT_EQ(CodesUntilDataDone(main), "5qk");  // no routes configured: no 'i'
}

TEST_F(SimSessionTest, PasswordChangeIsDecidedByTheRevealedPayload) {
    struct Case {
        const char* name;
        CPasswordChange request;
        std::string frame;  // raw, when the request is not composed
        char reply;
    };
    // The rows share one connection and one server, so their order matters. Up to the accepted row
    // the password is secret1; the row after it gives secret1 again and has to fail, because the
    // change has taken effect by then.
    const Case cases[] = {
        {"wrong old password", {"alice", "ACC1", "guess12", "fresh123"}, "", 'B'},
        {"another user", {"bob", "BOB1", "bobpass", "fresh123"}, "", 'B'},
        {"an account not held", {"alice", "BOB1", "secret1", "fresh123"}, "", 'B'},
        {"no new password", {"alice", "ACC1", "secret1", ""}, "", 'B'},
        {"unreadable payload", {}, F("g#garbage"), 'B'},
        {"empty payload", {}, F("g"), 'B'},
        {"payload in the clear", {}, F("g,alice,ACC1,secret1,fresh123"), 'B'},
        {"accepted", {"alice", "ACC1", "secret1", "fresh123"}, "", 'A'},
        {"the old one no longer counts", {"alice", "ACC1", "secret1", "other456"}, "", 'B'},
    };
    SimTestClient main(ServerConnection::Main);
    Open(main);
    ASSERT_EQ(LogInCodes(main, "alice", "secret1"), "1156");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A request that cannot be composed becomes an empty string here and stops at the ASSERT.
        // The row without a new password must therefore still compose, so that its refusal comes
        // from the server.
        const std::string frame = c.frame.empty() ? ComposeChangePasswordRequest(c.request).value_or("") : c.frame;
        ASSERT_FALSE(frame.empty());
        ASSERT_TRUE(main.Send(frame));
        EXPECT_EQ(main.Next().value_or(""), F(std::string("L") + c.reply));
    }
    // The next log-in takes the new password only.
    SimTestClient again(ServerConnection::Main);
    Open(again);
    EXPECT_EQ(LogInCodes(again, "alice", "secret1", 0), "2");
    EXPECT_EQ(LogInCodes(again, "alice", "fresh123"), "1156");

    // A user whose store fails answers a well-formed change with 'C' and keeps the password.
    SimTestClient b(ServerConnection::Main);
    Open(b);
    ASSERT_EQ(LogInCodes(b, "bob", "bobpass"), "156");
    ASSERT_TRUE(b.Send(*ComposeChangePasswordRequest(CPasswordChange{"bob", "BOB1", "bobpass", "fresh123"})));
    EXPECT_EQ(b.Next().value_or(""), F("LC"));
    SimTestClient b2(ServerConnection::Main);
    Open(b2);
    EXPECT_EQ(LogInCodes(b2, "bob", "bobpass"), "156");
    // The unreadable, empty and clear payloads above were answered with 'B', and none of them is
    // counted as a malformed request.
    EXPECT_EQ(server_->MalformedRequests(), 0u);
}

TEST_F(SimSessionTest, WithoutAUserTableTheChangeChecksThePasswordOfTheLogIn) {
    SimConfig c = SessionConfig();
    c.users.clear();  // any user; the configured accounts
    StartWith(c);
    SimTestClient main(ServerConnection::Main);
    Open(main);
    ASSERT_EQ(LogInCodes(main, "anyone", "pw1"), "156");
    ASSERT_TRUE(main.Send(*ComposeChangePasswordRequest(CPasswordChange{"anyone", "SIM00001", "pw2", "fresh123"})));
    // The old password is compared with the pw1 of the log-in, so pw2 fails although no table
    // holds a password.
    EXPECT_EQ(main.Next().value_or(""), F("LB"));
    ASSERT_TRUE(main.Send(*ComposeChangePasswordRequest(CPasswordChange{"anyone", "SIM00001", "pw1", "fresh123"})));
    EXPECT_EQ(main.Next().value_or(""), F("LA"));
    ASSERT_TRUE(main.Send(*ComposeChangePasswordRequest(CPasswordChange{"anyone", "SIM00001", "fresh123", "third456"})));
    EXPECT_EQ(main.Next().value_or(""), F("LA"));
}

TEST_F(SimSessionTest, ForcedLogoffReachesEveryMainConnectionAndThenClosesIt) {
    SimTestClient a(ServerConnection::Main), b(ServerConnection::Main), option(ServerConnection::Option);
    Open(a);
    Open(b);
    ASSERT_TRUE(option.Connect(server_->Port(ServerConnection::Option)));
    ASSERT_EQ(LogInCodes(a, "alice", "secret1"), "1156");
    ASSERT_TRUE(server_->WaitForConnection(ServerConnection::Option, 2s));
    const auto until = std::chrono::steady_clock::now() + 2s;
    // b never logs in, so no reply shows that the server has taken its connection. The count is
    // polled for up to 2 s; without the wait ForceLogoff() could run too early and return 1
    // instead of 2.
    while (server_->OpenConnections(ServerConnection::Main) < 2 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(5ms);
    EXPECT_EQ(server_->ForceLogoff(), 2);
    for (SimTestClient* c : {&a, &b}) {
        EXPECT_EQ(c->Next().value_or(""), ComposeForcedLogoff());
        EXPECT_TRUE(c->WaitClosed(2s));
    }
    const auto closed = std::chrono::steady_clock::now() + 2s;  // the count follows the close
    while (server_->OpenConnections(ServerConnection::Main) > 0 && std::chrono::steady_clock::now() < closed)
        std::this_thread::sleep_for(5ms);
    EXPECT_EQ(server_->OpenConnections(ServerConnection::Main), 0u);
    EXPECT_EQ(server_->OpenConnections(ServerConnection::Option), 1u);
    EXPECT_EQ(server_->ForceLogoff(), 0);
}

TEST_F(SimSessionTest, MarketClockGoesToSessionsOnDemandAndOnItsTimer) {
    SimConfig c = SessionConfig();
    c.clockPeriod = 40ms;
    c.clockRegions = {"US", "GB"};
    c.askAccountSelection = false;
    StartWith(c);
    SimTestClient main(ServerConnection::Main);
    Open(main);
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(main.Next(50ms)) << "no clock before a session";
    EXPECT_EQ(server_->SendMarketClock("US"), 0);

    ASSERT_TRUE(main.Send(*ComposeLoginRequest("alice", "secret1")));
    CSessionAcceptedMsg accepted;
    ASSERT_TRUE(main.NextMatching([&](const std::string& f) { return ReadSessionAccepted(f, accepted); }));
    EXPECT_EQ(accepted.hour, 14);
    EXPECT_EQ(accepted.minute, 7);
    EXPECT_EQ(accepted.second, 9);
    EXPECT_EQ(accepted.month, 3);
    EXPECT_EQ(accepted.day, 5);
    EXPECT_EQ(accepted.year, 2024);

    int us = 0, gb = 0;
    // 400 ms hold about ten periods of 40 ms. The lower limit of 3 leaves room for a slow machine,
    // while the upper limit of 20 catches a timer that runs at more than twice its rate.
    const auto until = std::chrono::steady_clock::now() + 400ms;
    while (std::chrono::steady_clock::now() < until) {
        const auto f = main.Next(50ms);
        if (!f || (!Type(*f, 'M') && !Type(*f, '&'))) continue;
        CMarketClockMsg m;
        ASSERT_TRUE(ReadMarketClock(*f, m)) << *f;
        EXPECT_EQ(m.hour, 14);
        EXPECT_EQ(m.second, 9);
        EXPECT_EQ(m.year, 2024);
        // US has to arrive in the form that is not regional and GB in the regional one; a frame in
        // the wrong form is counted by neither line.
        if (!m.regional && m.region == "US") ++us;
        if (m.regional && m.region == "GB") ++gb;
    }
    EXPECT_GE(us, 3);
    EXPECT_GE(gb, 3);
    EXPECT_LE(us, 20);

    EXPECT_EQ(server_->SendMarketClock("EU"), 1);
    CMarketClockMsg eu;
    // The timer goes on sending, so the region is part of the condition. A frame that is tried and
    // passed over may still write to eu; its values count once the condition is met.
    ASSERT_TRUE(main.NextMatching([&](const std::string& f) { return Type(f, '&') && ReadMarketClock(f, eu) && eu.region == "EU"; }));
    EXPECT_EQ(eu.day, 5);
    EXPECT_EQ(server_->SendMarketClock("EUR"), 0);
}

// Without a fixed moment the market clock is the machine's moved by the configured shift: the
// acceptance and the clock frames carry the shifted time, as the trades and the day's history do.
TEST_F(SimSessionTest, TheMarketClockIsTheMachinesMovedByTheShift) {
    struct ShiftBack {  // the shift is the process's: none for the tests that follow
        // Runs whenever the test body is left, also through a failed ASSERT, which returns early.
        ~ShiftBack() { SetSimClockShift(0); }
    } back;
    SimConfig c = SessionConfig();
    c.fixedClock = 0;
    c.clockShift = 5 * 3600 + 13 * 60;
    c.askAccountSelection = false;
    StartWith(c);
    SimTestClient main(ServerConnection::Main);
    Open(main);
    ASSERT_TRUE(main.Send(*ComposeLoginRequest("alice", "secret1")));
    CSessionAcceptedMsg accepted;
    ASSERT_TRUE(main.NextMatching([&](const std::string& f) { return ReadSessionAccepted(f, accepted); }));
    const std::time_t shifted = std::time(nullptr) + c.clockShift;
    std::tm want{};
    localtime_r(&shifted, &want);
    // The difference is folded into half a day either way, so midnight falling between the two
    // readings does no harm. With 00:00:01 wanted and 23:59:59 accepted it is -86398; adding
    // 129600 gives 43202, the remainder by 86400 is still 43202, and taking off 43200 leaves 2.
    const long apart = ((want.tm_hour * 3600L + want.tm_min * 60L + want.tm_sec) -
                        (accepted.hour * 3600L + accepted.minute * 60L + accepted.second) + 86400 + 43200) % 86400 - 43200;
    EXPECT_LE(std::labs(apart), 2L) << accepted.hour << ":" << accepted.minute << ":" << accepted.second;
}

TEST_F(SimSessionTest, ScenarioWordsSendTheClockAndTheLogoff) {
    SimTestClient main(ServerConnection::Main);
    Open(main);
    ASSERT_EQ(LogInCodes(main, "alice", "secret1"), "1156");
    ASSERT_TRUE(main.Send(*ComposeSelectAccountRequest("ACC1")));
    ASSERT_EQ(CodesUntilDataDone(main), "5qk");
    const auto script = ParseScenario("clock DE\nlogoff\n");
    ASSERT_TRUE(script.Ok()) << script.error;
    const ScenarioResult r = server_->RunScenario(script.steps);
    EXPECT_TRUE(r.ok) << r.message;
    CMarketClockMsg m;
    const auto f = main.Next();
    ASSERT_TRUE(f);
    ASSERT_TRUE(ReadMarketClock(*f, m)) << *f;
    EXPECT_EQ(m.region, "DE");
    EXPECT_EQ(main.Next().value_or(""), ComposeForcedLogoff());
    EXPECT_TRUE(main.WaitClosed(2s));
    const ScenarioResult none = server_->RunScenario(ParseScenario("clock").steps);
    EXPECT_FALSE(none.ok);  // no session left to send to
}

}  // namespace
