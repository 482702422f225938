/*
 * Maps characters to virtual-key codes and codes to names, and joins the names into key texts.
 * Both key tables start with built-in codes; two one-time initialisers then bring the digit and
 * punctuation entries into line with KeyCodeForChar, finding them by position, so the order of the
 * rows matters as much as their content. CurrentKeyText and BuildKeyText both end in
 * BuildKeyTextFromFlags, which fixes the modifier order. The tables have no lock, so the
 * initialisers must finish before another thread reads them.
 */
#include "shell/controls/KeyNames.h"

#include <mutex>

#include "platform/ui/Keys.h"

// The last eleven rows must stay last and in the order of kPunctuation, because InitKeyNameTable
// reaches them by counting back from the end. A new row goes before them and needs kKeyNameRows
// raised by one; with the constant raised but no row added, the array would end in a zero row and
// the punctuation codes would land one row off.
KeyNameRow g_KeyNameTable[kKeyNameRows] = {
    {1, "VK_LBUTTON"}, {2, "VK_RBUTTON"}, {3, "VK_CANCEL"}, {4, "VK_MBUTTON"},
    {8, "BACK"}, {9, "TAB"}, {12, "VK_CLEAR"}, {13, "RETURN"},
    {16, "SHIFT"}, {17, "CONTROL"}, {18, "MENU"}, {19, "PAUSE"}, {20, "CAPITAL"},
    {27, "ESCAPE"}, {32, "SPACE"}, {33, "PRIOR"}, {34, "NEXT"}, {35, "END"}, {36, "HOME"},
    {37, "LEFT"}, {38, "UP"}, {39, "RIGHT"}, {40, "DOWN"}, {41, "VK_SELECT"}, {42, "PRINT"},
    {43, "EXECUTE"}, {44, "SNAPSHOT"}, {45, "INSERT"}, {46, "DELETE"}, {47, "VK_HELP"},
    {48, "0"}, {49, "1"}, {50, "2"}, {51, "3"}, {52, "4"},
    {53, "5"}, {54, "6"}, {55, "7"}, {56, "8"}, {57, "9"},
    {65, "A"}, {66, "B"}, {67, "C"}, {68, "D"}, {69, "E"}, {70, "F"}, {71, "G"}, {72, "H"}, {73, "I"},
    {74, "J"}, {75, "K"}, {76, "L"}, {77, "M"}, {78, "N"}, {79, "O"}, {80, "P"}, {81, "Q"}, {82, "R"},
    {83, "S"}, {84, "T"}, {85, "U"}, {86, "V"}, {87, "W"}, {88, "X"}, {89, "Y"}, {90, "Z"},
    {91, "VK_LWIN"}, {92, "VK_RWIN"}, {93, "VK_APPS"},
    {96, "NUMPAD0"}, {97, "NUMPAD1"}, {98, "NUMPAD2"}, {99, "NUMPAD3"}, {100, "NUMPAD4"},
    {101, "NUMPAD5"}, {102, "NUMPAD6"}, {103, "NUMPAD7"}, {104, "NUMPAD8"}, {105, "NUMPAD9"},
    {106, "MULTIPLY"}, {107, "ADD"}, {108, "SEPARATOR"}, {109, "SUBTRACT"}, {110, "DECIMAL"}, {111, "DIVIDE"},
    {112, "F1"}, {113, "F2"}, {114, "F3"}, {115, "F4"}, {116, "F5"}, {117, "F6"},
    {118, "F7"}, {119, "F8"}, {120, "F9"}, {121, "F10"}, {122, "F11"}, {123, "F12"},
    {124, "F13"}, {125, "F14"}, {126, "F15"}, {127, "F16"}, {128, "F17"}, {129, "F18"},
    {130, "F19"}, {131, "F20"}, {132, "F21"}, {133, "F22"}, {134, "F23"}, {135, "F24"},
    {144, "NUMLOCK"}, {145, "VK_SCROLL"},
    {246, "VK_ATTN"}, {247, "VK_CRSEL"}, {248, "VK_EXSEL"}, {249, "VK_EREOF"}, {250, "VK_PLAY"},
    {251, "VK_ZOOM"}, {252, "VK_NONAME"}, {253, "VK_PA1"}, {254, "VK_OEM_CLEAR"},
    {32, "SPACE"},
    {222, "'"}, {192, "`"}, {189, "-"}, {219, "["}, {221, "]"}, {191, "/"},
    {220, "\\"}, {186, ";"}, {187, "="}, {188, ","}, {190, "."},
};

// BuildKeyTextFromFlags walks these rows from first to last, so swapping two of them changes the
// texts and breaks exact comparison with stored ones.
const KeyModifierRow g_KeyModifierTable[3] = {
    {kKeyFlagCtrl, "Ctrl"},
    {kKeyFlagAlt, "Alt"},
    {kKeyFlagShift, "Shift"},
};

namespace {

// The punctuation rows close the name table, in the order of this text.
constexpr char kPunctuation[] = "'`-[]/\\;=,.";
// The terminator is not a key, hence the minus one.
constexpr size_t kPunctuationCount = sizeof(kPunctuation) - 1;
static_assert(kPunctuationCount == 11);

std::once_flag g_nameTableInit;
std::once_flag g_aloneTableInit;

}  // namespace

