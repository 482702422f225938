/*
 * Checks how RichEditCtrl keeps formats, notifications, undo steps and lines in order, and how
 * TreeCtrl behaves for the program and for the user. The rich edit tests change the text and read
 * it back as runs, ranges or undo depth. The tree tests build items, play clicks and keys through
 * in_, and compare the selection with what parent_ was told. The parent's refuse set can stop an
 * expansion or a selection, and it stays in force until cleared.
 */
#include <gtest/gtest.h>

#include "ControlsTestUtil.h"
#include "platform/ui/controls/RichEditCtrl.h"
#include "platform/ui/controls/TreeCtrl.h"

using namespace pf;
using ctltest::ControlsTest;

namespace {

class RichEditTest : public ControlsTest {
protected:
    // Sets no focus, so a test that types has to do so itself.
    bool MakeRich(RichEditCtrl& r) { return Make(r, parent_, MakeRect(0, 0, 300, 200), 850, ES_MULTILINE); }
    static CHARFORMAT Colour(COLORREF c) {
        CHARFORMAT cf;
        cf.dwMask = CFM_COLOR;
        cf.crTextColor = c;
        return cf;
    }
};

TEST_F(RichEditTest, FormatsFollowRangesAndInsertions) {
    RichEditCtrl r;
    ASSERT_TRUE(MakeRich(r));
    r.SetWindowText("買い 100 売り 200");
    r.SetSel(0, 2);
    ASSERT_TRUE(r.SetSelectionCharFormat(Colour(RGB(255, 0, 0))));
    CHARFORMAT bold;
    bold.dwMask = CFM_BOLD | CFM_SIZE | CFM_FACE;
    bold.dwEffects = CFE_BOLD;
    bold.yHeight = 240;
    bold.szFaceName = "ＭＳ ゴシック";
    ASSERT_TRUE(r.SetCharFormat(7, 9, bold));
    // Positions count characters, not bytes: 買い is [0,2) and 売り is [7,9). Formatting these two
    // splits the 13 characters into four runs.
    auto runs = r.GetFormattedRuns();
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0].first, "買い");
    EXPECT_EQ(runs[0].second.crTextColor, RGB(255, 0, 0));
    EXPECT_EQ(runs[1].first, " 100 ");
    EXPECT_EQ(runs[2].first, "売り");
    EXPECT_EQ(runs[2].second.dwEffects & CFE_BOLD, CFE_BOLD);
    EXPECT_EQ(runs[2].second.yHeight, 240);
    EXPECT_EQ(runs[2].second.szFaceName, "ＭＳ ゴシック");
    EXPECT_EQ(runs[3].first, " 200");

    CHARFORMAT cf;
    r.SetSel(0, 9);
    // The returned mask keeps only the bits on which the whole selection agrees. [0,9) mixes red
    // with plain and plain with bold, while [7,9) is bold throughout.
    const DWORD mask = r.GetSelectionCharFormat(cf);
    EXPECT_FALSE(mask & CFM_COLOR);   // differs over the selection
    EXPECT_FALSE(mask & CFM_BOLD);
    r.SetSel(7, 9);
    EXPECT_TRUE(r.GetSelectionCharFormat(cf) & CFM_BOLD);
    EXPECT_EQ(cf.dwEffects & CFE_BOLD, CFE_BOLD);

    // Inserted text takes the format of the character before it.
    r.SetSel(9, 9);
    r.ReplaceSel("!");
    // The "!" at 9 joins the bold run and moves the rest on by one, so " 200" starts at 10; an end
    // of -1 reads to the end of the text.
    EXPECT_EQ(r.GetFormattedRuns()[2].first, "売り!");
    EXPECT_EQ(r.GetTextRange(3, 6), "100");
    EXPECT_EQ(r.GetTextRange(10, -1), " 200");
    EXPECT_EQ(r.GetTextLength(), 14);
    // Replacing a range across formats keeps the ones around it.
    r.SetSel(1, 8);
    // This takes out い to 売, so it cuts into both formatted runs. X comes out red like the
    // character before it, and り, now at 2, stays bold.
    r.ReplaceSel("X");
    EXPECT_EQ(r.GetWindowText(), "買Xり! 200");
    EXPECT_EQ(r.GetCharFormatAt(1).crTextColor, RGB(255, 0, 0));
    EXPECT_EQ(r.GetCharFormatAt(2).dwEffects & CFE_BOLD, CFE_BOLD);
}

