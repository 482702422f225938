#pragma once
// Virtual-key codes with the platform's values, the bits of a key message's lParam, and the
// keyboard state that GetKeyState answers from. The state is fed by the input injector
// (tests and the presenter), never by a real keyboard.
#include <cstdint>

#include "platform/ui/Types.h"

namespace pf {

inline constexpr UINT VK_LBUTTON = 0x01;
inline constexpr UINT VK_RBUTTON = 0x02;
inline constexpr UINT VK_CANCEL = 0x03;
inline constexpr UINT VK_MBUTTON = 0x04;
inline constexpr UINT VK_BACK = 0x08;
inline constexpr UINT VK_TAB = 0x09;
inline constexpr UINT VK_CLEAR = 0x0C;
inline constexpr UINT VK_RETURN = 0x0D;
inline constexpr UINT VK_SHIFT = 0x10;
inline constexpr UINT VK_CONTROL = 0x11;
inline constexpr UINT VK_MENU = 0x12;   // Alt
inline constexpr UINT VK_PAUSE = 0x13;
inline constexpr UINT VK_CAPITAL = 0x14;
inline constexpr UINT VK_KANA = 0x15;
inline constexpr UINT VK_KANJI = 0x19;
inline constexpr UINT VK_ESCAPE = 0x1B;
inline constexpr UINT VK_CONVERT = 0x1C;
inline constexpr UINT VK_NONCONVERT = 0x1D;
inline constexpr UINT VK_SPACE = 0x20;
inline constexpr UINT VK_PRIOR = 0x21;   // Page Up
inline constexpr UINT VK_NEXT = 0x22;    // Page Down
inline constexpr UINT VK_END = 0x23;
inline constexpr UINT VK_HOME = 0x24;
inline constexpr UINT VK_LEFT = 0x25;
inline constexpr UINT VK_UP = 0x26;
inline constexpr UINT VK_RIGHT = 0x27;
inline constexpr UINT VK_DOWN = 0x28;
inline constexpr UINT VK_SELECT = 0x29;
inline constexpr UINT VK_PRINT = 0x2A;
inline constexpr UINT VK_EXECUTE = 0x2B;
inline constexpr UINT VK_SNAPSHOT = 0x2C;
inline constexpr UINT VK_INSERT = 0x2D;
inline constexpr UINT VK_DELETE = 0x2E;
inline constexpr UINT VK_HELP = 0x2F;
// '0'..'9' are 0x30..0x39 and 'A'..'Z' are 0x41..0x5A: write them as characters.
inline constexpr UINT VK_LWIN = 0x5B;
inline constexpr UINT VK_RWIN = 0x5C;
inline constexpr UINT VK_APPS = 0x5D;
inline constexpr UINT VK_SLEEP = 0x5F;
inline constexpr UINT VK_NUMPAD0 = 0x60;
inline constexpr UINT VK_NUMPAD1 = 0x61;
inline constexpr UINT VK_NUMPAD2 = 0x62;
inline constexpr UINT VK_NUMPAD3 = 0x63;
inline constexpr UINT VK_NUMPAD4 = 0x64;
inline constexpr UINT VK_NUMPAD5 = 0x65;
inline constexpr UINT VK_NUMPAD6 = 0x66;
inline constexpr UINT VK_NUMPAD7 = 0x67;
inline constexpr UINT VK_NUMPAD8 = 0x68;
inline constexpr UINT VK_NUMPAD9 = 0x69;
inline constexpr UINT VK_MULTIPLY = 0x6A;
inline constexpr UINT VK_ADD = 0x6B;
inline constexpr UINT VK_SEPARATOR = 0x6C;
inline constexpr UINT VK_SUBTRACT = 0x6D;
inline constexpr UINT VK_DECIMAL = 0x6E;
inline constexpr UINT VK_DIVIDE = 0x6F;
inline constexpr UINT VK_F1 = 0x70;
inline constexpr UINT VK_F2 = 0x71;
inline constexpr UINT VK_F3 = 0x72;
inline constexpr UINT VK_F4 = 0x73;
inline constexpr UINT VK_F5 = 0x74;
inline constexpr UINT VK_F6 = 0x75;
inline constexpr UINT VK_F7 = 0x76;
inline constexpr UINT VK_F8 = 0x77;
inline constexpr UINT VK_F9 = 0x78;
inline constexpr UINT VK_F10 = 0x79;
inline constexpr UINT VK_F11 = 0x7A;
inline constexpr UINT VK_F12 = 0x7B;
inline constexpr UINT VK_F13 = 0x7C;
inline constexpr UINT VK_F14 = 0x7D;
inline constexpr UINT VK_F15 = 0x7E;
inline constexpr UINT VK_F16 = 0x7F;
inline constexpr UINT VK_F17 = 0x80;
inline constexpr UINT VK_F18 = 0x81;
inline constexpr UINT VK_F19 = 0x82;
inline constexpr UINT VK_F20 = 0x83;
inline constexpr UINT VK_F21 = 0x84;
inline constexpr UINT VK_F22 = 0x85;
inline constexpr UINT VK_F23 = 0x86;
inline constexpr UINT VK_F24 = 0x87;
inline constexpr UINT VK_NUMLOCK = 0x90;
inline constexpr UINT VK_SCROLL = 0x91;
inline constexpr UINT VK_LSHIFT = 0xA0;
inline constexpr UINT VK_RSHIFT = 0xA1;
inline constexpr UINT VK_LCONTROL = 0xA2;
inline constexpr UINT VK_RCONTROL = 0xA3;
inline constexpr UINT VK_LMENU = 0xA4;
inline constexpr UINT VK_RMENU = 0xA5;
inline constexpr UINT VK_OEM_1 = 0xBA;       // ;:
inline constexpr UINT VK_OEM_PLUS = 0xBB;    // =+
inline constexpr UINT VK_OEM_COMMA = 0xBC;   // ,<
inline constexpr UINT VK_OEM_MINUS = 0xBD;   // -_
inline constexpr UINT VK_OEM_PERIOD = 0xBE;  // .>
inline constexpr UINT VK_OEM_2 = 0xBF;       // /?
inline constexpr UINT VK_OEM_3 = 0xC0;       // `~
inline constexpr UINT VK_OEM_4 = 0xDB;       // [{
inline constexpr UINT VK_OEM_5 = 0xDC;       // \|
inline constexpr UINT VK_OEM_6 = 0xDD;       // ]}
inline constexpr UINT VK_OEM_7 = 0xDE;       // '"
inline constexpr UINT VK_OEM_8 = 0xDF;
inline constexpr UINT VK_OEM_102 = 0xE2;
inline constexpr UINT VK_PROCESSKEY = 0xE5;

// The high word of a key message's lParam (the nFlags of OnKeyDown and friends).
inline constexpr UINT KF_EXTENDED = 0x0100;   // bit 24 of lParam: keypad Enter, right Ctrl/Alt, arrows ...
inline constexpr UINT KF_DLGMODE = 0x0800;
inline constexpr UINT KF_MENUMODE = 0x1000;
inline constexpr UINT KF_ALTDOWN = 0x2000;    // bit 29: context code
inline constexpr UINT KF_REPEAT = 0x4000;     // bit 30: the key was down before
inline constexpr UINT KF_UP = 0x8000;         // bit 31: transition (set for key-up)

// lParam of a key message: repeat count (bits 0-15), scan code (16-23), extended key (24),
// Alt held (29), previous state (30), transition (31).
constexpr LPARAM MakeKeyLParam(UINT repeat, UINT scan, bool extended, bool altDown, bool wasDown, bool up) {
    uint32_t v = (repeat & 0xFFFFu) | ((scan & 0xFFu) << 16) | (extended ? 1u << 24 : 0u) |
                 (altDown ? 1u << 29 : 0u) | (wasDown ? 1u << 30 : 0u) | (up ? 1u << 31 : 0u);
    return static_cast<LPARAM>(v);
}
constexpr UINT KeyRepeatCount(LPARAM lp) { return static_cast<uint32_t>(lp) & 0xFFFFu; }
constexpr UINT KeyScanCode(LPARAM lp) { return (static_cast<uint32_t>(lp) >> 16) & 0xFFu; }
constexpr bool KeyIsExtended(LPARAM lp) { return (static_cast<uint32_t>(lp) >> 24) & 1u; }
constexpr bool KeyAltDown(LPARAM lp) { return (static_cast<uint32_t>(lp) >> 29) & 1u; }
constexpr bool KeyWasDown(LPARAM lp) { return (static_cast<uint32_t>(lp) >> 30) & 1u; }
constexpr bool KeyIsUp(LPARAM lp) { return (static_cast<uint32_t>(lp) >> 31) & 1u; }

// Keys that carry the extended bit when pressed on their own block (not on the keypad).
constexpr bool IsExtendedKeyByDefault(UINT vk) {
    switch (vk) {
        case VK_PRIOR: case VK_NEXT: case VK_END: case VK_HOME:
        case VK_LEFT: case VK_UP: case VK_RIGHT: case VK_DOWN:
        case VK_INSERT: case VK_DELETE: case VK_DIVIDE: case VK_NUMLOCK: case VK_SNAPSHOT:
        case VK_RCONTROL: case VK_RMENU: case VK_LWIN: case VK_RWIN: case VK_APPS:
            return true;
        default:
            return false;
    }
}

// The scan code of a key on a US keyboard (set 1), as key messages carry it in bits 16-23;
// 0 for keys without one. The navigation keys share the keypad's codes and differ by the
// extended bit.
UINT ScanCodeOf(UINT vk);

// The key state as the program sees it: the high bit (result < 0) while the key is down,
// bit 0 toggled at each press (Caps Lock, Num Lock). VK_SHIFT, VK_CONTROL and VK_MENU are
// down while either of their left/right keys is. Any thread may read.
short GetKeyState(int vk);
short GetAsyncKeyState(int vk);
// Sets the state of a key directly (the injector and the presenter's focus-in resync).
// Updates the generic VK_SHIFT/VK_CONTROL/VK_MENU from their sided keys and back.
void SetKeyDown(UINT vk, bool down);
// Releases every key and clears the toggles (between tests).
void ResetKeyboardState();
// The MK_* flags of the buttons and Shift/Ctrl held now, for mouse messages.
UINT CurrentMouseKeyFlags();

}  // namespace pf
