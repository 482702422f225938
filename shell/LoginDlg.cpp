/*
 * Asks for the user name and password and leaves both in the object for the caller of DoModal.
 * PresetUserFromSettings fills m_userName, which OnInitDialog copies into the edit, so it has to
 * run before the dialog opens. OnOK and OnCancel just forward to OnLoginOk and OnLoginCancel, so
 * keyboard and buttons behave alike.
 */
#include "shell/LoginDlg.h"

#include "platform/base/Ini.h"
#include "platform/ui/Resource.h"
#include "platform/ui/controls/Edit.h"
#include "shell/ClientApp.h"
#include "shell/controls/SessionState.h"

PF_BEGIN_MESSAGE_MAP(CLoginDlg, pf::Dialog)
    ON_BN_CLICKED(IDC_LOGIN_OK, OnLoginOk)
    ON_BN_CLICKED(IDC_LOGIN_CANCEL, OnLoginCancel)
PF_END_MESSAGE_MAP()

std::string CutChars(const std::string& text, size_t maxChars) {
    size_t chars = 0;
    // Bytes of the form 10xxxxxx continue a character and are not counted. With "aéb" and 2, the
    // cut falls at byte 3, before the 'b'.
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (chars == maxChars) return text.substr(0, i);
        ++chars;
    }
    return text;
}

CLoginDlg::CLoginDlg(pf::Wnd* parent) : pf::Dialog(IDD, parent) {}

CLoginDlg::~CLoginDlg() { WipePassword(); }

void CLoginDlg::PresetUserFromSettings() {
    if (g_MainIniPath.empty()) return;
    m_userName = CutChars(pf::GetPrivateProfileString("UserName", "UserName", "", g_MainIniPath), 19);
}

void CLoginDlg::WipePassword() {
    for (char& c : m_password) c = '\0';
    m_password.clear();
}

bool CLoginDlg::OnInitDialog() {
    pf::Dialog::OnInitDialog();
    SetWindowText(pf::LoadString(AFX_IDS_APP_TITLE));
    CenterWindow();
    m_status = pf::LoadString(IDS_ENTER_ID_AND_PASSWORD);
    SetDlgItemText(IDC_LOGIN_STATUS, m_status);
    if (auto* user = dynamic_cast<pf::Edit*>(GetDlgItem(IDC_LOGIN_USER))) user->SetLimitText(kUserEditChars);
    SetDlgItemText(IDC_LOGIN_USER, m_userName);
    SetDefID(IDC_LOGIN_OK);
    return true;
}

void CLoginDlg::OnOK() { OnLoginOk(); }

void CLoginDlg::OnLoginOk() {
    m_userName = CutChars(GetDlgItemText(IDC_LOGIN_USER), kMaxChars);
    // Overwrites the old password before the assignment can release its buffer.
    WipePassword();
    m_password = CutChars(GetDlgItemText(IDC_LOGIN_PASSWORD), kMaxChars);
    EndDialog(pf::IDOK);
}

void CLoginDlg::OnCancel() { OnLoginCancel(); }

void CLoginDlg::OnLoginCancel() {
    PostToMainFrame(WM_CONNECTION_STATE, 0, kConnStateStop);
    EndDialog(pf::IDCANCEL);
}
