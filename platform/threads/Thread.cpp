/*
 * Runs a body on a std::thread whose state sits in a shared block, so that the body may outlast
 * the Thread that started it. Construction only fills the block; Start launches the thread, which
 * runs the worker or the function, logs an escaping exception and then sets the ended event. Join
 * sleeps on that event and either joins or, after the time-out, detaches. Copies of a StopToken
 * share one state, so the owner, the body and a Worker see the same stop request.
 */
#include "platform/threads/Thread.h"

#include <pthread.h>

#include <cstdio>
#include <exception>
#include <mutex>

namespace pf {

namespace detail {
struct StopState {
    std::atomic<bool> requested{false};
    Event event{Event::ResetMode::Manual};
};

namespace {
std::atomic<BlockingWaitHook> g_waitHook{nullptr};
}

void SetBlockingWaitHook(BlockingWaitHook hook) { g_waitHook.store(hook); }

WaitResult BlockingWait(Event& ev, uint32_t timeout_ms) {
    if (auto hook = g_waitHook.load()) return hook(ev, timeout_ms);
    return ev.Wait(timeout_ms);
}
}  // namespace detail

namespace {
std::mutex g_sinkLock;
std::function<void(std::string_view)>& Sink() {
    static std::function<void(std::string_view)> sink;
    return sink;
}
}  // namespace

void SetThreadLogSink(std::function<void(std::string_view)> sink) {
    std::lock_guard<std::mutex> lk(g_sinkLock);
    Sink() = std::move(sink);
}

void WriteThreadLog(std::string_view line) {
    std::function<void(std::string_view)> sink;
    {
        std::lock_guard<std::mutex> lk(g_sinkLock);
        // A copy, so that a sink replaced meanwhile stays alive until this call is done with it.
        sink = Sink();
    }
    // Called outside our lock: the sink is a log stream with a lock of its own.
    if (sink) {
        sink(line);
    } else {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
        std::fflush(stderr);
    }
}

StopToken::StopToken() : s_(std::make_shared<detail::StopState>()) {}

bool StopToken::StopRequested() const { return s_->requested.load(std::memory_order_acquire); }

bool StopToken::WaitForStop(uint32_t timeout_ms) const {
    if (StopRequested()) return true;
    // The result of the wait is dropped because the flag decides: a request that lands just at the
    // time-out still counts.
    s_->event.Wait(timeout_ms);
    return StopRequested();
}

Event StopToken::StopEvent() const { return s_->event; }

void StopToken::RequestStop() const {
    // Flag first, then event: a thread woken in WaitForStop reads the flag next and must find it
    // true.
    s_->requested.store(true, std::memory_order_release);
    s_->event.Set();
}

// Everything the running thread touches; it holds one reference for as long as it runs.
struct Thread::Shared {
    std::function<void(const StopToken&)> body;
    std::shared_ptr<Worker> worker;
    StopToken token;
    Event ended{Event::ResetMode::Manual};
    std::string name;
};

Thread::Thread(std::function<void(const StopToken&)> body, std::string name)
    : s_(std::make_shared<Shared>()) {
    s_->body = std::move(body);
    s_->token = token_;
    s_->name = std::move(name);
}

Thread::Thread(std::function<void()> body, std::string name)
    : Thread(std::function<void(const StopToken&)>(
                 [b = std::move(body)](const StopToken&) {
                     if (b) b();
                 }),
             std::move(name)) {}

Thread::Thread(std::shared_ptr<Worker> worker, std::string name) : s_(std::make_shared<Shared>()) {
    // A worker is built with a token of its own; it gets this Thread's before the thread exists,
    // or its StopRequested would never see our request.
    if (worker) worker->token_ = token_;
    s_->worker = std::move(worker);
    s_->token = token_;
    s_->name = std::move(name);
}

Thread::~Thread() {
    if (started_ && !detached_ && thread_.joinable()) {
        RequestStop();
        // Joined or detached, thread_ is no longer joinable afterwards; destroying a joinable
        // std::thread would end the process.
        Join(destroyTimeoutMs_);
    }
}

const std::string& Thread::Name() const { return s_->name; }

bool Thread::Start() {
    if (started_) return false;
    auto shared = s_;
    try {
        thread_ = std::thread([shared] {
            if (!shared->name.empty()) {
                // Linux refuses a name longer than 15 characters instead of cutting it, so a
                // 20-character name is set as its first 15.
                std::string n = shared->name.substr(0, 15);
                pthread_setname_np(pthread_self(), n.c_str());
            }
            try {
                if (shared->worker) shared->worker->Run();
                else if (shared->body) shared->body(shared->token);
            } catch (const std::exception& e) {
                WriteThreadLog("thread \"" + shared->name + "\" ended by an exception: " + e.what());
            } catch (...) {
                WriteThreadLog("thread \"" + shared->name + "\" ended by an exception");
            }
            // Placed after the handlers, so that a body that threw counts as ended too.
            shared->ended.Set();
        });
    } catch (const std::system_error&) {
        return false;
    }
    id_ = thread_.get_id();
    started_ = true;
    return true;
}

void Thread::RequestStop() { token_.RequestStop(); }

bool Thread::HasEnded() const { return s_->ended.IsSet(); }

Event Thread::EndedEvent() const { return s_->ended; }

bool Thread::WaitForEnd(uint32_t timeout_ms) {
    if (!started_) return false;
    if (std::this_thread::get_id() == id_) return false;
    return detail::BlockingWait(s_->ended, timeout_ms) == WaitResult::Signalled;
}

bool Thread::Join(uint32_t timeout_ms) {
    // Covers repeated calls: true after a successful join, false for a thread never started, and
    // after a give-up true once the detached body has finished.
    if (!started_ || detached_ || !thread_.joinable()) return HasEnded();
    if (std::this_thread::get_id() == id_) {
        // A thread cannot join itself; it is on its way out anyway.
        thread_.detach();
        detached_ = true;
        return false;
    }
    if (WaitForEnd(timeout_ms)) {
        // The body has already returned, so this waits only for the thread's last steps.
        thread_.join();
        return true;
    }
    thread_.detach();
    detached_ = true;
    WriteThreadLog("thread \"" + (s_->name.empty() ? std::string("(unnamed)") : s_->name) +
                   "\" did not end within " + std::to_string(timeout_ms) +
                   " ms; left running detached");
    return false;
}

}  // namespace pf
