#pragma once
// CHotkeyKeys: the one key path of the windows that take hotkeys (the stock, futures, option
// and European boxes, the futures dome, the trade manager, its frames and its pages). Each
// window feeds it every message it pre-translates and keeps only what it does with a command.
//
// A hotkey is matched on key-downs only (WM_KEYDOWN, WM_SYSKEYDOWN), by virtual-key code and the
// modifiers held at that key-down. Characters (WM_CHAR, typed text, an input method's text) and
// key-ups never match, and neither does a key-down that types a printable character into a text
// field (pf::KeyTypesIntoTextField): whatever is typed into a field lands in that field, in every
// window, whatever key is bound (a function key or a Ctrl or Alt combination still fires from
// the field). The frames' accelerators translate the same table through the same function
// (pf::TranslateKeyMessage). The key text a command gets is the text of the very combination
// matched, so a modifier held across two hotkeys belongs to both.
//
// Threading: user-interface thread only.
#include <cstdint>
#include <string>

#include "platform/ui/Types.h"
#include "shell/controls/KeyCapture.h"

namespace pf {
class Wnd;
}

class CHotkeyKeys {
public:
    // Follows a key message into the capture and sets keyText to the combination pressed so
    // far; false (keyText untouched) for any other message.
    bool Follow(const pf::MSG& msg, std::string& keyText);
    // For a key-down bound in the hotkey table to a command `target` handles: sets *keyText
    // (when given) to that combination's text, sends the command to `target` (WM_COMMAND,
    // accelerator source) and returns true: the key is the hotkey's and goes nowhere else.
    static bool Translate(pf::Wnd& target, const pf::MSG& msg, std::string* keyText = nullptr);
    // Follow, then Translate.
    bool PreTranslate(pf::Wnd& target, const pf::MSG& msg, std::string& keyText) {
        Follow(msg, keyText);
        return Translate(target, msg, &keyText);
    }
    // The command a key-down is bound to (0 for any other message, an unbound key or a key typed
    // into a text field), and the text of the combination matched.
    static uint16_t Match(const pf::MSG& msg, std::string* keyText = nullptr);
    // The text of a key-down a hotkey script may be bound to: bound to no command and typed into
    // no text field; empty otherwise (and with no hotkey table).
    static std::string ScriptKey(const pf::MSG& msg);

    void Reset() { m_capture.Reset(); }
    const CKeyCapture& Capture() const { return m_capture; }

private:
    CKeyCapture m_capture;
};
