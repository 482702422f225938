// A position monitor document (".pos") from disk or a layout: arbitrary bytes are either
// refused whole (the document keeps what it had) or read completely with a price step of 1 to
// 99, and a document read writes bytes that read back to the very same bytes.
// link: quotes
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "quotes/PositionMonitorDoc.h"

#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<uint8_t> defaults = CPositionMonitorViewDoc().StoreToBytes();
    CPositionMonitorViewDoc doc;
    std::string err;
    if (!doc.LoadFromBytes(std::span<const uint8_t>(data, size), &err)) {
        FUZZ_CHECK(!err.empty());
        FUZZ_CHECK(doc.StoreToBytes() == defaults);
        return 0;
    }
    const PositionMonitorSettings& s = doc.Settings();
    FUZZ_CHECK(s.priceStep >= 1 && s.priceStep <= 99);
    FUZZ_CHECK(s.font.faceName.size() <= 3 * 32);
    const auto order = doc.ColumnOrder();
    for (int32_t v : order) FUZZ_CHECK(v >= 0 && v < kPmColumnCount);
    // Reading normalises (face-name padding, unmapped characters, the step); then it is stable.
    const std::vector<uint8_t> once = doc.StoreToBytes();
    CPositionMonitorViewDoc again;
    FUZZ_CHECK(again.LoadFromBytes(once, &err));
    FUZZ_CHECK(again.StoreToBytes() == once);
    return 0;
}
