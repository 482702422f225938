/*
 * Checks the rules the waiting primitives keep: which wait takes a signal, who may release, and
 * what a refused or timed-out call leaves behind. Short sleeps and events line the threads up,
 * while the 5000 ms limits only stop a broken wake-up from hanging a test. Mutex and critical
 * section let their holder in again, so it takes a second thread to see them as held.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/threads/CriticalSection.h"
#include "platform/threads/Event.h"
#include "platform/threads/Mutex.h"
#include "platform/threads/Semaphore.h"

namespace {

using namespace std::chrono_literals;
using pf::Event;
using pf::WaitResult;

struct ResetCase {
    Event::ResetMode mode;
    // Whether the signal is still there once one wait has succeeded.
    bool signalledAfterWait;
};

// CTest names each case by what this prints, not by the case's raw bytes.
void PrintTo(const ResetCase& c, std::ostream* os) { *os << (c.mode == Event::ResetMode::Auto ? "Auto" : "Manual"); }

class EventResetTest : public ::testing::TestWithParam<ResetCase> {};

TEST_P(EventResetTest, WaitConsumesOnlyAnAutoResetSignal) {
    Event ev(GetParam().mode);
    EXPECT_EQ(ev.Wait(0), WaitResult::TimedOut);
    ev.Set();
    EXPECT_EQ(ev.Wait(0), WaitResult::Signalled);
    // Auto: the first wait used the signal up, so IsSet() is false and the next wait times out.
    // Manual: both still see it, until Reset().
    EXPECT_EQ(ev.IsSet(), GetParam().signalledAfterWait);
    EXPECT_EQ(ev.Wait(0) == WaitResult::Signalled, GetParam().signalledAfterWait);
    ev.Reset();
    EXPECT_EQ(ev.Wait(0), WaitResult::TimedOut);
}

INSTANTIATE_TEST_SUITE_P(Modes, EventResetTest,
                         ::testing::Values(ResetCase{Event::ResetMode::Auto, false},
                                           ResetCase{Event::ResetMode::Manual, true}));

TEST(EventTest, AutoResetReleasesOneWaiterPerSetManualReleasesAll) {
    for (auto mode : {Event::ResetMode::Auto, Event::ResetMode::Manual}) {
        Event ev(mode);
        std::atomic<int> woken{0};
        std::vector<std::thread> waiters;
        for (int i = 0; i < 3; ++i)
            waiters.emplace_back([&] {
                // The 300 ms limit ends the waiters that get nothing: in auto mode one Set()
                // releases one of the three and two time out, in manual mode all three are
                // released.
                if (ev.Wait(300) == WaitResult::Signalled) ++woken;
            });
        std::this_thread::sleep_for(30ms);
        ev.Set();
        for (auto& w : waiters) w.join();
        EXPECT_EQ(woken.load(), mode == Event::ResetMode::Auto ? 1 : 3);
    }
}

TEST(EventTest, WaitTimesOutAfterItsTimeout) {
    Event ev;
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(ev.Wait(40), WaitResult::TimedOut);
    // Allows 2 ms of slack below the 40 asked for.
    EXPECT_GE(std::chrono::steady_clock::now() - t0, 38ms);
}

TEST(EventTest, CopiesShareOneEvent) {
    Event a(Event::ResetMode::Manual);
    Event b = a;
    b.Set();
    EXPECT_TRUE(a.IsSet());
    EXPECT_TRUE(a.SameAs(b));
}

TEST(EventTest, WaitAnyReturnsTheSignalledIndexAndConsumesOnlyIt) {
    Event a, b, c(Event::ResetMode::Manual);
    EXPECT_EQ(Event::WaitAny({&a, &b, &c}, 10), -1);
    b.Set();
    c.Set();
    // b and c are both set; the lower index, 1, is returned and c keeps its signal for the next
    // call.
    EXPECT_EQ(Event::WaitAny({&a, &b, &c}, 0), 1);
    EXPECT_FALSE(b.IsSet());  // auto reset, consumed
    EXPECT_EQ(Event::WaitAny({&a, &b, &c}, 0), 2);
    EXPECT_TRUE(c.IsSet());   // manual reset, kept
    EXPECT_EQ(Event::WaitAny({}, 0), -1);
}

TEST(EventTest, WaitAnyWakesWhenAnotherThreadSets) {
    Event a, b;
    std::thread setter([&] {
        std::this_thread::sleep_for(20ms);
        b.Set();
    });
    EXPECT_EQ(Event::WaitAny({&a, &b}, 5000), 1);
    setter.join();
    EXPECT_FALSE(b.IsSet());
}

TEST(MutexTest, OwnedReentrantlyAndReleasedOnlyByItsOwner) {
    pf::Mutex m;
    ASSERT_EQ(m.Wait(), WaitResult::Signalled);
    ASSERT_EQ(m.Wait(0), WaitResult::Signalled);  // owner again: count 2
    EXPECT_TRUE(m.IsOwnedByCurrentThread());

    std::atomic<bool> acquired{false};
    // Starts as true, so the false checked below can only come from Release() on a thread that
    // does not own the mutex.
    std::atomic<bool> foreignRelease{true};
    std::thread other([&] {
        foreignRelease = m.Release();
        // Runs while the main thread sleeps 60 ms holding count 2, so the 20 ms wait must fail;
        // the 5000 ms wait then succeeds only after both releases.
        EXPECT_EQ(m.Wait(20), WaitResult::TimedOut);
        acquired = m.Wait(5000) == WaitResult::Signalled;
        EXPECT_TRUE(m.Release());
    });
    std::this_thread::sleep_for(60ms);
    EXPECT_FALSE(foreignRelease.load());
    EXPECT_TRUE(m.Release());  // count 1: still held
    std::this_thread::sleep_for(30ms);
    EXPECT_FALSE(acquired.load());
    EXPECT_TRUE(m.Release());  // free now
    other.join();
    EXPECT_TRUE(acquired.load());
    EXPECT_FALSE(m.Release());  // not owned any more
}

TEST(MutexTest, InitiallyOwnedByItsCreator) {
    pf::Mutex m(true);
    std::thread other([&] { EXPECT_EQ(m.Wait(10), WaitResult::TimedOut); });
    other.join();
    EXPECT_TRUE(m.Release());
}

TEST(MutexTest, WaitUnlessTakesItWhenFreedAndGivesUpOnAStop) {
    pf::Mutex m(true);  // held by this thread, as the log-in holds the send lock
    pf::Event stop(pf::Event::ResetMode::Manual);
    pf::Event other(pf::Event::ResetMode::Auto);

    // Freed by its owner: the waiter owns it, and the waiter's release frees it again.
    pf::Event waiting(pf::Event::ResetMode::Manual);
    std::atomic<int> got{-1};
    std::thread taker([&] {
        waiting.Set();
        // WaitUnless() ends in one of two ways here: Signalled with the mutex owned, or TimedOut
        // without it, whether a stop or the time limit ended the wait.
        got = m.WaitUnless({&stop, &other}) == WaitResult::Signalled ? 1 : 0;
        EXPECT_TRUE(m.IsOwnedByCurrentThread());
        EXPECT_TRUE(m.Release());
    });
    ASSERT_EQ(waiting.Wait(5000), WaitResult::Signalled);
    EXPECT_TRUE(m.Release());
    taker.join();
    EXPECT_EQ(got.load(), 1);

    // Held elsewhere: a stop set while it waits, or before, ends the wait without the lock.
    ASSERT_EQ(m.Wait(), WaitResult::Signalled);
    // The first round sets the stop after starting the thread, the second before it. The stop is
    // manual reset, so it stays set until Reset() clears it for the next wait.
    for (bool before : {false, true}) {
        if (before) stop.Set();
        std::thread stopped([&] {
            EXPECT_EQ(m.WaitUnless({&stop, &other}), WaitResult::TimedOut);
            EXPECT_FALSE(m.IsOwnedByCurrentThread());
        });
        if (!before) stop.Set();
        stopped.join();
        stop.Reset();
    }
    // An auto-reset stop is seen too; the time-out still bounds the wait.
    std::thread timed([&] { EXPECT_EQ(m.WaitUnless({&stop}, 20), WaitResult::TimedOut); });
    timed.join();
    std::thread autoStop([&] { EXPECT_EQ(m.WaitUnless({&other}), WaitResult::TimedOut); });
    // Set() may run before or after the thread begins to wait; the signal is kept until a wait
    // takes it, so both orders end the same.
    other.Set();
    autoStop.join();
    EXPECT_TRUE(m.Release());
}

TEST(SemaphoreTest, CountsDownAndRefusesReleasePastMaximum) {
    // Count 2, maximum 3: two waits bring it to 0 and the third finds nothing. Release(2) then
    // reports the 0 it found and brings the count back to 2.
    pf::Semaphore s(2, 3);
    EXPECT_EQ(s.Wait(0), WaitResult::Signalled);
    EXPECT_EQ(s.Wait(0), WaitResult::Signalled);
    EXPECT_EQ(s.Wait(10), WaitResult::TimedOut);
    int32_t prev = -1;
    EXPECT_TRUE(s.Release(2, &prev));
    EXPECT_EQ(prev, 0);
    EXPECT_FALSE(s.Release(2));  // 2 + 2 > 3: refused, unchanged
    EXPECT_EQ(s.Count(), 2);
    EXPECT_TRUE(s.Release(1));
    EXPECT_FALSE(s.Release(1));
    // 3 + 0 would still fit the maximum, so this refusal is about the zero itself.
    EXPECT_FALSE(s.Release(0));
    EXPECT_EQ(s.Count(), 3);
}

TEST(SemaphoreTest, ReleaseWakesABlockedWaiter) {
    pf::Semaphore s(0, 1);
    std::thread waiter([&] { EXPECT_EQ(s.Wait(5000), WaitResult::Signalled); });
    std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(s.Release());
    waiter.join();
    EXPECT_EQ(s.Count(), 0);
}

TEST(CriticalSectionTest, ReentrantForItsHolderExclusiveForOthers) {
    pf::CriticalSection cs;
    pf::CsGuard g1(cs);
    {
        pf::CsGuard g2(cs);
        std::thread other([&] { EXPECT_FALSE(cs.TryLock()); });
        other.join();
    }
    // g2 has given back only its own level; g1 still holds the section.
    std::thread other([&] { EXPECT_FALSE(cs.TryLock()); });
    other.join();
}

}  // namespace
