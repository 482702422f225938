// CChartTickView: keys, the mouse (divider and study drags, close boxes, the crosshair), the bar
// tip and the context menus.
//
// The crosshair and the divider line are not drawn here: the handlers keep their state and
// invalidate, and PaintTo draws them over the chart layer, so no half of one is ever left.
#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "charts/ChartPane.h"
#include "charts/ChartTickView.h"
#include "charts/ChartWindowShared.h"
#include "platform/gdi/DC.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Resource.h"
#include "platform/ui/dlg/CommonDialogs.h"
#include "res/ids/ChartTickView.h"
#include "res/ids/ChartView.h"
#include "shell/ClientApp.h"

namespace {

constexpr int kPriceKind = 2;
constexpr size_t kBarTipMax = 10240;

// The plot's columns from its top down to the last pane's bottom.
pf::RECT PlotArea(CChartHost& host) {
    std::scoped_lock g(host.PaneLock);
    int bottom = host.PlotBottom;
    // Study panes reach below the price plot, so the last pane's bottom extends the area; with no
    // panes PlotBottom alone bounds it.
    if (!host.Panes.empty()) bottom = std::max(bottom, host.Panes.back()->Bottom);
    return pf::RECT{host.PlotLeft, host.PlotTop, host.PlotRight, bottom};
}

// All four edges count as inside, the right and bottom ones too.
bool InArea(const pf::RECT& r, pf::POINT p) { return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom; }

// The study whose legend entry is under the point: the pane itself or a tab study, else an
// overlay whose caption line holds it.
CChartPane* StudyUnder(CChartPane& pane, pf::POINT p) {
    if (CChartPane* hit = pane.HitTestCaption(p)) return hit;
    for (auto& o : pane.Overlays)
        if (o->CaptionLineRect.Contains(p)) return o.get();
    return nullptr;
}

}  // namespace

// ---------------------------------------------------------------- keys

bool CChartTickView::PreTranslateMessage(pf::MSG* msg) {
    // The shared key step goes first. Taken ends the message, Pass hands it to the base class, and
    // the remaining answer leaves the navigation keys to the switch below.
    const ChartKeyStep step = PreTranslateChartKey(*this, symbolEdit, *msg);
    if (step == ChartKeyStep::Taken) return true;
    if (step == ChartKeyStep::Pass) return CFormViewUpdateWnd::PreTranslateMessage(msg);
    switch (static_cast<pf::UINT>(msg->wParam)) {
        case pf::VK_LEFT: OnScrollLeft(); return true;
        case pf::VK_RIGHT: OnScrollRight(); return true;
        case pf::VK_UP: OnZoomIn(); return true;
        case pf::VK_DOWN: OnZoomOut(); return true;
        case pf::VK_PRIOR: OnPageUp(); return true;
        case pf::VK_NEXT: OnPageDown(); return true;
        default: break;
    }
    return CFormViewUpdateWnd::PreTranslateMessage(msg);
}

// ---------------------------------------------------------------- crosshair and the bar tip

int CChartTickView::BarSlotIndex(int x) const {
    // The floor of 1 keeps the division valid when BarSpacing is zero.
    const int w = std::max(1, BarSpacing);
    // Whole slots from the first visible one: with PlotLeft 50 and a spacing of 6, x = 70 gives 18
    // / 6 = slot 3. Division truncates towards zero, so a point a few pixels left of the plot also
    // gives slot 0; ShowBarTip tests for that itself.
    const int slot = (x - PlotLeft - 2) / w;
    if (!IsCompressed()) return slot;
    // Compressed, a slot stands for a possibly fractional number of bars: slot 3 at 2.5 bars per
    // slot is 7.5, rounded to bar 8. The result is relative to FirstVisibleBar, which callers add.
    return static_cast<int>(std::lround(slot * BarsPerSlot()));
}

// Moves the crosshair's state to the bar column under the point and invalidates; the lines appear
// with the next paint. Returns true only when the snapped point lies in the price plot and was not
// the first one after CrosshairFresh was set.
bool CChartTickView::DrawCrosshair(pf::POINT pt) {
    const int w = std::max(1, BarSpacing);
    const int slot = (pt.x - PlotLeft - 2) / w;
    // Only x snaps, to the middle of the bar's body without its gap; y stays with the mouse. With
    // PlotLeft 50, spacing 8 and gap 2, x = 75 is slot 2 and snaps to 16 + 50 + 3 + 2 = 71.
    const pf::POINT snapped{w * slot + PlotLeft + (w - BarGap) / 2 + 2, pt.y};
    const int index = BarSlotIndex(pt.x);
    if (CrosshairHidden == 0) {
        // Taken away by the next paint.
        CrosshairPoint.x = -1;
        CrosshairHidden = 1;
    }
    if (GetSafeHwnd() != pf::HWND{}) Invalidate(false);
    // Columns past the last bar get no crosshair, so an empty chart never shows one.
    if (FirstVisibleBar + index < barCount && InArea(PlotArea(*this), snapped)) {
        CrosshairPoint = snapped;
        if (CrosshairFresh != 0) {
            CrosshairFresh = 0;
            return false;
        }
        // Over a study pane the point is kept but CrosshairHidden stays set; only the price plot
        // clears it.
        if (snapped.x >= PlotLeft && snapped.x <= PlotRight && snapped.y >= PlotTop && snapped.y <= PlotBottom) {
            CrosshairHidden = 0;
            return true;
        }
        return false;
    }
    CrosshairPoint.x = -1;
    return false;
}

