#pragma once
// A short look for work before a sleep: a thread that just finished some work often finds the
// next piece within microseconds, and a look saves the system calls of a sleep and a wake-up.
// Bounded by a time limit, and only for after work: a quiet thread sleeps at once.
#include <chrono>

namespace pf {

// Calls `ready` with a pause between calls until it returns true (true) or `limit` passes
// (false).
template <class Ready>
bool SpinBriefly(std::chrono::microseconds limit, Ready&& ready) {
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        for (int i = 0; i < 64; ++i) {
            if (ready()) return true;
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#elif defined(__aarch64__)
            asm volatile("yield");
#endif
        }
        if (std::chrono::steady_clock::now() >= until) return false;
    }
}

}  // namespace pf
