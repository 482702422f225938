// A currency converter document (".exr"): four bytes are read and written back unchanged;
// any other length is refused whole and the document keeps its default.
// link: quotes
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "quotes/ExchangeRateConverterDoc.h"

#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CExchangeRateConverterDoc doc;
    std::string err;
    const bool read = doc.LoadFromBytes(std::span<const uint8_t>(data, size), &err);
    FUZZ_CHECK(read == (size == 4));
    if (!read) {
        FUZZ_CHECK(!err.empty());
        FUZZ_CHECK(doc.Settings().alwaysOnTop == 0);
        return 0;
    }
    FUZZ_CHECK(doc.StoreToBytes() == std::vector<uint8_t>(data, data + size));
    return 0;
}
