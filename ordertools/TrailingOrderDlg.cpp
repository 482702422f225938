/*
 * Asks for the trail amount and start price of a trailing futures stop. OnInitDialog shows the
 * caller's texts and presets a price amount and the last price as start. OnOK reads both edits as
 * text, cuts them to their widths, validates them and only then ends the dialog; a refusal keeps
 * it open. There is no data exchange here, so the members change only when OnOK runs.
 */
#include "ordertools/TrailingOrderDlg.h"

#include "ordertools/StopOrderDlg.h"
#include "trading/DecimalText.h"

CTrailingOrderDlg::CTrailingOrderDlg(pf::Wnd* parent) : pf::Dialog(IDD, parent) {}

bool CTrailingOrderDlg::OnInitDialog() {
    const bool focus = pf::Dialog::OnInitDialog();
    SetDlgItemText(IDC_TO_TRAIL, m_trailText);
    SetDlgItemText(IDC_TO_CUSTOM_PRICE, m_customStartText);
    CheckDlgButton(IDC_TO_DOLLAR, pf::BST_CHECKED);
    // Percent is both cleared and disabled, so the choice cannot move to it.
    CheckDlgButton(IDC_TO_PERCENT, pf::BST_UNCHECKED);
    // Futures trail by a price amount only.
    if (pf::Wnd* percent = GetDlgItem(IDC_TO_PERCENT)) percent->EnableWindow(false);
    CheckDlgButton(IDC_TO_START_LAST, pf::BST_CHECKED);
    CheckDlgButton(IDC_TO_START_CUSTOM, pf::BST_UNCHECKED);
    return focus;
}

// Nothing is written back to the edits, so the user can correct the typed text in place.
void CTrailingOrderDlg::Refuse(pf::UINT stringId, pf::UINT focusId) {
    ShowOrderDialogRefusal(stringId);
    if (pf::Wnd* w = GetDlgItem(focusId)) GotoDlgCtrl(w);
}

void CTrailingOrderDlg::OnOK() {
    m_trailText = GetDlgItemText(IDC_TO_TRAIL);
    // Cut before the check, so the text judged is exactly the text handed back.
    if (m_trailText.size() > 29) m_trailText.resize(29);
    m_customStartText = GetDlgItemText(IDC_TO_CUSTOM_PRICE);
    if (m_customStartText.size() > kTextChars) m_customStartText.resize(kTextChars);

    // The first test judges the form, the second the value: "abc" fails the first, "0" passes it
    // and fails the second.
    if (!IsDecimalNumberText(m_trailText) || ParseDecimalText(m_trailText) <= 0.0)
        return Refuse(IDS_ENTER_TRAIL_PRICE, IDC_TO_TRAIL);

    // The last price wins if both buttons were checked.
    if (IsDlgButtonChecked(IDC_TO_START_LAST) == pf::BST_CHECKED) m_startPriceKind = 1;
    else if (IsDlgButtonChecked(IDC_TO_START_CUSTOM) == pf::BST_CHECKED) m_startPriceKind = 2;
    // A custom start is a price: a positive number. Unused, the text may stay empty but may
    // still carry nothing that could break a frame.
    if (m_startPriceKind == 2) {
        if (!IsDecimalNumberText(m_customStartText) || ParseDecimalText(m_customStartText) <= 0.0)
            return Refuse(IDS_ENTER_PRICE, IDC_TO_CUSTOM_PRICE);
    } else if (HasFrameSeparator(m_customStartText)) {
        return Refuse(IDS_ENTER_PRICE, IDC_TO_CUSTOM_PRICE);
    }
    m_dollarFlag = IsDlgButtonChecked(IDC_TO_DOLLAR) == pf::BST_CHECKED ? 1 : 0;
    EndDialog(pf::IDOK);
}
