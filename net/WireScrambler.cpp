/*
 * Builds every lookup table once, in the constructor, so that scrambling a frame later costs one
 * lookup per byte. Each client table gets an inverse beside it in server_: what ScrambleForSend
 * writes is read back through ServerTable(c, Send). The methods that copy frames leave the tables
 * unchanged.
 */
#include "net/WireScrambler.h"

bool CWireSettings::IsValid() const {
    // ExchangeBits masks positions to three bits, so a position of 9 would act there as bit 1.
    return mainSendBitA < 8 && mainSendBitB < 8 && optionSendBitA < 8 && optionSendBitB < 8;
}

int CWireScrambler::Index(ServerConnection c, WireDirection d) {
    // Receive takes the even slot and Send the odd one: connection value 2 uses slots 4 and 5. The
    // constructor's table array must keep this order.
    return static_cast<int>(c) * 2 + (d == WireDirection::Send ? 1 : 0);
}

CWireScrambler::CWireScrambler(const CWireSettings& s) {
    for (unsigned v = 0; v < 256; ++v) {
        const auto b = static_cast<uint8_t>(v);
        // With the default constant, 0x12 becomes 0x21 and then 0x21 ^ 0x5A = 0x7B.
        const uint8_t mainRecv = static_cast<uint8_t>(SwapNibbles(b) ^ s.mainRecvXor);
        const uint8_t optRecv =
            static_cast<uint8_t>(SwapNibbles(static_cast<uint8_t>(b ^ s.optionRecvXor1)) ^ s.optionRecvXor2);
        const uint8_t mainSend = static_cast<uint8_t>(
            SwapNibbles(ExchangeBits(static_cast<uint8_t>(b ^ s.mainSendXor1), s.mainSendBitA, s.mainSendBitB)) ^
            s.mainSendXor2);
        const uint8_t optSend = SwapNibbles(static_cast<uint8_t>(
            ExchangeBits(static_cast<uint8_t>(b ^ s.optionSendXor1), s.optionSendBitA, s.optionSendBitB) ^
            s.optionSendXor2));

        const uint8_t table[8] = {b, b, mainRecv, mainSend, optRecv, optSend, optRecv, optSend};
        for (int i = 0; i < 8; ++i) {
            client_[static_cast<size_t>(i)][v] = table[i];
            // Writing at the mapped value stores the inverse, without a second formula to keep in
            // step.
            server_[static_cast<size_t>(i)][table[i]] = b;  // every step is a bijection
        }
    }
}

const CWireScrambler::Table& CWireScrambler::ClientTable(ServerConnection c, WireDirection d) const {
    return client_[static_cast<size_t>(Index(c, d))];
}

const CWireScrambler::Table& CWireScrambler::ServerTable(ServerConnection c, WireDirection d) const {
    return server_[static_cast<size_t>(Index(c, d))];
}

std::string CWireScrambler::ScrambleForSend(ServerConnection c, std::string_view frame) const {
    std::string out(frame);
    Apply(ClientTable(c, WireDirection::Send), out.data(), out.size());
    return out;
}

std::string CWireScrambler::Descramble(ServerConnection c, std::string_view received) const {
    std::string out(received);
    Apply(ClientTable(c, WireDirection::Receive), out.data(), out.size());
    return out;
}