TEST_F(RichEditTest, ChangeNotificationsFollowTheEventMask) {
    RichEditCtrl r;
    ASSERT_TRUE(MakeRich(r));
    r.SetFocus();
    in_.TypeText("ab");
    r.SetWindowText("x");
    // The event mask starts at 0, so neither the typing nor SetWindowText told the parent.
    EXPECT_EQ(parent_.Count(WM_COMMAND, EN_CHANGE), 0);
    EXPECT_EQ(r.SetEventMask(ENM_CHANGE | ENM_SELCHANGE), 0u);
    in_.TypeText("y");
    EXPECT_EQ(parent_.Count(WM_COMMAND, EN_CHANGE), 1);
    // The caret was at the start, so "y" went in before "x". Typing it and this SetSel give one
    // EN_SELCHANGE between them.
    r.SetSel(0, 1);
    EXPECT_EQ(parent_.Count(WM_NOTIFY, EN_SELCHANGE), 1);
    in_.PressKey(VK_BACK);   // "yx" with "y" selected
    EXPECT_EQ(r.GetWindowText(), "x");
    EXPECT_EQ(parent_.Count(WM_COMMAND, EN_CHANGE), 2);
}

TEST_F(RichEditTest, UndoBatchesAndSuspension) {
    RichEditCtrl r;
    ASSERT_TRUE(MakeRich(r));
    r.SetWindowText("base");
    r.EmptyUndoBuffer();
    // Everything up to EndUndoBatch, three insertions and a colouring, counts as a single undo
    // step.
    r.BeginUndoBatch();
    for (const char* s : {"1", "2", "3"}) {
        r.SetSel(-1, -1);
        r.SetSel(r.GetTextLength(), r.GetTextLength());
        r.ReplaceSel(s, true);
    }
    r.SetCharFormat(0, 2, Colour(RGB(0, 0, 255)));
    r.EndUndoBatch();
    EXPECT_EQ(r.GetWindowText(), "base123");
    EXPECT_EQ(r.GetUndoDepth(), 1);

    // A program rewriting the text with the undo suspended leaves the stack as it was.
    r.SuspendUndo();
    for (int i = 0; i < 200; ++i) {
        r.SetSel(0, -1);
        r.ReplaceSel("line " + std::to_string(i), true);
        r.SetCharFormat(0, 4, Colour(RGB(0, 128, 0)));
    }
    r.ResumeUndo();
    EXPECT_EQ(r.GetUndoDepth(), 1);
    EXPECT_EQ(r.GetWindowText(), "line 199");
    // The one step left is the batch. It brings back "base" although the text has been rewritten
    // since, so it restores a saved state and does not reverse single edits.
    ASSERT_TRUE(r.Undo());
    EXPECT_EQ(r.GetWindowText(), "base");
    EXPECT_EQ(r.GetCharFormatAt(0).crTextColor, RichEditCtrl().GetCharFormatAt(0).crTextColor);
    EXPECT_FALSE(r.CanUndo());

    r.SetUndoLimit(2);
    for (int i = 0; i < 5; ++i) r.ReplaceSel("z", true);
    EXPECT_EQ(r.GetUndoDepth(), 2);
}

TEST_F(RichEditTest, Lines) {
    RichEditCtrl r;
    ASSERT_TRUE(MakeRich(r));
    r.SetWindowText("ab\r\n株価\r\nd");
    EXPECT_EQ(r.GetLineCount(), 3);
    EXPECT_EQ(r.LineIndex(1), 4);
    EXPECT_EQ(r.LineIndex(2), 8);
    EXPECT_EQ(r.LineIndex(3), -1);
    EXPECT_EQ(r.LineFromChar(5), 1);
    EXPECT_EQ(r.LineFromChar(8), 2);
}

