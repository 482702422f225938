// Resource table: Dictionary (the function dictionary dialog, its two pages and tab images).
#include "platform/ui/Resource.h"
#include "platform/ui/controls/ControlTypes.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"

namespace res {
namespace {

using pf::ControlKind;

// Lays out the function dictionary: a frame dialog with OK and Cancel, and two pages, one for
// browsing by category and one for searching. Both pages start from Page, which gives them one
// size and style, and each then adds its controls. The style constants combine window bits with
// list and edit bits so that like controls behave alike on both pages.
constexpr uint32_t kVisible = 0x10000000;    // WS_VISIBLE
constexpr uint32_t kTabStop = 0x00010000;    // WS_TABSTOP
constexpr uint32_t kBorder = 0x00800000;     // WS_BORDER
constexpr uint32_t kVScroll = 0x00200000;    // WS_VSCROLL
constexpr uint32_t kPageStyle = 0x40C00000;  // child with a caption (the tab text)
constexpr uint32_t kDlgStyle = 0x80C80000;   // pop-up, caption, system menu
// LBS_SORT orders entries by text, so an entry's index need not match the order it was added in.
// LBS_NOTIFY makes the list tell its parent when the selection changes.
constexpr uint32_t kListBox = kVisible | kTabStop | kBorder | kVScroll | pf::LBS_NOTIFY | pf::LBS_SORT;
// The selected row stays marked while the focus is elsewhere, for instance in the search field.
constexpr uint32_t kReport = kVisible | kTabStop | kBorder | pf::LVS_REPORT | pf::LVS_SINGLESEL | pf::LVS_SHOWSELALWAYS;
constexpr uint32_t kReadOnly = kVisible | kTabStop | kBorder | pf::ES_AUTOHSCROLL | pf::ES_READONLY;

constexpr pf::ImageEntry kBitmaps[] = {{IDB_DICT_TABS, "bitmaps/dictionary_tabs.bmp"}};
constexpr pf::ImageEntry kIcons[] = {{IDI_DICTIONARY_MAIN, "icons/main.bmp"}};

// Labels share IDC_STATIC, so none can be looked up by its id.
pf::ControlTemplate Label(const char* text, pf::DlgRect r) {
  return {pf::IDC_STATIC, ControlKind::Static, text, r, kVisible, 0, {}};
}

// Both pages must keep this size, because the sheet's space is reckoned from it. The controls
// leave a margin of 7 units: 7 + 286 = 293 of 300 across, 143 + 60 = 203 of 210 down.
pf::DialogTemplate Page(uint32_t id, const char* caption) {
  pf::DialogTemplate d;
  d.id = id;
  d.caption = caption;
  d.style = kPageStyle;
  d.fontFace = "ＭＳ Ｐゴシック";
  d.pointSize = 9;
  d.rect = {0, 0, 300, 210};
  return d;
}

pf::DialogTemplate CategoryPage() {
  pf::DialogTemplate d = Page(IDD_DICT_CATEGORY, "種類");
  // A label's mnemonic moves the focus to the next control in the list, so "N&ote" has to stand
  // directly before its field. The last edit lacks the visible bit and the tab stop, so it starts
  // hidden.
  d.controls = {
      {IDC_DICT_CATEGORY, ControlKind::ListBox, "", {7, 7, 96, 82}, kListBox, 0, {}},
      {IDC_DICT_NAME, ControlKind::ListBox, "", {109, 7, 184, 82}, kListBox, 0, {}},
      Label("N&ote", {7, 97, 30, 8}),
      {IDC_DICT_NOTE, ControlKind::Edit, "", {40, 95, 253, 14}, kReadOnly, 0, {}},
      Label("例", {7, 115, 30, 8}),
      {IDC_DICT_EXAMPLE, ControlKind::Edit, "", {40, 113, 253, 14}, kReadOnly, 0, {}},
      Label("パラメーター", {7, 133, 60, 8}),
      {IDC_DICT_PARAMS, ControlKind::ListControl, "", {7, 143, 286, 60}, kReport, 0, {}},
      {IDC_DICT_HIDDEN, ControlKind::Edit, "", {250, 133, 40, 8}, pf::ES_AUTOHSCROLL, 0, {}},
  };
  return d;
}

pf::DialogTemplate FindPage() {
  pf::DialogTemplate d = Page(IDD_DICT_FIND, "検索");
  // IDC_DICT_PARAMS is also used on the category page. Ids need to be unique only within one
  // dialog, so look the list up through its own page.
  d.controls = {
      Label("検索:", {7, 9, 30, 8}),
      {IDC_DICT_SEARCH, ControlKind::Edit, "", {40, 7, 253, 14}, kVisible | kTabStop | kBorder | pf::ES_AUTOHSCROLL, 0, {}},
      Label("結果", {7, 27, 30, 8}),
      {IDC_DICT_RESULT, ControlKind::ListControl, "", {7, 37, 286, 90}, kReport, 0, {}},
      Label("パラメーター", {7, 133, 60, 8}),
      {IDC_DICT_PARAMS, ControlKind::ListControl, "", {7, 143, 286, 60}, kReport, 0, {}},
  };
  return d;
}

// The sheet (placed at 1000 less 7 pixels each way) takes 472 x 359 pixels for 300 x 210 pages.
pf::DialogTemplate DictionaryDialog() {
  pf::DialogTemplate d;
  d.id = IDD_DICTIONARY;
  d.caption = "辞書";
  d.style = kDlgStyle;
  d.fontFace = "ＭＳ Ｐゴシック";
  d.pointSize = 9;
  d.rect = {0, 0, 326, 264};
  // The first static is not visible; it only marks a place at 6, 6. The buttons end at 244 + 14 =
  // 258, inside the height of 264.
  d.controls = {
      {IDC_DICT_SHEET_PLACE, ControlKind::Static, "", {6, 6, 20, 8}, 0, 0, {}},
      {pf::IDOK, ControlKind::DefPushButton, "OK", {210, 244, 50, 14}, kVisible | kTabStop, 0, {}},
      {pf::IDCANCEL, ControlKind::PushButton, "キャンセル", {266, 244, 50, 14}, kVisible | kTabStop, 0, {}},
  };
  return d;
}

}  // namespace

void RegisterDictionary() {
  pf::RegisterBitmaps(kBitmaps);
  pf::RegisterIcons(kIcons);
  pf::RegisterDialog(CategoryPage());
  pf::RegisterDialog(FindPage());
  pf::RegisterDialog(DictionaryDialog());
}

}  // namespace res
