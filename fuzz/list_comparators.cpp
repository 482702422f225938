// The list sorts' comparators on cell texts from the servers: records cut from the input are
// sorted by text and by number. Nothing reads past a record, every comparison is antisymmetric,
// and the sorted records come out in order.
// link: shell_controls
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "shell/controls/ListComparators.h"

#include "FuzzCheck.h"

namespace {

int Sign(int v) { return (v > 0) - (v < 0); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // First byte: the record width (1..64); the rest: the records, the last one padded.
    const size_t width = static_cast<size_t>(data[0] % 64) + 1;
    const size_t count = std::min<size_t>((size - 1 + width - 1) / width, 64);
    if (count == 0) return 0;
    // Each record in its own allocation, so that a read past its width is caught.
    std::vector<std::vector<char>> recs(count);
    for (size_t i = 0; i < count; ++i) {
        recs[i].assign(width, '\0');
        const size_t from = 1 + i * width;
        if (from < size) std::copy(data + from, data + std::min(size, from + width), recs[i].begin());
    }
    SetCompareRecordWidth(width);
    using Cmp = int (*)(const void*, const void*);
    for (Cmp cmp : {CompareTextAscending, CompareTextDescending, CompareNumbersAscending, CompareNumbersDescending}) {
        for (size_t i = 0; i < count; ++i)
            for (size_t j = 0; j < count; ++j)
                FUZZ_CHECK(Sign(cmp(recs[i].data(), recs[j].data())) == -Sign(cmp(recs[j].data(), recs[i].data())));
        std::vector<const char*> order;
        for (const auto& r : recs) order.push_back(r.data());
        std::stable_sort(order.begin(), order.end(), [&](const char* a, const char* b) { return cmp(a, b) < 0; });
        for (size_t i = 1; i < order.size(); ++i) FUZZ_CHECK(cmp(order[i - 1], order[i]) <= 0);
    }
    SetCompareRecordWidth(0);
    (void)ReadLeadingNumber(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
