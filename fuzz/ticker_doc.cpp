// A ticker document (".tic") from disk or a layout: arbitrary bytes are either refused whole
// (the document keeps what it had) or read completely, with a price step in 1..99 and an order
// of the eight header columns, and a document read writes bytes that read back the same.
// link: quotes
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "quotes/TickerViewDoc.h"

#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<uint8_t> defaults = CTickerViewDoc().StoreToBytes();
    CTickerViewDoc doc;
    std::string err;
    if (!doc.LoadFromBytes(std::span<const uint8_t>(data, size), &err)) {
        FUZZ_CHECK(!err.empty());
        FUZZ_CHECK(doc.StoreToBytes() == defaults);
        return 0;
    }
    FUZZ_CHECK(doc.GetPriceStep() >= CTickerViewDoc::kMinPriceStep && doc.GetPriceStep() <= CTickerViewDoc::kMaxPriceStep);
    std::vector<bool> seen(kTickerHeaderColumns, false);
    for (int32_t c : doc.GetColumnOrder()) {
        FUZZ_CHECK(c >= 0 && c < kTickerHeaderColumns && !seen[static_cast<size_t>(c)]);
        seen[static_cast<size_t>(c)] = true;
    }
    for (const auto& s : doc.GetSymbolList()) FUZZ_CHECK(s != nullptr);
    const std::vector<uint8_t> once = doc.StoreToBytes();
    CTickerViewDoc again;
    FUZZ_CHECK(again.LoadFromBytes(once, &err));
    FUZZ_CHECK(again.GetSymbolList().size() == doc.GetSymbolList().size());
    FUZZ_CHECK(again.StoreToBytes() == once);
    return 0;
}
