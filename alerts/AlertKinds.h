#pragma once
// The alert window kinds (alert setup, triggered alerts, the outside alert control): their
// document, frame and view classes.
//
// Threading: the user-interface thread.

// Called once at start, before the window kinds' templates are registered.
void RegisterAlertKinds();
