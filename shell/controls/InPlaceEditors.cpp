/*
 * Lets list cells be edited in place by a text box or a combo. These editors take the focus on
 * creation and end when they lose it, so Enter and Escape do little more than hand the focus back
 * to the list. SendEndLabelEdit then reports the text, or a cancel, to the list's parent, and the
 * list edit and the combo post themselves a close. CCellEdit works differently: it hides itself
 * and posts its parent a done or cancel message.
 */
#include "shell/controls/InPlaceEditors.h"

#include <algorithm>

#include "platform/gdi/DC.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"

void SendEndLabelEdit(pf::Wnd* editor, int item, int col, bool cancelled, const std::string& text) {
    pf::Wnd* list = editor->GetParent();
    if (!list) return;
    pf::Wnd* target = list->GetParent();
    if (!target) return;
    pf::NMLVDISPINFO info;
    info.hdr.hwndFrom = list->GetSafeHwnd();
    info.hdr.idFrom = editor->GetDlgCtrlID();
    info.hdr.code = pf::LVN_ENDLABELEDIT;
    info.item.mask = cancelled ? 0 : pf::LVIF_TEXT;   // no text: the parent keeps the old value
    info.item.iItem = item;
    info.item.iSubItem = col;
    if (!cancelled) info.item.text = text;
    // Sent, not posted, because info lives on this stack frame and has to outlast the handler.
    target->SendMessage(pf::WM_NOTIFY, static_cast<pf::WPARAM>(list->GetDlgCtrlID()),
                        reinterpret_cast<pf::LPARAM>(&info));
}

namespace {

// The keys an in-place editor takes itself instead of leaving them to the dialog.
bool IsEditorKey(const pf::MSG& msg, bool comboOnly) {
    if (msg.message != pf::WM_KEYDOWN) return false;
    const auto vk = static_cast<pf::UINT>(msg.wParam);
    if (vk == pf::VK_RETURN || vk == pf::VK_ESCAPE) return true;
    if (comboOnly) return false;
    // A negative key state means that Ctrl is down, so any Ctrl combination goes to the edit.
    return vk == pf::VK_DELETE || pf::GetKeyState(pf::VK_CONTROL) < 0;
}

void DispatchDirectly(pf::Wnd* wnd, pf::MSG& msg) {
    const pf::HWND self = wnd->GetSafeHwnd();
    wnd->SendMessage(msg.message, msg.wParam, msg.lParam);
    pf::MSG ch;
    // The key may have ended the edit and destroyed the window, so the handle is looked up again
    // before the character follows.
    if (pf::Wnd::FromHandle(self) && pf::TranslateMessage(msg, &ch)) wnd->SendMessage(ch.message, ch.wParam, ch.lParam);
}

}  // namespace

// ---------------------------------------------------------------- CInPlaceEdit

int CInPlaceEdit::OnCreate(pf::CREATESTRUCT* cs) {
    if (pf::Edit::OnCreate(cs) == -1) return -1;
    if (pf::Wnd* list = GetParent()) SetFont(list->GetFont(), false);
    SetWindowText(m_strInit);
    SetFocus();
    SetSel(0, -1);
    return 0;
}

bool CInPlaceEdit::PreTranslateMessage(pf::MSG* msg) {
    if (IsEditorKey(*msg, false)) {
        DispatchDirectly(this, *msg);
        return true;
    }
    return pf::Edit::PreTranslateMessage(msg);
}

void CInPlaceEdit::OnChar(pf::UINT ch, pf::UINT repeat, pf::UINT flags) {
    if (ch == 0x1B || (ch == '\r' && !(GetStyle() & pf::ES_MULTILINE))) {
        // The flag has to be set before the focus moves, because OnKillFocus runs inside SetFocus
        // and EndEdit reports m_bEsc.
        if (ch == 0x1B) m_bEsc = true;
        if (pf::Wnd* list = GetParent()) list->SetFocus();
        return;
    }
    pf::Edit::OnChar(ch, repeat, flags);
}

void CInPlaceEdit::OnKillFocus(pf::Wnd* next) {
    pf::Edit::OnKillFocus(next);
    if (m_bEnded || !GetSafeHwnd()) return;
    // Set before EndEdit, since the parent's handler can move the focus again and would otherwise
    // cause a second report.
    m_bEnded = true;
    EndEdit();
}

void CInPlaceEdit::EndEdit() { SendEndLabelEdit(this, m_nItem, m_nColumn, m_bEsc, GetWindowText()); }

