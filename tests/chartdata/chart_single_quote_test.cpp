/*
 * Checks a chart bar class from text decoding through merging, price conversion and
 * point-and-figure columns to its stored bytes. Most tests build a bar from encoded characters or
 * plain numbers and compare its getters with worked values, often in a table of cases. The fixture
 * installs a fixed market clock before each test, because several constructors and the stamping
 * calls take their date or time from it. The archive tests build the expected record by hand, byte
 * by byte, so that a matching mistake in writing and reading cannot hide.
 */
#include "chartdata/ChartSingleQuote.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include "tests/chartdata/bar_compare.h"

namespace {

// A market clock per region, fixed for the test.
class FixedClock : public IChartMarketClock {
public:
    // Keeps the region code it was asked for, so a test can check which market a bar consulted. GB
    // gets a different day and time from the other codes, which makes a wrong region show up in
    // the bar's fields.
    pf::LocalDateTime MarketNow(std::string_view code) const override {
        lastCode = std::string(code);
        if (code == "GB") return {2026, 3, 4, 15, 16, 17, 0, 3};
        return {2026, 1, 5, 9, 30, 45, 0, 1};
    }
    // Mutable because MarketNow is const but still has to record its argument.
    mutable std::string lastCode;
};

// Owns the clock that the chart code reaches through a global pointer. TearDown clears that
// pointer before clock_ is destroyed, so it does not dangle between tests.
class ChartSingleQuoteTest : public ::testing::Test {
protected:
    void SetUp() override { SetChartMarketClock(&clock_); }
    void TearDown() override { SetChartMarketClock(nullptr); }
    FixedClock clock_;
};

// A character holding a small number as the chart server sends it.
char V(int v) { return static_cast<char>(v + 45); }
// Encodes one value per character, each raised by 45. Chars({20, 26, 3, 7}) gives the bytes 65,
// 71, 48 and 52, which a full-year date reads as 20 * 100 + 26 = 2026, month 3, day 7.
std::string Chars(std::initializer_list<int> vals) {
    std::string s;
    for (int v : vals) s.push_back(V(v));
    return s;
}

using Q = CChartSingleQuote;

// Pins the empty state: hour is 0 here, not the -1 that marks a daily history bar, and the percent
// change is 0 although the open is 0.
TEST_F(ChartSingleQuoteTest, DefaultIsAllZero) {
    Q q;
    EXPECT_EQ(q.GetYear(), 0);
    EXPECT_EQ(q.GetHour(), 0);
    EXPECT_STREQ(q.GetTimeText(), "");
    EXPECT_EQ(q.GetOpen(), 0);
    EXPECT_EQ(q.GetVolume(), 0u);
    EXPECT_EQ(q.GetPercentChange(), 0);
    EXPECT_STREQ(q.GetRuntimeClass().name, "CChartSingleQuote");
    EXPECT_EQ(q.GetRuntimeClass().schema, 1);
}

// One row for either history constructor. The input prices run open, close, high, low, while the
// expected ones run open, high, low, close, so take care with the order when adding a row.
struct HistoryCase {
    const char* name;
    bool shortYear;
    std::string date;
    // Absent and empty differ: nullopt makes a daily bar with hour and minute -1 and a date-only
    // label, while an empty string is decoded as missing characters, giving -45.
    std::optional<std::string> time;
    std::string open, close, high, low, volume;
    int year, month, day, hour, minute;
    // A daily label is four spaces and the date; an intraday one is the date, a space and HH:MM.
    const char* label;
    double eOpen, eHigh, eLow, eClose;
    uint32_t eVolume;
};

// Runs the rows through the full-year or short-year constructor. The rows also fix the tolerant
// number parsing: leading digits count, so "42 shares" is 42, while "abc", "nan" and "inf" become
// 0, and a volume is held between 0 and the largest 32-bit value.
TEST_F(ChartSingleQuoteTest, HistoryConstructors) {
    const HistoryCase cases[] = {
        {"full-year intraday", false, Chars({20, 26, 3, 7}), Chars({9, 31}), "10.5", "11.25",
         "12", "10", "1500", 2026, 3, 7, 9, 31, "20260307 09:31", 10.5, 12, 10, 11.25, 1500},
        {"full-year daily (absent time)", false, Chars({19, 99, 12, 31}), std::nullopt, "1", "2",
         "3", "0.5", "7", 1999, 12, 31, -1, -1, "    19991231", 1, 3, 0.5, 2, 7},
        {"empty time text is -45", false, Chars({20, 26, 1, 2}), std::string(), "1", "1", "1",
         "1", "0", 2026, 1, 2, -45, -45, "    20260102", 1, 1, 1, 1, 0},
        {"short date gives 1900-01-01", false, Chars({20, 26, 1}), Chars({10, 0}), "1", "1", "1",
         "1", "0", 1900, 1, 1, 10, 0, "19000101 10:00", 1, 1, 1, 1, 0},
        {"low above open becomes open", false, Chars({20, 26, 5, 5}), std::nullopt, "10", "12",
         "13", "11", "1", 2026, 5, 5, -1, -1, "    20260505", 10, 13, 10, 12, 1},
        {"short-year ignores the first byte", true, std::string("\x01") + Chars({6, 2, 9}),
         Chars({8, 5}), "1", "2", "3", "1", "9", 2006, 2, 9, 8, 5, "20060209 08:05", 1, 3, 1,
         2, 9},
        {"short-year daily", true, "Z" + Chars({26, 11, 30}), std::nullopt, "1", "2", "3", "1",
         "9", 2026, 11, 30, -1, -1, "    20261130", 1, 3, 1, 2, 9},
        {"not numbers read as 0", false, Chars({20, 26, 1, 1}), Chars({9, 30}), "abc", "",
         "nan", "inf", "x12", 2026, 1, 1, 9, 30, "20260101 09:30", 0, 0, 0, 0, 0},
        {"numbers with trailing text", false, Chars({20, 26, 1, 1}), Chars({9, 30}), "1.5x",
         " 2", "3e0", "1", "42 shares", 2026, 1, 1, 9, 30, "20260101 09:30", 1.5, 3, 1, 2, 42},
        {"negative volume is 0, huge volume held", false, Chars({20, 26, 1, 1}), Chars({9, 30}),
         "1", "1", "1", "1", "-5", 2026, 1, 1, 9, 30, "20260101 09:30", 1, 1, 1, 1, 0},
        {"volume above 32 bits held", false, Chars({20, 26, 1, 1}), Chars({9, 30}), "1", "1",
         "1", "1", "99999999999999", 2026, 1, 1, 9, 30, "20260101 09:30", 1, 1, 1, 1,
         std::numeric_limits<uint32_t>::max()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Views the text stored in the case row. The row outlives the constructor call, so the
        // view stays valid.
        const std::optional<std::string_view> time =
            c.time ? std::optional<std::string_view>(*c.time) : std::nullopt;
        const Q q = c.shortYear ? Q(Q::kShortYearHistory, c.date, time, c.open, c.close, c.high,
                                    c.low, c.volume)
                                : Q(Q::kFullYearHistory, c.date, time, c.open, c.close, c.high,
                                    c.low, c.volume);
        EXPECT_EQ(q.GetYear(), c.year);
        EXPECT_EQ(q.GetMonth(), c.month);
        EXPECT_EQ(q.GetDay(), c.day);
        EXPECT_EQ(q.GetHour(), c.hour);
        EXPECT_EQ(q.GetMinute(), c.minute);
        // The history time text is read for hour and minute only, so the second stays 0 even
        // though the fixed clock shows 45.
        EXPECT_EQ(q.GetSecond(), 0);
        EXPECT_STREQ(q.GetTimeText(), c.label);
        EXPECT_EQ(q.GetOpen(), c.eOpen);
        EXPECT_EQ(q.GetHigh(), c.eHigh);
        EXPECT_EQ(q.GetLow(), c.eLow);
        EXPECT_EQ(q.GetClose(), c.eClose);
        EXPECT_EQ(q.GetVolume(), c.eVolume);
        EXPECT_EQ(q.GetValue(), 0);
        // The change is taken after the prices are settled: the first row gives 11.25 - 10.5 =
        // 0.75.
        EXPECT_DOUBLE_EQ(q.GetChange(), c.eClose - c.eOpen);
    }
}

// The explicit length 4 matters: without it the string would end at the first NUL and be empty.
// The first byte is ignored, the second gives 2000 - 45 = 1955, and month and day each decode to
// -45. The label then has 4 + 3 + 3 date characters, a space and five for the time, 16 in all.
TEST_F(ChartSingleQuoteTest, ShortYearFormPadsTheYear) {
    // Year 2000 + (-45): the short-year form keeps four digits of width.
    const Q q(Q::kShortYearHistory, std::string("\0\0\0\0", 4), Chars({1, 2}), "1", "1", "1",
              "1", "1");
    EXPECT_EQ(q.GetYear(), 1955);
    EXPECT_EQ(q.GetMonth(), -45);
    EXPECT_EQ(std::strlen(q.GetTimeText()), std::strlen("1955-45-45 01:02"));
}

TEST_F(ChartSingleQuoteTest, LabelsNeverOverrunTheirField) {
    // Extreme characters give wide numbers; the label is cut to 19 bytes and terminated.
    const std::string wide(4, '\x80');
    const Q h(Q::kFullYearHistory, wide, wide, "1", "1", "1", "1", "1");
    EXPECT_LE(std::strlen(h.GetTimeText()), Q::kLabelSize - 1);
    const Q t(Q::kTick, wide, "1", "1");
    EXPECT_LE(std::strlen(t.GetTimeText()), Q::kLabelSize - 1);
    // A long, unterminated number text is read only within its bound.
    const std::string longNumber(10000, '9');
    // Ten thousand nines are far beyond the range of a double, so a full parse would give
    // infinity. The close must stay finite and the volume must stop at its 32-bit limit.
    const Q big(Q::kLiveTrade, Chars({9, 30}), longNumber, longNumber);
    EXPECT_EQ(big.GetVolume(), std::numeric_limits<uint32_t>::max());
    EXPECT_TRUE(std::isfinite(big.GetClose()));
}

// A live trade takes its date from the US clock and its hour and minute from the text, with the
// second left at 0. A tick reads three time characters and has an HH:MM:SS label instead of a
// dated one.
TEST_F(ChartSingleQuoteTest, LiveTradeAndTick) {
    const Q live(Q::kLiveTrade, Chars({10, 5}), "25.75", "300");
    EXPECT_EQ(clock_.lastCode, "US");
    EXPECT_EQ(live.GetYear(), 2026);
    EXPECT_EQ(live.GetMonth(), 1);
    EXPECT_EQ(live.GetDay(), 5);
    EXPECT_EQ(live.GetHour(), 10);
    EXPECT_EQ(live.GetMinute(), 5);
    EXPECT_EQ(live.GetSecond(), 0);
    EXPECT_STREQ(live.GetTimeText(), "20260105 10:05");
    // A single trade has one price, which has to serve as open, high, low and close.
    for (double p : {live.GetOpen(), live.GetHigh(), live.GetLow(), live.GetClose()})
        EXPECT_EQ(p, 25.75);
    EXPECT_EQ(live.GetVolume(), 300u);

    const Q tick(Q::kTick, Chars({15, 59, 7}), "3.5", "10");
    EXPECT_EQ(tick.GetHour(), 15);
    EXPECT_EQ(tick.GetMinute(), 59);
    EXPECT_EQ(tick.GetSecond(), 7);
    EXPECT_STREQ(tick.GetTimeText(), "15:59:07");
    // The length is checked by itself because the stamping test relies on an 8-character label
    // staying a tick label.
    EXPECT_EQ(std::strlen(tick.GetTimeText()), 8u);
    EXPECT_EQ(tick.GetClose(), 3.5);
    EXPECT_EQ(tick.GetChange(), 0);

    // A short time text reads the missing characters as the terminator (-45).
    const Q shortTick(Q::kTick, Chars({9}), "1", "1");
    EXPECT_EQ(shortTick.GetMinute(), -45);
    EXPECT_EQ(shortTick.GetSecond(), -45);
}

// A high or low of 0 means not given and is filled from the larger or smaller of open and close.
// Each is filled on its own: open 10, close 12, high 0, low 9 gives high 12 and keeps low 9. Hour
// and minute come from the clock, but its 45 seconds are dropped.
TEST_F(ChartSingleQuoteTest, LevelOneFillsHighAndLow) {
    struct Case {
        double open, close, high, low, eHigh, eLow;
    } cases[] = {
        {10, 12, 0, 0, 12, 10},
        {12, 10, 0, 0, 12, 10},
        {11, 11, 0, 0, 11, 11},
        {10, 12, 15, 9, 15, 9},
        {10, 12, 0, 9, 12, 9},
    };
    for (const auto& c : cases) {
        // The arguments run open, close, high, low, volume, not the usual open, high, low, close.
        const Q q(c.open, c.close, c.high, c.low, 500);
        EXPECT_EQ(q.GetHigh(), c.eHigh);
        EXPECT_EQ(q.GetLow(), c.eLow);
        EXPECT_EQ(q.GetHour(), 9);
        EXPECT_EQ(q.GetMinute(), 30);
        EXPECT_EQ(q.GetSecond(), 0);
        EXPECT_STREQ(q.GetTimeText(), "20260105 09:30");
        EXPECT_DOUBLE_EQ(q.GetChange(), c.close - c.open);
    }
    const Q one(7.5);
    EXPECT_EQ(one.GetOpen(), 7.5);
    EXPECT_EQ(one.GetLow(), 7.5);
    EXPECT_EQ(one.GetVolume(), 0u);
}

// A percentage of a zero open cannot be computed, so it reads 0 and HasPercentChange tells that
// apart from a true 0. Setting a price does not refresh the change, hence the ComputeChange calls.
// With open 4 and close 5 the result is 1 / 4 * 100 = 25.
TEST_F(ChartSingleQuoteTest, PercentChangeWithZeroOpenIsNoValue) {
    Q q(0.0, 5.0, 5.0, 0.0, 1);
    q.SetOpen(0);
    q.ComputeChange();
    EXPECT_EQ(q.GetChange(), 5.0);
    EXPECT_EQ(q.GetPercentChange(), 0.0);
    EXPECT_FALSE(q.HasPercentChange());
    q.SetOpen(4);
    q.ComputeChange();
    EXPECT_TRUE(q.HasPercentChange());
    EXPECT_DOUBLE_EQ(q.GetPercentChange(), 25.0);
}

// A copy carries prices, label and value but resets change and percent change to 0, so whoever
// copies a bar must call ComputeChange. A move keeps them.
TEST_F(ChartSingleQuoteTest, CopyLeavesChangeForComputeChangeButMovesKeepIt) {
    Q src(Q::kFullYearHistory, Chars({20, 26, 1, 2}), Chars({9, 31}), "10", "12", "13", "9",
          "5");
    src.SetValue(0.5);
    ASSERT_EQ(src.GetChange(), 2.0);
    const Q copy(src);
    EXPECT_STREQ(copy.GetTimeText(), src.GetTimeText());
    EXPECT_EQ(copy.GetClose(), 12);
    EXPECT_EQ(copy.GetValue(), 0.5);
    EXPECT_EQ(copy.GetChange(), 0);
    EXPECT_EQ(copy.GetPercentChange(), 0);

    std::vector<Q> series;
    for (int i = 0; i < 20; ++i) series.push_back(src);  // copies, then moves on growth
    for (auto& q : series) q.ComputeChange();
    // Forces a reallocation after the changes are computed. A vector moves its elements only if
    // the move constructor cannot throw, or if they cannot be copied; if it fell back to copying
    // here, the change would come back as 0.
    series.reserve(1000);
    EXPECT_EQ(series.front().GetChange(), 2.0);
}

TEST_F(ChartSingleQuoteTest, SetTimeTextIsBounded) {
    Q q;
    q.SetTimeText(std::string(100, 'x'));
    EXPECT_EQ(std::strlen(q.GetTimeText()), 19u);
    // The length 5 passes the embedded NUL on to SetTimeText; a plain literal would already have
    // stopped at "ab".
    q.SetTimeText(std::string("ab\0cd", 5));
    EXPECT_STREQ(q.GetTimeText(), "ab");
}

// Builds a flat bar, all four prices equal to the close, through setters alone. Its label stays
// empty and its change is not computed, so tests that need either must set it themselves.
Q Bar(int y, int mo, int d, int h, int mi, double close, uint32_t vol = 1) {
    Q q;
    q.SetDate(y, mo, d);
    q.SetTime(h, mi);
    q.SetOpen(close);
    q.SetHigh(close);
    q.SetLow(close);
    q.SetClose(close);
    q.SetVolume(vol);
    return q;
}

// MergeBar returns 1 when the newer bar falls in the same period and is absorbed, and 0 when it
// must start a new bar. Minute buckets count from 06:00: 9:30 and 9:59 are 210 and 239 minutes on,
// both bucket 7 of 30 minutes, while 10:00 is bucket 8. At 5:58 the offset is -2, which must round
// down to bucket -1; rounding toward zero would join it with 6:03.
TEST_F(ChartSingleQuoteTest, MergeBarPeriodTests) {
    struct Case {
        const char* name;
        Q last, newer;
        // In these rows 61, 62, 63 and 64 select day, week, month and quarter, the small codes go
        // by the bucket width in minutes, and 100 merges whatever the dates are.
        int code, minutes, expect;
    } cases[] = {
        {"5-min same bucket", Bar(2026, 1, 5, 9, 31, 1), Bar(2026, 1, 5, 9, 34, 1), 5, 5, 1},
        {"5-min next bucket", Bar(2026, 1, 5, 9, 31, 1), Bar(2026, 1, 5, 9, 35, 1), 5, 5, 0},
        {"5-min same bucket other day", Bar(2026, 1, 5, 9, 31, 1), Bar(2026, 1, 6, 9, 31, 1), 5,
         5, 0},
        {"1-min", Bar(2026, 1, 5, 9, 31, 1), Bar(2026, 1, 5, 9, 31, 1), 1, 1, 1},
        {"30-min buckets from 06:00", Bar(2026, 1, 5, 9, 30, 1), Bar(2026, 1, 5, 9, 59, 1), 30,
         30, 1},
        {"30-min crossing", Bar(2026, 1, 5, 9, 59, 1), Bar(2026, 1, 5, 10, 0, 1), 30, 30, 0},
        {"a bar before 06:00 has its own bucket", Bar(2026, 1, 5, 5, 58, 1),
         Bar(2026, 1, 5, 6, 3, 1), 5, 5, 0},
        {"minutes 0 is taken as 1", Bar(2026, 1, 5, 9, 31, 1), Bar(2026, 1, 5, 9, 32, 1), 2, 0,
         0},
        {"daily same day", Bar(2026, 1, 5, -1, -1, 1), Bar(2026, 1, 5, 10, 0, 1), 61, 1, 1},
        {"daily older bar merges", Bar(2026, 1, 5, -1, -1, 1), Bar(2026, 1, 4, 0, 0, 1), 61, 1,
         1},
        {"daily next day", Bar(2026, 1, 5, -1, -1, 1), Bar(2026, 1, 6, 0, 0, 1), 61, 1, 0},
        {"weekly Mon..Sun", Bar(2026, 1, 5, -1, -1, 1), Bar(2026, 1, 11, -1, -1, 1), 62, 1, 1},
        {"weekly next Monday", Bar(2026, 1, 5, -1, -1, 1), Bar(2026, 1, 12, -1, -1, 1), 62, 1,
         0},
        {"weekly same week number other year", Bar(2025, 1, 6, -1, -1, 1),
         Bar(2026, 1, 5, -1, -1, 1), 62, 1, 0},
        {"monthly same month", Bar(2026, 2, 2, -1, -1, 1), Bar(2026, 2, 27, -1, -1, 1), 63, 1,
         1},
        {"monthly next month", Bar(2026, 2, 2, -1, -1, 1), Bar(2026, 3, 2, -1, -1, 1), 63, 1, 0},
        {"monthly same month next year", Bar(2026, 2, 2, -1, -1, 1), Bar(2027, 2, 2, -1, -1, 1),
         63, 1, 0},
        {"quarterly same quarter", Bar(2026, 4, 1, -1, -1, 1), Bar(2026, 6, 30, -1, -1, 1), 64,
         1, 1},
        {"quarterly next quarter", Bar(2026, 6, 1, -1, -1, 1), Bar(2026, 7, 1, -1, -1, 1), 64, 1,
         0},
        {"quarterly compares the year", Bar(2026, 6, 1, -1, -1, 1), Bar(2027, 4, 1, -1, -1, 1),
         64, 1, 0},
        {"other codes merge", Bar(2026, 1, 5, 9, 0, 1), Bar(2030, 9, 9, 23, 59, 1), 100, 1, 1},
    };
    // Not const, because a successful merge changes the last bar in the row.
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.last.MergeBar(c.newer, c.code, c.minutes), c.expect);
    }
}

