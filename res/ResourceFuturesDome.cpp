// Resource table: FuturesDome.
#include "platform/ui/Resource.h"
#include "platform/ui/WndTypes.h"
#include "platform/ui/doc/DocIds.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"

namespace res {
namespace {

using pf::ControlKind;

// These constants and helpers sit in an unnamed namespace, so they don't clash with the same names
// in the other resource tables, whose Edit and Button take different arguments. Two such tables
// can't be joined into one source file without renaming.
constexpr uint32_t kVisible = 0x10000000;   // WS_VISIBLE
constexpr uint32_t kBorder = 0x00800000;    // WS_BORDER
constexpr uint32_t kTabStop = 0x00010000;   // WS_TABSTOP
constexpr uint32_t kAutoScroll = 0x80;      // ES_AUTOHSCROLL
constexpr uint32_t kReadOnly = 0x800;       // ES_READONLY
// In Win32 this style refuses typed characters other than digits, but text can still be pasted in,
// so a reader of the quantity must still check it.
constexpr uint32_t kNumber = 0x2000;        // ES_NUMBER
constexpr uint32_t kDropList = 0x0003;      // CBS_DROPDOWNLIST

// A label from here is visible without exception. The stop price caption starts hidden and is
// therefore written out in full in the list.
pf::ControlTemplate Label(uint32_t id, const char* text, int x, int y, int cx) {
  return {id, ControlKind::Static, text, {x, y, cx, 10}, kVisible, 0, {}};
}
// WS_VISIBLE is fixed in this helper, unlike the order box's version, so the hidden stop price
// edit can't be made with it. The extra argument adds to the style; it doesn't replace it.
pf::ControlTemplate Edit(uint32_t id, int x, int y, int cx, uint32_t extra) {
  return {id, ControlKind::Edit, "", {x, y, cx, 12}, kVisible | kBorder | kTabStop | kAutoScroll | extra, 0, {}};
}
// The size is fixed at 10 by 6 so that a pair fills the height of one edit: + at y 37 and - at y
// 43 end at 49, just like an edit 12 high placed at 37. Pass 0 for a hidden button.
pf::ControlTemplate Button(uint32_t id, const char* text, int x, int y, uint32_t shown) {
  return {id, ControlKind::PushButton, text, {x, y, 10, 6}, shown | kTabStop, 0, {}};
}

// The DOM window's upper pane; the window places every control itself when it is sized.
pf::DialogTemplate FuturesDomeForm() {
  pf::DialogTemplate d;
  d.id = IDD_FUTURES_DOME;
  d.isForm = true;
  d.style = 0x40000000;   // WS_CHILD
  d.fontFace = "MS Sans Serif";
  d.pointSize = 8;
  // The lowest row ends at 49, inside the height of 50. The picker's rectangle reaches 62, but
  // that height includes its dropped list and not just the closed box.
  d.rect = {0, 0, 404, 50};
  // The stop price caption, edit and two buttons lack WS_VISIBLE, so the four have to be shown or
  // hidden together by the window. The marker spans both the caption row and the edit row, from y
  // 27 to 49. In the closed profit caption the doubled ampersand yields one visible &, since a
  // single one would underline the next letter.
  d.controls = {
      {IDC_FD_PICKER, ControlKind::ComboDropList, "", {2, 2, 38, 60}, kVisible | kTabStop | kDropList, 0, {}},
      Label(IDC_FD_HIGH_LABEL, "高:", 45, 2, 25),
      Label(IDC_FD_HIGH, "", 70, 2, 50),
      Label(IDC_FD_LOW_LABEL, "安:", 120, 2, 25),
      Label(IDC_FD_LOW, "", 145, 2, 50),
      Label(IDC_FD_CLOSE_LABEL, "前終:", 195, 2, 25),
      Label(IDC_FD_CLOSE, "", 220, 2, 50),
      Label(IDC_FD_OPEN_LABEL, "Op:", 270, 2, 25),
      Label(IDC_FD_OPEN, "", 295, 2, 50),
      Label(IDC_FD_LAST_LABEL, "直近:", 5, 15, 25),
      Label(IDC_FD_LAST, "", 30, 15, 50),
      Label(IDC_FD_SPACER, "", 80, 15, 25),
      Label(IDC_FD_CHANGE, "", 105, 15, 50),
      Label(IDC_FD_SIZE_LABEL, "Sz:", 155, 15, 25),
      Label(IDC_FD_SIZE, "", 180, 15, 50),
      Label(IDC_FD_VOLUME_LABEL, " 出来高:", 230, 15, 25),
      Label(IDC_FD_VOLUME, "", 255, 15, 50),
      Label(IDC_FD_VWAP_LABEL, "vw:", 305, 15, 25),
      Label(IDC_FD_VWAP, "", 330, 15, 50),
      Label(IDC_FD_MAINT_LABEL, "Maint", 0, 27, 25),
      Label(IDC_FD_INITIAL_LABEL, "Initial", 25, 27, 25),
      Label(IDC_FD_SPREAD_LABEL, "スプレッド", 50, 27, 25),
      Label(IDC_FD_QUANTITY_LABEL, "数量", 75, 27, 25),
      Label(IDC_FD_POSITION_LABEL, "ポジション", 135, 27, 25),
      Label(IDC_FD_PNL_LABEL, "Closed P&&L", 160, 27, 40),
      {IDC_FD_STOP_LABEL, ControlKind::Static, "ストッププライス値", {200, 27, 50, 10}, 0, 0, {}},
      Edit(IDC_FD_MAINT, 0, 37, 25, kReadOnly),
      Edit(IDC_FD_INITIAL, 25, 37, 25, kReadOnly),
      Edit(IDC_FD_SPREAD, 50, 37, 25, kReadOnly),
      Edit(IDC_FD_QUANTITY, 75, 37, 25, kNumber),
      Button(IDC_FD_QUANTITY_UP, "+", 100, 37, kVisible),
      Button(IDC_FD_QUANTITY_DOWN, "-", 100, 43, kVisible),
      {IDC_FD_MARKER, ControlKind::Static, "", {112, 27, 20, 22}, kVisible, 0, {}},
      Edit(IDC_FD_POSITION, 135, 37, 25, kReadOnly),
      Edit(IDC_FD_PNL, 160, 37, 40, kReadOnly),
      {IDC_FD_STOP, ControlKind::Edit, "", {200, 37, 25, 12}, kBorder | kTabStop | kAutoScroll | kReadOnly, 0, {}},
      Button(IDC_FD_STOP_UP, "+", 225, 37, 0),
      Button(IDC_FD_STOP_DOWN, "-", 225, 43, 0),
  };
  return d;
}

}  // namespace

// Both the pane and its context menu are registered here, so one call makes the two available.
void RegisterFuturesDome() {
  pf::RegisterDialog(FuturesDomeForm());
  // The items are wrapped in a single popup, the usual shape for a context menu, where the popup
  // and not the bar is what gets shown. A change here also reaches the futures order box, which
  // uses the same menu. The last item carries the framework's own save-as id, so it shares its
  // handler with any other command of that id.
  pf::RegisterMenu({IDR_FUTURES_DOME_CONTEXT,
                    {pf::MenuPopup("先物", {pf::MenuItem(ID_FD_FONTS, "フォント"),
                                          pf::MenuItem(ID_FD_TAS_COLUMNS, "タイムオブセール欄"),
                                          pf::MenuItem(ID_FD_TAS_DISABLE, "タイムオブセールを利用不可にする"),
                                          pf::MenuItem(ID_FD_DEFAULTS, "デフォルト設定"),
                                          pf::MenuItem(ID_FD_LADDER_ENTRY, "ドームリミットオーダー送信欄"),
                                          pf::MenuItem(ID_FD_HIDE_BUTTONS, "ボタンを非表示"),
                                          pf::MenuItem(ID_FD_ALWAYS_ON_TOP, "常に上部に"),
                                          pf::MenuSeparator(),
                                          pf::MenuItem(pf::ID_FILE_SAVE_AS, "名前をつけて 保存...")})}});
}

}  // namespace res
