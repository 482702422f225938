#pragma once
// The text editing both the edit control and the edit part of a combo box do: a selection
// (anchor and caret, in characters) over UTF-8 text, typing, deleting and caret moves.
// Plain data; its owner guards it.
#include <string>
#include <string_view>

#include "platform/ui/Types.h"

namespace pf {

struct EditCore {
    size_t anchor = 0;   // characters
    size_t caret = 0;

    size_t SelMin() const { return anchor < caret ? anchor : caret; }
    size_t SelMax() const { return anchor < caret ? caret : anchor; }
    void Clamp(std::string_view text);
    // start -1: no selection (caret at the end of the old selection's ... start); end -1: the end.
    void SetSel(std::string_view text, int start, int end);
    // Replaces the selection with `insert` (cut to `room` characters); the caret follows it.
    // Returns the new text.
    std::string Replace(std::string_view text, std::string_view insert) ;
    // Key moves: left/right by character, home/end of the line (the text for single-line),
    // up/down by line. extend keeps the anchor.
    void Move(std::string_view text, UINT vk, bool extend);
    // Backspace/Delete: the new text, or false when nothing to delete.
    bool Erase(std::string& text, bool forward);
};

}  // namespace pf
