#pragma once
// Per-byte wire scrambling of the main, option and chart connections, and the settings of the
// wire (scrambling constants and gateway endpoints).
//
// This is obfuscation that the servers expect, NOT encryption: anyone holding the constants
// (or a few captured frames) can undo it. Nothing secret relies on it.
//
// Each transform maps every byte of one connection and direction the same way, independently
// of position and history, so it is kept as a 256-entry table. The server side of each
// direction is the inverse table; the simulated servers use those.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "net/ServerFrame.h"

struct CGatewayEndpoint {
    std::string host;
    int port = 39898;
};

// Settings of the wire. The constants must equal those of the servers; the defaults below are
// the ones the simulated servers of this code base use. Loading them from the settings file
// belongs to the shell.
struct CWireSettings {
    // Main server, receive: swap the 4-bit halves, XOR mainRecvXor.
    uint8_t mainRecvXor = 0x5A;
    // Option and chart servers, receive: XOR optionRecvXor1, swap halves, XOR optionRecvXor2.
    uint8_t optionRecvXor1 = 0x3C;
    uint8_t optionRecvXor2 = 0xA5;
    // Main server, send: XOR mainSendXor1, exchange bits mainSendBitA/B, swap halves, XOR mainSendXor2.
    uint8_t mainSendXor1 = 0x6B;
    uint8_t mainSendBitA = 1;
    uint8_t mainSendBitB = 6;
    uint8_t mainSendXor2 = 0x2D;
    // Option and chart servers, send: XOR optionSendXor1, exchange bits optionSendBitA/B,
    // XOR optionSendXor2, swap halves.
    uint8_t optionSendXor1 = 0x71;
    uint8_t optionSendBitA = 2;
    uint8_t optionSendBitB = 5;
    uint8_t optionSendXor2 = 0x4E;

    // Preset gateway endpoints, tried in turn; loopback by default, where the simulator answers.
    std::vector<CGatewayEndpoint> gateways{{"127.0.0.1", 39898}};

    // Bit positions must be 0..7.
    bool IsValid() const;
};

// The single steps, exposed for tests and for anyone who has to reason about the wire.
inline constexpr uint8_t SwapNibbles(uint8_t b) { return static_cast<uint8_t>((b << 4) | (b >> 4)); }
inline constexpr uint8_t ExchangeBits(uint8_t b, unsigned i, unsigned j) {
    const unsigned x = ((b >> (i & 7u)) ^ (b >> (j & 7u))) & 1u;
    return static_cast<uint8_t>(b ^ ((x << (i & 7u)) | (x << (j & 7u))));
}

enum class WireDirection { Receive, Send };

class CWireScrambler {
public:
    using Table = std::array<uint8_t, 256>;

    CWireScrambler() : CWireScrambler(CWireSettings{}) {}
    explicit CWireScrambler(const CWireSettings& settings);

    // The client's table for a connection and direction (the gateway's is the identity).
    const Table& ClientTable(ServerConnection c, WireDirection d) const;
    // The server's table: inverse of the client's for the same direction. ServerTable(c,
    // Receive) scrambles what a server sends; ServerTable(c, Send) recovers what the client sent.
    const Table& ServerTable(ServerConnection c, WireDirection d) const;

    // In place over n bytes.
    static void Apply(const Table& t, uint8_t* bytes, size_t n) {
        for (size_t i = 0; i < n; ++i) bytes[i] = t[bytes[i]];
    }
    static void Apply(const Table& t, char* bytes, size_t n) {
        Apply(t, reinterpret_cast<uint8_t*>(bytes), n);
    }

    // Convenience: what the client sends for `frame` on connection c (copy), and what the
    // client reads from received bytes.
    std::string ScrambleForSend(ServerConnection c, std::string_view frame) const;
    std::string Descramble(ServerConnection c, std::string_view received) const;

private:
    static int Index(ServerConnection c, WireDirection d);
    std::array<Table, 8> client_{};
    std::array<Table, 8> server_{};
};
