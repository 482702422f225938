/*
 * Holds one colour as brush, background and text, guarded by mu_, and uses it both to paint the
 * swatch and to answer the control's colour request. SetColor writes all three under one lock, so
 * readers do not see a mix of old and new.
 */
#include "shell/controls/ColorEdit.h"

#include <thread>

void CColorEdit::SetColor(pf::COLORREF color) {
    {
        std::lock_guard g(mu_);
        m_brush = pf::Brush(color);
        m_clrBk = color;
        m_clrText = color;
    }
    // The lock is released first, because UpdateWindow can paint at once and Paint takes mu_
    // itself.
    Invalidate(false);
    if (IsWindow() && GetOwnerThreadId() == std::this_thread::get_id()) UpdateWindow();
}

pf::COLORREF CColorEdit::GetColor() const {
    std::lock_guard g(mu_);
    return m_brush.color;
}

pf::COLORREF CColorEdit::GetBkColor() const {
    std::lock_guard g(mu_);
    return m_clrBk;
}

pf::COLORREF CColorEdit::GetTextColor() const {
    std::lock_guard g(mu_);
    return m_clrText;
}

bool CColorEdit::OnChildNotify(pf::UINT message, pf::WPARAM wParam, pf::LPARAM lParam, pf::LRESULT* result) {
    if (message != pf::WM_CTLCOLORSTATIC && message != pf::WM_CTLCOLOREDIT)
        return pf::Edit::OnChildNotify(message, wParam, lParam, result);
    auto* dc = reinterpret_cast<pf::DC*>(wParam);
    std::lock_guard g(mu_);
    dc->SetBkColor(m_clrBk);
    dc->SetTextColor(m_clrText);
    // The answer is the address of the member brush, so the control keeps ownership and the
    // receiver must not delete it.
    if (result != nullptr) *result = reinterpret_cast<pf::LRESULT>(&m_brush);
    return true;
}

void CColorEdit::Paint(pf::DC& dc) {
    // The owner is asked as an edit asks (a read-only one as a static): a presenter that draws
    // its own edit shows the colours the owner answers. The swatch paints its own colour.
    QueryCtlColor(IsReadOnly() || !IsWindowEnabled() ? pf::WM_CTLCOLORSTATIC : pf::WM_CTLCOLOREDIT, &dc);
    pf::Brush brush;
    pf::COLORREF bk, text;
    {
        std::lock_guard g(mu_);
        // Copied under the lock so that the drawing below runs without holding it.
        brush = m_brush;
        bk = m_clrBk;
        text = m_clrText;
    }
    const pf::RECT client = GetClientRect();
    dc.FillRect(client, brush);
    dc.SetBkColor(bk);
    dc.SetTextColor(text);
    dc.SetBkMode(pf::TRANSPARENT);
    pf::RECT r = client.Inflated(-2, -1);
    dc.DrawText(GetDisplayText(), &r, pf::DT_LEFT | pf::DT_SINGLELINE | pf::DT_NOPREFIX);
}
