#pragma once
// Places a row of labels and values left to right, each in its share of the row, so that a
// label is never narrower than its text in its own font: the item after a widened label gives
// up the difference, and the pairs keep their places. The data windows lay their Level I rows
// out with it, whatever font the user chose and however narrow the window is.
// User-interface thread only.
#include <climits>
#include <span>

#include "platform/ui/Wnd.h"

struct TextRowItem {
    pf::Wnd* wnd = nullptr;   // null: a gap of `share` pixels
    int share = 0;            // pixels of the row this item takes
    bool fitText = false;     // a label: at least as wide as its text
    int inset = 0;            // the window starts this far into its share
};

// The width a window's text takes in its own font (its window text, "&&" as one "&").
int TextWidthOf(const pf::Wnd& wnd);

// Places the items from `x` on the line `top`, `height` high; the x after the last item. A row
// that would end past `right` (the window's edge) takes the difference from its values.
int PlaceTextRow(std::span<const TextRowItem> items, int x, int top, int height, int right = INT_MAX);
