// The link-file reader on arbitrary bytes: a damaged list is refused as a whole and leaves the
// registry as it was; a list that is taken writes back a file that reads to the same
// registry, and every text stays inside its field.
// link: shell
#include <cstdint>
#include <cstring>
#include <vector>

#include "shell/LinkRegistry.h"

#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CLinkRegistry reg;
    auto parent = std::make_unique<CLinkedOb>();
    parent->SetName("Stocks");
    parent->window = 1;
    parent->bound = 1;
    reg.AddGroup(std::move(parent));
    const std::vector<uint8_t> before = reg.SaveBytes();

    try {
        reg.LoadBytes(std::vector<uint8_t>(data, data + size));
    } catch (const pf::ArchiveError&) {
        FUZZ_CHECK(reg.SaveBytes() == before);
        return 0;
    }
    for (const LinkGroupCopy& g : reg.Snapshot()) {
        FUZZ_CHECK(g.parent.bound == 0);
        FUZZ_CHECK(strnlen(g.parent.symbol, kLinkTextSize) < kLinkTextSize);
        FUZZ_CHECK(strnlen(g.parent.name, kLinkTextSize) < kLinkTextSize);
        for (const CLinkedOb& c : g.children) {
            FUZZ_CHECK(c.window == -1 && c.bound == 0);
            FUZZ_CHECK(strnlen(c.symbol, kLinkTextSize) < kLinkTextSize);
        }
    }
    const std::vector<uint8_t> saved = reg.SaveBytes();
    CLinkRegistry again;
    again.LoadBytes(saved);
    FUZZ_CHECK(again.SaveBytes() == saved);
    return 0;
}
