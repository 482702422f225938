/*
 * Offers non-blocking IPv4 stream sockets whose events arrive as messages to a registered target.
 * Each object shares a SocketCore with the Reactor, and the descriptor, state and flags in it are
 * touched under the core's mutex. Create comes first, then Connect or Listen; Accept fills a
 * second, unopened object. Messages come back through Notify, which drops those of earlier
 * connections and calls the matching handler. Failing calls store an error code with
 * WSASetLastError and return false or SOCKET_ERROR.
 */
#include "platform/net/AsyncSocket.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/net/Reactor.h"
#include "platform/ui/MessageLoop.h"

namespace pf {

using detail::Notes;
using detail::Reactor;
using detail::SocketCore;
using detail::SockState;

namespace {

bool Fail(int error) {
    WSASetLastError(error);
    return false;
}

int FailInt(int error) {
    WSASetLastError(error);
    return SOCKET_ERROR;
}

// The caller holds the core's lock and sets descriptor, token and state itself. Reading and
// accepting start out wanted, while writing becomes wanted only after a send finds the buffer
// full. The target, reader and quick-ack setting are not touched, so they carry over to the next
// connection.
void ResetFlags(SocketCore& c) {
    c.inEpoll = false;
    c.armed = 0;
    c.readQueued = false;
    c.readWanted = true;
    c.acceptQueued = false;
    c.acceptWanted = true;
    c.writeQueued = false;
    c.writeWanted = false;
    c.closeNotified = false;
    c.sendShut = false;
}

// Writes the outputs only once the conversion has worked, and gives the port in host byte order.
bool AddressText(const sockaddr_in& a, std::string& address, unsigned& port) {
    char text[INET_ADDRSTRLEN] = {};
    if (!::inet_ntop(AF_INET, &a.sin_addr, text, sizeof text)) return Fail(WSAEFAULT);
    address = text;
    port = ntohs(a.sin_port);
    return true;
}

}  // namespace

// The core is held by shared pointer because the reactor is handed copies of that pointer, so it
// can outlive this object.
AsyncSocket::AsyncSocket() : core_(std::make_shared<SocketCore>()) {}

AsyncSocket::~AsyncSocket() {
    Close();
    // Drops whatever is still queued for this object and waits out a handler that the owner
    // thread may be running, so nothing reaches it once it is gone.
    if (target_) UnregisterTarget(target_);
}

// The target is kept across Close and reused by the next Create; it is registered again only if it
// is no longer a window. The copy in the core is the one to read under the lock.
bool AsyncSocket::EnsureTarget() {
    if (target_ && IsWindow(target_)) return true;
    target_ = RegisterTarget([this](HWND, UINT message, WPARAM wp, LPARAM lp) -> LRESULT {
        // The low 8 bits of wp carry the event kind and the bits above them the error, so kind k
        // with error 10054 arrives as 10054 * 256 + k. The token travels in lp.
        if (message == detail::kSocketNotifyMessage)
            Notify(static_cast<int>(wp & 0xFF), static_cast<int>(wp >> 8), static_cast<uint64_t>(lp));
        return 0;
    });
    if (!target_) return Fail(WSANOTINITIALISED);
    std::lock_guard<std::mutex> lk(core_->m);
    core_->target = target_;
    return true;
}

// Takes over the descriptor and gives the connection a token of its own, which is how Notify tells
// its messages from those of an earlier one. EnsureTarget must have run, since the note below is
// addressed to the core's target.
bool AsyncSocket::Open(int fd, bool connected) {
    Reactor& r = Reactor::Get();
    Notes notes;
    uint64_t token = r.NewToken();
    {
        std::lock_guard<std::mutex> lk(core_->m);
        core_->fd = fd;
        core_->token = token;
        ResetFlags(*core_);
        core_->state = connected ? SockState::Connected : SockState::Created;
        // The core is filled in before it is registered, and the lock is held throughout.
        r.Add(token, core_);
        if (connected) {
            // An accepted socket can take data at once; say so, like after a connect.
            core_->writeQueued = true;
            notes.push_back(detail::Note{core_->target, detail::kFdWrite, 0, token});
            r.Rearm(*core_);
        }
    }
    Reactor::Post(notes);
    return true;
}

bool AsyncSocket::Create(unsigned port, const char* address) {
    if (IsOpen()) return Fail(WSAEINVAL);
    // Checked before the cast to 16 bits, where 65536 would turn into 0.
    if (port > 65535) return Fail(WSAEINVAL);
    if (!EnsureTarget()) return false;
    if (!Reactor::Get().Start()) return false;
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return Fail(SocketErrorFromErrno(errno));
    // With neither a port nor an address there is nothing to bind, and the system picks both when
    // the socket connects or listens.
    if (port != 0 || (address && *address)) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_ANY);
        if (address && *address) {
            int err = detail::ResolveIPv4(address, static_cast<uint16_t>(port), a, false);
            if (err != 0) {
                ::close(fd);
                return Fail(err);
            }
        }
        if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            // Saved first, because close may overwrite errno.
            int err = SocketErrorFromErrno(errno);
            ::close(fd);
            return Fail(err);
        }
    }
    return Open(fd, false);
}

