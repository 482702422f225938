/*
 * Simulates a chart server: it parses requests, makes up price histories and composes the reply
 * frames. ReadChartRequest feeds Answer, which goes to Composite or to the daily, thirty-minute or
 * minute bars; all of these rest on Days for the day prices and on DayMinutes for the minutes
 * within a day. The random generators are seeded from the symbol key, and for minutes also from
 * the date, so the same clock and quotes give the same bars. Several methods change
 * `cfg_.dailyBars` for the length of a call and put it back, so calls on one object must not
 * overlap.
 */
#include "sim/ChartServer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <random>

#include "net/ServerFrame.h"
#include "sim/SimClock.h"
#include "sim/SimProtocol.h"

namespace {

constexpr int kOpenMinute = kSimOpenMinute;
// Length of the regular session. Minutes count from the open, so the last regular bar starts at
// kOpenMinute + 389.
constexpr int kDayMinutes = 390;
constexpr size_t kMaxKey = 127;

// Stable across runs and compilers, unlike std::hash.
uint64_t Fnv1a(std::string_view s) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

double Cents(double v) { return std::round(v * 100.0) / 100.0; }

// Takes one draw and gives steps of 0.0001. The sequence of mt19937_64 is fixed by the standard
// while the results of the library's distributions are not, so the plain remainder keeps histories
// the same everywhere.
double Uniform(std::mt19937_64& rng) { return static_cast<double>(rng() % 20001) / 10000.0 - 1.0; }  // -1..1

bool IsKey(std::string_view k) { return !k.empty() && k.size() <= kMaxKey && IsSafeFieldText(k); }

// Checks the bounds before reading. On failure `v` may hold part of the number, so it counts only
// when the result is true. Callers ask for at most five digits, which cannot overflow.
bool Digits(std::string_view s, size_t at, size_t n, int& v) {
    if (at + n > s.size()) return false;
    v = 0;
    for (size_t i = at; i < at + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
    }
    return true;
}

// "YYYYMMDD" and "HH:MM" (or "HH:MM:SS", seconds ignored).
bool ReadFrom(std::string_view date, std::string_view time, SimChartRequest& r) {
    int y = 0, m = 0, d = 0, hh = 0, mm = 0, ss = 0;
    if (date.size() != 8 || !Digits(date, 0, 4, y) || !Digits(date, 4, 2, m) || !Digits(date, 6, 2, d)) return false;
    if (m < 1 || m > 12 || d < 1 || d > 31) return false;
    // The length is settled first, so the fixed positions read below exist.
    if (time.size() != 5 && time.size() != 8) return false;
    if (!Digits(time, 0, 2, hh) || time[2] != ':' || !Digits(time, 3, 2, mm) || hh > 23 || mm > 59) return false;
    if (time.size() == 8 && (time[5] != ':' || !Digits(time, 6, 2, ss) || ss > 59)) return false;
    // The request is changed only after every check has passed. "20240315" with "09:45" gives
    // 20240315 and minute 585.
    r.hasFrom = true;
    r.fromDate = y * 10000 + m * 100 + d;
    r.fromMinute = hh * 60 + mm;
    return true;
}

bool ReadMultiplier(std::string_view s, double& out) {
    // An empty field keeps the default already in `out`.
    if (s.empty()) return true;
    double v = 0;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text must be used up, so "1.5x" fails. from_chars also reads "inf" and "nan",
    // which is why the value is checked to be finite.
    if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v) || std::fabs(v) > 1e6) return false;
    out = v;
    return true;
}

// The symbol key of a composite ticker: its kind prefix ('s', 'o', 'f') taken off.
std::string TickerKey(std::string_view ticker) {
    // A ticker of one character is kept whole, so the key does not become empty: "sUSMSFT" gives
    // "USMSFT" and "s" stays "s".
    if (ticker.size() > 1 && (ticker[0] == 's' || ticker[0] == 'o' || ticker[0] == 'f')) ticker.remove_prefix(1);
    return std::string(ticker);
}

// Packs a date so that comparing the numbers compares the dates: 2024, 3, 15 gives 20240315.
int DateOf(int y, int m, int d) { return y * 10000 + m * 100 + d; }

bool Before(const SimChartBar& b, const SimChartRequest& r) {
    if (!r.hasFrom) return false;
    const int date = DateOf(b.year, b.month, b.day);
    if (date != r.fromDate) return date < r.fromDate;
    // A daily bar has no time of day, so the one on the start date itself is kept whatever the
    // start minute.
    return b.hour >= 0 && b.hour * 60 + b.minute < r.fromMinute;
}

