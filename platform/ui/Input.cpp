/*
 * Turns simulated keyboard and mouse actions into window messages and runs those messages through
 * pre-translation, dispatch and character translation. An injector call first updates the shared
 * key table or cursor, then picks a target window, builds the message and hands it to Deliver,
 * which either posts it or processes it at once. Posted input comes back through
 * InputPreTranslateHook, so both modes meet in ProcessInputMessage. Double-click history and the
 * stack of modal windows are kept per thread, while the cursor position and double-click time are
 * atomics shared by all threads.
 */
#include "platform/ui/Input.h"

#include <atomic>
#include <cstdlib>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/Wnd.h"

namespace pf {

namespace {

std::atomic<UINT> g_doubleClickTime{500};
constexpr int kDoubleClickHalfBox = 2;   // a 4x4-pixel box around the first press

// The lastDown fields describe the latest press that got as far as a window, and the next press is
// compared with them to detect a double click. A null lastDownWnd means there is no press to pair
// with.
struct MouseState {
    POINT cursor;
    HWND lastDownWnd;
    int lastDownButton = -1;
    uint64_t lastDownTick = 0;
    POINT lastDownPt;
    bool lastWasDouble = false;
};
MouseState& Mouse() {
    thread_local MouseState m;
    return m;
}
std::atomic<int64_t> g_cursor{0};   // x in the high half, y in the low half

// Both coordinates go into one atomic value so a reader cannot see the x of one move with the y of
// another. The cast of y to uint32_t matters for negative values: y = -2 becomes 0xFFFFFFFE in the
// low half, where plain sign extension would fill the x half with ones.
void StoreCursor(POINT p) {
    g_cursor.store((static_cast<int64_t>(p.x) << 32) | static_cast<uint32_t>(p.y));
}

bool IsKeyMessage(UINT m) { return m >= WM_KEYFIRST && m <= WM_KEYLAST; }
bool IsMouseMessage(UINT m) { return m >= WM_MOUSEFIRST && m <= WM_MOUSELAST; }
constexpr UINT kNcMouseFirst = 0x00A0, kNcMouseLast = 0x00AD;   // WM_NCMOUSEMOVE .. WM_NCXBUTTONDBLCLK

// US layout: the character of a key, without and with Shift.
struct KeyChars {
    char plain;
    char shifted;
};
// Returns false and leaves *out untouched for a key that makes no character.
bool CharsOf(UINT vk, KeyChars* out) {
    if (vk >= 'A' && vk <= 'Z') {
        *out = {static_cast<char>(vk - 'A' + 'a'), static_cast<char>(vk)};
        return true;
    }
    if (vk >= '0' && vk <= '9') {
        // Indexed by the digit, so '7' gives shifted[7], which is '&'.
        static const char shifted[] = ")!@#$%^&*(";
        *out = {static_cast<char>(vk), shifted[vk - '0']};
        return true;
    }
    // Keypad digits give the same character with or without Shift, and Num Lock is not consulted.
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) {
        const char c = static_cast<char>('0' + (vk - VK_NUMPAD0));
        *out = {c, c};
        return true;
    }
    switch (vk) {
        case VK_SPACE: *out = {' ', ' '}; return true;
        case VK_RETURN: *out = {'\r', '\r'}; return true;
        case VK_BACK: *out = {'\b', '\b'}; return true;
        case VK_TAB: *out = {'\t', '\t'}; return true;
        case VK_ESCAPE: *out = {'\x1b', '\x1b'}; return true;
        case VK_MULTIPLY: *out = {'*', '*'}; return true;
        case VK_ADD: *out = {'+', '+'}; return true;
        case VK_SUBTRACT: *out = {'-', '-'}; return true;
        case VK_DECIMAL: *out = {'.', '.'}; return true;
        case VK_DIVIDE: *out = {'/', '/'}; return true;
        case VK_OEM_1: *out = {';', ':'}; return true;
        case VK_OEM_PLUS: *out = {'=', '+'}; return true;
        case VK_OEM_COMMA: *out = {',', '<'}; return true;
        case VK_OEM_MINUS: *out = {'-', '_'}; return true;
        case VK_OEM_PERIOD: *out = {'.', '>'}; return true;
        case VK_OEM_2: *out = {'/', '?'}; return true;
        case VK_OEM_3: *out = {'`', '~'}; return true;
        case VK_OEM_4: *out = {'[', '{'}; return true;
        case VK_OEM_5: *out = {'\\', '|'}; return true;
        case VK_OEM_6: *out = {']', '}'}; return true;
        case VK_OEM_7: *out = {'\'', '"'}; return true;
        default: return false;
    }
}

// The key (and Shift) that types an ASCII character on the US layout.
bool KeyForChar(char32_t c, UINT* vk, bool* shift) {
    if (c >= 'a' && c <= 'z') { *vk = static_cast<UINT>(c - 'a' + 'A'); *shift = false; return true; }
    if (c >= 'A' && c <= 'Z') { *vk = static_cast<UINT>(c); *shift = true; return true; }
    // A newline is typed with the Return key, which TranslateMessage then turns into '\r' when
    // Ctrl is up.
    if (c == '\n') { *vk = VK_RETURN; *shift = false; return true; }
    // The keypad keys are left out, so '*' is found as Shift+8 and '+' as Shift with VK_OEM_PLUS.
    // Backspace and Escape are left out too, so their characters return false and TypeText sends
    // them as a bare WM_CHAR.
    static const UINT candidates[] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', VK_SPACE, VK_RETURN, VK_TAB,
                                      VK_OEM_1, VK_OEM_PLUS, VK_OEM_COMMA, VK_OEM_MINUS, VK_OEM_PERIOD, VK_OEM_2,
                                      VK_OEM_3, VK_OEM_4, VK_OEM_5, VK_OEM_6, VK_OEM_7};
    for (UINT k : candidates) {
        KeyChars kc{};
        if (!CharsOf(k, &kc)) continue;
        // The unshifted character is tried first, so a key with the same character in both places,
        // such as Space, is pressed without Shift.
        if (static_cast<char32_t>(static_cast<unsigned char>(kc.plain)) == c) { *vk = k; *shift = false; return true; }
        if (static_cast<char32_t>(static_cast<unsigned char>(kc.shifted)) == c) { *vk = k; *shift = true; return true; }
    }
    return false;
}

