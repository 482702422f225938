// Resource table: the European order boxes (Euronext form 474, Xetra form 113), their menus and
// document strings.
#include "platform/ui/Resource.h"
#include "platform/ui/WndTypes.h"
#include "platform/ui/doc/DocIds.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"
#include "res/ids/EuroBox.h"

namespace res {
namespace {

using pf::ControlKind;

constexpr uint32_t kVisible = 0x10000000;   // WS_VISIBLE
constexpr uint32_t kDisabled = 0x08000000;  // WS_DISABLED
constexpr uint32_t kBorder = 0x00800000;    // WS_BORDER
constexpr uint32_t kTabStop = 0x00010000;   // WS_TABSTOP
constexpr uint32_t kAutoScroll = 0x80;      // ES_AUTOHSCROLL
constexpr uint32_t kReadOnly = 0x800;       // ES_READONLY
constexpr uint32_t kCentre = 0x1;           // SS_CENTER
constexpr uint32_t kDropList = 0x0003;      // CBS_DROPDOWNLIST
constexpr uint32_t kReport = 0x0001;        // LVS_REPORT
constexpr uint32_t kSingleSel = 0x0004;     // LVS_SINGLESEL

constexpr pf::StringEntry kStrings[] = {
    {IDR_EURONEXT_FRAME, "\nEuronext\nEuronext\nEuronext Files (*.eur)\n.eur\nEuronext.Document\nEuronext Document"},
    {IDR_XETRA_FRAME, "\nXetra\nXetra\nXetra Files (*.xet)\n.xet\nXetra.Document\nXetra Document"},
};

pf::ControlTemplate Label(uint32_t id, const char* text, int x, int y, int cx, uint32_t extra = 0) {
  return {id, ControlKind::Static, text, {x, y, cx, 10}, kVisible | extra, 0, {}};
}
pf::ControlTemplate Edit(uint32_t id, int x, int y, int cx, uint32_t extra = 0) {
  return {id, ControlKind::Edit, "", {x, y, cx, 12}, kVisible | kBorder | kTabStop | kAutoScroll | extra, 0, {}};
}
pf::ControlTemplate Button(uint32_t id, const char* text, int x, int y, int cx, ControlKind kind = ControlKind::PushButton) {
  return {id, kind, text, {x, y, cx, 12}, kVisible | kTabStop, 0, {}};
}
// A step button beside its field: clicked, never a tab stop (Tab goes from field to field).
pf::ControlTemplate Step(uint32_t id, const char* text, int x, int y) {
  return {id, ControlKind::PushButton, text, {x, y, 10, 12}, kVisible, 0, {}};
}
pf::ControlTemplate Combo(uint32_t id, int x, int y, int cx, uint32_t extra = kVisible) {
  return {id, ControlKind::ComboDropList, "", {x, y, cx, 60}, extra | kTabStop | kDropList, 0, {}};
}

// The two forms share their controls; the Xetra form has other captions and no country combo.
// The box places every control itself when it is sized.
pf::DialogTemplate BoxForm(uint32_t id, bool xetra) {
  pf::DialogTemplate d;
  d.id = id;
  d.isForm = true;
  d.style = 0x40000000;   // WS_CHILD
  d.fontFace = "MS Sans Serif";
  d.pointSize = 8;
  d.rect = {0, 0, 550, 200};
  d.controls = {
      Label(IDC_EB_HIGH_LABEL, "高:", 60, 2, 20),
      Label(IDC_EB_HIGH, "", 80, 2, 40),
      Label(IDC_EB_LOW_LABEL, "安:", 120, 2, 20),
      Label(IDC_EB_LOW, "", 140, 2, 40),
      Label(IDC_EB_CLOSE_LABEL, "前終:", 180, 2, 20),
      Label(IDC_EB_CLOSE, "", 200, 2, 40),
      Label(IDC_EB_OPEN_LABEL, xetra ? "始値:" : "Op:", 240, 2, 20),
      Label(IDC_EB_OPEN, "", 260, 2, 40),
      Label(IDC_EB_LAST_LABEL, "直近", 0, 16, 20),
      Label(IDC_EB_LAST, "", 20, 16, 30),
      Label(IDC_EB_CHANGE, "", 50, 16, 30),
      Label(IDC_EB_CHANGE_PERCENT, "", 80, 16, 30),
      Label(IDC_EB_SIZE_LABEL, "Sz:", 110, 16, 15),
      Label(IDC_EB_SIZE, "", 125, 16, 35),
      Label(IDC_EB_EXCHANGE_LABEL, xetra ? "Q:" : "Ex:", 160, 16, 15),
      Label(IDC_EB_EXCHANGE, "", 175, 16, 25),
      Label(IDC_EB_VOLUME_LABEL, xetra ? "出来高:" : "V:", 200, 16, 20),
      Label(IDC_EB_VOLUME, "", 220, 16, 40),
      Label(IDC_EB_VWAP_LABEL, "vw:", 260, 16, 15),
      Label(IDC_EB_VWAP, "", 275, 16, 40),
      Edit(IDC_EB_SHARES, 0, 30, 40),
      Step(IDC_EB_SHARES_UP, "+", 40, 30),
      Step(IDC_EB_SHARES_DOWN, "-", 40, 36),
      Edit(IDC_EB_PRICE, 50, 30, 40),
      Step(IDC_EB_PRICE_UP, "+", 90, 30),
      Step(IDC_EB_PRICE_DOWN, "-", 90, 36),
      Combo(IDC_EB_TYPE, 100, 30, 40),
      Combo(IDC_EB_QUALIFIER, 140, 30, 40),
      Combo(IDC_EB_ROUTE, 180, 30, 40),
      Edit(IDC_EB_DISPLAY, 220, 30, 40, kDisabled),
      Button(IDC_EB_BUY, "買い", 0, 44, 40, ControlKind::OwnerDrawButton),
      Button(IDC_EB_SELL, "売り", 40, 44, 40, ControlKind::OwnerDrawButton),
      Button(IDC_EB_SHORT, "ショート", 80, 44, 40, ControlKind::OwnerDrawButton),
      Button(IDC_EB_STOP, "ストップ", 120, 44, 40),
      Button(IDC_EB_CANCEL, "取消", 160, 44, 40),
      Button(IDC_EB_RESERVE, "予約", 200, 44, 40),
      Combo(IDC_EB_TIF, 240, 44, 40),
      Edit(IDC_EB_MINUTES, 280, 44, 40, xetra ? 0 : kDisabled),
      Combo(IDC_EB_UNUSED_COMBO, 280, 30, 40, kDisabled),
      // The box places its controls itself; the message line and the books span the width it
      // needs at the least (its useful size): its order buttons' captions and its Level I
      // figures stand whole at 540 units (the width it opens at), where 320 cut "ショート" under
      // "ストップ" and ran its figures together.
      Edit(IDC_EB_MESSAGE, 0, 58, 540, kReadOnly),
      Label(IDC_EB_BEST_BID, "", 0, 72, 270, kCentre),
      Label(IDC_EB_BEST_ASK, "", 270, 72, 270, kCentre),
      {IDC_EB_BID_BOOK, ControlKind::ListControl, "", {0, 84, 270, 110}, kVisible | kBorder | kReport | kSingleSel, 0, {}},
      {IDC_EB_ASK_BOOK, ControlKind::ListControl, "", {270, 84, 270, 110}, kVisible | kBorder | kReport | kSingleSel, 0, {}},
  };
  if (!xetra) d.controls.push_back(Combo(IDC_EB_COUNTRY, 0, 2, 30, kDisabled));
  return d;
}

// The box's own pop-up: the context menu's, and without the always-on-top item the frame menu's.
pf::MenuItemTemplate EuroBoxPopup(bool xetra, bool alwaysOnTop) {
  std::vector<pf::MenuItemTemplate> items = {pf::MenuItem(xetra ? ID_XE_FONT : ID_EN_FONT, "フォント"),
                                             pf::MenuItem(xetra ? ID_XE_COLOURS : ID_EN_COLOURS, "色..."),
                                             pf::MenuItem(xetra ? ID_XE_DEFAULTS : ID_EN_DEFAULTS, "デフォルト設定")};
  if (alwaysOnTop) items.push_back(pf::MenuItem(xetra ? ID_XE_ALWAYS_ON_TOP : ID_EN_ALWAYS_ON_TOP, "常に上部に"));
  items.push_back(pf::MenuSeparator());
  items.push_back(pf::MenuItem(pf::ID_FILE_SAVE_AS, xetra ? "名前をつけて 保存..." : "名前を付けて保存..."));
  return pf::MenuPopup(xetra ? "Xetra" : "Euronext", std::move(items));
}

}  // namespace

void RegisterEuroBox() {
  pf::RegisterStrings(kStrings);
  pf::RegisterDialog(BoxForm(IDD_EURONEXT, false));
  pf::RegisterDialog(BoxForm(IDD_XETRA, true));
  pf::RegisterMenu({IDR_EURONEXT_CONTEXT, {EuroBoxPopup(false, true)}});
  pf::RegisterMenu({IDR_XETRA_CONTEXT, {EuroBoxPopup(true, true)}});
  // The kinds' frame menus carry the same popup without the always-on-top item, between the
  // "ファイル" pop-up and the main menu's pop-ups, as every window kind's menu does.
  const DataWindowMenuOptions frameMenu{.closeAllId = ID_CLOSE_ALL_WINDOWS, .saveItems = false, .fileExtras = {}};
  pf::RegisterMenu(DataWindowMenu(IDR_EURONEXT_FRAME, {EuroBoxPopup(false, false)}, frameMenu));
  pf::RegisterMenu(DataWindowMenu(IDR_XETRA_FRAME, {EuroBoxPopup(true, false)}, frameMenu));
}

}  // namespace res
