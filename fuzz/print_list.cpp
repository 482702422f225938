// Server texts into the time-and-sales list: whatever the price, size, time, exchange and
// market-maker texts hold, and whatever the kind and price step, the rows stay within their
// fields, NUL-terminated, and the list keeps 50 rows and at most 50 history rows.
// link: quotes
#include <cstdint>
#include <cstring>
#include <string_view>

#include "quotes/PrintListCtrl.h"

#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Each operation: one byte of op, one of kind, one of step, then five texts separated by
    // '\n' up to the next '\x1e'.
    CPrintListCtrl list;
    std::string_view in(reinterpret_cast<const char*>(data), size);
    while (in.size() >= 3) {
        const uint8_t op = static_cast<uint8_t>(in[0]);
        const char kind = in[1];
        const int step = static_cast<int8_t>(in[2]);
        in.remove_prefix(3);
        const size_t end = std::min(in.find('\x1e'), in.size());
        std::string_view rec = in.substr(0, end);
        in.remove_prefix(std::min(end + 1, in.size()));
        std::string_view f[5];
        for (auto& field : f) {
            const size_t nl = std::min(rec.find('\n'), rec.size());
            field = rec.substr(0, nl);
            rec.remove_prefix(std::min(nl + 1, rec.size()));
        }
        double number = 0;
        std::memcpy(&number, f[4].data(), std::min(f[4].size(), sizeof number));
        list.SetPriceStep(step);
        switch (op % 8) {
            case 0: list.AddPrintRow(f[0], f[1], f[2], f[3], f[4], op & 0x10 ? 1 : 0, kind); break;
            case 1: list.AddPrintRowDouble(f[0], number, f[1], f[2], f[3], f[4], op & 0x10 ? 1 : 0, kind); break;
            case 2: list.AppendHistoryRow(f[0], f[1], f[2], f[3]); break;
            case 3: list.AppendHistoryRowDouble(f[0], number, f[1], f[2], f[3]); break;
            case 4: list.SetBestBid(CPrintListCtrl::ReadPrice(f[0])); break;
            case 5: list.SetBestAsk(number); break;
            case 6: list.ClearRows(); break;
            default: break;
        }
    }
    FUZZ_CHECK(list.GetHistoryCount() >= 0 && list.GetHistoryCount() <= CPrintListCtrl::kRowCount);
    for (int i = 0; i < CPrintListCtrl::kRowCount; ++i) {
        const CPrintListCtrl::PrintRow row = list.GetRow(i);
        FUZZ_CHECK(std::memchr(row.price, 0, sizeof row.price) != nullptr);
        FUZZ_CHECK(std::memchr(row.volume, 0, sizeof row.volume) != nullptr);
        FUZZ_CHECK(std::memchr(row.time, 0, sizeof row.time) != nullptr);
        FUZZ_CHECK(std::memchr(row.exchange, 0, sizeof row.exchange) != nullptr);
        FUZZ_CHECK(std::memchr(row.mmid, 0, sizeof row.mmid) != nullptr);
        pf::LVITEM item;
        item.mask = pf::LVIF_TEXT;
        item.iItem = i;
        for (item.iSubItem = 0; item.iSubItem < 7; ++item.iSubItem) list.OnGetDispInfo(item);
    }
    return 0;
}
