/*
 * Keeps the two dialog runners in file-level slots and calls them for the frame's commands. The
 * configuration command works on copies of bindings and templates, so a cancelled dialog leaves
 * the live ones alone.
 */
#include "appcore/HotkeyDialogs.h"

#include <utility>

#include "hotkeys/AcceleratorManager.h"
#include "hotkeys/HotkeyStartup.h"
#include "platform/ui/dlg/MessageBox.h"
#include "shell/controls/SessionState.h"

namespace {
HotkeyConfigRunner g_configRunner;
HotkeyMakerRunner g_makerRunner;
}  // namespace

void SetHotkeyConfigRunner(HotkeyConfigRunner runner) { g_configRunner = std::move(runner); }
void SetHotkeyMakerRunner(HotkeyMakerRunner runner) { g_makerRunner = std::move(runner); }
bool HasHotkeyConfigRunner() { return static_cast<bool>(g_configRunner); }
bool HasHotkeyMakerRunner() { return static_cast<bool>(g_makerRunner); }

int RunHotkeyConfigurationCommand(pf::Wnd* parent) {
    CAcceleratorManager* app = GetAppAcceleratorManager();
    if (!g_configRunner || app == nullptr) return 0;
    CAcceleratorManager working;
    working.CopyFrom(*app);
    // The dialog edits the scratch list; the live templates stay as they are until OK.
    g_HotkeyOrderWorkList.clear();
    AppendHotkeyOrderCopies(g_HotkeyOrderList, g_HotkeyOrderWorkList);
    // Calling a local copy keeps the function alive even if the installed runner is replaced or
    // removed while the dialog is open.
    const HotkeyConfigRunner runner = g_configRunner;
    const int result = runner(working, g_HotkeyOrderWorkList, parent);
    // The result is tested first, so only IDOK reaches the commit; a failed commit is logged and
    // IDOK still returned.
    if (result == pf::IDOK && !CommitHotkeyConfiguration(working))
        WriteConnectionLog("Hotkey files not written; the changes hold for this run.");
    g_HotkeyOrderWorkList.clear();
    return result;
}

int RunHotkeyMakerCommand(pf::Wnd* parent) {
    if (!g_makerRunner) return 0;
    const HotkeyMakerRunner runner = g_makerRunner;
    return runner(parent);
}
