// Resource table: InfoBar.
#include "platform/ui/Resource.h"
#include "platform/ui/WndTypes.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/doc/DocIds.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"
#include "res/ids/InfoBar.h"

namespace res {
namespace {

using pf::ControlKind;

// Builds the info bar's form, menus and document string as data and hands them to the platform's
// resource registry. RegisterInfoBar is the entry point: it registers the string, then the form
// from InfoBarForm, then two menus that both draw on ViewCommands. IDR_INFO_BAR_MENU keys the
// document string as well as the menu bar, so the two must keep the same id. The string's fields
// are told apart by position between newlines, and the leading newline leaves the first one empty.
constexpr pf::StringEntry kStrings[] = {
    {IDR_INFO_BAR_MENU, "\nInfoBarView\nInfoBarView\nInfoBarView Files (*.inf)\n.inf\nInfoBarView.Document\nInfoBarView Document"},
};

// Labels on the left, bordered read-only values on the right; the view places every control
// itself (a column or a row), so these rectangles only matter before its first layout.
pf::DialogTemplate InfoBarForm() {
  constexpr uint32_t kVisible = 0x10000000;   // WS_VISIBLE
  constexpr uint32_t kBorder = 0x00800000;    // WS_BORDER
  constexpr uint32_t kVScroll = 0x00200000;   // WS_VSCROLL
  // Auto-scroll lets a value longer than its box be held in full; read-only still allows selecting
  // and copying it.
  constexpr uint32_t kValue = kVisible | kBorder | pf::ES_READONLY | pf::ES_AUTOHSCROLL;
  pf::DialogTemplate d;
  d.id = IDD_INFO_BAR;
  d.isForm = true;
  d.style = 0x40000000;   // WS_CHILD
  d.fontFace = "MS Sans Serif";
  d.pointSize = 8;
  d.rect = {0, 0, 160, 150};
  struct Row {
    uint32_t label;
    const char* text;
    uint32_t value;
  };
  // The double ampersand in one label shows as a single one, because a static control takes a lone
  // ampersand as an accelerator mark.
  const Row rows[] = {
      {IDC_IB_MARKET_TIME_LABEL, "マーケット時間", IDC_IB_MARKET_TIME},
      {IDC_IB_DJIA_LABEL, "DJIA", IDC_IB_DJIA},
      {IDC_IB_NASDAQ_LABEL, "Nasdaq", IDC_IB_NASDAQ},
      {IDC_IB_SP_LABEL, "S&&P", IDC_IB_SP},
      {IDC_IB_BUYING_POWER_LABEL, "デイトレーディング購買力", IDC_IB_BUYING_POWER},
      {IDC_IB_PROFIT_LOSS_LABEL, "損益", IDC_IB_PROFIT_LOSS},
      {IDC_IB_UNREALIZED_LABEL, "含み損益", IDC_IB_UNREALIZED},
      {IDC_IB_SHARES_LABEL, "トレード株数", IDC_IB_SHARES},
      {IDC_IB_FUTURES_LABEL, "先物枚数", IDC_IB_FUTURES},
      {IDC_IB_OPTIONS_LABEL, "オプション枚数", IDC_IB_OPTIONS},
  };
  // Nine rows of 12 units bring y to 108 for the combo row, then to 120, so the account box sits
  // at 122 and ends at 134 of the form's 150.
  int y = 0;
  for (const Row& r : rows) {
    d.controls.push_back({r.label, ControlKind::Static, r.text, {0, y, 80, 12}, kVisible, 0, {}});
    const uint32_t align = r.value == IDC_IB_MARKET_TIME ? pf::ES_CENTER : pf::ES_LEFT;
    d.controls.push_back({r.value, ControlKind::Edit, "", {80, y, 80, 12}, kValue | align, 0, {}});
    y += 12;
  }
  // The height of 60 covers the dropped list too; the closed box is one row high.
  d.controls.push_back({IDC_IB_COMBO, ControlKind::ComboDropList, "", {0, y, 80, 60}, kVisible | kVScroll | pf::CBS_DROPDOWNLIST, 0, {}});
  d.controls.push_back({IDC_IB_NA, ControlKind::Edit, "", {80, y, 80, 12}, kValue, 0, {}});
  y += 12;
  d.controls.push_back({IDC_IB_ACCOUNT, ControlKind::Edit, "", {0, y + 2, 160, 12}, kValue | pf::ES_CENTER, 0, {}});
  return d;
}

// The menu bar gets the two toggles; the context menu gets the same two plus a separator and the
// save command.
std::vector<pf::MenuItemTemplate> ViewCommands(bool contextMenu) {
  std::vector<pf::MenuItemTemplate> items = {pf::MenuItem(ID_IB_ALWAYS_ON_TOP, "常に上部に"),
                                             pf::MenuItem(ID_IB_HORIZONTAL, "水平")};
  if (contextMenu) {
    items.push_back(pf::MenuSeparator());
    items.push_back(pf::MenuItem(pf::ID_FILE_SAVE_AS, "名前をつけて 保存..."));
  }
  return items;
}

}  // namespace

void RegisterInfoBar() {
  pf::RegisterStrings(kStrings);
  pf::RegisterDialog(InfoBarForm());

  pf::RegisterMenu(DataWindowMenu(IDR_INFO_BAR_MENU, {pf::MenuPopup("情報バー", ViewCommands(false))}));
  pf::RegisterMenu({IDR_INFO_BAR_CONTEXT, {pf::MenuPopup("情報バー", ViewCommands(true))}});
}

}  // namespace res
