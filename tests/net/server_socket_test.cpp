/*
 * Runs the client's server sockets over loopback against a blocking socket that plays the server.
 * A test creates a connection's global socket, lets ConnectTo join it to the listener, and then
 * sends scrambled bytes to it or decodes what the sender thread wrote. Results show up in shared
 * globals (the inbound ring, the send queues, the connected flags, the send mutex and the
 * disconnect event) and in the messages collected in `posted`. Socket notifications arrive through
 * the test's loop, so waiting for one means pumping it; frames reach the ring without that. The
 * sender thread has to stop before the sockets are torn down.
 */
#include "net/ServerSocket.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/ConnectionRegistry.h"
#include "net/KeepConnectThread.h"
#include "platform/net/BlockingSocket.h"
#include "tests/net/ConnectionTestUtil.h"

namespace {

using conntest::PumpFor;
using conntest::PumpUntil;
using conntest::Req;
using conntest::WireDecoder;

// Adds a listening server end and an optional sender thread to the session fixture. Port 0 in
// SetUp lets the system pick a free port, which tests read back with LocalPort.
class ServerSocketTest : public conntest::SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        ASSERT_TRUE(listener.Listen(0));
    }
    void TearDown() override {
        // Threads stop before the sockets they write to are closed.
        if (senderThread) {
            // Tests that never called StartSender have no thread and skip this. The stop event is
            // set first, and the stop call must then report success.
            g_StopEvent.Set();
            EXPECT_TRUE(StopKeepConnectThread(*senderThread));
        }
        SessionFixture::TearDown();
    }

    CServerSocketBase& Make(ServerConnection c) {
        switch (c) {
        case ServerConnection::Gateway: return g_GatewaySocket.Create();
        case ServerConnection::Main: return g_MainSocket.Create();
        case ServerConnection::Option: return g_OptionSocket.Create();
        case ServerConnection::Chart: return g_ChartSocket.Create();
        }
        // Not reached for the four enumerators; it gives the function a return value on the path
        // after the switch.
        return g_MainSocket.Create();
    }

    // Connects the connection's socket to `server` and accepts the server's end into `peer`.
    void ConnectTo(CServerSocketBase& s, pf::BlockingSocket& server, pf::BlockingSocket& peer) {
        // True means only that the attempt has begun: a connect to a dead port returns true here
        // as well. The outcome is reported later through the loop, hence the pumping below. The
        // server's end comes back through a parameter because ASSERT macros need a function
        // returning void.
        ASSERT_TRUE(s.Reconnect("127.0.0.1", server.LocalPort()));
        ASSERT_EQ(server.Accept(peer, 5000), pf::WaitStatus::Ready);
        ASSERT_TRUE(PumpUntil(loop, [&] { return s.IsOpen(); }));
        PumpFor(loop, 20);  // the connect and ready-to-send notifications
    }

    // Sends bytes as the server would: scrambled for the connection's receive side.
    void ServerSends(ServerConnection c, pf::BlockingSocket& peer, const std::string& plain) {
        std::string wire = plain;
        // The server table is the inverse of the client's receive table, so the socket's own
        // unscrambling yields `plain` again. This uses the default constants, and the socket must
        // run with the same ones. The temporary scrambler lives until the end of the statement,
        // long enough for Apply to use its table.
        CWireScrambler::Apply(CWireScrambler().ServerTable(c, WireDirection::Receive), wire.data(), wire.size());
        ASSERT_TRUE(peer.Send(wire));
    }

    // Reads what the client sent until `want` requests (heartbeats aside) have arrived.
    bool ReadRequests(pf::BlockingSocket& peer, WireDecoder& d, size_t want, int timeoutMs = 5000) {
        // Reading happens inside the pump's condition, so the loop keeps delivering notifications,
        // such as ready-to-send, while the peer drains its socket. The decoder is the caller's and
        // keeps a partly received frame from one read to the next. More than `want` requests may
        // arrive, so callers compare the whole list; false means the timeout passed first.
        return PumpUntil(
            loop,
            [&] {
                char buf[65536];
                while (peer.WaitReadable(2) == pf::WaitStatus::Ready) {
                    const int n = peer.Receive(buf, sizeof buf);
                    // Zero means the client closed its end and a negative value an error; leaving
                    // the loop lets the timeout decide.
                    if (n <= 0) break;
                    d.Feed(std::string_view(buf, static_cast<size_t>(n)));
                }
                return d.Requests().size() >= want;
            },
            timeoutMs);
    }

    void StartSender() {
        sender = std::make_shared<CClientKeepConnectThread>();
        senderThread = StartKeepConnectThread(sender);
        ASSERT_TRUE(senderThread);
    }

    // Empties the ring, oldest frame first, and pairs each text with its connection tag. A second
    // call returns only what came in since.
    std::vector<std::pair<std::string, char>> TakeRing() {
        std::vector<std::pair<std::string, char>> out;
        CInboundMessage m;
        while (TakeInboundFrame(m)) out.emplace_back(std::string(m.text, static_cast<size_t>(m.length)), m.tag);
        return out;
    }

    pf::BlockingSocket listener;
    pf::BlockingSocket peer;
    std::shared_ptr<CClientKeepConnectThread> sender;
    // Declared last and so destroyed first, before the sender object and the sockets that the
    // thread uses.
    std::unique_ptr<pf::Thread> senderThread;
};

