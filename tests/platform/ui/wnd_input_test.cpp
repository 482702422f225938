// Focus, keyboard and mouse input through the injector.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WndTestUtil.h"
#include "platform/base/Clock.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Wnd.h"

using namespace pf;
using wndtest::Log;
using wndtest::LogOf;
using wndtest::LogWnd;
using wndtest::WndTest;

namespace {

class WndInputTest : public WndTest {
protected:
    void SetUp() override {
        WndTest::SetUp();
        SetClockSource(&clock_);
        ASSERT_TRUE(MakeTop(top));
        ASSERT_TRUE(MakeChild(left, top, MakeRect(0, 0, 100, 100), 1));
        ASSERT_TRUE(MakeChild(right, top, MakeRect(100, 0, 100, 100), 2));
        ASSERT_TRUE(MakeChild(inner, right, MakeRect(10, 10, 20, 20), 3));
        Log().clear();
    }
    void TearDown() override {
        SetClockSource(nullptr);
        WndTest::TearDown();
    }
    std::vector<std::string> Who(UINT message) {
        std::vector<std::string> out;
        for (const auto& l : LogOf(message)) out.push_back(l.who);
        return out;
    }
    ManualClock clock_;
    LogWnd top{"top"}, left{"left"}, right{"right"}, inner{"inner"};
    InputInjector in;
};

}  // namespace

TEST_F(WndInputTest, FocusMessagesNameTheOtherWindow) {
    EXPECT_EQ(left.SetFocus(), &top);   // showing the top window activated and focused it
    EXPECT_EQ(Wnd::GetFocus(), &left);
    Log().clear();
    EXPECT_EQ(right.SetFocus(), &left);
    auto kill = LogOf(WM_KILLFOCUS);
    auto set = LogOf(WM_SETFOCUS);
    ASSERT_EQ(kill.size(), 1u);
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(kill[0].who, "left");
    EXPECT_EQ(kill[0].wParam, right.GetSafeHwnd().ToWParam());
    EXPECT_EQ(set[0].who, "right");
    EXPECT_EQ(set[0].wParam, left.GetSafeHwnd().ToWParam());

    // A disabled window refuses the focus and a window being disabled gives it up.
    left.EnableWindow(false);
    EXPECT_EQ(left.SetFocus(), nullptr);
    EXPECT_EQ(Wnd::GetFocus(), &right);
    right.EnableWindow(false);
    EXPECT_EQ(Wnd::GetFocus(), nullptr);
    right.EnableWindow(true);
    // Destroying the focused window takes the focus away first.
    inner.SetFocus();
    Log().clear();
    inner.DestroyWindow();
    EXPECT_EQ(Wnd::GetFocus(), nullptr);
    EXPECT_EQ(Who(WM_KILLFOCUS), std::vector<std::string>{"inner"});
}

TEST_F(WndInputTest, KeyMessagesCarryRepeatExtendedAndPreviousStateBits) {
    left.SetFocus();
    Log().clear();
    in.KeyDown(VK_UP);
    in.KeyDown(VK_UP, 3);   // held: an auto-repeat with a count
    in.KeyUp(VK_UP);
    in.KeyDown(VK_RETURN, 1, true);   // the keypad's Enter
    in.KeyUp(VK_RETURN, true);
    in.PressKey(VK_RETURN);           // the main Enter
    in.PressKey(VK_NUMPAD4);

    const auto downs = LogOf(WM_KEYDOWN);
    ASSERT_EQ(downs.size(), 5u);
    EXPECT_EQ(downs[0].wParam, VK_UP);
    EXPECT_EQ(KeyRepeatCount(downs[0].lParam), 1u);
    EXPECT_TRUE(KeyIsExtended(downs[0].lParam));
    EXPECT_FALSE(KeyWasDown(downs[0].lParam));
    EXPECT_EQ(KeyRepeatCount(downs[1].lParam), 3u);
    EXPECT_TRUE(KeyWasDown(downs[1].lParam));
    EXPECT_TRUE(KeyIsExtended(downs[2].lParam));    // keypad Enter
    EXPECT_FALSE(KeyIsExtended(downs[3].lParam));   // main Enter
    EXPECT_FALSE(KeyIsExtended(downs[4].lParam));   // keypad digits are not extended
    // Up and keypad 8 share a scan code; the extended bit tells them apart.
    EXPECT_EQ(KeyScanCode(downs[0].lParam), ScanCodeOf(VK_NUMPAD8));
    EXPECT_EQ(KeyScanCode(downs[2].lParam), 0x1Cu);
    const auto ups = LogOf(WM_KEYUP);
    ASSERT_EQ(ups.size(), 4u);
    EXPECT_TRUE(KeyIsUp(ups[0].lParam));
    EXPECT_TRUE(KeyWasDown(ups[0].lParam));
    for (const auto& l : Log()) EXPECT_EQ(l.who, "left");
    // Enter and the keypad digit make characters; Up does not.
    std::vector<WPARAM> chars;
    for (const auto& l : LogOf(WM_CHAR)) chars.push_back(l.wParam);
    EXPECT_EQ(chars, (std::vector<WPARAM>{'\r', '\r', '4'}));
}

