/*
 * Holds the four server socket slots and the counters that tell the sender thread about connects
 * and closes. A connect raises the connection's epoch and a close records the epoch it ended; both
 * then wake the sender, which can compare the numbers. The slot's lock covers a send and the
 * exchange of the socket pointer, while an old socket is shut down outside it.
 */
#include "net/ConnectionRegistry.h"

#include "net/SendQueue.h"
#include "platform/net/SocketTypes.h"

pf::Mutex g_SendMutex;
pf::Event g_DisconnectedEvent(pf::Event::ResetMode::Manual, false);

CSocketSlot<CGatewaySocket> g_GatewaySocket(ServerConnection::Gateway);
CSocketSlot<CClientSocket> g_MainSocket(ServerConnection::Main);
CSocketSlot<COptionServerSocket> g_OptionSocket(ServerConnection::Option);
CSocketSlot<CChartServerSocket> g_ChartSocket(ServerConnection::Chart);

namespace {
// Both arrays start at zero, so epoch 0 means not yet connected and closed epoch 0 means no close
// is waiting.
std::atomic<uint64_t> g_epochs[4];
std::atomic<uint64_t> g_closedEpochs[4];

// The mask keeps the index within the four entries.
size_t Index(ServerConnection c) { return static_cast<size_t>(c) & 3u; }
}  // namespace

uint64_t ConnectEpoch(ServerConnection c) { return g_epochs[Index(c)].load(std::memory_order_acquire); }

void NoteServerConnected(ServerConnection c) {
    g_epochs[Index(c)].fetch_add(1, std::memory_order_acq_rel);
    // The sender puts the session record in front once it sees the connection usable.
    WakeSender();
}

void NoteServerClosed(ServerConnection c) {
    // Stored before the wake-up so the sender finds it. If the third connection closes, 3 is kept,
    // which stays distinct from a later connect numbered 4.
    g_closedEpochs[Index(c)].store(ConnectEpoch(c), std::memory_order_release);
    WakeSender();
}

// Reads and clears in one step, so a close noted at the same moment is either returned now or kept
// for the next call.
uint64_t TakeServerClosed(ServerConnection c) { return g_closedEpochs[Index(c)].exchange(0, std::memory_order_acq_rel); }

CConnectionHooks& ConnectionHooks() {
    static CConnectionHooks hooks;
    return hooks;
}

// release gives up the pointer without running the socket's destructor.
CSocketSlotBase::~CSocketSlotBase() { (void)socket_.release(); }

int CSocketSlotBase::Send(const void* data, int len, int* error) {
    std::lock_guard<std::mutex> lk(lock_);
    if (!socket_) {
        pf::WSASetLastError(pf::WSAENOTSOCK);
        if (error) *error = pf::WSAENOTSOCK;
        return pf::SOCKET_ERROR;
    }
    const int n = socket_->Send(data, len);
    // Read directly after the send, before another socket call on this thread can change it. On
    // success *error is left untouched.
    if (n == pf::SOCKET_ERROR && error) *error = pf::WSAGetLastError();
    return n;
}

bool CSocketSlotBase::Empty() const {
    std::lock_guard<std::mutex> lk(lock_);
    return !socket_;
}

void CSocketSlotBase::Install(std::unique_ptr<CServerSocketBase> socket) {
    // Declared outside the locked block so that the old socket is closed and destroyed after the
    // lock is released; senders already find the new one by then.
    std::unique_ptr<CServerSocketBase> old;
    {
        std::lock_guard<std::mutex> lk(lock_);
        old = std::move(socket_);
        socket_ = std::move(socket);
    }
    if (old) {
        old->ShutDown(pf::AsyncSocket::both);
        old->Close();
    }
}

void CSocketSlotBase::Destroy() { Install(nullptr); }

CSocketSlotBase& SocketSlotFor(ServerConnection c) {
    switch (c) {
    case ServerConnection::Gateway: return g_GatewaySocket;
    case ServerConnection::Main: return g_MainSocket;
    case ServerConnection::Option: return g_OptionSocket;
    case ServerConnection::Chart: return g_ChartSocket;
    }
    // Reached only by a value outside the enumerators.
    return g_MainSocket;
}
