// The futures time-and-sales pane's message handling: arbitrary messages (split at '\n'; a line
// starting with '!' is framed SOH..ETX as the dispatcher hands it over; "#R" starts over on the
// symbol, "#S" on another, "#H" sends the history request) parsed as the worker does and applied
// to a print list as the user-interface thread does. Nothing crashes; only the pane's symbol
// and kinds change anything; history rows come only while a request is open; every text stays
// within its field; a message taken before a reset changes nothing.
// link: futures
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "futures/FuturesTimeOfSale.h"
#include "quotes/PrintListCtrl.h"

#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string kSym = "USZBZ6";
    CPrintListCtrl list;
    CFuturesPrintFeed feed;
    feed.Reset(kSym);
    std::string_view in(reinterpret_cast<const char*>(data), size);
    std::string m;
    std::vector<CFuturesPrintOp> ops;
    uint64_t stale = feed.Generation();
    while (!in.empty()) {
        const size_t nl = in.find('\n');
        const std::string_view line = in.substr(0, nl);
        in = nl == std::string_view::npos ? std::string_view() : in.substr(nl + 1);
        if (line == "#R" || line == "#S") {
            stale = feed.Generation();
            feed.Reset(line == "#R" ? kSym : "USESZ6");
            list.ClearRows();
            continue;
        }
        if (line == "#H") {
            feed.ExpectHistory();
            continue;
        }
        m.assign(line);
        if (!m.empty() && m[0] == '!') m = "\x01" + m.substr(1) + "\x03";
        if (m.size() > 1024) m.resize(1024);
        const int n = static_cast<int>(m.size());
        // What the dispatcher's hook would not queue never reaches the parser.
        if (n < 2 || !CFuturesPrintFeed::IsQueuedKind(m[1])) continue;

        ops.clear();
        feed.Parse(m.data(), n, stale == feed.Generation() ? stale + 1 : stale, ops);
        FUZZ_CHECK(ops.empty());

        const bool historyOpen = feed.IsHistoryPending();
        feed.Parse(m.data(), n, ops);
        for (const CFuturesPrintOp& op : ops) {
            FUZZ_CHECK(op.priceText.size() < 64 + 2);
            FUZZ_CHECK(op.volumeText.size() < 64);
            FUZZ_CHECK(op.exchangeText.size() < 64);
            FUZZ_CHECK(op.timeText.empty() || op.timeText.size() == 8);
            if (op.kind == CFuturesPrintOp::Kind::AppendHistory || op.kind == CFuturesPrintOp::Kind::Refresh) {
                FUZZ_CHECK(historyOpen);
                FUZZ_CHECK(m[1] == 'W');
            }
            ApplyFuturesPrintOp(list, op);
        }
        if (!ops.empty()) FUZZ_CHECK(m.find(feed.Symbol()) != std::string::npos);
    }
    FUZZ_CHECK(list.GetHistoryCount() <= CPrintListCtrl::kRowCount);
    for (int i = 0; i < CPrintListCtrl::kRowCount; ++i) {
        const CPrintListCtrl::PrintRow r = list.GetRow(i);
        FUZZ_CHECK(std::memchr(r.price, 0, sizeof r.price) != nullptr);
        FUZZ_CHECK(std::memchr(r.volume, 0, sizeof r.volume) != nullptr);
        FUZZ_CHECK(std::memchr(r.time, 0, sizeof r.time) != nullptr);
        FUZZ_CHECK(std::memchr(r.exchange, 0, sizeof r.exchange) != nullptr);
        FUZZ_CHECK(std::memchr(r.mmid, 0, sizeof r.mmid) != nullptr);
    }
    return 0;
}
