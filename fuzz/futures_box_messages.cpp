// The futures order box's message handling: arbitrary messages (split at '\n'; a line starting
// with '!' is framed SOH..ETX as the dispatcher hands it over) go through the box's intake and,
// parsed, are applied on the box of US\ZBZ6 in its frame, with its bid, ask and prints panes.
// Nothing crashes, no price goes non-finite, and every label stays a bounded text.
// link: futures
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "FuzzWindowFeed.h"
#include "futures/FuturesKinds.h"
#include "futures/StockBoxFuturesView.h"
#include "res/ResourceIds.h"
#include "shell/controls/SessionState.h"

namespace {

constexpr int kLabels[] = {IDC_FB_HIGH,  IDC_FB_LOW,     IDC_FB_CLOSE,  IDC_FB_OPEN,  IDC_FB_LAST,
                           IDC_FB_CHANGE, IDC_FB_SIZE,   IDC_FB_VOLUME, IDC_FB_VWAP,  IDC_FB_MAINT,
                           IDC_FB_INITIAL, IDC_FB_SPREAD, IDC_FB_PRICE,  IDC_FB_STATUS};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Kept for the process (see FuzzWindowHost).
    static auto* h = new FuzzWindow<CStockBoxFuturesView>(
        "futbox", 31792, RegisterFuturesKinds, WindowKind::Futures,
        [](CStockBoxFuturesView&) { g_SelectedAccount.Set("ACC1"); });
    if (h->view == nullptr) return 0;
    CStockBoxFuturesView& b = *h->view;
    // Each input starts on a fresh quote of the symbol, with the prints history awaited.
    b.SetSymbol("US\\ZBZ6", 2);
    b.lastOrderRef = 7;
    ForEachFuzzMessage(data, size, [&](const std::string& m) {
        SendToIntake(b, m, 1);
        ParseAndApply(b, m, ParseFuturesBoxMessage, 256);
    });
    h->loop.PumpPending();
    for (double v : {b.lastPrice, b.bidPrice, b.askPrice, b.prevClose, b.openPrice, b.highPrice, b.lowPrice, b.vwap,
                     b.tickStep, b.tickValue, b.orderPrice, b.quote.settlementPrice1, b.quote.settlementPrice2})
        FUZZ_CHECK(std::isfinite(v));
    FUZZ_CHECK(b.lastOrderId[sizeof b.lastOrderId - 1] == '\0');
    for (int id : kLabels) FUZZ_CHECK(b.ControlText(id).size() <= 300);
    return 0;
}
