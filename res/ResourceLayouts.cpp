// Resource table: Layouts.
#include "platform/ui/Resource.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"

namespace res {
namespace {

using pf::ControlKind;

// Describes the dialogs for saving and opening a layout, together with their messages. Two small
// helpers fill in the repeated styles, the two dialog functions assemble complete templates from
// them, and RegisterLayouts passes the strings and both templates to the platform. Nothing here
// reacts to input: the ids are the link to the code that runs the dialogs.
constexpr uint32_t kTabStop = 0x00010000;    // WS_TABSTOP
constexpr uint32_t kVScroll = 0x00200000;    // WS_VSCROLL
constexpr uint32_t kBorder = 0x00800000;     // WS_BORDER
constexpr uint32_t kListSorted = 0x0003;     // LBS_NOTIFY | LBS_SORT
constexpr uint32_t kAutoHScroll = 0x0080;    // ES_AUTOHSCROLL
constexpr uint32_t kModal = 0x80C80080;      // pop-up, caption, system menu, modal frame

// Messages that end in a colon leave room for the caller to append what they refer to, such as the
// rejected characters or field names.
constexpr pf::StringEntry kStrings[] = {
    {IDS_LAYOUT_EXISTS_REPLACE, "既に存在しています \r\n置換しますか?"},
    {IDS_LAYOUT_NAME_BAD_CHARS, "レイアウト名にはこれらの文字を含むことができません:"},
    {IDS_LAYOUT_FIELDS_NOT_TAKEN, "レイアウトを保存しました。次の入力は数値として読めないため保存せず、前の値のままです:"},
    {IDS_LAYOUT_FIELD_SHARES, "株数"},
    {IDS_LAYOUT_FIELD_TIF_PERIOD, "TIF 期間"},
    {IDS_LAYOUT_FIELD_QUANTITY, "数量"},
};

// The kind defaults to a plain button; each dialog passes DefPushButton once, for the button that
// Enter presses.
pf::ControlTemplate Button(uint32_t id, const char* text, pf::DlgRect r, ControlKind kind = ControlKind::PushButton) {
  return {id, kind, text, r, kTabStop, 0, {}};
}
// Sorting means a row's index need not match the order of insertion, so look a layout up by its
// text. The notify bit makes the list report clicks and double-clicks to the dialog.
pf::ControlTemplate SortedList(uint32_t id, pf::DlgRect r) {
  return {id, ControlKind::ListBox, "", r, kListSorted | kVScroll | kBorder | kTabStop, 0, {}};
}

// Close carries id 1, the standard OK id, while the default button is Save with its own id. A
// result of 1 here therefore means closed, not saved.
pf::DialogTemplate SaveLayoutDialog() {
  pf::DialogTemplate d;
  d.id = IDD_SAVE_LAYOUT;
  d.caption = "レイアウトを保存";
  d.style = kModal;
  d.fontFace = "MS Sans Serif";
  d.pointSize = 8;
  d.rect = {0, 0, 216, 150};
  d.controls = {{pf::IDC_STATIC, ControlKind::Static, "レイアウト名:", {7, 9, 50, 8}, 0, 0, {}},
                {IDC_SAVE_LAYOUT_NAME, ControlKind::Edit, "", {60, 7, 149, 14}, kAutoHScroll | kBorder | kTabStop, 0, {}},
                SortedList(IDC_SAVE_LAYOUT_LIST, {7, 26, 126, 117}),
                Button(IDC_SAVE_LAYOUT_SAVE, "保存", {140, 26, 69, 14}, ControlKind::DefPushButton),
                Button(IDC_SAVE_LAYOUT_DELETE, "レイアウトを削除", {140, 46, 69, 14}),
                Button(1, "閉じる", {140, 129, 69, 14})};
  return d;
}

// Here id 1 is the open command and id 2, the standard cancel id, closes, so the result tells the
// two apart.
pf::DialogTemplate OpenLayoutDialog() {
  pf::DialogTemplate d;
  d.id = IDD_OPEN_LAYOUT;
  d.caption = "レイアウトを開く";
  d.style = kModal;
  d.fontFace = "MS Sans Serif";
  d.pointSize = 8;
  d.rect = {0, 0, 216, 130};
  d.controls = {SortedList(IDC_OPEN_LAYOUT_LIST, {7, 7, 126, 116}),
                Button(1, "レイアウトを開く", {140, 7, 69, 14}, ControlKind::DefPushButton),
                Button(IDC_OPEN_LAYOUT_DELETE, "レイアウトを削除", {140, 27, 69, 14}),
                Button(2, "閉じる", {140, 109, 69, 14})};
  return d;
}

}  // namespace

void RegisterLayouts() {
  pf::RegisterStrings(kStrings);
  pf::RegisterDialog(SaveLayoutDialog());
  pf::RegisterDialog(OpenLayoutDialog());
}

}  // namespace res
