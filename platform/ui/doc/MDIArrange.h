#pragma once
// Where windows go when the program places several at once (a layout, the default layout):
// inside the window area, each at least at its useful size, in a grid when that fits and in a
// cascade when it does not. Pure geometry, so it is tested without windows.
// The decoration is the room a child frame's caption and border take outside its rectangle
// (the presenter draws them there and says how much with SetMDIChildDecoration).
#include <vector>

#include "platform/gdi/Types.h"

namespace pf {

void SetMDIChildDecoration(const RECT& outside);   // left, top, right, bottom widths
RECT GetMDIChildDecoration();

// Tiles (without decoration, in `area`'s coordinates) for windows of the useful sizes `useful`,
// in that order: rows of equal cells filled left to right, the last row's windows sharing its
// whole width. Of every column count, the grid whose most squeezed window keeps the largest
// share of its useful size (then the one with the most room to spare; then, with `rows`, the
// fewer columns, else the more).
std::vector<RECT> TileWindows(const RECT& area, const std::vector<SIZE>& useful, const RECT& decoration, bool rows = true);

// The rectangles (without decoration, in `area`'s coordinates) for windows of the useful sizes
// `useful`, in that order: the tiles when every window's useful size fits its cell, else a
// cascade with each window at its useful size (as much as the area holds), stepping by `step`
// and starting again at the top left before a window would leave the area; the last one is
// meant to be in front.
std::vector<RECT> ArrangeWindows(const RECT& area, const std::vector<SIZE>& useful, const RECT& decoration, int step);

// `rect` moved and grown as little as needed to lie, with its decoration, inside `area` and
// to be at least `useful` (as much of it as the area holds).
RECT FitWindow(const RECT& area, RECT rect, SIZE useful, const RECT& decoration);

}  // namespace pf
