// Arbitrary bytes, cut into arbitrary pieces, through every connection's descrambling and
// framer: every frame is SOH..ETX within its connection's limit, session replies come only
// from the main server, and the pieces never change what comes out.
// link: net platform_threads platform_base
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "net/FrameCutter.h"

#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t seed = data[0];
    ++data;
    --size;
    static const CWireScrambler scrambler;
    for (auto c : {ServerConnection::Gateway, ServerConnection::Main, ServerConnection::Option, ServerConnection::Chart}) {
        CFrameCutter whole(c, scrambler), pieces(c, scrambler);
        std::vector<std::string> a, b;
        auto check = [&](std::vector<std::string>& out) {
            return [&out, &whole](const char* f, int n, char tag) {
                FUZZ_CHECK(n >= 3 && n <= whole.FrameLimit());
                FUZZ_CHECK(f[0] == kFrameSoh && f[n - 1] == kFrameEtx);
                FUZZ_CHECK(tag == whole.Tag());
                FUZZ_CHECK(whole.Connection() == ServerConnection::Main || f[1] != 'L');
                out.emplace_back(f, static_cast<size_t>(n));
            };
        };
        whole.Feed(data, size, check(a));
        size_t pos = 0;
        unsigned step = seed;
        while (pos < size) {
            step = step * 1103515245u + 12345u;
            const size_t n = std::min<size_t>(size - pos, 1 + (step >> 16) % 64);
            pieces.Feed(data + pos, n, check(b));
            pos += n;
        }
        FUZZ_CHECK(a == b);

        // The same bytes into a small ring: whatever it keeps comes out whole.
        CInboundRing ring(4);
        pf::CriticalSection lock;
        CFrameCutter toRing(c, scrambler);
        toRing.FeedToRing(data, size, ring, lock);
        CInboundMessage m;
        while (ring.Take(m)) {
            FUZZ_CHECK(m.length >= 3 && m.text[0] == kFrameSoh && m.text[m.length - 1] == kFrameEtx);
            FUZZ_CHECK(m.text[m.length] == '\0');
        }
    }
    return 0;
}
