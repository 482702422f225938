// Resource table: the layout-only order forms (Tokyo, Hong Kong, London, mutual funds, forex).
#include <span>
#include <string>

#include "platform/ui/Resource.h"
#include "platform/ui/WndTypes.h"
#include "platform/ui/doc/DocIds.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"
#include "res/ids/OptionForms.h"

namespace res {
namespace {

using pf::ControlKind;

// Registers the strings, form templates and menus of five order windows. Two of the forms are laid
// out here by ExchangeForm, with a flag choosing between their captions; the other three get a
// bare template from CreatedForm. Each window's IDR_FORM_ id names both its document string and
// its menu, so the two have to stay under the same id. RegisterOptionForms is the single entry
// point and has to run before any of these windows is created.
constexpr uint32_t kVisible = 0x10000000;    // WS_VISIBLE
constexpr uint32_t kBorder = 0x00800000;     // WS_BORDER
constexpr uint32_t kVScroll = 0x00200000;    // WS_VSCROLL
constexpr uint32_t kTabStop = 0x00010000;    // WS_TABSTOP
constexpr uint32_t kSunken = 0x1000;         // SS_SUNKEN
constexpr uint32_t kReport = 0x0001;         // LVS_REPORT
constexpr uint32_t kComboSort = 0x0100;      // CBS_SORT
constexpr uint32_t kAutoHScroll = 0x0080;    // ES_AUTOHSCROLL

// Each text is a newline-separated record in the style of an MFC document template, read by
// position. The leading newline leaves the first field, the window title, empty; dropping it would
// shift the names, the file filter and the extension one place forward.
constexpr pf::StringEntry kStrings[] = {
    {IDR_FORM_FOREX, "\nForex\nForex\nForex Files (*.for)\n.for\nForex.Document\nForex Document"},
    {IDR_FORM_HKE, "\nHKE\nHKE\nHKE Files (*.hke)\n.hke\nHKE.Document\nHKE Document"},
    {IDR_FORM_LSE, "\nLSE\nLSE\nLSE Files (*.lse)\n.lse\nLSE.Document\nLSE Document"},
    {IDR_FORM_MUTUAL_FUNDS, "\nMutualFunds\nMutualFunds\nMutualFunds Files (*.mut)\n.mut\nMutualFunds.Document\nMutualFunds Document"},
    {IDR_FORM_TSE, "\nTSE\nTSE\nTSE Files (*.tse)\n.tse\nTSE.Document\nTSE Document"},
};

// The option order box's refusals; the option chain shares two of them and registers them too,
// each only while missing.
constexpr pf::StringEntry kOrderEntryStrings[] = {
    {IDS_OB_NO_COVER_BY_BUY, "買いによってカバーされるポジションはありません"},
    {IDS_OB_UNDERLYING_LAST_ZERO, "Undelying Symbol Last Price is 0, Can not place orders."},
    {IDS_OB_SOURCE_ERROR, "SOURCE エラー."},
    {IDS_OB_THROTTLED, "15秒内に1オプショントレードしか送信することができません"},
};

// The style holds WS_CHILD alone, with no caption or pop-up bits, because a form fills a host
// window instead of standing by itself.
pf::DialogTemplate Form(uint32_t id, pf::DlgRect rect) {
  pf::DialogTemplate d;
  d.id = id;
  d.isForm = true;
  d.style = 0x40000000;  // WS_CHILD
  d.fontFace = "MS Sans Serif";
  d.pointSize = 8;
  d.rect = rect;
  return d;
}

// Adds WS_VISIBLE to whatever the caller passes, so callers give just the extra bits: a style of 0
// becomes 0x10000000 and kSunken becomes 0x10001000. A control pushed without this helper does not
// get the bit.
void Add(pf::DialogTemplate& d, uint32_t id, ControlKind kind, const char* text, pf::DlgRect r, uint32_t style) {
  d.controls.push_back({id, kind, text, r, style | kVisible, 0, {}});
}

// The Tokyo and Hong Kong forms: the same ids, a few other texts. The window lays them out
// from its client size once it is initialised; these are the places before that.
pf::DialogTemplate ExchangeForm(uint32_t id, bool hongKong) {
  pf::DialogTemplate d = Form(id, {0, 0, 400, 220});
  const uint32_t edit = kBorder | kTabStop | kAutoHScroll;
  const uint32_t value = kSunken;
  // CBS_SORT puts the entries in alphabetical order, so an entry's index need not match the order
  // in which it was added.
  const uint32_t combo = kTabStop | kVScroll | kComboSort;
  Add(d, 1043, ControlKind::Edit, "", {3, 3, 45, 12}, edit);
  // One quote field: a caption control and the sunken box to its right that shows the value. The
  // ids follow no fixed step (1067 goes with 1069, 1073 with 1072), so each pair is spelled out.
  struct Pair {
    uint32_t label;
    const char* text;
    uint32_t value;
  };
  const Pair row1[] = {{1044, "高:", 1068}, {1070, "安:", 1071}, {1074, "前終:", 1076},
                       {1078, hongKong ? "始値:" : "オプ:", 1080}, {1082, "T:", 1084}};
  const Pair row2[] = {{1067, hongKong ? "直近:" : "直近", 1069}, {1073, "", 1072},
                       {1075, hongKong ? "Sz:" : "サイズ:", 1077}, {1079, "Q:", 1047}, {1083, "出来高:", 1064}};
  // Both rows share one column grid, and the count of 5 has to match the length of both arrays. A
  // column is 66 wide, 22 for the caption and 44 for the value: i = 0 starts at 54, and i = 4
  // starts at 318 and ends at 384, inside the form's 400.
  for (int i = 0; i < 5; ++i) {
    const int x = 54 + i * 66;
    Add(d, row1[i].label, ControlKind::Static, row1[i].text, {x, 3, 22, 12}, 0);
    Add(d, row1[i].value, ControlKind::Static, "", {x + 22, 3, 44, 12}, value);
    Add(d, row2[i].label, ControlKind::Static, row2[i].text, {x, 18, 22, 12}, 0);
    Add(d, row2[i].value, ControlKind::Static, "", {x + 22, 18, 44, 12}, value);
  }
  Add(d, 1045, ControlKind::Edit, "", {3, 33, 60, 12}, edit);
  Add(d, 1046, ControlKind::Edit, "", {66, 33, 60, 12}, edit);
  Add(d, 1048, ControlKind::Spin, "", {126, 33, 12, 12}, 0);
  Add(d, 1049, ControlKind::ComboDropDown, "", {140, 33, 60, 60}, combo);
  Add(d, 1050, ControlKind::ComboDropDown, "", {202, 33, 60, 60}, combo);
  Add(d, 1051, ControlKind::ComboDropDown, "", {264, 33, 60, 60}, combo);
  Add(d, 1052, ControlKind::Edit, "", {326, 33, 60, 12}, edit);
  const char* buttons[] = {"買い", "売り", "ショート", hongKong ? "STP" : "ストップ", "取消", "予約"};
  const uint32_t buttonIds[] = {1053, 1054, 1055, 1056, 1057, 1160};
  // The sixth id, 1160, breaks the run from 1053 to 1057, hence the id table. Buttons start 44
  // apart, so the last one spans 223 to 265 and just clears the combo box at 267.
  for (int i = 0; i < 6; ++i) Add(d, buttonIds[i], ControlKind::PushButton, buttons[i], {3 + i * 44, 48, 42, 12}, kTabStop);
  Add(d, 1059, ControlKind::ComboDropDown, "", {267, 48, 42, 60}, combo);
  Add(d, 1060, ControlKind::Edit, "", {311, 48, 42, 12}, edit);
  Add(d, 1061, ControlKind::ComboDropDown, "", {355, 48, 42, 60}, combo);
  Add(d, 1062, ControlKind::Edit, "", {3, 63, 394, 14}, edit);
  Add(d, 1063, ControlKind::Edit, "", {3, 79, 394, 14}, edit);
  Add(d, 1217, ControlKind::Static, "", {3, 95, 193, 14}, kSunken);
  Add(d, 1218, ControlKind::Static, "", {200, 95, 197, 14}, kSunken);
  // Each list takes the left edge and width of the sunken box above it, 1217 or 1218, so that the
  // box reads as its heading.
  Add(d, 107, ControlKind::ListControl, "", {3, 112, 193, 105}, kBorder | kTabStop | kReport);
  Add(d, 108, ControlKind::ListControl, "", {200, 112, 197, 105}, kBorder | kTabStop | kReport);
  return d;
}

// The forms whose windows make their own controls: one hidden control nothing uses.
pf::DialogTemplate CreatedForm(uint32_t id) {
  pf::DialogTemplate d = Form(id, {0, 0, 300, 200});
  // Pushed directly instead of through Add, which would set WS_VISIBLE and let the one-unit
  // control show.
  d.controls.push_back({IDC_FORM_PLACEHOLDER, ControlKind::Static, "", {0, 0, 1, 1}, 0, 0, {}});
  return d;
}

// Builds the main menu of one window. The font and colour ids are the same ones used in that
// window's context menu below, so a command arrives with the same id from either place.
pf::MenuTemplate KindMenu(uint32_t id, const char* popup, uint32_t font, uint32_t color) {
  return DataWindowMenu(id, {pf::MenuPopup(popup, {pf::MenuItem(font, "フォント"), pf::MenuItem(color, "色...")})});
}

pf::MenuItemTemplate SaveAs() { return pf::MenuItem(pf::ID_FILE_SAVE_AS, "名前をつけて 保存..."); }

}  // namespace

void RegisterOptionForms() {
  pf::RegisterStrings(kStrings);
  // Strings are tested one at a time, so an entry that is already registered keeps its text and
  // the others are still added. If just IDS_OB_THROTTLED is present, the loop skips it and
  // registers the other three. The one-element span points into a constant array that lives as
  // long as the program; the loaded text in have is thrown away.
  for (const pf::StringEntry& e : kOrderEntryStrings) {
    std::string have;
    if (!pf::LoadString(e.id, have)) pf::RegisterStrings(std::span<const pf::StringEntry>(&e, 1));
  }
  pf::RegisterDialog(ExchangeForm(IDD_FORM_TSE, false));
  pf::RegisterDialog(ExchangeForm(IDD_FORM_HKE, true));
  pf::RegisterDialog(CreatedForm(IDD_FORM_FOREX));
  pf::RegisterDialog(CreatedForm(IDD_FORM_MUTUAL_FUNDS));
  pf::RegisterDialog(CreatedForm(IDD_FORM_LSE));

  pf::RegisterMenu(KindMenu(IDR_FORM_FOREX, "Forex", ID_FOREX_FONT, ID_FOREX_COLOR));
  pf::RegisterMenu(KindMenu(IDR_FORM_HKE, "HKE", ID_HKE_FONT, ID_HKE_COLOR));
  pf::RegisterMenu(KindMenu(IDR_FORM_LSE, "LSE", ID_LSE_FONT, ID_LSE_COLOR));
  pf::RegisterMenu(KindMenu(IDR_FORM_MUTUAL_FUNDS, "投資信託", ID_MUTUAL_FUNDS_FONT, ID_MUTUAL_FUNDS_COLOR));
  pf::RegisterMenu(KindMenu(IDR_FORM_TSE, "TSE", ID_TSE_FONT, ID_TSE_COLOR));

  pf::RegisterMenu({IDR_FORM_FOREX_CONTEXT,
                    {pf::MenuPopup("Forex", {pf::MenuItem(ID_FOREX_FONT, "フォント"), pf::MenuItem(ID_FOREX_COLOR, "色..."),
                                             pf::MenuItem(ID_FOREX_TOPMOST, "常に上部に"), pf::MenuSeparator(), SaveAs()})}});
  // Here the separator stands before the topmost item; the Forex, LSE and TSE menus have it after.
  pf::RegisterMenu({IDR_FORM_HKE_CONTEXT,
                    {pf::MenuPopup("HKE", {pf::MenuItem(ID_HKE_FONT, "フォント"), pf::MenuItem(ID_HKE_COLOR, "色..."),
                                           pf::MenuSeparator(), pf::MenuItem(ID_HKE_TOPMOST, "常に上部に"), SaveAs()})}});
  pf::RegisterMenu({IDR_FORM_LSE_CONTEXT,
                    {pf::MenuPopup("LSE", {pf::MenuItem(ID_LSE_FONT, "フォント"), pf::MenuItem(ID_LSE_COLOR, "色..."),
                                           pf::MenuItem(ID_LSE_TOPMOST, "常に上部に"), pf::MenuSeparator(), SaveAs()})}});
  // The mutual funds menu has no topmost item, unlike the other four.
  pf::RegisterMenu({IDR_FORM_MUTUAL_FUNDS_CONTEXT,
                    {pf::MenuPopup("投資信託", {pf::MenuItem(ID_MUTUAL_FUNDS_FONT, "フォント"),
                                                pf::MenuItem(ID_MUTUAL_FUNDS_COLOR, "色..."), pf::MenuSeparator(),
                                                SaveAs()})}});
  pf::RegisterMenu({IDR_FORM_TSE_CONTEXT,
                    {pf::MenuPopup("TSE", {pf::MenuItem(ID_TSE_FONT, "フォント"), pf::MenuItem(ID_TSE_COLOR, "色..."),
                                           pf::MenuItem(ID_TSE_TOPMOST, "常に上部に"), pf::MenuSeparator(), SaveAs()})}});
}

}  // namespace res
