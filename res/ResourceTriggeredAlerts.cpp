// Resource table: the triggered-alerts window (form 180), its specific-alerts pane and the alert colour dialog.
#include <vector>

#include "platform/ui/Resource.h"
#include "platform/ui/WndTypes.h"
#include "platform/ui/doc/DocIds.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"
#include "res/ids/TriggeredAlerts.h"

namespace res {
namespace {

using pf::ControlKind;

constexpr uint32_t kVisible = 0x10000000;   // WS_VISIBLE
constexpr uint32_t kTabStop = 0x00010000;   // WS_TABSTOP
constexpr uint32_t kGroup = 0x00020000;     // WS_GROUP
constexpr uint32_t kVScroll = 0x00200000;   // WS_VSCROLL
constexpr uint32_t kBorder = 0x00800000;    // WS_BORDER
// Report view, owner data, no column header, no sort header.
constexpr uint32_t kAlertList = 0x0001 | 0x1000 | 0x4000 | 0x8000;
constexpr uint32_t kDialogStyle = 0x80C80000 | 0x80;   // pop-up, caption, system menu, modal frame

// The newline at the start stands for an empty window title. The remaining fields are read by
// position, so none may be dropped or moved.
constexpr pf::StringEntry kStrings[] = {
    {IDR_TRIGGERED_ALERTS, "\nAlerts\nAlerts\nAlerts Files (*.ale)\n.ale\nAlerts.Document\nAlerts Document"},
};

// One pane's form: the list is placed by the pane below its caption.
pf::DialogTemplate PaneForm(uint32_t id, uint32_t listId) {
  pf::DialogTemplate d;
  d.id = id;
  d.isForm = true;
  d.style = 0x40000000;   // WS_CHILD
  d.fontFace = "MS Sans Serif";
  d.pointSize = 8;
  d.rect = {0, 0, 186, 95};
  // Starting at 12 with a height of 83, the list reaches the form's lower edge of 95. The 12 units
  // above it are left for the caption.
  d.controls = {{listId, ControlKind::ListControl, "", {0, 12, 186, 83}, kVisible | kBorder | kAlertList, 0, {}}};
  return d;
}

// One line of a colour group: the combo's control id and the text beside it. The label is a bare
// pointer that owns nothing, so the text has to outlive the row; string literals do.
struct ColourRow {
  uint32_t id;
  const char* label;
};

// Appends a group box at x and then, for each row, a label followed by its combo, moving down 16
// units a time. The box height grows with the rows: nine give 16 + 16 * 9 = 160, so the box runs
// from 4 to 164. An empty list would leave just a box 16 high.
void AddGroup(std::vector<pf::ControlTemplate>& c, const char* title, int x, const std::vector<ColourRow>& rows) {
  // The cast comes before the arithmetic because size() is unsigned, and a braced initialiser
  // rejects a narrowing conversion to a signed field.
  c.push_back({pf::IDC_STATIC, ControlKind::GroupBox, title, {x, 4, 128, 16 + 16 * static_cast<int>(rows.size())}, 0, 0, {}});
  int y = 16;
  for (const ColourRow& r : rows) {
    // The label sits 2 units below the top of its combo so that the two texts line up. Labels
    // share IDC_STATIC, so code cannot address one of them by id.
    c.push_back({pf::IDC_STATIC, ControlKind::Static, r.label, {x + 5, y + 2, 65, 8}, 0, 0, {}});
    // The 120 is the height with the drop-down open, not the closed field's; closed, the combos
    // fit the 16-unit row step.
    c.push_back({r.id, ControlKind::ComboDropList, "", {x + 71, y, 53, 120}, kTabStop | kVScroll, 0, {}});
    y += 16;
  }
}

pf::DialogTemplate AlertColourDialog() {
  pf::DialogTemplate d;
  d.id = IDD_ALERT_COLOR;
  d.caption = "アラームの色設定";
  d.style = kDialogStyle;
  d.fontFace = "ＭＳ Ｐゴシック";
  d.pointSize = 9;
  d.rect = {0, 0, 276, 190};
  // This is the taller group and so sets the room needed above the buttons: its box ends at 164
  // and they start at 170. A tenth row would push it to 180, into the buttons, unless they and the
  // dialog height move too.
  AddGroup(d.controls, "通常の警告の色", 6,
           {{IDC_AC_GENERAL_BACK, "背景"},
            {IDC_AC_GENERAL_TEXT, "文字"},
            {IDC_AC_VOLUME, "出来高達成"},
            {IDC_AC_PRICE_UP, "価格上昇"},
            {IDC_AC_PRICE_DOWN, "価格下降"},
            {IDC_AC_INTRADAY_LOW, "イントラデイ安値"},
            {IDC_AC_LOCKED, "Locked"},
            {IDC_AC_INTRADAY_HIGH, "イントラデイ高値"},
            {IDC_AC_CROSSED, "Crossed"}});
  // The second column starts at 142, 8 units after the first ends at 6 + 128 = 134, and itself
  // ends at 270, leaving the same margin of 6 on the right.
  AddGroup(d.controls, "特定の警告の色", 142,
           {{IDC_AC_SPECIFIC_BACK, "背景"},
            {IDC_AC_SPECIFIC_TEXT, "文字"},
            {IDC_AC_LOSES, "損益"},
            {IDC_AC_INCREASES, "増加"},
            {IDC_AC_GAINS, "利益"},
            {IDC_AC_EQUALS, "Equal"},
            {IDC_AC_DECREASES, "減少"}});
  // The ids 1 and 2 are the standard IDOK and IDCANCEL. Both buttons with their gap take 116
  // units, so a start at 80 centres them in the width of 276.
  d.controls.push_back({1, ControlKind::DefPushButton, "OK", {80, 170, 50, 14}, kTabStop | kGroup, 0, {}});
  d.controls.push_back({2, ControlKind::PushButton, "キャンセル", {146, 170, 50, 14}, kTabStop, 0, {}});
  return d;
}

}  // namespace

void RegisterTriggeredAlerts() {
  pf::RegisterStrings(kStrings);
  // Both panes use the same layout and differ only in the form id and the list id, so a change to
  // PaneForm alters the two together.
  pf::RegisterDialog(PaneForm(IDD_TRIGGERED_ALERTS, IDC_TA_GENERAL_LIST));
  pf::RegisterDialog(PaneForm(IDD_SPECIFIC_ALERTS, IDC_TA_SPECIFIC_LIST));
  pf::RegisterDialog(AlertColourDialog());
  pf::RegisterMenu({IDR_TRIGGERED_ALERTS_CONTEXT,
                    {pf::MenuPopup("アラーム", {pf::MenuItem(ID_TA_FONT, "フォント"),
                                                pf::MenuItem(ID_TA_COLORS, "色"),
                                                pf::MenuSeparator(),
                                                pf::MenuItem(ID_TA_ALWAYS_ON_TOP, "常に上部に"),
                                                pf::MenuItem(pf::ID_FILE_SAVE_AS, "名前をつけて 保存...")})}});
}

}  // namespace res
