#include "shell/ConnectingDlg.h"

#include "platform/ui/Resource.h"
#include "res/ResourceIds.h"
#include "shell/controls/SessionState.h"

CConnectWaitDlg::CConnectWaitDlg() : pf::Dialog(IDD_CONNECT_WAIT) {}

bool CConnectWaitDlg::CreateNotice(pf::Wnd* parent) {
    if (IsWindow()) return true;
    if (!Create(IDD_CONNECT_WAIT, parent)) return false;
    ShowWindow(pf::SW_SHOW);
    return true;
}

bool CConnectWaitDlg::OnInitDialog() {
    pf::Dialog::OnInitDialog();
    SetWindowText(pf::LoadString(AFX_IDS_APP_TITLE));
    // Centred on the desktop, not on the (still hidden) main frame.
    const pf::RECT area = pf::GetScreenWorkArea();
    const pf::RECT me = GetWindowRect();
    MoveWindow(area.left + (area.Width() - me.Width()) / 2, area.top + (area.Height() - me.Height()) / 2, me.Width(),
               me.Height());
    SetDlgItemText(IDC_CONNECT_WAIT_TEXT,
                   pf::LoadString(m_nTextChoice == 1 ? IDS_GETTING_SERVER_DATA : IDS_CONNECTING_TO_SERVER));
    // The platform's pointer belongs to the presenter; the notice does not move it.
    return true;
}

void CConnectWaitDlg::OnClose() {
    if (m_bStopOnClose == 1) PostToMainFrame(WM_CONNECTION_STATE, 0, kConnStateStop);
    pf::Dialog::OnClose();
}
