// The Axe window's message handling: any bytes the dispatcher hands it are either skipped
// (not an Axe message, a bad table digit), dropped as malformed (no ':'), or read into a
// table whose symbol and fields hold at most 19 characters each, and the cell texts are made
// without overflow.
// link: quotes net
#include <cstdint>
#include <string>

#include "quotes/HammerTable.h"

#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1024) return 0;
    const std::string msg(reinterpret_cast<const char*>(data), size);
    CAxeTableMessage m;
    if (ReadAxeTable(msg.data(), static_cast<int>(msg.size()), m) != AxeRead::Ok) return 0;
    FUZZ_CHECK(m.table >= 0 && m.table < kAxeTables);
    FUZZ_CHECK(m.symbol.size() <= kAxeTextWidth);
    for (const std::string& f : m.fields) FUZZ_CHECK(f.size() <= kAxeTextWidth);
    for (const CAxeRowTexts& row : FormatAxeRows(m)) {
        FUZZ_CHECK(row.bid.size() <= 2 * kAxeTextWidth + 2);
        FUZZ_CHECK(row.ask.size() <= 2 * kAxeTextWidth + 2);
        FUZZ_CHECK(row.vol.size() <= 2 * 11 + kAxeVolSeparator.size());
    }
    const std::string request = ComposeAxeRequest(m.table, m.symbol);
    FUZZ_CHECK(request.empty() || (request.size() == m.symbol.size() + 4 && request[2] == '1' + m.table));
    return 0;
}
