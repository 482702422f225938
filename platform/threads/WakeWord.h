#pragma once
// Sleeping on a 32-bit word: the cheapest wait there is for one sleeper and one waker that
// already agree, through atomics of their own, on when a sleep is due (a ring's reader and its
// writers). Unlike std::atomic::wait, the wait never spins or yields first: a thread that waits
// is asleep at once and costs nothing until a wake-up.
//
// Threading: any thread may wait or wake. A wait may return without a wake-up (as any futex
// wait may); the caller looks at its own state again.
#include <atomic>
#include <cstdint>

namespace pf {

// Sleeps while `word` still holds `expected`; returns at once when it does not.
void WaitOnWord(std::atomic<uint32_t>& word, uint32_t expected);
// Wakes up to `count` threads sleeping on `word` (the caller changes the word first).
void WakeWordWaiters(std::atomic<uint32_t>& word, int count);

}  // namespace pf
