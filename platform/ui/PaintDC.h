#pragma once
// The DC of an OnPaint handler, as the framework wrote it: `PaintDC dc(this);` then draw.
// It records the whole client area; when it goes out of scope the picture becomes the
// window's (Wnd::GetPicture) and the update region is emptied.
#include "platform/gdi/DC.h"
#include "platform/ui/Wnd.h"

namespace pf {

class PaintDC : public RecordingDC {
public:
    explicit PaintDC(Wnd* wnd);
    ~PaintDC() override;
    PaintDC(const PaintDC&) = delete;
    PaintDC& operator=(const PaintDC&) = delete;

    Wnd* GetWindow() const { return wnd_; }

    PAINTSTRUCT m_ps;

private:
    Wnd* wnd_;
};

}  // namespace pf
