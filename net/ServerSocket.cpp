#include "net/ServerSocket.h"

#include "net/ConnectionRegistry.h"
#include "net/Subscriptions.h"
#include "shell/controls/SessionState.h"

bool SetSocketReceiveBuffer(pf::AsyncSocket& socket, int size) {
    int current = 0;
    int len = sizeof current;
    if (!socket.GetSockOpt(SO_RCVBUF, &current, &len)) return false;
    return socket.SetSockOpt(SO_RCVBUF, &size, sizeof size);
}

namespace {

// A failed connect (rather than a lost connection): the state machine starts over at the
// gateway, and the wParam lets it wait before it tries again.
void AskForRetry() {
    if (!g_Stopping.load()) PostToMainFrame(WM_CONNECTION_STATE, kReconnectAfterConnectFailure, kConnStateReconnect);
}

void Notice(int notice) {
    if (g_LoggedIn.load() && !g_Stopping.load()) PostToMainFrame(WM_CONNECTION_NOTICE, static_cast<pf::WPARAM>(notice), 0);
}

}  // namespace

CServerSocketBase::CServerSocketBase(ServerConnection connection, const CWireScrambler& scrambler)
    : cutter_(connection, scrambler) {
    SetReader([this](const char* bytes, int length) { OnBytes(bytes, length); });
    // A server whose congestion window is full sends the next frame only on our ACK; held
    // for the delayed-ACK timer, a quiet feed's frames would wait 40 ms.
    SetQuickAck(true);
}

CServerSocketBase::~CServerSocketBase() { Close(); }

bool CServerSocketBase::Reconnect(const std::string& host, unsigned port) {
    if (IsOpen()) {
        ShutDown(both);
        Close();
    }
    freshConnect_ = false;
    cutter_.Reset();
    if (!Create()) return false;
    if (const int size = ReceiveBufferSize(); size > 0) SetSocketReceiveBuffer(*this, size);
    // Requests and orders are small: each goes out at once, not after the last one's ACK.
    const int noDelay = 1;
    SetSockOpt(TCP_NODELAY, &noDelay, sizeof noDelay, IPPROTO_TCP);
    if (Connect(host, port)) return true;
    return GetLastError() == pf::WSAEWOULDBLOCK;
}

void CServerSocketBase::OnBytes(const char* bytes, int length) {
    lastRead_.store(length, std::memory_order_relaxed);
    cutter_.FeedToInboundRing(bytes, static_cast<size_t>(length));
}

void CServerSocketBase::OnClose(int) {
    // Told now rather than at the next send or heartbeat, which may be 20 s away; the sender
    // acts on it, as on a failed send, so the two never report one loss twice.
    if (Connection() != ServerConnection::Gateway) NoteServerClosed(Connection());
    Close();
}

bool CServerSocketBase::TakeFreshConnect() {
    const bool fresh = freshConnect_;
    freshConnect_ = false;
    return fresh;
}

void CServerSocketBase::MarkFreshConnect() {
    freshConnect_ = true;
    NoteServerConnected(Connection());
}

// Main server ---------------------------------------------------------------------------------

CClientSocket::CClientSocket(const CWireScrambler& scrambler) : CServerSocketBase(ServerConnection::Main, scrambler) {
    if (auto& clear = ConnectionHooks().clearAccountList) clear();
}

void CClientSocket::OnConnect(int error) {
    if (error == 0) {
        // The user-interface thread took it at the log-in; from now on the sender may send.
        while (g_SendMutex.IsOwnedByCurrentThread()) g_SendMutex.Release();
        WriteConnectionLog("Server Connection OK.");
        g_DisconnectedEvent.Reset();
        ++connectCount_;
        MarkFreshConnect();
        Notice(kNoticeMainConnected);
        return;
    }
    WriteConnectionLog("Server Connection Error.");
    if (connectCount_ == 0) {
        if (auto& fatal = ConnectionHooks().firstMainConnectFailed) fatal();
        PostToMainFrame(WM_CONNECTION_STATE, 0, kConnStateStop);
    } else {
        AskForRetry();
    }
    g_DisconnectedEvent.Set();
}

void CClientSocket::OnSend(int) {
    if (TakeFreshConnect()) g_MainConnected.store(1);
}

void CClientSocket::OnClose(int error) {
    if (auto& clear = ConnectionHooks().clearAccountList) clear();
    CServerSocketBase::OnClose(error);
}

// Option server -------------------------------------------------------------------------------

void COptionServerSocket::OnConnect(int error) {
    if (error == 0) {
        WriteConnectionLog("Option Server Connection OK");
        MarkFreshConnect();
        Notice(kNoticeOptionConnected);
        return;
    }
    WriteConnectionLog("Option Server Connection Error.");
    AskForRetry();
}

void COptionServerSocket::OnSend(int) {
    if (!TakeFreshConnect()) return;
    // The sender puts the session record in front of the queue when it sees the new
    // connection, so it goes out ahead of these and of whatever waited.
    g_OptionConnected.store(1);
    if (!g_LoggedIn.load()) return;
    // The table's symbols first, then what the higher layers hooked in (chart, quote service).
    g_OptionSubscriptions.ResubscribeAll();
    for (auto& resubscribe : ConnectionHooks().optionResubscribers)
        if (resubscribe) resubscribe();
}

// Chart server --------------------------------------------------------------------------------

CChartServerSocket::CChartServerSocket(const CWireScrambler& scrambler)
    : CServerSocketBase(ServerConnection::Chart, scrambler) {
    g_ChartConnected.store(0);
}

void CChartServerSocket::OnConnect(int error) {
    if (error == 0) {
        WriteConnectionLog("Chart1 Server Connection OK");
        MarkFreshConnect();
        Notice(kNoticeChartConnected);
        return;
    }
    WriteConnectionLog("Chart1 Server Connection Error.");
    AskForRetry();
}

void CChartServerSocket::OnSend(int) {
    if (TakeFreshConnect()) g_ChartConnected.store(1);
}
