// The market view's grid: colours by sign and alternating period, the symbol entry on the first
// empty item (refusals, Esc, empty Enter), the header's fixed columns, column clicks and the
// sort of the filled items, the Delete key and the 50 items the grid keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Wnd.h"
#include "platform/ui/dlg/ModalHost.h"
#include "quotes/QuoteGridCtrl.h"
#include "res/Resources.h"
#include "res/ids/MarketViewDialogs.h"
#include "shell/controls/SessionState.h"

namespace {

using pf::COLORREF;
using pf::RGB;
using pf::UINT;

struct Posted {
    UINT msg;
    pf::WPARAM w;
    pf::LPARAM l;
};

// The view's side: records the grid's messages; a column click sorts as the view does.
class Owner : public pf::Wnd {
public:
    std::vector<Posted> got;
    std::function<void(int)> onColumnClick;
    pf::LRESULT WindowProc(UINT m, pf::WPARAM w, pf::LPARAM l) override {
        if (m >= pf::WM_USER && m < pf::WM_APP) {
            got.push_back({m, w, l});
            if (m == WM_LIST_COLUMN_CLICK && onColumnClick) onColumnClick(static_cast<int>(w));
        }
        return pf::Wnd::WindowProc(m, w, l);
    }
    std::vector<Posted> Of(UINT m) const {
        std::vector<Posted> r;
        for (const Posted& p : got)
            if (p.msg == m) r.push_back(p);
        return r;
    }
};

constexpr COLORREF kDown = RGB(1, 0, 0);
constexpr COLORREF kUp = RGB(2, 0, 0);
constexpr COLORREF kTextBack = RGB(3, 0, 0);
constexpr COLORREF kAltBack = RGB(4, 0, 0);
constexpr COLORREF kBack = RGB(5, 0, 0);
constexpr COLORREF kText = RGB(6, 0, 0);

// Columns as the view lays them out: placeholder, seven data columns, 20 spares.
const std::vector<std::string> kTitles = {"Refrence", "Symbol", "Name", "Last", "Change Close", "%Change Open", "Yr_High", "Time"};
constexpr int kDataColumns = 8;
constexpr int kRowH = pf::ListCtrl::kRowHeight;
constexpr int kHeaderH = pf::HeaderCtrl::kDefaultHeight;

class QuoteGridTest : public ::testing::Test {
protected:
    void SetUp() override {
        res::RegisterAll();
        pf::ResetKeyboardState();
        pf::BindModalUiThread();
        ASSERT_TRUE(owner_.Create(nullptr, pf::MakeRect(50, 50, 900, 1100), 0, pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE));
        owner_.SetActiveWindow();
        ASSERT_TRUE(grid_.Create(&owner_, pf::MakeRect(0, 0, 880, 20 + 16 * 30), 2175,
                                 pf::WS_CHILD | pf::WS_VISIBLE | pf::LVS_REPORT));
        grid_.SetExtendedStyle(pf::LVS_EX_FULLROWSELECT | pf::LVS_EX_HEADERDRAGDROP);
        // The placeholder is 30 wide here (0 in the window) so that its divider can be grabbed.
        for (int c = 0; c < kDataColumns; ++c)
            grid_.InsertColumn(c, kTitles[static_cast<size_t>(c)], c == 0 ? pf::LVCFMT_LEFT : pf::LVCFMT_RIGHT, c == 0 ? 30 : 70);
        for (int s = 0; s < 20; ++s) grid_.InsertColumn(kDataColumns + s, " ", pf::LVCFMT_RIGHT, 80);
        grid_.SetDataColumnCount(kDataColumns);
        grid_.SetColors({kDown, kUp, kTextBack, kAltBack, kBack, kText, 1});
        grid_.ResetItems(0);
    }
    void TearDown() override {
        owner_.DestroyWindow();
        pf::SetModalResponder({});
        pf::UnbindModalUiThread();
        pf::ResetKeyboardState();
    }
    // Filled rows: texts by column (from column 1).
    void Fill(const std::vector<std::vector<std::string>>& rows) {
        grid_.ResetItems(static_cast<int>(rows.size()));
        for (size_t i = 0; i < rows.size(); ++i)
            for (size_t c = 0; c < rows[i].size(); ++c) grid_.SetItemText(static_cast<int>(i), static_cast<int>(c + 1), rows[i][c]);
        grid_.SetFilledRowCount(static_cast<int>(rows.size()));
    }
    pf::POINT CellPoint(int item, int col) {
        pf::RECT r;
        EXPECT_TRUE(grid_.GetSubItemRect(item, col, pf::LVIR_BOUNDS, &r));
        return pf::POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    void DoubleClickItem(int item) {
        in_.DoubleClick(&grid_, CellPoint(item, 1));
        loop_.PumpPending();
    }
    void Pump() { loop_.PumpPending(); }
    std::vector<std::string> Column(int col, int count) {
        std::vector<std::string> r;
        for (int i = 0; i < count; ++i) r.push_back(grid_.GetItemText(i, col));
        return r;
    }

    pf::MessageLoop loop_;
    Owner owner_;
    CQuoteGridCtrl grid_;
    pf::InputInjector in_;
};

TEST_F(QuoteGridTest, ColoursFollowTheSignOfChangeCellsAndThePeriodOfFilledRows) {
    Fill({{"A", "", "-0.1200", "-0.1200", "-1.0000"},
          {"B", "", "0.0000", "0.0000", "0.0000"},
          {"C", "", "1.0000", "-2.5000", "2.0000"},
          {"D", "", "", "", ""},
          {"E"},
          {"F"}});
    grid_.SetColors({kDown, kUp, kTextBack, kAltBack, kBack, kText, 2});
    const auto rows = grid_.GetRows(0, 8);
    ASSERT_EQ(rows.size(), 8u);
    for (const auto& row : rows) {
        for (int c = 0; c < kDataColumns + 3; ++c) {
            SCOPED_TRACE(testing::Message() << "item " << row.item << " column " << c);
            const auto& cell = row.cells[static_cast<size_t>(c)];
            const bool filled = row.item < 6;
            COLORREF bk = kBack;
            if (filled && c < kDataColumns) bk = row.item % 2 != 0 ? kAltBack : kTextBack;
            EXPECT_EQ(cell.bkColor, bk);
            // Only the change columns colour by sign: '-' first is down, anything else up.
            COLORREF text = kText;
            if (c == 4 || c == 5) text = cell.text.starts_with('-') ? kDown : kUp;
            EXPECT_EQ(cell.textColor, text);
        }
    }
    EXPECT_EQ(rows[0].cells[4].textColor, kDown);
    EXPECT_EQ(rows[1].cells[4].textColor, kUp);
    EXPECT_EQ(rows[0].cells[3].textColor, kText);   // "Last" with a '-' text keeps the text colour

    // A period below 1 is taken as 1: every filled row on the text background.
    grid_.SetColors({kDown, kUp, kTextBack, kAltBack, kBack, kText, 0});
    for (const auto& row : grid_.GetRows(0, 3)) EXPECT_EQ(row.cells[1].bkColor, kTextBack);
}

TEST_F(QuoteGridTest, DoubleClickOpensTheEntryOnTheFirstEmptyItemAndEnterHandsTheSymbolOver) {
    Fill({{"AAA"}, {"BBB"}, {"CCC"}});
    DoubleClickItem(1);   // a filled row is not edited in place
    EXPECT_FALSE(grid_.IsEntryVisible());
    EXPECT_EQ(grid_.GetItemText(1, 1), "BBB");

    DoubleClickItem(10);
    ASSERT_NE(grid_.GetEntryEdit(), nullptr);
    EXPECT_TRUE(grid_.IsEntryVisible());
    EXPECT_EQ(grid_.GetEntryItem(), 3);
    EXPECT_EQ(grid_.GetEntryColumn(), 1);
    EXPECT_EQ(grid_.GetEntryEdit()->GetDlgCtrlID(), CQuoteGridCtrl::kEntryEditId);
    pf::RECT cell;
    grid_.GetSubItemRect(3, 1, pf::LVIR_BOUNDS, &cell);
    EXPECT_EQ(grid_.GetEntryEdit()->GetWindowRect().top - grid_.GetWindowRect().top, cell.top);
    EXPECT_EQ(grid_.GetItemCount(), 50);   // the item was there: nothing inserted

    // Separators and control characters are refused as typed.
    in_.TypeText("ms,f\x03t");
    EXPECT_EQ(grid_.GetEntryEdit()->GetWindowText(), "msft");
    in_.PressKey(pf::VK_RETURN);
    Pump();
    EXPECT_FALSE(grid_.IsEntryVisible());
    EXPECT_EQ(grid_.GetEntryEdit()->GetWindowText(), "");
    EXPECT_EQ(grid_.GetItemText(3, 1), "MSFT");
    const auto entered = owner_.Of(WM_GRID_SYMBOL_ENTERED);
    ASSERT_EQ(entered.size(), 1u);
    EXPECT_EQ(entered[0].w, 3u);
    EXPECT_EQ(entered[0].l, 1);

    // The view took it: the next entry opens at once on a new item below.
    grid_.SetFilledRowCount(4);
    grid_.BeginSymbolEntry();
    EXPECT_TRUE(grid_.IsEntryVisible());
    EXPECT_EQ(grid_.GetEntryItem(), 4);
    EXPECT_EQ(grid_.GetItemCount(), 51);
    // The view closes it (a row was removed meanwhile).
    grid_.SendMessage(WM_GRID_HIDE_ENTRY);
    EXPECT_FALSE(grid_.IsEntryVisible());
}

TEST_F(QuoteGridTest, TypingIntoTheGridEntersTheSymbolOnTheFirstEmptyItemInView) {
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < 40; ++i) rows.push_back({"S" + std::to_string(i)});
    Fill(rows);
    grid_.SetFocus();
    // A space begins nothing; the first letter opens the entry, scrolled into view, and the rest
    // of the typing follows it there.
    in_.TypeText(" ");
    EXPECT_EQ(grid_.GetEntryEdit(), nullptr);
    in_.TypeText("msft");
    ASSERT_NE(grid_.GetEntryEdit(), nullptr);
    EXPECT_TRUE(grid_.IsEntryVisible());
    EXPECT_EQ(grid_.GetEntryItem(), 40);
    EXPECT_EQ(pf::Wnd::GetFocus(), grid_.GetEntryEdit());
    EXPECT_EQ(grid_.GetEntryEdit()->GetWindowText(), "msft");
    in_.PressKey(pf::VK_RETURN);
    Pump();
    EXPECT_EQ(grid_.GetItemText(40, 1), "MSFT");
    const auto entered = owner_.Of(WM_GRID_SYMBOL_ENTERED);
    ASSERT_EQ(entered.size(), 1u);
    EXPECT_EQ(entered[0].w, 40u);
    EXPECT_EQ(pf::Wnd::GetFocus(), &grid_);

