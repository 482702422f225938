// Resource table: TradeMngAutoOrders (the trade manager's automatic-orders pane).
#include "platform/ui/Resource.h"
#include "platform/ui/controls/ControlTypes.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"

namespace res {
namespace {

using pf::ControlKind;

constexpr uint32_t kChild = 0x40000000;     // WS_CHILD
constexpr uint32_t kVisible = 0x10000000;   // WS_VISIBLE
constexpr uint32_t kTabStop = 0x00010000;   // WS_TABSTOP
constexpr uint32_t kBorder = 0x00800000;    // WS_BORDER
constexpr uint32_t kReport = 0x1;           // LVS_REPORT
// At most one row can be selected, so the cancel-selected button has one order or none to work on.
constexpr uint32_t kSingleSel = 0x4;        // LVS_SINGLESEL
// Without this the list would hide its selection when focus moves to a button, and the user could
// not see which row the cancel-selected button refers to.
constexpr uint32_t kShowSelAlways = 0x8;    // LVS_SHOWSELALWAYS

pf::DialogTemplate AutoOrdersForm() {
  pf::DialogTemplate d;
  d.id = IDD_TM_AUTO_ORDERS;
  d.isForm = true;
  // The form itself carries no visible bit; kVisible is given to each control instead.
  d.style = kChild;
  d.fontFace = "MS Sans Serif";
  d.pointSize = 8;
  d.rect = {0, 0, 277, 94};
  d.controls.push_back({IDC_TM_AUTO_CAPTION, ControlKind::Static, "自動注文", {7, 14, 61, 9}, kVisible, 0, {}});
  d.controls.push_back({IDC_TM_AUTO_CANCEL_ALL, ControlKind::PushButton, "全てキャンセル", {72, 14, 77, 11},
                        kVisible | kTabStop, 0, {}});
  d.controls.push_back({IDC_TM_AUTO_CANCEL_SELECTED, ControlKind::PushButton, "選択してキャンセル",
                        {159, 14, 77, 11}, kVisible | kTabStop, 0, {}});
  // The list spans 7 to 270 across and 29 to 87 down, which leaves the same margin of 7 at the
  // right and lower edges of the 277 by 94 form.
  d.controls.push_back({IDC_TM_AUTO_LIST, ControlKind::ListControl, "List1", {7, 29, 263, 58},
                        kVisible | kTabStop | kBorder | kReport | kSingleSel | kShowSelAlways, 0, {}});
  return d;
}

}  // namespace

void RegisterTradeMngAutoOrders() { pf::RegisterDialog(AutoOrdersForm()); }

}  // namespace res
