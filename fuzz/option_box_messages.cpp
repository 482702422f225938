// The option order box's message handling: arbitrary messages (split at '\n'; a line starting
// with '!' is framed SOH..ETX as the dispatcher hands it over) go through the box's intake and,
// parsed, are applied on the box of USMSFTAC. Nothing crashes, no price goes non-finite, the
// order id stays inside its field and every value stays a bounded text.
// link: options
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "FuzzWindowHost.h"
#include "options/OptionOrderBox.h"
#include "options/OptionOrderBoxDoc.h"
#include "res/ResourceIds.h"
#include "shell/PersistFrames.h"

namespace {

void RegisterBoxAlone() {
    SetWindowKindFactories(WindowKind::OptionOrderBox,
                           WindowKindFactories{
                               []() -> std::unique_ptr<pf::Document> { return std::make_unique<COptionOrderBoxDoc>(); },
                               [] { return new CChildFrame; },
                               [] { return new CChildFrame1; },
                               [] { return new COptionOrderBox; },
                           });
}

struct Harness : FuzzWindowHost {
    COptionOrderBox* box = nullptr;
    Harness() : FuzzWindowHost("optbox", 31792, RegisterBoxAlone, WindowKind::OptionOrderBox) {
        box = dynamic_cast<COptionOrderBox*>(window);
    }
};

constexpr uint32_t kValues[] = {IDC_OB_HIGH, IDC_OB_LOW,      IDC_OB_CLOSE,  IDC_OB_OPEN, IDC_OB_LAST,
                                IDC_OB_CHANGE, IDC_OB_SIZE,   IDC_OB_EXCHANGE, IDC_OB_VOLUME, IDC_OB_BID,
                                IDC_OB_ASK,  IDC_OB_MESSAGE,  IDC_OB_PRICE,  IDC_OB_QUANTITY};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Harness* harness = new Harness;
    Harness& h = *harness;
    if (h.box == nullptr) return 0;
    COptionOrderBox& b = *h.box;
    // Each input starts on a fresh quote of the symbol.
    b.SetSymbol("USMSFTAC", 1);
    b.m_LastRefId = 7;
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
        COptionBoxMessage parsed;
        if (ParseOptionBoxMessage(m.data(), static_cast<int>(m.size()), parsed)) {
            for (const std::string& f : parsed.fields) FUZZ_CHECK(f.size() <= COptionBoxMessage::kFieldChars);
            b.ApplyMessage(parsed);
        }
    }
    h.loop.PumpPending();
    const CQuoteSnapshot& q = b.m_OptionQuote;
    for (double v : {q.last, q.bid, q.ask, q.previousClose, q.open, q.high, q.low, b.m_Strike, b.m_Price,
                     b.m_PrevBid, b.m_UnderlyingQuote.last})
        FUZZ_CHECK(std::isfinite(v));
    FUZZ_CHECK(std::strlen(b.m_LastOrderId) < sizeof b.m_LastOrderId);
    FUZZ_CHECK(b.m_OptionQuote.description.size() <= 30);
    for (uint32_t id : kValues) FUZZ_CHECK(b.ControlText(static_cast<int>(id)).size() <= 300);
    return 0;
}
