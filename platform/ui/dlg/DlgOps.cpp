/*
 * Lets the dialog code work on a plain Wnd pointer: the functions find the control's class with
 * dynamic_cast and forward to it, keeping no state of their own. A window of the wrong class, or
 * null, makes the predicates answer false, the list and tab queries give a neutral value (-1, 0 or
 * empty) and the list, edit and tab setters do nothing. GetCheck, SetCheck and Click differ: they
 * send a button message to a window that is not a Button, so for them the pointer must not be
 * null.
 */
#include "platform/ui/dlg/DlgInternal.h"

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/controls/Edit.h"
#include "platform/ui/controls/ListBox.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/controls/TabCtrl.h"

namespace pf::dlgops {

namespace {
// The fallback 0xFFFF equals none of the BS_ types tested below, so a window that is not a Button
// fails those tests without a separate check.
UINT ButtonType(Wnd* w) {
    auto* b = dynamic_cast<Button*>(w);
    return b != nullptr ? b->GetButtonStyle() : 0xFFFFu;
}
}  // namespace

// An owner-drawn button counts as a push button here, yet IsDefPushButton is false for it because
// the type holds only one of the two values.
bool IsPushButton(Wnd* w) {
    const UINT t = ButtonType(w);
    return t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON || t == BS_OWNERDRAW;
}
bool IsDefPushButton(Wnd* w) { return ButtonType(w) == BS_DEFPUSHBUTTON; }
bool IsRadioButton(Wnd* w) {
    const UINT t = ButtonType(w);
    return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON;
}
bool IsAutoRadioButton(Wnd* w) { return ButtonType(w) == BS_AUTORADIOBUTTON; }
bool IsCheckBox(Wnd* w) {
    const UINT t = ButtonType(w);
    return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE;
}
bool IsEdit(Wnd* w) { return dynamic_cast<Edit*>(w) != nullptr; }
// A group box is a Button by class, so the cast to Static misses it and its type has to be tested
// too.
bool IsStaticLike(Wnd* w) { return dynamic_cast<Static*>(w) != nullptr || ButtonType(w) == BS_GROUPBOX; }

int GetCheck(Wnd* w) {
    if (auto* b = dynamic_cast<Button*>(w)) return b->GetCheck();
    return static_cast<int>(w->SendMessage(BM_GETCHECK));
}
void SetCheck(Wnd* w, int state) {
    if (auto* b = dynamic_cast<Button*>(w)) b->SetCheck(state);
    else w->SendMessage(BM_SETCHECK, static_cast<WPARAM>(state));
}
void Click(Wnd* w) {
    if (auto* b = dynamic_cast<Button*>(w)) b->Click();
    else w->SendMessage(BM_CLICK);
}
// The range 0 to -1 means the whole text, whatever its length.
void SelectAllText(Wnd* w) {
    if (auto* e = dynamic_cast<Edit*>(w)) e->SetSel(0, -1);
    else if (auto* c = dynamic_cast<ComboBox*>(w)) c->SetEditSel(0, -1);
}
void LimitText(Wnd* w, int chars) {
    // Clamped before the cast: -1 would otherwise turn into the largest UINT and lift the limit
    // instead of tightening it.
    if (auto* e = dynamic_cast<Edit*>(w)) e->SetLimitText(static_cast<UINT>(chars < 0 ? 0 : chars));
    else if (auto* c = dynamic_cast<ComboBox*>(w)) c->LimitText(chars);
}

ListKind KindOf(Wnd* w) {
    if (dynamic_cast<ComboBox*>(w) != nullptr) return ListKind::Combo;
    if (dynamic_cast<ListBox*>(w) != nullptr) return ListKind::List;
    return ListKind::None;
}
int GetCurSel(Wnd* w) {
    if (auto* c = dynamic_cast<ComboBox*>(w)) return c->GetCurSel();
    if (auto* l = dynamic_cast<ListBox*>(w)) return l->GetCurSel();
    return -1;
}
int SetCurSel(Wnd* w, int index) {
    if (auto* c = dynamic_cast<ComboBox*>(w)) return c->SetCurSel(index);
    if (auto* l = dynamic_cast<ListBox*>(w)) return l->SetCurSel(index);
    return -1;
}
// The 0 for other windows lets a loop over the items end at once.
int GetCount(Wnd* w) {
    if (auto* c = dynamic_cast<ComboBox*>(w)) return c->GetCount();
    if (auto* l = dynamic_cast<ListBox*>(w)) return l->GetCount();
    return 0;
}
std::string GetItemText(Wnd* w, int index) {
    if (auto* c = dynamic_cast<ComboBox*>(w)) return c->GetLBText(index);
    if (auto* l = dynamic_cast<ListBox*>(w)) return l->GetText(index);
    return {};
}
int FindString(Wnd* w, int start, const std::string& text, bool exact) {
    if (auto* c = dynamic_cast<ComboBox*>(w)) return exact ? c->FindStringExact(start, text) : c->FindString(start, text);
    if (auto* l = dynamic_cast<ListBox*>(w)) return exact ? l->FindStringExact(start, text) : l->FindString(start, text);
    return -1;
}
// Tests for the one kind without an edit field, so the other combo kinds all count as having one.
bool HasEditPart(Wnd* w) {
    auto* c = dynamic_cast<ComboBox*>(w);
    return c != nullptr && c->GetKind() != CBS_DROPDOWNLIST;
}

void TabInsertItem(Wnd* w, int index, const std::string& text) {
    if (auto* t = dynamic_cast<TabCtrl*>(w)) t->InsertItem(index, text);
}
void TabDeleteItem(Wnd* w, int index) {
    if (auto* t = dynamic_cast<TabCtrl*>(w)) t->DeleteItem(index);
}
void TabSetCurSel(Wnd* w, int index) {
    if (auto* t = dynamic_cast<TabCtrl*>(w)) t->SetCurSel(index);
}
int TabGetCurSel(Wnd* w) {
    auto* t = dynamic_cast<TabCtrl*>(w);
    return t != nullptr ? t->GetCurSel() : -1;
}

}  // namespace pf::dlgops
