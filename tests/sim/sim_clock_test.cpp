// The simulator's market clock: the shift tests set to keep a run away from the open, and the
// clocks that go out on the wire (trade times) following it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "sim/MarketFeed.h"
#include "sim/SimClock.h"

namespace {

std::time_t TodayAt(int hour, int minute, int second) {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

TEST(SimClock, OnlyTheSpanAroundTheOpenIsMovedToTwoHoursAfterIt) {
    struct Case {
        int h, m, s;
        long shift;
    } const cases[] = {
        {0, 0, 0, 0},            {9, 19, 59, 0},  // before the span: yesterday's whole day is served
        {9, 20, 0, 7800},        {9, 30, 0, 7200}, {9, 31, 5, 7135},
        {10, 29, 59, 3601},      {10, 30, 0, 0},  {15, 0, 0, 0}, {23, 59, 59, 0},
    };
    for (const Case& c : cases) {
        const std::time_t at = TodayAt(c.h, c.m, c.s);
        EXPECT_EQ(ClockShiftAwayFromTheOpen(at), c.shift) << c.h << ":" << c.m << ":" << c.s;
        if (c.shift != 0) {
            std::tm moved{};
            const std::time_t t = at + ClockShiftAwayFromTheOpen(at);
            localtime_r(&t, &moved);
            EXPECT_EQ(moved.tm_hour * 60 + moved.tm_min, 11 * 60 + 30) << "two hours after the open, the same day";
        }
    }
}

TEST(SimClock, TradeTimesFollowTheShiftedClock) {
    SetSimClockShift(3 * 3600 + 17 * 60);
    const std::time_t expected = std::time(nullptr) + 3 * 3600 + 17 * 60;
    const CTradeTime got = TradeTimeNow();
    SetSimClockShift(0);
    std::tm tm{};
    localtime_r(&expected, &tm);
    const long want = tm.tm_hour * 3600L + tm.tm_min * 60L + tm.tm_sec;
    const long have = got.hour * 3600L + got.minute * 60L + got.second;
    const long apart = ((have - want) % 86400 + 86400 + 43200) % 86400 - 43200;
    EXPECT_LE(std::labs(apart), 1L) << "the trade's time is the market clock's";
}

}  // namespace
