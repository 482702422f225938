#pragma once
// Sleeping on several sockets at once, and waking such a sleeper for something else (a stop, a
// job). A server thread then sleeps until there is work instead of waking on a clock.
//
// Threading: WakeSignal::Signal may be called from any thread, also from a time-critical one:
// it takes no lock and never blocks. Wait, Consume and WaitAnyReadable belong to the sleeper.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/net/SocketTypes.h"
#include "platform/threads/Event.h"

namespace pf {

class WakeSignal {
public:
    WakeSignal();
    // Stops watching its events first.
    ~WakeSignal();
    WakeSignal(const WakeSignal&) = delete;
    WakeSignal& operator=(const WakeSignal&) = delete;

    // False when the system gave no descriptor (Signal then does nothing).
    bool Valid() const { return fd_ >= 0; }
    // Readable while signalled: put it among the sockets of WaitAnyReadable.
    SOCKET Handle() const { return fd_; }

    void Signal();
    // True when it had been signalled since the last Consume; clears it.
    bool Consume();
    // Sleeps until signalled or timeout_ms passes (kInfinite: no limit); true when signalled
    // (consumed).
    bool Wait(uint32_t timeout_ms);

    // Every Set of `event` signals this too (at once when it is set already). Watch before
    // the thread sleeps; the watch ends with this object.
    void Watch(Event event);

private:
    class Watcher;
    int fd_ = -1;
    std::vector<std::pair<Event, Watcher*>> watched_;
};

// Sleeps until one of `sockets` is readable (data, a client to accept, the peer's close or an
// error) or timeout_ms passes (kInfinite: no limit). Negative entries are left out. ready[i]
// says which are; returns how many (0 on time-out), or -1 on an error.
int WaitAnyReadable(const SOCKET* sockets, bool* ready, size_t count, uint32_t timeout_ms);

}  // namespace pf
