// The trade engine's readers of order-server messages (confirmations, executions, cancels,
// order texts, echoes and the "PD" position list) on arbitrary bytes: never a crash or a read
// past the input, and the engine's lists stay consistent: every working order has an id and
// versions, every position a symbol.
//
// Input: messages separated by '\n'; the first byte of each picks the entry (0 order server,
// 1 position list, 2 listed echo, 3 unlisted echo), the rest is the frame.
// link: trading
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "net/SendQueue.h"
#include "platform/threads/CriticalSection.h"
#include "platform/ui/dlg/ModalHost.h"
#include "shell/controls/SessionState.h"
#include "trading/OrderList.h"
#include "trading/OrderTicket.h"
#include "trading/TradeEngine.h"

#include "FuzzCheck.h"

namespace {

void Drain() {
    pf::CsGuard guard(g_MainSendQueue.Lock());
    while (g_MainSendQueue.Count() > 0) g_MainSendQueue.Pop();
}

COrderTicket Order(const char* id, char kind, char side, char tradeType) {
    COrderTicket t;
    t.SetOrderKind(kind);
    t.SetSide(side);
    t.SetTradeType(tradeType);
    t.SetSymbol(kind == 'F' ? "\\ESZ6" : kind == 'O' ? ".MSFTA" : "USMSFT");
    t.SetQuantity(100);
    t.SetUnfilledQty(100);
    t.SetPrice(10.0);
    t.SetRoute("ARCA");
    t.SetTradeCondition("LMT");
    t.SetTIFType('D');
    t.SetOrderId(id);
    t.SetLastFill(30);
    t.SetOpenCloseCode("CL");
    return t;
}

void Apply(CTradeEngine& engine, uint8_t entry, const std::string& frame) {
    short length = static_cast<short>(frame.size());
    switch (entry % 4) {
    case 0: engine.OnOrderServerMessage(frame.data(), &length); break;
    case 1: engine.OnPositionSnapshot(frame.data(), &length); break;
    default: engine.OnOrderEcho(frame.data(), &length, entry % 4 == 2 ? 1 : 0); break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool once = [] {
        pf::SetModalResponder([](pf::ModalRequest&) -> pf::INT_PTR { return 6; });
        pf::SetModalLogSink([](const std::string&) {});
        g_SelectedAccount.Set("ACC1");
        return true;
    }();
    (void)once;
    if (size > 8192) return 0;

    g_OrderSnapshotStarted.store(1);
    g_ServerLock.store(0);
    auto engine = std::make_unique<CTradeEngine>();
    CTradeEngineHooks hooks;
    hooks.confirmOrders = [] { return false; };
    engine->SetHooks(hooks);
    auto working = engine->GetWorkingOrders();
    working->AddFront(Order("17", 'S', 'B', 'C'), "17");
    working->AddFront(Order("T1", 'S', 'S', 'M'), "T1");
    working->AddFront(Order("T2", 'O', 'S', 'M'), "T2");
    working->AddFront(Order("T3", 'F', 'B', 'M'), "T3");
    COrderTicket bullet = Order("T4", 'B', 'B', 'C');
    working->AddFront(bullet, "T4");
    COrderTicket reserve = Order("T1", 'S', 'S', 'M');
    reserve.SetQuantity(1000);
    engine->GetReserveOrders()->AddFront(reserve, "T1");

    const std::string_view input(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start < input.size()) {
        size_t end = input.find('\n', start);
        if (end == std::string_view::npos) end = input.size();
        const std::string_view m = input.substr(start, end - start);
        if (!m.empty()) {
            std::string frame = "\x01";
            frame.append(m.substr(1));
            Apply(*engine, static_cast<uint8_t>(m[0]), frame);
        }
        start = end + 1;
    }

    for (const auto& e : engine->GetWorkingOrders()->Entries()) {
        FUZZ_CHECK(!e.id.empty() && e.id.size() <= COrderList::kMaxId);
        FUZZ_CHECK(e.versions && e.versions->GetNewest() != nullptr);
    }
    for (auto list : {engine->GetStockCashLongs(), engine->GetStockShorts(), engine->GetOptionShorts(),
                      engine->GetFuturesLongs()})
        for (const auto& p : list->Snapshot()) FUZZ_CHECK(!p.symbol.empty());
    engine.reset();
    Drain();
    return 0;
}
