/*
 * Turns mouse, key and BM_ messages into a check value and a pushed flag, reports clicks to the
 * parent and paints the button from that state. The kind is read from the style bits at each use,
 * so it can change while the button exists. Mouse and keyboard input ends in Click, which updates
 * automatic kinds through SetCheck before it sends BN_CLICKED. check_ and pushed_ are guarded by
 * mu_, which is released before Changed is called; tracking_ has no lock and is touched only by
 * the input and focus handlers.
 */
#include "platform/ui/controls/Button.h"

#include "platform/gdi/DC.h"

namespace pf {

bool Button::IsCheckKind() const {
    const UINT t = GetButtonStyle();
    return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE;
}

bool Button::IsRadioKind() const {
    const UINT t = GetButtonStyle();
    return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON;
}

int Button::GetCheck() const {
    std::lock_guard g(mu_);
    return check_;
}

// Ignored for kinds that have no check. It neither notifies the parent nor unchecks other radio
// buttons; Click does both.
void Button::SetCheck(int check) {
    if (!IsCheckKind() && !IsRadioKind()) return;
    const UINT t = GetButtonStyle();
    // A two-state box or a radio button cannot show the third state, so it becomes checked.
    if (check == BST_INDETERMINATE && t != BS_3STATE && t != BS_AUTO3STATE) check = BST_CHECKED;
    {
        std::lock_guard g(mu_);
        if (check_ == check) return;
        check_ = check;
    }
    Changed();
}

// Packs the check value into the low two bits and adds the flags above it: with the Win32 values,
// checked and pushed is 1 | 4 = 5.
UINT Button::GetState() const {
    std::lock_guard g(mu_);
    UINT s = static_cast<UINT>(check_);
    if (pushed_) s |= BST_PUSHED;
    // Focus is looked up on the owner thread only, so a call from another thread never reports
    // BST_FOCUS.
    if (GetSafeHwnd() && IsOwnerThread() && GetFocus() == this) s |= BST_FOCUS;
    return s;
}

void Button::SetState(bool pushed) {
    {
        std::lock_guard g(mu_);
        if (pushed_ == pushed) return;
        pushed_ = pushed;
    }
    Changed();
}

void Button::SetButtonStyle(UINT style, bool redraw) {
    // Clears the old kind and sets the new one, leaving other style bits as they were.
    ModifyStyle(BS_TYPEMASK, style & BS_TYPEMASK);
    if (redraw) Changed();
}

// Walks back to the nearest sibling with WS_GROUP, or to the first child, then forward to the next
// one with it. For children A (WS_GROUP), B, C (WS_GROUP), D, button B gets A and B, and C gets C
// and D.
std::vector<Wnd*> Button::GetGroup() const {
    Wnd* parent = GetParent();
    if (parent == nullptr) return {const_cast<Button*>(this)};
    const std::vector<Wnd*> sib = parent->GetChildren();
    size_t me = 0;
    while (me < sib.size() && sib[me] != this) ++me;
    if (me == sib.size()) return {const_cast<Button*>(this)};
    size_t first = me;
    while (first > 0 && !(sib[first]->GetStyle() & WS_GROUP)) --first;
    // Starts after first, which usually has WS_GROUP itself and would otherwise end the group at
    // once.
    size_t end = first + 1;
    while (end < sib.size() && !(sib[end]->GetStyle() & WS_GROUP)) ++end;
    return std::vector<Wnd*>(sib.begin() + static_cast<std::ptrdiff_t>(first),
                             sib.begin() + static_cast<std::ptrdiff_t>(end));
}

void Button::Click() {
    const UINT t = GetButtonStyle();
    if (!IsWindowEnabled() || t == BS_GROUPBOX) return;
    switch (t) {
        case BS_AUTOCHECKBOX: SetCheck(GetCheck() == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED); break;
        // Steps 0, 1, 2 and back to 0: unchecked, checked, indeterminate.
        case BS_AUTO3STATE: SetCheck((GetCheck() + 1) % 3); break;
        case BS_AUTORADIOBUTTON:
            // Only automatic radio buttons are unchecked; other controls within the group keep
            // their state.
            for (Wnd* w : GetGroup())
                if (auto* b = dynamic_cast<Button*>(w); b != nullptr && b != this && b->GetButtonStyle() == BS_AUTORADIOBUTTON)
                    b->SetCheck(BST_UNCHECKED);
            SetCheck(BST_CHECKED);
            break;
        default: break;
    }
    // Sent last, so the parent's handler already reads the new check value, and nothing touches
    // the button afterwards if the handler destroys it.
    NotifyCommand(BN_CLICKED);
}

// Both ends of the id range are included. A check id outside the range leaves its buttons all
// unchecked.
void Button::CheckRadioButton(Wnd* parent, UINT first, UINT last, UINT check) {
    if (parent == nullptr) return;
    for (Wnd* w : parent->GetChildren()) {
        const UINT id = w->GetDlgCtrlID();
        if (id < first || id > last) continue;
        if (auto* b = dynamic_cast<Button*>(w)) b->SetCheck(id == check ? BST_CHECKED : BST_UNCHECKED);
    }
}

// Returns the first match in child order, or 0 for none, so a button with id 0 cannot be told from
// no answer.
UINT Button::GetCheckedRadioButton(Wnd* parent, UINT first, UINT last) {
    if (parent == nullptr) return 0;
    for (Wnd* w : parent->GetChildren()) {
        const UINT id = w->GetDlgCtrlID();
        if (id < first || id > last) continue;
        if (auto* b = dynamic_cast<Button*>(w); b != nullptr && b->GetCheck() == BST_CHECKED) return id;
    }
    return 0;
}

bool Button::CheckDlgButton(Wnd* parent, UINT id, int check) {
    auto* b = parent != nullptr ? dynamic_cast<Button*>(parent->GetDlgItem(id)) : nullptr;
    if (b == nullptr) return false;
    b->SetCheck(check);
    return true;
}

int Button::IsDlgButtonChecked(Wnd* parent, UINT id) {
    auto* b = parent != nullptr ? dynamic_cast<Button*>(parent->GetDlgItem(id)) : nullptr;
    return b != nullptr ? b->GetCheck() : BST_UNCHECKED;
}

LRESULT Button::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case BM_GETCHECK: return GetCheck();
        case BM_SETCHECK: SetCheck(static_cast<int>(wParam)); return 0;
        case BM_GETSTATE: return static_cast<LRESULT>(GetState());
        case BM_SETSTATE: SetState(wParam != 0); return 0;
        case BM_SETSTYLE: SetButtonStyle(static_cast<UINT>(wParam), lParam != 0); return 0;
        case BM_CLICK: Click(); return 0;
        default: return Control::WindowProc(message, wParam, lParam);
    }
}

