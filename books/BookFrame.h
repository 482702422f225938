#pragma once
// Reading the book messages of one server frame (SOH, kind bytes, comma fields, ETX): the
// body's length up to the ETX and its comma fields, each bounded as every reader of comma
// fields cuts them.
#include <cstddef>
#include <cstring>
#include <string_view>

#include "net/FieldHelpers.h"

namespace books {

inline constexpr char kSoh = 0x01;
inline constexpr char kEtx = 0x03;

// Bytes from `from` up to the ETX (or the end).
inline int BodyLength(const char* m, int n, int from) {
    if (n <= from) return 0;
    const void* etx = std::memchr(m + from, kEtx, static_cast<size_t>(n - from));
    const int end = etx != nullptr ? static_cast<int>(static_cast<const char*>(etx) - m) : n;
    return end - from;
}

// The first N comma fields of a body; missing ones empty.
template <int N>
struct Fields {
    CommaField f[N];
    Fields(const char* body, int length) { SplitCommaFields(length > 0 ? body : "", length > 0 ? length : 0, f, N); }
    std::string_view operator[](int i) const { return f[i]; }
};

}  // namespace books
