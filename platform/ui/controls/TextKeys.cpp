/*
 * Decides whether a key belongs to a text field, to another window or to an accelerator table.
 * TakesTypedText judges the target window, and the other functions consult it before redirecting
 * or translating a key, so a new kind of text field has to be added there.
 */
#include "platform/ui/controls/TextKeys.h"

#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Wnd.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/controls/DateTimeCtrl.h"
#include "platform/ui/controls/Edit.h"
#include "platform/ui/controls/RichEditCtrl.h"

namespace pf {

bool TakesTypedText(const Wnd* w) {
    if (w == nullptr || !w->IsWindowEnabled()) return false;
    if (dynamic_cast<const Edit*>(w) != nullptr || dynamic_cast<const RichEditCtrl*>(w) != nullptr)
        return (w->GetStyle() & ES_READONLY) == 0;
    // A combo box's style bits above its kind are no edit styles (0x800 is no read-only here).
    if (dynamic_cast<const ComboBox*>(w) != nullptr) {
        // The low two bits hold the combo box kind; a drop-down list has no editable text and is
        // refused.
        const DWORD kind = w->GetStyle() & 0x3;
        return kind == CBS_SIMPLE || kind == CBS_DROPDOWN;
    }
    return dynamic_cast<const DateTimeCtrl*>(w) != nullptr;
}

bool KeyTypesIntoTextField(const MSG& msg) {
    return KeyTypesCharacter(msg) && TakesTypedText(Wnd::FromHandle(msg.hwnd));
}

bool PassTypedKeyTo(const MSG& msg, Wnd* window) {
    if (window == nullptr || msg.hwnd == window->GetSafeHwnd() || !KeyTypesCharacter(msg)) return false;
    if (TakesTypedText(Wnd::FromHandle(msg.hwnd))) return false;
    // Only the target of the copy changes, so key and modifiers reach the new window as they were.
    MSG there = msg;
    there.hwnd = window->GetSafeHwnd();
    ProcessInputMessage(there);
    return true;
}

const AccelEntry* TranslateKeyMessage(const MSG& msg, std::span<const AccelEntry> table) {
    const bool isChar = msg.message == WM_CHAR || msg.message == WM_SYSCHAR;
    if (!isChar && msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return nullptr;
    // This test comes before the table is read, so a binding cannot take a character from a field.
    if (KeyTypesIntoTextField(msg)) return nullptr;
    // A negative GetKeyState result means the key is down.
    const bool ctrl = GetKeyState(static_cast<int>(VK_CONTROL)) < 0;
    const bool shift = GetKeyState(static_cast<int>(VK_SHIFT)) < 0;
    const bool alt = GetKeyState(static_cast<int>(VK_MENU)) < 0;
    const auto key = static_cast<uint32_t>(msg.wParam);
    // Entries are matched one at a time to learn which one fits; the first match wins. The
    // returned pointer refers into the caller's table.
    for (const AccelEntry& e : table)
        if (MatchAccelerator(std::span<const AccelEntry>(&e, 1), key, isChar, ctrl, shift, alt) != 0) return &e;
    return nullptr;
}

}  // namespace pf
