// Resource table: OptionChain (the option-chain window).
#include "platform/ui/Resource.h"
#include "platform/ui/WndTypes.h"
#include "platform/ui/doc/DocIds.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"

namespace res {
namespace {

using pf::ControlKind;

// Supplies the option chain window with its form, messages and context menu. The helpers add the
// styles common to each kind of control, and OptionChainForm lays out the quote lines, order entry
// row, filter row and the two chain lists from top to bottom. RegisterOptionChain registers these,
// while RegisterOptionChainSharedStrings is a separate entry point that adds two messages if their
// ids are still free. Neither calls the other, so a program that needs both must call both.
constexpr uint32_t kTabStop = 0x00010000;   // WS_TABSTOP
constexpr uint32_t kVisible = 0x10000000;   // WS_VISIBLE
constexpr uint32_t kDisabled = 0x08000000;  // WS_DISABLED
constexpr uint32_t kBorder = 0x00800000;    // WS_BORDER
constexpr uint32_t kVScroll = 0x00200000;   // WS_VSCROLL
constexpr uint32_t kCentre = 0x0001;        // SS_CENTER
constexpr uint32_t kAutoHScroll = 0x0080;   // ES_AUTOHSCROLL
constexpr uint32_t kReadOnly = 0x0800;      // ES_READONLY
constexpr uint32_t kNumber = 0x2000;        // ES_NUMBER
constexpr uint32_t kReport = 0x0001;        // LVS_REPORT
constexpr uint32_t kShowSelAlways = 0x0008; // LVS_SHOWSELALWAYS
constexpr uint32_t kSingleSel = 0x0004;     // LVS_SINGLESEL
// A list with this style stores no row text: it is told a row count and asks its parent for each
// cell as it draws. The style has to be present at creation and cannot be switched on later.
constexpr uint32_t kOwnerData = 0x1000;     // LVS_OWNERDATA
constexpr uint32_t kOwnerDraw = 0x000B;     // BS_OWNERDRAW

// The style replaces the default, so a visible text with extra styles must name kVisible again, as
// the centred bid and ask lines do; 0 makes it hidden.
pf::ControlTemplate Text(uint32_t id, const char* text, pf::DlgRect r, uint32_t style = kVisible) {
  return {id, ControlKind::Static, text, r, style, 0, {}};
}
// Here the style is added to the fixed ones, so a field made this way is visible and a tab stop
// even when read-only.
pf::ControlTemplate Field(uint32_t id, pf::DlgRect r, uint32_t style = 0) {
  return {id, ControlKind::Edit, "", r, kVisible | kBorder | kTabStop | kAutoHScroll | style, 0, {}};
}
// Extra styles are added, as in Field. The small plus and minus buttons made with it are therefore
// tab stops too.
pf::ControlTemplate Push(uint32_t id, const char* text, pf::DlgRect r, uint32_t style = 0) {
  return {id, ControlKind::PushButton, text, r, kVisible | kTabStop | style, 0, {}};
}
pf::ControlTemplate Combo(uint32_t id, pf::DlgRect r, uint32_t shown = kVisible) {
  return {id, ControlKind::ComboDropList, "", r, shown | kTabStop | kVScroll, 0, {}};
}
pf::ControlTemplate Check(uint32_t id, const char* text, pf::DlgRect r) {
  return {id, ControlKind::AutoCheckBox, text, r, kVisible | kTabStop, 0, {}};
}
// Single selection leaves at most one row marked per list, but the two lists select independently,
// so a row may be marked in both at once.
pf::ControlTemplate Chain(uint32_t id, pf::DlgRect r) {
  return {id, ControlKind::ListControl, "", r,
          kVisible | kBorder | kTabStop | kReport | kShowSelAlways | kSingleSel | kOwnerData, 0, {}};
}

// The window places every control itself when it is sized; these are its first places.
pf::DialogTemplate OptionChainForm() {
  pf::DialogTemplate d;
  d.id = IDD_OPTION_CHAIN;
  d.isForm = true;
  d.style = 0x40000000;   // WS_CHILD
  d.fontFace = "MS Sans Serif";
  d.pointSize = 8;
  d.rect = {0, 0, 420, 300};
  auto& c = d.controls;
  c.push_back(Text(IDC_CHN_HIGH_LABEL, "高:", {45, 3, 20, 10}));
  c.push_back(Text(IDC_CHN_HIGH, "", {65, 3, 40, 10}));
  c.push_back(Text(IDC_CHN_LOW_LABEL, "安:", {105, 3, 20, 10}));
  c.push_back(Text(IDC_CHN_LOW, "", {125, 3, 40, 10}));
  c.push_back(Text(IDC_CHN_CLOSE_LABEL, "前終:", {165, 3, 20, 10}));
  c.push_back(Text(IDC_CHN_CLOSE, "", {185, 3, 40, 10}));
  c.push_back(Text(IDC_CHN_OPEN_LABEL, "始値:", {225, 3, 20, 10}));
  c.push_back(Text(IDC_CHN_OPEN, "", {245, 3, 40, 10}));
  // The T label and its value start hidden, yet their slots at 285 and 305 are left free in the
  // first line.
  c.push_back(Text(IDC_CHN_T_LABEL, "T:", {285, 3, 20, 10}, 0));
  c.push_back(Text(IDC_CHN_T, "", {305, 3, 40, 10}, 0));
  c.push_back(Text(IDC_CHN_LAST_LABEL, "直近:", {45, 15, 20, 10}));
  c.push_back(Text(IDC_CHN_LAST, "", {65, 15, 40, 10}));
  c.push_back(Text(IDC_CHN_CHANGE_LABEL, "V", {105, 15, 20, 10}));
  c.push_back(Text(IDC_CHN_CHANGE, "", {125, 15, 40, 10}));
  c.push_back(Text(IDC_CHN_SIZES_LABEL, "Sz:", {165, 15, 20, 10}));
  c.push_back(Text(IDC_CHN_SIZES, "", {185, 15, 40, 10}));
  c.push_back(Text(IDC_CHN_EXCHANGE_LABEL, "Ex:", {225, 15, 20, 10}));
  c.push_back(Text(IDC_CHN_EXCHANGE, "", {245, 15, 40, 10}));
  c.push_back(Text(IDC_CHN_VOLUME_LABEL, "出来高:", {285, 15, 20, 10}));
  c.push_back(Text(IDC_CHN_VOLUME, "", {305, 15, 40, 10}));
  c.push_back(Text(IDC_CHN_BID, "", {0, 27, 210, 10}, kVisible | kCentre));
  c.push_back(Text(IDC_CHN_ASK, "", {210, 27, 210, 10}, kVisible | kCentre));
  c.push_back(Field(IDC_CHN_STATUS, {0, 38, 420, 10}, kReadOnly));
  // The quantity accepts typed digits only, whereas the price below omits that style because it
  // needs a decimal point.
  c.push_back(Field(IDC_CHN_QUANTITY, {0, 51, 45, 12}, kNumber));
  // Two buttons of height 6, at 51 and 57, exactly fill the height of the 12-unit field.
  c.push_back(Push(IDC_CHN_QUANTITY_UP, "+", {45, 51, 10, 6}));
  c.push_back(Push(IDC_CHN_QUANTITY_DOWN, "-", {45, 57, 10, 6}));
  c.push_back(Field(IDC_CHN_PRICE, {58, 51, 45, 12}));
  c.push_back(Push(IDC_CHN_PRICE_UP, "+", {103, 51, 10, 6}));
  c.push_back(Push(IDC_CHN_PRICE_DOWN, "-", {103, 57, 10, 6}));
  c.push_back(Combo(IDC_CHN_TIF, {116, 51, 55, 60}));
  c.push_back(Combo(IDC_CHN_QUALIFIER, {174, 51, 55, 60}));
  c.push_back(Combo(IDC_CHN_ORDER_TYPE, {232, 51, 55, 60}));
  c.push_back(Combo(IDC_CHN_OPEN_CLOSE, {290, 51, 55, 60}));
  c.push_back(Combo(IDC_CHN_EXCHANGE_COMBO, {348, 51, 55, 60}));
  c.push_back(Combo(IDC_CHN_ACCOUNT_TYPE, {0, 0, 40, 40}, 0));
  // Written out by hand because Field would make it visible and a tab stop.
  c.push_back({IDC_CHN_HIDDEN_EDIT, ControlKind::Edit, "", {0, 0, 10, 10}, kBorder, 0, {}});
  c.push_back(Check(IDC_CHN_SHOW_PUTS, "プット", {2, 66, 45, 12}));
  c.push_back(Check(IDC_CHN_SHOW_CALLS, "コール", {50, 66, 45, 12}));
  c.push_back(Combo(IDC_CHN_MONTH, {98, 66, 55, 120}));
  // Read-only, so the user changes the count through the two buttons beside it and not by typing.
  c.push_back(Field(IDC_CHN_COUNT, {156, 66, 30, 12}, kReadOnly | kNumber));
  c.push_back(Push(IDC_CHN_COUNT_UP, "+", {186, 66, 10, 6}));
  c.push_back(Push(IDC_CHN_COUNT_DOWN, "-", {186, 72, 10, 6}));
  // Push makes plain buttons, so the two owner-drawn ones are spelled out. They start disabled, as
  // does cancel, until code enables them.
  c.push_back({IDC_CHN_BUY, ControlKind::OwnerDrawButton, "買い", {200, 66, 60, 12},
               kVisible | kTabStop | kOwnerDraw | kDisabled, 0, {}});
  c.push_back({IDC_CHN_SELL, ControlKind::OwnerDrawButton, "売り", {263, 66, 60, 12},
               kVisible | kTabStop | kOwnerDraw | kDisabled, 0, {}});
  c.push_back(Push(IDC_CHN_CANCEL, "キャンセル", {326, 66, 60, 12}, kDisabled));
  // The calls run from 81 to 186 and the puts from 188 to 293, leaving 2 units between them and 7
  // below in the 300-high form.
  c.push_back(Chain(IDC_CHN_CALLS, {0, 81, 420, 105}));
  c.push_back(Chain(IDC_CHN_PUTS, {0, 188, 420, 105}));
  return d;
}

constexpr pf::StringEntry kStrings[] = {
    {IDS_CHN_SELECT_ITEM, "トレードしたいアイテムをクリックして選択してください."},
};

// Shared with the option order box, whose table may hold them already.
constexpr pf::StringEntry kSharedStrings[] = {
    {IDS_CHN_NO_COVER_BY_BUY, "買いによってカバーされるポジションはありません"},
    {IDS_CHN_THROTTLED, "15秒内に1オプショントレードしか送信することができません"},
};

}  // namespace

// The check sees just what has been registered so far, so call this after any other table that
// defines the same ids. Calling it again adds nothing once the ids resolve.
void RegisterOptionChainSharedStrings() {
  // Taken by reference so that the one-element span below points into the static table; a copy
  // would be gone after its turn of the loop.
  for (const pf::StringEntry& e : kSharedStrings) {
    std::string have;
    // Each id is tested by itself, so if one message exists already the other is still added. The
    // loaded text is not used; the return value decides, and existing wording is kept.
    if (!pf::LoadString(e.id, have)) pf::RegisterStrings(std::span<const pf::StringEntry>(&e, 1));
  }
}

// The shared messages are left out here, so a lookup of their ids fails unless they were
// registered separately.
void RegisterOptionChain() {
  pf::RegisterDialog(OptionChainForm());
  pf::RegisterStrings(kStrings);
  pf::RegisterMenu({IDR_OPTION_CHAIN_CONTEXT,
                    {pf::MenuPopup("オプション", {pf::MenuItem(ID_CHN_FONT, "フォント"),
                                              pf::MenuItem(ID_CHN_ALWAYS_ON_TOP, "常に上部に"),
                                              pf::MenuItem(pf::ID_FILE_SAVE_AS, "名前をつけて 保存...")})}});
}

}  // namespace res
