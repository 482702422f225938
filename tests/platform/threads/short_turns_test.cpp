#include "platform/threads/ShortTurns.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <thread>

namespace {

// The request is the calling thread's alone, and it keeps the thread's nice value (an
// ordinary user may raise it, never lower it back: a request that reset it would be lost).
TEST(ShortTurns, OnlyTheCallingThreadGetsThemAndItsNiceValueStays) {
    const unsigned long long mainBefore = pf::CurrentTurnNs();
    bool taken = false;
    unsigned long long turn = 0;
    int niceBefore = 0, niceAfter = 0;
    std::thread t([&] {
        const pid_t tid = ::gettid();
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(tid), 5);
        niceBefore = ::getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
        taken = pf::RequestShortTurns();
        turn = pf::CurrentTurnNs();
        niceAfter = ::getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
    });
    t.join();
    if (!taken) GTEST_SKIP() << "this system's scheduler keeps no turn asked for by an ordinary thread";
    EXPECT_EQ(turn, pf::kShortTurnNs);
    EXPECT_EQ(niceAfter, niceBefore);
    EXPECT_EQ(niceAfter, 5);
    EXPECT_EQ(pf::CurrentTurnNs(), mainBefore);
}

// A thread that asked starts others (the ring pool's grower, the socket resolver, whatever a
// window's handler starts): they keep ordinary turns and the nice value they inherit.
TEST(ShortTurns, AThreadStartedByOneThatAskedHasOrdinaryTurns) {
    const unsigned long long ordinary = pf::CurrentTurnNs();
    bool taken = false;
    unsigned long long parentTurn = 0, childTurn = 0;
    int childNice = 0;
    std::thread([&] {
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 3);
        taken = pf::RequestShortTurns();
        parentTurn = pf::CurrentTurnNs();
        std::thread([&] {
            childTurn = pf::CurrentTurnNs();
            childNice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
        }).join();
    }).join();
    if (!taken) GTEST_SKIP() << "this system's scheduler keeps no turn asked for by an ordinary thread";
    EXPECT_EQ(parentTurn, pf::kShortTurnNs);
    EXPECT_EQ(childTurn, ordinary);
    EXPECT_EQ(childNice, 3);
}

}  // namespace
