// The link client's byte stream on arbitrary bytes, cut into reads of varying sizes: the input
// buffer never holds more than one read and one unfinished frame, every frame taken is SOH..ETX
// within the longest frame, and every frame read has a known instrument type or is ignored,
// with a symbol of at most 15 printable-or-high bytes.
// link: net
#include <cstdint>
#include <string>

#include "net/LinkFramer.h"

#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte picks the read size, as the socket would cut the stream.
    const size_t chunk = 1 + data[0] % 64 * 17;
    const char* p = reinterpret_cast<const char*>(data + 1);
    size_t left = size - 1;
    CLinkFramer framer;
    while (left > 0) {
        const size_t n = left < chunk ? left : chunk;
        if (!framer.Append(p, n)) FUZZ_CHECK(framer.Pending() == 0);
        FUZZ_CHECK(framer.Pending() <= n + CLinkFramer::kMaxFrame);
        p += n;
        left -= n;
        while (auto frame = framer.Next()) {
            FUZZ_CHECK(frame->size() >= 2 && frame->size() <= CLinkFramer::kMaxFrame);
            FUZZ_CHECK(frame->front() == '\x01' && frame->back() == '\x03');
            if (auto cmd = ParseLinkFrame(*frame)) {
                FUZZ_CHECK(!cmd->symbol.empty() && cmd->symbol.size() <= LinkCommand::kMaxSymbol);
                for (char c : cmd->symbol) FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f);
                const int type = LinkInstrumentType(cmd->kind);
                FUZZ_CHECK(type >= -1 && type <= 2);
            }
        }
        FUZZ_CHECK(framer.Pending() <= CLinkFramer::kMaxFrame);
    }
    return 0;
}
