#include "net/KeepConnectThread.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "net/ConnectionRegistry.h"
#include "net/ServiceHooks.h"
#include "platform/base/Clock.h"
#include "platform/net/SocketTypes.h"
#include "tests/net/ConnectionTestUtil.h"

namespace {

using conntest::Posted;
using conntest::Req;
using conntest::WireDecoder;

// What a send call does: take at most `accept` bytes, or fail with `error`.
struct Step {
    int accept = 1 << 30;
    int error = 0;
};

// Stands in for the sockets: records what each connection was given, following a script.
class FakeChannel : public ISendChannel {
public:
    int Send(ServerConnection c, const char* data, int len, int* error) override {
        std::lock_guard<std::mutex> lk(m);
        const int i = static_cast<int>(c);
        ++calls[i];
        Step step;
        if (!script[i].empty()) {
            step = script[i].front();
            script[i].pop_front();
        }
        if (step.error) {
            *error = step.error;
            return pf::SOCKET_ERROR;
        }
        const int n = std::min(len, step.accept);
        wire[i].append(data, static_cast<size_t>(n));
        return n;
    }
    void Script(ServerConnection c, std::initializer_list<Step> steps) {
        std::lock_guard<std::mutex> lk(m);
        for (auto s : steps) script[static_cast<int>(c)].push_back(s);
    }
    WireDecoder Decoded(ServerConnection c) {
        std::lock_guard<std::mutex> lk(m);
        WireDecoder d(c);
        d.Feed(wire[static_cast<int>(c)]);
        return d;
    }

    std::mutex m;
    std::string wire[4];
    std::deque<Step> script[4];
    int calls[4] = {};
};

class KeepConnectTest : public conntest::SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        pf::SetClockSource(&clock);
        channel = std::make_shared<FakeChannel>();
        sender = std::make_shared<CClientKeepConnectThread>(CWireScrambler(), channel);
    }
    void TearDown() override {
        pf::SetClockSource(nullptr);
        SessionFixture::TearDown();
    }
    void Pass() {
        sender->RunOnePass();
        loop.PumpPending();
    }
    std::vector<std::string> Sent(ServerConnection c) { return channel->Decoded(c).Requests(); }

    pf::ManualClock clock;
    std::shared_ptr<FakeChannel> channel;
    std::shared_ptr<CClientKeepConnectThread> sender;
};

TEST_F(KeepConnectTest, HeartbeatGoesOnlyToConnectedServersAfterTwentyQuietSeconds) {
    g_MainConnected = 1;
    g_ChartConnected = 1;
    Pass();
    clock.Advance(19999);
    Pass();
    for (auto c : {ServerConnection::Main, ServerConnection::Option, ServerConnection::Chart})
        EXPECT_TRUE(channel->wire[static_cast<int>(c)].empty());

    clock.Advance(1);
    Pass();
    // The four bytes SOH '@' ETX NUL, each through the connection's send transform.
    EXPECT_EQ(channel->wire[1], CWireScrambler().ScrambleForSend(ServerConnection::Main, std::string("\x01@\x03\0", 4)));
    EXPECT_EQ(channel->wire[3], CWireScrambler().ScrambleForSend(ServerConnection::Chart, std::string("\x01@\x03\0", 4)));
    EXPECT_TRUE(channel->wire[2].empty());
    EXPECT_TRUE(sender->ChartHeartbeatOk());
    EXPECT_FALSE(sender->OptionHeartbeatOk());

    Pass();  // just sent: none again
    EXPECT_EQ(channel->Decoded(ServerConnection::Main).Heartbeats(), 1);

    // The option server's time stood still while it was away: it gets one as soon as it is there.
    g_OptionConnected = 1;
    Pass();
    EXPECT_EQ(channel->Decoded(ServerConnection::Option).Heartbeats(), 1);
    EXPECT_TRUE(sender->OptionHeartbeatOk());
    EXPECT_TRUE(posted.empty());
}

