#pragma once
// Threads that are created suspended, started, asked to stop and joined with a time-out.
// A thread is never killed: one that does not end in time is detached and keeps running on
// state that it co-owns (its body, its stop state), and one line goes to the thread log sink.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "platform/threads/Event.h"

namespace pf {

// Stored and reported only; Linux gives ordinary users no portable way to raise it.
enum class ThreadPriority { Idle, Lowest, BelowNormal, Normal, AboveNormal, Highest, TimeCritical };

// Where the "did not end, detached" lines go. A higher layer installs its log file here;
// an empty function restores the default (standard error). Callable from any thread.
void SetThreadLogSink(std::function<void(std::string_view)> sink);
void WriteThreadLog(std::string_view line);

namespace detail {
struct StopState;
// A user-interface layer installs a wait that keeps handling messages sent to the waiting
// thread (Join on that thread then never deadlocks with a worker sending to it).
using BlockingWaitHook = WaitResult (*)(Event& ev, uint32_t timeout_ms);
void SetBlockingWaitHook(BlockingWaitHook hook);
WaitResult BlockingWait(Event& ev, uint32_t timeout_ms);
}  // namespace detail

// A running body's view of its stop request; cheap to copy, valid after the Thread is gone.
class StopToken {
public:
    StopToken();
    bool StopRequested() const;
    // Sleeps up to timeout_ms, waking early on a stop request; true when asked to stop.
    bool WaitForStop(uint32_t timeout_ms) const;
    // Manual reset; set by the stop request.
    Event StopEvent() const;
    void RequestStop() const;

private:
    std::shared_ptr<detail::StopState> s_;
};

// Base of worker classes whose body is a virtual Run(). Hand it to a Thread as a
// shared_ptr: the running thread co-owns it, so it outlives a Thread that gave up on it.
class Worker {
public:
    virtual ~Worker() = default;
    virtual void Run() = 0;

protected:
    bool StopRequested() const { return token_.StopRequested(); }
    bool WaitForStop(uint32_t timeout_ms) const { return token_.WaitForStop(timeout_ms); }
    const StopToken& Token() const { return token_; }

private:
    friend class Thread;
    StopToken token_;
};

class Thread {
public:
    static constexpr uint32_t kDefaultJoinTimeoutMs = 5000;

    explicit Thread(std::function<void(const StopToken&)> body, std::string name = {});
    explicit Thread(std::function<void()> body, std::string name = {});
    explicit Thread(std::shared_ptr<Worker> worker, std::string name = {});
    // A still-running thread is asked to stop and joined with the default time-out.
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Lets the suspended thread run; false if already started or the thread cannot be made.
    bool Start();
    bool Resume() { return Start(); }

    void SetPriority(ThreadPriority p) { priority_.store(p); }
    ThreadPriority GetPriority() const { return priority_.load(); }

    void RequestStop();
    bool StopRequested() const { return token_.StopRequested(); }
    const StopToken& Token() const { return token_; }
    Event StopEvent() const { return token_.StopEvent(); }

    // Waits for the body to return without giving up on it.
    bool WaitForEnd(uint32_t timeout_ms);
    // True when the body ended and the thread was joined. False when it did not end in time:
    // it is detached (it keeps what it co-owns) and one log line says so.
    bool Join(uint32_t timeout_ms = kDefaultJoinTimeoutMs);

    // The time-out the destructor joins with (kDefaultJoinTimeoutMs unless changed).
    void SetJoinTimeoutOnDestroy(uint32_t timeout_ms) { destroyTimeoutMs_ = timeout_ms; }

    bool IsStarted() const { return started_; }
    bool HasEnded() const;
    bool IsDetached() const { return detached_; }
    // Manual reset; set when the body has returned.
    Event EndedEvent() const;
    std::thread::id Id() const { return id_; }
    const std::string& Name() const;

private:
    struct Shared;
    std::shared_ptr<Shared> s_;
    StopToken token_;
    std::thread thread_;
    std::thread::id id_;
    std::atomic<ThreadPriority> priority_{ThreadPriority::Normal};
    uint32_t destroyTimeoutMs_ = kDefaultJoinTimeoutMs;
    bool started_ = false;
    bool detached_ = false;
};

}  // namespace pf
