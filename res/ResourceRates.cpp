// Resource table: Rates (the exchange-rate table, the currency converter and the news window).
#include "platform/ui/Resource.h"
#include "platform/ui/WndTypes.h"
#include "platform/ui/doc/DocIds.h"
#include "res/ResourceIds.h"
#include "res/ids/NewsFeed.h"
#include "res/Resources.h"

namespace res {
namespace {

using pf::ControlKind;

// Describes the forms for a rate table, a currency converter and a news window, along with their
// flag bitmap, document strings and menus. Form sets up what the three share, and each builder
// then fills in its own controls. RegisterRates passes everything to the platform. The three
// document ids each name both a string and a window menu, so a renamed or added window needs its
// form, string and menu entries kept in step.
constexpr uint32_t kVisible = 0x10000000;    // WS_VISIBLE
constexpr uint32_t kBorder = 0x00800000;     // WS_BORDER
constexpr uint32_t kVScroll = 0x00200000;    // WS_VSCROLL
constexpr uint32_t kTabStop = 0x00010000;    // WS_TABSTOP
constexpr uint32_t kReport = 0x0001;         // LVS_REPORT
constexpr uint32_t kShowSelAlways = 0x0008;  // LVS_SHOWSELALWAYS
// Same number as kReport, because the low style bits have a separate meaning for each control
// class. This one may go only on list boxes and kReport only on list views.
constexpr uint32_t kListNotify = 0x0001;     // LBS_NOTIFY
constexpr uint32_t kComboSort = 0x0100;      // CBS_SORT
constexpr uint32_t kMultiline = 0x0004;      // ES_MULTILINE
constexpr uint32_t kAutoHScroll = 0x0080;    // ES_AUTOHSCROLL
constexpr uint32_t kAutoVScroll = 0x0040;    // ES_AUTOVSCROLL
constexpr uint32_t kWantReturn = 0x1000;     // ES_WANTRETURN

constexpr pf::ImageEntry kBitmaps[] = {{IDB_CURRENCY_FLAGS, "bitmaps/currency_flags.bmp"}};

// The document strings hold seven newline-separated fields, the first left empty. The table and
// the converter share the extension ".exc", so the extension alone doesn't tell their files apart;
// the type names in the later fields do. The last row is an ordinary message.
constexpr pf::StringEntry kStrings[] = {
    {IDR_EXCHANGE_RATE_TABLE,
     "\nExchangeRateTable\nExchangeRateTable\nExchangeRateTable Files (*.exc)\n.exc\nExchangeRateTable.Document\nExchangeRateTable Document"},
    {IDR_EXCHANGE_RATE_CONVERTER,
     "\nExchangeRateConverter\nExchangeRateConverter\nExchangeRateConverter Files (*.exc)\n.exc\nExchangeRateConverter.Document\nExchangeRateConverter Document"},
    {IDR_NEWS, "\nNews\nNews\nNews Files (*.new)\n.new\nNews.Document\nNews Document"},
    {IDS_NEWS_NO_FEED, "ニュースサーバーに接続していないため、見出しは届きません。"},
};

// Returns a child form with the common font and no controls. Callers assign the control list
// afterwards, and the rectangle they pass is only the form's design size.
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

// The list fills the form; the window sizes it to its client area.
pf::DialogTemplate RateTableForm() {
  pf::DialogTemplate d = Form(IDD_EXCHANGE_RATE_TABLE, {0, 0, 400, 120});
  d.controls = {{IDC_RATE_TABLE_LIST, ControlKind::ListControl, "", {0, 0, 400, 120},
                 kVisible | kBorder | kTabStop | kReport | kShowSelAlways, 0, {}}};
  return d;
}

// The window lays the controls out from its client size; these are the places at 240 x 230.
pf::DialogTemplate ConverterForm() {
  pf::DialogTemplate d = Form(IDD_EXCHANGE_RATE_CONVERTER, {0, 0, 160, 150});
  // The amount, rate and result fields all use this style. It has no read-only bit, so the
  // template leaves the result open to typing.
  const uint32_t edit = kVisible | kBorder | kTabStop | kAutoHScroll;
  // There is no sort style, so the currencies stay in the order in which the window adds them.
  const uint32_t list = kVisible | kBorder | kTabStop | kVScroll | kListNotify;
  // Tab follows this order: source list, target list, amount, rate, result, then the calculate
  // button. The lists meet at 3 + 76 = 79, below their captions.
  d.controls = {
      {IDC_RC_LIST_GROUP, ControlKind::GroupBox, "", {1, 1, 157, 83}, kVisible, 0, {}},
      {IDC_RC_SOURCE_CAPTION, ControlKind::Static, "変換する通貨", {3, 6, 76, 12}, kVisible, 0, {}},
      {IDC_RC_TARGET_CAPTION, ControlKind::Static, "変換後の通貨", {79, 6, 78, 12}, kVisible, 0, {}},
      {IDC_RC_SOURCE_LIST, ControlKind::ListBox, "", {3, 19, 76, 64}, list, 0, {}},
      {IDC_RC_TARGET_LIST, ControlKind::ListBox, "", {79, 19, 78, 64}, list, 0, {}},
      {IDC_RC_FIELD_GROUP, ControlKind::GroupBox, "", {1, 85, 157, 42}, kVisible, 0, {}},
      {IDC_RC_AMOUNT_CAPTION, ControlKind::Static, "金額", {3, 91, 49, 12}, kVisible, 0, {}},
      {IDC_RC_RATE_CAPTION, ControlKind::Static, "為替レート", {52, 91, 52, 12}, kVisible, 0, {}},
      {IDC_RC_RESULT_CAPTION, ControlKind::Static, "結果", {105, 91, 52, 12}, kVisible, 0, {}},
      {IDC_RC_AMOUNT, ControlKind::Edit, "", {3, 104, 49, 16}, edit, 0, {}},
      {IDC_RC_RATE, ControlKind::Edit, "", {52, 104, 52, 16}, edit, 0, {}},
      {IDC_RC_RESULT, ControlKind::Edit, "", {105, 104, 52, 16}, edit, 0, {}},
      {IDC_RC_CALCULATE, ControlKind::PushButton, "計算", {54, 130, 52, 16}, kVisible | kTabStop, 0, {}},
  };
  return d;
}

pf::DialogTemplate NewsForm() {
  pf::DialogTemplate d = Form(IDD_NEWS, {0, 0, 300, 200});
  // The category combo accepts typed text as well as a choice, and sorts its entries. Its height
  // of 80 counts the opened list, so it doesn't collide with the headlines at 22. The story edit
  // has no horizontal scroll style, so long lines wrap, and Enter adds a line break instead of
  // pressing a default button.
  d.controls = {
      {IDC_NEWS_CATEGORY, ControlKind::ComboDropDown, "", {3, 3, 100, 80}, kVisible | kTabStop | kVScroll | kComboSort, 0, {}},
      {IDC_NEWS_HEADLINES, ControlKind::ListControl, "", {3, 22, 297, 78},
       kVisible | kBorder | kTabStop | kReport | kShowSelAlways, 0, {}},
      {IDC_NEWS_STORY, ControlKind::Edit, "", {3, 102, 297, 98},
       kVisible | kBorder | kTabStop | kVScroll | kMultiline | kAutoVScroll | kWantReturn, 0, {}},
  };
  return d;
}

}  // namespace

void RegisterRates() {
  pf::RegisterDialog(RateTableForm());
  pf::RegisterDialog(ConverterForm());
  pf::RegisterDialog(NewsForm());
  pf::RegisterBitmaps(kBitmaps);
  pf::RegisterStrings(kStrings);
  // The empty list means that these three windows add no popup of their own to the shared window
  // menu.
  pf::RegisterMenu(DataWindowMenu(IDR_EXCHANGE_RATE_TABLE, {}));
  pf::RegisterMenu(DataWindowMenu(IDR_EXCHANGE_RATE_CONVERTER, {}));
  pf::RegisterMenu(DataWindowMenu(IDR_NEWS, {}));
  // The news commands for font, colour and saving are offered in this context menu, which has its
  // own id apart from the window menu's.
  pf::RegisterMenu({IDR_NEWS_CONTEXT,
                    {pf::MenuPopup("ニュース", {pf::MenuItem(ID_NEWS_FONT, "フォント"), pf::MenuItem(ID_NEWS_COLOR, "色..."),
                                                 pf::MenuSeparator(),
                                                 pf::MenuItem(pf::ID_FILE_SAVE_AS, "名前をつけて 保存...")})}});
}

}  // namespace res
