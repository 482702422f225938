#include "hotkeys/HotkeyStartup.h"

#include <memory>

#include "hotkeys/AccelOrderOb.h"
#include "hotkeys/AcceleratorManager.h"

namespace {

std::unique_ptr<CAcceleratorManager> g_manager;

}  // namespace

CAcceleratorManager* GetAppAcceleratorManager() { return g_manager.get(); }

void StartHotkeys(pf::FrameWnd* frame) {
    InitKeyNameTable();
    InitHotkeyKeyTable();
    g_manager = std::make_unique<CAcceleratorManager>();
    g_manager->AttachFrame(frame, true);
    for (const HotkeyCommand& c : g_HotkeyCommands) g_manager->RegisterCommand(c.id, c.name);
    g_manager->UpdateFrameTable();
    g_manager->SaveDefaults();
    SetSymbolEditHotkeys(g_manager.get());
}

bool LoadHotkeyOrders(const std::string& path) {
    SetHotkeyOrderFilePath(path);
    const bool loaded = LoadHotkeyOrderTemplates(path, g_HotkeyOrderList);
    // Every field is kept, so a reset in the dialog brings back the templates as they were;
    // taken here, not with "KeyBoard.txt", whose absence must not empty the copy.
    g_StartupHotkeyOrders.clear();
    AppendHotkeyOrderCopies(g_HotkeyOrderList, g_StartupHotkeyOrders);
    return loaded;
}

bool LoadKeyBindings(const std::string& path, const std::string& profileName) {
    if (!g_manager) return false;
    g_manager->SetKeyboardFilePath(path);
    return g_manager->LoadKeyboardFile(kHkeyCurrentUser, "Software\\OBRI\\" + profileName + "\\Settings");
}

bool CommitHotkeyConfiguration(const CAcceleratorManager& edited) {
    if (g_manager) {
        g_manager->CopyFrom(edited);
        g_manager->UpdateFrameTable();
    }
    g_HotkeyOrderList.clear();
    AppendHotkeyOrderCopies(g_HotkeyOrderWorkList, g_HotkeyOrderList);
    const bool ordersSaved = SaveHotkeyOrderTemplates();
    const bool keysSaved = edited.Write();
    return ordersSaved && keysSaved;
}

void ReleaseHotkeys() {
    SetSymbolEditHotkeys(nullptr);
    g_manager.reset();
}
