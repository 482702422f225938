// The ARCA and INET book windows' message handling on arbitrary bytes: the first byte picks
// the window, the rest is split into frames at ETX; a frame that starts with '#' types a new
// symbol (the rest of it), every other frame goes through the window's hook and is applied as
// its worker would. The lists never hold more than their rows and keep valid levels, and
// nothing is applied to a symbol the window no longer holds.
// link: books
#include <cstdint>
#include <string>
#include <string_view>

#include "books/ARCA.h"
#include "books/INET.h"
#include "net/SendQueue.h"
#include "net/Subscriptions.h"

#include "FuzzCheck.h"

namespace {

template <class View>
struct Harness : View {
    // What the worker would do: take everything the hook let in and apply it.
    void Drain() {
        char buffer[CMessageRing::kTakeBufferSize];
        int n;
        while ((n = this->Ring()->Take(buffer, sizeof buffer)) >= 0) this->ApplyMessage(buffer, n);
    }
};

void CheckSide(const CBookListCtrl& list) {
    const int n = list.GetCount();
    FUZZ_CHECK(n >= 0 && n <= CBookListCtrl::kCapacity);
    for (int i = 0; i < CBookListCtrl::kCapacity; ++i) {
        const int level = list.GetRowLevel(i);
        FUZZ_CHECK(i < n ? (level >= 0 && level < CBookListCtrl::kLevels) : level == -1);
    }
}

template <class View>
void Run(std::string_view input) {
    Harness<View> view;
    FUZZ_CHECK(view.SetSymbol("USMSFT", 0) == 1);
    while (!input.empty()) {
        const size_t etx = input.find('\x03');
        const std::string frame(input.substr(0, etx == std::string_view::npos ? input.size() : etx + 1));
        input.remove_prefix(frame.size());
        if (!frame.empty() && frame[0] == '#') {
            const std::string key = frame.substr(1, frame.size() > 1 && frame.back() == '\x03' ? frame.size() - 2 : std::string::npos);
            const int32_t taken = view.SetSymbol(key.c_str(), 0);
            if (taken == 1) FUZZ_CHECK(view.GetSymbol() == key.c_str() && view.IsSnapshotAwaited());
            continue;
        }
        const int before = view.BidList().GetCount() + view.AskList().GetCount();
        short n = static_cast<short>(frame.size() > 2000 ? 2000 : frame.size());
        view.OnServerMessage(frame.data(), &n, 0);
        FUZZ_CHECK(view.Ring()->Pending() <= view.Ring()->Capacity());
        view.Drain();
        CheckSide(view.BidList());
        CheckSide(view.AskList());
        // A message of another symbol changes nothing (field 0 runs from byte 2, or 3 for a snapshot).
        const std::string sym = view.GetSymbol();
        if (frame.size() > 3 && frame.find(sym) == std::string::npos)
            FUZZ_CHECK(view.BidList().GetCount() + view.AskList().GetCount() == before);
    }
    g_MainSubscriptions.Clear();
    pf::CsGuard g(g_MainSendQueue.Lock());
    CSendSlot slot;
    while (g_MainSendQueue.Peek(slot) == 1) g_MainSendQueue.Pop();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 1) Run<CECNBooksISLDView>(input);
    else Run<CARCA>(input);
    return 0;
}
