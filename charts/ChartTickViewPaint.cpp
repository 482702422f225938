// CChartTickView: layout, bar metrics, the scroll reset, painting (one cached chart layer, no
// live layer: a tick drops the layer and the timer's redraw builds it again) and the scroll strip.
//
// The crosshair, its readouts and the divider line are drawn over the layer by every paint from
// the state the mouse handlers keep, so taking them away is a paint of the layer alone.
#include <algorithm>
#include <mutex>

#include "charts/ChartPane.h"
#include "charts/ChartTickView.h"
#include "charts/TickPricePane.h"
#include "charts/ChartWindowShared.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/DisplayList.h"
#include "platform/ui/controls/ControlTypes.h"

namespace {

constexpr int kMaxSpacing = 100;
// What the scale font must hold: the widest price label of the axis.
constexpr const char* kAxisProbe = "<<99.99999";

// Each call makes a font of its own; DrawChart keeps it in a local for as long as it is selected.
pf::Font BoldLegendFont() { return CreateFontByFace("Arial", 14, 700, 0); }
pf::Font SmallSeriesFont() { return CreateFontByFace("Arial", 13, 400, 0); }

}  // namespace

// ---------------------------------------------------------------- layout

void CChartTickView::UpdateBarMetrics() {
    // Held at 1 or more so the division below can't be by zero.
    const int w = std::max(1, BarSpacing);
    BarGap = ChartBarGap(w);
    // Whole bars only: 605 columns at a spacing of 6 give a page of 100, and the 5 columns left
    // over count for nothing.
    PageBars = std::max(0, CompressedColumnCount() / w);
    VisibleBarCount = PageBars;
    // The flag is only raised here; at spacing 1 it keeps the value it had.
    if (w > 1) CanZoomOut = 1;
}

// Measures the fonts in a memory DC and derives the margins from ChartRect, so ChartRect has to be
// current. PaneLock is taken twice, for the tab scan and for the captions, and isn't held while
// the text is measured.
void CChartTickView::RecalcChartLayout() {
    bool stacked = false;
    {
        std::scoped_lock g(PaneLock);
        for (const auto& pane : Panes)
            if (!pane->Tabs.empty()) stacked = true;
    }
    pf::MemoryDC dc;
    pf::Font old = SelectScaleFont(dc);
    const pf::SIZE ext = dc.GetTextExtent(kAxisProbe);
    TextHeight = ext.cy > 0 ? ext.cy : TextHeight;
    dc.SelectObject(old);
    DateAxisHeight = ext.cy + 2;
    PriceAxisWidth = ext.cx;
    // One pane with tabs is enough to reserve a full axis width on the left. With ChartRect from 0
    // to 800 and an axis 60 wide, the plot runs from 60 to 740, otherwise from 5 to 740.
    PlotLeft = ChartRect.left + (stacked ? PriceAxisWidth : 5);
    PlotRight = ChartRect.right - PriceAxisWidth;
    PlotBottom = ChartRect.bottom - DateAxisHeight;
    ClientRight = ChartRect.right;
    old = SelectValueFont(dc);
    const int line = dc.GetTextExtent("0").cy;
    // A measurement of zero leaves the previous line height in place.
    if (line > 0) LineHeight = line;
    dc.SelectObject(old);
    if (symbolEdit.GetSafeHwnd() != pf::HWND{}) symbolEdit.MoveWindow(PlotLeft, PlotTop, 50, 20);
    const pf::Font bold = BoldLegendFont();
    dc.SelectObject(bold);
    std::scoped_lock g(PaneLock);
    for (auto& pane : Panes) pane->LayoutCaptionRect(dc);
}

// The lambda hands UpdateBarMetrics to the shared reset code, so the page size can be worked out
// again from there. Without a window the rectangle stored by the last OnSize is used.
void CChartTickView::ResetScroll() {
    const pf::RECT client = GetSafeHwnd() != pf::HWND{} ? GetClientRect() : clientRect;
    ResetChartScroll(*this, *this, scrollBar, scrollMax, client, barCount, kMaxSpacing, kScrollBarHeight,
                     [this] { UpdateBarMetrics(); });
}

void CChartTickView::OnSize(pf::UINT type, int cx, int cy) {
    CFormViewUpdateWnd::OnSize(type, cx, cy);
    // Sizes that arrive before the view is set up go to the base class only.
    if (!Initialised) return;
    const pf::RECT client = GetSafeHwnd() != pf::HWND{} ? GetClientRect() : pf::RECT{0, 0, cx, cy};
    clientRect = client;
    LayoutChartClient(*this, *this, scrollBar, symbolEdit, client, kScrollBarHeight, 8);
    // The page follows the width even before the history is complete.
    UpdateBarMetrics();
    // The scroll position depends on the bar count, so it is reset only once bars are loaded.
    if (IsValid) ResetScroll();
    RedrawChart();
}

// ---------------------------------------------------------------- painting

