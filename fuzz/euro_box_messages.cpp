// The European box's intake: arbitrary messages (split at '\n'; a line starting with '!' is
// framed SOH..ETX as the dispatcher hands it over) go through the box's ring filter and its
// worker's handling on the box of FRXYZ. Nothing crashes, no price goes non-finite, every fixed
// text of the quote stays terminated inside its field and every label stays a bounded text.
// link: eurobox
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "FuzzCheck.h"
#include "FuzzWindowFeed.h"
#include "eurobox/EuroBox.h"
#include "eurobox/EuroBoxKinds.h"
#include "res/ids/EuroBox.h"

namespace {

constexpr int kLabels[] = {IDC_EB_HIGH, IDC_EB_LOW,  IDC_EB_CLOSE,  IDC_EB_OPEN,     IDC_EB_LAST,
                           IDC_EB_CHANGE, IDC_EB_CHANGE_PERCENT, IDC_EB_SIZE, IDC_EB_VOLUME,
                           IDC_EB_VWAP, IDC_EB_EXCHANGE, IDC_EB_BEST_BID, IDC_EB_BEST_ASK, IDC_EB_MESSAGE};

template <size_t N>
bool Terminated(const char (&field)[N]) {
    return std::memchr(field, 0, N) != nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Kept for the process (see FuzzWindowHost).
    static auto* h = new FuzzWindow<CEuroBox>("eurobox", 31793, RegisterEuroBoxKinds, WindowKind::Euronext);
    if (h->view == nullptr) return 0;
    CEuroBox& b = *h->view;
    // Each input starts on a fresh quote of the symbol.
    b.ReceiveLinkedSymbol("FRABC", 0);
    b.ReceiveLinkedSymbol("FRXYZ", 0);
    {
        pf::CsGuard g(b.BoxLock());
        CopyToField(b.order.lastReferenceId, "1");
        CopyToField(b.order.lastTradeId, "1");
    }
    ForEachFuzzMessage(data, size, [&](const std::string& m) {
        SendToIntake(b, m, 0);
        // The worker's handling, here on this thread as well, whatever the ring's filter said.
        b.HandleFeedMessage(m.data(), static_cast<int>(m.size()));
    });
    h->loop.PumpPending();
    {
        pf::CsGuard g(b.BoxLock());
        const EuroBoxQuote& q = b.quote;
        for (double v : {q.open, q.high, q.low, q.previousClose, q.last, q.vwap, q.bid, q.ask, b.order.price})
            FUZZ_CHECK(std::isfinite(v));
        FUZZ_CHECK(Terminated(q.securityName) && Terminated(q.currency) && Terminated(q.instrumentCode1) &&
                   Terminated(q.instrumentCode2) && Terminated(b.order.lastTradeId));
    }
    for (int id : kLabels) FUZZ_CHECK(b.ControlText(id).size() <= 1100);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c) FUZZ_CHECK(b.bidList.GetCellText(r, c).size() <= 63);
    return 0;
}
