/*
 * The constructor chooses between a bitmap and the target, and the destructor copies the bitmap
 * back, so the target must outlive this object.
 */
#include "shell/controls/MemDC.h"

CMemDC::CMemDC(pf::DC* target) : pf::MemoryDC(target), m_pDC(target), m_bMemDC(target != nullptr && !target->IsPrinting()) {
    if (m_pDC == nullptr) return;
    m_rect = m_pDC->GetClipBox();
    if (!m_bMemDC) return;
    if (m_rect.IsEmpty()) {
        m_bMemDC = false;   // nothing would show: draw nowhere but the (clipped) target
        return;
    }
    m_bitmap = pf::Bitmap(m_rect.Width(), m_rect.Height());
    m_oldBitmap = SelectObject(m_bitmap);
    // Target point (left, top) now falls on bitmap pixel (0, 0).
    SetWindowOrg(m_rect.left, m_rect.top);
}

CMemDC::~CMemDC() {
    if (!m_bMemDC) return;
    m_pDC->BitBlt(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), this, m_rect.left, m_rect.top, pf::SRCCOPY);
    SelectObject(m_oldBitmap);
}