// Returns false even when all goes well: WSAEWOULDBLOCK then means the attempt is under way and
// OnConnect brings the outcome. Any other code means nothing was started. The socket must be fresh
// from Create.
bool AsyncSocket::Connect(const std::string& host, unsigned port) {
    if (port == 0 || port > 65535) return Fail(WSAEINVAL);
    if (!Reactor::Get().Start()) return false;  // again, after a ShutdownSockets
    Notes notes;
    {
        std::lock_guard<std::mutex> lk(core_->m);
        SocketCore& c = *core_;
        if (c.fd < 0) return Fail(WSAENOTSOCK);
        switch (c.state) {
        case SockState::Created: break;
        case SockState::Connected: return Fail(WSAEISCONN);
        case SockState::Resolving:
        case SockState::Connecting: return Fail(WSAEALREADY);
        default: return Fail(WSAEINVAL);
        }
        sockaddr_in a{};
        int err = detail::ResolveIPv4(host, static_cast<uint16_t>(port), a, true);
        if (err == 0) {
            Reactor::Get().StartConnect(c, a, notes);
        } else if (err == WSAEWOULDBLOCK) {
            // A name: resolving may take seconds, so it never runs on the owner thread.
            c.state = SockState::Resolving;
            // The token goes with the request, so an answer can be matched to this connection;
            // Close sets the core's token to 0.
            Reactor::Get().Resolve(core_, c.token, host, static_cast<uint16_t>(port));
        } else {
            return Fail(err);
        }
    }
    Reactor::Post(notes);
    return Fail(WSAEWOULDBLOCK);
}

// Calling it again on a listening socket succeeds and leaves the first backlog in force.
bool AsyncSocket::Listen(int backlog) {
    if (!Reactor::Get().Start()) return false;
    std::lock_guard<std::mutex> lk(core_->m);
    SocketCore& c = *core_;
    if (c.fd < 0) return Fail(WSAENOTSOCK);
    if (c.state == SockState::Listening) return true;
    if (c.state != SockState::Created) return Fail(WSAEISCONN);
    if (::listen(c.fd, backlog) != 0) return Fail(SocketErrorFromErrno(errno));
    c.state = SockState::Listening;
    c.acceptWanted = true;
    Reactor::Get().Rearm(c);
    return true;
}

