/*
 * Runs a modeless find box that reports to its owner through one registered message. Create stores
 * the start values and OnInitDialog puts them into the controls. OnOK and OnCancel rebuild the
 * flags before Notify sends the dialog's own address, so the owner reads the getters while the
 * send is in progress.
 */
#include "hotkeys/ScriptFindDlg.h"

#include "res/ResourceIds.h"

pf::UINT CScriptFindDlg::GetFindReplaceMessage() {
    static const pf::UINT msg = pf::RegisterWindowMessage("commdlg_FindReplace");
    return msg;
}

CScriptFindDlg::CScriptFindDlg() : pf::Dialog(IDD_SCRIPT_FIND, nullptr) {}

bool CScriptFindDlg::Create(const std::string& findWhat, bool down, pf::Wnd* owner) {
    m_strFind = findWhat;
    m_nFlags = down ? static_cast<uint32_t>(FR_DOWN) : 0u;
    m_hOwner = owner != nullptr ? owner->GetSafeHwnd() : pf::HWND{};
    if (!pf::Dialog::Create(IDD_SCRIPT_FIND, owner)) return false;
    ShowWindow(pf::SW_SHOW);
    return true;
}

bool CScriptFindDlg::OnInitDialog() {
    pf::Dialog::OnInitDialog();
    SetDlgItemText(IDC_SF_WHAT, m_strFind);
    CheckRadioButton(IDC_SF_UP, IDC_SF_DOWN, (m_nFlags & FR_DOWN) ? IDC_SF_DOWN : IDC_SF_UP);
    if (pf::Wnd* what = GetDlgItem(IDC_SF_WHAT)) GotoDlgCtrl(what);
    return false;
}

void CScriptFindDlg::Notify() {
    if (pf::Wnd* owner = pf::Wnd::FromHandle(m_hOwner))
        owner->SendMessage(GetFindReplaceMessage(), 0, reinterpret_cast<pf::LPARAM>(this));
}

void CScriptFindDlg::OnOK() {
    m_strFind = GetDlgItemText(IDC_SF_WHAT);
    if (m_strFind.empty()) return;
    m_nFlags = FR_FINDNEXT;
    if (IsDlgButtonChecked(IDC_SF_DOWN) != 0) m_nFlags |= FR_DOWN;
    if (IsDlgButtonChecked(IDC_SF_MATCH_CASE) != 0) m_nFlags |= FR_MATCHCASE;
    if (IsDlgButtonChecked(IDC_SF_WHOLE_WORD) != 0) m_nFlags |= FR_WHOLEWORD;
    Notify();
}

void CScriptFindDlg::OnCancel() {
    if (m_bTerminated) return;
    // Set before Notify so that a second cancel arriving during the send returns at once.
    m_bTerminated = true;
    m_nFlags = (m_nFlags & FR_DOWN) | FR_DIALOGTERM;
    Notify();
    DestroyWindow();
}

// Frees the object itself, so OnCancel touches no member after DestroyWindow.
void CScriptFindDlg::PostNcDestroy() { delete this; }
