// CChartView2: plot layout, bar spacing, zoom, scroll, fit mode, window links and the end of
// the window's subscriptions.
#include <algorithm>
#include <cstring>
#include <string>

#include "charts/ChartPane.h"
#include "charts/ChartSymbols.h"
#include "charts/ChartView.h"
#include "charts/ChartViewDoc.h"
#include "charts/ChartWindowShared.h"
#include "platform/gdi/DC.h"
#include "platform/ui/CmdTarget.h"
#include "shell/WindowLinks.h"

namespace {

// Bar spacing limits of the zoom commands.
constexpr int kMaxSpacing = 100;
// Spacing when fit mode is left with the fit command.
constexpr int kUnfitSpacing = 7;

}  // namespace

void CChartView2::UpdateBarGap() {
    const int s = std::max(1, BarSpacing);
    // Point and figure columns touch.
    BarGap = ChartStyle == 4 ? 0 : ChartBarGap(s);
    // Whole bars per page, rounded down: a column count of 700 at spacing 7 gives 100, at spacing
    // 8 gives 87. OnScrollRight stops by this number, so it must be renewed after each change of
    // spacing.
    PageBars = CompressedColumnCount() / s;
    VisibleBarCount = PageBars;
    // Zooming out is only ever enabled here. At spacing 1 the flag is left alone, as OnZoomOut
    // decides when the end is reached.
    if (s > 1) canZoomOut = 1;
}

void CChartView2::FitOrScroll() {
    // Before the window exists the stored rectangle stands in for the live one.
    const pf::RECT client = GetSafeHwnd() != pf::HWND{} ? GetClientRect() : clientRect;
    ResetChartScroll(*this, *this, scrollBar, scrollMax, client, activeBarCount, kMaxSpacing, kScrollBarHeight,
                     [this] { UpdateBarGap(); });
}

void CChartView2::RecalcChartLayout() {
    bool stacked = false;
    {
        pf::CsGuard g(PaneLock);
        for (const auto& pane : Panes)
            if (!pane->Tabs.empty()) stacked = true;
    }
    pf::MemoryDC dc;
    const pf::Font old = SelectScaleFont(dc);
    // The widest expected scale label sets the axis width. If it measures 60 by 13 in a chart area
    // from 0,0 to 800,600, the plot ends at x = 740 and y = 586. It starts at x = 60 when a pane
    // has tabs, which need a second scale's room on the left, otherwise at x = 2.
    const std::string probe = LegendBox == 1 ? "<<99.99999" : "<<99.999";
    const pf::SIZE ext = dc.GetTextExtent(probe);
    dc.SelectObject(old);
    DateAxisHeight = ext.cy + 1;
    PriceAxisWidth = ext.cx;
    PlotLeft = ChartRect.left + (stacked ? ext.cx : 2);
    PlotBottom = ChartRect.bottom - DateAxisHeight;
    PlotRight = ChartRect.right - ext.cx;
    ClientRight = ChartRect.right;
    // The legend lines are as high as font 1.
    {
        const pf::Font previous = SelectValueFont(dc);
        const int h = dc.GetTextExtent("0").cy;
        dc.SelectObject(previous);
        // A failed measurement keeps the previous heights instead of setting them to zero.
        if (h > 0) LineHeight = TextHeight = h;
    }
    if (symbolEdit.GetSafeHwnd() != pf::HWND{}) symbolEdit.MoveWindow(PlotLeft, PlotTop, 50, 20);
    pf::CsGuard g(PaneLock);
    for (auto& pane : Panes) pane->LayoutCaptionRect(dc);
}

// ---------------------------------------------------------------- zoom, scroll, fit

namespace {

void StoreZoom(CChartView2& view, int spacing, int fit) {
    CChartViewDoc* doc = view.GetChartDoc();
    // An unchanged zoom is not written again, so repeating a zoom key at its limit does not
    // rewrite the file each time.
    if (doc == nullptr || (doc->barSpacing == spacing && doc->fitMode == fit)) return;
    doc->barSpacing = spacing;
    doc->fitMode = fit;
    view.WriteWindowDocument(*doc);
}

}  // namespace

void CChartView2::OnZoomIn() {
    // Zooming in from fit mode leaves it at spacing 1, the smallest step, and makes all the bars
    // scrollable again.
    if (FitMode == 1) {
        BarSpacing = 1;
        FitMode = 0;
        scrollMax = activeBarCount;
    } else {
        ++BarSpacing;
    }
    // The limit matters for the file too: the document refuses to load a bar spacing outside
    // 1..100. Going from 99 to 100 already disables the command.
    if (BarSpacing >= kMaxSpacing) {
        BarSpacing = kMaxSpacing;
        canZoomIn = 0;
    }
    canZoomOut = 1;
    UpdateBarGap();
    FitOrScroll();
    StoreZoom(*this, BarSpacing, FitMode);
    RedrawChart();
}

