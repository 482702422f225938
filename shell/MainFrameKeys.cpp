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
    m_capture.Reset();
    text_.clear();
}

void CKeyStrokeRecorder::OnKeyMessage(pf::UINT message, pf::UINT virtualKey, pf::LPARAM keyData, bool passwordFocus) {
    // What is typed into a password edit must leave no trace, not even its length.
    if (passwordFocus) return;
    // The log names the key released, by its virtual-key code (a character is never a key).
    if (message == pf::WM_KEYUP || message == pf::WM_SYSKEYUP)
        if (const char* name = GetVirtualKeyName(static_cast<uint16_t>(virtualKey))) g_KeyStrokeLog.Printf("%s ", name);
    if (m_capture.Follow(message, virtualKey, keyData)) text_ = m_capture.Text();
}
