/*
 * Checks a password change locally, sends it to the main server and adopts the new password only
 * when the server confirms it. OnOK tests the entries in order and stops at the first refusal; a
 * request that passes leaves the new password pending in g_NewPassword. HandlePasswordChangeReply
 * later moves it into g_Password or drops it. The forced and the menu-driven dialogs differ in
 * lifetime and in m_forcedMode, while the checks are shared.
 */
#include "shell/ChangePasswordDlg.h"

#include <optional>
#include <string_view>

#include "net/PasswordTransform.h"
#include "net/SendQueue.h"
#include "net/ServerFrame.h"
#include "platform/ui/Resource.h"
#include "platform/ui/WndTypes.h"
#include "platform/ui/dlg/MessageBox.h"
#include "shell/controls/SessionState.h"

namespace {

// Characters the server does not accept in a password.
constexpr std::string_view kRefusedChars = "\" *?%'";

// Skips UTF-8 continuation bytes (binary 10xxxxxx), so a character counts once however many bytes
// it takes: the bytes C3 A9 give 1, because only C3 passes the test. Malformed input is not
// detected.
size_t CountChars(std::string_view utf8) {
    size_t n = 0;
    for (char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

CChangePasswordDlg::CChangePasswordDlg(pf::Wnd* parent) : pf::Dialog(IDD, parent) {}

bool CChangePasswordDlg::OnInitDialog() {
    m_status = pf::LoadString(m_forcedMode ? IDS_CHANGEPW_EXPIRED : IDS_CHANGEPW_ENTER_OLD);
    SetDlgItemText(IDC_CHANGEPW_STATUS, m_status);
    SetDlgItemText(IDC_CHANGEPW_RULES, pf::LoadString(IDS_CHANGEPW_RULES));
    return pf::Dialog::OnInitDialog();
}

void CChangePasswordDlg::Refuse(uint32_t messageId, uint32_t focusId) {
    m_status = pf::LoadString(messageId);
    SetDlgItemText(IDC_CHANGEPW_STATUS, m_status);
    GotoDlgCtrl(GetDlgItem(focusId));
}

void CChangePasswordDlg::ClearEntry(uint32_t id) { SetDlgItemText(static_cast<int>(id), ""); }

void CChangePasswordDlg::WipeEntries() {
    for (uint32_t id : {IDC_CHANGEPW_OLD, IDC_CHANGEPW_NEW, IDC_CHANGEPW_CONFIRM}) ClearEntry(id);
}

void CChangePasswordDlg::OnOK() {
    const std::string oldPassword = GetDlgItemText(IDC_CHANGEPW_OLD);
    const std::string newPassword = GetDlgItemText(IDC_CHANGEPW_NEW);
    const std::string confirmation = GetDlgItemText(IDC_CHANGEPW_CONFIRM);

    if (oldPassword.empty()) return Refuse(IDS_CHANGEPW_ENTER_OLD, IDC_CHANGEPW_OLD);
    // Compared with the password held for this session, so a wrong entry is caught without asking
    // the server. All three entries are wiped, since the whole change starts over.
    if (oldPassword != g_Password.Get()) {
        WipeEntries();
        return Refuse(IDS_CHANGEPW_OLD_WRONG, IDC_CHANGEPW_OLD);
    }
    if (newPassword.empty()) return Refuse(IDS_CHANGEPW_ENTER_NEW, IDC_CHANGEPW_NEW);
    if (confirmation.empty()) return Refuse(IDS_CHANGEPW_ENTER_CONFIRM, IDC_CHANGEPW_CONFIRM);
    if (confirmation != newPassword) {
        // Only the confirmation is cleared; the new password stays for correction, and the focus
        // goes to it.
        ClearEntry(IDC_CHANGEPW_CONFIRM);
        return Refuse(IDS_CHANGEPW_MISMATCH, IDC_CHANGEPW_NEW);
    }
    const size_t length = CountChars(newPassword);
    // Both limits are accepted: 7 and 20 characters pass, 6 and 21 are refused.
    if (length < kMinLength || length > kMaxLength) {
        ClearEntry(IDC_CHANGEPW_NEW);
        ClearEntry(IDC_CHANGEPW_CONFIRM);
        return Refuse(IDS_CHANGEPW_LENGTH, IDC_CHANGEPW_NEW);
    }
    // Besides the characters the server refuses, a separator of the frame or a character the
    // wire's code page cannot carry would change what the server reads: refused the same way.
    const std::optional<std::string> request =
        newPassword.find_first_of(kRefusedChars) == std::string::npos
            ? ComposeChangePasswordRequest({g_UserName.Get(), g_SelectedAccount.Get(), oldPassword, newPassword})
            : std::nullopt;
    if (!request) {
        ClearEntry(IDC_CHANGEPW_NEW);
        ClearEntry(IDC_CHANGEPW_CONFIRM);
        return Refuse(IDS_CHANGEPW_BAD_CHAR, IDC_CHANGEPW_NEW);
    }
    // Stored before the request is queued: the reply is handled on the dispatcher thread, and an
    // 'A' that found nothing pending would leave the old password in g_Password.
    g_NewPassword.Set(newPassword);
    SendFrameToServer(*request, kTargetMain);
    WipeEntries();
    EndDialog(pf::IDOK);
}

void CChangePasswordDlg::OnCancel() {
    WipeEntries();
    pf::Dialog::OnCancel();
}

CChangePasswordDlg& ForcedPasswordDialog() {
    // Never destroyed: a window object must not outlive the window system at exit. The main
    // frame closes its window at shutdown.
    static CChangePasswordDlg* const dlg = new CChangePasswordDlg();
    return *dlg;
}

void ShowForcedPasswordChange() {
    CChangePasswordDlg& dlg = ForcedPasswordDialog();
    if (dlg.GetSafeHwnd()) dlg.DestroyWindow();
    // Set before Create, because OnInitDialog chooses the status text by it.
    dlg.m_forcedMode = 1;
    if (!dlg.Create(IDD_CHANGE_PASSWORD, pf::Wnd::FromHandle(GetMainFrameWnd()))) return;
    dlg.EnableWindow(true);
    dlg.ShowWindow(pf::SW_SHOW);
}

void CloseForcedPasswordChange() {
    CChangePasswordDlg& dlg = ForcedPasswordDialog();
    if (dlg.GetSafeHwnd()) dlg.DestroyWindow();
}

void RunChangePasswordCommand(pf::Wnd* parent) {
    CChangePasswordDlg dlg(parent);
    dlg.m_forcedMode = 0;
    dlg.DoModal();
}

bool HandlePasswordChangeReply(char code) {
    uint32_t message = 0;
    switch (code) {
        case 'A': {
            // Adopted only when a change is pending: a stray or repeated 'A' must not blank the
            // password the next log-in sends.
            const std::string changed = g_NewPassword.Get();
            if (!changed.empty()) g_Password.Set(changed);
            message = IDS_PASSWORD_CHANGED;
            break;
        }
        case 'B': message = IDS_PASSWORD_NOT_CHANGED; break;
        case 'C': message = IDS_PASSWORD_DB_ERROR; break;
        default: return false;
    }
    // Forgotten before the message box, which holds this thread until it is answered; after a 'B'
    // or 'C' a late 'A' then finds nothing to adopt.
    g_NewPassword.Clear();
    pf::AfxMessageBox(message, pf::MB_OK);
    return true;
}
