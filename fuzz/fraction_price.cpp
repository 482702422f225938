// Prices of futures quotes as the server sends them: any text under any code parses to a number
// that formats, in both notations, into bounded text; a cut copy into a small buffer is a
// terminated prefix of the whole text.
// link: shell_controls
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "shell/controls/FractionPrice.h"

#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const char code = static_cast<char>(data[0]);
    const int digits = static_cast<int>(data[1] % 12) - 2;
    const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);

    const double v = ParseFractionPrice(text, code);
    for (int sign : {1, -1}) {
        std::string shown = FormatFractionPrice(v, sign, code);
        std::string compact = FormatFractionPriceCompact(v, sign, code);
        char buf[16];
        const size_t n = FormatFractionPrice(v, buf, sizeof buf, sign, code);
        FUZZ_CHECK(n < sizeof buf && buf[n] == '\0');
        FUZZ_CHECK(shown.compare(0, n, buf, n) == 0);
        if (IsFractionCode(code)) {
            FUZZ_CHECK(shown.size() <= 24 && compact.size() <= 23);
            std::string spaced = compact;
            InsertFractionBlank(spaced, code);
            FUZZ_CHECK(spaced.size() <= compact.size() + 1);
        } else {
            TrimDecimals(shown, digits);
            FUZZ_CHECK(shown.size() <= compact.size());
        }
    }
    return 0;
}
