#pragma once
// Button: push, default push, check box (2- and 3-state, automatic or not), radio button
// (automatic ones uncheck the others of their group: the siblings from the last one with
// WS_GROUP at or before it up to the next one with WS_GROUP), group box and owner-drawn
// button (WM_DRAWITEM to the parent, then the control's own reflection entries, then
// DrawItem). A click (mouse, Space, Enter on a push button, Click(), BM_CLICK) sends
// BN_CLICKED to the parent. SetCheck/GetCheck from any thread.
#include "platform/ui/controls/Control.h"

namespace pf {

class Button : public Control {
public:
    int GetCheck() const;                    // BST_UNCHECKED, BST_CHECKED, BST_INDETERMINATE
    void SetCheck(int check);
    UINT GetState() const;                   // check | BST_PUSHED | BST_FOCUS
    void SetState(bool pushed);
    UINT GetButtonStyle() const { return GetStyle() & BS_TYPEMASK; }
    void SetButtonStyle(UINT style, bool redraw = true);
    // What a user's click does: toggles or checks automatic buttons, then BN_CLICKED.
    void Click();
    bool IsDefault() const { return GetButtonStyle() == BS_DEFPUSHBUTTON; }

    // The dialog helpers of the framework, on a parent's children by id.
    static void CheckRadioButton(Wnd* parent, UINT first, UINT last, UINT check);
    static UINT GetCheckedRadioButton(Wnd* parent, UINT first, UINT last);
    static bool CheckDlgButton(Wnd* parent, UINT id, int check);
    static int IsDlgButtonChecked(Wnd* parent, UINT id);

    // The siblings of this button's group (radio groups), in tab order.
    std::vector<Wnd*> GetGroup() const;

protected:
    // Owner-drawn buttons nobody else drew.
    virtual void DrawItem(DRAWITEMSTRUCT* dis);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnLButtonDown(UINT flags, POINT pt) override;
    void OnLButtonUp(UINT flags, POINT pt) override;
    void OnLButtonDblClk(UINT flags, POINT pt) override;
    void OnKeyDown(UINT ch, UINT repeat, UINT flags) override;
    void OnKeyUp(UINT ch, UINT repeat, UINT flags) override;
    void OnSetFocus(Wnd* old) override;
    void OnKillFocus(Wnd* next) override;
    UINT OnGetDlgCode() override;
    void Paint(DC& dc) override;

private:
    bool IsCheckKind() const;
    bool IsRadioKind() const;
    int check_ = BST_UNCHECKED;
    bool pushed_ = false;
    bool tracking_ = false;
};

}  // namespace pf
