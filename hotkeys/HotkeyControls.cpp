/*
 * Captures a key combination in an edit field and edits the combinations bound to the commands of
 * a list. The edit passes key messages to its capture and shows the resulting text; the helper
 * takes the completed combination from there, checks it against the listed commands and the script
 * check, and then stores it. List items lead back to the manager's data: a command item carries
 * its id, a key item the address of its CAccelsOb. The manager, the command list and the key list
 * must be attached before FillCommandList, which uses them without a null test.
 */
#include "hotkeys/HotkeyControls.h"

#include "platform/ui/Keys.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Resource.h"
#include "platform/ui/dlg/MessageBox.h"
#include "res/ResourceIds.h"

void CHotkeyEdit::Reset() {
    m_Capture.Reset();
    m_bHaveBefore = false;
    m_strText.clear();
    if (GetSafeHwnd()) SetWindowText("N/A");
}

bool CHotkeyEdit::GetCombination(uint16_t& key, bool& ctrl, bool& alt, bool& shift) const {
    return m_Capture.GetCombination(key, ctrl, alt, shift);
}

void CHotkeyEdit::Rebuild() {
    m_strText = m_Capture.Text();
    if (GetSafeHwnd()) SetWindowText(m_strText);
}

bool CHotkeyEdit::PreTranslateMessage(pf::MSG* msg) {
    // The field shows a combination, never typed text (an input method's characters included).
    if (msg->message == pf::WM_CHAR) return true;
    // Tab and Shift+Tab leave the field, as in any dialog (a lone Tab is no hotkey); with Ctrl or
    // Alt held Tab is captured. The Shift of Shift+Tab started no new combination: the one shown
    // before it stays, and a modifier held half-way counts for nothing once the field is left.
    if ((msg->message == pf::WM_KEYDOWN || msg->message == pf::WM_KEYUP) && msg->wParam == pf::VK_TAB &&
        pf::GetKeyState(static_cast<int>(pf::VK_CONTROL)) >= 0 && pf::GetKeyState(static_cast<int>(pf::VK_MENU)) >= 0) {
        // With Ctrl+K shown, pressing Shift starts a new, incomplete capture, and a Tab after it
        // brings Ctrl+K back from m_Before. With nothing saved, the half-made capture is dropped
        // for N/A.
        if (msg->message == pf::WM_KEYDOWN && !m_Capture.Completed()) {
            if (m_bHaveBefore) {
                m_Capture = m_Before;
                Rebuild();
            } else {
                Reset();
            }
        }
        m_bHaveBefore = false;
        return pf::Edit::PreTranslateMessage(msg);
    }
    const bool down = msg->message == pf::WM_KEYDOWN || msg->message == pf::WM_SYSKEYDOWN;
    // Copied before Follow changes the capture; afterwards the combination a modifier has just
    // replaced could no longer be saved.
    const CKeyCapture before = m_Capture;
    if (!m_Capture.Follow(*msg)) return pf::Edit::PreTranslateMessage(msg);
    if (down) {
        const auto vk = static_cast<pf::UINT>(msg->wParam);
        const bool modifier = vk == pf::VK_SHIFT || vk == pf::VK_CONTROL || vk == pf::VK_MENU;
        // A real key ends the way back to the old combination. A second modifier leaves m_Before
        // alone, because the capture was already incomplete before it.
        if (!modifier) m_bHaveBefore = false;
        else if (before.Completed() && !m_Capture.Completed()) {
            m_Before = before;
            m_bHaveBefore = true;
        }
    }
    // A key other than the lone-key kinds counts only with a modifier.
    if (m_Capture.Completed() && !m_Capture.AnyModifier() && !IsHotkeyAloneKey(m_Capture.Key())) Reset();
    Rebuild();
    return true;
}

CKeyBindingList* CAccelDlgHelper::SelectedCommand() const {
    if (m_pCommands == nullptr || m_pManager == nullptr) return nullptr;
    const int sel = m_pCommands->GetCurSel();
    if (sel < 0) return nullptr;
    return m_pManager->FindCommand(static_cast<uint16_t>(m_pCommands->GetItemData(sel)));
}

void CAccelDlgHelper::FillCommandList() {
    m_pCommands->ResetContent();
    if (m_pLabel) m_pLabel->SetWindowText("");
    m_bLabelRed = false;
    for (const auto& [name, id] : m_pManager->GetCommandNames()) {
        const int i = m_pCommands->AddString(name);
        m_pCommands->SetItemData(i, id);
    }
    // The selection comes first because ShowCommandKeys looks up the selected command. If it finds
    // none, it returns false and leaves the key list as it was.
    m_pCommands->SetCurSel(0);
    ShowCommandKeys();
}

