// Option chain requests a client sends to the simulated option server, and option keys: the
// reader accepts only what the chain view writes, and an accepted request is answered with rows
// the client's chain reader takes, ending with the end marker; a key decodes only when it
// composes back to itself.
// link: sim chartdata net platform_threads platform_base
#include <cstdint>
#include <string>

#include "net/MarketData.h"
#include "sim/MarketFeed.h"
#include "sim/OptionSeries.h"

#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view f(reinterpret_cast<const char*>(data), size);
    SimChainRequest r;
    if (ReadOptionChainRequest(f, r)) {
        FUZZ_CHECK(!r.underlying.empty() && r.underlying.size() <= 19 && r.count >= 0 && r.count <= 99);
        static CMarketFeed feed(1);
        const auto frames = feed.OptionChain(r, SymbolStatus::Known);
        FUZZ_CHECK(!frames.empty());
        for (size_t i = 0; i < frames.size(); ++i) {
            COptionChainRowMsg row;
            FUZZ_CHECK(ReadOptionChainRow(frames[i], row));
            FUZZ_CHECK((row.Marker() == '@') == (i + 1 == frames.size()));
        }
    }
    if (const auto code = DecodeOptionKey(f)) FUZZ_CHECK(OptionKey(code->underlying, code->month, code->call, code->strikeIndex) == f);
    return 0;
}
