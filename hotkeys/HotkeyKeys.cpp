/*
 * Turns key messages into commands by way of the application's accelerator manager. Match looks a
 * message up there, Translate sends the command found to a window that handles it, and ScriptKey
 * gives the text of a key-down that is left for scripts. Follow alone changes the object's
 * capture.
 */
#include "hotkeys/HotkeyKeys.h"

#include "hotkeys/AcceleratorManager.h"
#include "hotkeys/HotkeyStartup.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Wnd.h"
#include "platform/ui/controls/TextKeys.h"
#include "shell/controls/KeyNames.h"

bool CHotkeyKeys::Follow(const pf::MSG& msg, std::string& keyText) {
    if (!m_capture.Follow(msg)) return false;
    keyText = m_capture.Key() != 0 ? m_capture.Text() : std::string();
    return true;
}

uint16_t CHotkeyKeys::Match(const pf::MSG& msg, std::string* keyText) {
    if (keyText != nullptr) keyText->clear();
    const CAcceleratorManager* keys = GetAppAcceleratorManager();
    return keys != nullptr ? keys->TranslateKey(msg, keyText) : 0;
}

std::string CHotkeyKeys::ScriptKey(const pf::MSG& msg) {
    if (msg.message != pf::WM_KEYDOWN && msg.message != pf::WM_SYSKEYDOWN) return {};
    if (GetAppAcceleratorManager() == nullptr || pf::KeyTypesIntoTextField(msg) || Match(msg) != 0) return {};
    return CurrentKeyText(static_cast<uint16_t>(msg.wParam));
}

bool CHotkeyKeys::Translate(pf::Wnd& target, const pf::MSG& msg, std::string* keyText) {
    std::string text;
    const uint16_t cmd = Match(msg, &text);
    if (cmd == 0) return false;
    pf::CmdHandlerInfo handler;
    // Asks for a handler before anything is sent. Without one the key is not consumed and the
    // caller's keyText stays as it was.
    if (!target.OnCmdMsg(cmd, pf::CN_COMMAND, nullptr, &handler)) return false;
    // Set before SendMessage, so the command's handler can already read it.
    if (keyText != nullptr) *keyText = std::move(text);
    target.SendMessage(pf::WM_COMMAND, pf::MAKEWPARAM(cmd, pf::CMDSRC_ACCELERATOR), 0);
    return true;
}