// Finer bars grouped into bars of `minutes`, counted from the open of each day.
std::vector<SimChartBar> Group(const std::vector<SimChartBar>& in, int minutes) {
    std::vector<SimChartBar> out;
    int lastDate = -1, lastBucket = -1;
    for (const SimChartBar& b : in) {
        const int date = DateOf(b.year, b.month, b.day);
        // With 30-minute bars, a bar 47 minutes after the open falls in bucket 1, which starts 30
        // minutes after the open. Bars before the open must not be passed in: the division rounds
        // toward zero, so they would land in bucket 0 with the first regular bars.
        const int bucket = (b.hour * 60 + b.minute - kOpenMinute) / minutes;
        // The date is compared too because bucket numbers repeat each day. Only the latest group
        // is looked at, so the input must be in time order.
        if (out.empty() || date != lastDate || bucket != lastBucket) {
            SimChartBar n = b;
            const int start = kOpenMinute + bucket * minutes;
            n.hour = start / 60;
            n.minute = start % 60;
            out.push_back(n);
            lastDate = date;
            lastBucket = bucket;
            continue;
        }
        SimChartBar& g = out.back();
        // The group keeps the open of its first bar and takes the close of each later one, so it
        // ends with the last.
        g.close = b.close;
        g.high = std::max(g.high, b.high);
        g.low = std::min(g.low, b.low);
        g.volume += b.volume;
    }
    return out;
}

// The compare chart's demonstration symbols, as settings: one whose history starts two
// trading days ago (alignment drops the other symbols' earlier bars), one halted every day
// from 11:00 to 11:19 (gap filling). Applied to minute, thirty-minute and daily histories.
struct CompareDemoSymbol {
    const char* key;
    int historyDays;           // trading days of history kept, 0 all
    int haltFrom, haltMinutes; // minutes after midnight and length of the daily halt, 0 none
};
constexpr CompareDemoSymbol kCompareDemoSymbols[] = {
    {"USCMPNEW", 2, 0, 0},
    {"USCMPHLT", 0, 11 * 60, 20},
};

void ShapeCompareDemoHistory(const std::string& key, std::vector<SimChartBar>& bars) {
    for (const CompareDemoSymbol& c : kCompareDemoSymbols) {
        if (key != c.key) continue;
        if (c.historyDays > 0) {
            // The distinct dates in bar order, oldest first, which relies on the bars being sorted
            // by date. Counting dates instead of bars lets the same setting work for minute and
            // daily histories.
            std::vector<int> dates;
            for (const SimChartBar& b : bars) {
                const int date = DateOf(b.year, b.month, b.day);
                if (dates.empty() || dates.back() != date) dates.push_back(date);
            }
            if (static_cast<int>(dates.size()) > c.historyDays) {
                // With 10 dates and 2 to keep, the first date kept is the one at index 8.
                const int first = dates[dates.size() - static_cast<size_t>(c.historyDays)];
                std::erase_if(bars, [&](const SimChartBar& b) { return DateOf(b.year, b.month, b.day) < first; });
            }
        }
        if (c.haltMinutes > 0)
            std::erase_if(bars, [&](const SimChartBar& b) {
                const int t = b.hour * 60 + b.minute;
                // The end is exclusive: minutes 660 to 679 go and 680 (11:20) stays. Daily bars,
                // with their negative hour, are left alone.
                return b.hour >= 0 && t >= c.haltFrom && t < c.haltFrom + c.haltMinutes;
            });
    }
}

// The candle demonstration symbol's daily bars, shaped counted back from the newest (k = 0):
// a steady climb to a peak 35 bars back and a steady fall since, gapped white and black bodies
// of two sizes, with a bearish key reversal, a shooting star and a bullish engulfing pair at
// the bars the header names. Counting from the newest keeps every suffix (the prior-day
// message's 1 and 20 bars) the same bars; the newest close stays the feed's previous close.
void ShapeCandleDemoHistory(const std::string& key, std::vector<SimChartBar>& bars) {
    if (key != kSimCandleDemoSymbol || bars.empty()) return;
    constexpr double kStep = 0.30;
    constexpr int kPeak = 35, kClimbStart = 95;
    const double anchor = bars.back().close;
    auto close = [&](int k) {
        // From the newest bar back, closes rise 0.30 a bar to anchor + 10.50 at k = 35, then fall
        // to anchor - 7.50 at k = 95. Older bars alternate between that level and 0.30 above it,
        // so a long history does not drift further down.
        if (k <= kPeak) return anchor + kStep * k;
        const int up = std::min(k, kClimbStart);
        return anchor + kStep * kPeak - kStep * (up - kPeak) + (k > kClimbStart && k % 2 ? kStep : 0.0);
    };
    auto body = [](int k) { return k % 2 ? 0.30 : 0.20; };
    auto upper = [](int k) { return k % 2 ? 0.05 : 0.10; };
    auto lower = [](int k) { return k % 2 ? 0.10 : 0.05; };
    const int n = static_cast<int>(bars.size());
    for (int i = 0; i < n; ++i) {
        const int k = n - 1 - i;
        SimChartBar& b = bars[static_cast<size_t>(i)];
        b.close = Cents(close(k));
        // Bars newer than the peak open above their close (black, falling); the peak and older
        // bars open below it (white, rising).
        b.open = Cents(k < kPeak ? b.close + body(k) : b.close - body(k));
        b.high = Cents(std::max(b.open, b.close) + upper(k));
        b.low = Cents(std::min(b.open, b.close) - lower(k));
        // The patterns below are built on the bar before, which the oldest bar lacks.
        if (i == 0) continue;
        // The loop runs from oldest to newest, so `p` already has its final values. A pattern
        // changes its own bar only; the next close is again computed from the anchor.
        const SimChartBar& p = bars[static_cast<size_t>(i - 1)];
        if (k == kSimCandleReversalBack) {  // opens above the close before, closes below its low
            b.open = Cents(p.close + 0.10);
            b.high = Cents(p.high + 0.15);
            b.close = Cents(p.low - 0.05);
            b.low = Cents(b.close - 0.05);
        } else if (k == kSimShootingStarBack) {  // small body at its low, long upper shadow
            b.open = Cents(p.close + 0.05);
            b.close = Cents(b.open + 0.10);
            b.high = Cents(b.close + 0.80);
            b.low = b.open;
        } else if (k == kSimEngulfingBack) {  // white body around the black one before
            b.open = Cents(p.close - 0.15);  // a body well above the run's 0.20/0.30 ones
            b.close = Cents(p.open + 0.15);
            b.high = Cents(b.close + 0.05);
            b.low = Cents(b.open - 0.05);
        }
    }
}

