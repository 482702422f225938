// The option chain list's readers: an 'O' chain row and the option quotes ('2', '3', '4', '6')
// applied to a row. Whatever the bytes, every text stays inside its slot and is terminated, a
// quote never rewrites the row's strike or expiration, and the symbol found lies in the input.
// link: options
#include <cstdint>
#include <cstring>
#include <string>

#include "options/OptionChainListCtrl.h"

#include "FuzzCheck.h"

namespace {

bool Terminated(const char* slot, size_t size) { return std::memchr(slot, '\0', size) != nullptr; }

void CheckRow(const COptionChainRow& row) {
    FUZZ_CHECK(Terminated(row.symbol, sizeof row.symbol));
    FUZZ_CHECK(Terminated(row.exchange, sizeof row.exchange));
    FUZZ_CHECK(Terminated(row.change, sizeof row.change));
    FUZZ_CHECK(Terminated(row.percentChange, sizeof row.percentChange));
    for (int k = COptionChainRow::kFirstLevel1; k <= COptionChainRow::kLastLevel1; ++k)
        FUZZ_CHECK(Terminated(row.Field(k), COptionChainRow::kTextBytes));
    for (int col = 0; col < 14; ++col) FUZZ_CHECK(row.ColumnText(col) != nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const int length = static_cast<int>(input.size());

    COptionChainRow row;
    const ChainRowKind kind = ReadOptionChainRow(input.data(), length, row);
    CheckRow(row);
    if (kind == ChainRowKind::Row) FUZZ_CHECK(row.symbol[0] != '\0');

    const std::string_view symbol = OptionQuoteSymbol(input.data(), length);
    if (!symbol.empty()) {
        FUZZ_CHECK(symbol.data() >= input.data() && symbol.data() + symbol.size() <= input.data() + input.size());
        FUZZ_CHECK(symbol.find(',') == std::string_view::npos);
    }

    static const std::string base =
        "\x01O0USMSFT,MSQ01L,C O,2.10,2.60,2.05,2.00,2.50,2.45,2.55,10,12,345,a,b,DEC25,c,d,e,777,100\x03";
    COptionChainRow quoted;
    ReadOptionChainRow(base.data(), static_cast<int>(base.size()), quoted);
    ApplyOptionQuote(input.data(), length, quoted);
    CheckRow(quoted);
    FUZZ_CHECK(std::strcmp(quoted.Field(COptionChainRow::kStrike), "100") == 0);
    FUZZ_CHECK(std::strcmp(quoted.Field(COptionChainRow::kExpiration), "DEC25") == 0);
    FUZZ_CHECK(std::strcmp(quoted.symbol, "MSQ01L") == 0);
    return 0;
}
