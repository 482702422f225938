// CChartView2: painting (a cached chart layer and a live layer over it), sizing, and the scroll strip.
//
// The chart layer (frames, scales, every series, captions) is drawn only after RedrawChart
// dropped it; each paint puts its picture on the paint DC as one shared command and draws the
// live layer (newest segments and last-value markers) and the crosshair readouts over it, so
// a tick costs the live layer alone, however many bars the chart layer holds. (The display
// lists need no second frame bitmap for that: the paint DC itself is the frame, and a paint
// that fails drops it and shows the previous picture.)
#include <algorithm>
#include <utility>

#include "charts/ChartDrawings.h"
#include "charts/ChartPane.h"
#include "charts/ChartView.h"
#include "charts/ChartViewDoc.h"
#include "charts/ChartWindowShared.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/DisplayList.h"
#include "platform/ui/controls/ControlTypes.h"

namespace {

pf::Font BoldCaptionFont() { return CreateFontByFace("Arial", 14, 700, 0); }
pf::Font LiveValueFont() { return CreateFontByFace("Arial", 13, 400, 0); }

// The picture of `layer`, made again only when the layer is a new one.
const std::shared_ptr<const pf::DisplayList>& KeptPicture(const pf::Bitmap& layer, pf::Bitmap& madeFrom,
                                                        std::shared_ptr<const pf::DisplayList>& picture) {
    if (!picture || madeFrom.Data() != layer.Data()) {
        picture = pf::BitmapPicture(layer);
        madeFrom = layer;
    }
    return picture;
}

pf::RECT LayerRect(const pf::Bitmap& layer) { return pf::RECT{0, 0, layer.Width(), layer.Height()}; }

}  // namespace

// ---------------------------------------------------------------- the two layers

void CChartView2::PaintPanes(pf::DC& dc) {
    const pf::Font bold = BoldCaptionFont();
    const pf::Font normal = LiveValueFont();
    const pf::Font scale = CreateChartFont(0);
    const int save = dc.SaveDC();
    dc.SetBkColor(BackColor);
    const int first = FirstVisibleBar;
    {
        pf::CsGuard panes(PaneLock);
        for (auto& pane : Panes) pane->DrawFrame(dc);
        {
            pf::CsGuard bars(barLock);
            for (size_t i = 0; i < Panes.size(); ++i) {
                CChartPane& pane = *Panes[i];
                dc.SelectObject(scale);
                if (i == 0) {
                    pane.DrawPrices(dc);
                    continue;
                }
                pane.ComputeValueRange(first);
                pane.MergeOverlayRanges(first);
                pane.DrawPriceScale(dc);
                pane.DrawDateGrid(dc, false);
                dc.SelectObject(normal);
                pane.DrawStudy(dc, first);
            }
            for (auto& pane : Panes) pane->DrawChildren(dc, first);
        }
        if (CChartViewDoc* doc = GetChartDoc()) DrawAllDrawings(*this, dc, *doc, hitSegments);
        else PreDayLineShown.fill(0);
        dc.SelectObject(bold);
        for (auto& pane : Panes) {
            const int x = pane->DrawCaptionLine(dc, 0);
            if (x > 0) pane->CaptionX = x;
            pane->DrawChildrenCaptionLines(dc);
            pane->DrawTabStrip(dc);
        }
        // The live layer keeps off the legend boxes; the panes may have moved since the last
        // layout, so the boxes are placed again on the finished drawing.
        for (auto& pane : Panes) pane->LayoutCaptionRect(dc);
    }
    dc.RestoreDC(save);
}

