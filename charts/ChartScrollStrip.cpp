/*
 * Turns a range, page and position into pixel rectangles, and pointer positions back into scroll
 * codes or positions. Layout is the one place that computes the geometry. Draw, HitTest, BeginDrag
 * and DragPos all go through it, so a caller must pass the same strip rectangle for drawing and
 * for the mouse. HitTest and DragPos only answer a value; the stored position changes through
 * SetPos, directly or by way of SetScrollInfo.
 */
#include "charts/ChartScrollStrip.h"

#include <algorithm>

#include "platform/ui/controls/ControlTypes.h"

namespace {

constexpr pf::COLORREF kLight = pf::RGB(255, 255, 255);
constexpr pf::COLORREF kShadow = pf::RGB(128, 128, 128);
constexpr pf::COLORREF kGlyph = pf::RGB(0, 0, 0);

// A small triangle pointing left (dir -1) or right (dir 1) in the middle of an arrow box.
void DrawArrowGlyph(pf::DC& dc, const pf::RECT& box, int dir) {
    const int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
    // The tip lies on the side it points to, the base on the other.
    const pf::POINT pts[3] = {{cx + 2 * dir, cy}, {cx - 2 * dir, cy - 4}, {cx - 2 * dir, cy + 4}};
    const int save = dc.SaveDC();
    dc.SelectObject(pf::Pen(pf::PS_SOLID, 1, kGlyph));
    dc.SelectObject(pf::Brush(kGlyph));
    dc.Polygon(pts, 3);
    dc.RestoreDC(save);
}

}  // namespace

void CChartScrollStrip::SetScrollInfo(int min, int max, int page, int pos) {
    m_nMin = min;
    m_nMax = std::max(min, max);
    m_nPage = std::max(0, page);
    // Comes last because the clamp uses the range and page stored just above.
    SetPos(pos);
}

int CChartScrollStrip::MaxPos() const {
    // Range 0 to 99 with page 20 gives 80. A page larger than the range would give less than min;
    // the outer max prevents that and keeps the bounds of the clamp in SetPos in order.
    return std::max(m_nMin, m_nPage > 0 ? m_nMax - m_nPage + 1 : m_nMax);
}

int CChartScrollStrip::SetPos(int pos) {
    m_nPos = std::clamp(pos, m_nMin, MaxPos());
    return m_nPos;
}

pf::RECT CChartScrollStrip::StripRect(const pf::RECT& client) {
    return pf::RECT{client.left, client.bottom - kHeight, client.right, client.bottom};
}

CChartScrollStrip::Parts CChartScrollStrip::Layout(const pf::RECT& strip) const {
    Parts p;
    // Arrows are square until the strip is too narrow: 30 wide by 20 high gives two arrows of 15
    // and an empty track.
    const int arrow = std::min(strip.bottom - strip.top, std::max(0, (strip.right - strip.left) / 2));
    p.leftArrow = {strip.left, strip.top, strip.left + arrow, strip.bottom};
    p.rightArrow = {strip.right - arrow, strip.top, strip.right, strip.bottom};
    p.track = {p.leftArrow.right, strip.top, p.rightArrow.left, strip.bottom};
    const int track = p.track.right - p.track.left;
    const int span = m_nMax - m_nMin + 1;
    int thumbW = track;
    // Track 200, page 20 and range 0 to 99 give a thumb of 40. The product is taken in 64 bits
    // because it can overflow an int.
    if (m_nPage > 0 && span > 0) thumbW = static_cast<int>(static_cast<long long>(track) * m_nPage / span);
    // The track width is applied last, so a track narrower than kMinThumb wins.
    thumbW = std::min(track, std::max(kMinThumb, thumbW));
    const int travel = MaxPos() - m_nMin;
    int x = p.track.left;
    // Continuing that example, position 40 of travel 80 puts the thumb 160 * 40 / 80 = 80 pixels
    // into the track.
    if (travel > 0) x += static_cast<int>(static_cast<long long>(track - thumbW) * (m_nPos - m_nMin) / travel);
    p.thumb = {x, strip.top + 1, x + thumbW, strip.bottom - 1};
    return p;
}

void CChartScrollStrip::Draw(pf::DC& dc, const pf::RECT& strip) const {
    if (!m_bVisible || strip.IsEmpty()) return;
    const Parts p = Layout(strip);
    dc.FillSolidRect(strip, pf::GetSysColor(pf::COLOR_BTNFACE));
    dc.Draw3dRect(p.leftArrow, kLight, kShadow);
    dc.Draw3dRect(p.rightArrow, kLight, kShadow);
    DrawArrowGlyph(dc, p.leftArrow, -1);
    DrawArrowGlyph(dc, p.rightArrow, 1);
    if (p.thumb.right > p.thumb.left) dc.Draw3dRect(p.thumb, kLight, kShadow);
}

pf::UINT CChartScrollStrip::HitTest(const pf::RECT& strip, pf::POINT pt) const {
    if (!m_bVisible || !strip.Contains(pt)) return kNone;
    const Parts p = Layout(strip);
    if (p.leftArrow.Contains(pt)) return pf::SB_LINELEFT;
    if (p.rightArrow.Contains(pt)) return pf::SB_LINERIGHT;
    if (pt.x < p.thumb.left) return pf::SB_PAGELEFT;
    if (pt.x >= p.thumb.right) return pf::SB_PAGERIGHT;
    return pf::SB_THUMBTRACK;
}

bool CChartScrollStrip::BeginDrag(const pf::RECT& strip, pf::POINT pt) {
    if (HitTest(strip, pt) != pf::SB_THUMBTRACK) return false;
    // Kept so that the thumb does not jump its left edge to the pointer on the first move.
    m_nGrabOffset = pt.x - Layout(strip).thumb.left;
    m_bDragging = true;
    return true;
}

int CChartScrollStrip::DragPos(const pf::RECT& strip, pf::POINT pt) const {
    const Parts p = Layout(strip);
    const int room = (p.track.right - p.track.left) - (p.thumb.right - p.thumb.left);
    const int travel = MaxPos() - m_nMin;
    // Also guards the division by room below.
    if (room <= 0 || travel <= 0) return m_nMin;
    const int x = std::clamp(pt.x - m_nGrabOffset - p.track.left, 0, room);
    // Rounded to the nearest position so the thumb follows the pointer both ways.
    return m_nMin + static_cast<int>((static_cast<long long>(x) * travel + room / 2) / room);
}
