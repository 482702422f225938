// The main frame's connection state machine, the log-in at start and the completion of the
// log-in.
#include "net/ConnectionRegistry.h"
#include "net/DispatchGateway.h"
#include "net/Dispatcher.h"
#include "platform/base/Path.h"
#include "platform/ui/Resource.h"
#include "platform/ui/dlg/MessageBox.h"
#include "res/ResourceIds.h"
#include "shell/ClientApp.h"
#include "shell/ConnectingDlg.h"
#include "shell/LinkRegistry.h"
#include "shell/LoginDlg.h"
#include "shell/MainFrame.h"
#include "shell/MainFrameServices.h"
#include "shell/ReferenceData.h"
#include "shell/Session.h"
#include "shell/controls/SessionState.h"

std::atomic<int> g_GatewayIndex{0};

namespace {

template <class T>
void ReconnectServer(CSocketSlot<T>& slot, ServerConnection server, const CWireScrambler& scrambler) {
    const CServerAddress address = GetServerAddress(server);
    T& socket = slot ? *slot.Get() : slot.Create(scrambler);
    if (address.host.empty() || !socket.Reconnect(address.host, static_cast<unsigned>(address.port)))
        WriteConnectionLog(std::string("Could not start connecting to ") +
                           (server == ServerConnection::Main ? "the main server." :
                            server == ServerConnection::Option ? "the option server." : "the chart server."));
}

std::string ReferenceFile(std::string_view name) {
    const std::string dir = g_WorkingDir.empty() ? std::string(".") : g_WorkingDir;
    if (auto found = pf::FindFileNoCase(dir, name)) return pf::JoinPath(dir, *found);
    return pf::JoinPath(dir, name);
}

}  // namespace

// ---- log-in at start --------------------------------------------------------------------------

bool CMainFrame::LogInAtStart() {
    SetWindowText(ConnectingTitle());
    if (!g_UserName.Empty()) return true;
    CLoginDlg dlg(this);
    dlg.PresetUserFromSettings();
    if (dlg.DoModal() == pf::IDOK && SendLoginRequest(dlg.UserName(), dlg.Password())) {
        dlg.WipePassword();
        return true;
    }
    dlg.WipePassword();
    for (CSocketSlotBase* slot : {static_cast<CSocketSlotBase*>(&g_MainSocket), static_cast<CSocketSlotBase*>(&g_OptionSocket),
                                  static_cast<CSocketSlotBase*>(&g_ChartSocket), static_cast<CSocketSlotBase*>(&g_GatewaySocket)})
        slot->Destroy();
    PostMessage(pf::WM_CLOSE, 0, 0);
    return false;
}

void CMainFrame::ShowConnectingDialog() {
    auto dlg = std::make_unique<CConnectWaitDlg>();
    if (dlg->CreateNotice(this)) connectingDlg_ = std::move(dlg);
}

void CMainFrame::CloseConnectingDialog() {
    if (!connectingDlg_) return;
    if (auto* dlg = dynamic_cast<CConnectWaitDlg*>(connectingDlg_.get())) dlg->m_bStopOnClose = 0;
    if (connectingDlg_->GetSafeHwnd()) connectingDlg_->DestroyWindow();
    connectingDlg_.reset();
}

pf::LRESULT CMainFrame::OnCloseConnectDlg(pf::WPARAM, pf::LPARAM) {
    CloseConnectingDialog();
    return 0;
}

// ---- the state machine ------------------------------------------------------------------------

void CMainFrame::ConnectGateway() {
    endpoints_ = g_WireSettings.gateways;
    if (endpoints_.empty()) endpoints_.push_back(CGatewayEndpoint{"127.0.0.1", 39898});
    g_GatewayIndex.store(0);
    GatewayStep();
    ArmGatewayRetry();
}

void CMainFrame::GatewayStep() {
    if (endpoints_.empty()) return;
    int index = g_GatewayIndex.load();
    if (index < 0 || index >= static_cast<int>(endpoints_.size())) index = 0;
    const CGatewayEndpoint& endpoint = endpoints_[static_cast<size_t>(index)];
    CGatewaySocket& gateway = g_GatewaySocket ? *g_GatewaySocket.Get() : g_GatewaySocket.Create(scrambler_);
    if (!gateway.Reconnect(endpoint.host, static_cast<unsigned>(endpoint.port)))
        WriteConnectionLog("Could not start connecting to the gateway " + endpoint.host + ".");
    g_GatewayIndex.store((index + 1) % static_cast<int>(endpoints_.size()));
}

void CMainFrame::OnGatewayRetryTick() {
    if (g_ReconnectTries.load() >= kMaxReconnectTries || g_Stopping.load()) return;
    SetWindowText(ReconnectingTitle(g_ReconnectTries.load() + 1));
    GatewayStep();
    g_ReconnectTries.fetch_add(1);
    g_AccountList.Clear();
}

void CMainFrame::ArmGatewayRetry() {
    SetTimer(kTimerGatewayRetry, m_gatewayRetryMs);
    g_GatewayRetryArmed.store(1);
}