// High and low are widened by the newer close alone: 8.5 pulls the low from 9 to 8.5, although the
// newer bar reached 5 and 20. Volumes add to 150, and the change is recomputed from the kept open:
// 8.5 - 10 = -1.5, or -15 percent. Time and label stay those of the first bar.
TEST_F(ChartSingleQuoteTest, MergeTakesOnlyTheNewerClose) {
    Q last = Bar(2026, 1, 5, 9, 31, 10, 100);
    last.SetHigh(12);
    last.SetLow(9);
    last.SetTimeText("20260105 09:31");
    Q newer = Bar(2026, 1, 5, 9, 32, 8.5, 50);
    newer.SetLow(5);  // lower still, but only the close counts
    newer.SetHigh(20);
    ASSERT_EQ(last.MergeBar(newer, 5, 5), 1);
    EXPECT_EQ(last.GetLow(), 8.5);
    EXPECT_EQ(last.GetHigh(), 12);
    EXPECT_EQ(last.GetClose(), 8.5);
    EXPECT_EQ(last.GetOpen(), 10);
    EXPECT_EQ(last.GetVolume(), 150u);
    EXPECT_DOUBLE_EQ(last.GetChange(), -1.5);
    EXPECT_DOUBLE_EQ(last.GetPercentChange(), -15.0);
    EXPECT_EQ(last.GetMinute(), 31);
    EXPECT_STREQ(last.GetTimeText(), "20260105 09:31");
    EXPECT_EQ(last.GetMergeCount(), 1);

    ASSERT_EQ(last.MergeBar(Bar(2026, 1, 5, 9, 33, 13), 5, 5), 1);
    EXPECT_EQ(last.GetHigh(), 13);

    // A newer bar of another bucket leaves the bar untouched.
    const Q before = last;
    ASSERT_EQ(last.MergeBar(Bar(2026, 1, 5, 9, 40, 1, 7), 5, 5), 0);
    EXPECT_EQ(last.GetClose(), 13);
    EXPECT_EQ(last.GetVolume(), before.GetVolume());

    // Volumes add up to the largest 32-bit count, never round past it.
    Q full = Bar(2026, 1, 5, 9, 31, 1, 0xFFFFFFF0u);
    // In plain 32-bit arithmetic this sum would wrap round to 0xF0.
    full.MergeBar(Bar(2026, 1, 5, 9, 31, 1, 0x100), 5, 5);
    EXPECT_EQ(full.GetVolume(), 0xFFFFFFFFu);
}

