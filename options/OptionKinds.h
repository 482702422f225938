#pragma once
// The option window kinds (option order box, option chain) and the layout-only order forms:
// their document, frame and view classes.
//
// Threading: the user-interface thread.

// Called once at start, before the window kinds' templates are registered.
void RegisterOptionKinds();
