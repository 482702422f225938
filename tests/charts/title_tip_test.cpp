// The title tip: where it appears and how big it is on the recording back end's fixed text
// metrics (12 px lines, 6 px characters), and how it gives way to the pointer, clicks and time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "charts/TitleTipWnd.h"
#include "platform/base/Clock.h"
#include "platform/gdi/DisplayList.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Wnd.h"

namespace {

// The chart window under the tip: it notes the mouse and key messages it is given.
class RecordingWnd : public pf::Wnd {
public:
    struct Event {
        pf::UINT message;
        pf::POINT pt;
    };
    std::vector<Event> events;

protected:
    pf::LRESULT WindowProc(pf::UINT message, pf::WPARAM wParam, pf::LPARAM lParam) override {
        if (message == pf::WM_MOUSEMOVE || message == pf::WM_LBUTTONDOWN || message == pf::WM_RBUTTONDOWN ||
            message == pf::WM_KEYDOWN)
            events.push_back({message, pf::POINT{pf::GET_X_LPARAM(lParam), pf::GET_Y_LPARAM(lParam)}});
        return pf::Wnd::WindowProc(message, wParam, lParam);
    }
};

constexpr int kLine = 12;   // line height of the 12 px font
constexpr int kChar = 6;    // its narrow character width

class TitleTipTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedArea_ = pf::GetScreenWorkArea();
        pf::SetScreenWorkArea(pf::RECT{0, 0, 1024, 768});
        pf::SetClockSource(&clock_);
        ASSERT_TRUE(parent_.Create(nullptr, pf::MakeRect(100, 100, 600, 660), 0,
                                   pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE, "chart"));
        pf::LogFont lf;
        lf.height = -kLine;
        parent_.SetFont(pf::Font(lf));
        parent_.SetFocus();
        ASSERT_TRUE(tip_.Create(&parent_));
    }
    void TearDown() override {
        tip_.DestroyWindow();
        parent_.DestroyWindow();
        pf::SetClockSource(nullptr);
        pf::SetScreenWorkArea(savedArea_);
    }
    // The parent's client origin on the screen.
    pf::POINT Origin() const {
        pf::POINT p{0, 0};
        parent_.ClientToScreen(&p);
        return p;
    }

    pf::MessageLoop loop_;
    pf::ManualClock clock_;
    RecordingWnd parent_;
    CTitleTipWnd tip_;
    pf::RECT savedArea_{};
};

TEST_F(TitleTipTest, IsAHiddenTopmostToolWindowWithoutOwner) {
    EXPECT_FALSE(tip_.IsShown());
    EXPECT_TRUE(tip_.IsTopLevel());
    EXPECT_EQ(tip_.GetOwner(), nullptr);
    EXPECT_EQ(tip_.GetStyle() & (pf::WS_POPUP | pf::WS_BORDER), pf::WS_POPUP | pf::WS_BORDER);
    const pf::DWORD ex = pf::WS_EX_TOOLWINDOW | pf::WS_EX_TOPMOST | pf::WS_EX_NOACTIVATE;
    EXPECT_EQ(tip_.GetExStyle() & ex, ex);
}

struct GeometryCase {
    const char* name;
    pf::RECT cell;       // parent's client coordinates
    const char* text;
    int xOffset;
    int maxChars;
    bool shown;
    int width;           // of the tip rectangle
    int height;
};

