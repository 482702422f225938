// An ARCA or INET book document (".arc", ".isl") from disk or a layout: arbitrary bytes are
// either refused whole (the document keeps what it had) or read completely, and a document
// read writes bytes that read back to the very same bytes.
// link: books
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "books/ARCA.h"

#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<uint8_t> defaults = CARCADoc().StoreToBytes();
    CARCADoc doc;
    std::string err;
    if (!doc.LoadFromBytes(std::span<const uint8_t>(data, size), &err)) {
        FUZZ_CHECK(!err.empty());
        FUZZ_CHECK(doc.StoreToBytes() == defaults);
        return 0;
    }
    FUZZ_CHECK(doc.GetLogFont().faceName.size() <= 3 * 32);
    // Reading normalises (face-name padding, unmapped characters); after that it is stable.
    const std::vector<uint8_t> once = doc.StoreToBytes();
    CARCADoc again;
    FUZZ_CHECK(again.LoadFromBytes(once, &err));
    FUZZ_CHECK(again.StoreToBytes() == once);
    return 0;
}