TEST_F(KeepConnectTest, OneRequestPerQueuePerPassAndNothingWhileDisconnected) {
    conntest::Queue(Req("A,m1"), kTargetMain);
    conntest::Queue(Req("A,m2"), kTargetMain);
    conntest::Queue(Req("c,c1"), kTargetChart);
    Pass();
    EXPECT_TRUE(Sent(ServerConnection::Main).empty());
    EXPECT_EQ(g_MainSendQueue.Count(), 2);

    g_MainConnected = 1;
    g_ChartConnected = 1;
    Pass();
    EXPECT_EQ(Sent(ServerConnection::Main), (std::vector<std::string>{Req("A,m1")}));
    EXPECT_EQ(Sent(ServerConnection::Chart), (std::vector<std::string>{Req("c,c1")}));
    Pass();
    EXPECT_EQ(Sent(ServerConnection::Main), (std::vector<std::string>{Req("A,m1"), Req("A,m2")}));
    EXPECT_EQ(g_MainSendQueue.Count(), 0);
    EXPECT_EQ(g_ChartSendQueue.Count(), 0);

    g_Stopping = 1;  // nothing goes out while the program stops
    conntest::Queue(Req("A,m3"), kTargetMain);
    Pass();
    EXPECT_EQ(g_MainSendQueue.Count(), 1);
}

TEST_F(KeepConnectTest, WouldBlockKeepsTheRequestAndReportsNothing) {
    g_MainConnected = 1;
    conntest::Queue(Req("A,one"), kTargetMain);
    channel->Script(ServerConnection::Main, {{0, pf::WSAEWOULDBLOCK}, {0, pf::WSAEWOULDBLOCK}});
    Pass();
    Pass();
    EXPECT_EQ(g_MainSendQueue.Count(), 1);
    EXPECT_EQ(g_MainConnected, 1);
    EXPECT_TRUE(posted.empty());
    EXPECT_FALSE(g_DisconnectedEvent.IsSet());
    Pass();
    EXPECT_EQ(g_MainSendQueue.Count(), 0);
    EXPECT_EQ(Sent(ServerConnection::Main), (std::vector<std::string>{Req("A,one")}));
}

TEST_F(KeepConnectTest, PartialSendCompletesBeforeTheRequestLeavesTheQueue) {
    g_MainConnected = 1;
    const std::string first = Req("A,first,request,of,some,length");
    conntest::Queue(first, kTargetMain);
    conntest::Queue(Req("A,second"), kTargetMain);
    // 5 bytes, then a full buffer, then 7 more, then the rest.
    channel->Script(ServerConnection::Main, {{5, 0}, {0, pf::WSAEWOULDBLOCK}, {7, 0}});
    Pass();
    EXPECT_EQ(g_MainSendQueue.Count(), 2);
    clock.Advance(20000);  // a heartbeat falls due while the request is half out
    Pass();
    Pass();
    EXPECT_EQ(g_MainSendQueue.Count(), 2);
    Pass();
    EXPECT_EQ(g_MainSendQueue.Count(), 1);  // the whole first request is out
    Pass();
    Pass();
    EXPECT_EQ(g_MainSendQueue.Count(), 0);
    EXPECT_EQ(sender->PartialSends(), 1u);
    // Byte for byte: nothing cut into the first request, nothing repeated.
    WireDecoder d = channel->Decoded(ServerConnection::Main);
    EXPECT_EQ(d.Frames(), (std::vector<std::string>{first, "\x01@\x03", Req("A,second")}));
}

TEST_F(KeepConnectTest, MainSendErrorDropsTheConnectionsAndAsksForAReconnect) {
    g_MainConnected = 1;
    g_OptionConnected = 1;
    g_ChartConnected = 1;
    g_LoginDataDone = 1;
    conntest::Queue(Req("A,x"), kTargetMain);
    channel->Script(ServerConnection::Main, {{0, pf::WSAECONNRESET}});
    Pass();
    EXPECT_EQ(g_MainConnected + g_OptionConnected + g_ChartConnected, 0);
    // Orders wait for the next log-in's data, not only for the next connection.
    EXPECT_EQ(g_LoginDataDone, 0);
    EXPECT_TRUE(g_DisconnectedEvent.IsSet());
    // The notice first: the reconnect (and the notice of its connect) starts only when the frame
    // takes the code, so nothing can come in front of the loss.
    EXPECT_EQ(posted, (std::vector<Posted>{Notice(kNoticeMainLost), State(kConnStateReconnect)}));
    EXPECT_EQ(Log(), "[09:30:00]Server Connection Error ...\n");
    // The request waits for the next connection.
    EXPECT_EQ(g_MainSendQueue.Count(), 1);
}

