// An Axe document (".ham") from disk or a layout: arbitrary bytes are either refused whole
// (the document keeps its defaults) or read completely, with a table count the layout can use
// and symbols of at most 19 characters, and what was read writes bytes that read back to the
// same bytes.
// link: quotes
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "quotes/HammerDoc.h"

#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<uint8_t> defaults = CHammerDoc().StoreToBytes();
    CHammerDoc doc;
    std::string err;
    if (!doc.LoadFromBytes(std::span<const uint8_t>(data, size), &err)) {
        FUZZ_CHECK(!err.empty());
        FUZZ_CHECK(doc.StoreToBytes() == defaults);
        return 0;
    }
    const CHammerDocData& d = doc.Data();
    FUZZ_CHECK(d.tableCount >= 1 && d.tableCount <= CHammerDocData::kTables);
    for (const std::string& s : d.symbols) FUZZ_CHECK(s.size() <= 19);
    const std::vector<uint8_t> once = doc.StoreToBytes();
    CHammerDoc again;
    FUZZ_CHECK(again.LoadFromBytes(once, &err));
    FUZZ_CHECK(again.StoreToBytes() == once);
    return 0;
}
