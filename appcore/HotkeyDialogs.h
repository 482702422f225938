#pragma once
// The main frame's hotkey commands: the configuration (a working copy of the key bindings and
// of the order templates, edited by a dialog and taken over only on OK) and the hotkey maker.
// Their dialogs are built above this folder and install themselves as runners here; while no
// runner is installed the command is not available (the frame shows it disabled).
//
// Threading: the user-interface thread only.
#include <functional>

#include "hotkeys/AccelOrderOb.h"

class CAcceleratorManager;
namespace pf {
class Wnd;
}

// Runs the configuration dialog modally on `working` (a copy of the application's manager) and
// `templates` (a copy of g_HotkeyOrderList); returns the dialog's result (IDOK to keep).
using HotkeyConfigRunner = std::function<int(CAcceleratorManager& working, CAccelOrderList& templates, pf::Wnd* parent)>;
// Runs the hotkey maker dialog modally; returns its result.
using HotkeyMakerRunner = std::function<int(pf::Wnd* parent)>;

// An empty function removes the runner.
void SetHotkeyConfigRunner(HotkeyConfigRunner runner);
void SetHotkeyMakerRunner(HotkeyMakerRunner runner);
bool HasHotkeyConfigRunner();
bool HasHotkeyMakerRunner();

// The configuration command: copies the bindings and the templates, runs the dialog and, on
// IDOK, makes the copies the application's (table rebuilt, "KeyBoardPara.txt" and
// "KeyBoard.txt" rewritten whole or left as they were). Any other answer changes nothing. The
// scratch templates are gone afterwards either way. Returns the dialog's result, 0 when there
// is no runner or no manager.
int RunHotkeyConfigurationCommand(pf::Wnd* parent);
// The maker command; 0 when there is no runner.
int RunHotkeyMakerCommand(pf::Wnd* parent);
// Installs the configuration dialog as the configuration command's runner.
void InstallHotkeyConfigDialog();
// Installs the hotkey maker dialog as the maker command's runner.
void InstallHotkeyMakerDialog();
