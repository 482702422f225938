// An owner-data list shown by the table: the table's scrolling moves the model's top row, so
// the model announces the rows on screen (LVN_ODCACHEHINT); the end of a scroll-bar drag or a
// wheel turn reaches the model as WM_VSCROLL SB_ENDSCROLL; key releases reach it as WM_KEYUP.
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWindow>
#include <QTest>
#include <QWheelEvent>
#include <utility>
#include <vector>

#include "controls_fixture.h"
#include "gui/qt/ControlsList.h"

using namespace pf;
using qtctl::ControlsQtTest;

namespace {

// Scrolling is driven from the Qt side here and the result is read back from the model. The
// fixture's list records the scroll and key codes that reach it, and its parent's notify hook
// collects the row ranges the model announces. A test makes the list, gives it rows and waits
// until the table shows the same count, since the table follows the model only after a delay. It
// then moves the bar, turns the wheel or presses keys, and compares the model's top row with the
// table and the recordings. Owner-data lists must follow the table, while a list holding its own
// items must stay put.
class RecordingList : public ListCtrl {
public:
    std::vector<UINT> vscroll;
    std::vector<UINT> keyUps;

protected:
    void OnVScroll(UINT code, UINT pos, Wnd* bar) override {
        vscroll.push_back(code);
        ListCtrl::OnVScroll(code, pos, bar);
    }
    void OnKeyUp(UINT ch, UINT repeat, UINT flags) override {
        keyUps.push_back(ch);
        ListCtrl::OnKeyUp(ch, repeat, flags);
    }
};

class ListScrollTest : public ControlsQtTest {
protected:
    // Returns null when the widget made is not a ListView, so callers assert on it before use. The
    // hook makes each row's text its own index, so row 50 reads "50".
    kvqt::ListView* MakeList(DWORD style = LVS_OWNERDATA) {
        auto* v = dynamic_cast<kvqt::ListView*>(Make(list_, MakeRect(10, 10, 400, 300), 901, LVS_REPORT | style));
        if (v == nullptr) return nullptr;
        list_.InsertColumn(0, "銘柄", LVCFMT_LEFT, 80);
        list_.SetDisplayInfoHook([](LVITEM& item) { item.text = std::to_string(item.iItem); });
        parent_.onNotify = [this](const NMHDR& h) {
            if (h.code == LVN_ODCACHEHINT) {
                // The header is the first part of the larger structure, so this cast holds only
                // once the code has been checked.
                const auto& hint = reinterpret_cast<const NMLVCACHEHINT&>(h);
                hints_.emplace_back(hint.iFrom, hint.iTo);
            }
        };
        v->resize(400, 300);
        return v;
    }
    bool Settled(kvqt::ListView* v) {
        return WaitFor([&] { return v->tableModel()->rowCount() == list_.GetItemCount(); });
    }
    RecordingList list_;
    std::vector<std::pair<int, int>> hints_;
};

TEST_F(ListScrollTest, TheTablesScrollingMovesTheModelAndItsEndIsTold) {
    auto* v = MakeList();
    ASSERT_NE(v, nullptr);
    list_.SetItemCount(1000);
    ASSERT_TRUE(Settled(v));
    ASSERT_FALSE(hints_.empty());
    EXPECT_EQ(hints_.back().first, 0);

    v->verticalScrollBar()->setValue(50);
    QApplication::processEvents();
    EXPECT_EQ(list_.GetTopIndex(), 50);
    ASSERT_FALSE(hints_.empty());
    EXPECT_EQ(hints_.back().first, 50);
    EXPECT_GT(hints_.back().second, 50);
    // Setting the value from code involves no hand on the bar, so no end of scroll may have been
    // told yet.
    EXPECT_TRUE(std::find(list_.vscroll.begin(), list_.vscroll.end(), SB_ENDSCROLL) == list_.vscroll.end());

    // The bar let go: the end of the scroll follows the scroll.
    QScrollBar* bar = v->verticalScrollBar();
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar->width() / 2, bar->height() / 2));
    ASSERT_TRUE(WaitFor([&] { return !list_.vscroll.empty() && list_.vscroll.back() == SB_ENDSCROLL; }));

    // A wheel turn scrolls and ends at once.
    list_.vscroll.clear();
    const QPoint at(50, 50);
    // An angle delta of -120 is one wheel notch towards the user, which scrolls down. The checks
    // after it do not wait, so scroll and end must both come within sendEvent.
    QWheelEvent wheel(at, v->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(v->viewport(), &wheel);
    ASSERT_FALSE(list_.vscroll.empty());
    EXPECT_EQ(list_.vscroll.back(), SB_ENDSCROLL);
    EXPECT_GT(list_.GetTopIndex(), 50);
}