TEST_F(ServerSocketTest, FramesReachTheRingWithTheConnectionTag) {
    for (auto c : {ServerConnection::Gateway, ServerConnection::Main, ServerConnection::Option, ServerConnection::Chart}) {
        SCOPED_TRACE(static_cast<int>(c));
        const char tag = TagOf(c);
        CServerSocketBase& s = Make(c);
        pf::BlockingSocket server;
        ConnectTo(s, listener, server);

        // One frame over three reads: pushed once, when its ETX arrives.
        ServerSends(c, server, "noise\x01" "3AB");
        // The pause keeps the three sends apart, so that the frame really arrives in pieces
        // instead of being joined into one read.
        PumpFor(loop, 30);
        ServerSends(c, server, "C,1");
        PumpFor(loop, 30);
        // So far "noise", the start byte and "3ABC,1" have arrived. Without an ETX nothing may be
        // pushed, and the bytes before the start byte belong to no frame.
        EXPECT_EQ(g_InboundRing.Pending(), 0);
        // Several frames in one read, an 'L' frame and bytes between frames.
        ServerSends(c, server, ",2\x03\x01" "6X\x03\x01" "LY\x03junk\x01" "2Z\x03");
        // The bytes complete 3ABC,1,2 and add 6X, LY and 2Z: four frames for the main server,
        // three where LY is dropped.
        const size_t want = c == ServerConnection::Main ? 4 : 3;
        ASSERT_TRUE(PumpUntil(loop, [&] { return g_InboundRing.Pending() >= static_cast<int>(want); }));
        // Gives a surplus frame time to appear; without the wait, one arriving late would escape
        // the comparison.
        PumpFor(loop, 10);

        std::vector<std::pair<std::string, char>> expected = {{"\x01" "3ABC,1,2\x03", tag}, {"\x01" "6X\x03", tag}};
        // Session replies come only from the main server; the others' 'L' frames are dropped.
        if (c == ServerConnection::Main) expected.push_back({"\x01" "LY\x03", tag});
        expected.push_back({"\x01" "2Z\x03", tag});
        EXPECT_EQ(TakeRing(), expected);
        // Closes this connection before the next one is made through the same listener.
        SocketSlotFor(c).Destroy();
    }
}

TEST_F(ServerSocketTest, FramesReachTheRingWhileTheUserInterfaceThreadIsBusy) {
    // Cut on the socket's reactor thread: the user-interface thread does not pump meanwhile,
    // and a stream far larger than one read arrives whole and in order.
    CServerSocketBase& s = Make(ServerConnection::Main);
    pf::BlockingSocket server;
    ConnectTo(s, listener, server);
    std::string stream;
    constexpr int kFrames = 3000;
    // A frame has 8 bytes plus the digits of its number, so the 3,000 frames come to 34,890 bytes.
    // The ring must hold them all, since nothing is taken out until the last has arrived.
    for (int i = 0; i < kFrames; ++i) stream += "\x01" "3S" + std::to_string(i) + ",Q,1\x03";
    ServerSends(ServerConnection::Main, server, stream);
    // Sleeps instead of pumping: if cutting frames depended on the loop, the count would stand
    // still and the size check after 10 seconds would fail.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (g_InboundRing.Pending() < kFrames && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto frames = TakeRing();
    ASSERT_EQ(frames.size(), static_cast<size_t>(kFrames));
    for (int i = 0; i < kFrames; ++i)
        ASSERT_EQ(frames[static_cast<size_t>(i)].first, "\x01" "3S" + std::to_string(i) + ",Q,1\x03") << i;
    SocketSlotFor(ServerConnection::Main).Destroy();
}