void CChartTickView::RedrawChart() {
    // Nothing is drawn here: PaintTo sees the null chartLayer and builds a new one. The picture
    // has to go with it, since it was made from the old layer and would be drawn again.
    chartLayer = pf::Bitmap();
    frameLayer = pf::Bitmap();
    chartPicture.reset();
    if (GetSafeHwnd() != pf::HWND{}) Invalidate(true);
}

// PaintTo covers the chart with the finished layer; erasing first would only make it flicker.
bool CChartTickView::OnEraseBkgnd(pf::DC*) { return true; }

void CChartTickView::OnSetFocus(pf::Wnd* oldWnd) {
    CrosshairFresh = 1;
    CrosshairHidden = 1;
    if (GetSafeHwnd() != pf::HWND{}) Invalidate(true);
    CFormViewUpdateWnd::OnSetFocus(oldWnd);
}

// Draws in order of depth: frames, each pane's own content, overlays, then captions and tabs.
// PaintTo calls it with a memory DC, and only when IsValid is set.
void CChartTickView::DrawChart(pf::DC& dc) {
    const pf::Font bold = BoldLegendFont();
    const pf::Font scale = CreateChartFont(0);
    const pf::Font small = SmallSeriesFont();
    // The matching RestoreDC puts the former font back before the three local fonts are destroyed.
    const int save = dc.SaveDC();
    dc.SelectObject(bold);
    dc.SetBkColor(BackColor);
    const int first = FirstVisibleBar;
    std::scoped_lock panes(PaneLock);
    for (auto& pane : Panes) pane->DrawFrame(dc);
    {
        // Taken inside PaneLock and held only while values are drawn. Code that takes the two
        // locks the other way round could deadlock with this.
        std::scoped_lock data(dataLock);
        for (size_t i = 0; i < Panes.size(); ++i) {
            CChartPane& pane = *Panes[i];
            dc.SelectObject(scale);
            // Pane 0 has a path of its own: candles or a close line for a CTickPricePane,
            // DrawPrices for another type. The range steps below are skipped for it.
            if (i == 0) {
                if (auto* price = dynamic_cast<CTickPricePane*>(&pane)) {
                    if (IsCandleStyle())
                        price->DrawCandles(dc);
                    else
                        price->DrawCloseLine(dc);
                } else {
                    pane.DrawPrices(dc);
                }
                continue;
            }
            // The range must be settled first, own values and then overlays, because scale, grid
            // and study are drawn after it.
            pane.ComputeValueRange(first);
            pane.MergeOverlayRanges(first);
            pane.DrawPriceScale(dc);
            pane.DrawDateGrid(dc, false);
            dc.SelectObject(small);
            pane.DrawStudy(dc, first);
            pane.DrawLastBar(dc, first);
        }
        dc.SelectObject(scale);
        // A second pass, so that overlays lie above the content of the panes.
        for (auto& pane : Panes) {
            pane->DrawChildren(dc, first);
            pane->DrawChildrenLastBar(dc, first);
        }
    }
    dc.SelectObject(bold);
    for (auto& pane : Panes) {
        // The price pane's newest close: a marker on the axis or the caption line.
        const int x = pane->DrawCaptionLine(dc, 0);
        // Without a positive position the pane keeps its earlier CaptionX.
        if (x > 0) pane->CaptionX = x;
        pane->DrawChildrenCaptionLines(dc);
        pane->DrawTabStrip(dc);
    }
    // Where the readouts go on the finished drawing.
    for (auto& pane : Panes) pane->LayoutCaptionRect(dc);
    dc.RestoreDC(save);
}

void CChartTickView::PaintTo(pf::DC& dc) {
    const int entry = dc.SaveDC();
    if (chartLayer.IsNull()) {
        chartPicture.reset();
        // Sized by right and bottom, not by width and height, so chart coordinates are also bitmap
        // coordinates. At least 1 by 1, even for an empty rectangle.
        frameLayer = pf::Bitmap(std::max(1, static_cast<int>(ChartRect.right)),
                                std::max(1, static_cast<int>(ChartRect.bottom)));
        {
            pf::MemoryDC mem(&dc);
            mem.SelectObject(frameLayer);
            mem.FillSolidRect(ChartRect, BackColor);
            if (IsValid) DrawChart(mem);
        }
        // Assigned only after the drawing is complete; an exception in DrawChart leaves chartLayer
        // null.
        chartLayer = frameLayer;
    }
    // Kept between paints, so a moving crosshair costs no new picture.
    if (!chartPicture) chartPicture = pf::BitmapPicture(chartLayer);
    dc.DrawPicture(pf::RECT{0, 0, chartLayer.Width(), chartLayer.Height()}, chartPicture);
    // Assumed hidden until the crosshair has really been drawn below.
    CrosshairHidden = 1;
    if (CrosshairTracking == 1 && CrosshairPoint.x >= 0) {
        CrosshairFresh = 0;
        dc.SetROP2(pf::R2_NOTXORPEN);
        DrawCrosshairInfo(dc, CrosshairPoint);
        DrawCrosshairLines(dc, CrosshairPoint);
        CrosshairHidden = 0;
    }
    if (SplitterDragging != 0 && SplitterPane >= 0) {
        dc.SetROP2(pf::R2_NOTXORPEN);
        // Under R2_NOTXORPEN this pen turns the background into FrameColor. With a BackColor of
        // 0x000000 and a FrameColor of 0x808080 the pen is 0x7F7F7F, and the inverted XOR gives
        // 0x808080.
        dc.SelectObject(pf::Pen(pf::PS_SOLID, 0, 0xFFFFFF - (BackColor ^ FrameColor)));
        dc.MoveTo(ChartRect.left, SplitterPoint.y);
        dc.LineTo(ChartRect.right, SplitterPoint.y);
        SplitterFresh = 1;
    }
    // Ends the XOR mode before the scroll strip is drawn.
    dc.RestoreDC(entry);
    if (SymbolEntryShown == 1 && symbolEdit.GetSafeHwnd() != pf::HWND{}) symbolEdit.ShowWindow(pf::SW_SHOW);
    DrawScrollStrip(dc);
}

