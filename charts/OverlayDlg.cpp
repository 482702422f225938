/*
 * Lets the user change a chart's style, switch its overlays and add or remove indicator panes,
 * passing each action straight to the view instead of holding it for an OK. Constant tables tie
 * control ids and list positions to the kind numbers the view works with. Picking an indicator
 * fills up to three parameter rows, which OnAdd later reads back from the controls, so the two
 * methods must agree on the rows of each kind. The list of current panes is rebuilt from the
 * view's records, and its order supplies the pane numbers for deletion.
 */
#include "charts/OverlayDlg.h"

#include "charts/ChartHost.h"
#include "charts/StudyParamText.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/ListBox.h"
#include "res/ResourceIds.h"

namespace {

struct OverlayEntry {
    pf::UINT box;
    int kind;
};
// m_checks uses the same positions as this table.
constexpr OverlayEntry kOverlays[COverlayDlg::kOverlayCount] = {
    {IDC_COV_BOLLINGER, 36}, {IDC_COV_KELTNER, 37}, {IDC_COV_CANDLE_PATTERNS, 38}, {IDC_COV_REVERSALS, 39},
    {IDC_COV_SMA, 52},       {IDC_COV_EMA, 53},     {IDC_COV_VWAP, 57},
};
// A tick chart hides this overlay's box and skips its records.
constexpr int kVwapKind = 57;

struct IndicatorEntry {
    const char* text;
    int kind;
};
// The position here is also the index in the combo box, with the prompt at 0, so the box has to
// keep this order. The three entries of kind 17 stand at 13 to 15, and both OnIndicatorChanged and
// OnAdd work with those numbers.
constexpr IndicatorEntry kIndicators[COverlayDlg::kIndicatorCount + 1] = {
    {"Select an indicator...", 0},
    {"BB Indicator", 4},
    {"Chande Momentum Oscillator", 5},
    {"Commodity Channel Index", 24},
    {"Directional Moving Index", 18},
    {"KDJ Indicator", 15},
    {"Moving Ave.Conv./Dive.", 19},
    {"On Balance Volume", 12},
    {"Percentage Volume Oscillator", 9},
    {"Price and Volume Trend", 14},
    {"Percentage Price Oscillator", 13},
    {"Relative Momentum Index", 16},
    {"Relative Strength Index", 6},
    {"Stochastic Indicator(fast)", 17},
    {"Stochastic Indicator(slow)", 17},
    {"Stochastic Indicator(full)", 17},
    {"Ultimate Oscillator", 7},
    {"Vertical Horizontal Filter", 8},
    {"Volume Indicator", 20},
    {"William's Accumulation/Distribution", 11},
    {"William %R", 10},
};

struct RowIds {
    pf::UINT label, edit, right;
};
constexpr RowIds kRows[3] = {{IDC_COV_ROW1_LABEL, IDC_COV_ROW1_EDIT, IDC_COV_ROW1_RIGHT},
                             {IDC_COV_ROW2_LABEL, IDC_COV_ROW2_EDIT, IDC_COV_ROW2_RIGHT},
                             {IDC_COV_ROW3_LABEL, IDC_COV_ROW3_EDIT, IDC_COV_ROW3_RIGHT}};

// Position s stands for chart style s + 1.
constexpr pf::UINT kStyleButtons[4] = {IDC_COV_STYLE_BARS, IDC_COV_STYLE_CANDLES, IDC_COV_STYLE_CLOSE,
                                       IDC_COV_STYLE_PF};

}  // namespace

COverlayDlg::COverlayDlg(IChartViewOps& view, pf::Wnd* parent) : pf::Dialog(IDD, parent), view_(view) {}

