/*
 * Installs a runner that forwards the parent window to RunHotkeyMakerDialog.
 */
#include "appcore/HotkeyDialogs.h"
#include "hotkeys/HotkeyMakerDlg.h"

void InstallHotkeyMakerDialog() {
    SetHotkeyMakerRunner([](pf::Wnd* parent) { return RunHotkeyMakerDialog(parent); });
}
