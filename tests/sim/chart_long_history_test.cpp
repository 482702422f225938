// The period charts' demonstration symbol: five years of daily bars and thin out-of-hours
// minute bars; other symbols keep their regular-hours history.
#include <gtest/gtest.h>

#include <ctime>
#include <set>
#include <string>

#include "sim/ChartServer.h"

namespace {

std::tm At(int y, int mo, int d, int h, int mi) {
    std::tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    return t;
}

std::vector<SimChartBar> MinuteHistory(const std::string& key, const std::tm& now) {
    CSimChartServer server(SimChartConfig{}, [](const std::string&) { return SimDayQuote{100, 101, 102}; });
    return server.MinuteBars(key, now);
}

TEST(SimChartLongHistoryTest, FiveYearsOfDailyBarsForTheDemoSymbolOnly) {
    const std::tm now = At(2026, 2, 11, 11, 0);  // a Wednesday
    CSimChartServer server(SimChartConfig{}, [](const std::string&) { return SimDayQuote{100, 101, 102}; });
    const auto msft = server.Answer(*ReadChartRequest("\x01" "A,2,0,USMSFT" "\x03"), now);
    const auto qqq = server.Answer(*ReadChartRequest("\x01" "A,2,0,USQQQ" "\x03"), now);
    EXPECT_EQ(msft.size(), 5u * 252 + 1);  // the end marker last
    EXPECT_EQ(qqq.size(), 250u + 1);
    // The configured count is left as it was for the next request.
    EXPECT_EQ(server.DailyBars("USMSFT", now).size(), 250u);
}

TEST(SimChartLongHistoryTest, OutOfHoursMinuteBarsAroundEachSession) {
    const std::tm now = At(2026, 2, 11, 11, 0);
    const auto msft = MinuteHistory("USMSFT", now);
    const auto qqq = MinuteHistory("USQQQ", now);
    EXPECT_EQ(qqq.size(), 4u * 390 + 90);

    std::set<int> datesWith0400, datesWith0557, datesAfterClose;
    int regular = 0;
    long long previous = 0;
    for (const SimChartBar& b : msft) {
        const int date = b.year * 10000 + b.month * 100 + b.day;
        const int minute = b.hour * 60 + b.minute;
        const long long stamp = static_cast<long long>(date) * 10000 + minute;
        EXPECT_LT(previous, stamp);  // in order, one bar a minute
        previous = stamp;
        EXPECT_GE(minute, 4 * 60);
        EXPECT_LE(minute, 20 * 60);
        EXPECT_LE(b.low, std::min(b.open, b.close));
        EXPECT_GE(b.high, std::max(b.open, b.close));
        if (minute == 4 * 60) datesWith0400.insert(date);
        if (minute == 5 * 60 + 57) datesWith0557.insert(date);
        if (minute >= 16 * 60) datesAfterClose.insert(date);
        if (minute >= 9 * 60 + 30 && minute < 16 * 60) ++regular;
        if (date == 20260211) {
            EXPECT_LT(minute, 11 * 60);  // nothing past the market clock
        }
    }
    EXPECT_EQ(regular, 4 * 390 + 90);  // the session's bars are the other symbols' kind
    EXPECT_EQ(datesWith0400.size(), 5u);
    EXPECT_EQ(datesWith0557.size(), 5u);
    EXPECT_EQ(datesAfterClose.size(), 4u);  // not today yet
}

}  // namespace
