// The stock box's market-data intake on arbitrary bytes: every frame through the hook, then
// both handlers (quote and book) on the caller's thread. Never a read past a frame, never an
// order list deeper than its limit allows, and the montage never holds more than its rows.
// One feed serves every run (its rings are large); the symbol reset puts it back to its start.
// link: stockbox
#include <cstdint>
#include <string>

#include "books/MontageListCtrl.h"
#include "platform/ui/dlg/ModalHost.h"
#include "quotes/PrintListCtrl.h"
#include "stockbox/StockBoxFeed.h"

#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static pf::ScopedModalResponder responder([](pf::ModalRequest&) -> pf::INT_PTR { return pf::IDOK; });
    static CMontageListCtrl bid, ask;
    static CPrintListCtrl ts;
    static CStockBoxFeed& feed = *new CStockBoxFeed(CStockBoxFeedView{nullptr, &bid, &ask, &ts});
    if (size == 0) return 0;
    // The first byte picks the switches.
    CStockBoxFeedOptions o;
    const uint8_t sw = data[0];
    o.inetBook = sw & 1;
    o.arcaBook = sw & 2;
    o.incaBook = sw & 4;
    o.nyseBook = sw & 8;
    o.nasdaqLevel1 = sw & 16;
    o.tsLevel2 = sw & 32;
    o.tsBids = o.tsAsks = sw & 64;
    o.tsHidden = sw & 128;
    feed.SetOptions(o);
    feed.ResetForSymbolChange(true, "MSFT");
    feed.SetLastOrderRef(-1);
    ts.ClearRows();
    feed.MarkInitialised();
    // The rest: frames, each ended by ETX; SOH added in front.
    const std::string raw(reinterpret_cast<const char*>(data) + 1, size - 1);
    size_t start = 0;
    while (start < raw.size()) {
        size_t end = raw.find('\x03', start);
        if (end == std::string::npos) end = raw.size();
        std::string frame = "\x01" + raw.substr(start, end - start) + "\x03";
        if (frame.size() > 1100) frame.resize(1100);
        short n = static_cast<short>(frame.size());
        feed.OnServerMessage(frame.data(), &n, 0);
        feed.DrainOnCallerThread();
        start = end + 1;
    }
    FUZZ_CHECK(bid.GetRowCount() <= CMontageListCtrl::kCapacity && ask.GetRowCount() <= CMontageListCtrl::kCapacity);
    for (int b = 0; b < CStockBoxFeed::BookCount; ++b)
        for (char side : {'B', 'S'})
            FUZZ_CHECK(feed.BookRows(static_cast<CStockBoxFeed::Book>(b), side) <= 2000);
    FUZZ_CHECK(feed.Level1().currency.size() <= 7);
    FUZZ_CHECK(feed.StatusLine().serverOrderId.size() <= 35 && feed.StatusLine().text.size() <= 256);
    return 0;
}
