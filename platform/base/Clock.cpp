/*
 * Converts between calendar dates and day counts, and serves the tick and the local time from one
 * replaceable source. The free functions ask Source(), which yields the installed clock or, when
 * none is set, the system one. ManualClock holds its local time as a single millisecond count:
 * SetNow goes in through ToMs, Now comes back through FromMs, and Advance is a plain addition.
 */
#include "platform/base/Clock.h"

#include <chrono>
#include <ctime>

namespace pf {

// H. Hinnant's algorithms.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    // Years are counted from March so that the leap day falls at their end; January and February
    // belong to the year before. 1970-01-01 becomes day 306 of year 1969, and subtracting 719468
    // at the end brings it to 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

namespace {

// Rounds down where C++ division rounds towards zero: FloorDiv(-1, 12) is -1, not 0, so times
// before 1970 still leave a non-negative remainder.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

int64_t ToMs(const LocalDateTime& t) {
    // Months outside 1..12 roll into the year so that a normalised date comes out.
    int64_t month0 = t.month - 1;
    // Month 0 makes month0 -1, which gives December of the year before; month 13 gives January of
    // the next.
    const int64_t year = t.year + FloorDiv(month0, 12);
    month0 -= FloorDiv(month0, 12) * 12;
    // Days are added to the first of the month, so 32 January comes out as 1 February.
    const int64_t days = DaysFromCivil(year, month0 + 1, 1) + (t.day - 1);
    return ((days * 24 + t.hour) * 60 + t.minute) * 60000 + int64_t{t.second} * 1000 + t.millisecond;
}

LocalDateTime FromMs(int64_t ms) {
    LocalDateTime t;
    const int64_t days = FloorDiv(ms, 86400000);
    int64_t rest = ms - days * 86400000;
    CivilFromDays(days, t.year, t.month, t.day);
    t.hour = static_cast<int>(rest / 3600000);
    rest %= 3600000;
    t.minute = static_cast<int>(rest / 60000);
    rest %= 60000;
    t.second = static_cast<int>(rest / 1000);
    t.millisecond = static_cast<int>(rest % 1000);
    t.dayOfWeek = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
    return t;
}

class SystemClock final : public ClockSource {
public:
    uint64_t TickMs() override {
        using namespace std::chrono;
        return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
    LocalDateTime Now() override {
        using namespace std::chrono;
        const auto now = system_clock::now();
        const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count();
        const std::time_t secs = static_cast<std::time_t>(FloorDiv(ms, 1000));
        std::tm tm{};
        localtime_r(&secs, &tm);
        LocalDateTime t;
        t.year = tm.tm_year + 1900;
        t.month = tm.tm_mon + 1;
        t.day = tm.tm_mday;
        t.hour = tm.tm_hour;
        t.minute = tm.tm_min;
        t.second = tm.tm_sec > 59 ? 59 : tm.tm_sec;   // a leap second reads as :59
        t.millisecond = static_cast<int>(ms - FloorDiv(ms, 1000) * 1000);
        t.dayOfWeek = tm.tm_wday;
        return t;
    }
};

SystemClock g_systemClock;
std::atomic<ClockSource*> g_source{nullptr};

ClockSource& Source() {
    ClockSource* s = g_source.load(std::memory_order_acquire);
    return s ? *s : g_systemClock;
}

}  // namespace

uint32_t GetTickCount() { return static_cast<uint32_t>(Source().TickMs()); }
uint64_t GetTickCount64() { return Source().TickMs(); }
LocalDateTime GetLocalTime() { return Source().Now(); }

void SetClockSource(ClockSource* source) { g_source.store(source, std::memory_order_release); }

ManualClock::ManualClock() : nowMs_(ToMs(LocalDateTime{2026, 1, 5, 9, 30, 0, 0, 1})) {}

uint64_t ManualClock::TickMs() { return tick_.load(std::memory_order_acquire); }

LocalDateTime ManualClock::Now() {
    std::lock_guard<std::mutex> lock(nowLock_);
    return FromMs(nowMs_);
}

// The lock guards nowMs_ against a concurrent SetNow or Now; the tick is atomic because TickMs
// reads it without the lock.
void ManualClock::Advance(uint64_t ms) {
    std::lock_guard<std::mutex> lock(nowLock_);
    tick_.fetch_add(ms, std::memory_order_acq_rel);
    nowMs_ += static_cast<int64_t>(ms);
}

// The tick stays where it is, and the dayOfWeek passed in is ignored because FromMs works it out
// from the date.
void ManualClock::SetNow(const LocalDateTime& t) {
    std::lock_guard<std::mutex> lock(nowLock_);
    nowMs_ = ToMs(t);
}

}  // namespace pf
