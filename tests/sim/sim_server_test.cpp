/*
 * Starts the simulator on loopback ports and plays its clients over real connections, checking
 * log-in, market-data feeds, deliberate faults and scripted scenarios. The fixture gives each of
 * its tests a running server; a test connects a client per simulated server, sends composed
 * requests and reads the frames that come back. Server counters, the request log and the wait
 * functions then show what the server itself saw. Since the server works on its own thread, the
 * tests wait for a frame, request or condition before comparing state, and timing bounds leave
 * room for slow machines. The last tests manage servers of their own to check starting and
 * stopping.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "SimTestClient.h"
#include "net/MarketData.h"
#include "sim/SimProtocol.h"
#include "sim/SimServer.h"

namespace {

using std::chrono::milliseconds;
using namespace std::chrono_literals;

// Here too the body starts at offset 1, which is why Type looks at f[1].
std::string F(const std::string& body) { return "\x01" + body + "\x03"; }
// The size check asks for at least one body character between the framing bytes, so an empty frame
// matches no type.
bool Type(const std::string& f, char t) { return f.size() > 2 && f[1] == t; }

// Counters move on the server's thread just after the bytes left: give them a moment.
bool Eventually(const std::function<bool()>& cond, milliseconds timeout = milliseconds(2000)) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    // The condition is tested before the deadline, so it runs at least once, and once more after
    // the final sleep.
    while (!cond()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(milliseconds(5));
    }
    return true;
}

// Shared starting point; tests that need something else change their copy and call StartWith. The
// rate bounds further down are worked out from the 200 a second, and NOPE and SECRET are the names
// the marker test subscribes to.
SimConfig TestConfig() {
    SimConfig c;
    c.gatewayPort = 0;  // any free port
    c.ratePerSecond = 200;
    c.seed = 11;
    c.unknownSymbols = {"NOPE"};
    c.refusedSymbols = {"SECRET"};
    return c;
}

// Owns the server under test. SetUp starts one with the default test configuration before each
// test body, so a test that calls StartWith replaces a server that is already running.
class SimServerTest : public ::testing::Test {
protected:
    void SetUp() override { StartWith(TestConfig()); }
    void StartWith(SimConfig c) {
        // The assignment destroys the previous server before Start is called on the new one, so
        // the old one is gone by the time ports are taken.
        server_ = std::make_unique<CSimServer>(std::move(c));
        std::string error;
        ASSERT_TRUE(server_->Start(&error)) << error;
    }
    // Connects the main server and completes the log-in through the account selection.
    void LogIn(SimTestClient& main) {
        ASSERT_TRUE(main.Connect(server_->Port(ServerConnection::Main)));
        ASSERT_TRUE(main.Send(*ComposeLoginRequest("alice", "secret")));
        // The account entry and the acceptance arrive before the '6' and are passed over here.
        ASSERT_TRUE(main.NextMatching([](const std::string& f) { return SessionReplyCode(f) == '6'; }));
        ASSERT_TRUE(main.Send(*ComposeSelectAccountRequest("SIM00001")));
        ASSERT_TRUE(main.NextMatching([](const std::string& f) { return SessionReplyCode(f) == 'q'; }));
        // Waiting for the end of the log-in data leaves no log-in frame unread, so a test may take
        // the next frame as the answer to its own request.
        ASSERT_TRUE(main.NextMatching([](const std::string& f) { return f == ComposeLoginDataDone(); }));
    }
    std::unique_ptr<CSimServer> server_;
};

TEST_F(SimServerTest, GatewayHandsOutTheThreeServersInPlainText) {
    SimTestClient gw(ServerConnection::Gateway);
    ASSERT_TRUE(gw.Connect(server_->Port(ServerConnection::Gateway)));
    const ServerConnection servers[] = {ServerConnection::Main, ServerConnection::Option, ServerConnection::Chart};
    // Main, option and chart are announced in this order as '0', '1' and '2', so the index gives
    // both the digit and the expected port.
    for (int i = 0; i < 3; ++i) {
        const auto f = gw.Next();
        ASSERT_TRUE(f);
        CServerAddressMsg a;
        ASSERT_TRUE(ReadServerAddress(*f, a)) << *f;
        EXPECT_EQ(a.which, '0' + i);
        EXPECT_EQ(a.host, "127.0.0.1");
        EXPECT_EQ(a.port, server_->Port(servers[i]));
        // The configuration may ask for port 0; what is announced must be the port really in use.
        EXPECT_NE(a.port, 0);
    }
    // The third frame can be read here before the server has counted it.
    EXPECT_TRUE(Eventually([&] { return server_->FramesSent(ServerConnection::Gateway) == 3u; }));
}

TEST_F(SimServerTest, LogInAnswersWithAccountsAcceptanceSelectionThenTheSession) {
    SimTestClient main(ServerConnection::Main);
    ASSERT_TRUE(main.Connect(server_->Port(ServerConnection::Main)));
    ASSERT_TRUE(main.Send(*ComposeLoginRequest("alice", "secret")));
    std::string codes;
    for (int i = 0; i < 3; ++i) {
        const auto f = main.Next();
        ASSERT_TRUE(f);
        // Collects the reply codes in order: '1' is the account entry, '5' the acceptance and '6'
        // the request to select an account.
        codes += SessionReplyCode(*f);
        if (i == 0) {
            std::string account;
            ASSERT_TRUE(ReadAccountEntry(*f, account));
            EXPECT_EQ(account, "SIM00001");
        }
        if (i == 1) {
            CSessionAcceptedMsg acc;
            EXPECT_TRUE(ReadSessionAccepted(*f, acc)) << *f;
        }
    }
    EXPECT_EQ(codes, "156");
    ASSERT_TRUE(main.Send(*ComposeSelectAccountRequest("SIM00001")));
    auto f = main.Next();
    ASSERT_TRUE(f);
    // The acceptance is sent a second time after the selection, ahead of the ticket.
    EXPECT_EQ(SessionReplyCode(*f), '5');
    f = main.Next();
    ASSERT_TRUE(f);
    CSessionTicketMsg ticket;
    ASSERT_TRUE(ReadSessionTicket(*f, ticket)) << *f;
    EXPECT_EQ(ticket.permissions, 0x04000000u);
    // The order server's lists, empty for an account without positions or orders: the client
    // takes order events only once the position list has begun.
    for (const char* list : {"\x01t,PD,*\x03", "\x01t,PD,@\x03", "\x01t,TL,*\x03", "\x01t,TL,@\x03"})
        EXPECT_EQ(main.Next().value_or(""), list);
    f = main.Next();
    ASSERT_TRUE(f);
    EXPECT_EQ(*f, ComposeLoginDataDone());
    // Requests are counted by the first character of their body: l for the log-in, s for the
    // selection.
    EXPECT_EQ(server_->RequestCount(ServerConnection::Main, 'l'), 1u);
    EXPECT_EQ(server_->RequestCount(ServerConnection::Main, 's'), 1u);
}

TEST_F(SimServerTest, AnAccountNotOfferedIsAskedForAgain) {
    SimTestClient main(ServerConnection::Main);
    ASSERT_TRUE(main.Connect(server_->Port(ServerConnection::Main)));
    ASSERT_TRUE(main.Send(*ComposeLoginRequest("alice", "secret")));
    ASSERT_TRUE(main.NextMatching([](const std::string& f) { return SessionReplyCode(f) == '6'; }));
    // The log-in offered SIM00001, so another name brings the '6' again instead of a ticket.
    ASSERT_TRUE(main.Send(*ComposeSelectAccountRequest("OTHER")));
    const auto f = main.Next();
    ASSERT_TRUE(f);
    EXPECT_EQ(SessionReplyCode(*f), '6');
}

TEST_F(SimServerTest, WithoutSelectionTheSessionFollowsTheAcceptance) {
    SimConfig c = TestConfig();
    c.askAccountSelection = false;
    // Replaces the server SetUp started, because the option has to be in the configuration at the
    // start.
    StartWith(c);
    SimTestClient main(ServerConnection::Main);
    ASSERT_TRUE(main.Connect(server_->Port(ServerConnection::Main)));
    ASSERT_TRUE(main.Send(*ComposeLoginRequest("bob", "pw")));
    std::string codes;
    for (int i = 0; i < 3; ++i) {
        const auto f = main.Next();
        ASSERT_TRUE(f);
        codes += SessionReplyCode(*f);
    }
    // Compared with the usual log-in, the '6' and the second '5' are absent and the ticket follows
    // directly.
    EXPECT_EQ(codes, "15q");
}

// Each market-data kind of the main server arrives for a subscribed symbol and reads back.
TEST_F(SimServerTest, SubscriptionsFeedEveryMainServerKindUntilUnsubscribed) {
    SimTestClient main(ServerConnection::Main);
    LogIn(main);
    struct Want {
        uint32_t bit;
        std::string types;  // each must arrive
    };
    // Pairs each subscription bit with the first body characters of the frames it must bring.
    // Earlier subscriptions stay on while later ones are tested.
    const Want wants[] = {{0x01, "62346"}, {0x02, "JP"}, {0x04, "KBS"}, {0x08, "NBS"}, {0x10, "OBS"}, {0x20, "G8"}, {0x40, "H9"}};
    for (const Want& w : wants) {
        SCOPED_TRACE(w.bit);
        ASSERT_TRUE(main.Send(*ComposeSubscribeRequest(w.bit, "MSFT")));
        // A letter is struck off per matching frame. In "62346" the 6 stands twice, so the first
        // such frame leaves "2346" and a second one is needed as well.
        std::string missing = w.types;
        const auto until = std::chrono::steady_clock::now() + 3s;
        while (!missing.empty() && std::chrono::steady_clock::now() < until) {
            const auto f = main.Next(500ms);
            // Half a second of silence fails at once, within the three seconds allowed for the
            // whole set.
            ASSERT_TRUE(f);
            CLevel1Msg l1;
            CTradeMsg t;
            CBidAskMsg q;
            // Level 1, trade and bid/ask frames are parsed whenever they come, also after their
            // letter has been struck off.
            if (Type(*f, '6')) {
                ASSERT_TRUE(ReadLevel1(*f, l1)) << *f;
            }
            if (Type(*f, '2')) {
                ASSERT_TRUE(ReadTrade(*f, t)) << *f;
            }
            if (Type(*f, '3')) {
                ASSERT_TRUE(ReadBidAsk(*f, q)) << *f;
            }
            // Frames of types not awaited, such as those of earlier subscriptions, find no letter
            // and are ignored.
            const auto at = missing.find((*f)[1]);
            if (at != std::string::npos) missing.erase(at, 1);
        }
        EXPECT_EQ(missing, "");
    }
    // One symbol with seven kinds counts as seven subscriptions.
    EXPECT_EQ(server_->SubscriptionsHeld(ServerConnection::Main), 7u);
    for (const Want& w : wants) ASSERT_TRUE(main.Send(*ComposeUnsubscribeRequest(w.bit, "MSFT")));
    // The last entry, 0x40, goes out as kind 7. Once that request is logged, the six sent before
    // it on the same connection have been read too.
    ASSERT_TRUE(server_->WaitForRequest(
        ServerConnection::Main, [](const SimRequest& r) { return r.frame == F("D,7,1,MSFT"); }, 2s));
    // Frames sent before the unsubscriptions took effect may still be on their way. The pause, the
    // discard and the drain take them up, so a frame after that would be a new one.
    std::this_thread::sleep_for(50ms);
    main.Discard();
    while (main.Next(20ms)) {
    }
    EXPECT_FALSE(main.Next(150ms)) << "the feed went on after the unsubscriptions";
    EXPECT_TRUE(Eventually([&] { return server_->SubscriptionsHeld(ServerConnection::Main) == 0u; }));
}

// An ECN book subscription now and then carries another ECN's message for the symbol, but never
// of an ECN whose book the connection is fed: a window of that ECN would take it.
TEST_F(SimServerTest, EcnBooksCarryOtherEcnsMessagesOnlyWhereThoseBooksAreNotFed) {
    SimTestClient main(ServerConnection::Main);
    LogIn(main);
    // Field 1 of the foreign adds ('B'/'S' with a reference "F<n>") seen within `d`.
    auto foreignCodes = [&](std::chrono::milliseconds d) {
        std::set<std::string> codes;
        const auto until = std::chrono::steady_clock::now() + d;
        while (std::chrono::steady_clock::now() < until) {
            const auto f = main.Next(50ms);
            CEcnBookMsg m;
            // The order of the tests matters: m is looked at only after ReadEcnBook has filled it.
            if (f && (Type(*f, 'B') || Type(*f, 'S')) && ReadEcnBook(*f, m) && m.reference[0] == 'F') {
                EXPECT_EQ(m.symbol, "MSFT");
                codes.insert(m.book);
            }
        }
        return codes;
    };
    ASSERT_TRUE(main.Send(*ComposeSubscribeRequest(0x08, "MSFT")));  // ARCA
    // At 200 updates a second, 600 ms holds about 120 frames, which gives the occasional foreign
    // ones time to show up with both codes.
    EXPECT_EQ(foreignCodes(600ms), (std::set<std::string>{"INCA", "ISLD"}));
    ASSERT_TRUE(main.Send(*ComposeSubscribeRequest(0x04, "MSFT")));  // and ISLD
    // What was queued before the ISLD snapshot's end may still name ISLD.
    ASSERT_TRUE(main.NextMatching([](const std::string& f) { return Type(f, 'K') && f.find(",@") != std::string::npos; }));
    // With its own book now fed, ISLD drops out and INCA remains.
    EXPECT_EQ(foreignCodes(600ms), (std::set<std::string>{"INCA"}));
}

TEST_F(SimServerTest, OptionServerFeedsItsKindsAfterTheSessionRecord) {
    std::vector<SimRequest> seen;
    std::mutex m;
    // Set before the client connects, so the session record is certain to be among the recorded
    // requests. The mutex is there because the hook does not run on the test's thread.
    server_->SetRequestHook([&](const SimRequest& r) {
        std::lock_guard<std::mutex> lock(m);
        seen.push_back(r);
    });
    SimTestClient option(ServerConnection::Option);
    ASSERT_TRUE(option.Connect(server_->Port(ServerConnection::Option)));
    const std::string ticket = *ComposeSessionTicket({0x04000000u, "SIM1"});
    // The ticket goes first, as the session record of this connection; the subscriptions follow
    // it.
    ASSERT_TRUE(option.Send(ticket));
    ASSERT_TRUE(option.Send(*ComposeSubscribeRequest(0x400, "ESZ6")));
    CFuturesDepthSnapshotMsg snap;
    // The reader fills snap inside the predicate, so the marker belongs to the frame being tested;
    // '@' closes the snapshot, and single depth changes are looked for after it.
    const auto end = option.NextMatching(
        [&](const std::string& f) { return Type(f, 'J') && ReadFuturesDepthSnapshot(f, snap) && snap.marker == '@'; });
    ASSERT_TRUE(end);
    CFuturesDepthMsg depth;
    ASSERT_TRUE(option.NextMatching([&](const std::string& f) { return Type(f, '8') && ReadFuturesDepth(f, depth); }));
    EXPECT_EQ(depth.symbol, "ESZ6");
    ASSERT_TRUE(option.Send(*ComposeSubscribeRequest(0x80, "MSFTL")));
    CLevel2SnapshotMsg l2;
    ASSERT_TRUE(option.NextMatching([&](const std::string& f) { return Type(f, 'H') && ReadOptionLevel2Snapshot(f, l2); }));
    EXPECT_EQ(l2.symbol, "MSFTL");
    // The server is still running, so the list is read under the same lock the hook takes.
    std::lock_guard<std::mutex> lock(m);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front().server, ServerConnection::Option);
    EXPECT_EQ(seen.front().frame, ticket);  // the hook sees requests decoded, in order
    EXPECT_EQ(server_->MalformedRequests(), 0u);
}

TEST_F(SimServerTest, UnknownAndRefusedSymbolsAreAnsweredWithTheirMarkersAndNotFed) {
    SimTestClient main(ServerConnection::Main);
    LogIn(main);
    ASSERT_TRUE(main.Send(*ComposeSubscribeRequest(0x01, "NOPE")));
    ASSERT_TRUE(main.Send(*ComposeSubscribeRequest(0x02, "SECRET")));
    ASSERT_TRUE(main.Send(*ComposePrintsHistoryRequest('0', "NOPE")));
    // Answers come in the order of the three requests. Reading them with plain Next works because
    // LogIn has consumed everything before them.
    auto f = main.Next();
    ASSERT_TRUE(f);
    CLevel1Msg l1;
    ASSERT_TRUE(ReadLevel1(*f, l1)) << *f;
    // '*' marks an unknown symbol and '$' a refused one, here in a level 1 and a level 2 frame.
    EXPECT_EQ(l1.Marker(), '*');
    f = main.Next();
    ASSERT_TRUE(f);
    CLevel2SnapshotMsg l2;
    ASSERT_TRUE(ReadLevel2Snapshot(*f, l2)) << *f;
    EXPECT_EQ(l2.Marker(), '$');
    f = main.Next();
    ASSERT_TRUE(f);
    CPrintMsg p;
    ASSERT_TRUE(ReadPrintsHistory(*f, p)) << *f;
    EXPECT_EQ(p.Marker(), '*');
    // At the configured rate a feed would send a frame about every 5 ms, so 150 ms of silence
    // shows that none was started.
    EXPECT_FALSE(main.Next(150ms));
    EXPECT_EQ(server_->SubscriptionsHeld(ServerConnection::Main), 0u);
}

TEST_F(SimServerTest, HeartbeatsAreCountedPerConnectionAndMalformedRequestsDoNoHarm) {
    SimTestClient main(ServerConnection::Main);
    ASSERT_TRUE(main.Connect(server_->Port(ServerConnection::Main)));
    // The client's heartbeat: four bytes through the send scrambling, NUL included.
    const CWireScrambler w;
    // SendRaw is given bytes already scrambled. The explicit length 4 keeps the NUL, which would
    // otherwise end the string literal.
    ASSERT_TRUE(main.SendRaw(w.ScrambleForSend(ServerConnection::Main, std::string("\x01@\x03\0", 4))));
    ASSERT_TRUE(main.SendRaw(w.ScrambleForSend(ServerConnection::Main, std::string("\x01@\x03\0", 4))));
    ASSERT_TRUE(main.Send(F("l1")));                       // log-in without fields
    ASSERT_TRUE(main.Send(F("A,9,1,MSFT")));               // no such kind
    ASSERT_TRUE(main.Send(F("s" + std::string(30, 'x'))));  // select before log-in, too long
    ASSERT_TRUE(main.Send(F(std::string(3000, 'z'))));     // past the request limit
    // Well formed and accepted although this connection never logged in.
    ASSERT_TRUE(main.Send(F("A,1,1,IBM")));                // still served afterwards
    CLevel1Msg l1;
    // The level 1 frame answers the last request, so the bad ones before it have been dealt with
    // and the counters can be compared directly.
    ASSERT_TRUE(main.NextMatching([&](const std::string& f) { return Type(f, '6') && ReadLevel1(f, l1); }));
    EXPECT_EQ(l1.symbol, "IBM");
    EXPECT_EQ(server_->Heartbeats(ServerConnection::Main), 2u);
    // The four are the empty log-in, the unknown kind, the long account and the overlong request;
    // the heartbeats are not among them.
    EXPECT_EQ(server_->MalformedRequests(), 4u);
    const auto conns = server_->Connections();
    ASSERT_EQ(conns.size(), 1u);
    // With a single client, the figures of its connection equal the server's totals.
    EXPECT_EQ(conns[0].heartbeats, 2u);
    EXPECT_EQ(conns[0].malformed, 4u);
    EXPECT_EQ(conns[0].subscriptions, 1u);
}

TEST_F(SimServerTest, DroppedConnectionIsClosedAndTheClientCanComeBack) {
    SimTestClient main(ServerConnection::Main);
    ASSERT_TRUE(main.Connect(server_->Port(ServerConnection::Main)));
    uint64_t first = 0;
    // The third argument is the id to look beyond: 0 accepts the first connection, and passing
    // that one's id below waits for a later one.
    ASSERT_TRUE(server_->WaitForConnection(ServerConnection::Main, 2s, 0, &first));
    server_->DropConnections(ServerConnection::Main);
    EXPECT_TRUE(main.WaitClosed(2s));
    // Checked after the client has seen the close, when the server must no longer list the
    // connection.
    EXPECT_EQ(server_->OpenConnections(ServerConnection::Main), 0u);
    // The same client object connects again, to the same port as before.
    ASSERT_TRUE(main.Connect(server_->Port(ServerConnection::Main)));
    uint64_t second = 0;
    ASSERT_TRUE(server_->WaitForConnection(ServerConnection::Main, 2s, first, &second));
    EXPECT_GT(second, first);
}

// What an end-to-end test of the client's reconnect asserts, read from the request log.
TEST_F(SimServerTest, RequestLogTellsTheFirstRequestOfEachConnection) {
    const std::string ticket = *ComposeSessionTicket({0, "SIM1"});
    SimTestClient option(ServerConnection::Option);
    uint64_t id = 0;
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(option.Connect(server_->Port(ServerConnection::Option)));
        // id goes in as the previous round's connection and comes out as the new one, so the
        // second round cannot pick up the dropped connection.
        ASSERT_TRUE(server_->WaitForConnection(ServerConnection::Option, 2s, id, &id));
        const std::string subscribe = *ComposeSubscribeRequest(0x100, "IBM");
        // Round 0 subscribes first and sends the ticket second; round 1 does it the other way
        // round. last is the second frame in both.
        const std::string last = round == 0 ? ticket : subscribe;
        ASSERT_TRUE(option.Send(round == 0 ? subscribe : ticket));
        ASSERT_TRUE(option.Send(last));
        // Waits for the second frame on this very connection, so both requests are in the log
        // before the connection is dropped.
        ASSERT_TRUE(server_->WaitForRequest(
            ServerConnection::Option, [&](const SimRequest& r) { return r.connection == id && r.frame == last; }, 2s));
        server_->DropConnections(ServerConnection::Option);
        ASSERT_TRUE(option.WaitClosed(2s));
    }
    std::map<uint64_t, std::string> first;  // connection -> its first request
    // emplace leaves an existing key alone, so walking the log in order keeps the first request of
    // each connection.
    for (const SimRequest& r : server_->Requests())
        if (r.server == ServerConnection::Option) first.emplace(r.connection, r.frame);
    ASSERT_EQ(first.size(), 2u);
    // The map is sorted by connection id and later connections have higher ids, so begin() is
    // round 0 and rbegin() round 1.
    EXPECT_NE(first.begin()->second, ticket);
    EXPECT_EQ(first.rbegin()->second, ticket);
    EXPECT_EQ(server_->RequestCount(ServerConnection::Option, 'L'), 2u);
}

TEST_F(SimServerTest, UpdatesFollowTheConfiguredRate) {
    SimTestClient main(ServerConnection::Main);
    ASSERT_TRUE(main.Connect(server_->Port(ServerConnection::Main)));
    ASSERT_TRUE(main.Send(*ComposeSubscribeRequest(0x02, "QQQ")));
    // The end of the snapshot comes first, so the count below starts with the running updates.
    ASSERT_TRUE(main.NextMatching([](const std::string& f) { return Type(f, 'J') && f.find(",@") != std::string::npos; }));
    int updates = 0;
    const auto until = std::chrono::steady_clock::now() + 500ms;
    while (std::chrono::steady_clock::now() < until)
        if (auto f = main.Next(20ms); f && Type(*f, 'P')) ++updates;
    // 200 per second for half a second, with room for a loaded machine.
    EXPECT_GE(updates, 30);
    // 200 a second for 500 ms would be 100 updates; the upper bound catches a feed that runs too
    // fast.
    EXPECT_LE(updates, 130);
}

// A market rate shares its frames out over all subscriptions, past the cap of one a
// millisecond each; every update goes by the feed's observer; 0 goes back to the rate each.
TEST_F(SimServerTest, AMarketRateFeedsAllSubscriptionsTogether) {
    // Atomic because the observer counts on the server's side while the test reads. The observer
    // holds its own shared pointer, so the counter lives as long as the configuration that carries
    // it.
    auto observed = std::make_shared<std::atomic<int>>(0);
    SimConfig c = TestConfig();
    c.feedObserver = [observed](std::string_view symbol, std::string_view frame) {
        if ((symbol == "QQQ" || symbol == "IBM") && Type(std::string(frame), 'P')) ++*observed;
    };
    StartWith(c);
    SimTestClient main(ServerConnection::Main);
    ASSERT_TRUE(main.Connect(server_->Port(ServerConnection::Main)));
    for (const char* symbol : {"QQQ", "IBM"}) {
        ASSERT_TRUE(main.Send(*ComposeSubscribeRequest(0x02, symbol)));
        ASSERT_TRUE(main.NextMatching([](const std::string& f) { return Type(f, 'J') && f.find(",@") != std::string::npos; }));
    }
    // Counts P frames read within the span, over both symbols together.
    auto updatesIn = [&](milliseconds span) {
        int updates = 0;
        const auto until = std::chrono::steady_clock::now() + span;
        while (std::chrono::steady_clock::now() < until)
            if (auto f = main.Next(20ms); f && Type(*f, 'P')) ++updates;
        return updates;
    };
    server_->SetMarketRate(6000);
    const int fast = updatesIn(500ms);
    // 3,000 a second each for half a second, with room for a loaded machine: far above the
    // 200 a second each of the configuration and the 1,000 a second cap of one subscription.
    EXPECT_GE(fast, 1100);
    // 6,000 a second for 500 ms would be 3,000 frames. The lower bound of 1,100 lies above the
    // 1,000 that two subscriptions at 1,000 a second could deliver in that time.
    EXPECT_LE(fast, 3600);
    // The observer may be ahead, since it also counts frames not read yet, but it must reach at
    // least the number read.
    EXPECT_TRUE(Eventually([&] { return observed->load() >= fast; })) << observed->load() << " observed, " << fast << " read";
    server_->SetMarketRate(0);
    updatesIn(100ms);  // what was on its way
    const int slow = updatesIn(500ms);
    // Two subscriptions at 200 a second give about 200 in 500 ms; the limit is twice the one used
    // for a single subscription.
    EXPECT_LE(slow, 2 * 130);
}

TEST_F(SimServerTest, RefusedConnectsFailForTheGivenTimeThenSucceed) {
    // Remembered before the refusal starts, to check at the end that the server came back on the
    // same port.
    const int port = server_->Port(ServerConnection::Chart);
    server_->RefuseConnects(ServerConnection::Chart, 300ms);
    SimTestClient chart(ServerConnection::Chart);
    EXPECT_FALSE(chart.Connect(port));
    const auto until = std::chrono::steady_clock::now() + 3s;
    bool connected = false;
    // Retries every 50 ms, as the refusal lasts 300 ms; the three seconds only bound a failing
    // run.
    while (!connected && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(50ms);
        connected = chart.Connect(port);
    }
    EXPECT_TRUE(connected);
    EXPECT_EQ(server_->Port(ServerConnection::Chart), port);
}

TEST_F(SimServerTest, StallAndSlowAnswersHoldFramesBack) {
    SimTestClient main(ServerConnection::Main);
    ASSERT_TRUE(main.Connect(server_->Port(ServerConnection::Main)));
    server_->SetAnswerDelay(ServerConnection::Main, 300ms);
    const auto sent = std::chrono::steady_clock::now();
    ASSERT_TRUE(main.Send(*ComposeLoginRequest("alice", "pw")));
    ASSERT_TRUE(main.Next(2s));
    // The bound is 50 ms below the configured delay, to allow for timer differences.
    EXPECT_GE(std::chrono::steady_clock::now() - sent, 250ms);
    server_->SetAnswerDelay(ServerConnection::Main, 0ms);
    // Clears the remaining log-in answers until 50 ms pass without a frame. One left over would be
    // taken for the answer to the subscription and spoil the next measurement.
    main.Discard();
    while (main.Next(50ms)) {
    }

    // Set before the request goes out, so its answer falls into the stalled time.
    server_->Stall(ServerConnection::Main, 300ms);
    const auto stalled = std::chrono::steady_clock::now();
    ASSERT_TRUE(main.Send(*ComposeSubscribeRequest(0x01, "IBM")));
    ASSERT_TRUE(main.Next(2s));
    EXPECT_GE(std::chrono::steady_clock::now() - stalled, 250ms);
}

TEST_F(SimServerTest, ScenarioRunsExactlyWithAutomaticAnswersOff) {
    SimConfig c = TestConfig();
    c.autoAnswers = false;  // off from the start: the client may log in before the first step runs
    StartWith(c);
    // Each step names a server. Bodies are written without framing bytes, which the server adds
    // when sending, and '*' in an expected body stands for any rest. The numbers are time limits
    // in milliseconds.
    const auto script = ParseScenario(
        "connected main 2000\n"
        "expect main \"l1alice,*\" 2000\n"
        "send main \"L1ACC9\"\n"
        "send main \"Lq,00000000,T\"\n"
        "expect option \"Lq,*\" 2000\n"
        "drop main\n");
    ASSERT_TRUE(script.Ok()) << script.error;
    ScenarioResult result;
    // RunScenario blocks while it waits for its expectations, so it runs on a second thread while
    // this one plays the client.
    std::thread runner([&] { result = server_->RunScenario(script.steps); });

    SimTestClient main(ServerConnection::Main);
    ASSERT_TRUE(main.Connect(server_->Port(ServerConnection::Main)));
    ASSERT_TRUE(main.Send(*ComposeLoginRequest("alice", "pw")));
    auto f = main.Next();
    ASSERT_TRUE(f);
    EXPECT_EQ(*f, F("L1ACC9"));
    f = main.Next();
    ASSERT_TRUE(f);
    EXPECT_EQ(*f, F("Lq,00000000,T"));
    SimTestClient option(ServerConnection::Option);
    ASSERT_TRUE(option.Connect(server_->Port(ServerConnection::Option)));
    // Passes the ticket received from the main server on to the option server, which meets the
    // script's "Lq,*" step and lets it go on to the drop.
    ASSERT_TRUE(option.Send(*f));
    EXPECT_TRUE(main.WaitClosed(3s));
    // result is written by the runner, so it may be read only after the join.
    runner.join();
    EXPECT_TRUE(result.ok) << result.message;
}

TEST_F(SimServerTest, ScenarioReportsTheLineOfAFailedExpectation) {
    const auto script = ParseScenario("wait 1\nexpect main \"l1*\" 100\n");
    ASSERT_TRUE(script.Ok());
    // No client is connected, so the second step runs into its 100 ms limit and its line number is
    // reported.
    const ScenarioResult r = server_->RunScenario(script.steps);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.failedLine, 2);
    const ScenarioResult s = server_->RunScenario(ParseScenario("send chart \"x\"").steps);
    EXPECT_FALSE(s.ok);  // nobody to send to
}

TEST(SimServerStart, RefusesAnythingButLoopbackAndReportsBusyPorts) {
    SimConfig c = TestConfig();
    c.bindAddress = "0.0.0.0";
    CSimServer wide(c);
    std::string error;
    EXPECT_FALSE(wide.Start(&error));
    EXPECT_NE(error.find("loopback"), std::string::npos);

    CSimServer first(TestConfig());
    ASSERT_TRUE(first.Start());
    SimConfig same = TestConfig();
    // The first server still holds this port, so the second cannot bind it and must not count as
    // running.
    same.mainPort = first.Port(ServerConnection::Main);
    CSimServer second(same);
    EXPECT_FALSE(second.Start(&error));
    EXPECT_FALSE(second.Running());
}

TEST(SimServerStart, StopEndsWaitsAndAFreshServerWorks) {
    CSimServer s(TestConfig());
    ASSERT_TRUE(s.Start());
    std::atomic<bool> returned{false};
    std::thread waiter([&] {
        // No client ever connects here, so no request can end this wait.
        s.WaitForRequest(ServerConnection::Main, nullptr, 10s);
        returned = true;
    });
    // Gives the other thread time to enter its wait before Stop is called.
    std::this_thread::sleep_for(50ms);
    s.Stop();
    waiter.join();
    EXPECT_TRUE(returned);
    // On a stopped server SendFrame reaches nobody and returns 0.
    EXPECT_EQ(s.SendFrame(ServerConnection::Main, F("x")), 0);
}

}  // namespace
