// An option order box document (".optBox") from disk or a layout: arbitrary bytes are either
// refused whole (the document keeps its defaults) or read completely with every value inside
// what the program writes, and what was read writes bytes that read back to the same bytes.
// link: options
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "options/OptionOrderBoxDoc.h"

#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<uint8_t> defaults = COptionOrderBoxDoc().StoreToBytes();
    COptionOrderBoxDoc doc;
    std::string err;
    if (!doc.LoadFromBytes(std::span<const uint8_t>(data, size), &err)) {
        FUZZ_CHECK(!err.empty());
        FUZZ_CHECK(doc.StoreToBytes() == defaults);
        return 0;
    }
    FUZZ_CHECK(doc.m_Symbol.size() <= COptionOrderBoxDoc::kMaxSymbolBytes);
    for (const std::string* t : {&doc.m_TifText, &doc.m_QualifierText, &doc.m_OrderTypeText, &doc.m_OpenCloseText,
                                 &doc.m_ExchangeText})
        FUZZ_CHECK(t->size() <= COptionOrderBoxDoc::kMaxTextBytes);
    for (int i = 0; i < OptionOrderBoxDocData::kColumnOrderEntries; ++i) {
        FUZZ_CHECK(doc.m_BidColumnOrder[static_cast<size_t>(i)] >= 0 && doc.m_BidColumnOrder[static_cast<size_t>(i)] < 50);
        FUZZ_CHECK(doc.m_AskColumnOrder[static_cast<size_t>(i)] >= 0 && doc.m_AskColumnOrder[static_cast<size_t>(i)] < 50);
    }
    for (int32_t w : doc.m_BidColumnWidths) FUZZ_CHECK(w >= 0 && w <= COptionOrderBoxDoc::kMaxPixels);
    for (int32_t w : doc.m_AskColumnWidths) FUZZ_CHECK(w >= 0 && w <= COptionOrderBoxDoc::kMaxPixels);
    FUZZ_CHECK(doc.m_AlwaysOnTop == 0 || doc.m_AlwaysOnTop == 1);
    const std::vector<uint8_t> once = doc.StoreToBytes();
    COptionOrderBoxDoc again;
    FUZZ_CHECK(again.LoadFromBytes(once, &err));
    FUZZ_CHECK(again.StoreToBytes() == once);
    return 0;
}