// Turning the largest 32-bit hour into minutes does not fit in 32 bits, so the bucket sum needs
// wider arithmetic. The second call merges a bar with itself under the lowest possible minute
// count and must still find one bucket.
TEST_F(ChartSingleQuoteTest, MergeSurvivesExtremeTimes) {
    Q a = Bar(2026, 1, 5, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max(), 1);
    const Q b = Bar(2026, 1, 5, std::numeric_limits<int32_t>::min(), 0, 1);
    EXPECT_EQ(a.MergeBar(b, 1, 1), 0);
    EXPECT_EQ(a.MergeBar(a, 1, std::numeric_limits<int>::min()), 1);
}

// WeekNumber has to match the %W format: weeks start on Monday, and days before the year's first
// Monday are week 0. The years include leap years and different starting weekdays.
TEST_F(ChartSingleQuoteTest, WeekNumberAgreesWithTheCLibrary) {
    for (int year : {1999, 2000, 2024, 2026, 2027}) {
        for (int yday = 0; yday < 366; yday += 3) {
            std::tm tm{};
            tm.tm_year = year - 1900;
            tm.tm_mon = 0;
            tm.tm_mday = 1 + yday;
            // Noon keeps the date from slipping when daylight saving shifts the hour.
            tm.tm_hour = 12;
            // Normalises the oversized day, so January 34 becomes February 3, and fills in the
            // weekday and day of year that %W is computed from.
            std::mktime(&tm);
            if (tm.tm_year != year - 1900) continue;
            char buf[8];
            std::strftime(buf, sizeof buf, "%W", &tm);
            EXPECT_EQ(Q::WeekNumber(year, tm.tm_mon + 1, tm.tm_mday), std::atoi(buf))
                << year << "-" << tm.tm_mon + 1 << "-" << tm.tm_mday;
        }
    }
}

