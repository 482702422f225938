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
#include "platform/ui/MessageLoop.h"
#include "platform/ui/doc/View.h"
#include "tests/support/Pump.h"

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

// A window as the framework owns it: deleted with its frame unless it was told to stay.
struct StandInWindow : pf::View {
    explicit StandInWindow(std::shared_ptr<std::atomic<bool>> gone) : gone_(std::move(gone)) { m_bAutoDelete = true; }
    ~StandInWindow() override { gone_->store(true); }
    std::atomic<int> handled{0};
    std::shared_ptr<std::atomic<bool>> gone_;
};

TEST(WindowWorkerTest, AStuckHandlerHoldsStopNoLongerThanItsTimeOutAndItsWindowOutlivesIt) {
    pf::MessageLoop loop;
    auto ring = std::make_shared<CMessageRing>(50);
    auto gone = std::make_shared<std::atomic<bool>>(false);
    auto touchedAfterGone = std::make_shared<std::atomic<int>>(0);
    auto* window = new StandInWindow(gone);
    pf::Event entered(pf::Event::ResetMode::Manual), release(pf::Event::ResetMode::Manual);
    pf::Event stopReturned(pf::Event::ResetMode::Manual);
    LogEvent log;
    // Releases a handler that Stop would otherwise wait on for good: the test then fails, it
    // does not hang.
    std::thread watchdog([&] {
        if (stopReturned.Wait(20000) != pf::WaitResult::Signalled) release.Set();
    });
    bool stopped = true;
    {
        CWindowWorker worker;
        ASSERT_TRUE(worker.Start(
            ring,
            [window, gone, touchedAfterGone, entered, release](const char*, int) mutable {
                entered.Set();
                release.Wait();
                if (gone->load()) touchedAfterGone->fetch_add(1);
                window->handled.fetch_add(1);
            },
            "stuck", window));
        ring->Put(Quote(1));
        ASSERT_EQ(entered.Wait(5000), pf::WaitResult::Signalled);
        stopped = worker.Stop(20);
        const bool releasedByWatchdog = release.Wait(0) == pf::WaitResult::Signalled;
        stopReturned.Set();
        EXPECT_FALSE(releasedByWatchdog) << "Stop waited for the handler past its time-out";
        // The frame goes now, as after OnDestroy; the window it would delete is kept.
        EXPECT_FALSE(window->m_bAutoDelete);
        ring->Put(Quote(2));
    }
    watchdog.join();
    EXPECT_FALSE(stopped);
    EXPECT_FALSE(gone->load());
    release.Set();
    // Once the message in hand is done the window goes, on this thread.
    EXPECT_TRUE(test_support::PumpUntil(loop, [&] { return gone->load(); }, 10000));
    EXPECT_EQ(touchedAfterGone->load(), 0);
    EXPECT_EQ(log.line.Wait(0), pf::WaitResult::Signalled);
}

}  // namespace
