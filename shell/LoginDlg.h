#pragma once
// CLoginDlg: the user name and password of the session. OK keeps both (at most 20 characters
// each; the user name edit takes 14); Cancel, Esc and closing the window stop the program.
//
// The password stays in this object only until the caller hands it to SendLoginRequest;
// WipePassword clears it, and the destructor does too.
//
// Threading: a modal dialog; DoModal may be called from the dispatcher thread (it then runs on
// the user-interface thread while the caller waits).
#include <string>

#include "platform/ui/dlg/Dialog.h"
#include "res/ResourceIds.h"

class CLoginDlg : public pf::Dialog {
public:
    enum { IDD = IDD_LOGIN };
    static constexpr size_t kMaxChars = 20;
    static constexpr unsigned kUserEditChars = 14;

    explicit CLoginDlg(pf::Wnd* parent = nullptr);
    ~CLoginDlg() override;

    // The user name field starts with [UserName] UserName of MainIni (up to 19 characters).
    void PresetUserFromSettings();

    const std::string& UserName() const { return m_userName; }
    const std::string& Password() const { return m_password; }
    void WipePassword();

    std::string m_userName;
    std::string m_status;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnLoginOk();
    void OnLoginCancel();
    PF_DECLARE_MESSAGE_MAP()

private:
    std::string m_password;
};

// The first `maxChars` characters of a UTF-8 text (never cutting one in two).
std::string CutChars(const std::string& text, size_t maxChars);
