/*
 * Adds one process-wide atomic shift to the machine's time, and works out the shift that leaves
 * the opening hour.
 */
#include "sim/SimClock.h"

#include <atomic>

namespace {

std::atomic<std::time_t> g_shift{0};

}  // namespace

std::time_t SimTimeNow() { return std::time(nullptr) + g_shift.load(std::memory_order_relaxed); }

void SetSimClockShift(std::time_t seconds) { g_shift.store(seconds, std::memory_order_relaxed); }

std::time_t ClockShiftAwayFromTheOpen(std::time_t now) {
    constexpr long kOpen = kSimOpenMinute * 60L;
    std::tm tm{};
    localtime_r(&now, &tm);
    const long second = tm.tm_hour * 3600L + tm.tm_min * 60L + tm.tm_sec;
    if (second < kOpen - 10 * 60 || second >= kOpen + 60 * 60) return 0;
    // At 9:45 second is 35100, so 41400 - 35100 moves it 6300 seconds, to 11:30.
    return static_cast<std::time_t>(kOpen + 2 * 60 * 60 - second);
}
