#include "platform/threads/Mutex.h"

#include <chrono>

namespace pf {

Mutex::Mutex(bool initiallyOwned) {
    if (initiallyOwned) {
        owner_ = std::this_thread::get_id();
        count_ = 1;
    }
}

WaitResult Mutex::Wait(uint32_t timeout_ms) {
    const auto self = std::this_thread::get_id();
    std::unique_lock<std::mutex> lk(m_);
    if (count_ > 0 && owner_ == self) {
        ++count_;
        return WaitResult::Signalled;
    }
    auto freeNow = [&] { return count_ == 0; };
    if (timeout_ms == kInfinite) {
        cv_.wait(lk, freeNow);
    } else if (!cv_.wait_for(lk, std::chrono::milliseconds(timeout_ms), freeNow)) {
        return WaitResult::TimedOut;
    }
    owner_ = self;
    count_ = 1;
    return WaitResult::Signalled;
}

bool Mutex::Release() {
    std::lock_guard<std::mutex> lk(m_);
    if (count_ == 0 || owner_ != std::this_thread::get_id()) return false;
    if (--count_ == 0) {
        owner_ = std::thread::id();
        cv_.notify_one();
    }
    return true;
}

bool Mutex::IsOwnedByCurrentThread() const {
    std::lock_guard<std::mutex> lk(m_);
    return count_ > 0 && owner_ == std::this_thread::get_id();
}

}  // namespace pf
