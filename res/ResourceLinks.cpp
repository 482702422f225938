// Resource table: Links.
#include "platform/ui/Resource.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"

namespace res {
namespace {

using pf::ControlKind;

// Describes the link manager dialog and registers it. Three sorted lists stand side by side, for
// parent windows, child windows and window names, with four arrow buttons between the last two.
// The helpers supply the common styles, and LinkManagerDialog lists the controls in the order that
// Tab follows in a Win32 dialog.
constexpr uint32_t kTabStop = 0x00010000;   // WS_TABSTOP
constexpr uint32_t kVScroll = 0x00200000;   // WS_VSCROLL
constexpr uint32_t kBorder = 0x00800000;    // WS_BORDER
constexpr uint32_t kListSorted = 0x0003;    // LBS_NOTIFY | LBS_SORT
constexpr uint32_t kModal = 0x80C80080;     // pop-up, caption, system menu, modal frame

pf::ControlTemplate Label(const char* text, pf::DlgRect r) {
  return {pf::IDC_STATIC, ControlKind::Static, text, r, 0, 0, {}};
}
pf::ControlTemplate Button(uint32_t id, const char* text, pf::DlgRect r) {
  return {id, ControlKind::PushButton, text, r, kTabStop, 0, {}};
}
// Rows are sorted by text as they are inserted, so moving an entry between lists puts it in its
// alphabetical place, not at the end.
pf::ControlTemplate SortedList(uint32_t id, pf::DlgRect r) {
  return {id, ControlKind::ListBox, "", r, kListSorted | kVScroll | kBorder | kTabStop, 0, {}};
}

pf::DialogTemplate LinkManagerDialog() {
  pf::DialogTemplate d;
  d.id = IDD_LINK_MANAGER;
  d.caption = "リンク管理";
  d.style = kModal;
  d.fontFace = "MS Sans Serif";
  d.pointSize = 8;
  d.rect = {0, 0, 330, 170};
  // The arrows point the way entries travel: left from the names into the children, right to take
  // them out. Tops at 30 and 50, then 76 and 96, leave a wider gap between the adding and removing
  // pairs. OK is written out in full because Button makes plain push buttons and this one must be
  // the default.
  d.controls = {
      Label("親窓 :", {7, 7, 90, 8}),
      SortedList(IDC_LINK_PARENTS, {7, 18, 100, 120}),
      Label("子窓:", {114, 7, 90, 8}),
      SortedList(IDC_LINK_CHILDREN, {114, 18, 100, 120}),
      Button(IDC_LINK_ADD_ALL, "<<", {218, 30, 22, 14}),
      Button(IDC_LINK_ADD, "<", {218, 50, 22, 14}),
      Button(IDC_LINK_REMOVE, ">", {218, 76, 22, 14}),
      Button(IDC_LINK_REMOVE_ALL, ">>", {218, 96, 22, 14}),
      Label("ウィンドウ名 :", {244, 7, 80, 8}),
      SortedList(IDC_LINK_NAMES, {244, 18, 80, 120}),
      {1, ControlKind::DefPushButton, "OK", {214, 148, 50, 14}, kTabStop, 0, {}},
      Button(2, "キャンセル", {272, 148, 50, 14}),
  };
  return d;
}

}  // namespace

void RegisterLinks() { pf::RegisterDialog(LinkManagerDialog()); }

}  // namespace res