TEST_F(ServerSocketTest, ReceiveBufferSizesAreSetOnEachConnect) {
    struct Case {
        ServerConnection c;
        int bytes;
    };
    for (auto [c, bytes] : {Case{ServerConnection::Main, kMainReceiveBufferBytes}, Case{ServerConnection::Option, kServerReceiveBufferBytes},
                            Case{ServerConnection::Chart, kServerReceiveBufferBytes}}) {
        CServerSocketBase& s = Make(c);
        pf::BlockingSocket server;
        ConnectTo(s, listener, server);
        int size = 0;
        int len = sizeof size;
        ASSERT_TRUE(s.GetSockOpt(SO_RCVBUF, &size, &len));
        EXPECT_GE(size, bytes);  // Linux doubles what it is given
        int noDelay = 0;
        // The call takes the buffer size in `len` and writes the result's length back to it, so it
        // is set again before each use.
        len = sizeof noDelay;
        ASSERT_TRUE(s.GetSockOpt(TCP_NODELAY, &noDelay, &len, IPPROTO_TCP));
        EXPECT_NE(noDelay, 0);
        SocketSlotFor(c).Destroy();
    }
}

TEST_F(ServerSocketTest, MainConnectReleasesTheSendMutexAndTellsWhenLoggedIn) {
    // The wait makes this thread the owner. The connect handler has to run on this same thread,
    // through the loop, because a mutex is released by its owner.
    ASSERT_EQ(g_SendMutex.Wait(0), pf::WaitResult::Signalled);  // as the log-in does
    g_DisconnectedEvent.Set();
    CClientSocket& s = g_MainSocket.Create();
    ConnectTo(s, listener, peer);
    ASSERT_TRUE(PumpUntil(loop, [] { return g_MainConnected.load() == 1; }));
    EXPECT_FALSE(g_SendMutex.IsOwnedByCurrentThread());
    bool otherThreadGotIt = false;
    std::thread([&] {
        // Trying from a second thread shows that the mutex is really free for others, such as the
        // sender. That thread releases it again so that it does not end as the owner.
        otherThreadGotIt = g_SendMutex.Wait(1000) == pf::WaitResult::Signalled;
        g_SendMutex.Release();
    }).join();
    EXPECT_TRUE(otherThreadGotIt);
    EXPECT_FALSE(g_DisconnectedEvent.IsSet());
    EXPECT_EQ(s.ConnectCount(), 1);
    // Cuts off the 10-character prefix that ends in ']'. Comparing all the rest also shows that
    // the log holds this single line.
    EXPECT_EQ(Log().substr(10), "Server Connection OK.\n");
    EXPECT_TRUE(posted.empty());  // not logged in yet: no notice

    g_LoggedIn = 1;
    // Cleared by hand, or the wait after the second connect would succeed at once on the old
    // value.
    g_MainConnected = 0;
    pf::BlockingSocket peer2;
    ConnectTo(s, listener, peer2);
    ASSERT_TRUE(PumpUntil(loop, [] { return g_MainConnected.load() == 1; }));
    EXPECT_EQ(s.ConnectCount(), 2);
    EXPECT_EQ(posted, (std::vector<conntest::Posted>{Notice(kNoticeMainConnected)}));
}

