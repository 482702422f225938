#pragma once
// The key combination being pressed in the trade manager window, as a key text ("Ctrl+Shift+F5"):
// the frames and the view each keep one. A combination is captured when a non-modifier key goes
// down; releasing the keys keeps it until the next key goes down (auto-repeats excepted). The
// modifiers of a combination are the ones held when its key goes down, so Ctrl held over 1 and
// then 2 gives "Ctrl+2" for the second key, not "2".
//
// Threading: user-interface thread only.
#include <cstdint>
#include <string>

#include "platform/ui/Types.h"

class CTradeMgrKeyCapture {
public:
    // Key code, the three modifiers and the captured flag to 0; the text stays until rebuilt.
    void Clear();
    // The text from the state: "Ctrl", "Alt", "Shift" and the key's name, joined by '+'.
    void Build();
    // Steps 1 to 3 of the capture for WM_KEYDOWN / WM_SYSKEYDOWN / WM_KEYUP / WM_SYSKEYUP;
    // false (nothing changes) for any other message.
    bool Feed(pf::UINT message, pf::WPARAM virtualKey, pf::LPARAM lParam);

    const std::string& Text() const { return m_text; }
    void EmptyText() { m_text.clear(); }
    // Takes the text and empties it (what the hotkey commands pass on).
    std::string TakeText();
    void SetText(std::string text) { m_text = std::move(text); }

    uint16_t Key() const { return m_key; }
    bool Captured() const { return m_captured != 0; }

private:
    uint16_t m_key = 0;
    uint8_t m_ctrl = 0;
    uint8_t m_alt = 0;
    uint8_t m_shift = 0;
    uint8_t m_captured = 0;
    // The modifiers as they are held now, whatever is captured.
    uint8_t m_ctrlHeld = 0;
    uint8_t m_altHeld = 0;
    uint8_t m_shiftHeld = 0;
    std::string m_text;
};
