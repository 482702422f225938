/*
 * Exercises the message-driven socket against a real peer on loopback. Each test runs on the
 * thread that owns the message loop: ConnectPair joins a recording socket to the fixture's
 * listener, the peer's blocking end then sends, drains or closes, and the test pumps the loop
 * until the expected notifications are recorded. Notifications reach the recorder only while the
 * loop is pumped, so peer work that could block while the owner must pump runs on helper threads.
 * Tests that expect silence pump a little longer and check that the counts stand still.
 */
#include "platform/net/AsyncSocket.h"

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "platform/net/BlockingSocket.h"
#include "tests/platform/net/SocketTestUtil.h"

namespace {

using nettest::PumpFor;
using nettest::PumpUntil;
using nettest::RecSocket;

// Byte i is (i * 131 + seed) mod 256, so seed 7 starts 7, 138, 13. As 131 is odd, every run of 256
// bytes holds each value once, zero included, which shows up code that treats data as text.
// Different seeds keep two streams apart.
std::string Pattern(size_t n, unsigned seed = 7) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + seed) & 0xFF);
    return s;
}

// Returns what has come once `want` bytes are in, at end of stream, on an error, or after five
// seconds without data. It never reports failure itself, so callers compare the result. A read may
// take more than is still wanted, so the result can be longer than `want`.
std::string ReadAll(pf::BlockingSocket& s, size_t want) {
    std::string out;
    char buf[65536];
    while (out.size() < want && s.WaitReadable(5000) == pf::WaitStatus::Ready) {
        int n = s.Receive(buf, sizeof buf);
        if (n <= 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    return out;
}

class AsyncSocketTest : public ::testing::Test {
protected:
    // Port 0 lets the system choose a free port; tests ask LocalPort() for the number, so parallel
    // runs do not collide.
    void SetUp() override { ASSERT_TRUE(listener.Listen(0)); }

    // Connects `s` to the test's listener and accepts the peer's end.
    void ConnectPair(RecSocket& s) {
        ASSERT_TRUE(s.Create());
        // False with would-block means the attempt is under way; the real outcome comes later as a
        // 'C' notification.
        EXPECT_FALSE(s.Connect("127.0.0.1", listener.LocalPort()));
        EXPECT_EQ(pf::WSAEWOULDBLOCK, pf::AsyncSocket::GetLastError());
        // Waits for 'S' and not 'C': the send notification follows the connect one, so both are
        // recorded before a test starts counting. The kernel completes the handshake from the
        // listen queue, which is why this can succeed before Accept is called.
        ASSERT_TRUE(PumpUntil(loop, [&] { return s.Count('S') == 1; }));
        ASSERT_EQ(pf::WaitStatus::Ready, listener.Accept(peer, 5000));
    }

    pf::MessageLoop loop;  // first member: outlives the sockets
    pf::BlockingSocket listener;
    pf::BlockingSocket peer;
};

TEST_F(AsyncSocketTest, EchoDeliversEveryNotificationOnTheOwnerThread) {
    RecSocket s;
    ConnectPair(s);
    // Exactly one connect and one send notification; later counts in the tests start from this
    // state.
    ASSERT_EQ("CS", s.Kinds());
    EXPECT_EQ(0, s.notes[0].error);
    for (const auto& n : s.notes) EXPECT_EQ(std::this_thread::get_id(), n.thread);

    std::string addr;
    unsigned port = 0;
    ASSERT_TRUE(s.GetPeerName(addr, port));
    EXPECT_EQ("127.0.0.1", addr);
    // The peer's port as seen from the connecting side is the listener's own port.
    EXPECT_EQ(listener.LocalPort(), port);

    ASSERT_EQ(11, s.Send("hello world", 11));
    EXPECT_EQ("hello world", ReadAll(peer, 11));

    // Far more than one read of 1,024 bytes: each OnReceive reads once, and the next one
    // comes because that read re-armed the socket.
    const std::string big = Pattern(300000);
    // The peer's Send blocks when the buffers are full, and they drain only while this thread
    // pumps. Sending 300,000 bytes from here could therefore wait for ever. At 1,024 bytes a read,
    // the transfer takes at least 293 notifications.
    std::thread writer([&] { EXPECT_TRUE(peer.Send(big.data(), big.size())); peer.Close(); });
    // EXPECT and not ASSERT: an early return would destroy a thread that was not joined, which
    // ends the process.
    EXPECT_TRUE(PumpUntil(loop, [&] { return s.Count('X') == 1; }, 10000));
    writer.join();
    EXPECT_EQ(big.size(), s.received.size());
    EXPECT_TRUE(s.received == big);
    // The close comes after every byte, exactly once, with no error.
    EXPECT_EQ('X', s.Kinds().back());
    EXPECT_EQ(0, s.notes.back().error);
    // Gives a second close notification time to show up before the count is checked.
    PumpFor(loop, 30);
    EXPECT_EQ(1, s.Count('X'));
    for (const auto& n : s.notes) EXPECT_EQ(std::this_thread::get_id(), n.thread);
}

TEST_F(AsyncSocketTest, AReaderGetsTheBytesOnTheReactorThreadAndTheCloseComesAfterThem) {
    struct Got {
        std::mutex m;
        std::string bytes;
        std::set<std::thread::id> threads;
    };
    // The reader holds its own reference, so the buffer lives as long as the callback does,
    // whatever the order in which the locals go.
    auto got = std::make_shared<Got>();
    RecSocket s;
    // Set before ConnectPair creates the socket, so no byte can arrive ahead of the reader. It
    // runs on another thread than the test, hence the mutex around everything it touches.
    s.SetReader([got](const char* b, int n) {
        std::lock_guard<std::mutex> g(got->m);
        got->bytes.append(b, static_cast<size_t>(n));
        got->threads.insert(std::this_thread::get_id());
    });
    ConnectPair(s);
    // The owner does not pump while the bytes come: they arrive all the same.
    const std::string first = Pattern(200000, 3);
    ASSERT_TRUE(peer.Send(first.data(), first.size()));
    // Sleeps and does not pump, so nothing here depends on the owner's loop. After ten seconds the
    // loop gives up, and the comparison with first + last below tells whether bytes are missing.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        {
            std::lock_guard<std::mutex> g(got->m);
            if (got->bytes.size() >= first.size() || std::chrono::steady_clock::now() > deadline) break;
        }
        // Outside the lock's scope, so that the reader can take the mutex between two looks.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Sends still work, and the close reaches the owner after the last byte reached the reader.
    ASSERT_EQ(2, s.Send("ok", 2));
    EXPECT_EQ("ok", ReadAll(peer, 2));
    const std::string last = Pattern(70000, 9);
    std::thread writer([&] { EXPECT_TRUE(peer.Send(last.data(), last.size())); peer.Close(); });
    EXPECT_TRUE(PumpUntil(loop, [&] { return s.Count('X') == 1; }, 10000));
    writer.join();
    std::lock_guard<std::mutex> g(got->m);
    // Checks order as well as content: the two parts have different seeds and must follow each
    // other without a gap.
    EXPECT_TRUE(got->bytes == first + last);
    EXPECT_EQ(0, s.Count('R'));
    // All kinds are "CSX"; without the leading 'C' that leaves "SX". With a reader set, the owner
    // gets no 'R' at all.
    EXPECT_EQ("SX", s.Kinds().substr(1));
    ASSERT_EQ(1u, got->threads.size());
    EXPECT_NE(std::this_thread::get_id(), *got->threads.begin());
}

TEST_F(AsyncSocketTest, ConnectOutcomes) {
    struct Case {
        const char* name;
        std::string host;
        uint16_t port;
        int error;
    };
    // A port that was free a moment ago has no listener, so connecting to it is refused.
    const uint16_t closedPort = pf::FindFreeLoopbackPort();
    ASSERT_NE(0, closedPort);
    const Case cases[] = {
        {"refused", "127.0.0.1", closedPort, pf::WSAECONNREFUSED},
        {"name resolved off the owner thread", "localhost", listener.LocalPort(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecSocket s;
        ASSERT_TRUE(s.Create());
        // Even the refused case starts with would-block; a refusal is reported through OnConnect,
        // not by the return value.
        EXPECT_FALSE(s.Connect(c.host, c.port));
        EXPECT_EQ(pf::WSAEWOULDBLOCK, pf::AsyncSocket::GetLastError());
        ASSERT_TRUE(PumpUntil(loop, [&] { return s.Count('C') == 1; }));
        // Leaves time for the 'S' that follows a success, and for a wrong one after a refusal.
        PumpFor(loop, 20);
        EXPECT_EQ(c.error, s.notes[0].error);
        EXPECT_EQ(c.error == 0 ? "CS" : "C", s.Kinds());
    }
}

TEST_F(AsyncSocketTest, MisuseFailsAtOnceWithoutNotifications) {
    RecSocket s;
    char b[4];
    // The error depends on the state: before Create there is no socket (WSAENOTSOCK), after it
    // there is one without a connection (WSAENOTCONN).
    EXPECT_EQ(pf::SOCKET_ERROR, s.Send("x", 1));
    EXPECT_EQ(pf::WSAENOTSOCK, pf::AsyncSocket::GetLastError());
    EXPECT_FALSE(s.Connect("127.0.0.1", listener.LocalPort()));
    EXPECT_EQ(pf::WSAENOTSOCK, pf::AsyncSocket::GetLastError());

    ASSERT_TRUE(s.Create());
    EXPECT_EQ(pf::SOCKET_ERROR, s.Send("x", 1));
    EXPECT_EQ(pf::WSAENOTCONN, pf::AsyncSocket::GetLastError());
    EXPECT_EQ(pf::SOCKET_ERROR, s.Receive(b, 4));
    EXPECT_EQ(pf::WSAENOTCONN, pf::AsyncSocket::GetLastError());
    // An empty host is rejected at once and leaves the socket usable, as the next Connect on it
    // goes through.
    EXPECT_FALSE(s.Connect("", listener.LocalPort()));
    EXPECT_EQ(pf::WSAEINVAL, pf::AsyncSocket::GetLastError());
    // The first of these two calls starts the connection and returns false for would-block; the
    // second is the misuse.
    EXPECT_FALSE(s.Connect("127.0.0.1", listener.LocalPort()));
    EXPECT_FALSE(s.Connect("127.0.0.1", listener.LocalPort()));
    // Still connecting, or already connected when the reactor was quick.
    const int again = pf::AsyncSocket::GetLastError();
    EXPECT_TRUE(again == pf::WSAEALREADY || again == pf::WSAEISCONN) << again;
    EXPECT_FALSE(s.Create());  // still open
    ASSERT_TRUE(PumpUntil(loop, [&] { return s.Count('S') == 1; }));
    // None of the rejected calls above left a notification behind.
    EXPECT_EQ("CS", s.Kinds());

    s.Close();
    // Closing twice must do no harm.
    s.Close();
    EXPECT_EQ(pf::SOCKET_ERROR, s.Send("x", 1));
    EXPECT_EQ(pf::WSAENOTSOCK, pf::AsyncSocket::GetLastError());
}

TEST_F(AsyncSocketTest, CreateNeedsAMessageLoopOnTheCallingThread) {
    // The fixture's loop belongs to the test's thread. This one has none, so there is nowhere to
    // deliver notifications and Create must refuse.
    std::thread t([] {
        RecSocket s;
        EXPECT_FALSE(s.Create());
        EXPECT_EQ(pf::WSANOTINITIALISED, pf::AsyncSocket::GetLastError());
    });
    t.join();
}

TEST_F(AsyncSocketTest, FullBufferWouldBlockThenOnSendWhenThePeerDrains) {
    RecSocket s;
    ConnectPair(s);
    const std::string chunk = Pattern(65536);
    std::string sent;
    // The peer reads nothing, so the buffers fill and Send reports would-block. The bound, about
    // 655 million bytes, only keeps the loop finite should that never happen.
    for (int i = 0; i < 10000; ++i) {
        int n = s.Send(chunk.data(), static_cast<int>(chunk.size()));
        if (n == pf::SOCKET_ERROR) break;
        sent.append(chunk.data(), static_cast<size_t>(n));  // partial sends count what went
    }
    ASSERT_EQ(pf::WSAEWOULDBLOCK, pf::AsyncSocket::GetLastError());
    ASSERT_GT(sent.size(), 0u);

    // Nothing drains, so nothing is ready to send.
    PumpFor(loop, 50);
    // Still the single 'S' from connecting.
    EXPECT_EQ(1, s.Count('S'));

    std::string got;
    // Drains on its own thread because this one has to pump to get the second 'S'. `sent` does not
    // change while the reader runs, so it needs no lock.
    std::thread reader([&] { got = ReadAll(peer, sent.size()); });
    EXPECT_TRUE(PumpUntil(loop, [&] { return s.Count('S') == 2; }));
    reader.join();
    EXPECT_TRUE(got == sent);
    EXPECT_EQ(0, s.notes.back().error);
    EXPECT_EQ(5, s.Send("again", 5));
    // One would-block, one notification.
    PumpFor(loop, 30);
    EXPECT_EQ(2, s.Count('S'));
}

TEST_F(AsyncSocketTest, HandlerThatDoesNotReadGetsOneNotificationUntilItReads) {
    RecSocket s;
    ConnectPair(s);
    // OnReceive now records the notification but leaves the six bytes in the socket.
    s.readSize = 0;
    ASSERT_TRUE(peer.Send("abcdef", 6));
    ASSERT_TRUE(PumpUntil(loop, [&] { return s.Count('R') == 1; }));
    PumpFor(loop, 50);
    EXPECT_EQ(1, s.Count('R'));

    // A read of part of the data lets the next notification come.
    char b[2];
    // Takes two of the six bytes; the four left over are what the second notification is about.
    ASSERT_EQ(2, s.Receive(b, 2));
    EXPECT_TRUE(PumpUntil(loop, [&] { return s.Count('R') == 2; }));
    PumpFor(loop, 30);
    EXPECT_EQ(2, s.Count('R'));

    // Read out, then nothing until more comes.
    s.readSize = 1024;
    char rest[16];
    ASSERT_EQ(4, s.Receive(rest, sizeof rest));
    PumpFor(loop, 30);
    EXPECT_EQ(2, s.Count('R'));
    // An open connection without data gives an error with would-block; 0 is kept for the peer's
    // close.
    EXPECT_EQ(pf::SOCKET_ERROR, s.Receive(rest, sizeof rest));
    EXPECT_EQ(pf::WSAEWOULDBLOCK, pf::AsyncSocket::GetLastError());
}

TEST_F(AsyncSocketTest, PeerResetIsReportedAsCloseWithTheError) {
    RecSocket s;
    ConnectPair(s);
    linger l{1, 0};  // close with a reset
    ASSERT_EQ(0, ::setsockopt(peer.Handle(), SOL_SOCKET, SO_LINGER, &l, sizeof l));
    peer.Close();
    ASSERT_TRUE(PumpUntil(loop, [&] { return s.Count('X') == 1; }));
    EXPECT_EQ(pf::WSAECONNRESET, s.notes.back().error);
    // After the reset the connection is gone for sending too.
    EXPECT_EQ(pf::SOCKET_ERROR, s.Send("x", 1));
}

// The system's sender thread sends on the socket whose notifications the user-interface
// thread handles.
TEST_F(AsyncSocketTest, SendFromAnotherThreadWhileTheOwnerReceives) {
    RecSocket s;
    ConnectPair(s);
    // One MiB each way, with different seeds so that the directions cannot be mistaken for each
    // other.
    const std::string out = Pattern(1 << 20, 3);
    const std::string in = Pattern(1 << 20, 9);

    std::thread echo([&] {
        std::string got = ReadAll(peer, out.size());
        EXPECT_TRUE(got == out);
    });
    std::thread peerWriter;
    std::atomic<bool> sendDone{false};
    std::thread sender([&] {
        size_t off = 0;
        while (off < out.size()) {
            // Pieces of at most 4,000 bytes make 263 calls or more, which gives sending and
            // receiving many chances to overlap.
            int n = s.Send(out.data() + off, static_cast<int>(std::min<size_t>(4000, out.size() - off)));
            if (n > 0) {
                off += static_cast<size_t>(n);
            } else if (pf::AsyncSocket::GetLastError() == pf::WSAEWOULDBLOCK) {
                // The sender does not see OnSend, which goes to the owner, so it waits a little
                // and tries again from the same offset.
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            } else {
                ADD_FAILURE() << "send error " << pf::AsyncSocket::GetLastError();
                break;
            }
        }
        // Set after a failure as well, so the pump does not wait out its time for a sender that
        // gave up.
        sendDone = true;
    });
    // The peer writes while it reads.
    peerWriter = std::thread([&] { EXPECT_TRUE(peer.Send(in.data(), in.size())); });
    // `received` is filled by OnReceive on this very thread, so it is read without a lock;
    // `sendDone` comes from the sender and is atomic.
    EXPECT_TRUE(PumpUntil(loop, [&] { return s.received.size() >= in.size() && sendDone; }, 20000));
    sender.join();
    peerWriter.join();
    echo.join();
    EXPECT_TRUE(s.received == in);
}

TEST_F(AsyncSocketTest, CloseRacingSendsFromAnotherThreadIsSafe) {
    RecSocket s;
    ConnectPair(s);
    std::atomic<bool> sawClosed{false};
    std::atomic<bool> stop{false};
    std::thread sender([&] {
        char b[512] = {};
        while (!stop) {
            // Would-block and partial sends are ignored here. Only WSAENOTSOCK, the sign that the
            // owner closed the object, ends the loop.
            if (s.Send(b, sizeof b) == pf::SOCKET_ERROR && pf::AsyncSocket::GetLastError() == pf::WSAENOTSOCK) {
                sawClosed = true;
                break;
            }
        }
    });
    // Can never collect that many bytes, so it reads until the connection ends and keeps the
    // sender from standing still on a full buffer.
    std::thread drain([&] { ReadAll(peer, size_t(-1)); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    s.Close();
    // A new socket may well get the old descriptor number; the old object's sends never
    // reach it, because they fail on the closed object under its lock.
    pf::BlockingSocket other;
    ASSERT_TRUE(other.Listen(0));
    EXPECT_TRUE(PumpUntil(loop, [&] { return sawClosed.load(); }));
    // Ends the sender also when the wait above ran out, so that join returns.
    stop = true;
    sender.join();
    drain.join();
}

// A notification already taken from the queue is dispatched after its socket closed, was
// re-created, or was destroyed: it must reach nobody.
TEST_F(AsyncSocketTest, NotificationsQueuedBeforeCloseOrDestructionAreDropped) {
    // Pumps by hand until a message for `target` turns up and hands it over undispatched; messages
    // for others are dispatched as usual. Gives up after five seconds.
    auto takeQueued = [&](pf::HWND target, pf::MSG& msg) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < end) {
            if (loop.PeekMessage(msg)) {
                if (msg.hwnd == target) return true;
                loop.DispatchMessage(msg);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    };

    {
        SCOPED_TRACE("closed, then connected again");
        RecSocket s;
        ConnectPair(s);
        ASSERT_TRUE(peer.Send("data", 4));
        pf::MSG msg;
        ASSERT_TRUE(takeQueued(s.GetNotifyTarget(), msg));
        // The same object is closed and opened again while `msg` still stands for its first
        // connection.
        s.Close();
        ASSERT_TRUE(s.Create());
        EXPECT_FALSE(s.Connect("127.0.0.1", listener.LocalPort()));
        loop.DispatchMessage(msg);  // the old connection's receive
        EXPECT_EQ(0, s.Count('R'));
        ASSERT_TRUE(PumpUntil(loop, [&] { return s.Count('S') == 2; }));
        // The recorder keeps its notes across Close and Create, so both connections show, with no
        // 'R' between them.
        EXPECT_EQ("CSCS", s.Kinds());
        pf::BlockingSocket peer2;
        // Takes the second connection off the listener's queue; otherwise ConnectPair in the next
        // block would accept this one in place of its own.
        ASSERT_EQ(pf::WaitStatus::Ready, listener.Accept(peer2, 5000));
    }
    {
        SCOPED_TRACE("destroyed");
        auto s = std::make_unique<RecSocket>();
        ConnectPair(*s);
        ASSERT_TRUE(peer.Send("data", 4));
        peer.Close();
        pf::MSG msg;
        ASSERT_TRUE(takeQueued(s->GetNotifyTarget(), msg));
        // Gives the peer's close time to arrive too, so that more than the held message may be
        // pending when the socket goes.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        s.reset();
        loop.DispatchMessage(msg);  // would reach freed memory if delivered
        PumpFor(loop, 30);
    }
}

TEST_F(AsyncSocketTest, ReactorRestartsAfterAnExplicitShutdown) {
    RecSocket s;
    ASSERT_TRUE(s.Create());
    pf::ShutdownSockets();
    // A second shutdown in a row must be harmless.
    pf::ShutdownSockets();
    // Connect works without a call to InitSockets: the socket made before the shutdown brings the
    // reactor back by itself.
    EXPECT_FALSE(s.Connect("127.0.0.1", listener.LocalPort()));
    EXPECT_EQ(pf::WSAEWOULDBLOCK, pf::AsyncSocket::GetLastError());
    ASSERT_TRUE(PumpUntil(loop, [&] { return s.Count('S') == 1; }));
    ASSERT_EQ(pf::WaitStatus::Ready, listener.Accept(peer, 5000));
    // This time the shutdown hits an open connection, which must still deliver data after
    // InitSockets.
    pf::ShutdownSockets();
    ASSERT_TRUE(pf::InitSockets());
    ASSERT_TRUE(peer.Send("z", 1));
    EXPECT_TRUE(PumpUntil(loop, [&] { return s.received == "z"; }));
}

TEST_F(AsyncSocketTest, ReceiveBufferAndNoDelayOptions) {
    for (int size : {65536, 131072}) {
        RecSocket s;
        ASSERT_TRUE(s.Create());
        int v = 0;
        // `len` goes in as the buffer's size and may be changed by the call, so it is set again
        // before the next one.
        int len = sizeof v;
        ASSERT_TRUE(s.GetSockOpt(SO_RCVBUF, &v, &len));
        ASSERT_TRUE(s.SetSockOpt(SO_RCVBUF, &size, sizeof size));
        len = sizeof v;
        ASSERT_TRUE(s.GetSockOpt(SO_RCVBUF, &v, &len));
        EXPECT_GE(v, size);  // Linux reports twice what was asked, for its bookkeeping
    }
    RecSocket s;
    ASSERT_TRUE(s.Create());
    int one = 1;
    // TCP_NODELAY belongs to the TCP level, so the level is passed; the SO_RCVBUF calls above use
    // the default.
    ASSERT_TRUE(s.SetSockOpt(TCP_NODELAY, &one, sizeof one, IPPROTO_TCP));
    int v = 0;
    int len = sizeof v;
    ASSERT_TRUE(s.GetSockOpt(TCP_NODELAY, &v, &len, IPPROTO_TCP));
    EXPECT_NE(0, v);
}

TEST_F(AsyncSocketTest, ListenAndAcceptOnTheOwnerThread) {
    RecSocket server;
    ASSERT_TRUE(server.Create(0, "127.0.0.1"));
    ASSERT_TRUE(server.Listen());
    std::string addr;
    unsigned port = 0;
    ASSERT_TRUE(server.GetSockName(addr, port));
    EXPECT_EQ("127.0.0.1", addr);

    pf::BlockingSocket client;
    // The kernel completes this connection before the server accepts it, so one thread can play
    // both sides.
    ASSERT_TRUE(client.Connect("127.0.0.1", static_cast<uint16_t>(port)));
    ASSERT_TRUE(PumpUntil(loop, [&] { return server.Count('A') == 1; }));

    RecSocket conn;
    std::string peerAddr;
    ASSERT_TRUE(server.Accept(conn, &peerAddr));
    EXPECT_EQ("127.0.0.1", peerAddr);
    EXPECT_FALSE(server.Accept(conn));  // already open
    ASSERT_TRUE(client.Send("ping", 4));
    ASSERT_TRUE(PumpUntil(loop, [&] { return conn.received == "ping"; }));
    // An accepted socket is connected from the start: its first notification is 'S', and no 'C'
    // comes.
    EXPECT_EQ('S', conn.Kinds().front());
    ASSERT_EQ(4, conn.Send("pong", 4));
    EXPECT_EQ("pong", ReadAll(client, 4));

    // A second client is announced once Accept was called again.
    pf::BlockingSocket client2;
    ASSERT_TRUE(client2.Connect("127.0.0.1", static_cast<uint16_t>(port)));
    ASSERT_TRUE(PumpUntil(loop, [&] { return server.Count('A') == 2; }));
}

}  // namespace
