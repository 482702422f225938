#pragma once
// Pacing of a polling worker that nothing wakes: while work keeps coming it looks again
// every `hotPoll`; once `hotPeriod` passes without work it is idle and the caller goes back
// to its slow wait (1 ms on the stop event). Keeps latency low under load without spinning
// when the feed is quiet.
#include <chrono>
#include <thread>

namespace pf {

class IdlePacer {
public:
    using Clock = std::chrono::steady_clock;
    explicit IdlePacer(std::chrono::microseconds hotPoll = std::chrono::microseconds(100),
                       std::chrono::milliseconds hotPeriod = std::chrono::milliseconds(100))
        : hotPoll_(hotPoll), hotPeriod_(hotPeriod), last_(Clock::now() - hotPeriod) {}

    void Worked() { last_ = Clock::now(); }
    // True (after a short sleep) while recent work says more is coming; false when idle.
    bool SleepIfHot() {
        if (Clock::now() - last_ >= hotPeriod_) return false;
        std::this_thread::sleep_for(hotPoll_);
        return true;
    }

private:
    std::chrono::microseconds hotPoll_;
    std::chrono::milliseconds hotPeriod_;
    Clock::time_point last_;
};

}  // namespace pf