// Kind 0 means no indicator. The prompt gives it, and so does the -1 that a combo box reports
// without a selection.
int COverlayDlg::IndicatorKind(int index) {
    return index >= 1 && index <= kIndicatorCount ? kIndicators[index].kind : 0;
}
const char* COverlayDlg::IndicatorText(int index) {
    return index >= 0 && index <= kIndicatorCount ? kIndicators[index].text : "";
}
pf::UINT COverlayDlg::OverlayBox(int i) { return i >= 0 && i < kOverlayCount ? kOverlays[i].box : 0; }
int COverlayDlg::OverlayKind(int i) { return i >= 0 && i < kOverlayCount ? kOverlays[i].kind : 0; }

bool COverlayDlg::OnInitDialog() {
    pf::Dialog::OnInitDialog();
    tick_ = view_.IsTickChart();
    if (auto* combo = dynamic_cast<pf::ComboBox*>(GetDlgItem(IDC_COV_INDICATORS))) {
        combo->ResetContent();
        for (const IndicatorEntry& e : kIndicators) combo->AddString(e.text);
    }
    EnableIndicatorControls(true);

    const int style = view_.GetHost().ChartStyle;
    if (tick_) {
        // A tick chart offers styles 2 and 3 only; the buttons of the other two are hidden below.
        if (style == 2 || style == 3) CheckRadioButton(IDC_COV_STYLE_BARS, IDC_COV_STYLE_PF, kStyleButtons[style - 1]);
    } else if (style >= 1 && style <= 4) {
        CheckRadioButton(IDC_COV_STYLE_BARS, IDC_COV_STYLE_PF, kStyleButtons[style - 1]);
        if (style == 4) EnableIndicatorControls(false);
    }

    // The boxes are marked after the style is handled, because EnableIndicatorControls(false)
    // clears the marks.
    for (const CChartPara& p : view_.GetOverlayRecords()) {
        for (int i = 0; i < kOverlayCount; ++i) {
            if (kOverlays[i].kind != p.GetKind() || (tick_ && p.GetKind() == kVwapKind)) continue;
            m_checks[i] = 1;
            CheckDlgButton(static_cast<int>(kOverlays[i].box), pf::BST_CHECKED);
        }
    }
    FillCurrentList();

    if (tick_) {
        for (pf::UINT id : {IDC_COV_STYLE_BARS, IDC_COV_STYLE_PF, IDC_COV_VWAP})
            if (pf::Wnd* w = GetDlgItem(id)) w->ShowWindow(pf::SW_HIDE);
    }
    return true;
}

bool COverlayDlg::OnCommand(pf::WPARAM wParam, pf::LPARAM lParam) {
    const pf::UINT id = pf::LOWORD(wParam);
    const pf::UINT code = pf::HIWORD(wParam);
    if (code == pf::BN_CLICKED) {
        for (int s = 0; s < 4; ++s) {
            if (id == kStyleButtons[s]) {
                OnStyle(s + 1);
                return true;
            }
        }
        for (int i = 0; i < kOverlayCount; ++i) {
            if (id == kOverlays[i].box) {
                OnOverlayBox(i);
                return true;
            }
        }
        switch (id) {
            case IDC_COV_ADD: OnAdd(); return true;
            case IDC_COV_DELETE: OnDelete(); return true;
            case IDC_COV_DELETE_ALL: OnDeleteAll(); return true;
            default: break;
        }
    } else if (code == pf::CBN_SELCHANGE && id == IDC_COV_INDICATORS) {
        OnIndicatorChanged();
        return true;
    }
    return pf::Dialog::OnCommand(wParam, lParam);
}

// The combo box returns to its prompt either way. SetCurSel sends no CBN_SELCHANGE, so the rows
// must be hidden here explicitly. Switching off also clears the overlay marks, but this method
// does not ask the view to remove anything.
void COverlayDlg::EnableIndicatorControls(bool enable) {
    if (auto* combo = dynamic_cast<pf::ComboBox*>(GetDlgItem(IDC_COV_INDICATORS))) {
        combo->SetCurSel(0);
        combo->EnableWindow(enable);
    }
    HideRows();
    for (pf::UINT id : {IDC_COV_ADD, IDC_COV_DELETE, IDC_COV_DELETE_ALL})
        if (pf::Wnd* w = GetDlgItem(id)) w->EnableWindow(enable);
    for (int i = 0; i < kOverlayCount; ++i) {
        if (pf::Wnd* w = GetDlgItem(kOverlays[i].box)) w->EnableWindow(enable);
        if (!enable) {
            m_checks[i] = 0;
            CheckDlgButton(static_cast<int>(kOverlays[i].box), pf::BST_UNCHECKED);
        }
    }
}

