#pragma once
// Keys typed into text fields, and the translation of key messages by accelerator tables that
// leaves such keys to the field. Every accelerator and hotkey table is translated here, so a
// printable key aimed at a field is text in every window, whatever it is bound to.
//
// Threading: user-interface thread only.
#include <span>

#include "platform/ui/Resource.h"
#include "platform/ui/Types.h"

namespace pf {

class Wnd;

// Whether `w` is a field the user types text into, enabled: an edit or a rich edit that is not
// read-only, an editable combo box, a date or time field.
bool TakesTypedText(const Wnd* w);

// Whether a key-down types a printable character (no Ctrl, no Alt) into a field that takes typed
// text. Such a key is the field's: no accelerator or hotkey takes it.
bool KeyTypesIntoTextField(const MSG& msg);

// A pane that takes no text hands a character typed into it to the window it belongs to: the
// key-down goes the way it would with the focus on `window` (pre-translation from there up, the
// window, the character), and true is returned. False (nothing done) for anything but a key-down
// that types a character, aimed at a window other than `window` that takes no typed text.
bool PassTypedKeyTo(const MSG& msg, Wnd* window);

// The entry of `table` a key message selects (null: none). A key-down matches the virtual-key
// entries by the Ctrl, Shift and Alt held now, a character the character entries; any other
// message, and a key that types into a text field, selects none.
const AccelEntry* TranslateKeyMessage(const MSG& msg, std::span<const AccelEntry> table);

}  // namespace pf
