/*
 * Draws a label, picture, filled rectangle or frame, chosen by the type bits of the style, and
 * reports clicks to the parent when SS_NOTIFY is set. Paint reads the picture through GetBitmap,
 * so bitmap_ is touched under mu_ here. Text types fall through to the end of Paint, where style
 * bits become DrawText flags.
 */
#include "platform/ui/controls/Static.h"

#include "platform/gdi/DC.h"

namespace pf {

Bitmap Static::SetBitmap(const Bitmap& bmp) {
    Bitmap old;
    {
        std::lock_guard g(mu_);
        old = bitmap_;
        bitmap_ = bmp;
    }
    Changed();
    return old;
}

Bitmap Static::GetBitmap() const {
    std::lock_guard g(mu_);
    return bitmap_;
}

DWORD Static::GetAlignment() const {
    const DWORD type = GetStyle() & SS_TYPEMASK;
    // Types other than centre and right count as left, so SS_SIMPLE and the picture types give
    // SS_LEFT.
    return type == SS_CENTER || type == SS_RIGHT ? type : SS_LEFT;
}

void Static::OnLButtonDown(UINT, POINT) {
    if (GetStyle() & SS_NOTIFY) NotifyCommand(STN_CLICKED);
}

void Static::OnLButtonDblClk(UINT, POINT) {
    if (GetStyle() & SS_NOTIFY) NotifyCommand(STN_DBLCLK);
}

void Static::Paint(DC& dc) {
    const RECT client = GetClientRect();
    const DWORD type = GetStyle() & SS_TYPEMASK;
    // An owner-drawn static returns before any fill or colour query, so its whole surface is left
    // to the handler.
    if (type == SS_OWNERDRAW) {
        DRAWITEMSTRUCT dis;
        dis.CtlType = ODT_STATIC;
        dis.hDC = &dc;
        dis.rcItem = client;
        SendDrawItem(dis);
        return;
    }
    dc.SelectObject(StockFont(DEFAULT_GUI_FONT));
    dc.SetTextColor(GetSysColor(IsWindowEnabled() ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    dc.SetBkColor(GetSysColor(COLOR_BTNFACE));
    // The default colours are set before the query, and GetBkColor is read after it, so a
    // background colour set on dc by the handler is the one filled when no brush comes back.
    const Brush* brush = QueryCtlColor(WM_CTLCOLORSTATIC, &dc);
    if (brush != nullptr) dc.FillRect(client, *brush);
    else dc.FillSolidRect(client, dc.GetBkColor());
    switch (type) {
        case SS_BITMAP:
        case SS_ICON:
            if (Bitmap b = GetBitmap(); !b.IsNull()) dc.DrawBitmap(0, 0, b);
            return;
        case SS_BLACKRECT: dc.FillSolidRect(client, GetSysColor(COLOR_WINDOWFRAME)); return;
        case SS_GRAYRECT: dc.FillSolidRect(client, GetSysColor(COLOR_BTNSHADOW)); return;
        case SS_WHITERECT: dc.FillSolidRect(client, GetSysColor(COLOR_WINDOW)); return;
        case SS_BLACKFRAME: dc.FrameRect(client, Brush(GetSysColor(COLOR_WINDOWFRAME))); return;
        case SS_ETCHEDHORZ:
        case SS_ETCHEDVERT:
        case SS_ETCHEDFRAME: {
            RECT r = client;
            dc.DrawEdge(&r, EDGE_ETCHED, type == SS_ETCHEDHORZ ? BF_TOP : type == SS_ETCHEDVERT ? BF_LEFT : BF_RECT);
            return;
        }
        default: break;
    }
    dc.SetBkMode(TRANSPARENT);
    RECT r = client;
    unsigned fmt = GetAlignment() == SS_CENTER ? DT_CENTER : GetAlignment() == SS_RIGHT ? DT_RIGHT : DT_LEFT;
    if (type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP) fmt |= DT_SINGLELINE;
    else fmt |= DT_WORDBREAK;
    if (GetStyle() & SS_NOPREFIX) fmt |= DT_NOPREFIX;
    // DT_VCENTER works on single-line text only, hence the added DT_SINGLELINE.
    if (GetStyle() & SS_CENTERIMAGE) fmt |= DT_SINGLELINE | DT_VCENTER;
    if (GetStyle() & SS_ENDELLIPSIS) fmt |= DT_END_ELLIPSIS;
    dc.DrawText(GetWindowText(), &r, fmt);
}

}  // namespace pf