// InitHotkeyKeyTable writes by index: entries 0 to 11 are the function keys, 12 is Escape, 13 to
// 22 the digits, 23 NUMPAD0 and 24 to 34 the punctuation in the order of kPunctuation. Inserting
// an entry before the end means changing the offsets 13 and 24 there.
uint16_t g_HotkeyAloneKeys[kHotkeyAloneKeys] = {
    112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123,   // F1..F12
    27,                                                           // Escape
    48, 49, 50, 51, 52, 53, 54, 55, 56, 57,                       // the digits
    96,                                                           // NUMPAD0
    222, 192, 189, 219, 221, 191, 220, 186, 187, 188, 190,        // the punctuation keys
};

// Digits and capital letters have virtual-key codes equal to their ASCII values, so only lower
// case needs shifting: 'a' becomes 97 - 97 + 65 = 65.
uint16_t KeyCodeForChar(char ch) {
    if (ch >= '0' && ch <= '9') return static_cast<uint16_t>(ch);
    if (ch >= 'A' && ch <= 'Z') return static_cast<uint16_t>(ch);
    if (ch >= 'a' && ch <= 'z') return static_cast<uint16_t>(ch - 'a' + 'A');
    switch (ch) {
        case '\'': return pf::VK_OEM_7;
        case '`': return pf::VK_OEM_3;
        case '-': return pf::VK_OEM_MINUS;
        case '[': return pf::VK_OEM_4;
        case ']': return pf::VK_OEM_6;
        case '/': return pf::VK_OEM_2;
        case '\\': return pf::VK_OEM_5;
        case ';': return pf::VK_OEM_1;
        case '=': return pf::VK_OEM_PLUS;
        case ',': return pf::VK_OEM_COMMA;
        case '.': return pf::VK_OEM_PERIOD;
        case ' ': return pf::VK_SPACE;
        default: return 0;
    }
}

void InitKeyNameTable() {
    std::call_once(g_nameTableInit, [] {
        // Row 132 - 11 = 121 is the first punctuation row, the one named by the apostrophe.
        KeyNameRow* rows = g_KeyNameTable + (kKeyNameRows - kPunctuationCount);
        for (size_t i = 0; i < kPunctuationCount; ++i) {
            const uint16_t code = KeyCodeForChar(kPunctuation[i]) & 0xFF;
            // Written only when the layout differs, so readers of an unchanged row never race.
            if (code != 0 && rows[i].code != code) rows[i].code = code;
        }
    });
}

void InitHotkeyKeyTable() {
    std::call_once(g_aloneTableInit, [] {
        for (int d = 0; d < 10; ++d) {
            const uint16_t code = KeyCodeForChar(static_cast<char>('0' + d)) & 0xFF;
            // The digit '7' has code 55 and belongs at entry 13 + 7 = 20. A code of 0 means no
            // key, and the built-in entry then stays.
            if (code != 0 && g_HotkeyAloneKeys[13 + d] != code) g_HotkeyAloneKeys[13 + d] = code;
        }
        // Entry 24 + i pairs with character i, so the backslash, at position 6, belongs at entry
        // 30.
        for (size_t i = 0; i < kPunctuationCount; ++i) {
            const uint16_t code = KeyCodeForChar(kPunctuation[i]) & 0xFF;
            if (code != 0 && g_HotkeyAloneKeys[24 + i] != code) g_HotkeyAloneKeys[24 + i] = code;
        }
    });
}

const char* GetVirtualKeyName(uint16_t virtualKey) {
    // A linear scan in table order, so of two rows with the same code the earlier one gives the
    // name. The pointer returned leads into the static table and stays valid for the whole run.
    for (const KeyNameRow& row : g_KeyNameTable)
        if (row.code == virtualKey) return row.name;
    return nullptr;
}

bool IsHotkeyAloneKey(uint16_t virtualKey) {
    for (uint16_t code : g_HotkeyAloneKeys)
        if (code == virtualKey) return true;
    return false;
}

// Flags 0x0C (0x08 Ctrl and 0x04 Shift) with key 116 add "Ctrl", "Shift" and "F5" in turn. Bits
// without a row in the modifier table, such as kKeyFlagVirtual, add nothing.
std::string BuildKeyTextFromFlags(uint8_t flags, uint16_t virtualKey) {
    std::string text;
    // The separator goes in before a part, and only when text is already there, so a missing
    // modifier or a nameless key leaves no stray plus sign.
    auto add = [&text](const char* part) {
        if (!text.empty()) text += '+';
        text += part;
    };
    for (const KeyModifierRow& m : g_KeyModifierTable)
        if (flags & m.flag) add(m.name);
    if (virtualKey != 0)
        if (const char* name = GetVirtualKeyName(virtualKey)) add(name);
    return text;
}

std::string BuildKeyText(bool ctrl, bool alt, bool shift, uint16_t virtualKey) {
    const uint8_t flags = static_cast<uint8_t>((ctrl ? kKeyFlagCtrl : 0) | (alt ? kKeyFlagAlt : 0) |
                                               (shift ? kKeyFlagShift : 0));
    return BuildKeyTextFromFlags(flags, virtualKey);
}

std::string CurrentKeyText(uint16_t virtualKey) {
    // GetKeyState sets the high bit while a key is down, which makes the result negative; the low
    // bit is only the toggle state and must not count.
    return BuildKeyText(pf::GetKeyState(static_cast<int>(pf::VK_CONTROL)) < 0,
                        pf::GetKeyState(static_cast<int>(pf::VK_MENU)) < 0,
                        pf::GetKeyState(static_cast<int>(pf::VK_SHIFT)) < 0, virtualKey);
}
