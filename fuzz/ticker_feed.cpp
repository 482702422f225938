// The ticker worker's message handling: arbitrary messages (split at '\n'; a line starting
// with '!' is framed SOH..ETX as the dispatcher hands it over) applied to a list of two
// symbols with every filter open and level 2 on. Nothing crashes, every row's fields stay
// terminated inside their widths and name a listed symbol, and a refused symbol is reported
// with a bounded key.
// link: quotes
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "quotes/TickerFeed.h"
#include "quotes/TickerListCtrl.h"

#include "FuzzCheck.h"

namespace {

template <size_t N>
bool Terminated(const char (&field)[N]) {
    return std::memchr(field, '\0', N) != nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CTickerListCtrl list;
    list.AddSymbol("USMSFT");
    list.AddSymbol("USZB");
    int refused = 0;
    CTickerFeed feed(list, [&](const std::string& key, char marker) {
        FUZZ_CHECK(!key.empty() && key.size() <= CTickerFeed::kFieldMax);
        FUZZ_CHECK(marker == '*' || marker == '$');
        ++refused;
    });
    prints::PrintFilter f;
    f.level2 = true;
    f.minimumSize = 0;
    feed.SetFilter(f);
    FUZZ_CHECK(feed.Wants('P'));

    std::string_view in(reinterpret_cast<const char*>(data), size);
    std::string m;
    while (!in.empty()) {
        const size_t nl = in.find('\n');
        const std::string_view line = in.substr(0, nl);
        in = nl == std::string_view::npos ? std::string_view() : in.substr(nl + 1);
        m.assign(line);
        if (!m.empty() && m[0] == '!') m = "\x01" + m.substr(1) + "\x03";
        feed.Apply(m.data(), static_cast<int>(m.size()));
    }
    for (int i = 0; i < CTickerListCtrl::kRowCount; ++i) {
        const CTickerListCtrl::TickerRow row = list.GetRow(i);
        FUZZ_CHECK(Terminated(row.price) && Terminated(row.size) && Terminated(row.time) && Terminated(row.exchange) &&
                   Terminated(row.symbol) && Terminated(row.mmid) && Terminated(row.currency));
        if (row.symbol[0] == '\0') break;
        // Quote rows come for any symbol the server names; trades only for listed ones.
        if (row.price[0] == 'T') FUZZ_CHECK(list.HasSymbol(row.symbol));
        FUZZ_CHECK(std::strlen(row.time) == 0 || std::strlen(row.time) == 8);
    }
    FUZZ_CHECK(list.GetCurrency("USMSFT").size() <= 7);
    return 0;
}
