// The loop's wake hook and next-timer query, which an outer event loop (the presenter) uses to
// pump the queue without polling.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/ui/MessageLoop.h"

namespace {

TEST(WakeHook, CalledForPostsFromAnyThreadTimersAndWake) {
    pf::MessageLoop loop;
    std::atomic<int> wakes{0};
    loop.SetWakeHook([&] { ++wakes; });
    pf::HWND h = pf::RegisterTarget([](pf::HWND, pf::UINT, pf::WPARAM, pf::LPARAM) -> pf::LRESULT { return 0; });
    std::thread t([h] { pf::PostMessage(h, pf::WM_USER, 0, 0); });
    t.join();
    EXPECT_EQ(wakes.load(), 1);
    EXPECT_EQ(loop.MsUntilNextTimer(), -1);
    pf::SetTimer(h, 1, 500);
    EXPECT_EQ(wakes.load(), 2);
    const int64_t ms = loop.MsUntilNextTimer();
    EXPECT_GT(ms, 400);
    EXPECT_LE(ms, 500);
    loop.Wake();
    EXPECT_EQ(wakes.load(), 3);
    loop.SetWakeHook({});
    pf::PostMessage(h, pf::WM_USER, 0, 0);
    EXPECT_EQ(wakes.load(), 3);
    EXPECT_EQ(loop.PumpPending(), 2u);
    pf::UnregisterTarget(h);
}

}  // namespace