TEST_F(WndInputTest, ModifiersKeyStateAndSystemKeys) {
    left.SetFocus();
    Log().clear();
    in.KeyDown(VK_RCONTROL);
    EXPECT_LT(GetKeyState(VK_CONTROL), 0);
    EXPECT_LT(GetKeyState(VK_RCONTROL), 0);
    EXPECT_GE(GetKeyState(VK_LCONTROL), 0);
    EXPECT_EQ(CurrentMouseKeyFlags() & MK_CONTROL, MK_CONTROL);
    in.PressKey('A');
    in.KeyUp(VK_RCONTROL);
    EXPECT_GE(GetKeyState(VK_CONTROL), 0);
    auto downs = LogOf(WM_KEYDOWN);
    ASSERT_EQ(downs.size(), 2u);
    EXPECT_EQ(downs[0].wParam, VK_CONTROL);   // messages carry the generic key
    EXPECT_TRUE(KeyIsExtended(downs[0].lParam));
    ASSERT_EQ(LogOf(WM_CHAR).size(), 1u);
    EXPECT_EQ(LogOf(WM_CHAR)[0].wParam, 1u);   // Ctrl+A

    Log().clear();
    in.PressKey('X', MOD_ALT);
    EXPECT_EQ(LogOf(WM_SYSKEYDOWN).size(), 2u);   // Alt itself and X
    EXPECT_TRUE(KeyAltDown(LogOf(WM_SYSKEYDOWN)[1].lParam));
    EXPECT_EQ(LogOf(WM_SYSCHAR).size(), 1u);
    EXPECT_TRUE(LogOf(WM_KEYDOWN).empty());

    Log().clear();
    in.TypeText("aB?日");
    std::vector<WPARAM> chars;
    for (const auto& l : LogOf(WM_CHAR)) chars.push_back(l.wParam);
    EXPECT_EQ(chars, (std::vector<WPARAM>{'a', 'B', '?', 0x65E5}));
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);   // Shift released again
    in.PressKey(VK_CAPITAL);
    Log().clear();
    in.PressKey('Q');
    EXPECT_EQ(LogOf(WM_CHAR).at(0).wParam, static_cast<WPARAM>('Q'));
}

namespace {
// Swallows F5 for its descendants, as a window with accelerators does.
class Swallower : public LogWnd {
public:
    using LogWnd::LogWnd;
    int seen = 0;
    bool PreTranslateMessage(MSG* msg) override {
        if (msg->message == WM_KEYDOWN || msg->message == WM_CHAR) ++seen;
        return msg->message == WM_KEYDOWN && (msg->wParam == VK_F5 || msg->wParam == 'Z');
    }
};
}  // namespace

TEST_F(WndInputTest, PreTranslateOfAnAncestorSwallowsAKeyAndItsCharacter) {
    Swallower frame("frame");
    ASSERT_TRUE(MakeTop(frame));
    LogWnd edit("edit");
    ASSERT_TRUE(MakeChild(edit, frame, MakeRect(0, 0, 50, 20), 1043));
    edit.SetFocus();
    Log().clear();
    in.PressKey(VK_F5);
    in.PressKey('Z');
    in.PressKey('Y');
    EXPECT_EQ(Who(WM_KEYDOWN), std::vector<std::string>{"edit"});   // only Y arrived
    ASSERT_EQ(LogOf(WM_CHAR).size(), 1u);
    EXPECT_EQ(LogOf(WM_CHAR)[0].wParam, static_cast<WPARAM>('y'));    // no 'z' for the swallowed key
    EXPECT_EQ(frame.seen, 4);   // F5, Z, Y and y's character passed the frame
    EXPECT_EQ(LogOf(WM_KEYUP).size(), 3u);
}

