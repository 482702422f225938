// Resource table: TradeMgrPages (the trade manager sheet's trade-log and position pages, and
// the sheet's caption). Each page is one list that the page stretches over itself.
#include "platform/ui/Resource.h"
#include "platform/ui/controls/ControlTypes.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"

namespace res {
namespace {

using pf::ControlKind;

constexpr uint32_t kVisible = 0x10000000;   // WS_VISIBLE
constexpr uint32_t kTabStop = 0x00010000;   // WS_TABSTOP
constexpr uint32_t kBorder = 0x00800000;    // WS_BORDER
constexpr uint32_t kReport = 0x1;           // LVS_REPORT
constexpr uint32_t kSingleSel = 0x4;        // LVS_SINGLESEL
constexpr uint32_t kShowSelAlways = 0x8;    // LVS_SHOWSELALWAYS
constexpr uint32_t kPageStyle = 0x40C00000; // child with a caption (the tab text)

constexpr pf::StringEntry kStrings[] = {
    {IDS_TM_SHEET_CAPTION, "プロパティシート"},
};

pf::DialogTemplate ListPage(uint32_t id, const char* caption, uint32_t listId, uint32_t listStyle) {
  pf::DialogTemplate d;
  d.id = id;
  d.caption = caption;
  d.style = kPageStyle;
  d.fontFace = "ＭＳ Ｐゴシック";
  d.pointSize = 9;
  d.rect = {0, 0, 420, 160};
  d.controls.push_back({listId, ControlKind::ListControl, "", {0, 0, 420, 160},
                        kVisible | kTabStop | kBorder | kReport | listStyle, 0, {}});
  return d;
}

}  // namespace

void RegisterTradeMgrPages() {
  pf::RegisterStrings(kStrings);
  pf::RegisterDialog(ListPage(IDD_TM_TRADE_LOG, "トレードログ", IDC_TM_TRADE_LOG_LIST, kShowSelAlways));
  pf::RegisterDialog(ListPage(IDD_TM_STOCK_POSITIONS, "証券ポジション", IDC_TM_STOCK_LIST, kSingleSel | kShowSelAlways));
  pf::RegisterDialog(ListPage(IDD_TM_OPTION_POSITIONS, "オプションポジション", IDC_TM_OPTION_LIST, kSingleSel | kShowSelAlways));
  pf::RegisterDialog(ListPage(IDD_TM_FUTURES_POSITIONS, "先物", IDC_TM_FUTURES_LIST, kSingleSel | kShowSelAlways));
}

}  // namespace res
