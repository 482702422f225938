// An exchange-rate table document (".exc") from disk or a layout: arbitrary bytes are either
// refused whole (the document keeps its defaults) or read completely, and a document read
// writes bytes that read back to the very same bytes.
// link: quotes
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "quotes/ExchangeRateTableDoc.h"

#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<uint8_t> defaults = CExchangeRateTableDoc().StoreToBytes();
    CExchangeRateTableDoc doc;
    std::string err;
    if (!doc.LoadFromBytes(std::span<const uint8_t>(data, size), &err)) {
        FUZZ_CHECK(!err.empty());
        FUZZ_CHECK(doc.StoreToBytes() == defaults);
        return 0;
    }
    FUZZ_CHECK(doc.Settings().font.faceName.size() <= 3 * 32);
    // Reading normalises the face name's padding; then it is stable.
    const std::vector<uint8_t> once = doc.StoreToBytes();
    CExchangeRateTableDoc again;
    FUZZ_CHECK(again.LoadFromBytes(once, &err));
    FUZZ_CHECK(again.StoreToBytes() == once);
    return 0;
}
