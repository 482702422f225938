#pragma once
// The on-screen check that no text of a window is cut: labels, check boxes, radio buttons and
// group captions narrower than their text or cut in height, read-only edits narrower or lower
// than the value the window wrote into them, list headers narrower than their titles, list cells
// (the rows on screen) narrower than their values or hidden in part under the rows' right edge (a
// scroll bar), tabs cut by the bar's edge or under a control drawn over them, texts cut by the
// window's own edge, texts the presenter painted cut, two texts of a line run together, controls
// under the top edge of their group box's frame, and list rows that stop short of the list's edge
// beside a strip of a background that reads as unpainted (a book list's black). Push buttons are
// left out: the presenter fits their captions.
// Qt thread only.
#include <string>
#include <vector>

#include "tests/gui_e2e/Driver.h"

class QWidget;

namespace gui_e2e {

// One line per cut text under `root` (its visible widgets): what it is, the text, the room.
// Without `painted`, the texts the presenter painted cut are left out: a window partly under
// another paints through a clip, and its list cannot tell that clip from a cut.
std::vector<std::string> CutTexts(const QWidget* root, bool painted = true);

// The widget that frames the window `w` belongs to: its MDI child frame, else its top level.
QWidget* FrameOf(QWidget* w);

// A step that passes when nothing is cut in the frame of the widget `window` finds. With
// KV_E2E_TEXTS_REPORT set in the environment it only prints what is cut ("TEXTCUT" lines).
void CheckTextsWhole(Driver& d, const std::string& step, const Driver::Finder& window);

}  // namespace gui_e2e
