// The outside alert window's document (".tra") from disk or a layout: arbitrary bytes are
// refused whole (the document keeps its defaults) or read completely with every value inside
// what the window writes; what was read writes version 2, which reads back the same.
// link: alerts
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "alerts/ActiveXAlertsDoc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> defaults = CActiveXAlertsDoc().StoreToBytes();
    CActiveXAlertsDoc doc;
    std::string err;
    if (!doc.LoadFromBytes(std::span<const uint8_t>(data, size), &err)) {
        FUZZ_CHECK(!err.empty());
        FUZZ_CHECK(doc.StoreToBytes() == defaults);
        return 0;
    }
    FUZZ_CHECK(doc.alwaysOnTop == 0 || doc.alwaysOnTop == 1);
    for (const std::string* s : {&doc.dataConfig, &doc.windowConfig}) {
        FUZZ_CHECK(s->size() <= ActiveXAlertsDocData::kMaxConfigBytes);
        for (const char c : *s) FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20);
    }
    const std::vector<uint8_t> once = doc.StoreToBytes();
    FUZZ_CHECK(once.size() >= 4 && once[0] == 2 && once[1] == 0 && once[2] == 0 && once[3] == 0);
    CActiveXAlertsDoc again;
    FUZZ_CHECK(again.LoadFromBytes(once, &err));
    FUZZ_CHECK(again.StoreToBytes() == once);
    return 0;
}
