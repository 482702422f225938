// Resource table: Prints (the print settings dialog and the column chooser of the print
// windows).
#include "platform/ui/Resource.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"

namespace res {
namespace {

using pf::ControlKind;

// Builds two fixed-layout dialogs, one for ticker colours and filters and one for choosing
// columns, and registers them as templates. Small helpers fill in the control records, and the
// dialog functions place them in dialog units. The order in which controls are appended matters as
// much as their positions, since it sets the Tab order and, together with the group style, decides
// which radio buttons belong together. The templates hold no choices for the combos and lists;
// those must be filled when a dialog is open.
constexpr uint32_t kTabStop = 0x00010000;   // WS_TABSTOP
constexpr uint32_t kGroup = 0x00020000;     // WS_GROUP
constexpr uint32_t kVScroll = 0x00200000;   // WS_VSCROLL
constexpr uint32_t kBorder = 0x00800000;    // WS_BORDER
constexpr uint32_t kAutoHScroll = 0x80;     // ES_AUTOHSCROLL
constexpr uint32_t kUpperCase = 0x8;        // ES_UPPERCASE
constexpr uint32_t kListNotify = 0x1;       // LBS_NOTIFY
constexpr uint32_t kListSort = 0x2;         // LBS_SORT
// The high part is 0x80000000 for the pop-up, 0x00C00000 for the caption and 0x00080000 for the
// system menu; 0x80 is the modal frame.
constexpr uint32_t kDialogStyle = 0x80C80000 | 0x80;   // pop-up, caption, system menu, modal frame

pf::ControlTemplate Label(const char* text, pf::DlgRect r) {
  return {pf::IDC_STATIC, ControlKind::Static, text, r, 0, 0, {}};
}
pf::ControlTemplate Group(const char* text, pf::DlgRect r) {
  return {pf::IDC_STATIC, ControlKind::GroupBox, text, r, 0, 0, {}};
}
// The style defaults to a tab stop. A later radio button of a group must therefore pass 0
// explicitly, so that Tab enters the group once and the arrow keys move inside it.
pf::ControlTemplate Ctl(uint32_t id, ControlKind kind, const char* text, pf::DlgRect r,
                        uint32_t style = kTabStop) {
  return {id, kind, text, r, style, 0, {}};
}
// A colour combo with its label on the left.
void ColourRow(std::vector<pf::ControlTemplate>& out, uint32_t id, const char* label, int y) {
  // The label sits two units lower than the combo so that its text lines up with the combo's: for
  // y = 20 the label is at 22. The combo's height of 120 includes its opened list, which is why it
  // can exceed the distance between rows.
  out.push_back(Label(label, {14, y + 2, 92, 8}));
  out.push_back(Ctl(id, ControlKind::ComboDropList, "", {108, y, 70, 120}, kTabStop | kVScroll));
}

pf::DialogTemplate TickerSettingsDialog() {
  pf::DialogTemplate d;
  d.id = IDD_TICKER_SETTINGS;
  d.caption = "優先";
  d.style = kDialogStyle;
  d.fontFace = "ＭＳ Ｐゴシック";
  d.pointSize = 9;
  d.rect = {0, 0, 380, 214};
  auto& c = d.controls;
  c.push_back(Group("ティッカー色選択", {7, 7, 178, 176}));
  // Nine rows stand 18 units apart, from 20 to 20 + 8 * 18 = 164. The frame ends at 7 + 176 = 183,
  // so a tenth row at 182 would need a taller frame and dialog.
  ColourRow(c, IDC_TS_COLOR_BELOW_BID, "Best Bid以下でトレード", 20);
  ColourRow(c, IDC_TS_COLOR_AT_BID, "Best Bidでトレード", 38);
  ColourRow(c, IDC_TS_COLOR_ABOVE_ASK, "Best Ask以上でトレード", 56);
  ColourRow(c, IDC_TS_COLOR_AT_ASK, "Best Askでトレード", 74);
  ColourRow(c, IDC_TS_COLOR_BETWEEN, "Bid/Ask間でトレード", 92);
  ColourRow(c, IDC_TS_COLOR_L1_BID, "レベル 1 Bid", 110);
  ColourRow(c, IDC_TS_COLOR_L1_ASK, "レベル 1 Ask", 128);
  ColourRow(c, IDC_TS_COLOR_L2_BID, "レベル 2 Bid", 146);
  ColourRow(c, IDC_TS_COLOR_L2_ASK, "レベル 2 Ask", 164);

  c.push_back(Group("ティッカー設定", {193, 7, 180, 96}));
  // The group style starts a new radio group here, and the one on the Bid check box ends it.
  // Without that second mark the group would run on into the check boxes.
  c.push_back(Ctl(IDC_TS_LEVEL1, ControlKind::RadioButton, "レベル 1", {200, 20, 50, 10}, kTabStop | kGroup));
  c.push_back(Ctl(IDC_TS_LEVEL2, ControlKind::RadioButton, "レベル 2", {256, 20, 50, 10}, 0));
  c.push_back(Ctl(IDC_TS_SHOW_BID, ControlKind::CheckBox, "Bid", {200, 38, 40, 10}, kTabStop | kGroup));
  c.push_back(Ctl(IDC_TS_SHOW_ASK, ControlKind::CheckBox, "Ask", {244, 38, 40, 10}));
  c.push_back(Ctl(IDC_TS_SHOW_TRADE, ControlKind::CheckBox, "トレード", {288, 38, 50, 10}));
  c.push_back(Label("最小取引数", {200, 58, 56, 8}));
  c.push_back(Ctl(IDC_TS_MIN_SIZE, ControlKind::Edit, "", {260, 56, 60, 14}, kTabStop | kBorder | kAutoHScroll));
  c.push_back(Label("変更単位額", {200, 80, 56, 8}));
  c.push_back(Ctl(IDC_TS_PRICE_STEP, ControlKind::ComboDropList, "", {260, 78, 40, 120}, kTabStop | kVScroll));
  c.push_back(Label("セント", {304, 80, 30, 8}));

  c.push_back(Group("MMID フィルター", {193, 109, 180, 74}));
  // These four buttons form one group, apart from the level pair above. It ends at the MMID edit,
  // which carries the group style for this purpose.
  c.push_back(Ctl(IDC_TS_MMID_ALL, ControlKind::RadioButton, "全てのMMID", {200, 122, 80, 10}, kTabStop | kGroup));
  c.push_back(Ctl(IDC_TS_MMID_ECN_ONLY, ControlKind::RadioButton, "ECNのみ", {284, 122, 80, 10}, 0));
  c.push_back(Ctl(IDC_TS_MMID_EXCEPT_ECN, ControlKind::RadioButton, "ECNを除いて", {200, 138, 80, 10}, 0));
  c.push_back(Ctl(IDC_TS_MMID_ONE, ControlKind::RadioButton, "特定のMMID", {284, 138, 80, 10}, 0));
  c.push_back(Ctl(IDC_TS_MMID_TEXT, ControlKind::Edit, "", {284, 156, 60, 14},
                  kTabStop | kGroup | kBorder | kAutoHScroll | kUpperCase));

  // Ids 1 and 2 are the standard IDOK and IDCANCEL, so Enter and Esc reach these buttons through
  // normal dialog handling.
  c.push_back(Ctl(1, ControlKind::DefPushButton, "OK", {262, 192, 50, 14}, kTabStop | kGroup));
  c.push_back(Ctl(2, ControlKind::PushButton, "キャンセル", {320, 192, 50, 14}));
  return d;
}

pf::DialogTemplate ColumnChooserDialog() {
  pf::DialogTemplate d;
  d.id = IDD_COLUMN_CHOOSER;
  d.caption = "欄設定";
  d.style = kDialogStyle;
  d.fontFace = "ＭＳ Ｐゴシック";
  d.pointSize = 9;
  d.rect = {0, 0, 240, 150};
  // Both lists are sorted by text. A row's position in the shown list therefore does not give the
  // order of the columns in a window.
  constexpr uint32_t kList = kTabStop | kVScroll | kBorder | kListNotify | kListSort;
  // The columns leave gaps of 7 units: the left list ends at 93, the buttons span 100 to 140, and
  // the right list starts at 147.
  d.controls = {
      Label("欄", {7, 7, 80, 8}),
      Ctl(IDC_CC_AVAILABLE, ControlKind::ListBox, "", {7, 18, 86, 100}, kList),
      Ctl(IDC_CC_ADD_ALL, ControlKind::PushButton, ">>", {100, 26, 40, 14}),
      Ctl(IDC_CC_ADD, ControlKind::PushButton, ">", {100, 46, 40, 14}),
      Ctl(IDC_CC_REMOVE_ALL, ControlKind::PushButton, "<<", {100, 72, 40, 14}),
      Ctl(IDC_CC_REMOVE, ControlKind::PushButton, "<", {100, 92, 40, 14}),
      Label("欄表示", {147, 7, 80, 8}),
      Ctl(IDC_CC_SHOWN, ControlKind::ListBox, "", {147, 18, 86, 100}, kList),
      Ctl(1, ControlKind::DefPushButton, "OK", {125, 128, 50, 14}),
      Ctl(2, ControlKind::PushButton, "キャンセル", {183, 128, 50, 14}),
  };
  return d;
}

}  // namespace

// Both templates are built afresh here and passed on at once; the dialogs can be opened by id only
// after this has run.
void RegisterPrints() {
  pf::RegisterDialog(TickerSettingsDialog());
  pf::RegisterDialog(ColumnChooserDialog());
}

}  // namespace res
