#pragma once
// C3dButton: the owner-drawn, coloured push button of the order boxes (Buy, Sell, Short...).
// Its colours start as the system's button colours; SetColors gives it its own text and face.
// A pressed button looks sunken; a disabled one shows embossed grey text on the button face.
// The control needs BS_OWNERDRAW (a template's owner-drawn button, or Create with it).
#include <string>

#include "platform/gdi/DC.h"
#include "platform/ui/controls/Button.h"

class C3dButton : public pf::Button {
public:
    static constexpr size_t kMaxTextChars = 511;

    C3dButton();

    // Text and face colours; the disabled face goes back to the system button face. Repaints
    // without erasing. Any thread.
    void SetColors(pf::COLORREF text, pf::COLORREF face);

    pf::COLORREF GetTextColor() const;
    pf::COLORREF GetFaceColor() const;
    pf::COLORREF GetDisabledFaceColor() const;

    // The owner-drawn look of one state (ODS_SELECTED, ODS_FOCUS, ODS_DEFAULT, ODS_DISABLED)
    // into rc.
    void DrawButton(pf::DC& dc, const pf::RECT& rc, pf::UINT state, const std::string& text) const;

protected:
    void DrawItem(pf::DRAWITEMSTRUCT* dis) override;

private:
    pf::COLORREF m_clrText;
    pf::COLORREF m_clrFace;
    pf::COLORREF m_clrDisabledFace;
    pf::COLORREF m_clrLight;
    pf::COLORREF m_clrHighlight;
    pf::COLORREF m_clrShadow;
    pf::COLORREF m_clrDarkShadow;
};
