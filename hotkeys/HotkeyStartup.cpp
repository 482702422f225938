/*
 * Holds the application's single accelerator manager and moves hotkey data between the user's
 * files, the global lists and the configuration dialog. StartHotkeys has to run before
 * LoadKeyBindings, which gives up without a manager; order templates and scripts live in globals
 * and load without one. A file that exists but cannot be used is reported to the user, not passed
 * over in silence.
 */
#include "hotkeys/HotkeyStartup.h"

#include <memory>

#include "hotkeys/AccelOrderOb.h"
#include "hotkeys/AcceleratorManager.h"
#include "hotkeys/ScriptHotkeyList.h"
#include "platform/base/File.h"
#include "res/ResourceIds.h"
#include "shell/ClientApp.h"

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
    // No key file has been read yet, so the defaults hold the commands without the user's keys.
    g_manager->SaveDefaults();
    SetSymbolEditHotkeys(g_manager.get());
}

namespace {

// "/data/KeyBoard.txt" gives "KeyBoard.txt"; a path without a slash comes back whole.
std::string FileNameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool LoadHotkeyOrders(const std::string& path) {
    SetHotkeyOrderFilePath(path);
    const bool loaded = LoadHotkeyOrderTemplates(path, g_HotkeyOrderList);
    bool notFound = false;
    // The load result does not tell why it failed, so the file is read again. No bytes with
    // notFound still false means it exists but could not be read, which is reported too.
    const auto bytes = loaded ? std::nullopt : pf::ReadFileText(path, nullptr, &notFound);
    if (!loaded && (bytes ? !bytes->empty() : !notFound)) {   // absent or empty is a first start
        // Saving the templates later would replace the file: the user's bytes go aside first.
        std::string copyError;
        const auto copy = pf::KeepCopyAside(path, &copyError);
        ReportRefusedFile(path + " is damaged and was not used; the hotkey order templates start empty. " +
                              (copy ? "A copy is kept as " + FileNameOf(*copy) + "." : "No copy could be kept: " + copyError),
                          RefusedFileNotice(IDS_REFUSED_HOTKEY_ORDERS, path));
    }
    // Every field is kept, so a reset in the dialog brings back the templates as they were;
    // taken here, not with "KeyBoard.txt", whose absence must not empty the copy.
    g_StartupHotkeyOrders.clear();
    AppendHotkeyOrderCopies(g_HotkeyOrderList, g_StartupHotkeyOrders);
    return loaded;
}

bool LoadKeyBindings(const std::string& path, const std::string& profileName) {
    if (!g_manager) return false;
    g_manager->SetKeyboardFilePath(path);
    const bool loaded = g_manager->LoadKeyboardFile(kHkeyCurrentUser, "Software\\OBRI\\" + profileName + "\\Settings");
    if (g_manager->IsFileRefused()) {
        const std::string& copy = g_manager->GetRefusedFileCopy();
        ReportRefusedFile(path + " was refused (" + g_manager->GetRefusedReason() +
                              "); the key bindings start empty and the file is left as it was" +
                              (copy.empty() ? "." : ", with a copy kept as " + FileNameOf(copy) + "."),
                          RefusedFileNotice(IDS_REFUSED_KEY_BINDINGS, path));
    }
    return loaded;
}

bool CommitHotkeyConfiguration(const CAcceleratorManager& edited) {
    if (g_manager) {
        g_manager->CopyFrom(edited);
        g_manager->UpdateFrameTable();
    }
    // The append below adds to what is there, so without this clear each OK would double the
    // templates.
    g_HotkeyOrderList.clear();
    AppendHotkeyOrderCopies(g_HotkeyOrderWorkList, g_HotkeyOrderList);
    const bool ordersSaved = SaveHotkeyOrderTemplates();
    // Both saves run before their results are joined; a direct && would skip the key file whenever
    // the templates failed.
    const bool keysSaved = edited.Write();
    return ordersSaved && keysSaved;
}

void ReleaseHotkeys() {
    // The symbol edits hold a raw pointer, which must be withdrawn before the manager is
    // destroyed.
    SetSymbolEditHotkeys(nullptr);
    g_manager.reset();
}

bool LoadHotkeyScripts(const std::string& path) {
    g_ScriptHotkeys.SetFilePath(path);
    return g_ScriptHotkeys.Load();
}
