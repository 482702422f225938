/*
 * Turns key messages into the text of a key combination. Feed records which modifiers are held,
 * follows them until another key goes down, then freezes the combination and has Build write its
 * text. Taking the text does not reset that state, so the next key message fed in builds the text
 * anew.
 */
#include "trademgr/TradeMgrKeyCapture.h"

#include "platform/ui/Messages.h"
#include "shell/controls/KeyNames.h"

namespace {
constexpr pf::WPARAM kVkShift = 16;
constexpr pf::WPARAM kVkControl = 17;
constexpr pf::WPARAM kVkMenu = 18;
}  // namespace

void CTradeMgrKeyCapture::Clear() {
    m_key = 0;
    m_ctrl = m_alt = m_shift = 0;
    m_captured = 0;
}

void CTradeMgrKeyCapture::Build() {
    std::string text;
    auto add = [&](const char* part) {
        if (!text.empty()) text += '+';
        text += part;
    };
    if (m_ctrl != 0) add("Ctrl");
    if (m_alt != 0) add("Alt");
    if (m_shift != 0) add("Shift");
    if (m_key != 0)
        if (const char* name = GetVirtualKeyName(m_key)) add(name);
    m_text = std::move(text);
}

bool CTradeMgrKeyCapture::Feed(pf::UINT message, pf::WPARAM virtualKey, pf::LPARAM lParam) {
    const bool down = message == pf::WM_KEYDOWN || message == pf::WM_SYSKEYDOWN;
    const bool up = message == pf::WM_KEYUP || message == pf::WM_SYSKEYUP;
    if (!down && !up) return false;
    // Bit 30 of lParam is set when the key was already down, which marks an auto-repeat.
    const bool repeat = (static_cast<uint64_t>(lParam) & (1u << 30)) != 0;
    const uint8_t held = down ? 1 : 0;
    const bool modifier = virtualKey == kVkShift || virtualKey == kVkControl || virtualKey == kVkMenu;
    if (virtualKey == kVkShift) m_shiftHeld = held;
    else if (virtualKey == kVkControl) m_ctrlHeld = held;
    else if (virtualKey == kVkMenu) m_altHeld = held;
    // With Ctrl held, 1 gives "Ctrl+1"; pressing 2 clears that, and the held Ctrl is copied back,
    // giving "Ctrl+2".
    if (down && !repeat && m_captured != 0) {
        Clear();
        // The modifiers still held belong to the new combination.
        m_ctrl = m_ctrlHeld;
        m_alt = m_altHeld;
        m_shift = m_shiftHeld;
    }
    if (m_captured == 0) {
        if (modifier) {
            m_ctrl = m_ctrlHeld;
            m_alt = m_altHeld;
            m_shift = m_shiftHeld;
        } else {
            m_key = static_cast<uint16_t>(virtualKey);
            if (down) m_captured = 1;
        }
    }
    Build();
    return true;
}

std::string CTradeMgrKeyCapture::TakeText() {
    std::string copy = std::move(m_text);
    m_text.clear();
    return copy;
}
