// CChartView2: keys, the mouse (divider and study drags, close boxes, drawings and their tools,
// the symbol drag-out, the crosshair), the value and bar data tips, and the context menus.
//
// The XOR figures (crosshair, tool preview, divider line) are not drawn here: the handlers keep
// their state and invalidate, and PaintTo draws them over the frame, so a paint never leaves
// half of one behind.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "charts/ChartDrawings.h"
#include "charts/ChartPane.h"
#include "charts/ChartSymbols.h"
#include "charts/ChartView.h"
#include "charts/ChartViewDoc.h"
#include "charts/ChartWindowShared.h"
#include "platform/gdi/DC.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Resource.h"
#include "platform/ui/dlg/CommonDialogs.h"
#include "res/ids/ChartView.h"
#include "shell/ClientApp.h"
#include "shell/WindowLinks.h"

namespace {

// A pane of this kind gets its value tip without decimals, see ShowValueTip.
constexpr int kVolumePaneKind = 20;
// Longest bar text in bytes. ShowBarDataTip allocates one byte more, for the terminator.
constexpr size_t kBarDataTextMax = 10240;

// These kinds mark the price legend entry: a left press on it drags the symbol out, and a right
// press on it does not open the study menu.
bool IsPriceKind(int kind) { return kind == 1 || kind == 3; }

}  // namespace

// ---------------------------------------------------------------- geometry

namespace {

// The plot's columns from its top down to the last pane's bottom.
pf::RECT PlotArea(CChartHost& host) {
    pf::CsGuard g(host.PaneLock);
    // PlotBottom is the floor of the area, so a chart without panes still has one, and a last pane
    // that reaches lower extends it.
    int bottom = host.PlotBottom;
    if (!host.Panes.empty()) bottom = std::max(bottom, host.Panes.back()->Bottom);
    return pf::RECT{host.PlotLeft, host.PlotTop, host.PlotRight, bottom};
}

// All four edges count as inside, unlike the usual Windows rectangle test, which leaves out the
// right and bottom edges.
bool InArea(const pf::RECT& r, pf::POINT p) { return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom; }

}  // namespace

// Turns a window x into a bar index; column receives the slot counted from the first bar, not from
// the plot's left edge. With PlotLeft 2, spacing 7 and FirstVisibleBar 10, x = 25 gives (25 - 4) /
// 7 + 10 = 13. In a compressed chart the slot is scaled and rounded: slot 13 at 2.5 bars each
// gives 33. The result is not limited to the loaded bars and can be negative, so callers check it.
int CChartView2::BarIndexAt(int x, int* column) const {
    const int spacing = std::max(1, BarSpacing);
    const int c = (x - PlotLeft - 2) / spacing + FirstVisibleBar;
    if (column != nullptr) *column = c;
    if (!IsCompressed()) return c;
    return static_cast<int>(c * BarsPerSlot() + 0.5);
}

// ---------------------------------------------------------------- keys

bool CChartView2::PreTranslateMessage(pf::MSG* msg) {
    // The helper sees the message first, since a letter may belong to the symbol entry. Taken ends
    // the matter, Pass goes straight to the base class, and any other step means the chart's own
    // keys below are tried.
    const ChartKeyStep step = PreTranslateChartKey(*this, symbolEdit, *msg);
    if (step == ChartKeyStep::Taken) return true;
    if (step == ChartKeyStep::Pass) return CFormViewUpdateWnd::PreTranslateMessage(msg);
    const pf::UINT vk = static_cast<pf::UINT>(msg->wParam);
    const bool arrow = vk == pf::VK_LEFT || vk == pf::VK_RIGHT || vk == pf::VK_UP || vk == pf::VK_DOWN;
    if (arrow) {
        // The arrows go through the same commands as the menu, so their limits and the saving of
        // the zoom apply to keys as well.
        const pf::UINT cmd = vk == pf::VK_LEFT ? IDM_CV_SCROLL_LEFT : vk == pf::VK_RIGHT ? IDM_CV_SCROLL_RIGHT
                           : vk == pf::VK_UP ? IDM_CV_ZOOM_IN : IDM_CV_ZOOM_OUT;
        SendMessage(pf::WM_COMMAND, cmd, 0);
        return true;
    }
    // The page keys move as the strip's track does, so the thumb and the plot agree.
    if (vk == pf::VK_PRIOR) {
        // Paging left makes room on the right, so the Scroll Right command is enabled again, as
        // OnScrollLeft does for a single step.
        canScrollRight = 1;
        OnHScroll(pf::SB_PAGELEFT, 0, nullptr);
        return true;
    }
    if (vk == pf::VK_NEXT) {
        canScrollLeft = 1;
        OnHScroll(pf::SB_PAGERIGHT, 0, nullptr);
        return true;
    }
    // Delete is acted on but not swallowed: the base class still gets the message.
    if (vk == pf::VK_DELETE) OnDeleteSelectedDrawing();
    return CFormViewUpdateWnd::PreTranslateMessage(msg);
}

