/*
 * Gives self-drawn windows a default picture: the client area in window colour.
 */
#include "platform/ui/controls/CustomWnd.h"

#include "platform/gdi/DC.h"

namespace pf {

void CustomWnd::OnDraw(DC& dc) { dc.FillSolidRect(GetClientRect(), GetSysColor(COLOR_WINDOW)); }

}  // namespace pf
