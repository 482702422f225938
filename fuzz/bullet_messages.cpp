// The bullet window's intake: arbitrary messages (split at '\n'; a line starting with '!' is
// framed SOH..ETX as the engine and the dispatcher hand it over) go through the window's ring
// filter and its handling, with bullet positions, shares and bullet orders in the engine.
// Nothing crashes, every cell stays a bounded text and the exposure is always a number.
// link: baskets
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "FuzzCheck.h"
#include "FuzzWindowFeed.h"
#include "baskets/Bullet.h"
#include "res/ids/Bullet.h"
#include "trading/BasketStore.h"
#include "trading/OrderList.h"
#include "trading/OrderTicket.h"
#include "trading/PositionList.h"
#include "trading/TradeEngine.h"

void RegisterBulletKind();

namespace {

void MakeEngine() {
    static auto* engine = new CTradeEngine();   // kept for the process, as the window is
    g_TradeEngine = engine;
    CPositionTranche t;
    t.quantity = 100;
    t.kind = 'B';
    auto positions = engine->GetBulletPositions();
    positions->AddTranche(t, "USABC");
    positions->SetQuantity("USABC", 100);
    positions->SetLastPrice("USABC", 10.0);
    engine->GetBulletShares().AddTotal("USABC", 500);
    COrderTicket o;
    o.SetOrderKind('B');
    o.SetSymbol("USABC");
    o.SetQuantity(100);
    o.SetUnfilledQty(100);
    o.SetStatus('M');
    o.SetStatusTime("12-13-2026 15:27:31");
    o.SetOrderId("111");
    engine->GetWorkingOrders()->AddFront(o, "111");
}

void CheckList(const pf::ListCtrl& list) {
    for (int i = 0; i < list.GetItemCount(); ++i)
        for (int c = 0; c < list.GetColumnCount(); ++c) FUZZ_CHECK(list.GetItemText(i, c).size() <= 63);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static auto* h = [] {
        MakeEngine();
        return new FuzzWindow<CBullet>("bullet", 31794, RegisterBulletKind, WindowKind::Bullet);
    }();
    if (h->view == nullptr) return 0;
    CBullet& w = *h->view;
    // Each input starts from the engine's picture.
    g_TradeEngine->GetBulletPositions()->SetLastPrice("USABC", 10.0);
    w.FillLists();
    ForEachFuzzMessage(data, size, [&](const std::string& m) {
        SendToIntake(w, m, 0);
        // The handling, here as well, whatever the ring's filter said.
        w.HandleFrame(m.data(), static_cast<int>(m.size()));
    });
    h->loop.PumpPending();
    CheckList(w.openList);
    CheckList(w.outcomeList);
    CheckList(w.bulletList);
    const std::string exposure = w.ControlText(IDC_BU_EXPOSURE);
    FUZZ_CHECK(!exposure.empty() && exposure.find_first_not_of("-0123456789.") == std::string::npos);
    return 0;
}
