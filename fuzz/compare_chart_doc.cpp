// A compare chart document (".chc") from disk or a layout: arbitrary bytes are either refused
// whole (the document keeps its defaults) or read completely, with at most ten symbols of at
// most 63 bytes, and a document read writes bytes that read back the same.
// link: charts
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "charts/ChartCompareViewDoc.h"

#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<uint8_t> defaults = CChartCompareViewDoc().StoreToBytes();
    CChartCompareViewDoc doc;
    std::string err;
    if (!doc.LoadFromBytes(std::span<const uint8_t>(data, size), &err)) {
        FUZZ_CHECK(!err.empty());
        FUZZ_CHECK(doc.StoreToBytes() == defaults);
        FUZZ_CHECK(doc.Loaded == 0);
        return 0;
    }
    FUZZ_CHECK(doc.Loaded == 1);
    const auto& d = doc.Settings();
    FUZZ_CHECK(d.symbols.size() <= static_cast<size_t>(CChartCompareViewDoc::kMaxSymbols));
    const std::vector<uint8_t> once = doc.StoreToBytes();
    CChartCompareViewDoc again;
    FUZZ_CHECK(again.LoadFromBytes(once, &err));
    FUZZ_CHECK(again.Settings().symbols.size() == d.symbols.size());
    FUZZ_CHECK(again.StoreToBytes() == once);
    return 0;
}
