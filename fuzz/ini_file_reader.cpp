// "dictionary.ini" is a file on disk that anyone may have edited: load any bytes in both
// matching modes and check the reader's answers agree with one another.
// link: shell
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "shell/IniFile.h"

namespace {

// Folds only ASCII A to Z, so every other byte must match exactly and the locale plays no part:
// "Title" equals "tITLE".
bool SameNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

void CheckOne(std::string_view text, bool caseInsensitive) {
    // The argument follows the text's length and stays within 1 to 7: 14 bytes give 1, 20 bytes
    // give 7.
    CIniFile ini(1 + static_cast<int>(text.size() % 7));
    ini.LoadFromText(text, caseInsensitive);
    std::vector<std::string> sections, categories;
    ini.GetSectionNames(sections);
    ini.GetCategories(categories);
    FUZZ_CHECK(static_cast<int>(sections.size()) == ini.GetLastSection());
    // Compares each pair once under the rule the text was loaded with, so "Tech" and "TECH" may
    // both be listed only when case matters.
    for (size_t i = 0; i < categories.size(); ++i)
        for (size_t j = i + 1; j < categories.size(); ++j)
            FUZZ_CHECK(caseInsensitive ? !SameNoCase(categories[i], categories[j]) : categories[i] != categories[j]);
    // Sums the sections over all categories. A section listed under two categories could push the
    // sum past the section count, while one listed under none is allowed, hence <= rather than ==
    // below.
    size_t inCategories = 0;
    for (const std::string& c : categories) {
        std::vector<std::string> of;
        ini.GetSectionsOfCategory(c, of);
        inCategories += of.size();
        for (const std::string& s : of) {
            const std::string value = ini.GetValue(s, CIniFile::kCategoryKey, "");   // as the query reads it
            FUZZ_CHECK(caseInsensitive ? SameNoCase(value, c) : value == c);
        }
    }
    FUZZ_CHECK(inCategories <= sections.size());
    // The values are dropped, as these lookups only have to return. On empty text both substr
    // calls start at 0, which is valid.
    for (const std::string& s : sections) (void)ini.GetValue(s, "Title", "");
    (void)ini.GetValue(text.substr(0, 16), text.substr(text.size() / 2, 8), "d");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CheckOne(text, true);
    CheckOne(text, false);
    return 0;
}
