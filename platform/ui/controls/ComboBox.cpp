/*
 * Keeps a list of items, the current selection and an edit line in step, and drives them from
 * calls, keys, typing and the mouse. The text itself is the window text, while mu_ guards the
 * items, cur_, the caret and selection in edit_, the length limit and the dropped flag. Changes
 * are made under the lock, and Changed and the notifications follow once it is released. SetCurSel
 * does not report a selection change to the parent; the user's paths, SelectByUser and EditByUser,
 * do. A notified parent may destroy the control, so code that goes on afterwards saves its handle
 * first and checks it with FromHandle.
 */
#include "platform/ui/controls/ComboBox.h"

#include <algorithm>

#include "platform/gdi/DC.h"
#include "platform/ui/Keys.h"

namespace pf {

int ComboBox::AddString(std::string_view text) {
    const bool sorted = (GetStyle() & CBS_SORT) != 0;
    int at;
    {
        std::lock_guard g(mu_);
        at = list_.Add(text, sorted);
        // Keeps the same item selected when one goes in at or before it: selection 2 becomes 3
        // after an insert at 1. With no selection, cur_ is -1 and stays so.
        if (cur_ >= at) ++cur_;
    }
    Changed();
    return at;
}

int ComboBox::InsertString(int index, std::string_view text) {
    int at;
    {
        std::lock_guard g(mu_);
        at = list_.Insert(index, text);
        if (at < 0) return CB_ERR;
        if (cur_ >= at) ++cur_;
    }
    Changed();
    return at;
}

int ComboBox::DeleteString(int index) {
    int left;
    {
        std::lock_guard g(mu_);
        if (!list_.Valid(index)) return CB_ERR;
        list_.items.erase(list_.items.begin() + index);
        // Deleting the selected item leaves no selection; deleting an earlier one moves it down,
        // so 3 becomes 2 after item 1 goes.
        if (cur_ == index) cur_ = -1;
        else if (cur_ > index) --cur_;
        left = list_.Count();
    }
    Changed();
    return left;
}

void ComboBox::ResetContent() {
    {
        std::lock_guard g(mu_);
        list_.items.clear();
        cur_ = -1;
    }
    // In a drop-down list the text is that of an item, so it goes with the items; the other kinds
    // keep what was typed.
    if (GetKind() == CBS_DROPDOWNLIST) SetWindowText("");
    Changed();
}

int ComboBox::GetCount() const {
    std::lock_guard g(mu_);
    return list_.Count();
}

// Returns the length in bytes of UTF-8, not characters. On a bad index, out is left unchanged.
int ComboBox::GetLBText(int index, std::string& out) const {
    std::lock_guard g(mu_);
    if (!list_.Valid(index)) return CB_ERR;
    out = list_.items[static_cast<size_t>(index)].text;
    return static_cast<int>(out.size());
}

std::string ComboBox::GetLBText(int index) const {
    std::string s;
    GetLBText(index, s);
    return s;
}

int ComboBox::GetLBTextLen(int index) const {
    std::lock_guard g(mu_);
    return list_.Valid(index) ? static_cast<int>(list_.items[static_cast<size_t>(index)].text.size()) : CB_ERR;
}

int ComboBox::SetItemData(int index, uintptr_t data) {
    std::lock_guard g(mu_);
    if (!list_.Valid(index)) return CB_ERR;
    list_.items[static_cast<size_t>(index)].data = data;
    return 0;
}

uintptr_t ComboBox::GetItemData(int index) const {
    std::lock_guard g(mu_);
    // The error value is also possible item data, so check the index first if the difference
    // matters.
    return list_.Valid(index) ? list_.items[static_cast<size_t>(index)].data : static_cast<uintptr_t>(CB_ERR);
}

int ComboBox::FindString(int start, std::string_view prefix) const {
    std::lock_guard g(mu_);
    return list_.Find(start, prefix, false);
}

int ComboBox::FindStringExact(int start, std::string_view text) const {
    std::lock_guard g(mu_);
    return list_.Find(start, text, true);
}

// If nothing matches, the present selection and text stay as they were.
int ComboBox::SelectString(int start, std::string_view prefix) {
    const int i = FindString(start, prefix);
    if (i < 0) return CB_ERR;
    SetCurSel(i);
    return i;
}

int ComboBox::GetCurSel() const {
    std::lock_guard g(mu_);
    return cur_;
}

// Shows the item's text, or none for -1, and selects all of it, so that the next typed character
// replaces it. Call it without holding mu_, which it takes itself.
void ComboBox::SetTextOfSelection(int index) {
    const std::string text = index >= 0 ? GetLBText(index) : std::string();
    Wnd::SetWindowText(text);
    std::lock_guard g(mu_);
    edit_.anchor = 0;
    // Edit positions count characters, hence Utf8Length and not the byte size.
    edit_.caret = Utf8Length(text);
}

// -1 clears the selection and the text and returns -1, which is also the Win32 value of CB_ERR.
int ComboBox::SetCurSel(int index) {
    {
        std::lock_guard g(mu_);
        if (index != -1 && !list_.Valid(index)) {
            cur_ = -1;
            return CB_ERR;
        }
        cur_ = index;
    }
    SetTextOfSelection(index);
    Changed();
    return index;
}

void ComboBox::ShowDropDown(bool show) {
    // A simple combo box paints its list in its own client area, so there is nothing to open.
    if (GetKind() == CBS_SIMPLE) return;
    {
        std::lock_guard g(mu_);
        // A repeated call must not send a second CBN_DROPDOWN or CBN_CLOSEUP.
        if (dropped_ == show) return;
        dropped_ = show;
    }
    Changed();
    if (GetSafeHwnd() && IsOwnerThread()) NotifyCommand(show ? CBN_DROPDOWN : CBN_CLOSEUP);
}

bool ComboBox::GetDroppedState() const {
    std::lock_guard g(mu_);
    return dropped_;
}

RECT ComboBox::GetDroppedControlRect() const {
    const RECT r = GetRectInParent();
    // An empty list still gets one row, and 20 items get 8 rows, a height of 8 * kItemHeight + 2.
    const int rows = std::clamp(GetCount(), 1, 8);
    return RECT{r.left, r.bottom, r.right, r.bottom + rows * kItemHeight + 2};
}

bool ComboBox::LimitText(int max) {
    if (GetKind() == CBS_DROPDOWNLIST) return false;
    std::lock_guard g(mu_);
    // 0 means no limit, since OnChar tests only limits above 0; negative values become 0. Text
    // already present is not cut.
    limit_ = std::max(0, max);
    return true;
}

bool ComboBox::SetEditSel(int start, int end) {
    if (GetKind() == CBS_DROPDOWNLIST) return false;
    const std::string text = GetWindowText();
    std::lock_guard g(mu_);
    edit_.SetSel(text, start, end);
    return true;
}

DWORD ComboBox::GetEditSel() const {
    const std::string text = GetWindowText();
    std::lock_guard g(mu_);
    // Clamps a copy to the current text, so a query leaves the stored selection alone. A selection
    // from 2 to 5 returns 0x00050002; each end has just 16 bits.
    EditCore c = edit_;
    c.Clamp(text);
    return static_cast<DWORD>(MAKELPARAM(static_cast<uint16_t>(c.SelMin()), static_cast<uint16_t>(c.SelMax())));
}

// Selects as the user would. The text is rewritten even if the index is the same, but
// CBN_SELCHANGE is sent only if it differs.
void ComboBox::SelectByUser(int index) {
    bool changed;
    {
        std::lock_guard g(mu_);
        if (!list_.Valid(index)) return;
        changed = cur_ != index;
        cur_ = index;
    }
    SetTextOfSelection(index);
    Changed();
    if (changed) NotifyCommand(CBN_SELCHANGE);
}

// Tells the parent first whether the choice was accepted, then closes the list, which sends
// CBN_CLOSEUP.
void ComboBox::CloseUp(bool ok) {
    const HWND self = GetSafeHwnd();
    NotifyCommand(ok ? CBN_SELENDOK : CBN_SELENDCANCEL);
    if (FromHandle(self)) ShowDropDown(false);
}

void ComboBox::PickItem(int index) {
    const HWND self = GetSafeHwnd();
    SelectByUser(index);
    if (!FromHandle(self)) return;
    if (GetDroppedState()) CloseUp(true);
    else NotifyCommand(CBN_SELENDOK);
}

// Expects the caller to have updated edit_ for the new text already. Text equal to an item selects
// that item; otherwise there is no selection.
void ComboBox::EditByUser(std::string text) {
    Wnd::SetWindowText(text);
    const int match = FindStringExact(-1, text);
    {
        std::lock_guard g(mu_);
        cur_ = match;
    }
    Changed();
    const HWND self = GetSafeHwnd();
    NotifyCommand(CBN_EDITUPDATE);
    if (FromHandle(self)) NotifyCommand(CBN_EDITCHANGE);
}

void ComboBox::OnLButtonDown(UINT, POINT) {
    const HWND self = GetSafeHwnd();
    if (GetFocus() != this) SetFocus();
    // Setting the focus may have destroyed the control, so this test comes before any use of its
    // state.
    if (!FromHandle(self) || GetKind() == CBS_SIMPLE) return;
    // A click on the box while the list is open closes it as a cancel.
    if (GetDroppedState()) CloseUp(false);
    else ShowDropDown(true);
}

void ComboBox::OnSysKeyDown(UINT vk, UINT repeat, UINT flags) {
    // Alt with Up or Down opens the list, or closes it and accepts the choice.
    if (vk == VK_DOWN || vk == VK_UP) {
        if (GetDroppedState()) CloseUp(true);
        else ShowDropDown(true);
        return;
    }
    Control::OnSysKeyDown(vk, repeat, flags);
}

void ComboBox::OnKeyDown(UINT vk, UINT repeat, UINT flags) {
    const int n = GetCount();
    const int cur = GetCurSel();
    switch (vk) {
        case VK_F4:
            if (GetDroppedState()) CloseUp(true);
            else ShowDropDown(true);
            return;
        case VK_UP:
        case VK_DOWN:
        case VK_PRIOR:
        case VK_NEXT:
        case VK_HOME:
        case VK_END: {
            if (n == 0) return;
            // In kinds with an edit line, Home and End move the caret, so they leave the switch
            // for the Move call at the end.
            if ((vk == VK_HOME || vk == VK_END) && GetKind() != CBS_DROPDOWNLIST) break;
            int t = cur;
            if (vk == VK_UP) t = cur < 0 ? 0 : cur - 1;
            else if (vk == VK_DOWN) t = cur + 1;
            else if (vk == VK_PRIOR) t = cur - 8;
            else if (vk == VK_NEXT) t = cur + 8;
            else if (vk == VK_HOME) t = 0;
            else t = n - 1;
            // Paging stops at the ends: in 10 items, Page Down from 6 asks for 14 and gets 9. With
            // no selection cur is -1, so Down picks item 0.
            SelectByUser(std::clamp(t, 0, n - 1));
            return;
        }
        case VK_RETURN:
            if (GetDroppedState()) CloseUp(true);
            return;
        case VK_ESCAPE:
            if (GetDroppedState()) CloseUp(false);
            return;
        case VK_LEFT:
        case VK_RIGHT:
            break;
        case VK_DELETE: {
            if (GetKind() == CBS_DROPDOWNLIST) return;
            std::string text = GetWindowText();
            bool erased;
            {
                std::lock_guard g(mu_);
                // Erase changes the local text and edit_ together; EditByUser then stores the text
                // once the lock is free, because it takes mu_ itself.
                erased = edit_.Erase(text, true);
            }
            if (erased) EditByUser(std::move(text));
            return;
        }
        default:
            return Control::OnKeyDown(vk, repeat, flags);
    }
    // Reached by Left and Right, and by Home and End when there is an edit line.
    if (GetKind() != CBS_DROPDOWNLIST) {
        const std::string text = GetWindowText();
        {
            std::lock_guard g(mu_);
            // A negative GetKeyState means the key is down.
            edit_.Move(text, vk, GetKeyState(static_cast<int>(VK_SHIFT)) < 0);
        }
        Changed();
    }
}

void ComboBox::OnChar(UINT ch, UINT repeat, UINT flags) {
    // Enter and Escape were already dealt with in OnKeyDown.
    if (ch == '\r' || ch == 0x1B) return;
    if (GetKind() == CBS_DROPDOWNLIST) {
        if (ch < 0x20) return Control::OnChar(ch, repeat, flags);
        std::string s;
        AppendUtf8(s, ch);
        // Without an edit line, the typed character is used as a prefix to find an item.
        const int i = FindString(GetCurSel(), s);
        if (i >= 0) SelectByUser(i);
        return;
    }
    std::string text = GetWindowText();
    if (ch == 0x08) {
        bool erased;
        {
            std::lock_guard g(mu_);
            erased = edit_.Erase(text, false);
        }
        if (erased) EditByUser(std::move(text));
        return;
    }
    if (ch < 0x20) return Control::OnChar(ch, repeat, flags);
    std::string s;
    AppendUtf8(s, ch);
    const DWORD style = GetStyle();
    // Changes ASCII letters only. Bytes of longer UTF-8 characters are 0x80 or above and pass
    // through unchanged.
    for (char& c : s) {
        if ((style & CBS_UPPERCASE) && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if ((style & CBS_LOWERCASE) && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    {
        std::lock_guard g(mu_);
        edit_.Clamp(text);
        // Characters that survive the replacement: 10 with 3 selected keep 7, so a limit of 8 lets
        // one more in and a limit of 7 refuses it. The Clamp before it keeps this subtraction from
        // going below zero.
        const size_t kept = Utf8Length(text) - (edit_.SelMax() - edit_.SelMin());
        if (limit_ > 0 && kept >= static_cast<size_t>(limit_)) return;
        text = edit_.Replace(text, s);
    }
    EditByUser(std::move(text));
}

void ComboBox::OnSetFocus(Wnd* old) {
    Control::OnSetFocus(old);
    Changed();
    NotifyCommand(CBN_SETFOCUS);
}

void ComboBox::OnKillFocus(Wnd* next) {
    Control::OnKillFocus(next);
    const HWND self = GetSafeHwnd();
    // Losing the focus cancels an open list, so its notifications reach the parent before
    // CBN_KILLFOCUS.
    if (GetDroppedState()) CloseUp(false);
    if (!FromHandle(self)) return;
    Changed();
    NotifyCommand(CBN_KILLFOCUS);
}

void ComboBox::DrawListItem(DC& dc, int index, const RECT& rc, UINT state) {
    DRAWITEMSTRUCT dis;
    dis.CtlType = ODT_COMBOBOX;
    dis.itemID = static_cast<UINT>(index);
    dis.itemState = state;
    dis.hDC = &dc;
    dis.rcItem = rc;
    dis.itemData = GetItemData(index);
    // Whoever handles the draw request goes first; DrawItem is used only if nobody did.
    if (!SendDrawItem(dis)) DrawItem(&dis);
}

void ComboBox::DrawItem(DRAWITEMSTRUCT*) {}

void ComboBox::Paint(DC& dc) {
    const RECT client = GetClientRect();
    dc.SelectObject(StockFont(DEFAULT_GUI_FONT));
    dc.SetTextColor(GetSysColor(IsWindowEnabled() ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    dc.SetBkColor(GetSysColor(COLOR_WINDOW));
    // A drop-down list asks for list box colours, the kinds with an edit line for edit colours.
    const Brush* brush = QueryCtlColor(GetKind() == CBS_DROPDOWNLIST ? WM_CTLCOLORLISTBOX : WM_CTLCOLOREDIT, &dc);
    if (brush != nullptr) dc.FillRect(client, *brush);
    else dc.FillSolidRect(client, dc.GetBkColor());
    // A simple combo box keeps at most 20 pixels for its edit line and uses the rest for the list.
    const int boxH = GetKind() == CBS_SIMPLE ? std::min(client.bottom, 20) : client.bottom;
    // Leaves 18 pixels on the right for the 17-pixel button, or a margin of 2 where there is none.
    RECT text{2, 0, client.right - (GetKind() == CBS_SIMPLE ? 2 : 18), boxH};
    dc.SetBkMode(TRANSPARENT);
    dc.DrawText(GetWindowText(), &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (GetKind() != CBS_SIMPLE) {
        RECT button{client.right - 17, 0, client.right, boxH};
        dc.DrawEdge(&button, EDGE_RAISED, BF_RECT);
        return;
    }
    StringList list;
    int cur;
    {
        std::lock_guard g(mu_);
        // Items and selection are copied together, so the rows match each other and drawing does
        // not hold the lock.
        list = list_;
        cur = cur_;
    }
    // Stops at the first row that would start below the client area; the last one shown may be cut
    // off.
    for (int i = 0, y = boxH; i < list.Count() && y < client.bottom; ++i, y += kItemHeight) {
        RECT r{0, y, client.right, y + kItemHeight};
        if (i == cur) dc.FillSolidRect(r, GetSysColor(COLOR_HIGHLIGHT));
        RECT t = r.Inflated(-2, 0);
        dc.DrawText(list.items[static_cast<size_t>(i)].text, &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
}

}  // namespace pf
