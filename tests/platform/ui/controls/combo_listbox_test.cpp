/*
 * Runs combo boxes and list boxes through program calls and simulated mouse and keyboard input,
 * then checks items, selection and text along with the codes the parent was sent. `Make` creates a
 * control as a child of `parent_`, `in_` plays the user, and `parent_` records what arrives. Steps
 * within a test build on one another: an index or a count holds for the items, selection and notes
 * left by the lines before it, so inserting a step shifts the later numbers.
 */
#include <gtest/gtest.h>

#include "ControlsTestUtil.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/ListBox.h"

using namespace pf;
using ctltest::ControlsTest;

namespace {

class ComboTest : public ControlsTest {
protected:
    // Adds the strings out of order on purpose: with CBS_SORT they end up as apple 0, Banana 1,
    // Orange 2, the indices the tests rely on.
    bool MakeCombo(ComboBox& c, DWORD kind) {
        if (!Make(c, parent_, MakeRect(10, 10, 150, 22), 500, kind | CBS_SORT)) return false;
        for (const char* s : {"Orange", "apple", "Banana"}) c.AddString(s);
        return true;
    }
};

TEST_F(ComboTest, SortedItemsDataAndSearchesIgnoreCase) {
    ComboBox c;
    ASSERT_TRUE(MakeCombo(c, CBS_DROPDOWNLIST));
    ASSERT_EQ(c.GetCount(), 3);
    EXPECT_EQ(c.GetLBText(0), "apple");
    EXPECT_EQ(c.GetLBText(1), "Banana");
    EXPECT_EQ(c.GetLBText(2), "Orange");
    // The first argument is the item after which the search begins, so -1 starts at the top; a
    // prefix is enough here, while FindStringExact needs the whole text.
    EXPECT_EQ(c.FindString(-1, "b"), 1);
    EXPECT_EQ(c.FindString(1, "b"), 1);          // wraps round to itself
    EXPECT_EQ(c.FindString(-1, "x"), CB_ERR);
    EXPECT_EQ(c.FindStringExact(-1, "ORANGE"), 2);
    EXPECT_EQ(c.FindStringExact(-1, "Oran"), CB_ERR);
    // Tags Banana while it is item 1, so that the check after the insertion can show the data
    // moving with the item.
    c.SetItemData(1, 77);
    EXPECT_EQ(c.SelectString(-1, "ban"), 1);
    EXPECT_EQ(c.GetCurSel(), 1);
    EXPECT_EQ(c.GetWindowText(), "Banana");
    EXPECT_EQ(c.InsertString(0, "zzz"), 0);       // InsertString does not sort
    EXPECT_EQ(c.GetCurSel(), 2);                  // the selection follows its item
    EXPECT_EQ(c.GetItemData(2), 77u);
    // The result is the number of items left, 4 - 1 = 3; deleting the selected item leaves no
    // selection instead of passing it to a neighbour.
    EXPECT_EQ(c.DeleteString(2), 3);
    EXPECT_EQ(c.GetCurSel(), CB_ERR);
    EXPECT_TRUE(parent_.Codes(WM_COMMAND).empty());   // the program's changes send nothing
}

TEST_F(ComboTest, UserPicksFromTheDroppedList) {
    ComboBox c;
    ASSERT_TRUE(MakeCombo(c, CBS_DROPDOWNLIST));
    in_.Click(&c, POINT{5, 5});
    EXPECT_TRUE(c.GetDroppedState());
    // With nothing selected yet, the first Down goes to item 0 and the second to item 1. Each move
    // sends its own CBN_SELCHANGE while the list is still open.
    in_.PressKey(VK_DOWN);
    in_.PressKey(VK_DOWN);
    in_.PressKey(VK_RETURN);
    EXPECT_FALSE(c.GetDroppedState());
    EXPECT_EQ(c.GetCurSel(), 1);
    EXPECT_EQ(c.GetWindowText(), "Banana");
    EXPECT_EQ(parent_.Codes(WM_COMMAND), (std::vector<UINT>{CBN_SETFOCUS, CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELCHANGE,
                                                            CBN_SELENDOK, CBN_CLOSEUP}));
    // Dropped so the next comparison starts empty. The combo still has the focus, which is why
    // CBN_SETFOCUS is missing from the second sequence.
    parent_.notes.clear();
    in_.Click(&c, POINT{5, 5});
    c.PickItem(2);   // the presenter reports a click on an item of its list
    EXPECT_EQ(parent_.Codes(WM_COMMAND),
              (std::vector<UINT>{CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));
    EXPECT_EQ(c.GetWindowText(), "Orange");
    // A typed character selects the next item starting with it.
    parent_.notes.clear();
    // The search starts after Orange, item 2, and wraps to apple. The list is closed, so there is
    // no CBN_SELENDOK or CBN_CLOSEUP to expect.
    in_.TypeText("a");
    EXPECT_EQ(c.GetCurSel(), 0);
    EXPECT_EQ(parent_.Codes(WM_COMMAND), (std::vector<UINT>{CBN_SELCHANGE}));
    // Esc cancels a drop-down.
    in_.PressKey(VK_F4);
    in_.PressKey(VK_ESCAPE);
    EXPECT_EQ(parent_.Count(WM_COMMAND, CBN_SELENDCANCEL), 1);
    EXPECT_FALSE(c.GetDroppedState());
}

TEST_F(ComboTest, TypingIntoTheEditPart) {
    ComboBox c;
    ASSERT_TRUE(MakeCombo(c, CBS_DROPDOWN));
    c.SetFocus();
    // Each character gives one CBN_EDITUPDATE and one CBN_EDITCHANGE. "ban" is just a prefix of
    // Banana, so no item counts as selected yet.
    in_.TypeText("ban");
    EXPECT_EQ(c.GetWindowText(), "ban");
    EXPECT_EQ(c.GetCurSel(), CB_ERR);
    EXPECT_EQ(parent_.Count(WM_COMMAND, CBN_EDITCHANGE), 3);
    EXPECT_EQ(parent_.Count(WM_COMMAND, CBN_EDITUPDATE), 3);
    in_.TypeText("ana");
    EXPECT_EQ(c.GetCurSel(), 1);   // the text now names an item
    in_.PressKey(VK_BACK);
    EXPECT_EQ(c.GetWindowText(), "banan");
    // The text already has five characters, so the limit leaves it alone and refuses the next one.
    c.LimitText(5);
    in_.TypeText("x");
    EXPECT_EQ(c.GetWindowText(), "banan");
}

class ListBoxTest : public ControlsTest {};

TEST_F(ListBoxTest, SortedDataPrefixSearchAndUserSelection) {
    // The sorted order, ignoring case, is aapl 0, amzn 1, Msft 2, NKY 3.
    ListBox lb;
    ASSERT_TRUE(Make(lb, parent_, MakeRect(0, 0, 120, 100), 600, LBS_SORT | LBS_NOTIFY));
    for (const char* s : {"NKY", "aapl", "Msft", "amzn"}) lb.AddString(s);
    EXPECT_EQ(lb.GetText(0), "aapl");
    EXPECT_EQ(lb.GetText(3), "NKY");
    EXPECT_EQ(lb.FindString(-1, "AM"), 1);
    EXPECT_EQ(lb.FindString(1, "a"), 0);   // after item 1, wrapping
    EXPECT_EQ(lb.FindStringExact(-1, "msft"), 2);
    lb.SetItemData(2, 42);

    // Points are in the control's own coordinates; three pixels below the top of the third row
    // hits item 2.
    in_.Click(&lb, POINT{5, ListBox::kItemHeight * 2 + 3});
    EXPECT_EQ(lb.GetCurSel(), 2);
    EXPECT_EQ(lb.GetItemData(lb.GetCurSel()), 42u);
    EXPECT_EQ(parent_.Count(WM_COMMAND, LBN_SELCHANGE), 1);
    in_.DoubleClick(&lb, POINT{5, 3});
    EXPECT_EQ(lb.GetCurSel(), 0);
    EXPECT_EQ(parent_.Count(WM_COMMAND, LBN_DBLCLK), 1);
    in_.PressKey(VK_DOWN);
    EXPECT_EQ(lb.GetCurSel(), 1);
    in_.TypeText("n");
    EXPECT_EQ(lb.GetCurSel(), 3);
    // One for the click, one for the double-click that moved to item 0, one for Down and one for
    // the typed letter: 4.
    EXPECT_EQ(parent_.Count(WM_COMMAND, LBN_SELCHANGE), 4);
    EXPECT_EQ(lb.DeleteString(3), 3);
    EXPECT_EQ(lb.GetCurSel(), LB_ERR);
}

TEST_F(ListBoxTest, MultipleAndExtendedSelection) {
    ListBox multi, ext;
    ASSERT_TRUE(Make(multi, parent_, MakeRect(0, 0, 100, 100), 601, LBS_MULTIPLESEL | LBS_NOTIFY));
    // Created without LBS_NOTIFY, since this test reads the selection alone and looks at no
    // notifications.
    ASSERT_TRUE(Make(ext, parent_, MakeRect(120, 0, 100, 100), 602, LBS_EXTENDEDSEL));
    for (const char* s : {"a", "b", "c", "d", "e"}) {
        multi.AddString(s);
        ext.AddString(s);
    }
    const int h = ListBox::kItemHeight;
    in_.Click(&multi, POINT{5, h * 1 + 2});
    in_.Click(&multi, POINT{5, h * 3 + 2});
    in_.Click(&multi, POINT{5, h * 1 + 2});   // toggles off
    EXPECT_EQ(multi.GetSelItems(), (std::vector<int>{3}));

    in_.Click(&ext, POINT{5, h * 1 + 2});
    in_.Click(&ext, POINT{5, h * 3 + 2});   // a plain click selects only it, and anchors there
    EXPECT_EQ(ext.GetSelItems(), (std::vector<int>{3}));
    // Shift extends from the anchor, item 3, up to the clicked item 1, and takes in item 2 between
    // them.
    in_.KeyDown(VK_SHIFT);
    in_.Click(&ext, POINT{5, h * 1 + 2});
    in_.KeyUp(VK_SHIFT);
    EXPECT_EQ(ext.GetSelItems(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(ext.GetSelCount(), 3);
}

}  // namespace