TEST_F(ServerSocketTest, FailedConnects) {
    // A free port has no listener, so connecting to it is refused quickly.
    const uint16_t dead = pf::FindFreeLoopbackPort();
    ASSERT_NE(dead, 0);
    int fatal = 0;
    // The hook stands in for ending the program and only counts, which lets the test go on to the
    // later cases.
    ConnectionHooks().firstMainConnectFailed = [&] { ++fatal; };

    // The main server's very first connect fails: the program ends.
    CClientSocket& main = g_MainSocket.Create();
    ASSERT_TRUE(main.Reconnect("127.0.0.1", dead));
    ASSERT_TRUE(PumpUntil(loop, [&] { return !posted.empty(); }));
    EXPECT_EQ(fatal, 1);
    EXPECT_EQ(posted, (std::vector<conntest::Posted>{State(kConnStateStop)}));
    EXPECT_TRUE(g_DisconnectedEvent.IsSet());
    EXPECT_NE(Log().find("]Server Connection Error.\n"), std::string::npos);

    // After it once worked, a failed connect starts over at the gateway.
    ConnectTo(main, listener, peer);
    ASSERT_EQ(main.ConnectCount(), 1);
    // Each wait below ends as soon as `posted` is not empty, so the earlier Stop message must be
    // gone first.
    posted.clear();
    ASSERT_TRUE(main.Reconnect("127.0.0.1", dead));
    ASSERT_TRUE(PumpUntil(loop, [&] { return !posted.empty(); }));
    EXPECT_EQ(posted, (std::vector<conntest::Posted>{State(kConnStateReconnect, kReconnectAfterConnectFailure)}));
    EXPECT_EQ(fatal, 1);

    // An option or chart server that cannot be reached is retried the same way.
    for (auto [c, line] : {std::pair{ServerConnection::Option, "]Option Server Connection Error.\n"},
                           std::pair{ServerConnection::Chart, "]Chart1 Server Connection Error.\n"}}) {
        posted.clear();
        // Neither socket has connected before, yet the result is Reconnect and not Stop: the fatal
        // first failure applies to the main server alone.
        ASSERT_TRUE(Make(c).Reconnect("127.0.0.1", dead));
        ASSERT_TRUE(PumpUntil(loop, [&] { return !posted.empty(); }));
        EXPECT_EQ(posted, (std::vector<conntest::Posted>{State(kConnStateReconnect, kReconnectAfterConnectFailure)}));
        EXPECT_NE(Log().find(line), std::string::npos);
    }
}

TEST_F(ServerSocketTest, NothingIsSentBeforeTheMainServerFirstConnects) {
    ASSERT_EQ(g_SendMutex.Wait(0), pf::WaitResult::Signalled);  // the log-in was accepted
    pf::BlockingSocket optionServer, optionPeer;
    // The option server gets its own listener, because `listener` is kept for the main connection
    // made later.
    ASSERT_TRUE(optionServer.Listen(0));
    ConnectTo(g_OptionSocket.Create(), optionServer, optionPeer);
    ASSERT_TRUE(PumpUntil(loop, [] { return g_OptionConnected.load() == 1; }));
    conntest::Queue(Req("A,login"), kTargetMain);
    conntest::Queue(Req("o,sub"), kTargetOption);
    StartSender();

    // Nothing signals that a send did not happen, so the test allows 150 ms for a wrong one. The
    // option connection is up by then, which shows that its requests too wait for the main server.
    PumpFor(loop, 150);
    EXPECT_EQ(optionPeer.WaitReadable(0), pf::WaitStatus::TimedOut);
    EXPECT_EQ(g_MainSendQueue.Count(), 1);

    // This connect releases the send mutex taken at the top, and both waiting requests then go
    // out, each on its own connection.
    ConnectTo(g_MainSocket.Create(), listener, peer);
    WireDecoder mainSeen(ServerConnection::Main), optionSeen(ServerConnection::Option);
    ASSERT_TRUE(ReadRequests(peer, mainSeen, 1));
    ASSERT_TRUE(ReadRequests(optionPeer, optionSeen, 1));
    EXPECT_EQ(mainSeen.Requests(), (std::vector<std::string>{Req("A,login")}));
    EXPECT_EQ(optionSeen.Requests(), (std::vector<std::string>{Req("o,sub")}));
}

TEST_F(ServerSocketTest, AfterAnOptionReconnectTheSessionRecordIsTheFirstRequest) {
    g_LoggedIn = 1;
    const std::string ticket = Req("L,T,session-record");
    g_SessionTicket.Set(ticket);
    int resubscribed = 0;
    // Runs once for each option connect. Its request is queued at that moment, which is why it
    // comes behind those already waiting.
    ConnectionHooks().optionResubscribers.push_back([&] {
        ++resubscribed;
        conntest::Queue(Req("S,sub"), kTargetOption);
    });
    StartSender();
    // Queued before the socket exists. The session record must still overtake it, so the order on
    // the wire is record, waiting request, new subscription.
    conntest::Queue(Req("o,waited"), kTargetOption);

    COptionServerSocket& s = g_OptionSocket.Create();
    ConnectTo(s, listener, peer);
    WireDecoder first(ServerConnection::Option);
    ASSERT_TRUE(ReadRequests(peer, first, 3));
    EXPECT_EQ(first.Requests(), (std::vector<std::string>{ticket, Req("o,waited"), Req("S,sub")}));
    EXPECT_EQ(resubscribed, 1);

    // The connection is lost and made again (as the state machine does it).
    g_OptionConnected = 0;
    conntest::Queue(Req("o,meanwhile"), kTargetOption);
    pf::BlockingSocket peer2;
    ConnectTo(s, listener, peer2);
    // A new connection gets a new decoder, so that no bytes of the first stream mix with the
    // second.
    WireDecoder second(ServerConnection::Option);
    ASSERT_TRUE(ReadRequests(peer2, second, 3));
    EXPECT_EQ(second.Requests(), (std::vector<std::string>{ticket, Req("o,meanwhile"), Req("S,sub")}));
    EXPECT_EQ(resubscribed, 2);
}

