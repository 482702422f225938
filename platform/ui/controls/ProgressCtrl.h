#pragma once
// ProgressCtrl: a bar showing a position in a range. StepIt wraps to the start past the end,
// as the platform's does. Any thread.
#include "platform/ui/controls/Control.h"

namespace pf {

class ProgressCtrl : public Control {
public:
    void SetRange(int lower, int upper) { SetRange32(lower, upper); }
    void SetRange32(int lower, int upper);
    void GetRange(int& lower, int& upper) const;
    int SetPos(int pos);            // the previous position
    int GetPos() const;
    int OffsetPos(int delta);       // the previous position
    int SetStep(int step);          // the previous step
    int StepIt();                   // the previous position
    COLORREF SetBarColor(COLORREF c);
    COLORREF GetBarColor() const;
    COLORREF SetBkColor(COLORREF c);
    COLORREF GetBkColor() const;

protected:
    void Paint(DC& dc) override;

private:
    int lower_ = 0;
    int upper_ = 100;
    int pos_ = 0;
    int step_ = 10;
    COLORREF bar_ = CLR_DEFAULT;
    COLORREF bk_ = CLR_DEFAULT;
};

}  // namespace pf
