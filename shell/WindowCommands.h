#pragma once
// Commands that act on every data window at once.
//
// Threading: the user-interface thread only.

// The framework's check of modified documents (the user may save each or cancel), then every
// document closed and with it every data window. False, with nothing closed, when the user
// cancels; true otherwise (also when nothing was open).
bool CloseAllDataWindows();
