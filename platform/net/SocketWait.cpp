/*
 * Lets a thread sleep in poll on several sockets and be woken through an eventfd that is polled
 * like one of them. Signal adds to the eventfd counter, WaitAnyReadable sees it as readable, and
 * Consume resets it. Watched events reach the same counter through observers.
 */
#include "platform/net/SocketWait.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace pf {

class WakeSignal::Watcher final : public detail::EventObserver {
public:
    explicit Watcher(WakeSignal& owner) : owner_(owner) {}
    ~Watcher() = default;
    void OnEventSet() override { owner_.Signal(); }

private:
    WakeSignal& owner_;
};

WakeSignal::WakeSignal() : fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

WakeSignal::~WakeSignal() {
    // Observers go before the descriptor is closed, since their callback writes to it.
    for (auto& [event, watcher] : watched_) {
        event.RemoveObserver(watcher);
        delete watcher;
    }
    if (fd_ >= 0) ::close(fd_);
}

void WakeSignal::Signal() {
    if (fd_ < 0) return;
    const uint64_t one = 1;
    // Non-blocking: a counter that is somehow full is signalled already.
    [[maybe_unused]] const ssize_t n = ::write(fd_, &one, sizeof one);
}

bool WakeSignal::Consume() {
    if (fd_ < 0) return false;
    uint64_t count = 0;
    // One read returns the whole count and resets it, so three Signals give one true; at zero the
    // non-blocking read fails.
    return ::read(fd_, &count, sizeof count) == static_cast<ssize_t>(sizeof count) && count > 0;
}

bool WakeSignal::Wait(uint32_t timeout_ms) {
    bool ready = false;
    const SOCKET fd = fd_;
    // A time-out and a poll error both come back as false.
    if (WaitAnyReadable(&fd, &ready, 1, timeout_ms) <= 0) return false;
    return Consume();
}

void WakeSignal::Watch(Event event) {
    auto* watcher = new Watcher(*this);
    event.AddObserver(watcher);
    // Checked after the observer is added, so a Set in between is not lost; a double signal merely
    // raises the count.
    if (event.IsSet()) Signal();
    watched_.emplace_back(std::move(event), watcher);
}

int WaitAnyReadable(const SOCKET* sockets, bool* ready, size_t count, uint32_t timeout_ms) {
    constexpr size_t kMax = 8;
    if (count > kMax) return -1;
    pollfd p[kMax];
    for (size_t i = 0; i < count; ++i) {
        p[i] = pollfd{sockets[i], POLLIN, 0};   // a negative descriptor is ignored by poll
        ready[i] = false;
    }
    using Clock = std::chrono::steady_clock;
    const bool forever = timeout_ms == kInfinite;
    const auto deadline = Clock::now() + std::chrono::milliseconds(forever ? 0 : timeout_ms);
    for (;;) {
        int wait = -1;
        if (!forever) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            wait = left < 0 ? 0 : static_cast<int>(left);
        }
        const int r = ::poll(p, static_cast<nfds_t>(count), wait);
        // A signal handler interrupted the sleep; the loop recomputes the time left, so 500 ms
        // interrupted after 200 polls for about 300 more.
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return r;
        // Any revents bit counts, as poll reports hang-ups and errors unasked.
        for (size_t i = 0; i < count; ++i) ready[i] = p[i].fd >= 0 && p[i].revents != 0;
        return r;
    }
}

}  // namespace pf
