// The time and sales worker's message handling: arbitrary messages (split at '\n'; a line
// starting with '!' is framed SOH..ETX as the dispatcher hands it over; a line "#<n>" changes
// the settings by the bits of n) applied to a list on USMSFT. Nothing crashes, every row stays
// within its fields, no more than 50 history rows are taken, and an outcome names the symbol.
// link: quotes
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "quotes/PrintListCtrl.h"
#include "quotes/TimeAndSaleFeed.h"

#include "FuzzCheck.h"

namespace {

CTimeAndSaleFilter FilterOf(unsigned bits) {
    CTimeAndSaleFilter f;
    f.level2 = (bits & 1) != 0;
    f.level1 = !f.level2;
    f.showTrades = (bits & 2) != 0;
    f.showBids = (bits & 4) != 0;
    f.showAsks = (bits & 8) != 0;
    f.minSize = (bits >> 4) & 0xFF;
    f.mmid = {0, 0, 0, 0};
    f.mmid[(bits >> 12) & 3] = 1;
    f.mmidText = (bits & 0x4000) != 0 ? "NITE" : "";
    return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CPrintListCtrl list;
    CTimeAndSaleFeed feed(list);
    feed.BeginSymbol("USMSFT");
    std::string_view in(reinterpret_cast<const char*>(data), size);
    std::string m;
    while (!in.empty()) {
        const size_t nl = in.find('\n');
        const std::string_view line = in.substr(0, nl);
        in = nl == std::string_view::npos ? std::string_view() : in.substr(nl + 1);
        if (!line.empty() && line[0] == '#') {
            feed.SetFilter(FilterOf(static_cast<unsigned>(std::strtoul(std::string(line.substr(1)).c_str(), nullptr, 10))));
            continue;
        }
        m.assign(line);
        if (!m.empty() && m[0] == '!') m = "\x01" + m.substr(1) + "\x03";
        feed.Accepts(m.data(), static_cast<int>(m.size()));
        const CTimeAndSaleFeed::Outcome out = feed.Apply(m.data(), static_cast<int>(m.size()));
        if (out.kind != CTimeAndSaleFeed::Outcome::Kind::None) FUZZ_CHECK(out.symbol == "USMSFT");
        FUZZ_CHECK(out.currency.size() <= 63);
    }
    FUZZ_CHECK(list.GetHistoryCount() <= CPrintListCtrl::kRowCount);
    for (int i = 0; i < CPrintListCtrl::kRowCount; ++i) {
        const CPrintListCtrl::PrintRow r = list.GetRow(i);
        FUZZ_CHECK(std::memchr(r.price, 0, sizeof r.price) != nullptr);
        FUZZ_CHECK(std::memchr(r.volume, 0, sizeof r.volume) != nullptr);
        FUZZ_CHECK(std::memchr(r.time, 0, sizeof r.time) != nullptr);
        FUZZ_CHECK(std::memchr(r.exchange, 0, sizeof r.exchange) != nullptr);
        FUZZ_CHECK(std::memchr(r.mmid, 0, sizeof r.mmid) != nullptr);
        FUZZ_CHECK(std::strlen(r.time) == 0 || std::strlen(r.time) == 8);
    }
    return 0;
}
