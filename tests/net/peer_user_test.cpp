// Who is at the other end of a local socket: the shared check of the local services.
#include "platform/net/PeerUser.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/net/BlockingSocket.h"
#include "tests/support/AnotherUser.h"

namespace {

// Both ends of a connection are asked, since the lookup must work for the accepting and the
// connecting side alike.
TEST(PeerUser, LoopbackTcpAndUnixPeersOfThisUser) {
    pf::BlockingSocket listener;
    // Port 0 lets the system pick a free port, which LocalPort then reports.
    ASSERT_TRUE(listener.Listen(pf::BlockingSocket::kLoopback, 0));
    pf::BlockingSocket client, served;
    ASSERT_TRUE(client.Connect("127.0.0.1", listener.LocalPort(), 2000));
    ASSERT_EQ(listener.Accept(served, 2000), pf::WaitStatus::Ready);
    EXPECT_EQ(pf::PeerUserId(served.Handle()), ::geteuid());
    EXPECT_EQ(pf::PeerUserId(client.Handle()), ::geteuid());
    EXPECT_TRUE(pf::PeerIsSameUser(served.Handle()));

    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    EXPECT_EQ(pf::PeerUserId(pair[0]), ::geteuid());
    ::close(pair[0]);
    ::close(pair[1]);

    // Nothing to ask about: unknown, and so refused.
    EXPECT_EQ(pf::PeerUserId(-1), std::nullopt);
    // A listening socket is valid but has no peer, so the user is unknown.
    EXPECT_EQ(pf::PeerUserId(listener.Handle()), std::nullopt);
    EXPECT_FALSE(pf::PeerIsSameUser(listener.Handle()));
}

TEST(PeerUser, ALoopbackPeerOfAnotherUserIsToldApart) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
    pf::BlockingSocket listener;
    ASSERT_TRUE(listener.Listen(pf::BlockingSocket::kLoopback, 0));
    const uint16_t port = listener.LocalPort();
    // The pipe keeps the child connected while the parent asks about it; a peer that had already
    // left might no longer be identifiable.
    int hold[2];
    ASSERT_EQ(::pipe(hold), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        // System calls only: the parent has threads. Stays connected until the pipe closes.
        ::close(hold[1]);
        test_support::ConnectAsAnotherUserInChild(port);
        char c;
        // Returns at end of file, once the parent closes its write end. The child closed its own
        // copy first, as otherwise this read would never end.
        [[maybe_unused]] const ssize_t n = ::read(hold[0], &c, 1);
        ::_exit(0);
    }
    ASSERT_GT(child, 0);
    ::close(hold[0]);
    pf::BlockingSocket served;
    ASSERT_EQ(listener.Accept(served, 5000), pf::WaitStatus::Ready);
    EXPECT_EQ(pf::PeerUserId(served.Handle()), test_support::kAnotherUser);
    EXPECT_FALSE(pf::PeerIsSameUser(served.Handle()));
    ::close(hold[1]);
    // Reaps the child and confirms that it ended normally with status 0.
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
