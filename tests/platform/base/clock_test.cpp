/*
 * Tests the time functions of pf against a clock that the test moves by hand, and once against the
 * system clock. SetClockSource swaps the source behind GetTickCount, GetTickCount64 and
 * GetLocalTime for the whole process, so each test has to install the source it needs. The manual
 * clock keeps a tick and a local time: Advance moves both, SetNow changes the local time alone.
 */
#include "platform/base/Clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

class ClockTest : public ::testing::Test {
protected:
    void SetUp() override { pf::SetClockSource(&clock); }
    // The manual clock dies with the fixture, so the global source must stop pointing at it first.
    void TearDown() override { pf::SetClockSource(nullptr); }
    pf::ManualClock clock;
};

void ExpectTime(const pf::LocalDateTime& t, int y, int mo, int d, int h, int mi, int s, int ms, int dow) {
    EXPECT_EQ(t.year, y);
    EXPECT_EQ(t.month, mo);
    EXPECT_EQ(t.day, d);
    EXPECT_EQ(t.hour, h);
    EXPECT_EQ(t.minute, mi);
    EXPECT_EQ(t.second, s);
    EXPECT_EQ(t.millisecond, ms);
    EXPECT_EQ(t.dayOfWeek, dow);
}

TEST_F(ClockTest, TickWrapsAt32Bits) {
    EXPECT_EQ(pf::GetTickCount(), 0u);
    // 0xFFFFFFF0 + 0x20 is 0x100000010: the 64-bit tick keeps it, the 32-bit one wraps to 0x10.
    // The unsigned difference 0x10 - 0xFFFFFFF0 is still 0x20.
    clock.Advance(0xFFFFFFF0u);
    const uint32_t before = pf::GetTickCount();
    EXPECT_EQ(before, 0xFFFFFFF0u);
    clock.Advance(0x20);
    EXPECT_EQ(pf::GetTickCount(), 0x10u);
    EXPECT_EQ(pf::GetTickCount64(), 0x100000010ull);
    EXPECT_EQ(static_cast<uint32_t>(pf::GetTickCount() - before), 0x20u);   // unsigned subtraction
}

TEST_F(ClockTest, AdvanceMovesLocalTimeAcrossDayMonthAndYear) {
    ExpectTime(pf::GetLocalTime(), 2026, 1, 5, 9, 30, 0, 0, 1);   // a Monday
    clock.Advance(1234);
    ExpectTime(pf::GetLocalTime(), 2026, 1, 5, 9, 30, 1, 234, 1);

    // The weekday passed in is 0, yet 4 is expected afterwards: it is worked out from the date.
    clock.SetNow({2024, 2, 28, 23, 59, 59, 999, 0});
    clock.Advance(1);
    ExpectTime(pf::GetLocalTime(), 2024, 2, 29, 0, 0, 0, 0, 4);   // leap day, a Thursday
    clock.SetNow({2026, 12, 31, 23, 59, 59, 500, 0});
    clock.Advance(500);
    ExpectTime(pf::GetLocalTime(), 2027, 1, 1, 0, 0, 0, 0, 5);
}

TEST_F(ClockTest, SetNowNormalises) {
    clock.SetNow({2026, 1, 31, 10, 0, 75, 0, 6});
    ExpectTime(pf::GetLocalTime(), 2026, 1, 31, 10, 1, 15, 0, 6);
    clock.SetNow({2026, 13, 1, 0, 0, 0, 0, 0});
    ExpectTime(pf::GetLocalTime(), 2027, 1, 1, 0, 0, 0, 0, 5);
    EXPECT_EQ(pf::GetTickCount64(), 0u);   // the wall clock does not move the tick
}

TEST_F(ClockTest, ReadableFromOtherThreadsWhileMoved) {
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> maxSeen{0};
    std::thread reader([&] {
        while (!stop.load()) {
            const uint64_t t = pf::GetTickCount64();
            (void)pf::GetLocalTime();
            // Load and store need not be one atomic step, as a single thread writes maxSeen.
            if (t > maxSeen.load()) maxSeen.store(t);
        }
    });
    for (int i = 0; i < 2000; ++i) clock.Advance(1);
    stop = true;
    reader.join();
    EXPECT_LE(maxSeen.load(), 2000u);
    EXPECT_EQ(pf::GetTickCount64(), 2000u);
}

TEST(SystemClock, LooksLikeNow) {
    pf::SetClockSource(nullptr);
    const pf::LocalDateTime t = pf::GetLocalTime();
    EXPECT_GE(t.year, 2024);
    EXPECT_TRUE(t.month >= 1 && t.month <= 12);
    EXPECT_TRUE(t.dayOfWeek >= 0 && t.dayOfWeek <= 6);
    const uint64_t a = pf::GetTickCount64();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const uint64_t b = pf::GetTickCount64();
    // The bound lies below the 20 ms slept to leave room for a coarse tick.
    EXPECT_GE(b - a, 15u);
}

}  // namespace
