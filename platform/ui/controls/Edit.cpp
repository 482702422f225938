/*
 * Keeps the selection, undo text, limit and modified flag of a text field, while the text itself
 * stays in the window and is read back with GetWindowText. Typed characters run from OnChar
 * through TypeText and EditCore::Replace to StoreText, which saves the old text for undo, writes
 * the new one and notifies the parent. Positions can outlive the text they were made for, so they
 * are clamped against the current text before use. mu_ guards the fields and is released before a
 * repaint request or a notification, because a handler may call straight back into the control.
 */
#include "platform/ui/controls/Edit.h"

#include <algorithm>

#include "platform/gdi/DC.h"
#include "platform/gdi/TextMetrics.h"
#include "platform/ui/Keys.h"

namespace pf {

void Edit::SetLimitText(UINT max) {
    std::lock_guard g(mu_);
    // Stored as given, so 0 stays 0 here; GetLimitText and TypeText each turn it into 0x7FFFFFFE.
    // The limit counts characters and binds typed text alone: ReplaceSel does not look at it.
    limit_ = max;
}

UINT Edit::GetLimitText() const {
    std::lock_guard g(mu_);
    return limit_ == 0 ? 0x7FFFFFFE : limit_;
}

// A negative start drops the selection at the current caret, and a negative end means the end of
// the text, so SetSel(0, -1) selects everything.
void Edit::SetSel(int start, int end, bool) {
    const std::string text = GetWindowText();
    {
        std::lock_guard g(mu_);
        core_.SetSel(text, start, end);
    }
    Changed();
}

void Edit::GetSel(int& start, int& end) const {
    const std::string text = GetWindowText();
    std::lock_guard g(mu_);
    // Clamping works on a copy: the method is const, and the text may have become shorter since
    // the selection was set.
    EditCore c = core_;
    c.Clamp(text);
    start = static_cast<int>(c.SelMin());
    end = static_cast<int>(c.SelMax());
}

DWORD Edit::GetSel() const {
    int s, e;
    GetSel(s, e);
    // Each position is cut to 16 bits, so 70000 comes back as 4464. The overload with two ints
    // gives the full values.
    return static_cast<DWORD>(MAKELPARAM(static_cast<uint16_t>(s), static_cast<uint16_t>(e)));
}

int Edit::GetCaretPos() const {
    const std::string text = GetWindowText();
    std::lock_guard g(mu_);
    EditCore c = core_;
    c.Clamp(text);
    return static_cast<int>(c.caret);
}

// Common end of typing, erasing, undo and ReplaceSel. The callers have already moved the caret in
// core_ to suit the new text, except Undo, which sets it afterwards. Must be called without mu_,
// since it takes the lock itself.
void Edit::StoreText(const std::string& text, bool notify, bool fromUser) {
    const std::string old = GetWindowText();
    {
        std::lock_guard g(mu_);
        if (fromUser) {
            undoText_ = old;
            canUndo_ = true;
            modify_ = true;
        }
    }
    // Calls the base default handler directly. Sending WM_SETTEXT through WindowProc would run the
    // branch there that resets the selection, the undo state and the modified flag.
    Wnd::DefWindowProc(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    Changed();
    if (!notify || !GetSafeHwnd() || !IsOwnerThread()) return;
    // The EN_UPDATE handler may destroy this control, so the handle is saved first and looked up
    // again before EN_CHANGE is sent.
    const HWND self = GetSafeHwnd();
    NotifyCommand(EN_UPDATE);
    if (FromHandle(self)) NotifyCommand(EN_CHANGE);
}

void Edit::ReplaceSel(std::string_view text, bool canUndo) {
    const std::string old = GetWindowText();
    std::string now;
    {
        std::lock_guard g(mu_);
        now = core_.Replace(old, text);
    }
    StoreText(now, true, canUndo);
    // StoreText sets the modified flag just for undoable edits, so a replacement without undo has
    // to set it here.
    if (!canUndo) {
        std::lock_guard g(mu_);
        modify_ = true;
    }
}

bool Edit::SetReadOnly(bool readOnly) {
    ModifyStyle(readOnly ? 0 : ES_READONLY, readOnly ? ES_READONLY : 0);
    Changed();
    return true;
}

void Edit::SetPasswordChar(UINT ch) {
    {
        std::lock_guard g(mu_);
        // Turning the mask off also puts the character back to '*', which is then what a later
        // return of the password style shows.
        passwordChar_ = ch == 0 ? '*' : ch;
    }
    ModifyStyle(ch == 0 ? ES_PASSWORD : 0, ch == 0 ? 0 : ES_PASSWORD);
    Changed();
}

UINT Edit::GetPasswordChar() const {
    if (!IsPassword()) return 0;
    std::lock_guard g(mu_);
    return passwordChar_;
}

// The mask is repeated once per character, not per byte: "añb" takes four bytes but shows as
// "***". Mask and text therefore have equal character counts, which lets OnLButtonDown use an
// index found in the masked text as a position in the real one.
std::string Edit::GetDisplayText() const {
    const std::string text = GetWindowText();
    if (!IsPassword()) return text;
    std::string mask;
    AppendUtf8(mask, GetPasswordChar());
    std::string out;
    const size_t n = Utf8Length(text);
    out.reserve(n * mask.size());
    for (size_t i = 0; i < n; ++i) out += mask;
    return out;
}

bool Edit::GetModify() const {
    std::lock_guard g(mu_);
    return modify_;
}

void Edit::SetModify(bool modified) {
    std::lock_guard g(mu_);
    modify_ = modified;
}

bool Edit::CanUndo() const {
    std::lock_guard g(mu_);
    return canUndo_;
}

bool Edit::Undo() {
    std::string text;
    {
        std::lock_guard g(mu_);
        if (!canUndo_) return false;
        // A copy is needed because StoreText overwrites undoText_ with the current text. After
        // "ab" became "abc", Undo restores "ab" and keeps "abc", so a second Undo brings "abc"
        // back.
        text = undoText_;
    }
    // Undoing is itself undoable: the two texts swap.
    StoreText(text, true, true);
    std::lock_guard g(mu_);
    core_.anchor = core_.caret = Utf8Length(text);
    return true;
}

void Edit::EmptyUndoBuffer() {
    std::lock_guard g(mu_);
    canUndo_ = false;
    undoText_.clear();
}

int Edit::GetLineCount() const {
    if (!(GetStyle() & ES_MULTILINE)) return 1;
    const std::string text = GetWindowText();
    // Counts '\n', so "\r\n" is one break: "a\r\nb" gives 2 and an empty text gives 1. Lines made
    // by word wrap when drawing are not counted.
    return 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

LRESULT Edit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SETTEXT: {
            const std::string old = GetWindowText();
            const LRESULT r = Control::WindowProc(message, wParam, lParam);
            // Compared after the base class has stored the text. Setting an equal text leaves
            // selection, undo and modified flag alone and sends nothing.
            if (GetWindowText() == old) return r;
            {
                std::lock_guard g(mu_);
                // A text set by the program starts afresh: caret at 0, not modified, nothing to
                // undo. The old undo text may stay in memory, as Undo checks canUndo_ first.
                core_ = EditCore{};
                modify_ = false;
                canUndo_ = false;
            }
            Changed();
            const HWND self = GetSafeHwnd();
            NotifyCommand(EN_UPDATE);
            if (FromHandle(self)) NotifyCommand(EN_CHANGE);
            return r;
        }
        case EM_GETSEL: {
            int s, e;
            GetSel(s, e);
            // Either pointer may be null; the packed pair is returned in both cases.
            if (wParam != 0) *reinterpret_cast<int*>(wParam) = s;
            if (lParam != 0) *reinterpret_cast<int*>(lParam) = e;
            return static_cast<LRESULT>(GetSel());
        }
        // The signed step keeps a wParam of -1 negative, which SetSel needs to tell "no selection"
        // from a position.
        case EM_SETSEL: SetSel(static_cast<int>(static_cast<intptr_t>(wParam)), static_cast<int>(lParam)); return 0;
        case EM_REPLACESEL:
            // A null pointer counts as empty text, so the selection is deleted.
            ReplaceSel(lParam != 0 ? reinterpret_cast<const char*>(lParam) : "", wParam != 0);
            return 0;
        case EM_LIMITTEXT: SetLimitText(static_cast<UINT>(wParam)); return 0;
        case EM_GETLIMITTEXT: return static_cast<LRESULT>(GetLimitText());
        case EM_SETREADONLY: return SetReadOnly(wParam != 0);
        case EM_GETMODIFY: return GetModify();
        case EM_SETMODIFY: SetModify(wParam != 0); return 0;
        case EM_CANUNDO: return CanUndo();
        case EM_UNDO:
        case WM_UNDO: return Undo();
        case EM_EMPTYUNDOBUFFER: EmptyUndoBuffer(); return 0;
        case EM_SETPASSWORDCHAR: SetPasswordChar(static_cast<UINT>(wParam)); return 0;
        case EM_GETLINECOUNT: return GetLineCount();
        case WM_CLEAR: Clear(); return 0;
        default: return Control::WindowProc(message, wParam, lParam);
    }
}

int Edit::OnCreate(CREATESTRUCT* cs) {
    if (Control::OnCreate(cs) == -1) return -1;
    std::lock_guard g(mu_);
    core_ = EditCore{};
    return 0;
}

// Checks run in a fixed order: read-only, digits, case conversion, then the length limit. Refused
// input leaves the text as it is.
void Edit::TypeText(std::string_view typed) {
    const DWORD style = GetStyle();
    if (style & ES_READONLY) return;
    std::string insert(typed);
    if (style & ES_NUMBER)
        if (!std::all_of(insert.begin(), insert.end(), [](char c) { return c >= '0' && c <= '9'; })) return;
    // Converts ASCII letters alone. The bytes of multi-byte UTF-8 characters lie outside both
    // ranges and pass unchanged. With both styles set, lower case wins because it is applied
    // second.
    for (char& c : insert) {
        if ((style & ES_UPPERCASE) && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if ((style & ES_LOWERCASE) && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    const std::string old = GetWindowText();
    std::string now;
    bool cut = false;
    {
        std::lock_guard g(mu_);
        core_.Clamp(old);
        // The characters that remain once the selection is gone. With limit 5, text "abcd" and two
        // characters selected, kept is 2 and room 3, so typing "wxyz" inserts "wxy" and sends
        // EN_MAXTEXT. The test before the subtraction keeps the unsigned room from wrapping when
        // the text is already over the limit.
        const size_t kept = Utf8Length(old) - (core_.SelMax() - core_.SelMin());
        const size_t limit = limit_ == 0 ? 0x7FFFFFFE : limit_;
        const size_t room = kept >= limit ? 0 : limit - kept;
        if (Utf8Length(insert) > room) {
            // Cuts at a character boundary, so no UTF-8 sequence is split.
            insert.resize(Utf8Offset(insert, room));
            cut = true;
        }
        // When nothing fits, Replace is skipped and the selected text survives. now is then still
        // empty, and the return below keeps it from being stored over the text.
        if (!insert.empty() || !cut) now = core_.Replace(old, insert);
    }
    if (cut) NotifyCommand(EN_MAXTEXT);
    if (insert.empty()) return;
    StoreText(now, true, true);
}

void Edit::OnChar(UINT ch, UINT repeat, UINT flags) {
    const DWORD style = GetStyle();
    switch (ch) {
        case 0x08: {   // Backspace
            if (style & ES_READONLY) return;
            std::string text = GetWindowText();
            bool erased;
            {
                std::lock_guard g(mu_);
                // Erase changes the local copy and the caret under the lock; StoreText follows
                // outside it, since it locks again and notifies.
                erased = core_.Erase(text, false);
            }
            if (erased) StoreText(text, true, true);
            return;
        }
        case 0x01: SetSel(0, -1); return;   // Ctrl+A
        case 0x1A: Undo(); return;          // Ctrl+Z
        case '\r':
            // A single-line edit swallows Enter here without passing it to the base class.
            if (style & ES_MULTILINE) TypeText("\r\n");
            return;
        default: break;
    }
    if (ch < 0x20 || ch == 0x7F) return Control::OnChar(ch, repeat, flags);
    std::string s;
    AppendUtf8(s, ch);
    // s already holds one character, so the loop adds repeat - 1 more, and a repeat of 0 counts as
    // 1. Three repeats of 'x' go in as "xxx", which makes one undo step and one pair of
    // notifications.
    for (UINT i = 1; i < std::max(1u, repeat); ++i) AppendUtf8(s, ch);
    TypeText(s);
}

void Edit::OnKeyDown(UINT vk, UINT repeat, UINT flags) {
    const bool shift = GetKeyState(static_cast<int>(VK_SHIFT)) < 0;
    switch (vk) {
        case VK_DELETE: {
            if (IsReadOnly()) return;
            std::string text = GetWindowText();
            bool erased;
            {
                std::lock_guard g(mu_);
                // Shift turns the direction round: with no selection, Shift+Delete takes the
                // character before the caret, as Backspace does. A selection is removed either
                // way.
                erased = core_.Erase(text, !shift);
            }
            if (erased) StoreText(text, true, true);
            return;
        }
        case VK_LEFT:
        case VK_RIGHT:
        case VK_HOME:
        case VK_END:
        case VK_UP:
        case VK_DOWN: {
            // A single-line edit has no line to move to, so Up and Down go on to the base class.
            if ((vk == VK_UP || vk == VK_DOWN) && !(GetStyle() & ES_MULTILINE)) break;
            const std::string text = GetWindowText();
            {
                std::lock_guard g(mu_);
                for (UINT i = 0; i < std::max(1u, repeat); ++i) core_.Move(text, vk, shift);
            }
            Changed();
            return;
        }
        default: break;
    }
    Control::OnKeyDown(vk, repeat, flags);
}

void Edit::OnSetFocus(Wnd* old) {
    Control::OnSetFocus(old);
    Changed();
    NotifyCommand(EN_SETFOCUS);
}

void Edit::OnKillFocus(Wnd* next) {
    Control::OnKillFocus(next);
    Changed();
    NotifyCommand(EN_KILLFOCUS);
}

void Edit::OnLButtonDown(UINT, POINT pt) {
    const HWND self = GetSafeHwnd();
    if (GetFocus() != this) SetFocus();
    // Moving the focus sends notifications, and a handler may have destroyed this control by now.
    if (!FromHandle(self)) return;
    // The caret goes to the character boundary nearest the click (fixed metrics).
    const std::string text = GetDisplayText();
    const Font font = StockFont(DEFAULT_GUI_FONT);
    const int lineH = FontLineHeight(font);
    const int wantLine = (GetStyle() & ES_MULTILINE) ? std::max(0, (pt.y - 1) / lineH) : 0;
    size_t pos = 0, index = 0;
    int line = 0, x = 2;
    while (pos < text.size()) {
        // Stops in front of "\r\n", so a click past the end of a line cannot put the caret inside
        // the break. A click below the last line runs through to the end of the text.
        if (line == wantLine && text[pos] == '\r') break;
        size_t next = pos;
        const char32_t cp = NextCodePoint(text, next);
        if (cp == '\n') {
            if (line == wantLine) break;
            ++line;
            x = 2;
        } else if (line == wantLine) {
            const int w = CharWidth(font, cp);
            // The middle of the character decides. One that is 8 wide and starts at x = 2 has its
            // middle at 6: a click at 5 puts the caret before it, a click at 6 after it.
            if (pt.x < x + w / 2) break;
            x += w;
        }
        pos = next;
        ++index;
    }
    {
        std::lock_guard g(mu_);
        core_.anchor = core_.caret = index;
    }
    Changed();
}

UINT Edit::OnGetDlgCode() {
    UINT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    // A multiline edit asks for all keys, so that a dialog leaves Enter to it instead of pressing
    // the default button.
    if (GetStyle() & ES_MULTILINE) code |= DLGC_WANTALLKEYS;
    return code;
}

void Edit::Paint(DC& dc) {
    const RECT client = GetClientRect();
    dc.SelectObject(StockFont(DEFAULT_GUI_FONT));
    // Read-only and disabled edits share the grey background, but just a disabled one gets grey
    // text.
    const bool grey = IsReadOnly() || !IsWindowEnabled();
    dc.SetTextColor(GetSysColor(IsWindowEnabled() ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    dc.SetBkColor(GetSysColor(grey ? COLOR_BTNFACE : COLOR_WINDOW));
    // Asked after the default colours are on the DC, so colours set during the query take effect.
    // If no brush comes back, the background colour is read from the DC again for the same reason.
    const Brush* brush = QueryCtlColor(grey ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT, &dc);
    if (brush != nullptr) dc.FillRect(client, *brush);
    else dc.FillSolidRect(client, dc.GetBkColor());
    dc.SetBkMode(TRANSPARENT);
    RECT r = client.Inflated(-2, -1);
    // The low two style bits hold the alignment. DT_NOPREFIX below makes '&' show as typed instead
    // of underlining the next letter.
    const DWORD align = GetStyle() & 3;
    unsigned fmt = align == ES_CENTER ? DT_CENTER : align == ES_RIGHT ? DT_RIGHT : DT_LEFT;
    fmt |= DT_NOPREFIX | ((GetStyle() & ES_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE);
    dc.DrawText(GetDisplayText(), &r, fmt);
}

}  // namespace pf
