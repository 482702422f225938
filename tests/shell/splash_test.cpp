// The start-up picture and the connecting-to-server notice.
#include "shell/SplashWnd.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdi/DisplayList.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Resource.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"
#include "shell/ConnectingDlg.h"
#include "shell/controls/SessionState.h"

namespace {

// Fixture with a fixed work area of 1280 x 1000, so the tests can compute centred positions as
// plain numbers. The resource directory is shared by the whole process and one test below
// redirects it, so it is saved here and put back in TearDown; without that, later tests would look
// for their resources in the wrong place.
class SplashTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The picture is found without a "res" folder in the working directory.
        res::RegisterAll();
        dir_ = pf::GetResourceDirectory();
        pf::SetScreenWorkArea(pf::RECT{0, 0, 1280, 1000});
    }
    void TearDown() override { pf::SetResourceDirectory(dir_); }
    pf::MessageLoop loop_;
    std::string dir_;
};

TEST_F(SplashTest, APictureWithoutColourTableShowsCentredAtItsOwnSize) {
    CSplashWnd splash;
    ASSERT_TRUE(splash.Create(IDB_SPLASH));
    const CWzdBitmap& pic = splash.GetSplashBitmap();
    ASSERT_GT(pic.Width(), 0);
    EXPECT_FALSE(pic.HasPalette());   // 24 bits per pixel: no palette, still drawn

    const pf::RECT rc = splash.GetWindowRect();
    EXPECT_EQ(rc.Width(), pic.Width());
    EXPECT_EQ(rc.Height(), pic.Height());
    // The halving is in integers, as the window's own placement has to be: a picture 401 wide
    // would belong at (1280 - 401) / 2 = 439, not 439.5.
    EXPECT_EQ(rc.left, (1280 - pic.Width()) / 2);
    EXPECT_EQ(rc.top, (1000 - pic.Height()) / 2);
    EXPECT_TRUE(splash.GetStyle() & pf::WS_POPUP);
    EXPECT_TRUE(splash.GetStyle() & pf::WS_BORDER);
    EXPECT_TRUE(splash.IsWindowVisible());

    splash.UpdateWindow();
    const auto picture = splash.GetPicture();
    ASSERT_NE(picture, nullptr);
    const pf::ImageCmd* image = nullptr;
    // Other kinds of command yield null from get_if, so the loop ends with the last image drawn.
    // The pointer refers into the list that `picture` holds and is valid only as long as that is.
    for (const pf::Command& c : picture->commands)
        if (const auto* i = std::get_if<pf::ImageCmd>(&c)) image = i;
    ASSERT_NE(image, nullptr);
    // The target starts at 0,0, not at the centred screen position, and has the picture's own
    // size, so nothing is scaled.
    EXPECT_EQ(image->dst, pf::MakeRect(0, 0, pic.Width(), pic.Height()));
    // The middle band of the picture is light.
    EXPECT_EQ(pf::ColorAt(*picture, pf::POINT{pic.Width() / 2, pic.Height() / 2}, 0), pf::RGB(230, 235, 240));
    splash.DestroyWindow();
}

TEST_F(SplashTest, AMissingPictureOpensNoWindow) {
    pf::SetResourceDirectory("/nonexistent");
    CSplashWnd splash;
    EXPECT_FALSE(splash.Create(IDB_SPLASH));
    EXPECT_FALSE(splash.IsWindow());
    CWzdBitmap unknown;
    // An id without a resource fails in the same way, and the bitmap then reports a width of 0.
    EXPECT_FALSE(unknown.LoadBitmap(999999));
    EXPECT_EQ(unknown.Width(), 0);
}

// Stands for the main frame: records what is posted to it.
class FrameStandIn : public pf::MessageTarget {
public:
    // Keeps the messages in order of arrival, so a test can check both how many came and what they
    // carried.
    pf::LRESULT HandleMessage(pf::HWND, pf::UINT message, pf::WPARAM wParam, pf::LPARAM lParam) override {
        posted.push_back({message, wParam, lParam});
        return 0;
    }
    struct Posted {
        pf::UINT message;
        pf::WPARAM wParam;
        pf::LPARAM lParam;
    };
    std::vector<Posted> posted;
};

