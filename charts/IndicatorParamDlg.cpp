/*
 * Runs one dialog for many study kinds: OnInitDialog hides the controls that depend on the kind,
 * then shows and fills those the record needs, and OnOK reads them back by the same kind. Until
 * OnOK has read every number, edits and picked colours live only in the controls. The stochastic
 * kind has its own path, in which ApplyStochasticType relabels the rows whenever the type changes.
 * Rows, parameter indexes and sample slots must agree between OnInitDialog and OnOK for each kind,
 * or a value lands in the wrong parameter.
 */
#include "charts/IndicatorParamDlg.h"

#include <cstdio>

#include "charts/StudyParamText.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/dlg/CommonDialogs.h"
#include "res/ResourceIds.h"

namespace {

constexpr unsigned kSolidColor = 0x80;   // CC_SOLIDCOLOR
constexpr int kStochastic = 17;

// One parameter line: the caption, the edit field and an optional text to the right of it.
struct RowIds {
    pf::UINT label, edit, right;
};
constexpr RowIds kRows[3] = {{IDC_CIP_ROW1_LABEL, IDC_CIP_ROW1_EDIT, IDC_CIP_ROW1_RIGHT},
                             {IDC_CIP_ROW2_LABEL, IDC_CIP_ROW2_EDIT, IDC_CIP_ROW2_RIGHT},
                             {IDC_CIP_ROW3_LABEL, IDC_CIP_ROW3_EDIT, IDC_CIP_ROW3_RIGHT}};
// Index i of this array, the checks and the labels belongs to the same slot as m_sample[i].
constexpr pf::UINT kSamples[3] = {IDC_CIP_SAMPLE0, IDC_CIP_SAMPLE1, IDC_CIP_SAMPLE2};
constexpr pf::UINT kChecks[3] = {IDC_CIP_CHECK0, IDC_CIP_CHECK1, IDC_CIP_CHECK2};
constexpr pf::UINT kLabels[3] = {IDC_CIP_LABEL0, IDC_CIP_LABEL1, IDC_CIP_LABEL2};

// Every control that shows only for some kinds.
constexpr pf::UINT kVariable[] = {
    IDC_CIP_ROW1_LABEL, IDC_CIP_ROW1_EDIT, IDC_CIP_ROW1_RIGHT, IDC_CIP_ROW2_LABEL, IDC_CIP_ROW2_EDIT,
    IDC_CIP_ROW2_RIGHT, IDC_CIP_ROW3_LABEL, IDC_CIP_ROW3_EDIT, IDC_CIP_ROW3_RIGHT, IDC_CIP_SAMPLE0,
    IDC_CIP_SAMPLE1, IDC_CIP_SAMPLE2, IDC_CIP_CHECK0, IDC_CIP_CHECK1, IDC_CIP_CHECK2,
    IDC_CIP_LABEL0, IDC_CIP_LABEL1, IDC_CIP_LABEL2, IDC_CIP_TYPE, IDC_CIP_OVERBOUGHT_LABEL,
    IDC_CIP_OVERSOLD_LABEL, IDC_CIP_OVERBOUGHT, IDC_CIP_OVERSOLD, IDC_CIP_OVERBOUGHT_PCT, IDC_CIP_OVERSOLD_PCT,
};

std::string IntText(int v) {
    // The longest value, -2147483648, takes 11 characters and the terminator, so 16 is enough.
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", v);
    return buf;
}

// The samples a kind shows (colour entry i on sample i), before the per-kind extras.
int SampleCount(int kind) {
    switch (kind) {
        case 15: case 16: return 2;
        case 18: case 19: return 3;
        case 4: case 5: case 6: case 7: case 8: case 9: case 10: case 11: case 12: case 13: case 14:
        case 20: case 24: return 1;
        // Kind 17 lands here too, but OnInitDialog does not ask for it: that kind places its two
        // samples itself.
        default: return 0;
    }
}

}  // namespace

// The record is held by reference, while the kind is read once and steers every later switch.
CIndicatorParamDlg::CIndicatorParamDlg(CChartPara& record, pf::Wnd* parent)
    : pf::Dialog(IDD, parent), record_(record), kind_(record.GetKind()) {}

const char* CIndicatorParamDlg::StudyCaption(int kind) {
    switch (kind) {
        case 4: return "BB Indicator";
        case 5: return "Chande Mormentum Oscillator";
        case 6: return "Relative Strength Index";
        case 7: return "Ultimate Oscillator";
        case 8: return "Vertical Horizontal Filter";
        case 9: return "Percentage Volume Osillator";
        case 10: return "William %R";
        case 11: return "William's Accumulation/Distribution";
        case 12: return "On Balance Volume";
        case 13: return "Percentage Price Oscillator";
        case 14: return "Price and Volume Trend";
        case 15: return "KDJ Indicator";
        case 16: return "Relative Momentum Index";
        case 17: return "Stochastic Indicator";
        case 18: return "Directional Moving Index";
        case 19: return "Moving Ave.Conv./Dive.";
        case 20: return "Volume Indicator";
        case 24: return "Commodity Channel Index";
        // An unknown kind gives an empty text and not null, so the result can go straight into the
        // group's caption.
        default: return "";
    }
}