// The period charts' demonstration symbols: five years of daily bars (weekly, monthly and
// quarterly charts cross years) and thin out-of-hours minute bars, 04:00-09:29 and
// 16:00-20:00 (one bar at 04:00 and one at 05:57 every day, so a bar before 06:00 shows).
// Other symbols keep their regular-hours history.
constexpr const char* kLongHistorySymbols[] = {"USMSFT"};
// Five years of about 252 trading days, 1260 bars. Answer raises the daily count to this for these
// symbols.
constexpr int kLongHistoryDailyBars = 5 * 252;

bool HasLongHistory(const std::string& key) {
    return std::any_of(std::begin(kLongHistorySymbols), std::end(kLongHistorySymbols),
                       [&](const char* k) { return key == k; });
}

// Out-of-hours bars of one date around its regular bars: a sparse walk from the open before
// the session and from the close after it; nothing at or after `endMinute` (the market clock
// today, else past 20:00).
void AddOutOfHoursDay(const std::string& key, std::vector<SimChartBar>& day, int endMinute) {
    // Both walks start from regular prices, so a date without a regular bar gets no out-of-hours
    // bars. Today has them only once the session has produced its first minute.
    if (day.empty()) return;
    const SimChartBar first = day.front();
    const SimChartBar last = day.back();
    const int date = DateOf(first.year, first.month, first.day);
    // One generator serves both walks, so the walk before the session must run first; swapping
    // them would change the bars.
    std::mt19937_64 rng(Fnv1a(key) ^ (static_cast<uint64_t>(date) * 0xC2B2AE3D27D4EB4Full));
    auto walk = [&](double from, int begin, int end) {
        std::vector<SimChartBar> out;
        double price = from;
        const double sigma = std::max(0.01, from * 0.0004);
        for (int m = begin; m < end && m < endMinute; ++m) {
            // The two fixed minutes are kept without a draw. Of the others about one in six gets a
            // bar.
            const bool pinned = m == 4 * 60 || m == 5 * 60 + 57;
            if (!pinned && rng() % 6 != 0) continue;
            SimChartBar b;
            b.year = first.year;
            b.month = first.month;
            b.day = first.day;
            b.hour = m / 60;
            b.minute = m % 60;
            b.open = Cents(price);
            // The new price is this bar's close and the next bar's open, so prices join up across
            // the minutes left out. The floor keeps them at a cent or more.
            price = std::max(0.01, Cents(price + sigma * Uniform(rng)));
            b.close = price;
            b.high = std::max(b.open, b.close);
            b.low = std::min(b.open, b.close);
            b.volume = static_cast<int64_t>(10 * (1 + rng() % 20));
            out.push_back(b);
        }
        return out;
    };
    std::vector<SimChartBar> before = walk(first.open, 4 * 60, kOpenMinute);
    // The end is exclusive, so the extra minute lets a bar at 20:00 itself appear.
    std::vector<SimChartBar> after = walk(last.close, kOpenMinute + kDayMinutes, 20 * 60 + 1);
    day.insert(day.begin(), before.begin(), before.end());
    day.insert(day.end(), after.begin(), after.end());
}

// Minute history with each date's out-of-hours bars put around its regular bars.
std::vector<SimChartBar> WithOutOfHours(const std::string& key, const std::vector<SimChartBar>& bars, const std::tm& now) {
    const int today = DateOf(now.tm_year + 1900, now.tm_mon + 1, now.tm_mday);
    const int nowMinute = now.tm_hour * 60 + now.tm_min;
    std::vector<SimChartBar> out;
    out.reserve(bars.size() + bars.size() / 3);
    size_t i = 0;
    // Takes one run of equal dates at a time, so the bars must be grouped by date, as Intraday
    // delivers them.
    while (i < bars.size()) {
        const int date = DateOf(bars[i].year, bars[i].month, bars[i].day);
        size_t j = i;
        while (j < bars.size() && DateOf(bars[j].year, bars[j].month, bars[j].day) == date) ++j;
        std::vector<SimChartBar> day(bars.begin() + static_cast<std::ptrdiff_t>(i), bars.begin() + static_cast<std::ptrdiff_t>(j));
        // Today stops at the current minute. For other dates 24 * 60 lies past the last
        // out-of-hours minute and cuts nothing.
        AddOutOfHoursDay(key, day, date == today ? nowMinute : 24 * 60);
        out.insert(out.end(), day.begin(), day.end());
        i = j;
    }
    return out;
}

}  // namespace

