/*
 * Tests the report list from both sides: as a program that fills, sorts and measures it, and as a
 * user who clicks, drags and types. Most tests build the same three columns with `MakeList`, act
 * through `in_` or direct calls, and read back states, rectangles, rows or the painted picture.
 * Parent behaviour is swapped in through `onNotify`, `onOther` and `refuse`, which lets a test
 * answer for rows, choose colours or turn a change down. Column edges at 80, 140 and 210 pixels
 * underlie the mouse points and expected rectangles, so changing a width there moves many numbers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <thread>

#include "ControlsTestUtil.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/TextMetrics.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/controls/ImageList.h"
#include "platform/ui/controls/ListCtrl.h"

using namespace pf;
using ctltest::ControlsTest;

namespace {

constexpr int kHdr = HeaderCtrl::kDefaultHeight;
constexpr int kRow = ListCtrl::kRowHeight;
// A point five pixels below the top of a row, in the list's coordinates. Rows count from the
// topmost one shown, so the number equals the item index just while the list is not scrolled. The
// default x of 10 lies in the first column.
POINT RowPt(int row, int x = 10) { return POINT{x, kHdr + row * kRow + 5}; }

class ListTest : public ControlsTest {
protected:
    // A 400 x 200 report list: 11 whole rows under the header.
    bool MakeList(ListCtrl& l, DWORD style = 0, int rows = 5) {
        // The id and position are the same for every list made here, and a failed creation is
        // passed back for the caller's ASSERT_TRUE to stop on.
        if (!Make(l, parent_, MakeRect(0, 0, 400, 200), 700, LVS_REPORT | style)) return false;
        l.InsertColumn(0, "銘柄", LVCFMT_LEFT, 80);
        l.InsertColumn(1, "価格", LVCFMT_RIGHT, 60);
        l.InsertColumn(2, "出来高", LVCFMT_RIGHT, 70);
        // An owner-data list holds no items of its own; its tests set a count and answer for the
        // rows instead.
        if (!(style & LVS_OWNERDATA))
            for (int i = 0; i < rows; ++i) {
                // Row i gets "S<i>", a price of 100 + i and data of 1000 + i, so row 3 reads "S3",
                // "103" and 1003. The third column stays empty.
                l.InsertItem(i, "S" + std::to_string(i));
                l.SetItemText(i, 1, std::to_string(100 + i));
                l.SetItemData(i, 1000 + i);
            }
        return true;
    }
    // Walks the selected items in rising order: each search starts after the item last found, the
    // first one from -1, and a negative result ends it.
    std::vector<int> Selected(const ListCtrl& l) {
        std::vector<int> out;
        for (int i = l.GetNextItem(-1, LVNI_SELECTED); i >= 0; i = l.GetNextItem(i, LVNI_SELECTED)) out.push_back(i);
        return out;
    }
};

// Changes made while drawing is off must not leave the list silent once drawing is back on.
TEST_F(ListTest, ChangesWhileDrawingIsOffRepaintWhenItComesBack) {
    ListCtrl l;
    ASSERT_TRUE(MakeList(l));
    l.ShowWindow(SW_SHOW);
    l.UpdateWindow();
    // Nothing may be waiting to be painted at this point, or the checks below could pass because
    // of an older change.
    ASSERT_FALSE(l.GetUpdateRect(nullptr));
    l.SetRedraw(false);
    l.SetItemText(1, 1, "999");
    // The change is held back while drawing is off; it shows as an update area once drawing is
    // turned on again.
    EXPECT_FALSE(l.GetUpdateRect(nullptr));
    l.SetRedraw(true);
    EXPECT_TRUE(l.GetUpdateRect(nullptr));
    l.UpdateWindow();
    l.SetItemText(2, 1, "998");   // the next change is heard again
    EXPECT_TRUE(l.GetUpdateRect(nullptr));
}

TEST_F(ListTest, ColumnsItemsAndSubItems) {
    ListCtrl l;
    ASSERT_TRUE(MakeList(l));
    EXPECT_EQ(l.GetItemCount(), 5);
    EXPECT_EQ(l.GetItemText(3, 0), "S3");
    EXPECT_EQ(l.GetItemText(3, 1), "103");
    EXPECT_EQ(l.GetItemText(3, 2), "");
    EXPECT_EQ(l.GetItemData(3), 1003);
    EXPECT_FALSE(l.SetItemText(3, 3, "x"));   // no such column
    EXPECT_FALSE(l.SetItemText(9, 0, "x"));
    // Room for two characters and the terminating zero: "103" is cut to "10", and the result
    // counts the characters copied without the zero.
    char buf[3];
    EXPECT_EQ(l.GetItemText(3, 1, buf, sizeof buf), 2);
    EXPECT_STREQ(buf, "10");

    // A column inserted in the middle moves the later sub-items with their columns.
    EXPECT_EQ(l.InsertColumn(1, "新", LVCFMT_CENTER, 40), 1);
    EXPECT_EQ(l.GetItemText(3, 2), "103");
    EXPECT_EQ(l.GetItemText(3, 1), "");
    LVCOLUMN col;
    // The mask names the fields to be filled in, so all three that are compared below have to be
    // listed.
    col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    ASSERT_TRUE(l.GetColumn(2, &col));
    EXPECT_EQ(col.text, "価格");
    EXPECT_EQ(col.cx, 60);
    EXPECT_EQ(col.fmt, LVCFMT_RIGHT);
    // Takes the inserted column out again, which brings the prices back to index 1 and the count
    // back to 3.
    EXPECT_TRUE(l.DeleteColumn(1));
    EXPECT_EQ(l.GetItemText(3, 1), "103");
    EXPECT_EQ(l.GetColumnCount(), 3);

    // Makes this the widest text of the column, so the automatic width is its extent plus the
    // padding on both sides.
    l.SetItemText(2, 0, "ソニーグループ");
    ASSERT_TRUE(l.SetColumnWidth(0, LVSCW_AUTOSIZE));
    EXPECT_EQ(l.GetColumnWidth(0), TextExtent(StockFont(DEFAULT_GUI_FONT), "ソニーグループ").cx + 2 * ListCtrl::kCellPadding);
    // The last column with the heading fills the rest of the list.
    ASSERT_TRUE(l.SetColumnWidth(2, LVSCW_AUTOSIZE_USEHEADER));
    // 60 is the untouched width of the middle column; the three together must fill the 400 pixels
    // of the list.
    EXPECT_EQ(l.GetColumnWidth(0) + 60 + l.GetColumnWidth(2), 400);

    EXPECT_TRUE(l.DeleteItem(0));
    EXPECT_EQ(l.GetItemText(0, 0), "S1");
    // Counted before DeleteAllItems, so the total covers the single deletion alone.
    EXPECT_EQ(parent_.Count(WM_NOTIFY, LVN_DELETEITEM), 1);
    EXPECT_TRUE(l.DeleteAllItems());
    EXPECT_EQ(l.GetItemCount(), 0);
}

TEST_F(ListTest, RectanglesAndHitTests) {
    ListCtrl l;
    ASSERT_TRUE(MakeList(l));
    RECT r;
    ASSERT_TRUE(l.GetItemRect(1, &r, LVIR_BOUNDS));
    // The whole row spans the columns, 80 + 60 + 70 = 210, not the width of the list.
    EXPECT_EQ(r, (RECT{0, kHdr + kRow, 210, kHdr + 2 * kRow}));
    ASSERT_TRUE(l.GetSubItemRect(1, 1, LVIR_BOUNDS, &r));
    EXPECT_EQ(r, (RECT{80, kHdr + kRow, 140, kHdr + 2 * kRow}));
    // Five rows end at index 4, so 5 is refused.
    EXPECT_FALSE(l.GetItemRect(5, &r, LVIR_BOUNDS));

    UINT flags = 0;
    EXPECT_EQ(l.HitTest(RowPt(1), &flags), 1);
    EXPECT_EQ(flags, LVHT_ONITEMLABEL);
    EXPECT_EQ(l.HitTest(RowPt(1, 100), &flags), -1);   // a sub-item is not the item without full-row selection
    LVHITTESTINFO ht;
    // Same point as the failed HitTest above, yet this call looks at cells: x = 100 falls between
    // 80 and 140, column 1.
    ht.pt = RowPt(1, 100);
    EXPECT_EQ(l.SubItemHitTest(&ht), 1);
    EXPECT_EQ(ht.iSubItem, 1);
    // Row 7 lies below the last of the five items but still inside the list.
    EXPECT_EQ(l.HitTest(RowPt(7), &flags), -1);
    EXPECT_EQ(l.HitTest(POINT{5, 5}, &flags), -1);
    EXPECT_EQ(flags, LVHT_ABOVE);
    l.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    EXPECT_EQ(l.HitTest(RowPt(1, 100)), 1);

    // Display order moves the cells, not the sub-items.
    ASSERT_TRUE(l.SetColumnOrderArray({2, 0, 1}));
    ASSERT_TRUE(l.GetSubItemRect(1, 1, LVIR_BOUNDS, &r));
    // Column 2, 70 wide, now comes first and column 0, 80 wide, second, so column 1 starts at 150.
    EXPECT_EQ(r.left, 70 + 80);
    // x = 10 was in column 0 before the reordering; the hit is reported as column 2, by its index
    // and not its place on screen.
    ht.pt = RowPt(1, 10);
    l.SubItemHitTest(&ht);
    EXPECT_EQ(ht.iSubItem, 2);
    // An order must name each column once; this one repeats 0 and leaves out 2.
    EXPECT_FALSE(l.SetColumnOrderArray({0, 0, 1}));
}

TEST_F(ListTest, MouseAndKeySelectionWithNotifications) {
    ListCtrl l;
    ASSERT_TRUE(MakeList(l, 0, 30));
    // The notifications are copied out as they arrive, so they can be examined after the input
    // call has returned.
    std::vector<NMITEMACTIVATE> clicks;
    std::vector<NMLISTVIEW> changed;
    parent_.onNotify = [&](NMHDR* h) -> LRESULT {
        if (h->code == NM_CLICK || h->code == NM_DBLCLK || h->code == NM_RCLICK)
            clicks.push_back(*reinterpret_cast<NMITEMACTIVATE*>(h));
        if (h->code == LVN_ITEMCHANGED) changed.push_back(*reinterpret_cast<NMLISTVIEW*>(h));
        return 0;
    };
    in_.Click(&l, RowPt(2));
    EXPECT_EQ(Selected(l), (std::vector<int>{2}));
    EXPECT_EQ(l.GetNextItem(-1, LVNI_FOCUSED), 2);
    // Selecting and focusing the row come as one notification with both state bits, not as two.
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].iItem, 2);
    EXPECT_EQ(changed[0].uNewState, LVIS_SELECTED | LVIS_FOCUSED);
    EXPECT_EQ(changed[0].lParam, 1002);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].hdr.code, NM_CLICK);
    EXPECT_EQ(clicks[0].iItem, 2);

    in_.KeyDown(VK_CONTROL);
    // Adds row 4 and also moves the anchor there.
    in_.Click(&l, RowPt(4));
    in_.KeyUp(VK_CONTROL);
    EXPECT_EQ(Selected(l), (std::vector<int>{2, 4}));
    in_.KeyDown(VK_SHIFT);
    // The range runs from the anchor at 4 back to 1. Had the anchor stayed at row 2, the result
    // would be just 1 and 2.
    in_.Click(&l, RowPt(1));
    in_.KeyUp(VK_SHIFT);
    EXPECT_EQ(Selected(l), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(l.GetSelectedCount(), 4u);

    // The Shift click left the focus on row 1, so Down goes to 2 and, without Shift, collapses the
    // range to that row.
    in_.PressKey(VK_DOWN);
    EXPECT_EQ(Selected(l), (std::vector<int>{2}));
    EXPECT_GT(parent_.Count(WM_NOTIFY, LVN_KEYDOWN), 0);
    in_.PressKey(VK_END);
    EXPECT_EQ(Selected(l), (std::vector<int>{29}));
    // The last page is filled: with 11 whole rows shown, the top item is 30 - 11 = 19.
    EXPECT_EQ(l.GetTopIndex(), 30 - l.GetCountPerPage());
    in_.PressKey(VK_HOME);
    EXPECT_EQ(l.GetTopIndex(), 0);

    clicks.clear();
    in_.DoubleClick(&l, RowPt(3));
    in_.Click(&l, RowPt(5), MB_RIGHT);
    // Looks at the last two entries, because the first press of the double-click may add a plain
    // click before them.
    ASSERT_GE(clicks.size(), 2u);
    EXPECT_EQ(clicks[clicks.size() - 2].hdr.code, NM_DBLCLK);
    EXPECT_EQ(clicks.back().hdr.code, NM_RCLICK);
    EXPECT_EQ(clicks.back().iItem, 5);
    // The right click moves the selection too, as well as reporting itself.
    EXPECT_EQ(Selected(l), (std::vector<int>{5}));

    // A press that moves away starts a drag instead of a click.
    parent_.notes.clear();
    in_.MouseDown(&l, RowPt(6));
    in_.MouseMove(&l, RowPt(9));
    in_.MouseUp(&l, RowPt(9));
    EXPECT_EQ(parent_.Count(WM_NOTIFY, LVN_BEGINDRAG), 1);
    EXPECT_EQ(parent_.Count(WM_NOTIFY, NM_CLICK), 0);
}

TEST_F(ListTest, SingleSelectionAndCheckBoxes) {
    ListCtrl l;
    ASSERT_TRUE(MakeList(l, LVS_SINGLESEL));
    l.SetExtendedStyle(LVS_EX_CHECKBOXES);
    // x = 40 is well past the check box, so these clicks select the row and leave its box alone.
    in_.Click(&l, RowPt(1, 40));
    in_.KeyDown(VK_CONTROL);
    // Ctrl would add row 3 in a multiple selection list; here it replaces row 1.
    in_.Click(&l, RowPt(3, 40));
    in_.KeyUp(VK_CONTROL);
    EXPECT_EQ(Selected(l), (std::vector<int>{3}));
    // The single selection rule holds for the program's own calls as well: selecting 0 clears 3.
    l.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(Selected(l), (std::vector<int>{0}));

    EXPECT_FALSE(l.GetCheck(2));
    in_.Click(&l, RowPt(2, 4));   // the check box at the left of the first column
    EXPECT_TRUE(l.GetCheck(2));
    EXPECT_EQ(Selected(l), (std::vector<int>{0}));   // the box does not select
    in_.Click(&l, RowPt(4, 40));
    // Space toggles the box of the focused row, which the click before it set to 4.
    in_.PressKey(VK_SPACE);
    EXPECT_TRUE(l.GetCheck(4));
}

TEST_F(ListTest, SortByItemDataCarriesStates) {
    ListCtrl l;
    // Asks for the columns with no rows, as the items below bring their own data.
    ASSERT_TRUE(MakeList(l, 0, 0));
    const int data[] = {30, 10, 20, 40};
    for (int i = 0; i < 4; ++i) {
        l.InsertItem(i, "x" + std::to_string(data[i]));
        l.SetItemData(i, data[i]);
    }
    l.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);   // data 10
    // The comparison gets the two items' data, not their indices or texts, and the extra value
    // passed at the end. With 1 it returns b - a, giving 40, 30, 20, 10, so the selected item with
    // data 10 moves from index 1 to 3.
    ASSERT_TRUE(l.SortItems([](LPARAM a, LPARAM b, LPARAM desc) {
        return static_cast<int>(desc ? b - a : a - b);
    }, 1));
    EXPECT_EQ(l.GetItemText(0, 0), "x40");
    EXPECT_EQ(l.GetItemText(3, 0), "x10");
    EXPECT_EQ(Selected(l), (std::vector<int>{3}));
    // This form takes a comparison without the extra value; the ascending order puts 10 first.
    ASSERT_TRUE(l.SortItems([](LPARAM a, LPARAM b) { return static_cast<int>(a - b); }));
    EXPECT_EQ(l.GetItemData(0), 10);
}

// The parent answers the rows' texts and colours, as the data windows do.
TEST_F(ListTest, OwnerDataListAsksOnlyForTheVisibleRowsAndTakesTheirColours) {
    ListCtrl l;
    ASSERT_TRUE(MakeList(l, LVS_OWNERDATA));
    // Sets a number without storing any rows; their texts have to come from the parent when they
    // are needed.
    l.SetItemCount(10000);
    const COLORREF red = RGB(255, 0, 0), blue = RGB(0, 0, 255), yellow = RGB(255, 255, 0);
    // Records the rows the parent is asked about. A set keeps them in order, so its first and last
    // entries give the range.
    std::set<int> asked;
    parent_.onNotify = [&](NMHDR* h) -> LRESULT {
        if (h->code == LVN_GETDISPINFO) {
            auto* di = reinterpret_cast<NMLVDISPINFO*>(h);
            asked.insert(di->item.iItem);
            di->item.text = "r" + std::to_string(di->item.iItem) + "c" + std::to_string(di->item.iSubItem);
            return 0;
        }
        // Custom draw goes down in stages, and each answer decides whether the next is sent: the
        // list asks first for the whole, then per item, then per cell. Returning CDRF_DODEFAULT
        // early would cut off the finer stages.
        if (h->code != NM_CUSTOMDRAW) return 0;
        auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(h);
        switch (cd->nmcd.dwDrawStage) {
            case CDDS_PREPAINT: return CDRF_NOTIFYITEMDRAW;
            case CDDS_ITEMPREPAINT:
                // Set at the item stage, so it applies to the cells of the row: odd rows red, even
                // rows blue.
                cd->clrText = cd->nmcd.dwItemSpec % 2 ? red : blue;
                return CDRF_NOTIFYSUBITEMDRAW;
            case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
                // Affects this cell alone; the check on column 1 below shows the other cells
                // keeping the window colour.
                if (cd->iSubItem == 2) cd->clrTextBk = yellow;
                return CDRF_DODEFAULT;
            default: return CDRF_DODEFAULT;
        }
    };
    EXPECT_EQ(l.GetItemCount(), 10000);
    ASSERT_TRUE(l.EnsureVisible(5000, false));
    const int top = l.GetTopIndex();
    const int page = l.GetCountPerPage();
    // Scrolls just far enough to make 5000 the last whole row: with 11 rows a page, the top
    // becomes 4990.
    EXPECT_EQ(top, 5000 - page + 1);
    // Forgets requests made up to here, so the range checked below comes from GetVisibleRows
    // alone.
    asked.clear();
    const std::vector<ListRow> rows = l.GetVisibleRows();
    // One more than a page, for the row that is partly visible at the bottom.
    ASSERT_EQ(static_cast<int>(rows.size()), page + 1);
    ASSERT_FALSE(asked.empty());
    EXPECT_GE(*asked.begin(), top);
    EXPECT_LE(*asked.rbegin(), top + page);
    for (const ListRow& r : rows) {
        EXPECT_EQ(r.cells[0].text, "r" + std::to_string(r.item) + "c0");
        EXPECT_EQ(r.cells[1].textColor, r.item % 2 ? red : blue);
        EXPECT_EQ(r.cells[2].bkColor, yellow);
        EXPECT_EQ(r.cells[1].bkColor, GetSysColor(COLOR_WINDOW));
    }
    // A row far outside the view can still be read; its text is fetched from the parent for this
    // call.
    EXPECT_EQ(l.GetItemText(7000, 1), "r7000c1");

    // Painting goes through the same path: the picture holds the rows' texts in their colours.
    l.Invalidate();
    l.UpdateWindow();
    auto texts = FindText(*l.GetPicture(), "r5000c1");
    // Row 5000 is even, hence blue, and its text must be painted exactly once.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->color, blue);

    // States of virtual rows are kept by the list.
    l.SetItemState(9999, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(l.GetNextItem(-1, LVNI_SELECTED), 9999);
    // Shrinking the count drops the states of rows that no longer exist, among them the selection
    // of 9999.
    l.SetItemCount(100);
    EXPECT_EQ(l.GetNextItem(-1, LVNI_SELECTED), -1);
}

TEST_F(ListTest, DirectHooksReplaceTheMessages) {
    ListCtrl l;
    ASSERT_TRUE(MakeList(l, LVS_OWNERDATA));
    l.SetItemCount(50);
    // Fills in the text directly instead of through LVN_GETDISPINFO: item 3, column 2 becomes 3 *
    // 10 + 2 = "32".
    l.SetDisplayInfoHook([](LVITEM& it) { it.text = std::to_string(it.iItem * 10 + it.iSubItem); });
    // Called for the row as a whole with a `sub` of -1 and for the cells with their column. The
    // row's background reaches its cells, while a colour set for column 1 stays there.
    l.SetCustomDrawHook([](int item, int sub, LPARAM, UINT, ListCellStyle& st) {
        if (sub == -1 && item == 3) st.bkColor = RGB(1, 2, 3);
        if (sub == 1) st.textColor = RGB(9, 9, 9);
    });
    // With the hook in charge of colours the notification is switched off, which the count of 0 at
    // the end confirms.
    l.SetCustomDrawNotify(false);
    // Takes a first item and a count, so `rows[1]` is item 3.
    const auto rows = l.GetRows(2, 3);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].cells[2].text, "32");
    EXPECT_EQ(rows[1].cells[0].bkColor, RGB(1, 2, 3));
    EXPECT_EQ(rows[0].cells[0].bkColor, GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(rows[2].cells[1].textColor, RGB(9, 9, 9));
    EXPECT_EQ(parent_.Count(WM_NOTIFY, LVN_GETDISPINFO), 0);
    EXPECT_EQ(parent_.Count(WM_NOTIFY, NM_CUSTOMDRAW), 0);
}

// A font selected for an item is put back after it, so the next item has the list's font.
TEST_F(ListTest, CustomDrawFontsPerItem) {
    ListCtrl l;
    ASSERT_TRUE(MakeList(l));
    const Font bold = Font::FromPointSize(90, "ＭＳ ゴシック", FW_BOLD);
    // Lives outside the handler because the old font is saved at one stage and put back at
    // another, in two separate calls.
    Font kept;
    parent_.onNotify = [&](NMHDR* h) -> LRESULT {
        if (h->code != NM_CUSTOMDRAW) return 0;
        auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(h);
        if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
        if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT && cd->nmcd.dwItemSpec == 1) {
            // SelectObject returns the font that was in the DC before, the one to restore.
            kept = cd->nmcd.hdc->SelectObject(bold);
            // The first flag says the font was changed; the second asks for the stage after the
            // item, without which the old font would not be put back.
            return CDRF_NEWFONT | CDRF_NOTIFYPOSTPAINT;
        }
        if (cd->nmcd.dwDrawStage == CDDS_ITEMPOSTPAINT) cd->nmcd.hdc->SelectObject(kept);
        return CDRF_DODEFAULT;
    };
    const auto rows = l.GetRows(0, 3);
    ASSERT_EQ(rows.size(), 3u);
    // An empty value means that the cell uses the list's own font; just item 1 should carry one of
    // its own.
    EXPECT_FALSE(rows[0].cells[0].font.has_value());
    ASSERT_TRUE(rows[1].cells[0].font.has_value());
    EXPECT_EQ(rows[1].cells[0].font->lf.weight, FW_BOLD);
    EXPECT_FALSE(rows[2].cells[0].font.has_value());
}

TEST_F(ListTest, ColumnClickComesAsAListNotification) {
    ListCtrl l;
    ASSERT_TRUE(MakeList(l));
    int column = -1;
    parent_.onNotify = [&](NMHDR* h) -> LRESULT {
        if (h->code == LVN_COLUMNCLICK) column = reinterpret_cast<NMLISTVIEW*>(h)->iSubItem;
        return 0;
    };
    // x = 110 lies between 80 and 140, the heading of column 1.
    in_.Click(l.GetHeaderCtrl(), POINT{110, 10});
    EXPECT_EQ(column, 1);
    EXPECT_EQ(parent_.Count(WM_NOTIFY, HDN_ITEMCLICK), 1);   // the header's own, forwarded
}

// A list window that tells its parent about column changes with posted messages, as the
// system's data windows expect.
constexpr UINT kColumnOrderMsg = WM_USER + 787;

// The parent posts itself a message on HDN_ENDDRAG instead of reading the order at once. That
// notification comes while the move can still be refused, before the new order is in place; the
// posted message is handled afterwards and finds it.
TEST_F(ListTest, HeaderDragReordersColumnsAndThePostedMessageSeesIt) {
    ListCtrl l;
    ASSERT_TRUE(MakeList(l));
    l.SetExtendedStyle(LVS_EX_HEADERDRAGDROP | LVS_EX_FULLROWSELECT);
    std::vector<std::vector<int>> seen;
    parent_.onNotify = [&](NMHDR* h) -> LRESULT {
        if (h->code == HDN_ENDDRAG) parent_.PostMessage(kColumnOrderMsg);
        return 0;
    };
    parent_.onOther = [&](UINT m, WPARAM, LPARAM) -> LRESULT {
        if (m != kColumnOrderMsg) return -1;
        seen.push_back(l.GetColumnOrderArray());
        return 0;
    };
    HeaderCtrl* hdr = l.GetHeaderCtrl();
    // Picks up column 0 and drops it over the last column, which starts at 140, giving the order
    // 1, 2, 0.
    in_.MouseDown(hdr, POINT{40, 10});
    in_.MouseMove(hdr, POINT{100, 10});
    in_.MouseMove(hdr, POINT{180, 10});
    in_.MouseUp(hdr, POINT{180, 10});
    EXPECT_EQ(parent_.Count(WM_NOTIFY, HDN_BEGINDRAG), 1);
    EXPECT_EQ(parent_.Count(WM_NOTIFY, HDN_ENDDRAG), 1);
    // The message is still in the queue: nothing arrives until the loop is pumped.
    EXPECT_TRUE(seen.empty());
    loop_.PumpPending();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], (std::vector<int>{1, 2, 0}));
    // The cells follow: the first column is now drawn last.
    RECT r;
    l.GetSubItemRect(0, 2, LVIR_BOUNDS, &r);
    // Column 2 now follows just column 1, which is 60 wide.
    EXPECT_EQ(r.left, 60);
    EXPECT_FALSE(parent_.Count(WM_NOTIFY, NM_CLICK));

    // Refused, the order stays.
    parent_.refuse.insert(HDN_ENDDRAG);
    // Under the new order x = 100 is in column 2, between 60 and 130. Accepted, the drop at 10
    // would have put it in front.
    in_.MouseDown(hdr, POINT{100, 10});
    in_.MouseMove(hdr, POINT{10, 10});
    in_.MouseUp(hdr, POINT{10, 10});
    EXPECT_EQ(l.GetColumnOrderArray(), (std::vector<int>{1, 2, 0}));
}

TEST_F(ListTest, DividerDragIsRefusableAndDoubleClickAutosizes) {
    ListCtrl l;
    ASSERT_TRUE(MakeList(l));
    HeaderCtrl* hdr = l.GetHeaderCtrl();
    // Refuses the change before it takes effect: the width stays at 80 and no HDN_ITEMCHANGED
    // follows.
    parent_.refuse.insert(HDN_ITEMCHANGING);
    in_.MouseDown(hdr, POINT{80, 10});   // the first column's right edge
    in_.MouseMove(hdr, POINT{90, 10});
    EXPECT_EQ(l.GetColumnWidth(0), 80);
    EXPECT_EQ(parent_.Count(WM_NOTIFY, HDN_ITEMCHANGED), 0);
    // Lifted while the button is still down. A refused step does not end the drag, so the next
    // moves resize the column within the same HDN_BEGINTRACK.
    parent_.refuse.clear();
    in_.MouseMove(hdr, POINT{100, 10});
    in_.MouseMove(hdr, POINT{110, 10});
    in_.MouseUp(hdr, POINT{110, 10});
    EXPECT_EQ(l.GetColumnWidth(0), 110);
    EXPECT_EQ(parent_.Count(WM_NOTIFY, HDN_BEGINTRACK), 1);
    EXPECT_EQ(parent_.Count(WM_NOTIFY, HDN_ITEMCHANGED), 2);   // one per step
    EXPECT_EQ(parent_.Count(WM_NOTIFY, HDN_ENDTRACK), 1);
    RECT r;
    l.GetSubItemRect(0, 1, LVIR_BOUNDS, &r);
    EXPECT_EQ(r.left, 110);

    // The divider has moved with the column, so the double-click must be aimed at 110 and not at
    // 80.
    in_.DoubleClick(hdr, POINT{110, 10});
    EXPECT_EQ(parent_.Count(WM_NOTIFY, HDN_DIVIDERDBLCLICK), 1);
    EXPECT_EQ(l.GetColumnWidth(0), TextExtent(StockFont(DEFAULT_GUI_FONT), "S0").cx + 2 * ListCtrl::kCellPadding);
}

TEST_F(ListTest, ChangeCounterAndDirtyRange) {
    ListCtrl l;
    ASSERT_TRUE(MakeList(l, 0, 20));
    // Throws away what building the list marked, so the range below covers just the changes made
    // here.
    l.TakeDirtyRange();
    const uint64_t before = l.GetChangeCount();
    l.SetItemText(7, 1, "x");
    l.SetItemText(3, 2, "y");
    l.SetItemText(3, 2, "y");   // no change
    EXPECT_EQ(l.GetChangeCount(), before + 2);
    ListDirty d = l.TakeDirtyRange();
    EXPECT_FALSE(d.all);
    // One range covers both changes: rows 7 and 3 give 3 to 7, including the rows between that did
    // not change.
    EXPECT_EQ(d.first, 3);
    EXPECT_EQ(d.last, 7);
    d = l.TakeDirtyRange();
    // Taking the range empties it, and an empty range is expressed as a first row greater than the
    // last.
    EXPECT_GT(d.first, d.last);
    l.SetColumnWidth(1, 90);
    // A new column width affects the whole list, so it is reported as everything instead of as a
    // range.
    EXPECT_TRUE(l.TakeDirtyRange().all);
    // Taking the range is not the same as showing the list, which still counts as having something
    // to show.
    EXPECT_TRUE(l.IsDirty());
}

// A worker rewrites the rows while the owner shows the list each time the list tells it of a
// change (its dirty area), as the presenter does: by marking it shown or by painting it. Whatever
// the interleaving, no change is left untold: one that fell between the owner's re-arming and its
// clearing of the dirty area would have silenced every later change for good.
TEST_F(ListTest, NoChangeFromAWorkerGoesUntoldWhileTheOwnerShowsTheList) {
    struct Case {
        const char* name;
        bool paint;   // else marked shown, as a presenter that draws the rows itself does
    };
    for (const Case& c : {Case{"marked shown", false}, Case{"painted", true}}) {
        SCOPED_TRACE(c.name);
        ListCtrl l;
        ASSERT_TRUE(MakeList(l, 0, 20));
        // Starts from a list with nothing left to show, so that what is told afterwards comes from
        // the worker.
        uint64_t shown = l.GetChangeCount();
        l.MarkShown(shown);
        // Reads the change count before showing. A change the worker makes after that read is then
        // not claimed as shown, and the list must tell of it again; reading afterwards could hide
        // it.
        const auto showIfTold = [&] {
            if (!l.IsDirty()) return;
            shown = l.GetChangeCount();
            if (c.paint) l.UpdateWindow();
            else l.MarkShown(shown);
        };
        std::atomic<bool> done{false};
        std::thread worker([&] {
            // Goes round the 20 rows with a new number each time, so no write repeats the text
            // already there and gets skipped as no change.
            for (int i = 0; i < (c.paint ? 20000 : 200000); ++i) l.SetItemText(i % 20, 1, std::to_string(i));
            done.store(true);
        });
        while (!done.load()) showIfTold();
        // Once the worker has ended, the loop below can finish: no further changes arrive while it
        // shows the last ones.
        worker.join();
        while (l.IsDirty()) showIfTold();
        // Equal counts mean that the last change made was also seen by the owner.
        if (!c.paint) EXPECT_EQ(shown, l.GetChangeCount()) << "the last changes were never told";
        // A later change is still told.
        std::thread([&] { l.SetItemText(0, 1, "last"); }).join();
        // Even after everything was shown, one more change from another thread must mark the list
        // again.
        EXPECT_TRUE(l.IsDirty());
        // Removes the window before the second case creates its list with the same id.
        l.DestroyWindow();
    }
}

TEST_F(ListTest, SmallImagesAreDrawnAndOffsetTheLabel) {
    ListCtrl l;
    ASSERT_TRUE(MakeList(l));
    ImageList images;
    ASSERT_TRUE(images.Create(16, 16));
    // The bitmap is two images wide; the result is the index of the first one added, 0.
    EXPECT_EQ(images.Add(Bitmap(32, 16)), 0);   // a strip of two
    EXPECT_EQ(images.GetImageCount(), 2);
    l.SetImageList(&images, LVSIL_SMALL);
    // Row 0 gets the second image of the strip.
    l.SetItemImage(0, 1);
    RECT icon, label;
    l.GetItemRect(0, &icon, LVIR_ICON);
    l.GetItemRect(0, &label, LVIR_LABEL);
    EXPECT_EQ(icon.Width(), 16);
    // The label begins where the image ends, with no gap or overlap.
    EXPECT_EQ(label.left, icon.right);
    UINT flags;
    // x = 5 is on the image and still counts as hitting the item, with a flag of its own.
    EXPECT_EQ(l.HitTest(RowPt(0, 5), &flags), 0);
    EXPECT_EQ(flags, LVHT_ONITEMICON);
    // `images` is declared after `l` and so destroyed before it; taking it off first means the
    // list is not left set to an image list that is gone.
    l.SetImageList(nullptr, LVSIL_SMALL);
}

TEST_F(ListTest, SubItemImagesAreKeptPerCellAndDrawnOnlyWithTheStyle) {
    ListCtrl l;
    ASSERT_TRUE(MakeList(l));
    ImageList images;
    ASSERT_TRUE(images.Create(16, 16));
    images.Add(Bitmap(32, 16, std::vector<COLORREF>(32 * 16, RGB(0, 128, 0))));   // a strip of two
    l.SetImageList(&images, LVSIL_SMALL);
    LVCOLUMN left;
    left.mask = LVCF_FMT;
    left.fmt = LVCFMT_LEFT;
    l.SetColumn(1, left);   // the text's left edge then shows where the picture ends
    // Gives -99 if the item cannot be read at all, which keeps that apart from -1, a cell without
    // an image.
    auto imageOf = [&](int item, int sub) {
        LVITEM it;
        it.mask = LVIF_IMAGE;
        it.iItem = item;
        it.iSubItem = sub;
        return l.GetItem(&it) ? it.iImage : -99;
    };

    // The cell keeps its own image, apart from the item's and the other cells'.
    l.SetItemImage(1, 0);
    l.TakeDirtyRange();
    LVITEM set;
    set.mask = LVIF_IMAGE;
    set.iItem = 1;
    set.iSubItem = 1;
    set.iImage = 1;
    ASSERT_TRUE(l.SetItem(set));
    const ListDirty d = l.TakeDirtyRange();
    // Setting the image of one cell marks its row and no other.
    EXPECT_EQ(d.first, 1);
    EXPECT_EQ(d.last, 1);
    EXPECT_EQ(imageOf(1, 1), 1);
    EXPECT_EQ(imageOf(1, 0), 0);
    EXPECT_EQ(imageOf(1, 2), -1);
    EXPECT_EQ(imageOf(2, 1), -1);
    set.iSubItem = 3;   // no such column
    EXPECT_FALSE(l.SetItem(set));
    // Image 0 is a real image, so this cell must later read 0 and not be taken for one without an
    // image.
    EXPECT_TRUE(l.SetItem(3, 2, LVIF_IMAGE, {}, 0, 0, 0, 0));
    EXPECT_EQ(imageOf(3, 2), 0);

    // Kept without the style, but neither handed to the presenter nor painted.
    auto paint = [&] {
        // Invalidates first, so that the picture returned is a new one drawn with the current
        // style and images.
        l.Invalidate();
        l.UpdateWindow();
        return l.GetPicture();
    };
    // A picture of the strip is the whole strip placed so that the wanted one falls in the
    // clip: the clip is where it shows, dst.left tells which one.
    auto imageCmds = [](const DisplayList& pic) {
        std::vector<ImageCmd> out;
        for (const Command& c : pic.commands)
            if (const auto* img = std::get_if<ImageCmd>(&c)) out.push_back(*img);
        return out;
    };
    RECT cell;
    ASSERT_TRUE(l.GetSubItemRect(1, 1, LVIR_BOUNDS, &cell));
    // The image is stored, as `imageOf` showed, but the rows handed out report -1 until the style
    // is set.
    EXPECT_EQ(l.GetRows(1, 1)[0].cells[1].image, -1);
    auto pic = paint();
    ASSERT_EQ(imageCmds(*pic).size(), 1u);   // the item's own picture in column 0 only
    // The image ends at or before the left edge of column 1, so it cannot belong to that cell.
    EXPECT_LE(imageCmds(*pic)[0].clip.Box().right, cell.left);
    ASSERT_EQ(FindText(*pic, "101").size(), 1u);
    EXPECT_EQ(FindText(*pic, "101")[0]->box.left, cell.left + ListCtrl::kCellPadding);

    // With the style: at the cell's left, the text after it.
    l.SetExtendedStyle(LVS_EX_SUBITEMIMAGES);
    EXPECT_TRUE(l.TakeDirtyRange().all);
    // Items 1 to 3, so `rows[2]` is item 3 with its image in column 2.
    const auto rows = l.GetRows(1, 3);
    EXPECT_EQ(rows[0].cells[1].image, 1);
    EXPECT_EQ(rows[0].cells[0].image, 0);
    EXPECT_EQ(rows[0].cells[2].image, -1);
    EXPECT_EQ(rows[2].cells[2].image, 0);
    pic = paint();
    std::vector<ImageCmd> drawn = imageCmds(*pic);
    // Item 1's own image, the one in its column 1, and the one in item 3's column 2.
    ASSERT_EQ(drawn.size(), 3u);
    const auto inCell = std::find_if(drawn.begin(), drawn.end(), [&](const ImageCmd& c) {
        return c.clip.Box().left == cell.left && c.clip.Box().top == cell.top;
    });
    ASSERT_NE(inCell, drawn.end());
    EXPECT_EQ(inCell->clip.Box().Width(), 16);
    // The second image starts 16 pixels into the strip, so the strip is placed 16 pixels left of
    // the cell and the clip hides the first one.
    EXPECT_EQ(inCell->dst.left, cell.left - 16);   // the second picture of the strip
    EXPECT_EQ(FindText(*pic, "101")[0]->box.left, cell.left + ListCtrl::kIconWidth + ListCtrl::kCellPadding);
    // Auto width makes room for the picture.
    l.SetColumnWidth(1, LVSCW_AUTOSIZE);
    EXPECT_EQ(l.GetColumnWidth(1), TextExtent(StockFont(DEFAULT_GUI_FONT), "101").cx + 2 * ListCtrl::kCellPadding +
                                       ListCtrl::kIconWidth);

    // Cell images move with their columns.
    ASSERT_EQ(l.InsertColumn(1, "新", LVCFMT_LEFT, 40), 1);
    // The new column 1 pushes the cell images along: item 1's from 1 to 2, item 3's from 2 to 3.
    EXPECT_EQ(imageOf(1, 2), 1);
    EXPECT_EQ(imageOf(1, 1), -1);
    EXPECT_EQ(imageOf(3, 3), 0);
    // Deletes the column that carried item 1's cell image. That image goes with it, while item 3's
    // moves back from 3 to 2.
    ASSERT_TRUE(l.DeleteColumn(2));
    EXPECT_EQ(imageOf(1, 1), -1);
    EXPECT_EQ(imageOf(1, 2), -1);
    EXPECT_EQ(imageOf(3, 2), 0);
    l.SetImageList(nullptr, LVSIL_SMALL);
}

}  // namespace

namespace {

// Posted by the list on a coming column change; being posted, it is handled after the width has
// been applied.
constexpr UINT kColumnWidthsMsg = WM_USER + 774;

// A list written the way the system's data-window lists are: colours by a reflected custom
// draw, column changes told to the parent with posted messages from the list's OnNotify.
class ColorList : public ListCtrl {
public:
    COLORREF oddColor = RGB(200, 0, 0);

protected:
    // Gets the list's own NM_CUSTOMDRAW back through the reflection entry in the message map. It
    // asks for the item stage and there colours odd rows; even rows keep the default colour.
    void OnCustomDraw(NMHDR* hdr, LRESULT* result) {
        auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(hdr);
        *result = CDRF_DODEFAULT;
        if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) *result = CDRF_NOTIFYITEMDRAW;
        if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT && cd->nmcd.dwItemSpec % 2) cd->clrText = oddColor;
    }
    // Sees the header's notifications on their way through the list. HDN_ITEMCHANGING comes before
    // the width changes, hence the posted message, and both the A and W codes are accepted. The
    // base class still gets the call, so the list's normal handling goes on.
    bool OnNotify(WPARAM w, LPARAM l, LRESULT* r) override {
        const auto* hdr = reinterpret_cast<NMHDR*>(l);
        if (hdr->code == HDN_ITEMCHANGINGA || hdr->code == HDN_ITEMCHANGINGW)
            if (Wnd* p = GetParent()) p->PostMessage(kColumnWidthsMsg);
        return ListCtrl::OnNotify(w, l, r);
    }
    PF_DECLARE_MESSAGE_MAP()
};

// Naming ListCtrl as the base lets messages without an entry here go on to the list's own map.
PF_BEGIN_MESSAGE_MAP(ColorList, ListCtrl)
    ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, OnCustomDraw)
PF_END_MESSAGE_MAP()

TEST_F(ListTest, DerivedListColoursItselfAndPostsColumnChanges) {
    ColorList l;
    ASSERT_TRUE(MakeList(l));
    const auto rows = l.GetRows(0, 3);
    // Row 1 is odd and takes `oddColor`; row 2 stays in the system's text colour.
    EXPECT_EQ(rows[1].cells[0].textColor, RGB(200, 0, 0));
    EXPECT_EQ(rows[2].cells[0].textColor, GetSysColor(COLOR_WINDOWTEXT));

    int posted = 0;
    parent_.onOther = [&](UINT m, WPARAM, LPARAM) -> LRESULT {
        if (m != kColumnWidthsMsg) return -1;
        ++posted;
        return 0;
    };
    HeaderCtrl* hdr = l.GetHeaderCtrl();
    // Drags the divider of the first column from 80 in two steps of 5 pixels, each a change of its
    // own and so one posted message each.
    in_.MouseDown(hdr, POINT{80, 10});
    in_.MouseMove(hdr, POINT{85, 10});
    in_.MouseMove(hdr, POINT{90, 10});
    in_.MouseUp(hdr, POINT{90, 10});
    // Delivers the posted messages; without it the count would still be 0.
    loop_.PumpPending();
    EXPECT_EQ(posted, 2);
    EXPECT_EQ(l.GetColumnWidth(0), 90);
}

}  // namespace
