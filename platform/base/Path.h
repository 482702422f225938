#pragma once
// Paths inside the program are built with '/'. The original spelled its folders in either
// case ("data", "DATA") and wrote '\\'; the lookups here find the entry that exists whatever
// its case, and a name that does not exist yet keeps the spelling the caller gives.
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace pf {

// "a" + "/" + "b" with exactly one '/' between; an empty part is left out.
std::string JoinPath(std::string_view a, std::string_view b);
std::string JoinPath(std::initializer_list<std::string_view> parts);

// The real name of the entry of `folder` (empty: the current directory) whose name equals
// `name` without regard to ASCII case. An exact match wins; among several case variants
// the smallest name in byte order is taken. None when nothing matches or the folder
// cannot be read.
std::optional<std::string> FindFileNoCase(std::string_view folder, std::string_view name);

// Resolves `relative` (components separated by '\\' or '/'; leading separators and "."
// components are ignored) below `base` (empty: the current directory, and the result is
// then relative too), component by component without regard to case. From the first
// component that does not exist on, the given spelling is kept. ".." is kept as written.
// Example: ResolvePathNoCase("/w", "DATA\\buf\\x.m") -> "/w/data/buf/x.m" when "/w/data"
// and "/w/data/buf" exist and "x.m" does not.
std::string ResolvePathNoCase(std::string_view base, std::string_view relative);

// Confinement of names that come from outside (symbols, layout names, file names asked for
// by clients) and become one file name in a folder. Refused: empty, "." or "..", a '/' or
// '\\' anywhere (so no absolute path and no sub-folder), NUL or other control characters,
// more than 255 bytes. Returns an empty string when the name is acceptable, else the reason
// as a sentence that names the (escaped) name. Device-like names such as "con" are fine.
std::string CheckConfinedName(std::string_view name);
inline bool IsConfinedName(std::string_view name) { return CheckConfinedName(name).empty(); }

// JoinPath(folder, name) when the name passes CheckConfinedName; otherwise none, with the
// reason in *error when given.
std::optional<std::string> ConfinedPath(std::string_view folder, std::string_view name,
                                        std::string* error = nullptr);

// The folder of the running program's executable file (absolute, links resolved); empty when
// the system does not tell.
std::string ExecutableDirectory();

}  // namespace pf
