// The splitter bar: placed between its panes, dragged, clamped, and reported to the parent.
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Wnd.h"
#include "shell/controls/SplitterBar.h"

namespace {

// Counts the bar's reports and checks that both parameters are zero. The message still goes on to
// the base class afterwards.
class Parent : public pf::Wnd {
public:
    int moved = 0;
    pf::LRESULT WindowProc(pf::UINT m, pf::WPARAM w, pf::LPARAM l) override {
        if (m == WM_SPLITTER_MOVED) {
            ++moved;
            EXPECT_EQ(w, 0u);
            EXPECT_EQ(l, 0);
        }
        return pf::Wnd::WindowProc(m, w, l);
    }
};

class SplitterTest : public ::testing::Test {
protected:
    // Keyboard state is shared between tests, so it is reset both before and after each one.
    void SetUp() override {
        pf::ResetKeyboardState();
        ASSERT_TRUE(parent_.Create(nullptr, pf::MakeRect(100, 100, 400, 300), 0, pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE));
        parent_.SetActiveWindow();
    }
    void TearDown() override {
        parent_.DestroyWindow();
        pf::ResetKeyboardState();
    }
    // Two panes, first then second, and the bar between them.
    void Make(bool horizontal) {
        // The panes share one edge, at y = 100 when horizontal and x = 150 otherwise. The bar
        // starts as a 1 by 1 placeholder and gets its real place from SetPanes, which therefore
        // comes after all three windows exist.
        const pf::RECT a = horizontal ? pf::RECT{0, 0, 400, 100} : pf::RECT{0, 0, 150, 300};
        const pf::RECT b = horizontal ? pf::RECT{0, 100, 400, 300} : pf::RECT{150, 0, 400, 300};
        ASSERT_TRUE(first_.Create(&parent_, a, 1, pf::WS_CHILD | pf::WS_VISIBLE));
        ASSERT_TRUE(second_.Create(&parent_, b, 2, pf::WS_CHILD | pf::WS_VISIBLE));
        ASSERT_TRUE(bar_.Create(pf::WS_CHILD | pf::WS_VISIBLE, pf::RECT{0, 0, 1, 1}, &parent_, 3, horizontal));
        bar_.SetPanes(&first_, &second_);
    }
    // Drags the bar from its middle to the given parent points, then drops it.
    void Drag(std::vector<pf::POINT> pts) {
        const pf::RECT r = bar_.GetRectInParent();
        // The mouse input takes the bar's own client coordinates, hence the middle is computed
        // from the size alone.
        in_.MouseDown(&bar_, pf::POINT{(r.right - r.left) / 2, (r.bottom - r.top) / 2});
        EXPECT_TRUE(bar_.IsDragging());
        for (pf::POINT p : pts) {
            pf::POINT c = p;
            // Mapped anew for every point, so the result stays right even if the bar has moved
            // since the last one.
            parent_.MapWindowPoints(&bar_, &c, 1);
            in_.MouseMove(&bar_, c);
        }
        pf::POINT c = pts.back();
        parent_.MapWindowPoints(&bar_, &c, 1);
        in_.MouseUp(&bar_, c);
        EXPECT_FALSE(bar_.IsDragging());
    }

    pf::MessageLoop loop_;
    Parent parent_;
    pf::Wnd first_, second_;
    CSplitterBar bar_;
    pf::InputInjector in_;
};

TEST_F(SplitterTest, SetPanesPlacesTheBarOnTheEdge) {
    Make(true);
    // The bar is 4 pixels thick and centred on the edge: 100 - 2 to 100 + 2. It overlaps each pane
    // by one pixel, so the first ends at 99 and the second starts at 101.
    EXPECT_EQ(bar_.GetRectInParent(), (pf::RECT{0, 98, 400, 102}));
    EXPECT_EQ(first_.GetRectInParent().bottom, 99);
    EXPECT_EQ(second_.GetRectInParent().top, 101);
    EXPECT_STREQ(bar_.GetCursorName(), "size-ns");
    EXPECT_EQ(parent_.GetChildren().front(), &bar_);   // on top of its siblings
}

TEST_F(SplitterTest, DropMovesTheBarLaysOutThePanesAndReports) {
    Make(true);
    Drag({{200, 120}, {200, 150}});
    // Two moves but a single report, because the parent is told on the drop. The last point, y =
    // 150, gives a bar from 148 to 152.
    EXPECT_EQ(parent_.moved, 1);
    EXPECT_EQ(bar_.GetRectInParent(), (pf::RECT{0, 148, 400, 152}));
    EXPECT_EQ(first_.GetRectInParent(), (pf::RECT{0, 0, 400, 149}));
    EXPECT_EQ(second_.GetRectInParent(), (pf::RECT{0, 151, 400, 300}));
    EXPECT_EQ(pf::Wnd::GetCapture(), nullptr);
}

TEST_F(SplitterTest, MovesOutsideThePanesAreIgnoredAndTheDropIsClamped) {
    Make(false);
    EXPECT_STREQ(bar_.GetCursorName(), "size-we");
    Drag({{395, 50}, {600, 50}, {900, 20}});   // beyond the second pane's far edge
    EXPECT_EQ(parent_.moved, 1);
    const pf::RECT r = bar_.GetRectInParent();
    // The move to x = 395 lies within the panes and puts the bar at 395 - 2 = 393. The later
    // points at 600 and 900 do not change that.
    EXPECT_EQ(r.left, 393);
    EXPECT_LE(r.left, 400 - 2);
    EXPECT_EQ(first_.GetRectInParent().right, 394);
    EXPECT_EQ(second_.GetRectInParent().left, r.right - 1);

    // Continues from the position left by the first drag. Here x = 2 gives a left edge of 0, and
    // -50 does not push it below that.
    Drag({{2, 50}, {-50, 50}});   // and beyond the first pane's near edge
    EXPECT_EQ(parent_.moved, 2);
    EXPECT_EQ(bar_.GetRectInParent().left, 0);
}

}  // namespace
