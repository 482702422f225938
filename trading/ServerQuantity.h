#pragma once
// Share and contract counts from the servers. A count outside 0 .. kMaxServerQuantity is a
// damaged field and is refused where the message is read; the sums that counts in range still
// build up (a position over many fills, the day's executed volume) saturate instead of
// wrapping into figures of the wrong sign.
#include <cerrno>
#include <climits>
#include <cstdlib>

inline constexpr int kMaxServerQuantity = 999'999'999;

inline bool IsServerQuantity(long long v) { return v >= 0 && v <= kMaxServerQuantity; }

// A count field as strtol reads it (an empty field is 0). False, `out` unchanged, for a count
// below 0 or above kMaxServerQuantity.
inline bool ReadServerQuantity(const char* text, int& out) {
    errno = 0;
    const long long v = std::strtoll(text, nullptr, 10);
    if (errno == ERANGE || !IsServerQuantity(v)) return false;
    out = static_cast<int>(v);
    return true;
}

// a + b held within int.
inline int SaturatedSum(long long a, long long b) {
    const long long v = a + b;
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}
