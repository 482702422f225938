#pragma once
// ComboBox: simple (CBS_SIMPLE), drop-down (CBS_DROPDOWN: an edit part and a list) and
// drop-list (CBS_DROPDOWNLIST: the list only). CBS_SORT keeps AddString's texts in order.
// The window text is the edit part's text (the selected item's text for a drop-list).
//
// The user: typing into the edit part sends CBN_EDITUPDATE and CBN_EDITCHANGE (the current
// selection becomes the item whose text matches exactly, else none); a click on the control
// or F4/Alt+Down drops the list (CBN_DROPDOWN); while dropped, Up/Down move the selection
// (CBN_SELCHANGE), Enter or PickItem choose (CBN_SELCHANGE when it changed, CBN_SELENDOK,
// CBN_CLOSEUP), Esc cancels (CBN_SELENDCANCEL, CBN_CLOSEUP). Closed, Up/Down change the
// selection with CBN_SELCHANGE; a typed character in a drop-list selects the next item
// starting with it. PickItem is how the presenter reports a click on an item of its list.
// The program's own SetCurSel sends nothing. Any thread may change items and selection.
#include <string>

#include "platform/ui/controls/Control.h"
#include "platform/ui/controls/EditCore.h"
#include "platform/ui/controls/StringList.h"

namespace pf {

class ComboBox : public Control {
public:
    static constexpr int kItemHeight = 16;

    DWORD GetKind() const { return GetStyle() & 3; }   // CBS_SIMPLE, CBS_DROPDOWN, CBS_DROPDOWNLIST
    int AddString(std::string_view text);
    int InsertString(int index, std::string_view text);
    int DeleteString(int index);                 // the count left, CB_ERR
    void ResetContent();
    int GetCount() const;
    int GetLBText(int index, std::string& out) const;   // the length, CB_ERR
    std::string GetLBText(int index) const;
    int GetLBTextLen(int index) const;
    int SetItemData(int index, uintptr_t data);
    uintptr_t GetItemData(int index) const;
    int FindString(int start, std::string_view prefix) const;
    int FindStringExact(int start, std::string_view text) const;
    int SelectString(int start, std::string_view prefix);
    int GetCurSel() const;
    int SetCurSel(int index);                    // -1 clears (and empties the edit part)
    void ShowDropDown(bool show = true);
    bool GetDroppedState() const;
    RECT GetDroppedControlRect() const;          // where the list shows, parent coordinates
    bool LimitText(int max);
    bool SetEditSel(int start, int end);
    DWORD GetEditSel() const;
    // The user's choice of an item of the dropped list (or of a simple combo's list).
    void PickItem(int index);

    // CBS_OWNERDRAWFIXED / CBS_OWNERDRAWVARIABLE: items show what is drawn for them, not text.
    bool IsOwnerDrawn() const { return (GetStyle() & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0; }
    // Item `index` drawn into dc within rc (state: ODS_SELECTED, ODS_FOCUS): WM_DRAWITEM to the
    // parent, else the control's own DrawItem. A presenter calls it for each item it shows.
    // Owner thread.
    void DrawListItem(DC& dc, int index, const RECT& rc, UINT state);
    // True for a combo whose face and drop-down are its own (it paints in Paint and answers the
    // mouse itself): a presenter shows its drawing and sends it the mouse as messages.
    virtual bool DrawsItself() const { return false; }

protected:
    // An item the parent did not draw (nothing by default).
    virtual void DrawItem(DRAWITEMSTRUCT* dis);
    void OnLButtonDown(UINT flags, POINT pt) override;
    void OnLButtonDblClk(UINT flags, POINT pt) override { OnLButtonDown(flags, pt); }
    void OnKeyDown(UINT ch, UINT repeat, UINT flags) override;
    void OnSysKeyDown(UINT ch, UINT repeat, UINT flags) override;
    void OnChar(UINT ch, UINT repeat, UINT flags) override;
    void OnSetFocus(Wnd* old) override;
    void OnKillFocus(Wnd* next) override;
    UINT OnGetDlgCode() override { return DLGC_WANTARROWS | DLGC_WANTCHARS; }
    void Paint(DC& dc) override;

private:
    void SelectByUser(int index);      // CBN_SELCHANGE when it changes
    void CloseUp(bool ok);
    void EditByUser(std::string text);
    void SetTextOfSelection(int index);

    StringList list_;
    int cur_ = -1;
    bool dropped_ = false;
    int limit_ = 0;
    EditCore edit_;
};

}  // namespace pf