// Decodes one UTF-8 character; a bad byte is skipped as U+FFFD.
char32_t NextCodePoint(std::string_view s, size_t& i) {
    // The caller must make sure that i is below s.size(). At least this one byte is consumed, so a
    // loop over the text moves forward even on bad input.
    const auto b = static_cast<unsigned char>(s[i++]);
    if (b < 0x80) return b;
    int extra = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0) return 0xFFFD;
    // The shift leaves just the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or
    // three following bytes. For E3 81 82 the lead gives 3, then (3 << 6) | 1 = 0xC1, then (0xC1
    // << 6) | 2 = 0x3042.
    char32_t cp = b & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        // The byte that breaks the sequence is not consumed, so the next call decodes it afresh:
        // E3 41 gives U+FFFD and then 'A'.
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}

UINT ButtonVk(MouseButton b) { return b == MB_LEFT ? VK_LBUTTON : b == MB_RIGHT ? VK_RBUTTON : VK_MBUTTON; }

// The window under a screen point: the capture window, else the deepest visible window.
Wnd* MouseTarget(POINT screen, POINT* client) {
    // A capture window is taken without any test of position, visibility or enabled state. *client
    // is written only when a window is returned.
    Wnd* target = Wnd::GetCapture();
    if (target == nullptr) {
        // The first visible top-level window containing the point ends the search, so the order of
        // this list decides which of two overlapping windows is hit.
        for (Wnd* top : Wnd::GetTopLevelWindows()) {
            if (!(top->GetStyle() & WS_VISIBLE) || !top->GetWindowRect().Contains(screen)) continue;
            POINT p = screen;
            top->ScreenToClient(&p);
            target = top->ChildWindowFromPoint(p, true, false);
            if (target == nullptr) target = top;   // on the frame
            break;
        }
        // A disabled target yields null, so the input is dropped and does not fall through to a
        // window behind it.
        if (target == nullptr || !target->IsWindowEnabled()) return nullptr;
    }
    *client = screen;
    target->ScreenToClient(client);
    return target;
}

// Each coordinate is cut to 16 bits and is meant to be read back as signed. With the mouse
// captured, a point left of the client area can be x = -5, which travels as 0xFFFB.
LPARAM PointLParam(POINT p) { return MAKELPARAM(static_cast<uint16_t>(p.x), static_cast<uint16_t>(p.y)); }

}  // namespace

UINT GetDoubleClickTime() { return g_doubleClickTime.load(); }
void SetDoubleClickTime(UINT ms) { g_doubleClickTime.store(ms); }

