/*
 * Edits the default quantity and entry switches for an order window. OnInitDialog shows the public
 * members that the caller has set, and OnOK writes the controls back to them before closing. The
 * quantity edit follows the user-enter check box, while the condition and time-in-force lists
 * count only if they are not hidden.
 */
#include "ordertools/OrderDefaultsDlg.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/ui/controls/ComboBox.h"

PF_BEGIN_MESSAGE_MAP(CDefaultSettingsDlg, pf::Dialog)
    ON_BN_CLICKED(IDC_DS_USER_ENTER, OnUserEnter)
PF_END_MESSAGE_MAP()

CDefaultSettingsDlg::CDefaultSettingsDlg(pf::Wnd* parent) : pf::Dialog(IDD, parent) {}

bool CDefaultSettingsDlg::OnInitDialog() {
    pf::Dialog::OnInitDialog();
    SetDlgItemText(IDC_DS_QTY_GROUP, m_sharesLabel == 1 ? "Shares" : "Contracts");

    if (auto* condition = dynamic_cast<pf::ComboBox*>(GetDlgItem(IDC_DS_CONDITION))) {
        condition->ResetContent();
        for (const char* item : {"LMT", "MKT", "STOP MKT", "STOP LMT"}) condition->AddString(item);
        // A condition that is not in the list leaves nothing selected, and OnOK then keeps
        // m_tradeCondition as it was.
        condition->SetCurSel(condition->FindStringExact(-1, m_tradeCondition));
    }
    if (auto* tif = dynamic_cast<pf::ComboBox*>(GetDlgItem(IDC_DS_TIF))) {
        tif->ResetContent();
        tif->AddString("DAY");
        tif->SetCurSel(0);
    }
    if (m_hide) {
        for (uint32_t id : {IDC_DS_CONDITION_GROUP, IDC_DS_CONDITION_LABEL, IDC_DS_TIF_LABEL, IDC_DS_CONDITION,
                            IDC_DS_TIF})
            GetDlgItem(id)->ShowWindow(pf::SW_HIDE);
        GetDlgItem(IDC_DS_CONDITION)->EnableWindow(false);
        GetDlgItem(IDC_DS_TIF)->EnableWindow(false);
    }

    CheckDlgButton(IDC_DS_USER_ENTER, m_userEnter ? pf::BST_CHECKED : pf::BST_UNCHECKED);
    CheckDlgButton(IDC_DS_OPEN_POSITION, m_openPosition ? pf::BST_CHECKED : pf::BST_UNCHECKED);
    SetDlgItemText(IDC_DS_QUANTITY, std::to_string(m_quantity));
    // Called after the check box is set, because it reads the box to enable or disable the
    // quantity edit.
    OnUserEnter();
    return true;
}

void CDefaultSettingsDlg::OnUserEnter() {
    GetDlgItem(IDC_DS_QUANTITY)->EnableWindow(IsDlgButtonChecked(IDC_DS_USER_ENTER) == pf::BST_CHECKED);
}

void CDefaultSettingsDlg::OnOK() {
    // strtol, not atoi: a long digit string must not overflow into an arbitrary quantity.
    const long quantity = std::strtol(GetDlgItemText(IDC_DS_QUANTITY).substr(0, 29).c_str(), nullptr, 10);
    // "99999999999" ends up as 2147483647, and text without a leading number as 0. Negative
    // numbers pass through unchanged.
    m_quantity = static_cast<int32_t>(std::clamp<long>(quantity, INT32_MIN, INT32_MAX));
    m_userEnter = IsDlgButtonChecked(IDC_DS_USER_ENTER) == pf::BST_CHECKED ? 1 : 0;
    m_openPosition = IsDlgButtonChecked(IDC_DS_OPEN_POSITION) == pf::BST_CHECKED ? 1 : 0;
    if (!m_hide) {
        if (auto* condition = dynamic_cast<pf::ComboBox*>(GetDlgItem(IDC_DS_CONDITION));
            condition != nullptr && condition->GetCurSel() >= 0)
            m_tradeCondition = condition->GetLBText(condition->GetCurSel());
        // "DAY" is the single entry of this list, so any selection means 'D'.
        if (auto* tif = dynamic_cast<pf::ComboBox*>(GetDlgItem(IDC_DS_TIF)); tif != nullptr && tif->GetCurSel() >= 0)
            m_tifLetter = 'D';
    }
    EndDialog(pf::IDOK);
}
