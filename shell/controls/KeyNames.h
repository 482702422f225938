#pragma once
// Key names and key texts of the hotkeys.
//
// A key text is the printable form of a key combination: the held modifiers in the fixed order
// "Ctrl", "Alt", "Shift", then the key's name from the key-name table, joined by "+"
// ("Ctrl+Shift+F5", "F5"). Order templates and hotkey scripts are found by exact comparison
// with it, and files written by earlier versions of the program hold these texts, so the
// names ("RETURN", "NUMPAD4", "ESCAPE" ...) are kept exactly as the table has them.
//
// Tables: the key-name table (132 rows, first match wins), the modifier table (its order fixes
// the order of modifiers in a key text) and the keys a hotkey may use without a modifier.
// Threading: InitKeyNameTable and InitHotkeyKeyTable run once on the user-interface thread
// before any key text is built (the main frame's creation); afterwards the tables are only read.
#include <cstddef>
#include <cstdint>
#include <string>

// The accelerator flags of a combination.
inline constexpr uint8_t kKeyFlagVirtual = 0x01;
inline constexpr uint8_t kKeyFlagShift = 0x04;
inline constexpr uint8_t kKeyFlagCtrl = 0x08;
inline constexpr uint8_t kKeyFlagAlt = 0x10;

struct KeyNameRow {
    uint16_t code;
    char name[16];   // at most 15 characters and a terminator
};
inline constexpr size_t kKeyNameRows = 132;
extern KeyNameRow g_KeyNameTable[kKeyNameRows];

struct KeyModifierRow {
    uint8_t flag;
    const char* name;
};
// Ctrl, Alt, Shift.
extern const KeyModifierRow g_KeyModifierTable[3];

// The keys a hotkey may use without a modifier: F1..F12, Escape, the digits, NUMPAD0 and the
// eleven punctuation keys.
inline constexpr size_t kHotkeyAloneKeys = 35;
extern uint16_t g_HotkeyAloneKeys[kHotkeyAloneKeys];

// The virtual key that types `ch` on the keyboard layout in use (a US layout here); 0 when no
// key types it. Only the low byte of the platform's answer is kept, as the tables need.
uint16_t KeyCodeForChar(char ch);

// Sets the codes of the eleven punctuation rows from the keyboard layout. Calling it again
// does nothing.
void InitKeyNameTable();
// Sets the codes of the digit and punctuation entries of the allowed-alone keys from the
// keyboard layout. Calling it again does nothing.
void InitHotkeyKeyTable();

// The key's name: the first row of the key-name table with the code, or null when the code has
// none.
const char* GetVirtualKeyName(uint16_t virtualKey);
// Whether the key may make a hotkey without a modifier.
bool IsHotkeyAloneKey(uint16_t virtualKey);

// The key text of a combination: the held modifiers and the key's name (a key without a name,
// or key 0, adds nothing): BuildKeyText(true, false, true, F5) is "Ctrl+Shift+F5".
std::string BuildKeyText(bool ctrl, bool alt, bool shift, uint16_t virtualKey);
// The same from accelerator flags (kKeyFlagCtrl, kKeyFlagAlt, kKeyFlagShift).
std::string BuildKeyTextFromFlags(uint8_t flags, uint16_t virtualKey);
// The key text of `virtualKey` with the modifiers as the keyboard state holds them now. A
// window that looks a template up at a key-down builds the text from what is really held, so
// a modifier kept down across two keys always belongs to the key it is pressed with.
std::string CurrentKeyText(uint16_t virtualKey);
