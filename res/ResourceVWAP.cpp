// Resource table: VWAP.
#include "platform/ui/Resource.h"
#include "platform/ui/WndTypes.h"
#include "platform/ui/doc/DocIds.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"
#include "res/ids/VWAP.h"

namespace res {
namespace {

using pf::ControlKind;

// IDR_VWAP_CALCULATION is the key of this document string and also of the menu registered below,
// so the two have to keep the same id.
constexpr pf::StringEntry kStrings[] = {
    {IDR_VWAP_CALCULATION,
     "\nVWAPCalculation\nVWAPCalculation\nVWAPCalculation Files (*.vwa)\n.vwa\nVWAPCalculation.Document\nVWAPCalculation Document"},
    {IDS_VWAP_SEVEN_DAYS, "VWAP計算は過去7日間しかカバーされていません "},
};

// The symbol entry (made by the view) sits at the top left; the pickers in two rows below it,
// the result and the buttons under them.
pf::DialogTemplate VWAPForm() {
  constexpr uint32_t kVisible = 0x10000000;      // WS_VISIBLE
  constexpr uint32_t kBorder = 0x00800000;       // WS_BORDER
  constexpr uint32_t kTabStop = 0x00010000;      // WS_TABSTOP
  constexpr uint32_t kReadOnly = 0x0800;         // ES_READONLY
  constexpr uint32_t kAutoScroll = 0x0080;       // ES_AUTOHSCROLL
  // The value is zero, so it changes no bits; it is written out so that the date pickers read as
  // the counterpart of the time pickers.
  constexpr uint32_t kDate = 0x0000;             // DTS_SHORTDATEFORMAT
  // This value includes DTS_UPDOWN (0x0001), so a time picker shows spin arrows where a date
  // picker drops down a calendar.
  constexpr uint32_t kTime = 0x0009;             // DTS_TIMEFORMAT
  // Fills in what the captions have in common: the shared static id, the visible bit and no tab
  // stop. Only the text and the rectangle vary.
  auto label = [](const char* text, pf::DlgRect r) {
    return pf::ControlTemplate{pf::IDC_STATIC, ControlKind::Static, text, r, kVisible, 0, {}};
  };
  pf::DialogTemplate d;
  d.id = IDD_VWAP_CALCULATION;
  d.isForm = true;
  d.style = 0x40000000;   // WS_CHILD
  d.fontFace = "MS Sans Serif";
  d.pointSize = 8;
  d.rect = {0, 0, 250, 112};
  // Each caption comes just before its field, and the tab order follows the template: start date,
  // start time, end date, end time, calculate, close. The result field has no tab stop and is
  // skipped. Pickers stand at 24 and 44 with their captions 3 units lower, which centres a 10-unit
  // text on a 14-unit field. The time pickers, the result and the close button all end at 242, so
  // a change of width has to move them together.
  d.controls = {
      label("開始日:", {7, 27, 44, 10}),
      {IDC_VWAP_START_DATE, ControlKind::DateTime, "", {54, 24, 72, 14}, kVisible | kBorder | kTabStop | kDate, 0, {}},
      label("開始時間:", {134, 27, 46, 10}),
      {IDC_VWAP_START_TIME, ControlKind::DateTime, "", {182, 24, 60, 14}, kVisible | kBorder | kTabStop | kTime, 0, {}},
      label("終了日:", {7, 47, 44, 10}),
      {IDC_VWAP_END_DATE, ControlKind::DateTime, "", {54, 44, 72, 14}, kVisible | kBorder | kTabStop | kDate, 0, {}},
      label("終了時間:", {134, 47, 46, 10}),
      {IDC_VWAP_END_TIME, ControlKind::DateTime, "", {182, 44, 60, 14}, kVisible | kBorder | kTabStop | kTime, 0, {}},
      label("VWAP出来高加重平均価格:", {7, 69, 110, 10}),
      {IDC_VWAP_RESULT, ControlKind::Edit, "", {120, 66, 122, 14}, kVisible | kBorder | kReadOnly | kAutoScroll, 0, {}},
      {IDC_VWAP_CALCULATE, ControlKind::PushButton, "計算", {120, 90, 58, 16}, kVisible | kTabStop, 0, {}},
      {IDC_VWAP_CLOSE, ControlKind::PushButton, "閉じる", {184, 90, 58, 16}, kVisible | kTabStop, 0, {}},
  };
  return d;
}

}  // namespace

void RegisterVWAP() {
  pf::RegisterDialog(VWAPForm());
  pf::RegisterStrings(kStrings);

  // This window adds no pop-up of its own and turns the save items off, so its menu consists of
  // the reduced file pop-up and the shared ones. The close-all id given is the same as the
  // default.
  pf::RegisterMenu(DataWindowMenu(IDR_VWAP_CALCULATION, {}, {.closeAllId = ID_CLOSE_ALL_WINDOWS, .saveItems = false, .fileExtras = {}}));
}

}  // namespace res
