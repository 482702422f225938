// An option chain document (".optChain") from disk or a layout: arbitrary bytes are either
// refused whole (the document keeps its defaults) or read completely with every value inside
// what the window writes, and what was read writes bytes that read back to the same bytes.
// link: options
#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "options/StockBoxOptionsViewDoc.h"

#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<uint8_t> defaults = CStockBoxOptionsViewDoc().StoreToBytes();
    CStockBoxOptionsViewDoc doc;
    std::string err;
    if (!doc.LoadFromBytes(std::span<const uint8_t>(data, size), &err)) {
        FUZZ_CHECK(!err.empty());
        FUZZ_CHECK(doc.StoreToBytes() == defaults);
        return 0;
    }
    FUZZ_CHECK(doc.symbol.size() <= CStockBoxOptionsViewDoc::kMaxSymbolBytes);
    FUZZ_CHECK(doc.monthSelection >= 0 && doc.monthSelection < CStockBoxOptionsViewDoc::kMonthItems);
    FUZZ_CHECK(doc.chainCount >= 0 && doc.chainCount <= 99);
    FUZZ_CHECK(doc.listsShown <= 3);
    for (const auto* order : {&doc.callsColumnOrder, &doc.putsColumnOrder}) {
        std::vector<int32_t> sorted(order->begin(), order->end());
        std::sort(sorted.begin(), sorted.end());
        for (size_t i = 0; i < sorted.size(); ++i) FUZZ_CHECK(sorted[i] == static_cast<int32_t>(i));
    }
    for (int32_t w : doc.callsColumnWidth) FUZZ_CHECK(w >= 0 && w <= CStockBoxOptionsViewDoc::kMaxPixels);
    for (int32_t w : doc.putsColumnWidth) FUZZ_CHECK(w >= 0 && w <= CStockBoxOptionsViewDoc::kMaxPixels);
    const std::vector<uint8_t> once = doc.StoreToBytes();
    CStockBoxOptionsViewDoc again;
    FUZZ_CHECK(again.LoadFromBytes(once, &err));
    FUZZ_CHECK(again.StoreToBytes() == once);
    return 0;
}