TEST_F(KeepConnectTest, MainSendErrorDuringGatewayRetryOnlyClearsTheFlags) {
    g_MainConnected = 1;
    g_ReconnectTries = 3;
    g_GatewayRetryArmed = 1;
    conntest::Queue(Req("A,x"), kTargetMain);
    channel->Script(ServerConnection::Main, {{0, pf::WSAENOTSOCK}});
    Pass();
    EXPECT_EQ(g_MainConnected, 0);
    EXPECT_TRUE(g_DisconnectedEvent.IsSet());
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(Log(), "");
}

// Once the retry has connected the servers again its timer is stopped, though its count stands
// until the log-in is accepted: a main connection lost in between (or while the frame connects
// the servers after an option server's retry) is a loss of its own, told and reconnected;
// staying quiet would leave the program disconnected for good.
TEST_F(KeepConnectTest, MainLossAfterTheRetryConnectedTheServersIsToldAndReconnected) {
    g_MainConnected = 1;
    g_ReconnectTries = 3;
    g_GatewayRetryArmed = 0;
    conntest::Queue(Req("A,x"), kTargetMain);
    channel->Script(ServerConnection::Main, {{0, pf::WSAECONNRESET}});
    Pass();
    EXPECT_EQ(g_MainConnected, 0);
    EXPECT_EQ(posted, (std::vector<Posted>{Notice(kNoticeMainLost), State(kConnStateReconnect)}));
    EXPECT_EQ(Log(), "[09:30:00]Server Connection Error ...\n");
}

struct SideCase {
    ServerConnection connection;
    std::atomic<int>* flag;
    int notice;
    const char* line;
};

