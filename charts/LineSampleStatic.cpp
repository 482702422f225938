/*
 * Paints a static control as a line in a settable colour; SetColor stores it and invalidates, and
 * the next paint loads it.
 */
#include "charts/LineSampleStatic.h"

#include "platform/ui/PaintDC.h"

void CLineSampleStatic::SetColor(pf::COLORREF color) {
    lineColor_.store(color);
    Invalidate(true);
}

void CLineSampleStatic::DrawSample(pf::DC& dc, const pf::RECT& client) const {
    const pf::Pen pen(pf::PS_SOLID, 3, lineColor_.load());
    const pf::Pen old = dc.SelectObject(pen);
    dc.FillSolidRect(client, backColor_);
    const int y = (client.bottom - client.top) / 2;
    dc.MoveTo(2, y);
    dc.LineTo(client.right - 2, y);
    // Puts the earlier pen back, so the DC does not keep this one.
    dc.SelectObject(old);
}

void CLineSampleStatic::OnPaint() {
    pf::PaintDC dc(this);
    pf::RECT client{};
    GetClientRect(&client);
    DrawSample(dc, client);
}
