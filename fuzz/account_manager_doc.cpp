// An account manager document (".acc") from disk or a layout: arbitrary bytes are either
// refused whole (the document keeps its default) or are exactly four bytes that write back
// unchanged.
// link: trademgr
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "trademgr/AccountManagerDoc.h"

#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<uint8_t> defaults = CAccountManagerDoc().StoreToBytes();
    CAccountManagerDoc doc;
    std::string err;
    const std::span<const uint8_t> bytes(data, size);
    if (!doc.LoadFromBytes(bytes, &err)) {
        FUZZ_CHECK(!err.empty());
        FUZZ_CHECK(doc.StoreToBytes() == defaults);
        return 0;
    }
    FUZZ_CHECK(size == 4);
    FUZZ_CHECK(doc.StoreToBytes() == std::vector<uint8_t>(bytes.begin(), bytes.end()));
    return 0;
}
