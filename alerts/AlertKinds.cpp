/*
 * Registers the three alert window kinds by calling each kind's own function in turn, setup first.
 */
#include "alerts/AlertKinds.h"

void RegisterAlertSetupKind();      // alerts/AlertSetupKind.cpp
void RegisterTriggeredAlertsKind(); // alerts/TriggeredAlertsKind.cpp
void RegisterOutsideAlertsKind();   // alerts/OutsideAlertsKind.cpp

void RegisterAlertKinds() {
    RegisterAlertSetupKind();
    RegisterTriggeredAlertsKind();
    RegisterOutsideAlertsKind();
}