TEST_F(KeepConnectTest, OptionAndChartLossIsReportedOnlyAfterAHeartbeatWorked) {
    const SideCase cases[] = {
        {ServerConnection::Option, &g_OptionConnected, kNoticeOptionLost, "Option Server Connection Error ...\n"},
        {ServerConnection::Chart, &g_ChartConnected, kNoticeChartLost, "Chart1 Server Connection Error ...\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.connection));
        g_ConnectionLog.Open(logPath_, pf::LogStream::Mode::Truncate);
        posted.clear();
        sender = std::make_shared<CClientKeepConnectThread>(CWireScrambler(), channel);
        *c.flag = 1;
        clock.Advance(20000);
        // The first heartbeat fails: the server never proved itself, so nothing is reported.
        channel->Script(c.connection, {{0, pf::WSAECONNRESET}});
        Pass();
        EXPECT_EQ(*c.flag, 1);
        EXPECT_TRUE(posted.empty());
        // A failed request is not reported either; its next heartbeat is.
        clock.Advance(20000);
        Pass();  // heartbeat works
        conntest::Queue(Req("o,req"), static_cast<int>(c.connection));
        channel->Script(c.connection, {{0, pf::WSAECONNRESET}});
        Pass();
        EXPECT_TRUE(posted.empty());
        clock.Advance(20000);
        channel->Script(c.connection, {{0, pf::WSAECONNRESET}});
        Pass();
        EXPECT_EQ(*c.flag, 0);
        EXPECT_EQ(g_MainConnected, 0);
        EXPECT_EQ(posted, (std::vector<Posted>{Notice(c.notice), State(kConnStateReconnect)}));
        EXPECT_EQ(Log(), pf::LogTimePrefix() + c.line);  // the manual clock stands still
        conntest::DrainQueue(*SendQueueFor(static_cast<int>(c.connection)));
    }
}

TEST_F(KeepConnectTest, AConnectionWhoseProtectedFramesTheReceiveRingRefusedIsLostAndMadeAgain) {
    struct Case {
        char tag;
        std::string frame;   // protected on its connection
        std::atomic<int>* flag;
        int notice;
        const char* line;
    };
    const Case cases[] = {
        {'1', "\x01" "eX\x03", &g_MainConnected, kNoticeMainLost, "Server Connection Error ...\n"},
        {'2', "\x01" "OAUSIBM,IBMAX,1\x03", &g_OptionConnected, kNoticeOptionLost, "Option Server Connection Error ...\n"},
        {'3', "\x01" "hUSIBM,x,1.5\x03", &g_ChartConnected, kNoticeChartLost, "Chart1 Server Connection Error ...\n"},
    };
    const int fill = g_InboundRing.Capacity() + g_InboundRing.OverflowLimit();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        g_ConnectionLog.Open(logPath_, pf::LogStream::Mode::Truncate);
        posted.clear();
        sender = std::make_shared<CClientKeepConnectThread>(CWireScrambler(), channel);
        g_MainConnected = 1;
        *c.flag = 1;
        // The dispatcher is stuck: the ring and its overflow list fill, and one frame more is refused.
        for (int i = 0; i < fill; ++i)
            ASSERT_NE(PutInboundFrame(c.frame.data(), static_cast<int>(c.frame.size()), c.tag), RingPut::RefusedBehind);
        EXPECT_EQ(PutInboundFrame(c.frame.data(), static_cast<int>(c.frame.size()), c.tag), RingPut::RefusedBehind);
        Pass();
        EXPECT_EQ(*c.flag, 0);
        EXPECT_EQ(sender->RingOverflowFaults(), 1u);
        EXPECT_EQ(posted, (std::vector<Posted>{Notice(c.notice), State(kConnStateReconnect)}));
        const std::string log = Log();
        EXPECT_NE(log.find("overflow list is full"), std::string::npos) << log;
        EXPECT_NE(log.find(c.line), std::string::npos) << log;
        // Reported once.
        posted.clear();
        Pass();
        EXPECT_TRUE(posted.empty());
        EXPECT_EQ(ReadInboundRingCounts().overflowPeak, g_InboundRing.OverflowLimit());
        conntest::DrainRing();
        g_MainConnected = 0;
        *c.flag = 0;
    }
}

// A server that closes its connection is noticed at the next pass, not at the next heartbeat or
// send: the same loss a failed send tells, told once whichever of the two comes first, and only
// for the connection that is still the current one.
TEST_F(KeepConnectTest, AConnectionItsServerClosedIsLostAtOnceAndToldOnce) {
    const SideCase cases[] = {
        {ServerConnection::Main, &g_MainConnected, kNoticeMainLost, "Server Connection Error ...\n"},
        {ServerConnection::Option, &g_OptionConnected, kNoticeOptionLost, "Option Server Connection Error ...\n"},
        {ServerConnection::Chart, &g_ChartConnected, kNoticeChartLost, "Chart1 Server Connection Error ...\n"},
    };
    enum Order { kCloseOnly, kCloseThenFailedSend, kFailedSendThenClose, kCloseOfAnEarlierConnection };
    for (const auto& c : cases) {
        for (Order order : {kCloseOnly, kCloseThenFailedSend, kFailedSendThenClose, kCloseOfAnEarlierConnection}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(c.connection)) + " order " + std::to_string(order));
            g_ConnectionLog.Open(logPath_, pf::LogStream::Mode::Truncate);
            posted.clear();
            NoteServerConnected(c.connection);
            sender = std::make_shared<CClientKeepConnectThread>(CWireScrambler(), channel);
            g_MainConnected = 1;
            *c.flag = 1;
            clock.Advance(20000);
            Pass();  // its heartbeat worked: an option or chart server has proved itself
            ASSERT_TRUE(posted.empty());
            // No heartbeat is due for 20 s; only the close can tell the loss now.
            if (order == kFailedSendThenClose) {
                conntest::Queue(Req("A,x"), static_cast<int>(c.connection));
                channel->Script(c.connection, {{0, pf::WSAECONNRESET}});
                if (c.connection != ServerConnection::Main) {
                    clock.Advance(20000);  // an option or chart server's loss is told by its heartbeat
                    channel->Script(c.connection, {{0, pf::WSAECONNRESET}});
                }
                Pass();
                ASSERT_EQ(posted.size(), 2u);
            }
            if (order == kCloseOfAnEarlierConnection) {
                NoteServerClosed(c.connection);
                NoteServerConnected(c.connection);  // made again before the sender looked
            } else {
                NoteServerClosed(c.connection);
            }
            Pass();
            if (order == kCloseThenFailedSend) {
                conntest::Queue(Req("A,y"), static_cast<int>(c.connection));
                channel->Script(c.connection, {{0, pf::WSAECONNRESET}});
                clock.Advance(20000);
                Pass();
            }
            if (order == kCloseOfAnEarlierConnection) {
                EXPECT_EQ(*c.flag, 1);
                EXPECT_TRUE(posted.empty());
                EXPECT_EQ(Log(), "");
            } else {
                EXPECT_EQ(*c.flag, 0);
                if (c.connection == ServerConnection::Main) EXPECT_TRUE(g_DisconnectedEvent.IsSet());
                EXPECT_EQ(posted, (std::vector<Posted>{Notice(c.notice), State(kConnStateReconnect)}));
                const std::string log = Log();
                EXPECT_EQ(log.size() > 10 ? log.substr(10) : log, c.line);  // one line, after its time
            }
            for (CSendQueue* q : {&g_MainSendQueue, &g_OptionSendQueue, &g_ChartSendQueue}) conntest::DrainQueue(*q);
            channel->script[static_cast<int>(c.connection)].clear();
            g_MainConnected = g_OptionConnected = g_ChartConnected = 0;
            g_DisconnectedEvent.Reset();
        }
    }
}

