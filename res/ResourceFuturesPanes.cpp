// Resource table: FuturesPanes.
#include "platform/ui/Resource.h"
#include "platform/ui/WndTypes.h"
#include "res/ids/FuturesPanes.h"
#include "res/Resources.h"

namespace res {
namespace {

using pf::ControlKind;

// The panes lay the two controls out themselves (caption 20 pixels, the list below).
pf::DialogTemplate FuturesBookPaneForm(uint32_t id, uint32_t captionId, const char* caption, uint32_t listId) {
  constexpr uint32_t kVisible = 0x10000000;      // WS_VISIBLE
  constexpr uint32_t kBorder = 0x00800000;       // WS_BORDER
  constexpr uint32_t kTabStop = 0x00010000;      // WS_TABSTOP
  // SS_CENTER and LVS_REPORT have the same value, but each is read by its own control class. Keep
  // the two names apart so that an edit to the caption style doesn't alter the list.
  constexpr uint32_t kCenter = 0x0001;           // SS_CENTER
  constexpr uint32_t kReport = 0x0001;           // LVS_REPORT
  constexpr uint32_t kNoScroll = 0x2000;         // LVS_NOSCROLL
  constexpr uint32_t kNoColumnHeader = 0x4000;   // LVS_NOCOLUMNHEADER
  constexpr uint32_t kNoSortHeader = 0x8000;     // LVS_NOSORTHEADER
  pf::DialogTemplate d;
  // The ids and the caption text are the only parts that vary, so any change to style or size
  // below affects the bid and the ask pane alike.
  d.id = id;
  d.isForm = true;
  d.style = 0x40000000;   // WS_CHILD
  d.fontFace = "MS Sans Serif";
  d.pointSize = 8;
  d.rect = {0, 0, 60, 200};
  d.controls = {
      {captionId, ControlKind::Static, caption, {0, 0, 60, 10}, kVisible | kCenter, 0, {}},
      {listId, ControlKind::ListControl, "", {0, 10, 60, 190},
       kVisible | kBorder | kTabStop | kReport | kNoScroll | kNoColumnHeader | kNoSortHeader, 0, {}},
  };
  return d;
}

}  // namespace

// The same builder runs twice with two separate sets of ids. The form ids must differ, because
// each is registered under its own id and a window asks for its side by that id.
void RegisterFuturesPanes() {
  pf::RegisterDialog(FuturesBookPaneForm(IDD_FUTURES_BID, IDC_FUTURES_BID_CAPTION, "Bid", IDC_FUTURES_BID_LIST));
  pf::RegisterDialog(FuturesBookPaneForm(IDD_FUTURES_ASK, IDC_FUTURES_ASK_CAPTION, "Ask", IDC_FUTURES_ASK_LIST));
}

}  // namespace res
