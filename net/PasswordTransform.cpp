/*
 * Builds and reads the password-change frame and does the byte shifting that hides its payload.
 * Composing converts each field for the wire, puts a comma before it, shifts the joined payload
 * and only then adds the frame bytes; reading undoes these steps in reverse. Both directions count
 * positions from the leading comma, so they must cut the payload at the same place.
 */
#include "net/PasswordTransform.h"

#include <array>
#include <cstdint>

#include "net/ServerFrame.h"

namespace {

constexpr unsigned kFirst = 0x20;   // ' '
constexpr unsigned kSpan = 95;      // ' ' .. '~'

// The shift of each position, cycled. Fixed: the servers hold the same table. No entry is a
// multiple of kSpan, so every printable byte really moves.
constexpr std::array<uint8_t, 11> kShifts = {23, 58, 5, 76, 41, 17, 94, 51, 30, 67, 12};

template <bool Forward>
std::string Transform(std::string_view in) {
    std::string out(in);
    for (size_t i = 0; i < out.size(); ++i) {
        const auto b = static_cast<unsigned char>(out[i]);
        if (b < kFirst || b >= kFirst + kSpan) continue;
        const unsigned shift = kShifts[i % kShifts.size()];
        const unsigned pos = b - kFirst;
        // Adding kSpan before subtracting keeps the unsigned value from wrapping below zero. The
        // leading comma has pos 12 and shift 23, so it moves to 35, which is 'C'; back again, (35
        // + 95 - 23) % 95 is 12.
        const unsigned moved = Forward ? (pos + shift) % kSpan : (pos + kSpan - shift) % kSpan;
        out[i] = static_cast<char>(kFirst + moved);
    }
    return out;
}

}  // namespace

std::string ObscurePasswordPayload(std::string_view payload) { return Transform<true>(payload); }

std::string RevealPasswordPayload(std::string_view obscured) { return Transform<false>(obscured); }

std::optional<std::string> ComposeChangePasswordRequest(const CPasswordChange& change) {
    std::string payload;
    for (const std::string* field : {&change.userName, &change.account, &change.oldPassword, &change.newPassword}) {
        const std::optional<std::string> wire = UserTextToWire(*field);
        if (!wire) return std::nullopt;
        payload += ',';
        payload += *wire;
    }
    std::string frame;
    frame.reserve(payload.size() + 3);
    frame += kFrameSoh;
    frame += 'g';
    frame += ObscurePasswordPayload(payload);
    frame += kFrameEtx;
    if (frame.size() > static_cast<size_t>(kMaxRequestLength)) return std::nullopt;
    return frame;
}

std::optional<CPasswordChange> ReadChangePasswordRequest(std::string_view frame) {
    if (frame.size() < 3 || frame.front() != kFrameSoh || frame[1] != 'g' || frame.back() != kFrameEtx)
        return std::nullopt;
    // The split has to wait until here, because a shifted byte can itself be a comma. The string
    // must outlive the views cut from it below.
    const std::string payload = RevealPasswordPayload(frame.substr(2, frame.size() - 3));
    if (payload.empty() || payload.front() != ',') return std::nullopt;
    std::string* fields[4];
    CPasswordChange out;
    fields[0] = &out.userName;
    fields[1] = &out.account;
    fields[2] = &out.oldPassword;
    fields[3] = &out.newPassword;
    size_t start = 1;
    for (int i = 0; i < 4; ++i) {
        const size_t comma = payload.find(',', start);
        const bool last = i == 3;
        // The first three fields must end at a comma and the fourth must not, so three fields or
        // five are both refused.
        if (last != (comma == std::string::npos)) return std::nullopt;
        const std::string_view wire =
            std::string_view(payload).substr(start, last ? std::string::npos : comma - start);
        if (!IsSafeFieldText(wire)) return std::nullopt;
        *fields[i] = WireTextToUser(wire);
        start = comma + 1;
    }
    return out;
}
