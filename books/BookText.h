#pragma once
// Small text helpers of the book lists: bounded copies into fixed cells, the C library's
// lenient number reading (leading blanks, a sign, digits up to the first other character,
// 0 when nothing reads) and the four-decimal price form, all without allocating.
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <system_error>

namespace books {

// Copies at most N-1 bytes of `src` into `dst` and terminates it.
template <std::size_t N>
inline void CopyCell(char (&dst)[N], std::string_view src) {
    const std::size_t n = src.size() < N - 1 ? src.size() : N - 1;
    if (n != 0) std::memcpy(dst, src.data(), n);  // an empty view may hold no pointer
    dst[n] = '\0';
}

inline std::string_view TrimForNumber(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r' || s[i] == '\f' || s[i] == '\v')) ++i;
    s.remove_prefix(i);
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    return s;
}

// As atof: 0 when no number starts the text; never NaN or infinite.
inline double ParseDecimal(std::string_view text) {
    const std::string_view s = TrimForNumber(text);
    double v = 0.0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    if (r.ec != std::errc() || !std::isfinite(v)) return 0.0;
    return v;
}

// As atol, saturating instead of overflowing.
inline long ParseWhole(std::string_view text) {
    const std::string_view s = TrimForNumber(text);
    long v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec == std::errc::result_out_of_range) return (!s.empty() && s[0] == '-') ? -2147483647L : 2147483647L;
    if (r.ec != std::errc()) return 0;
    return v;
}

// "%.4f" of `value` into `buf` (terminated); the length written. A value too large for the
// cell is written as "0.0000".
template <std::size_t N>
inline std::size_t FormatPrice4(char (&buf)[N], double value) {
    static_assert(N >= 8);
    if (!std::isfinite(value)) value = 0.0;
    auto r = std::to_chars(buf, buf + N - 1, value, std::chars_format::fixed, 4);
    if (r.ec != std::errc()) {
        r = std::to_chars(buf, buf + N - 1, 0.0, std::chars_format::fixed, 4);
    }
    *r.ptr = '\0';
    return static_cast<std::size_t>(r.ptr - buf);
}

// "%d" of `value`.
template <std::size_t N>
inline std::size_t FormatWhole(char (&buf)[N], long value) {
    auto r = std::to_chars(buf, buf + N - 1, value);
    if (r.ec != std::errc()) r = std::to_chars(buf, buf + N - 1, 0);
    *r.ptr = '\0';
    return static_cast<std::size_t>(r.ptr - buf);
}

// The price a cell shows, read back: the value rounded as "%.4f" shows it, so prices that
// look alike compare alike.
inline double RoundedPrice(double value) {
    char buf[48];
    const std::size_t n = FormatPrice4(buf, value);
    return ParseDecimal(std::string_view(buf, n));
}

}  // namespace books
