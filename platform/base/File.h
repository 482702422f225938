#pragma once
// Whole-file reads and atomic rewrites. A rewrite goes to a temporary file in the target's
// folder, is flushed to disk and then renamed over the target, so a failed write leaves the
// old file exactly as it was and no temporary behind. Nothing here throws.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pf {

struct IoResult {
    bool ok = true;
    std::string error;        // why it failed, with the path and the system's reason
    explicit operator bool() const noexcept { return ok; }
    static IoResult Ok() { return {}; }
    static IoResult Fail(std::string why) { return {false, std::move(why)}; }
};

// The whole file, or none with the reason in *error. *notFound (when given) tells a missing
// file apart from one that exists but cannot be read.
std::optional<std::string> ReadFileText(std::string_view path, std::string* error = nullptr,
                                        bool* notFound = nullptr);
std::optional<std::vector<uint8_t>> ReadFileBytes(std::string_view path, std::string* error = nullptr);

struct WriteOptions {
    // A file that does not exist yet is created readable and writable by its user only
    // (0600); false: 0666 less the umask. An existing file keeps its mode.
    bool privateToUser = true;
    // The file ends up 0600 whatever mode it had (it holds a secret now).
    bool forcePrivate = false;
};

IoResult WriteFileAtomic(std::string_view path, std::string_view data, const WriteOptions& options = {});
IoResult WriteFileAtomic(std::string_view path, const std::vector<uint8_t>& data,
                         const WriteOptions& options = {});

bool FileExists(std::string_view path);

// A copy of a file the program refused, kept beside it so nothing ever writes over the
// user's bytes: "<path>.bad", or "<path>.bad2" .. "<path>.bad9" when an earlier copy with
// other bytes holds the name (an identical copy is reused). The original is not touched.
// The copy's path, or none with the reason in *error.
std::optional<std::string> KeepCopyAside(std::string_view path, std::string* error = nullptr);

}  // namespace pf
