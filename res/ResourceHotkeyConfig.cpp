// Resource table: HotkeyConfig (the hotkey configuration dialog).
#include "platform/ui/Resource.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"

namespace res {
namespace {

using pf::ControlKind;

// No style in this table sets WS_VISIBLE, while the futures forms use the absence of that bit to
// mark a hidden control. Don't copy entries between the two without adapting the style.
constexpr uint32_t kTabStop = 0x00010000;   // WS_TABSTOP
// In Win32 a group starts at a control with this bit and runs until the next control that has it.
// Arrow keys move inside the group, and automatic radio buttons clear each other only within it.
constexpr uint32_t kGroup = 0x00020000;     // WS_GROUP
constexpr uint32_t kVScroll = 0x00200000;   // WS_VSCROLL
constexpr uint32_t kBorder = 0x00800000;    // WS_BORDER
constexpr uint32_t kAutoHScroll = 0x80;     // ES_AUTOHSCROLL
constexpr uint32_t kLbNotify = 0x1;         // LBS_NOTIFY
// A sorted list places items by text, so an item's index says nothing about the order in which it
// was added. Use the index the insertion returns, or data attached to the item.
constexpr uint32_t kLbSort = 0x2;           // LBS_SORT
constexpr uint32_t kLbOwnerDraw = 0x10;     // LBS_OWNERDRAWFIXED
// The owner draws the key rows, but this bit makes the list keep their text itself. It can then
// sort them by that text; without it, a sorted owner-drawn list has to ask its owner to compare
// items.
constexpr uint32_t kLbHasStrings = 0x40;    // LBS_HASSTRINGS
constexpr uint32_t kCbSort = 0x100;         // CBS_SORT
// The first number is WS_POPUP 0x80000000, WS_CAPTION 0x00C00000 and WS_SYSMENU 0x00080000 added
// together; 0x80 is DS_MODALFRAME. There is no sizing border, so the layout below stays at its
// fixed size.
constexpr uint32_t kDialogStyle = 0x80C80000 | 0x80;   // pop-up, caption, system menu, modal frame

// Unlike the combo and list styles below, this one has no WS_GROUP, so the edits add it at the
// call.
constexpr uint32_t kEdit = kTabStop | kBorder | kAutoHScroll;
constexpr uint32_t kCombo = kTabStop | kVScroll | kGroup;
constexpr uint32_t kList = kTabStop | kVScroll | kBorder | kGroup;

// Labels share one id and so can't be looked up singly. Text that changes at run time needs its
// own id and goes through Ctl, as IDC_HKC_USED_BY does. Style 0 also keeps labels out of the tab
// order.
pf::ControlTemplate Label(const char* text, pf::DlgRect r) {
  return {pf::IDC_STATIC, ControlKind::Static, text, r, 0, 0, {}};
}
// A style that is passed in replaces the default and doesn't add to it. That is why calls that
// want a group repeat kTabStop, and why a 0 takes the control out of the tab order.
pf::ControlTemplate Ctl(uint32_t id, ControlKind kind, const char* text, pf::DlgRect r,
                        uint32_t style = kTabStop) {
  return {id, kind, text, r, style, 0, {}};
}

pf::DialogTemplate HotkeyConfigDialog() {
  pf::DialogTemplate d;
  d.id = IDD_HOTKEY_CONFIG;
  d.caption = "ホットキーコンフィギュレーション";
  d.style = kDialogStyle;
  d.fontFace = "ＭＳ Ｐゴシック";
  d.pointSize = 9;
  d.rect = {0, 0, 396, 278};
  // The reference points into the local template, so the entries below are appended straight to
  // what is returned. Order matters here, because the groups depend on which control follows
  // which.
  auto& c = d.controls;

  // The commands and their keys.
  c.push_back(Label("コマンド:", {7, 7, 140, 8}));
  c.push_back(Ctl(IDC_HKC_COMMANDS, ControlKind::ListBox, "", {7, 17, 146, 106},
                  kList | kLbNotify | kLbSort));
  c.push_back(Label("現在のキー:", {7, 128, 140, 8}));
  c.push_back(Ctl(IDC_HKC_KEYS, ControlKind::ListBox, "", {7, 138, 146, 48},
                  kList | kLbNotify | kLbSort | kLbOwnerDraw | kLbHasStrings));
  c.push_back(Label("新規ショートカットキーを選択:", {7, 191, 146, 8}));
  c.push_back(Ctl(IDC_HKC_NEW_KEY, ControlKind::Edit, "", {7, 201, 146, 13}, kEdit | kGroup));
  c.push_back(Ctl(IDC_HKC_USED_BY_LABEL, ControlKind::Static, "現在は:", {7, 218, 34, 8}, 0));
  c.push_back(Ctl(IDC_HKC_USED_BY, ControlKind::Static, "", {43, 218, 110, 8}, 0));
  // The group opened here takes in the edit, delete and reset buttons, which don't carry the bit
  // themselves. Inserting a grouped control among them would split it.
  c.push_back(Ctl(IDC_HKC_ADD, ControlKind::PushButton, "新規追加", {7, 232, 46, 14}, kTabStop | kGroup));
  c.push_back(Ctl(IDC_HKC_EDIT, ControlKind::PushButton, "編集", {57, 232, 46, 14}));
  c.push_back(Ctl(IDC_HKC_DELETE, ControlKind::PushButton, "削除", {107, 232, 46, 14}));
  c.push_back(Ctl(IDC_HKC_RESET_ALL, ControlKind::PushButton, "全てリセット", {7, 252, 70, 14}));

  // The order template.
  c.push_back(Label("名前", {162, 9, 50, 8}));
  c.push_back(Ctl(IDC_HKC_NAME, ControlKind::Edit, "", {215, 7, 60, 13}, kEdit | kGroup));
  c.push_back(Ctl(IDC_HKC_SEPARATE, ControlKind::AutoCheckBox, "別窓にオーダーを表示", {282, 8, 108, 10},
                  kTabStop | kGroup));
  c.push_back(Ctl(IDC_HKC_SHARES_MODE, ControlKind::ComboDropList, "", {162, 25, 120, 60}, kCombo));
  c.push_back(Ctl(IDC_HKC_SHARES, ControlKind::Edit, "", {288, 25, 60, 13}, kEdit | kGroup));
  c.push_back(Label("デフォルト :", {162, 45, 50, 8}));
  c.push_back(Ctl(IDC_HKC_PRICE_BASE, ControlKind::ComboDropList, "", {215, 43, 60, 60}, kCombo));
  // Plus opens the group and minus joins it by having no group bit, so choosing one clears the
  // other. The dollar button's own group bit ends the pair; minus must stay directly after plus.
  c.push_back(Ctl(IDC_HKC_PLUS, ControlKind::AutoRadioButton, "+", {288, 44, 24, 10}, kTabStop | kGroup));
  c.push_back(Ctl(IDC_HKC_MINUS, ControlKind::AutoRadioButton, "-", {316, 44, 24, 10}, 0));
  c.push_back(Ctl(IDC_HKC_DOLLAR, ControlKind::AutoRadioButton, "$", {162, 62, 20, 10}, kTabStop | kGroup));
  c.push_back(Ctl(IDC_HKC_DOLLAR_OFFSET, ControlKind::Edit, "", {184, 61, 50, 13}, kEdit | kGroup));
  c.push_back(Ctl(IDC_HKC_PERCENT, ControlKind::AutoRadioButton, "%", {237, 62, 24, 10}, kTabStop | kGroup));
  c.push_back(Ctl(IDC_HKC_PERCENT_OFFSET, ControlKind::Edit, "", {262, 61, 50, 13}, kEdit | kGroup));
  c.push_back(Label("頻度", {320, 63, 22, 8}));
  c.push_back(Ctl(IDC_HKC_FREQUENCY, ControlKind::Edit, "", {344, 61, 44, 13}, kEdit | kGroup));
  c.push_back(Label("ルート :", {162, 81, 50, 8}));
  // The unsorted combos keep their insertion order: shares mode, price base, route and advanced
  // order. The larger height of 140 gives the route list more rows when it drops down.
  c.push_back(Ctl(IDC_HKC_ROUTE, ControlKind::ComboDropList, "", {215, 79, 60, 140}, kCombo));
  c.push_back(Label("種類:", {288, 81, 26, 8}));
  // Order type, qualifier, TIF and display are sorted by text, so a selection index in them must
  // not be taken for a code or an enum value.
  c.push_back(Ctl(IDC_HKC_ORDER_TYPE, ControlKind::ComboDropList, "", {316, 79, 60, 80}, kCombo | kCbSort));
  c.push_back(Label("権限 :", {162, 99, 50, 8}));
  c.push_back(Ctl(IDC_HKC_QUALIFIER, ControlKind::ComboDropList, "", {215, 97, 60, 60}, kCombo | kCbSort));
  c.push_back(Label("TIF:", {288, 99, 26, 8}));
  c.push_back(Ctl(IDC_HKC_TIF, ControlKind::ComboDropList, "", {316, 97, 60, 60}, kCombo | kCbSort));
  c.push_back(Label("分 :", {162, 117, 50, 8}));
  c.push_back(Ctl(IDC_HKC_MINUTES, ControlKind::Edit, "", {215, 115, 60, 13}, kEdit | kGroup));
  c.push_back(Label("MMID :", {288, 117, 26, 8}));
  c.push_back(Ctl(IDC_HKC_MMID, ControlKind::Edit, "", {316, 115, 60, 13}, kEdit | kGroup));
  c.push_back(Label("種類を表示", {162, 135, 50, 8}));
  c.push_back(Ctl(IDC_HKC_DISPLAY, ControlKind::ComboDropList, "", {215, 133, 90, 60}, kCombo | kCbSort));
  c.push_back(Label("高等な注文", {162, 153, 50, 8}));
  c.push_back(Ctl(IDC_HKC_ADVANCED, ControlKind::ComboDropList, "", {215, 151, 110, 70}, kCombo));

  // The route scan.
  c.push_back(Label("注文ルート", {162, 171, 90, 8}));
  // Neither of the two route lists has the sort bit, so the rows stay in the order the dialog puts
  // them, which a scan through the routes can rely on.
  c.push_back(Ctl(IDC_HKC_ROUTES_OFF, ControlKind::ListBox, "", {162, 181, 90, 62}, kList | kLbNotify));
  // The four move buttons form one group and stand 15 units apart, from 182 to 227, between the
  // list they take from and the list they fill.
  c.push_back(Ctl(IDC_HKC_MOVE_ONE, ControlKind::PushButton, ">", {258, 182, 28, 13}, kTabStop | kGroup));
  c.push_back(Ctl(IDC_HKC_MOVE_ALL, ControlKind::PushButton, ">>", {258, 197, 28, 13}));
  c.push_back(Ctl(IDC_HKC_BACK_ONE, ControlKind::PushButton, "<", {258, 212, 28, 13}));
  c.push_back(Ctl(IDC_HKC_BACK_ALL, ControlKind::PushButton, "<<", {258, 227, 28, 13}));
  c.push_back(Label("ルートスキャン", {292, 171, 90, 8}));
  c.push_back(Ctl(IDC_HKC_ROUTES_SCAN, ControlKind::ListBox, "", {292, 181, 90, 62}, kList | kLbNotify));

  // Ids 1 and 2 are IDOK and IDCANCEL in Win32, which is how Enter and Escape reach these buttons.
  // The group bit ends the group of the scan list before it.
  c.push_back(Ctl(1, ControlKind::DefPushButton, "OK", {280, 256, 50, 14}, kTabStop | kGroup));
  c.push_back(Ctl(2, ControlKind::PushButton, "キャンセル", {338, 256, 50, 14}));
  return d;
}

}  // namespace

// Builds and registers the dialog; the contents of its lists and combos are not part of the
// template and have to be filled in when the dialog opens.
void RegisterHotkeyConfig() { pf::RegisterDialog(HotkeyConfigDialog()); }

}  // namespace res