TEST_F(WndInputTest, PostedInputGoesThroughTheLoopHook) {
    loop_.SetPreTranslateHook(InputPreTranslateHook);
    Swallower frame("frame");
    ASSERT_TRUE(MakeTop(frame));
    LogWnd edit("edit");
    ASSERT_TRUE(MakeChild(edit, frame, MakeRect(0, 0, 50, 20), 1043));
    edit.SetFocus();
    Log().clear();
    InputInjector posted(InputInjector::Posted);
    posted.PressKey('Z');
    posted.PressKey('K');
    EXPECT_TRUE(Log().empty());   // nothing before the loop runs
    loop_.PumpPending();
    std::vector<UINT> seq;
    for (const auto& l : Log()) seq.push_back(l.message);
    // The character follows its key-down before the key-up, as the platform orders them.
    EXPECT_EQ(seq, (std::vector<UINT>{WM_KEYUP, WM_KEYDOWN, WM_CHAR, WM_KEYUP}));
    loop_.SetPreTranslateHook(nullptr);
}

// Posted input goes through the ancestors' PreTranslateMessage; the program's own posted
// notifications, commands and timer ticks go straight to their window.
TEST_F(WndInputTest, OnlyInputIsOfferedToTheAncestorsOnTheWayIn) {
    loop_.SetPreTranslateHook(InputPreTranslateHook);
    struct Offered : LogWnd {
        using LogWnd::LogWnd;
        std::vector<UINT> seen;
        bool PreTranslateMessage(MSG* msg) override {
            seen.push_back(msg->message);
            return false;
        }
    } frame("frame");
    ASSERT_TRUE(MakeTop(frame));
    LogWnd edit("edit");
    ASSERT_TRUE(MakeChild(edit, frame, MakeRect(0, 0, 50, 20), 1043));
    edit.SetFocus();
    Log().clear();
    struct Case {
        UINT message;
        bool offered;
    };
    const Case cases[] = {
        {WM_KEYDOWN, true},   {WM_CHAR, true},         {WM_SYSKEYUP, true},  {WM_MOUSEMOVE, true},
        {WM_LBUTTONDOWN, true}, {WM_MOUSEWHEEL, true}, {0x00A1, true},       // a non-client press
        {WM_USER + 7, false}, {WM_APP + 1, false},     {WM_COMMAND, false},  {WM_TIMER, false},
        {WM_NULL, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        frame.seen.clear();
        Log().clear();
        edit.PostMessage(c.message, 0, 0);
        loop_.PumpPending();
        EXPECT_EQ(!frame.seen.empty(), c.offered);
        EXPECT_FALSE(LogOf(c.message).empty()) << "the window did not get it";
    }
    loop_.SetPreTranslateHook(nullptr);
}

TEST_F(WndInputTest, ClicksHitTheDeepestVisibleEnabledChild) {
    in.Click(&top, POINT{115, 15});   // inside `inner`
    ASSERT_EQ(Who(WM_LBUTTONDOWN), std::vector<std::string>{"inner"});
    EXPECT_EQ(LogOf(WM_LBUTTONDOWN)[0].lParam, MAKELPARAM(5, 5));   // in inner's client coordinates
    EXPECT_EQ(LogOf(WM_LBUTTONDOWN)[0].wParam, MK_LBUTTON);
    EXPECT_EQ(LogOf(WM_LBUTTONUP)[0].wParam, 0u);

    Log().clear();
    inner.ShowWindow(SW_HIDE);
    in.Click(&top, POINT{115, 15});
    EXPECT_EQ(Who(WM_LBUTTONDOWN), std::vector<std::string>{"right"});
    Log().clear();
    left.EnableWindow(false);
    clock_.Advance(1000);
    in.Click(&top, POINT{10, 10});
    EXPECT_TRUE(LogOf(WM_LBUTTONDOWN).empty());   // a disabled window takes no clicks
    Log().clear();
    in.Click(&top, POINT{300, 200});
    EXPECT_EQ(Who(WM_LBUTTONDOWN), std::vector<std::string>{"top"});
}

TEST_F(WndInputTest, CaptureKeepsTheMouseUntilReleased) {
    left.SetCapture();
    in.MouseMove(&top, POINT{150, 50});   // over `right`, but captured
    auto moves = LogOf(WM_MOUSEMOVE);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].who, "left");
    EXPECT_EQ(moves[0].lParam, MAKELPARAM(150, 50));   // outside left's client area
    Log().clear();
    right.SetCapture();
    ASSERT_EQ(LogOf(WM_CAPTURECHANGED).size(), 1u);
    EXPECT_EQ(LogOf(WM_CAPTURECHANGED)[0].who, "left");
    EXPECT_EQ(LogOf(WM_CAPTURECHANGED)[0].lParam, right.GetSafeHwnd().ToLParam());
    ReleaseCapture();
    EXPECT_EQ(Wnd::GetCapture(), nullptr);
    Log().clear();
    in.MouseMove(&top, POINT{10, 10});
    EXPECT_EQ(Who(WM_MOUSEMOVE), std::vector<std::string>{"left"});
}

