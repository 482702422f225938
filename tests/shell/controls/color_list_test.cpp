// The custom-draw list base: hooks asked per item and cell, their colours and fonts reaching the
// drawn rows, and the column messages of header drags.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "platform/gdi/DC.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Wnd.h"
#include "shell/controls/ColorListCtrl.h"
#include "shell/controls/SessionState.h"

namespace {

using pf::UINT;

// Collects the two kinds of traffic a list sends upwards: private messages, counted per number by
// the drag test, and notifications the list did not take for itself, used by the click test.
class Parent : public pf::Wnd {
public:
    std::vector<UINT> user;
    std::vector<UINT> notifyCodes;
    pf::LRESULT WindowProc(UINT m, pf::WPARAM w, pf::LPARAM l) override {
        if (m >= pf::WM_USER && m < pf::WM_APP) user.push_back(m);
        return pf::Wnd::WindowProc(m, w, l);
    }
    // The notifications that reach the parent's own handling (not taken by the list).
    bool OnNotify(pf::WPARAM w, pf::LPARAM l, pf::LRESULT* r) override {
        // The base call comes first because it gives the list that sent the notification a chance
        // to take it. Only what is left over is recorded.
        const bool taken = pf::Wnd::OnNotify(w, l, r);
        if (!taken) notifyCodes.push_back(reinterpret_cast<pf::NMHDR*>(l)->code);
        return taken;
    }
    int Count(UINT m) const {
        int n = 0;
        // The comparison yields 0 or 1, so the sum is the number of matches.
        for (UINT u : user) n += u == m;
        return n;
    }
};

constexpr pf::COLORREF kRed = pf::RGB(255, 0, 0);
constexpr pf::COLORREF kBlue = pf::RGB(0, 0, 255);
constexpr pf::COLORREF kGreen = pf::RGB(0, 128, 0);

// Colours like the system's lists: item 1 on blue, column 1 in red, cell (2, 2) on green,
// item 0 in a bold font.
class ColouredList : public CColorListCtrl {
public:
    // Filled by just two hooks, BkColorForItem and TextColorForSubItem, so one drawing pass leaves
    // one entry per item and one per cell. Recording in the other hooks as well would double the
    // entries and break the exact comparison.
    std::vector<std::pair<int, int>> asked;   // (item, column), column -1 for the item
    std::set<pf::LPARAM> dataSeen;
    pf::Font bold = pf::Font::FromPointSize(90, "Arial", pf::FW_BOLD);

protected:
    // These three switches all answer yes, so that drawing asks the hooks for items as well as for
    // cells.
    bool IsDraw() override { return true; }
    bool IsNotifyItemDraw() override { return true; }
    bool IsNotifySubItemDraw(int, UINT, pf::LPARAM) override { return true; }
    // A null pointer means the list's own font. The bold font is a member, so the returned pointer
    // stays valid as long as the list does.
    const pf::Font* FontForItem(int item, UINT, pf::LPARAM) override { return item == 0 ? &bold : nullptr; }
    pf::COLORREF BkColorForItem(int item, UINT, pf::LPARAM data) override {
        asked.push_back({item, -1});
        dataSeen.insert(data);
        return item == 1 ? kBlue : pf::CLR_DEFAULT;
    }
    pf::COLORREF TextColorForSubItem(int item, int col, UINT, pf::LPARAM) override {
        asked.push_back({item, col});
        return col == 1 ? kRed : pf::CLR_DEFAULT;
    }
    pf::COLORREF BkColorForSubItem(int item, int col, UINT, pf::LPARAM) override {
        // CLR_DEFAULT here leaves the item's colour in place: the cells of row 1 stay blue
        // although this hook names no colour for them.
        return item == 2 && col == 2 ? kGreen : pf::CLR_DEFAULT;
    }
};

class ColorListTest : public ::testing::Test {
protected:
    void SetUp() override {
        pf::ResetKeyboardState();
        ASSERT_TRUE(parent_.Create(nullptr, pf::MakeRect(100, 100, 400, 300), 0, pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE));
        parent_.SetActiveWindow();
    }
    // The lists are locals of the test bodies, so they are already destroyed when the parent
    // window closes here.
    void TearDown() override {
        parent_.DestroyWindow();
        pf::ResetKeyboardState();
    }
    // Takes the base type so that plain and custom-drawn lists get identical contents. Item data
    // starts at 100, which keeps it distinct from the row index in the checks.
    void Fill(pf::ListCtrl& l) {
        ASSERT_TRUE(l.Create(&parent_, pf::MakeRect(0, 0, 380, 200), 300, pf::WS_CHILD | pf::WS_VISIBLE | pf::LVS_REPORT));
        l.InsertColumn(0, "a", pf::LVCFMT_LEFT, 80);
        l.InsertColumn(1, "b", pf::LVCFMT_LEFT, 80);
        l.InsertColumn(2, "c", pf::LVCFMT_LEFT, 80);
        for (int i = 0; i < 3; ++i) {
            l.InsertItem(i, "r" + std::to_string(i));
            l.SetItemData(i, 100 + i);
            for (int c = 1; c < 3; ++c) l.SetItemText(i, c, "x");
        }
    }
    pf::MessageLoop loop_;
    Parent parent_;
    pf::InputInjector in_;
};

TEST_F(ColorListTest, HooksAreAskedPerItemAndCellAndTheirColoursAreDrawn) {
    ColouredList l;
    Fill(l);
    // Asking for the rows runs the drawing and with it the hooks. Since the record is not cleared
    // beforehand, the exact match below also shows that no hook was asked earlier.
    const auto rows = l.GetRows(0, 3);
    ASSERT_EQ(rows.size(), 3u);
    // Three items with one entry for the item and three for its cells make 12. Each item comes
    // before its cells, and the cells follow in column order.
    const std::vector<std::pair<int, int>> expectedAsks = {{0, -1}, {0, 0}, {0, 1}, {0, 2}, {1, -1}, {1, 0},
                                                           {1, 1},  {1, 2}, {2, -1}, {2, 0}, {2, 1}, {2, 2}};
    EXPECT_EQ(l.asked, expectedAsks);
    EXPECT_EQ(l.dataSeen, (std::set<pf::LPARAM>{100, 101, 102}));
    const pf::COLORREF defText = pf::GetSysColor(pf::COLOR_WINDOWTEXT);
    const pf::COLORREF defBk = pf::GetSysColor(pf::COLOR_WINDOW);
    for (const auto& row : rows)
        for (int c = 0; c < 3; ++c) {
            SCOPED_TRACE(testing::Message() << row.item << "," << c);
            const auto& cell = row.cells[static_cast<size_t>(c)];
            EXPECT_EQ(cell.textColor, c == 1 ? kRed : defText);
            // Row 1 is blue throughout, only cell (2, 2) is green, and everything else has the
            // window colour.
            const pf::COLORREF bk = row.item == 1 ? kBlue : (row.item == 2 && c == 2 ? kGreen : defBk);
            EXPECT_EQ(cell.bkColor, bk);
            // The item font is put back after item 0: the next items start with the list's.
            EXPECT_EQ(cell.font.has_value(), row.item == 0);
            if (cell.font) {
                EXPECT_EQ(cell.font->lf.weight, pf::FW_BOLD);
            }
        }
}

TEST_F(ColorListTest, WithoutColourHooksItDrawsLikeAPlainList) {
    CColorListCtrl coloured;
    pf::ListCtrl plain;
    Fill(coloured);
    Fill(plain);
    // The same row is selected in both lists, so the comparison also covers the draw state and
    // colours of a selected row, not just the plain ones.
    coloured.SetItemState(1, pf::LVIS_SELECTED, pf::LVIS_SELECTED);
    plain.SetItemState(1, pf::LVIS_SELECTED, pf::LVIS_SELECTED);
    const auto a = coloured.GetRows(0, 3), b = plain.GetRows(0, 3);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].drawState, b[i].drawState);
        for (size_t c = 0; c < a[i].cells.size(); ++c) {
            EXPECT_EQ(a[i].cells[c].textColor, b[i].cells[c].textColor);
            EXPECT_EQ(a[i].cells[c].bkColor, b[i].cells[c].bkColor);
            EXPECT_EQ(a[i].cells[c].font.has_value(), b[i].cells[c].font.has_value());
        }
    }
}

