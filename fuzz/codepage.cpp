// Arbitrary bytes through both code-page conversions: never a crash, output always well
// formed, and conversions settle after one round.
// link: platform_base
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/base/Codepage.h"

#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);

    // As code page 932.
    const std::string u = pf::Cp932ToUtf8(in);
    FUZZ_CHECK(pf::IsValidUtf8(u));
    FUZZ_CHECK(u.size() <= 3 * in.size());
    if (pf::IsValidCp932(in)) {
        // Duplicate codes may come back as their twin, but the text is the same.
        FUZZ_CHECK(pf::IsEncodableAsCp932(u));
        FUZZ_CHECK(pf::Cp932ToUtf8(pf::Utf8ToCp932(u)) == u);
    } else {
        FUZZ_CHECK(u.find("\xEF\xBF\xBD") != std::string::npos);
    }

    // As UTF-8.
    const std::string e = pf::Utf8ToCp932(in);
    FUZZ_CHECK(e.size() <= in.size());
    FUZZ_CHECK(pf::IsValidCp932(e));
    FUZZ_CHECK(pf::Utf8ToCp932(pf::Cp932ToUtf8(e)) == e);
    if (pf::IsValidUtf8(in) && e.find('?') == std::string::npos) FUZZ_CHECK(pf::IsEncodableAsCp932(in));
    return 0;
}
