/*
 * Translates a Qt key code and its keypad flag into a virtual key code plus the extended flag that
 * tells apart keys sharing one code. The keypad table is consulted first and returns at once on a
 * match; everything else goes through the contiguous ranges and then the general table. The
 * function keeps no state and does not report Shift, so a shifted symbol gives the same result as
 * the plain key it sits on.
 */
#include "gui/qt/PresenterKeys.h"

#include <Qt>

#include "platform/ui/Keys.h"

namespace kvqt {

KeyMapping MapQtKey(int key, bool keypad) {
    using namespace pf;
    // This has to come before the general ranges, which would turn a keypad 7 into '7' instead of
    // VK_NUMPAD0 + 7.
    if (keypad) {
        // The keypad's digits are their own keys (with Num Lock on, as Qt reports them).
        if (key >= Qt::Key_0 && key <= Qt::Key_9) return {static_cast<unsigned>(VK_NUMPAD0 + (key - Qt::Key_0)), false};
        switch (key) {
            case Qt::Key_Asterisk: return {VK_MULTIPLY, false};
            case Qt::Key_Plus: return {VK_ADD, false};
            case Qt::Key_Minus: return {VK_SUBTRACT, false};
            case Qt::Key_Period: return {VK_DECIMAL, false};
            case Qt::Key_Slash: return {VK_DIVIDE, true};
            case Qt::Key_Enter: return {VK_RETURN, true};
            // Num Lock off: the navigation keys of the keypad are not extended.
            case Qt::Key_Home: return {VK_HOME, false};
            case Qt::Key_End: return {VK_END, false};
            case Qt::Key_Left: return {VK_LEFT, false};
            case Qt::Key_Right: return {VK_RIGHT, false};
            case Qt::Key_Up: return {VK_UP, false};
            case Qt::Key_Down: return {VK_DOWN, false};
            case Qt::Key_PageUp: return {VK_PRIOR, false};
            case Qt::Key_PageDown: return {VK_NEXT, false};
            case Qt::Key_Insert: return {VK_INSERT, false};
            case Qt::Key_Delete: return {VK_DELETE, false};
            case Qt::Key_Clear: return {VK_CLEAR, false};
            // Leaves only the switch: a keypad key not listed here, such as Key_Equal, goes on to
            // the general table and becomes VK_OEM_PLUS.
            default: break;
        }
    }
    // Letters, digits and function keys run without gaps in both numberings, so an offset is
    // enough: Key_F5 is 4 past Key_F1 and gives VK_F1 + 4.
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return {static_cast<unsigned>('A' + (key - Qt::Key_A)), false};
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return {static_cast<unsigned>('0' + (key - Qt::Key_0)), false};
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return {static_cast<unsigned>(VK_F1 + (key - Qt::Key_F1)), false};
    switch (key) {
        case Qt::Key_Backspace: return {VK_BACK, false};
        // Qt reports Shift+Tab as Key_Backtab; both are the one Tab key, and the direction has to
        // come from the state of Shift.
        case Qt::Key_Tab: case Qt::Key_Backtab: return {VK_TAB, false};
        case Qt::Key_Return: return {VK_RETURN, false};
        case Qt::Key_Enter: return {VK_RETURN, true};
        case Qt::Key_Escape: return {VK_ESCAPE, false};
        case Qt::Key_Space: return {VK_SPACE, false};
        case Qt::Key_Shift: return {VK_SHIFT, false};
        case Qt::Key_Control: return {VK_CONTROL, false};
        case Qt::Key_Alt: return {VK_MENU, false};
        case Qt::Key_Pause: return {VK_PAUSE, false};
        case Qt::Key_CapsLock: return {VK_CAPITAL, false};
        case Qt::Key_NumLock: return {VK_NUMLOCK, true};
        case Qt::Key_ScrollLock: return {VK_SCROLL, false};
        // From here to Delete the codes are those of the keypad with Num Lock off, and only the
        // flag differs: Home gives VK_HOME extended here, but not extended from the keypad.
        case Qt::Key_PageUp: return {VK_PRIOR, true};
        case Qt::Key_PageDown: return {VK_NEXT, true};
        case Qt::Key_End: return {VK_END, true};
        case Qt::Key_Home: return {VK_HOME, true};
        case Qt::Key_Left: return {VK_LEFT, true};
        case Qt::Key_Up: return {VK_UP, true};
        case Qt::Key_Right: return {VK_RIGHT, true};
        case Qt::Key_Down: return {VK_DOWN, true};
        case Qt::Key_Insert: return {VK_INSERT, true};
        case Qt::Key_Delete: return {VK_DELETE, true};
        case Qt::Key_Print: return {VK_SNAPSHOT, true};
        case Qt::Key_Menu: return {VK_APPS, true};
        // Each pair is the plain and the shifted symbol of one key on the US layout, so key-down
        // and key-up agree even when Shift changes between them.
        case Qt::Key_Semicolon: case Qt::Key_Colon: return {VK_OEM_1, false};
        case Qt::Key_Equal: case Qt::Key_Plus: return {VK_OEM_PLUS, false};
        case Qt::Key_Comma: case Qt::Key_Less: return {VK_OEM_COMMA, false};
        case Qt::Key_Minus: case Qt::Key_Underscore: return {VK_OEM_MINUS, false};
        case Qt::Key_Period: case Qt::Key_Greater: return {VK_OEM_PERIOD, false};
        case Qt::Key_Slash: case Qt::Key_Question: return {VK_OEM_2, false};
        case Qt::Key_QuoteLeft: case Qt::Key_AsciiTilde: return {VK_OEM_3, false};
        case Qt::Key_BracketLeft: case Qt::Key_BraceLeft: return {VK_OEM_4, false};
        case Qt::Key_Backslash: case Qt::Key_Bar: return {VK_OEM_5, false};
        case Qt::Key_BracketRight: case Qt::Key_BraceRight: return {VK_OEM_6, false};
        case Qt::Key_Apostrophe: case Qt::Key_QuoteDbl: return {VK_OEM_7, false};
        // Shifted digits (US layout) come as their symbols: back to the digit keys.
        case Qt::Key_Exclam: return {'1', false};
        case Qt::Key_At: return {'2', false};
        case Qt::Key_NumberSign: return {'3', false};
        case Qt::Key_Dollar: return {'4', false};
        case Qt::Key_Percent: return {'5', false};
        case Qt::Key_AsciiCircum: return {'6', false};
        case Qt::Key_Ampersand: return {'7', false};
        // Reached only without the keypad flag; the keypad's asterisk has already returned
        // VK_MULTIPLY.
        case Qt::Key_Asterisk: return {'8', false};
        case Qt::Key_ParenLeft: return {'9', false};
        case Qt::Key_ParenRight: return {'0', false};
        // Keys without a counterpart, such as accented letters, give a value-initialised mapping.
        default: return {};
    }
}

}  // namespace kvqt
