// The key-stroke log and the key combination the hotkeys are looked up by.
#include "platform/ui/Keys.h"
#include "platform/ui/controls/Edit.h"
#include "shell/MainFrame.h"
#include "shell/controls/KeyNames.h"
#include "shell/controls/SessionState.h"

bool PasswordEditHasFocus() {
    const auto* edit = dynamic_cast<const pf::Edit*>(pf::GetFocus());
    return edit != nullptr && edit->IsPassword();
}

void CKeyStrokeRecorder::Clear() {
    key_ = 0;
    ctrl_ = alt_ = shift_ = false;
    complete_ = false;
    text_.clear();
}

void CKeyStrokeRecorder::Rebuild() {
    text_.clear();
    auto add = [this](std::string_view part) {
        if (!text_.empty()) text_ += '+';
        text_ += part;
    };
    if (ctrl_) add("Ctrl");
    if (alt_) add("Alt");
    if (shift_) add("Shift");
    if (key_ != 0)
        if (const char* name = GetVirtualKeyName(key_)) add(name);
}

void CKeyStrokeRecorder::OnKeyMessage(pf::UINT message, pf::UINT virtualKey, pf::LPARAM keyData, bool passwordFocus) {
    // What is typed into a password edit must leave no trace, not even its length.
    if (passwordFocus) return;
    const bool down = message == pf::WM_KEYDOWN || message == pf::WM_SYSKEYDOWN;
    const bool up = message == pf::WM_KEYUP || message == pf::WM_SYSKEYUP;
    if (!down && !up) return;
    if (up) {
        if (const char* name = GetVirtualKeyName(static_cast<uint16_t>(virtualKey))) g_KeyStrokeLog.Printf("%s ", name);
    }
    const bool repeat = (static_cast<uint64_t>(keyData) >> 30) & 1u;
    if (down && !repeat && complete_) Clear();
    if (complete_) return;
    switch (virtualKey) {
    case pf::VK_SHIFT: shift_ = down; break;
    case pf::VK_CONTROL: ctrl_ = down; break;
    case pf::VK_MENU: alt_ = down; break;
    default:
        key_ = static_cast<uint16_t>(virtualKey);
        if (down) complete_ = true;
        break;
    }
    Rebuild();
}
