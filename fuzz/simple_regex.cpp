// Compiles arbitrary patterns and matches them against arbitrary subjects: the input up to
// its first NUL is the pattern, the rest the subject.
// link: chartdata
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "chartdata/SimpleRegex.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const char* text = reinterpret_cast<const char*>(data);
    const char* nul = static_cast<const char*>(std::memchr(text, 0, size));
    const std::string pattern(text, nul ? static_cast<size_t>(nul - text) : size);
    const std::string subject = nul ? std::string(nul + 1, text + size) : std::string();

    CSimpleRegex re;
    if (!re.Compile(pattern.c_str())) return 0;
    const int at = re.Match(subject.c_str());
    if (at >= 0) {
        const size_t len = std::strlen(subject.c_str());
        if (static_cast<size_t>(at) > len) std::abort();
        if (re.GetGroupEnd(0) < at || static_cast<size_t>(re.GetGroupEnd(0)) > len) std::abort();
        if (re.GetMatchText() != subject.substr(static_cast<size_t>(at),
                                                static_cast<size_t>(re.GetGroupEnd(0) - at)))
            std::abort();
    }
    // A second program in the same object, and a failed compile that must keep it.
    re.Compile(subject.c_str());
    re.Compile("a**");
    re.Match(pattern.c_str());
    return 0;
}
