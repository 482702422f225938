#pragma once
// CWindowWorker: the ring worker of a data window whose handler works on the window itself
// (its lists, its captions). Its CRingWorker, a strand of the ring worker pool
// (RingWorkerPool.h), co-owns the ring and a small gate, never the window: each message is
// handled under the gate's lock while the gate is open, and Stop closes the gate once the
// strand has been asked to stop and has ended. A handler that does not end within the time-out
// is left to finish on its pool thread (one line in the connection log), and after Stop has
// returned it reaches the window no more: Stop waits for the message in hand, and the closed
// gate drops everything later. The window may then be destroyed.
//
// Threading: Start and Stop on the user-interface thread; the handler runs on one pool thread
// at a time and must not wait for the user-interface thread (it posts), since Stop waits for it.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "shell/controls/MessageRing.h"

class CWindowWorker {
public:
    using Handler = std::function<void(const char* message, int length)>;

    CWindowWorker() = default;
    // Stops as Stop() does.
    ~CWindowWorker();
    CWindowWorker(const CWindowWorker&) = delete;
    CWindowWorker& operator=(const CWindowWorker&) = delete;

    // Starts once (a running worker stays as it is): the thread named `name` hands `ring`'s
    // messages to `handler`. False when the thread could not be started.
    bool Start(std::shared_ptr<CMessageRing> ring, Handler handler, std::string name);
    // Asks the thread to stop, joins it for up to `timeoutMs` and closes the gate. False when
    // the thread did not end in time (it is detached and logged, never killed).
    bool Stop(uint32_t timeoutMs = CRingWorker::kStopTimeoutMs);
    // Started and not ended.
    bool Running() const { return worker_ != nullptr && !worker_->HasEnded(); }
    // Messages the thread took since Start (0 when none runs).
    uint64_t Handled() const { return worker_ ? worker_->Handled() : 0; }

private:
    struct Gate {
        std::mutex lock;
        Handler handler;   // empty once closed
    };

    std::shared_ptr<Gate> gate_;
    std::unique_ptr<CRingWorker> worker_;
    std::string name_;
};
