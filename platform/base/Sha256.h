#pragma once
// SHA-256 (FIPS 180-4) of a byte string, for one-way tokens that must not reveal what they were
// made from. Not for files or signatures (platform/ftp verifies those with OpenSSL).
//
// Threading: pure functions; any thread.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace pf {

std::array<uint8_t, 32> Sha256(std::string_view bytes);
// The digest as 64 lower-case hex digits.
std::string Sha256Hex(std::string_view bytes);

}  // namespace pf
