// An info bar document (".inf") from disk or a layout: arbitrary bytes are either refused whole
// (the document keeps its defaults) or are exactly eight bytes that write back unchanged.
// link: quotes
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "quotes/InfoBarDoc.h"

#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<uint8_t> defaults = CInfoBarViewDoc().StoreToBytes();
    CInfoBarViewDoc doc;
    std::string err;
    const std::span<const uint8_t> bytes(data, size);
    if (!doc.LoadFromBytes(bytes, &err)) {
        FUZZ_CHECK(!err.empty());
        FUZZ_CHECK(doc.StoreToBytes() == defaults);
        return 0;
    }
    FUZZ_CHECK(size == 8);
    FUZZ_CHECK(doc.StoreToBytes() == std::vector<uint8_t>(bytes.begin(), bytes.end()));
    return 0;
}
