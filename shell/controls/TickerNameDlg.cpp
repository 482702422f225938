/*
 * Sets up the name dialog when it opens and lets the caller's check refuse the name when OK saves
 * the field.
 */
#include "shell/controls/TickerNameDlg.h"

#include "platform/ui/controls/Edit.h"
#include "platform/ui/dlg/MessageBox.h"

bool CTickerNameDlg::OnInitDialog() {
    const bool focus = pf::Dialog::OnInitDialog();
    SetWindowText(m_strCaption);
    SetDlgItemText(IDC_TN_PROMPT, m_strPrompt);
    if (auto* edit = dynamic_cast<pf::Edit*>(GetDlgItem(IDC_TN_NAME)); edit != nullptr && m_nMaxChars > 0)
        edit->SetLimitText(static_cast<pf::UINT>(m_nMaxChars));
    return focus;
}

void CTickerNameDlg::DoDataExchange(pf::DataExchange* pDX) {
    pf::Dialog::DoDataExchange(pDX);
    pf::DDX_Text(pDX, IDC_TN_NAME, m_strName);
    // While the fields are being loaded, the check is not asked.
    if (!pDX->m_bSaveAndValidate || !m_check) return;
    const std::string refused = m_check(m_strName);
    if (refused.empty()) return;
    pf::MessageBox(this, refused, pf::GetAppTitle(), pf::MB_OK | pf::MB_ICONERROR);
    pDX->PrepareEditCtrl(IDC_TN_NAME);
    // Comes last, after the message and PrepareEditCtrl; m_strName already holds the refused text.
    pDX->Fail();
}
