// The outside alert window kind ("TradeIdeasAlerts", ".tra"; "ActiveXAlerts" in layouts).
#include <memory>

#include "alerts/ActiveXAlerts.h"
#include "alerts/ActiveXAlertsDoc.h"
#include "shell/PersistFrames.h"
#include "shell/controls/WindowKinds.h"

void RegisterOutsideAlertsKind();

// Opened by "トレードアイディアアラーム", the tool bar, layouts and ".tra" files. The controls
// are our own stand-ins; no control is loaded from outside the program.
void RegisterOutsideAlertsKind() {
    SetWindowKindFactories(WindowKind::TradeIdeasAlerts,
                           WindowKindFactories{
                               []() -> std::unique_ptr<pf::Document> { return std::make_unique<CActiveXAlertsDoc>(); },
                               [] { return new CChildFrame; },
                               [] { return new CChildFrame1; },
                               [] { return new CActiveXAlerts; },
                           });
}
