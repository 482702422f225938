// The futures ladder's message handling on arbitrary bytes, split into frames at ETX. A frame
// that starts with '#' changes the symbol (the rest of it); '+', '-', '=' and '~' scroll up,
// scroll down, centre and extend; every other frame goes through the pane's hook and is parsed
// and applied as the worker and the user-interface thread would. The rows stay whole ticks one
// apart, every level and mark points at a row of the model or at none, and a message of
// another symbol applies nothing.
// link: futures
#include <cstdint>
#include <string>
#include <string_view>

#include "futures/FuturesDepth.h"

#include "FuzzCheck.h"

namespace {

struct Harness : CFuturesDepth {
    void Drain() {
        char buffer[CMessageRing::kTakeBufferSize];
        int n;
        while ((n = Ring()->Take(buffer, sizeof buffer)) >= 0) ApplyMessage(std::string_view(buffer, static_cast<size_t>(n)));
    }
};

void Check(const Harness& pane) {
    const int rows = pane.RowCount();
    for (int r = 1; r < rows; ++r) FUZZ_CHECK(pane.RowTick(r) == pane.RowTick(0) - r);
    for (int i = 0; i < 5; ++i) {
        for (const auto* lv : {&pane.Bid(i), &pane.Ask(i)}) {
            FUZZ_CHECK(lv->row >= -1 && lv->row < CFuturesDepth::kModelRows && lv->row < (rows > 0 ? rows : 1));
        }
    }
    FUZZ_CHECK(pane.lastTradeRow >= -1 && pane.lastTradeRow < CFuturesDepth::kModelRows);
    FUZZ_CHECK(pane.lastTradeRow < rows || pane.lastTradeRow == -1);
}

// Field 0 of a frame, by its kind's layout; empty when the frame has none.
std::string_view FieldZero(std::string_view frame) {
    if (frame.size() < 3 || frame[0] != '\x01') return {};
    const char k = frame[1];
    const size_t start = (k == '2' || k == '4' || k == '8' || k == 'J') ? 3 : 2;
    if (frame.size() < start) return {};
    std::string_view body = frame.substr(start);
    return body.substr(0, body.find_first_of(",\x03"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Harness* pane = [] {
        auto* p = new Harness;
        return p;
    }();
    pane->ResetForSymbol("USZBZ6");
    std::string_view input(reinterpret_cast<const char*>(data), size);
    while (!input.empty()) {
        const size_t etx = input.find('\x03');
        const std::string frame(input.substr(0, etx == std::string_view::npos ? input.size() : etx + 1));
        input.remove_prefix(frame.size());
        switch (frame[0]) {
            case '#': {
                std::string key = frame.substr(1);
                if (!key.empty() && key.back() == '\x03') key.pop_back();
                pane->ResetForSymbol(key);
                FUZZ_CHECK(pane->RowCount() == 0 && pane->SnapshotPending() == 1);
                continue;
            }
            case '+': pane->ScrollUp(); break;
            case '-': pane->ScrollDown(); break;
            case '=': pane->CentreLadder(); break;
            case '~': pane->ExtendRows(); break;
            default: {
                const uint64_t before = pane->Applied();
                short n = static_cast<short>(frame.size() > 2000 ? 2000 : frame.size());
                pane->OnServerMessage(frame.data(), &n, 1);
                pane->Drain();
                if (FieldZero(frame) != pane->GetSymbol()) FUZZ_CHECK(pane->Applied() == before);
                break;
            }
        }
        Check(*pane);
    }
    return 0;
}