TEST_F(KeepConnectTest, SessionRecordGoesFirstOncePerNewConnection) {
    g_LoggedIn = 1;
    const std::string ticket = Req("L,session,ticket");
    g_SessionTicket.Set(ticket);
    conntest::Queue(Req("o,waiting1"), kTargetOption);
    conntest::Queue(Req("o,waiting2"), kTargetOption);

    NoteServerConnected(ServerConnection::Option);
    g_OptionConnected = 1;
    for (int i = 0; i < 3; ++i) Pass();
    EXPECT_EQ(Sent(ServerConnection::Option), (std::vector<std::string>{ticket, Req("o,waiting1"), Req("o,waiting2")}));

    // Same connection, more traffic: no second record.
    conntest::Queue(Req("o,more"), kTargetOption);
    Pass();
    EXPECT_EQ(Sent(ServerConnection::Option).size(), 4u);

    // A new connection: the record goes first again.
    conntest::Queue(Req("o,after"), kTargetOption);
    NoteServerConnected(ServerConnection::Option);
    Pass();
    Pass();
    auto sent = Sent(ServerConnection::Option);
    ASSERT_EQ(sent.size(), 6u);
    EXPECT_EQ(sent[4], ticket);
    EXPECT_EQ(sent[5], Req("o,after"));
    // The main server never gets it; the log-in goes first there instead.
    ConnectionHooks().mainReconnectRequest = [] { return Req("A,login"); };
    conntest::Queue(Req("A,waited"), kTargetMain);
    NoteServerConnected(ServerConnection::Main);
    g_MainConnected = 1;
    Pass();
    Pass();
    EXPECT_EQ(Sent(ServerConnection::Main), (std::vector<std::string>{Req("A,login"), Req("A,waited")}));
}

TEST_F(KeepConnectTest, HalfSentRequestIsSentWholeOnTheNextConnection) {
    g_MainConnected = 1;
    const std::string frame = Req("A,resent,whole");
    conntest::Queue(frame, kTargetMain);
    channel->Script(ServerConnection::Main, {{4, 0}});
    Pass();
    const size_t before = channel->wire[1].size();
    NoteServerConnected(ServerConnection::Main);  // the connection was made anew
    Pass();
    EXPECT_EQ(channel->wire[1].substr(before), CWireScrambler().ScrambleForSend(ServerConnection::Main, frame));
    EXPECT_EQ(g_MainSendQueue.Count(), 0);
}

