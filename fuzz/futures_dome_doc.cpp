// A futures DOM document (".dom") from disk or a layout: arbitrary bytes are either refused whole
// (the document keeps its defaults) or read completely with every value inside what the program
// writes, and what was read writes bytes that read back to the same bytes.
// link: futures
#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "futures/FuturesDomeDoc.h"

#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<uint8_t> defaults = CFuturesDomeDoc().StoreToBytes();
    CFuturesDomeDoc doc;
    std::string err;
    if (!doc.LoadFromBytes(std::span<const uint8_t>(data, size), &err)) {
        FUZZ_CHECK(!err.empty());
        FUZZ_CHECK(doc.StoreToBytes() == defaults);
        return 0;
    }
    FUZZ_CHECK(doc.printFilter >= 1);
    FUZZ_CHECK(doc.defaultQuantity >= 1 && doc.quantityStep >= 1);
    FUZZ_CHECK(doc.symbol.size() <= CFuturesDomeDoc::kMaxSymbolBytes);
    std::vector<int32_t> order(doc.timeOfSaleColumnOrder.begin(), doc.timeOfSaleColumnOrder.end());
    std::sort(order.begin(), order.end());
    for (size_t i = 0; i < order.size(); ++i) FUZZ_CHECK(order[i] == static_cast<int32_t>(i));
    for (int32_t v : {doc.domPaneWidth, doc.domPaneHeight, doc.depthPaneWidth, doc.depthPaneHeight,
                      doc.timeOfSalePaneWidth, doc.timeOfSalePaneHeight})
        FUZZ_CHECK(v >= 0 && v <= CFuturesDomeDoc::kMaxPixels);
    const std::vector<uint8_t> once = doc.StoreToBytes();
    CFuturesDomeDoc again;
    FUZZ_CHECK(again.LoadFromBytes(once, &err));
    FUZZ_CHECK(again.StoreToBytes() == once);
    return 0;
}
