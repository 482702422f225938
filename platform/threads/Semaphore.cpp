/*
 * Counts units under one mutex: a waiter sleeps until the count is above zero and takes one unit,
 * and a release adds units and wakes sleepers.
 */
#include "platform/threads/Semaphore.h"

#include <algorithm>
#include <chrono>

namespace pf {

Semaphore::Semaphore(int32_t initialCount, int32_t maximumCount)
    : count_(std::clamp(initialCount, 0, std::max(maximumCount, 1))), max_(std::max(maximumCount, 1)) {}

WaitResult Semaphore::Wait(uint32_t timeout_ms) {
    std::unique_lock<std::mutex> lk(m_);
    auto avail = [&] { return count_ > 0; };
    if (timeout_ms == kInfinite) {
        cv_.wait(lk, avail);
    } else if (!cv_.wait_for(lk, std::chrono::milliseconds(timeout_ms), avail)) {
        return WaitResult::TimedOut;
    }
    --count_;
    return WaitResult::Signalled;
}

bool Semaphore::Release(int32_t count, int32_t* previousCount) {
    std::lock_guard<std::mutex> lk(m_);
    // Compared as a difference so that no sum can overflow: with a maximum of 5 and a count of 3,
    // releasing 2 passes and 3 fails.
    if (count <= 0 || count > max_ - count_) return false;
    if (previousCount) *previousCount = count_;
    count_ += count;
    if (count == 1) cv_.notify_one(); else cv_.notify_all();
    return true;
}

int32_t Semaphore::Count() const {
    std::lock_guard<std::mutex> lk(m_);
    return count_;
}

}  // namespace pf
