// Resource table: FuturesLadder.
#include "platform/ui/Resource.h"
#include "platform/ui/WndTypes.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"

namespace res {
namespace {

using pf::ControlKind;

// The pane lays its controls out itself; the template only makes them.
pf::DialogTemplate FuturesDepthForm() {
  // The styles are local to the function, so they can't be mixed up with those of another form.
  // Several are specific to one control class: 0x0008 keeps a list control's selection visible
  // without focus and means something else on a button.
  constexpr uint32_t kVisible = 0x10000000;      // WS_VISIBLE
  constexpr uint32_t kBorder = 0x00800000;       // WS_BORDER
  constexpr uint32_t kTabStop = 0x00010000;      // WS_TABSTOP
  constexpr uint32_t kReport = 0x0001;           // LVS_REPORT
  constexpr uint32_t kShowSelAlways = 0x0008;    // LVS_SHOWSELALWAYS
  constexpr uint32_t kNoSortHeader = 0x8000;     // LVS_NOSORTHEADER
  constexpr uint32_t kOwnerDraw = 0x000B;        // BS_OWNERDRAW
  // A plain push button has type 0 in Win32, so these two bits are its whole style, 0x10010000.
  // The cancel-and-cover button adds the owner-draw type to them.
  constexpr uint32_t kButton = kVisible | kTabStop;
  pf::DialogTemplate d;
  d.id = IDD_FUTURES_DEPTH;
  d.isForm = true;
  d.style = 0x40000000;   // WS_CHILD
  d.fontFace = "MS Sans Serif";
  d.pointSize = 8;
  // The starting rectangles stack without overlap: scroll button 0 to 12, ladder 12 to 232, scroll
  // button 232 to 244, then three rows of three buttons at 246, 260 and 274. The last row ends at
  // 286 of 300.
  d.rect = {0, 0, 160, 300};
  d.controls = {
      {IDC_FD_SCROLL_UP, ControlKind::PushButton, "+", {0, 0, 160, 12}, kButton, 0, {}},
      {IDC_FD_LADDER, ControlKind::ListControl, "", {0, 12, 160, 220},
       kVisible | kBorder | kTabStop | kReport | kShowSelAlways | kNoSortHeader, 0, {}},
      {IDC_FD_SCROLL_DOWN, ControlKind::PushButton, "-", {0, 232, 160, 12}, kButton, 0, {}},
      {IDC_FD_TRAIL_BUY, ControlKind::PushButton, "トレイル買い", {4, 246, 48, 12}, kButton, 0, {}},
      {IDC_FD_CENTRE, ControlKind::PushButton, "センター", {56, 246, 48, 12}, kButton, 0, {}},
      {IDC_FD_TRAIL_SELL, ControlKind::PushButton, "トレイル売り", {108, 246, 48, 12}, kButton, 0, {}},
      {IDC_FD_MARKET_BUY, ControlKind::PushButton, "マーケットで買い", {4, 260, 48, 12}, kButton, 0, {}},
      {IDC_FD_CANCEL_ALL, ControlKind::PushButton, "オーダーを全てキャンセル", {56, 260, 48, 12}, kButton, 0, {}},
      {IDC_FD_MARKET_SELL, ControlKind::PushButton, "マーケットで売り", {108, 260, 48, 12}, kButton, 0, {}},
      {IDC_FD_JOIN_BID, ControlKind::PushButton, "Bidに参加", {4, 274, 48, 12}, kButton, 0, {}},
      {IDC_FD_CANCEL_COVER, ControlKind::OwnerDrawButton, "キャンセルしてカバー", {56, 274, 48, 12}, kButton | kOwnerDraw, 0, {}},
      {IDC_FD_JOIN_ASK, ControlKind::PushButton, "Askに参加", {108, 274, 48, 12}, kButton, 0, {}},
  };
  return d;
}

}  // namespace

// Registers the depth form; its control ids share the IDC_FD_ prefix with the dome form, so a new
// id must be distinct from both sets.
void RegisterFuturesLadder() { pf::RegisterDialog(FuturesDepthForm()); }

}  // namespace res
