// A tick chart document (".cht") from disk or a layout: arbitrary bytes are either refused
// whole (the document keeps its defaults) or read completely, with a key of at most 63 bytes,
// a bar width of 1 to 100 and at least one tick per candle, and a document read writes bytes
// that read back the same.
// link: charts
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "charts/ChartTickViewDoc.h"

#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CChartTickViewDoc doc;
    const std::vector<uint8_t> defaults = doc.StoreToBytes();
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
    FUZZ_CHECK(doc.settings.ticksPerCandle >= 1);
    FUZZ_CHECK(doc.settings.chartStyle == 2 || doc.settings.chartStyle == 3);
    const std::vector<uint8_t> once = doc.StoreToBytes();
    CChartTickViewDoc again;
    FUZZ_CHECK(again.LoadFromBytes(once, &err));
    FUZZ_CHECK(again.StoreToBytes() == once);
    return 0;
}
