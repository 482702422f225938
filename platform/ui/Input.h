#pragma once
// Keyboard and mouse input as messages. The presenter and tests feed input through an
// InputInjector; the messages it makes go through the same path as the platform's:
// PreTranslateMessage of the window chain (and the application's), then the window, then the
// character translation of a key-down that nobody swallowed (WM_CHAR / WM_SYSCHAR).
//
// Keys go to the focus window (the active window when nothing has the focus; dropped when
// neither exists). While Alt is down (and for F10) key messages are WM_SYSKEY*. Mouse
// messages go to the capture window if there is one, else to the deepest visible, enabled
// window under the point; the point in a message is in the receiving window's client
// coordinates. A button press activates the top-level window under it. Two presses of the
// same button on the same window within GetDoubleClickTime() ms and within 4 pixels make
// the second one a double click (WM_xBUTTONDBLCLK).
//
// All on the user-interface thread that owns the windows.
#include <string_view>

#include "platform/gdi/Types.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Types.h"

namespace pf {

class Wnd;

// Handles one input message the way the message loop does (pre-translation, dispatch,
// character translation). Returns true when it was swallowed before dispatch.
bool ProcessInputMessage(MSG& msg);
// Makes the WM_CHAR (or WM_SYSCHAR) of a key-down from the keyboard state; false when the
// key makes no character. US layout; Ctrl+letter gives the control character.
bool TranslateMessage(const MSG& keyDown, MSG* charMsg);
// The loop hook that runs input messages posted to the queue through ProcessInputMessage;
// WinApp installs it, a test that posts input may install it on its own loop.
bool InputPreTranslateHook(MSG& msg);

UINT GetDoubleClickTime();          // 500 ms
void SetDoubleClickTime(UINT ms);
POINT GetCursorPos();               // screen coordinates, where the injector last put the mouse

enum MouseButton { MB_LEFT, MB_RIGHT, MB_MIDDLE };

// Modifier flags for the injector's shortcuts.
enum KeyMods : UINT { MOD_NONE = 0, MOD_SHIFT = 1, MOD_CONTROL = 2, MOD_ALT = 4 };

class InputInjector {
public:
    // Posted: messages go into the calling thread's queue (the presenter, so that a nested
    // modal loop handles them, in order with everything else; the loop needs
    // InputPreTranslateHook). Direct (default): handled before the call returns (tests).
    enum Mode { Direct, Posted };
    explicit InputInjector(Mode mode = Direct) : mode_(mode) {}

    // ---- keyboard ----
    // A key goes down (repeat > 1: held down, auto-repeating). The extended bit is set for
    // the keys of the navigation and arrow block, right Ctrl/Alt and keypad '/' unless
    // `extended` says otherwise (pass true with VK_RETURN for the keypad's Enter).
    void KeyDown(UINT vk, UINT repeat = 1, int extended = -1);
    void KeyUp(UINT vk, int extended = -1);
    // Down and up, with the modifiers pressed around it.
    void PressKey(UINT vk, UINT mods = MOD_NONE, int extended = -1);
    // Types UTF-8 text: characters of the US layout by their keys (with Shift as needed),
    // anything else (Japanese) as a WM_CHAR of its code point, as an input method does.
    void TypeText(std::string_view utf8);

    // ---- mouse (pt in `wnd`'s client coordinates, or screen coordinates for the *Screen forms) ----
    void MouseMove(Wnd* wnd, POINT pt);
    void MouseDown(Wnd* wnd, POINT pt, MouseButton button = MB_LEFT);
    void MouseUp(Wnd* wnd, POINT pt, MouseButton button = MB_LEFT);
    void Click(Wnd* wnd, POINT pt, MouseButton button = MB_LEFT);
    void DoubleClick(Wnd* wnd, POINT pt, MouseButton button = MB_LEFT);
    // WM_MOUSEWHEEL (delta: 120 per notch, positive away from the user) to the window under
    // the point; unhandled, it goes on to the parents.
    void Wheel(Wnd* wnd, POINT pt, int delta);
    // The context-menu key or Shift+F10: WM_CONTEXTMENU to the focus window at (-1, -1).
    void ContextMenuKey();

    void MouseMoveScreen(POINT screenPt);
    void MouseDownScreen(POINT screenPt, MouseButton button = MB_LEFT);
    void MouseUpScreen(POINT screenPt, MouseButton button = MB_LEFT);

private:
    void Deliver(MSG& msg);
    void Key(UINT vk, bool down, UINT repeat, int extended);
    Mode mode_;
};

// The window that keyboard input goes to now (focus, else active); null when none.
Wnd* GetKeyboardTarget();

// While a modal box runs the keyboard is its own: a key aimed at a window outside the innermost
// modal window (a frame beneath it; a key typed ahead or repeated before the box came up) is
// dropped before any window sees it, and no frame beneath translates an accelerator. A box that
// is no window of the model (a message box, a common dialog, a context menu: the presenter's or
// the responder's) leaves no model window a key. Scopes nest; user-interface thread only.
class ModalKeyScope {
public:
    explicit ModalKeyScope(const Wnd* modal);   // null: a box that is no window of the model
    ~ModalKeyScope();
    ModalKeyScope(const ModalKeyScope&) = delete;
    ModalKeyScope& operator=(const ModalKeyScope&) = delete;
};
// Whether a key aimed at `target` may reach it now: no modal box runs, or `target` is inside the
// innermost one (its child, or a window it owns).
bool KeyReachesWindow(const Wnd* target);
// Whether a key-down types a printable character (no Ctrl, no Alt), wherever it is aimed.
bool KeyTypesCharacter(const MSG& msg);

}  // namespace pf
