#pragma once
// The sample of a chart line's colour beside a colour button: a 3-pixel line in the line
// colour across a white field. Dialogs attach it to their "------------------------" static
// through DDX_Control.
//
// Threading: the user-interface thread (SetColor may come from any thread: the colour is an
// atomic and invalidation takes the window's lock).
#include <atomic>

#include "platform/gdi/DC.h"
#include "platform/ui/controls/Static.h"

class CLineSampleStatic : public pf::Static {
public:
    CLineSampleStatic() = default;

    // Stores the line colour and repaints the whole control (also for the same colour).
    void SetColor(pf::COLORREF color);
    pf::COLORREF GetColor() const { return lineColor_.load(); }
    pf::COLORREF GetBackColor() const { return backColor_; }

    // The picture: the client rectangle in the background colour, then the line from
    // (2, h / 2) to (right - 2, h / 2).
    void DrawSample(pf::DC& dc, const pf::RECT& client) const;

    // Its look is the sample, never the template's text.
    bool PaintsItself() const override { return true; }

protected:
    void OnPaint() override;

private:
    // Owners set it before the dialog shows; black until then.
    std::atomic<pf::COLORREF> lineColor_{0x000000};
    const pf::COLORREF backColor_ = 0xFFFFFF;
};
