// The column-styled list (item data, column styles, cell editor placement) and the in-place
// editors' end notifications.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Wnd.h"
#include "shell/controls/CellStyleListCtrl.h"
#include "shell/controls/InPlaceEditors.h"

namespace {

using pf::UINT;

// Parent copies each end-of-edit notification into one of these while the message is still being
// handled. The copy matters because some editors in these tests delete themselves after reporting,
// and the structure behind lParam can be relied on only during the call.
struct EndEdit {
    pf::WPARAM wParam;
    pf::HWND from;
    UINT idFrom;
    int item;
    int col;
    // Taken from the LVIF_TEXT bit of the item mask, not from the text itself. A cancelled edit is
    // thereby told apart from an accepted edit that happens to be empty.
    bool hasText;
    std::string text;
};

class Parent : public pf::Wnd {
public:
    std::vector<EndEdit> ends;
    std::vector<UINT> user;
    // Records what the tests look at and then hands every message on to the base, so recording
    // does not change how the window behaves. NMLVDISPINFO begins with an NMHDR, so lParam is
    // first read as the plain header and as the larger structure only once the code says
    // LVN_ENDLABELEDIT.
    pf::LRESULT WindowProc(UINT m, pf::WPARAM w, pf::LPARAM l) override {
        if (m == pf::WM_NOTIFY) {
            const auto* hdr = reinterpret_cast<const pf::NMHDR*>(l);
            if (hdr->code == pf::LVN_ENDLABELEDIT) {
                const auto* info = reinterpret_cast<const pf::NMLVDISPINFO*>(l);
                ends.push_back({w, hdr->hwndFrom, static_cast<UINT>(hdr->idFrom), info->item.iItem, info->item.iSubItem,
                                (info->item.mask & pf::LVIF_TEXT) != 0, info->item.text});
            }
        }
        // Private messages fill the half-open range from WM_USER up to, but not including, WM_APP.
        // Only the number is kept.
        if (m >= pf::WM_USER && m < pf::WM_APP) user.push_back(m);
        return pf::Wnd::WindowProc(m, w, l);
    }
};

class CellStyleTest : public ::testing::Test {
protected:
    // Keyboard state outlives a single test, so it is reset before any key is injected. The list
    // gets control ID 500, three columns of width 80 and a fourth of width 0, which stands for a
    // hidden column.
    void SetUp() override {
        pf::ResetKeyboardState();
        ASSERT_TRUE(parent_.Create(nullptr, pf::MakeRect(100, 100, 400, 300), 0, pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE));
        parent_.SetActiveWindow();
        ASSERT_TRUE(list_.Create(&parent_, pf::MakeRect(0, 0, 300, 200), 500, pf::WS_CHILD | pf::WS_VISIBLE | pf::LVS_REPORT));
        list_.InsertColumn(0, "a", pf::LVCFMT_LEFT, 80);
        list_.InsertColumn(1, "b", pf::LVCFMT_LEFT, 80);
        list_.InsertColumn(2, "c", pf::LVCFMT_LEFT, 80);
        list_.InsertColumn(3, "hidden", pf::LVCFMT_LEFT, 0);
        for (int i = 0; i < 3; ++i) {
            pf::LVITEM it;
            // Row 1 leaves LVIF_PARAM out of its mask. Its lParam field still holds 10 * (3 - 1) =
            // 20, but the list must ignore it, and the first test expects 0 there.
            it.mask = pf::LVIF_TEXT | (i == 1 ? 0u : pf::LVIF_PARAM);
            it.iItem = i;
            it.text = "r" + std::to_string(i);
            it.lParam = 10 * (3 - i);   // 30, -, 10
            list_.InsertItem(it);
        }
    }
    // C++ destroys members in reverse order, list_ before parent_. Taking the window down here
    // means that both objects still exist while their windows close.
    void TearDown() override {
        parent_.DestroyWindow();
        pf::ResetKeyboardState();
    }
    // Declared first, so the loop is constructed before the windows and destroyed after them.
    pf::MessageLoop loop_;
    Parent parent_;
    CCellStyleListCtrl list_;
    pf::InputInjector in_;
};

TEST_F(CellStyleTest, ItemDataLivesInTheRecordAndSortingSeesIt) {
    EXPECT_EQ(list_.GetItemData(0), 30);
    EXPECT_EQ(list_.GetItemData(1), 0);   // inserted without data
    EXPECT_EQ(list_.GetItemData(2), 10);
    std::vector<pf::LPARAM> seen;
    // The comparison captures nothing, so it reaches the local vector through this static pointer,
    // which must be set before SortItems runs.
    static std::vector<pf::LPARAM>* s_seen;
    s_seen = &seen;
    list_.SortItems(
        [](pf::LPARAM a, pf::LPARAM b, pf::LPARAM arg) -> int {
            s_seen->push_back(a);
            s_seen->push_back(b);
            // With arg 1 the order is ascending, so data 30, 0, 10 becomes 0, 10, 30 and the rows
            // read r1, r2, r0.
            return static_cast<int>((a - b) * arg);
        },
        1);
    // The comparison must be given the callers' item data. Row indexes, for example, would show up
    // here as 1 or 2.
    for (pf::LPARAM v : seen) EXPECT_TRUE(v == 0 || v == 10 || v == 30) << v;
    EXPECT_EQ(list_.GetItemText(0, 0), "r1");
    EXPECT_EQ(list_.GetItemText(1, 0), "r2");
    EXPECT_EQ(list_.GetItemText(2, 0), "r0");
    EXPECT_TRUE(list_.SetItemData(0, 77));
    EXPECT_EQ(list_.GetItemData(0), 77);
    // Row 0 is r1, now holding 77. Deleting it moves r2 up, and its 10 must come along.
    EXPECT_TRUE(list_.DeleteItem(0));
    EXPECT_EQ(list_.GetItemData(0), 10);
    EXPECT_TRUE(list_.DeleteAllItems());
    EXPECT_EQ(list_.GetItemCount(), 0);
}

TEST_F(CellStyleTest, ColumnStylesReachTheDrawnCells) {
    // Column 1 gets two different style sets, bold with red text for normal rows and italic with a
    // green background for selected ones, so the checks can tell which set was applied.
    list_.SetColumnStyle(1, CCellStyleListCtrl::kStyleBold | CCellStyleListCtrl::kStyleTextColor);
    list_.SetColumnTextColor(1, pf::RGB(200, 0, 0));
    list_.SetColumnStyle(2, CCellStyleListCtrl::kStyleBkColor);   // no colour given: black
    list_.SetColumnSelectedStyle(1, CCellStyleListCtrl::kStyleItalic | CCellStyleListCtrl::kStyleBkColor);
    list_.SetColumnSelectedBkColor(1, pf::RGB(0, 200, 0));
    list_.SetSelectedTextColor(pf::RGB(1, 2, 3));
    list_.SetSelectedBkColor(pf::RGB(4, 5, 6));
    list_.SetItemState(2, pf::LVIS_SELECTED, pf::LVIS_SELECTED);
    const auto rows = list_.GetRows(0, 3);
    ASSERT_EQ(rows.size(), 3u);
    const pf::COLORREF text = pf::GetSysColor(pf::COLOR_WINDOWTEXT), bk = pf::GetSysColor(pf::COLOR_WINDOW);
    for (int r = 0; r < 2; ++r) {
        const auto& cells = rows[static_cast<size_t>(r)].cells;
        EXPECT_EQ(cells[0].textColor, text);
        EXPECT_EQ(cells[0].bkColor, bk);
        EXPECT_FALSE(cells[0].font.has_value());
        EXPECT_EQ(cells[1].textColor, pf::RGB(200, 0, 0));
        ASSERT_TRUE(cells[1].font.has_value());
        EXPECT_EQ(cells[1].font->lf.weight, 700);
        EXPECT_EQ(cells[1].font->lf.italic, 0);
        EXPECT_EQ(cells[2].bkColor, pf::RGB(0, 0, 0));
    }
    // The selected row: drawn with the colours given here, its selected state cleared.
    const auto& sel = rows[2];
    EXPECT_EQ(sel.drawState & pf::CDIS_SELECTED, 0u);
    EXPECT_EQ(sel.cells[0].textColor, pf::RGB(1, 2, 3));
    EXPECT_EQ(sel.cells[0].bkColor, pf::RGB(4, 5, 6));
    // The column's own selected background wins over the list-wide RGB(4, 5, 6), which columns 0
    // and 2 still take.
    EXPECT_EQ(sel.cells[1].bkColor, pf::RGB(0, 200, 0));
    ASSERT_TRUE(sel.cells[1].font.has_value());
    EXPECT_EQ(sel.cells[1].font->lf.italic, 1);
    // Weight 400 and not 700: the selected style replaces the column's normal style and is not
    // added to it.
    EXPECT_EQ(sel.cells[1].font->lf.weight, 400);
    EXPECT_EQ(sel.cells[2].bkColor, pf::RGB(4, 5, 6));   // no selected variant for column 2
    // The selected bit is dropped from the draw state only. The item itself stays selected.
    EXPECT_EQ(list_.GetItemState(2, pf::LVIS_SELECTED), pf::LVIS_SELECTED);
}

TEST_F(CellStyleTest, PositionCellEditorPlacesOverTheCellOrRefuses) {
    pf::Wnd editor;
    ASSERT_TRUE(editor.Create(&list_, pf::MakeRect(1, 1, 10, 10), 900, pf::WS_CHILD | pf::WS_VISIBLE));
    // A refusal returns 0 and must leave the editor where it was, which is why the editor starts
    // at an easily recognised small rectangle. The two calls further down name a column and a row
    // that do not exist.
    EXPECT_EQ(list_.PositionCellEditor(&editor, 0, 3), 0);   // hidden column
    EXPECT_EQ(editor.GetRectInParent(), pf::MakeRect(1, 1, 10, 10));
    EXPECT_EQ(list_.PositionCellEditor(&editor, 0, 7), 0);
    EXPECT_EQ(list_.PositionCellEditor(&editor, 9, 1), 0);
    ASSERT_EQ(list_.PositionCellEditor(&editor, 1, 1), 1);
    pf::RECT item;
    list_.GetItemRect(1, &item, pf::LVIR_BOUNDS);
    const pf::RECT r = editor.GetRectInParent();
    // Column 1 spans 80 to 160 from the row's left edge. The editor starts 4 inside and ends 3
    // short, so it is 73 wide.
    EXPECT_EQ(r.left, item.left + 80 + 4);
    EXPECT_EQ(r.right, item.left + 160 - 3);
    EXPECT_EQ(r.top, item.top);
    EXPECT_EQ(r.bottom, item.bottom);
    // Display order counts: column 1 shown first.
    list_.SetColumnOrderArray({1, 0, 2, 3});
    ASSERT_EQ(list_.PositionCellEditor(&editor, 1, 1), 1);
    // Column 1 now comes first, so its offset is 0 + 4 where it was 80 + 4 before.
    EXPECT_EQ(editor.GetRectInParent().left, item.left + 4);
}

TEST_F(CellStyleTest, InPlaceListEditReportsTextOnEnterAndNothingOnEsc) {
    struct Case {
        UINT key;          // 0: the focus moves away
        bool hasText;
    } cases[] = {{pf::VK_RETURN, true}, {pf::VK_ESCAPE, false}, {0, true}};
    pf::Wnd other;
    ASSERT_TRUE(other.Create(&parent_, pf::MakeRect(0, 250, 50, 20), 600, pf::WS_CHILD | pf::WS_VISIBLE));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        parent_.ends.clear();
        // Allocated with new because this editor deletes itself once it has ended. The test keeps
        // the window handle for the last check, since ed must not be used after the loop has run.
        auto* ed = new CInPlaceListEdit(1, 2, "old");
        ASSERT_TRUE(ed->Create(&list_, pf::MakeRect(0, 0, 40, 16), 77, pf::WS_CHILD | pf::WS_VISIBLE));
        const pf::HWND h = ed->GetSafeHwnd();
        // Create alone moves the focus into the editor; the test makes no SetFocus call for it.
        EXPECT_EQ(pf::Wnd::GetFocus(), ed);
        EXPECT_EQ(ed->GetWindowText(), "old");
        in_.TypeText("new value here");   // replaces the selected text and widens the editor
        EXPECT_GT(ed->GetRectInParent().right - ed->GetRectInParent().left, 40);
        if (c.key) in_.PressKey(c.key);
        else other.SetFocus();
        // The report arrives during the key press or focus change itself, before the loop is
        // pumped.
        ASSERT_EQ(parent_.ends.size(), 1u);
        const EndEdit& e = parent_.ends[0];
        // The notification is made to look like the list's own: wParam is the list's ID 500 and
        // the sender is the list's handle. Only idFrom, 77, names the editor.
        EXPECT_EQ(e.wParam, 500u);
        EXPECT_EQ(e.from, list_.GetSafeHwnd());
        EXPECT_EQ(e.idFrom, 77u);
        EXPECT_EQ(e.item, 1);
        EXPECT_EQ(e.col, 2);
        EXPECT_EQ(e.hasText, c.hasText);
        EXPECT_EQ(e.text, c.hasText ? "new value here" : "");
        loop_.PumpPending();
        EXPECT_FALSE(pf::IsWindow(h));   // closed and deleted itself
    }
}