void CIndicatorParamDlg::ShowItem(pf::UINT id, bool show) {
    // A control that is not in the dialog is passed over.
    if (pf::Wnd* w = GetDlgItem(id)) w->ShowWindow(show ? pf::SW_SHOW : pf::SW_HIDE);
}

void CIndicatorParamDlg::ShowRow(int row, const char* label, int value, const char* right) {
    const RowIds& r = kRows[row];
    SetDlgItemText(static_cast<int>(r.label), label);
    SetDlgItemText(static_cast<int>(r.edit), IntText(value));
    // Without a right-hand text the field is emptied as well as hidden, so nothing old stays in
    // it.
    SetDlgItemText(static_cast<int>(r.right), right != nullptr ? right : "");
    ShowItem(r.label, true);
    ShowItem(r.edit, true);
    ShowItem(r.right, right != nullptr);
}

void CIndicatorParamDlg::ShowSample(int slot, pf::UINT labelId, const char* label, int colour) {
    // Slot and colour index are separate because the stochastic kind shows colour 0 in slot 1. A
    // null label leaves labelId unused, so callers may then pass 0.
    m_sample[slot].SetColor(record_.GetColor(colour));
    ShowItem(kSamples[slot], true);
    if (label != nullptr) {
        SetDlgItemText(static_cast<int>(labelId), label);
        ShowItem(labelId, true);
    }
}

bool CIndicatorParamDlg::OnInitDialog() {
    for (int i = 0; i < 3; ++i) {
        // Binds each sample object to its control, which has to happen before ShowSample sets
        // colours on them.
        pf::DataExchange dx(this, false);
        pf::DDX_Control(&dx, static_cast<int>(kSamples[i]), m_sample[i]);
    }
    pf::Dialog::OnInitDialog();
    // Everything variable starts hidden, so each kind below only has to show what it uses.
    for (pf::UINT id : kVariable) ShowItem(id, false);
    SetDlgItemText(static_cast<int>(IDC_CIP_GROUP), StudyCaption(kind_));

    if (kind_ == kStochastic) {
        // The samples sit in slots 1 and 2 because the label of slot 0 is used for "Type:". OnOK
        // reads the colours back from the same two slots.
        ShowSample(1, IDC_CIP_LABEL1, "%K", 0);
        ShowSample(2, IDC_CIP_LABEL2, "%D", 1);
        SetDlgItemText(static_cast<int>(IDC_CIP_LABEL0), "Type:");
        ShowItem(IDC_CIP_LABEL0, true);
        if (auto* combo = dynamic_cast<pf::ComboBox*>(GetDlgItem(IDC_CIP_TYPE))) {
            combo->ResetContent();
            for (const char* t : {"fast", "slow", "full"}) combo->AddString(t);
            const int type = record_.GetIntParam(5);
            // A stored type other than 0 or 1 is shown as "full": 7 selects entry 2.
            combo->SetCurSel(type == 0 || type == 1 ? type : 2);
        }
        ShowItem(IDC_CIP_TYPE, true);
        SetDlgItemText(static_cast<int>(IDC_CIP_OVERBOUGHT), IntText(record_.GetIntParam(3)));
        SetDlgItemText(static_cast<int>(IDC_CIP_OVERSOLD), IntText(record_.GetIntParam(4)));
        for (pf::UINT id : {IDC_CIP_OVERBOUGHT_LABEL, IDC_CIP_OVERSOLD_LABEL, IDC_CIP_OVERBOUGHT,
                            IDC_CIP_OVERSOLD, IDC_CIP_OVERBOUGHT_PCT, IDC_CIP_OVERSOLD_PCT})
            ShowItem(id, true);
        // Row 3 keeps int 2 even while hidden: OK writes it back.
        SetDlgItemText(static_cast<int>(IDC_CIP_ROW3_EDIT), IntText(record_.GetIntParam(2)));
        // Has to come last, since it reads the combo's selection and the text of row 3 set above.
        ApplyStochasticType();
    } else {
        const int samples = SampleCount(kind_);
        for (int i = 0; i < samples; ++i) ShowSample(i, 0, nullptr, i);
        const auto p = [this](int i) { return record_.GetIntParam(i); };
        switch (kind_) {
            case 4: {
                ShowRow(0, "Period", p(0));
                // The 0 only brings the row up. ShowRow writes integers, so the decimal is put
                // over it below, with 2 shown as "2.00".
                ShowRow(1, "n", 0);
                char buf[32];
                std::snprintf(buf, sizeof buf, "%.2f", record_.GetDoubleParam(0));
                SetDlgItemText(static_cast<int>(IDC_CIP_ROW2_EDIT), buf);
                break;
            }
            case 5: case 8: case 10: case 24: ShowRow(0, "Period", p(0)); break;
            case 6:
                ShowRow(0, "short", p(0));
                ShowRow(1, "oversold", p(1));
                ShowRow(2, "overbought", p(2));
                break;
            case 7:
                ShowRow(0, "Short", p(0));
                ShowRow(1, "Middle", p(1));
                ShowRow(2, "Long", p(2));
                break;
            case 9: case 13: case 16:
                ShowRow(0, "Short", p(0));
                ShowRow(1, "Long", p(1));
                break;
            case 15:
                ShowRow(0, "%K", p(0));
                ShowRow(1, "%D", p(1));
                ShowRow(2, "%K-Slow", p(2));
                break;
            case 18: {
                ShowRow(0, "Period", p(0));
                const char* names[3] = {"+DI", "-DI", "Adx"};
                for (int i = 0; i < 3; ++i) {
                    SetDlgItemText(static_cast<int>(kChecks[i]), names[i]);
                    // Any nonzero flag shows as checked; OnOK writes back exactly 1 or 0.
                    CheckDlgButton(static_cast<int>(kChecks[i]),
                                   record_.GetEnabled(i) != 0 ? pf::BST_CHECKED : pf::BST_UNCHECKED);
                    ShowItem(kChecks[i], true);
                }
                break;
            }
            case 19: {
                // Only the captions are set here. The three colour samples beside them were shown
                // by the loop above.
                const char* names[3] = {"MACD", "Singal", "Histogram"};
                for (int i = 0; i < 3; ++i) {
                    SetDlgItemText(static_cast<int>(kLabels[i]), names[i]);
                    ShowItem(kLabels[i], true);
                }
                ShowRow(0, "FastMA", p(0));
                ShowRow(1, "SlowMA", p(1));
                ShowRow(2, "MacdMA", p(2));
                break;
            }
            default: break;
        }
    }
    if (pf::Wnd* w = GetDlgItem(IDC_CIP_ROW1_EDIT)) GotoDlgCtrl(w);
    // False tells the dialog that the focus has been set here and is to be left alone.
    return false;
}

