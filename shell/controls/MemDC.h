#pragma once
// CMemDC: flicker-free painting. Draw into it as into the target; at its end the area is
// copied to the target in one piece. The area is the target's clipping box, and drawing uses
// the target's coordinates. A printing target is drawn into directly.
//
//     void CChartView::OnPaint() {
//         pf::PaintDC paint(this);
//         CMemDC mem(&paint);
//         mem->FillSolidRect(GetClientRect(), background);   // -> the memory DC or, printing, the target
//         ...
//     }   // copied to the window here
#include "platform/gdi/DC.h"

class CMemDC : public pf::MemoryDC {
public:
    explicit CMemDC(pf::DC* target);
    ~CMemDC() override;
    CMemDC(const CMemDC&) = delete;
    CMemDC& operator=(const CMemDC&) = delete;

    // Where to draw: this memory DC, or the target itself when printing.
    pf::DC* operator->() { return m_bMemDC ? static_cast<pf::DC*>(this) : m_pDC; }
    pf::DC& Surface() { return *operator->(); }

    bool IsMemDC() const { return m_bMemDC; }
    const pf::RECT& GetArea() const { return m_rect; }

private:
    pf::DC* m_pDC;             // the target
    pf::RECT m_rect{};         // the target's clipping box
    bool m_bMemDC;             // false when the target prints
    pf::Bitmap m_bitmap;       // the off-screen picture
    pf::Bitmap m_oldBitmap;    // what it replaced
};
