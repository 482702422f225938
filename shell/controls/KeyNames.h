#pragma once
// The key-name table of the hotkeys: the display name of a virtual key ("F5", "A", "Up",
// "Num 4") as key combinations are written ("Ctrl+Shift+F5"). The hotkey subsystem keeps
// its own tables; this is the shared lookup the edits need.
// Threading: the table is built once (InitKeyNameTable, or on first use) and then only read.
#include <cstdint>

// Builds the table; calling it again does nothing.
void InitKeyNameTable();
// The key's name, or null when the code has none (the modifiers themselves have none).
const char* GetVirtualKeyName(uint16_t virtualKey);
