#pragma once
#include <ctime>

// The simulator's market clock: the machine's, moved by a shift. Tests that start a simulator
// set a shift that keeps the market's time of day away from the open, where the day's history
// is only minutes long and grows while the test runs; a run must not depend on the hour it
// starts at. The shift is the process's: one simulator's clock at a time.
// The session's open, in minutes after midnight of the market clock.
constexpr int kSimOpenMinute = 9 * 60 + 30;

std::time_t SimTimeNow();
void SetSimClockShift(std::time_t seconds);

// The shift that moves a local time `now` out of the span from ten minutes before the open
// (9:30) to an hour after it, to two hours after the open on the same day; 0 elsewhere.
std::time_t ClockShiftAwayFromTheOpen(std::time_t now);
