#pragma once
// The worker plumbing the futures windows' feeds share (the order box and the DOM window): the
// worker thread that empties a window's ring through its parse-and-hand-over step, and the
// emptying of what waits on a symbol change.
//
// Threading: called on the user-interface thread; `feed` runs on the worker thread.
#include <memory>
#include <string>

#include "futures/FuturesFeedFields.h"
#include "shell/controls/MessageRing.h"
#include "shell/controls/SessionState.h"

namespace futures_feed {

using FeedStep = void (*)(FeedHandover& h, const char* message, int length);

// Starts the worker once; the worker co-owns the ring and the handover.
inline void StartFeedWorker(std::unique_ptr<CRingWorker>& worker, const std::shared_ptr<CMessageRing>& ring,
                            const std::shared_ptr<FeedHandover>& handover, FeedStep feed, const char* name) {
    if (worker) return;
    std::shared_ptr<FeedHandover> h = handover;
    worker = std::make_unique<CRingWorker>(
        ring, [h, feed](const char* message, int length) { feed(*h, message, length); }, name);
    worker->Start();
}

// Stops and joins the worker; one that does not end in time is logged and let go.
inline void StopFeedWorker(std::unique_ptr<CRingWorker>& worker, const char* name) {
    if (!worker) return;
    if (!worker->Stop(CRingWorker::kStopTimeoutMs)) WriteConnectionLog(std::string(name) + " worker did not end in time");
    worker.reset();
}

// The ring and the handed-over messages emptied: nothing of the old symbol is applied.
inline void DropQueuedFeed(CMessageRing& ring, FeedHandover& h) {
    ring.Reset();
    std::lock_guard<std::mutex> g(h.lock);
    h.messages.clear();
}

}  // namespace futures_feed