    // Without the Symbol column nothing is typed into the grid.
    grid_.SetColumn(1, [] {
        pf::LVCOLUMN c;
        c.mask = pf::LVCF_TEXT;
        c.text = "Name";
        return c;
    }());
    in_.TypeText("ibm");
    EXPECT_FALSE(grid_.IsEntryVisible());
    EXPECT_EQ(grid_.GetItemText(41, 1), "");
}

TEST_F(QuoteGridTest, DoubleClickBelowEveryItemInsertsTheEntryItem) {
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < 50; ++i) rows.push_back({"S" + std::to_string(i)});
    Fill(rows);
    grid_.MoveWindow(pf::MakeRect(0, 0, 880, kHeaderH + kRowH * 60));
    grid_.EnsureVisible(49, false);
    in_.DoubleClick(&grid_, pf::POINT{60, kHeaderH + kRowH * 58});
    Pump();
    EXPECT_EQ(grid_.GetItemCount(), 51);
    EXPECT_EQ(grid_.GetEntryItem(), 50);
    EXPECT_TRUE(grid_.IsEntryVisible());
}

TEST_F(QuoteGridTest, NoEntryWithoutTheSymbolColumn) {
    grid_.SetColumn(1, [] {
        pf::LVCOLUMN c;
        c.mask = pf::LVCF_TEXT;
        c.text = "Name";
        return c;
    }());
    DoubleClickItem(0);
    EXPECT_EQ(grid_.GetEntryEdit(), nullptr);
    grid_.BeginSymbolEntry();
    EXPECT_EQ(grid_.GetItemCount(), 50);
}

