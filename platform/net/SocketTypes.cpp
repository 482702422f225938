/*
 * Translates errno values and getaddrinfo results into the WSA numbers, keeps a last-error value
 * for each thread, and passes socket start-up and shutdown on to the process-wide reactor. The two
 * converters only return a number, so a caller that wants WSAGetLastError to report it must hand
 * it to WSASetLastError. The mapping loses detail, since several system codes share one result and
 * unlisted ones get a default.
 */
#include "platform/net/SocketTypes.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/net/Reactor.h"

namespace pf {

namespace {
// Starts at 0 on each thread. The converters leave it alone, so an old error stays until the
// thread sets another.
thread_local int t_lastError = 0;
}

int WSAGetLastError() { return t_lastError; }
void WSASetLastError(int error) { t_lastError = error; }

// Takes the errno value as an argument, so save errno before any call that may overwrite it.
int SocketErrorFromErrno(int err) {
    switch (err) {
    case 0: return 0;
    case EAGAIN: return WSAEWOULDBLOCK;
#if EWOULDBLOCK != EAGAIN
    // Compiled only where the two values differ; with equal values, a second case label would not
    // build.
    case EWOULDBLOCK: return WSAEWOULDBLOCK;
#endif
    case EINTR: return WSAEINTR;
    // A closed or invalid descriptor gives WSAENOTSOCK; WSAEBADF is never returned here.
    case EBADF: return WSAENOTSOCK;
    case ENOTSOCK: return WSAENOTSOCK;
    case EACCES: return WSAEACCES;
    case EPERM: return WSAEACCES;
    case EFAULT: return WSAEFAULT;
    case EINVAL: return WSAEINVAL;
    case EMFILE: return WSAEMFILE;
    case ENFILE: return WSAEMFILE;
    // Stays distinct from WSAEWOULDBLOCK: a non-blocking connect still under way reports
    // EINPROGRESS.
    case EINPROGRESS: return WSAEINPROGRESS;
    case EALREADY: return WSAEALREADY;
    case EMSGSIZE: return WSAEMSGSIZE;
    case EPROTONOSUPPORT: return WSAEPROTONOSUPPORT;
    case EOPNOTSUPP: return WSAEOPNOTSUPP;
    case EAFNOSUPPORT: return WSAEAFNOSUPPORT;
    case EADDRINUSE: return WSAEADDRINUSE;
    case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL;
    case ENETDOWN: return WSAENETDOWN;
    case ENETUNREACH: return WSAENETUNREACH;
    case ENETRESET: return WSAENETRESET;
    case ECONNABORTED: return WSAECONNABORTED;
    case ECONNRESET: return WSAECONNRESET;
    // Sending on a broken connection looks the same to callers as a reset by the peer.
    case EPIPE: return WSAECONNRESET;
    case ENOBUFS: return WSAENOBUFS;
    case ENOMEM: return WSAENOBUFS;
    case EISCONN: return WSAEISCONN;
    case ENOTCONN: return WSAENOTCONN;
    case ESHUTDOWN: return WSAESHUTDOWN;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ECONNREFUSED: return WSAECONNREFUSED;
    case EHOSTDOWN: return WSAEHOSTDOWN;
    case EHOSTUNREACH: return WSAEHOSTUNREACH;
    // An unlisted errno becomes WSAEINVAL, so that result does not prove a bad argument.
    default: return WSAEINVAL;
    }
}

int SocketErrorFromGai(int gaiError) {
    switch (gaiError) {
    case 0: return 0;
    case EAI_AGAIN: return WSATRY_AGAIN;
    case EAI_FAIL: return WSANO_RECOVERY;
    case EAI_NODATA: return WSANO_DATA;
    case EAI_ADDRFAMILY: return WSANO_DATA;
    case EAI_MEMORY: return WSAENOBUFS;
    // The real cause is in errno here, so call this right after getaddrinfo, before anything else
    // can change errno.
    case EAI_SYSTEM: return SocketErrorFromErrno(errno);
    // Covers EAI_NONAME and every other code not listed.
    default: return WSAHOST_NOT_FOUND;
    }
}

// Scans the table linearly; a number without a row, such as 5, gives "socket error 5", and 0 gives
// "socket error 0".
std::string SocketErrorName(int error) {
    struct Name {
        int code;
        const char* name;
    };
    static constexpr Name kNames[] = {
        {WSAEINTR, "WSAEINTR"}, {WSAEBADF, "WSAEBADF"}, {WSAEACCES, "WSAEACCES"},
        {WSAEFAULT, "WSAEFAULT"}, {WSAEINVAL, "WSAEINVAL"}, {WSAEMFILE, "WSAEMFILE"},
        {WSAEWOULDBLOCK, "WSAEWOULDBLOCK"}, {WSAEINPROGRESS, "WSAEINPROGRESS"},
        {WSAEALREADY, "WSAEALREADY"}, {WSAENOTSOCK, "WSAENOTSOCK"}, {WSAEMSGSIZE, "WSAEMSGSIZE"},
        {WSAEPROTONOSUPPORT, "WSAEPROTONOSUPPORT"}, {WSAEOPNOTSUPP, "WSAEOPNOTSUPP"},
        {WSAEAFNOSUPPORT, "WSAEAFNOSUPPORT"}, {WSAEADDRINUSE, "WSAEADDRINUSE"},
        {WSAEADDRNOTAVAIL, "WSAEADDRNOTAVAIL"}, {WSAENETDOWN, "WSAENETDOWN"},
        {WSAENETUNREACH, "WSAENETUNREACH"}, {WSAENETRESET, "WSAENETRESET"},
        {WSAECONNABORTED, "WSAECONNABORTED"}, {WSAECONNRESET, "WSAECONNRESET"},
        {WSAENOBUFS, "WSAENOBUFS"}, {WSAEISCONN, "WSAEISCONN"}, {WSAENOTCONN, "WSAENOTCONN"},
        {WSAESHUTDOWN, "WSAESHUTDOWN"}, {WSAETIMEDOUT, "WSAETIMEDOUT"},
        {WSAECONNREFUSED, "WSAECONNREFUSED"}, {WSAEHOSTDOWN, "WSAEHOSTDOWN"},
        {WSAEHOSTUNREACH, "WSAEHOSTUNREACH"}, {WSANOTINITIALISED, "WSANOTINITIALISED"},
        {WSAHOST_NOT_FOUND, "WSAHOST_NOT_FOUND"}, {WSATRY_AGAIN, "WSATRY_AGAIN"},
        {WSANO_RECOVERY, "WSANO_RECOVERY"}, {WSANO_DATA, "WSANO_DATA"},
    };
    for (const auto& n : kNames)
        if (n.code == error) return n.name;
    return "socket error " + std::to_string(error);
}

bool InitSockets() { return detail::Reactor::Get().Start(); }

void ShutdownSockets() { detail::Reactor::Get().Shutdown(); }

uint16_t FindFreeLoopbackPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname then writes the choice back into the
    // same structure.
    a.sin_port = 0;
    uint16_t port = 0;
    socklen_t len = sizeof a;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    // Still 0 if bind or getsockname failed; the descriptor is closed either way.
    return port;
}

}  // namespace pf