void Button::OnLButtonDown(UINT, POINT) {
    if (GetButtonStyle() == BS_GROUPBOX) return;
    // SetFocus runs focus handlers that may destroy this button, so the handle is kept to find out
    // before members are touched.
    const HWND self = GetSafeHwnd();
    SetFocus();
    if (!FromHandle(self)) return;
    SetState(true);
    tracking_ = true;
    SetCapture();
}

void Button::OnLButtonUp(UINT, POINT pt) {
    if (!tracking_) return;
    tracking_ = false;
    if (GetCapture() == this) ReleaseCapture();
    SetState(false);
    // Releasing the mouse outside the button cancels the click. The pushed state is already
    // cleared, so the click handler sees the button up.
    if (GetClientRect().Contains(pt)) Click();
}

void Button::OnLButtonDblClk(UINT flags, POINT pt) {
    // A second press is a press for push, check and radio buttons.
    OnLButtonDown(flags, pt);
}

void Button::OnKeyDown(UINT vk, UINT repeat, UINT flags) {
    // Space only presses here and clicks on release, while Enter below clicks at once.
    if (vk == VK_SPACE) {
        SetState(true);
        return;
    }
    if (vk == VK_RETURN && (GetButtonStyle() == BS_PUSHBUTTON || GetButtonStyle() == BS_DEFPUSHBUTTON ||
                            GetButtonStyle() == BS_OWNERDRAW)) {
        Click();
        return;
    }
    Control::OnKeyDown(vk, repeat, flags);
}

void Button::OnKeyUp(UINT vk, UINT repeat, UINT flags) {
    // Without the pushed flag there was no press, or OnKillFocus cancelled it, so the release
    // makes no click.
    if (vk == VK_SPACE && (GetState() & BST_PUSHED)) {
        SetState(false);
        Click();
        return;
    }
    Control::OnKeyUp(vk, repeat, flags);
}

void Button::OnSetFocus(Wnd* old) {
    Control::OnSetFocus(old);
    Changed();
}

