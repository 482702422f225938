#pragma once
// Bytes of a document written out by hand, in the archive's little-endian layout, for the
// fixtures the document tests compare against.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct ArchiveBytes {
    std::vector<uint8_t> v;
    ArchiveBytes& u8(uint8_t x) {
        v.push_back(x);
        return *this;
    }
    ArchiveBytes& u16(uint16_t x) { return u8(static_cast<uint8_t>(x)).u8(static_cast<uint8_t>(x >> 8)); }
    ArchiveBytes& i32(int32_t x) {
        const auto u = static_cast<uint32_t>(x);
        for (int s = 0; s < 32; s += 8) u8(static_cast<uint8_t>(u >> s));
        return *this;
    }
    ArchiveBytes& f64(double d) {
        uint64_t u = 0;
        std::memcpy(&u, &d, 8);
        for (int s = 0; s < 64; s += 8) u8(static_cast<uint8_t>(u >> s));
        return *this;
    }
    ArchiveBytes& raw(const char* s, size_t n) {
        v.insert(v.end(), s, s + n);
        return *this;
    }
    ArchiveBytes& raw(const std::vector<uint8_t>& bytes) {
        v.insert(v.end(), bytes.begin(), bytes.end());
        return *this;
    }
    // A short string: its one-byte length, then its bytes.
    ArchiveBytes& str(const std::string& s) { return u8(static_cast<uint8_t>(s.size())).raw(s.data(), s.size()); }
};