POINT GetCursorPos() {
    // Undoes StoreCursor: the right shift brings back x with its sign, and the int32_t cast does
    // the same for y.
    const int64_t v = g_cursor.load();
    return POINT{static_cast<int>(v >> 32), static_cast<int>(static_cast<int32_t>(v & 0xFFFFFFFF))};
}

Wnd* GetKeyboardTarget() {
    if (Wnd* f = Wnd::GetFocus()) return f;
    return Wnd::GetActiveWindow();
}

// Shift, Ctrl, Alt and Caps Lock are read from the key table at the time of the call, not from the
// message. On false *charMsg is left unwritten.
bool TranslateMessage(const MSG& keyDown, MSG* charMsg) {
    if (keyDown.message != WM_KEYDOWN && keyDown.message != WM_SYSKEYDOWN) return false;
    const UINT vk = static_cast<UINT>(keyDown.wParam);
    KeyChars kc;
    if (!CharsOf(vk, &kc)) return false;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    const bool alt = GetKeyState(VK_MENU) < 0;
    const bool caps = (GetKeyState(VK_CAPITAL) & 1) != 0;
    char32_t c;
    // Ctrl alone makes control characters, so 'C' becomes 3, and Shift plays no part. Ctrl
    // together with Alt takes the other branch and gives the ordinary character.
    if (ctrl && !alt) {
        if (vk >= 'A' && vk <= 'Z') c = vk - 'A' + 1;
        else if (vk == VK_OEM_4) c = 0x1B;
        else if (vk == VK_OEM_5) c = 0x1C;
        else if (vk == VK_OEM_6) c = 0x1D;
        else if (vk == VK_RETURN) c = '\n';
        else if (vk == VK_BACK) c = 0x7F;
        else return false;
    } else {
        bool upper = shift;
        // Caps Lock affects letters only and cancels out with Shift: with both on, 'A' gives 'a',
        // while '1' with Caps Lock alone stays '1'.
        if (vk >= 'A' && vk <= 'Z' && caps) upper = !upper;
        c = static_cast<unsigned char>(upper ? kc.shifted : kc.plain);
    }
    *charMsg = MSG{keyDown.hwnd, keyDown.message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR, static_cast<WPARAM>(c),
                   keyDown.lParam};
    return true;
}

namespace {

// The modal windows running on this thread, innermost last (a null handle: a box of no model window).
std::vector<HWND>& ModalKeyStack() {
    // Holds handles rather than pointers, and KeyReachesWindow looks the handle up again for each
    // key.
    thread_local std::vector<HWND> stack;
    return stack;
}

}  // namespace

ModalKeyScope::ModalKeyScope(const Wnd* modal) {
    ModalKeyStack().push_back(modal != nullptr ? modal->GetSafeHwnd() : HWND());
}

// Removes whatever entry is last, so scopes must end in the reverse order of their creation and on
// the thread that created them.
ModalKeyScope::~ModalKeyScope() { ModalKeyStack().pop_back(); }

bool KeyReachesWindow(const Wnd* target) {
    const std::vector<HWND>& stack = ModalKeyStack();
    if (stack.empty()) return true;
    // A null handle, or one that no longer resolves to a window, blocks keys for every target.
    const Wnd* modal = stack.back() ? Wnd::FromHandle(stack.back()) : nullptr;
    if (modal == nullptr || target == nullptr) return false;
    int depth = 0;
    // Climbs from a child to its parent and from a top-level window to its owner, so an edit field
    // in a popup owned by the modal dialog is found to be inside it. The limit of 64 windows ends
    // the walk if the chain ever loops.
    for (const Wnd* w = target; w != nullptr && depth < 64; w = w->IsTopLevel() ? w->GetOwner() : w->GetParent(), ++depth)
        if (w == modal) return true;
    return false;
}

bool KeyTypesCharacter(const MSG& msg) {
    if (msg.message != WM_KEYDOWN) return false;
    if (GetKeyState(static_cast<int>(VK_CONTROL)) < 0 || GetKeyState(static_cast<int>(VK_MENU)) < 0) return false;
    MSG ch;
    // Enter, Tab, Backspace and Escape do translate to characters, but theirs lie below 0x20 and
    // so do not count as typing.
    return TranslateMessage(msg, &ch) && ch.wParam >= 0x20;
}