// ---------------------------------------------------------------- crosshair and tips

int CChartView2::SnapCrosshair(pf::POINT pt) {
    // The spacing is held at 1 or more because it is the divisor on the next line.
    const int spacing = std::max(1, BarSpacing);
    const int column = (pt.x - PlotLeft - 2) / spacing;
    // The x moves to the middle of the bar's body while y stays free. With PlotLeft 2, spacing 7
    // and BarGap 2, a pointer at x = 25 is in column 3 and snaps to 21 + 2 + 2 + 2 = 27.
    const pf::POINT snapped{column * spacing + (spacing - BarGap) / 2 + PlotLeft + 2, pt.y};
    int index = column;
    if (IsCompressed()) index = static_cast<int>(column * BarsPerSlot() + 0.5);
    // The old crosshair is withdrawn before the new place is judged, so a point past the last bar
    // or outside the plot leaves none on screen.
    if (CrosshairHidden == 0) {
        CrosshairPoint.x = -1;
        CrosshairHidden = 1;
    }
    Invalidate(false);
    if (FirstVisibleBar + index < activeBarCount && InArea(PlotArea(*this), snapped)) {
        CrosshairPoint = snapped;
        // With CrosshairFresh set, the first good point is only stored: the crosshair stays hidden
        // and 0 is returned, so the callers hide the value tip. The next good point shows it and
        // returns 1.
        if (CrosshairFresh != 0) {
            CrosshairFresh = 0;
            return 0;
        }
        CrosshairHidden = 0;
        return 1;
    }
    CrosshairPoint.x = -1;
    return 0;
}

void CChartView2::DrawCrosshair(pf::DC& dc, pf::POINT pt, bool useStoredPoint) {
    if (!IsValid) {
        CrosshairHidden = 1;
        return;
    }
    const pf::POINT p = useStoredPoint ? CrosshairPoint : pt;
    dc.SelectObject(pf::Pen(pf::PS_SOLID, 0, XorColor()));
    pf::CsGuard g(PaneLock);
    // The horizontal line needs a pane under the point. The vertical line below runs through every
    // pane, one piece per pane, so the gaps between panes stay clear.
    if (PaneAt(p) >= 0) {
        dc.MoveTo(PlotLeft, p.y);
        dc.LineTo(PlotRight, p.y);
    }
    for (auto& pane : Panes) {
        dc.MoveTo(p.x, pane->Top);
        dc.LineTo(p.x, pane->Bottom);
    }
}