TEST_F(TitleTipTest, SizesItselfFromTheWidestLineAndTheLineCount) {
    const GeometryCase cases[] = {
        // "ABC" + blank + two measuring blanks = 36 px: fits a 100 px cell.
        {"fits", pf::RECT{10, 10, 110, 30}, "ABC", 0, 0, false, 0, 0},
        // 11 characters = 66 px in a 30 px cell: one line, 12 + 4 high.
        {"one line", pf::RECT{10, 10, 40, 30}, "ABCDEFGH", 0, 0, true, 11 * kChar, kLine + 4},
        // The second line is the longer one: it sets the width; two lines high.
        {"second line longer", pf::RECT{10, 10, 40, 30}, "AB\nABCDEFGH", 0, 0, true, 11 * kChar, 2 * kLine + 4},
        // The x offset counts on both sides: the tip would end at 53, the cell's text at 57 - 4.
        {"offset fits", pf::RECT{10, 10, 57, 30}, "ABC", 4, 0, false, 0, 0},
        {"offset shown", pf::RECT{10, 10, 56, 30}, "ABC", 4, 0, true, 40, kLine + 4},
        // Capped at 5 characters: the text wraps and the tip grows to hold every line.
        {"capped", pf::RECT{10, 10, 40, 30}, "ABCD EFGH", 0, 5, true, 5 * kChar, 2 * kLine + 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tip_.Hide();
        tip_.Show(c.cell, c.text, c.xOffset, c.maxChars);
        ASSERT_EQ(tip_.IsShown(), c.shown);
        if (!c.shown) continue;
        const pf::POINT o = Origin();
        const pf::RECT r = tip_.GetTipRect();
        EXPECT_EQ(r.left, o.x + c.cell.left + c.xOffset - 1);
        EXPECT_EQ(r.top, o.y + c.cell.top + 2);
        EXPECT_EQ(r.Width(), c.width);
        EXPECT_EQ(r.Height(), c.height);
        // The window sits 3 px left of and 1 px above its text, 3 px wider.
        const pf::RECT w = tip_.GetWindowRect();
        EXPECT_EQ(w.left, r.left - 3);
        EXPECT_EQ(w.top, r.top - 1);
        EXPECT_EQ(w.Width(), r.Width() + 3);
        EXPECT_EQ(w.Height(), r.Height());
        EXPECT_EQ(tip_.GetText(), std::string(c.text) + " ");
    }
}

TEST_F(TitleTipTest, IsCutEightPixelsAboveTheBottomOfTheScreen) {
    // The parent's client top is 100 on the screen: a cell at 640 puts the tip's top at 742,
    // and three lines would end at 782.
    tip_.Show(pf::RECT{10, 640, 40, 660}, "A\nB\nCDEFGHIJ", 0, 0);
    ASSERT_TRUE(tip_.IsShown());
    EXPECT_EQ(Origin().y, 100);
    EXPECT_EQ(tip_.GetTipRect().top, 742);
    EXPECT_EQ(tip_.GetTipRect().bottom, 768 - 8);
}

TEST_F(TitleTipTest, ATextThatFitsOrAnEmptyCellOrNoFocusLeavesTheTipAsItIs) {
    tip_.Show(pf::RECT{10, 10, 40, 30}, "ABCDEFGH");
    ASSERT_TRUE(tip_.IsShown());
    const pf::RECT before = tip_.GetTipRect();
    tip_.Show(pf::RECT{10, 50, 200, 70}, "ABC");   // fits: the shown tip stays
    tip_.Show(pf::RECT{10, 50, 10, 70}, "ABCDEFGHIJKLMNOP");   // empty cell
    EXPECT_TRUE(tip_.IsShown());
    EXPECT_EQ(tip_.GetTipRect().top, before.top);

    tip_.Hide();
    pf::SetFocus(nullptr);   // the application is in the background
    tip_.Show(pf::RECT{10, 10, 40, 30}, "ABCDEFGH");
    EXPECT_FALSE(tip_.IsShown());
}

TEST_F(TitleTipTest, PaintsTheTextInTheGivenFont) {
    pf::LogFont big;
    big.height = -20;
    const pf::Font font(big);
    tip_.Show(pf::RECT{10, 10, 40, 30}, "ABC", 0, 0, nullptr, &font);
    ASSERT_TRUE(tip_.IsShown());
    EXPECT_EQ(tip_.GetTipRect().Height(), 20 + 4);   // measured with it
    tip_.UpdateWindow();
    const auto picture = tip_.GetPicture();
    ASSERT_NE(picture, nullptr);
    const auto texts = pf::FindText(*picture);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->text, "ABC");   // the trailing blank ends at the line break
    EXPECT_EQ(texts[0]->font, font);   // painted with it too
}

