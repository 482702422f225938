// Messages into the trade manager's intake and drain: whatever bytes arrive (order rows, pane
// messages, quotes of held symbols in any format), the drain empties the ring, no position cell
// shows "nan" or "inf", and the position lists keep their quantities.
// link: trademgr
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "FuzzWindowHost.h"
#include "shell/controls/FractionPrice.h"
#include "trademgr/TradeManager.h"
#include "trademgr/TradeMgrKinds.h"
#include "trademgr/TradeMgrSheet.h"
#include "trading/PositionList.h"
#include "trading/TradeEngine.h"

namespace {

void Hold(const std::shared_ptr<CPositionList>& list, const char* symbol, int quantity, double average) {
    CPositionTranche t;
    t.quantity = quantity;
    t.price = average;
    t.kind = 'S';
    list->AddTranche(t, symbol);
    list->SetQuantity(symbol, quantity);
    list->SetAveragePrice(symbol, average);
}

struct Harness {
    std::unique_ptr<CTradeEngine> engine;
    std::unique_ptr<FuzzWindowHost> host;
    CTradeManager* view = nullptr;
    Harness() {
        engine = std::make_unique<CTradeEngine>();
        g_TradeEngine = engine.get();
        Hold(engine->GetStockCashLongs(), "USMSFT", 100, 10.0);
        Hold(engine->GetStockMarginLongs(), "USMSFT", 100, 12.0);
        Hold(engine->GetStockShorts(), "FRABC", 10, 0.0);
        Hold(engine->GetOptionCashLongs(), "USOPT", 2, 1.5);
        Hold(engine->GetFuturesLongs(), "USESZ6", 2, 100.0);
        Hold(engine->GetFuturesShorts(), "USZBZ6", 1, 110.0);
        engine->GetFuturesShorts()->SetPriceFormat("USZBZ6", 1, 'c');
        NoteFuturesNotation("USZBZ6", "CcF");   // quotes that name nothing are read in 32nds
        host = std::make_unique<FuzzWindowHost>("tm", 31832, RegisterTradeMgrKinds, WindowKind::TradeManager);
        view = dynamic_cast<CTradeManager*>(host->window);
        if (view != nullptr) {
            for (const char* s : {"\x01\x08\x03", "\x01\x11\x03", "\x01\x12\x03"}) {
                short n = 3;
                view->OnServerMessage(s, &n, 0);
            }
            view->DrainTradeMessages();
        }
    }
};

// The computed cells (Cost, P&L, %P&L) are numbers or blank, never inf or nan; quote cells show
// the server's text as it came.
void CheckCells(pf::ListCtrl& list) {
    for (int c = 0; c < list.GetColumnCount(); ++c) {
        pf::LVCOLUMN lvc;
        lvc.mask = pf::LVCF_TEXT;
        list.GetColumn(c, &lvc);
        const std::string_view title = lvc.text;
        if (title != "Cost" && title != "P&L" && title != "%P&L") continue;
        for (int i = 0; i < list.GetItemCount(); ++i) {
            const std::string t = list.GetItemText(i, c);
            FUZZ_CHECK(t.find("nan") == std::string::npos && t.find("inf") == std::string::npos);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Kept for the process: the window model's per-thread state goes before statics would.
    static Harness* h = new Harness;
    if (h->view == nullptr) return 0;
    // Messages separated by '\n', each handed over as the trade engine or dispatcher does.
    std::string_view in(reinterpret_cast<const char*>(data), size);
    while (!in.empty()) {
        const size_t end = std::min(in.find('\n'), in.size());
        const std::string message(in.substr(0, std::min<size_t>(end, 2000)));
        in.remove_prefix(std::min(end + 1, in.size()));
        short n = static_cast<short>(message.size());
        h->view->OnServerMessage(message.data(), &n, 0);
    }
    h->view->DrainTradeMessages();
    FUZZ_CHECK(h->view->Ring()->Pending() == 0);
    CSheet& sheet = *h->view->GetSheet();
    CheckCells(sheet.m_page2.m_list);
    CheckCells(sheet.m_page3.m_list);
    CheckCells(sheet.m_page6.m_list);
    FUZZ_CHECK(h->engine->GetStockCashLongs()->GetQuantity("USMSFT") == 100);
    FUZZ_CHECK(h->engine->GetFuturesShorts()->GetQuantity("USZBZ6") == 1);
    return 0;
}