void CChartView2::OnZoomOut() {
    --BarSpacing;
    // The step below 1 becomes fit mode, except for point and figure. From 2 the first call gives
    // spacing 1 with the command still enabled, and the second keeps 1, disables it and turns fit
    // mode on.
    if (BarSpacing < 1) {
        BarSpacing = 1;
        canZoomOut = 0;
        if (ChartStyle != 4) FitMode = 1;
    }
    canZoomIn = 1;
    UpdateBarGap();
    FitOrScroll();
    StoreZoom(*this, BarSpacing, FitMode);
    RedrawChart();
}

void CChartView2::OnScrollLeft() {
    if (FirstVisibleBar > 0) {
        --FirstVisibleBar;
        scrollBar.SetPos(FirstVisibleBar);
        RedrawChart();
    } else {
        // The command is disabled by the first try at the edge, not by the step that reaches it.
        // Either way the opposite direction is enabled.
        canScrollLeft = 0;
    }
    canScrollRight = 1;
}

void CChartView2::OnScrollRight() {
    // With scrollMax 500 and 100 bars per page, the last step goes from 399 to 400, where the page
    // ends at the last bar.
    if (FirstVisibleBar + PageBars < scrollMax) {
        ++FirstVisibleBar;
        scrollBar.SetPos(FirstVisibleBar);
        RedrawChart();
    } else {
        canScrollRight = 0;
    }
    canScrollLeft = 1;
}

void CChartView2::OnFitToWindow() {
    if (FitMode == 1) {
        FitMode = 0;
        BarSpacing = kUnfitSpacing;
        UpdateBarGap();
    } else {
        BarSpacing = 1;
        UpdateBarGap();
        FitMode = 1;
    }
    if (IsValid) {
        FitOrScroll();
        RedrawChart();
    }
    // Stored even when no data is loaded, so the choice is kept although nothing was laid out or
    // redrawn.
    StoreZoom(*this, BarSpacing, FitMode);
}

void CChartView2::OnUpdateZoomIn(pf::CmdUI* ui) { ui->Enable(canZoomIn != 0); }
void CChartView2::OnUpdateZoomOut(pf::CmdUI* ui) { ui->Enable(canZoomOut != 0); }
void CChartView2::OnUpdateScrollLeft(pf::CmdUI* ui) { ui->Enable(canScrollLeft != 0); }
void CChartView2::OnUpdateScrollRight(pf::CmdUI* ui) { ui->Enable(canScrollRight != 0); }
void CChartView2::OnUpdateFitToWindow(pf::CmdUI* ui) { ui->SetCheck(FitMode == 1 ? 1 : 0); }

// ---------------------------------------------------------------- links

void CChartView2::BroadcastSymbolOnce() {
    if (linkBroadcastPending == 0) return;
    // Cleared before sending, so a call arriving during the broadcast does not send again. A
    // symbol of another kind uses up the request without a broadcast.
    linkBroadcastPending = 0;
    if (SymbolKind != kChartSymbolStock && SymbolKind != kChartSymbolOption && SymbolKind != kChartSymbolFutures)
        return;
    BroadcastLinkSymbol(this, Symbol.c_str(), EntryType());
}

// ---------------------------------------------------------------- the end

void CChartView2::OnDestroy() {
    // Each release must name the same key, kind and period as its subscription. A spread gives up
    // its composite series and the live quotes of both legs; a plain chart gives up its series
    // and, where present, VWAP and the compare symbol.
    if (IsSpreadChart()) {
        UnsubscribeComposite(SpreadKey, BarMinutes);
        UnsubscribeSeries(Symbol2, Symbol2Kind, kChartPeriodLiveQuote);
        UnsubscribeSeries(Symbol, SymbolKind, kChartPeriodLiveQuote);
    } else {
        UnsubscribeSeries(Symbol, SymbolKind, PeriodCode);
        if (!VwapKey.empty()) UnsubscribeVwap(Symbol, SymbolKind);
        std::string compareKey;
        int compareKind = 1;
        {
            pf::CsGuard g(PaneLock);
            if (!Panes.empty())
                if (const CChartPara* compare = CompareOverlay()) {
                    // The name and kind are copied under the lock, because the overlay belongs to
                    // the panes and the release below runs after the lock is gone. An empty name
                    // means there is no overlay.
                    compareKey = compare->GetName();
                    compareKind = compare->GetCompareFlag();
                }
        }
        if (!compareKey.empty()) {
            {
                pf::CsGuard g(barLock);
                CompareBars.clear();
            }
            UnsubscribeSeries(compareKey, compareKind, PeriodCode);
        }
    }
    // The link group is left before the base class handles the end of the window.
    LeaveLinkGroup(this);
    CFormViewUpdateWnd::OnDestroy();
}
