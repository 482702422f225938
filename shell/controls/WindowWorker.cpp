#include "shell/controls/WindowWorker.h"

#include <utility>

#include "platform/ui/MessageLoop.h"
#include "platform/ui/doc/View.h"
#include "shell/controls/SessionState.h"

namespace {

constexpr pf::UINT kReleaseWindow = pf::WM_USER + 1;

// A target on the calling (user-interface) thread that deletes `window` when it is posted
// kReleaseWindow, from any thread; when the loop is gone first the window stays (the process
// is ending). Null when the thread has no loop.
pf::HWND DeleterOnThisThread(pf::View* window) {
    return pf::RegisterTarget([window](pf::HWND self, pf::UINT message, pf::WPARAM, pf::LPARAM) -> pf::LRESULT {
        if (message != kReleaseWindow) return 0;
        delete window;
        pf::UnregisterTarget(self);
        return 0;
    });
}

}  // namespace

CWindowWorker::~CWindowWorker() { Stop(); }

void CWindowWorker::Handle(Gate& gate, const char* message, int length) {
    std::function<void()> release;
    {
        std::lock_guard g(gate.lock);
        if (gate.handler) gate.handler(message, length);
        std::lock_guard r(gate.releaseLock);
        if (gate.abandoned) {
            gate.handler = nullptr;
            release = std::move(gate.release);
            gate.release = nullptr;
        }
    }
    if (release) release();
}

bool CWindowWorker::Start(std::shared_ptr<CMessageRing> ring, Handler handler, std::string name, pf::View* window) {
    if (worker_) return true;
    name_ = std::move(name);
    window_ = window;
    gate_ = std::make_shared<Gate>();
    gate_->handler = std::move(handler);
    worker_ = std::make_unique<CRingWorker>(
        std::move(ring), [gate = gate_](const char* message, int length) { Handle(*gate, message, length); }, name_);
    return worker_->Start();
}

bool CWindowWorker::Stop(uint32_t timeoutMs) {
    if (!worker_) return true;
    const bool ended = worker_->Stop(timeoutMs);
    Gate& gate = *gate_;
    bool late = false;
    if (ended) {
        std::lock_guard g(gate.lock);
        gate.handler = nullptr;
    } else {
        // The time-out is spent: the gate's lock is tried, never waited for. A handler still
        // in hand closes the gate itself when it returns and lets the window go then.
        const pf::HWND deleter =
            window_ != nullptr && window_->m_bAutoDelete ? DeleterOnThisThread(window_) : pf::HWND{};
        {
            std::lock_guard r(gate.releaseLock);
            gate.abandoned = true;
            if (deleter) gate.release = [deleter] { pf::PostMessage(deleter, kReleaseWindow, 0, 0); };
        }
        if (gate.lock.try_lock()) {
            std::lock_guard g(gate.lock, std::adopt_lock);
            gate.handler = nullptr;
            std::lock_guard r(gate.releaseLock);
            // The deleter still unclaimed: no handler ran past the flag, so the window goes
            // with its frame as usual.
            late = deleter && !gate.release;
            if (gate.release) {
                gate.release = nullptr;
                pf::UnregisterTarget(deleter);
            }
        } else {
            late = true;
        }
        if (late && deleter) window_->m_bAutoDelete = false;
        WriteConnectionLog(name_ + " worker did not end in time" +
                           (late ? (deleter ? "; its window is kept until the message in hand is done"
                                            : "; left with the message in hand")
                                 : ""));
    }
    worker_.reset();
    return ended;
}
