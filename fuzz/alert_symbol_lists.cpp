// The outside alert window's symbol-list file ("AlertSymbolLists.txt") as the store reads it at
// start: arbitrary bytes are either refused with a reason or give lists within the window's
// bounds that are written back to the same bytes' meaning (written, read again: the same lists).
// link: alerts
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "alerts/AlertListsFile.h"
#include "platform/base/Codepage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto lists = ParseAlertListsFile(text, &error);
    if (!lists) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    FUZZ_CHECK(lists->size() <= static_cast<size_t>(kAlertListsFileMaxLists));
    for (const CAlertSymbolListRecord& l : *lists) {
        FUZZ_CHECK(l.id >= 1);
        FUZZ_CHECK(!l.name.empty() && l.name.size() <= 63 && pf::IsValidUtf8(l.name));
        FUZZ_CHECK(l.symbols.size() <= static_cast<size_t>(kAlertListsFileMaxSymbols));
        for (const std::string& s : l.symbols) FUZZ_CHECK(!s.empty() && s.size() <= 63 && s.find(',') == std::string::npos);
    }
    const auto again = ParseAlertListsFile(FormatAlertListsFile(*lists));
    FUZZ_CHECK(again.has_value() && *again == *lists);
    return 0;
}
