// Symbols that reach a stock box from outside (link groups, drops, the local link server, the
// symbol field) become subscription keys and request frames: whatever the key, every frame
// the box queues for the server is one whole SOH..ETX frame, and the box keeps no key that a
// frame could not hold.
// link: stockbox
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "FuzzWindowHost.h"
#include "net/SendQueue.h"
#include "net/Subscriptions.h"
#include "stockbox/StockBox.h"
#include "stockbox/StockBoxKind.h"

namespace {

struct Harness : FuzzWindowHost {
    CStockBox* box = nullptr;
    Harness() : FuzzWindowHost("box", 31790, RegisterStockBoxKind, WindowKind::Stocks) {
        box = dynamic_cast<CStockBox*>(window);
    }
};

void CheckQueue() {
    pf::CsGuard g(g_MainSendQueue.Lock());
    CSendSlot slot;
    while (g_MainSendQueue.Peek(slot) == 1) {
        const std::string f(slot.text, static_cast<size_t>(slot.length));
        FUZZ_CHECK(f.size() >= 2 && f.front() == '\x01' && f.back() == '\x03');
        for (size_t i = 1; i + 1 < f.size(); ++i) FUZZ_CHECK(f[i] != '\x01' && f[i] != '\x03' && f[i] != '\0');
        g_MainSendQueue.Pop();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Kept for the process: the window model's per-thread state goes before statics would.
    static Harness* harness = new Harness;
    Harness& h = *harness;
    if (h.box == nullptr || size == 0) return 0;
    const int32_t type = data[0] % 4;
    const std::string key(reinterpret_cast<const char*>(data + 1), size - 1);
    if (type == 3) h.box->SetSymbol(key.c_str(), 0);
    else h.box->ReceiveLinkedSymbol(key.c_str(), type);
    CheckQueue();
    const std::string kept = h.box->GetSymbolKey();
    FUZZ_CHECK(kept.empty() || CStockBox::IsUsableSymbolKey(kept));
    return 0;
}
