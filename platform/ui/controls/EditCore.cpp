/*
 * Moves a selection over text and edits that text for it. The text is passed into each call and
 * not kept, so the positions are first limited to its length. They count characters and are turned
 * into byte offsets where the UTF-8 text is read or cut. After Replace or Erase the caret already
 * belongs to the new text, so the owner has to store that text.
 */
#include "platform/ui/controls/EditCore.h"

#include <algorithm>

#include "platform/ui/Keys.h"
#include "platform/ui/controls/Control.h"

namespace pf {

void EditCore::Clamp(std::string_view text) {
    const size_t n = Utf8Length(text);
    anchor = std::min(anchor, n);
    caret = std::min(caret, n);
}

// An end before start is kept that way: (4, 1) puts the anchor at 4 and the caret at 1, and SelMin
// and SelMax sort them out.
void EditCore::SetSel(std::string_view text, int start, int end) {
    const size_t n = Utf8Length(text);
    if (start < 0) {
        anchor = caret = std::min(caret, n);
        return;
    }
    anchor = std::min(static_cast<size_t>(start), n);
    caret = end < 0 ? n : std::min(static_cast<size_t>(end), n);
}

// In "héllo" with characters 1 to 3 selected, the cut runs from byte 1 to byte 4, since 'é' takes
// two. Inserting "a" gives "halo" with the caret at 2.
std::string EditCore::Replace(std::string_view text, std::string_view insert) {
    Clamp(text);
    const size_t a = Utf8Offset(text, SelMin());
    const size_t b = Utf8Offset(text, SelMax());
    std::string out;
    out.reserve(text.size() - (b - a) + insert.size());
    out.append(text.substr(0, a));
    out.append(insert);
    out.append(text.substr(b));
    caret = anchor = SelMin() + Utf8Length(insert);
    return out;
}

namespace {
// Character index of the start of the line holding character `cp`, and its column.
void LineOf(std::string_view text, size_t cp, size_t* lineStart, size_t* column) {
    // Walks whole characters by skipping continuation bytes. In "ab\ncd", character 4 gives line
    // start 3 and column 1. The '\n' itself belongs to the line it ends.
    size_t start = 0, i = 0, pos = 0;
    while (pos < text.size() && i < cp) {
        const unsigned char c = static_cast<unsigned char>(text[pos]);
        ++pos;
        while (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80) ++pos;
        ++i;
        if (c == '\n') start = i;
    }
    *lineStart = start;
    *column = cp - start;
}
size_t LineEnd(std::string_view text, size_t lineStart) {
    size_t pos = Utf8Offset(text, lineStart), i = lineStart;
    while (pos < text.size() && text[pos] != '\r' && text[pos] != '\n') {
        ++pos;
        while (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80) ++pos;
        ++i;
    }
    return i;
}
}  // namespace

void EditCore::Move(std::string_view text, UINT vk, bool extend) {
    Clamp(text);
    const size_t n = Utf8Length(text);
    size_t c = caret;
    size_t ls, col;
    LineOf(text, c, &ls, &col);
    switch (vk) {
        case VK_LEFT:
            // Without Shift, an arrow key first collapses a selection to its edge on that side and
            // moves no further.
            if (!extend && anchor != caret) c = SelMin();
            else if (c > 0) c -= 1;
            break;
        case VK_RIGHT:
            if (!extend && anchor != caret) c = SelMax();
            else if (c < n) c += 1;
            break;
        case VK_HOME: c = ls; break;
        case VK_END: c = LineEnd(text, ls); break;
        case VK_UP:
            if (ls > 0) {
                size_t ps, pc;
                // Character ls - 1 is the '\n' that ends the line above, so LineOf returns that
                // line's start. The column is cut to the line's length when it is shorter.
                LineOf(text, ls - 1, &ps, &pc);
                c = std::min(ps + col, LineEnd(text, ps));
            }
            break;
        case VK_DOWN: {
            const size_t le = LineEnd(text, ls);
            size_t next = le;
            const size_t off = Utf8Offset(text, le);
            // Steps over an optional '\r' and a required '\n'. Without the '\n' this is the last
            // line and the caret stays.
            if (off < text.size() && text[off] == '\r') ++next;
            if (Utf8Offset(text, next) < text.size() && text[Utf8Offset(text, next)] == '\n') {
                ++next;
                c = std::min(next + col, LineEnd(text, next));
            }
            break;
        }
        default: return;
    }
    caret = c;
    if (!extend) anchor = c;
}

bool EditCore::Erase(std::string& text, bool forward) {
    Clamp(text);
    // With no selection, one is made over the neighbouring character, so that Replace does all the
    // removing.
    if (anchor == caret) {
        const size_t n = Utf8Length(text);
        if (forward) {
            if (caret >= n) return false;
            // A line break "\r\n" goes as one.
            const size_t off = Utf8Offset(text, caret);
            caret += (text.compare(off, 2, "\r\n") == 0) ? 2 : 1;
        } else {
            if (caret == 0) return false;
            const size_t off = Utf8Offset(text, caret);
            anchor = caret - ((off >= 2 && text.compare(off - 2, 2, "\r\n") == 0) ? 2 : 1);
        }
    }
    // Replace builds a separate string while reading the old text, so assigning over its source
    // afterwards does no harm.
    text = Replace(text, {});
    return true;
}

}  // namespace pf
