#pragma once
// The picture every chart benchmark draws: daily bars of a made-up MSFT in a slow wave with
// some noise, stamped one calendar day apart (28-day months), a price pane with a 20-bar moving
// average overlay, a volume pane and a MACD pane.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "chartdata/ChartPara.h"
#include "chartdata/ChartSingleQuote.h"
#include "charts/ChartHost.h"
#include "charts/ChartView.h"
#include "charts/PricePane.h"
#include "charts/StudyPane.h"
#include "platform/gdi/DC.h"

namespace chart_bench {

inline void FillBars(std::vector<CChartSingleQuote>& bars, int count) {
    int y = 2006, m = 1, d = 1;
    double p = 50;
    for (int i = 0; i < count; ++i) {
        const double open = p;
        p = std::max(5.0, p + std::sin(i * 0.05) * 0.7 + ((i * 7919) % 13 - 6) * 0.04);
        CChartSingleQuote b(open, p, std::max(open, p) + 0.3, std::min(open, p) - 0.3,
                            100000 + static_cast<uint32_t>((i * 7717) % 90000));
        b.SetDate(y, m, d);
        b.ComputeChange();
        bars.push_back(b);
        if (++d > 28) {
            d = 1;
            if (++m > 12) m = 1, ++y;
        }
    }
}

// The three panes and the moving average on a host whose bars are filled; the panes' ratios
// are the standard ones. Nothing is computed yet (the caller lays out first when it must).
inline void AddStudies(CChartHost& host) {
    host.OverlayDefaults[52].FromPara(CChartPara(52));
    for (int i = 0; i < 6; ++i) host.OverlayDefaults[52].SetEnabled(i, i == 0);
    host.OverlayDefaults[52].SetInt(0, 20);
    host.Panes.push_back(std::make_unique<CPricePane>(&host));
    host.Panes.push_back(std::make_unique<CStudyPane>(&host, 20));
    host.Panes.push_back(std::make_unique<CStudyPane>(&host, 19));
    host.ResetPaneRatios();
    host.Panes[0]->AddOverlay(CChartPara(52));
}

// The 20-bar moving average over the price pane a host already has, and a volume pane below
// it (the tick chart's pair); ratios reset.
inline void AddAverageAndVolume(CChartHost& host) {
    host.OverlayDefaults[52].FromPara(CChartPara(52));
    for (int i = 0; i < 6; ++i) host.OverlayDefaults[52].SetEnabled(i, i == 0);
    host.OverlayDefaults[52].SetInt(0, 20);
    host.Panes.push_back(std::make_unique<CStudyPane>(&host, 20));
    host.ResetPaneRatios();
    host.Panes[0]->AddOverlay(CChartPara(52));
}

// Every pane and its children computed as after a history load.
inline void Recalculate(CChartHost& host) {
    for (auto& pane : host.Panes) {
        pane->Recalculate(CStudyPane::kDataReady);
        pane->RecalculateChildren(CStudyPane::kDataReady);
    }
}

inline constexpr int kBars = 5000;
inline constexpr int kWidth = 1265;
inline constexpr int kHeight = 800;

// A bare host laid out as a kWidth x kHeight chart window in fit mode, kBars bars, its panes
// computed; Paint draws the chart layer as the window does.
struct HostChart {
    CChartHost host;
    CPricePane* price = nullptr;
    CStudyPane* volume = nullptr;
    CStudyPane* macd = nullptr;

    HostChart() {
        host.PlotLeft = 5;
        host.PlotTop = 8;
        host.PlotRight = kWidth - 60;
        host.PlotBottom = kHeight - 40;
        host.ClientRight = kWidth;
        host.ChartRect = {0, 0, kWidth, kHeight};
        host.BarSpacing = 1;
        host.BarGap = 0;
        host.FitMode = 1;
        host.FirstVisibleBar = 0;
        host.VisibleBarCount = kBars;
        host.PeriodCode = 61;
        host.BarMinutes = 0;
        host.Symbol = "USMSFT";
        FillBars(host.PriceBars, kBars);
        host.IsValid = 1;
        AddStudies(host);
        price = static_cast<CPricePane*>(host.Panes[0].get());
        volume = static_cast<CStudyPane*>(host.Panes[1].get());
        macd = static_cast<CStudyPane*>(host.Panes[2].get());
        Recalculate(host);
        pf::RecordingDC dc(kWidth, kHeight);
        for (auto& pane : host.Panes) pane->LayoutCaptionRect(dc);
    }

    void Paint(pf::DC& dc) {
        const int first = host.FirstVisibleBar;
        price->DrawFrame(dc);
        price->DrawPrices(dc);
        price->DrawChildren(dc, first);
        price->CaptionX = price->DrawCaptionLine(dc, 0);
        price->DrawChildrenCaptionLines(dc);
        for (CStudyPane* s : {volume, macd}) {
            s->ComputeValueRange(first);
            s->DrawFrame(dc);
            s->DrawPriceScale(dc);
            s->DrawDateGrid(dc, false);
            s->DrawStudy(dc, first);
            s->DrawCaptionLine(dc, 0);
        }
    }
};

// A chart window without its window: kBars fitted daily bars with the three panes, laid out in
// a width x height client area and painted once, so its chart layer is kept.
inline void SetUpView(CChartView2& v, int width, int height) {
    v.clientRect = {0, 0, width, height};
    v.ChartRect = {0, 0, width, height};
    v.FitMode = 1;
    v.PeriodCode = 61;
    v.Symbol = "USMSFT";
    FillBars(v.PriceBars, kBars);
    v.activeBarCount = kBars;
    v.IsValid = 1;
    AddStudies(v);
    v.RecalcChartLayout();
    v.ResetPaneRatios();
    v.FitOrScroll();
    Recalculate(v);
    pf::RecordingDC dc(width, height);
    v.PaintTo(dc);
}

}  // namespace chart_bench