TEST_F(KeepConnectTest, RequestInTheWrongQueueIsDroppedInsteadOfBlockingIt) {
    g_MainConnected = 1;
    {
        pf::CsGuard g(g_MainSendQueue.Lock());
        g_MainSendQueue.Push(*CServerRequest::Make(Req("x,lost"), kTargetOption), kTargetOption);
    }
    conntest::Queue(Req("A,next"), kTargetMain);
    Pass();
    Pass();
    EXPECT_EQ(sender->MisdirectedDropped(), 1u);
    EXPECT_EQ(Sent(ServerConnection::Main), (std::vector<std::string>{Req("A,next")}));
}

TEST_F(KeepConnectTest, SleepsUntilThereIsWorkOrAHeartbeatIsDue) {
    using K = CClientKeepConnectThread;
    auto wait = [&] { return sender->NextWaitMs(pf::GetTickCount()); };
    // Not connected: a queued request waits for the connect, which wakes the sender.
    conntest::Queue(Req("A,m1"), kTargetMain);
    Pass();
    EXPECT_EQ(wait(), pf::kInfinite);
    g_MainConnected = 1;
    EXPECT_EQ(wait(), 0u);
    Pass();
    // All sent: asleep until the main server's heartbeat is due, and no longer.
    EXPECT_EQ(wait(), K::kHeartbeatQuietMs + 1);
    clock.Advance(15000);
    EXPECT_EQ(wait(), K::kHeartbeatQuietMs + 1 - 15000);
    clock.Advance(5000);
    EXPECT_EQ(wait(), 0u);
    Pass();
    EXPECT_EQ(channel->Decoded(ServerConnection::Main).Heartbeats(), 1);
    EXPECT_EQ(wait(), K::kHeartbeatQuietMs + 1);

    // A full buffer is tried again shortly: neither at once nor never.
    conntest::Queue(Req("A,m2"), kTargetMain);
    channel->Script(ServerConnection::Main, {{0, pf::WSAEWOULDBLOCK}});
    Pass();
    EXPECT_EQ(wait(), K::kBlockedRetryMs);
    Pass();
    EXPECT_EQ(g_MainSendQueue.Count(), 0);
    EXPECT_EQ(wait(), K::kHeartbeatQuietMs + 1);

    // A connect counted before its socket marks it usable is looked at shortly, for a while.
    NoteServerConnected(ServerConnection::Chart);
    EXPECT_EQ(wait(), K::kSettleRetryMs);
    clock.Advance(K::kSettleLimitMs);
    EXPECT_EQ(wait(), K::kHeartbeatQuietMs + 1 - K::kSettleLimitMs);
    g_ChartConnected = 1;  // the session record goes in front at once
    EXPECT_EQ(wait(), 0u);
}

TEST_F(KeepConnectTest, ThreadSleepsUntilARequestIsQueued) {
    g_MainConnected = 1;
    auto thread = StartKeepConnectThread(sender);
    ASSERT_TRUE(thread);
    // The clock never moves here: only the queued request can wake the sender.
    for (const char* text : {"A,one", "A,two"}) {
        conntest::Queue(Req(text), kTargetMain);
        ASSERT_TRUE(conntest::PumpUntil(loop, [&] { return g_MainSendQueue.Count() == 0; })) << text;
    }
    EXPECT_EQ(Sent(ServerConnection::Main), (std::vector<std::string>{Req("A,one"), Req("A,two")}));
    EXPECT_TRUE(StopKeepConnectThread(*thread));
}

TEST_F(KeepConnectTest, ThreadWaitsForTheSendMutexThenStopsOnTheStopEvent) {
    ASSERT_EQ(g_SendMutex.Wait(0), pf::WaitResult::Signalled);  // as the log-in does
    g_MainConnected = 1;
    conntest::Queue(Req("A,early"), kTargetMain);
    auto thread = StartKeepConnectThread(sender);
    ASSERT_TRUE(thread);
    conntest::PumpFor(loop, 100);
    EXPECT_EQ(channel->calls[1], 0);  // held back until the main server's first connect
    g_SendMutex.Release();
    ASSERT_TRUE(conntest::PumpUntil(loop, [&] { return g_MainSendQueue.Count() == 0; }));
    EXPECT_EQ(Sent(ServerConnection::Main), (std::vector<std::string>{Req("A,early")}));

    g_StopEvent.Set();
    EXPECT_TRUE(thread->WaitForEnd(1000));
    EXPECT_TRUE(StopKeepConnectThread(*thread));
}

