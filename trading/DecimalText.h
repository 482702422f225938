#pragma once
// Numbers as the servers and the downloaded files write them: decimal text, read from its
// start the way the C library's atof and atoi read (leading blanks skipped, reading stops at
// the first character that cannot continue the number). Text that is no number, a number
// out of range and the words for infinity or "not a number" all read as 0, so no outside
// text can put a non-finite value into a figure.
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

inline double ParseDecimalText(std::string_view text) {
    if (text.size() > 256) text = text.substr(0, 256);  // no number is longer
    const std::string copy(text);
    errno = 0;
    const double v = std::strtod(copy.c_str(), nullptr);
    if (errno == ERANGE || !std::isfinite(v)) return 0.0;
    return v;
}

inline int ParseIntegerText(std::string_view text) {
    if (text.size() > 256) text = text.substr(0, 256);
    const std::string copy(text);
    errno = 0;
    const long v = std::strtol(copy.c_str(), nullptr, 10);
    if (errno == ERANGE || v < INT_MIN || v > INT_MAX) return 0;
    return static_cast<int>(v);
}
