/*
 * Builds chart bars of a longer period by merging consecutive source bars. Intraday bars are
 * grouped by date and by a minute bucket counted from 06:00, then cut to a number of recent days;
 * daily data is passed through or grouped by week, month or quarter. Both paths keep one open bar,
 * merge into it while the group stays the same, and store it when the group changes or the input
 * ends. Source bars are expected in time order, as only neighbours are merged.
 */
#include "charts/ChartBarBuilders.h"

#include <cstdio>
#include <limits>
#include <mutex>
#include <string>

#include "shell/MarketHours.h"

namespace {

// Buckets count from 06:00.
constexpr int kBucketOrigin = 6 * 60;

int MinuteOfDay(const CChartSingleQuote& b) { return b.GetHour() * 60 + b.GetMinute(); }

bool SameDate(const CChartSingleQuote& a, const CChartSingleQuote& b) {
    return a.GetYear() == b.GetYear() && a.GetMonth() == b.GetMonth() && a.GetDay() == b.GetDay();
}

}  // namespace

// Open price, date and time stay those of the first bar in the group; the close is taken from the
// newest, so bars have to be merged in time order.
void MergeBarInto(CChartSingleQuote& bar, const CChartSingleQuote& next) {
    if (next.GetLow() < bar.GetLow()) bar.SetLow(next.GetLow());
    if (next.GetHigh() > bar.GetHigh()) bar.SetHigh(next.GetHigh());
    bar.SetClose(next.GetClose());
    // Added in 64 bits and capped at the 32-bit maximum, so a huge total does not wrap around to a
    // small one.
    const uint64_t sum = uint64_t{bar.GetVolume()} + next.GetVolume();
    bar.SetVolume(sum > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                             : static_cast<uint32_t>(sum));
}

