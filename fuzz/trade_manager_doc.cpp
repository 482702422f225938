// A trade manager document (".tra") from disk or a layout: arbitrary bytes are either refused
// whole (the document keeps its defaults) or are exactly 1,836 bytes that write back unchanged.
// link: trademgr
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "trademgr/TradeManagerDoc.h"

#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<uint8_t> defaults = CTradeManagerDoc().StoreToBytes();
    CTradeManagerDoc doc;
    std::string err;
    const std::span<const uint8_t> bytes(data, size);
    if (!doc.LoadFromBytes(bytes, &err)) {
        FUZZ_CHECK(!err.empty());
        FUZZ_CHECK(doc.StoreToBytes() == defaults);
        return 0;
    }
    FUZZ_CHECK(size == static_cast<size_t>(kTradeManagerDocBytes));
    FUZZ_CHECK(doc.StoreToBytes() == std::vector<uint8_t>(bytes.begin(), bytes.end()));
    return 0;
}
