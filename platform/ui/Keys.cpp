/*
 * Keeps the keyboard and mouse-button state as 256 atomic bytes, one per virtual key, and maps
 * virtual keys to scan codes. SetKeyDown writes the table, and GetKeyState and
 * CurrentMouseKeyFlags answer from it. Each byte changes atomically, but a sided modifier and its
 * generic key are updated one after the other, so another thread may briefly see them disagree.
 */
#include "platform/ui/Keys.h"

#include <array>
#include <atomic>

#include "platform/ui/Messages.h"

namespace pf {

namespace {

constexpr uint8_t kDown = 0x80;
constexpr uint8_t kToggle = 0x01;

std::array<std::atomic<uint8_t>, 256> g_keys{};

// The toggle bit flips only when the key goes from up to down, so auto-repeat leaves it alone.
// Starting at 0x00, press, repeat, release and press give 0x81, 0x81, 0x01 and 0x80. The new value
// depends on the old one, so the loop retries with the reloaded byte if another thread got in
// between.
void SetRaw(UINT vk, bool down) {
    auto& k = g_keys[vk & 0xFF];
    uint8_t v = k.load();
    uint8_t nv;
    do {
        nv = down ? static_cast<uint8_t>(v | kDown) : static_cast<uint8_t>(v & ~kDown);
        if (down && !(v & kDown)) nv ^= kToggle;
    } while (!k.compare_exchange_weak(v, nv));
}

bool IsDownRaw(UINT vk) { return (g_keys[vk & 0xFF].load() & kDown) != 0; }

}  // namespace

UINT ScanCodeOf(UINT vk) {
    static const char* const rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    static const UINT rowStart[] = {0x10, 0x1E, 0x2C};
    if (vk >= 'A' && vk <= 'Z') {
        // A letter's code is the start of its row plus its position: 'S' is second in the row
        // starting at 0x1E, which gives 0x1F.
        for (int r = 0; r < 3; ++r)
            for (UINT i = 0; rows[r][i] != '\0'; ++i)
                if (static_cast<UINT>(rows[r][i]) == vk) return rowStart[r] + i;
    }
    // '0' sits after '9' on the keyboard, so it has its own case below, following 0x0A for '9'.
    if (vk >= '1' && vk <= '9') return 0x02 + (vk - '1');
    if (vk >= VK_F1 && vk <= VK_F10) return 0x3B + (vk - VK_F1);
    switch (vk) {
        case '0': return 0x0B;
        case VK_ESCAPE: return 0x01;
        case VK_OEM_MINUS: return 0x0C;
        case VK_OEM_PLUS: return 0x0D;
        case VK_BACK: return 0x0E;
        case VK_TAB: return 0x0F;
        case VK_OEM_4: return 0x1A;
        case VK_OEM_6: return 0x1B;
        case VK_RETURN: return 0x1C;
        // Left and right Ctrl share a code, as do the Alt keys, and differ by the extended bit.
        // Right Shift has a code of its own.
        case VK_CONTROL: case VK_LCONTROL: case VK_RCONTROL: return 0x1D;
        case VK_OEM_1: return 0x27;
        case VK_OEM_7: return 0x28;
        case VK_OEM_3: return 0x29;
        case VK_SHIFT: case VK_LSHIFT: return 0x2A;
        case VK_OEM_5: return 0x2B;
        case VK_OEM_COMMA: return 0x33;
        case VK_OEM_PERIOD: return 0x34;
        case VK_OEM_2: case VK_DIVIDE: return 0x35;
        case VK_RSHIFT: return 0x36;
        case VK_MULTIPLY: return 0x37;
        case VK_MENU: case VK_LMENU: case VK_RMENU: return 0x38;
        case VK_SPACE: return 0x39;
        case VK_CAPITAL: return 0x3A;
        case VK_NUMLOCK: return 0x45;
        case VK_SCROLL: return 0x46;
        case VK_NUMPAD7: case VK_HOME: return 0x47;
        case VK_NUMPAD8: case VK_UP: return 0x48;
        case VK_NUMPAD9: case VK_PRIOR: return 0x49;
        case VK_SUBTRACT: return 0x4A;
        case VK_NUMPAD4: case VK_LEFT: return 0x4B;
        case VK_NUMPAD5: return 0x4C;
        case VK_NUMPAD6: case VK_RIGHT: return 0x4D;
        case VK_ADD: return 0x4E;
        case VK_NUMPAD1: case VK_END: return 0x4F;
        case VK_NUMPAD2: case VK_DOWN: return 0x50;
        case VK_NUMPAD3: case VK_NEXT: return 0x51;
        case VK_NUMPAD0: case VK_INSERT: return 0x52;
        case VK_DECIMAL: case VK_DELETE: return 0x53;
        case VK_F11: return 0x57;
        case VK_F12: return 0x58;
        default: return 0;
    }
}

void SetKeyDown(UINT vk, bool down) {
    // The generic modifier keys stand for their left key.
    if (vk == VK_SHIFT) vk = VK_LSHIFT;
    else if (vk == VK_CONTROL) vk = VK_LCONTROL;
    else if (vk == VK_MENU) vk = VK_LMENU;
    // The sided key must be stored first, because sync works out the generic key from both sides.
    // With both Shift keys held, releasing the left one leaves VK_SHIFT down.
    SetRaw(vk, down);
    auto sync = [](UINT generic, UINT l, UINT r) { SetRaw(generic, IsDownRaw(l) || IsDownRaw(r)); };
    if (vk == VK_LSHIFT || vk == VK_RSHIFT) sync(VK_SHIFT, VK_LSHIFT, VK_RSHIFT);
    if (vk == VK_LCONTROL || vk == VK_RCONTROL) sync(VK_CONTROL, VK_LCONTROL, VK_RCONTROL);
    if (vk == VK_LMENU || vk == VK_RMENU) sync(VK_MENU, VK_LMENU, VK_RMENU);
}

short GetKeyState(int vk) {
    const uint8_t v = g_keys[static_cast<unsigned>(vk) & 0xFF].load();
    // Bit 15 makes the short negative, which is why callers test for a result below zero.
    return static_cast<short>(((v & kDown) ? 0x8000 : 0) | (v & kToggle));
}

short GetAsyncKeyState(int vk) { return GetKeyState(vk); }

void ResetKeyboardState() {
    for (auto& k : g_keys) k.store(0);
}

UINT CurrentMouseKeyFlags() {
    // The buttons live in the same table as the keys, so the injector must update them before it
    // asks for the flags. The generic Shift and Ctrl entries cover either side.
    UINT f = 0;
    if (IsDownRaw(VK_LBUTTON)) f |= MK_LBUTTON;
    if (IsDownRaw(VK_RBUTTON)) f |= MK_RBUTTON;
    if (IsDownRaw(VK_MBUTTON)) f |= MK_MBUTTON;
    if (IsDownRaw(VK_SHIFT)) f |= MK_SHIFT;
    if (IsDownRaw(VK_CONTROL)) f |= MK_CONTROL;
    return f;
}

}  // namespace pf