bool CChartView2::PaintLiveUpdate(pf::DC& dc, bool mayDropLayer) {
    const pf::Font normal = LiveValueFont();
    const pf::Font scale = CreateChartFont(0);
    const int save = dc.SaveDC();
    dc.SelectObject(normal);
    dc.SetBkColor(BackColor);
    const int first = FirstVisibleBar;
    bool scaleLost = false;
    {
        pf::CsGuard panes(PaneLock);
        pf::CsGuard bars(barLock);
        // The legend boxes keep the chart layer's picture. Leaving them out of the clip gives
        // what restoring each box after its pane would, without copying the chart layer's
        // drawing under the boxes on every tick.
        for (auto& pane : Panes) {
            const pf::RECT box = pane->CaptionRect.Normalized();
            if (!box.IsEmpty()) dc.ExcludeClipRect(box);
        }
        // A pane whose newest value is off even a layer built this very paint (one too short
        // for its band) is not mended by building again: it is kept with the layer and not
        // asked about until the next build.
        if (!mayDropLayer) layerUnmendable_.clear();
        const auto lost = [&](const CChartPane* pane, int part) {
            const std::pair<const CChartPane*, int> key{pane, part};
            if (!mayDropLayer) {
                layerUnmendable_.push_back(key);
                return false;
            }
            return std::find(layerUnmendable_.begin(), layerUnmendable_.end(), key) == layerUnmendable_.end();
        };
        for (auto& pane : Panes) {
            if (pane->DrawLastBar(dc, first) == 1 && lost(pane.get(), 0)) {
                scaleLost = true;
                break;
            }
            dc.SelectObject(scale);
            pane->DrawCaptionLine(dc, 0);
            if (pane->DrawChildrenLastBar(dc, first) == 1 && lost(pane.get(), 1)) {
                scaleLost = true;
                break;
            }
            pane->DrawChildrenCaptionLines(dc);
            dc.SelectObject(normal);
        }
    }
    dc.RestoreDC(save);
    // A layer built in this very paint already holds the newest scale: dropping it again would
    // rebuild on every paint wherever a pane is too short to keep its last value inside.
    if (scaleLost) {
        RedrawChart();
        return false;
    }
    UpdateTitle();
    return true;
}

// ---------------------------------------------------------------- one paint

void CChartView2::PaintTo(pf::DC& dc) {
    const bool hasWindow = GetSafeHwnd() != pf::HWND{};
    const pf::RECT client = hasWindow ? GetClientRect() : clientRect;
    const int entry = dc.SaveDC();
    try {
        const bool rebuilt = chartLayer.IsNull();
        if (rebuilt) {
            chartPicture.reset();
            chartPictureOf = pf::Bitmap();
            pf::Bitmap layer(std::max(1, static_cast<int>(ChartRect.right)),
                             std::max(1, static_cast<int>(ChartRect.bottom)));
            {
                pf::MemoryDC mem(&dc);
                mem.SelectObject(layer);
                mem.FillSolidRect(ChartRect, BackColor);
                if (IsValid) PaintPanes(mem);
            }
            chartLayer = layer;
        }
        // The frame: the kept chart layer with the live layer over it.
        dc.DrawPicture(LayerRect(chartLayer), KeptPicture(chartLayer, chartPictureOf, chartPicture));
        PaintLiveUpdate(dc, !rebuilt);
        if (CrosshairTracking == 1 && CrosshairPoint.x > 0) {
            dc.SetROP2(pf::R2_NOTXORPEN);
            CrosshairFresh = 0;
            CrosshairHidden = 1;
            DrawCrosshairInfo(dc, CrosshairPoint);
            DrawCrosshair(dc, CrosshairPoint, true);
        }
        dc.RestoreDC(entry);
    } catch (...) {
        // The half-drawn frame is dropped: the window keeps what it showed last (without a
        // window, the chart layer alone).
        dc.RestoreDC(entry);
        if (auto* recording = dynamic_cast<pf::RecordingDC*>(&dc)) recording->Clear();
        const auto shown = hasWindow ? GetPicture() : nullptr;
        if (shown) {
            dc.DrawPicture(pf::RECT{0, 0, std::max(1, static_cast<int>(client.right)),
                                    std::max(1, static_cast<int>(client.bottom))},
                           shown);
            return;
        }
        if (!chartLayer.IsNull())
            dc.DrawPicture(LayerRect(chartLayer), KeptPicture(chartLayer, chartPictureOf, chartPicture));
    }

    const int save = dc.SaveDC();
    dc.SetROP2(pf::R2_NOTXORPEN);
    if (DrawTool != 0 && ToolAnchor.x >= 0 && ToolEnd.x >= 0)
        DrawRubberBand(*this, dc, ToolAnchor, ToolEnd, XorColor());
    if (SplitterDragging != 0 && SplitterPane >= 0) {
        dc.SelectObject(pf::Pen(pf::PS_SOLID, 0, 0xFFFFFF - (BackColor ^ FrameColor)));
        dc.MoveTo(ChartRect.left, SplitterPoint.y);
        dc.LineTo(ChartRect.right, SplitterPoint.y);
        SplitterFresh = 0;
    }
    dc.RestoreDC(save);
    if (SymbolEntryShown == 1 && symbolEdit.GetSafeHwnd() != pf::HWND{}) symbolEdit.ShowWindow(pf::SW_SHOW);
    DrawScrollStrip(dc);
}

