// The triggered alerts' list control and the alert colour dialog: thirty rows newest on top, the
// texts and colours the list draws, the refused width of the kind column, and the dialog's table
// of sixteen colours driven as the user drives it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "alerts/AlertColorDlg.h"
#include "alerts/AlertListCtrl.h"
#include "alerts/AlertsViewDoc.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/DisplayList.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/dlg/ModalHost.h"
#include "res/Resources.h"
#include "res/ids/TriggeredAlerts.h"
#include "shell/controls/SessionState.h"
#include "tests/quotes/DlgFixture.h"
#include "tests/quotes/PrintListFixture.h"

namespace {

using pf::COLORREF;
using pf::RGB;

// Background and text differ in every component, so a cell drawn with the wrong one of the two
// cannot pass.
constexpr COLORREF kListBack = RGB(10, 20, 30);
constexpr COLORREF kListText = RGB(40, 50, 60);

// Runs each test on a real list control made by the fixture. The tests add rows through the
// control and check what it hands out for drawing, not its stored data.
class AlertListTest : public quotestest::PrintListFixture<CAlertListCtrl> {
protected:
    void SetUp() override {
        // If the list cannot be created, this ends SetUp at once, before the colour calls touch
        // it.
        ASSERT_NO_FATAL_FAILURE(CreateList(400, 1576, {"Refrence", "Msg"}));
        list_.SetListBackColor(kListBack);
        list_.SetListTextColor(kListText);
    }
    // Row i as the list draws it: kind, text, text colour and background of each cell.
    struct Shown {
        std::string kind, text;
        COLORREF textColour, back;
    };
    // Asks for the full capacity, so the empty rows are returned along with the filled ones. It
    // first checks that both cells of a row share their colours, which is why Shown can hold one
    // pair for the whole row.
    std::vector<Shown> Drawn() {
        std::vector<Shown> out;
        for (const pf::ListRow& r : list_.GetRows(0, CAlertListCtrl::kCapacity)) {
            EXPECT_EQ(r.cells.size(), 2u);
            EXPECT_EQ(r.cells[0].bkColor, r.cells[1].bkColor);
            EXPECT_EQ(r.cells[0].textColor, r.cells[1].textColor);
            out.push_back({r.cells[0].text, r.cells[1].text, r.cells[1].textColor, r.cells[1].bkColor});
        }
        return out;
    }
};

// The item count is 30 before anything is added, so it tells nothing about how many rows are
// filled; GetRowCount is checked for that further down.
TEST_F(AlertListTest, KeepsTheThirtyNewestOnTopAndDrawsTheRestEmptyOnTheListsBackground) {
    EXPECT_EQ(list_.GetItemCount(), 30);
    // Each alert carries its number in the text, the kind and the red component. Row i must then
    // show alert 2 - i in all three, which proves that they move together when a newer row is put
    // on top.
    for (int i = 0; i < 3; ++i) list_.AddAlertRow("alert " + std::to_string(i), static_cast<char>('0' + i), RGB(i, 1, 1));
    std::vector<Shown> rows = Drawn();
    ASSERT_EQ(rows.size(), 30u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[static_cast<size_t>(i)].text, "alert " + std::to_string(2 - i));
        EXPECT_EQ(rows[static_cast<size_t>(i)].kind, std::string(1, static_cast<char>('2' - i)));
        EXPECT_EQ(rows[static_cast<size_t>(i)].back, RGB(2 - i, 1, 1));
        EXPECT_EQ(rows[static_cast<size_t>(i)].textColour, kListText);
    }
    for (size_t i = 3; i < rows.size(); ++i) {
        // Joining text and kind lets one comparison show that both are empty.
        EXPECT_EQ(rows[i].text + rows[i].kind, "") << i;
        EXPECT_EQ(rows[i].back, kListBack) << i;
    }

    // The 31st row pushes the first one out.
    for (int i = 3; i < 31; ++i) list_.AddAlertRow("alert " + std::to_string(i), 'u', RGB(9, 9, 9));
    EXPECT_EQ(list_.GetRowCount(), 30);
    rows = Drawn();
    // Alerts 0 to 30 make 31 rows, so alert 0 is gone and alert 1 is at the bottom.
    EXPECT_EQ(rows.front().text, "alert 30");
    EXPECT_EQ(rows.back().text, "alert 1");
    EXPECT_EQ(list_.GetItemCount(), 30);
}

// The newest row is on top, so the rows read c, b, a: row 0 is kind 'd', row 1 is 'x' and row 2 is
// 'u'.
TEST_F(AlertListTest, RecolouringTouchesTheRowsOfTheKindsItKnows) {
    list_.AddAlertRow("a", 'u', RGB(1, 1, 1));
    list_.AddAlertRow("b", 'x', RGB(2, 2, 2));
    list_.AddAlertRow("c", 'd', RGB(3, 3, 3));
    list_.RecolorRows([](char kind) -> std::optional<COLORREF> {
        // No value from the callback means that the row keeps the colour it was added with.
        if (kind == 'x') return std::nullopt;
        return kind == 'u' ? RGB(100, 0, 0) : RGB(0, 100, 0);
    });
    const std::vector<Shown> rows = Drawn();
    EXPECT_EQ(rows[0].back, RGB(0, 100, 0));
    EXPECT_EQ(rows[1].back, RGB(2, 2, 2));
    EXPECT_EQ(rows[2].back, RGB(100, 0, 0));
    EXPECT_EQ(rows[3].back, kListBack);   // not filled: not a row to recolour
    EXPECT_TRUE(list_.SetRowColor(0, RGB(7, 7, 7)));
    // Row 3 is drawn but was never filled, so setting its colour must be refused.
    EXPECT_FALSE(list_.SetRowColor(3, RGB(7, 7, 7)));
    EXPECT_EQ(Drawn()[0].back, RGB(7, 7, 7));
}

