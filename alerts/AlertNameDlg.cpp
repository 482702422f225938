/*
 * Asks for an alert name and lets the dialog close with OK only when CheckName accepts it.
 * m_strName mirrors the edit field: OnInitDialog seeds it, OnNameChange refreshes it, and OnOK
 * checks that copy rather than the control. A refused name brings up its reason and leaves the
 * dialog open.
 */
#include "alerts/AlertNameDlg.h"

#include <optional>

#include "alerts/AlertSetupView.h"
#include "net/ServerFrame.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/controls/Edit.h"
#include "platform/ui/controls/ListBox.h"
#include "platform/ui/dlg/MessageBox.h"

PF_BEGIN_MESSAGE_MAP(CAlertNameDlg, pf::Dialog)
    ON_EN_CHANGE(IDC_AN_NAME, OnNameChange)
PF_END_MESSAGE_MAP()

namespace {

bool ListHolds(const pf::ListBox* list, std::string_view name) {
    // A missing list counts as not holding the name; -1 starts the search at the first entry.
    return list != nullptr && list->FindStringExact(-1, name) >= 0;
}

}  // namespace

CAlertNameDlg::CAlertNameDlg(pf::Wnd* parent) : pf::Dialog(IDD, parent) {}

bool CAlertNameDlg::OnInitDialog() {
    pf::Dialog::OnInitDialog();
    SetWindowText(m_strCaption);
    SetDlgItemText(IDC_AN_PROMPT, m_strPrompt);
    if (auto* edit = dynamic_cast<pf::Edit*>(GetDlgItem(IDC_AN_NAME))) edit->SetLimitText(kMaxNameBytes);
    const std::string start = m_strName.substr(0, kMaxNameBytes);
    SetDlgItemText(IDC_AN_NAME, start);
    m_strName = start;
    return true;
}

void CAlertNameDlg::OnNameChange() { m_strName = GetDlgItemText(IDC_AN_NAME); }

CAlertNameDlg::NameCheck CAlertNameDlg::CheckName(std::string_view name) const {
    if (name.empty()) return NameCheck::Empty;
    // The records and the server hold the name in the wire's code page.
    const std::optional<std::string> wire = UserTextToWire(name);
    if (!wire) return NameCheck::BadCharacter;
    // Measured after conversion, because the same text can take a different number of bytes in the
    // wire's code page.
    if (wire->size() > kMaxNameBytes) return NameCheck::TooLong;
    // The lists are searched for the unconverted name, the form they show; with no owner set,
    // Taken is never returned.
    if (m_pOwner != nullptr && (ListHolds(m_pOwner->GeneralList(), name) || ListHolds(m_pOwner->SpecificList(), name)))
        return NameCheck::Taken;
    return NameCheck::Ok;
}

void CAlertNameDlg::OnOK() {
    std::string text;
    switch (CheckName(m_strName)) {
        case NameCheck::Ok: pf::Dialog::OnOK(); return;
        case NameCheck::Empty: text = pf::LoadString(IDS_ALERT_NAME_EMPTY); break;
        case NameCheck::BadCharacter: text = pf::LoadString(IDS_ALERT_NAME_CHARACTER); break;
        case NameCheck::TooLong: text = pf::LoadString(IDS_ALERT_NAME_TOO_LONG); break;
        case NameCheck::Taken: text = m_strName + pf::LoadString(IDS_ALERT_NAME_EXISTS); break;
    }
    pf::AfxMessageBox(text, pf::MB_OK | pf::MB_ICONSTOP);
    GotoDlgCtrl(GetDlgItem(IDC_AN_NAME));
}
