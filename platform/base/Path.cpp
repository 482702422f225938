/*
 * Joins and looks up file paths, finding existing entries whatever the ASCII case of the name
 * asked for. ResolvePathNoCase walks a relative path and asks FindFileNoCase for the real spelling
 * of its components until one is missing; JoinPath puts the pieces together. ConfinedPath takes
 * another route, for single names: CheckConfinedName must accept the name before it is joined to
 * its folder. Nothing is cached, so a lookup sees the folder as it is at that moment.
 */
#include "platform/base/Path.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace pf {

namespace {

// Bytes from 0x80 up pass unchanged, so accented UTF-8 letters match only in the same case.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

bool Exists(const std::string& path) {
    struct stat st;
    // lstat does not follow a final link, so a link whose target is gone still counts as an entry.
    return ::lstat(path.empty() ? "." : path.c_str(), &st) == 0;
}

// Printable form of a name for an error text: control bytes as \xNN.
std::string Escape(std::string_view name) {
    std::string out;
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7F || c == '"') {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace

std::string JoinPath(std::string_view a, std::string_view b) {
    if (a.empty()) return std::string(b);
    if (b.empty()) return std::string(a);
    std::string out(a);
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    while (!b.empty() && b.front() == '/') b.remove_prefix(1);
    // A root "/" is the one case that still ends in a slash here: "/" and "x" give "/x", while
    // "a//" and "/b" give "a/b".
    if (out.back() != '/') out += '/';
    out += b;
    return out;
}

std::string JoinPath(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (std::string_view p : parts) out = JoinPath(out, p);
    return out;
}

std::optional<std::string> FindFileNoCase(std::string_view folder, std::string_view name) {
    if (name.empty() || name.find('/') != std::string_view::npos) return std::nullopt;
    const std::string dir = folder.empty() ? std::string(".") : std::string(folder);
    if (name == "." || name == "..") return std::string(name);
    if (Exists(JoinPath(dir, name))) return std::string(name);

    std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(dir.c_str()), &::closedir);
    if (!d) return std::nullopt;
    std::optional<std::string> best;
    while (dirent* e = ::readdir(d.get())) {
        std::string_view n(e->d_name);
        // readdir promises no order, so the smallest name is kept: with "DATA" and "Data" present,
        // "data" gives "DATA".
        if (EqualNoCase(n, name) && (!best || n < *best)) best = std::string(n);
    }
    return best;
}

std::string ResolvePathNoCase(std::string_view base, std::string_view relative) {
    std::string out(base);
    bool exists = true;
    size_t i = 0;
    while (i <= relative.size()) {
        size_t j = relative.find_first_of("/\\", i);
        if (j == std::string_view::npos) j = relative.size();
        std::string_view comp = relative.substr(i, j - i);
        // Steps over the separator. In "DATA/buf" the components are at 0 to 4 and 5 to 8; then i
        // is 9, past the size 8, and the loop ends.
        i = j + 1;
        if (comp.empty() || comp == ".") continue;
        if (exists && comp != "..") {
            if (auto real = FindFileNoCase(out, comp)) {
                out = JoinPath(out, *real);
                continue;
            }
            // Nothing can exist below a missing component, so the later ones are joined without a
            // lookup.
            exists = false;
        }
        out = JoinPath(out, comp);
    }
    return out;
}

std::string CheckConfinedName(std::string_view name) {
    if (name.empty()) return "The file name is empty.";
    const std::string shown = "The file name \"" + Escape(name) + "\" ";
    if (name == "." || name == "..") return shown + "names a folder, not a file.";
    if (name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos)
        return shown + "contains a path separator; only a plain name inside its folder is allowed.";
    // unsigned char matters: as signed values, bytes from 0x80 up would be negative and UTF-8
    // names refused.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F) return shown + "contains a control character.";
    if (name.size() > 255) return shown + "is longer than 255 bytes.";
    return {};
}

std::optional<std::string> ConfinedPath(std::string_view folder, std::string_view name, std::string* error) {
    std::string why = CheckConfinedName(name);
    if (!why.empty()) {
        if (error) *error = std::move(why);
        return std::nullopt;
    }
    if (error) error->clear();
    return JoinPath(folder, name);
}

std::string ExecutableDirectory() {
    std::vector<char> buf(4096);
    const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
    // readlink cuts a long path silently, so a completely filled buffer counts as failure.
    if (n <= 0 || static_cast<size_t>(n) >= buf.size()) return {};
    std::string path(buf.data(), static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace pf
