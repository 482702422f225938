// The European box documents (".eur" and ".xet") from disk or a layout: arbitrary bytes, read as
// either twin, are refused whole (the document keeps its defaults) or read completely with every
// value inside what the box writes, and what was read writes bytes that read back the same.
// link: eurobox
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "eurobox/EuroBoxDoc.h"

#include "FuzzCheck.h"

namespace {

void Check(EuroBoxDocFormat format, const uint8_t* data, size_t size) {
    const std::vector<uint8_t> defaults = CEuroBoxDoc(format).StoreToBytes();
    CEuroBoxDoc doc(format);
    std::string err;
    if (!doc.LoadFromBytes(std::span<const uint8_t>(data, size), &err)) {
        FUZZ_CHECK(!err.empty());
        FUZZ_CHECK(doc.StoreToBytes() == defaults);
        return;
    }
    for (const std::string* s : {&doc.symbol, &doc.spareText, &doc.route, &doc.qualifier, &doc.orderType, &doc.country})
        FUZZ_CHECK(s->size() <= CEuroBoxDoc::kMaxTextBytes);
    for (const auto* order : {&doc.bidColumnOrder, &doc.askColumnOrder}) {
        std::vector<int32_t> v(order->begin(), order->end());
        std::sort(v.begin(), v.end());
        for (size_t i = 0; i < v.size(); ++i) FUZZ_CHECK(v[i] == static_cast<int32_t>(i));
    }
    for (size_t i = 0; i < EuroBoxDocData::kColumns; ++i) {
        FUZZ_CHECK(doc.bidColumnWidths[i] >= 0 && doc.bidColumnWidths[i] <= CEuroBoxDoc::kMaxPixels);
        FUZZ_CHECK(doc.askColumnWidths[i] >= 0 && doc.askColumnWidths[i] <= CEuroBoxDoc::kMaxPixels);
    }
    for (pf::COLORREF c : doc.levelColors) FUZZ_CHECK(c <= 0xFFFFFF);
    FUZZ_CHECK(std::isfinite(doc.shortPriceOffset) && std::isfinite(doc.sparePrice));
    FUZZ_CHECK(doc.defaultQuantity >= 0 && doc.shareStep >= 0 && doc.timeInForceMinutes >= 0);
    const std::vector<uint8_t> once = doc.StoreToBytes();
    CEuroBoxDoc again(format);
    FUZZ_CHECK(again.LoadFromBytes(once, &err));
    FUZZ_CHECK(again.StoreToBytes() == once);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Check(EuroBoxDocFormat::Euronext, data, size);
    Check(EuroBoxDocFormat::Xetra, data, size);
    return 0;
}
