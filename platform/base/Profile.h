#pragma once
// The application profile: the per-user settings store that the platform kept in its
// registry below the application's key. Here it is the ini file "<key>.ini" in a folder
// (default: the current directory), one section per registry sub-key. It goes through the
// ini functions, so it shares their process-wide lock and atomic rewrites, and the file is
// created readable by its user only.
//
// Until SetRegistryKey is called there is no store: reads give their defaults and writes
// return false.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pf {

// key: e.g. "OBRI" -> "OBRI.ini"; an empty key removes the store. folder: empty means the
// current directory, looked up at each call.
void SetRegistryKey(std::string_view key, std::string_view folder = {});
// The store's path ("OBRI.ini" or "<folder>/OBRI.ini"); empty when none is set.
std::string ProfilePath();

std::string GetProfileString(std::string_view section, std::string_view entry, std::string_view def = {});
int GetProfileInt(std::string_view section, std::string_view entry, int def);
// value == nullopt deletes the entry; entry == nullopt deletes the whole section.
bool WriteProfileString(std::string_view section, std::optional<std::string_view> entry,
                        std::optional<std::string_view> value);
bool WriteProfileInt(std::string_view section, std::string_view entry, int value);

// Binary values are stored as upper-case hex, two digits a byte. None when the entry is
// missing or not valid hex (odd length or another character).
std::optional<std::vector<uint8_t>> GetProfileBinary(std::string_view section, std::string_view entry);
bool WriteProfileBinary(std::string_view section, std::string_view entry, const void* data, size_t size);
bool WriteProfileBinary(std::string_view section, std::string_view entry, const std::vector<uint8_t>& data);

}  // namespace pf
