// The simulated chart server's answer to the VWAP calculator: the request as the client frames
// it, and the VWAP of the minute bars the same server gives as history.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "sim/ChartServer.h"

namespace {

std::string F(const std::string& body) { return "\x01" + body + "\x03"; }

TEST(VwapRequest, ReadsTheClientsFrameAndRefusesTheRest) {
    const auto r = ReadVwapRequest(F("H2USESZ6,20260209,093000,20260210,160005"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->kindDigit, 2);
    EXPECT_EQ(r->key, "USESZ6");
    EXPECT_EQ(r->from, 20260209093000LL);
    EXPECT_EQ(r->to, 20260210160005LL);
    for (const char* bad : {"H3USMSFT,20260209,093000,20260210,160000", "H1USMSFT,20260209,093000,20260210",
                            "H1USMSFT,20261309,093000,20260210,160000", "H1USMSFT,20260209,0930,20260210,160000",
                            "H1USMSFT,20260209,096000,20260210,160000", "H1,20260209,093000,20260210,160000",
                            "A1USMSFT,20260209,093000,20260210,160000"})
        EXPECT_FALSE(ReadVwapRequest(F(bad))) << bad;
    EXPECT_FALSE(ReadVwapRequest("H1USMSFT,20260209,093000,20260210,160000"));
}

TEST(VwapReply, IsTheVolumeWeightedPriceOfTheMinuteBarsInTheRange) {
    CSimChartServer chart(SimChartConfig{}, [](const std::string&) { return SimDayQuote{100, 100.5, 101}; });
    std::tm now{};
    now.tm_year = 2026 - 1900;
    now.tm_mon = 1;
    now.tm_mday = 11;   // Wednesday
    now.tm_hour = 11;
    now.tm_wday = 3;
    // Tuesday 09:30 to 10:00: the bars that start in it, the one at 10:00 included.
    double turnover = 0;
    long long volume = 0;
    for (const SimChartBar& b : chart.MinuteBars("USQQQ", now)) {
        if (b.day != 10 || b.hour * 60 + b.minute > 10 * 60) continue;
        turnover += (b.high + b.low + b.close) / 3 * static_cast<double>(b.volume);
        volume += b.volume;
    }
    ASSERT_GT(volume, 0);
    char expected[64];
    std::snprintf(expected, sizeof expected, "%.4f", turnover / static_cast<double>(volume));
    const auto r = ReadVwapRequest(F("H1USQQQ,20260210,093000,20260210,100000"));
    ASSERT_TRUE(r);
    EXPECT_EQ(chart.VwapReply(*r, now), F("h1USQQQ," + std::to_string(volume) + "," + expected));

    // A weekend, and a symbol without history: nothing traded, the VWAP empty.
    EXPECT_EQ(chart.VwapReply(*ReadVwapRequest(F("H1USQQQ,20260207,000000,20260208,235959")), now), F("h1USQQQ,0,"));
    EXPECT_EQ(chart.VwapReply(*ReadVwapRequest(F("H1USZZTOP,20260210,093000,20260210,100000")), now), F("h1USZZTOP,0,"));
}

}  // namespace
