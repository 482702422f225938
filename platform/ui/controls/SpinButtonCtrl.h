#pragma once
// SpinButtonCtrl (up-down): a position within a range, stepped by its arrows. Each step by
// the user asks the parent with UDN_DELTAPOS (nonzero refuses; the handler may change
// iDelta), moves the position (UDS_WRAP wraps at the ends, else it stops there), writes the
// number into the buddy window with UDS_SETBUDDYINT (thousands separated unless
// UDS_NOTHOUSANDS) and sends WM_VSCROLL (WM_HSCROLL with UDS_HORZ) SB_THUMBPOSITION to the
// parent. The arrows: a click on the upper (right) half steps up, the lower (left) half
// down; Up/Down (Right/Left) keys too. A step is the first acceleration's increment.
// Any thread may set the range, position and buddy.
#include <vector>

#include "platform/ui/controls/Control.h"

namespace pf {

class SpinButtonCtrl : public Control {
public:
    void SetRange(int lower, int upper) { SetRange32(lower, upper); }
    void SetRange32(int lower, int upper);
    void GetRange(int& lower, int& upper) const { GetRange32(lower, upper); }
    void GetRange32(int& lower, int& upper) const;
    int SetPos(int pos) { return SetPos32(pos); }
    int SetPos32(int pos);                  // returns the previous position
    // The position; with a number buddy it is read from the buddy's text first, as the
    // platform does (an unreadable text leaves the position).
    int GetPos() const { return GetPos32(); }
    int GetPos32(bool* error = nullptr) const;
    Wnd* SetBuddy(Wnd* buddy);              // returns the previous one
    Wnd* GetBuddy() const;
    bool SetAccel(const std::vector<UDACCEL>& accel);
    std::vector<UDACCEL> GetAccel() const;
    int SetBase(int base);                  // 10 or 16; returns the previous one
    int GetBase() const;
    // One step by the user (+1 up, -1 down, times the increment), with the notifications.
    void Step(int direction);

protected:
    int OnCreate(CREATESTRUCT* cs) override;
    void OnLButtonDown(UINT flags, POINT pt) override;
    void OnLButtonDblClk(UINT flags, POINT pt) override { OnLButtonDown(flags, pt); }
    void OnKeyDown(UINT ch, UINT repeat, UINT flags) override;
    UINT OnGetDlgCode() override { return DLGC_WANTARROWS; }
    void Paint(DC& dc) override;

private:
    void UpdateBuddy(int pos);
    std::string FormatPos(int pos) const;

    int lower_ = 0;
    int upper_ = 100;
    int pos_ = 0;
    int base_ = 10;
    HWND buddy_;
    std::vector<UDACCEL> accel_{UDACCEL{0, 1}};
};

}  // namespace pf
