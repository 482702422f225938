/*
 * Turns the gateway's address frames into stored endpoints and composes such frames. The
 * dispatcher parses a frame with ReadServerAddress, and only on success passes the result to
 * StoreServerAddress, at the index one above the frame's which digit. GetServerAddress hands back
 * a copy, so the caller needs no lock afterwards. One mutex covers the whole table.
 */
#include "net/DispatchGateway.h"

#include <array>
#include <charconv>
#include <mutex>

namespace {

std::mutex g_AddressLock;
std::array<CServerAddress, 4> g_Addresses;  // by connection index; [0] unused

}  // namespace

std::optional<std::string> ComposeServerAddress(const CServerAddressMsg& m) {
    if (m.which < '0' || m.which > '2' || m.host.empty() || m.host.size() > kMaxServerHostLength) return std::nullopt;
    // The reader splits at the first colon, so a host holding one would be parsed back wrongly.
    if (m.host.find(':') != std::string::npos || !IsSafeFieldText(m.host)) return std::nullopt;
    if (m.port <= 0 || m.port > 65535) return std::nullopt;
    return ComposeFrame(std::string{m.which}, {m.host + ':' + std::to_string(m.port)});
}

bool ReadServerAddress(std::string_view frame, CServerAddressMsg& out) {
    if (frame.size() < 4 || frame.size() > static_cast<size_t>(kMaxRequestLength)) return false;
    if (frame.front() != kFrameSoh || frame.back() != kFrameEtx) return false;
    if (frame[1] < '0' || frame[1] > '2') return false;
    // Drops SOH, the which byte and ETX: a 10-byte frame for "host:80" leaves those 7 characters,
    // with the colon at 4.
    const std::string_view p = frame.substr(2, frame.size() - 3);
    for (char c : p)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    const size_t colon = p.find(':');
    if (colon == 0 || colon == std::string_view::npos || colon > kMaxServerHostLength) return false;
    const std::string_view digits = p.substr(colon + 1);
    int port = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    // The end check refuses trailing text, including a second colon. Nothing is written to out
    // until every check has passed.
    if (digits.empty() || ec != std::errc{} || end != digits.data() + digits.size() || port <= 0 || port > 65535)
        return false;
    out.which = frame[1];
    out.host = std::string(p.substr(0, colon));
    out.port = port;
    return true;
}

void StoreServerAddress(ServerConnection server, std::string_view host, int port) {
    const auto i = static_cast<size_t>(server);
    if (i == 0 || i >= g_Addresses.size()) return;
    std::lock_guard g(g_AddressLock);
    // Host and port change under one lock, so a reader never pairs a new host with an old port.
    g_Addresses[i].host.assign(host.substr(0, kMaxServerHostLength));
    g_Addresses[i].port = port;
}

CServerAddress GetServerAddress(ServerConnection server) {
    const auto i = static_cast<size_t>(server);
    if (i == 0 || i >= g_Addresses.size()) return {};
    std::lock_guard g(g_AddressLock);
    return g_Addresses[i];
}

void ClearServerAddresses() {
    std::lock_guard g(g_AddressLock);
    for (auto& a : g_Addresses) a = {};
}
