// Resource table: TopList.
#include "platform/ui/Resource.h"
#include "platform/ui/WndTypes.h"
#include "platform/ui/doc/DocIds.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"
#include "res/ids/TopList.h"

namespace res {
namespace {

using pf::ControlKind;

// The window places the four controls itself (one or two panes); the template only makes them.
pf::DialogTemplate TopListForm() {
  constexpr uint32_t kVisible = 0x10000000;    // WS_VISIBLE
  constexpr uint32_t kBorder = 0x00800000;     // WS_BORDER
  constexpr uint32_t kTabStop = 0x00010000;    // WS_TABSTOP
  constexpr uint32_t kVScroll = 0x00200000;    // WS_VSCROLL
  constexpr uint32_t kReport = 0x0001;         // LVS_REPORT
  constexpr uint32_t kShowSelAlways = 0x0008;  // LVS_SHOWSELALWAYS
  constexpr uint32_t kOwnerData = 0x1000;      // LVS_OWNERDATA
  // Both panes' lists take this one style, so a change here reaches the left and the right list
  // alike.
  constexpr uint32_t kList = kVisible | kBorder | kTabStop | kReport | kShowSelAlways | kOwnerData;
  pf::DialogTemplate d;
  d.id = IDD_TOP_LIST;
  d.isForm = true;
  d.style = 0x40000000;   // WS_CHILD
  d.fontFace = "MS Sans Serif";
  d.pointSize = 8;
  d.rect = {0, 0, 360, 220};
  // Only the left pair starts visible. The right combo lacks kVisible and the right list has it
  // masked out, so the form comes up as a single pane until the window shows the other two. A
  // combo's height of 200 covers its opened drop-down list, which is why it may overlap the list
  // that starts at 13. The panes span 1 to 179 and 181 to 359 of the 360 units.
  d.controls = {
      {IDC_TOP_LEFT_COMBO, ControlKind::ComboDropList, "", {1, 0, 178, 200}, kVisible | kTabStop | kVScroll, 0, {}},
      {IDC_TOP_LEFT_LIST, ControlKind::ListControl, "", {1, 13, 178, 205}, kList, 0, {}},
      {IDC_TOP_RIGHT_COMBO, ControlKind::ComboDropList, "", {181, 0, 178, 200}, kTabStop | kVScroll, 0, {}},
      {IDC_TOP_RIGHT_LIST, ControlKind::ListControl, "", {181, 13, 178, 205}, kList & ~kVisible, 0, {}},
  };
  return d;
}

// Always-on-top belongs to both versions here, so the flag adds only a separator and the save-as
// command, which the menu bar already offers through the file pop-up of DataWindowMenu.
std::vector<pf::MenuItemTemplate> ViewCommands(bool contextMenu) {
  std::vector<pf::MenuItemTemplate> items = {
      pf::MenuItem(ID_TL_ONE_TABLE, "1テーブル"), pf::MenuItem(ID_TL_TWO_TABLES, "2テーブル"), pf::MenuSeparator(),
      pf::MenuItem(ID_TL_FONT, "フォント"),       pf::MenuItem(ID_TL_COLORS, "色..."),
      pf::MenuItem(ID_TL_ALWAYS_ON_TOP, "常に上部に")};
  if (contextMenu) {
    items.push_back(pf::MenuSeparator());
    items.push_back(pf::MenuItem(pf::ID_FILE_SAVE_AS, "名前をつけて 保存..."));
  }
  return items;
}

}  // namespace

void RegisterTopList() {
  pf::RegisterDialog(TopListForm());

  // Passing no options leaves the defaults of DataWindowMenuOptions in force: the save items are
  // kept and the general close-all command is used.
  pf::RegisterMenu(DataWindowMenu(IDR_TOP_LIST_MENU, {pf::MenuPopup("トップ店", ViewCommands(false))}));
  pf::RegisterMenu({IDR_TOP_LIST_CONTEXT, {pf::MenuPopup("トップ店", ViewCommands(true))}});
}

}  // namespace res
