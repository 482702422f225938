#pragma once
// What the three lower panes of the trade manager's frame share while they are empty.
// User-interface thread only.
#include <string_view>

namespace pf {
class DC;
class View;
}  // namespace pf

// Sets the pane's splitter row to the height stored in the trade manager's document and lays
// the splitter out again; nothing when the pane has no such document or splitter.
void ApplyStoredRowHeight(pf::View& pane, int row);
// The pane's caption at its top left on the dialog background.
void DrawPaneCaption(pf::View& pane, pf::DC* dc, std::string_view caption);
