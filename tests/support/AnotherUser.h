#pragma once
// For tests run as root: in a forked child, become the unprivileged user 65534 and connect to a
// loopback port. Only system calls, since the parent has threads. The connected descriptor, or
// the child ends with 2 (no user change) or 3 (no connection).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

namespace test_support {

inline constexpr uid_t kAnotherUser = 65534;

inline int ConnectAsAnotherUserInChild(uint16_t port) {
    if (::setgid(kAnotherUser) != 0 || ::setuid(kAnotherUser) != 0) ::_exit(2);
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) ::_exit(3);
    return fd;
}

}  // namespace test_support