void CChartTickView::OnDraw(pf::DC* dc) {
    if (dc == nullptr) return;
    try {
        PaintTo(*dc);
    } catch (...) {
        // A failed paint leaves what the window showed; the next one starts from a new layer
        // (not asked for here, so a paint that keeps failing does not repeat itself).
        chartLayer = pf::Bitmap();
        frameLayer = pf::Bitmap();
        chartPicture.reset();
    }
}

void CChartTickView::DrawScrollStrip(pf::DC& dc) {
    // The mouse handlers take the same rectangle, so hits match what is drawn.
    const pf::RECT client = GetSafeHwnd() != pf::HWND{} ? GetClientRect() : clientRect;
    scrollBar.Draw(dc, CChartScrollStrip::StripRect(client));
}

// ---------------------------------------------------------------- scrolling

void CChartTickView::OnHScroll(pf::UINT code, pf::UINT pos, pf::Wnd*) {
    // Starts from the strip's own position. A code not listed leaves it as it is, but the chart is
    // still redrawn.
    int first = scrollBar.GetPos();
    switch (code) {
        case pf::SB_LINELEFT:
            if (first > ScrollMin) --first;
            break;
        case pf::SB_LINERIGHT:
            if (first < scrollMax) ++first;
            break;
        // Limited at the start: position 30 with a page of 50 would give -20 and becomes
        // ScrollMin.
        case pf::SB_PAGELEFT: first = std::max(ScrollMin, first - PageBars); break;
        case pf::SB_PAGERIGHT: first = std::min(scrollMax, first + PageBars); break;
        case pf::SB_LEFT: first = ScrollMin; break;
        case pf::SB_RIGHT: first = scrollMax; break;
        case pf::SB_THUMBPOSITION:
        case pf::SB_THUMBTRACK: first = static_cast<int>(pos); break;
        default: break;
    }
    // The strip keeps the last position where a whole page still shows bars.
    FirstVisibleBar = scrollBar.SetPos(first);
    CanScrollLeft = FirstVisibleBar != 0 ? 1 : 0;
    RedrawChart();
}

bool CChartTickView::StripLButtonDown(pf::POINT pt) {
    const pf::RECT strip = CChartScrollStrip::StripRect(GetSafeHwnd() != pf::HWND{} ? GetClientRect() : clientRect);
    const pf::UINT code = scrollBar.HitTest(strip, pt);
    // False tells the caller that the click was not on the strip.
    if (code == CChartScrollStrip::kNone) return false;
    if (code == pf::SB_THUMBTRACK) {
        if (scrollBar.BeginDrag(strip, pt)) {
            scrollDragging = 1;
            // With the capture, moves and the release still arrive when the pointer leaves the
            // window.
            if (GetSafeHwnd() != pf::HWND{}) SetCapture();
        }
        return true;
    }
    OnHScroll(code, 0, nullptr);
    return true;
}

bool CChartTickView::StripMouseMove(pf::POINT pt) {
    if (!scrollBar.IsDragging()) return false;
    const pf::RECT strip = CChartScrollStrip::StripRect(GetSafeHwnd() != pf::HWND{} ? GetClientRect() : clientRect);
    const int pos = scrollBar.DragPos(strip, pt);
    // OnHScroll drops the layer, so moves within one position are not passed on.
    if (pos != scrollBar.GetPos()) OnHScroll(pf::SB_THUMBTRACK, static_cast<pf::UINT>(pos), nullptr);
    return true;
}

bool CChartTickView::StripLButtonUp(pf::POINT pt) {
    if (!scrollBar.IsDragging()) return false;
    const pf::RECT strip = CChartScrollStrip::StripRect(GetSafeHwnd() != pf::HWND{} ? GetClientRect() : clientRect);
    // Read while the drag is still running; EndDrag comes after it.
    const int pos = scrollBar.DragPos(strip, pt);
    scrollBar.EndDrag();
    scrollDragging = 0;
    if (GetCapture() == this) pf::ReleaseCapture();
    OnHScroll(pf::SB_THUMBPOSITION, static_cast<pf::UINT>(pos), nullptr);
    return true;
}
