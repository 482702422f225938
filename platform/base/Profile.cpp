/*
 * Keeps application settings in one ini file, whose path SetRegistryKey chooses. The string,
 * integer and binary calls take a copy of that path through ProfilePath and pass it to the
 * private-profile functions, which do the file work. g_profileLock covers the path string alone
 * and is free again before the file is touched, so a change of key during a call takes effect from
 * the next call on.
 */
#include "platform/base/Profile.h"

#include <mutex>

#include "platform/base/Ini.h"
#include "platform/base/Path.h"

namespace pf {

namespace {

std::mutex g_profileLock;
std::string g_profilePath;

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

void SetRegistryKey(std::string_view key, std::string_view folder) {
    std::lock_guard<std::mutex> lock(g_profileLock);
    // With an empty folder JoinPath returns the bare file name, a path relative to the current
    // directory.
    g_profilePath = key.empty() ? std::string() : JoinPath(folder, std::string(key) + ".ini");
}

std::string ProfilePath() {
    std::lock_guard<std::mutex> lock(g_profileLock);
    return g_profilePath;
}

std::string GetProfileString(std::string_view section, std::string_view entry, std::string_view def) {
    const std::string path = ProfilePath();
    if (path.empty()) return std::string(def);
    return GetPrivateProfileString(section, entry, def, path);
}

int GetProfileInt(std::string_view section, std::string_view entry, int def) {
    const std::string path = ProfilePath();
    if (path.empty()) return def;
    return GetPrivateProfileInt(section, entry, def, path);
}

bool WriteProfileString(std::string_view section, std::optional<std::string_view> entry,
                        std::optional<std::string_view> value) {
    const std::string path = ProfilePath();
    if (path.empty()) return false;
    return WritePrivateProfileString(section, entry, value, path);
}

bool WriteProfileInt(std::string_view section, std::string_view entry, int value) {
    // The temporary string lives until the whole call has returned, so the view made of it stays
    // valid.
    return WriteProfileString(section, entry, std::to_string(value));
}

std::optional<std::vector<uint8_t>> GetProfileBinary(std::string_view section, std::string_view entry) {
    const std::string path = ProfilePath();
    if (path.empty()) return std::nullopt;
    // A sentinel that valid hex can never be tells "missing" from "empty".
    const std::string text = GetPrivateProfileString(section, entry, "-", path);
    // An empty value passes this test and gives an empty vector, not nullopt.
    if (text == "-" || text.size() % 2 != 0) return std::nullopt;
    std::vector<uint8_t> out;
    out.reserve(text.size() / 2);
    for (size_t i = 0; i < text.size(); i += 2) {
        const int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        // "1F" gives 1 * 16 + 15 = 31; lower-case digits are read as well.
        out.push_back(static_cast<uint8_t>(hi * 16 + lo));
    }
    return out;
}

// The reverse of GetProfileBinary: byte 31 becomes "1F". With size 0 data is not read and may be
// null, and the entry is written with an empty value; it is not deleted, since value is still set.
bool WriteProfileBinary(std::string_view section, std::string_view entry, const void* data, size_t size) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(size * 2);
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) {
        text += kHex[p[i] >> 4];
        text += kHex[p[i] & 0x0F];
    }
    return WriteProfileString(section, entry, text);
}

bool WriteProfileBinary(std::string_view section, std::string_view entry, const std::vector<uint8_t>& data) {
    return WriteProfileBinary(section, entry, data.data(), data.size());
}

}  // namespace pf
