/*
 * Lets the user pick a solid colour; cancelling leaves both the colour and its swatch unchanged.
 */
#include "books/ColorSwatchDialog.h"

#include "platform/ui/dlg/CommonDialogs.h"

bool CColorSwatchDialog::PickColor(pf::COLORREF& color, CColorEdit& swatch) {
    pf::ColorDialog dlg(color, pf::CC_RGBINIT | kSolidColorsOnly, this);
    if (dlg.DoModal() != pf::IDOK) return false;
    color = dlg.GetColor();
    swatch.SetColor(color);
    return true;
}