TEST_F(WndInputTest, DoubleClickNeedsTimeDistanceAndTheSameWindow) {
    struct Case {
        uint64_t gapMs;
        POINT second;
        bool dbl;
    };
    const Case cases[] = {
        {100, POINT{20, 20}, true},    // quick, same spot
        {500, POINT{22, 18}, true},    // at the limits
        {501, POINT{20, 20}, false},   // too slow
        {100, POINT{23, 20}, false},   // moved too far
        {100, POINT{150, 50}, false},  // another window
    };
    for (const auto& c : cases) {
        clock_.Advance(10000);
        Log().clear();
        in.Click(&top, POINT{20, 20});
        clock_.Advance(c.gapMs);
        in.Click(&top, c.second);
        EXPECT_EQ(LogOf(WM_LBUTTONDBLCLK).size(), c.dbl ? 1u : 0u) << c.gapMs << " " << c.second.x;
        EXPECT_EQ(LogOf(WM_LBUTTONDOWN).size(), c.dbl ? 1u : 2u);
    }
    // A third quick click starts over instead of making another double click.
    clock_.Advance(10000);
    Log().clear();
    in.DoubleClick(&left, POINT{5, 5});
    in.Click(&left, POINT{5, 5});
    EXPECT_EQ(LogOf(WM_LBUTTONDBLCLK).size(), 1u);
    EXPECT_EQ(LogOf(WM_LBUTTONDOWN).size(), 2u);
    // The pointer carried out of the box between the presses (a drag) and back: a new press,
    // however quick; moves inside the box keep the double click.
    for (const POINT via : {POINT{150, 50}, POINT{23, 20}, POINT{22, 18}}) {
        clock_.Advance(10000);
        Log().clear();
        in.Click(&top, POINT{20, 20});
        in.MouseMove(&top, via);
        in.MouseMove(&top, POINT{20, 20});
        clock_.Advance(100);
        in.Click(&top, POINT{20, 20});
        const bool stayed = via.x == 22;
        EXPECT_EQ(LogOf(WM_LBUTTONDBLCLK).size(), stayed ? 1u : 0u) << via.x;
        EXPECT_EQ(LogOf(WM_LBUTTONDOWN).size(), stayed ? 1u : 2u) << via.x;
    }
}

TEST_F(WndInputTest, WheelAndContextMenuClimbToTheParent) {
    in.Wheel(&top, POINT{115, 15}, -120);
    EXPECT_EQ(Who(WM_MOUSEWHEEL), (std::vector<std::string>{"inner", "right", "top"}));
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(LogOf(WM_MOUSEWHEEL)[0].wParam), -120);
    EXPECT_EQ(LogOf(WM_MOUSEWHEEL)[0].lParam, MAKELPARAM(215, 115));   // screen coordinates

    Log().clear();
    in.Click(&top, POINT{115, 15}, MB_RIGHT);
    // The right button's release asks for a context menu at the screen point.
    auto menus = LogOf(WM_CONTEXTMENU);
    ASSERT_EQ(menus.size(), 3u);
    EXPECT_EQ(menus[0].who, "inner");
    EXPECT_EQ(menus[0].wParam, inner.GetSafeHwnd().ToWParam());
    EXPECT_EQ(menus[0].lParam, MAKELPARAM(215, 115));
    EXPECT_EQ(menus[2].who, "top");
}
