#pragma once
// CAccountSelectDlg: the choice of the account to trade in, from the account numbers the main
// server offered at log-in (g_AccountList). OK stores the choice in g_RequestedAccount and asks
// the main server for it; the switch itself happens when the server accepts (reply '5').
//
// The session handler opens it at log-in with m_quitOnClose at 1: closing it with the caption's
// close button (or Alt+F4) then stops the program. The account-switch commands set the flag to 0
// first. The Cancel button never stops the program.
//
// Threading: a modal dialog; DoModal may be called from the dispatcher thread (it then runs on
// the user-interface thread while the caller waits).
#include "platform/ui/dlg/Dialog.h"
#include "res/ResourceIds.h"

class CAccountSelectDlg : public pf::Dialog {
public:
    enum { IDD = IDD_ACCOUNT_SELECT };

    explicit CAccountSelectDlg(pf::Wnd* parent = nullptr);

    // 1: closing the window stops the program (the log-in's choice).
    int m_quitOnClose = 1;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnClose() override;
};
