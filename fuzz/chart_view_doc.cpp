// A chart document (".cha") from disk or a layout: arbitrary bytes are either refused whole
// (the document keeps its defaults) or read completely, with keys of at most 63 bytes and a
// bar spacing of 1 to 100, and a document read writes bytes that read back the same.
// link: charts
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "charts/ChartViewDoc.h"

#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CChartViewDoc doc;
    const std::vector<uint8_t> defaults = doc.StoreToBytes();   // the record ids differ per document
    std::string err;
    if (!doc.LoadFromBytes(std::span<const uint8_t>(data, size), &err)) {
        FUZZ_CHECK(!err.empty());
        FUZZ_CHECK(doc.StoreToBytes() == defaults);
        FUZZ_CHECK(doc.Loaded == 0);
        return 0;
    }
    FUZZ_CHECK(doc.Loaded == 1);
    FUZZ_CHECK(doc.symbol.size() <= kChartKeyMaxBytes * 3);   // UTF-8 of at most 63 code-page bytes
    FUZZ_CHECK(doc.barSpacing >= 1 && doc.barSpacing <= 100);
    const std::vector<uint8_t> once = doc.StoreToBytes();
    CChartViewDoc again;
    FUZZ_CHECK(again.LoadFromBytes(once, &err));
    FUZZ_CHECK(again.StoreToBytes() == once);
    return 0;
}
