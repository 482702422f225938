// Resource table: StockBox.
#include "platform/ui/Resource.h"
#include "platform/ui/WndTypes.h"
#include "platform/ui/doc/DocIds.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"

namespace res {
namespace {

using pf::ControlKind;

// Describes the stock order box: its form, its menu bar and its context menu. RegisterStockBox is
// the way in and registers all three. The form is put together from small helpers (Text, Field,
// Push, Step, Combo, List) that each fix the styles of one kind of control, so a control that
// deviates is written out in full. BoxCommands supplies the same commands to both menus, which
// lets one handler per id serve the two of them.
constexpr uint32_t kTabStop = 0x00010000;   // WS_TABSTOP
constexpr uint32_t kVisible = 0x10000000;   // WS_VISIBLE
constexpr uint32_t kBorder = 0x00800000;    // WS_BORDER
constexpr uint32_t kVScroll = 0x00200000;   // WS_VSCROLL
// The low 16 bits of a style mean something else for each control class, which is why kCentre and
// kReport can both be 0x0001. Use each constant only with its own kind of control.
constexpr uint32_t kCentre = 0x0001;        // SS_CENTER
constexpr uint32_t kRightAlign = 0x0002;    // ES_RIGHT
constexpr uint32_t kAutoHScroll = 0x0080;   // ES_AUTOHSCROLL
constexpr uint32_t kReadOnly = 0x0800;      // ES_READONLY
constexpr uint32_t kReport = 0x0001;        // LVS_REPORT
constexpr uint32_t kOwnerData = 0x1000;     // LVS_OWNERDATA
constexpr uint32_t kOwnerDraw = 0x000B;     // BS_OWNERDRAW

// kVisible is always added and `style` can only add more bits, so a control that has to start
// hidden cannot be made with this helper.
pf::ControlTemplate Text(uint32_t id, const char* text, pf::DlgRect r, uint32_t style = 0) {
  return {id, ControlKind::Static, text, r, kVisible | style, 0, {}};
}
// The auto-scroll bit lets the user type more than fits the width. Extra styles such as
// kRightAlign or kReadOnly come on top of the fixed ones.
pf::ControlTemplate Field(uint32_t id, pf::DlgRect r, uint32_t style = 0) {
  return {id, ControlKind::Edit, "", r, kVisible | kBorder | kTabStop | kAutoHScroll | style, 0, {}};
}
pf::ControlTemplate Push(uint32_t id, const char* text, pf::DlgRect r) {
  return {id, ControlKind::PushButton, text, r, kVisible | kTabStop, 0, {}};
}
// A step button beside its field: clicked, never a tab stop (Tab goes from field to field).
pf::ControlTemplate Step(uint32_t id, const char* text, pf::DlgRect r) {
  return {id, ControlKind::PushButton, text, r, kVisible, 0, {}};
}
// The height in the rectangle includes the dropped list, not just the closed box: 60 or 120 units
// here, beside fields that are 12 high.
pf::ControlTemplate Combo(uint32_t id, pf::DlgRect r) {
  return {id, ControlKind::ComboDropList, "", r, kVisible | kTabStop | kVScroll, 0, {}};
}
// Has no kTabStop, so the Tab key passes the lists by and stays within the order entry.
pf::ControlTemplate List(uint32_t id, pf::DlgRect r, uint32_t extra = 0) {
  return {id, ControlKind::ListControl, "", r, kVisible | kBorder | kReport | extra, 0, {}};
}

// Controls are appended from top to bottom and left to right, and the Tab key follows this order
// through those with kTabStop: quantity, price, order type and so on. A new field belongs at the
// place where Tab should reach it, not at the end.
pf::DialogTemplate StockBoxForm() {
  pf::DialogTemplate d;
  d.id = IDD_STOCKBOX;
  d.isForm = true;
  d.style = 0x40000000;   // WS_CHILD
  d.fontFace = "ＭＳ ゴシック";
  d.pointSize = 8;
  d.rect = {0, 0, 360, 260};
  auto& c = d.controls;
  // Level I panel: two rows of labels and values.
  c.push_back(Text(IDC_SB_HIGH_LABEL, "高:", {60, 3, 14, 10}));
  c.push_back(Text(IDC_SB_HIGH, "", {74, 3, 40, 10}));
  c.push_back(Text(IDC_SB_LOW_LABEL, "安:", {116, 3, 14, 10}));
  c.push_back(Text(IDC_SB_LOW, "", {130, 3, 40, 10}));
  c.push_back(Text(IDC_SB_PREVCLOSE_LABEL, "前終:", {172, 3, 18, 10}));
  c.push_back(Text(IDC_SB_PREVCLOSE, "", {190, 3, 40, 10}));
  c.push_back(Text(IDC_SB_OPEN_LABEL, "始値:", {232, 3, 18, 10}));
  c.push_back(Text(IDC_SB_OPEN, "", {250, 3, 40, 10}));
  c.push_back(Text(IDC_SB_LAST_LABEL, "直近", {3, 16, 16, 10}));
  c.push_back(Text(IDC_SB_LAST, "", {19, 16, 36, 10}));
  // Width 0 at the same x as the net change beside it, so it takes up no room on the form.
  c.push_back(Text(IDC_SB_ZERO, "", {55, 16, 0, 10}));
  c.push_back(Text(IDC_SB_NETCHANGE, "", {55, 16, 36, 10}));
  c.push_back(Text(IDC_SB_SIZES_LABEL, "Sz:", {93, 16, 12, 10}));
  c.push_back(Text(IDC_SB_SIZES, "", {105, 16, 40, 10}));
  c.push_back(Text(IDC_SB_EXCHANGE_LABEL, "Ex:", {147, 16, 12, 10}));
  c.push_back(Text(IDC_SB_EXCHANGE, "", {159, 16, 24, 10}));
  c.push_back(Text(IDC_SB_VOLUME_LABEL, "V:", {185, 16, 10, 10}));
  c.push_back(Text(IDC_SB_VOLUME, "", {195, 16, 40, 10}));
  // Written out because Text would make it visible. Its place is still kept: 237 + 12 = 249, where
  // the value begins.
  c.push_back({IDC_SB_VW_LABEL, ControlKind::Static, "vw:", {237, 16, 12, 10}, 0, 0, {}});   // hidden
  c.push_back(Text(IDC_SB_VW, "", {249, 16, 40, 10}));
  // Order entry.
  c.push_back(Field(IDC_SB_QUANTITY, {3, 30, 40, 12}, kRightAlign));
  // The two step buttons are 6 high each and together match the field's height of 12; they start
  // at its right edge, 3 + 40 = 43.
  c.push_back(Step(IDC_SB_QTY_UP, "+", {43, 30, 10, 6}));
  c.push_back(Step(IDC_SB_QTY_DOWN, "-", {43, 36, 10, 6}));
  c.push_back(Field(IDC_SB_PRICE, {55, 30, 40, 12}, kRightAlign));
  c.push_back(Step(IDC_SB_PRICE_UP, "+", {95, 30, 10, 6}));
  c.push_back(Step(IDC_SB_PRICE_DOWN, "-", {95, 36, 10, 6}));
  c.push_back(Combo(IDC_SB_ORDER_TYPE, {107, 30, 40, 60}));
  c.push_back(Combo(IDC_SB_QUALIFIER, {149, 30, 40, 60}));
  c.push_back(Combo(IDC_SB_ROUTE, {191, 30, 40, 120}));
  c.push_back(Combo(IDC_SB_DISPLAY, {233, 30, 50, 60}));
  c.push_back(Field(IDC_SB_MMID, {285, 30, 40, 12}));
  // Owner-drawn buttons are painted by the program and not by the system, so the caption appears
  // only if the painting code draws it. Push has no style parameter, hence the full form.
  c.push_back({IDC_SB_BUY, ControlKind::OwnerDrawButton, "買い", {3, 44, 36, 12}, kVisible | kTabStop | kOwnerDraw, 0, {}});
  c.push_back({IDC_SB_SELL, ControlKind::OwnerDrawButton, "売り", {41, 44, 36, 12}, kVisible | kTabStop | kOwnerDraw, 0, {}});
  c.push_back({IDC_SB_SHORT, ControlKind::OwnerDrawButton, "ショート", {79, 44, 36, 12}, kVisible | kTabStop | kOwnerDraw, 0, {}});
  c.push_back(Push(IDC_SB_STOP, "ストップ", {117, 44, 36, 12}));
  c.push_back(Push(IDC_SB_CANCEL, "取消", {155, 44, 36, 12}));
  c.push_back(Push(IDC_SB_RESERVE, "予約", {193, 44, 36, 12}));
  c.push_back(Combo(IDC_SB_TIF, {231, 44, 40, 60}));
  c.push_back(Field(IDC_SB_TIF_PERIOD, {273, 44, 30, 12}, kRightAlign));
  // Lacks both kVisible and kTabStop, so it starts out of sight and out of the Tab order.
  c.push_back({IDC_SB_ACCOUNT, ControlKind::ComboDropList, "", {305, 44, 20, 40}, kVScroll, 0, {}});   // hidden
  // The full-width lines reach as far as the box's run-time rows need to show whole: a window is
  // never placed narrower than its form, and the order buttons take a ninth of the width each
  // ("ショート" was cut at 322).
  c.push_back(Field(IDC_SB_STATUS, {3, 58, 352, 12}, kReadOnly));
  c.push_back(Text(IDC_SB_VWAP_LINE, "", {3, 72, 352, 9}, kCentre));
  // Needs ten consecutive ids from IDC_SB_LEVEL_TOTAL1 on. The cells join without gaps: k = 0
  // starts at 3, k = 9 at 3 + 9 * 32 = 291 and ends at 323. The cast keeps the sum signed, since
  // an unsigned value would narrow inside the braces.
  for (uint32_t k = 0; k < 10; ++k)
    c.push_back(Text(IDC_SB_LEVEL_TOTAL1 + k, "0", {3 + static_cast<int>(k) * 32, 82, 32, 9}, kCentre));
  // Each caption has the x and width of the list under it (3, 101 and 199), so a column has to be
  // moved or resized in both places.
  c.push_back(Text(IDC_SB_BID_CAPTION, "", {3, 92, 98, 10}, kCentre));
  c.push_back(Text(IDC_SB_ASK_CAPTION, "", {101, 92, 98, 10}, kCentre));
  c.push_back(Text(IDC_SB_TS_CAPTION, "タイムオブセール", {199, 92, 128, 10}, kCentre));
  c.push_back(List(IDC_SB_BID_LIST, {3, 103, 98, 150}));
  c.push_back(List(IDC_SB_ASK_LIST, {101, 103, 98, 150}));
  // With kOwnerData the list stores no row texts and asks its parent for them when it draws,
  // unlike the bid and ask lists.
  c.push_back(List(IDC_SB_TIME_SALES, {199, 103, 128, 150}, kOwnerData));
  return d;
}

// The label of the Level 2 source command is a parameter because the bar's version starts with a
// space and the context menu's does not.
std::vector<pf::MenuItemTemplate> BoxCommands(const char* level2SourcesText) {
  return {pf::MenuItem(ID_SB_HIDE_MARKET_DATA, "マーケットデータを非表示"),
          pf::MenuItem(ID_SB_HIDE_ORDER_ENTRY, "注文入力を非表示"),
          pf::MenuItem(ID_SB_HIDE_VWAP, "VWAPを非表示"),
          pf::MenuItem(ID_SB_HIDE_LEVEL2, "Level 2を非表示"),
          pf::MenuItem(ID_SB_COLOR_BAND, "カラーバンドを非表示"),
          pf::MenuItem(ID_SB_HIDE_CLOSED_MM, "時間外にクローズしたMMを非表示"),
          pf::MenuSeparator(),
          pf::MenuItem(ID_SB_LEVEL2_SOURCES, level2SourcesText),
          pf::MenuItem(ID_SB_MMID_FILTER, "MMIDフィルター"),
          pf::MenuItem(ID_SB_FONTS, "フォント..."),
          pf::MenuItem(ID_SB_COLORS, "色..."),
          pf::MenuSeparator(),
          pf::MenuItem(ID_SB_TS_BACKCOLOR, "タイムオブセール背景色"),
          pf::MenuItem(ID_SB_TS_SETTINGS, "タイムオブセール設定"),
          pf::MenuItem(ID_SB_TS_COLUMNS, "タイムオブセール欄"),
          pf::MenuItem(ID_SB_TS_HIDE, "タイムオブセールを非表示"),
          pf::MenuSeparator(),
          pf::MenuItem(ID_SB_ORDER_DEFAULTS, "注文のデフォルト..."),
          pf::MenuItem(ID_SB_ALWAYS_ON_TOP, "常に上部に")};
}

}  // namespace

void RegisterStockBox() {
  pf::RegisterDialog(StockBoxForm());
  // "注文ボックス" also occurs among the shared menus, but nested inside "トレードツール". DataWindowMenu
  // compares top-level names only, so this pop-up gets its own place right after the file menu.
  pf::RegisterMenu(DataWindowMenu(IDR_STOCKBOX_MENU, {pf::MenuPopup("注文ボックス", BoxCommands(" Level 2のデータ選択"))}, {.closeAllId = ID_SB_CLOSE_ALL, .saveItems = true, .fileExtras = {}}));
  pf::RegisterMenu({IDR_STOCKBOX_CONTEXT, {pf::MenuPopup("注文ボックス", BoxCommands("Level 2のデータ選択"))}});
}

}  // namespace res