void COverlayDlg::HideRows() {
    for (const RowIds& r : kRows)
        for (pf::UINT id : {r.label, r.edit, r.right})
            if (pf::Wnd* w = GetDlgItem(id)) w->ShowWindow(pf::SW_HIDE);
}

// `row` is 0 to 2 and `text` is the value the edit starts with. A null `right` leaves the third
// control empty and hidden.
void COverlayDlg::ShowRow(int row, const char* label, const char* text, const char* right) {
    const RowIds& r = kRows[row];
    SetDlgItemText(static_cast<int>(r.label), label);
    SetDlgItemText(static_cast<int>(r.edit), text);
    SetDlgItemText(static_cast<int>(r.right), right != nullptr ? right : "");
    for (pf::UINT id : {r.label, r.edit})
        if (pf::Wnd* w = GetDlgItem(id)) w->ShowWindow(pf::SW_SHOW);
    if (pf::Wnd* w = GetDlgItem(r.right)) w->ShowWindow(right != nullptr ? pf::SW_SHOW : pf::SW_HIDE);
}

void COverlayDlg::OnStyle(int style) {
    // The view gets the style first, so a list filled afterwards shows the records as they stand
    // under it.
    view_.SetChartStyle(style);
    if (style == 4) {
        EnableIndicatorControls(false);
        FillCurrentList();
    } else {
        EnableIndicatorControls(true);
    }
}

void COverlayDlg::OnOverlayBox(int i) {
    // Each box is read again, but only the clicked one is passed on to the view.
    for (int k = 0; k < kOverlayCount; ++k)
        m_checks[k] = IsDlgButtonChecked(static_cast<int>(kOverlays[k].box)) == pf::BST_CHECKED ? 1 : 0;
    if (m_checks[i] != 0) {
        view_.AddOverlay(CChartPara(kOverlays[i].kind));
    } else {
        view_.RemoveOverlay(kOverlays[i].kind);
    }
}

void COverlayDlg::OnIndicatorChanged() {
    // Rows left from the previous choice go first, since the new kind may use fewer of them or
    // none.
    HideRows();
    auto* combo = dynamic_cast<pf::ComboBox*>(GetDlgItem(IDC_COV_INDICATORS));
    const int index = combo != nullptr ? combo->GetCurSel() : 0;
    switch (IndicatorKind(index)) {
        case 0: return;
        case 4:
            ShowRow(0, "Period", "10");
            ShowRow(1, "n", "2.00");
            break;
        case 5: case 8: case 10: case 18: ShowRow(0, "Period", "14"); break;
        case 24: ShowRow(0, "Period", "20"); break;
        case 6:
            ShowRow(0, "Short", "14");
            ShowRow(1, "Oversold", "30");
            ShowRow(2, "Overbought", "70");
            break;
        case 7:
            ShowRow(0, "Short", "7");
            ShowRow(1, "Middle", "14");
            ShowRow(2, "Long", "28");
            break;
        case 9: case 13:
            ShowRow(0, "Short", "12");
            ShowRow(1, "Long", "26");
            break;
        case 16:
            ShowRow(0, "Short", "6");
            ShowRow(1, "Long", "12");
            break;
        case 15:
            ShowRow(0, "%K", "5");
            ShowRow(1, "%D", "5");
            ShowRow(2, "%K-Slow", "3");
            break;
        case 19:
            ShowRow(0, "FastMA", "12");
            ShowRow(1, "SlowMA", "26");
            ShowRow(2, "MacdMA", "9");
            break;
        case 17:
            ShowRow(0, "X:", "14", "period for");
            ShowRow(1, "Y:", "3", "-day SMA for");
            // Positions 13 and 14 keep the third row hidden; only 15 shows it.
            if (index == 15) {
                ShowRow(2, "Z", "5", "-day SMA for");
            } else {
                // Hidden, but read by "追加" like the others.
                SetDlgItemText(static_cast<int>(IDC_COV_ROW3_EDIT), "5");
            }
            break;
        default: return;   // no parameters
    }
    // Reached only by kinds that have a first row; the others have returned above.
    if (pf::Wnd* w = GetDlgItem(IDC_COV_ROW1_EDIT)) GotoDlgCtrl(w);
}