TEST_F(CellStyleTest, InPlaceEditStaysAfterReporting) {
    // Lives on the stack, unlike the list edit above, because it does not delete itself after
    // reporting.
    CInPlaceEdit ed(0, 1, "abc");
    ASSERT_TRUE(ed.Create(&list_, pf::MakeRect(0, 0, 40, 16), 78, pf::WS_CHILD | pf::WS_VISIBLE));
    // End puts the caret behind "abc" and drops any selection, so the "d" is appended and does not
    // replace the text.
    in_.PressKey(pf::VK_END);
    in_.TypeText("d");
    in_.PressKey(pf::VK_RETURN);
    ASSERT_EQ(parent_.ends.size(), 1u);
    EXPECT_EQ(parent_.ends[0].text, "abcd");
    EXPECT_EQ(pf::Wnd::GetFocus(), &list_);
    loop_.PumpPending();
    EXPECT_TRUE(ed.IsWindow());
    // Enter has already sent the focus to the list. Neither that change nor this call may produce
    // a second report.
    list_.SetFocus();
    EXPECT_EQ(parent_.ends.size(), 1u);   // reported once
}

TEST_F(CellStyleTest, InPlaceComboReportsTheChoice) {
    for (const bool esc : {false, true}) {
        parent_.ends.clear();
        // The last argument is the index of the initial choice, so 1 shows "GTC" and one Down
        // moves to "IOC". With Esc the moved choice is dropped and no text is reported.
        auto* combo = new CInPlaceCombo(2, 1, {"Day", "GTC", "IOC"}, 1);
        ASSERT_TRUE(combo->Create(&list_, pf::MakeRect(0, 0, 80, 100), 79,
                                  pf::WS_CHILD | pf::WS_VISIBLE | pf::CBS_DROPDOWNLIST));
        const pf::HWND h = combo->GetSafeHwnd();
        EXPECT_EQ(combo->GetWindowText(), "GTC");
        in_.PressKey(pf::VK_DOWN);
        in_.PressKey(esc ? pf::VK_ESCAPE : pf::VK_RETURN);
        ASSERT_EQ(parent_.ends.size(), 1u);
        EXPECT_EQ(parent_.ends[0].hasText, !esc);
        EXPECT_EQ(parent_.ends[0].text, esc ? "" : "IOC");
        loop_.PumpPending();
        EXPECT_FALSE(pf::IsWindow(h));
    }
}

