// The option order box's message handling: arbitrary messages (split at '\n'; a line starting
// with '!' is framed SOH..ETX as the dispatcher hands it over) go through the box's intake and,
// parsed, are applied on the box of USMSFTAC. Nothing crashes, no price goes non-finite, the
// order id stays inside its field and every value stays a bounded text.
// link: options
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "FuzzCheck.h"
#include "FuzzWindowFeed.h"
#include "options/OptionOrderBox.h"
#include "options/OptionOrderBoxDoc.h"
#include "res/ResourceIds.h"

namespace {

constexpr uint32_t kValues[] = {IDC_OB_HIGH, IDC_OB_LOW,      IDC_OB_CLOSE,  IDC_OB_OPEN, IDC_OB_LAST,
                                IDC_OB_CHANGE, IDC_OB_SIZE,   IDC_OB_EXCHANGE, IDC_OB_VOLUME, IDC_OB_BID,
                                IDC_OB_ASK,  IDC_OB_MESSAGE,  IDC_OB_PRICE,  IDC_OB_QUANTITY};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Kept for the process (see FuzzWindowHost).
    static auto* h = new FuzzWindow<COptionOrderBox>(
        "optbox", 31792, RegisterKindAlone<WindowKind::OptionOrderBox, COptionOrderBoxDoc, COptionOrderBox>,
        WindowKind::OptionOrderBox);
    if (h->view == nullptr) return 0;
    COptionOrderBox& b = *h->view;
    // Each input starts on a fresh quote of the symbol.
    b.SetSymbol("USMSFTAC", 1);
    b.m_LastRefId = 7;
    ForEachFuzzMessage(data, size, [&](const std::string& m) {
        SendToIntake(b, m, 1);
        ParseAndApply(b, m, ParseOptionBoxMessage, COptionBoxMessage::kFieldChars);
    });
    h->loop.PumpPending();
    const CQuoteSnapshot& q = b.m_OptionQuote;
    for (double v : {q.last, q.bid, q.ask, q.previousClose, q.open, q.high, q.low, b.m_Strike, b.m_Price,
                     b.m_PrevBid, b.m_UnderlyingQuote.last})
        FUZZ_CHECK(std::isfinite(v));
    FUZZ_CHECK(std::strlen(b.m_LastOrderId) < sizeof b.m_LastOrderId);
    FUZZ_CHECK(b.m_OptionQuote.description.size() <= 30);
    for (uint32_t id : kValues) FUZZ_CHECK(b.ControlText(static_cast<int>(id)).size() <= 300);
    return 0;
}
