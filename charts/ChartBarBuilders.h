#pragma once
// The bar series a chart draws, built from a symbol cache's minute or daily bars.
//
// - AggregateMinuteBars: minute bars into bars of `minutes` minutes, buckets counted from
//   06:00 and floored (ChartBarBucket); bars outside the market region's session (open..close, both included) are left
//   out unless `extendedHours`.
// - BuildIntradayBars: that, then only the bars of the last n distinct dates (n = the period
//   code: 1..5, or 30 for thirty-minute data).
// - BuildDailyBars (also AggregateCalendarBars): 61 one bar per daily bar; 62 weeks (the C
//   library's "%W" number), 63 months, 64 quarters, each within its year (a week over the
//   new year is two bars; a month seen again a year later is another bar). A grouped bar is the group's first bar
//   with the later highs and lows, the last close and the summed volume; its label is
//   "%4d%02d%02d".
//
// Every built bar has its change and percent change computed. The source is read while
// holding `lock` (the cache's period lock) when one is given; the destination belongs to the
// caller (its bar lock is the caller's business). The return value is the destination's bar
// count.
//
// Threading: the user-interface thread (a chart window's), like the callers.
#include <string_view>
#include <vector>

#include "chartdata/ChartSingleQuote.h"
#include "platform/threads/CriticalSection.h"

// The session of the market region of a symbol key (minutes after midnight, both included).
struct ChartSessionMinutes {
    int open = 9 * 60 + 30;
    int close = 16 * 60 + 30;
};
// From g_MarketHours by the key's first two characters.
ChartSessionMinutes ChartSessionOf(std::string_view symbolKey);

int AggregateMinuteBars(const std::vector<CChartSingleQuote>& source, std::vector<CChartSingleQuote>& dest,
                        int minutes, const ChartSessionMinutes& session, int extendedHours);

int BuildIntradayBars(const std::vector<CChartSingleQuote>& source, std::vector<CChartSingleQuote>& dest,
                      pf::CriticalSection* lock, int minutes, int periodCode, std::string_view symbolKey,
                      int extendedHours);
// The same with the session given (tests, and callers that already looked it up).
int BuildIntradayBars(const std::vector<CChartSingleQuote>& source, std::vector<CChartSingleQuote>& dest,
                      pf::CriticalSection* lock, int minutes, int periodCode, const ChartSessionMinutes& session,
                      int extendedHours);

int BuildDailyBars(const std::vector<CChartSingleQuote>& source, std::vector<CChartSingleQuote>& dest,
                   pf::CriticalSection* lock, int periodCode);
inline int AggregateCalendarBars(const std::vector<CChartSingleQuote>& source, std::vector<CChartSingleQuote>& dest,
                                 int periodCode) {
    return BuildDailyBars(source, dest, nullptr, periodCode);
}

// The bucket of a minute of the day for bars of `minutes` minutes: counted from 06:00, floored
// (05:57 with 5-minute bars is bucket -1, not the 06:00 bucket 0); minutes below 1 count as 1.
int ChartBarBucket(int minuteOfDay, int minutes);
// Adds `next` to `bar`: low, high, close and volume (held at the 32-bit maximum).
void MergeBarInto(CChartSingleQuote& bar, const CChartSingleQuote& next);

// "%W" of a date at 12:00 (-1 when the date is not one); 1..3 -> 1 ... 10..12 -> 4, else 0.
int WeekOfYear(int year, int month, int day);
int QuarterOfMonth(int month);
