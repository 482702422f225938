#pragma once
// A counting semaphore with a maximum, as the platform's: Wait takes one unit, Release
// gives units back and fails (changing nothing) when that would pass the maximum.
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/threads/Event.h"

namespace pf {

class Semaphore {
public:
    Semaphore(int32_t initialCount, int32_t maximumCount);
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    WaitResult Wait(uint32_t timeout_ms = kInfinite);
    // previousCount, when given, receives the count before the release.
    bool Release(int32_t count = 1, int32_t* previousCount = nullptr);
    int32_t Count() const;
    int32_t Maximum() const { return max_; }

private:
    mutable std::mutex m_;
    std::condition_variable cv_;
    int32_t count_;
    const int32_t max_;
};

}  // namespace pf
