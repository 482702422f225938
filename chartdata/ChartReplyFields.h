#pragma once
// The first N comma fields of a chart reply's body, split by the wire's splitter into fixed
// slots (each cut to its slot's width less the terminator), seen as views; fields past N are
// ignored. A view never reaches past its slot: the length of each filled field is taken once,
// bounded by the slot, and a field beyond the count filled reads as empty.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "net/FieldHelpers.h"

template <size_t N, class Field>
struct ChartReplyFields {
    static_assert(N > 0 && sizeof(Field) <= 256);

    explicit ChartReplyFields(std::string_view s) {
        const int len = static_cast<int>(std::min<size_t>(s.size(), INT32_MAX));
        int filled;
        if constexpr (sizeof(Field) == sizeof(CommaField16))
            filled = SplitCommaFields16(s.data(), len, f, static_cast<int>(N));
        else
            filled = SplitCommaFields(s.data(), len, f, static_cast<int>(N));
        n = std::min<size_t>(static_cast<size_t>(std::max(filled, 0)), N);
        for (size_t i = 0; i < n; ++i) lengths[i] = static_cast<uint8_t>(strnlen(f[i], sizeof(Field) - 1));
    }
    std::string_view operator[](size_t i) const {
        return i < n ? std::string_view(f[i], lengths[i]) : std::string_view{};
    }

    Field f[N];
    uint8_t lengths[N] = {};
    size_t n = 0;
};