// "US.MSFT" and "US\MSFT" both become "USMSFT". The separator is removed only at the third
// position and only when something follows it; other keys pass unchanged.
std::string ChartPlainKey(std::string_view k) {
    std::string s(k);
    if (s.size() > 3 && (s[2] == '.' || s[2] == '\\')) s.erase(2, 1);
    return s;
}

std::optional<SimChartRequest> ReadChartRequest(std::string_view frame) {
    if (frame.size() < 4 || frame.front() != kFrameSoh || frame.back() != kFrameEtx) return std::nullopt;
    const std::string_view body = frame.substr(1, frame.size() - 2);
    // A frame byte inside the body would mean two frames run together or a damaged one, so the
    // request is refused.
    for (char c : body)
        if (c == kFrameSoh || c == kFrameEtx || c == '\0') return std::nullopt;
    const auto f = SplitFrameFields(body);
    // Common to all requests: the field "A", a one-character code and a single digit. The digit is
    // checked but not kept.
    if (f.size() < 4 || f[0] != "A" || f[1].size() != 1 || f[2].size() != 1 || f[2][0] < '0' || f[2][0] > '9')
        return std::nullopt;
    SimChartRequest r;
    r.code = f[1][0];
    switch (r.code) {
    case '1': case '2': case '9':
        if (f.size() != 4 || !IsKey(f[3])) return std::nullopt;
        r.key = std::string(f[3]);
        return r;
    // These two codes are the plain requests with a start date and time added.
    case '8': case 'A':
        if (f.size() != 6 || !IsKey(f[3]) || !ReadFrom(f[4], f[5], r)) return std::nullopt;
        r.key = std::string(f[3]);
        return r;
    case 'F': {
        // letter + (V: ticker | other ticker), own ticker, multiplier 1, multiplier 2, seconds, key
        if ((f.size() != 9 && f.size() != 11) || f[3].empty()) return std::nullopt;
        r.letter = f[3][0];
        const std::string_view a = f[3].substr(1);
        if (r.letter == 'V') {
            // With 'V' the ticker follows the letter directly and the next field is not read. The
            // other letters put the second leg there and their own ticker in the next field.
            r.ticker = std::string(a);
        } else if (r.letter == 'N' || r.letter == 'B' || r.letter == 'S' || r.letter == 'W') {
            r.otherTicker = std::string(a);
            r.ticker = std::string(f[4]);
        } else {
            return std::nullopt;
        }
        // The other ticker may be empty, in which case Composite builds a series of a single
        // symbol. The own ticker is required.
        if (!IsKey(r.ticker) || (!r.otherTicker.empty() && !IsKey(r.otherTicker))) return std::nullopt;
        if (!ReadMultiplier(f[5], r.multiplier1) || !ReadMultiplier(f[6], r.multiplier2)) return std::nullopt;
        int seconds = 0;
        // Five digits at most, so 1 to 99999 seconds.
        if (f[7].empty() || f[7].size() > 5 || !Digits(f[7], 0, f[7].size(), seconds) || seconds < 1) return std::nullopt;
        r.barSeconds = seconds;
        if (!IsKey(f[8])) return std::nullopt;
        r.key = std::string(f[8]);
        if (f.size() == 11 && !ReadFrom(f[9], f[10], r)) return std::nullopt;
        return r;
    }
    default:
        return std::nullopt;
    }
}

CSimChartServer::CSimChartServer(SimChartConfig config, QuoteSource quotes) : cfg_(std::move(config)), quotes_(std::move(quotes)) {}

// Gives the end marker for a symbol that gets no bars, or 0 for one that is served. A symbol in
// both sets counts as refused, and a key with "ZZ" after its first two characters counts as
// unknown.
char CSimChartServer::StatusOf(const std::string& key) const {
    if (cfg_.refusedSymbols.count(key)) return '$';
    if (cfg_.unknownSymbols.count(key) || (key.size() >= 4 && key.compare(2, 2, "ZZ") == 0)) return '*';
    return 0;
}

