#include "shell/controls/WindowWorker.h"

#include <utility>

#include "shell/controls/SessionState.h"

CWindowWorker::~CWindowWorker() { Stop(); }

bool CWindowWorker::Start(std::shared_ptr<CMessageRing> ring, Handler handler, std::string name) {
    if (worker_) return true;
    name_ = std::move(name);
    gate_ = std::make_shared<Gate>();
    gate_->handler = std::move(handler);
    worker_ = std::make_unique<CRingWorker>(
        std::move(ring),
        [gate = gate_](const char* message, int length) {
            std::lock_guard g(gate->lock);
            if (gate->handler) gate->handler(message, length);
        },
        name_);
    return worker_->Start();
}

bool CWindowWorker::Stop(uint32_t timeoutMs) {
    if (!worker_) return true;
    const bool ended = worker_->Stop(timeoutMs);
    if (!ended) WriteConnectionLog(name_ + " worker did not end in time");
    {
        // Waits for a message in hand; a detached thread finds the gate closed after it.
        std::lock_guard g(gate_->lock);
        gate_->handler = nullptr;
    }
    worker_.reset();
    return ended;
}
