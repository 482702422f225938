#pragma once
// The application's hotkeys: its accelerator manager (alive from start-up to exit) and the
// steps the application and the main frame run at start, after the configuration dialog's OK
// and at exit. The application's subsystem hooks call these.
//
// Threading: user-interface thread only.
#include <string>

class CAcceleratorManager;
namespace pf {
class FrameWnd;
}

// The application's manager; null before StartHotkeys and after ReleaseHotkeys.
CAcceleratorManager* GetAppAcceleratorManager();

// Makes the manager, attaches it to the frame with auto-save, registers the 23 commands,
// builds the frame's table, saves the (empty) defaults and lets the symbol edits ask it.
void StartHotkeys(pf::FrameWnd* frame);
// Appends the templates of "KeyBoardPara.txt" to g_HotkeyOrderList (a missing or damaged
// file leaves the list as it was); the path is kept for later saves. The start-up snapshot of
// the templates for the configuration dialog's reset is taken here, file or not.
bool LoadHotkeyOrders(const std::string& path);
// Appends the scripts of "ScriptHotkey.txt" to g_ScriptHotkeys (a missing or damaged file adds
// nothing); the path is kept for the maker's saves.
bool LoadHotkeyScripts(const std::string& path);
// Reads "KeyBoard.txt" into the manager (the path is kept for later writes).
bool LoadKeyBindings(const std::string& path, const std::string& profileName = "Kestrelvane PRO");
// After the configuration dialog's OK: the manager takes the edited bindings and rebuilds the
// frame's table, the templates are replaced by the working list's, and both files are written.
// False when a file could not be written (the old one then stays whole).
bool CommitHotkeyConfiguration(const CAcceleratorManager& edited);
// At exit: the symbol edits stop asking, and the manager is destroyed (writing "KeyBoard.txt").
void ReleaseHotkeys();
