// Resource table: OrderHistory (the trade manager's order-history page, form 145).
#include "platform/ui/Resource.h"
#include "platform/ui/controls/ControlTypes.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"

namespace res {
namespace {

using pf::ControlKind;

constexpr uint32_t kVisible = 0x10000000;   // WS_VISIBLE
constexpr uint32_t kTabStop = 0x00010000;   // WS_TABSTOP
constexpr uint32_t kGroup = 0x00020000;     // WS_GROUP
constexpr uint32_t kVScroll = 0x00200000;   // WS_VSCROLL
constexpr uint32_t kBorder = 0x00800000;    // WS_BORDER
constexpr uint32_t kAutoHScroll = 0x80;     // ES_AUTOHSCROLL
constexpr uint32_t kReport = 0x1;           // LVS_REPORT
constexpr uint32_t kShowSelAlways = 0x8;    // LVS_SHOWSELALWAYS
constexpr uint32_t kPageStyle = 0x40C00000; // child with a caption (the tab text)

constexpr uint32_t kCombo = kVisible | kTabStop | kVScroll | kGroup | pf::CBS_DROPDOWNLIST;
constexpr uint32_t kEdit = kVisible | kTabStop | kBorder | kAutoHScroll | kGroup;

pf::ControlTemplate Label(const char* text, pf::DlgRect r) {
  return {pf::IDC_STATIC, ControlKind::Static, text, r, kVisible, 0, {}};
}
pf::ControlTemplate Group(const char* text, pf::DlgRect r) {
  return {pf::IDC_STATIC, ControlKind::GroupBox, text, r, kVisible, 0, {}};
}
pf::ControlTemplate Ctl(uint32_t id, ControlKind kind, const char* text, pf::DlgRect r, uint32_t style) {
  return {id, kind, text, r, style, 0, {}};
}

// A band of 53 dialog units (80 pixels in the page's 9-point font) above the list; the page
// keeps the list below it at every size.
pf::DialogTemplate OrderHistoryPage() {
  pf::DialogTemplate d;
  d.id = IDD_ORDER_HISTORY;
  d.caption = "過去のトレードログ";
  d.style = kPageStyle;
  d.fontFace = "ＭＳ Ｐゴシック";
  d.pointSize = 9;
  d.rect = {0, 0, 420, 200};
  auto& c = d.controls;
  // Each group's title stands above its frame, so the controls sit below the title line.
  c.push_back(Group("開始: ", {2, 0, 132, 26}));
  c.push_back(Ctl(IDC_OH_FROM_DAY, ControlKind::ComboDropList, "", {8, 12, 28, 160}, kCombo));
  c.push_back(Ctl(IDC_OH_FROM_MONTH, ControlKind::ComboDropList, "", {40, 12, 38, 160}, kCombo));
  c.push_back(Ctl(IDC_OH_FROM_YEAR, ControlKind::ComboDropList, "", {82, 12, 46, 100}, kCombo));
  c.push_back(Group("終了:", {138, 0, 132, 26}));
  c.push_back(Ctl(IDC_OH_TO_DAY, ControlKind::ComboDropList, "", {144, 12, 28, 160}, kCombo));
  c.push_back(Ctl(IDC_OH_TO_MONTH, ControlKind::ComboDropList, "", {176, 12, 38, 160}, kCombo));
  c.push_back(Ctl(IDC_OH_TO_YEAR, ControlKind::ComboDropList, "", {218, 12, 46, 100}, kCombo));
  c.push_back(Ctl(IDC_OH_SEARCH, ControlKind::PushButton, "検索", {278, 11, 44, 14}, kVisible | kTabStop | kGroup));
  c.push_back(Group("フィルター", {2, 27, 416, 26}));
  c.push_back(Label("シンボル", {8, 41, 34, 9}));
  c.push_back(Ctl(IDC_OH_SYMBOL, ControlKind::Edit, "", {44, 39, 52, 12}, kEdit));
  c.push_back(Label("サイド", {102, 41, 26, 9}));
  c.push_back(Ctl(IDC_OH_SIDE, ControlKind::ComboDropList, "", {130, 39, 42, 80}, kCombo));
  c.push_back(Label(" Status", {178, 41, 28, 9}));
  c.push_back(Ctl(IDC_OH_STATUS, ControlKind::ComboDropList, "", {208, 39, 86, 200}, kCombo));
  c.push_back(Label("トレードID", {300, 41, 44, 9}));
  c.push_back(Ctl(IDC_OH_TRADE_ID, ControlKind::Edit, "", {346, 39, 68, 12}, kEdit));
  c.push_back(Ctl(IDC_OH_LIST, ControlKind::ListControl, "", {0, 54, 420, 146},
                  kVisible | kTabStop | kBorder | kReport | kShowSelAlways));
  return d;
}

}  // namespace

void RegisterOrderHistory() { pf::RegisterDialog(OrderHistoryPage()); }

}  // namespace res
