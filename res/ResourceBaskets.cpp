// Resource table: the basket window (form 231, menu 489) and its texts.
#include "platform/ui/Resource.h"
#include "platform/ui/WndTypes.h"
#include "platform/ui/doc/DocIds.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"
#include "res/ids/Baskets.h"

namespace res {
namespace {

using pf::ControlKind;

// Describes the basket window: a form with the basket names on the left and the lines of a basket
// on the right, its messages and its context menu. Ctl builds the single controls, BasketsForm
// puts them in order, and RegisterBaskets hands the results to pf. The order of the controls
// matters twice, for Tab and for which control lies on top.
constexpr uint32_t kVisible = 0x10000000;   // WS_VISIBLE
constexpr uint32_t kBorder = 0x00800000;    // WS_BORDER
constexpr uint32_t kVScroll = 0x00200000;   // WS_VSCROLL
constexpr uint32_t kTabStop = 0x00010000;   // WS_TABSTOP
constexpr uint32_t kAutoScroll = 0x80;      // ES_AUTOHSCROLL
constexpr uint32_t kDropList = 0x0003;      // CBS_DROPDOWNLIST
constexpr uint32_t kListNotify = 0x1;       // LBS_NOTIFY
// Keeps the basket names in text order, so a new name may land anywhere in the list and its index
// is not the order of creation.
constexpr uint32_t kListSort = 0x2;         // LBS_SORT
constexpr uint32_t kReport = 0x0001;        // LVS_REPORT
constexpr uint32_t kShowSelAlways = 0x0008; // LVS_SHOWSELALWAYS
constexpr uint32_t kEditLabels = 0x0200;    // LVS_EDITLABELS

// The 59 character limit and the reserved first characters are written into the texts, so a
// changed rule needs its message changed too.
constexpr pf::StringEntry kStrings[] = {
    {IDS_BK_NAME_RESERVED, "'*' または '@' で始まるバスケット名は使えません"},
    {IDS_BK_NAME_CHARACTER, "バスケット名にカンマや制御文字は使えません"},
    {IDS_BK_CELL_CHARACTER, "カンマや制御文字は入力できません"},
    {IDS_BK_NAME_TOO_LONG, "バスケット名は59文字以内で入力してください"},
};

// Adds kVisible itself, so callers pass just the extra bits and the labels and frames can leave
// the style out.
pf::ControlTemplate Ctl(uint32_t id, ControlKind kind, const char* text, pf::DlgRect r, uint32_t style = 0) {
  return {id, kind, text, r, kVisible | style, 0, {}};
}

// The window places every control itself when it is sized; the rectangles here are its first
// layout in dialog units.
pf::DialogTemplate BasketsForm() {
  pf::DialogTemplate d;
  d.id = IDD_BASKETS;
  d.isForm = true;
  d.style = 0x40000000;   // WS_CHILD
  d.fontFace = "MS Sans Serif";
  d.pointSize = 8;
  d.rect = {0, 0, 560, 220};
  // A reference, so the pushes below land in the template that is returned.
  auto& c = d.controls;
  c.push_back(Ctl(IDC_BK_NAME_LABEL, ControlKind::Static, "名前リスト", {6, 13, 90, 10}));
  c.push_back(Ctl(IDC_BK_NAME_LIST, ControlKind::ListBox, "", {6, 26, 90, 140},
                  kBorder | kVScroll | kTabStop | kListNotify | kListSort));
  c.push_back(Ctl(IDC_BK_NAME_EDIT, ControlKind::Edit, "", {6, 170, 90, 14}, kBorder | kTabStop | kAutoScroll));
  c.push_back(Ctl(IDC_BK_ADD_BASKET, ControlKind::PushButton, "追加", {10, 192, 40, 14}, kTabStop));
  c.push_back(Ctl(IDC_BK_DELETE_BASKET, ControlKind::PushButton, "削除", {53, 192, 40, 14}, kTabStop));
  // LVS_SHOWSELALWAYS keeps the selected lines marked when the focus moves to a button, so the
  // user still sees them while pressing the one that sends the selection. LVS_EDITLABELS allows
  // typing into the item label in place.
  c.push_back(Ctl(IDC_BK_GRID, ControlKind::ListControl, "", {105, 14, 447, 160},
                  kBorder | kTabStop | kReport | kShowSelAlways | kEditLabels));
  c.push_back(Ctl(IDC_BK_IMPORT_LABEL, ControlKind::Static, "ポジションをインポート", {106, 180, 80, 10}));
  // The height of 60 is that of the opened list; closed, the box takes one line beside the
  // buttons.
  c.push_back(Ctl(IDC_BK_IMPORT_LIST, ControlKind::ComboDropList, "", {106, 192, 66, 60}, kTabStop | kDropList));
  c.push_back(Ctl(IDC_BK_ADD_LINE, ControlKind::PushButton, "追加", {176, 192, 52, 14}, kTabStop));
  c.push_back(Ctl(IDC_BK_DELETE_LINE, ControlKind::PushButton, "削除", {230, 192, 52, 14}, kTabStop));
  c.push_back(Ctl(IDC_BK_SEND_ALL, ControlKind::PushButton, "送信完了", {286, 192, 66, 14}, kTabStop));
  c.push_back(Ctl(IDC_BK_SEND_TARGET, ControlKind::PushButton, "ターゲット送信", {354, 192, 66, 14}, kTabStop));
  c.push_back(Ctl(IDC_BK_SEND_SELECTED, ControlKind::PushButton, "選択送信完了", {422, 192, 66, 14}, kTabStop));
  c.push_back(Ctl(IDC_BK_COST, ControlKind::PushButton, "経費計算", {490, 192, 62, 14}, kTabStop));
  // The frames go last, to the bottom of the z-order: they enclose controls, and a click or a
  // repaint inside them belongs to those controls.
  c.push_back(Ctl(IDC_BK_NAME_GROUP, ControlKind::GroupBox, "バスケットタイトル",
                  {3, 3, 97, 210}));
  // Covers 103 to 555 across and 3 to 213 down, around the grid and the button row, whose last
  // button ends at 552.
  c.push_back(Ctl(IDC_BK_GRID_GROUP, ControlKind::GroupBox, "バスケット詳細",
                  {103, 3, 452, 210}));
  return d;
}

}  // namespace

void RegisterBaskets() {
  pf::RegisterStrings(kStrings);
  pf::RegisterDialog(BasketsForm());
  // The single outer popup is the context menu itself and its entries are what the user sees; the
  // name Baskets is just its title.
  pf::RegisterMenu({IDR_BASKETS_CONTEXT,
                    {pf::MenuPopup("Baskets",
                                   {pf::MenuItem(ID_BK_IMPORT_CSV, "バスケットデータをExcel CSVファイルにインポート "),
                                    pf::MenuItem(ID_BK_EXPORT_CSV, "バスケットデータをExcel CSVファイルにエクスポート"),
                                    pf::MenuItem(ID_BK_ALWAYS_ON_TOP, "常に上部に"),
                                    pf::MenuSeparator(),
                                    pf::MenuItem(pf::ID_FILE_SAVE_AS, "名前を付けて保存...")})}});
}

}  // namespace res
