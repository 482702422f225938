// Resource table: Axe.
#include "platform/ui/Resource.h"
#include "platform/ui/WndTypes.h"
#include "platform/ui/doc/DocIds.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"
#include "res/ids/Axe.h"

namespace res {
namespace {

using pf::ControlKind;

// Registers the Axe window: its document string, a form with room for four tables, a window menu
// and a context menu. ViewCommands builds the entries for both menus, so table count, font and
// colour commands keep the same ids and order in them. The document string and the window menu
// share IDR_AXE_MENU and have to be renumbered together.
constexpr pf::StringEntry kStrings[] = {
    {IDR_AXE_MENU, "\nAxe\nAxe\nAxe Files (*.axe)\n.axe\nAxe.Document\nAxe Document"},
};

// Four tables side by side; the view lays out its symbol entries and lists by the table count.
pf::DialogTemplate AxeForm() {
  constexpr uint32_t kVisible = 0x10000000;      // WS_VISIBLE
  constexpr uint32_t kBorder = 0x00800000;       // WS_BORDER
  constexpr uint32_t kTabStop = 0x00010000;      // WS_TABSTOP
  constexpr uint32_t kReport = 0x0001;           // LVS_REPORT
  constexpr uint32_t kSingleSel = 0x0004;        // LVS_SINGLESEL
  constexpr uint32_t kAutoScroll = 0x0080;       // ES_AUTOHSCROLL
  pf::DialogTemplate d;
  d.id = IDD_AXE;
  d.isForm = true;
  d.style = 0x40000000;   // WS_CHILD
  d.fontFace = "MS Sans Serif";
  d.pointSize = 8;
  d.rect = {0, 0, 400, 160};
  // Report view gives the lists their columns and header; the other views of a list control do not
  // show them.
  const uint32_t list = kVisible | kBorder | kTabStop | kReport;
  // The tables repeat every 100 units: table 3 has its label at 202, its symbol entry at 240 and
  // its list at 200. Labels take four consecutive ids from IDC_AXE_LABEL_1, so the three after it
  // must stay free. The symbol entries lack kVisible and start hidden until code shows them. The
  // second list alone allows just one selected row, so selection code cannot assume the same rule
  // for the four lists.
  d.controls = {
      {IDC_AXE_LABEL_1, ControlKind::Static, "シンボル :", {2, 2, 36, 10}, kVisible, 0, {}},
      {IDC_AXE_LABEL_1 + 1, ControlKind::Static, "シンボル :", {102, 2, 36, 10}, kVisible, 0, {}},
      {IDC_AXE_LABEL_1 + 2, ControlKind::Static, "シンボル :", {202, 2, 36, 10}, kVisible, 0, {}},
      {IDC_AXE_LABEL_1 + 3, ControlKind::Static, "シンボル :", {302, 2, 36, 10}, kVisible, 0, {}},
      {IDC_AXE_HIDDEN_EDIT_1, ControlKind::Edit, "", {40, 1, 50, 12}, kBorder | kAutoScroll, 0, {}},
      {IDC_AXE_SYMBOL_2, ControlKind::Edit, "", {140, 1, 50, 12}, kBorder | kAutoScroll, 0, {}},
      {IDC_AXE_SYMBOL_3, ControlKind::Edit, "", {240, 1, 50, 12}, kBorder | kAutoScroll, 0, {}},
      {IDC_AXE_SYMBOL_4, ControlKind::Edit, "", {340, 1, 50, 12}, kBorder | kAutoScroll, 0, {}},
      {IDC_AXE_LIST_1, ControlKind::ListControl, "", {0, 14, 100, 146}, list, 0, {}},
      {IDC_AXE_LIST_2, ControlKind::ListControl, "", {100, 14, 100, 146}, list | kSingleSel, 0, {}},
      {IDC_AXE_LIST_3, ControlKind::ListControl, "", {200, 14, 100, 146}, list, 0, {}},
      {IDC_AXE_LIST_4, ControlKind::ListControl, "", {300, 14, 100, 146}, list, 0, {}},
  };
  return d;
}

// Without the flag the result is the four table counts and the settings submenu.
std::vector<pf::MenuItemTemplate> ViewCommands(bool contextMenu) {
  std::vector<pf::MenuItemTemplate> items = {
      pf::MenuItem(ID_AXE_ONE_TABLE, "1 テーブル"), pf::MenuItem(ID_AXE_TWO_TABLES, "2 テーブル"),
      pf::MenuItem(ID_AXE_THREE_TABLES, "3 テーブル"), pf::MenuItem(ID_AXE_FOUR_TABLES, "4 テーブル"),
      pf::MenuPopup("設定 ...", {pf::MenuItem(ID_AXE_FONT, "フォント"), pf::MenuItem(ID_AXE_BACK_COLOR, "背景色を設定"),
                                 pf::MenuItem(ID_AXE_TEXT_BACK_COLOR, "背景テキスト色を設定"),
                                 pf::MenuItem(ID_AXE_TEXT_COLOR, "テキスト色を設定")})};
  // The context menu gains a separator, always on top and Save As. They are appended last, so the
  // positions of the shared entries match in both menus.
  if (contextMenu) {
    items.push_back(pf::MenuSeparator());
    items.push_back(pf::MenuItem(ID_AXE_ALWAYS_ON_TOP, "常に上部に"));
    items.push_back(pf::MenuItem(pf::ID_FILE_SAVE_AS, "名前をつけて 保存..."));
  }
  return items;
}

}  // namespace

void RegisterAxe() {
  pf::RegisterDialog(AxeForm());
  pf::RegisterStrings(kStrings);

  pf::RegisterMenu(DataWindowMenu(IDR_AXE_MENU, {pf::MenuPopup("Axe", ViewCommands(false))}));
  // The entries are wrapped in one popup because Windows opens a context menu from a popup, not
  // from a menu bar.
  pf::RegisterMenu({IDR_AXE_CONTEXT, {pf::MenuPopup("Axe", ViewCommands(true))}});
}

}  // namespace res
