#include <memory>

#include "alerts/AlertChildWnd.h"
#include "alerts/AlertsView.h"
#include "alerts/AlertsViewDoc.h"
#include "shell/controls/WindowKinds.h"

// Opened from the default layout's "Alerts" key, from layouts and from ".ale" files.
void RegisterTriggeredAlertsKind() {
    SetWindowKindFactories(WindowKind::Alerts,
                           WindowKindFactories{
                               []() -> std::unique_ptr<pf::Document> { return std::make_unique<CAlertsViewDoc>(); },
                               [] { return new CAlertChildWnd; },
                               [] { return new CAlertChildWnd1; },
                               [] { return new CAlertsView; },
                           });
}