// Walks back from today over weekdays until `count` days are found, then turns the list to oldest
// first. Moves are drawn from the newest day backwards, so asking for fewer days gives the same
// newest days as asking for more, and PriorDay agrees with the longer daily history.
std::vector<CSimChartServer::Day> CSimChartServer::Days(const std::string& key, const std::tm& now, int count) {
    std::vector<Day> days;  // newest first while built
    std::tm t{};
    t.tm_year = now.tm_year;
    t.tm_mon = now.tm_mon;
    t.tm_mday = now.tm_mday;
    // The local calendar date is placed at noon UTC, so stepping by 86400 seconds moves exactly
    // one calendar day whatever the local clock changes.
    t.tm_hour = 12;
    std::time_t cursor = timegm(&t);
    // Normalizes the fields and fills in the weekday, which the lines below test.
    gmtime_r(&cursor, &t);
    const bool todayTrades = t.tm_wday >= 1 && t.tm_wday <= 5;
    const SimDayQuote q = quotes_ ? quotes_(key) : SimDayQuote{};
    std::mt19937_64 rng(Fnv1a(key) ^ 0x5eedc4a27ull);
    // Without a usable quote the walk starts at 50.00.
    double close = q.previousClose > 0 ? q.previousClose : 50.0;
    bool first = true;
    while (static_cast<int>(days.size()) < count) {
        gmtime_r(&cursor, &t);
        const bool weekday = t.tm_wday >= 1 && t.tm_wday <= 5;
        if (weekday) {
            Day d;
            d.year = t.tm_year + 1900;
            d.month = t.tm_mon + 1;
            d.day = t.tm_mday;
            d.date = DateOf(d.year, d.month, d.day);
            // Today takes its prices from the quote and leaves `close` alone, so the trading day
            // before it closes at the quote's previous close. On a weekend this branch is skipped
            // and the newest weekday gets that close.
            if (first && todayTrades) {
                d.open = q.open > 0 ? q.open : close;
                d.close = q.last > 0 ? q.last : d.open;
            } else {
                // Walking back: the day before closed within 2% of this day's close.
                const double before = std::max(0.05, Cents(close / (1.0 + 0.02 * Uniform(rng))));
                d.close = Cents(close);
                d.open = std::max(0.01, Cents(before * (1.0 + 0.005 * Uniform(rng))));
                // Hands the close down to the next older day. From a close of 50.00 and a draw of
                // 1 the day before closes at 50 / 1.02 = 49.02, and this day's open lies within
                // 0.5% of that.
                close = before;
            }
            days.push_back(d);
        }
        first = false;
        cursor -= 86400;
    }
    std::reverse(days.begin(), days.end());
    return days;
}

// Makes a random path of `bars` minutes that starts at the day's open and ends at its close. Key
// and date seed the generator, so a full day comes out the same in each request that gives it the
// same open and close.
std::vector<SimChartBar> CSimChartServer::DayMinutes(const std::string& key, const Day& d, int bars) {
    std::vector<SimChartBar> out;
    if (bars <= 0) return out;
    std::mt19937_64 rng(Fnv1a(key) ^ (static_cast<uint64_t>(d.date) * 0x9E3779B97F4A7C15ull));
    const double sigma = std::max(0.01, d.open * 0.0006);
    // The running sum of the random steps, one entry per minute boundary, which is one more than
    // there are bars. It is drawn in full first, so path() can be called repeatedly without using
    // up draws.
    std::vector<double> w(static_cast<size_t>(bars) + 1, 0.0);
    for (size_t i = 1; i < w.size(); ++i) w[i] = w[i - 1] + sigma * Uniform(rng);
    const double n = bars;
    auto path = [&](int i) {
        if (i == 0) return d.open;
        if (i == bars) return d.close;
        // Adds to the straight line from open to close the walk minus its own straight line, so
        // the deviation is zero at both ends. Halfway through 390 bars that is the middle of open
        // and close plus w[195] - w[390] / 2.
        return std::max(0.01, Cents(d.open + (d.close - d.open) * i / n + w[static_cast<size_t>(i)] - w.back() * i / n));
    };
    out.reserve(static_cast<size_t>(bars));
    for (int i = 0; i < bars; ++i) {
        SimChartBar b;
        b.year = d.year;
        b.month = d.month;
        b.day = d.day;
        b.hour = (kOpenMinute + i) / 60;
        b.minute = (kOpenMinute + i) % 60;
        // A bar closes on the boundary where the next one opens, so the path has no gaps.
        b.open = path(i);
        b.close = path(i + 1);
        // The outer max keeps the high from falling below the body after rounding. For the low,
        // the floor of one cent comes first and is then lowered to the body if it lies above it.
        b.high = std::max(Cents(std::max(b.open, b.close) + sigma * std::fabs(Uniform(rng))), std::max(b.open, b.close));
        b.low = std::max(0.01, Cents(std::min(b.open, b.close) - sigma * std::fabs(Uniform(rng))));
        b.low = std::min(b.low, std::min(b.open, b.close));
        b.volume = static_cast<int64_t>(100 * (1 + rng() % 40));
        out.push_back(b);
    }
    return out;
}

std::vector<SimChartBar> CSimChartServer::Intraday(const std::string& key, const std::tm& now, int days) {
    const int today = DateOf(now.tm_year + 1900, now.tm_mon + 1, now.tm_mday);
    // Minutes of today's session already over: 0 before the open, 25 at 25 minutes after it and
    // 390 from the close on. Today's path ends at the quote's last price, so its earlier minutes
    // can shift between requests.
    const int soFar = std::clamp(now.tm_hour * 60 + now.tm_min - kOpenMinute, 0, kDayMinutes);
    std::vector<SimChartBar> out;
    for (const Day& d : Days(key, now, days)) {
        const bool isToday = d.date == today;
        const auto bars = DayMinutes(key, d, isToday ? soFar : kDayMinutes);
        out.insert(out.end(), bars.begin(), bars.end());
    }
    // Runs on the joined days because the history limit counts dates across the whole series.
    ShapeCompareDemoHistory(key, out);
    return out;
}

