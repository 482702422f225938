/*
 * Turns key releases in an order edit into messages for its parent. Key-down and key-up handlers
 * keep the Ctrl and Shift flags, and each release passes them to a stateless lookup whose nonzero
 * result is posted before the base class sees the key.
 */
#include "shell/controls/OrderEdits.h"

#include "platform/ui/Keys.h"

pf::UINT OrderEditKeyMessage(pf::UINT vk, bool ctrl, bool shift) {
    int arrow = -1;   // 0 up, 1 down, 2 right, 3 left
    switch (vk) {
        case pf::VK_UP: arrow = 0; break;
        case pf::VK_DOWN: arrow = 1; break;
        case pf::VK_RIGHT: arrow = 2; break;
        case pf::VK_LEFT: arrow = 3; break;
        default: break;
    }
    // The offset relies on each message block running up, down, right, left: Ctrl with Right gives
    // WM_USER + 800 + 2 = 802.
    if (arrow >= 0) {
        const pf::UINT a = static_cast<pf::UINT>(arrow);
        if (ctrl) return WM_EDIT_CTRL_UP + a;
        if (shift) return WM_EDIT_SHIFT_UP + a;
        return WM_EDIT_KEY_UP + a;
    }
    if (vk >= pf::VK_NUMPAD1 && vk <= pf::VK_NUMPAD9 && ctrl) {
        const pf::UINT d = vk - pf::VK_NUMPAD0;
        // The digit ids have a gap: 3 maps to +825, 4 to +832.
        return d <= 3 ? WM_EDIT_CTRL_NUMPAD1 + (d - 1) : WM_EDIT_CTRL_NUMPAD4 + (d - 4);
    }
    return 0;
}

void COrderEditBase::OnKeyDown(pf::UINT ch, pf::UINT repeat, pf::UINT flags) {
    if (ch == pf::VK_SHIFT) m_bShiftDown = 1;
    if (ch == pf::VK_CONTROL) m_bCtrlDown = 1;
    pf::Edit::OnKeyDown(ch, repeat, flags);
}

void COrderEditBase::OnKeyUp(pf::UINT ch, pf::UINT repeat, pf::UINT flags) {
    // Flags change before the lookup, so an arrow released after Ctrl counts as plain.
    if (ch == pf::VK_SHIFT) m_bShiftDown = 0;
    if (ch == pf::VK_CONTROL) m_bCtrlDown = 0;
    if (const pf::UINT msg = OrderEditKeyMessage(ch, m_bCtrlDown != 0, m_bShiftDown != 0); msg != 0)
        if (pf::Wnd* parent = GetParent()) parent->PostMessage(msg, static_cast<pf::WPARAM>(m_nTag), 0);
    pf::Edit::OnKeyUp(ch, repeat, flags);
}

void COrderEditBase::OnKillFocus(pf::Wnd* next) {
    // A modifier released elsewhere never reaches this edit: forget both on leaving.
    m_bCtrlDown = 0;
    m_bShiftDown = 0;
    pf::Edit::OnKillFocus(next);
}