class TreeTest : public ControlsTest {
protected:
    // Leaves 東証 with the children first, A, b, c and 大証 with none. TVI_SORT ignores case, and
    // TVI_FIRST goes ahead of the sorted items.
    void Fill(TreeCtrl& t) {
        tosho_ = t.InsertItem("東証");
        osaka_ = t.InsertItem("大証");
        for (const char* s : {"c", "A", "b"}) t.InsertItem(s, tosho_, TVI_SORT);
        first_ = t.InsertItem("first", tosho_, TVI_FIRST);
        t.SetItemData(tosho_, 1);
        t.SetItemData(osaka_, 2);
    }
    // row counts visible rows from the top, so the row of an item changes with what is expanded.
    static POINT RowPt(int row, int x) { return POINT{x, row * TreeCtrl::kRowHeight + 8}; }
    HTREEITEM tosho_ = nullptr, osaka_ = nullptr, first_ = nullptr;
};

TEST_F(TreeTest, InsertOrderAndNavigation) {
    TreeCtrl t;
    ASSERT_TRUE(Make(t, parent_, MakeRect(0, 0, 200, 200), 860, TVS_HASBUTTONS | TVS_LINESATROOT));
    Fill(t);
    EXPECT_EQ(t.GetCount(), 6u);
    EXPECT_EQ(t.GetRootItem(), tosho_);
    EXPECT_EQ(t.GetNextSiblingItem(tosho_), osaka_);
    EXPECT_EQ(t.GetPrevSiblingItem(osaka_), tosho_);
    HTREEITEM c = t.GetChildItem(tosho_);
    std::vector<std::string> kids;
    for (; c != nullptr; c = t.GetNextSiblingItem(c)) kids.push_back(t.GetItemText(c));
    EXPECT_EQ(kids, (std::vector<std::string>{"first", "A", "b", "c"}));
    EXPECT_EQ(t.GetParentItem(first_), tosho_);
    EXPECT_EQ(t.GetParentItem(tosho_), nullptr);
    EXPECT_TRUE(t.ItemHasChildren(tosho_));
    EXPECT_FALSE(t.ItemHasChildren(osaka_));
    EXPECT_EQ(t.GetNextVisibleItem(tosho_), osaka_);   // collapsed
    t.Expand(tosho_, TVE_EXPAND);
    EXPECT_EQ(t.GetNextVisibleItem(tosho_), first_);
    EXPECT_EQ(t.GetVisibleRows().size(), 6u);
    EXPECT_EQ(t.GetVisibleRows()[1].level, 1);
    EXPECT_EQ(parent_.Count(WM_NOTIFY, TVN_ITEMEXPANDING), 0);   // the program's Expand is silent
    ASSERT_TRUE(t.SortChildren(TVI_ROOT));
    EXPECT_EQ(t.GetRootItem(), osaka_);   // "大" sorts before "東" by its bytes
}