TEST_F(CellStyleTest, CellEditPostsDoneAndCancel) {
    CCellEdit ed;
    ASSERT_TRUE(ed.Create(&parent_, pf::MakeRect(0, 220, 80, 20), 80, pf::WS_CHILD | pf::WS_VISIBLE));
    ed.SetFocus();
    in_.TypeText("12");
    in_.PressKey(pf::VK_RETURN);
    // The messages are posted, so they reach the parent only when the loop runs.
    loop_.PumpPending();
    ASSERT_EQ(parent_.user.size(), 1u);
    EXPECT_EQ(parent_.user[0], WM_CELL_EDIT_DONE);
    EXPECT_EQ(ed.GetWindowText(), "12");
    // The edit hides but is not destroyed, so the same control can be shown again for the Esc
    // round. Enter keeps the text for the parent to read, while Esc empties it.
    EXPECT_FALSE(ed.GetStyle() & pf::WS_VISIBLE);

    parent_.user.clear();
    ed.ShowWindow(pf::SW_SHOW);
    ed.SetFocus();
    in_.PressKey(pf::VK_ESCAPE);
    loop_.PumpPending();
    ASSERT_EQ(parent_.user.size(), 1u);
    EXPECT_EQ(parent_.user[0], WM_CELL_EDIT_CANCEL);
    EXPECT_EQ(ed.GetWindowText(), "");
    EXPECT_FALSE(ed.GetStyle() & pf::WS_VISIBLE);
}

}  // namespace
