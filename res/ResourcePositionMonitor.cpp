// Resource table: PositionMonitor.
#include "platform/ui/Resource.h"
#include "platform/ui/WndTypes.h"
#include "platform/ui/doc/DocIds.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"

namespace res {
namespace {

using pf::ControlKind;

// The list fills the form; the window sizes it to its client area.
pf::DialogTemplate PositionMonitorForm() {
  constexpr uint32_t kVisible = 0x10000000;    // WS_VISIBLE
  constexpr uint32_t kBorder = 0x00800000;     // WS_BORDER
  constexpr uint32_t kTabStop = 0x00010000;    // WS_TABSTOP
  constexpr uint32_t kReport = 0x0001;         // LVS_REPORT
  // With this style the list stores no row texts: it asks its parent for them as it draws, and the
  // window has to tell it the row count. The style can't be switched on or off once the control
  // exists.
  constexpr uint32_t kOwnerData = 0x1000;      // LVS_OWNERDATA
  pf::DialogTemplate d;
  d.id = IDD_POSITION_MONITOR;
  d.isForm = true;
  d.style = 0x40000000;   // WS_CHILD
  d.fontFace = "MS Sans Serif";
  d.pointSize = 8;
  d.rect = {0, 0, 320, 200};
  d.controls = {{IDC_POSITION_MONITOR_LIST, ControlKind::ListControl, "", {0, 0, 320, 200},
                 kVisible | kBorder | kTabStop | kReport | kOwnerData, 0, {}}};
  return d;
}

// Both menus take their first five commands from here, so a change to those reaches both. Passing
// true appends a separator and the save-as command, giving seven entries instead of five.
std::vector<pf::MenuItemTemplate> ViewCommands(bool contextMenu) {
  std::vector<pf::MenuItemTemplate> items = {pf::MenuItem(ID_PM_FONT, "フォント"), pf::MenuItem(ID_PM_BACK_COLOR, "背景色"),
                                             pf::MenuItem(ID_PM_CUSTOMIZE, "カスタマイズ"), pf::MenuItem(ID_PM_COLUMNS, "欄"),
                                             pf::MenuItem(ID_PM_ALWAYS_ON_TOP, "常に上部に")};
  if (contextMenu) {
    items.push_back(pf::MenuSeparator());
    items.push_back(pf::MenuItem(pf::ID_FILE_SAVE_AS, "名前をつけて 保存..."));
  }
  return items;
}

}  // namespace

void RegisterPositionMonitor() {
  pf::RegisterDialog(PositionMonitorForm());

  // The window menu passes false and so gets no save-as entry in this popup; the context menu
  // below passes true. They are registered under separate ids, though their popups share one
  // title.
  pf::RegisterMenu(DataWindowMenu(IDR_POSITION_MONITOR_MENU, {pf::MenuPopup("ポジションモニター", ViewCommands(false))}));
  pf::RegisterMenu({IDR_POSITION_MONITOR_CONTEXT, {pf::MenuPopup("ポジションモニター", ViewCommands(true))}});
}

}  // namespace res