// ---------------------------------------------------------------- CInPlaceListEdit

void CInPlaceListEdit::OnChar(pf::UINT ch, pf::UINT repeat, pf::UINT flags) {
    const pf::HWND self = GetSafeHwnd();
    CInPlaceEdit::OnChar(ch, repeat, flags);
    // The base call may have ended the edit, so nothing is touched unless the window still exists.
    // Control characters such as Backspace skip the measuring, and the box only grows.
    if (!FromHandle(self) || ch < 0x20) return;
    pf::RecordingDC dc(pf::SIZE{1, 1});
    dc.SelectObject(GetFont());
    const int wanted = dc.GetTextExtent(GetWindowText()).cx + 5;
    const pf::RECT r = GetRectInParent();
    if (r.right - r.left >= wanted) return;
    int right = r.left + wanted;
    // Growth stops at the list's client edge: from left 10 a text wanting 120 would end at 130,
    // but a client right of 100 holds it to 100.
    if (pf::Wnd* list = GetParent()) right = std::min(right, list->GetClientRect().right);
    if (right > r.right) MoveWindow(r.left, r.top, right - r.left, r.bottom - r.top);
}

void CInPlaceListEdit::EndEdit() {
    CInPlaceEdit::EndEdit();
    // Closed from the queue, not from inside the focus change that ended the edit.
    PostMessage(pf::WM_CLOSE, 0, 0);
}

// ---------------------------------------------------------------- CInPlaceCombo

int CInPlaceCombo::OnCreate(pf::CREATESTRUCT* cs) {
    if (pf::ComboBox::OnCreate(cs) == -1) return -1;
    if (pf::Wnd* list = GetParent()) SetFont(list->GetFont(), false);
    for (const std::string& c : m_choices) AddString(c);
    SetCurSel(m_nSel);
    SetFocus();
    return 0;
}

bool CInPlaceCombo::PreTranslateMessage(pf::MSG* msg) {
    if (IsEditorKey(*msg, true)) {
        if (msg->wParam == pf::VK_ESCAPE) m_bEsc = true;
        if (GetDroppedState()) ShowDropDown(false);   // closing gives the focus back
        else if (pf::Wnd* list = GetParent()) list->SetFocus();
        return true;
    }
    return pf::ComboBox::PreTranslateMessage(msg);
}

bool CInPlaceCombo::OnChildNotify(pf::UINT message, pf::WPARAM wParam, pf::LPARAM lParam, pf::LRESULT* result) {
    // Without the focus test, a drop-down that closed because the focus went elsewhere would pull
    // it back to the list.
    if (message == pf::WM_COMMAND && pf::HIWORD(static_cast<pf::DWORD>(wParam)) == pf::CBN_CLOSEUP)
        if (pf::Wnd* list = GetParent(); list && GetFocus() == this) list->SetFocus();
    return pf::ComboBox::OnChildNotify(message, wParam, lParam, result);
}

void CInPlaceCombo::OnKillFocus(pf::Wnd* next) {
    const pf::HWND self = GetSafeHwnd();
    pf::ComboBox::OnKillFocus(next);
    if (m_bEnded || !FromHandle(self)) return;
    m_bEnded = true;
    SendEndLabelEdit(this, m_nItem, m_nColumn, m_bEsc, GetWindowText());
    // The parent may destroy the combo while handling the notification, so only a surviving window
    // is sent the close message.
    if (FromHandle(self)) PostMessage(pf::WM_CLOSE, 0, 0);
}

// ---------------------------------------------------------------- CCellEdit

pf::UINT CCellEdit::OnGetDlgCode() { return pf::Edit::OnGetDlgCode() | pf::DLGC_WANTALLKEYS; }

void CCellEdit::OnChar(pf::UINT ch, pf::UINT repeat, pf::UINT flags) {
    if (ch == '\r') {
        // The text stays in the hidden box, still readable when the posted message reaches the
        // parent; the cancel branch below empties it first.
        ShowWindow(pf::SW_HIDE);
        if (pf::Wnd* parent = GetParent()) parent->PostMessage(WM_CELL_EDIT_DONE, 0, 0);
        return;
    }
    if (ch == 0x1B) {
        ShowWindow(pf::SW_HIDE);
        SetWindowText("");
        if (pf::Wnd* parent = GetParent()) parent->PostMessage(WM_CELL_EDIT_CANCEL, 0, 0);
        return;
    }
    pf::Edit::OnChar(ch, repeat, flags);
}