bool ProcessInputMessage(MSG& msg) {
    // A key blocked by a modal window is reported as swallowed, before any pre-translation could
    // turn it into an accelerator. Mouse messages are not tested here.
    if (IsKeyMessage(msg.message) && !KeyReachesWindow(Wnd::FromHandle(msg.hwnd))) return true;
    WinApp* app = GetApp();
    const bool swallowed = app != nullptr ? app->PreTranslateMessage(&msg) : WalkPreTranslateTree(&msg);
    if (swallowed) return true;
    pf::SendMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam);
    MSG ch;
    // The key-down handler may have destroyed the window, hence the IsWindow test. The character
    // message goes through the whole path again, modal check included, and the recursion stops
    // there because a character message does not translate further. Its result is ignored: the
    // return value speaks for the key-down alone.
    if (TranslateMessage(msg, &ch) && IsWindow(ch.hwnd)) ProcessInputMessage(ch);
    return false;
}

bool InputPreTranslateHook(MSG& msg) {
    if (!msg.hwnd) return false;
    if (IsKeyMessage(msg.message) || IsMouseMessage(msg.message)) {
        // The result is dropped on purpose: the message has been dispatched even when it was not
        // swallowed, and returning false would let the loop dispatch it again.
        ProcessInputMessage(msg);
        return true;   // handled here, dispatch included
    }
    // Only input is offered to the windows' PreTranslateMessage: none of them acts on anything
    // else, and under a busy feed the walk up every ancestor of a posted notification cost more
    // than handling it. The non-client presses a tip passes on to the window below stay input.
    if (msg.message < kNcMouseFirst || msg.message > kNcMouseLast) return false;
    // Non-client mouse messages get pre-translation only; on false the loop still has to dispatch
    // them.
    WinApp* app = GetApp();
    return app != nullptr ? app->PreTranslateMessage(&msg) : WalkPreTranslateTree(&msg);
}

// ---------------------------------------------------------------- injector

void InputInjector::Deliver(MSG& msg) {
    // In Direct mode the handlers run inside this call, so windows may be gone when it returns.
    if (!msg.hwnd) return;
    if (mode_ == Posted) pf::PostMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam);
    else ProcessInputMessage(msg);
}

void InputInjector::Key(UINT vk, bool down, UINT repeat, int extended) {
    // Messages carry the generic modifier key; the sided one decides the extended bit.
    UINT msgVk = vk;
    bool ext = extended < 0 ? IsExtendedKeyByDefault(vk) : extended != 0;
    if (vk == VK_LSHIFT || vk == VK_RSHIFT) msgVk = VK_SHIFT;
    if (vk == VK_LCONTROL || vk == VK_RCONTROL) msgVk = VK_CONTROL;
    if (vk == VK_LMENU || vk == VK_RMENU) msgVk = VK_MENU;

    // Both must be read before SetKeyDown changes the table: wasDown becomes the previous-state
    // bit, and altBefore is needed to classify the release of Alt itself.
    const bool wasDown = GetKeyState(static_cast<int>(vk)) < 0;
    const bool altBefore = GetKeyState(VK_MENU) < 0;
    SetKeyDown(vk, down);
    const bool altNow = GetKeyState(VK_MENU) < 0;
    const bool ctrlNow = GetKeyState(VK_CONTROL) < 0;

    MSG m;
    Wnd* target = GetKeyboardTarget();
    // The key table has already changed by now, so a key pressed with no window to receive it
    // still counts as held.
    if (target == nullptr) return;
    m.hwnd = target->GetSafeHwnd();
    m.wParam = msgVk;
    if (down) {
        // Ctrl+Alt combinations go out as plain WM_KEYDOWN; F10 is a system key whatever the
        // modifiers.
        const bool sys = (altNow && !ctrlNow) || vk == VK_F10;
        m.message = sys ? WM_SYSKEYDOWN : WM_KEYDOWN;
        // A repeat count of 0 is sent as 1. A first press of the right arrow gives scan code 0x4D
        // with the extended bit, so lParam is 0x014D0001.
        m.lParam = MakeKeyLParam(repeat == 0 ? 1 : repeat, ScanCodeOf(vk), ext, altNow, wasDown, false);
    } else {
        // When Alt is released altNow is already false, but altBefore still makes it a
        // WM_SYSKEYUP.
        const bool sys = (altBefore && !ctrlNow) || vk == VK_F10;
        m.message = sys ? WM_SYSKEYUP : WM_KEYUP;
        // A release carries both the previous-state and transition bits: 'A' going up without Alt
        // gives 0xC01E0001.
        m.lParam = MakeKeyLParam(1, ScanCodeOf(vk), ext, altNow, true, true);
    }
    Deliver(m);
}

