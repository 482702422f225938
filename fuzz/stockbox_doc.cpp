// A stock box ".sto" file from disk or a layout: arbitrary bytes are either refused whole
// (the document keeps what it had) or read completely; a document read writes bytes that
// read back to the very same bytes, and every step and splitter position is a number.
// link: stockbox
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "stockbox/StockBoxDoc.h"

#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CStockBoxDoc doc;
    static const std::vector<uint8_t> defaults = CStockBoxDoc().StoreToBytes();
    std::string err;
    if (!doc.LoadFromBytes(std::span<const uint8_t>(data, size), &err)) {
        FUZZ_CHECK(!err.empty());
        FUZZ_CHECK(doc.StoreToBytes() == defaults);
        return 0;
    }
    for (double v : {doc.GetDowntickAmount(), doc.GetUpStep(), doc.GetDownStep(), doc.GetRightStep(),
                     doc.GetLeftStep(), doc.GetPriceStep(), doc.GetSplitterFraction(0), doc.GetSplitterFraction(1)})
        FUZZ_CHECK(std::isfinite(v));
    pf::LogFont lf;
    for (int i = 0; i < CStockBoxDoc::FontCount; ++i) {
        FUZZ_CHECK(doc.GetFont(i, &lf));
        FUZZ_CHECK(lf.faceName.size() <= 3 * 32);
    }
    // Reading normalises (face-name padding, unmapped characters); after that it is stable.
    const std::vector<uint8_t> once = doc.StoreToBytes();
    CStockBoxDoc again;
    FUZZ_CHECK(again.LoadFromBytes(once, &err));
    FUZZ_CHECK(again.StoreToBytes() == once);
    return 0;
}
