#pragma once
// The picture shown while the application starts: a bordered pop-up of exactly the picture's
// size, centred on the screen. The application creates it, lets it paint, waits and destroys
// it.
#include <cstdint>
#include <vector>

#include "platform/gdi/Objects.h"
#include "platform/ui/Wnd.h"

// A picture from the resources with its size. Resource pictures are 24- or 32-bit, which
// carry no colour table, so no palette is made for them (the palette stays empty).
class CWzdBitmap {
public:
    // Loads bitmap resource `id`. replaceGrey: a palette entry of RGB(192, 192, 192) would
    // become the system's button face. False (and an empty picture) when the resource is
    // missing or unreadable.
    bool LoadBitmap(uint32_t id, bool replaceGrey = false);

    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    const pf::Bitmap& GetBitmap() const { return m_bitmap; }
    bool HasPalette() const { return !m_palette.empty(); }
    const std::vector<pf::COLORREF>& GetPalette() const { return m_palette; }

private:
    int m_nWidth = 0;
    int m_nHeight = 0;
    pf::Bitmap m_bitmap;
    std::vector<pf::COLORREF> m_palette;
};

class CSplashWnd : public pf::Wnd {
public:
    // Loads the picture and opens the visible pop-up over the work area's centre. False when
    // the picture cannot be loaded (the application then starts without a splash).
    bool Create(uint32_t bitmapId);
    const CWzdBitmap& GetSplashBitmap() const { return m_bitmap; }

protected:
    void OnPaint() override;

private:
    CWzdBitmap m_bitmap;
};