void Button::OnKillFocus(Wnd* next) {
    Control::OnKillFocus(next);
    SetState(false);
    tracking_ = false;
    // Needed even when the button was not pushed, because the focus rectangle has to go.
    Changed();
}

UINT Button::OnGetDlgCode() {
    switch (GetButtonStyle()) {
        case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        case BS_PUSHBUTTON:
        case BS_OWNERDRAW: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
        // Answering as a static keeps dialog navigation from treating the frame as a button.
        case BS_GROUPBOX: return DLGC_STATIC;
        default: return DLGC_BUTTON;
    }
}

void Button::DrawItem(DRAWITEMSTRUCT*) {}

void Button::Paint(DC& dc) {
    const RECT client = GetClientRect();
    const UINT type = GetButtonStyle();
    const UINT state = GetState();
    if (type == BS_OWNERDRAW) {
        DRAWITEMSTRUCT dis;
        dis.CtlType = ODT_BUTTON;
        dis.hDC = &dc;
        dis.rcItem = client;
        if (state & BST_PUSHED) dis.itemState |= ODS_SELECTED;
        if (state & BST_FOCUS) dis.itemState |= ODS_FOCUS;
        if (!IsWindowEnabled()) dis.itemState |= ODS_DISABLED;
        if (!SendDrawItem(dis)) DrawItem(&dis);
        return;
    }
    dc.SelectObject(StockFont(DEFAULT_GUI_FONT));
    dc.SetTextColor(GetSysColor(IsWindowEnabled() ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    dc.SetBkColor(GetSysColor(COLOR_BTNFACE));
    // The text and background colours are set before this call, since the code that answers gets
    // the DC and may change them; the fallback fill then reads the background colour back.
    const Brush* brush = QueryCtlColor(type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC, &dc);
    if (brush != nullptr) dc.FillRect(client, *brush);
    else dc.FillSolidRect(client, dc.GetBkColor());
    dc.SetBkMode(TRANSPARENT);
    const std::string text = GetWindowText();
    if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) {
        RECT r = client;
        if (type == BS_DEFPUSHBUTTON) dc.FrameRect(r, Brush(GetSysColor(COLOR_WINDOWFRAME)));
        // BF_ADJUST shrinks r to the inside of the edge, and the text is centred in what remains.
        dc.DrawEdge(&r, (state & BST_PUSHED) ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_ADJUST);
        dc.DrawText(text, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        if (state & BST_FOCUS) dc.DrawFocusRect(client.Inflated(-4, -4));
    } else if (type == BS_GROUPBOX) {
        RECT frame = client;
        // Half of the 12-pixel title line, so the frame runs through the middle of the title. The
        // title is drawn opaque to cover the line behind it.
        frame.top += 6;
        dc.DrawEdge(&frame, EDGE_ETCHED, BF_RECT);
        RECT t{8, 0, client.right - 8, 12};
        dc.SetBkMode(OPAQUE);
        dc.DrawText(text, &t, DT_LEFT | DT_SINGLELINE);
    } else {
        // Centres the 13-pixel mark: a height of 21 gives y = 4. The dot of a radio button is then
        // 13 - 8 = 5 pixels wide, the fill of a check box 13 - 6 = 7.
        const int y = (client.Height() - 13) / 2;
        const RECT box = MakeRect(0, y, 13, 13);
        if (IsRadioKind()) {
            dc.SelectObject(Brush(GetSysColor(COLOR_WINDOW)));
            dc.Ellipse(box);
            if (state & BST_CHECKED) {
                dc.SelectObject(Brush(GetSysColor(COLOR_WINDOWTEXT)));
                dc.Ellipse(box.Inflated(-4, -4));
            }
        } else {
            dc.FillSolidRect(box, GetSysColor(COLOR_WINDOW));
            dc.FrameRect(box, Brush(GetSysColor(COLOR_WINDOWTEXT)));
            // Masks off the pushed and focus flags, leaving the check value.
            if ((state & 3) == BST_CHECKED) dc.FillSolidRect(box.Inflated(-3, -3), GetSysColor(COLOR_WINDOWTEXT));
            if ((state & 3) == BST_INDETERMINATE) dc.FillSolidRect(box.Inflated(-3, -3), GetSysColor(COLOR_GRAYTEXT));
        }
        RECT t{17, 0, client.right, client.bottom};
        dc.DrawText(text, &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        if (state & BST_FOCUS) dc.DrawFocusRect(t);
    }
}

}  // namespace pf
