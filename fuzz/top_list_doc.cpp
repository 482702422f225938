// A top lists document (".top") from disk or a layout: arbitrary bytes are either refused whole
// (the document keeps its defaults) or read completely, with a period and a pane count the
// window can use, and what was read writes bytes that read back to the same bytes.
// link: quotes
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "quotes/TopTenViewDoc.h"

#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<uint8_t> defaults = CTopTenViewDoc().StoreToBytes();
    CTopTenViewDoc doc;
    std::string err;
    if (!doc.LoadFromBytes(std::span<const uint8_t>(data, size), &err)) {
        FUZZ_CHECK(!err.empty());
        FUZZ_CHECK(doc.StoreToBytes() == defaults);
        return 0;
    }
    const CTopTenDocData& d = doc.Data();
    FUZZ_CHECK(d.altPeriod >= 1);
    FUZZ_CHECK(d.paneCount == 1 || d.paneCount == 2);
    for (int pane = 0; pane < 2; ++pane)
        for (int n = 1; n <= CTopTenDocData::kOrderEntries; ++n) {
            const std::vector<int> order = doc.HeaderOrder(pane, n);
            FUZZ_CHECK(order.empty() || order.size() == static_cast<size_t>(n));
            for (int o : order) FUZZ_CHECK(o >= 0 && o < n);
        }
    const std::vector<uint8_t> once = doc.StoreToBytes();
    CTopTenViewDoc again;
    FUZZ_CHECK(again.LoadFromBytes(once, &err));
    FUZZ_CHECK(again.StoreToBytes() == once);
    return 0;
}
