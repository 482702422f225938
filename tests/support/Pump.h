#pragma once
// Pumping the test thread's message loop until something holds, bounded in time.
#include <chrono>
#include <functional>
#include <thread>

#include "platform/ui/MessageLoop.h"

namespace test_support {

// Handles the loop's messages until done() holds or timeoutMs passes.
inline bool PumpUntil(pf::MessageLoop& loop, const std::function<bool()>& done, int timeoutMs = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        loop.PumpPending();
        if (done()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Only where something must NOT happen.
inline void PumpFor(pf::MessageLoop& loop, int ms) {
    PumpUntil(loop, [] { return false; }, ms);
}

}  // namespace test_support
