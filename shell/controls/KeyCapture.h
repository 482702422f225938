#pragma once
// CKeyCapture: the key combination being pressed, followed one key message at a time. It is
// the one capture of every window that takes hotkeys, of the hotkey edit and of the key-stroke
// log, so a combination reads the same everywhere.
//
// Only key-downs and key-ups of virtual keys are followed (WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN,
// WM_SYSKEYUP); a character (WM_CHAR) is text, never a key. A key-down after a completed
// combination starts a new one and keeps the modifiers still held: holding Ctrl, F5 then F6 is
// Ctrl+F6, as the accelerators see it. Auto-repeat changes nothing.
//
// Threading: user-interface thread only (the keyboard state it reads is that thread's).
#include <cstdint>
#include <string>

#include "platform/ui/Types.h"

class CKeyCapture {
public:
    void Reset();
    // Follows a key-down, key-up, system-key-down or system-key-up; false (nothing changes) for
    // any other message.
    bool Follow(pf::UINT message, pf::WPARAM virtualKey, pf::LPARAM keyData);
    bool Follow(const pf::MSG& msg) { return Follow(msg.message, msg.wParam, msg.lParam); }

    bool Completed() const { return m_bCompleted; }
    // False unless a combination is completed.
    bool GetCombination(uint16_t& key, bool& ctrl, bool& alt, bool& shift) const;
    // The key text of what is pressed so far ("Ctrl+Shift+F5"; "Ctrl" before the key).
    std::string Text() const;
    uint16_t Key() const { return m_wKey; }
    bool AnyModifier() const { return m_bCtrl || m_bAlt || m_bShift; }

private:
    bool m_bCompleted = false;
    uint16_t m_wKey = 0;
    bool m_bCtrl = false;
    bool m_bAlt = false;
    bool m_bShift = false;
};
