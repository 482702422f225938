/*
 * Accumulates key messages into one combination: Follow updates the modifier flags until another
 * key goes down, which freezes the result for GetCombination. The next fresh key-down clears it
 * and starts over, while Text can be read at any stage.
 */
#include "shell/controls/KeyCapture.h"

#include "platform/ui/Keys.h"
#include "platform/ui/Messages.h"
#include "shell/controls/KeyNames.h"

void CKeyCapture::Reset() { *this = CKeyCapture(); }

bool CKeyCapture::GetCombination(uint16_t& key, bool& ctrl, bool& alt, bool& shift) const {
    if (!m_bCompleted) return false;
    key = m_wKey;
    ctrl = m_bCtrl;
    alt = m_bAlt;
    shift = m_bShift;
    return true;
}

std::string CKeyCapture::Text() const { return BuildKeyText(m_bCtrl, m_bAlt, m_bShift, m_wKey); }

bool CKeyCapture::Follow(pf::UINT message, pf::WPARAM virtualKey, pf::LPARAM keyData) {
    const bool down = message == pf::WM_KEYDOWN || message == pf::WM_SYSKEYDOWN;
    const bool up = message == pf::WM_KEYUP || message == pf::WM_SYSKEYUP;
    if (!down && !up) return false;
    const auto vk = static_cast<uint16_t>(virtualKey);
    // Key-ups and auto-repeats fail this test and the next, so a finished combination outlives the
    // release of its keys.
    if (down && !pf::KeyWasDown(keyData) && m_bCompleted) {
        // The reset drops held modifiers too, so they are read back from the keyboard; the key of
        // this message is left out because the switch below sets it.
        Reset();
        // Modifiers still held belong to the new combination.
        m_bCtrl = vk != pf::VK_CONTROL && pf::GetKeyState(static_cast<int>(pf::VK_CONTROL)) < 0;
        m_bAlt = vk != pf::VK_MENU && pf::GetKeyState(static_cast<int>(pf::VK_MENU)) < 0;
        m_bShift = vk != pf::VK_SHIFT && pf::GetKeyState(static_cast<int>(pf::VK_SHIFT)) < 0;
    }
    if (!m_bCompleted) {
        switch (vk) {
            case pf::VK_SHIFT: m_bShift = down; break;
            case pf::VK_CONTROL: m_bCtrl = down; break;
            case pf::VK_MENU: m_bAlt = down; break;
            default:
                m_wKey = vk;
                if (down) m_bCompleted = true;
                break;
        }
    }
    return true;
}
