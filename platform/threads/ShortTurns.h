#pragma once
// For a thread that wakes often for a few microseconds of work and whose lateness is the
// user's (the socket reactor, the dispatcher, the ring workers and their waker): asks the
// scheduler for short turns on the CPU. A thread woken on a core that another thread holds
// then takes the core at once when its turn is the shorter, instead of waiting out the other's
// turn (milliseconds on a loaded machine). Its share of the CPU stays an ordinary thread's:
// the request needs no privilege and lowers no other thread's. Where the system does not know
// the request (an older kernel, another system), nothing changes.
//
// Threading: applies to the calling thread only.

namespace pf {

// The shortest turn the scheduler grants, in nanoseconds.
inline constexpr unsigned long long kShortTurnNs = 100000;

// Asks for turns of kShortTurnNs for the calling thread; true when the scheduler took the
// request. The threads it starts afterwards have ordinary turns (unless its nice value is
// negative, which they inherit with the short turns).
bool RequestShortTurns();
// The turn the scheduler keeps for thread `tid` of this process now (0: the calling thread),
// in nanoseconds; 0 when it cannot say.
unsigned long long CurrentTurnNs(int tid = 0);

}  // namespace pf
