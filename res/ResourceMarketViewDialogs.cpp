// Resource table: MarketViewDialogs (the market view's colour, column and add-symbol dialogs
// and the symbol messages).
#include "platform/ui/Resource.h"
#include "res/Resources.h"
#include "res/ids/MarketViewDialogs.h"

namespace res {
namespace {

using pf::ControlKind;

// Describes the market view's colour, column and add-symbol dialogs and two messages about
// rejected symbols. Label and Ctl produce single controls, ColourRow appends a caption with its
// combo, and each dialog function arranges these into a template. RegisterMarketViewDialogs then
// registers the strings and the three templates. The order of controls matters in these lists,
// because tab order, keyboard groups and the spin's buddy all depend on it.
constexpr uint32_t kTabStop = 0x00010000;   // WS_TABSTOP
constexpr uint32_t kGroup = 0x00020000;     // WS_GROUP
constexpr uint32_t kVScroll = 0x00200000;   // WS_VSCROLL
constexpr uint32_t kBorder = 0x00800000;    // WS_BORDER
constexpr uint32_t kAutoHScroll = 0x80;     // ES_AUTOHSCROLL
constexpr uint32_t kNumber = 0x2000;        // ES_NUMBER
// Up-down arrows that take the edit before them as buddy, write its number and sit at its
// right edge, with the arrow keys.
constexpr uint32_t kSpin = 0x10 | 0x02 | 0x04 | 0x20 | 0x80;
constexpr uint32_t kDialogStyle = 0x80C80000 | 0x80;   // pop-up, caption, system menu, modal frame

constexpr pf::StringEntry kStrings[] = {
    {IDS_SYMBOL_TOO_LONG, "シンボルが長すぎます."},
    {IDS_SYMBOL_BAD_CHARS, "シンボルに使用できない文字が含まれています."},
};

pf::ControlTemplate Label(const char* text, pf::DlgRect r) {
  return {pf::IDC_STATIC, ControlKind::Static, text, r, 0, 0, {}};
}
// The style argument replaces the default instead of adding to it, so a caller that passes one
// must repeat kTabStop to keep the control reachable by Tab.
pf::ControlTemplate Ctl(uint32_t id, ControlKind kind, const char* text, pf::DlgRect r,
                        uint32_t style = kTabStop) {
  return {id, kind, text, r, style, 0, {}};
}
// The caption is set 2 units lower than the combo so that their text lines up. The combo's height
// of 120 is mostly the dropped list.
void ColourRow(std::vector<pf::ControlTemplate>& out, uint32_t id, const char* label, int y) {
  out.push_back(Label(label, {10, y + 2, 104, 8}));
  out.push_back(Ctl(id, ControlKind::ComboDropList, "", {118, y, 70, 120}, kTabStop | kVScroll));
}

pf::DialogTemplate ColorSettingsDialog() {
  pf::DialogTemplate d;
  d.id = IDD_MV_COLOR_SETTINGS;
  d.caption = "色設定";
  d.style = kDialogStyle;
  d.fontFace = "ＭＳ Ｐゴシック";
  d.pointSize = 9;
  d.rect = {0, 0, 198, 168};
  auto& c = d.controls;
  // Rows are 18 units apart: 8, 26 and 44, with the row count at 62 and the remaining colours from
  // 82.
  ColourRow(c, IDC_CS_TEXT, "テキスト", 8);
  ColourRow(c, IDC_CS_BACKGROUND, "背景", 26);
  ColourRow(c, IDC_CS_ALT_BACKGROUND, "交互 ", 44);
  c.push_back(Label("Alt background every rows", {10, 64, 104, 8}));
  // Digits only can be typed here, but the box can still be left empty or hold a zero, so its
  // reader must allow for both.
  c.push_back(Ctl(IDC_CS_PERIOD, ControlKind::Edit, "", {118, 62, 40, 14},
                  kTabStop | kBorder | kAutoHScroll | kNumber));
  // Must come straight after the edit, since an auto-buddy spin attaches to the control created
  // before it. Its left edge at 148 and width of 10 put it inside the edit's right end at 158. The
  // 0x80 bit in kSpin suppresses the thousands separator, so the number is written as plain
  // digits.
  c.push_back(Ctl(IDC_CS_PERIOD_SPIN, ControlKind::Spin, "", {148, 62, 10, 14}, kSpin));
  ColourRow(c, IDC_CS_TEXT_BACK, "Text Back", 82);
  ColourRow(c, IDC_CS_UPTICK, "アップティック", 100);
  ColourRow(c, IDC_CS_DOWNTICK, "ダウンティック", 118);
  c.push_back(Ctl(1, ControlKind::DefPushButton, "OK", {40, 146, 50, 14}, kTabStop | kGroup));
  c.push_back(Ctl(2, ControlKind::PushButton, "キャンセル", {106, 146, 50, 14}));
  return d;
}

pf::DialogTemplate SelectColumnsDialog() {
  pf::DialogTemplate d;
  d.id = IDD_MV_SELECT_COLUMNS;
  d.caption = "欄を選択";
  d.style = kDialogStyle;
  d.fontFace = "ＭＳ Ｐゴシック";
  d.pointSize = 9;
  d.rect = {0, 0, 250, 212};
  struct Box {
    uint32_t id;
    const char* text;
  };
  // Three columns of boxes, in the order the columns stand in the grid's table.
  static constexpr Box kBoxes[] = {
      {IDC_SC_SYMBOL, "シンボル"},        {IDC_SC_NAME, "名前"},
      {IDC_SC_LAST, "ラスト"},            {IDC_SC_PRE_CLS, "前日高"},
      {IDC_SC_OPEN, "オープン"},          {IDC_SC_HI, "高"},
      {IDC_SC_LOW, "安"},                 {IDC_SC_CHANGE_CLOSE, "変動"},
      {IDC_SC_PCT_CHANGE_CLOSE, "変動率"}, {IDC_SC_CHANGE_OPEN, "始値からの変動"},
      {IDC_SC_PCT_CHANGE_OPEN, "始値からの変動率"}, {IDC_SC_VOLUME, "出来高"},
      {IDC_SC_ASK, "Ask"},                {IDC_SC_BID, "Bid"},
      {IDC_SC_ASK_SIZE, "Askサイズ"},     {IDC_SC_BID_SIZE, "Bidサイズ"},
      {IDC_SC_HI_APP, "高値に接近"},      {IDC_SC_LOW_APP, "安値に接近"},
      {IDC_SC_TIME, "タイム"},            {IDC_SC_YR_HIGH, "年高値"},
      {IDC_SC_YR_LOW, "年安値"},          {IDC_SC_EARN_SHR, "収益/株"},
      {IDC_SC_PE, "損益"},                {IDC_SC_MKT_CAP, "時価総額 "},
      {IDC_SC_DIV_SHR, "配当"},           {IDC_SC_YIELD, "利回り"},
      {IDC_SC_AVG_VOL, "平均出来高 "},    {IDC_SC_VWAP, "VWAP"},
      {IDC_SC_CURRENCY, "通貨"},
  };
  auto& c = d.controls;
  int i = 0;
  for (const Box& b : kBoxes) {
    // Fills downwards, ten to a column. Entry 11, the volume box, gets column 1 and row 1, hence x
    // 88 and y 22. The 29 entries end at column 2, row 8; a thirtieth still fits, but a
    // thirty-first would start at x 248 in a dialog 250 wide.
    const int col = i / 10, row = i % 10;
    // The first box opens a keyboard group, which runs until the next control with the group
    // style, the show-all box below.
    c.push_back(Ctl(b.id, ControlKind::AutoCheckBox, b.text, {8 + col * 80, 8 + row * 14, 79, 10},
                    i == 0 ? kTabStop | kGroup : kTabStop));
    ++i;
  }
  // Starts a second group that also holds the show-default box. Both are automatic check boxes
  // that toggle independently, so any link between them has to come from the dialog's code.
  c.push_back(Ctl(IDC_SC_SHOW_ALL, ControlKind::AutoCheckBox, "全ての欄を表示", {8, 156, 110, 10},
                  kTabStop | kGroup));
  c.push_back(Ctl(IDC_SC_SHOW_DEFAULT, ControlKind::AutoCheckBox, "初期設定を表示", {124, 156, 110, 10}));
  c.push_back(Ctl(1, ControlKind::DefPushButton, "承諾", {132, 190, 50, 14}, kTabStop | kGroup));
  c.push_back(Ctl(2, ControlKind::PushButton, "キャンセル", {192, 190, 50, 14}));
  return d;
}

pf::DialogTemplate AddSymbolDialog() {
  pf::DialogTemplate d;
  d.id = IDD_MV_ADD_SYMBOL;
  d.caption = "シンボル追加";
  d.style = 0x80C80000;   // pop-up, caption, system menu: modeless, owned by the view
  d.fontFace = "ＭＳ Ｐゴシック";
  d.pointSize = 9;
  d.rect = {0, 0, 186, 86};
  // The group box passes style 0 to stay out of the tab order. Both buttons use named ids instead
  // of the 1 and 2 of the two dialogs above, so the handler must match on those names.
  d.controls = {
      Ctl(pf::IDC_STATIC, ControlKind::GroupBox, "シンボル追加", {7, 4, 172, 54}, 0),
      Label("シンボル :", {16, 20, 40, 8}),
      Ctl(IDC_AS_SYMBOL, ControlKind::Edit, "", {60, 18, 110, 14}, kTabStop | kBorder | kAutoHScroll),
      Label("国 :", {16, 40, 40, 8}),
      Ctl(IDC_AS_COUNTRY, ControlKind::ComboDropList, "", {60, 38, 50, 80}, kTabStop | kVScroll),
      Ctl(IDC_AS_ADD, ControlKind::DefPushButton, "追加", {62, 66, 50, 14}, kTabStop | kGroup),
      Ctl(IDC_AS_CANCEL, ControlKind::PushButton, "キャンセル", {120, 66, 50, 14}),
  };
  return d;
}

}  // namespace

void RegisterMarketViewDialogs() {
  pf::RegisterStrings(kStrings);
  pf::RegisterDialog(ColorSettingsDialog());
  pf::RegisterDialog(SelectColumnsDialog());
  pf::RegisterDialog(AddSymbolDialog());
}

}  // namespace res
