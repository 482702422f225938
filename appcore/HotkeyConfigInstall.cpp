/*
 * Installs a runner that opens the configuration dialog on the caller's working copies and returns
 * its modal result.
 */
#include "appcore/HotkeyDialogs.h"
#include "hotkeys/HotkeyConfigDlg.h"

void InstallHotkeyConfigDialog() {
    SetHotkeyConfigRunner([](CAcceleratorManager& working, CAccelOrderList& templates, pf::Wnd* parent) {
        CHotkeyConfigDlg dlg(&working, parent, &templates);
        return static_cast<int>(dlg.DoModal());
    });
}
