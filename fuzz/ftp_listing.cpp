// The update server's folder listings on arbitrary bytes, picked through the way the updater
// picks its files: each remote pattern of the update list against the first listing, and the
// installer's signature (the found name taken literally, and ".sig") against the second. The
// input up to its first NUL is the first listing, the rest the second.
// A picked name is one whole listed name that matches, confined to the listed folder; the
// installer is never a signature, and the signature picked is the installer's own.
// link: shell platform_ftp
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "platform/ftp/Ftp.h"
#include "shell/Updater.h"

namespace {

// The name part of a remote pattern, as the session splits it.
std::string_view NamePart(std::string_view pattern) {
    const size_t slash = pattern.find_last_of("/\\");
    return slash == std::string_view::npos ? pattern : pattern.substr(slash + 1);
}

void CheckPick(std::string_view listing, std::string_view namePattern, const std::string& name) {
    FUZZ_CHECK(!name.empty() && name.size() <= 255 && name != "." && name != "..");
    FUZZ_CHECK(name.find_first_of("/\\") == std::string::npos);
    for (unsigned char c : name) FUZZ_CHECK(c >= 0x20 && c != 0x7f);
    FUZZ_CHECK(pf::MatchFileName(namePattern, name));
    FUZZ_CHECK(listing.find(name) != std::string_view::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t nul = input.find('\0');
    const std::string_view first = input.substr(0, nul);
    const std::string_view second = nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1);

    CUpdateSettings settings;
    settings.host = "localhost";
    const auto list = BuildUpdateList(settings);
    for (size_t i = 3; i + 1 < list.size(); i += 2) {
        const std::string_view pattern = list[i];
        const auto name = pf::FirstMatchingName(first, NamePart(pattern));
        if (!name) continue;
        CheckPick(first, NamePart(pattern), *name);
        if (i != 9) continue;
        // The installer, as the updater picks it: never a signature.
        const auto installer = pf::FirstMatchingName(first, NamePart(pattern),
                                                     [](std::string_view n) { return !IsSignatureName(n); });
        if (!installer) continue;
        CheckPick(first, NamePart(pattern), *installer);
        FUZZ_CHECK(!installer->ends_with(".sig"));
        // The installer's signature is looked up by the path the installer was found at, and
        // only its own signature answers.
        const std::string folder(pattern.substr(0, pattern.find_last_of("/\\") + 1));
        const std::string sigPattern = SignaturePattern(folder + *installer);
        FUZZ_CHECK(sigPattern.rfind(folder, 0) == 0);
        if (const auto sig = pf::FirstMatchingName(second, NamePart(sigPattern))) {
            CheckPick(second, NamePart(sigPattern), *sig);
            FUZZ_CHECK(*sig == *installer + ".sig");
        }
    }
    return 0;
}
