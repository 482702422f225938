// Resource table: the bullet window (form 457, menu 334).
#include "platform/ui/Resource.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"
#include "res/ids/Bullet.h"

namespace res {
namespace {

using pf::ControlKind;

// Describes the bullet window's form and its one-command context menu and registers both. The
// helpers add the visible flag and the usual styles for their kind of control, BulletForm places
// the controls, and RegisterBullet passes the form and the menu to the platform.
constexpr uint32_t kVisible = 0x10000000;   // WS_VISIBLE
constexpr uint32_t kBorder = 0x00800000;    // WS_BORDER
constexpr uint32_t kTabStop = 0x00010000;   // WS_TABSTOP
constexpr uint32_t kAutoScroll = 0x80;      // ES_AUTOHSCROLL
constexpr uint32_t kWantReturn = 0x1000;    // ES_WANTRETURN
constexpr uint32_t kNumber = 0x2000;        // ES_NUMBER
constexpr uint32_t kReadOnly = 0x800;       // ES_READONLY
constexpr uint32_t kReport = 0x0001;        // LVS_REPORT
constexpr uint32_t kShowSelAlways = 0x0008; // LVS_SHOWSELALWAYS

pf::ControlTemplate Label(uint32_t id, const char* text, pf::DlgRect r) {
  return {id, ControlKind::Static, text, r, kVisible, 0, {}};
}
// The extra bits are added to the common edit style and cannot take any of it away, so the
// read-only exposure field is still a tab stop.
pf::ControlTemplate Edit(uint32_t id, pf::DlgRect r, uint32_t extra) {
  return {id, ControlKind::Edit, "", r, kVisible | kBorder | kTabStop | kAutoScroll | extra, 0, {}};
}
pf::ControlTemplate Button(uint32_t id, const char* text, pf::DlgRect r) {
  return {id, ControlKind::PushButton, text, r, kVisible | kTabStop, 0, {}};
}
// LVS_SHOWSELALWAYS keeps the selected row marked when the focus moves elsewhere, for example to a
// button of the order row.
pf::ControlTemplate List(uint32_t id, pf::DlgRect r) {
  return {id, ControlKind::ListControl, "", r, kVisible | kBorder | kTabStop | kReport | kShowSelAlways, 0, {}};
}

// The order row keeps these places; the window lays out the three lists below it.
pf::DialogTemplate BulletForm() {
  pf::DialogTemplate d;
  d.id = IDD_BULLET;
  d.isForm = true;
  d.style = 0x40000000;   // WS_CHILD
  d.fontFace = "MS Sans Serif";
  d.pointSize = 8;
  d.rect = {0, 0, 300, 260};
  // The sections stack from y 44: a 12 high caption, then its list. The open orders run from 56 to
  // 116, the next caption starts at 118, and the last list ends at 204 + 56 = 260, the height of
  // the form.
  d.controls = {
      Label(IDC_BU_SYMBOL_LABEL, "シンボル", {5, 4, 50, 10}),
      Edit(IDC_BU_SYMBOL, {5, 15, 50, 12}, kWantReturn),
      Label(IDC_BU_SHARES_LABEL, "株数", {60, 4, 40, 10}),
      Edit(IDC_BU_SHARES, {60, 15, 40, 12}, kNumber),
      Button(IDC_BU_SEND, "SEND", {105, 15, 40, 12}),
      Button(IDC_BU_CANCEL, "キャンセル", {150, 15, 45, 12}),
      Label(IDC_BU_OPEN_LABEL, "OPEN ORDERS", {0, 44, 300, 12}),
      List(IDC_BU_OPEN_LIST, {0, 56, 300, 60}),
      Label(IDC_BU_OUTCOME_LABEL, "ORDER OUTCOME", {0, 118, 300, 12}),
      List(IDC_BU_OUTCOME_LIST, {0, 130, 300, 60}),
      Label(IDC_BU_BULLETS_LABEL, "CURRENT BULLETS", {0, 192, 100, 12}),
      Label(IDC_BU_EXPOSURE_LABEL, "EXPOSURE", {100, 192, 40, 12}),
      Edit(IDC_BU_EXPOSURE, {140, 192, 55, 12}, kReadOnly),
      List(IDC_BU_BULLETS_LIST, {0, 204, 300, 56}),
  };
  return d;
}

}  // namespace

// The form and the menu are registered under separate ids, so either can change without touching
// the other.
void RegisterBullet() {
  pf::RegisterDialog(BulletForm());
  pf::RegisterMenu({IDR_BULLET_CONTEXT, {pf::MenuPopup("Bullet", {pf::MenuItem(ID_BU_ALWAYS_ON_TOP, "常に上部に")})}});
}

}  // namespace res
