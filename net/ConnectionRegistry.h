#pragma once
// Where the four server sockets live and what the connection code shares across threads:
// the socket slots (g_GatewaySocket ... g_ChartSocket), g_SendMutex, g_DisconnectedEvent, a
// count of connects per connection, and the hooks through which the sockets reach parts of the
// program built above this folder (session, subscriptions, main frame).
//
// Threading: a slot's socket is created, reconnected and destroyed on the user-interface
// thread, which also receives its notifications. Any thread may send through a slot: the send
// runs under the slot's lock, so a socket is never destroyed in the middle of another thread's
// send, and the destruction itself stays on the owner thread.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "net/ServerFrame.h"
#include "net/ServerSocket.h"
#include "platform/threads/Event.h"
#include "platform/threads/Mutex.h"

// Taken by the user-interface thread when the log-in is accepted and released by the main
// server's first connect; the sender thread waits for it before it sends anything.
extern pf::Mutex g_SendMutex;
// Manual reset: set while the main server is not connected (the main frame sets it at start).
extern pf::Event g_DisconnectedEvent;

// Counts the successful connects of a connection; the sender compares it to notice that a
// connection was made anew (a half-sent request is then dropped, the session record goes first).
uint64_t ConnectEpoch(ServerConnection c);
void NoteServerConnected(ServerConnection c);
// The server closed connection `c` (its socket's close notice, on the owner thread): the connect
// count it closed is kept for the sender, which treats it as a failed send of that connection,
// and the sender is woken. TakeServerClosed hands that count over once (0: no close waiting).
void NoteServerClosed(ServerConnection c);
uint64_t TakeServerClosed(ServerConnection c);

// Calls from the sockets into higher layers, set at start-up on the user-interface thread and
// called there. Empty ones do nothing.
struct CConnectionHooks {
    // The main server could not be reached on the first try: message 272 (the program then ends
    // through WM_CONNECTION_STATE code 3, which the socket posts itself).
    std::function<void()> firstMainConnectFailed;
    // The session's account list is collected again (main socket created or closed).
    std::function<void()> clearAccountList;
    // Once per connect of the option server while logged in: the subscription registry, the chart
    // data service and the DDE server queue their subscriptions again.
    std::vector<std::function<void()>> optionResubscribers;
    // Called on the sender thread when it first sees a new connection of the main server while
    // logged in; a non-empty frame is put in front of the main queue (the log-in, so that it
    // goes out before anything that waited). Set it before the sender starts.
    std::function<std::string()> mainReconnectRequest;
};
CConnectionHooks& ConnectionHooks();

class CSocketSlotBase {
public:
    explicit CSocketSlotBase(ServerConnection c) : connection_(c) {}
    // A socket still here at exit is left alone: the platform's reactor may already be gone.
    ~CSocketSlotBase();
    CSocketSlotBase(const CSocketSlotBase&) = delete;
    CSocketSlotBase& operator=(const CSocketSlotBase&) = delete;

    ServerConnection Connection() const { return connection_; }

    // Any thread. Bytes sent (possibly fewer than len) or SOCKET_ERROR with *error set
    // (WSAENOTSOCK when the slot is empty).
    int Send(const void* data, int len, int* error);
    bool Empty() const;

    // Owner thread: shuts the connection down both ways, closes it and destroys the socket.
    void Destroy();

protected:
    void Install(std::unique_ptr<CServerSocketBase> socket);
    // Owner thread only (the only writer), so no lock is needed to read it there.
    CServerSocketBase* Raw() const { return socket_.get(); }

private:
    ServerConnection connection_;
    mutable std::mutex lock_;
    std::unique_ptr<CServerSocketBase> socket_;
};

template <class T>
class CSocketSlot : public CSocketSlotBase {
public:
    using CSocketSlotBase::CSocketSlotBase;

    // Owner thread: makes the socket object (replacing and destroying any earlier one).
    template <class... Args>
    T& Create(Args&&... args) {
        auto socket = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *socket;
        Install(std::move(socket));
        return ref;
    }
    // Owner thread only.
    T* Get() const { return static_cast<T*>(Raw()); }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Raw() != nullptr; }
};

extern CSocketSlot<CGatewaySocket> g_GatewaySocket;
extern CSocketSlot<CClientSocket> g_MainSocket;
extern CSocketSlot<COptionServerSocket> g_OptionSocket;
extern CSocketSlot<CChartServerSocket> g_ChartSocket;

CSocketSlotBase& SocketSlotFor(ServerConnection c);
