#pragma once
// Every stored field of two bars, for the tests that send bars through a file and back.
#include <gtest/gtest.h>

#include "chartdata/ChartSingleQuote.h"

inline void ExpectSameBar(const CChartSingleQuote& got, const CChartSingleQuote& want) {
    EXPECT_EQ(got.GetYear(), want.GetYear());
    EXPECT_EQ(got.GetMonth(), want.GetMonth());
    EXPECT_EQ(got.GetDay(), want.GetDay());
    EXPECT_EQ(got.GetHour(), want.GetHour());
    EXPECT_EQ(got.GetMinute(), want.GetMinute());
    EXPECT_STREQ(got.GetTimeText(), want.GetTimeText());
    EXPECT_EQ(got.GetOpen(), want.GetOpen());
    EXPECT_EQ(got.GetHigh(), want.GetHigh());
    EXPECT_EQ(got.GetLow(), want.GetLow());
    EXPECT_EQ(got.GetClose(), want.GetClose());
    EXPECT_EQ(got.GetVolume(), want.GetVolume());
    EXPECT_EQ(got.GetValue(), want.GetValue());
    // The change fields travel in the file; a copy-constructed bar would lose them.
    EXPECT_EQ(got.GetChange(), want.GetChange());
    EXPECT_EQ(got.GetPercentChange(), want.GetPercentChange());
}
