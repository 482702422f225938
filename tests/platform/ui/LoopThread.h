/*
 * Hands work to the loop as a thread message whose lParam points at a function, and makes the
 * caller wait on a future for the result. The constructor returns once the handler is set and the
 * thread's id is known; Quit() posts WM_QUIT and joins.
 */
#pragma once
// A user-interface thread for tests: runs a MessageLoop on its own thread; Call() runs a
// function there and returns its result.
#include <functional>
#include <future>
#include <thread>

#include "platform/ui/MessageLoop.h"

namespace testui {

class LoopThread {
public:
    static constexpr pf::UINT kCall = pf::WM_APP + 1;

    LoopThread() {
        std::promise<std::thread::id> ready;
        auto readyFuture = ready.get_future();
        thread_ = std::thread([this, &ready] {
            pf::MessageLoop loop;
            loop.SetThreadMessageHandler([](const pf::MSG& m) {
                if (m.message == kCall) (*reinterpret_cast<std::function<void()>*>(m.lParam))();
            });
            ready.set_value(std::this_thread::get_id());
            exitCode_ = loop.Run();
        });
        id_ = readyFuture.get();
    }
    ~LoopThread() { Quit(0); }

    template <class F>
    auto Call(F f) -> decltype(f()) {
        using R = decltype(f());
        std::packaged_task<R()> task(std::move(f));
        auto fut = task.get_future();
        std::function<void()> fn = [&task] { task(); };
        // Only the address of fn travels, so this frame must last until the loop has run it; get()
        // waits for the result and rethrows what f threw. A call from the loop thread itself would
        // wait forever.
        pf::PostThreadMessage(id_, kCall, 0, reinterpret_cast<pf::LPARAM>(&fn));
        return fut.get();
    }

    void Quit(int code) {
        if (!thread_.joinable()) return;
        pf::PostThreadMessage(id_, pf::WM_QUIT, static_cast<pf::WPARAM>(code), 0);
        thread_.join();
    }
    int ExitCode() const { return exitCode_; }
    std::thread::id Id() const { return id_; }

private:
    std::thread thread_;
    std::thread::id id_;
    // Set when Run() returns; read it after Quit(), whose join orders the write before the read.
    int exitCode_ = -1;
};

}  // namespace testui