void CIndicatorParamDlg::ApplyStochasticType() {
    auto* combo = dynamic_cast<pf::ComboBox*>(GetDlgItem(IDC_CIP_TYPE));
    // A missing combo counts as "full", and a combo without a selection (a negative index) also
    // reaches the full branch below.
    const int type = combo != nullptr ? combo->GetCurSel() : 2;
    // Row 3 is hidden first and shown again only for the full type, so switching from full to fast
    // or slow removes it.
    for (const pf::UINT id : {kRows[2].label, kRows[2].edit, kRows[2].right}) ShowItem(id, false);
    // The rows keep what was typed; only labels and visibility follow the type.
    const auto show = [this](int row, const char* label, const char* right) {
        SetDlgItemText(static_cast<int>(kRows[row].label), label);
        SetDlgItemText(static_cast<int>(kRows[row].right), right);
        for (const pf::UINT id : {kRows[row].label, kRows[row].edit, kRows[row].right}) ShowItem(id, true);
    };
    // An empty row takes the record's value, while text already typed survives a change of type.
    // Emptying a row and then changing the type therefore brings the record's value back.
    if (GetDlgItemText(static_cast<int>(kRows[0].edit)).empty())
        SetDlgItemText(static_cast<int>(kRows[0].edit), IntText(record_.GetIntParam(0)));
    if (GetDlgItemText(static_cast<int>(kRows[1].edit)).empty())
        SetDlgItemText(static_cast<int>(kRows[1].edit), IntText(record_.GetIntParam(1)));
    if (type == 0 || type == 1) {
        show(0, "X", "periods for %K(fast)");
        show(1, "Y", type == 0 ? "-day SMA for %D(fast)" : "-day SMA for %D(slow)");
    } else {
        show(0, "X", "periods for %K(fast)");
        show(1, "Y", "-day SMA for %D(full)");
        show(2, "Z", "-day SMA for %K(full)");
        // A third row that is 0 or yields no number becomes 5 once it is shown; a text of 8 stays.
        if (StudyIntFromText(GetDlgItemText(static_cast<int>(kRows[2].edit))).value_or(0) == 0)
            SetDlgItemText(static_cast<int>(kRows[2].edit), "5");
    }
}

