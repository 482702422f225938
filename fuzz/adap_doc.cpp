// An ADAP ".ada" file from disk or a layout: arbitrary bytes are either refused whole (the
// document keeps its defaults) or read completely, and a document read writes bytes that read
// back to the very same bytes.
// link: books
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "books/ADAPDoc.h"

#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CADAPDoc doc;
    static const std::vector<uint8_t> defaults = CADAPDoc().StoreToBytes();
    std::string err;
    if (!doc.LoadFromBytes(std::span<const uint8_t>(data, size), &err)) {
        FUZZ_CHECK(!err.empty());
        FUZZ_CHECK(doc.StoreToBytes() == defaults);
        return 0;
    }
    FUZZ_CHECK(doc.GetFont().faceName.size() <= 3 * 32);
    // Reading normalises (face-name padding, unmapped characters); after that it is stable.
    const std::vector<uint8_t> once = doc.StoreToBytes();
    CADAPDoc again;
    FUZZ_CHECK(again.LoadFromBytes(once, &err));
    FUZZ_CHECK(again.StoreToBytes() == once);
    return 0;
}