TEST_F(QuoteGridTest, RefusedEntriesShowTheirMessageAndLeaveTheCellEmpty) {
    struct Case {
        const char* text;
        uint32_t message;
    };
    const Case cases[] = {
        {"ABCDEFGHIJKLMNOPQ", IDS_SYMBOL_TOO_LONG},   // 17 characters
        {"AB,C", IDS_SYMBOL_BAD_CHARS},
        {"AB\x01" "C", IDS_SYMBOL_BAD_CHARS},
        {"AB\x03", IDS_SYMBOL_BAD_CHARS},
        {"\xE6\x97\xA5", IDS_SYMBOL_BAD_CHARS},
    };
    Fill({{"AAA"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<uint32_t> boxes;
        pf::ScopedModalResponder r([&](pf::ModalRequest& req) -> pf::INT_PTR {
            EXPECT_EQ(req.kind, pf::ModalKind::MessageBox);
            boxes.push_back(req.templateId);
            return pf::IDOK;
        });
        owner_.got.clear();
        DoubleClickItem(5);
        ASSERT_TRUE(grid_.IsEntryVisible());
        // The edit's limit stops typing at 16: a longer text can only be put there.
        grid_.GetEntryEdit()->SetWindowText(c.text);
        in_.PressKey(pf::VK_RETURN);
        Pump();
        EXPECT_EQ(boxes, std::vector<uint32_t>{c.message});
        EXPECT_EQ(grid_.GetItemText(1, 1), "");
        EXPECT_TRUE(owner_.Of(WM_GRID_SYMBOL_ENTERED).empty());
    }
    // 16 characters pass.
    DoubleClickItem(5);
    grid_.GetEntryEdit()->SetWindowText("abcdefghijklmnop");
    in_.PressKey(pf::VK_RETURN);
    Pump();
    EXPECT_EQ(grid_.GetItemText(1, 1), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(owner_.Of(WM_GRID_SYMBOL_ENTERED).size(), 1u);
}

TEST_F(QuoteGridTest, EscapeRestoresTheCellAndAnEmptyEnterRestoresOrRemovesTheEntryItem) {
    Fill({{"AAA"}});
    grid_.SetItemText(1, 1, "OLD");   // an empty item still showing an old text
    DoubleClickItem(1);
    EXPECT_EQ(grid_.GetItemText(1, 1), "");
    in_.TypeText("xyz");
    in_.PressKey(pf::VK_ESCAPE);
    Pump();
    EXPECT_FALSE(grid_.IsEntryVisible());
    EXPECT_EQ(grid_.GetItemText(1, 1), "OLD");
    EXPECT_EQ(grid_.GetEntryEdit()->GetWindowText(), "");

    DoubleClickItem(1);
    in_.PressKey(pf::VK_RETURN);
    Pump();
    EXPECT_EQ(grid_.GetItemText(1, 1), "OLD");

    // Nothing was there: the entry item goes, and the grid still holds 50 items.
    grid_.SetItemText(1, 1, "");
    grid_.SetItemText(2, 2, "marker");
    DoubleClickItem(1);
    in_.PressKey(pf::VK_RETURN);
    Pump();
    EXPECT_EQ(grid_.GetItemCount(), 50);
    EXPECT_EQ(grid_.GetItemText(1, 2), "marker");
    EXPECT_TRUE(owner_.Of(WM_GRID_SYMBOL_ENTERED).empty());
}

TEST_F(QuoteGridTest, WhileAnEntryIsOpenClicksAreSwallowedAndScrollingCarriesTheEdit) {
    Fill({{"AAA"}, {"BBB"}});
    DoubleClickItem(2);
    ASSERT_EQ(grid_.GetNextItem(-1, pf::LVNI_SELECTED), 2);
    in_.Click(&grid_, CellPoint(0, 2));
    EXPECT_EQ(grid_.GetNextItem(-1, pf::LVNI_SELECTED), 2);
    EXPECT_TRUE(grid_.IsEntryVisible());

    // The wheel never scrolls; the scroll bar does, and the edit follows its cell.
    in_.Wheel(&grid_, CellPoint(5, 1), -120);
    EXPECT_EQ(grid_.GetTopIndex(), 0);
    grid_.SendMessage(pf::WM_VSCROLL, pf::SB_LINEDOWN);
    EXPECT_EQ(grid_.GetTopIndex(), 1);
    pf::RECT cell;
    grid_.GetSubItemRect(2, 1, pf::LVIR_BOUNDS, &cell);
    EXPECT_EQ(grid_.GetEntryEdit()->GetWindowRect().top - grid_.GetWindowRect().top, cell.top);
    EXPECT_TRUE(grid_.IsEntryVisible());
    // Scrolled under the header the edit hides, and comes back with the cell.
    grid_.SendMessage(pf::WM_VSCROLL, pf::SB_PAGEDOWN);
    EXPECT_FALSE(grid_.IsEntryVisible());
    grid_.SendMessage(pf::WM_VSCROLL, pf::SB_TOP);
    EXPECT_TRUE(grid_.IsEntryVisible());
}

TEST_F(QuoteGridTest, ThePlaceholderAndTheSpareColumnsCannotBeResizedOrMoved) {
    pf::HeaderCtrl* hdr = grid_.GetHeaderCtrl();
    auto dividerOf = [&](int col) {
        pf::RECT r;
        hdr->GetItemRect(col, &r);
        return r.right;
    };
    auto dragDivider = [&](int col) {
        owner_.got.clear();
        const int x = dividerOf(col);
        in_.MouseDown(hdr, pf::POINT{x, 10});
        in_.MouseMove(hdr, pf::POINT{x + 20, 10});
        in_.MouseUp(hdr, pf::POINT{x + 20, 10});
        Pump();
    };
    struct Resize {
        int col;
        int width;
        size_t posts;
    };
    for (const Resize& c : {Resize{0, 30, 0}, Resize{kDataColumns, 80, 0}, Resize{kDataColumns + 3, 80, 0}, Resize{2, 90, 1}}) {
        SCOPED_TRACE(c.col);
        dragDivider(c.col);
        EXPECT_EQ(grid_.GetColumnWidth(c.col), c.width);
        EXPECT_EQ(owner_.Of(WM_COLUMN_WIDTHS).size(), c.posts);
    }

    // Drags: (column dragged, column it is dropped on).
    auto dragColumn = [&](int from, int onto) {
        owner_.got.clear();
        pf::RECT a, b;
        hdr->GetItemRect(from, &a);
        hdr->GetItemRect(onto, &b);
        const int y = 10;
        in_.MouseDown(hdr, pf::POINT{(a.left + a.right) / 2, y});
        in_.MouseMove(hdr, pf::POINT{(a.left + a.right) / 2 + 10, y});
        in_.MouseMove(hdr, pf::POINT{(b.left + b.right) / 2, y});
        in_.MouseUp(hdr, pf::POINT{(b.left + b.right) / 2, y});
        Pump();
    };
    const std::vector<int> start = grid_.GetColumnOrderArray();
    struct Move {
        int from, onto;
    };
    for (const Move& m : {Move{0, 3}, Move{kDataColumns + 1, 3}, Move{3, 0}, Move{3, kDataColumns + 2}}) {
        SCOPED_TRACE(testing::Message() << m.from << " onto " << m.onto);
        dragColumn(m.from, m.onto);
        EXPECT_EQ(grid_.GetColumnOrderArray(), start);
        EXPECT_TRUE(owner_.Of(WM_COLUMN_ORDER).empty());
    }
    dragColumn(3, 5);
    EXPECT_NE(grid_.GetColumnOrderArray(), start);
    EXPECT_EQ(owner_.Of(WM_COLUMN_ORDER).size(), 1u);
    EXPECT_EQ(grid_.GetColumnOrderArray()[0], 0);
}

TEST_F(QuoteGridTest, ColumnClicksSortTextColumnsByBytesAndTheOthersByNumberAlternatingPerColumn) {
    // Symbol, Name, Last, Change Close, %Change Open, Yr_High, Time
    Fill({{"IBM", "Intl", "120.5000", "", "", "10.5000", "09:30:00"},
          {"MSFT", "Micro", "9.0000", "", "", "9.0000", "10:00:00"},
          {"AA", "Alcoa", "-1.0000", "", "", "100.0000", "09:45:00"},
          {"ZZ", "Zed", "", "", "", "", ""}});
    for (int i = 0; i < 4; ++i) grid_.SetItemData(i, 100 + i);
    std::vector<std::vector<int>> orders;
    owner_.onColumnClick = [&](int col) { orders.push_back(grid_.SortByColumn(col)); };
    int side = 1;   // clicks alternate sides of the middle: two at one point would be a double click
    auto clickHeader = [&](int col) {
        pf::RECT r;
        grid_.GetHeaderCtrl()->GetItemRect(col, &r);
        side = -side;
        in_.Click(grid_.GetHeaderCtrl(), pf::POINT{(r.left + r.right) / 2 + 15 * side, 10});
        Pump();
    };

    clickHeader(3);   // Last, ascending: the empty cell reads as 0
    EXPECT_TRUE(grid_.WasColumnClicked());
    ASSERT_EQ(owner_.Of(WM_LIST_COLUMN_CLICK).size(), 1u);
    EXPECT_EQ(owner_.Of(WM_LIST_COLUMN_CLICK)[0].w, 3u);
    EXPECT_EQ(Column(3, 4), (std::vector<std::string>{"-1.0000", "", "9.0000", "120.5000"}));
    EXPECT_EQ(orders.back(), (std::vector<int>{2, 3, 1, 0}));
    EXPECT_EQ(Column(1, 4), (std::vector<std::string>{"AA", "ZZ", "MSFT", "IBM"}));   // whole rows move
    EXPECT_EQ(grid_.GetItemData(0), 102);
    clickHeader(3);   // again: descending
    EXPECT_EQ(Column(3, 4), (std::vector<std::string>{"120.5000", "9.0000", "", "-1.0000"}));
    EXPECT_TRUE(grid_.IsLastSortDescending());
    clickHeader(3);   // and ascending again
    EXPECT_EQ(Column(3, 4), (std::vector<std::string>{"-1.0000", "", "9.0000", "120.5000"}));

    clickHeader(2);   // a new column starts ascending, by text
    EXPECT_EQ(Column(2, 4), (std::vector<std::string>{"Alcoa", "Intl", "Micro", "Zed"}));
    clickHeader(6);   // Yr_High is a number: 9 before 10.5 before 100
    EXPECT_EQ(Column(6, 4), (std::vector<std::string>{"", "9.0000", "10.5000", "100.0000"}));
    clickHeader(7);   // Time is text
    EXPECT_EQ(Column(7, 4), (std::vector<std::string>{"", "09:30:00", "09:45:00", "10:00:00"}));

    // Spare columns and the empty items take no part.
    const size_t before = orders.size();
    clickHeader(kDataColumns + 1);
    EXPECT_TRUE(orders.back().empty());
    EXPECT_EQ(orders.size(), before + 1);
    EXPECT_EQ(grid_.GetItemText(4, 1), "");
}

TEST_F(QuoteGridTest, EqualKeysKeepTheirPlaceForAnyNumberOfRows) {
    // More rows than four decimal digits can number: ties fall back to the item's place.
    constexpr int kRows = 10'012;
    grid_.ResetItems(kRows);
    for (int i = 0; i < kRows; ++i) {
        grid_.SetItemText(i, 1, "SAME");
        grid_.SetItemData(i, i);
    }
    grid_.SetFilledRowCount(kRows);
    std::vector<int> order = grid_.SortByColumn(1);
    ASSERT_EQ(order.size(), static_cast<size_t>(kRows));
    for (int p = 0; p < kRows; ++p) ASSERT_EQ(grid_.GetItemData(p), p) << p;
    order = grid_.SortByColumn(1);   // descending: the whole records, item number last, reverse
    for (int p = 0; p < kRows; ++p) ASSERT_EQ(grid_.GetItemData(p), kRows - 1 - p) << p;
    EXPECT_EQ(order.front(), kRows - 1);
}

TEST_F(QuoteGridTest, DeleteKeyTellsTheOwnerAndDeletingKeepsFiftyItems) {
    Fill({{"AAA"}, {"BBB"}, {"CCC"}});
    grid_.SetFocus();
    in_.PressKey(pf::VK_DELETE);
    Pump();
    in_.Click(&grid_, CellPoint(1, 2));
    in_.PressKey(pf::VK_DELETE);
    Pump();
    const auto keys = owner_.Of(WM_GRID_DELETE_KEY);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(static_cast<int>(keys[0].w), -1);
    EXPECT_EQ(static_cast<int>(keys[1].w), 1);
    EXPECT_EQ(grid_.GetItemCount(), 50);   // the owner decides what goes

    grid_.SetFilledRowCount(2);
    grid_.DeleteItemKeepMinimum(1);
    EXPECT_EQ(grid_.GetItemCount(), 50);
    EXPECT_EQ(Column(1, 3), (std::vector<std::string>{"AAA", "CCC", ""}));
    // Past 50 items nothing is added back.
    for (int i = 0; i < 5; ++i) grid_.InsertEmptyItem(50);
    grid_.DeleteItemKeepMinimum(0);
    EXPECT_EQ(grid_.GetItemCount(), 54);
    grid_.DeleteItemKeepMinimum(-1);   // no item: nothing goes
    EXPECT_EQ(grid_.GetItemCount(), 54);
    grid_.ResetItems(70);
    EXPECT_EQ(grid_.GetItemCount(), 70);
    grid_.ResetItems(0);
    EXPECT_EQ(grid_.GetItemCount(), 50);
}

}  // namespace
