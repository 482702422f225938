/*
 * Checks the byte tables that scramble traffic to and from the servers. A fixed input goes through
 * a client table and must give a known output, and the server table for the same connection and
 * direction must then restore the input. The other tests cover a heartbeat through
 * ScrambleForSend, inversion under changed settings, and the bit operations on their own.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "net/WireScrambler.h"

namespace {

constexpr std::array<uint8_t, 8> kInput{0x00, 0x01, 0x03, 0x2C, 0x41, 0x7F, 0x80, 0xFF};

struct Vector {
    const char* name;
    ServerConnection connection;
    WireDirection direction;
    std::array<uint8_t, 8> expected;
};

// Worked out by hand from the step lists with the default constants.
const Vector kVectors[] = {
    {"main receive", ServerConnection::Main, WireDirection::Receive, {0x5A, 0x4A, 0x6A, 0x98, 0x4E, 0xAD, 0x52, 0xA5}},
    {"option receive", ServerConnection::Option, WireDirection::Receive, {0x66, 0x76, 0x56, 0xA4, 0x72, 0x91, 0x6E, 0x99}},
    {"chart receive", ServerConnection::Chart, WireDirection::Receive, {0x66, 0x76, 0x56, 0xA4, 0x72, 0x91, 0x6E, 0x99}},
    {"main send", ServerConnection::Main, WireDirection::Send, {0x9B, 0x8B, 0x8F, 0x59, 0xAB, 0x6C, 0x93, 0x64}},
    {"option send", ServerConnection::Option, WireDirection::Send, {0xB1, 0xA1, 0x81, 0x73, 0xA5, 0x46, 0xB9, 0x4E}},
    {"chart send", ServerConnection::Chart, WireDirection::Send, {0xB1, 0xA1, 0x81, 0x73, 0xA5, 0x46, 0xB9, 0x4E}},
    {"gateway receive", ServerConnection::Gateway, WireDirection::Receive, kInput},
};

TEST(WireScrambler, FixedVectorsBothWays) {
    const CWireScrambler s;
    for (const auto& v : kVectors) {
        SCOPED_TRACE(v.name);
        std::array<uint8_t, 8> bytes = kInput;
        // Apply works in place. For main receive, 0x2C agrees with swapping its nibbles to 0xC2
        // and then 0xC2 xor 0x5A = 0x98; the gateway row expects its input unchanged.
        CWireScrambler::Apply(s.ClientTable(v.connection, v.direction), bytes.data(), bytes.size());
        EXPECT_EQ(bytes, v.expected);
        // The server's side of the same direction undoes it.
        CWireScrambler::Apply(s.ServerTable(v.connection, v.direction), bytes.data(), bytes.size());
        EXPECT_EQ(bytes, kInput);
    }
}

TEST(WireScrambler, HeartbeatOnTheWire) {
    const CWireScrambler s;
    const std::string hb{'\x01', '@', '\x03', '\0'};
    // 0x01, 0x03 and 0x00 become 8B, 8F and 9B, as in the main send vector. The closing zero byte
    // is part of the message, so four bytes must come out.
    EXPECT_EQ(s.ScrambleForSend(ServerConnection::Main, hb), std::string("\x8B\xBB\x8F\x9B", 4));
    EXPECT_EQ(s.ScrambleForSend(ServerConnection::Option, hb), std::string("\xA1\xB5\x81\xB1", 4));
}

TEST(WireScrambler, EveryTableIsAPermutationForOtherConstants) {
    CWireSettings cfg;
    cfg.mainRecvXor = 0x13;
    cfg.mainSendBitA = 0;
    cfg.mainSendBitB = 7;
    cfg.optionSendBitA = 3;
    cfg.optionSendBitB = 3;  // an exchange of a bit with itself changes nothing, still invertible
    ASSERT_TRUE(cfg.IsValid());
    const CWireScrambler s(cfg);
    for (auto c : {ServerConnection::Gateway, ServerConnection::Main, ServerConnection::Option, ServerConnection::Chart})
        for (auto d : {WireDirection::Receive, WireDirection::Send}) {
            const auto& t = s.ClientTable(c, d);
            const auto& inv = s.ServerTable(c, d);
            // Getting b back for all 256 values means that no two bytes share a table entry, which
            // makes the table a permutation.
            for (int b = 0; b < 256; ++b) EXPECT_EQ(inv[t[static_cast<size_t>(b)]], b);
        }
    // The bits of a byte are numbered 0 to 7, so 8 is the first index past the range.
    cfg.optionSendBitB = 8;
    EXPECT_FALSE(cfg.IsValid());
}

TEST(WireScrambler, SingleSteps) {
    EXPECT_EQ(SwapNibbles(0xA5), 0x5A);
    EXPECT_EQ(ExchangeBits(0b0000'0010, 1, 6), 0b0100'0000);
    EXPECT_EQ(ExchangeBits(0b0100'0010, 1, 6), 0b0100'0010);
    EXPECT_EQ(CWireSettings{}.gateways.at(0).port, 39898);
}

}  // namespace
