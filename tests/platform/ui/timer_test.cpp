/*
 * Drives the message loop's timers from a clock that the test moves by hand, so due times can be
 * checked to the millisecond. The fixture registers a handler that counts WM_TIMER by id, and
 * Advance moves the clock, pumps the loop and returns the counts. The last test leaves the fixture
 * aside and runs the blocking loop on the default clock.
 */
#include <gtest/gtest.h>

#include <map>

#include "platform/base/Clock.h"
#include "platform/ui/MessageLoop.h"

namespace {

using pf::HWND;
using pf::LPARAM;
using pf::LRESULT;
using pf::UINT;
using pf::WPARAM;

class TimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        pf::SetClockSource(&clock_);
        h_ = pf::RegisterTarget([this](HWND, UINT m, WPARAM wp, LPARAM) -> LRESULT {
            if (m == pf::WM_TIMER) ++fired_[wp];
            return 0;
        });
    }
    void TearDown() override {
        pf::UnregisterTarget(h_);
        // The clock source points at a member of this fixture, so it is taken back before the
        // fixture is destroyed.
        pf::SetClockSource(nullptr);
    }
    // Moves the clock, pumps, and returns the WM_TIMERs of each id since the last call.
    std::map<WPARAM, int> Advance(uint64_t ms) {
        clock_.Advance(ms);
        // Emptied just before the pump, so the result holds only the ticks this call delivered.
        fired_.clear();
        loop_.PumpPending();
        return fired_;
    }
    using Fired = std::map<WPARAM, int>;

    pf::ManualClock clock_;
    pf::MessageLoop loop_;
    HWND h_;
    Fired fired_;
};

TEST_F(TimerTest, FiresWhenDueOnceEachTimeWithoutPilingUp) {
    ASSERT_EQ(pf::SetTimer(h_, 1, 100), 1u);
    EXPECT_EQ(Advance(0), Fired{});
    EXPECT_EQ(Advance(99), Fired{});
    EXPECT_EQ(Advance(1), (Fired{{1, 1}}));
    EXPECT_EQ(Advance(0), Fired{});          // not again at the same time
    EXPECT_EQ(Advance(1000), (Fired{{1, 1}}));  // ten periods missed: still one
    EXPECT_EQ(Advance(99), Fired{});         // rescheduled from when it fired
    EXPECT_EQ(Advance(1), (Fired{{1, 1}}));
}

TEST_F(TimerTest, SettingAnIdAgainReplacesItAndKillStopsIt) {
    pf::SetTimer(h_, 1, 100);
    pf::SetTimer(h_, 2, 50);
    EXPECT_EQ(Advance(60), (Fired{{2, 1}}));
    pf::SetTimer(h_, 1, 500);  // replaces the 100 ms one, counted from now
    EXPECT_EQ(Advance(100), (Fired{{2, 1}}));
    EXPECT_TRUE(pf::KillTimer(h_, 2));
    EXPECT_FALSE(pf::KillTimer(h_, 2));
    // Timer 1 was set again at 60 ms with a period of 500, so it is due at 560. The clock stands
    // at 160: 399 more gives 559, and the next millisecond fires it.
    EXPECT_EQ(Advance(399), Fired{});
    EXPECT_EQ(Advance(1), (Fired{{1, 1}}));
    EXPECT_TRUE(pf::KillTimer(h_, 1));
    EXPECT_EQ(Advance(10000), Fired{});
}

TEST_F(TimerTest, ShortPeriodsAreRaisedToTheMinimum) {
    pf::SetTimer(h_, 3, 1);
    // The period of 1 ms acts as 10: nothing at 5 ms, one tick at 10 ms.
    EXPECT_EQ(Advance(5), Fired{});
    EXPECT_EQ(Advance(5), (Fired{{3, 1}}));
}

TEST_F(TimerTest, TimersOfADestroyedWindowDieWithIt) {
    int otherFired = 0;
    HWND other = pf::RegisterTarget([&](HWND, UINT m, WPARAM, LPARAM) -> LRESULT {
        if (m == pf::WM_TIMER) ++otherFired;
        return 0;
    });
    pf::SetTimer(other, 1, 100);
    pf::SetTimer(h_, 1, 100);
    pf::UnregisterTarget(other);
    EXPECT_EQ(Advance(100), (Fired{{1, 1}}));
    EXPECT_EQ(otherFired, 0);
    EXPECT_FALSE(pf::KillTimer(other, 1));
}

TEST(TimerRealClockTest, RunWakesForTimersWithoutOtherMessages) {
    pf::MessageLoop loop;
    int ticks = 0;
    HWND h = pf::RegisterTarget([&](HWND hwnd, UINT m, WPARAM, LPARAM) -> LRESULT {
        // The increment sits behind the message test, so only timer messages count. The third tick
        // kills the timer and posts the quit that lets Run return.
        if (m == pf::WM_TIMER && ++ticks == 3) {
            pf::KillTimer(hwnd, 9);
            pf::PostQuitMessage(0);
        }
        return 0;
    });
    pf::SetTimer(h, 9, 15);
    EXPECT_EQ(loop.Run(), 0);
    EXPECT_EQ(ticks, 3);
    pf::UnregisterTarget(h);
}

}  // namespace