// Takes one waiting connection per call. `connected` must be another object that is not open; it
// gets its own target and token. A peer address that cannot be turned into text leaves the outputs
// alone and does not undo the accept.
bool AsyncSocket::Accept(AsyncSocket& connected, std::string* peerAddress, unsigned* peerPort) {
    if (&connected == this || connected.IsOpen()) return Fail(WSAEINVAL);
    sockaddr_in a{};
    socklen_t len = sizeof a;
    int fd;
    {
        std::lock_guard<std::mutex> lk(core_->m);
        SocketCore& c = *core_;
        if (c.fd < 0) return Fail(WSAENOTSOCK);
        if (c.state != SockState::Listening) return Fail(WSAEINVAL);
        fd = ::accept4(c.fd, reinterpret_cast<sockaddr*>(&a), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
        // Kept before Rearm, which may change errno.
        int err = errno;
        // Set whether or not a connection was there, so the next one can be announced even after
        // WSAEWOULDBLOCK.
        c.acceptWanted = true;
        Reactor::Get().Rearm(c);
        if (fd < 0) return Fail(SocketErrorFromErrno(err));
    }
    // Has to come before Open, which addresses its write note to this target. Until Open takes the
    // descriptor, it must be closed here on failure.
    if (!connected.EnsureTarget()) {
        ::close(fd);
        return false;
    }
    connected.Open(fd, true);
    std::string text;
    unsigned port = 0;
    if (AddressText(a, text, port)) {
        if (peerAddress) *peerAddress = text;
        if (peerPort) *peerPort = port;
    }
    return true;
}

// May take fewer bytes than asked and returns how many; the caller sends the rest.
int AsyncSocket::Send(const void* data, int len, int flags) {
    std::lock_guard<std::mutex> lk(core_->m);
    SocketCore& c = *core_;
    if (c.fd < 0) return FailInt(WSAENOTSOCK);
    if (c.state != SockState::Connected) return FailInt(WSAENOTCONN);
    if (c.sendShut) return FailInt(WSAESHUTDOWN);
    if (len < 0 || (len > 0 && !data)) return FailInt(WSAEFAULT);
    // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE, which
    // ends the process by default.
    ssize_t r = ::send(c.fd, data, static_cast<size_t>(len), flags | MSG_NOSIGNAL | MSG_DONTWAIT);
    if (r >= 0) return static_cast<int>(r);
    int err = errno;
    // Only a full buffer asks for a write event. After a short count the caller has to go on
    // sending until it gets WSAEWOULDBLOCK before waiting for OnSend.
    if (err == EAGAIN || err == EWOULDBLOCK) {
        c.writeWanted = true;
        Reactor::Get().Rearm(c);
    }
    return FailInt(SocketErrorFromErrno(err));
}

// For a non-zero length, a result of 0 means the peer has finished sending.
int AsyncSocket::Receive(void* buf, int len, int flags) {
    std::lock_guard<std::mutex> lk(core_->m);
    SocketCore& c = *core_;
    if (c.fd < 0) return FailInt(WSAENOTSOCK);
    if (c.state != SockState::Connected) return FailInt(WSAENOTCONN);
    if (len < 0 || (len > 0 && !buf)) return FailInt(WSAEFAULT);
    ssize_t r = ::recv(c.fd, buf, static_cast<size_t>(len), flags | MSG_DONTWAIT);
    int err = errno;
    // Asked for again after every recv, failed ones included, so that later data can be announced.
    c.readWanted = true;
    Reactor::Get().Rearm(c);
    if (r >= 0) return static_cast<int>(r);
    return FailInt(SocketErrorFromErrno(err));
}

// Leaves the descriptor open; Close is still needed. An unknown `how` maps to -1 and is refused.
bool AsyncSocket::ShutDown(int how) {
    std::lock_guard<std::mutex> lk(core_->m);
    SocketCore& c = *core_;
    if (c.fd < 0) return Fail(WSAENOTSOCK);
    int h = how == receives ? SHUT_RD : how == sends ? SHUT_WR : how == both ? SHUT_RDWR : -1;
    if (h < 0) return Fail(WSAEINVAL);
    if (::shutdown(c.fd, h) != 0) return Fail(SocketErrorFromErrno(errno));
    // Lets Send answer WSAESHUTDOWN without going to the system.
    if (how != receives) c.sendShut = true;
    return true;
}

// Does nothing on a closed socket, so the destructor may call it freely.
void AsyncSocket::Close() {
    uint64_t token = 0;
    {
        std::lock_guard<std::mutex> lk(core_->m);
        SocketCore& c = *core_;
        if (c.fd < 0) return;
        // Must come before close: once closed, the same descriptor number can be given to another
        // socket.
        Reactor::Get().Forget(c);
        ::close(c.fd);
        c.fd = -1;
        token = c.token;
        c.token = 0;  // queued notifications of this connection no longer match
        c.state = SockState::Closed;
        ResetFlags(c);
    }
    // Uses the saved token, as the core's is already 0, and runs with the lock released.
    Reactor::Get().Remove(token);
}

void AsyncSocket::SetReader(Reader reader) {
    std::lock_guard<std::mutex> lk(core_->m);
    core_->reader = std::move(reader);
}

void AsyncSocket::SetQuickAck(bool on) {
    std::lock_guard<std::mutex> lk(core_->m);
    core_->quickAck = on;
}

bool AsyncSocket::SetSockOpt(int optionName, const void* value, int len, int level) {
    std::lock_guard<std::mutex> lk(core_->m);
    if (core_->fd < 0) return Fail(WSAENOTSOCK);
    if (len < 0) return Fail(WSAEFAULT);
    if (::setsockopt(core_->fd, level, optionName, value, static_cast<socklen_t>(len)) != 0)
        return Fail(SocketErrorFromErrno(errno));
    return true;
}

// `len` holds the buffer size on entry and the number of bytes written on success; a failure
// leaves it alone.
bool AsyncSocket::GetSockOpt(int optionName, void* value, int* len, int level) {
    std::lock_guard<std::mutex> lk(core_->m);
    if (core_->fd < 0) return Fail(WSAENOTSOCK);
    if (!len || *len < 0) return Fail(WSAEFAULT);
    socklen_t l = static_cast<socklen_t>(*len);
    if (::getsockopt(core_->fd, level, optionName, value, &l) != 0) return Fail(SocketErrorFromErrno(errno));
    *len = static_cast<int>(l);
    return true;
}

bool AsyncSocket::GetPeerName(std::string& address, unsigned& port) {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    {
        std::lock_guard<std::mutex> lk(core_->m);
        if (core_->fd < 0) return Fail(WSAENOTSOCK);
        if (::getpeername(core_->fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return Fail(SocketErrorFromErrno(errno));
    }
    return AddressText(a, address, port);
}

// After a bind to port 0, this tells which port the system chose.
bool AsyncSocket::GetSockName(std::string& address, unsigned& port) {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    {
        std::lock_guard<std::mutex> lk(core_->m);
        if (core_->fd < 0) return Fail(WSAENOTSOCK);
        if (::getsockname(core_->fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return Fail(SocketErrorFromErrno(errno));
    }
    return AddressText(a, address, port);
}

// True from Create or Accept until Close, connected or not.
bool AsyncSocket::IsOpen() const {
    std::lock_guard<std::mutex> lk(core_->m);
    return core_->fd >= 0;
}

SOCKET AsyncSocket::GetSocketHandle() const {
    std::lock_guard<std::mutex> lk(core_->m);
    return core_->fd;
}

void AsyncSocket::Notify(int kind, int error, uint64_t token) {
    {
        std::lock_guard<std::mutex> lk(core_->m);
        SocketCore& c = *core_;
        // The test for 0 matters because a closed core's token is 0 too and would match.
        if (token == 0 || token != c.token) return;  // an earlier connection's, or closed
        // Cleared before the handler runs, so that an event arriving meanwhile can be queued anew.
        // Connect and close events have no such flag.
        if (kind == detail::kFdRead) c.readQueued = false;
        if (kind == detail::kFdWrite) c.writeQueued = false;
        if (kind == detail::kFdAccept) c.acceptQueued = false;
        Reactor::Get().Rearm(c);
    }
    // Handlers run with the lock released: they typically call Receive, Send or Close, which take
    // the same non-recursive mutex and would deadlock.
    switch (kind) {
    case detail::kFdConnect: OnConnect(error); break;
    case detail::kFdRead: OnReceive(error); break;
    case detail::kFdWrite: OnSend(error); break;
    case detail::kFdClose: OnClose(error); break;
    case detail::kFdAccept: OnAccept(error); break;
    default: break;
    }
}

}  // namespace pf
