// The futures DOM window's message handling: arbitrary messages (split at '\n'; a line starting
// with '!' is framed SOH..ETX as the dispatcher hands it over) go through the window's intake
// and, parsed, are applied on the window of USZBZ6. Nothing crashes, no price goes non-finite,
// and every label stays a bounded text.
// link: futures
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "FuzzWindowFeed.h"
#include "futures/FuturesDome.h"
#include "futures/FuturesDomeDoc.h"
#include "res/ResourceIds.h"
#include "shell/controls/SessionState.h"

namespace {

constexpr int kLabels[] = {IDC_FD_HIGH, IDC_FD_LOW, IDC_FD_CLOSE, IDC_FD_OPEN, IDC_FD_LAST, IDC_FD_CHANGE,
                           IDC_FD_SIZE, IDC_FD_VOLUME, IDC_FD_VWAP, IDC_FD_MAINT, IDC_FD_INITIAL, IDC_FD_SPREAD,
                           IDC_FD_MARKER, IDC_FD_STOP};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Kept for the process (see FuzzWindowHost).
    static auto* h = new FuzzWindow<CFuturesDome>(
        "dome", 31791, RegisterKindAlone<WindowKind::FuturesDome, CFuturesDomeDoc, CFuturesDome>,
        WindowKind::FuturesDome, [](CFuturesDome& d) {
            d.SetDepthReady();
            d.TimeOfSalePaneReady();
            g_SelectedAccount.Set("ACC1");
        });
    if (h->view == nullptr) return 0;
    CFuturesDome& d = *h->view;
    // Each input starts on a fresh quote of the symbol.
    d.SetSymbol("USZBZ6", 2);
    ForEachFuzzMessage(data, size, [&](const std::string& m) {
        SendToIntake(d, m, 1);
        ParseAndApply(d, m, ParseFuturesDomeMessage, 63);
    });
    h->loop.PumpPending();
    for (double v : {d.lastPrice, d.bidPrice, d.askPrice, d.prevClose, d.openPrice, d.highPrice, d.lowPrice, d.vwap,
                     d.tickSize, d.tickValue, d.stopPrice, d.InitialMargin(), d.MaintenanceMargin()})
        FUZZ_CHECK(std::isfinite(v));
    for (int id : kLabels) FUZZ_CHECK(d.ControlText(id).size() <= 128);
    return 0;
}
