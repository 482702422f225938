// The INCA book's message handling on arbitrary bytes: frames through the ring filter and
// then applied to the two lists. Never a read past a frame, never more than 50 rows, every
// filled row on a level and every blank row blank, a shares cell always within its width; and
// without snapshot rows, sorted with opening orders on top and levels that follow the prices.
// link: books res
#include <cstdint>
#include <string>
#include <string_view>

#include "books/BookText.h"
#include "books/INCABook.h"
#include "books/RediBookListCtrl.h"
#include "res/Resources.h"

#include "FuzzCheck.h"

namespace {

double Shown(const CRediBookListCtrl& b, int row, char side) {
    const std::string p = b.GetRowText(row, 1);
    if (p == "OPNG") return side == 'B' ? CRediBookListCtrl::kOpeningBidRank : CRediBookListCtrl::kOpeningAskRank;
    return books::ParseDecimal(p);
}

// Without snapshot rows (shown as sent) the book is sorted with opening orders on top and its
// levels follow the prices.
void CheckSorted(const CRediBookListCtrl& b, char side) {
    for (int i = 1; i < b.GetCount(); ++i) {
        const double above = Shown(b, i - 1, side), here = Shown(b, i, side);
        FUZZ_CHECK(side == 'B' ? above >= here : above <= here);
        FUZZ_CHECK(b.GetRowLevel(i) == (above == here ? b.GetRowLevel(i - 1) : (b.GetRowLevel(i - 1) + 1) % 7));
    }
    if (b.GetCount() > 0) FUZZ_CHECK(b.GetRowLevel(0) == 0);
}

void Check(const CRediBookListCtrl& b) {
    const int n = b.GetCount();
    FUZZ_CHECK(n >= 0 && n <= CRediBookListCtrl::kCapacity);
    for (int i = 0; i < n; ++i) {
        const int level = b.GetRowLevel(i);
        FUZZ_CHECK(level >= 0 && level < CRediBookListCtrl::kLevels);
        FUZZ_CHECK(b.GetRowText(i, 2).size() < 32);
    }
    for (int i = n; i < CRediBookListCtrl::kCapacity; ++i) FUZZ_CHECK(b.GetRowLevel(i) == -1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool registered = (res::RegisterAll(), true);
    (void)registered;
    static CRediBookListCtrl bids, asks;
    static bool awaited = false;
    static bool sawRow = false;
    static CIncaBook book(bids, asks,
                          {[] { return awaited; }, [](std::string_view s) { return s == "USMSFT"; },
                           [](const std::string& s) {
                               FUZZ_CHECK(s == "USMSFT");
                               sawRow = true;
                           },
                           [](const std::string& s) { FUZZ_CHECK(s == "USMSFT"); },
                           [](const std::string& s, bool) {
                               FUZZ_CHECK(s == "USMSFT");
                               FUZZ_CHECK(!CIncaBook::NotPermittedText(s).empty());
                           }});
    bids.ClearBook();
    asks.ClearBook();
    if (size == 0) return 0;
    // The first byte: whether a snapshot is awaited.
    awaited = (data[0] & 1) != 0;
    sawRow = false;
    const std::string raw(reinterpret_cast<const char*>(data) + 1, size - 1);
    size_t start = 0;
    while (start < raw.size()) {
        size_t end = raw.find('\x03', start);
        if (end == std::string::npos) end = raw.size();
        std::string frame = "\x01" + raw.substr(start, end - start) + "\x03";
        if (frame.size() > 1100) frame.resize(1100);
        const int n = static_cast<int>(frame.size());
        if (book.Accepts(frame.data(), n)) book.Apply(frame.data(), n);
        start = end + 1;
    }
    Check(bids);
    Check(asks);
    if (!sawRow) {
        CheckSorted(bids, 'B');
        CheckSorted(asks, 'S');
    }
    return 0;
}
