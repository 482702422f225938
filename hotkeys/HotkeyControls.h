#pragma once
// The controls of the hotkey dialogs: CHotkeyEdit captures a key combination as it is pressed
// and shows its key text; CKeyListBox lists a command's combinations (item data: the
// CAccelsOb shown; locked ones are drawn grey); CAccelDlgHelper is the list logic of the
// configuration dialog (commands, their combinations, adding and removing one).
//
// The edit follows keys with the capture every hotkey window uses (CKeyCapture), so the text
// shown is the combination the windows will match.
//
// Threading: user-interface thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "hotkeys/AcceleratorManager.h"
#include "platform/ui/controls/Edit.h"
#include "platform/ui/controls/ListBox.h"
#include "platform/ui/controls/Static.h"
#include "shell/controls/KeyCapture.h"

class CHotkeyEdit : public pf::Edit {
public:
    CHotkeyEdit() { Reset(); }
    // Clears the state; shows "N/A" when the control exists.
    void Reset();
    // False unless a combination is completed.
    bool GetCombination(uint16_t& key, bool& ctrl, bool& alt, bool& shift) const;
    const std::string& GetKeyText() const { return m_strText; }

    // Handles key-down, key-up, system-key-down and system-key-up and swallows them, and
    // characters.
    bool PreTranslateMessage(pf::MSG* msg) override;

private:
    void Rebuild();
    CKeyCapture m_Capture;
    std::string m_strText;
    // The combination a modifier's key-down replaced, until the next key: Shift+Tab gives it back.
    CKeyCapture m_Before;
    bool m_bHaveBefore = false;
};

class CKeyListBox : public pf::ListBox {
public:
    const CAccelsOb* GetAccel(int index) const {
        return reinterpret_cast<const CAccelsOb*>(GetItemData(index));
    }
    // Whether the item shows as greyed (a locked combination).
    bool IsItemGreyed(int index) const {
        const CAccelsOb* a = GetAccel(index);
        return a != nullptr && a->m_bLocked;
    }
};

class CAccelDlgHelper {
public:
    bool AttachManager(CAcceleratorManager* manager) {
        m_pManager = manager;
        return true;
    }
    bool AttachControls(CHotkeyEdit* edit, CKeyListBox* keys, pf::ListBox* commands, pf::Static* label) {
        m_pEdit = edit;
        m_pKeys = keys;
        m_pCommands = commands;
        m_pLabel = label;
        return true;
    }
    // Whether a hotkey script uses a key text (the script store answers; none: no script).
    void SetScriptKeyCheck(std::function<bool(std::string_view)> check) { m_scriptCheck = std::move(check); }

    void FillCommandList();
    bool ShowCommandKeys();
    bool AddKeyToCommand(std::string& keyText);
    bool Remove(std::string& keyText);
    bool ResetAll();
    // The label's colour: red while it names the command that already uses a key.
    bool IsLabelRed() const { return m_bLabelRed; }

private:
    CKeyBindingList* SelectedCommand() const;

    CAcceleratorManager* m_pManager = nullptr;
    CHotkeyEdit* m_pEdit = nullptr;
    CKeyListBox* m_pKeys = nullptr;
    pf::ListBox* m_pCommands = nullptr;
    pf::Static* m_pLabel = nullptr;
    std::function<bool(std::string_view)> m_scriptCheck;
    bool m_bLabelRed = false;
};
