// Typed limit and trail prices of the futures ladder: the first byte picks the notation (bit 0
// the fraction flag, the rest the fraction code), the remaining bytes are the text. A read
// price is finite and not negative, and only texts of the notation's characters give one.
// link: futures
#include <cmath>
#include <cstdint>
#include <string_view>

#include "futures/FuturesDepth.h"

#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int fraction = data[0] & 1;
    const char code = static_cast<char>('a' + (data[0] >> 1) % 8);   // 'a' to 'h': codes and non-codes
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::optional<double> v = CFuturesDepth::ReadTypedPrice(text, fraction, code);
    if (!v) return 0;
    FUZZ_CHECK(std::isfinite(*v));
    FUZZ_CHECK(*v >= 0);
    const bool fractionText = fraction == 1 && code >= 'a' && code <= 'f';
    for (char c : text) FUZZ_CHECK((c >= '0' && c <= '9') || c == ' ' || (!fractionText && c == '.'));
    return 0;
}