// The first two characters of the key choose the market, so "GBVOD" asks for GB. StampMarketDate
// replaces the date and keeps the bar's own 04:05; StampMarketTime replaces hour, minute and
// second and keeps the date, so the label still says 20260105 although the GB clock is in March.
// Both rewrite the label in the form it already has.
TEST_F(ChartSingleQuoteTest, StampingUsesTheRegionOfTheKey) {
    Q tick(Q::kTick, Chars({1, 2, 3}), "1", "1");
    tick.StampMarketTime("GBVOD");
    EXPECT_EQ(clock_.lastCode, "GB");
    EXPECT_EQ(tick.GetHour(), 15);
    EXPECT_EQ(tick.GetSecond(), 17);
    EXPECT_STREQ(tick.GetTimeText(), "15:16:17");  // 8 characters: stays a tick label

    Q bar = Bar(2020, 2, 3, 4, 5, 1);
    bar.SetTimeText("20200203 04:05");
    bar.StampMarketDate("USIBM");
    EXPECT_EQ(bar.GetYear(), 2026);
    EXPECT_EQ(bar.GetHour(), 4);
    EXPECT_STREQ(bar.GetTimeText(), "20260105 04:05");
    bar.StampMarketTime("GB");
    EXPECT_EQ(bar.GetSecond(), 17);
    EXPECT_STREQ(bar.GetTimeText(), "20260105 15:16");

    Q noKey;
    noKey.StampMarketDate("");  // a key without a country code still stamps
    EXPECT_EQ(noKey.GetYear(), 2026);
}

