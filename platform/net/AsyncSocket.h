#pragma once
// A non-blocking TCP socket whose notifications (connect, receive, ready to send, close,
// accept) arrive as virtual calls on the user-interface thread that created it, through that
// thread's message queue. One reactor thread watches every socket of the process and only
// posts; it never calls a handler, except a reader that the socket's owner set (SetReader) and
// the round hooks (SetReactorRoundHooks), which run on it and so must never wait.
//
// Threading: Create, Connect, Listen and the handlers belong to the owner thread (the one with
// the MessageLoop that called Create first). Send, Receive, ShutDown, Close and the option
// calls may be made from any thread: each takes the socket's lock, so a Close racing a Send
// leaves the Send failing with WSAENOTSOCK, never writing to a freed or reused descriptor.
// Errors are read with GetLastError() on the thread that made the failing call.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include "platform/net/SocketTypes.h"
#include "platform/ui/Types.h"

namespace pf {

namespace detail {
struct SocketCore;
}

// Called on the reactor thread before and after it handles the events of one wake-up, outside
// every socket's lock, so what the readers of that wake-up leave owed (the wake of a thread
// that takes their bytes further, say) is settled once, after them. Either may be null. The
// hooks run on the one thread that reads every socket: they must never wait (no box, no file,
// no sleep, no lock held across a wait), and must not call the reactor back in a way that
// waits for it.
struct ReactorRoundHooks {
    void (*begin)() = nullptr;
    void (*end)() = nullptr;
};
// One object, read once per round, so a round never runs one registration's begin and
// another's end. It must outlive the reactor (a static); null takes the hooks away.
void SetReactorRoundHooks(const ReactorRoundHooks* hooks);

class AsyncSocket {
public:
    // ShutDown's directions, as the platform names them.
    enum { receives = 0, sends = 1, both = 2 };

    AsyncSocket();
    // Closes the socket; notifications still queued for it are dropped.
    virtual ~AsyncSocket();
    AsyncSocket(const AsyncSocket&) = delete;
    AsyncSocket& operator=(const AsyncSocket&) = delete;

    // Opens an IPv4 stream socket, bound to address:port when either is given (an empty or
    // null address is every interface, port 0 any port). The calling thread must run a
    // MessageLoop: it becomes the thread the notifications arrive on.
    bool Create(unsigned port = 0, const char* address = nullptr);

    // Starts connecting; the outcome arrives as OnConnect(0) followed by OnSend(0), or as
    // OnConnect(error). As on the platform, a connect that was started returns false with
    // WSAEWOULDBLOCK; false with another error means nothing was started and nothing will be
    // notified (not created, already connected, empty host). A dotted address is used
    // directly; a name is resolved on the resolver thread (IPv4 only).
    bool Connect(const std::string& host, unsigned port);

    bool Listen(int backlog = 5);
    // Takes one pending connection into `connected` (which must not be open); it then belongs
    // to the calling thread, gets OnSend(0) once, and notifies like a connected socket.
    bool Accept(AsyncSocket& connected, std::string* peerAddress = nullptr, unsigned* peerPort = nullptr);

    // Bytes sent (possibly fewer than len: the caller sends the rest), or SOCKET_ERROR.
    // WSAEWOULDBLOCK means the socket's buffer is full: OnSend follows once it drains.
    int Send(const void* data, int len, int flags = 0);
    // Bytes read, 0 when the peer closed in order, or SOCKET_ERROR (WSAEWOULDBLOCK: nothing
    // there now). Calling it is what lets the next OnReceive come.
    int Receive(void* buf, int len, int flags = 0);

    bool ShutDown(int how = sends);
    // Safe to call twice, from any thread; queued notifications of this connection are dropped.
    void Close();

    // Received bytes go to `reader` on the reactor thread as they arrive, in place of
    // OnReceive on the owner thread: no hop through the owner's queue for a stream that is only
    // cut and queued. Connect, ready-to-send and close notices still come to the owner thread,
    // a close after the reader got every byte before it. The reader runs under the socket's
    // lock: it must not call this socket, and Close waits for a reader that is running, so a
    // subclass whose reader uses its own members closes in its own destructor. Set it before
    // Connect; it stays for later connections; an empty function brings OnReceive back.
    using Reader = std::function<void(const char* bytes, int length)>;
    void SetReader(Reader reader);
    // With a reader: each read acknowledges what arrived at once (TCP_QUICKACK, which the
    // system forgets after a while), so a sender whose window is full never waits for the
    // delayed-acknowledgement timer (40 ms or more). Kept across connections.
    void SetQuickAck(bool on);

    // Socket options with POSIX level and names (SOL_SOCKET/SO_RCVBUF, IPPROTO_TCP/TCP_NODELAY).
    bool SetSockOpt(int optionName, const void* value, int len, int level = SOL_SOCKET);
    bool GetSockOpt(int optionName, void* value, int* len, int level = SOL_SOCKET);

    bool GetPeerName(std::string& address, unsigned& port);
    bool GetSockName(std::string& address, unsigned& port);

    // Open (created and not closed).
    bool IsOpen() const;
    // The descriptor, or INVALID_SOCKET; only for logs and comparisons.
    SOCKET GetSocketHandle() const;
    // The message target the notifications are posted to (null before the first Create).
    HWND GetNotifyTarget() const { return target_; }

    static int GetLastError() { return WSAGetLastError(); }

protected:
    virtual void OnConnect(int error) {}
    virtual void OnReceive(int error) {}
    virtual void OnSend(int error) {}
    virtual void OnClose(int error) {}
    virtual void OnAccept(int error) {}

private:
    bool EnsureTarget();
    bool Open(int fd, bool connected);
    void Notify(int kind, int error, uint64_t token);

    std::shared_ptr<detail::SocketCore> core_;
    HWND target_;
};

}  // namespace pf