void CChartTickView::DrawCrosshairLines(pf::DC& dc, pf::POINT p) {
    dc.SelectObject(pf::Pen(pf::PS_SOLID, 0, XorColor()));
    dc.MoveTo(PlotLeft, p.y);
    dc.LineTo(PlotRight, p.y);
    std::scoped_lock g(PaneLock);
    if (Panes.empty()) return;
    dc.MoveTo(p.x, Panes[0]->Top);
    dc.LineTo(p.x, Panes[0]->Bottom);
    // The vertical line is drawn in two pieces, so the strip between the price pane and the first
    // study pane stays free of it.
    if (Panes.size() > 1) {
        dc.MoveTo(p.x, Panes[1]->Top);
        dc.LineTo(p.x, Panes.back()->Bottom);
    }
}

void CChartTickView::ShowBarTip(pf::POINT pt) {
    const int w = std::max(1, BarSpacing);
    const int column = (pt.x - PlotLeft - 2) / w;
    // In fit mode the tip is the bar the crosshair snaps to, not the column's number.
    const int index = BarSlotIndex(pt.x) + FirstVisibleBar;
    // The x test is needed besides the index test, because truncation puts points just left of the
    // plot into column 0.
    if (index < 0 || pt.x < PlotLeft) return;
    std::vector<char> buffer(kBarTipMax + 1, '\0');
    int highY = 0;
    int lowY = 0;
    int n = 0;
    {
        std::scoped_lock g(PaneLock);
        if (Panes.empty()) return;
        std::scoped_lock d(dataLock);
        n = Panes[0]->GetOverlayDataText(index, pt.y, buffer.data(), static_cast<int>(buffer.size()), highY, lowY);
    }
    if (n <= 0) return;
    // The text comes from the bar index, but the rectangle from the screen column: one slot wide,
    // and from one pixel above the bar's high to one below its low.
    const int left = column * w + PlotLeft + 2;
    titleTip.Show(pf::RECT{left, highY - 1, left + w, lowY + 1}, std::string(buffer.data(), static_cast<size_t>(n)));
}

// ---------------------------------------------------------------- mouse

void CChartTickView::OnMouseMove(pf::UINT flags, pf::POINT pt) {
    CFormViewUpdateWnd::OnMouseMove(flags, pt);
    if (StripMouseMove(pt)) return;
    if (!InArea(ChartRect, pt)) return;
    if ((flags & pf::MK_LBUTTON) == 0) {
        int shape = 0;
        // A divider wins over a study label where both are under the mouse.
        if (DividerAt(pt) > 0) shape = kCursorSizeNS;
        else if (StudyLabelAt(pt) >= 0) shape = kCursorStudy;
        cursorShape = shape;
    } else if (SplitterDragging != 0) {
        cursorShape = kCursorSizeNS;
        // The drag step takes a DC, but the visible line comes from the paint that the Invalidate
        // below asks for, so a scratch one serves.
        pf::MemoryDC scratch;
        DrawSplitterLine(pt, false, scratch);
        if (GetSafeHwnd() != pf::HWND{}) Invalidate(false);
    } else if (StudyDragging != 0) {
        cursorShape = kCursorStudy;
    } else {
        const pf::RECT plot = PlotArea(*this);
        const pf::RECT inset{plot.left + 1, plot.top + 1, plot.right - 1, plot.bottom - 1};
        // Not drawn, the readouts go with the crosshair at the next paint.
        if (InArea(inset, pt)) DrawCrosshair(pt);
    }
    if (IsValid) ShowBarTip(pt);
}

void CChartTickView::OnLButtonDown(pf::UINT flags, pf::POINT pt) {
    // Focus already in the symbol entry stays there, so a click on the chart does not take the
    // keyboard from it.
    if (GetSafeHwnd() != pf::HWND{} && pf::Wnd::GetFocus() != this && pf::Wnd::GetFocus() != &symbolEdit) SetFocus();
    if (StripLButtonDown(pt)) return;
    // Capture brings the button's release here even when the mouse has left the window;
    // OnLButtonUp gives it back.
    if (GetSafeHwnd() != pf::HWND{}) SetCapture();
    if (!IsValid || !InArea(PlotArea(*this), pt)) {
        CFormViewUpdateWnd::OnLButtonDown(flags, pt);
        return;
    }
    // The first taker ends the click: divider, then study label, then close box. Only a click none
    // of them wants starts crosshair tracking.
    if (BeginSplitterDrag(*this, *this, pt, cursorShape, kCursorSizeNS)) return;
    if (BeginStudyDrag(*this, pt, cursorShape, kCursorStudy)) return;
    int closing = -1;
    {
        // The pane is only looked up under the lock; it is removed after the lock is released.
        std::scoped_lock g(PaneLock);
        for (size_t i = 0; i < Panes.size() && closing < 0; ++i)
            if (Panes[i]->HitTestCloseBox(pt) == 1) closing = static_cast<int>(i);
    }
    if (closing >= 0) {
        RemoveStudyPane(closing);   // never the price pane
        return;
    }
    DrawCrosshair(pt);
    CrosshairTracking = 1;
    CFormViewUpdateWnd::OnLButtonDown(flags, pt);
}

