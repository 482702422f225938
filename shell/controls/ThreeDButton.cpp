/*
 * Paints an owner-drawn push button in colours the caller can change. A paint request enters at
 * DrawItem, which fetches and caps the caption, and DrawButton then lays down face, edges, caption
 * and focus rectangle in that order. Text, face and disabled face are shared with SetColors and
 * the getters under mu_; the four edge colours are set in the constructor and read without the
 * lock.
 */
#include "shell/controls/ThreeDButton.h"

namespace {
constexpr pf::COLORREF kBlack = pf::RGB(0, 0, 0);
constexpr pf::COLORREF kWhite = pf::RGB(255, 255, 255);
constexpr pf::COLORREF kGrey = pf::RGB(128, 128, 128);
}  // namespace

C3dButton::C3dButton()
    : m_clrText(pf::GetSysColor(pf::COLOR_BTNTEXT)),
      m_clrFace(pf::GetSysColor(pf::COLOR_BTNFACE)),
      m_clrDisabledFace(pf::GetSysColor(pf::COLOR_BTNFACE)),
      m_clrLight(pf::GetSysColor(pf::COLOR_3DLIGHT)),
      m_clrHighlight(pf::GetSysColor(pf::COLOR_BTNHIGHLIGHT)),
      m_clrShadow(pf::GetSysColor(pf::COLOR_BTNSHADOW)),
      m_clrDarkShadow(pf::GetSysColor(pf::COLOR_3DDKSHADOW)) {}

void C3dButton::SetColors(pf::COLORREF text, pf::COLORREF face) {
    {
        std::lock_guard g(mu_);
        m_clrText = text;
        m_clrFace = face;
        m_clrDisabledFace = pf::GetSysColor(pf::COLOR_BTNFACE);
    }
    // Called after the inner block has released mu_, so the repaint can take the lock again.
    Invalidate(false);
}

pf::COLORREF C3dButton::GetTextColor() const {
    std::lock_guard g(mu_);
    return m_clrText;
}

pf::COLORREF C3dButton::GetFaceColor() const {
    std::lock_guard g(mu_);
    return m_clrFace;
}

pf::COLORREF C3dButton::GetDisabledFaceColor() const {
    std::lock_guard g(mu_);
    return m_clrDisabledFace;
}

void C3dButton::DrawItem(pf::DRAWITEMSTRUCT* dis) {
    if (dis == nullptr || dis->hDC == nullptr) return;
    std::string text = GetWindowText();
    text.resize(pf::Utf8Offset(text, kMaxTextChars));
    DrawButton(*dis->hDC, dis->rcItem, dis->itemState, text);
}

void C3dButton::DrawButton(pf::DC& dc, const pf::RECT& rc, pf::UINT state, const std::string& text) const {
    pf::COLORREF textClr, face, disabledFace;
    {
        // Copies the three colours in one go, so a concurrent SetColors cannot mix old and new in
        // one painting and no drawing happens under the lock.
        std::lock_guard g(mu_);
        textClr = m_clrText;
        face = m_clrFace;
        disabledFace = m_clrDisabledFace;
    }
    const bool pressed = (state & pf::ODS_SELECTED) != 0;
    const bool disabled = (state & pf::ODS_DISABLED) != 0;
    const bool focused = (state & pf::ODS_FOCUS) != 0;

    dc.FillSolidRect(rc, disabled ? disabledFace : face);

    pf::RECT frame = rc;
    if (pressed) {
        dc.FrameRect(frame, pf::Brush(m_clrDarkShadow));
        dc.FrameRect(frame.Inflated(-1, -1), pf::Brush(m_clrShadow));
    } else {
        // The black ring takes the outermost pixel and moves the two-pixel edge inward: rings 0, 1
        // and 2 are used instead of 0 and 1.
        if (focused || (state & pf::ODS_DEFAULT) != 0) {
            dc.FrameRect(frame, pf::Brush(kBlack));
            frame.Deflate(1, 1);
        }
        dc.Draw3dRect(frame, m_clrHighlight, m_clrDarkShadow);
        dc.Draw3dRect(frame.Inflated(-1, -1), m_clrLight, m_clrShadow);
    }

    dc.SetBkMode(pf::TRANSPARENT);
    const unsigned fmt = pf::DT_CENTER | pf::DT_VCENTER | pf::DT_SINGLELINE;
    auto textAt = [&](int dx, int dy, pf::COLORREF c) {
        pf::RECT r = rc.Offsetted(dx, dy);
        dc.SetTextColor(c);
        dc.DrawText(text, &r, fmt);
    };
    if (disabled) {
        // White goes first and grey over it, two pixels up and left; the white left showing makes
        // the embossed look.
        textAt(1, 1, kWhite);
        textAt(-1, -1, kGrey);
    } else if (pressed) {
        textAt(1, 1, textClr);
    } else {
        textAt(-1, -1, textClr);
    }

    // Four pixels in, the rectangle stays clear of the edges, which reach three pixels at most.
    if (focused) dc.DrawFocusRect(rc.Inflated(-4, -4));
}
