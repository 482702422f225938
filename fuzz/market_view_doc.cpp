// A market view document (".mar") from disk or a layout: arbitrary bytes are either refused
// whole (the document keeps what it had) or read completely, with every row reachable by its
// key on its own grid item, and a document read writes bytes that read back to the same rows.
// link: quotes
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "quotes/MarketViewDoc.h"

#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<uint8_t> defaults = CMarketViewDoc().StoreToBytes();
    CMarketViewDoc doc;
    std::string err;
    if (!doc.LoadFromBytes(std::span<const uint8_t>(data, size), &err)) {
        FUZZ_CHECK(!err.empty());
        FUZZ_CHECK(doc.StoreToBytes() == defaults);
        return 0;
    }
    const CMarketViewRowMap& map = doc.GetSymbolMap();
    for (const CMarketViewRow* row : map.Rows()) {
        FUZZ_CHECK(map.Lookup(row->m_strSymbol) == row);
        FUZZ_CHECK(row->m_nListRow >= 0 && static_cast<size_t>(row->m_nListRow) < map.GetCount());
    }
    for (int n = 1; n <= CMarketViewDoc::kColumnOrderEntries; ++n) {
        const std::vector<int> order = doc.HeaderOrder(n);
        FUZZ_CHECK(order.empty() || order.size() == static_cast<size_t>(n));
    }
    // A read reverses the rows that share a bucket, so two rounds give the first bytes again.
    const std::vector<uint8_t> once = doc.StoreToBytes();
    CMarketViewDoc again;
    FUZZ_CHECK(again.LoadFromBytes(once, &err));
    FUZZ_CHECK(again.GetSymbolMap().GetCount() == map.GetCount());
    const std::vector<uint8_t> twice = again.StoreToBytes();
    CMarketViewDoc third;
    FUZZ_CHECK(third.LoadFromBytes(twice, &err));
    FUZZ_CHECK(third.StoreToBytes() == once);
    return 0;
}
