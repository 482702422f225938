/*
 * Prepares a stock box that can send orders without a server or a user, and takes the resulting
 * frames back out of the main send queue. BoxHarness fills the process-wide session state first,
 * then publishes the engine, then creates the box and its quote; its destructor undoes this.
 * Because that state is global, only one harness may exist at a time.
 */
#pragma once
// A stock box on a trade engine with the session logged in, the box quoting USMSFT at 10.00
// (bid 9.99, ask 10.01) with route ARCA chosen, and the main send queue read back: what the
// benchmarks of the box's order paths start from. A benchmark adds its own key binding.
#include <algorithm>
#include <memory>
#include <string>

#include "net/FieldHelpers.h"
#include "net/SendQueue.h"
#include "net/Subscriptions.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/dlg/MessageBox.h"
#include "platform/ui/dlg/ModalHost.h"
#include "res/Resources.h"
#include "shell/ClientApp.h"
#include "shell/controls/SessionState.h"
#include "stockbox/StockBox.h"
#include "trading/AccountRecord.h"
#include "trading/TradeEngine.h"

namespace stockbench {

class BenchBox : public CStockBox {
public:
    // Set by the harness or the benchmark; order code that asks QuoteForOrders gets exactly these
    // figures.
    CStockBoxLevel1 quote;
    CStockBoxLevel1 QuoteForOrders() const override { return quote; }
};

// One order frame out of the queue; its length, 0 when none.
inline int PopFrame(char* out, int cap) {
    // Held from Peek to Pop, so the frame removed is the one that was copied.
    pf::CsGuard g(g_MainSendQueue.Lock());
    CSendSlot slot;
    if (g_MainSendQueue.Peek(slot) != 1) return 0;
    // A frame longer than cap is cut to cap, and Pop then discards the rest.
    const int n = std::min(cap, static_cast<int>(slot.length));
    std::copy(slot.text, slot.text + n, out);
    g_MainSendQueue.Pop();
    return n;
}

inline void DrainQueue() {
    char buf[1024];
    while (PopFrame(buf, sizeof buf) > 0) {
    }
}

struct BoxHarness {
    pf::MessageLoop loop;
    pf::Wnd parent;
    std::unique_ptr<CTradeEngine> engine;
    std::unique_ptr<BenchBox> box;
    std::unique_ptr<pf::ScopedModalResponder> responder;
    std::string lastModal;

    BoxHarness() {
        res::RegisterAll();
        pf::BindModalUiThread();
        ResetSessionState();
        g_LoginDataDone.store(1);
        g_MainConnected.store(1);
        g_ServerLock.store(0);
        // With confirmation off, an order does not wait for a question to be answered.
        g_ConfirmOrders.store(0);
        g_HotkeysEnabled.store(1);
        g_SelectedAccount.Set("ACC1");
        g_UserName.Set("trader1");
        SetAvailableRoutes({"ARCA", "INET"});
        engine = std::make_unique<CTradeEngine>();
        g_TradeEngine = engine.get();
        engine->GetAccount()->Update([](CAccountFigures& f) {
            f.accountType = 'M';
            f.marginPriceThreshold = 5.0;
        });
        // Answers Yes to yes/no boxes and OK to everything else, so no modal stops the run;
        // lastModal keeps the latest text, or the template number of a dialog.
        responder = std::make_unique<pf::ScopedModalResponder>([this](pf::ModalRequest& r) -> pf::INT_PTR {
            lastModal = r.kind == pf::ModalKind::MessageBox ? r.text : "dialog " + std::to_string(r.templateId);
            return (r.flags & pf::MB_TYPEMASK) == pf::MB_YESNO ? pf::IDYES : pf::IDOK;
        });
        parent.Create(nullptr, pf::MakeRect(0, 0, 900, 700), 0, pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE);
        box = std::make_unique<BenchBox>();
        box->Create(&parent, pf::MakeRect(0, 0, 880, 680), 100);
        box->quote.last = 10.0;
        box->quote.bid = 9.99;
        box->quote.ask = 10.01;
        box->quote.listingExchange = 'Q';
        box->quote.downtick = 0;
        // The box keeps the symbol with its "US" prefix, while the edit field shows it without.
        CopyBoxText(box->m_szSymbol, "USMSFT");
        box->m_SymbolEdit.SetWindowText("MSFT");
        box->FillRouteList('Q');
        CopyBoxText(box->m_Settings.route, "ARCA");
        box->m_PriceEdit.SetWindowText("10.01");
        box->m_QuantityEdit.SetWindowText("100");
        box->m_TifPeriodEdit.SetWindowText("3");   // what opening with a document puts there
    }
    // The box goes before its parent and the engine, and the responder stays until both windows
    // are destroyed. The global engine pointer is cleared before the engine is freed, so it never
    // dangles.
    ~BoxHarness() {
        if (box && box->GetSafeHwnd()) box->DestroyWindow();
        box.reset();
        parent.DestroyWindow();
        responder.reset();
        g_TradeEngine = nullptr;
        engine.reset();
        SetAvailableRoutes({});
        DrainQueue();
        g_MainSubscriptions.Clear();
        pf::UnbindModalUiThread();
        ResetSessionState();
    }
    // A copy would share the global engine pointer, and the responder's lambda holds this
    // harness's address.
    BoxHarness(const BoxHarness&) = delete;
    BoxHarness& operator=(const BoxHarness&) = delete;
};

}  // namespace stockbench
