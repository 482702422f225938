#pragma once
// CConnectWaitDlg: the modeless "connecting to server" notice that the main frame shows
// between the log-in and the server's answer. Closing it with its close button ends the
// program (a connection state "stop" to the main frame) unless the stop flag is cleared.
#include "platform/ui/dlg/Dialog.h"

class CConnectWaitDlg : public pf::Dialog {
public:
    CConnectWaitDlg();

    // Creates the notice (template 248) as a top-level window owned by `parent` and shows it.
    bool CreateNotice(pf::Wnd* parent);

    int m_bStopOnClose = 1;   // closing by the user ends the program
    int m_nTextChoice = 0;    // 1: "getting data from the server", else "connecting"

protected:
    bool OnInitDialog() override;
    void OnClose() override;
};
