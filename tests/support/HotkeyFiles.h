#pragma once
// The hotkey set-ups tests share: the template of a day limit order of 100 shares at the ask,
// and the program's key files written with bindings and templates.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hotkeys/AccelOrderOb.h"
#include "hotkeys/AcceleratorManager.h"
#include "hotkeys/KeyBinding.h"

namespace test_support {

// A day limit order of 100 shares priced at the ask, on `keyText`; no route, plus or frequency.
inline std::unique_ptr<CAccelOrderOb> AskLimitTemplate(const std::string& keyText) {
    auto t = std::make_unique<CAccelOrderOb>();
    t->SetKeyText(keyText);
    t->SetPriceBase('A');
    t->SetSharesMode('S');
    t->SetShares(100);
    t->SetOrderType("LMT");
    t->SetTif('D');
    return t;
}

struct KeyFileBinding {
    uint16_t command;
    CAccelsOb key;
};

// Writes `dir`/KeyBoard.txt with the bindings (every command registered, as the program does)
// and `dir`/KeyBoardPara.txt with the templates; false if a command is unknown or a file fails.
inline bool WriteKeyFiles(const std::string& dir, const std::vector<KeyFileBinding>& bindings,
                          const CAccelOrderList& templates) {
    CAcceleratorManager keys;
    for (const HotkeyCommand& h : g_HotkeyCommands) keys.RegisterCommand(h.id, h.name);
    for (const KeyFileBinding& b : bindings) {
        CKeyBindingList* list = keys.FindCommand(b.command);
        if (list == nullptr) return false;
        list->AddKey(b.key);
    }
    keys.SetKeyboardFilePath(dir + "/KeyBoard.txt");
    return keys.Write() && SaveHotkeyOrderTemplates(dir + "/KeyBoardPara.txt", templates);
}

}  // namespace test_support
