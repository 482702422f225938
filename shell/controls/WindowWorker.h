#pragma once
// CWindowWorker: the ring worker of a data window whose handler works on the window itself
// (its lists, its captions). Its CRingWorker, a strand of the ring worker pool
// (RingWorkerPool.h), co-owns the ring and a small gate, never the window: each message is
// handled under the gate's lock while the gate is open, and Stop closes the gate. After Stop
// has returned the handler is never called again.
//
// Stop waits at most its time-out, whatever the handler does (the user-interface thread calls
// it). When the handler still holds a message then, it is left to finish on its pool thread
// (one line in the connection log) and the window it works on stays alive until it has: the
// window given to Start is no longer deleted with its frame but on its own thread once the late
// handler returned. Without such a window the handler must touch only what it co-owns.
//
// Threading: Start and Stop on the user-interface thread; the handler runs on one pool thread
// at a time and must not wait for the user-interface thread (it posts).
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "shell/controls/MessageRing.h"

namespace pf {
class View;
}

class CWindowWorker {
public:
    using Handler = std::function<void(const char* message, int length)>;

    CWindowWorker() = default;
    // Stops as Stop() does.
    ~CWindowWorker();
    CWindowWorker(const CWindowWorker&) = delete;
    CWindowWorker& operator=(const CWindowWorker&) = delete;

    // Starts once (a running worker stays as it is): a strand of the pool, named `name` in the
    // logs, hands `ring`'s messages to `handler`, which works on `window` (kept alive past a late
    // Stop when the framework owns it). False when the worker could not be started.
    bool Start(std::shared_ptr<CMessageRing> ring, Handler handler, std::string name, pf::View* window = nullptr);
    // Stops the strand and closes the gate, waiting at most `timeoutMs` in all. False when a
    // handler was still running then (logged; its pool thread is never killed).
    bool Stop(uint32_t timeoutMs = CRingWorker::kStopTimeoutMs);
    // Started and not ended.
    bool Running() const { return worker_ != nullptr && !worker_->HasEnded(); }
    // Messages the worker took since Start (0 when none runs).
    uint64_t Handled() const { return worker_ ? worker_->Handled() : 0; }

private:
    struct Gate {
        std::mutex lock;       // held while a message is handled
        Handler handler;       // empty once closed
        // Set by a Stop that gave up waiting; `release` (under releaseLock) is then run by the
        // late handler once it has returned.
        std::mutex releaseLock;
        bool abandoned = false;
        std::function<void()> release;
    };
    static void Handle(Gate& gate, const char* message, int length);

    std::shared_ptr<Gate> gate_;
    std::unique_ptr<CRingWorker> worker_;
    std::string name_;
    pf::View* window_ = nullptr;
};
