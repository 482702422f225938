// The triggered-alerts window's document ("Alerts<n>.ale") from disk or a layout: arbitrary bytes
// are refused whole (the document keeps its defaults, with a reason) or read completely with
// every value inside what the window writes, and what was read writes the same 128 bytes back.
// link: alerts
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "alerts/AlertsViewDoc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> defaults = CAlertsViewDoc().StoreToBytes();
    CAlertsViewDoc doc;
    std::string err;
    if (!doc.LoadFromBytes(std::span<const uint8_t>(data, size), &err)) {
        FUZZ_CHECK(!err.empty());
        FUZZ_CHECK(doc.StoreToBytes() == defaults);
        return 0;
    }
    FUZZ_CHECK(size == CAlertsViewDoc::kFileBytes);
    FUZZ_CHECK(doc.alwaysOnTop == 0 || doc.alwaysOnTop == 1);
    for (const pf::COLORREF c : doc.colours) FUZZ_CHECK(c <= 0xFFFFFF);
    FUZZ_CHECK(doc.font.height >= -1000 && doc.font.height <= 1000 && doc.font.weight >= 0 && doc.font.weight <= 1000);
    const std::vector<uint8_t> once = doc.StoreToBytes();
    FUZZ_CHECK(once.size() == CAlertsViewDoc::kFileBytes);
    CAlertsViewDoc again;
    FUZZ_CHECK(again.LoadFromBytes(once, &err));
    FUZZ_CHECK(again.StoreToBytes() == once);
    return 0;
}
