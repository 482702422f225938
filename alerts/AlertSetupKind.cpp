/*
 * Ties the alert setup window's kind to four factories: its document, two frames and its view.
 * Nothing is built here; each lambda makes a new object when called, the last three returning raw
 * pointers.
 */
#include <memory>

#include "alerts/AlertSetupView.h"
#include "alerts/AlertSetupViewDoc.h"
#include "shell/PersistFrames.h"
#include "shell/controls/WindowKinds.h"

// Opened from the main menu's "アラーム" pop-up; one window at a time.
void RegisterAlertSetupKind() {
    SetWindowKindFactories(WindowKind::AlertSetupView,
                           WindowKindFactories{
                               []() -> std::unique_ptr<pf::Document> { return std::make_unique<CAlertSetupViewDoc>(); },
                               [] { return new CChildFrame; },
                               [] { return new CChildFrame1; },
                               [] { return new CAlertSetupView; },
                           });
}
