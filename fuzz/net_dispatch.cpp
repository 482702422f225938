// Arbitrary frames of the four connections through the dispatcher, with windows subscribed to a
// few symbols in both tables and registered in the kinds it broadcasts to: nothing crashes,
// every window receives whole SOH..ETX frames within a ring slot, and the tables it fills stay
// within their sizes.
// link: net shell_controls platform_ui platform_threads platform_base
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "net/DispatchRoutes.h"
#include "net/Dispatcher.h"
#include "net/FieldHelpers.h"
#include "net/InboundRing.h"
#include "net/Subscriptions.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "shell/controls/MessageRing.h"
#include "shell/controls/WindowRegistry.h"

#include "FuzzCheck.h"

namespace {

class FuzzWindow : public CFormViewUpdateWnd {
public:
    void OnServerMessage(const char* message, short* length, int32_t source) override {
        const int n = *length;
        FUZZ_CHECK(n >= 3 && n <= kInboundSlotBytes);
        FUZZ_CHECK(message[0] == '\x01' && message[n - 1] == '\x03' && message[n] == '\0');
        FUZZ_CHECK(source == 0 || source == 1);
        ring.Put(message, n);
        *length = 0;
    }
    CMessageRing ring{CMessageRing::kMinCapacity};
};

struct World {
    FuzzWindow windows[2];
    CPutDataToWindowThread dispatcher;
    World() {
        for (FuzzWindow& w : windows) {
            for (const char* s : {"USMSFT", "A", ".MSFQA", "\\ESZ6"}) {
                g_MainSubscriptions.Add(s, &w, 0x01);
                g_OptionSubscriptions.Add(s, &w, 0x100);
            }
            for (WindowKind k : {WindowKind::Stocks, WindowKind::TopList, WindowKind::Bullet, WindowKind::InfoBarView,
                                 WindowKind::TradeIdeasAlerts, WindowKind::VWAPCalculation, WindowKind::Xetra})
                GetWindowRegistry(k).Register(&w);
        }
    }
};

World& TheWorld() {
    static World* world = new World;  // kept for the process: windows stay registered
    return *world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World& w = TheWorld();
    // Records: [control][length][bytes]; control bits 0-1 the tag, bit 2 frame it SOH..ETX,
    // bit 3 go through the receive ring rather than straight in.
    size_t pos = 0;
    while (pos + 2 <= size) {
        const uint8_t control = data[pos];
        size_t n = data[pos + 1];
        pos += 2;
        if (n > size - pos) n = size - pos;
        std::string frame(reinterpret_cast<const char*>(data + pos), n);
        pos += n;
        if (control & 4) frame = "\x01" + frame + "\x03";
        const char tag = static_cast<char>('0' + (control & 3));
        if (control & 8) {
            PutInboundFrame(frame.data(), static_cast<int>(frame.size()), tag);
            while (w.dispatcher.RunOnePass()) {
            }
        } else {
            w.dispatcher.DispatchFrame(tag, frame);
        }
    }
    char buf[CMessageRing::kTakeBufferSize];
    for (FuzzWindow& win : w.windows)
        while (win.ring.Take(buf, sizeof buf) >= 0) {
        }
    FUZZ_CHECK(AvailableRouteCount() >= 0 && AvailableRouteCount() <= kMaxAvailableRoutes);
    for (char market : {'A', 'N', 'Q'})
        for (const auto& field : g_TopLists.Get(market, 'S', 19)) FUZZ_CHECK(field.size() <= 29);
    return 0;
}
