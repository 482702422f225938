/*
 * Checks the blocking socket and the error numbers it reports, over real loopback connections.
 * Most tests open a listener, connect a client and accept the server end, all on one thread, and
 * then provoke one condition: a timeout, a reset, a full buffer or a signal. Failed calls are
 * judged by their result together with the error number read right after them. The last tests look
 * at the errno mapping and at the last error being kept per thread.
 */
#include "platform/net/BlockingSocket.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <pthread.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using pf::BlockingSocket;
using pf::WaitStatus;

long ElapsedMs(Clock::time_point since) {
    // Rounds down to whole milliseconds, so 59.9 counts as 59; the tests compare with a little
    // less than the time they asked for.
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

// Asks the kernel and not the class, so the check is independent of what the socket believes.
// Empty on failure.
std::string BoundAddress(const BlockingSocket& s) {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    if (::getsockname(s.Handle(), reinterpret_cast<sockaddr*>(&a), &len) != 0) return "";
    char text[INET_ADDRSTRLEN] = {};
    return ::inet_ntop(AF_INET, &a.sin_addr, text, sizeof text) ? text : "";
}

struct Pair {
    BlockingSocket listener, client, server;
    void Open() {
        // The listen queue completes the connection before Accept runs, so no second thread is
        // needed.
        ASSERT_TRUE(listener.Listen(0));
        ASSERT_TRUE(client.Connect("127.0.0.1", listener.LocalPort()));
        ASSERT_EQ(WaitStatus::Ready, listener.Accept(server, 5000));
    }
};

TEST(BlockingSocket, ListensOnLoopbackByDefaultAndFreePortsAreUsable) {
    uint16_t port = pf::FindFreeLoopbackPort();
    ASSERT_NE(0, port);
    BlockingSocket l;
    ASSERT_TRUE(l.Listen(port));
    EXPECT_EQ(port, l.LocalPort());
    EXPECT_EQ("127.0.0.1", BoundAddress(l));

    // The port is taken now: a second listener is refused with the platform's number.
    BlockingSocket again;
    EXPECT_FALSE(again.Listen(port));
    EXPECT_EQ(pf::WSAEADDRINUSE, pf::WSAGetLastError());
    // A failed Listen must not leave a half-open socket behind.
    EXPECT_FALSE(again.IsOpen());
}

TEST(BlockingSocket, AcceptTimesOutThenTakesAClient) {
    BlockingSocket l;
    ASSERT_TRUE(l.Listen(0));
    BlockingSocket c;
    auto t0 = Clock::now();
    EXPECT_EQ(WaitStatus::TimedOut, l.Accept(c, 60));
    EXPECT_GE(ElapsedMs(t0), 55);
    EXPECT_FALSE(c.IsOpen());

    BlockingSocket client;
    ASSERT_TRUE(client.Connect("localhost", l.LocalPort()));
    std::string peer;
    ASSERT_EQ(WaitStatus::Ready, l.Accept(c, 1000, &peer));
    EXPECT_EQ("127.0.0.1", peer);
    EXPECT_TRUE(c.IsOpen());

    BlockingSocket closed;
    EXPECT_EQ(WaitStatus::Error, closed.Accept(c, 10));
    EXPECT_EQ(pf::WSAENOTSOCK, pf::WSAGetLastError());
}

TEST(BlockingSocket, WaitReadableTimesOutThenSeesDataThenTheClose) {
    Pair p;
    p.Open();
    auto t0 = Clock::now();
    EXPECT_EQ(WaitStatus::TimedOut, p.server.WaitReadable(50));
    EXPECT_GE(ElapsedMs(t0), 45);

    // The literal is split because a hex escape takes every hex digit that follows: "\x01C" would
    // be read as one character. The message is 1 + 7 + 1 = 9 bytes.
    ASSERT_TRUE(p.client.Send(std::string("\x01" "C,S,ABC\x03")));
    ASSERT_EQ(WaitStatus::Ready, p.server.WaitReadable(1000));
    char buf[1024];
    ASSERT_EQ(9, p.server.Receive(buf, 1023));
    EXPECT_EQ("\x01" "C,S,ABC\x03", std::string(buf, 9));

    p.client.Close();
    // A close makes the socket readable as well; only the 0 from Receive tells it from data.
    ASSERT_EQ(WaitStatus::Ready, p.server.WaitReadable(1000));
    EXPECT_EQ(0, p.server.Receive(buf, 1023));
}

// SIGUSR1 needs a real handler: by default it ends the process, and an ignored signal would not
// interrupt send().
void NoOp(int) {}

TEST(BlockingSocket, SendDeliversEverythingAcrossPartialWritesAndInterruptions) {
    Pair p;
    p.Open();
    ASSERT_TRUE(p.client.SetReceiveBuffer(64 * 1024));
    // A signal that lands while send() waits for room ends the call early: with a partial
    // count when some bytes went, with EINTR when none did. Send must carry on after both.
    struct sigaction sa{};
    struct sigaction old{};
    sa.sa_handler = NoOp;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no SA_RESTART
    ASSERT_EQ(0, ::sigaction(SIGUSR1, &sa, &old));

    std::string data(8 << 20, '\0');
    // i * 7 alone repeats every 256 bytes. Adding the block number makes neighbouring 4,096-byte
    // blocks differ (byte 0 is 0, byte 4096 is 1), so a block lost or sent twice shows.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 + i / 4096);
    std::atomic<bool> done{false};
    const pthread_t sender = ::pthread_self();
    std::thread interrupter([&] {
        while (!done) {
            ::pthread_kill(sender, SIGUSR1);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    });
    std::string got;
    std::thread reader([&] {
        char buf[16384];
        while (got.size() < data.size()) {
            if (p.client.WaitReadable(5000) != WaitStatus::Ready) break;
            int n = p.client.Receive(buf, sizeof buf);
            if (n <= 0) break;
            got.append(buf, static_cast<size_t>(n));
            // Pauses whenever the total has just passed a multiple of 256 KiB, so the buffers fill
            // and the sender really has to wait.
            if (got.size() % (256 * 1024) < sizeof buf) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    size_t sent = 0;
    EXPECT_TRUE(p.server.Send(data.data(), data.size(), &sent)) << pf::WSAGetLastError();
    // The interrupter must be joined before the old action comes back; a late SIGUSR1 would then
    // meet the default action and end the process.
    done = true;
    interrupter.join();
    reader.join();
    ::sigaction(SIGUSR1, &old, nullptr);
    EXPECT_EQ(data.size(), sent);
    EXPECT_TRUE(got == data);
}

TEST(BlockingSocket, SendFailsWhenTheSendTimeOutPassesWithoutProgress) {
    Pair p;
    p.Open();
    ASSERT_TRUE(p.server.SetSendTimeout(30));
    // 64 MiB: some of it fits into the buffers, then progress stops, so `sent` ends between 0 and
    // the full size.
    std::string data(64 << 20, 'x');  // more than any socket buffer; nobody reads
    size_t sent = 0;
    EXPECT_FALSE(p.server.Send(data.data(), data.size(), &sent));
    EXPECT_EQ(pf::WSAETIMEDOUT, pf::WSAGetLastError());
    EXPECT_GT(sent, 0u);
    EXPECT_LT(sent, data.size());
}

TEST(BlockingSocket, SendToAClosedPeerFailsWithoutASignal) {
    Pair p;
    p.Open();
    linger l{1, 0};
    ASSERT_EQ(0, ::setsockopt(p.client.Handle(), SOL_SOCKET, SO_LINGER, &l, sizeof l));
    p.client.Close();
    // Lets the reset arrive before the send starts.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::string data(1 << 20, 'y');
    EXPECT_FALSE(p.server.Send(data.data(), data.size()));
    // The system may report ECONNRESET or EPIPE here; both map to this number. A SIGPIPE with its
    // default action would end the test process.
    EXPECT_EQ(pf::WSAECONNRESET, pf::WSAGetLastError());
}

TEST(BlockingSocket, ConnectFailures) {
    BlockingSocket c;
    uint16_t port = pf::FindFreeLoopbackPort();
    EXPECT_FALSE(c.Connect("127.0.0.1", port, 1000));
    EXPECT_EQ(pf::WSAECONNREFUSED, pf::WSAGetLastError());
    EXPECT_FALSE(c.IsOpen());
    EXPECT_FALSE(c.Connect("", port, 1000));
    EXPECT_EQ(pf::WSAEINVAL, pf::WSAGetLastError());
}

// The link server closes its listener while it serves a client and listens again when the
// client has gone; the port must be free again at once.
TEST(BlockingSocket, ListensAgainOnTheSamePortRightAfterAConnectionClosed) {
    BlockingSocket l;
    ASSERT_TRUE(l.Listen(0));
    const uint16_t port = l.LocalPort();
    BlockingSocket client, server;
    ASSERT_TRUE(client.Connect("127.0.0.1", port));
    ASSERT_EQ(WaitStatus::Ready, l.Accept(server, 1000));
    l.Close();
    server.Close();  // the server side closes first and keeps the port in TIME_WAIT
    client.Close();
    // Binding to a port with a connection in TIME_WAIT is refused unless address reuse is set, so
    // this Listen depends on it.
    ASSERT_TRUE(l.Listen(port));
    ASSERT_TRUE(client.Connect("127.0.0.1", port));
    EXPECT_EQ(WaitStatus::Ready, l.Accept(server, 1000));
}

TEST(SocketErrors, ErrnoMapsToThePlatformNumbers) {
    struct Case {
        int err;
        int wsa;
    } const cases[] = {
        {0, 0},
        {EAGAIN, pf::WSAEWOULDBLOCK},
        {ECONNREFUSED, pf::WSAECONNREFUSED},
        {ECONNRESET, pf::WSAECONNRESET},
        {EPIPE, pf::WSAECONNRESET},
        {ENOTCONN, pf::WSAENOTCONN},
        {ETIMEDOUT, pf::WSAETIMEDOUT},
        {EBADF, pf::WSAENOTSOCK},
    };
    for (const auto& c : cases) EXPECT_EQ(c.wsa, pf::SocketErrorFromErrno(c.err)) << c.err;
    EXPECT_EQ(10035, pf::WSAEWOULDBLOCK);
    EXPECT_EQ("WSAECONNREFUSED", pf::SocketErrorName(pf::WSAECONNREFUSED));
    // A number without a name still gives readable text.
    EXPECT_EQ("socket error 1", pf::SocketErrorName(1));
}

TEST(SocketErrors, LastErrorIsPerThread) {
    pf::WSASetLastError(pf::WSAECONNRESET);
    std::thread t([] {
        // A new thread starts at 0, whatever the thread that started it has set.
        EXPECT_EQ(0, pf::WSAGetLastError());
        pf::WSASetLastError(pf::WSAEWOULDBLOCK);
    });
    t.join();
    EXPECT_EQ(pf::WSAECONNRESET, pf::WSAGetLastError());
}

}  // namespace