// With no market clock installed, the bar takes its time from the platform clock source.
TEST_F(ChartSingleQuoteTest, WithoutAClockTheLocalTimeStandsIn) {
    SetChartMarketClock(nullptr);
    pf::ManualClock manual;
    manual.SetNow({2031, 7, 8, 11, 12, 13, 0, 2});
    pf::SetClockSource(&manual);
    const Q q(1.0);
    // Detaches the local clock before it goes out of scope. The checks below still hold because
    // the bar took its time when it was built.
    pf::SetClockSource(nullptr);
    EXPECT_EQ(q.GetYear(), 2031);
    EXPECT_EQ(q.GetMinute(), 12);
}

// Some prices arrive as one number whose last digits are a fraction. For code 32, 11016 splits
// into 110 and 16, giving 110 + 16/32 = 110.5. For code 128 the last digit adds part of a 32nd:
// 12162 is 12 and 16.25/32. Codes 1 and 10 leave the price alone, and a negative price decodes
// like its positive twin with the sign kept.
TEST_F(ChartSingleQuoteTest, DecodeFractionPrices) {
    struct Case {
        int code;
        double in, out;
    } cases[] = {
        {32, 11016, 110.5},
        {128, 12162, 12 + 16.25 / 32},
        {128, 12160, 12 + 16.0 / 32},
        {128, 12167, 12 + 16.75 / 32},
        {8, 1234, 123 + 4 * 0.25 / 8},
        {16, 10015, 100 + 15 * 0.5 / 16},
        {64, 99032, 99 + 32 * 0.2 / 64},
        {256, 5128, 5 + 128 * 0.003125},
        {32, -11016, -110.5},
        {1, 11016, 11016},
        {10, 11016, 11016},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.code << " " << c.in);
        Q q(c.in, c.in, c.in, c.in, 0);
        q.DecodeFractionPrices(c.code);
        EXPECT_DOUBLE_EQ(q.GetOpen(), c.out);
        EXPECT_DOUBLE_EQ(q.GetHigh(), c.out);
        EXPECT_DOUBLE_EQ(q.GetLow(), c.out);
        EXPECT_DOUBLE_EQ(q.GetClose(), c.out);
    }
    // Zero prices stay zero; change is not recomputed.
    Q q(Q::kFullYearHistory, Chars({20, 26, 1, 1}), std::nullopt, "0", "11016", "11016", "0", "1");
    // Holds 11016, the difference of the raw prices. It must survive the conversion, so a caller
    // who wants a change in decoded prices has to call ComputeChange afterwards.
    const double change = q.GetChange();
    q.ConvertFraction(32);
    EXPECT_EQ(q.GetOpen(), 0);
    EXPECT_EQ(q.GetLow(), 0);
    EXPECT_DOUBLE_EQ(q.GetClose(), 110.5);
    EXPECT_EQ(q.GetChange(), change);
    // Out-of-range prices do not overflow anything.
    Q huge(1e300, 1e300, 1e300, 1e300, 0);
    huge.DecodeFractionPrices(256);
    EXPECT_TRUE(std::isfinite(huge.GetClose()));
}

