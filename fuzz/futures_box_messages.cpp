// The futures order box's message handling: arbitrary messages (split at '\n'; a line starting
// with '!' is framed SOH..ETX as the dispatcher hands it over) go through the box's intake and,
// parsed, are applied on the box of US\ZBZ6 in its frame, with its bid, ask and prints panes.
// Nothing crashes, no price goes non-finite, and every label stays a bounded text.
// link: futures
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "FuzzWindowHost.h"
#include "futures/FuturesKinds.h"
#include "futures/StockBoxFuturesView.h"
#include "res/ResourceIds.h"
#include "shell/controls/SessionState.h"

namespace {

struct Harness : FuzzWindowHost {
    CStockBoxFuturesView* box = nullptr;
    Harness() : FuzzWindowHost("futbox", 31792, RegisterFuturesKinds, WindowKind::Futures) {
        box = dynamic_cast<CStockBoxFuturesView*>(window);
        g_SelectedAccount.Set("ACC1");
    }
};

constexpr int kLabels[] = {IDC_FB_HIGH,  IDC_FB_LOW,     IDC_FB_CLOSE,  IDC_FB_OPEN,  IDC_FB_LAST,
                           IDC_FB_CHANGE, IDC_FB_SIZE,   IDC_FB_VOLUME, IDC_FB_VWAP,  IDC_FB_MAINT,
                           IDC_FB_INITIAL, IDC_FB_SPREAD, IDC_FB_PRICE,  IDC_FB_STATUS};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Kept for the process: the window model's per-thread state goes before statics would.
    static Harness* harness = new Harness;
    Harness& h = *harness;
    if (h.box == nullptr) return 0;
    CStockBoxFuturesView& b = *h.box;
    // Each input starts on a fresh quote of the symbol, with the prints history awaited.
    b.SetSymbol("US\\ZBZ6", 2);
    b.lastOrderRef = 7;
    std::string_view in(reinterpret_cast<const char*>(data), size);
    std::string m;
    while (!in.empty()) {
        const size_t nl = in.find('\n');
        const std::string_view line = in.substr(0, nl);
        in = nl == std::string_view::npos ? std::string_view() : in.substr(nl + 1);
        m.assign(line);
        if (!m.empty() && m[0] == '!') m = "\x01" + m.substr(1) + "\x03";
        if (m.size() <= 1024) {
            short n = static_cast<short>(m.size());
            b.OnServerMessage(m.data(), &n, 1);
        }
        CFuturesBoxMessage parsed;
        if (ParseFuturesBoxMessage(m.data(), static_cast<int>(m.size()), parsed)) {
            for (size_t i = 0; i < parsed.fields.size(); ++i) FUZZ_CHECK(parsed.fields[i].size() <= 256);
            b.ApplyMessage(parsed);
        }
    }
    h.loop.PumpPending();
    for (double v : {b.lastPrice, b.bidPrice, b.askPrice, b.prevClose, b.openPrice, b.highPrice, b.lowPrice, b.vwap,
                     b.tickStep, b.tickValue, b.orderPrice, b.quote.settlementPrice1, b.quote.settlementPrice2})
        FUZZ_CHECK(std::isfinite(v));
    FUZZ_CHECK(b.lastOrderId[sizeof b.lastOrderId - 1] == '\0');
    for (int id : kLabels) FUZZ_CHECK(b.ControlText(id).size() <= 300);
    return 0;
}
