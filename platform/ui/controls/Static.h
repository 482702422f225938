#pragma once
// Static: a label. SS_LEFT/SS_CENTER/SS_RIGHT place the text; with SS_NOTIFY a click sends
// STN_CLICKED (a double click STN_DBLCLK) to the parent. Colours come from the parent through
// WM_CTLCOLORSTATIC at paint time (GetCtlTextColor/GetCtlBkColor keep the answer for the
// presenter). SetWindowText from any thread.
#include "platform/gdi/Objects.h"
#include "platform/ui/controls/Control.h"

namespace pf {

class Static : public Control {
public:
    // SS_BITMAP / SS_ICON pictures.
    Bitmap SetBitmap(const Bitmap& bmp);
    Bitmap GetBitmap() const;
    Bitmap SetIcon(const Bitmap& icon) { return SetBitmap(icon); }
    // The text alignment from the style: SS_LEFT, SS_CENTER or SS_RIGHT.
    DWORD GetAlignment() const;
    // True when the static's look is what it paints, not a label: SS_OWNERDRAW, or a class
    // that draws itself in OnPaint (it overrides this). A presenter then shows its picture.
    virtual bool PaintsItself() const { return (GetStyle() & SS_TYPEMASK) == SS_OWNERDRAW; }

protected:
    void OnLButtonDown(UINT flags, POINT pt) override;
    void OnLButtonDblClk(UINT flags, POINT pt) override;
    UINT OnGetDlgCode() override { return DLGC_STATIC; }
    void Paint(DC& dc) override;

private:
    Bitmap bitmap_;
};

}  // namespace pf