void CChartView2::ShowValueTip(pf::POINT pt) {
    char text[64] = {};
    {
        pf::CsGuard g(PaneLock);
        const int i = PaneAt(pt);
        if (i < 0) return;
        CChartPane& pane = *Panes[static_cast<size_t>(i)];
        // A pane that shows no scale (closed, or without a range yet) has no value to show.
        if (!pane.IsLive() || pane.MaxValue == pane.MinValue) return;
        const double v = pane.YToValue(pt.y);
        // Apart from the volume kind, the pane's maximum picks the decimals: two above 5 in size,
        // four otherwise. Deciding by the maximum and not by the value keeps the format steady
        // while the pointer moves within a pane.
        const char* format = pane.Kind == kVolumePaneKind ? "%.f" : std::fabs(pane.MaxValue) > 5 ? "%.2f" : "%.4f";
        std::snprintf(text, sizeof text, format, v);
    }
    // The text is read back so that values are compared as displayed. 123.456 and 123.461 both
    // show as 123.46, and the second leaves the tip where it is instead of showing it again.
    const double shown = std::strtod(text, nullptr);
    if (titleTip.IsShown() && shown == tipValue) return;
    tipValue = shown;
    const int len = static_cast<int>(std::string(text).size());
    // The tip sits 15 pixels right of and below the pointer, is 12 pixels high and is given 4
    // pixels per character: "123.46" makes it 24 wide.
    titleTip.Show(pf::RECT{pt.x + 15, pt.y + 15, pt.x + 15 + 4 * len, pt.y + 27}, text);
}

void CChartView2::ShowBarDataTip(pf::POINT pt) {
    int column = 0;
    const int index = BarIndexAt(pt.x, &column);
    if (index < 0) return;
    // Sized once: this runs on every mouse move over the chart.
    if (barTipBuffer_.empty()) barTipBuffer_.assign(kBarDataTextMax + 1, '\0');
    std::vector<char>& buffer = barTipBuffer_;
    int highY = 0;
    int lowY = 0;
    int n = 0;
    {
        pf::CsGuard g(PaneLock);
        if (Panes.empty()) return;
        n = Panes[0]->GetOverlayDataText(index, pt.y, buffer.data(), static_cast<int>(buffer.size()), highY, lowY);
    }
    // Without text the current tip is left as it is, neither hidden nor moved.
    if (n <= 0) return;
    // The column counts from the first bar, so the scroll position is taken off again. Column 13
    // with FirstVisibleBar 10, spacing 7 and PlotLeft 2 starts at x = 25, and the tip's rectangle
    // spans that bar from just above highY to just below lowY.
    const int left = (column - FirstVisibleBar) * BarSpacing + PlotLeft + 2;
    titleTip.Show(pf::RECT{left, highY - 1, left + BarSpacing, lowY + 1}, std::string(buffer.data(), static_cast<size_t>(n)));
}

// ---------------------------------------------------------------- left button

