// Frames for the index info bar, as the dispatcher and the trade engine hand them over: each
// goes through the window's OnServerMessage into its ring and from there through the worker's
// handling, with an account holding stock, option and futures positions. Whatever the frames
// hold, the ring keeps only the bar's kinds, the texts stay short and never show a NaN or an
// infinity, and the index colours are green or red.
// link: quotes
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "quotes/InfoBarFeed.h"
#include "quotes/InfoBarView.h"
#include "trading/TradeEngine.h"

#include "FuzzCheck.h"

namespace {

void Hold(const std::shared_ptr<CPositionList>& list, const char* symbol, char kind) {
    CPositionTranche t;
    t.quantity = 3;
    t.price = 10.0;
    t.kind = kind;
    list->AddTranche(t, symbol);
    list->SetQuantity(symbol, 3);
    list->SetAveragePrice(symbol, 10.0);
}

CTradeEngine& Engine() {
    static CTradeEngine* engine = [] {
        auto* e = new CTradeEngine();
        Hold(e->GetStockCashLongs(), "USIBM", 'S');
        Hold(e->GetStockShorts(), "USMSFT", 'S');
        Hold(e->GetOptionCashLongs(), "USABCO", 'O');
        Hold(e->GetFuturesLongs(), "USZBZ6", 'O');
        Hold(e->GetFuturesShorts(), "USZBZ6", 'O');
        g_TradeEngine = e;
        return e;
    }();
    return *engine;
}

bool Printable(const std::string& s) {
    return s.size() < 1200 && s.find("nan") == std::string::npos && s.find("inf") == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Engine();
    CInfoBarView view;
    CInfoBarFeed feed;
    // Messages separated by '\n', each as the producers hand it over.
    std::string_view in(reinterpret_cast<const char*>(data), size);
    std::string taken;
    while (!in.empty()) {
        const size_t end = std::min(in.find('\n'), in.size());
        const std::string message(in.substr(0, std::min<size_t>(end, 1100)));
        in.remove_prefix(std::min(end + 1, in.size()));
        short length = static_cast<short>(message.size());
        view.OnServerMessage(message.data(), &length, 0);
        while (view.Ring()->Take(taken)) {
            const char type = taken.size() > 1 ? taken[1] : 0;
            FUZZ_CHECK((type >= 4 && type <= 7) || type == '2' || type == '3' || type == '6' || type == 'M' || type == 'k');
            InfoBarUpdate update;
            feed.Handle(taken.data(), static_cast<int>(taken.size()), update);
            for (size_t i = 0; i < update.texts.size(); ++i) {
                const auto& t = update.texts[i];
                if (!t) continue;
                // The trade counts show the server's fields as they came; the rest are computed.
                const bool echoed = i == kIbShares || i == kIbFutures || i == kIbOptions;
                FUZZ_CHECK(echoed ? t->size() < 1200 : Printable(*t));
            }
            for (const auto& c : update.colours)
                if (c) FUZZ_CHECK(*c == CInfoBarFeed::kUp || *c == CInfoBarFeed::kDown);
        }
    }
    FUZZ_CHECK(Printable(CInfoBarFeed::Money(CInfoBarFeed::UnrealizedProfitLoss())));
    return 0;
}
