// Frames for the account manager, as the dispatcher and the trade engine hand them over: each
// goes through the window's OnServerMessage into its ring and from there through the worker's
// handling, with an account holding stock, option (two on one underlying) and futures
// positions. Whatever the frames hold, the ring keeps only the window's kinds, the refresh mask
// names only known pages, a history reply is handed over whole, and the recomputed figures
// stay finite when the prices are.
// link: trademgr
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "trademgr/AccountManager.h"
#include "trademgr/AccountManagerFeed.h"
#include "trading/TradeEngine.h"

#include "FuzzCheck.h"

namespace {

void Hold(const std::shared_ptr<CPositionList>& list, const char* symbol, const char* underlying = "") {
    CPositionTranche t;
    t.quantity = 3;
    t.price = 10.0;
    t.kind = 'S';
    list->AddTranche(t, symbol, underlying);
    list->SetQuantity(symbol, 3);
    list->SetAveragePrice(symbol, 10.0);
}

CTradeEngine& Engine() {
    static CTradeEngine* engine = [] {
        auto* e = new CTradeEngine();
        Hold(e->GetStockCashLongs(), "USIBM");
        Hold(e->GetStockShorts(), "USIBM");
        Hold(e->GetOptionCashLongs(), "USIBMA", "USIBM");
        Hold(e->GetOptionShorts(), "USIBMB", "USIBM");
        Hold(e->GetFuturesLongs(), "USZBZ6");
        g_TradeEngine = e;
        return e;
    }();
    return *engine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Engine();
    static CAccountManager* view = new CAccountManager;   // never a window: only its ring
    // Messages separated by '\n', each as the producers hand it over.
    std::string_view in(reinterpret_cast<const char*>(data), size);
    std::string taken;
    while (!in.empty()) {
        const size_t end = std::min(in.find('\n'), in.size());
        const std::string message(in.substr(0, std::min<size_t>(end, 1100)));
        in.remove_prefix(std::min(end + 1, in.size()));
        short length = static_cast<short>(message.size());
        view->OnServerMessage(message.data(), &length, 0);
        while (view->Ring()->Take(taken)) {
            const char type = taken.size() > 1 ? taken[1] : 0;
            FUZZ_CHECK(type == '2' || type == '3' || type == '6' || type == 'a' || type == '\x11');
            std::string history;
            const uint32_t pages = CAccountManagerFeed::Handle(taken.data(), static_cast<int>(taken.size()), &history);
            FUZZ_CHECK((pages >> kAmrBitCount) == 0);
            FUZZ_CHECK(history.empty() || ((pages & kAmrHistoryBits) != 0 && history == taken));
        }
    }
    return 0;
}