void COverlayDlg::OnAdd() {
    auto* combo = dynamic_cast<pf::ComboBox*>(GetDlgItem(IDC_COV_INDICATORS));
    const int index = combo != nullptr ? combo->GetCurSel() : 0;
    const int kind = IndicatorKind(index);
    if (kind == 0) {
        HideRows();
        return;
    }
    // The rows the kind uses, and the int each one fills (-1: double 0).
    int rowCount = 0;
    int target[3] = {0, 1, 2};
    // The counts must match the rows OnIndicatorChanged fills. Kind 4 is the one with a decimal:
    // "10" and "2.00" become int parameter 0 = 10 and double parameter 0 = 2.0. Kinds not listed
    // have no rows and are added without parameters.
    switch (kind) {
        case 4: rowCount = 2; target[1] = -1; break;
        case 5: case 8: case 10: case 18: case 24: rowCount = 1; break;
        case 6: case 7: case 15: case 19: case 17: rowCount = 3; break;
        case 9: case 13: case 16: rowCount = 2; break;
        default: break;
    }
    int32_t values[3] = {0, 0, 0};
    double decimal = 0;
    for (int r = 0; r < rowCount; ++r) {
        const bool read = target[r] < 0 ? ReadStudyParam(this, kRows[r].edit, decimal)
                                        : ReadStudyParam(this, kRows[r].edit, values[r]);
        // The rows are all read before the record is made, so one that cannot be read means no
        // pane is added.
        if (!read) return;
    }

    CChartPara para(kind);
    for (int r = 0; r < rowCount; ++r) {
        if (target[r] < 0) {
            para.SetDoubleParam(0, decimal);
        } else {
            para.SetIntParam(target[r], values[r]);
        }
    }
    // Tells the three entries of kind 17 apart: positions 13, 14 and 15 become 0, 1 and 2.
    if (kind == 17) para.SetIntParam(5, index - 13);
    view_.AddStudyPane(para);
    FillCurrentList();
}

void COverlayDlg::OnDelete() {
    auto* list = dynamic_cast<pf::ListBox*>(GetDlgItem(IDC_COV_CURRENT));
    if (list == nullptr) return;
    const int sel = list->GetCurSel();
    if (sel < 0) return;
    // The view counts study panes from 1 and the list counts from 0. The two match because
    // FillCurrentList adds the records in the view's order, so the list must not sort them.
    view_.RemoveStudyPane(sel + 1);
    FillCurrentList();
}

void COverlayDlg::OnDeleteAll() {
    auto* list = dynamic_cast<pf::ListBox*>(GetDlgItem(IDC_COV_CURRENT));
    if (list == nullptr) return;
    // Removing number 1 each time relies on the remaining panes moving down by one. The count is
    // taken once at the start, so the loop ends whatever the view does.
    for (int n = list->GetCount(); n > 0; --n) view_.RemoveStudyPane(1);
    FillCurrentList();
}

void COverlayDlg::FillCurrentList() {
    auto* list = dynamic_cast<pf::ListBox*>(GetDlgItem(IDC_COV_CURRENT));
    if (list == nullptr) return;
    // Emptying the list also clears its selection, so OnDelete does nothing until another entry is
    // chosen.
    list->ResetContent();
    for (CChartPara& p : view_.GetStudyPaneRecords()) list->AddString(p.GetDisplayName());
}
