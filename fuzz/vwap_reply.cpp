// Chart-server replies into a VWAP calculator, as the dispatcher hands them over and the
// window drains them: whatever the bytes, only replies for the window's symbol are queued,
// and the result the window shows is valid text of at most 30 characters of the third field,
// without a separator.
// link: quotes
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "FuzzWindowHost.h"
#include "platform/base/Codepage.h"
#include "quotes/QuoteKinds.h"
#include "quotes/VWAPCalculation.h"

namespace {

struct Harness : FuzzWindowHost {
    CVWAPCalculation* view = nullptr;
    Harness() : FuzzWindowHost("vwap", 31794, RegisterQuoteKinds, WindowKind::VWAPCalculation) {
        view = dynamic_cast<CVWAPCalculation*>(window);
        if (view != nullptr) view->SetSymbol("USMSFT", 0);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Kept for the process: the window model's per-thread state goes before statics would.
    static Harness* harness = new Harness;
    Harness& h = *harness;
    if (h.view == nullptr) return 0;
    // Messages separated by '\n'; one whose first byte is odd is made a reply for the window's
    // symbol with the rest as its fields, the others go as they are.
    std::string_view in(reinterpret_cast<const char*>(data), size);
    while (!in.empty()) {
        const size_t end = std::min(in.find('\n'), in.size());
        std::string message(in.substr(0, std::min<size_t>(end, 1024)));
        in.remove_prefix(std::min(end + 1, in.size()));
        if (!message.empty() && (static_cast<uint8_t>(message[0]) & 1))
            message = "\x01h1USMSFT," + message.substr(1, 1000) + "\x03";
        const uint64_t before = h.view->Ring()->GetStats().put;
        short length = static_cast<short>(message.size());
        h.view->OnServerMessage(message.data(), &length, 0);
        const bool queued = h.view->Ring()->GetStats().put != before;
        FUZZ_CHECK(!queued || (message.size() >= 3 && message[1] == 'h' &&
                               VwapReplyField(message.data(), length, 0, 64) == "USMSFT"));
        h.loop.PumpPending();
        const std::string result = h.view->GetResultText();
        FUZZ_CHECK(pf::IsValidUtf8(result));
        FUZZ_CHECK(result.find(',') == std::string::npos && result.find('\x03') == std::string::npos);
        size_t chars = 0;
        for (unsigned char c : result) chars += (c & 0xC0) != 0x80;
        FUZZ_CHECK(chars <= CVWAPCalculation::kMaxResultChars);
    }
    return 0;
}