TEST_F(TitleTipTest, DisappearsOnTheThirdTimerTickAfterShow) {
    tip_.Show(pf::RECT{10, 10, 40, 30}, "ABCDEFGH");
    ASSERT_TRUE(tip_.IsShown());
    for (int tick = 1; tick <= 3; ++tick) {
        clock_.Advance(1000);
        loop_.PumpPending();
        EXPECT_EQ(tip_.IsShown(), tick < 3) << tick;
    }
    EXPECT_EQ(tip_.GetTimerTicks(), 0);
    // A new Show counts again from zero.
    tip_.Show(pf::RECT{10, 10, 40, 30}, "ABCDEFGH");
    clock_.Advance(1000);
    loop_.PumpPending();
    clock_.Advance(1000);
    loop_.PumpPending();
    EXPECT_TRUE(tip_.IsShown());
}

// With the application in the background (no window of it has the focus) the tip goes at the
// next tick instead of waiting out its time.
TEST_F(TitleTipTest, GoesAtTheNextTickWhenNoWindowHasTheFocus) {
    tip_.Show(pf::RECT{10, 10, 40, 30}, "ABCDEFGH");
    ASSERT_TRUE(tip_.IsShown());
    pf::SetFocus(nullptr);
    clock_.Advance(1000);
    loop_.PumpPending();
    EXPECT_FALSE(tip_.IsShown());
}

TEST_F(TitleTipTest, PointerMovesStayInsideTheHoverAreaAndPassOnOutsideIt) {
    const pf::RECT cell = pf::RECT{10, 10, 40, 30};
    const pf::RECT hover = pf::RECT{0, 0, 200, 30};
    tip_.Show(cell, "ABCDEFGH", 0, 0, &hover);
    ASSERT_TRUE(tip_.IsShown());
    pf::InputInjector in;
    const pf::POINT o = Origin();
    // Over the tip and inside the hover area (which reaches one pixel past its edges).
    in.MouseMoveScreen(pf::POINT{o.x + 60, o.y + 20});
    loop_.PumpPending();
    EXPECT_TRUE(tip_.IsShown());
    EXPECT_TRUE(parent_.events.empty());
    // Over the tip, below the hover area: the tip goes and the move reaches the chart.
    tip_.Show(pf::RECT{10, 10, 40, 30}, "AB\nCDEFGHIJ", 0, 0, &hover);   // two lines reach y 40
    ASSERT_TRUE(tip_.IsShown());
    in.MouseMoveScreen(pf::POINT{o.x + 20, o.y + 35});
    loop_.PumpPending();
    EXPECT_FALSE(tip_.IsShown());
    ASSERT_EQ(parent_.events.size(), 1u);
    EXPECT_EQ(parent_.events[0].message, pf::WM_MOUSEMOVE);
    EXPECT_EQ(parent_.events[0].pt.x, 20);
    EXPECT_EQ(parent_.events[0].pt.y, 35);
}

TEST_F(TitleTipTest, AClickOnTheTipReachesTheWindowBelowWithoutMovingTheFocus) {
    tip_.Show(pf::RECT{10, 10, 40, 30}, "ABCDEFGH");
    ASSERT_TRUE(tip_.IsShown());
    pf::InputInjector in;
    const pf::POINT o = Origin();
    const pf::POINT onTip{o.x + 30, o.y + 15};
    ASSERT_TRUE(tip_.GetWindowRect().Contains(onTip));
    for (auto button : {pf::MB_LEFT, pf::MB_RIGHT}) {
        SCOPED_TRACE(button);
        parent_.events.clear();
        tip_.Show(pf::RECT{10, 10, 40, 30}, "ABCDEFGH");
        in.MouseDownScreen(onTip, button);
        loop_.PumpPending();
        EXPECT_FALSE(tip_.IsShown());
        ASSERT_FALSE(parent_.events.empty());
        EXPECT_EQ(parent_.events[0].message, button == pf::MB_LEFT ? pf::WM_LBUTTONDOWN : pf::WM_RBUTTONDOWN);
        EXPECT_EQ(parent_.events[0].pt.x, 30);
        EXPECT_EQ(parent_.events[0].pt.y, 15);
        EXPECT_EQ(pf::Wnd::GetFocus(), &parent_);
        EXPECT_EQ(pf::Wnd::GetActiveWindow(), &parent_);
        in.MouseUpScreen(onTip, button);
        loop_.PumpPending();
    }
}

}  // namespace