bool CIndicatorParamDlg::OnCommand(pf::WPARAM wParam, pf::LPARAM lParam) {
    const pf::UINT id = pf::LOWORD(wParam);
    const pf::UINT code = pf::HIWORD(wParam);
    if (code == pf::CBN_SELCHANGE && id == IDC_CIP_TYPE && kind_ == kStochastic) {
        ApplyStochasticType();
        return true;
    }
    // STN_CLICKED is 0, a code that menu commands and button clicks also carry. A nonzero lParam
    // tells that a control sent it, and the id test below picks out the samples, so OK and Cancel
    // still reach the base class.
    if (code == pf::STN_CLICKED && lParam != 0) {
        for (int i = 0; i < 3; ++i) {
            if (id == kSamples[i] && m_sample[i].GetSafeHwnd()) {
                ChooseColor(i);
                return true;
            }
        }
    }
    return pf::Dialog::OnCommand(wParam, lParam);
}

void CIndicatorParamDlg::ChooseColor(int slot) {
    // CC_RGBINIT opens the colour dialog on the sample's present colour. A choice changes the
    // sample alone, and OnOK later copies it to the record.
    pf::ColorDialog dlg(m_sample[slot].GetColor(), pf::CC_RGBINIT | kSolidColor, GetParentWnd());
    if (dlg.DoModal() == pf::IDOK) m_sample[slot].SetColor(dlg.GetColor());
}

void CIndicatorParamDlg::OnOK() {
    // These kinds have nothing to edit here, so OK closes the dialog without writing.
    if (kind_ >= 21 && kind_ <= 23) {
        EndDialog(pf::IDOK);
        return;
    }
    // Every number is read before anything is written, so a refused text changes nothing.
    int rows = 0;
    bool levels = false;
    // The counts match the rows OnInitDialog shows, except that the stochastic kind reads row 3
    // even while it is hidden. Kinds 11, 12, 14 and 20 have no rows and read nothing.
    switch (kind_) {
        case 4: case 9: case 13: case 16: rows = 2; break;
        case 5: case 8: case 10: case 18: case 24: rows = 1; break;
        case 6: case 7: case 15: case 19: rows = 3; break;
        case kStochastic: rows = 3; levels = true; break;
        default: break;
    }
    // Only the band width of kind 4 (its second row) is a decimal; every other row is an integer.
    int32_t v[3] = {0, 0, 0};
    double width = 0;
    for (int r = 0; r < rows; ++r) {
        // For kind 4, row 0 goes to v[0] and row 1 to width, which leaves v[1] at 0 and unused.
        const bool read = kind_ == 4 && r == 1 ? ReadStudyParam(this, kRows[r].edit, width)
                                               : ReadStudyParam(this, kRows[r].edit, v[r]);
        // Returning without EndDialog keeps the dialog open, so the text can be corrected.
        if (!read) return;
    }
    int32_t overbought = 0, oversold = 0;
    // Still ahead of the first write. If the overbought text is refused, the oversold one is not
    // read.
    if (levels && (!ReadStudyParam(this, IDC_CIP_OVERBOUGHT, overbought) ||
                   !ReadStudyParam(this, IDC_CIP_OVERSOLD, oversold)))
        return;

    switch (kind_) {
        case 4:
            record_.SetIntParam(0, v[0]);
            record_.SetDoubleParam(0, width);
            record_.SetColor(0, m_sample[0].GetColor());
            break;
        case kStochastic: {
            for (int r = 0; r < 3; ++r) record_.SetIntParam(r, v[r]);
            record_.SetIntParam(3, overbought);
            record_.SetIntParam(4, oversold);
            // Slot 1 holds colour 0 and slot 2 colour 1, the reverse of the mapping made in
            // OnInitDialog.
            record_.SetColor(0, m_sample[1].GetColor());
            record_.SetColor(1, m_sample[2].GetColor());
            auto* combo = dynamic_cast<pf::ComboBox*>(GetDlgItem(IDC_CIP_TYPE));
            const int type = combo != nullptr ? combo->GetCurSel() : 0;
            // No selection (-1) is stored as 0, so parameter 5 always gets a value from 0 to 2.
            record_.SetIntParam(5, type >= 0 && type <= 2 ? type : 0);
            break;
        }
        default: {
            for (int r = 0; r < rows; ++r) record_.SetIntParam(r, v[r]);
            // These counts have to agree with SampleCount for the kinds it lists; a larger one
            // would write the colour of a sample that was never shown.
            const int colours = kind_ == 15 || kind_ == 16 ? 2 : (kind_ == 18 || kind_ == 19 ? 3 : 1);
            for (int i = 0; i < colours; ++i) record_.SetColor(i, m_sample[i].GetColor());
            if (kind_ == 18)
                for (int i = 0; i < 3; ++i)
                    record_.SetEnabled(i, IsDlgButtonChecked(static_cast<int>(kChecks[i])) == pf::BST_CHECKED ? 1 : 0);
            break;
        }
    }
    // IDOK is the result that tells the caller the dialog was accepted.
    EndDialog(pf::IDOK);
}
