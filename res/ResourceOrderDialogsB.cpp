// Resource table: OrderDialogsB (the quick order entry, the order defaults sheet's page and the
// default settings dialog, the open orders dialog, the quick share and limit value dialogs, the
// three-font settings dialog).
#include "platform/ui/Resource.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"

namespace res {
namespace {

using pf::ControlKind;

// Builds seven templates: six stand-alone dialogs and one page for a property sheet, then
// registers them with a single message. The builders share Base for the frame and font and Label,
// Group and Ctl for the controls, which they push in Tab order. The helpers and style constants
// sit in an unnamed namespace, so helpers of the same name elsewhere are separate copies and a
// change here does not reach them. Loading lists, parsing fields and acting on buttons are left to
// the window code.
constexpr uint32_t kTabStop = 0x00010000;   // WS_TABSTOP
constexpr uint32_t kGroup = 0x00020000;     // WS_GROUP
constexpr uint32_t kVScroll = 0x00200000;   // WS_VSCROLL
constexpr uint32_t kBorder = 0x00800000;    // WS_BORDER
constexpr uint32_t kAutoHScroll = 0x80;     // ES_AUTOHSCROLL
constexpr uint32_t kReadOnly = 0x800;       // ES_READONLY
constexpr uint32_t kNumber = 0x2000;        // ES_NUMBER
constexpr uint32_t kReport = 0x1;           // LVS_REPORT
// Keeps the selected row marked after the list loses focus. Otherwise the mark would vanish as
// soon as the user moves to a button that acts on that row.
constexpr uint32_t kShowSelAlways = 0x8;    // LVS_SHOWSELALWAYS
constexpr uint32_t kSingleSel = 0x4;        // LVS_SINGLESEL
constexpr uint32_t kDialogStyle = 0x80C80000 | 0x80;   // pop-up, caption, system menu, modal frame
// WS_CHILD with WS_CAPTION (0x40000000 + 0x00C00000). The pop-up and system menu bits of
// kDialogStyle are left out because a page lives inside its sheet.
constexpr uint32_t kPageStyle = 0x40C00000;            // child with a caption (the tab text)

constexpr uint32_t kEdit = kTabStop | kBorder | kAutoHScroll;
// ES_NUMBER refuses typed characters other than digits, so there is no decimal point and no minus
// sign. It suits counts and minutes; prices and offsets use plain kEdit. Pasted text is not
// filtered, so the window code still has to parse what it reads.
constexpr uint32_t kNumberEdit = kEdit | kNumber;
constexpr uint32_t kList = kTabStop | kVScroll;

constexpr pf::StringEntry kStrings[] = {
    {IDS_QO_MMID_REFUSED, "MMIDに使用できない文字が含まれています"},
};

// Takes an optional id, for captions that window code must reach. Without one the caption gets the
// shared IDC_STATIC and is fixed once created.
pf::ControlTemplate Label(const char* text, pf::DlgRect r, uint32_t id = pf::IDC_STATIC) {
  return {id, ControlKind::Static, text, r, 0, 0, {}};
}
pf::ControlTemplate Group(const char* text, pf::DlgRect r, uint32_t id = pf::IDC_STATIC) {
  return {id, ControlKind::GroupBox, text, r, 0, 0, {}};
}
// The default style is a lone tab stop, which fits push buttons and check boxes. An explicit style
// replaces it, so it has to repeat kTabStop where Tab should stop.
pf::ControlTemplate Ctl(uint32_t id, ControlKind kind, const char* text, pf::DlgRect r,
                        uint32_t style = kTabStop) {
  return {id, kind, text, r, style, 0, {}};
}

// The style argument exists for the settings page, which passes kPageStyle; the dialogs take the
// default. A builder may still change the result, as FontSettingsDialog does with the font.
pf::DialogTemplate Base(uint32_t id, const char* caption, pf::DlgRect rect, uint32_t style = kDialogStyle) {
  pf::DialogTemplate d;
  d.id = id;
  d.caption = caption;
  d.style = style;
  d.fontFace = "ＭＳ Ｐゴシック";
  d.pointSize = 9;
  d.rect = rect;
  return d;
}

pf::DialogTemplate QuickOrderDialog() {
  pf::DialogTemplate d = Base(IDD_QUICK_ORDER, "クイックオーダーエントリー", {0, 0, 276, 118});
  auto& c = d.controls;
  c.push_back(Group("", {7, 3, 262, 88}, IDC_QO_GROUP));
  c.push_back(Label("サイド", {14, 15, 40, 8}));
  c.push_back(Ctl(IDC_QO_SIDE, ControlKind::ComboDropList, "", {56, 13, 60, 60}, kList | kGroup));
  c.push_back(Label("シンボル", {142, 15, 40, 8}));
  // Read-only rather than disabled, so the symbol can be selected and copied. It has no tab stop,
  // so Tab goes from the side list straight to the price.
  c.push_back(Ctl(IDC_QO_SYMBOL, ControlKind::Edit, "", {186, 13, 76, 12}, kBorder | kAutoHScroll | kReadOnly));
  c.push_back(Label("価格", {14, 31, 40, 8}));
  // Price takes plain kEdit because it needs a decimal point; the share count beside it can use
  // the digits-only style.
  c.push_back(Ctl(IDC_QO_PRICE, ControlKind::Edit, "", {56, 29, 60, 12}, kEdit | kGroup));
  c.push_back(Label("株数", {142, 31, 40, 8}));
  c.push_back(Ctl(IDC_QO_QUANTITY, ControlKind::Edit, "", {186, 29, 76, 12}, kNumberEdit | kGroup));
  c.push_back(Label("ルート", {14, 47, 40, 8}));
  c.push_back(Ctl(IDC_QO_ROUTE, ControlKind::ComboDropList, "", {56, 45, 60, 120}, kList | kGroup));
  c.push_back(Label("種類", {142, 47, 40, 8}));
  c.push_back(Ctl(IDC_QO_TYPE, ControlKind::ComboDropList, "", {186, 45, 76, 80}, kList | kGroup));
  c.push_back(Label("TIF", {14, 63, 40, 8}));
  c.push_back(Ctl(IDC_QO_TIF, ControlKind::ComboDropList, "", {56, 61, 60, 80}, kList | kGroup));
  c.push_back(Label("ピリオド", {142, 63, 40, 8}));
  c.push_back(Ctl(IDC_QO_MINUTES, ControlKind::Edit, "", {186, 61, 76, 12}, kNumberEdit | kGroup));
  c.push_back(Label("権限", {14, 77, 40, 8}));
  c.push_back(Ctl(IDC_QO_QUALIFIER, ControlKind::ComboDropList, "", {56, 75, 60, 60}, kList | kGroup));
  c.push_back(Label("MMID", {142, 77, 40, 8}));
  // The field accepts any character, so a check for ones that an MMID may not contain has to run
  // on the entered text. IDS_QO_MMID_REFUSED is the message for that case.
  c.push_back(Ctl(IDC_QO_MMID, ControlKind::Edit, "", {186, 75, 76, 12}, kEdit | kGroup));
  c.push_back(Label("種類を表示", {14, 99, 40, 8}));
  // Stands below the frame, which ends at 3 + 88 = 91, on the same row as the two buttons.
  c.push_back(Ctl(IDC_QO_DISPLAY, ControlKind::ComboDropList, "", {56, 97, 80, 60}, kList | kGroup));
  c.push_back(Ctl(1, ControlKind::DefPushButton, "OK", {160, 97, 50, 14}, kTabStop | kGroup));
  c.push_back(Ctl(2, ControlKind::PushButton, "キャンセル", {216, 97, 50, 14}));
  return d;
}

// Has no OK or Cancel button because a property sheet supplies its own. The caption given to Base
// becomes the tab text.
pf::DialogTemplate TradeGeneralPage() {
  pf::DialogTemplate d = Base(IDD_TRADE_GENERAL, "一般", {0, 0, 300, 196}, kPageStyle);
  auto& c = d.controls;
  c.push_back(Group("株数", {7, 7, 140, 58}));
  // Height 60 includes the dropped list; the closed box is far lower, which is why the next row
  // can start at 32 without a clash.
  c.push_back(Ctl(IDC_TG_QTY_MODE, ControlKind::ComboDropList, "", {14, 18, 126, 60}, kList | kGroup));
  c.push_back(Label("デフォルト:", {14, 34, 50, 8}));
  c.push_back(Ctl(IDC_TG_DEFAULT_QTY, ControlKind::Edit, "", {70, 32, 70, 12}, kNumberEdit | kGroup));
  c.push_back(Label("変更値 :", {14, 49, 50, 8}));
  c.push_back(Ctl(IDC_TG_QTY_STEP, ControlKind::Edit, "", {70, 47, 70, 12}, kNumberEdit | kGroup));

  c.push_back(Group("価格単位", {7, 69, 140, 42}));
  c.push_back(Ctl(IDC_TG_PRICE_BASE, ControlKind::ComboDropList, "", {14, 80, 126, 60}, kList | kGroup));
  c.push_back(Label("単位 :", {14, 96, 50, 8}));
  // Plain kEdit here, unlike the share step above, so that a fraction such as 0.01 can be typed.
  c.push_back(Ctl(IDC_TG_PRICE_OFFSET, ControlKind::Edit, "", {70, 94, 70, 12}, kEdit | kGroup));

  c.push_back(Group("注文状況", {153, 7, 140, 104}));
  c.push_back(Label("ルート :", {160, 20, 60, 8}));
  c.push_back(Ctl(IDC_TG_ROUTE, ControlKind::ComboDropList, "", {222, 18, 64, 120}, kList | kGroup));
  c.push_back(Label("権限 :", {160, 35, 60, 8}));
  c.push_back(Ctl(IDC_TG_QUALIFIER, ControlKind::ComboDropList, "", {222, 33, 64, 60}, kList | kGroup));
  c.push_back(Label("時間制限 :", {160, 50, 60, 8}));
  c.push_back(Ctl(IDC_TG_TIF, ControlKind::ComboDropList, "", {222, 48, 64, 60}, kList | kGroup));
  c.push_back(Label("トレード状況 :", {160, 65, 60, 8}));
  c.push_back(Ctl(IDC_TG_TYPE, ControlKind::ComboDropList, "", {222, 63, 64, 80}, kList | kGroup));
  c.push_back(Label("トレード種類 :", {160, 80, 60, 8}));
  // The trade type follows the account; the user does not choose it here.
  c.push_back(Ctl(IDC_TG_TRADE_TYPE, ControlKind::ComboDropList, "", {222, 78, 64, 60}, kGroup));
  c.push_back(Label("分 :", {160, 95, 60, 8}));
  c.push_back(Ctl(IDC_TG_MINUTES, ControlKind::Edit, "", {222, 93, 64, 12}, kNumberEdit | kGroup));

  c.push_back(Group("キー　増/減", {7, 115, 140, 42}));
  // The four captions stand for the arrow keys, and each field next to one holds the step for that
  // key. Tab goes through them as up, down, right, left, since that is the order in which they are
  // pushed.
  c.push_back(Label("^", {14, 127, 10, 8}));
  c.push_back(Ctl(IDC_TG_UP_STEP, ControlKind::Edit, "", {26, 125, 44, 12}, kEdit | kGroup));
  c.push_back(Label("V", {78, 127, 10, 8}));
  c.push_back(Ctl(IDC_TG_DOWN_STEP, ControlKind::Edit, "", {90, 125, 44, 12}, kEdit | kGroup));
  c.push_back(Label(">", {14, 142, 10, 8}));
  c.push_back(Ctl(IDC_TG_RIGHT_STEP, ControlKind::Edit, "", {26, 140, 44, 12}, kEdit | kGroup));
  c.push_back(Label("<", {78, 142, 10, 8}));
  c.push_back(Ctl(IDC_TG_LEFT_STEP, ControlKind::Edit, "", {90, 140, 44, 12}, kEdit | kGroup));

  c.push_back(Group("ダウンティックでショート", {153, 115, 140, 42}));
  // These are RadioButton and not AutoRadioButton: Windows reports the click but leaves the marks
  // alone. The window code has to set the chosen button and clear the other itself.
  c.push_back(Ctl(IDC_TG_SHORT_REFUSE, ControlKind::RadioButton, "許否", {160, 127, 60, 10}, kTabStop | kGroup));
  c.push_back(Ctl(IDC_TG_SHORT_AT_BID, ControlKind::RadioButton, " best bid に追加", {160, 141, 74, 10}, 0));
  c.push_back(Ctl(IDC_TG_BID_OFFSET, ControlKind::Edit, "", {236, 139, 52, 12}, kEdit | kGroup));

  c.push_back(Group("プライスレベル幅", {7, 161, 140, 28}));
  // The unit is the cent and just digits can be typed, so a width of five cents is entered as 5
  // and not as 0.05.
  c.push_back(Ctl(IDC_TG_LEVEL_WIDTH, ControlKind::Edit, "", {14, 172, 70, 12}, kNumberEdit | kGroup));
  c.push_back(Label("セント", {90, 174, 40, 8}));
  return d;
}

// Frames and captions carry ids here, so window code can rename, hide or disable whole sections
// and not just the input fields.
pf::DialogTemplate DefaultSettingsDialog() {
  pf::DialogTemplate d = Base(IDD_DEFAULT_SETTINGS, "デフォルト設定", {0, 0, 200, 124});
  auto& c = d.controls;
  c.push_back(Group("契約数", {7, 7, 186, 50}, IDC_DS_QTY_GROUP));
  // The two check boxes flip independently, as auto check boxes do not form a set. Nothing in the
  // template stops both from being ticked; if that is not wanted, the window code has to see to
  // it.
  c.push_back(Ctl(IDC_DS_USER_ENTER, ControlKind::AutoCheckBox, "User Enter Quantity", {14, 19, 100, 10}));
  c.push_back(Ctl(IDC_DS_QUANTITY, ControlKind::Edit, "", {120, 17, 66, 12}, kNumberEdit | kGroup));
  c.push_back(Ctl(IDC_DS_OPEN_POSITION, ControlKind::AutoCheckBox, "オープンポジション", {14, 37, 100, 10}));
  c.push_back(Group("", {7, 61, 186, 36}, IDC_DS_CONDITION_GROUP));
  c.push_back(Label("トレードコンディション", {14, 73, 90, 8}, IDC_DS_CONDITION_LABEL));
  c.push_back(Ctl(IDC_DS_CONDITION, ControlKind::ComboDropList, "", {106, 71, 80, 80}, kList | kGroup));
  c.push_back(Label("TIF", {14, 85, 90, 8}, IDC_DS_TIF_LABEL));
  c.push_back(Ctl(IDC_DS_TIF, ControlKind::ComboDropList, "", {106, 83, 80, 40}, kList | kGroup));
  c.push_back(Ctl(1, ControlKind::DefPushButton, "OK", {86, 103, 50, 14}, kTabStop | kGroup));
  c.push_back(Ctl(2, ControlKind::PushButton, "キャンセル", {143, 103, 50, 14}));
  return d;
}

pf::DialogTemplate OpenOrdersDialog() {
  pf::DialogTemplate d = Base(IDD_OPEN_ORDERS, "オープンオーダー", {0, 0, 280, 150});
  auto& c = d.controls;
  // LVS_SINGLESEL limits the selection to one row, so the button for the selected order has one
  // order at most to deal with. With no row selected there is nothing for it to act on.
  c.push_back(Ctl(IDC_OO_LIST, ControlKind::ListControl, "",
                  {7, 7, 266, 112}, kTabStop | kBorder | kReport | kShowSelAlways | kSingleSel));
  c.push_back(Ctl(IDC_OO_CANCEL_ALL, ControlKind::DefPushButton, "全てキャンセル", {7, 127, 80, 14}, kTabStop | kGroup));
  c.push_back(Ctl(IDC_OO_CANCEL_SELECTED, ControlKind::PushButton, "CANCEL SELECTED", {93, 127, 80, 14}));
  // Id 2 is IDCANCEL, so Esc acts like this button. No control here uses id 1, the usual OK.
  c.push_back(Ctl(2, ControlKind::PushButton, "戻る", {223, 127, 50, 14}));
  return d;
}

// The edit is pushed before the buttons, so it is the first tab stop and the usual place for focus
// when the dialog opens.
pf::DialogTemplate QuickShareDialog() {
  pf::DialogTemplate d = Base(IDD_QUICK_SHARE, "短縮株数変更", {0, 0, 160, 62});
  auto& c = d.controls;
  c.push_back(Group("株数", {7, 7, 146, 28}));
  c.push_back(Ctl(IDC_QS_QUANTITY, ControlKind::Edit, "", {14, 18, 132, 12}, kEdit | kGroup));
  c.push_back(Ctl(1, ControlKind::DefPushButton, "OK", {46, 41, 50, 14}, kTabStop | kGroup));
  c.push_back(Ctl(2, ControlKind::PushButton, "キャンセル", {103, 41, 50, 14}));
  return d;
}

pf::DialogTemplate LimitValueDialog() {
  pf::DialogTemplate d = Base(IDD_LIMIT_VALUE, "リミット値", {0, 0, 170, 56});
  auto& c = d.controls;
  c.push_back(Label("リミット値", {7, 11, 40, 8}));
  c.push_back(Ctl(IDC_LV_PRICE, ControlKind::Edit, "", {50, 9, 72, 12}, kEdit | kGroup));
  // The + button starts its own group, which the - button joins, so the arrow keys move between
  // these two without entering the price field.
  c.push_back(Ctl(IDC_LV_PLUS, ControlKind::PushButton, "+", {126, 9, 16, 12}, kTabStop | kGroup));
  c.push_back(Ctl(IDC_LV_MINUS, ControlKind::PushButton, "-", {146, 9, 16, 12}));
  c.push_back(Ctl(1, ControlKind::DefPushButton, "OK", {56, 35, 50, 14}, kTabStop | kGroup));
  c.push_back(Ctl(2, ControlKind::PushButton, "キャンセル", {113, 35, 50, 14}));
  return d;
}

pf::DialogTemplate FontSettingsDialog() {
  pf::DialogTemplate d = Base(IDD_FONT_SETTINGS, "フォント設定", {0, 0, 216, 94});
  // Replaces the face and size that Base has just set, so these lines have to come after that
  // call. The rectangles below are measured in units of this font, and going back to the 9 point
  // face would change the dialog's size.
  d.fontFace = "MS Sans Serif";
  d.pointSize = 8;
  auto& c = d.controls;
  c.push_back(Group("", {7, 3, 202, 66}));
  c.push_back(Ctl(IDC_FS_TIME_SALES_BUTTON, ControlKind::PushButton, "タイムオブセール", {14, 13, 70, 14}, kTabStop | kGroup));
  // Each sample box sits beside the button for its font and is read-only without a tab stop. The
  // three pairs are 19 units apart, at 13, 32 and 51.
  c.push_back(Ctl(IDC_FS_TIME_SALES_SAMPLE, ControlKind::Edit, "", {90, 13, 112, 14}, kBorder | kReadOnly));
  c.push_back(Ctl(IDC_FS_BOOK_BUTTON, ControlKind::PushButton, "ドーム", {14, 32, 70, 14}, kTabStop | kGroup));
  c.push_back(Ctl(IDC_FS_BOOK_SAMPLE, ControlKind::Edit, "", {90, 32, 112, 14}, kBorder | kReadOnly));
  c.push_back(Ctl(IDC_FS_LEVEL1_BUTTON, ControlKind::PushButton, "レベル I", {14, 51, 70, 14}, kTabStop | kGroup));
  c.push_back(Ctl(IDC_FS_LEVEL1_SAMPLE, ControlKind::Edit, "", {90, 51, 112, 14}, kBorder | kReadOnly));
  c.push_back(Ctl(1, ControlKind::DefPushButton, "OK", {102, 74, 50, 14}, kTabStop | kGroup));
  c.push_back(Ctl(2, ControlKind::PushButton, "キャンセル", {159, 74, 50, 14}));
  return d;
}

}  // namespace

// Each template carries its own id, set in Base, so the order of these calls does not tie one
// dialog to another. A new builder has to be added here, or its dialog is not registered.
void RegisterOrderDialogsB() {
  pf::RegisterStrings(kStrings);
  pf::RegisterDialog(QuickOrderDialog());
  pf::RegisterDialog(TradeGeneralPage());
  pf::RegisterDialog(DefaultSettingsDialog());
  pf::RegisterDialog(OpenOrdersDialog());
  pf::RegisterDialog(QuickShareDialog());
  pf::RegisterDialog(LimitValueDialog());
  pf::RegisterDialog(FontSettingsDialog());
}

}  // namespace res
