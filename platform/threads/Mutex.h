#pragma once
// A lock owned by a thread, as the platform's mutex object: the owner may wait on it again
// (a count), only the owner can release it, and it is free when the count drops to zero.
#include <condition_variable>
#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <thread>

#include "platform/threads/Event.h"

namespace pf {

class Mutex {
public:
    explicit Mutex(bool initiallyOwned = false);
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    // Takes ownership (or adds to the count when the caller already owns it).
    WaitResult Wait(uint32_t timeout_ms = kInfinite);
    // The same, but gives up (TimedOut, not owned) as soon as one of `stops` is set: a thread
    // that must wait for the lock and still hear its stop sleeps instead of waiting in slices.
    // Signalled only when the caller owns it.
    WaitResult WaitUnless(std::initializer_list<Event*> stops, uint32_t timeout_ms = kInfinite);
    // False when the caller does not own it.
    bool Release();
    bool IsOwnedByCurrentThread() const;

private:
    mutable std::mutex m_;
    std::condition_variable cv_;
    std::thread::id owner_;
    uint32_t count_ = 0;
};

// Holds a Mutex (waiting without limit) for its scope.
class MutexGuard {
public:
    explicit MutexGuard(Mutex& m) : m_(m) { m_.Wait(); }
    ~MutexGuard() { m_.Release(); }
    MutexGuard(const MutexGuard&) = delete;
    MutexGuard& operator=(const MutexGuard&) = delete;

private:
    Mutex& m_;
};

}  // namespace pf
