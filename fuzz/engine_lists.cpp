// The trade engine's readers of order lists, drop copies, alerts, basket lines, bullet grants
// and balances, and the record readers beneath them, on arbitrary bytes: never a crash or a read
// past the input; a basket line or an alert that is read composes back to the same key; the
// bullet figures never show a negative availability.
// link: trading
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "net/SendQueue.h"
#include "shell/controls/SessionState.h"
#include "trading/AlertRecords.h"
#include "trading/BasketStore.h"
#include "trading/TradeEngine.h"

#include "FuzzCheck.h"

namespace {

void DrainMainQueue() {
    pf::CsGuard guard(g_MainSendQueue.Lock());
    CSendSlot slot;
    while (g_MainSendQueue.Peek(slot) == 1) g_MainSendQueue.Pop();
}

void CheckRecordReaders(const char* text, int n) {
    if (auto line = ReadBasketLine(text, n)) {
        CSymbolArrayMap store;
        store.Add(line->basket, std::make_unique<CBasketLine>(line->line));
        const CBasketSave save = ComposeBasketSave(store, "ACC1");
        FUZZ_CHECK(save.frames.size() + static_cast<size_t>(save.skipped) == 2);
    }
    if (auto def = ReadGeneralAlertRow(text, n, "ACC1")) {
        if (auto set = ComposeGeneralAlertSet(*def, "ACC1", "0", "0")) {
            auto again = ReadGeneralAlertRow(("\x01w" + set->substr(2)).data(), static_cast<int>(set->size()), "ACC1");
            FUZZ_CHECK(again && std::strcmp(again->GetName(), def->GetName()) == 0);
        }
    }
    if (auto alert = ReadSpecificAlertRow(text, n, "ACC1")) {
        if (auto set = ComposePriceAlertSet(alert->alert, "ACC1")) {
            auto again = ReadSpecificAlertRow(("\x01w" + set->substr(2)).data(), static_cast<int>(set->size()), "ACC1");
            FUZZ_CHECK(again && std::strcmp(again->alert.GetName(), alert->alert.GetName()) == 0);
        }
        (void)FormatPriceAlertEvent(alert->alert);
        (void)FormatPnlAlertEvent(alert->alert, 1.0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 4000) return 0;
    g_SelectedAccount.Set("ACC1");
    g_OrderSnapshotStarted.store(1);
    const uint8_t mode = data[0] % 8;
    ++data;
    --size;
    // An exact-size copy so that any read past `size` is caught.
    std::unique_ptr<char[]> text(new char[size ? size : 1]);
    if (size) std::memcpy(text.get(), data, size);
    const int n = static_cast<int>(size);
    short length = static_cast<short>(n);

    CTradeEngine engine;
    CTradeEngineHooks hooks;
    hooks.confirmOrders = [] { return false; };
    engine.SetHooks(hooks);
    switch (mode) {
    case 0: engine.OnOrderServerMessage(text.get(), &length); break;
    case 1: engine.OnDropCopy(text.get(), &length); break;
    case 2: engine.OnAlertMessage(text.get(), &length); break;
    case 3: engine.OnBasketLine(text.get(), &length); break;
    case 4:
        engine.OnBulletShares(text.get(), &length);
        engine.RebuildBulletShares();
        for (const std::string& s : engine.GetBulletPositions()->Symbols()) {
            int available = 0, used = 0;
            engine.GetBulletShares().GetShares(s, available, used);
            FUZZ_CHECK(available >= 0);
        }
        break;
    case 5: engine.OnAccountBalance(text.get(), &length); break;
    case 6: {
        // A stored alert row, then quotes that may fire it.
        engine.OnAlertMessage(text.get(), &length);
        for (double p : {1.0, 10.0, 100.0, 1e6}) engine.CheckAlerts("USMSFT", p, p, p);
        break;
    }
    default: CheckRecordReaders(text.get(), n); break;
    }
    DrainMainQueue();
    return 0;
}