// A person's drag of the bar's handle, the way the window system delivers it (press, moves
// with the button held, release): the rows and the model's top row follow every move, the
// model hears of the rows on screen while the hand holds the handle, and the end at the release.
TEST_F(ListScrollTest, DraggingTheBarsHandleScrollsTheModelWhileHeld) {
    auto* v = MakeList();
    ASSERT_NE(v, nullptr);
    list_.SetItemCount(1000);
    ASSERT_TRUE(Settled(v));
    v->show();
    QScrollBar* bar = v->verticalScrollBar();
    // Without a range there is nothing to drag, so the handle is measured only after the bar is
    // shown and has one.
    ASSERT_TRUE(WaitFor([&] { return bar->isVisible() && bar->maximum() > 0; }));
    // Filled by hand because QScrollBar keeps its own initStyleOption protected.
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.orientation = bar->orientation();
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.sliderPosition = bar->sliderPosition();
    opt.sliderValue = bar->value();
    opt.singleStep = bar->singleStep();
    opt.pageStep = bar->pageStep();
    const QRect handle = bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, bar);
    ASSERT_TRUE(handle.isValid());
    QWindow* win = host_->windowHandle();
    ASSERT_NE(win, nullptr);
    // The events go to the top-level window, so the handle's centre is mapped into that window's
    // coordinates.
    const QPoint a = bar->mapTo(host_.get(), handle.center());
    const QPoint b = a + QPoint(0, 48);
    list_.vscroll.clear();
    // Drops what the first fill announced, so the later checks see only the drag's hints.
    hints_.clear();
    QTest::mouseMove(win, a);
    QTest::mousePress(win, Qt::LeftButton, Qt::NoModifier, a);
    ASSERT_TRUE(bar->isSliderDown());
    for (int i = 1; i <= 10; ++i) {
        // Multiplying before dividing keeps the steps even: the offsets run 5, 10, 14 and so on to
        // exactly 48 at i = 10, which is b.
        QTest::mouseMove(win, a + (b - a) * i / 10);
        // The condition is never true, so this only lets time pass between moves; its result is
        // ignored on purpose.
        WaitFor([] { return false; }, 5);
    }
    EXPECT_GT(bar->value(), 0);
    EXPECT_GT(list_.GetTopIndex(), 0);
    EXPECT_EQ(list_.GetTopIndex(), v->rowAt(0));
    ASSERT_FALSE(hints_.empty());
    EXPECT_EQ(hints_.back().first, list_.GetTopIndex());
    EXPECT_TRUE(std::find(list_.vscroll.begin(), list_.vscroll.end(), SB_ENDSCROLL) == list_.vscroll.end());

    // The release comes at the last move's position, so letting go must not shift the value.
    const int held = bar->value();
    QTest::mouseRelease(win, Qt::LeftButton, Qt::NoModifier, b);
    ASSERT_TRUE(WaitFor([&] { return !list_.vscroll.empty() && list_.vscroll.back() == SB_ENDSCROLL; }));
    EXPECT_EQ(bar->value(), held);
    EXPECT_EQ(list_.GetTopIndex(), v->rowAt(0));
}

TEST_F(ListScrollTest, AListWithItsOwnItemsIsNotMovedByTheTable) {
    // Zero leaves out LVS_OWNERDATA, so the rows are inserted one by one instead of just counted.
    auto* v = MakeList(0);
    ASSERT_NE(v, nullptr);
    for (int i = 0; i < 200; ++i) list_.InsertItem(i, std::to_string(i));
    ASSERT_TRUE(Settled(v));
    v->verticalScrollBar()->setValue(40);
    QApplication::processEvents();
    EXPECT_EQ(list_.GetTopIndex(), 0);
    EXPECT_TRUE(list_.vscroll.empty());
    EXPECT_TRUE(hints_.empty());
}

TEST_F(ListScrollTest, KeyReleasesReachTheList) {
    auto* v = MakeList();
    ASSERT_NE(v, nullptr);
    list_.SetItemCount(100);
    ASSERT_TRUE(Settled(v));
    list_.SetFocus();
    QTest::keyPress(v, Qt::Key_PageDown);
    QTest::keyRelease(v, Qt::Key_PageDown);
    ASSERT_TRUE(WaitFor([&] { return !list_.keyUps.empty(); }));
    // VK_NEXT is the Windows key code for Page Down.
    EXPECT_EQ(list_.keyUps.back(), VK_NEXT);
}

}  // namespace

TEST_F(ListScrollTest, AListMadeNotToScrollShowsNoBarOverItsLastColumn) {
    for (const DWORD style : {DWORD{LVS_OWNERDATA}, DWORD{LVS_OWNERDATA | LVS_NOSCROLL}}) {
        SCOPED_TRACE(style);
        // Both passes share one list_, so the window from the pass before must go before MakeList
        // creates another.
        list_.DestroyWindow();
        auto* v = MakeList(style);
        ASSERT_NE(v, nullptr);
        list_.SetItemCount(1000);
        ASSERT_TRUE(Settled(v));
        v->show();
        QApplication::processEvents();
        // 1000 rows cannot fit in 300 pixels even at one pixel each, so only the style decides
        // whether the bar shows.
        EXPECT_EQ(v->verticalScrollBar()->isVisible(), (style & LVS_NOSCROLL) == 0);
    }
}
