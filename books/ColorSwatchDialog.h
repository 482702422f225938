#pragma once
// CColorSwatchDialog: what the colour dialogs of the books share: colour buttons that open the
// system colour dialog on the current colour (solid colours only) and swatches that show the
// colours. The dialog edits its own copy; the caller reads it back after OK.
#include "platform/ui/dlg/Dialog.h"
#include "shell/controls/ColorEdit.h"

class CColorSwatchDialog : public pf::Dialog {
public:
    using pf::Dialog::Dialog;

    static constexpr unsigned kSolidColorsOnly = 0x80;   // the colour dialog's solid-colour flag

protected:
    // Opens the colour dialog on `color`; on OK the choice replaces it and `swatch` shows it.
    // True when the colour was chosen.
    bool PickColor(pf::COLORREF& color, CColorEdit& swatch);
};
