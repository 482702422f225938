// Resource table: FuturesTimeOfSale.
#include "platform/ui/Resource.h"
#include "platform/ui/WndTypes.h"
#include "res/ids/FuturesTimeOfSale.h"
#include "res/Resources.h"

namespace res {
namespace {

using pf::ControlKind;

// The panes lay the two controls out themselves (caption 20 pixels, the list below).
pf::DialogTemplate FuturesTimeOfSaleForm() {
  constexpr uint32_t kVisible = 0x10000000;      // WS_VISIBLE
  constexpr uint32_t kBorder = 0x00800000;       // WS_BORDER
  constexpr uint32_t kTabStop = 0x00010000;      // WS_TABSTOP
  constexpr uint32_t kCenter = 0x0001;           // SS_CENTER
  constexpr uint32_t kReport = 0x0001;           // LVS_REPORT
  constexpr uint32_t kOwnerData = 0x1000;        // LVS_OWNERDATA
  constexpr uint32_t kNoSortHeader = 0x8000;     // LVS_NOSORTHEADER
  pf::DialogTemplate d;
  d.id = IDD_FUTURES_TIME_OF_SALE;
  d.isForm = true;
  d.style = 0x40000000;   // WS_CHILD
  d.fontFace = "MS Sans Serif";
  d.pointSize = 8;
  d.rect = {0, 0, 160, 200};
  d.controls = {
      {IDC_FTS_CAPTION, ControlKind::Static, "タイムオブセール", {0, 0, 160, 10}, kVisible | kCenter, 0, {}},
      {IDC_FTS_LIST, ControlKind::ListControl, "", {0, 10, 160, 190},
       kVisible | kBorder | kTabStop | kReport | kOwnerData | kNoSortHeader, 0, {}},
  };
  return d;
}

}  // namespace

void RegisterFuturesTimeOfSale() {
  pf::RegisterDialog(FuturesTimeOfSaleForm());
}

}  // namespace res
