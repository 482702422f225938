#pragma once
// CColorPickerCombo: the colour choice of the colour settings dialogs. An owner-drawn list of
// 16 swatches; item i stands for palette entry i, and the owner reads the chosen colour from
// the palette by the selected index (GetSelectedColor does that).
#include <array>

#include "platform/gdi/DC.h"
#include "platform/ui/controls/ComboBox.h"

class CColorPickerCombo : public pf::ComboBox {
public:
    static constexpr int kColors = 16;
    static constexpr std::array<pf::COLORREF, kColors> kPalette = {
        0x000000, 0xC0C081, 0xDFE1BF, 0xDFBFBF, 0xD2FFA6, 0xA6D2D2, 0x9F9FFF, 0xC0C0C0,
        0x808080, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF8000, 0xFF00FF, 0xBEEDFF, 0xFFFFFF,
    };

    // Palette entry of item i; black for an index outside the palette.
    static pf::COLORREF ColorAt(int index);
    // The colour of the selected item; black when nothing is selected.
    pf::COLORREF GetSelectedColor() const { return ColorAt(GetCurSel()); }
    // Selects the item of a palette colour; false (selection unchanged) when it is not one.
    bool SelectColor(pf::COLORREF color);

    // Item i's swatch into rc: the colour 2 pixels inside, the focus rectangle there when
    // selected, a black frame around the whole item.
    void DrawColorItem(pf::DC& dc, int index, const pf::RECT& rc, bool selected) const;
    // The colour item i shows: the palette's, unless an owner maps the items to a table of its
    // own (the swatch must show the colour the owner applies).
    virtual pf::COLORREF SwatchColor(int index) const { return ColorAt(index); }

protected:
    // Always owner-drawn, whatever the template says: the items are the swatches.
    bool PreCreateWindow(pf::CREATESTRUCT& cs) override;
    // An item of the list (the parent draws nothing): its swatch, selected with ODS_SELECTED.
    void DrawItem(pf::DRAWITEMSTRUCT* dis) override;
    // When the control comes to be (created, or made from a template by DDX_Control): the 16
    // items, item 0 selected.
    int OnCreate(pf::CREATESTRUCT* cs) override;
    // The closed box shows the selected swatch.
    void Paint(pf::DC& dc) override;
};
