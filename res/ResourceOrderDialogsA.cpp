// Resource table: OrderDialogsA (the order change, stop, reserve and trailing order dialogs of
// the order windows, and their refusals).
#include "platform/ui/Resource.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"

namespace res {
namespace {

using pf::ControlKind;

// Builds four order-entry dialogs as in-memory templates and registers them with the messages
// shown when an order is refused. Each builder takes an empty dialog from Base, binds a reference
// to its control list and pushes controls made by Label, Group and Ctl. List order matters as much
// as position: Win32 uses it for Tab movement and, together with WS_GROUP, to decide which radio
// buttons belong together. Nothing here reads input or checks an order; that is left to the window
// code, which finds controls by id.
constexpr uint32_t kTabStop = 0x00010000;   // WS_TABSTOP
constexpr uint32_t kGroup = 0x00020000;     // WS_GROUP
constexpr uint32_t kVScroll = 0x00200000;   // WS_VSCROLL
constexpr uint32_t kBorder = 0x00800000;    // WS_BORDER
constexpr uint32_t kDisabled = 0x08000000;  // WS_DISABLED
constexpr uint32_t kAutoHScroll = 0x80;     // ES_AUTOHSCROLL
constexpr uint32_t kReadOnly = 0x800;       // ES_READONLY
// 0x80C80000 is WS_POPUP, WS_CAPTION and WS_SYSMENU together. The 0x80 is DS_MODALFRAME on a
// dialog, while the same bit on an edit control is ES_AUTOHSCROLL, so dialog and control styles
// must not be mixed.
constexpr uint32_t kDialogStyle = 0x80C80000 | 0x80;   // pop-up, caption, system menu, modal frame

constexpr uint32_t kEdit = kTabStop | kBorder | kAutoHScroll;
// Leaves out WS_TABSTOP, so Tab passes over fields that just show a value, although a click can
// still select their text.
constexpr uint32_t kReadOnlyEdit = kBorder | kAutoHScroll | kReadOnly;
constexpr uint32_t kList = kTabStop | kVScroll;

// IDS_QUANTITY_ABOVE is a format string and needs one int for its %d; the others are plain text.
// The wording fixes the limits: a buy stop at 10.00 needs a limit above it, such as 10.05, a sell
// stop needs a limit below it, and a reserve quantity equal to the display quantity is allowed. A
// check that changes needs its text changed too.
constexpr pf::StringEntry kStrings[] = {
    {IDS_BUY_STOP_LIMIT_ORDER, "買いストップオーダー　リミット値はストップ値より高い必要があります　"},
    {IDS_SELL_STOP_LIMIT_ORDER, "売りストップオーダー　リミット値はストップ値より低い必要があります "},
    {IDS_QUANTITY_ABOVE, "数量は%dより高い必要があります"},
    {IDS_ROUTE_UNAVAILABLE, "ルートが使えません。後ほど試してみてください"},
    {IDS_ENTER_DISPLAY_QTY, "DisplayQtyを入力してください"},
    {IDS_ENTER_RESERVE_QTY, " ReserveQtyを入力してください"},
    {IDS_ENTER_PRICE, "価格を入力してください"},
    {IDS_ENTER_SHARES, "株数を入力してください"},
    {IDS_ENTER_STOP_PRICE, "ストップ値を入力してください"},
    {IDS_ENTER_TRAIL_PRICE, "トレイルプライスを入力してください"},
    {IDS_ENTER_STOP_AND_LIMIT, "ストップ値とリミット値を入力してください"},
    {IDS_REPLACE_ONE_FIELD, "Do not allow modifying more than one field in a Cancel Replace request."},
    {IDS_RESERVE_BELOW_DISPLAY, "リザーブ数はDisplay数と同じ、またはそれ以上の必要があります."},
    {IDS_CHOOSE_ORDER_SIDE, "注文サイドを選択: 買い、売りまたはショート"},
};

// For captions that stay as they are. The shared IDC_STATIC id means window code cannot look one
// up; a caption that must be changed or hidden goes through Ctl with its own id, as
// IDC_SO_START_LABEL does.
pf::ControlTemplate Label(const char* text, pf::DlgRect r) {
  return {pf::IDC_STATIC, ControlKind::Static, text, r, 0, 0, {}};
}
// A group box is a drawn frame and not a parent. Controls inside it are still placed from the
// dialog's corner, so moving a frame means moving its contents as well.
pf::ControlTemplate Group(const char* text, pf::DlgRect r) {
  return {pf::IDC_STATIC, ControlKind::GroupBox, text, r, 0, 0, {}};
}
// A style passed here replaces the default instead of adding to it, so a caller that wants a tab
// stop along with other bits has to include kTabStop. Passing 0 takes the control out of the Tab
// sequence.
pf::ControlTemplate Ctl(uint32_t id, ControlKind kind, const char* text, pf::DlgRect r,
                        uint32_t style = kTabStop) {
  return {id, kind, text, r, style, 0, {}};
}

// Rectangles are in dialog units, which Windows derives from the font. A change of face or point
// size therefore rescales the dialogs in this group, not just their text.
pf::DialogTemplate Base(uint32_t id, const char* caption, pf::DlgRect rect) {
  pf::DialogTemplate d;
  d.id = id;
  d.caption = caption;
  d.style = kDialogStyle;
  d.fontFace = "ＭＳ Ｐゴシック";
  d.pointSize = 9;
  d.rect = rect;
  return d;
}

// The upper frames show the existing order in read-only boxes; the lower ones hold what can be
// altered. As the read-only boxes are no tab stops, the quantity field is the first one that Tab
// reaches.
pf::DialogTemplate OrderChangeDialog() {
  pf::DialogTemplate d = Base(IDD_ORDER_CHANGE, "注文変更", {0, 0, 290, 196});
  auto& c = d.controls;
  c.push_back(Group("注文詳細", {7, 7, 122, 58}));
  c.push_back(Ctl(IDC_OC_SIDE, ControlKind::Edit, "", {14, 18, 108, 12}, kReadOnlyEdit));
  c.push_back(Ctl(IDC_OC_SYMBOL, ControlKind::Edit, "", {14, 32, 108, 12}, kReadOnlyEdit));
  c.push_back(Ctl(IDC_OC_ROUTE, ControlKind::Edit, "", {14, 46, 108, 12}, kReadOnlyEdit));
  c.push_back(Group("注文番号", {135, 7, 148, 26}));
  c.push_back(Ctl(IDC_OC_ORDER_ID, ControlKind::Edit, "", {142, 17, 134, 12}, kReadOnlyEdit));
  c.push_back(Group("トレード数", {135, 37, 56, 28}));
  c.push_back(Ctl(IDC_OC_FILLED, ControlKind::Edit, "", {141, 48, 44, 12}, kReadOnlyEdit));
  c.push_back(Group("Reserve Show Size", {195, 37, 88, 28}));
  c.push_back(Ctl(IDC_OC_UNFILLED, ControlKind::Edit, "", {201, 48, 76, 12}, kReadOnlyEdit));

  c.push_back(Group("数量", {7, 69, 122, 30}));
  // WS_GROUP opens a group that runs until the next control with that style. The quantity and its
  // + and - buttons form one such group, and the price field below starts the next.
  c.push_back(Ctl(IDC_OC_QUANTITY, ControlKind::Edit, "", {14, 80, 70, 13}, kEdit | kGroup));
  c.push_back(Ctl(IDC_OC_QTY_UP, ControlKind::PushButton, "+", {88, 80, 16, 13}));
  c.push_back(Ctl(IDC_OC_QTY_DOWN, ControlKind::PushButton, "-", {106, 80, 16, 13}));

  c.push_back(Group("値", {135, 69, 148, 48}));
  c.push_back(Ctl(IDC_OC_PRICE, ControlKind::Edit, "", {142, 80, 96, 13}, kEdit | kGroup));
  c.push_back(Ctl(IDC_OC_PRICE_UP, ControlKind::PushButton, "+", {242, 80, 16, 13}));
  c.push_back(Ctl(IDC_OC_PRICE_DOWN, ControlKind::PushButton, "-", {260, 80, 16, 13}));
  c.push_back(Ctl(IDC_OC_TYPE, ControlKind::ComboDropList, "", {142, 98, 134, 80}, kList));

  // The stop frame has an id, unlike the other frames here, so window code can address it together
  // with the stop field and its two buttons.
  c.push_back(Ctl(IDC_OC_STOP_GROUP, ControlKind::GroupBox, "Stop Price", {7, 103, 122, 30}, 0));
  c.push_back(Ctl(IDC_OC_STOP, ControlKind::Edit, "", {14, 114, 70, 13}, kEdit | kGroup));
  c.push_back(Ctl(IDC_OC_STOP_UP, ControlKind::PushButton, "+", {88, 114, 16, 13}));
  c.push_back(Ctl(IDC_OC_STOP_DOWN, ControlKind::PushButton, "-", {106, 114, 16, 13}));

  c.push_back(Group("出来高種類", {7, 137, 80, 30}));
  c.push_back(Ctl(IDC_OC_QUALIFIER, ControlKind::ComboDropList, "", {14, 148, 66, 60}, kList | kGroup));
  c.push_back(Group("まで有功", {91, 137, 80, 30}));
  c.push_back(Ctl(IDC_OC_TIF, ControlKind::ComboDropList, "", {98, 148, 66, 60}, kList | kGroup));
  c.push_back(Group("分", {175, 137, 108, 30}));
  c.push_back(Ctl(IDC_OC_TIF_MINUTES, ControlKind::Edit, "", {182, 148, 66, 13}, kEdit | kGroup));

  // Ids 1 and 2 are IDOK and IDCANCEL in Win32, so Enter and Esc reach these two buttons.
  // Renumbering them would break the keyboard handling. The same holds for the other dialogs here.
  c.push_back(Ctl(1, ControlKind::DefPushButton, "変更", {174, 175, 50, 14}, kTabStop | kGroup));
  c.push_back(Ctl(2, ControlKind::PushButton, "閉じる", {233, 175, 50, 14}));
  return d;
}

pf::DialogTemplate StopOrderDialog() {
  pf::DialogTemplate d = Base(IDD_STOP_ORDER, "証券ストップ", {0, 0, 300, 214});
  auto& c = d.controls;
  c.push_back(Label("サイド", {7, 9, 40, 8}));
  c.push_back(Ctl(IDC_SO_SIDE, ControlKind::ComboDropList, "", {56, 7, 60, 60}, kList | kGroup));
  c.push_back(Label("ルート", {120, 9, 40, 8}));
  c.push_back(Ctl(IDC_SO_ROUTE, ControlKind::ComboDropList, "", {163, 7, 60, 120}, kList | kGroup));
  c.push_back(Label("株数", {7, 27, 40, 8}));
  c.push_back(Ctl(IDC_SO_QUANTITY, ControlKind::Edit, "", {56, 25, 60, 13}, kEdit | kGroup));
  c.push_back(Label("シンボル", {120, 27, 40, 8}));
  // WS_DISABLED greys the symbol and keeps focus off it, which is stricter than the read-only
  // boxes of the order change dialog: its text cannot be selected either.
  c.push_back(Ctl(IDC_SO_SYMBOL, ControlKind::Edit, "", {163, 25, 60, 13}, kBorder | kAutoHScroll | kDisabled));
  c.push_back(Label("オーダー種類", {7, 45, 48, 8}));
  // A ComboDropDown has an edit part, so its text may be something that is not in the list. The
  // other combo boxes in this dialog are ComboDropList and can hold just a listed entry.
  c.push_back(Ctl(IDC_SO_TYPE, ControlKind::ComboDropDown, "", {56, 43, 80, 80}, kList | kGroup));
  c.push_back(Label("ストップ値", {7, 63, 40, 8}));
  c.push_back(Ctl(IDC_SO_STOP, ControlKind::Edit, "", {56, 61, 60, 13}, kEdit | kGroup));
  c.push_back(Label("リミット値", {120, 63, 40, 8}));
  c.push_back(Ctl(IDC_SO_LIMIT, ControlKind::Edit, "", {163, 61, 60, 13}, kEdit | kGroup));

  c.push_back(Label("トレイル値", {7, 83, 40, 8}));
  c.push_back(Ctl(IDC_SO_TRAIL, ControlKind::Edit, "", {56, 81, 60, 13}, kEdit | kGroup));
  // Auto radio buttons clear the others in their group. The dollar button opens this group, the
  // percent button joins it with style 0, and the Bid button below opens the next one. Without
  // kGroup on Bid, choosing a start price would clear the choice between dollar and percent.
  c.push_back(Ctl(IDC_SO_DOLLAR, ControlKind::AutoRadioButton, "$  ", {122, 82, 24, 10}, kTabStop | kGroup));
  c.push_back(Ctl(IDC_SO_PERCENT, ControlKind::AutoRadioButton, "%", {150, 82, 24, 10}, 0));
  c.push_back(Ctl(IDC_SO_START_LABEL, ControlKind::Static, "開始値", {7, 101, 40, 8}, 0));
  c.push_back(Ctl(IDC_SO_START_BID, ControlKind::AutoRadioButton, "Bid", {56, 100, 30, 10}, kTabStop | kGroup));
  c.push_back(Ctl(IDC_SO_START_ASK, ControlKind::AutoRadioButton, "Ask", {90, 100, 30, 10}, 0));
  c.push_back(Ctl(IDC_SO_START_CUSTOM, ControlKind::AutoRadioButton, "カスタム ", {124, 100, 48, 10}, 0));
  // This kGroup closes the set of Bid, Ask and custom.
  c.push_back(Ctl(IDC_SO_CUSTOM_PRICE, ControlKind::Edit, "", {174, 99, 60, 13}, kEdit | kGroup));

  // Frame, captions and fields of the target section have their own ids, so the section can be
  // shown, hidden or disabled as a unit.
  c.push_back(Ctl(IDC_SO_TARGET_GROUP, ControlKind::GroupBox, "ターゲット注文", {7, 120, 286, 64}, 0));
  c.push_back(Ctl(IDC_SO_TARGET_PRICE_LABEL, ControlKind::Static, "ターゲット価格", {14, 134, 56, 8}, 0));
  c.push_back(Ctl(IDC_SO_TARGET_PRICE, ControlKind::Edit, "", {72, 132, 60, 13}, kEdit | kGroup));
  c.push_back(Ctl(IDC_SO_TARGET_TYPE_LABEL, ControlKind::Static, "種類", {14, 152, 56, 8}, 0));
  c.push_back(Ctl(IDC_SO_TARGET_TYPE, ControlKind::ComboDropList, "", {72, 150, 60, 60}, kList | kGroup));
  c.push_back(Ctl(IDC_SO_TARGET_LIMIT_LABEL, ControlKind::Static, "リミット値", {140, 134, 40, 8}, 0));
  c.push_back(Ctl(IDC_SO_TARGET_LIMIT, ControlKind::Edit, "", {184, 132, 60, 13}, kEdit | kGroup));

  c.push_back(Ctl(1, ControlKind::DefPushButton, "OK", {184, 192, 50, 14}, kTabStop | kGroup));
  c.push_back(Ctl(2, ControlKind::PushButton, "キャンセル", {243, 192, 50, 14}));
  return d;
}

pf::DialogTemplate ReserveOrderDialog() {
  pf::DialogTemplate d = Base(IDD_RESERVE_ORDER, "ストックリザーブ", {0, 0, 250, 150});
  auto& c = d.controls;
  c.push_back(Group("リザーブオーダー", {7, 7, 236, 116}));
  c.push_back(Label("サイド", {14, 20, 50, 8}));
  c.push_back(Ctl(IDC_RO_SIDE, ControlKind::ComboDropList, "", {66, 18, 50, 60}, kList | kGroup));
  c.push_back(Label("シンボル", {122, 20, 56, 8}));
  c.push_back(Ctl(IDC_RO_SYMBOL, ControlKind::Edit, "", {180, 18, 58, 13}, kBorder | kAutoHScroll | kDisabled));
  c.push_back(Label("リザーブ数", {14, 38, 50, 8}));
  c.push_back(Ctl(IDC_RO_RESERVE_QTY, ControlKind::Edit, "", {66, 36, 50, 13}, kEdit | kGroup));
  c.push_back(Label("ディスプレイ数", {122, 38, 56, 8}));
  c.push_back(Ctl(IDC_RO_DISPLAY_QTY, ControlKind::Edit, "", {180, 36, 58, 13}, kEdit | kGroup));
  c.push_back(Label("価格", {14, 56, 50, 8}));
  c.push_back(Ctl(IDC_RO_PRICE, ControlKind::Edit, "", {66, 54, 50, 13}, kEdit | kGroup));
  c.push_back(Label("ルート", {122, 56, 56, 8}));
  // At 54 + 120 the open list reaches 174, past the dialog's height of 150. That works because a
  // dropped list is a window of its own and is not clipped by the dialog.
  c.push_back(Ctl(IDC_RO_ROUTE, ControlKind::ComboDropList, "", {180, 54, 58, 120}, kList | kGroup));
  c.push_back(Label("オーダー種類 ", {14, 74, 50, 8}));
  c.push_back(Ctl(IDC_RO_TYPE, ControlKind::ComboDropList, "", {66, 72, 50, 60}, kList | kGroup));
  c.push_back(Label("TIF", {122, 74, 56, 8}));
  c.push_back(Ctl(IDC_RO_TIF, ControlKind::ComboDropList, "", {180, 72, 58, 60}, kList | kGroup));
  c.push_back(Label("権限", {14, 92, 50, 8}));
  c.push_back(Ctl(IDC_RO_QUALIFIER, ControlKind::ComboDropList, "", {66, 90, 50, 60}, kList | kGroup));
  c.push_back(Ctl(1, ControlKind::DefPushButton, "送信", {134, 129, 50, 14}, kTabStop | kGroup));
  c.push_back(Ctl(2, ControlKind::PushButton, "閉じる", {193, 129, 50, 14}));
  return d;
}

pf::DialogTemplate TrailingOrderDialog() {
  pf::DialogTemplate d = Base(IDD_TRAILING_ORDER, "トレーリング", {0, 0, 200, 100});
  auto& c = d.controls;
  c.push_back(Label("トレイル価格", {7, 9, 50, 8}));
  c.push_back(Ctl(IDC_TO_TRAIL, ControlKind::Edit, "", {60, 7, 60, 13}, kEdit | kGroup));
  c.push_back(Ctl(IDC_TO_DOLLAR, ControlKind::AutoRadioButton, "$  ", {128, 8, 24, 10}, kTabStop | kGroup));
  c.push_back(Ctl(IDC_TO_PERCENT, ControlKind::AutoRadioButton, "%", {156, 8, 24, 10}, 0));
  c.push_back(Label("開始値", {7, 29, 50, 8}));
  // Starts a second radio set, apart from dollar and percent above. The custom price field closes
  // it with its own kGroup.
  c.push_back(Ctl(IDC_TO_START_LAST, ControlKind::AutoRadioButton, "最終価格", {60, 28, 50, 10}, kTabStop | kGroup));
  c.push_back(Ctl(IDC_TO_START_CUSTOM, ControlKind::AutoRadioButton, "カスタム ", {60, 44, 50, 10}, 0));
  c.push_back(Ctl(IDC_TO_CUSTOM_PRICE, ControlKind::Edit, "", {112, 43, 60, 13}, kEdit | kGroup));
  c.push_back(Ctl(1, ControlKind::DefPushButton, "OK", {84, 79, 50, 14}, kTabStop | kGroup));
  c.push_back(Ctl(2, ControlKind::PushButton, "キャンセル", {143, 79, 50, 14}));
  return d;
}

}  // namespace

// Templates are built afresh on this call and passed on as temporaries; no copy is kept here.
void RegisterOrderDialogsA() {
  pf::RegisterStrings(kStrings);
  pf::RegisterDialog(OrderChangeDialog());
  pf::RegisterDialog(StopOrderDialog());
  pf::RegisterDialog(ReserveOrderDialog());
  pf::RegisterDialog(TrailingOrderDialog());
}

}  // namespace res
