/*
 * Implements events on a shared state of one mutex, one condition variable and a signalled flag.
 * Wait sleeps on the event's own condition variable, while WaitAny registers one observer with all
 * its events and sleeps on that observer. Set reaches both kinds of waiter while holding the
 * event's lock, so locks are taken in the order event, then waiter, and must not be taken the
 * other way round.
 */
#include "platform/threads/Event.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace pf {

namespace detail {
struct EventState {
    std::mutex m;
    std::condition_variable cv;
    bool signalled = false;
    bool manual = false;
    std::vector<EventObserver*> observers;
};
}  // namespace detail

namespace {
using SteadyClock = std::chrono::steady_clock;

SteadyClock::time_point DeadlineFor(uint32_t timeout_ms) {
    if (timeout_ms == kInfinite) return SteadyClock::time_point::max();
    return SteadyClock::now() + std::chrono::milliseconds(timeout_ms);
}

// One waiter of WaitAny; every event it waits on knows it while it waits.
class AnyWaiter final : public detail::EventObserver {
public:
    // pending remembers a Set that arrives while the waiter is looking at its events and not yet
    // sleeping; without it that wake-up would be lost.
    void OnEventSet() override {
        std::lock_guard<std::mutex> lk(m);
        pending = true;
        cv.notify_all();
    }
    std::mutex m;
    std::condition_variable cv;
    bool pending = false;
};
}  // namespace

Event::Event(ResetMode mode, bool initiallySet) : state_(std::make_shared<detail::EventState>()) {
    state_->manual = mode == ResetMode::Manual;
    state_->signalled = initiallySet;
}

// Wakes all waiters, but with auto reset the first to take the lock clears the flag and the others
// go on waiting. Two calls before any wait count as one signal.
void Event::Set() {
    std::lock_guard<std::mutex> lk(state_->m);
    state_->signalled = true;
    for (auto* o : state_->observers) o->OnEventSet();
    state_->cv.notify_all();
}

void Event::Reset() {
    std::lock_guard<std::mutex> lk(state_->m);
    state_->signalled = false;
}

bool Event::IsSet() const {
    std::lock_guard<std::mutex> lk(state_->m);
    return state_->signalled;
}

// Needs no lock, since manual is written only in the constructor.
bool Event::IsManualReset() const { return state_->manual; }

bool Event::TryConsume() {
    std::lock_guard<std::mutex> lk(state_->m);
    if (!state_->signalled) return false;
    if (!state_->manual) state_->signalled = false;
    return true;
}

WaitResult Event::Wait(uint32_t timeout_ms) {
    auto& s = *state_;
    std::unique_lock<std::mutex> lk(s.m);
    auto ready = [&] { return s.signalled; };
    if (timeout_ms == kInfinite) {
        s.cv.wait(lk, ready);
    } else if (!s.cv.wait_until(lk, DeadlineFor(timeout_ms), ready)) {
        return WaitResult::TimedOut;
    }
    // Still under the lock that saw the signal, so no other waiter can consume it in between.
    if (!s.manual) s.signalled = false;
    return WaitResult::Signalled;
}

void Event::AddObserver(detail::EventObserver* o) {
    std::lock_guard<std::mutex> lk(state_->m);
    state_->observers.push_back(o);
}

void Event::RemoveObserver(detail::EventObserver* o) {
    std::lock_guard<std::mutex> lk(state_->m);
    auto& v = state_->observers;
    // Removes every entry for o, so an event listed twice in WaitAny is cleared by the first call
    // and the second finds nothing.
    v.erase(std::remove(v.begin(), v.end(), o), v.end());
}

int Event::WaitAny(std::initializer_list<Event*> events, uint32_t timeout_ms) {
    return WaitAny(std::vector<Event*>(events), timeout_ms);
}

int Event::WaitAny(const std::vector<Event*>& events, uint32_t timeout_ms) {
    auto tryAll = [&]() -> int {
        // Stops at the first hit, which leaves the signals of later events untouched.
        for (size_t i = 0; i < events.size(); ++i)
            if (events[i]->TryConsume()) return static_cast<int>(i);
        return -1;
    };
    // Returns at once even with an infinite timeout, as no event could end the wait.
    if (events.empty()) return -1;
    int hit = tryAll();
    if (hit >= 0 || timeout_ms == 0) return hit;

    const auto deadline = DeadlineFor(timeout_ms);
    AnyWaiter w;
    for (auto* e : events) e->AddObserver(&w);
    for (;;) {
        // Registered first, then looked: a Set between the two is seen either way.
        hit = tryAll();
        if (hit >= 0) break;
        std::unique_lock<std::mutex> lk(w.m);
        if (!w.cv.wait_until(lk, deadline, [&] { return w.pending; })) {
            // Released first because TryConsume takes an event's lock; holding w.m here could
            // deadlock with a Set that holds that lock and waits for w.m.
            lk.unlock();
            hit = tryAll();
            break;
        }
        // Cleared before looking again, so a later Set marks it anew. The next look may still find
        // nothing if another thread took the signal.
        w.pending = false;
    }
    // Must happen before w goes out of scope. Once RemoveObserver has had the event's lock, no Set
    // on that event can still be calling w.
    for (auto* e : events) e->RemoveObserver(&w);
    return hit;
}

}  // namespace pf
