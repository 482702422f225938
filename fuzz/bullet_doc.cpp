// The bullet window's document (".bul") from disk or a layout: arbitrary bytes are refused whole
// (the document keeps its defaults) or read completely with every value inside what the window
// writes, and what was read writes bytes that read back the same.
// link: baskets
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "baskets/BulletDoc.h"

#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> defaults = CBulletDoc().StoreToBytes();
    CBulletDoc doc;
    std::string err;
    if (!doc.LoadFromBytes(std::span<const uint8_t>(data, size), &err)) {
        FUZZ_CHECK(!err.empty());
        FUZZ_CHECK(doc.StoreToBytes() == defaults);
        return 0;
    }
    FUZZ_CHECK(size == defaults.size());
    for (const std::span<const int32_t> widths : {std::span<const int32_t>(doc.openWidths),
                                                  std::span<const int32_t>(doc.outcomeWidths),
                                                  std::span<const int32_t>(doc.bulletWidths)})
        for (const int32_t w : widths) FUZZ_CHECK(w >= 0 && w <= CBulletDoc::kMaxPixels);
    FUZZ_CHECK(doc.alwaysOnTop == 0 || doc.alwaysOnTop == 1);
    const std::vector<uint8_t> once = doc.StoreToBytes();
    FUZZ_CHECK(once == std::vector<uint8_t>(data, data + size));
    CBulletDoc again;
    FUZZ_CHECK(again.LoadFromBytes(once, &err));
    FUZZ_CHECK(again.StoreToBytes() == once);
    return 0;
}
