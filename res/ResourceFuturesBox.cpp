// Resource table: FuturesBox (the futures order box's form 119; its context menu is menu 180 of
// the FuturesDome table).
#include "platform/ui/Resource.h"
#include "platform/ui/WndTypes.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"

namespace res {
namespace {

using pf::ControlKind;

// The low 16 bits of a style belong to the control class, so the same number means different
// things elsewhere: 0x0001 is LBS_NOTIFY on a list box but centred text on an edit. Combine a
// class constant only with the control kind named beside it.
constexpr uint32_t kVisible = 0x10000000;   // WS_VISIBLE
constexpr uint32_t kBorder = 0x00800000;    // WS_BORDER
constexpr uint32_t kTabStop = 0x00010000;   // WS_TABSTOP
constexpr uint32_t kVScroll = 0x00200000;   // WS_VSCROLL
constexpr uint32_t kAutoScroll = 0x80;      // ES_AUTOHSCROLL
constexpr uint32_t kReadOnly = 0x800;       // ES_READONLY
// The two combo constants are values of one small type field, not separate flags: 3 already
// contains the bit of 2. Testing for a drop list with a mask would match both kinds, so Combo
// compares for equality.
constexpr uint32_t kDropList = 0x0003;      // CBS_DROPDOWNLIST
constexpr uint32_t kDropDown = 0x0002;      // CBS_DROPDOWN
constexpr uint32_t kNotify = 0x0001;        // LBS_NOTIFY
// BS_OWNERDRAW is likewise a button type, not a flag added to another type. It goes with
// ControlKind::OwnerDrawButton, which is why the buy and sell buttons are written out in full
// below and don't use Button.
constexpr uint32_t kOwnerDraw = 0x000B;     // BS_OWNERDRAW

// The last argument is the entire style, so passing 0 leaves out WS_VISIBLE and gives a hidden
// label, as for the period caption. Every label is 10 units high.
pf::ControlTemplate Label(uint32_t id, const char* text, int x, int y, int cx, uint32_t shown = kVisible) {
  return {id, ControlKind::Static, text, {x, y, cx, 10}, shown, 0, {}};
}
// Mind the order of the last two arguments: extra comes before shown. A single trailing 0 means no
// extra style and a visible edit, while 0, 0 means no extra style and hidden. A visible read-only
// edit comes to 0x10810880.
pf::ControlTemplate Edit(uint32_t id, int x, int y, int cx, uint32_t extra, uint32_t shown = kVisible) {
  return {id, ControlKind::Edit, "", {x, y, cx, 12}, shown | kBorder | kTabStop | kAutoScroll | extra, 0, {}};
}
// Height is a parameter because the spin buttons are half-rows: + at y 55 and - at y 60, each 5
// high, stack beside their edit without overlapping.
pf::ControlTemplate Button(uint32_t id, const char* text, int x, int y, int cx, int cy, uint32_t shown = kVisible) {
  return {id, ControlKind::PushButton, text, {x, y, cx, cy}, shown | kTabStop, 0, {}};
}
// LBS_NOTIFY is part of every list made here; without it a Win32 list box doesn't tell its parent
// about selection changes or double clicks.
pf::ControlTemplate List(uint32_t id, int x, int y, int cx, uint32_t shown = kVisible) {
  return {id, ControlKind::ListBox, "", {x, y, cx, 20}, shown | kBorder | kTabStop | kVScroll | kNotify, 0, {}};
}
// The kind argument does two jobs: it picks the ControlKind and is also merged into the style, so
// the two can't disagree. The height of 60 covers the dropped-down list as well as the closed box,
// as is usual for Win32 combos.
pf::ControlTemplate Combo(uint32_t id, int x, int y, int cx, uint32_t kind, uint32_t shown = kVisible) {
  // Any value other than kDropList ends up as an editable drop-down. With kDropList the visible
  // style comes to 0x10210003.
  return {id, kind == kDropList ? ControlKind::ComboDropList : ControlKind::ComboDropDown, "", {x, y, cx, 60},
          shown | kTabStop | kVScroll | kind, 0, {}};
}

// The futures order box; the window places every control itself when it is sized.
pf::DialogTemplate FuturesBoxForm() {
  pf::DialogTemplate d;
  d.id = IDD_FUTURES_BOX;
  // The form is a child pane, so it gets WS_CHILD below and has no caption text.
  d.isForm = true;
  d.style = 0x40000000;   // WS_CHILD
  d.fontFace = "MS Sans Serif";
  d.pointSize = 8;
  d.rect = {0, 0, 300, 110};
  // Entries written out in braces follow the template's field order: id, kind, text, rectangle,
  // style, extended style and a last empty member. Changing a helper's style leaves those entries
  // untouched, so look at them too.
  d.controls = {
      // The form's own symbol edit has no role: the window makes the symbol edit at run time.
      Edit(IDC_FB_SYMBOL, 2, 2, 40, 0, 0),
      Label(IDC_FB_HIGH_LABEL, "高:", 45, 2, 20),
      Label(IDC_FB_HIGH, "", 65, 2, 40),
      Label(IDC_FB_LOW_LABEL, "安:", 105, 2, 20),
      Label(IDC_FB_LOW, "", 125, 2, 40),
      Label(IDC_FB_CLOSE_LABEL, "前終:", 165, 2, 20),
      Label(IDC_FB_CLOSE, "", 185, 2, 40),
      Label(IDC_FB_OPEN_LABEL, "始値:", 225, 2, 20),
      Label(IDC_FB_OPEN, "", 245, 2, 40),
      Label(IDC_FB_LAST_LABEL, "直近", 5, 15, 20),
      Label(IDC_FB_LAST, "", 25, 15, 40),
      Label(IDC_FB_SPACER, "", 65, 15, 20),
      Label(IDC_FB_CHANGE, "", 85, 15, 40),
      Label(IDC_FB_SIZE_LABEL, "Sz:", 125, 15, 20),
      Label(IDC_FB_SIZE, "", 145, 15, 40),
      Label(IDC_FB_VOLUME_LABEL, "出来高:", 185, 15, 25),
      Label(IDC_FB_VOLUME, "", 210, 15, 40),
      Label(IDC_FB_VWAP_LABEL, "vw:", 250, 15, 15),
      Label(IDC_FB_VWAP, "", 265, 15, 35),
      Label(IDC_FB_MAINT_LABEL, "メインテナンス", 0, 27, 25),
      Label(IDC_FB_INITIAL_LABEL, "イニシャル", 25, 27, 25),
      Label(IDC_FB_SPREAD_LABEL, "スプレッド", 50, 27, 25),
      Label(IDC_FB_ROUTE_LABEL, "ルート", 75, 27, 50),
      Edit(IDC_FB_MAINT, 0, 35, 25, kReadOnly),
      Edit(IDC_FB_INITIAL, 25, 35, 25, kReadOnly),
      Edit(IDC_FB_SPREAD, 50, 35, 25, kReadOnly),
      Combo(IDC_FB_ROUTE, 75, 35, 25, kDropList),
      Label(IDC_FB_QUANTITY_LABEL, "数量", 0, 45, 40),
      Label(IDC_FB_PRICE_LABEL, "価格", 50, 45, 40),
      Label(IDC_FB_TYPE_LABEL, "オーダーの種類", 100, 45, 40),
      Label(IDC_FB_TIF_LABEL, "期間", 150, 45, 40),
      Label(IDC_FB_STOP_LIMIT_LABEL, "ストップリミットプライス", 200, 45, 50),
      Label(IDC_FB_PERIOD_LABEL, "ピリオド", 250, 45, 40, 0),
      Edit(IDC_FB_QUANTITY, 0, 55, 40, 0),
      Button(IDC_FB_QUANTITY_UP, "+", 40, 55, 10, 5),
      Button(IDC_FB_QUANTITY_DOWN, "-", 40, 60, 10, 5),
      Edit(IDC_FB_PRICE, 50, 55, 40, 0),
      Button(IDC_FB_PRICE_UP, "+", 90, 55, 10, 5),
      Button(IDC_FB_PRICE_DOWN, "-", 90, 60, 10, 5),
      List(IDC_FB_TYPE, 100, 55, 40),
      Combo(IDC_FB_TIF, 150, 55, 40, kDropDown),
      Edit(IDC_FB_STOP_LIMIT, 200, 55, 40, 0),
      Edit(IDC_FB_PERIOD, 250, 55, 40, 0, 0),
      Edit(IDC_FB_STATUS, 0, 67, 300, kReadOnly),
      {IDC_FB_BUY, ControlKind::OwnerDrawButton, "買い", {0, 80, 50, 12}, kVisible | kTabStop | kOwnerDraw, 0, {}},
      {IDC_FB_SELL, ControlKind::OwnerDrawButton, "売り", {50, 80, 50, 12}, kVisible | kTabStop | kOwnerDraw, 0, {}},
      Button(IDC_FB_CANCEL, "キャンセル", 100, 80, 50, 12),
      Button(IDC_FB_TRAIL_BUY, "トレイル買い", 150, 80, 50, 12),
      Button(IDC_FB_TRAIL_SELL, "トレイル売り", 200, 80, 50, 12),
      // The window leaves it where the form puts it, hidden: no row of the run-time layout is its
      // (shown, it floated over the route's caption), and the time-and-sales pane under the box
      // carries its own caption.
      Label(IDC_FB_TAS_CAPTION, "タイム＆セール", 260, 34, 60, 0),
      Button(IDC_FB_COMPLEX, "コンプレックス", 0, 95, 40, 12, 0),
      Label(IDC_FB_AUTH_LABEL, "権限", 45, 95, 20, 0),
      List(IDC_FB_AUTH, 65, 95, 30, 0),
      Button(IDC_FB_SELL_OPEN, "オープンで売り", 100, 95, 40, 12, 0),
      Label(IDC_FB_BID_LABEL, "Bid", 145, 95, 20, 0),
      Label(IDC_FB_ASK_LABEL, "Ask", 165, 95, 20, 0),
      List(IDC_FB_SPARE_LIST1, 185, 95, 20, 0),
      List(IDC_FB_SPARE_LIST2, 205, 95, 20, 0),
      List(IDC_FB_SPARE_LIST3, 225, 95, 20, 0),
  };
  return d;
}

}  // namespace

// This is the one name the file exports. The template is built afresh in the call and handed over
// as a temporary, and the ids in it must be the ones the window code uses to find its controls.
void RegisterFuturesBox() { pf::RegisterDialog(FuturesBoxForm()); }

}  // namespace res
