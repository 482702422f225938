#pragma once
// CustomWnd: the base of windows that draw themselves. Override OnDraw; it runs in OnPaint
// with the core's PaintDC, so the picture (Wnd::GetPicture) is what the presenter replays and
// what tests read. Redraw() may be called from any thread.
#include "platform/ui/controls/Control.h"

namespace pf {

class CustomWnd : public Control {
public:
    void Redraw() { Changed(); }

protected:
    virtual void OnDraw(DC& dc);
    void Paint(DC& dc) override { OnDraw(dc); }
};

}  // namespace pf