void CMainFrame::ConnectServers() {
    // Disarmed before the connected flags are read: a main loss the keep-connect thread leaves
    // to the retry is then one this sees and reconnects.
    g_GatewayRetryArmed.store(0);
    KillTimer(kTimerGatewayRetry);
    if (!g_MainConnected.load()) {
        ReconnectServer(g_MainSocket, ServerConnection::Main, scrambler_);
        g_DisconnectedEvent.Reset();
        // Once logged in, the log-in goes out again first: the sender takes it from the
        // connection hook when it sees the new connection (the session installs the hook).
    }
    if (!g_OptionConnected.load()) ReconnectServer(g_OptionSocket, ServerConnection::Option, scrambler_);
    if (!g_ChartConnected.load()) ReconnectServer(g_ChartSocket, ServerConnection::Chart, scrambler_);
    if (g_MainConnected.load()) {
        // Only the option or chart server was retried: no acceptance will come to end the
        // retry, and a retry count left standing would hide a later loss of the main server.
        g_ReconnectTries.store(0);
        if (g_LoggedIn.load()) SetWindowText(ConnectedTitle());
    }
}

void CMainFrame::Stop(bool refusedByOrderServer) {
    g_Stopping.store(1);
    g_DisconnectedEvent.Set();
    while (g_SendMutex.IsOwnedByCurrentThread()) g_SendMutex.Release();
    if (refusedByOrderServer)
        pf::MessageBox(this, pf::LoadString(IDS_LOGIN_REFUSED_BY_ORDER_SERVER), pf::LoadString(AFX_IDS_APP_TITLE),
                       pf::MB_OK | pf::MB_ICONERROR);
    PostMessage(pf::WM_CLOSE, 0, 0);
}

pf::LRESULT CMainFrame::OnConnectionState(pf::WPARAM wParam, pf::LPARAM lParam) {
    switch (static_cast<int>(lParam)) {
    case kConnStateStop: Stop(wParam == 1); break;
    case kConnStateConnectServers:
        if (!g_Stopping.load()) ConnectServers();
        break;
    case kConnStateReconnect:
        if (g_Stopping.load()) break;
        if (wParam != kReconnectAfterConnectFailure) LogFrameCounts("reconnect");
        // A connect that failed waits for the next tick instead of trying again at once.
        if (wParam != kReconnectAfterConnectFailure) GatewayStep();
        ArmGatewayRetry();
        break;
    default: break;
    }
    return 0;
}

pf::LRESULT CMainFrame::OnConnectionNotice(pf::WPARAM wParam, pf::LPARAM) {
    if (wParam > 5) return 0;
    // A reconnect posts its notices while the box of the loss is still open (its nested loop
    // runs them), so a later notice waits behind the open one. Of one server at most its loss
    // and then its connect wait: a newer notice replaces the waiting ones, except that a
    // connect never replaces a loss (the user would never learn the connection dropped).
    const int notice = static_cast<int>(wParam);
    // The title says "Connect server OK" no longer once the main server is lost: set with the
    // notice, which comes ahead of the reconnect and may open a box before it is handled.
    if (notice == kNoticeMainLost && !g_MainConnected.load()) SetWindowText(ReconnectingTitle(g_ReconnectTries.load() + 1));
    const bool lost = notice < kNoticeMainConnected;
    std::erase_if(waitingNotices_,
                  [notice, lost](int n) { return n % 3 == notice % 3 && (lost || n >= kNoticeMainConnected); });
    waitingNotices_.push_back(notice);
    ShowWaitingNotices();
    return 0;
}

pf::LRESULT CMainFrame::OnUserNotice(pf::WPARAM, pf::LPARAM) {
    ShowWaitingNotices();
    return 0;
}

void CMainFrame::ShowWaitingNotices() {
    // One notice box at a time: the loop of the open box shows what came meanwhile.
    if (noticeOpen_) return;
    noticeOpen_ = true;
    const pf::HWND self = GetSafeHwnd();
    while (!g_Stopping.load()) {
        std::string text;
        pf::UINT icon = pf::MB_ICONERROR;
        if (!waitingNotices_.empty()) {
            text = pf::LoadString(IDS_NOTICE_MAIN_LOST + static_cast<uint32_t>(waitingNotices_.front()));
            waitingNotices_.pop_front();
        } else {
            text = TakeUserNotice();
            icon = pf::MB_ICONWARNING;
        }
        if (text.empty()) break;
        pf::MessageBox(this, text, pf::LoadString(AFX_IDS_APP_TITLE), pf::MB_OK | icon);
        if (!pf::IsWindow(self)) return;  // the frame closed under the box
    }
    waitingNotices_.clear();
    noticeOpen_ = false;
}

// ---- log-in complete --------------------------------------------------------------------------

pf::LRESULT CMainFrame::OnLoginComplete(pf::WPARAM, pf::LPARAM) {
    if (g_LoggedIn.load()) return 0;
    // The frame takes its own entry of the current layout as it is first shown.
    RestoreAndShow();
    LoadFuturesInfo(ReferenceFile("FuturesInfo.txt"));
    LoadCurrencyTable(ReferenceFile("Currency.csv"));
    if (g_AlwaysOnTop.load()) SetAlwaysOnTop(true);
    RestoreLayout();
    SaveLinkRegistryFile("LinkManagerOld.txt");
    SaveLinkRegistryFile("LinkManager.txt");
    g_LoggedIn.store(1);
    return 0;
}
