/*
 * Loads a bitmap resource, opens a pop-up of its size centred in the work area, and paints it at
 * the window's origin.
 */
#include "shell/SplashWnd.h"

#include "platform/ui/PaintDC.h"
#include "platform/ui/ResourceBitmap.h"

bool CWzdBitmap::LoadBitmap(uint32_t id, bool replaceGrey) {
    (void)replaceGrey;   // only pictures with a colour table have a palette to change
    m_palette.clear();
    const auto image = pf::LoadBitmapImage(id);
    if (!image || image->width <= 0 || image->height <= 0) {
        // A failed load clears the size and the picture together, so nothing of an earlier picture
        // remains.
        m_nWidth = m_nHeight = 0;
        m_bitmap = pf::Bitmap();
        return false;
    }
    m_nWidth = image->width;
    m_nHeight = image->height;
    m_bitmap = pf::ToBitmap(*image);
    return true;
}

bool CSplashWnd::Create(uint32_t bitmapId) {
    if (!m_bitmap.LoadBitmap(bitmapId)) return false;
    const pf::RECT area = pf::GetScreenWorkArea();
    // A picture wider than the area gets a negative offset and overhangs both sides equally: (1000
    // - 1200) / 2 is -100.
    const int x = area.left + (area.Width() - m_bitmap.Width()) / 2;
    const int y = area.top + (area.Height() - m_bitmap.Height()) / 2;
    return CreateEx(0, {}, pf::WS_POPUP | pf::WS_BORDER | pf::WS_VISIBLE,
                    pf::MakeRect(x, y, m_bitmap.Width(), m_bitmap.Height()), nullptr, 0);
}

void CSplashWnd::OnPaint() {
    pf::PaintDC dc(this);
    dc.DrawBitmap(0, 0, m_bitmap.GetBitmap());
}
