// The NYSE book's message handling on arbitrary bytes: frames split at ETX, each offered to
// the intake test and applied, with the window's snapshot course modelled as the window keeps
// it. The lists never hold more than their rows and keep valid levels, and a marker price is
// never negative or not a number.
// link: books
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "books/BookListCtrl.h"
#include "books/NyseBook.h"

#include "FuzzCheck.h"

namespace {

void CheckSide(const CBookListCtrl& list) {
    const int n = list.GetCount();
    FUZZ_CHECK(n >= 0 && n <= CBookListCtrl::kCapacity);
    for (int i = 0; i < CBookListCtrl::kCapacity; ++i) {
        const int level = list.GetRowLevel(i);
        FUZZ_CHECK(i < n ? (level >= 0 && level < CBookListCtrl::kLevels) : level == -1);
    }
}

// The snapshot course as the window runs it: the first row clears, the end or a refusal ends.
struct Steps : CNyseBook::SnapshotSteps {
    CBookListCtrl* bids = nullptr;
    CBookListCtrl* asks = nullptr;
    bool awaited = true, clearOnFirstRow = true;
    std::string symbol = "USMSFT";
    bool SnapshotAwaited() const override { return awaited; }
    bool IsCurrentSymbol(std::string_view s) const override { return !symbol.empty() && s == symbol; }
    void BeginRow(const std::string& s) override {
        FUZZ_CHECK(s == symbol);
        if (clearOnFirstRow) Clear();
        clearOnFirstRow = false;
    }
    void End(const std::string& s) override {
        FUZZ_CHECK(s == symbol);
        if (clearOnFirstRow) Clear();
        awaited = clearOnFirstRow = false;
    }
    void Refuse(const std::string& s, bool) override {
        FUZZ_CHECK(s == symbol && s.size() < 64);
        awaited = clearOnFirstRow = false;
        Clear();
    }
    void Clear() {
        bids->ClearBook();
        asks->ClearBook();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CBookListCtrl bids, asks;
    CNyseBook book(bids, asks);
    Steps steps;
    steps.bids = &bids;
    steps.asks = &asks;
    const std::string raw(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start < raw.size()) {
        size_t end = raw.find('\x03', start);
        if (end == std::string::npos) end = raw.size();
        std::string frame = "\x01" + raw.substr(start, end - start) + "\x03";
        if (frame.size() > 1024) frame.resize(1024);
        const int n = static_cast<int>(frame.size());
        if (CNyseBook::Accepts(frame.data(), n, steps.awaited)) book.Apply(frame.data(), n, steps);
        // A new symbol now and then, as the window's symbol changes do.
        if (frame.size() > 2 && frame[1] == 'Z') {
            book.ResetMarkerPrices();
            steps.symbol = frame.substr(2, frame.size() - 3);
            steps.awaited = steps.clearOnFirstRow = true;
        }
        start = end + 1;
    }
    CheckSide(bids);
    CheckSide(asks);
    for (double m : {book.BidMarkerPrice(), book.AskMarkerPrice()}) FUZZ_CHECK(std::isfinite(m) && m >= 0);
    return 0;
}
