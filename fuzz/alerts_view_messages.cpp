// The triggered-alerts window's intake: arbitrary messages (split at '\n'; a line starting with
// '!' is framed SOH..ETX as the dispatcher hands it over) go through the window's ring, its worker
// and the hand-over to the user-interface thread. Every alert event is handled (none dropped),
// both lists keep at most 30 rows with kinds of their pane and bounded texts, and every row's
// colour is the document's colour of its kind.
// link: alerts
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>

#include "FuzzCheck.h"
#include "FuzzWindowFeed.h"
#include "alerts/AlertsView.h"
#include "alerts/AlertsViewDoc.h"
#include "alerts/PriceAlertView.h"

void RegisterTriggeredAlertsKind();   // alerts/TriggeredAlertsKind.cpp

namespace {

void CheckList(CAlertListCtrl& list, const CAlertsViewDoc& doc, bool specific) {
    FUZZ_CHECK(list.GetRowCount() <= CAlertListCtrl::kCapacity);
    for (int i = 0; i < list.GetRowCount(); ++i) {
        const CAlertListCtrl::Row row = list.GetRow(i);
        FUZZ_CHECK(specific ? IsSpecificAlertKind(row.kind) : IsGeneralAlertKind(row.kind));
        FUZZ_CHECK(row.text.size() <= kAlertGeneralTextMax);
        FUZZ_CHECK(row.colour == doc.ColourOfKind(row.kind).value_or(pf::CLR_DEFAULT));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Kept for the process (see FuzzWindowHost).
    static auto* h = new FuzzWindow<CAlertsView>("alertsview", 31797, RegisterTriggeredAlertsKind, WindowKind::Alerts);
    if (h->view == nullptr || h->view->GetSpecificPane() == nullptr) return 0;
    CAlertsView& v = *h->view;
    uint64_t expected = v.Handled();
    ForEachFuzzMessage(data, size, [&](const std::string& m) {
        if (m.size() > 1024) return;
        expected += m.size() >= 6 && m[1] == 'w' && m[3] == 'e';
        SendToIntake(v, m, 0);
    });
    // The worker takes every event; the rows wait for this thread.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (v.Handled() < expected) {
        FUZZ_CHECK(std::chrono::steady_clock::now() < end);
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    FUZZ_CHECK(v.Handled() == expected);
    h->loop.PumpPending();
    v.ApplyPendingRows();
    const CAlertsViewDoc& doc = *v.GetAlertsDoc();
    CheckList(v.GetList(), doc, false);
    CheckList(v.GetSpecificPane()->GetList(), doc, true);
    return 0;
}
