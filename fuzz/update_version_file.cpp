// The update server's version file on arbitrary bytes: a result only with two lines, no line
// longer than 127 characters, a build number only when line 2 is all digits.
// link: shell
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "shell/Updater.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto v = ParseVersionFile(text);
    if (!v) return 0;
    FUZZ_CHECK(v->versionText.size() <= 127 && v->buildText.size() <= 127);
    FUZZ_CHECK(v->versionText.find('\n') == std::string::npos && v->buildText.find('\n') == std::string::npos);
    if (v->build) {
        FUZZ_CHECK(*v->build >= 0);
        for (char c : v->buildText) FUZZ_CHECK(c == ' ' || c == '\t' || (c >= '0' && c <= '9'));
    }
    return 0;
}