TEST_F(ServerSocketTest, FullPeerBufferKeepsRequestsQueuedAndLosesNothing) {
    ConnectTo(g_MainSocket.Create(), listener, peer);
    ASSERT_TRUE(PumpUntil(loop, [] { return g_MainConnected.load() == 1; }));
    const int small = 4096;
    // A small send buffer makes the client reach would-block sooner once the peer stops reading.
    g_MainSocket->SetSockOpt(SO_SNDBUF, &small, sizeof small);
    std::vector<std::string> frames;
    for (int i = 0; i < 400; ++i) {
        // Each frame has over 1,900 bytes, more than 760,000 in all, which has to exceed what the
        // socket buffers of both ends take in. The number and the changing letter make a lost,
        // repeated or mixed frame visible.
        frames.push_back(Req("A," + std::to_string(i) + "," + std::string(1900, static_cast<char>('a' + i % 26))));
        ASSERT_TRUE(conntest::Queue(frames.back(), kTargetMain));
    }
    StartSender();
    // The peer reads nothing: the sender stalls on would-block with requests still queued.
    int last = -1;
    // Stalled means two samples, at least 50 ms apart, with the same count above zero: 350, 290,
    // 290 ends the wait at the third. Starting `last` at -1 keeps the first sample from matching.
    ASSERT_TRUE(PumpUntil(loop, [&] {
        const int now = g_MainSendQueue.Count();
        const bool stalled = now == last && now > 0;
        last = now;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return stalled;
    }));
    EXPECT_GT(g_MainSendQueue.Count(), 0);
    // A full buffer must not be taken for a lost connection: the flag stays set and nothing is
    // posted.
    EXPECT_EQ(g_MainConnected, 1);
    EXPECT_TRUE(posted.empty());

    WireDecoder seen(ServerConnection::Main);
    ASSERT_TRUE(ReadRequests(peer, seen, frames.size(), 20000));
    EXPECT_EQ(seen.Requests(), frames);  // in order, whole, none twice
    EXPECT_EQ(g_MainSendQueue.Count(), 0);
}

TEST_F(ServerSocketTest, LostMainConnectionIsReportedToTheMainFrame) {
    int accountsCleared = 0;
    ConnectionHooks().clearAccountList = [&] { ++accountsCleared; };
    CClientSocket& s = g_MainSocket.Create();
    // Creating the main socket already clears the account list once, so the loss below brings the
    // count to 2.
    EXPECT_EQ(accountsCleared, 1);
    ConnectTo(s, listener, peer);
    ASSERT_TRUE(PumpUntil(loop, [] { return g_MainConnected.load() == 1; }));
    // Set by hand, with no option socket behind it, to show that losing the main server clears the
    // other connections' flags too.
    g_OptionConnected = 1;
    StartSender();

    peer.Close();  // the server goes away
    ASSERT_TRUE(PumpUntil(loop, [&] { return !s.IsOpen(); }));
    EXPECT_EQ(accountsCleared, 2);
    // Queued after the socket has closed, so it cannot go out; it must survive the loss handling
    // and still be counted at the end.
    conntest::Queue(Req("A,after-loss"), kTargetMain);
    ASSERT_TRUE(PumpUntil(loop, [&] { return posted.size() >= 2; }));
    // The order matters: the notice of the loss comes before the request to reconnect.
    EXPECT_EQ(posted, (std::vector<conntest::Posted>{Notice(kNoticeMainLost), State(kConnStateReconnect)}));
    EXPECT_EQ(g_MainConnected + g_OptionConnected + g_ChartConnected, 0);
    EXPECT_TRUE(g_DisconnectedEvent.IsSet());
    EXPECT_NE(Log().find("]Server Connection Error ...\n"), std::string::npos);
    EXPECT_EQ(g_MainSendQueue.Count(), 1);  // kept for the next connection
}

}  // namespace
