/*
 * Puts a thread to sleep on a 32-bit word and wakes it, through the futex system call on Linux and
 * through std::atomic's own wait and notify elsewhere.
 */
#include "platform/threads/WakeWord.h"

#if defined(__linux__)
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace pf {

// The kernel reads the word as a plain uint32_t, so the atomic must have exactly that size and
// keep no lock beside the value.
static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) && std::atomic<uint32_t>::is_always_lock_free);

#if defined(__linux__)

void WaitOnWord(std::atomic<uint32_t>& word, uint32_t expected) {
    // EINTR and EAGAIN (the word changed first) both mean: look again.
    ::syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAIT_PRIVATE, expected, nullptr, nullptr, 0);
}

void WakeWordWaiters(std::atomic<uint32_t>& word, int count) {
    ::syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAKE_PRIVATE, count, nullptr, nullptr, 0);
}

#else

void WaitOnWord(std::atomic<uint32_t>& word, uint32_t expected) { word.wait(expected); }

void WakeWordWaiters(std::atomic<uint32_t>& word, int count) {
    if (count == 1)
        word.notify_one();
    else
        word.notify_all();
}

#endif

}  // namespace pf