std::vector<SimChartBar> CSimChartServer::MinuteBars(const std::string& key, const std::tm& now) {
    if (HasLongHistory(key)) return WithOutOfHours(key, Intraday(key, now, cfg_.minuteDays), now);
    return Intraday(key, now, cfg_.minuteDays);
}

// The minute bars of the newest date that has any. Before today's first bar that is the trading
// day before, not an empty result.
std::vector<SimChartBar> CSimChartServer::DayPath(const std::string& key, const std::tm& now) {
    std::vector<SimChartBar> bars = MinuteBars(key, now);
    if (bars.empty()) return bars;
    const SimChartBar& last = bars.back();
    const auto first = std::find_if(bars.begin(), bars.end(), [&](const SimChartBar& b) {
        return b.year == last.year && b.month == last.month && b.day == last.day;
    });
    // `last` refers into `bars`, so it must not be used once this has moved the elements.
    bars.erase(bars.begin(), first);
    return bars;
}

std::vector<SimChartBar> CSimChartServer::ThirtyBars(const std::string& key, const std::tm& now) {
    // Starts from Intraday and not MinuteBars, so no bar from before the open reaches Group.
    return Group(Intraday(key, now, cfg_.thirtyDays), 30);
}

std::vector<SimChartBar> CSimChartServer::DailyBars(const std::string& key, const std::tm& now) {
    const int today = DateOf(now.tm_year + 1900, now.tm_mon + 1, now.tm_mday);
    // Asks for one day more than wanted because today, whose session may not be over, is taken off
    // again.
    auto days = Days(key, now, cfg_.dailyBars + 1);
    // On a weekend today is not in the list, so nothing is dropped here and the loop below removes
    // the extra oldest day.
    if (!days.empty() && days.back().date == today) days.pop_back();
    while (static_cast<int>(days.size()) > cfg_.dailyBars) days.erase(days.begin());
    std::vector<SimChartBar> out;
    out.reserve(days.size());
    for (const Day& d : days) {
        // Built from the same regular minutes that Intraday gives for a full day, so the daily
        // open, high, low, close and volume match them. The list is not empty, so front() and
        // back() are valid.
        const auto minutes = DayMinutes(key, d, kDayMinutes);
        SimChartBar b;
        b.year = d.year;
        b.month = d.month;
        b.day = d.day;
        b.hour = -1;
        b.open = minutes.front().open;
        b.close = minutes.back().close;
        b.high = b.open;
        b.low = b.open;
        for (const SimChartBar& m : minutes) {
            b.high = std::max(b.high, m.high);
            b.low = std::min(b.low, m.low);
            b.volume += m.volume;
        }
        out.push_back(b);
    }
    // The history is shortened first and the candles shaped after, since the shaping counts
    // positions back from the newest remaining bar.
    ShapeCompareDemoHistory(key, out);
    ShapeCandleDemoHistory(key, out);
    return out;
}

SimChartBar CSimChartServer::PriorDay(const std::string& key, const std::tm& now) {
    // DailyBars reads its length from the configuration, so the length is set to 1 for this call
    // and the saved configuration put back. With no day at all a default bar is returned.
    SimChartConfig saved = cfg_;
    cfg_.dailyBars = 1;
    auto bars = DailyBars(key, now);
    cfg_ = std::move(saved);
    return bars.empty() ? SimChartBar{} : bars.back();
}

std::optional<std::string> CSimChartServer::PriorDayFrame(const std::string& key, const std::tm& now) {
    if (StatusOf(key) != 0) return std::nullopt;
    const int keepDaily = cfg_.dailyBars;
    // The longest span below needs 20 days; the configured count is restored right after the bars
    // are made.
    cfg_.dailyBars = 20;
    const auto daily = DailyBars(key, now);
    cfg_.dailyBars = keepDaily;
    if (daily.empty()) return std::nullopt;
    // Merges the newest `n` days, or as many as there are. With 20 bars, span(5) starts at index
    // 15, keeps that day's open, widens the range and ends with the newest close.
    auto span = [&](size_t n) {
        SimChartBar g = daily[daily.size() - std::min(n, daily.size())];
        for (size_t i = daily.size() - std::min(n, daily.size()); i < daily.size(); ++i) {
            g.high = std::max(g.high, daily[i].high);
            g.low = std::min(g.low, daily[i].low);
            g.close = daily[i].close;
        }
        return g;
    };
    const SimDayQuote q = quotes_ ? quotes_(key) : SimDayQuote{};
    SimChartBar today;
    today.open = q.open;
    today.close = q.last;
    // The quote carries no range here, so today's high and low are just the larger and smaller of
    // open and last.
    today.high = std::max(q.open, q.last);
    today.low = std::min(q.open, q.last);
    const SimChartBar groups[] = {today, daily.back(), span(5), span(20)};
    // The frame holds 18 fields: the key, "0" and four prices each for today, the prior day, 5
    // days and 20 days. The prices go open, high, low, close, unlike the bar replies, where the
    // close comes second.
    std::vector<std::string> texts{key, "0"};
    for (const SimChartBar& g : groups)
        for (double v : {g.open, g.high, g.low, g.close}) texts.push_back(ChartPriceText(v));
    std::string frame{kFrameSoh, ']'};
    for (size_t i = 0; i < texts.size(); ++i) {
        if (!IsSafeFieldText(texts[i])) return std::nullopt;
        if (i) frame.push_back(',');
        frame += texts[i];
    }
    frame.push_back(kFrameEtx);
    return frame;
}

