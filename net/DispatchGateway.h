#pragma once
// The gateway's one message, SRV_SERVER_ADDRESS, and where the dispatcher keeps what it says:
// the host and port of the main, option and chart server, which the connection state machine
// connects to. The reader and composer are shared with the simulated gateway.
//
// Threading: the dispatcher stores, the user-interface thread reads; both under the store's
// own lock, so a reader never sees half a host.
#include <optional>
#include <string>
#include <string_view>

#include "net/ServerFrame.h"

// Longest host text the client keeps from the gateway.
inline constexpr size_t kMaxServerHostLength = 23;

// SRV_SERVER_ADDRESS: SOH which host ':' port ETX; which '0' main, '1' option, '2' chart.
struct CServerAddressMsg {
    char which = '0';
    std::string host;
    int port = 0;
};
// nullopt for a `which` outside '0'..'2', an empty or over-long host, one holding ':' or a
// separator, or a port outside 1..65535.
std::optional<std::string> ComposeServerAddress(const CServerAddressMsg& m);
// false for anything else than such a frame: no colon, an empty or over-long host, a port that
// is not a decimal number in 1..65535, a control byte inside.
bool ReadServerAddress(std::string_view frame, CServerAddressMsg& out);

struct CServerAddress {
    std::string host;  // empty until the gateway named the server
    int port = 0;
};

// Main, option or chart server (the gateway itself has no stored address).
void StoreServerAddress(ServerConnection server, std::string_view host, int port);
CServerAddress GetServerAddress(ServerConnection server);
void ClearServerAddresses();
