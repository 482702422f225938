// A futures order box document (".fut") from disk or a layout: arbitrary bytes are either
// refused whole (the document keeps its defaults) or read completely with every value inside
// what the program writes, and what was read writes bytes that read back to the same bytes.
// link: futures
#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "futures/StockBoxFuturesViewDoc.h"
#include "platform/base/Codepage.h"

#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<uint8_t> defaults = CStockBoxFuturesViewDoc().StoreToBytes();
    CStockBoxFuturesViewDoc doc;
    std::string err;
    if (!doc.LoadFromBytes(std::span<const uint8_t>(data, size), &err)) {
        FUZZ_CHECK(!err.empty());
        FUZZ_CHECK(doc.StoreToBytes() == defaults);
        return 0;
    }
    FUZZ_CHECK(doc.priceFilterStep >= 1);
    FUZZ_CHECK(doc.defaultQuantity >= 1 && doc.quantityStep >= 1);
    FUZZ_CHECK(pf::Utf8ToCp932(doc.symbol).size() <= CStockBoxFuturesViewDoc::kMaxSymbolBytes);
    FUZZ_CHECK(doc.defaultOrderType == "LMT" || doc.defaultOrderType == "MKT" || doc.defaultOrderType == "STP" ||
               doc.defaultOrderType == "STL");
    FUZZ_CHECK(std::string("DMSGI").find(doc.defaultTif) != std::string::npos);
    std::vector<int32_t> order(doc.columnOrder.begin(), doc.columnOrder.end());
    std::sort(order.begin(), order.end());
    for (size_t i = 0; i < order.size(); ++i) FUZZ_CHECK(order[i] == static_cast<int32_t>(i));
    for (int32_t v : {doc.boxWidth, doc.boxHeight, doc.bidPaneWidth, doc.bidPaneHeight, doc.askPaneWidth,
                      doc.askPaneHeight, doc.timeOfSalePaneWidth, doc.timeOfSalePaneHeight})
        FUZZ_CHECK(v >= 0 && v <= CStockBoxFuturesViewDoc::kMaxPixels);
    const std::vector<uint8_t> once = doc.StoreToBytes();
    CStockBoxFuturesViewDoc again;
    FUZZ_CHECK(again.LoadFromBytes(once, &err));
    FUZZ_CHECK(again.StoreToBytes() == once);
    return 0;
}
