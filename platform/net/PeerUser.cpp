#include "platform/net/PeerUser.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace pf {

namespace {

// The owner of the TCP socket whose local end is `local` and remote end `remote`, as the kernel
// lists it. Addresses are printed as the raw 32-bit value and ports in host order.
std::optional<uint32_t> TcpOwner(const sockaddr_in& local, const sockaddr_in& remote) {
    std::FILE* f = std::fopen("/proc/net/tcp", "re");
    if (!f) return std::nullopt;
    std::optional<uint32_t> uid;
    char line[512];
    if (!std::fgets(line, sizeof line, f)) {   // the heading
        std::fclose(f);
        return std::nullopt;
    }
    while (std::fgets(line, sizeof line, f)) {
        unsigned localAddr = 0, localPort = 0, remAddr = 0, remPort = 0, owner = 0;
        unsigned long inode = 0;
        // sl: local rem st tx:rx tr:when retrnsmt uid timeout inode
        if (std::sscanf(line, " %*d: %8X:%4X %8X:%4X %*X %*X:%*X %*X:%*X %*X %u %*d %lu", &localAddr, &localPort,
                        &remAddr, &remPort, &owner, &inode) != 6)
            continue;
        if (localAddr == local.sin_addr.s_addr && localPort == ntohs(local.sin_port) &&
            remAddr == remote.sin_addr.s_addr && remPort == ntohs(remote.sin_port)) {
            // A socket no process holds any more (closed, lingering) is listed with user 0:
            // its owner is unknown.
            if (inode != 0) uid = owner;
            break;
        }
    }
    std::fclose(f);
    return uid;
}

}  // namespace

std::optional<uint32_t> PeerUserId(SOCKET fd) {
    if (fd < 0) return std::nullopt;
    sockaddr_storage ours{};
    socklen_t len = sizeof ours;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&ours), &len) != 0) return std::nullopt;
    if (ours.ss_family == AF_UNIX) {
        ucred cred{};
        socklen_t clen = sizeof cred;
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &clen) != 0) return std::nullopt;
        return static_cast<uint32_t>(cred.uid);
    }
    if (ours.ss_family != AF_INET) return std::nullopt;
    sockaddr_in peer{};
    socklen_t plen = sizeof peer;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &plen) != 0 || peer.sin_family != AF_INET)
        return std::nullopt;
    sockaddr_in local{};
    std::memcpy(&local, &ours, sizeof local);
    // Only a peer on this machine has its socket in our table.
    if ((ntohl(peer.sin_addr.s_addr) >> 24) != 127) return std::nullopt;
    // The peer's socket: its local end is our remote end, and the other way round.
    return TcpOwner(peer, local);
}

bool PeerIsSameUser(SOCKET fd) {
    const std::optional<uint32_t> uid = PeerUserId(fd);
    return uid && *uid == static_cast<uint32_t>(::geteuid());
}

}  // namespace pf
