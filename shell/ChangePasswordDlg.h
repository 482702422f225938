#pragma once
// CChangePasswordDlg: the password change. Two ways in: the menu command (a modal instance per
// run) and the server's demand at log-in (one process-wide modeless instance, forced mode, owned
// by the main frame). OK checks the entries in a fixed order, reporting each refusal in the
// status text; a valid entry keeps the new password in g_NewPassword and queues the request for
// the main server. The server's answer comes back as session reply 'A', 'B' or 'C'.
//
// The passwords are held only in memory: the dialog's copies are wiped when it closes, and
// nothing here logs them.
//
// Threading: the dialog and ShowForcedPasswordChange / RunChangePasswordCommand on the
// user-interface thread; HandlePasswordChangeReply on the dispatcher thread (its message box
// is modal there).
#include <cstdint>
#include <string>

#include "platform/ui/dlg/Dialog.h"
#include "res/ResourceIds.h"

class CChangePasswordDlg : public pf::Dialog {
public:
    enum { IDD = IDD_CHANGE_PASSWORD };

    // Shortest and longest new password, in characters.
    static constexpr size_t kMinLength = 7;
    static constexpr size_t kMaxLength = 20;

    explicit CChangePasswordDlg(pf::Wnd* parent = nullptr);

    // 1 when the server demands the change (the status text says the password has expired).
    int32_t m_forcedMode = 0;
    // The status text shown above the entries.
    std::string m_status;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    // Shows the message in the status text and puts the focus on control `focusId`.
    void Refuse(uint32_t messageId, uint32_t focusId);
    void ClearEntry(uint32_t id);
    void WipeEntries();
};

// WM_CHANGE_PASSWORD: the process-wide instance in forced mode, created afresh (an open one is
// destroyed first), owned by the main frame, enabled and shown.
void ShowForcedPasswordChange();
// The process-wide instance (tests, and the main frame's shutdown through the next call).
CChangePasswordDlg& ForcedPasswordDialog();
// Destroys the forced instance's window if it exists.
void CloseForcedPasswordChange();

// Command 33084: a modal change, not forced, over `parent`.
void RunChangePasswordCommand(pf::Wnd* parent);

// Session replies 'A' (changed: the session password becomes the new one, message 278), 'B'
// (refused, 279) and 'C' (database error, 280). The pending new password is forgotten in every
// case; an 'A' with no change pending leaves the session password as it is. False for any other
// code (nothing done).
bool HandlePasswordChangeReply(char code);