TEST_F(TreeTest, UserExpandsAndSelectsWithRefusableNotifications) {
    TreeCtrl t;
    ASSERT_TRUE(Make(t, parent_, MakeRect(0, 0, 200, 200), 861, TVS_HASBUTTONS | TVS_LINESATROOT));
    Fill(t);
    std::vector<NMTREEVIEW> tv;
    parent_.onNotify = [&](NMHDR* h) -> LRESULT {
        // The struct is copied because the pointer is good only during the call, and only codes
        // known to carry an NMTREEVIEW are cast.
        if (h->code == TVN_SELCHANGED || h->code == TVN_ITEMEXPANDING) tv.push_back(*reinterpret_cast<NMTREEVIEW*>(h));
        return 0;
    };
    parent_.refuse.insert(TVN_ITEMEXPANDING);
    in_.Click(&t, RowPt(0, 8));   // the button of the first root
    EXPECT_FALSE(t.GetItemState(tosho_, TVIS_EXPANDED));
    parent_.refuse.clear();
    in_.Click(&t, RowPt(0, 8));
    EXPECT_TRUE(t.GetItemState(tosho_, TVIS_EXPANDED));
    EXPECT_EQ(parent_.Count(WM_NOTIFY, TVN_ITEMEXPANDED), 1);
    // The refused click is missing from tv: parent_ answers from refuse without calling onNotify.
    ASSERT_EQ(tv.size(), 1u);
    EXPECT_EQ(tv[0].action, TVE_EXPAND);
    EXPECT_EQ(tv[0].itemNew.lParam, 1);

    tv.clear();
    // The rows are now 東証, first, A, b, which puts "b" in row 3.
    in_.Click(&t, RowPt(3, 2 * TreeCtrl::kIndent + 4));   // "b"
    ASSERT_EQ(t.GetItemText(t.GetSelectedItem()), "b");
    ASSERT_EQ(tv.size(), 1u);
    EXPECT_EQ(tv[0].action, TVC_BYMOUSE);
    EXPECT_GT(parent_.Count(WM_NOTIFY, NM_CLICK), 0);

    // The click gave the tree the focus, so the keys need no SetFocus.
    in_.PressKey(VK_DOWN);
    EXPECT_EQ(t.GetItemText(t.GetSelectedItem()), "c");
    in_.PressKey(VK_DOWN);
    EXPECT_EQ(t.GetSelectedItem(), osaka_);
    EXPECT_EQ(tv.back().action, TVC_BYKEYBOARD);
    in_.PressKey(VK_UP);
    in_.PressKey(VK_LEFT);   // a leaf: to its parent
    EXPECT_EQ(t.GetSelectedItem(), tosho_);
    in_.PressKey(VK_LEFT);   // expanded: collapses
    EXPECT_FALSE(t.GetItemState(tosho_, TVIS_EXPANDED));
    in_.PressKey(VK_RIGHT);
    in_.PressKey(VK_RIGHT);  // expanded: to the first child
    EXPECT_EQ(t.GetSelectedItem(), first_);

    parent_.refuse.insert(TVN_SELCHANGING);
    in_.PressKey(VK_DOWN);
    EXPECT_EQ(t.GetSelectedItem(), first_);
    parent_.refuse.clear();

    parent_.notes.clear();
    // 東証 goes with its four children, hence five notifications. The selected item was among them,
    // so nothing is selected, and tosho_ and first_ must not be used afterwards.
    EXPECT_TRUE(t.DeleteItem(tosho_));
    EXPECT_EQ(t.GetCount(), 1u);
    EXPECT_EQ(t.GetSelectedItem(), nullptr);
    EXPECT_EQ(parent_.Count(WM_NOTIFY, TVN_DELETEITEM), 5);
}

TEST_F(TreeTest, CheckBoxes) {
    TreeCtrl t;
    ASSERT_TRUE(Make(t, parent_, MakeRect(0, 0, 200, 200), 862, TVS_CHECKBOXES));
    HTREEITEM a = t.InsertItem("a");
    HTREEITEM b = t.InsertItem("b");
    EXPECT_FALSE(t.GetCheck(a));
    UINT flags = 0;
    // Without buttons the check box sits at the left of the row, so x = 5 hits it.
    EXPECT_EQ(t.HitTest(RowPt(1, 5), &flags), b);
    EXPECT_EQ(flags, TVHT_ONITEMSTATEICON);
    in_.Click(&t, RowPt(1, 5));
    EXPECT_TRUE(t.GetCheck(b));
    EXPECT_EQ(t.GetSelectedItem(), nullptr);   // the box does not select
    t.SelectItem(a);
    // Space toggles the selected item, so a had to be selected first.
    in_.PressKey(VK_SPACE);
    EXPECT_TRUE(t.GetCheck(a));
    EXPECT_EQ(t.HitTest(RowPt(5, 5)), nullptr);
}

}  // namespace
