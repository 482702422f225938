/*
 * Wraps one TCP descriptor behind calls that block, with time-outs where the caller asks for them.
 * Listen and Connect build a new descriptor in a local variable and store it in fd_ only once it
 * is usable, so a failed call leaves the object closed. Accept and WaitReadable wait through
 * WaitFor, which polls against a fixed deadline in PollFor. Failures leave a WSA error code for
 * the calling thread, translated from errno. The object owns fd_ alone: moves hand it over and
 * Close gives it up.
 */
#include "platform/net/BlockingSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <utility>

#include "platform/net/Reactor.h"

namespace pf {

namespace {

bool Fail(int error) {
    WSASetLastError(error);
    return false;
}

// Must directly follow the failing call, since any call in between may overwrite errno.
bool FailErrno() { return Fail(SocketErrorFromErrno(errno)); }

// poll with a deadline that survives EINTR.
int PollFor(int fd, short events, uint32_t timeout_ms, short& revents) {
    using Clock = std::chrono::steady_clock;
    // The deadline is fixed once, so signals cannot stretch the wait: with 500 ms asked and an
    // interruption after 200, the next poll gets about 300.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        // A negative time-out would make poll wait for ever, so a deadline already passed becomes
        // a poll that returns at once.
        if (left < 0) left = 0;
        pollfd p{fd, events, 0};
        int r = ::poll(&p, 1, static_cast<int>(left));
        if (r < 0 && errno == EINTR) continue;
        revents = p.revents;
        return r;
    }
}

bool SetTimeoutOption(int fd, int option, uint32_t ms) {
    if (fd < 0) return Fail(WSAENOTSOCK);
    timeval tv{};
    // Splits milliseconds into whole seconds and microseconds: 1500 gives tv_sec 1 and tv_usec
    // 500000.
    tv.tv_sec = static_cast<time_t>(ms / 1000);
    tv.tv_usec = static_cast<suseconds_t>((ms % 1000) * 1000);
    if (::setsockopt(fd, SOL_SOCKET, option, &tv, sizeof tv) != 0) return FailErrno();
    return true;
}

}  // namespace

BlockingSocket::~BlockingSocket() { Close(); }

// The source is left with INVALID_SOCKET, so two objects never close the same descriptor.
BlockingSocket::BlockingSocket(BlockingSocket&& other) noexcept : fd_(std::exchange(other.fd_, INVALID_SOCKET)) {}

BlockingSocket& BlockingSocket::operator=(BlockingSocket&& other) noexcept {
    // Without this test a self-move would close the very descriptor it is meant to keep.
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, INVALID_SOCKET);
    }
    return *this;
}

void BlockingSocket::Close() {
    if (fd_ >= 0) ::close(fd_);
    // Resetting the field makes a second Close, or the destructor after one, do nothing; the
    // number may by then belong to another file.
    fd_ = INVALID_SOCKET;
}

bool BlockingSocket::Listen(const std::string& address, uint16_t port, int backlog) {
    Close();
    sockaddr_in a{};
    int err = detail::ResolveIPv4(address, port, a, false);
    if (err != 0) return Fail(err);
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return FailErrno();
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, backlog) != 0) {
        // Saved before close, which may change errno.
        int e = errno;
        ::close(fd);
        return Fail(SocketErrorFromErrno(e));
    }
    fd_ = fd;
    return true;
}

WaitStatus BlockingSocket::WaitFor(short events, uint32_t timeout_ms) {
    if (fd_ < 0) {
        WSASetLastError(WSAENOTSOCK);
        return WaitStatus::Error;
    }
    short revents = 0;
    int r = PollFor(fd_, events, timeout_ms, revents);
    if (r < 0) {
        WSASetLastError(SocketErrorFromErrno(errno));
        return WaitStatus::Error;
    }
    if (r == 0) return WaitStatus::TimedOut;
    // poll counts a bad descriptor as an event, not as a failure, so it has to be picked out here.
    if (revents & POLLNVAL) {
        WSASetLastError(WSAENOTSOCK);
        return WaitStatus::Error;
    }
    // POLLHUP and POLLERR count as ready: the receive that follows reports them.
    return WaitStatus::Ready;
}

WaitStatus BlockingSocket::WaitReadable(uint32_t timeout_ms) { return WaitFor(POLLIN, timeout_ms); }

WaitStatus BlockingSocket::Accept(BlockingSocket& client, uint32_t timeout_ms, std::string* peerAddress) {
    WaitStatus w = WaitFor(POLLIN, timeout_ms);
    if (w != WaitStatus::Ready) return w;
    sockaddr_in a{};
    socklen_t len = sizeof a;
    // Non-blocking, so a client that gave up between the wait and here cannot hang us.
    int fd = ::accept4(fd_, reinterpret_cast<sockaddr*>(&a), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
        // A client lost before it was taken counts as a time-out, not an error, so a serving loop
        // simply waits again. This can come back before timeout_ms has passed.
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == ECONNABORTED || errno == EINTR)
            return WaitStatus::TimedOut;
        WSASetLastError(SocketErrorFromErrno(errno));
        return WaitStatus::Error;
    }
    // Receive and Send on the accepted socket rely on blocking calls, so the flag is taken off
    // again.
    int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    client = BlockingSocket(fd);
    if (peerAddress) {
        char text[INET_ADDRSTRLEN] = {};
        *peerAddress = ::inet_ntop(AF_INET, &a.sin_addr, text, sizeof text) ? text : "";
    }
    return WaitStatus::Ready;
}

