// The outside alert window's intake: arbitrary messages (split at '\n'; a line starting with '!'
// is framed SOH..ETX as the engine and the dispatcher hand it over) go through the window's ring
// filter and its handling, with our stand-in control holding the fixed lists and positions in
// the engine. Nothing crashes, the set keeps its three fixed lists, and every entry is a
// bounded text that its list holds once.
// link: alerts
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "FuzzCheck.h"
#include "FuzzWindowFeed.h"
#include "alerts/ActiveXAlerts.h"
#include "alerts/StandInAlertControl.h"
#include "trading/PositionList.h"
#include "trading/SymbolListSet.h"
#include "trading/TradeEngine.h"

void RegisterOutsideAlertsKind();

namespace {

void MakeEngine() {
    static auto* engine = new CTradeEngine();   // kept for the process, as the window is
    g_TradeEngine = engine;
    engine->GetStockCashLongs()->AddTranche({}, "USMSFT");
    engine->GetFuturesShorts()->AddTranche({}, "USESM5");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static auto* h = [] {
        MakeEngine();
        auto* host = new FuzzWindow<CActiveXAlerts>("outside_alerts", 31446, RegisterOutsideAlertsKind,
                                                    WindowKind::TradeIdeasAlerts);
        // Events 16 and 15 of the stand-in: the fixed lists are read and made.
        for (int i = 0; i < 20 && (host->view == nullptr || host->view->GetListsRequested() != 0); ++i)
            host->loop.PumpPending();
        return host;
    }();
    if (h->view == nullptr) return 0;
    CActiveXAlerts& w = *h->view;
    ForEachFuzzMessage(data, size, [&](const std::string& m) {
        SendToIntake(w, m, 0);
        // The handling, here as well, whatever the ring's filter said.
        w.HandleFrame(m.data(), static_cast<int>(m.size()));
        if (m.size() < 64) w.ReceiveLinkedSymbol(m.c_str(), static_cast<int32_t>(size % 3));
    });
    h->loop.PumpPending();
    const CSymbolListSet* set = w.GetSymbolLists();
    FUZZ_CHECK(set != nullptr && set->Count() == 3);
    for (const auto& list : set->Lists()) {
        std::set<std::string> seen;
        for (const auto& e : list->Items()) {
            FUZZ_CHECK(!e->symbol.empty() && e->symbol.size() <= 64);
            FUZZ_CHECK(seen.insert(e->symbol).second);
        }
    }
    // The next input starts from the account's positions and an empty recent list.
    w.HandleFrame("\x01k\x03", 3);
    StandInAlertStore()->Clear(3);
    const_cast<CSymbolListSet*>(set)->FindFirst(CActiveXAlerts::kRecentList)->RemoveAll();
    return 0;
}
