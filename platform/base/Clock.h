#pragma once
// Millisecond tick counter and local time. Both go through one replaceable source so that
// tests control time; the default source reads the system clocks.
#include <atomic>
#include <cstdint>
#include <ctime>
#include <mutex>

namespace pf {

struct LocalDateTime {
    int year = 1970, month = 1, day = 1;      // month 1..12
    int hour = 0, minute = 0, second = 0, millisecond = 0;
    int dayOfWeek = 4;                        // 0 = Sunday
};

class ClockSource {
public:
    virtual ~ClockSource() = default;
    virtual uint64_t TickMs() = 0;              // monotonic, ms since an arbitrary start
    virtual LocalDateTime Now() = 0;            // local wall-clock time
};

// Days since 1970-01-01 of a proleptic Gregorian date (month 1..12), and back.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d);
void CivilFromDays(int64_t days, int& y, int& m, int& d);

// Wraps after ~49.7 days, as the platform's counter did; compare with unsigned subtraction.
uint32_t GetTickCount();
uint64_t GetTickCount64();
LocalDateTime GetLocalTime();

// Installs a source for tests (nullptr restores the system clock). Not owned.
void SetClockSource(ClockSource* source);

// A clock that tests move by hand. Advance moves the tick and the local time together;
// SetNow normalises its argument (second 75 becomes the next minute, dayOfWeek is
// recomputed from the date). Safe to read from other threads while a test moves it.
class ManualClock : public ClockSource {
public:
    ManualClock();   // tick 0, Monday 2026-01-05 09:30:00.000
    uint64_t TickMs() override;
    LocalDateTime Now() override;
    void Advance(uint64_t ms);
    void SetNow(const LocalDateTime& t);
private:
    std::atomic<uint64_t> tick_{0};
    std::mutex nowLock_;
    int64_t nowMs_;   // local time as ms since 1970-01-01 00:00 (no zone applied)
};

}  // namespace pf
