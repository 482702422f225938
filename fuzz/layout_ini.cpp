// A layout's layout.ini may come from another installation or be edited by hand: read every
// entry as the restore does and check that a document path never leaves the layout folder and
// that the kind and rectangle readers hold their contracts.
// link: shell
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "platform/base/Ini.h"
#include "shell/Layouts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const pf::IniDocument ini = pf::IniDocument::Parse(bytes);
    const std::string folder = "/nonexistent-kv-layout/data/L";
    // A negative count opens nothing, as the restore reads it.
    const int windows = std::max(ini.GetInt("OBRI", "Windows", 0), 0);
    const int count = windows > 1 ? windows - 1 : windows;
    for (int index = std::min(count - 1, 64); index >= 1; --index) {
        const std::string section = "Windows" + std::to_string(index);
        const std::string fileName = ini.GetString(section, "FileName", "").substr(0, 516);
        const std::string filePath = ini.GetString(section, "FilePath", "").substr(0, 516);
        const std::string path = LayoutDocumentPath(filePath, folder);
        if (!path.empty()) {
            FUZZ_CHECK(path.rfind(folder + "/", 0) == 0);
            const std::string name = path.substr(folder.size() + 1);
            FUZZ_CHECK(!name.empty() && name != "." && name != "..");
            FUZZ_CHECK(name.find('/') == std::string::npos && name.find('\\') == std::string::npos);
        }
        if (const auto kind = LayoutEntryKind(fileName)) FUZZ_CHECK(!LayoutKindName(*kind).empty());
        pf::RECT r;
        const std::string rect = ini.GetString(section, "Rectangle", "").substr(0, 50);
        if (ParseLayoutRectangle(rect, &r)) {
            FUZZ_CHECK(r.left >= -999 && r.left <= 9999 && r.bottom >= -999 && r.bottom <= 9999);
        }
    }
    const std::string name = ini.GetString("LayOut", "CurLayOut", "");
    if (CheckLayoutName(name).empty()) {
        FUZZ_CHECK(name.find_first_of("\\/:*?\"<>|") == std::string::npos && name != "..");
    }
    return 0;
}