std::vector<std::string> CSimChartServer::Composite(const SimChartRequest& r, const std::tm& now) {
    std::vector<std::string> out;
    // Adds the end marker and returns the collected frames, so every way out of this method
    // finishes through it.
    auto end = [&](char marker) {
        if (auto f = ComposeChartEndReply(r.letter, r.key, marker)) out.push_back(std::move(*f));
        return out;
    };
    const std::string own = TickerKey(r.ticker);
    const std::string other = r.otherTicker.empty() ? std::string() : TickerKey(r.otherTicker);
    // One leg that is refused or unknown ends the whole reply, with no bars. The own symbol is
    // checked first, so its marker wins.
    for (const std::string* k : {&own, &other})
        if (!k->empty())
            if (const char s = StatusOf(*k)) return end(s);
    const auto ownBars = Intraday(own, now, cfg_.compositeDays);
    const auto otherBars = other.empty() ? std::vector<SimChartBar>{} : Intraday(other, now, cfg_.compositeDays);
    // One bar per minute of the chosen price kind; a VWAP restarts each day and opens where
    // the minute before closed.
    struct Prices {
        double open, high, low, close;
    };
    // Turns each minute into the price kind of the letter: 'B' one cent lower, 'S' one cent
    // higher, 'V' and 'W' the running VWAP, and otherwise the bar as it is. The result has one
    // entry per input bar, which the index pairing below needs.
    auto values = [&](const std::vector<SimChartBar>& bars) {
        std::vector<Prices> v;
        double turnover = 0, volume = 0, vwap = 0;
        int date = -1;
        for (const SimChartBar& b : bars) {
            const int d = DateOf(b.year, b.month, b.day);
            // The commas put all the resets under the one `if`, so the sums and the previous VWAP
            // start afresh on each new date.
            if (d != date) turnover = volume = 0, vwap = 0, date = d;
            turnover += (b.high + b.low + b.close) / 3.0 * static_cast<double>(b.volume);
            volume += static_cast<double>(b.volume);
            auto shifted = [&](double by) {
                auto at = [&](double x) { return std::max(0.01, x + by); };
                return Prices{at(b.open), at(b.high), at(b.low), at(b.close)};
            };
            switch (r.letter) {
            case 'B': v.push_back(shifted(-0.01)); break;
            case 'S': v.push_back(shifted(0.01)); break;
            case 'V': case 'W': {
                const double now = volume > 0 ? turnover / volume : b.close;
                // With 100 shares at a typical price of 10.00 and then 300 at 10.20, the second
                // bar closes at 4060 / 400 = 10.15 and opens at 10.00. The first bar of a day has
                // no earlier VWAP and opens at its own.
                const double open = vwap > 0 ? vwap : now;
                v.push_back({open, std::max(open, now), std::min(open, now), now});
                vwap = now;
                break;
            }
            default: v.push_back({b.open, b.high, b.low, b.close}); break;
            }
        }
        return v;
    };
    const auto ownValues = values(ownBars);
    const auto otherValues = values(otherBars);
    std::vector<SimChartBar> series;
    series.reserve(ownBars.size());
    for (size_t i = 0; i < ownBars.size(); ++i) {
        SimChartBar b = ownBars[i];
        const Prices& p = ownValues[i];
        if (other.empty()) {
            // A single symbol gives a flat bar at the minute's close; the range of a longer bar
            // then comes from grouping these points.
            b.open = b.close = b.high = b.low = Cents(p.close);
        } else {
            // A spread bar from both legs' bars: its ends from theirs, its range the widest the
            // legs' ranges allow.
            const Prices q = i < otherValues.size() ? otherValues[i] : Prices{0, 0, 0, 0};
            // The first multiplier belongs to the other ticker and the second to the own one: 2
            // and 1 with prices 10 and 15 give 5.
            auto spread = [&](double a, double own) { return r.multiplier1 * a - r.multiplier2 * own; };
            const double open = spread(q.open, p.open), close = spread(q.close, p.close);
            double high = std::max(open, close), low = std::min(open, close);
            // The spread is linear in both prices, so its extremes lie at the corners of the two
            // ranges. Trying all four also covers negative multipliers.
            for (double a : {q.high, q.low})
                for (double own : {p.high, p.low}) {
                    high = std::max(high, spread(a, own));
                    low = std::min(low, spread(a, own));
                }
            b.open = Cents(open);
            b.high = Cents(high);
            b.low = Cents(low);
            b.close = Cents(close);
        }
        series.push_back(b);
    }
    // Whole minutes only: 300 seconds give 5, and 90 or 30 give 1. The upper bound makes one bar
    // of a full session.
    const int minutes = std::clamp(r.barSeconds / 60, 1, kDayMinutes);
    for (const SimChartBar& b : Group(series, minutes)) {
        // Filtered after grouping, so a bar is judged by its start: one that begins before the
        // requested minute is dropped even when it reaches past it.
        if (Before(b, r)) continue;
        if (auto f = ComposeChartBarReply(r.letter, r.key, b, true)) out.push_back(std::move(*f));
    }
    return end('@');
}

