/*
 * Exercises the connection log and the posting of messages to the main frame, both of which work
 * through global state. Log lines are kept once the global log is open and take their time from
 * the replaceable clock source. Posts travel through the message loop to the registered frame, so
 * the loop must be pumped before they can be observed.
 */
#include "shell/controls/SessionState.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/ui/MessageLoop.h"

namespace {

TEST(SessionState, ConnectionLogLinesStartWithTheLocalTime) {
    pf::ManualClock clock;
    pf::SetClockSource(&clock);
    char dir[] = "/tmp/kv_session_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/ConnectionStatus.txt";
    WriteConnectionLog("lost before the log is open");  // ignored
    ASSERT_TRUE(g_ConnectionLog.Open(path, pf::LogStream::Mode::Truncate));
    WriteConnectionLog("Server Connection OK.");
    clock.Advance(3'723'000);  // 1 h 2 min 3 s
    WriteConnectionLog("Server Connection Error ...");
    g_ConnectionLog.Close();
    // The clock lives on this test's stack, so the global source is reset before it goes out of
    // scope.
    pf::SetClockSource(nullptr);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "[09:30:00]Server Connection OK.\n[10:32:03]Server Connection Error ...\n");
    ::unlink(path.c_str());
    ::rmdir(dir);
}

TEST(SessionState, PostsReachTheMainFrameFromAnyThreadAndAreDroppedWithoutOne) {
    pf::MessageLoop loop;
    EXPECT_FALSE(PostToMainFrame(WM_CONNECTION_STATE, 0, kConnStateReconnect));
    std::vector<std::pair<pf::UINT, pf::LPARAM>> got;
    const pf::HWND frame = pf::RegisterTarget([&](pf::HWND, pf::UINT m, pf::WPARAM, pf::LPARAM l) -> pf::LRESULT {
        got.emplace_back(m, l);
        return 0;
    });
    SetMainFrameWnd(frame);
    // Joining first guarantees that the post is queued before the pump runs.
    std::thread([] { EXPECT_TRUE(PostToMainFrame(WM_CONNECTION_STATE, 0, kConnStateReconnect)); }).join();
    loop.PumpPending();
    // The post made without a frame is absent, and the literals pin the numeric message and
    // parameter.
    EXPECT_EQ(got, (std::vector<std::pair<pf::UINT, pf::LPARAM>>{{pf::WM_USER + 785, 21}}));
    SetMainFrameWnd(nullptr);
    pf::UnregisterTarget(frame);
}

}  // namespace