void CChartTickView::OnLButtonUp(pf::UINT flags, pf::POINT pt) {
    CFormViewUpdateWnd::OnLButtonUp(flags, pt);
    if (StripLButtonUp(pt)) return;
    if (GetSafeHwnd() != pf::HWND{} && GetCapture() == this) pf::ReleaseCapture();
    // Read and cleared before the drag is finished, so the early return below cannot leave
    // tracking set for the next click.
    const bool tracking = CrosshairTracking == 1;
    CrosshairTracking = 0;
    if (FinishPaneDrag(*this, *this, pt, cursorShape, [this] { ResetScroll(); }, [this] { SaveStudiesToDocument(); }))
        return;
    if (tracking && IsValid) {
        CrosshairHidden = 1;
        CrosshairPoint.x = -1;
        titleTip.Hide();
        if (GetSafeHwnd() != pf::HWND{}) Invalidate(false);
    }
    // A symbol entry still open is shown again after the click.
    if (SymbolEntryShown == 1 && symbolEdit.GetSafeHwnd() != pf::HWND{}) {
        symbolEdit.ShowWindow(pf::SW_SHOW);
        Invalidate(true);
    }
}

// ---------------------------------------------------------------- right button and menus

void CChartTickView::OnRButtonDown(pf::UINT flags, pf::POINT pt) {
    // Remembers the study under the point and sets StudyMenuPending, which PrepareContextMenu
    // reads to choose the menu. Any other click goes on to the base class with the flag untouched.
    if (IsValid && InArea(PlotArea(*this), pt)) {
        std::scoped_lock g(PaneLock);
        for (size_t i = 0; i < Panes.size(); ++i) {
            CChartPane* hit = StudyUnder(*Panes[i], pt);
            // The price pane's own entry (its bars) has no study menu.
            if (hit == nullptr || hit->Kind == kPriceKind) continue;
            DragStudy = hit;
            DragStudyKind = hit->Kind;
            DragSourcePane = static_cast<int>(i);
            StudyMenuPending = 1;
            return;
        }
    }
    CFormViewUpdateWnd::OnRButtonDown(flags, pt);
}

// Loads the menu for this click and returns its resource id, or 0 when there is nothing to show. A
// nonzero result also guarantees that submenu 0 exists, which OnContextMenu relies on.
uint32_t CChartTickView::PrepareContextMenu(pf::Menu& menu) {
    // The flag belongs to this right-click alone.
    const bool studyMenu = std::exchange(StudyMenuPending, 0) != 0;
    const uint32_t id = studyMenu ? IDR_CV_MENU_STUDY : IDR_TICK_CHART_CONTEXT;
    if (!menu.LoadMenu(id)) return 0;
    pf::Menu* popup = menu.GetSubMenu(0);
    if (popup == nullptr) return 0;
    // The items set below belong to the chart's own menu, so the study menu is left as loaded.
    if (studyMenu) return id;
    auto enable = [&](pf::UINT item, bool on) { popup->EnableMenuItem(item, on ? pf::MF_ENABLED : pf::MF_GRAYED); };
    enable(IDM_CV_ZOOM_OUT, CanZoomOut != 0);
    enable(IDM_CV_ZOOM_IN, CanZoomIn != 0);
    enable(IDM_CV_SCROLL_LEFT, CanScrollLeft != 0);
    enable(IDM_CV_SCROLL_RIGHT, CanScrollRight != 0);
    popup->CheckMenuItem(IDM_TV_ALWAYS_ON_TOP, alwaysOnTop != 0 ? pf::MF_CHECKED : pf::MF_UNCHECKED);
    enable(IDM_TV_ALWAYS_ON_TOP, g_FloatingWindows.load() != 0);
    return id;
}

void CChartTickView::OnContextMenu(pf::Wnd*, pf::POINT screenPt) {
    pf::Menu menu;
    if (PrepareContextMenu(menu) == 0) return;
    pf::Menu* popup = menu.GetSubMenu(0);
    // With TPM_RETURNCMD the choice is returned instead of being posted, so it is sent on as
    // WM_COMMAND here; 0 means the menu was dismissed.
    const pf::UINT cmd = pf::TrackPopupMenu(*popup, pf::TPM_RIGHTBUTTON | pf::TPM_RETURNCMD, screenPt, this);
    if (cmd != 0) SendMessage(pf::WM_COMMAND, cmd, 0);
}
