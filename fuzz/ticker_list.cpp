// Server fields into the ticker's list and the shared print filters: whatever the symbol,
// price, size, time, exchange and participant texts, the sub-kinds and the price step, the rows
// stay within their fields and NUL-terminated, the table answers consistently, and sizes taken
// from cumulative volumes are never negative.
// link: quotes
#include <cstdint>
#include <cstring>
#include <string_view>

#include "quotes/PrintFilters.h"
#include "quotes/TickerListCtrl.h"

#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Each operation: one byte of op, one of kind or sub-kind, one of step, then six texts
    // separated by ',' up to the next '\x03'.
    CTickerListCtrl list;
    std::string_view in(reinterpret_cast<const char*>(data), size);
    while (in.size() >= 3) {
        const uint8_t op = static_cast<uint8_t>(in[0]);
        const char kind = in[1];
        const int step = static_cast<int8_t>(in[2]);
        in.remove_prefix(3);
        const size_t end = std::min(in.find('\x03'), in.size());
        std::string_view rec = in.substr(0, end);
        in.remove_prefix(std::min(end + 1, in.size()));
        std::string_view f[6];
        for (auto& field : f) {
            const size_t comma = std::min(rec.find(','), rec.size());
            field = rec.substr(0, comma);
            rec.remove_prefix(std::min(comma + 1, rec.size()));
        }
        list.SetPriceStep(step);
        FUZZ_CHECK(list.GetPriceStep() >= 1 && list.GetPriceStep() <= 99);
        switch (op % 8) {
            case 0: list.AddSymbol(f[0]); break;
            case 1: list.RemoveSymbol(f[0]); break;
            case 2: {
                const auto s = list.TakeTradeSize(f[0], kind, prints::ReadInteger(f[3]), prints::ReadInteger(f[5]));
                FUZZ_CHECK(!s || *s >= 0);
                list.AddTickerRow(f[0], f[2], f[3], prints::TradeTimeText(f[4]), f[1], "", 'L');
                break;
            }
            case 3: list.AddTickerRow(f[0], f[2], f[3], "", f[1], f[4], kind); break;
            case 4:
                list.SetBestBid(f[0], prints::ReadPrice(f[1]));
                list.SetBestAsk(f[0], prints::ReadPrice(f[2]));
                list.SetVolume(f[0], static_cast<int>(prints::ReadInteger(f[3]) & 0x7fffffff));
                list.SetCurrency(f[0], f[4]);
                FUZZ_CHECK(list.GetCurrency(f[0]).size() <= 7);
                break;
            case 5: {
                prints::PrintFilter filter;
                filter.level2 = true;
                filter.mmid = {false, (op & 0x10) != 0, (op & 0x20) != 0, (op & 0x40) != 0, std::string(f[5])};
                filter.PassesLevel2Quote(kind, f[1], prints::ReadPrice(f[2]), prints::ReadInteger(f[3]));
                FUZZ_CHECK(prints::TradeTimeText(f[4]).size() <= 8);
                break;
            }
            case 6: list.ClearRows(); break;
            default: break;
        }
    }
    for (int i = 0; i < CTickerListCtrl::kRowCount; i += 7) {
        const CTickerListCtrl::TickerRow row = list.GetRow(i);
        FUZZ_CHECK(std::memchr(row.price, 0, sizeof row.price) != nullptr);
        FUZZ_CHECK(std::memchr(row.size, 0, sizeof row.size) != nullptr);
        FUZZ_CHECK(std::memchr(row.time, 0, sizeof row.time) != nullptr);
        FUZZ_CHECK(std::memchr(row.exchange, 0, sizeof row.exchange) != nullptr);
        FUZZ_CHECK(std::memchr(row.symbol, 0, sizeof row.symbol) != nullptr);
        FUZZ_CHECK(std::memchr(row.mmid, 0, sizeof row.mmid) != nullptr);
        FUZZ_CHECK(std::memchr(row.currency, 0, sizeof row.currency) != nullptr);
        pf::LVITEM item;
        item.mask = pf::LVIF_TEXT;
        item.iItem = i;
        for (item.iSubItem = 0; item.iSubItem < 9; ++item.iSubItem) list.OnGetDispInfo(item);
    }
    return 0;
}
