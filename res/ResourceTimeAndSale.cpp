// Resource table: TimeAndSale.
#include "platform/ui/Resource.h"
#include "platform/ui/WndTypes.h"
#include "platform/ui/doc/DocIds.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"

namespace res {
namespace {

using pf::ControlKind;

// The fields follow the order of an MFC document string: window title, document name, new-file
// name, filter text, extension, type id and type name. Position alone gives a field its meaning,
// so the leading newline has to stay: it marks the empty window title.
constexpr pf::StringEntry kStrings[] = {
    {IDR_TIME_AND_SALE_MENU,
     "\nTimeOfSale\nTimeOfSale\nTimeOfSale Files (*.tim)\n.tim\nTimeOfSale.Document\nTimeOfSale Document"},
};

// The list fills the form below the symbol entry, which the view makes itself.
pf::DialogTemplate TimeAndSaleForm() {
  constexpr uint32_t kVisible = 0x10000000;      // WS_VISIBLE
  constexpr uint32_t kBorder = 0x00800000;       // WS_BORDER
  constexpr uint32_t kTabStop = 0x00010000;      // WS_TABSTOP
  constexpr uint32_t kReport = 0x0001;           // LVS_REPORT
  // With this style the list view stores no row text. It asks its owner for each row it draws, so
  // the owner has to supply the row count and the cell texts.
  constexpr uint32_t kOwnerData = 0x1000;        // LVS_OWNERDATA
  constexpr uint32_t kNoSortHeader = 0x8000;     // LVS_NOSORTHEADER
  pf::DialogTemplate d;
  d.id = IDD_TIME_AND_SALE;
  d.isForm = true;
  d.style = 0x40000000;   // WS_CHILD
  d.fontFace = "MS Sans Serif";
  d.pointSize = 8;
  d.rect = {0, 0, 200, 200};
  // The list starts 14 units down and is 186 high, so it ends exactly at the form's lower edge of
  // 200.
  d.controls = {{IDC_TAS_LIST, ControlKind::ListControl, "", {0, 14, 200, 186},
                 kVisible | kBorder | kTabStop | kReport | kOwnerData | kNoSortHeader, 0, {}}};
  return d;
}

// Builds one pop-up's items for two uses. The context menu adds the always-on-top and save-as
// commands; the menu bar's version needs no save-as, since DataWindowMenu puts the save items in
// its file pop-up by default.
std::vector<pf::MenuItemTemplate> ViewCommands(bool contextMenu) {
  std::vector<pf::MenuItemTemplate> items = {
      pf::MenuItem(ID_TAS_FONT, "フォント"), pf::MenuItem(ID_TAS_BACK_COLOR, "背景色..."),
      pf::MenuItem(ID_TAS_CUSTOMIZE, "カスタマイズ"), pf::MenuItem(ID_TAS_COLUMNS, "欄")};
  if (contextMenu) {
    items.push_back(pf::MenuItem(ID_TAS_ALWAYS_ON_TOP, "常に上部に"));
    items.push_back(pf::MenuSeparator());
    items.push_back(pf::MenuItem(pf::ID_FILE_SAVE_AS, "名前をつけて 保存..."));
  }
  return items;
}

}  // namespace

void RegisterTimeAndSale() {
  pf::RegisterDialog(TimeAndSaleForm());
  pf::RegisterStrings(kStrings);

  pf::RegisterMenu(DataWindowMenu(IDR_TIME_AND_SALE_MENU, {pf::MenuPopup("タイム＆セール", ViewCommands(false))}));
  pf::RegisterMenu({IDR_TIME_AND_SALE_CONTEXT, {pf::MenuPopup("タイム＆セール", ViewCommands(true))}});
}

}  // namespace res
