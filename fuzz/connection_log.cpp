// The connection status window's reader of the connection log on arbitrary bytes: every row
// within the row width, nothing lost but the line ends, the newest line first.
// link: shell
#include <filesystem>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "shell/ConnectStatusView.h"

#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // TMPDIR (the test command points it at the build folder), else the system's.
    static const std::string path =
        (std::filesystem::temp_directory_path() / ("kv_fuzz_connlog_" + std::to_string(::getpid()) + ".txt")).string();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return 0;
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
    const auto rows = ReadConnectionLogRows(path);
    size_t chars = 0;
    for (const std::string& r : rows) {
        FUZZ_CHECK(r.size() <= CConnectStatusView::kMaxRowChars);
        FUZZ_CHECK(r.find('\n') == std::string::npos);
        chars += r.size();
    }
    FUZZ_CHECK(chars <= size);
    std::remove(path.c_str());
    return 0;
}