// Both ends of a column snap down to a multiple of the box: with box 0.25, 10.37 becomes 10.25 and
// 9.62 becomes 9.5. Extending a column moves one end and the end date and leaves the start date as
// it was.
TEST_F(ChartSingleQuoteTest, PointFigureColumns) {
    Q bar = Bar(2026, 1, 5, 9, 31, 10);
    bar.SetHigh(10.37);
    bar.SetLow(9.62);
    const CPointFigureColumn up(1, bar, 0.25);
    EXPECT_EQ(up.GetDirection(), 1);
    EXPECT_DOUBLE_EQ(up.GetTop(), 10.25);
    EXPECT_DOUBLE_EQ(up.GetBottom(), 9.5);
    EXPECT_EQ(up.GetStartMinute(), 31);
    EXPECT_EQ(up.GetEndMinute(), 31);

    // This form takes the two levels as given and does no rounding.
    CPointFigureColumn col(0, bar, 11.0, 9.0);
    EXPECT_EQ(col.GetTop(), 11.0);
    EXPECT_EQ(col.GetBottom(), 9.0);
    Q later = Bar(2026, 1, 6, 10, 0, 8);
    later.SetHigh(12.6);
    later.SetLow(8.1);
    col.ExtendBottom(later, 0.5);
    EXPECT_DOUBLE_EQ(col.GetBottom(), 8.0);
    EXPECT_EQ(col.GetTop(), 11.0);
    EXPECT_EQ(col.GetEndDay(), 6);
    EXPECT_EQ(col.GetStartDay(), 5);
    col.ExtendUp(later, 0.5);
    EXPECT_DOUBLE_EQ(col.GetTop(), 12.5);

    // A box of 0 or below would never step: the price stands as its own level.
    for (double box : {0.0, -1.0, std::nan("")}) {
        const CPointFigureColumn c(1, bar, box);
        EXPECT_EQ(c.GetTop(), 10.37);
        EXPECT_EQ(c.GetBottom(), 9.62);
    }
}