std::vector<std::string> CSimChartServer::Answer(const SimChartRequest& r, const std::tm& now) {
    if (r.code == 'F') return Composite(r, now);
    // Code '2' gives daily bars ('H'), '9' and 'A' thirty-minute bars ('I'), and '1' and '8'
    // minute bars ('T').
    const char type = r.code == '2' ? 'H' : (r.code == '9' || r.code == 'A') ? 'I' : 'T';
    const std::string key = ChartPlainKey(r.key);
    std::vector<std::string> out;
    if (const char s = StatusOf(key)) {
        // This marker carries the key as it was asked, while bars and their end marker carry the
        // plain key.
        if (auto f = ComposeChartEndReply(type, r.key, s)) out.push_back(std::move(*f));
        return out;
    }
    const int keepDaily = cfg_.dailyBars;
    // Only raises the count, so a larger configured history stays. It is put back before the
    // frames are composed.
    if (type == 'H' && HasLongHistory(key)) cfg_.dailyBars = std::max(keepDaily, kLongHistoryDailyBars);
    const auto bars = type == 'H' ? DailyBars(key, now) : type == 'I' ? ThirtyBars(key, now) : MinuteBars(key, now);
    cfg_.dailyBars = keepDaily;
    for (const SimChartBar& b : bars) {
        if (Before(b, r)) continue;
        if (auto f = ComposeChartBarReply(type, key, b)) out.push_back(std::move(*f));
    }
    // Sent even when no bar is left after the start filter, so the reply is closed in that case
    // too.
    if (auto f = ComposeChartEndReply(type, key, '@')) out.push_back(std::move(*f));
    return out;
}

// ---- the VWAP range request ----

std::optional<SimVwapRequest> ReadVwapRequest(std::string_view frame) {
    if (frame.size() < 5 || frame.front() != kFrameSoh || frame.back() != kFrameEtx || frame[1] != 'H')
        return std::nullopt;
    // Leaves out SOH, 'H', the digit and ETX. The minimum of five bytes makes this at least one
    // character.
    const std::string_view body = frame.substr(3, frame.size() - 4);
    for (char c : body)
        if (c == kFrameSoh || c == kFrameEtx || c == '\0') return std::nullopt;
    SimVwapRequest r;
    if (frame[2] != '1' && frame[2] != '2') return std::nullopt;
    r.kindDigit = frame[2] - '0';
    const auto f = SplitFrameFields(body);
    // The five fields are the key, then date and time of the start, then date and time of the end.
    if (f.size() != 5 || !IsKey(f[0])) return std::nullopt;
    auto stamp = [](std::string_view date, std::string_view time, long long& out) {
        int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
        if (date.size() != 8 || time.size() != 6 || !Digits(date, 0, 4, y) || !Digits(date, 4, 2, mo) ||
            !Digits(date, 6, 2, d) || !Digits(time, 0, 2, h) || !Digits(time, 2, 2, mi) || !Digits(time, 4, 2, s))
            return false;
        if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59) return false;
        // Packs a moment into one number that sorts by time: 20240315 and 093000 give
        // 20240315093000, which needs more than 32 bits. A range whose end lies before its start
        // passes and simply matches no bar.
        out = static_cast<long long>(DateOf(y, mo, d)) * 1000000 + h * 10000 + mi * 100 + s;
        return true;
    };
    if (!stamp(f[1], f[2], r.from) || !stamp(f[3], f[4], r.to)) return std::nullopt;
    r.key = std::string(f[0]);
    return r;
}

// Adds up typical price times volume over the minute bars in the range. A symbol without data is
// not refused but answered like an empty range, with volume 0 and an empty VWAP field.
std::string CSimChartServer::VwapReply(const SimVwapRequest& r, const std::tm& now) {
    // Enough trading days to cover the week and a day that the client lets a user ask for.
    constexpr int kVwapDays = 8;
    double turnover = 0;
    int64_t volume = 0;
    const std::string key = ChartPlainKey(r.key);
    if (StatusOf(key) == 0) {
        for (const SimChartBar& b : Intraday(key, now, kVwapDays)) {
            const long long at = static_cast<long long>(DateOf(b.year, b.month, b.day)) * 1000000 + b.hour * 10000 + b.minute * 100;
            // Both ends are included and a bar counts by its starting second: 10:00:00 to 10:05:00
            // takes six bars, while a start of 10:00:30 leaves out the 10:00 bar.
            if (at < r.from || at > r.to) continue;
            turnover += (b.high + b.low + b.close) / 3.0 * static_cast<double>(b.volume);
            volume += b.volume;
        }
    }
    std::string vwap;
    // Without volume there is nothing to divide by, and the field stays empty instead of showing a
    // price of zero.
    if (volume > 0) {
        char text[32];
        std::snprintf(text, sizeof text, "%.4f", turnover / static_cast<double>(volume));
        vwap = text;
    }
    return std::string(1, kFrameSoh) + "h" + static_cast<char>('0' + r.kindDigit) + r.key + "," +
           std::to_string(volume) + "," + vwap + std::string(1, kFrameEtx);
}