TEST_F(KeepConnectTest, StopBeforeTheMainServerEverConnectedStillEnds) {
    ASSERT_EQ(g_SendMutex.Wait(0), pf::WaitResult::Signalled);
    auto thread = StartKeepConnectThread(sender);
    ASSERT_TRUE(thread);
    g_StopEvent.Set();
    EXPECT_TRUE(StopKeepConnectThread(*thread));
    EXPECT_TRUE(thread->HasEnded());
}

}  // namespace

namespace {

// Records what the sender reports as not sent and as sent.
class NotSentProbe : public CDefaultTradeEngineService {
public:
    void OnOrdersNotSent(const std::vector<COrderTag>& orders) override {
        for (const COrderTag& t : orders) ids.push_back(std::string(1, t.kind) + t.orderId);
    }
    void OnOrderSent(const COrderTag& order) override { sent.push_back(std::string(1, order.kind) + order.orderId); }
    std::vector<std::string> ids;
    std::vector<std::string> sent;
};

bool QueueOrder(const std::string& frame, char kind, const char* id) {
    return SendOrderFrameToServer(frame, COrderTag::Make(kind, ConnectEpoch(ServerConnection::Main), id));
}

}  // namespace

// An order never goes on a connection other than the one it was let out on: what waits when
// the main server is lost is taken out at once, one that slipped in behind the loss at the new
// connection, and the engine hears of each; other requests and the log-in go as before.
TEST_F(KeepConnectTest, OrdersOfALostConnectionAreNeverSentAfterTheNextLogIn) {
    NotSentProbe engine;
    SetTradeEngineService(&engine);
    g_LoggedIn = 1;
    ConnectionHooks().mainReconnectRequest = [] { return Req("A,login"); };
    NoteServerConnected(ServerConnection::Main);
    g_MainConnected = 1;
    Pass();   // the first connection is seen (log-in first)
    ASSERT_TRUE(QueueOrder(Req("S,order,1"), 'N', "1"));
    ASSERT_TRUE(QueueOrder(Req("C,cancel,2"), 'A', "2"));
    conntest::Queue(Req("A,quote"), kTargetMain);
    channel->Script(ServerConnection::Main, {{0, pf::WSAECONNRESET}});
    Pass();   // the log-in's send fails: the connection is lost
    ASSERT_EQ(g_MainConnected, 0);
    EXPECT_EQ(engine.ids, (std::vector<std::string>{"N1", "A2"}));
    EXPECT_NE(Log().find("2 order request(s) not sent"), std::string::npos);

    // Let out on the old connection just as it went (the gate saw it up a moment before).
    ASSERT_TRUE(QueueOrder(Req("S,order,3"), 'N', "3"));
    NoteServerConnected(ServerConnection::Main);
    g_MainConnected = 1;
    for (int i = 0; i < 4; ++i) Pass();
    EXPECT_EQ(engine.ids, (std::vector<std::string>{"N1", "A2", "N3"}));
    const std::vector<std::string> sent = Sent(ServerConnection::Main);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), Req("A,quote"));
    for (const std::string& frame : sent) EXPECT_EQ(frame.find("order"), std::string::npos) << frame;
    EXPECT_EQ(sender->OrdersNotSent(), 3u);

    // An order let out on the new connection goes.
    ASSERT_TRUE(QueueOrder(Req("S,order,4"), 'N', "4"));
    Pass();
    EXPECT_EQ(Sent(ServerConnection::Main).back(), Req("S,order,4"));
    // Each tagged request ends reported once, sent or not; the untagged ones never are.
    EXPECT_EQ(engine.sent, std::vector<std::string>{"N4"});
    SetTradeEngineService(nullptr);
}
