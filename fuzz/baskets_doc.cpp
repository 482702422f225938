// The basket window's document (".bas") from disk or a layout: arbitrary bytes are refused whole
// (the document keeps its defaults) or read completely with every value inside what the window
// writes, and what was read writes bytes that read back the same.
// link: baskets
#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "baskets/BasketsDoc.h"

#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> defaults = CBasketsDoc().StoreToBytes();
    CBasketsDoc doc;
    std::string err;
    if (!doc.LoadFromBytes(std::span<const uint8_t>(data, size), &err)) {
        FUZZ_CHECK(!err.empty());
        FUZZ_CHECK(doc.StoreToBytes() == defaults);
        return 0;
    }
    FUZZ_CHECK(size == defaults.size());
    for (const int32_t w : doc.columnWidths) FUZZ_CHECK(w >= 0 && w <= CBasketsDoc::kMaxPixels);
    std::vector<int32_t> order(doc.columnOrder.begin(), doc.columnOrder.end());
    std::sort(order.begin(), order.end());
    for (size_t i = 0; i < order.size(); ++i) FUZZ_CHECK(order[i] == static_cast<int32_t>(i));
    FUZZ_CHECK(doc.alwaysOnTop == 0 || doc.alwaysOnTop == 1);
    const std::vector<uint8_t> once = doc.StoreToBytes();
    FUZZ_CHECK(once == std::vector<uint8_t>(data, data + size));
    CBasketsDoc again;
    FUZZ_CHECK(again.LoadFromBytes(once, &err));
    FUZZ_CHECK(again.StoreToBytes() == once);
    return 0;
}
