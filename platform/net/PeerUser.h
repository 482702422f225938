#pragma once
// Which user is at the other end of a connected local socket, so that a service meant for
// this user's programs refuses everyone else's. A unix socket asks the kernel (SO_PEERCRED);
// a TCP connection over loopback is looked up in /proc/net/tcp, where the peer's own socket
// (its address and port, connected to ours) is listed with the user that owns it.
//
// Threading: no state; any thread.
#include <cstdint>
#include <optional>

#include "platform/net/SocketTypes.h"

namespace pf {

// The user id owning the peer of `fd`; nullopt when it cannot be told (not connected, another
// family, the peer already gone).
std::optional<uint32_t> PeerUserId(SOCKET fd);

// True only when the peer's user is this process's effective user; an unknown peer is refused.
bool PeerIsSameUser(SOCKET fd);

}  // namespace pf
