// Resource table: Ticker (the ticker's form and menus, the symbol list dialog).
#include "platform/ui/Resource.h"
#include "platform/ui/WndTypes.h"
#include "platform/ui/doc/DocIds.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"

namespace res {
namespace {

using pf::ControlKind;

// Describes the ticker window's form, its menu bar and context menu, and the dialog that edits its
// symbol list. RegisterTicker registers them all. ViewCommands builds the window's commands for
// both menus, and DataWindowMenu adds the file menu and the shared pop-ups to the bar. The style
// constants are only valid for the control class named beside them, as several values coincide.
constexpr uint32_t kVisible = 0x10000000;    // WS_VISIBLE
constexpr uint32_t kBorder = 0x00800000;     // WS_BORDER
constexpr uint32_t kTabStop = 0x00010000;    // WS_TABSTOP
constexpr uint32_t kGroup = 0x00020000;      // WS_GROUP
constexpr uint32_t kVScroll = 0x00200000;    // WS_VSCROLL
constexpr uint32_t kAutoHScroll = 0x80;      // ES_AUTOHSCROLL
constexpr uint32_t kUpperCase = 0x8;         // ES_UPPERCASE
constexpr uint32_t kNotify = 0x1;            // LBS_NOTIFY
// Comes to 0x80C80080. The 0x80 here is a dialog style and has nothing to do with kAutoHScroll,
// which has the same value for edits.
constexpr uint32_t kDialogStyle = 0x80C80000 | 0x80;   // pop-up, caption, system menu, modal frame

// The print list fills the form; the window sizes it to its client area.
pf::DialogTemplate TickerForm() {
  constexpr uint32_t kReport = 0x0001;         // LVS_REPORT
  constexpr uint32_t kShowSelAlways = 0x0008;  // LVS_SHOWSELALWAYS
  constexpr uint32_t kNoSortHeader = 0x8000;   // LVS_NOSORTHEADER
  constexpr uint32_t kOwnerData = 0x1000;      // LVS_OWNERDATA
  pf::DialogTemplate d;
  d.id = IDD_TICKER;
  d.isForm = true;
  d.style = 0x40000000;   // WS_CHILD
  d.fontFace = "MS Sans Serif";
  d.pointSize = 8;
  d.rect = {0, 0, 300, 200};
  // kOwnerData makes this a virtual list: it holds only a row count and asks for the texts when
  // drawing. kNoSortHeader stops the column headers from acting as buttons.
  d.controls = {{IDC_TICKER_LIST, ControlKind::ListControl, "", {0, 0, 300, 200},
                 kVisible | kBorder | kTabStop | kReport | kShowSelAlways | kNoSortHeader | kOwnerData, 0, {}}};
  return d;
}

// A style passed in replaces the default instead of adding to it, so it must repeat kTabStop where
// that is wanted; labels pass 0.
pf::ControlTemplate Ctl(uint32_t id, ControlKind kind, const char* text, pf::DlgRect r, uint32_t style = kTabStop) {
  return {id, kind, text, r, style, 0, {}};
}

// The add button is the default one, so Enter in the symbol field adds a symbol and does not close
// the dialog. Id 2 is IDCANCEL, which Esc triggers too.
pf::DialogTemplate SymbolEditDialog() {
  pf::DialogTemplate d;
  d.id = IDD_SYMBOL_EDIT;
  d.caption = "シンボル編集";
  d.style = kDialogStyle;
  d.fontFace = "ＭＳ Ｐゴシック";
  d.pointSize = 9;
  d.rect = {0, 0, 236, 196};
  // The list box has no sort style, so it keeps the order of insertion, which the up and down
  // buttons rely on.
  d.controls = {
      Ctl(pf::IDC_STATIC, ControlKind::Static, "シンボル : ", {8, 10, 40, 8}, 0),
      Ctl(IDC_SE_SYMBOL, ControlKind::Edit, "", {50, 8, 90, 14}, kTabStop | kBorder | kAutoHScroll | kUpperCase),
      Ctl(IDC_SE_ADD, ControlKind::DefPushButton, "追加", {146, 8, 82, 14}, kTabStop | kGroup),
      Ctl(IDC_SE_ADD_POSITIONS, ControlKind::PushButton, "オープンポジションを追加", {8, 28, 132, 14}),
      Ctl(IDC_SE_LIST, ControlKind::ListBox, "", {8, 48, 132, 120}, kTabStop | kBorder | kVScroll | kNotify),
      Ctl(IDC_SE_UP, ControlKind::PushButton, "上", {146, 48, 82, 14}),
      Ctl(IDC_SE_DOWN, ControlKind::PushButton, "下", {146, 66, 82, 14}),
      Ctl(IDC_SE_DELETE, ControlKind::PushButton, "削除", {146, 88, 82, 14}),
      Ctl(IDC_SE_DELETE_ALL, ControlKind::PushButton, "全削除", {146, 106, 82, 14}),
      Ctl(IDC_SE_IMPORT, ControlKind::PushButton, "インポート", {146, 128, 82, 14}),
      Ctl(IDC_SE_EXPORT, ControlKind::PushButton, "エクスポート", {146, 146, 82, 14}),
      Ctl(IDC_SE_OK, ControlKind::PushButton, "OK", {60, 174, 56, 14}, kTabStop | kGroup),
      Ctl(2, ControlKind::PushButton, "キャンセル", {124, 174, 56, 14}),
  };
  return d;
}

// Both menus get the same six commands; the context menu also gets a separator and the save-as
// command.
std::vector<pf::MenuItemTemplate> ViewCommands(bool contextMenu) {
  std::vector<pf::MenuItemTemplate> items = {
      pf::MenuItem(ID_TK_FONT, "フォント"),       pf::MenuItem(ID_TK_BACK_COLOR, "背景色"),
      pf::MenuItem(ID_TK_CUSTOMIZE, "カスタマイズ"), pf::MenuItem(ID_TK_SYMBOLS, "シンボル編集"),
      pf::MenuItem(ID_TK_COLUMNS, "欄"),          pf::MenuItem(ID_TK_ALWAYS_ON_TOP, "常に上部に")};
  if (contextMenu) {
    items.push_back(pf::MenuSeparator());
    items.push_back(pf::MenuItem(pf::ID_FILE_SAVE_AS, "名前をつけて 保存..."));
  }
  return items;
}

}  // namespace

void RegisterTicker() {
  pf::RegisterDialog(TickerForm());
  pf::RegisterDialog(SymbolEditDialog());

  // Leaves out the options argument, so the defaults of DataWindowMenu's declaration apply.
  pf::RegisterMenu(DataWindowMenu(IDR_TICKER_MENU, {pf::MenuPopup("ティッカー", ViewCommands(false))}));
  pf::RegisterMenu({IDR_TICKER_CONTEXT, {pf::MenuPopup("ティッカー", ViewCommands(true))}});
}

}  // namespace res