void InputInjector::KeyDown(UINT vk, UINT repeat, int extended) { Key(vk, true, repeat, extended); }
void InputInjector::KeyUp(UINT vk, int extended) { Key(vk, false, 1, extended); }

// Modifiers are released in the reverse order of pressing. Ctrl goes down first and up last, so
// throughout a Ctrl+Alt shortcut Key sees Ctrl held and sends no WM_SYSKEY messages, F10 aside.
void InputInjector::PressKey(UINT vk, UINT mods, int extended) {
    if (mods & MOD_CONTROL) KeyDown(VK_CONTROL);
    if (mods & MOD_ALT) KeyDown(VK_MENU);
    if (mods & MOD_SHIFT) KeyDown(VK_SHIFT);
    KeyDown(vk, 1, extended);
    KeyUp(vk, extended);
    if (mods & MOD_SHIFT) KeyUp(VK_SHIFT);
    if (mods & MOD_ALT) KeyUp(VK_MENU);
    if (mods & MOD_CONTROL) KeyUp(VK_CONTROL);
}

void InputInjector::TypeText(std::string_view utf8) {
    size_t i = 0;
    while (i < utf8.size()) {
        const char32_t c = NextCodePoint(utf8, i);
        UINT vk;
        bool shift;
        if (KeyForChar(c, &vk, &shift)) {
            // Shift is changed only when its state differs from what the character needs, and it
            // is put back after the key.
            const bool shiftHeld = GetKeyState(VK_SHIFT) < 0;
            if (shift && !shiftHeld) KeyDown(VK_SHIFT);
            if (!shift && shiftHeld) KeyUp(VK_SHIFT);
            KeyDown(vk);
            KeyUp(vk);
            if (shift && !shiftHeld) KeyUp(VK_SHIFT);
            if (!shift && shiftHeld) KeyDown(VK_SHIFT);
            continue;
        }
        // The target is looked up for each character, because handling an earlier one may have
        // moved the focus. With no target this character is skipped and the loop goes on.
        Wnd* target = GetKeyboardTarget();
        if (target == nullptr) continue;
        MSG m{target->GetSafeHwnd(), WM_CHAR, static_cast<WPARAM>(c), MakeKeyLParam(1, 0, false, false, false, false)};
        Deliver(m);
    }
}

void InputInjector::MouseMoveScreen(POINT screen) {
    auto& ms = Mouse();
    ms.cursor = screen;
    // A pointer that left the box around the last press makes the next press a new one: a drag
    // carried away and a quick press back at the same spot is not a double click.
    if (std::abs(screen.x - ms.lastDownPt.x) > kDoubleClickHalfBox || std::abs(screen.y - ms.lastDownPt.y) > kDoubleClickHalfBox)
        ms.lastDownWnd = HWND();
    // Stored before delivery, so a handler that calls GetCursorPos sees the new position, and
    // stored even when no window is hit.
    StoreCursor(screen);
    POINT client;
    Wnd* target = MouseTarget(screen, &client);
    if (target == nullptr) return;
    MSG m{target->GetSafeHwnd(), WM_MOUSEMOVE, CurrentMouseKeyFlags(), PointLParam(client)};
    Deliver(m);
}