void CChartView2::OnLButtonDown(pf::UINT flags, pf::POINT pt) {
    // A click on the chart takes the keys (a letter typed next opens the symbol entry), even
    // when its frame's tool bar combo had them.
    if (pf::Wnd::GetFocus() != this && pf::Wnd::GetFocus() != &symbolEdit) SetFocus();
    if (StripLButtonDown(pt)) return;
    // The capture brings the button's release here even when the pointer has left the window by
    // then. OnLButtonUp gives it back, whichever step below claims the press.
    SetCapture();
    if (!IsValid || !InArea(PlotArea(*this), pt)) {
        CFormViewUpdateWnd::OnLButtonDown(flags, pt);
        return;
    }
    // 1. A divider below the first pane.
    if (BeginSplitterDrag(*this, *this, pt, cursorShape, kCursorSizeNS)) return;
    // 2. A drawing: selected, and nothing else starts.
    const int drawing = DrawingAt(hitSegments, pt);
    // A press on no drawing gives -1, which clears the selection and lets the press go on to the
    // steps below.
    if (drawing != SelectedDrawing) {
        SelectedDrawing = drawing;
        RedrawChart();
    }
    if (drawing >= 0) {
        // With a tool active, an anchor left from before would make OnLButtonUp add a drawing; a
        // negative x makes it stop.
        ToolAnchor.x = -1;
        return;
    }
    // 3. A study's legend entry starts its drag.
    if (BeginStudyDrag(*this, pt, cursorShape, kCursorStudy)) return;
    // 4. A close box.
    int closing = -1;
    {
        // The lock covers only the search. RemovePane runs after it is released, with the index
        // that was found.
        pf::CsGuard g(PaneLock);
        for (size_t i = 0; i < Panes.size() && closing < 0; ++i)
            if (Panes[i]->HitTestCloseBox(pt) == 1) closing = static_cast<int>(i);
    }
    if (closing >= 0) {
        RemovePane(closing);
        return;
    }
    // 5. A drawing tool's anchor.
    if (DrawTool != 0 && PaneAt(pt) >= 0) {
        ToolAnchor = pt;
        ToolEnd = pf::POINT{-1, -1};
        return;
    }
    // 6. The price pane's own legend entry: the symbol is dragged out to other windows.
    bool dragSymbol = false;
    {
        pf::CsGuard g(PaneLock);
        if (!Panes.empty()) {
            CChartPane* hit = Panes[0]->HitTestCaption(pt);
            dragSymbol = hit != nullptr && IsPriceKind(hit->Kind);
        }
    }
    if (dragSymbol) {
        const int32_t type = EntryType();
        // The capture is given back first, so the view does not hold the mouse when the drag to
        // other windows begins.
        if (GetCapture() == this) pf::ReleaseCapture();
        lastDragEffect = static_cast<int>(StartSymbolDrag(this, Symbol.c_str(), "Chart", type));
        CFormViewUpdateWnd::OnLButtonDown(flags, pt);
        return;
    }
    // 7. The crosshair.
    if (SnapCrosshair(pt) == 1) {
        ShowValueTip(pt);
    } else {
        titleTip.Hide();
        tipValue = 0;
    }
    // Set even when no crosshair could be placed, so dragging from an empty spot onto a bar still
    // brings it up.
    CrosshairTracking = 1;
    CFormViewUpdateWnd::OnLButtonDown(flags, pt);
}

// Windows sends the double click in place of the second press, so without this a quick second
// click would be lost.
void CChartView2::OnLButtonDblClk(pf::UINT flags, pf::POINT pt) { OnLButtonDown(flags, pt); }

void CChartView2::OnMouseMove(pf::UINT flags, pf::POINT pt) {
    CFormViewUpdateWnd::OnMouseMove(flags, pt);
    if (StripMouseMove(pt)) return;
    if (!InArea(ChartRect, pt)) return;
    // While the left button is down, exactly one gesture follows the pointer, tested in this
    // order: divider, study, drawing tool, crosshair.
    if ((flags & pf::MK_LBUTTON) != 0) {
        if (SplitterDragging != 0) {
            cursorShape = kCursorSizeNS;
            // The scratch DC is thrown away at the end of the block, so nothing drawn into it
            // reaches the window. The line appears with the repaint requested next.
            pf::MemoryDC scratch;
            DrawSplitterLine(pt, false, scratch);
            Invalidate(false);
        } else if (StudyDragging != 0) {
            cursorShape = kCursorStudy;
        } else if (DrawTool != 0) {
            cursorShape = kCursorCross;
            const int anchorPane = ToolAnchor.x >= 0 ? PaneAt(ToolAnchor) : -1;
            if (anchorPane >= 0) {
                pf::CsGuard g(PaneLock);
                const CChartPane& pane = *Panes[static_cast<size_t>(anchorPane)];
                // The preview's end follows the pointer only inside the pane that holds the
                // anchor. Outside it the last end stays, and OnLButtonUp may still use it.
                if (pt.y >= pane.Top && pt.y <= pane.Bottom && pt.x >= PlotLeft && pt.x <= PlotRight) {
                    ToolEnd = pt;
                    Invalidate(false);
                }
            }
        } else if (CrosshairTracking == 1) {
            // Over a study's label or outside the plot the crosshair and its tip stay at their
            // last place.
            if (InArea(PlotArea(*this), pt) && StudyLabelAt(pt) < 0) {
                if (SnapCrosshair(pt) == 1) {
                    ShowValueTip(pt);
                } else {
                    titleTip.Hide();
                    tipValue = 0;
                }
            }
        }
    } else {
        // Later tests override earlier ones, so a study label wins over a drawing, a drawing over
        // a divider and a divider over the tool's cross. Index 0 does not count as a divider to
        // drag.
        int shape = 0;
        if (DrawTool != 0) shape = kCursorCross;
        if (DividerAt(pt) > 0) shape = kCursorSizeNS;
        if (DrawingAt(hitSegments, pt) >= 0) shape = kCursorDrawing;
        if (StudyLabelAt(pt) >= 0) shape = kCursorStudy;
        cursorShape = shape;
    }
    // The bar tip and the crosshair's value tip share titleTip, so the bar tip waits until neither
    // button is held.
    if (IsValid && (flags & (pf::MK_LBUTTON | pf::MK_RBUTTON)) == 0) ShowBarDataTip(pt);
}

