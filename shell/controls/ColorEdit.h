#pragma once
// CColorEdit: the colour swatch of the colour settings dialogs. An edit that shows only its
// colour: background and text are both the swatch colour, so no text shows.
#include "platform/gdi/DC.h"
#include "platform/ui/controls/Edit.h"

class CColorEdit : public pf::Edit {
public:
    CColorEdit() = default;

    // A new swatch colour; the swatch repaints at once (on its own thread) or when its thread
    // next paints. Any thread.
    void SetColor(pf::COLORREF color);
    pf::COLORREF GetColor() const;
    pf::COLORREF GetBkColor() const;
    pf::COLORREF GetTextColor() const;

protected:
    void Paint(pf::DC& dc) override;
    // The swatch answers its own colour request when its owner does not.
    bool OnChildNotify(pf::UINT message, pf::WPARAM wParam, pf::LPARAM lParam, pf::LRESULT* result) override;

private:
    pf::Brush m_brush{pf::RGB(0, 255, 0)};
    pf::COLORREF m_clrBk = pf::RGB(0, 255, 0);
    pf::COLORREF m_clrText = pf::RGB(0, 0, 0);
};
