/*
 * Implements a bar that the user drags to divide two sibling panes. SetPanes supplies the panes
 * and puts the bar on the first one's edge. Pressing the button takes the capture, moving the
 * mouse changes just the m_rcDrag outline, and the release moves the bar itself, after which
 * LayoutPanes fits the panes to it and the parent is told. Losing the capture in between drops the
 * drag and leaves the panes as they were.
 */
#include "shell/controls/SplitterBar.h"

#include <algorithm>

#include "platform/gdi/DC.h"

bool CSplitterBar::Create(pf::DWORD style, const pf::RECT& rect, pf::Wnd* parent, pf::UINT id, bool horizontal) {
    m_bHorizontal = horizontal;
    return pf::Wnd::Create(parent, rect, id, style);
}

int CSplitterBar::OnCreate(pf::CREATESTRUCT* cs) {
    if (pf::CustomWnd::OnCreate(cs) == -1) return -1;
    m_rcOrig = GetRectInParent();
    BringWindowToTop();
    return 0;
}

void CSplitterBar::OnDraw(pf::DC& dc) {
    dc.Draw3dRect(GetClientRect(), pf::GetSysColor(pf::COLOR_3DHIGHLIGHT), pf::GetSysColor(pf::COLOR_3DSHADOW));
}

pf::POINT CSplitterBar::ToParent(pf::POINT pt) const {
    if (pf::Wnd* parent = GetParent()) MapWindowPoints(parent, &pt, 1);
    return pt;
}

pf::RECT CSplitterBar::PanesUnion() const {
    // Without both panes the bar's own rectangle stands in, so there is always a range to test and
    // clamp a drag against.
    if (!m_pFirst || !m_pSecond) return GetRectInParent();
    return pf::Union(m_pFirst->GetRectInParent(), m_pSecond->GetRectInParent());
}

void CSplitterBar::SetPanes(pf::Wnd* first, pf::Wnd* second) {
    m_pFirst = first;
    m_pSecond = second;
    if (!first || !second) return;
    const pf::RECT f = first->GetRectInParent();
    // With kFrameSize 4, a first pane ending at 100 gives a bar from 98 to 102; LayoutPanes then
    // ends that pane at 99 and starts the second at 101, so each reaches one pixel under the bar.
    pf::RECT bar;
    if (m_bHorizontal)
        bar = {f.left, f.bottom - kFrameSize / 2, f.right, f.bottom + kFrameSize / 2};
    else
        bar = {f.right - kFrameSize / 2, f.top, f.right + kFrameSize / 2, f.bottom};
    MoveWindow(bar);
    LayoutPanes();
}

void CSplitterBar::LayoutPanes() {
    if (!m_pFirst || !m_pSecond) return;
    const pf::RECT bar = GetRectInParent();
    pf::RECT a = m_pFirst->GetRectInParent();
    pf::RECT b = m_pSecond->GetRectInParent();
    if (m_bHorizontal) {
        a.bottom = bar.top + kBorderSize;
        b.top = bar.bottom - kBorderSize;
    } else {
        a.right = bar.left + kBorderSize;
        b.left = bar.right - kBorderSize;
    }
    m_pFirst->MoveWindow(a);
    m_pSecond->MoveWindow(b);
    m_pFirst->Invalidate();
    m_pSecond->Invalidate();
}

void CSplitterBar::OnLButtonDown(pf::UINT flags, pf::POINT pt) {
    SetCapture();
    m_bDragging = true;
    m_rcOrig = GetRectInParent();
    m_rcDrag = m_rcLastDrawn = m_rcOrig;
    pf::CustomWnd::OnLButtonDown(flags, pt);
}

void CSplitterBar::OnMouseMove(pf::UINT flags, pf::POINT pt) {
    if (m_bDragging && (flags & pf::MK_LBUTTON)) {
        const pf::POINT p = ToParent(pt);
        // A pointer outside the panes leaves the outline at its last place. Inside, the outline is
        // centred on the pointer: a thickness of 4 at position 150 gives 148 to 152.
        if (PanesUnion().Contains(p)) {
            pf::RECT r = m_rcOrig;
            if (m_bHorizontal) {
                const int h = r.bottom - r.top;
                r.top = p.y - h / 2;
                r.bottom = r.top + h;
            } else {
                const int w = r.right - r.left;
                r.left = p.x - w / 2;
                r.right = r.left + w;
            }
            m_rcLastDrawn = m_rcDrag;
            m_rcDrag = r;
        }
    }
    pf::CustomWnd::OnMouseMove(flags, pt);
}

void CSplitterBar::OnLButtonUp(pf::UINT flags, pf::POINT pt) {
    if (!m_bDragging) return pf::CustomWnd::OnLButtonUp(flags, pt);
    const pf::RECT u = PanesUnion();
    pf::RECT r = m_rcDrag;
    if (m_bHorizontal) {
        const int h = r.bottom - r.top;
        r.top = std::clamp(r.top, u.top, std::max(u.top, u.bottom));
        r.bottom = r.top + h;
    } else {
        const int w = r.right - r.left;
        r.left = std::clamp(r.left, u.left, std::max(u.left, u.right - 2));
        r.right = r.left + w;
    }
    // Cleared before the capture is released, so that OnCaptureChanged does not take this release
    // for an abandoned drag.
    m_bDragging = false;
    MoveWindow(r);
    Invalidate();
    if (GetCapture() == this) pf::ReleaseCapture();
    // Must follow MoveWindow, because it reads the bar's new rectangle; the parent is told once
    // the panes are in place.
    LayoutPanes();
    if (pf::Wnd* parent = GetParent()) parent->SendMessage(WM_SPLITTER_MOVED, 0, 0);
}

void CSplitterBar::OnCaptureChanged(pf::Wnd* wnd) {
    // Losing the capture mid-drag (another window took it) abandons the drag.
    if (m_bDragging && wnd != this) {
        m_bDragging = false;
        m_rcDrag = GetRectInParent();
    }
    pf::CustomWnd::OnCaptureChanged(wnd);
}
