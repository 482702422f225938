#pragma once
// Shared by the dialog sources only: what the dialog layer does to the standard controls.
#include <string>

#include "platform/ui/Resource.h"
#include "platform/ui/Wnd.h"

namespace pf::dlgops {

bool IsPushButton(Wnd* w);            // push and default push buttons
bool IsDefPushButton(Wnd* w);
bool IsRadioButton(Wnd* w);
bool IsAutoRadioButton(Wnd* w);
bool IsCheckBox(Wnd* w);
bool IsEdit(Wnd* w);
bool IsStaticLike(Wnd* w);            // labels and group boxes: mnemonics pass to the next control

int GetCheck(Wnd* w);                 // BST_*
void SetCheck(Wnd* w, int state);
void Click(Wnd* w);                   // as the user clicks it (BN_CLICKED, auto states)
void SelectAllText(Wnd* w);           // edits: the whole text selected
void LimitText(Wnd* w, int chars);

enum class ListKind { None, Combo, List };
ListKind KindOf(Wnd* w);
int GetCurSel(Wnd* w);
int SetCurSel(Wnd* w, int index);
int GetCount(Wnd* w);
std::string GetItemText(Wnd* w, int index);
// The first item at or after `start + 1` that starts with (or equals) `text`, without
// regard to case; -1 when none. start -1: from the top.
int FindString(Wnd* w, int start, const std::string& text, bool exact);
bool HasEditPart(Wnd* w);             // simple and drop-down combos

// Tab controls.
void TabInsertItem(Wnd* w, int index, const std::string& text);
void TabDeleteItem(Wnd* w, int index);
void TabSetCurSel(Wnd* w, int index);
int TabGetCurSel(Wnd* w);

}  // namespace pf::dlgops
