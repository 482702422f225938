#include "platform/threads/ShortTurns.h"

#if defined(__linux__)
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#endif

namespace pf {

#if defined(__linux__)

namespace {

// The kernel's struct sched_attr (first version, 48 bytes), which the C library does not declare everywhere.
struct SchedAttr {
    uint32_t size;
    uint32_t policy;
    uint64_t flags;
    int32_t nice;
    uint32_t priority;
    uint64_t runtime;    // for an ordinary thread: the turn it asks for
    uint64_t deadline;
    uint64_t period;
};

constexpr uint64_t kResetOnFork = 0x01;   // SCHED_FLAG_RESET_ON_FORK

bool ReadAttr(SchedAttr& a, int tid = 0) {
    std::memset(&a, 0, sizeof a);
    return ::syscall(SYS_sched_getattr, tid, &a, sizeof a, 0) == 0;
}

}  // namespace

bool RequestShortTurns() {
    SchedAttr a;
    if (!ReadAttr(a)) return false;
    // Only an ordinary thread: a real-time or deadline one is left as it was set.
    if (a.policy != SCHED_OTHER && a.policy != SCHED_BATCH) return false;
    a.size = sizeof a;
    // Keeps the nice value read above. A thread this one starts (a pool's grower, a resolver,
    // a handler's helper) would inherit the short turns: the kernel resets them in it. The
    // reset would also raise a negative nice value to 0 in it, so such a thread passes them on
    // (and a reset asked for before stays: taking it back needs privilege).
    a.flags = (a.nice >= 0 || (a.flags & kResetOnFork) != 0) ? kResetOnFork : 0;
    a.runtime = kShortTurnNs;
    if (::syscall(SYS_sched_setattr, 0, &a, 0) != 0) return false;
    // A kernel that does not use the request for ordinary threads takes it and forgets it.
    return CurrentTurnNs() == kShortTurnNs;
}

unsigned long long CurrentTurnNs(int tid) {
    SchedAttr a;
    return ReadAttr(a, tid) ? a.runtime : 0;
}

#else

bool RequestShortTurns() { return false; }
unsigned long long CurrentTurnNs(int) { return 0; }

#endif

}  // namespace pf
