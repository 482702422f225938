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

namespace {
// Told by a stop event (under that event's lock): only raises a flag of its own, so no lock of
// the mutex is ever taken inside an event's lock while the mutex's waiter looks at events.
class StopWatch final : public detail::EventObserver {
public:
    StopWatch(std::mutex& m, std::condition_variable& cv) : m_(m), cv_(cv) {}
    void OnEventSet() override {
        std::lock_guard<std::mutex> lk(m_);
        fired = true;
        cv_.notify_all();
    }
    bool fired = false;  // under m_

private:
    std::mutex& m_;
    std::condition_variable& cv_;
};
}  // namespace

WaitResult Mutex::WaitUnless(std::initializer_list<Event*> stops, uint32_t timeout_ms) {
    StopWatch watch(m_, cv_);
    for (Event* e : stops) e->AddObserver(&watch);
    // Registered first, then looked: a stop set between the two is seen either way.
    bool stopped = false;
    for (Event* e : stops) stopped = stopped || e->IsSet();
    WaitResult r = WaitResult::TimedOut;
    if (!stopped) {
        const auto self = std::this_thread::get_id();
        std::unique_lock<std::mutex> lk(m_);
        if (count_ > 0 && owner_ == self) {
            ++count_;
            r = WaitResult::Signalled;
        } else {
            auto ready = [&] { return count_ == 0 || watch.fired; };
            if (timeout_ms == kInfinite) cv_.wait(lk, ready);
            else cv_.wait_for(lk, std::chrono::milliseconds(timeout_ms), ready);
            if (count_ == 0 && !watch.fired) {
                owner_ = self;
                count_ = 1;
                r = WaitResult::Signalled;
            } else if (count_ == 0) {
                // Woken by the stop: a waiter that Release chose may still be asleep.
                cv_.notify_all();
            }
        }
    }
    for (Event* e : stops) e->RemoveObserver(&watch);
    return r;
}

bool Mutex::Release() {
    std::lock_guard<std::mutex> lk(m_);
    if (count_ == 0 || owner_ != std::this_thread::get_id()) return false;
    if (--count_ == 0) {
        owner_ = std::thread::id();
        // All: a waiter that is only looking for its stop must not take the one wake-up.
        cv_.notify_all();
    }
    return true;
}

bool Mutex::IsOwnedByCurrentThread() const {
    std::lock_guard<std::mutex> lk(m_);
    return count_ > 0 && owner_ == std::this_thread::get_id();
}

}  // namespace pf