TEST_F(AlertListTest, TheKindColumnKeepsItsWidthAndTheTextColumnTellsTheParent) {
    DragDivider(50);
    EXPECT_EQ(list_.GetColumnWidth(0), 50);
    // The message count is checked after each drag, which shows that the refused one sends the
    // parent nothing and the accepted one sends a single message.
    EXPECT_EQ(parent_.Count(WM_COLUMN_WIDTHS), 0);
    DragDivider(100);
    EXPECT_EQ(list_.GetColumnWidth(1), 70);
    EXPECT_EQ(parent_.Count(WM_COLUMN_WIDTHS), 1);
}

// ---------------------------------------------------------------- the colour dialog

class AlertColorDlgTest : public quotestest::DlgFixture {};

// Gives null both for a missing control and for one that is not a combo box, so a caller can
// report a failure instead of crashing.
pf::ComboBox* Combo(pf::Wnd& d, pf::UINT id) { return dynamic_cast<pf::ComboBox*>(d.GetDlgItem(id)); }

// Sets the colours, runs the dialog and acts as the user inside the callback, then checks m_Colors
// after it closes. The picks are made on the controls, so the test covers the way from list entry
// to returned colour.
TEST_F(AlertColorDlgTest, OpensOnTheTableEntriesAndReturnsWhatTheUserPicked) {
    CAlertColorDlg dlg(&frame_);
    dlg.m_Colors = AlertsViewDocData::kDefaultColours;
    dlg.m_Colors[kAlertColourGeneralText] = RGB(1, 2, 3);   // not in the table
    const auto result = Run<CAlertColorDlg>(dlg, [](CAlertColorDlg& d) {
        EXPECT_EQ(d.GetWindowText(), "アラームの色設定");
        struct Case {
            pf::UINT id;
            int selected;
        };
        // Expected entry for each combo. -1 means no selection, for the colour that matches no
        // table entry; two combos may share an entry, as volume and loses do with 5.
        const Case shown[] = {{IDC_AC_GENERAL_BACK, 15}, {IDC_AC_GENERAL_TEXT, -1}, {IDC_AC_VOLUME, 5},
                              {IDC_AC_LOSES, 5},         {IDC_AC_INCREASES, 1},     {IDC_AC_GAINS, 4},
                              {IDC_AC_EQUALS, 3},        {IDC_AC_DECREASES, 2},     {IDC_AC_PRICE_UP, 6},
                              {IDC_AC_PRICE_DOWN, 7},    {IDC_AC_SPECIFIC_TEXT, 0}, {IDC_AC_CROSSED, 1}};
        for (const Case& c : shown) {
            if (Combo(d, c.id) == nullptr) {
                // The callback must return a dialog result, so the fatal ASSERT macros cannot be
                // used in it. The failure is recorded and the remaining combos are still checked.
                ADD_FAILURE() << "no combo " << c.id;
                continue;
            }
            EXPECT_EQ(Combo(d, c.id)->GetCurSel(), c.selected) << c.id;
            EXPECT_EQ(Combo(d, c.id)->GetCount(), 16) << c.id;
        }
        // Each entry's swatch shows the colour the entry gives (the combo's own palette differs).
        auto* crossed = dynamic_cast<CColorPickerCombo*>(Combo(d, IDC_AC_CROSSED));
        if (crossed == nullptr) {
            ADD_FAILURE() << "the crossed combo is no colour picker";
        } else {
            for (int i = 0; i < CAlertColorDlg::kTableSize; ++i) {
                pf::RecordingDC dc(120, 20);
                crossed->DrawColorItem(dc, i, pf::MakeRect(0, 0, 120, 16), false);
                // The point (60, 8) is the middle of the 120 by 16 item, well inside the swatch.
                EXPECT_EQ(pf::ColorAt(dc.List(), pf::POINT{60, 8}, 0x123456), CAlertColorDlg::kTable[static_cast<size_t>(i)])
                    << i;
            }
        }
        // Entries 14, 9 and 11 must come back as the three colours expected below for crossed,
        // gains and specific back.
        Combo(d, IDC_AC_CROSSED)->PickItem(14);
        Combo(d, IDC_AC_GAINS)->PickItem(9);
        Combo(d, IDC_AC_SPECIFIC_BACK)->PickItem(11);
        return pf::IDOK;
    });
    EXPECT_EQ(result, pf::IDOK);
    AlertColours want = AlertsViewDocData::kDefaultColours;
    want[kAlertColourGeneralText] = RGB(1, 2, 3);   // untouched: no entry stood for it
    want[kAlertColourCrossed] = RGB(0, 255, 255);   // the dialog's own table, not the combo's swatches
    want[kAlertColourGains] = RGB(255, 0, 0);
    want[kAlertColourSpecificBack] = RGB(255, 255, 0);
    // Comparing the whole array also proves that the colours nobody picked came back unchanged.
    EXPECT_EQ(dlg.m_Colors, want);
}

}  // namespace