namespace {

// The copy constructor leaves the change at 0: computed on the stored bar.
void Finish(const CChartSingleQuote& bar, std::vector<CChartSingleQuote>& dest) {
    dest.push_back(bar);
    dest.back().ComputeChange();
}

// Keeps the bars of the last `days` distinct dates.
void KeepLastDays(std::vector<CChartSingleQuote>& bars, int days) {
    if (bars.empty() || days <= 0) return;
    int changes = 0;
    for (size_t i = bars.size() - 1; i > 0; --i) {
        // Walking back from the newest bar, the change number `days` marks the first bar to keep:
        // with dates A, B, C and days 2, it lies between A and B. With fewer dates everything
        // stays.
        if (!SameDate(bars[i - 1], bars[i]) && ++changes == days) {
            bars.erase(bars.begin(), bars.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

template <class F>
int Locked(pf::CriticalSection* lock, F&& f) {
    // A null lock means that the work runs without locking.
    if (lock == nullptr) return f();
    std::lock_guard<pf::CriticalSection> g(*lock);
    return f();
}

}  // namespace

// Floor division: a bar before 06:00 (extended hours) must not share the 06:00 bucket, as
// truncation toward zero would make it.
int ChartBarBucket(int minuteOfDay, int minutes) {
    if (minutes <= 0) minutes = 1;
    const int n = minuteOfDay - kBucketOrigin;
    // With 5-minute bars, 06:00 gives 0, 05:59 and 05:55 both give -1, and 05:54 gives -2.
    return n >= 0 ? n / minutes : -((-n + minutes - 1) / minutes);
}

ChartSessionMinutes ChartSessionOf(std::string_view symbolKey) {
    // The first two characters of the key select the market region. If none is found, the session
    // keeps its default values.
    CMarketRegion* r = g_MarketHours.GetRegion(symbolKey.substr(0, std::min<size_t>(2, symbolKey.size())));
    ChartSessionMinutes s;
    if (r != nullptr) {
        s.open = r->openHour.load() * 60 + r->openMinute.load();
        s.close = r->closeHour.load() * 60 + r->closeMinute.load();
    }
    return s;
}

// Appends to dest without clearing it, and the returned count includes bars that were already
// there.
int AggregateMinuteBars(const std::vector<CChartSingleQuote>& source, std::vector<CChartSingleQuote>& dest,
                        int minutes, const ChartSessionMinutes& session, int extendedHours) {
    // A bar length of 0 or below would divide by it; one-minute bars are the nearest sense.
    if (minutes <= 0) minutes = 1;
    bool open = false;
    CChartSingleQuote current;
    int currentBucket = 0;
    for (const CChartSingleQuote& bar : source) {
        const int m = MinuteOfDay(bar);
        // Both session ends are inclusive, so a bar stamped exactly at the close is kept.
        if (extendedHours == 0 && (m < session.open || m > session.close)) continue;
        const int bucket = ChartBarBucket(m, minutes);
        // The date is compared as well, because the same bucket number comes back every day.
        if (open && bucket == currentBucket && SameDate(bar, current)) {
            MergeBarInto(current, bar);
            continue;
        }
        if (open) Finish(current, dest);
        current = bar;
        currentBucket = bucket;
        open = true;
    }
    // The last group has no successor to trigger its storing.
    if (open) Finish(current, dest);
    return static_cast<int>(dest.size());
}

int BuildIntradayBars(const std::vector<CChartSingleQuote>& source, std::vector<CChartSingleQuote>& dest,
                      pf::CriticalSection* lock, int minutes, int periodCode, const ChartSessionMinutes& session,
                      int extendedHours) {
    // Cleared before source is read, so the two must be different vectors.
    dest.clear();
    // The lock covers the reading of source; trimming touches only dest and runs after it is
    // released.
    Locked(lock, [&] { return AggregateMinuteBars(source, dest, minutes, session, extendedHours); });
    // Here the period code is the number of days to keep; 0 or less keeps them all.
    KeepLastDays(dest, periodCode);
    return static_cast<int>(dest.size());
}

int BuildIntradayBars(const std::vector<CChartSingleQuote>& source, std::vector<CChartSingleQuote>& dest,
                      pf::CriticalSection* lock, int minutes, int periodCode, std::string_view symbolKey,
                      int extendedHours) {
    return BuildIntradayBars(source, dest, lock, minutes, periodCode, ChartSessionOf(symbolKey), extendedHours);
}

int WeekOfYear(int year, int month, int day) {
    if (month < 1 || month > 12 || day < 1 || day > 31) return -1;
    return CChartSingleQuote::WeekNumber(year, month, day);
}

int QuarterOfMonth(int month) {
    if (month < 1 || month > 12) return 0;
    // Month 5 gives 4 / 3 + 1 = 2.
    return (month - 1) / 3 + 1;
}

int BuildDailyBars(const std::vector<CChartSingleQuote>& source, std::vector<CChartSingleQuote>& dest,
                   pf::CriticalSection* lock, int periodCode) {
    dest.clear();
    // 61 keeps single days, 62 groups by week, 63 by month and 64 by quarter; other codes leave
    // dest empty.
    if (periodCode < 61 || periodCode > 64) return 0;
    auto groupOf = [periodCode](const CChartSingleQuote& b) -> int {
        switch (periodCode) {
            case 62: return WeekOfYear(b.GetYear(), b.GetMonth(), b.GetDay());
            case 63: return b.GetMonth();
            case 64: return QuarterOfMonth(b.GetMonth());
            default: return 0;
        }
    };
    auto finish = [&](CChartSingleQuote& bar) {
        if (periodCode != 61) {
            char label[24];
            // A merged bar is labelled with the date of its first source bar, since merging leaves
            // the date alone.
            std::snprintf(label, sizeof label, "%4d%02d%02d", bar.GetYear(), bar.GetMonth(), bar.GetDay());
            bar.SetTimeText(label);
        }
        Finish(bar, dest);
    };
    Locked(lock, [&] {
        bool open = false;
        CChartSingleQuote current;
        int group = 0, year = 0;
        for (const CChartSingleQuote& bar : source) {
            const int g = groupOf(bar);
            // The year too: a month (or week) number seen again after a gap in the data is
            // another period.
            if (open && periodCode != 61 && g == group && bar.GetYear() == year) {
                MergeBarInto(current, bar);
                continue;
            }
            if (open) finish(current);
            current = bar;
            group = g;
            // Taken from the bar that opens the group, so a group does not continue into the next
            // year.
            year = bar.GetYear();
            open = true;
        }
        if (open) finish(current);
        return 0;
    });
    return static_cast<int>(dest.size());
}
