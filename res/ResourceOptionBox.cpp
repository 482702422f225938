// Resource table: OptionBox.
#include "platform/ui/Resource.h"
#include "platform/ui/WndTypes.h"
#include "platform/ui/doc/DocIds.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"

namespace res {
namespace {

using pf::ControlKind;

// Supplies the option order box with its form, document string and context menu. Short helpers
// turn an id and a position into a control with fixed size and style, OptionOrderBoxForm strings
// them together from the quote line down to the two price lists, and RegisterOptionBox hands the
// results to the platform. The low style bits depend on the control class: 1 centres a static but
// selects report view in a list, so these constants must not be swapped between kinds.
constexpr uint32_t kVisible = 0x10000000;   // WS_VISIBLE
constexpr uint32_t kDisabled = 0x08000000;  // WS_DISABLED
constexpr uint32_t kBorder = 0x00800000;    // WS_BORDER
constexpr uint32_t kVScroll = 0x00200000;   // WS_VSCROLL
constexpr uint32_t kTabStop = 0x00010000;   // WS_TABSTOP
constexpr uint32_t kCentre = 0x0001;        // SS_CENTER
// Without this style a single-line edit stops accepting typed text once its width is full.
constexpr uint32_t kAutoScroll = 0x0080;    // ES_AUTOHSCROLL
constexpr uint32_t kReadOnly = 0x0800;      // ES_READONLY
constexpr uint32_t kReport = 0x0001;        // LVS_REPORT
// This is a complete button type held in the low bits, not a flag, so it cannot be combined with
// another button type.
constexpr uint32_t kOwnerDraw = 0x000B;     // BS_OWNERDRAW

// Passing 0 for shown creates the control hidden. It still exists under its id, so code can fill
// it or show it later.
pf::ControlTemplate Label(uint32_t id, const char* text, int x, int y, uint32_t shown = kVisible) {
  return {id, ControlKind::Static, text, {x, y, 12, 10}, shown, 0, {}};
}
// Starts empty. A value goes 12 units right of its label, which is the label's width: a label at
// 45 has its value at 57.
pf::ControlTemplate Value(uint32_t id, int x, int y, uint32_t shown = kVisible) {
  return {id, ControlKind::Static, "", {x, y, 30, 10}, shown, 0, {}};
}
// A step button beside its field: clicked, never a tab stop (Tab goes from field to field).
pf::ControlTemplate Step(uint32_t id, const char* text, int x, int y) {
  return {id, ControlKind::PushButton, text, {x, y, 8, 5}, kVisible, 0, {}};
}
// All combos share the top at 27 and a width of 40, so callers step x by 40, from 76 up to 276.
// The shown flag is combined with the other styles, so a hidden combo keeps its tab stop for when
// it is shown.
pf::ControlTemplate Combo(uint32_t id, int x, uint32_t shown = kVisible) {
  return {id, ControlKind::ComboDropList, "", {x, 27, 40, 60}, shown | kTabStop | kVScroll, 0, {}};
}

// The option order box; the window places every control itself when it is sized.
pf::DialogTemplate OptionOrderBoxForm() {
  pf::DialogTemplate d;
  d.id = IDD_OPTION_ORDER_BOX;
  d.isForm = true;
  d.style = 0x40000000;   // WS_CHILD
  d.fontFace = "MS Sans Serif";
  d.pointSize = 8;
  // Wide enough for both montages' four columns beside their scroll bars.
  d.rect = {0, 0, 360, 200};
  // The T pair and the account type combo begin hidden. Buy, sell and cancel begin disabled, so
  // code must enable them before they can be clicked. Buy and sell are owner-drawn, which leaves
  // their whole look, the disabled state included, to the window's drawing code. The plus and
  // minus buttons are 5 high, at 27 and 32, and together stay within the 12-high field beside
  // them.
  d.controls = {
      Label(IDC_OB_HIGH_LABEL, "高:", 45, 2),
      Value(IDC_OB_HIGH, 57, 2),
      Label(IDC_OB_LOW_LABEL, "安:", 90, 2),
      Value(IDC_OB_LOW, 102, 2),
      Label(IDC_OB_CLOSE_LABEL, "前終:", 135, 2),
      Value(IDC_OB_CLOSE, 147, 2),
      Label(IDC_OB_OPEN_LABEL, "Op:", 180, 2),
      Value(IDC_OB_OPEN, 192, 2),
      Label(IDC_OB_LAST_LABEL, "直近:", 5, 15),
      Value(IDC_OB_LAST, 17, 15),
      Label(IDC_OB_CHANGE_LABEL, "V", 50, 15),
      Value(IDC_OB_CHANGE, 62, 15),
      Label(IDC_OB_SIZE_LABEL, "Sz:", 95, 15),
      Value(IDC_OB_SIZE, 107, 15),
      Label(IDC_OB_EXCHANGE_LABEL, "Ex:", 150, 15),
      Value(IDC_OB_EXCHANGE, 162, 15),
      Label(IDC_OB_VOLUME_LABEL, "出来高:", 195, 15),
      Value(IDC_OB_VOLUME, 207, 15),
      Label(IDC_OB_T_LABEL, "T:", 240, 15, 0),
      Value(IDC_OB_T, 252, 15, 0),
      {IDC_OB_QUANTITY, ControlKind::Edit, "", {0, 27, 30, 12}, kVisible | kBorder | kTabStop | kAutoScroll, 0, {}},
      Step(IDC_OB_QUANTITY_UP, "+", 30, 27),
      Step(IDC_OB_QUANTITY_DOWN, "-", 30, 32),
      {IDC_OB_PRICE, ControlKind::Edit, "", {38, 27, 30, 12}, kVisible | kBorder | kTabStop | kAutoScroll, 0, {}},
      Step(IDC_OB_PRICE_UP, "+", 68, 27),
      Step(IDC_OB_PRICE_DOWN, "-", 68, 32),
      Combo(IDC_OB_TIF, 76),
      Combo(IDC_OB_QUALIFIER, 116),
      Combo(IDC_OB_ORDER_TYPE, 156),
      Combo(IDC_OB_OPEN_CLOSE, 196),
      Combo(IDC_OB_EXCHANGE_LIST, 236),
      Combo(IDC_OB_ACCOUNT_TYPE, 276, 0),
      {IDC_OB_BUY, ControlKind::OwnerDrawButton, "買い", {0, 40, 40, 12}, kVisible | kDisabled | kTabStop | kOwnerDraw, 0, {}},
      {IDC_OB_SELL, ControlKind::OwnerDrawButton, "売り", {40, 40, 40, 12}, kVisible | kDisabled | kTabStop | kOwnerDraw, 0, {}},
      {IDC_OB_CANCEL, ControlKind::PushButton, "キャンセル", {80, 40, 40, 12}, kVisible | kDisabled | kTabStop, 0, {}},
      {IDC_OB_MESSAGE, ControlKind::Edit, "", {0, 54, 300, 9}, kVisible | kBorder | kAutoScroll | kReadOnly, 0, {}},
      {IDC_OB_BID, ControlKind::Static, "", {0, 63, 150, 10}, kVisible | kCentre, 0, {}},
      {IDC_OB_ASK, ControlKind::Static, "", {150, 63, 150, 10}, kVisible | kCentre, 0, {}},
      {IDC_OB_BID_LIST, ControlKind::ListControl, "List1", {0, 73, 150, 120}, kVisible | kBorder | kReport, 0, {}},
      {IDC_OB_ASK_LIST, ControlKind::ListControl, "List2", {150, 73, 150, 120}, kVisible | kBorder | kReport, 0, {}},
  };
  return d;
}

// The fields are separated by newlines and read by position, so an empty one, like the first here,
// must keep its newline.
constexpr pf::StringEntry kStrings[] = {
    {IDS_OPTION_ORDER_BOX_DOC,
     "\nOptionOrderBox\nOptionOrderBox\nOptionOrderBox Files (*.opt)\n.opt\nOptionOrderBox.Document\nOptionOrderBox Document"},
};

}  // namespace

// Registers a context menu and no menu bar, so the commands for font, colours, defaults and
// always-on-top are offered from this table by that menu alone.
void RegisterOptionBox() {
  pf::RegisterDialog(OptionOrderBoxForm());
  pf::RegisterStrings(kStrings);
  pf::RegisterMenu({IDR_OPTION_BOX_CONTEXT,
                    {pf::MenuPopup("オプション注文ボックス", {pf::MenuItem(ID_OB_FONT, "フォント"),
                                                      pf::MenuItem(ID_OB_COLORS, "色"),
                                                      pf::MenuItem(ID_OB_DEFAULTS, "デフォルト設定"),
                                                      pf::MenuItem(ID_OB_ALWAYS_ON_TOP, "常に上部に"),
                                                      pf::MenuSeparator(),
                                                      pf::MenuItem(pf::ID_FILE_SAVE_AS, "名前を付けて保存...")})}});
}

}  // namespace res
