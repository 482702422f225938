// The alert setup window's intake: arbitrary messages (split at '\n'; a line starting with '!' is
// framed SOH..ETX as the dispatcher and the trade engine hand it over) go through the window's
// ring filter and its handling, with the alert key USABC and three specific alerts listed.
// Nothing crashes, the quote stays finite, the currency within its 7 characters, a row comes
// back at most once (a request that did not leave lists its alert again) and nothing is left in
// the ring.
// link: alerts
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "FuzzCheck.h"
#include "FuzzWindowFeed.h"
#include "alerts/AlertSetupView.h"
#include "platform/ui/controls/ListBox.h"
#include "trading/AlertRecords.h"
#include "trading/TradeEngine.h"

void RegisterAlertSetupKind();

namespace {

constexpr const char* kNames[] = {"up", "down", "Up"};

void MakeEngine() {
    static auto* engine = new CTradeEngine();   // kept for the process, as the window is
    g_TradeEngine = engine;
}

void Relist(CAlertSetupView& w) {
    pf::ListBox* list = w.SpecificList();
    if (list == nullptr) return;
    list->ResetContent();
    for (const char* n : kNames) list->AddString(n);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static auto* h = [] {
        MakeEngine();
        return new FuzzWindow<CAlertSetupView>("alert_setup", 31796, RegisterAlertSetupKind, WindowKind::AlertSetupView);
    }();
    if (h->view == nullptr) return 0;
    CAlertSetupView& w = *h->view;
    // Each input starts from the same picture.
    Relist(w);
    w.SetAlertKey("");
    w.SetAlertKey("USABC");
    ForEachFuzzMessage(data, size, [&](const std::string& m) {
        SendToIntake(w, m, 0);
        // The handling, here as well, whatever the ring's filter said.
        w.HandleFrame(m.data(), static_cast<int>(m.size()));
    });
    for (int i = 0; i < 1000 && w.Pending() > 0; ++i) h->loop.PumpPending();
    FUZZ_CHECK(w.Pending() == 0);
    const AlertSetupQuote& q = w.Quote();
    FUZZ_CHECK(std::isfinite(q.last) && std::isfinite(q.bid) && std::isfinite(q.ask));
    FUZZ_CHECK(q.currency.size() <= AlertSetupQuote::kCurrencyChars);
    if (const pf::ListBox* list = w.SpecificList()) {
        std::set<std::string> names;
        for (int i = 0; i < list->GetCount(); ++i) FUZZ_CHECK(names.insert(list->GetText(i)).second);
    }
    return 0;
}
