// The field helpers on arbitrary frames with arbitrary field counts and limits: never a write
// past a field or a read past the given length, and every field stays terminated.
// link: net platform_threads platform_base
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "net/FieldHelpers.h"

#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    const int n = data[0] % 40;
    const int number = data[1] % 40;
    const int limit = data[2] % 80;
    const char delimiter = static_cast<char>(data[3]);
    data += 4;
    size -= 4;
    // An exact-size copy so that any read past `size` is caught.
    std::unique_ptr<char[]> text(new char[size ? size : 1]);
    if (size) std::memcpy(text.get(), data, size);
    const int len = static_cast<int>(size);

    std::vector<CommaField> f64(static_cast<size_t>(n));
    const int got = SplitCommaFields(text.get(), len, f64.data(), n);
    FUZZ_CHECK(got >= 0 && got <= n);
    for (auto& f : f64) FUZZ_CHECK(std::memchr(f, '\0', sizeof f) != nullptr);

    std::vector<CommaField16> f16(static_cast<size_t>(n));
    for (auto& f : f16) f[0] = '\0';
    FUZZ_CHECK(SplitCommaFields16(text.get(), len, f16.data(), n) <= n);
    for (auto& f : f16) FUZZ_CHECK(std::memchr(f, '\0', sizeof f) != nullptr);

    std::vector<char> out(static_cast<size_t>(limit) + 1);
    const int r = GetDelimitedField(text.get(), len, out.data(), number, limit + 1, delimiter);
    FUZZ_CHECK(r == 0 || r == number || r == number - 1);
    FUZZ_CHECK(std::strlen(out.data()) <= static_cast<size_t>(limit));
    GetCommaField(text.get(), len, out.data(), number, limit + 1);
    FUZZ_CHECK(std::strlen(out.data()) <= static_cast<size_t>(limit));

    const int copied = ExtractField(text.get(), len, number, out.data(), limit);
    FUZZ_CHECK(copied >= 0 && copied <= limit && out[static_cast<size_t>(copied)] == '\0');
    return 0;
}
