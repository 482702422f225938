/*
 * Keeps controls attached to a dialog's edges by shifting or stretching them by the change in
 * client size since the last size message. OnInitDialog takes the creation size as the minimum and
 * then applies a stored size, OnSize enforces the minimum and moves the controls, and OnDestroy
 * stores the window size once the anchors have been applied. No original positions are kept, so an
 * anchor acts only on size changes that come after AddAnchor.
 */
#include "hotkeys/AnchoredDialog.h"

#include <algorithm>
#include <cstdio>

#include "platform/base/Profile.h"
#include "platform/gdi/Types.h"
#include "platform/ui/PaintDC.h"

namespace {
// The scroll-bar thickness the gripper square takes (the platform's SM_CXHSCROLL / SM_CYVSCROLL).
constexpr int kGripSize = 17;
constexpr int kHitClient = 1;
}  // namespace

CAnchoredDialog::CAnchoredDialog(pf::UINT templateId, pf::Wnd* parent) : pf::Dialog(templateId, parent), m_nDlgId(templateId) {}

void CAnchoredDialog::AddAnchor(pf::UINT controlId, uint32_t flags) {
    if (flags == 0) return;
    // Flags sit in the high word, the id in the low one: id 1001 with ANCHOR_MOVE_X |
    // ANCHOR_MOVE_Y becomes 0x000303E9. An id added twice is moved twice.
    m_arrAnchors.push_back((flags << 16) | (controlId & 0xFFFF));
}

std::string CAnchoredDialog::GetProfileKey() const {
    char key[16];
    std::snprintf(key, sizeof key, "%x", m_nDlgId);
    return key;
}

int CAnchoredDialog::HitTestSizing(pf::POINT clientPt, int defaultHit) const {
    if (defaultHit == kHitClient && m_bGripper && GripperRect().Contains(clientPt)) return kHitBottomRight;
    return defaultHit;
}

pf::RECT CAnchoredDialog::GripperRect() const {
    const pf::RECT rc = GetClientRect();
    return pf::RECT{rc.right - kGripSize, rc.bottom - kGripSize, rc.right, rc.bottom};
}

bool CAnchoredDialog::OnInitDialog() {
    const bool r = pf::Dialog::OnInitDialog();
    // The creation size is the smallest the window may become.
    const pf::RECT wr = GetRectInParent();
    // Read before the stored size is applied, otherwise a restored larger size would become the
    // minimum.
    m_nMinWidth = wr.Width();
    m_nMinHeight = wr.Height();
    if (m_bSaveSize) {
        const std::string key = GetProfileKey();
        const int cx = pf::GetProfileInt(key, "CX", 0);
        const int cy = pf::GetProfileInt(key, "CY", 0);
        // 0 stands for a missing entry. A stored width of 300 against a minimum of 400 is raised
        // to 400.
        if (cx != 0 && cy != 0)
            SetWindowPos(pf::HWND{}, 0, 0, std::max(cx, m_nMinWidth), std::max(cy, m_nMinHeight),
                         pf::SWP_NOMOVE | pf::SWP_NOZORDER | pf::SWP_NOACTIVATE);
    }
    return r;
}

void CAnchoredDialog::OnSize(pf::UINT type, int cx, int cy) {
    pf::Dialog::OnSize(type, cx, cy);
    // Leaves the last size untouched, so restoring the window compares with the size before
    // minimising.
    if (type == pf::SIZE_MINIMIZED) return;
    // Nothing tracks the window's minimum here, so a smaller size is undone.
    if (m_nMinWidth > 0 && m_nMinHeight > 0) {
        const pf::RECT wr = GetRectInParent();
        if (wr.Width() < m_nMinWidth || wr.Height() < m_nMinHeight) {
            SetWindowPos(pf::HWND{}, 0, 0, std::max<int>(wr.Width(), m_nMinWidth), std::max<int>(wr.Height(), m_nMinHeight),
                         pf::SWP_NOMOVE | pf::SWP_NOZORDER | pf::SWP_NOACTIVATE);
            // The corrected size brings its own size message, and that one moves the controls.
            return;
        }
    }
    // The first size message only records the base. After that, going from 400 x 300 to 450 x 280
    // gives dx 50 and dy -20.
    if (m_nLastWidth > 0 || m_nLastHeight > 0) {
        const int dx = cx - m_nLastWidth;
        const int dy = cy - m_nLastHeight;
        if (dx != 0 || dy != 0) {
            for (uint32_t a : m_arrAnchors) {
                const uint32_t flags = a >> 16;
                pf::Wnd* ctrl = GetDlgItem(a & 0xFFFF);
                if (ctrl == nullptr) continue;
                pf::RECT r = ctrl->GetRectInParent();
                if (flags & ANCHOR_STRETCH_X) r.right += dx;
                else if (flags & ANCHOR_MOVE_X) { r.left += dx; r.right += dx; }
                if (flags & ANCHOR_STRETCH_Y) r.bottom += dy;
                else if (flags & ANCHOR_MOVE_Y) { r.top += dy; r.bottom += dy; }
                ctrl->MoveWindow(r);
            }
            m_bSized = true;
        }
    }
    m_nLastWidth = cx;
    m_nLastHeight = cy;
    Invalidate();
}

void CAnchoredDialog::OnPaint() {
    pf::PaintDC dc(this);
    if (!m_bGripper) return;
    m_rcGripper = GripperRect();
    // The size grip: three pairs of diagonal strokes towards the corner.
    const pf::RECT& g = m_rcGripper;
    const pf::COLORREF light = pf::GetSysColor(pf::COLOR_BTNHIGHLIGHT);
    const pf::COLORREF dark = pf::GetSysColor(pf::COLOR_BTNSHADOW);
    // The offsets are 4, 8 and 12, so the strokes stay inside the 17-pixel square.
    for (int k = 0; k < 3; ++k) {
        const int off = 4 + 4 * k;
        dc.SelectObject(pf::Pen(pf::PS_SOLID, 1, dark));
        dc.MoveTo(g.right - 1, g.bottom - off);
        dc.LineTo(g.right - off, g.bottom - 1);
        dc.MoveTo(g.right - 1, g.bottom - off - 1);
        dc.LineTo(g.right - off - 1, g.bottom - 1);
        dc.SelectObject(pf::Pen(pf::PS_SOLID, 1, light));
        dc.MoveTo(g.right - 1, g.bottom - off - 2);
        dc.LineTo(g.right - off - 2, g.bottom - 1);
    }
}

void CAnchoredDialog::OnDestroy() {
    if (m_bSaveSize && m_bSized && m_nLastWidth != 0 && m_nLastHeight != 0) {
        // The window size, not the client size, because OnInitDialog hands these numbers to
        // SetWindowPos.
        const pf::RECT wr = GetRectInParent();
        const std::string key = GetProfileKey();
        pf::WriteProfileInt(key, "CX", wr.Width());
        pf::WriteProfileInt(key, "CY", wr.Height());
    }
    // Zero means no base size and no minimum, so a dialog created again from this object starts
    // afresh.
    m_nLastWidth = m_nLastHeight = 0;
    m_nMinWidth = m_nMinHeight = 0;
    m_bSized = false;
    pf::Dialog::OnDestroy();
}
