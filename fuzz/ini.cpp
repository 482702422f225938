// Ini files come from disk and may have been edited by hand or written by the original
// program: parse anything, query it, edit it, and check the document stays consistent.
// link: platform_base
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/base/Ini.h"

namespace {

// Aborting is what makes the fuzzer record the input as a failure; returning would let it pass
// unnoticed.
void Check(bool ok) {
    if (!ok) std::abort();
}

// Compares names with only ASCII letters folded, so "New" equals "NEW" while bytes above 0x7F must
// match exactly, whatever the locale.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    pf::IniDocument doc = pf::IniDocument::Parse(bytes);
    const std::string text = doc.Serialize();
    Check(text == bytes);   // nothing is lost or reformatted

    const pf::IniDocument again = pf::IniDocument::Parse(text);
    const auto sections = doc.SectionNames();
    Check(sections == again.SectionNames());
    for (const std::string& s : sections) {
        Check(doc.HasSection(s));
        Check(doc.SectionLines(s) == again.SectionLines(s));
        for (const std::string& k : doc.KeyNames(s)) {
            Check(doc.Get(s, k) == again.Get(s, k));
            (void)doc.GetInt(s, k, 7);
        }
    }
    (void)doc.GetString("", "", "d");

    // Edits: the value set reads back, and the other sections keep their answers.
    const std::string section = sections.empty() ? std::string("New") : sections.back();
    // The edit is drawn from the input itself, so a run can be repeated: a first byte of 65 gives
    // the key "k65", and up to eight bytes after it become the value.
    const std::string key = size > 0 ? "k" + std::to_string(data[0]) : "k";
    const std::string value = size > 1 ? std::string(bytes.substr(1, size > 9 ? 8 : size - 1)) : "v";
    const bool set = doc.Set(section, key, value);
    pf::IniDocument edited = pf::IniDocument::Parse(doc.Serialize());
    if (set) {
        // Rebuilds what a read should return: outer blanks go first, then one pair of matching
        // quotes, so blanks inside the quotes survive.
        std::string_view expect = value;
        while (!expect.empty() && (expect.front() == ' ' || expect.front() == '\t' || expect.front() == '\f' ||
                                   expect.front() == '\v'))
            expect.remove_prefix(1);
        while (!expect.empty() && (expect.back() == ' ' || expect.back() == '\t' || expect.back() == '\f' ||
                                   expect.back() == '\v'))
            expect.remove_suffix(1);
        // The length test keeps a lone quote character from being taken as both ends of a pair.
        if (expect.size() >= 2 && (expect.front() == '"' || expect.front() == '\'') && expect.back() == expect.front())
            expect = expect.substr(1, expect.size() - 2);
        const auto got = edited.Get(section, key);
        Check(got.has_value() && *got == expect);
    } else {
        // A refused Set must leave the document byte for byte as it was.
        Check(edited.Serialize() == bytes);
    }
    // The edit went to the last section, so the first is compared with the copy parsed before it,
    // unless both names differ only in case.
    if (!sections.empty() && !SameName(sections.front(), section)) {
        for (const std::string& k : again.KeyNames(sections.front()))
            Check(again.Get(sections.front(), k) == edited.Get(sections.front(), k));
    }
    // After a refused Set the key may be absent, so deletion also runs on missing names.
    edited.DeleteKey(section, key);
    edited.DeleteSection(section);
    (void)pf::IniDocument::Parse(edited.Serialize()).SectionNames();
    return 0;
}