class ConnectWaitTest : public SplashTest {
protected:
    void SetUp() override {
        SplashTest::SetUp();
        frame_ = pf::RegisterTarget(&frameStandIn_);
        SetMainFrameWnd(frame_);
    }
    void TearDown() override {
        SetMainFrameWnd(pf::HWND());
        pf::UnregisterTarget(frame_);
        SplashTest::TearDown();
    }
    FrameStandIn frameStandIn_;
    pf::HWND frame_;
};

TEST_F(ConnectWaitTest, ShowsTheTitleAndTheChosenTextCentredOnTheDesktop) {
    // Choice 7 has no text of its own and falls back to the text of choice 0.
    struct Case {
        int choice;
        uint32_t text;
    } const cases[] = {{0, IDS_CONNECTING_TO_SERVER}, {1, IDS_GETTING_SERVER_DATA}, {7, IDS_CONNECTING_TO_SERVER}};
    for (const Case& c : cases) {
        CConnectWaitDlg dlg;
        // Set before CreateNotice, because the text is already expected in the window when that
        // call returns.
        dlg.m_nTextChoice = c.choice;
        ASSERT_TRUE(dlg.CreateNotice(nullptr));
        EXPECT_EQ(dlg.GetWindowText(), pf::LoadString(AFX_IDS_APP_TITLE));
        EXPECT_EQ(dlg.GetDlgItemText(IDC_CONNECT_WAIT_TEXT), pf::LoadString(c.text)) << c.choice;
        EXPECT_FALSE(pf::LoadString(c.text).empty());
        const pf::RECT rc = dlg.GetWindowRect();
        // 640 and 500 are the middle of the 1280 x 1000 work area. The tolerance of 1 covers odd
        // sizes: a width of 301 gives left = 489, and 489 + 150 = 639.
        EXPECT_NEAR(rc.left + rc.Width() / 2, 640, 1);
        EXPECT_NEAR(rc.top + rc.Height() / 2, 500, 1);
        EXPECT_TRUE(dlg.IsWindowVisible());
        dlg.DestroyWindow();
    }
}

TEST_F(ConnectWaitTest, ClosingItByTheUserEndsTheProgramUnlessTheStopFlagIsOff) {
    {
        CConnectWaitDlg dlg;
        ASSERT_TRUE(dlg.CreateNotice(nullptr));
        dlg.SendMessage(pf::WM_CLOSE, 0, 0);
        // The record is checked only after the queue has been emptied, since a posted message
        // waits there until the loop runs.
        loop_.PumpPending();
        ASSERT_EQ(frameStandIn_.posted.size(), 1u);
        EXPECT_EQ(frameStandIn_.posted[0].message, WM_CONNECTION_STATE);
        EXPECT_EQ(frameStandIn_.posted[0].wParam, 0u);
        EXPECT_EQ(frameStandIn_.posted[0].lParam, kConnStateStop);
        // Closing by the user only hides the notice; destroying it is left to its owner, here the
        // next line.
        EXPECT_FALSE(dlg.IsWindowVisible());
        dlg.DestroyWindow();
    }
    frameStandIn_.posted.clear();
    {
        CConnectWaitDlg dlg;
        dlg.m_bStopOnClose = 0;
        ASSERT_TRUE(dlg.CreateNotice(nullptr));
        dlg.SendMessage(pf::WM_CLOSE, 0, 0);
        loop_.PumpPending();
        EXPECT_TRUE(frameStandIn_.posted.empty());
        // The main frame takes it down when the server answers.
        dlg.DestroyWindow();
        EXPECT_FALSE(dlg.IsWindow());
    }
}

}  // namespace
