// A data window's ring worker: messages reach the window's handler while the worker runs, and
// never after Stop, also when the thread did not end in time and was left running.
#include "shell/controls/WindowWorker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "platform/threads/Event.h"
#include "platform/threads/Thread.h"

namespace {

std::string Quote(int n) { return "\x01" "3USMSFT," + std::to_string(n) + "\x03"; }

// Sets an event on each line the thread log takes (the "left running" line of a late join).
struct LogEvent {
    pf::Event line{pf::Event::ResetMode::Manual};
    LogEvent() {
        pf::Event e = line;
        pf::SetThreadLogSink([e](std::string_view) mutable { e.Set(); });
    }
    ~LogEvent() { pf::SetThreadLogSink({}); }
};

TEST(WindowWorkerTest, HandlesUntilStoppedThenNeverAgain) {
    auto ring = std::make_shared<CMessageRing>(50);
    std::atomic<int> handled{0};
    pf::Event third(pf::Event::ResetMode::Manual);
    CWindowWorker worker;
    ASSERT_TRUE(worker.Start(ring, [&](const char*, int) { if (++handled == 3) third.Set(); }, "test"));
    EXPECT_TRUE(worker.Running());
    for (int i = 0; i < 3; ++i) ring->Put(Quote(i));
    ASSERT_EQ(third.Wait(5000), pf::WaitResult::Signalled);
    EXPECT_TRUE(worker.Stop());
    EXPECT_FALSE(worker.Running());
    ring->Put(Quote(4));
    EXPECT_EQ(handled.load(), 3);
    EXPECT_TRUE(worker.Stop());   // twice is harmless
}

TEST(WindowWorkerTest, ALateWorkerFinishesItsMessageBeforeStopReturnsAndTouchesNothingAfter) {
    auto ring = std::make_shared<CMessageRing>(50);
    // What the handler reaches stands for the window: it must not be touched once Stop returned.
    struct Window {
        std::atomic<bool> gone{false};
        std::atomic<int> touchedAfterGone{0};
        std::atomic<int> handled{0};
    };
    auto window = std::make_unique<Window>();
    pf::Event entered(pf::Event::ResetMode::Manual), release(pf::Event::ResetMode::Manual);
    LogEvent log;
    bool stopped = true;
    {
        CWindowWorker worker;
        Window* w = window.get();
        ASSERT_TRUE(worker.Start(
            ring,
            [w, entered, release](const char*, int) mutable {
                entered.Set();
                release.Wait();
                if (w->gone.load()) w->touchedAfterGone.fetch_add(1);
                w->handled.fetch_add(1);
            },
            "late"));
        ring->Put(Quote(1));
        ASSERT_EQ(entered.Wait(5000), pf::WaitResult::Signalled);
        std::thread closer([&] {
            stopped = worker.Stop(20);
            window->gone.store(true);   // the window is destroyed right after
        });
        // The join gave up (logged); the handler still holds its message until released.
        ASSERT_EQ(log.line.Wait(5000), pf::WaitResult::Signalled);
        ring->Put(Quote(2));
        release.Set();
        closer.join();
    }
    EXPECT_FALSE(stopped);
    EXPECT_EQ(window->handled.load(), 1);
    EXPECT_EQ(window->touchedAfterGone.load(), 0);
}

}  // namespace