// The box grows with the high, in bands that depend on the period code: a high of 50 gives 1 for
// code 61 but 0.2 for code 30. A range too small for the box halves it: 50 to 47 spans 3 boxes,
// not above a reversal of 3, so 1 becomes 0.5, while 50 to 46 spans 4 and keeps 1.
TEST_F(ChartSingleQuoteTest, PointFigureBoxSize) {
    struct Case {
        double high, low;
        int code, reversal;
        double box;
    } cases[] = {
        {0.2, 0.0, 61, 3, 0.025},   {0.5, 0.0, 61, 3, 0.05},   {4.0, 0.0, 61, 3, 0.1},
        {9.0, 0.0, 61, 3, 0.25},    {19, 0, 61, 3, 0.5},        {99, 0, 69, 3, 1},
        {150, 0, 61, 3, 1},         {999, 0, 61, 3, 5},         {5000, 0, 61, 3, 50},
        {0.25, 0, 30, 1, 0.005},    {3, 0, 30, 3, 0.01},        {50, 0, 30, 3, 0.2},
        {1000, 0, 30, 3, 10},       {0.9, 0, 5, 3, 0.005},      {7, 0, 1, 3, 0.02},
        {500, 0, 0, 3, 0.5},        {3, 0, 110, 3, 0.025},      {0.1, 0, 200, 3, 0.001},
        {2000, 0, 110, 3, 1},       {50, 0, 20, 3, 1},          {50, 0, 100, 3, 1},
        // (high - low) / box not above the reversal count: halved once.
        {50, 49.5, 61, 3, 0.5},     {50, 47, 61, 3, 0.5},       {50, 46, 61, 3, 1},
        {50, 50, 61, 0, 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.high << " " << c.low << " " << c.code);
        EXPECT_DOUBLE_EQ(PointFigureBoxSize(c.high, c.low, c.code, c.reversal), c.box);
    }
    // Even a NaN high must give a positive box, since a box of 0 or less cannot step through price
    // levels.
    EXPECT_GT(ChooseBoxSize(std::nan(""), 0, 61, 3), 0);
}

// ---- archive form ----

