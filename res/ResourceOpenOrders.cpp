// Resource table: OpenOrders.
#include "platform/ui/Resource.h"
#include "platform/ui/WndTypes.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"

namespace res {
namespace {

using pf::ControlKind;

// Describes the open orders form, a caption with two cancel buttons above a headerless list, and
// registers it with one message. The list lacks the single-selection style, so several rows can be
// marked for the cancel-selected button.
pf::DialogTemplate OpenOrdersForm() {
  constexpr uint32_t kVisible = 0x10000000;    // WS_VISIBLE
  constexpr uint32_t kBorder = 0x00800000;     // WS_BORDER
  constexpr uint32_t kTabStop = 0x00010000;    // WS_TABSTOP
  constexpr uint32_t kReport = 0x0001;         // LVS_REPORT
  constexpr uint32_t kShowSelAlways = 0x0008;  // LVS_SHOWSELALWAYS
  // With no header there are no column titles to drag or click, so column widths have to be set by
  // code.
  constexpr uint32_t kNoHeader = 0x4000;       // LVS_NOCOLUMNHEADER
  pf::DialogTemplate d;
  d.id = IDD_OPEN_ORDERS_FORM;
  d.isForm = true;
  d.style = 0x40000000;   // WS_CHILD
  d.fontFace = "MS Sans Serif";
  d.pointSize = 8;
  d.rect = {0, 0, 277, 82};
  d.controls = {
      {IDC_TMOO_CAPTION, ControlKind::Static, "オープンオーダー", {7, 2, 44, 9}, kVisible, 0, {}},
      {IDC_TMOO_CANCEL_ALL, ControlKind::PushButton, "全てキャンセル", {55, 2, 77, 11}, kVisible | kTabStop, 0, {}},
      {IDC_TMOO_CANCEL_SELECTED, ControlKind::PushButton, "選択してキャンセル", {142, 2, 77, 11}, kVisible | kTabStop, 0, {}},
      {IDC_TMOO_LIST, ControlKind::ListControl, "List1", {7, 17, 263, 58},
       kVisible | kBorder | kTabStop | kReport | kShowSelAlways | kNoHeader, 0, {}},
  };
  return d;
}

}  // namespace

void RegisterOpenOrders() {
  pf::RegisterDialog(OpenOrdersForm());
  // Static storage lets the table outlive this call, as the namespace-level tables in the sibling
  // resources do.
  static const pf::StringEntry kStrings[] = {
      {IDS_TMOO_CANCEL_NOT_SENT, "キャンセルを送信できませんでした。次のオーダーは有効のままです:"},
  };
  // The message ends in a colon so that the orders still in force can be listed after it.
  pf::RegisterStrings(kStrings);
}

}  // namespace res
