#pragma once
// CChartScrollStrip: the horizontal scroll bar that the chart windows draw themselves along the
// bottom of their client area (the platform has no scroll-bar control). It keeps the range,
// page and position as the platform's scroll bar does (the last position is max - page + 1),
// draws arrows, track and thumb on any DC and turns clicks and thumb drags into the WM_HSCROLL
// codes (SB_LINELEFT ...) that the window's OnHScroll handles.
//
// Threading: the user-interface thread of its window.
#include "platform/gdi/DC.h"
#include "platform/ui/Types.h"

class CChartScrollStrip {
public:
    static constexpr int kHeight = 20;
    static constexpr int kMinThumb = 8;
    // No part of the strip was hit.
    static constexpr pf::UINT kNone = 8;  // SB_ENDSCROLL

    struct Parts {
        pf::RECT leftArrow{}, rightArrow{}, track{}, thumb{};
    };

    // Range, page and position in one call (the position is clamped to the range).
    void SetScrollInfo(int min, int max, int page, int pos);
    // Clamps and stores the position; answers the stored one.
    int SetPos(int pos);
    int GetPos() const { return m_nPos; }
    int GetMin() const { return m_nMin; }
    int GetMax() const { return m_nMax; }
    int GetPage() const { return m_nPage; }
    // The highest position the thumb can reach: max - page + 1 (never below min).
    int MaxPos() const;

    void Show(bool show) { m_bVisible = show; }
    bool IsVisible() const { return m_bVisible; }

    // The strip's rectangle in a client rectangle: its bottom kHeight pixels, full width.
    static pf::RECT StripRect(const pf::RECT& client);
    Parts Layout(const pf::RECT& strip) const;
    // Face, 3-D arrows with their glyphs, and the thumb. Nothing while hidden.
    void Draw(pf::DC& dc, const pf::RECT& strip) const;
    // SB_LINELEFT/SB_LINERIGHT on the arrows, SB_PAGELEFT/SB_PAGERIGHT on the track either side
    // of the thumb, SB_THUMBTRACK on the thumb, kNone elsewhere or while hidden.
    pf::UINT HitTest(const pf::RECT& strip, pf::POINT p) const;

    // Thumb drag: BeginDrag answers whether the point is on the thumb (then a drag runs);
    // DragPos is the position for the pointer's x while it runs; EndDrag stops it.
    bool BeginDrag(const pf::RECT& strip, pf::POINT p);
    int DragPos(const pf::RECT& strip, pf::POINT p) const;
    bool IsDragging() const { return m_bDragging; }
    void EndDrag() { m_bDragging = false; }

private:
    int m_nMin = 0;
    int m_nMax = 100;
    int m_nPage = 0;
    int m_nPos = 0;
    bool m_bVisible = true;
    bool m_bDragging = false;
    int m_nGrabOffset = 0;  // pointer x less the thumb's left edge at the start of a drag
};