void CChartView2::OnLButtonUp(pf::UINT flags, pf::POINT pt) {
    CFormViewUpdateWnd::OnLButtonUp(flags, pt);
    if (StripLButtonUp(pt)) return;
    if (GetCapture() == this) pf::ReleaseCapture();
    // The flag is remembered and cleared before the pane drag is finished, because that path
    // returns early and would otherwise leave the crosshair tracking.
    const bool tracking = CrosshairTracking == 1;
    CrosshairTracking = 0;
    if (FinishPaneDrag(*this, *this, pt, cursorShape, [this] { FitOrScroll(); }, [this] { SaveStudiesToDocument(); }))
        return;
    if (DrawTool == 0) {
        if (tracking && IsValid) {
            CrosshairHidden = 1;
            CrosshairPoint.x = -1;
            titleTip.Hide();
            tipValue = 0;
            Invalidate(false);
        }
        if (SymbolEntryShown == 1) {
            symbolEdit.ShowWindow(pf::SW_SHOW);
            Invalidate(true);
        }
        return;
    }
    if (ToolAnchor.x < 0) return;
    const int anchorPane = PaneAt(ToolAnchor);
    if (anchorPane < 0) return;
    const int releasePane = PaneAt(pt);
    // A release in another pane keeps the end last recorded by OnMouseMove. Anchored in pane 0 and
    // released in pane 1, the drawing ends at the last point seen in pane 0. A release outside all
    // panes adds nothing and drops the gesture.
    if (releasePane == anchorPane) ToolEnd = pt;
    CChartViewDoc* doc = GetChartDoc();
    if (releasePane >= 0 && ToolEnd.x >= 0 && doc != nullptr) {
        AddDrawingFromDrag(*this, *doc, ToolAnchor, ToolEnd);
        WriteWindowDocument(*doc);
        ToolAnchor = ToolEnd = pf::POINT{-1, -1};
        RedrawChart();
        return;
    }
    ToolAnchor = ToolEnd = pf::POINT{-1, -1};
    Invalidate(false);
}

// ---------------------------------------------------------------- right button and menus

void CChartView2::OnRButtonDown(pf::UINT flags, pf::POINT pt) {
    // Cleared first, so a bar is remembered only when the press reaches the bare plot.
    // PrepareContextMenu greys the tick correction while this is -1.
    rightClickBar = -1;
    if (IsValid && InArea(PlotArea(*this), pt)) {
        const int drawing = DrawingAt(hitSegments, pt);
        if (drawing != SelectedDrawing) {
            SelectedDrawing = drawing;
            RedrawChart();
            return;
        }
        {
            pf::CsGuard g(PaneLock);
            for (size_t i = 0; i < Panes.size(); ++i) {
                CChartPane* hit = Panes[i]->HitTestCaption(pt);
                if (hit == nullptr || IsPriceKind(hit->Kind)) continue;
                // The study's menu commands need to know which entry was hit, so it is recorded in
                // the drag fields, and StudyMenuPending tells PrepareContextMenu to choose the
                // study menu.
                DragStudy = hit;
                DragStudyKind = hit->Kind;
                DragSourcePane = static_cast<int>(i);
                StudyMenuPending = 1;
                return;
            }
        }
        rightClickBar = BarIndexAt(pt.x);
    }
    CFormViewUpdateWnd::OnRButtonDown(flags, pt);
}

