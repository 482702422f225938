#pragma once
// Events with manual or automatic reset. An Event is a handle: copies refer to the one
// event, so a thread body can hold it by value and outlive the object it was copied from.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

namespace pf {

inline constexpr uint32_t kInfinite = 0xFFFFFFFFu;

enum class WaitResult { Signalled, TimedOut };

namespace detail {
struct EventState;
// Told (under the event's own lock) whenever the event is set; lets a waiter that also
// waits for other things wake up. Must not take any event lock from OnEventSet.
class EventObserver {
public:
    virtual void OnEventSet() = 0;
protected:
    ~EventObserver() = default;
};
}  // namespace detail

class Event {
public:
    enum class ResetMode { Auto, Manual };

    explicit Event(ResetMode mode = ResetMode::Auto, bool initiallySet = false);

    void Set();
    void Reset();
    // Auto reset: a successful wait consumes the signal (one waiter per Set).
    WaitResult Wait(uint32_t timeout_ms = kInfinite);
    // Looks without consuming.
    bool IsSet() const;
    bool IsManualReset() const;

    // Waits until any of the events is signalled; returns its index (the lowest signalled
    // one), or -1 on time-out. An auto-reset event is consumed only when its index is returned.
    static int WaitAny(const std::vector<Event*>& events, uint32_t timeout_ms = kInfinite);
    static int WaitAny(std::initializer_list<Event*> events, uint32_t timeout_ms = kInfinite);

    void AddObserver(detail::EventObserver* o);
    void RemoveObserver(detail::EventObserver* o);

    bool SameAs(const Event& other) const { return state_ == other.state_; }

private:
    bool TryConsume();
    std::shared_ptr<detail::EventState> state_;
};

}  // namespace pf
