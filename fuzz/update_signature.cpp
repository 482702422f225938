// The updater's integrity check on arbitrary files: the input is a public-key file, a
// signature file and the signed file (two little-endian 16-bit lengths lead the key and the
// signature; the rest is the file). Whatever they hold, the check answers: a verdict of
// "verified" only for that very file (one changed byte fails), a reason otherwise.
// link: platform_ftp
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "platform/ftp/Signature.h"

namespace {

namespace fs = std::filesystem;

// The input's folder below TMPDIR, made for each input and removed after it.
fs::path Folder() {
    static const fs::path dir = fs::temp_directory_path() / ("kv_fuzz_sig_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir;
}

void Write(const fs::path& p, std::string_view bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A part with a 16-bit length in front, cut to what is left.
std::string_view Take(std::string_view& rest) {
    if (rest.size() < 2) {
        rest = {};
        return {};
    }
    const size_t n = static_cast<uint8_t>(rest[0]) | (static_cast<size_t>(static_cast<uint8_t>(rest[1])) << 8);
    rest.remove_prefix(2);
    const std::string_view part = rest.substr(0, n);
    rest.remove_prefix(part.size());
    return part;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    const std::string_view key = Take(rest);
    const std::string_view sig = Take(rest);
    const std::string_view file = rest;

    const fs::path dir = Folder();
    const std::string keyPath = (dir / "key.pem").string();
    const std::string sigPath = (dir / "installer.exe.sig").string();
    const std::string filePath = (dir / "installer.exe").string();
    Write(keyPath, key);
    Write(sigPath, sig);
    Write(filePath, file);

    const std::string verdict = pf::VerifyDetachedSignature(filePath, sigPath, keyPath);
    if (verdict.empty()) {
        FUZZ_CHECK(!key.empty() && !sig.empty());
        std::string changed(file);
        if (changed.empty()) changed.push_back('\0');
        else changed.back() = static_cast<char>(changed.back() ^ 1);
        Write(filePath, changed);
        FUZZ_CHECK(!pf::VerifyDetachedSignature(filePath, sigPath, keyPath).empty());
        // Nor does a missing file.
        fs::remove(filePath);
        FUZZ_CHECK(!pf::VerifyDetachedSignature(filePath, sigPath, keyPath).empty());
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    return 0;
}
