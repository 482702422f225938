// The application object: its loop, the main window and the last link of routing.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/Wnd.h"

using namespace pf;

namespace {

constexpr UINT WM_OPEN_CHART = WM_USER + 818;

class MainFrame : public Wnd {
public:
    int accelerators = 0;
    int chartsOpened = 0;
    int idleUpdates = 0;
    // The tick only posts the close, so the frame is closed by a later message and not from inside
    // its own timer handler.
    void OnTimer(UINT_PTR) override { PostMessage(WM_CLOSE); }
    // Returning true swallows the key, so F9 counts as an accelerator and is not dispatched to the
    // focused window.
    bool PreTranslateMessage(MSG* msg) override {
        if (msg->message == WM_KEYDOWN && msg->wParam == VK_F9) {
            ++accelerators;
            return true;
        }
        return false;
    }

protected:
    LRESULT OnOpenChart(WPARAM, LPARAM) {
        ++chartsOpened;
        return 1;
    }
    LRESULT OnIdleUpdate(WPARAM, LPARAM) {
        ++idleUpdates;
        return 0;
    }
    PF_DECLARE_MESSAGE_MAP()
};
PF_BEGIN_MESSAGE_MAP(MainFrame, Wnd)
    ON_MESSAGE(WM_OPEN_CHART, OnOpenChart)
    ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdate)
PF_END_MESSAGE_MAP()

class TestApp : public WinApp {
public:
    TestApp() : WinApp("Kestrelvane") {}
    MainFrame frame;
    Wnd floating;
    int exits = 0;
    std::vector<long> idleCounts;
    // Returns true for count 0 and false for count 1, so the first idle spell records 0 and then 1
    // before the loop waits.
    bool OnIdle(long count) override {
        idleCounts.push_back(count);
        WinApp::OnIdle(count);
        return count < 1;   // one more round, then wait
    }
    bool InitInstance() override {
        if (!frame.Create(nullptr, MakeRect(0, 0, 800, 600), 0, WS_OVERLAPPEDWINDOW | WS_VISIBLE, "main")) return false;
        m_pMainWnd = &frame;
        floating.Create(nullptr, MakeRect(900, 0, 200, 200), 0, WS_OVERLAPPEDWINDOW | WS_VISIBLE, "floating");
        // With the focus here, the posted F9 is aimed at the floating window and reaches the
        // frame's PreTranslateMessage only through the application's routing.
        floating.SetFocus();
        // A floating window's keys still reach the main frame's accelerators; then the
        // frame closes and the loop ends.
        InputInjector posted(InputInjector::Posted);
        // Posted mode leaves the key in the queue; nothing handles it until the loop runs after
        // InitInstance returns.
        posted.PressKey(VK_F9);
        frame.PostMessage(WM_OPEN_CHART);
        // Closed from a timer, so that the queue runs empty (idle) first.
        frame.SetTimer(1, 10);
        return true;
    }
    int ExitInstance() override {
        ++exits;
        // The added 40 makes the exit code recognisable: RunApp returning 40 shows that this
        // override supplied the result and that the base gave 0.
        return WinApp::ExitInstance() + 40;
    }
};

}  // namespace

TEST(WndAppTest, RunEndsWhenTheMainWindowIsDestroyed) {
    ResetKeyboardState();
    TestApp app;
    EXPECT_EQ(GetApp(), &app);
    // Only one application object may exist at a time, so a second one throws while app is alive.
    EXPECT_THROW(WinApp second, std::logic_error);
    EXPECT_EQ(app.RunApp(), 40);
    EXPECT_EQ(app.exits, 1);
    EXPECT_EQ(app.frame.accelerators, 1);
    EXPECT_EQ(app.frame.chartsOpened, 1);
    // An ASSERT, because the next lines index the first two entries.
    ASSERT_GE(app.idleCounts.size(), 2u);
    EXPECT_EQ(app.idleCounts[0], 0);
    EXPECT_EQ(app.idleCounts[1], 1);
    EXPECT_GE(app.frame.idleUpdates, 1);
    EXPECT_FALSE(app.frame.IsWindow());
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
    // The floating window outlived the loop, as only the main window's end stops it, so it is
    // destroyed here by hand.
    app.floating.DestroyWindow();
}

TEST(WndAppTest, FailedInitInstanceStillExits) {
    struct NoStart : WinApp {
        bool InitInstance() override { return false; }
        int ExitInstance() override { return 3; }
    } app;
    // ExitInstance still runs when InitInstance returns false, and its value becomes RunApp's
    // result.
    EXPECT_EQ(app.RunApp(), 3);
}