TEST_F(ColorListTest, DividerDragPostsWidthsPerStepAndColumnDropPostsOrderOnce) {
    CColorListCtrl l;
    Fill(l);
    l.SetExtendedStyle(pf::LVS_EX_HEADERDRAGDROP | pf::LVS_EX_FULLROWSELECT);
    pf::HeaderCtrl* hdr = l.GetHeaderCtrl();
    // Column 0 is 80 wide, so x = 80 is its divider. Three moves of 10 bring it to 110, and each
    // posts one width message. The release at the same spot adds none.
    in_.MouseDown(hdr, pf::POINT{80, 10});
    in_.MouseMove(hdr, pf::POINT{90, 10});
    in_.MouseMove(hdr, pf::POINT{100, 10});
    in_.MouseMove(hdr, pf::POINT{110, 10});
    in_.MouseUp(hdr, pf::POINT{110, 10});
    loop_.PumpPending();
    EXPECT_EQ(l.GetColumnWidth(0), 110);
    EXPECT_EQ(parent_.Count(WM_COLUMN_WIDTHS), 3);
    EXPECT_EQ(parent_.Count(WM_COLUMN_ORDER), 0);

    parent_.user.clear();
    // This press lands inside column 0, now 0 to 110, and so picks up the column and not its
    // divider. Dragging columns needs LVS_EX_HEADERDRAGDROP, set above. The columns now end at
    // 110, 190 and 270, so the drop at 250 falls in the last one.
    in_.MouseDown(hdr, pf::POINT{40, 10});
    in_.MouseMove(hdr, pf::POINT{150, 10});
    in_.MouseMove(hdr, pf::POINT{250, 10});
    in_.MouseUp(hdr, pf::POINT{250, 10});
    loop_.PumpPending();
    EXPECT_EQ(parent_.Count(WM_COLUMN_ORDER), 1);
    EXPECT_EQ(parent_.Count(WM_COLUMN_WIDTHS), 0);
    // Checks only that the order changed, not the exact place where the column landed.
    EXPECT_NE(l.GetColumnOrderArray(), (std::vector<int>{0, 1, 2}));
}

TEST_F(ColorListTest, ColumnClickStaysInTheList) {
    CColorListCtrl l;
    Fill(l);
    // Columns are 80 wide, so x = 120 is the middle of column 1, well away from a divider.
    in_.Click(l.GetHeaderCtrl(), pf::POINT{120, 10});
    pf::ListCtrl plain;   // the plain list lets its parent see the same click
    ASSERT_TRUE(plain.Create(&parent_, pf::MakeRect(0, 210, 380, 80), 301, pf::WS_CHILD | pf::WS_VISIBLE | pf::LVS_REPORT));
    plain.InsertColumn(0, "a", pf::LVCFMT_LEFT, 200);
    for (UINT code : parent_.notifyCodes) EXPECT_NE(code, pf::LVN_COLUMNCLICK);
    // The counter-check: the same parent does record a click from a plain list. Without it, the
    // loop above would also pass if the parent recorded nothing at all.
    in_.Click(plain.GetHeaderCtrl(), pf::POINT{20, 10});
    EXPECT_EQ(std::count(parent_.notifyCodes.begin(), parent_.notifyCodes.end(), pf::LVN_COLUMNCLICK), 1);
}

}  // namespace
