/*
 * Lists the offered accounts and sends the chosen one to the main server as an "s" frame. An empty
 * list cancels the dialog as it opens; otherwise OK records the choice and queues the request, and
 * ResetAccountState completes the switch later.
 */
#include "shell/AccountSelectDlg.h"

#include <optional>
#include <string>

#include "net/SendQueue.h"
#include "net/ServerFrame.h"
#include "platform/ui/controls/ListBox.h"
#include "platform/ui/dlg/MessageBox.h"
#include "shell/controls/SessionState.h"

CAccountSelectDlg::CAccountSelectDlg(pf::Wnd* parent) : pf::Dialog(IDD, parent) {}

bool CAccountSelectDlg::OnInitDialog() {
    const bool focusFirst = pf::Dialog::OnInitDialog();
    auto* list = dynamic_cast<pf::ListBox*>(GetDlgItem(IDC_ACCOUNT_SELECT_LIST));
    if (list != nullptr) {
        for (const std::string& account : g_AccountList.Snapshot()) list->AddString(account);
        list->SetCurSel(0);
    }
    // With no accounts SetCurSel(0) has nothing to select, so this also catches an empty list.
    if (list == nullptr || list->GetCurSel() < 0) {
        pf::AfxMessageBox(IDS_ACCOUNT_SELECT_EMPTY, pf::MB_ICONERROR);
        EndDialog(pf::IDCANCEL);
    }
    return focusFirst;
}

void CAccountSelectDlg::OnOK() {
    auto* list = dynamic_cast<pf::ListBox*>(GetDlgItem(IDC_ACCOUNT_SELECT_LIST));
    const int sel = list != nullptr ? list->GetCurSel() : -1;
    if (sel < 0) {
        pf::AfxMessageBox(IDS_ACCOUNT_SELECT_NONE, pf::MB_OK);
        return;
    }
    const std::string account = list->GetText(sel);
    // The numbers came from the server's frames, so they hold no separator; checked anyway, so
    // that a damaged entry is never sent as a frame the server would cut differently.
    const std::optional<std::string> request = ComposeFrame("s", {account});
    if (!request) {
        pf::AfxMessageBox(IDS_ACCOUNT_SELECT_NONE, pf::MB_OK);
        return;
    }
    // Stored before the request goes out, because ResetAccountState copies it into
    // g_SelectedAccount on the dispatcher thread.
    g_RequestedAccount.Set(account);
    SendFrameToServer(*request, kTargetMain);
    EndDialog(pf::IDOK);
}

void CAccountSelectDlg::OnClose() {
    // RunAccountSwitchCommand sets the flag to 0, so closing there only withdraws the switch.
    if (m_quitOnClose == 1) PostToMainFrame(WM_CONNECTION_STATE, 0, kConnStateStop);
    pf::Dialog::OnClose();
}
