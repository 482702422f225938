// The basket window's intake: arbitrary messages (split at '\n'; a line starting with '!' is
// framed SOH..ETX as the dispatcher hands it over) go through the window's ring filter and its
// drain's handling, on a shown basket of stock, option and futures lines. Nothing crashes, every
// price of a line stays finite, every text of a line stays terminated inside its field, the grid
// keeps one row per line, and the window never holds a symbol more often than its lines name it
// nor holds one the subscription table has lost.
// link: baskets trading net shell_controls
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "FuzzCheck.h"
#include "FuzzWindowFeed.h"
#include "baskets/BasketKinds.h"
#include "baskets/Baskets.h"
#include "net/Subscriptions.h"
#include "trading/BasketStore.h"
#include "trading/TradeEngine.h"

namespace {

template <size_t N>
bool Terminated(const char (&field)[N]) {
    return std::memchr(field, 0, N) != nullptr;
}

CBasketLine Line(const char* key, char type) {
    CBasketLine l;
    CBasketLine::SetText(l.symbol, key);
    l.symbolType = type;
    return l;
}

void FillStore(CSymbolArrayMap& store) {
    store.Clear();
    store.Add("DEMO", std::make_unique<CBasketLine>(Line("USMSFT", 'S')));
    store.Add("DEMO", std::make_unique<CBasketLine>(Line("USMSFT", 'S')));
    store.Add("DEMO", std::make_unique<CBasketLine>(Line("USMSFTA", 'O')));
    store.Add("DEMO", std::make_unique<CBasketLine>(Line("USESM5", 'F')));
    store.Add("OTHER", std::make_unique<CBasketLine>(Line("USIBM", 'S')));
}

// How often the shown lines name `key` as a subscription of `kind`.
int Named(const std::vector<CBasketLine>& lines, const std::string& key, int kind) {
    int n = 0;
    for (const CBasketLine& l : lines) {
        if (CBaskets::KindOfLine(l) == kind && key == l.symbol) ++n;
        if (kind == CBaskets::kStock && l.symbolType == 'O' && key == l.underlying) ++n;
    }
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Kept for the process (see FuzzWindowHost); the engine before the window, which reads its store.
    static CTradeEngine* engine = [] {
        auto* e = new CTradeEngine();
        g_TradeEngine = e;
        FillStore(*e->GetBasketStore());
        return e;
    }();
    static auto* h = new FuzzWindow<CBaskets>("baskets", 31794, RegisterBasketKinds, WindowKind::Baskets);
    if (h->view == nullptr) return 0;
    CBaskets& w = *h->view;
    CSymbolArrayMap& store = *engine->GetBasketStore();
    // Each input starts on fresh lines, shown as the log-in data's end shows them.
    FillStore(store);
    const std::string done = "\x01k\x03";
    w.HandleServerData(done.data(), static_cast<int>(done.size()));

    ForEachFuzzMessage(data, size, [&](const std::string& m) {
        SendToIntake(w, m, 0);
        // The drain's handling, here as well, whatever the ring's filter said.
        w.HandleServerData(m.data(), static_cast<int>(m.size()));
    });
    h->loop.PumpPending();
    w.DrainRing();

    const auto lines = store.Lines(w.ShownName());
    FUZZ_CHECK(lines.has_value());
    FUZZ_CHECK(w.Grid().GetItemCount() == static_cast<int>(lines->size()));
    for (const CBasketLine& l : *lines) {
        for (double v : {l.last, l.bid, l.ask, l.quoteValue, l.strike, l.underlyingLast, l.tickSize, l.secondPrice,
                         l.maintenancePrice, l.tickValue})
            FUZZ_CHECK(std::isfinite(v));
        FUZZ_CHECK(Terminated(l.symbol) && Terminated(l.stockText) && Terminated(l.contractText) &&
                   Terminated(l.underlying) && Terminated(l.symbolSuffix) && Terminated(l.secondText) &&
                   Terminated(l.currency));
        FUZZ_CHECK(l.fractionFlag == 0 || l.fractionFlag == 1);
        for (int kind : {CBaskets::kStock, CBaskets::kOption, CBaskets::kFutures}) {
            for (const std::string& key : {std::string(l.symbol), std::string(l.underlying)}) {
                const int held = w.SubscriptionCount(key, kind);
                FUZZ_CHECK(held <= Named(*lines, key, kind));
                const uint32_t mask = kind == CBaskets::kStock ? kSubLevel1
                                      : kind == CBaskets::kOption ? kSubOptionLevel1
                                                                  : kSubFuturesLevel1;
                CSymbolSubscriptions& table = kind == CBaskets::kStock ? g_MainSubscriptions : g_OptionSubscriptions;
                if (held > 0) FUZZ_CHECK(table.HasMask(key, mask));
            }
        }
    }
    return 0;
}
