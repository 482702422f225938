#pragma once
// The European order box kinds (Euronext and Xetra): their document, frame and view classes.
//
// Threading: the user-interface thread.

// Called once at start, before the window kinds' templates are registered.
void RegisterEuroBoxKinds();
