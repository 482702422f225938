// The stock box's order pane takes typed texts (symbol, MMID, price, quantity), routes the
// server offers and Level II rows the servers fill, and turns them into order and cancel
// frames. Whatever they hold, every frame queued is one whole SOH..ETX frame whose fields stay
// in their places.
// link: stockbox
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "net/FieldHelpers.h"
#include "net/SendQueue.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/dlg/ModalHost.h"
#include "res/Resources.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowRegistry.h"
#include "stockbox/StockBox.h"
#include "trading/TradeEngine.h"

namespace {

struct Harness {
    pf::MessageLoop loop;
    std::unique_ptr<pf::ScopedModalResponder> responder;
    std::unique_ptr<CTradeEngine> engine;
    pf::Wnd parent;
    std::unique_ptr<CStockBox> box;

    Harness() {
        res::RegisterAll();
        pf::BindModalUiThread();
        // Message boxes are answered Yes and every other modal is cancelled, so no dialog waits
        // for a user.
        responder = std::make_unique<pf::ScopedModalResponder>([](pf::ModalRequest& r) -> pf::INT_PTR {
            return r.kind == pf::ModalKind::MessageBox ? pf::IDYES : pf::IDCANCEL;
        });
        engine = std::make_unique<CTradeEngine>();
        g_TradeEngine = engine.get();
        g_LoginDataDone.store(1);
        g_MainConnected.store(1);
        // CheckQueue expects these same two values in fields 3 and 16 of each order frame, so
        // change them together.
        g_SelectedAccount.Set("ACC1");
        g_UserName.Set("trader1");
        GetWindowRegistry(WindowKind::Stocks).SetLimit(4);
        parent.Create(nullptr, pf::MakeRect(0, 0, 900, 700), 0, pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE);
        box = std::make_unique<CStockBox>();
        // A failed Create leaves box null, and every run then returns at once.
        if (!box->Create(&parent, pf::MakeRect(0, 0, 880, 680), 100)) box.reset();
    }
};

// Gives exactly count texts: missing ones are empty, and the last keeps any further newlines. With
// count 8, "a\nb" gives "a", "b" and six empty texts.
std::vector<std::string> Parts(const uint8_t* data, size_t size, size_t count) {
    std::vector<std::string> out(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\n' && out.size() < count) out.emplace_back();
        else out.back() += static_cast<char>(data[i]);
    }
    out.resize(count);
    return out;
}

// Empty fields are kept so that an index is a position: "\x01S,USMSFT,,ACC1" has USMSFT at 1, an
// empty text at 2 and ACC1 at 3.
std::vector<std::string> Split(const std::string& f) {
    std::vector<std::string> out(1);
    for (char c : f) {
        if (c == ',') out.emplace_back();
        else out.back() += c;
    }
    return out;
}

// Empties the queue under its lock, so the next input starts without this one's frames.
void CheckQueue() {
    pf::CsGuard g(g_MainSendQueue.Lock());
    CSendSlot slot;
    while (g_MainSendQueue.Peek(slot) == 1) {
        const std::string f(slot.text, static_cast<size_t>(slot.length));
        FUZZ_CHECK(f.size() >= 2 && f.front() == '\x01' && f.back() == '\x03');
        // The cast matters where char is signed: a byte such as 0xE9 would otherwise be negative
        // and fail the check.
        for (size_t i = 1; i + 1 < f.size(); ++i)
            FUZZ_CHECK(static_cast<unsigned char>(f[i]) >= 0x20);
        if (f[1] == 'S' || f[1] == 'B') {
            const auto fields = Split(f);
            // Must come before fields[16] is read. A comma let through from a typed text would
            // shift the later fields and show up below.
            FUZZ_CHECK(fields.size() > 16);
            FUZZ_CHECK(fields[1] == "USMSFT" && fields[3] == "ACC1" && fields[16] == "trader1");
        }
        g_MainSendQueue.Pop();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Kept to the end of the process: the window model's thread state goes before statics would.
    static Harness* h = new Harness;
    if (!h->box || size == 0) return 0;
    CStockBox& b = *h->box;
    // In order: symbol, MMID, price, quantity, route, the bid row's two texts, and the
    // double-click switch.
    const auto p = Parts(data, size, 8);
    SetAvailableRoutes({p[4], "ARCA", "SNET"});
    CopyBoxText(b.m_szSymbol, "USMSFT");
    b.m_SymbolEdit.SetWindowText(p[0]);
    b.FillRouteList('Q');
    b.m_MmidEdit.SetWindowText(p[1]);
    b.m_PriceEdit.SetWindowText(p[2]);
    b.m_QuantityEdit.SetWindowText(p[3]);
    b.m_TifPeriodEdit.SetWindowText("3");
    // The box outlives each run, so old rows go first.
    b.m_BidList.ClearRows();
    b.m_BidList.UpdateMarketMaker(p[5], p[6], "5", 'B');
    b.m_BidList.SetItemState(0, pf::LVIS_SELECTED, pf::LVIS_SELECTED);
    pf::LRESULT result = 0;
    // The low bit of the first byte decides: 'a' (0x61) double-clicks, 'b' (0x62) does not.
    if (!p[7].empty() && (p[7][0] & 1)) b.OnBidListDoubleClick(nullptr, &result);
    b.OnBuy();
    b.OnSell();
    b.OnCancelOrder();
    CheckQueue();
    // The engine is shared by all runs; without this, working orders would carry over into the
    // next input.
    if (g_TradeEngine != nullptr) g_TradeEngine->ResetWorkingOrders();
    return 0;
}