bool BlockingSocket::Connect(const std::string& host, uint16_t port, uint32_t timeout_ms) {
    Close();
    sockaddr_in a{};
    int err = detail::ResolveIPv4(host, port, a, false);
    if (err != 0) return Fail(err);
    // Non-blocking only while connecting, so that poll and not the system's own connect time-out
    // limits the wait.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return FailErrno();
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        // After either error the connection attempt goes on in the background, and the poll below
        // waits for its outcome.
        if (errno != EINPROGRESS && errno != EINTR) {
            int e = errno;
            ::close(fd);
            return Fail(SocketErrorFromErrno(e));
        }
        short revents = 0;
        int r = PollFor(fd, POLLOUT, timeout_ms, revents);
        // A socket becomes writable when the attempt fails too; SO_ERROR tells the two apart. A
        // poll that ran out is turned into ETIMEDOUT, so all outcomes leave through one check.
        int soErr = 0;
        socklen_t len = sizeof soErr;
        if (r <= 0) soErr = r == 0 ? ETIMEDOUT : errno;
        else if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soErr, &len) != 0) soErr = errno;
        if (soErr != 0) {
            ::close(fd);
            return Fail(SocketErrorFromErrno(soErr));
        }
    }
    int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    fd_ = fd;
    return true;
}

int BlockingSocket::Receive(void* buf, int len) {
    if (fd_ < 0) {
        WSASetLastError(WSAENOTSOCK);
        return SOCKET_ERROR;
    }
    // Cast to size_t, a negative length would become a huge one and recv could write past the
    // buffer.
    if (len < 0) {
        WSASetLastError(WSAEFAULT);
        return SOCKET_ERROR;
    }
    for (;;) {
        ssize_t r = ::recv(fd_, buf, static_cast<size_t>(len), 0);
        if (r >= 0) return static_cast<int>(r);
        if (errno == EINTR) continue;
        WSASetLastError(SocketErrorFromErrno(errno));
        return SOCKET_ERROR;
    }
}

// Loops until done reaches len: for 10 bytes, a send of 6 leaves the next one to start at p + 6
// with 4 to go. If that one fails, `sent` reports 6. A len of 0 succeeds without a system call.
bool BlockingSocket::Send(const void* data, size_t len, size_t* sent) {
    size_t done = 0;
    auto report = [&] {
        if (sent) *sent = done;
    };
    if (fd_ < 0) {
        report();
        return Fail(WSAENOTSOCK);
    }
    const char* p = static_cast<const char*>(data);
    while (done < len) {
        // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error; otherwise SIGPIPE
        // would end the process by default.
        ssize_t r = ::send(fd_, p + done, len - done, MSG_NOSIGNAL);
        if (r > 0) {
            done += static_cast<size_t>(r);
            continue;
        }
        if (r < 0 && errno == EINTR) continue;
        int e = r == 0 ? EPIPE : errno;
        report();
        // A send time-out surfaces as EAGAIN on a blocking socket.
        return Fail(e == EAGAIN || e == EWOULDBLOCK ? WSAETIMEDOUT : SocketErrorFromErrno(e));
    }
    report();
    return true;
}

// The options belong to the descriptor, so they need an open socket and must be set again after a
// new Listen or Connect.
bool BlockingSocket::SetSendTimeout(uint32_t ms) { return SetTimeoutOption(fd_, SO_SNDTIMEO, ms); }
bool BlockingSocket::SetReceiveTimeout(uint32_t ms) { return SetTimeoutOption(fd_, SO_RCVTIMEO, ms); }

bool BlockingSocket::SetReceiveBuffer(int bytes) {
    if (fd_ < 0) return Fail(WSAENOTSOCK);
    if (::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes) != 0) return FailErrno();
    return true;
}

bool BlockingSocket::SetNoDelay(bool on) {
    if (fd_ < 0) return Fail(WSAENOTSOCK);
    const int value = on ? 1 : 0;
    if (::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &value, sizeof value) != 0) return FailErrno();
    return true;
}

// Only the sending side ends; fd_ stays open, so the peer's remaining data can still be received.
bool BlockingSocket::ShutdownSend() {
    if (fd_ < 0) return Fail(WSAENOTSOCK);
    if (::shutdown(fd_, SHUT_WR) != 0) return FailErrno();
    return true;
}

uint16_t BlockingSocket::LocalPort() const {
    if (fd_ < 0) return 0;
    sockaddr_in a{};
    socklen_t len = sizeof a;
    if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0) return 0;
    return ntohs(a.sin_port);
}

}  // namespace pf
