#pragma once
// The basket and bullet window kinds: their document, frame and view classes.
//
// Threading: the user-interface thread.

// Called once at start, before the window kinds' templates are registered.
void RegisterBasketKinds();
