// The futures DOM window's message handling: arbitrary messages (split at '\n'; a line starting
// with '!' is framed SOH..ETX as the dispatcher hands it over) go through the window's intake
// and, parsed, are applied on the window of USZBZ6. Nothing crashes, no price goes non-finite,
// and every label stays a bounded text.
// link: futures
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "FuzzWindowHost.h"
#include "futures/FuturesDome.h"
#include "futures/FuturesDomeDoc.h"
#include "res/ResourceIds.h"
#include "shell/PersistFrames.h"
#include "shell/controls/SessionState.h"

namespace {

void RegisterDomeAlone() {
    SetWindowKindFactories(WindowKind::FuturesDome,
                           WindowKindFactories{
                               []() -> std::unique_ptr<pf::Document> { return std::make_unique<CFuturesDomeDoc>(); },
                               [] { return new CChildFrame; },
                               [] { return new CChildFrame1; },
                               [] { return new CFuturesDome; },
                           });
}

struct Harness : FuzzWindowHost {
    CFuturesDome* dome = nullptr;
    Harness() : FuzzWindowHost("dome", 31791, RegisterDomeAlone, WindowKind::FuturesDome) {
        dome = dynamic_cast<CFuturesDome*>(window);
        if (dome != nullptr) {
            dome->SetDepthReady();
            dome->TimeOfSalePaneReady();
        }
        g_SelectedAccount.Set("ACC1");
    }
};

constexpr int kLabels[] = {IDC_FD_HIGH, IDC_FD_LOW, IDC_FD_CLOSE, IDC_FD_OPEN, IDC_FD_LAST, IDC_FD_CHANGE,
                           IDC_FD_SIZE, IDC_FD_VOLUME, IDC_FD_VWAP, IDC_FD_MAINT, IDC_FD_INITIAL, IDC_FD_SPREAD,
                           IDC_FD_MARKER, IDC_FD_STOP};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Kept for the process: the window model's per-thread state goes before statics would.
    static Harness* harness = new Harness;
    Harness& h = *harness;
    if (h.dome == nullptr) return 0;
    CFuturesDome& d = *h.dome;
    // Each input starts on a fresh quote of the symbol.
    d.SetSymbol("USZBZ6", 2);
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
            d.OnServerMessage(m.data(), &n, 1);
        }
        CFuturesDomeMessage parsed;
        if (ParseFuturesDomeMessage(m.data(), static_cast<int>(m.size()), parsed)) {
            for (const std::string& f : parsed.fields) FUZZ_CHECK(f.size() <= 63);
            d.ApplyMessage(parsed);
        }
    }
    h.loop.PumpPending();
    for (double v : {d.lastPrice, d.bidPrice, d.askPrice, d.prevClose, d.openPrice, d.highPrice, d.lowPrice, d.vwap,
                     d.tickSize, d.tickValue, d.stopPrice, d.InitialMargin(), d.MaintenanceMargin()})
        FUZZ_CHECK(std::isfinite(v));
    for (int id : kLabels) FUZZ_CHECK(d.ControlText(id).size() <= 128);
    return 0;
}