// Loads the menu for the last right press and returns its resource id, or 0 when there is none to
// show. A selected drawing comes before a study, and a study before the chart's own menu.
uint32_t CChartView2::PrepareContextMenu(pf::Menu& menu) {
    CChartViewDoc* doc = GetChartDoc();
    const int drawingMenu = doc != nullptr ? DrawingContextMenu(*this, *doc) : 0;
    // The flag belongs to this right-click alone, whichever menu it ends in.
    const bool studyMenu = std::exchange(StudyMenuPending, 0) != 0;
    uint32_t id = 0;
    if (drawingMenu != 0) {
        id = drawingMenu == kFibonacciDrawingMenu ? IDR_CV_MENU_FIBONACCI : IDR_CV_MENU_DRAWING;
    } else if (studyMenu) {
        id = IDR_CV_MENU_STUDY;
    } else {
        id = IsSpreadChart() ? IDR_CV_MENU_SPREAD : IDR_CV_MENU_CHART;
    }
    if (!menu.LoadMenu(id)) return 0;
    pf::Menu* popup = menu.GetSubMenu(0);
    if (popup == nullptr) return 0;
    // Only the two whole-chart menus carry the check marks and greyed items set below.
    if (id != IDR_CV_MENU_CHART && id != IDR_CV_MENU_SPREAD) return id;
    auto check = [&](pf::UINT item, bool on) { popup->CheckMenuItem(item, on ? pf::MF_CHECKED : pf::MF_UNCHECKED); };
    auto enable = [&](pf::UINT item, bool on) { popup->EnableMenuItem(item, on ? pf::MF_ENABLED : pf::MF_GRAYED); };
    // A command's position in the table is the tool number kept in DrawTool, so the table's order
    // matters. Entry 0 is checked while no tool is active.
    for (size_t tool = 0; tool < kDrawingToolCommands.size(); ++tool)
        check(static_cast<pf::UINT>(kDrawingToolCommands[tool]), static_cast<int>(tool) == DrawTool);
    check(IDM_CV_SUPPORT_LINE, FindSupportStudy(MainStudy) >= 0);
    // The clicked bar must exist: with 200 bars, indexes 0 to 199 pass. Point and figure columns
    // (style 4) are excluded.
    enable(IDM_CV_FIX_ERROR_TICK, rightClickBar >= 0 && rightClickBar < activeBarCount && ChartStyle != 4);
    check(IDM_CV_ALWAYS_ON_TOP, alwaysOnTop != 0);
    enable(IDM_CV_ALWAYS_ON_TOP, g_FloatingWindows.load() != 0);
    // The four commands must have consecutive ids from IDM_CV_PREV_DAY_OPEN on, in the order of
    // PreDayLineShown; OnPreviousDayLine subtracts the same base.
    for (int i = 0; i < 4; ++i) {
        const pf::UINT item = IDM_CV_PREV_DAY_OPEN + static_cast<pf::UINT>(i);
        check(item, SymbolKind == kChartSymbolStock && PreDayLineShown[static_cast<size_t>(i)] != 0);
        enable(item, SymbolKind == kChartSymbolStock);
    }
    return id;
}

void CChartView2::OnContextMenu(pf::Wnd*, pf::POINT screenPt) {
    pf::Menu menu;
    if (PrepareContextMenu(menu) == 0) return;
    // No null check is needed: PrepareContextMenu returns 0 when the first submenu is absent.
    pf::Menu* popup = menu.GetSubMenu(0);
    // TPM_RETURNCMD hands the choice back instead of sending it, so it is sent by hand below; 0
    // means the menu was dismissed.
    const pf::UINT cmd = pf::TrackPopupMenu(*popup, pf::TPM_RIGHTBUTTON | pf::TPM_RETURNCMD, screenPt, this);
    if (cmd != 0) SendMessage(pf::WM_COMMAND, cmd, 0);
}