void InputInjector::MouseDownScreen(POINT screen, MouseButton button) {
    auto& ms = Mouse();
    ms.cursor = screen;
    StoreCursor(screen);
    // The button is marked down before CurrentMouseKeyFlags is read below, so the press message
    // includes its own button among the flags.
    SetKeyDown(ButtonVk(button), true);
    POINT client;
    Wnd* target = MouseTarget(screen, &client);
    if (target == nullptr) return;
    const HWND h = target->GetSafeHwnd();
    // While a window has the capture, a press activates nothing.
    if (Wnd::GetCapture() == nullptr) {
        Wnd* top = target->GetTopLevelWindow();
        if (top != Wnd::GetActiveWindow()) {
            top->SetActiveWindow();
            // Activation can run handlers that destroy the target, so the saved handle is checked
            // before going on. If the window is gone the press is dropped and not recorded.
            if (!Wnd::FromHandle(h)) return;
        }
    }
    const uint64_t now = GetTickCount64();
    // All limits are inclusive: with the default time, presses at ticks 1000 and 1500 pair up, as
    // do points (10,10) and (12,8), but x = 13 is too far. The lastWasDouble test keeps a third
    // quick press from pairing with the second, so a rapid series alternates between down and
    // double-click messages.
    const bool dbl = !ms.lastWasDouble && ms.lastDownWnd == h && ms.lastDownButton == static_cast<int>(button) &&
                     now - ms.lastDownTick <= GetDoubleClickTime() &&
                     std::abs(screen.x - ms.lastDownPt.x) <= kDoubleClickHalfBox &&
                     std::abs(screen.y - ms.lastDownPt.y) <= kDoubleClickHalfBox;
    ms.lastWasDouble = dbl;
    ms.lastDownWnd = h;
    ms.lastDownButton = static_cast<int>(button);
    ms.lastDownTick = now;
    ms.lastDownPt = screen;
    // Both tables are indexed by MouseButton and must keep its order of left, right, middle.
    static const UINT downMsg[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
    static const UINT dblMsg[] = {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK};
    MSG m{h, dbl ? dblMsg[button] : downMsg[button], CurrentMouseKeyFlags(), PointLParam(client)};
    Deliver(m);
}

void InputInjector::MouseUpScreen(POINT screen, MouseButton button) {
    Mouse().cursor = screen;
    StoreCursor(screen);
    // Cleared before the flags are read, so the release message no longer lists its own button.
    SetKeyDown(ButtonVk(button), false);
    POINT client;
    // The release goes to the window found now, which without capture may differ from the one that
    // was pressed.
    Wnd* target = MouseTarget(screen, &client);
    if (target == nullptr) return;
    static const UINT upMsg[] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
    MSG m{target->GetSafeHwnd(), upMsg[button], CurrentMouseKeyFlags(), PointLParam(client)};
    Deliver(m);
}

namespace {
POINT ToScreen(Wnd* wnd, POINT pt) {
    // With no window the point is taken to be in screen coordinates already.
    if (wnd != nullptr) wnd->ClientToScreen(&pt);
    return pt;
}
}  // namespace

void InputInjector::MouseMove(Wnd* wnd, POINT pt) { MouseMoveScreen(ToScreen(wnd, pt)); }
void InputInjector::MouseDown(Wnd* wnd, POINT pt, MouseButton b) { MouseDownScreen(ToScreen(wnd, pt), b); }
void InputInjector::MouseUp(Wnd* wnd, POINT pt, MouseButton b) { MouseUpScreen(ToScreen(wnd, pt), b); }

void InputInjector::Click(Wnd* wnd, POINT pt, MouseButton b) {
    // Converted once, before the press, so the release lands on the same screen point even if
    // handling the press moves the window.
    const POINT s = ToScreen(wnd, pt);
    MouseDownScreen(s, b);
    MouseUpScreen(s, b);
}

void InputInjector::DoubleClick(Wnd* wnd, POINT pt, MouseButton b) {
    const POINT s = ToScreen(wnd, pt);
    Mouse().lastWasDouble = false;
    MouseDownScreen(s, b);
    MouseUpScreen(s, b);
    MouseDownScreen(s, b);
    MouseUpScreen(s, b);
}

void InputInjector::Wheel(Wnd* wnd, POINT pt, int delta) {
    const POINT s = ToScreen(wnd, pt);
    Mouse().cursor = s;
    StoreCursor(s);
    POINT client;
    Wnd* target = MouseTarget(s, &client);
    if (target == nullptr) return;
    // Unlike the other mouse messages, the wheel carries the screen point in lParam; the client
    // point is needed only for the MouseTarget call. The delta sits in the high word as a signed
    // 16-bit value, so -120 travels as 0xFF88.
    MSG m{target->GetSafeHwnd(), WM_MOUSEWHEEL,
          MAKEWPARAM(static_cast<uint16_t>(CurrentMouseKeyFlags()), static_cast<uint16_t>(static_cast<int16_t>(delta))),
          PointLParam(s)};
    Deliver(m);
}

void InputInjector::ContextMenuKey() {
    Wnd* target = GetKeyboardTarget();
    if (target == nullptr) return;
    MSG m{target->GetSafeHwnd(), WM_CONTEXTMENU, target->GetSafeHwnd().ToWParam(), MAKELPARAM(0xFFFF, 0xFFFF)};
    // Does not use Deliver: in Direct mode this message is sent straight to the window, without
    // pre-translation or character translation.
    if (mode_ == Posted) pf::PostMessage(m.hwnd, m.message, m.wParam, m.lParam);
    else pf::SendMessage(m.hwnd, m.message, m.wParam, m.lParam);
}

}  // namespace pf