void CChartView2::OnDraw(pf::DC* dc) {
    if (dc == nullptr) return;
    try {
        PaintTo(*dc);
    } catch (...) {
    }
}

void CChartView2::DrawScrollStrip(pf::DC& dc) {
    const pf::RECT client = GetSafeHwnd() != pf::HWND{} ? GetClientRect() : clientRect;
    scrollBar.Draw(dc, CChartScrollStrip::StripRect(client));
}

// ---------------------------------------------------------------- size and scroll

void CChartView2::OnSize(pf::UINT type, int cx, int cy) {
    CFormViewUpdateWnd::OnSize(type, cx, cy);
    if (!Initialised) return;
    const pf::RECT client = GetSafeHwnd() != pf::HWND{} ? GetClientRect() : pf::RECT{0, 0, cx, cy};
    clientRect = client;
    LayoutChartClient(*this, *this, scrollBar, symbolEdit, client, kScrollBarHeight, 3);
    if (IsValid) FitOrScroll();
    RedrawChart();
}

void CChartView2::OnHScroll(pf::UINT code, pf::UINT pos, pf::Wnd*) {
    int first = scrollBar.GetPos();
    switch (code) {
        case pf::SB_LINELEFT: first = std::max(ScrollMin, first - 1); break;
        case pf::SB_LINERIGHT: first = std::min(scrollMax, first + 1); break;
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
    canScrollLeft = FirstVisibleBar != 0 ? 1 : 0;
    RedrawChart();
}

// ---------------------------------------------------------------- the strip's mouse

bool CChartView2::StripLButtonDown(pf::POINT pt) {
    const pf::RECT strip = CChartScrollStrip::StripRect(GetClientRect());
    const pf::UINT code = scrollBar.HitTest(strip, pt);
    if (code == CChartScrollStrip::kNone) return false;
    if (code == pf::SB_THUMBTRACK) {
        if (scrollBar.BeginDrag(strip, pt)) {
            scrollDragging = 1;
            SetCapture();
        }
        return true;
    }
    OnHScroll(code, 0, nullptr);
    return true;
}

bool CChartView2::StripMouseMove(pf::POINT pt) {
    if (!scrollBar.IsDragging()) return false;
    const pf::RECT strip = CChartScrollStrip::StripRect(GetClientRect());
    const int pos = scrollBar.DragPos(strip, pt);
    if (pos != scrollBar.GetPos()) OnHScroll(pf::SB_THUMBTRACK, static_cast<pf::UINT>(pos), nullptr);
    return true;
}

bool CChartView2::StripLButtonUp(pf::POINT pt) {
    if (!scrollBar.IsDragging()) return false;
    const pf::RECT strip = CChartScrollStrip::StripRect(GetClientRect());
    const int pos = scrollBar.DragPos(strip, pt);
    scrollBar.EndDrag();
    scrollDragging = 0;
    pf::ReleaseCapture();
    OnHScroll(pf::SB_THUMBPOSITION, static_cast<pf::UINT>(pos), nullptr);
    return true;
}