bool CAccelDlgHelper::ShowCommandKeys() {
    CKeyBindingList* list = SelectedCommand();
    if (list == nullptr) return false;
    m_pKeys->ResetContent();
    for (size_t i = 0; i < list->GetCount(); ++i) {
        const int item = m_pKeys->AddString(list->GetAt(i)->GetString());
        // The row holds a bare pointer to an object the command's list owns, so the rows must be
        // refilled whenever those objects are replaced, as ResetAll does through FillCommandList.
        m_pKeys->SetItemData(item, reinterpret_cast<uintptr_t>(list->GetAt(i)));
    }
    if (m_pEdit) m_pEdit->Reset();
    return true;
}

// On success keyText holds the text of the new combination; it is empty on each false return.
bool CAccelDlgHelper::AddKeyToCommand(std::string& keyText) {
    keyText.clear();
    uint16_t key = 0;
    bool ctrl = false, alt = false, shift = false;
    if (m_pEdit == nullptr || !m_pEdit->GetCombination(key, ctrl, alt, shift)) return false;
    // The selected command is searched too, so a combination it already has is refused just like
    // one bound to another command.
    for (int i = 0; i < m_pCommands->GetCount(); ++i) {
        const CKeyBindingList* other = m_pManager->FindCommand(static_cast<uint16_t>(m_pCommands->GetItemData(i)));
        if (other == nullptr) continue;
        for (size_t k = 0; k < other->GetCount(); ++k) {
            if (!other->GetAt(k)->IsSameCombination(key, ctrl, alt, shift)) continue;
            m_bLabelRed = true;
            if (m_pLabel) m_pLabel->SetWindowText(other->GetName());
            pf::MessageBox(pf::LoadString(IDS_HOTKEY_IN_USE) + other->GetName(), {}, pf::MB_OK);
            m_pEdit->SetSel(0, -1);
            return false;
        }
    }
    CKeyBindingList* list = SelectedCommand();
    if (list == nullptr) return false;
    const uint8_t flags = static_cast<uint8_t>(kKeyFlagVirtual | (ctrl ? kKeyFlagCtrl : 0) |
                                               (alt ? kKeyFlagAlt : 0) | (shift ? kKeyFlagShift : 0));
    // Built before the script check because its GetString gives the text to check. If the script
    // check refuses, the unique_ptr frees it on return.
    auto accel = std::make_unique<CAccelsOb>(flags, key, false);
    const std::string text = accel->GetString();
    if (m_scriptCheck && m_scriptCheck(text)) {
        std::string msg = pf::LoadString(IDS_HOTKEY_SCRIPT_USES_KEY);
        if (const auto at = msg.find("%s"); at != std::string::npos) msg.replace(at, 2, text);
        pf::MessageBox(msg, {}, pf::MB_OK);
        m_pEdit->SetSel(0, -1);
        return false;
    }
    keyText = text;
    const int item = m_pKeys->AddString(text);
    // The address must be taken before accel is moved into the command's list, which owns the
    // object from then on.
    m_pKeys->SetItemData(item, reinterpret_cast<uintptr_t>(accel.get()));
    list->AddKey(std::move(accel));
    m_pEdit->Reset();
    return true;
}

bool CAccelDlgHelper::Remove(std::string& keyText) {
    keyText.clear();
    const int sel = m_pKeys ? m_pKeys->GetCurSel() : -1;
    if (sel < 0 || m_pCommands == nullptr || m_pCommands->GetCurSel() < 0) return false;
    CKeyBindingList* list = SelectedCommand();
    if (list == nullptr) {
        pf::MessageBox("internal error (CAccelDlgHelper::Remove : Lookup failed)", {}, pf::MB_OK);
        return false;
    }
    const CAccelsOb* accel = m_pKeys->GetAccel(sel);
    bool found = false;
    for (size_t i = 0; i < list->GetCount(); ++i)
        if (list->GetAt(i) == accel) found = true;
    // The row's pointer has only been compared so far. It is dereferenced for m_bLocked once it is
    // known to be in the command's list.
    if (!found) {
        pf::MessageBox("internal error (CAccelDlgHelper::Remove : pAccel unavailable)", {}, pf::MB_OK);
        return false;
    }
    if (accel->m_bLocked) {
        pf::MessageBox("Unable to remove this\naccelerator (Locked)", {}, pf::MB_OK);
        return false;
    }
    // The text is read while the row still exists, and accel must not be used after RemoveKey,
    // which takes it out of the list that owns it.
    keyText = m_pKeys->GetText(sel);
    list->RemoveKey(accel);
    m_pKeys->DeleteString(sel);
    if (m_pEdit) m_pEdit->Reset();
    m_bLabelRed = false;
    if (m_pLabel) m_pLabel->SetWindowText("");
    return true;
}

bool CAccelDlgHelper::ResetAll() {
    m_pManager->ResetToDefaults();
    FillCommandList();
    return true;
}
