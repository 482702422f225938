// Server messages into a position monitor's list, as its worker handles them: whatever the
// frames hold, the rows stay within their fields and NUL-terminated, the symbol table keeps
// each symbol once, and the filters (taken from the first bytes) never let a negative size or
// a trade below the minimum through.
// link: quotes
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "quotes/PositionMonitorIntake.h"
#include "quotes/PositionMonitorListCtrl.h"

#include "FuzzCheck.h"

namespace {

template <size_t N>
bool Terminated(const char (&field)[N]) {
    return std::memchr(field, 0, N) != nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    CPositionMonitorListCtrl list;
    prints::PrintFilter filter;
    const uint8_t flags = data[0];
    filter.level1 = flags & 1;
    filter.level2 = flags & 2;
    filter.showTrades = flags & 4;
    filter.showBids = flags & 8;
    filter.showAsks = flags & 16;
    filter.mmid.all = flags & 32;
    filter.mmid.ecnOnly = flags & 64;
    filter.mmid.one = flags & 128;
    filter.mmid.text = "ARCA";
    filter.minimumSize = static_cast<int8_t>(data[1]);
    list.SetPriceStep(static_cast<int8_t>(data[2]));
    list.AddSymbol("USMSFT", data[3] % 3);
    list.AddSymbol("USIBM", 0);
    // The rest: messages separated by '\n', each given as the dispatcher hands it over.
    std::string_view in(reinterpret_cast<const char*>(data + 4), size - 4);
    while (!in.empty()) {
        const size_t end = std::min(in.find('\n'), in.size());
        const std::string message(in.substr(0, std::min<size_t>(end, 1024)));
        in.remove_prefix(std::min(end + 1, in.size()));
        HandlePositionMonitorMessage(list, filter, message.data(), static_cast<int>(message.size()));
    }
    for (int i = 0; i < CPositionMonitorListCtrl::kRowCount; ++i) {
        const CPositionMonitorListCtrl::MonitorRow row = list.GetRow(i);
        FUZZ_CHECK(Terminated(row.price) && Terminated(row.size) && Terminated(row.time) && Terminated(row.exchange) &&
                   Terminated(row.symbol) && Terminated(row.mmid) && Terminated(row.currency));
        if (row.price[0] == 'T') {
            const long long shown = std::strtoll(row.size, nullptr, 10);
            FUZZ_CHECK(filter.showTrades && shown >= 0 && shown >= filter.minimumSize);
        }
    }
    FUZZ_CHECK(list.Symbols().size() == 2);
    std::string currency;
    if (list.GetCurrency("USMSFT", currency)) FUZZ_CHECK(currency.size() <= CPositionMonitorListCtrl::kMaxCurrency);
    return 0;
}
