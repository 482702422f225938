// An owner-data list announces the rows it shows (LVN_ODCACHEHINT) whenever they change, and
// only then; RedrawItems marks rows for the presenter.
#include <gtest/gtest.h>

#include <thread>
#include <utility>
#include <vector>

#include "ControlsTestUtil.h"
#include "platform/ui/controls/ListCtrl.h"

using namespace pf;
using ctltest::ControlsTest;

namespace {

class CacheHintTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        parent_.onNotify = [this](NMHDR* h) -> LRESULT {
            if (h->code == LVN_ODCACHEHINT) {
                auto* hint = reinterpret_cast<NMLVCACHEHINT*>(h);
                hints_.emplace_back(hint->iFrom, hint->iTo);
            }
            return 0;
        };
    }
    // Height: the header and exactly `rows` whole rows.
    bool MakeList(ListCtrl& l, int rows, DWORD style = LVS_OWNERDATA) {
        const int h = HeaderCtrl::kDefaultHeight + rows * ListCtrl::kRowHeight;
        if (!Make(l, parent_, MakeRect(0, 0, 300, h), 701, LVS_REPORT | style)) return false;
        l.InsertColumn(0, "銘柄", LVCFMT_LEFT, 80);
        return true;
    }
    using Hint = std::pair<int, int>;
    std::vector<Hint> Take() { return std::exchange(hints_, {}); }
    std::vector<Hint> hints_;
};

TEST_F(CacheHintTest, CountScrollAndResizeAnnounceTheShownRowsOnce) {
    ListCtrl l;
    ASSERT_TRUE(MakeList(l, 10));
    EXPECT_TRUE(Take().empty());   // no rows, nothing to announce

    l.SetItemCount(100);
    EXPECT_EQ(Take(), (std::vector<Hint>{{0, 10}}));   // the ten whole rows and the one below
    l.SetItemCount(100);
    EXPECT_TRUE(Take().empty());

    l.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
    EXPECT_EQ(Take(), (std::vector<Hint>{{1, 11}}));
    l.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 50), 0);
    l.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), 0);   // the end moves nothing
    EXPECT_EQ(Take(), (std::vector<Hint>{{50, 60}}));
    l.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 0);
    EXPECT_EQ(Take(), (std::vector<Hint>{{90, 99}}));   // bounded by the count

    l.MoveWindow(0, 0, 300, HeaderCtrl::kDefaultHeight + 20 * ListCtrl::kRowHeight);
    EXPECT_EQ(Take(), (std::vector<Hint>{{80, 99}}));
}

TEST_F(CacheHintTest, OneRowIsAnnouncedAndAnEmptiedListStartsAfresh) {
    ListCtrl l;
    ASSERT_TRUE(MakeList(l, 10));
    l.SetItemCount(1);
    EXPECT_EQ(Take(), (std::vector<Hint>{{0, 0}}));
    l.SetItemCount(0);
    EXPECT_TRUE(Take().empty());
    l.SetItemCount(1);   // the same rows as before the list was emptied: told again
    EXPECT_EQ(Take(), (std::vector<Hint>{{0, 0}}));
}

// A hidden list shows no rows: it names them once it is shown, and again after each hiding.
TEST_F(CacheHintTest, AHiddenListAnnouncesItsRowsWhenShown) {
    ListCtrl l;
    ASSERT_TRUE(MakeList(l, 10));
    l.ShowWindow(SW_HIDE);
    l.SetItemCount(100);
    l.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
    EXPECT_TRUE(Take().empty());
    l.ShowWindow(SW_SHOW);
    EXPECT_EQ(Take(), (std::vector<Hint>{{1, 11}}));
    l.ShowWindow(SW_HIDE);
    EXPECT_TRUE(Take().empty());
    l.ShowWindow(SW_SHOW);
    EXPECT_EQ(Take(), (std::vector<Hint>{{1, 11}}));
}

TEST_F(CacheHintTest, AListWithItsOwnItemsSendsNoHints) {
    ListCtrl l;
    ASSERT_TRUE(MakeList(l, 10, 0));
    for (int i = 0; i < 30; ++i) l.InsertItem(i, "x");
    l.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 0);
    EXPECT_TRUE(Take().empty());
}

// A count set on another thread is announced on the owner thread.
TEST_F(CacheHintTest, ACountFromAnotherThreadIsAnnouncedOnTheOwnerThread) {
    ListCtrl l;
    ASSERT_TRUE(MakeList(l, 10));
    std::thread worker([&] { l.SetItemCount(5); });
    worker.join();
    EXPECT_TRUE(Take().empty());
    loop_.PumpPending();
    EXPECT_EQ(Take(), (std::vector<Hint>{{0, 4}}));
}

TEST_F(CacheHintTest, RedrawItemsMarksOnlyExistingRows) {
    ListCtrl l;
    ASSERT_TRUE(MakeList(l, 10));
    l.SetItemCount(20);
    l.TakeDirtyRange();
    const uint64_t before = l.GetChangeCount();
    EXPECT_TRUE(l.RedrawItems(3, 3));
    EXPECT_GT(l.GetChangeCount(), before);
    ListDirty d = l.TakeDirtyRange();
    EXPECT_FALSE(d.all);
    EXPECT_EQ(d.first, 3);
    EXPECT_EQ(d.last, 3);
    EXPECT_FALSE(l.RedrawItems(20, 25));
    EXPECT_TRUE(l.RedrawItems(18, 40));
    d = l.TakeDirtyRange();
    EXPECT_EQ(d.first, 18);
    EXPECT_EQ(d.last, 19);
}

}  // namespace
