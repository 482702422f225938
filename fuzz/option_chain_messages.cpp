// The option chain window's intake: arbitrary messages (split at '\n'; a line starting with
// '!' is framed SOH..ETX as the dispatcher hands it over; a first byte '0' or '1' after it
// names the source) go through the window's routing from both servers and are applied on the
// window of USMSFT as its ring is drained. Nothing crashes, the header's numbers stay finite
// and every header cell stays a bounded text.
// link: options
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "FuzzWindowFeed.h"
#include "options/OptionChainListCtrl.h"
#include "options/StockBoxOptionsView.h"
#include "options/StockBoxOptionsViewDoc.h"
#include "res/ResourceIds.h"
#include "shell/controls/SessionState.h"

namespace {

constexpr int kCells[] = {IDC_CHN_HIGH, IDC_CHN_LOW,   IDC_CHN_CLOSE,    IDC_CHN_OPEN,   IDC_CHN_LAST, IDC_CHN_CHANGE,
                          IDC_CHN_SIZES, IDC_CHN_EXCHANGE, IDC_CHN_VOLUME, IDC_CHN_BID,  IDC_CHN_ASK, IDC_CHN_STATUS};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Kept for the process (see FuzzWindowHost).
    static auto* h = new FuzzWindow<CStockBoxOptionsView>(
        "chain", 31823, RegisterKindAlone<WindowKind::Options, CStockBoxOptionsViewDoc, CStockBoxOptionsView>,
        WindowKind::Options, [](CStockBoxOptionsView&) { g_SelectedAccount.Set("ACC1"); });
    if (h->view == nullptr) return 0;
    CStockBoxOptionsView& v = *h->view;
    // Each input starts on a fresh chain of the symbol.
    v.SetSymbol("USMSFT", 0);
    std::string m;
    ForEachFuzzLine(data, size, [&](std::string_view line) {
        int source = 1;
        if (!line.empty() && (line[0] == '0' || line[0] == '1')) {
            source = line[0] - '0';
            line.remove_prefix(1);
        }
        FrameFuzzLine(line, m);
        SendToIntake(v, m, source);
    });
    h->loop.PumpPending();
    v.DrainRing();
    for (COptionChainListCtrl* list : {v.GetCallsList(), v.GetPutsList()})
        if (list != nullptr) list->DrainQuotes();
    for (double x : {v.quote.last, v.quote.bid, v.quote.ask, v.quote.high, v.quote.low, v.quote.open,
                     v.quote.previousClose, v.secondPrice})
        FUZZ_CHECK(!std::isnan(x));
    for (int id : kCells) FUZZ_CHECK(v.ControlText(id).size() <= 200);
    return 0;
}