void PutI32(std::vector<uint8_t>& b, int32_t v) {
    // Writes the low byte first whatever the host's byte order, so 2026 (0x7EA) becomes EA 07 00
    // 00. The unsigned cast makes -1 come out as four 0xFF bytes.
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
}
// Copies the bits into an integer, since reading a double through an integer pointer is undefined,
// then writes them low byte first.
void PutF64(std::vector<uint8_t>& b, double d) {
    uint64_t u;
    std::memcpy(&u, &d, 8);
    for (int i = 0; i < 8; ++i) b.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

// Builds a stored bar of 100 bytes: five integers (20), the label (20), open, high, low and close
// (32), the volume (4), then value, change and percent change (24). No second is stored. The label
// must point to 20 readable bytes, because all of them are copied, including those after the NUL.
std::vector<uint8_t> BarBytes(const char label[20]) {
    std::vector<uint8_t> b;
    PutI32(b, 2026);
    PutI32(b, 3);
    PutI32(b, 7);
    PutI32(b, 9);
    PutI32(b, 31);
    b.insert(b.end(), label, label + 20);
    PutF64(b, 10.5);
    PutF64(b, 12.0);
    PutF64(b, 10.0);
    PutF64(b, 11.25);
    PutI32(b, -1);  // 0xFFFFFFFF: read as the largest unsigned volume
    PutF64(b, 0.125);
    PutF64(b, 0.75);
    PutF64(b, 7.142857);
    return b;
}

// Checks the bare record first, then the same record wrapped as an object with its class tag and
// back-references.
TEST_F(ChartSingleQuoteTest, ArchiveBytesAreTheDocumentedLayout) {
    Q q(Q::kFullYearHistory, Chars({20, 26, 3, 7}), Chars({9, 31}), "10.5", "11.25", "12", "10",
        "1");
    q.SetVolume(0xFFFFFFFFu);
    q.SetValue(0.125);
    Q& q2 = q;
    auto ar = pf::Archive::ForStoring();
    q2.Serialize(ar);
    // The array initializer fills the bytes after the text with zeros, which is what the writer
    // must produce too.
    static const char label[20] = "20260307 09:31";
    std::vector<uint8_t> expect = BarBytes(label);
    // patch the two computed fields with what the bar holds
    expect.resize(expect.size() - 16);
    PutF64(expect, q.GetChange());
    PutF64(expect, q.GetPercentChange());
    EXPECT_EQ(ar.Bytes(), expect);
    EXPECT_EQ(ar.Bytes().size(), 100u);

    // As an object: new class tag, schema 1, the class name, then the fields.
    auto obj = pf::Archive::ForStoring();
    obj.WriteObject(&q2);
    obj.WriteObject(&q2);  // the same object again: a back-reference
    Q other;
    // The assigned bar has its own address, so the archive sees a new object and not another
    // reference to q.
    other = q2;
    obj.WriteObject(&other);  // same class: a class reference
    // The tag 0xFFFF, schema 1 and name length 17, each as two bytes with the low one first.
    std::vector<uint8_t> head = {0xFF, 0xFF, 0x01, 0x00, 17, 0x00};
    for (char c : std::string("CChartSingleQuote")) head.push_back(static_cast<uint8_t>(c));
    ASSERT_GE(obj.Bytes().size(), head.size() + 100 + 2 + 2);
    EXPECT_TRUE(std::equal(head.begin(), head.end(), obj.Bytes().begin()));
    EXPECT_TRUE(std::equal(expect.begin(), expect.end(), obj.Bytes().begin() + static_cast<long>(head.size())));
    // Skips the header and the first record. The class took index 1 and the object index 2, which
    // is why the next two entries refer to 2 and 1.
    const size_t after = head.size() + 100;
    EXPECT_EQ(obj.Bytes()[after], 0x02);  // object index 2
    EXPECT_EQ(obj.Bytes()[after + 1], 0x00);
    EXPECT_EQ(obj.Bytes()[after + 2], 0x01);  // class index 1 | 0x8000
    EXPECT_EQ(obj.Bytes()[after + 3], 0x80);
}

// The text ends at index 12, so the seven bytes copied to index 13 fill the field exactly. They
// must affect neither the loaded label nor the bytes written later.
TEST_F(ChartSingleQuoteTest, LoadsAHandBuiltRecordAndIgnoresBytesAfterTheLabel) {
    char label[20] = "    20260307";
    std::memcpy(label + 13, "GARBAGE", 7);  // bytes after the NUL, as old files may hold
    const std::vector<uint8_t> bytes = BarBytes(label);
    auto ar = pf::Archive::ForLoading(bytes);
    // Starts from a bar whose second is 3, to prove that loading resets it to 0 and does not leave
    // the old value behind.
    Q q(Q::kTick, Chars({1, 2, 3}), "1", "1");
    ASSERT_EQ(q.GetSecond(), 3);
    q.Serialize(ar);
    // All 100 bytes must be consumed, or the next object in a longer archive would be read from
    // the wrong place.
    EXPECT_TRUE(ar.AtEnd());
    EXPECT_EQ(q.GetYear(), 2026);
    EXPECT_EQ(q.GetMonth(), 3);
    EXPECT_EQ(q.GetDay(), 7);
    EXPECT_EQ(q.GetHour(), 9);
    EXPECT_EQ(q.GetMinute(), 31);
    EXPECT_EQ(q.GetSecond(), 0);
    EXPECT_STREQ(q.GetTimeText(), "    20260307");
    EXPECT_EQ(q.GetOpen(), 10.5);
    EXPECT_EQ(q.GetHigh(), 12.0);
    EXPECT_EQ(q.GetLow(), 10.0);
    EXPECT_EQ(q.GetClose(), 11.25);
    EXPECT_EQ(q.GetVolume(), 0xFFFFFFFFu);
    EXPECT_EQ(q.GetValue(), 0.125);
    EXPECT_EQ(q.GetChange(), 0.75);
    EXPECT_EQ(q.GetPercentChange(), 7.142857);

    // Written again, the bytes after the NUL are zero.
    auto out = pf::Archive::ForStoring();
    q.Serialize(out);
    char clean[20] = "    20260307";
    EXPECT_EQ(out.Bytes(), BarBytes(clean));

    // A label without any NUL keeps 19 bytes.
    char full[20];
    std::memset(full, 'A', 20);
    const std::vector<uint8_t> noNul = BarBytes(full);
    auto ar2 = pf::Archive::ForLoading(noNul);
    Q r;
    r.Serialize(ar2);
    EXPECT_EQ(std::string(r.GetTimeText()), std::string(19, 'A'));
}

// The tick has second 7, which the record has no room for, so it loads as 0. The second bar's
// volume of 4000000000 is above the signed 32-bit maximum and must come back unsigned.
TEST_F(ChartSingleQuoteTest, RoundTripThroughObjectsKeepsEveryFieldButTheSecond) {
    std::vector<Q> bars;
    bars.emplace_back(Q::kTick, Chars({15, 59, 7}), "3.5", "10");
    bars.emplace_back(Q::kFullYearHistory, Chars({20, 26, 1, 2}), std::nullopt, "1", "2", "3",
                      "0.5", "4000000000");
    bars.back().SetValue(-0.25);
    auto out = pf::Archive::ForStoring();
    std::vector<const pf::Object*> ptrs;
    // The pointers are taken only once the vector is complete, as a later growth would move the
    // bars and leave them dangling.
    for (const auto& b : bars) ptrs.push_back(&b);
    out.WriteObjectArray(ptrs);

    auto in = pf::Archive::ForLoading(out.Bytes());
    const auto loaded = in.ReadObjectArray(&Q::classInfo);
    ASSERT_EQ(loaded.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const auto& b = static_cast<const Q&>(*loaded[i]);
        ExpectSameBar(b, bars[i]);
        EXPECT_EQ(b.GetSecond(), 0);
    }
    EXPECT_EQ(static_cast<const Q&>(*loaded[1]).GetVolume(), 4000000000u);
}

// The lengths cut the record at different fields: before the first integer, inside the fifth, one
// byte short of the full label and one byte short of the last double. Each must throw, not return
// a half-filled bar as if it were complete.
TEST_F(ChartSingleQuoteTest, TruncatedRecordIsRefused) {
    const char label[20] = "x";
    const std::vector<uint8_t> bytes = BarBytes(label);
    for (size_t n : {size_t{0}, size_t{19}, size_t{39}, size_t{99}}) {
        auto ar = pf::Archive::ForLoading(std::span<const uint8_t>(bytes.data(), n));
        Q q;
        EXPECT_THROW(q.Serialize(ar), pf::ArchiveError) << n;
    }
}

}  // namespace
