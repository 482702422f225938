#pragma once
// A chart host filled by hand for pane tests: N bars with given prices and dates, a plot
// rectangle, and the host marked valid.
//
//     ChartTestHost host;                 // plot 0,0 - 600,400, spacing 6, gap 2, valid
//     host.AddBar(2026, 1, 5, 10.0, 11.0, 9.5, 10.5);         // daily bar
//     host.AddBar(2026, 1, 5, 9, 30, 10.0, 11.0, 9.5, 10.5);  // intraday bar
//     CChartPane pane(&host); pane.SetVerticalExtent(10, 300);
#include <cstdio>
#include <string>

#include "chartdata/ChartSingleQuote.h"
#include "charts/ChartHost.h"

class ChartTestHost : public CChartHost {
public:
    ChartTestHost(int plotLeft = 0, int plotTop = 0, int plotRight = 600, int plotBottom = 400) {
        PlotLeft = plotLeft;
        PlotTop = plotTop;
        PlotRight = plotRight;
        PlotBottom = plotBottom;
        ClientRight = plotRight + 60;
        ChartRect = {0, 0, ClientRight, plotBottom + 20};
        BarSpacing = 6;
        BarGap = 2;
        VisibleBarCount = (plotRight - plotLeft) / BarSpacing;
        IsValid = 1;
        PeriodCode = 61;
        BarMinutes = 0;
        Symbol = "USMSFT";
    }

    CChartSingleQuote& AddBar(int y, int mo, int d, int h, int mi, double open, double high,
                              double low, double close, uint32_t volume = 1000) {
        CChartSingleQuote b(open, close, high, low, volume);
        b.SetOpen(open);
        b.SetHigh(high);
        b.SetLow(low);
        b.SetClose(close);
        b.SetDate(y, mo, d);
        b.SetTime(h, mi, 0);
        char label[24];
        std::snprintf(label, sizeof label, "%02d/%02d %02d:%02d", mo, d, h, mi);
        b.SetTimeText(label);
        // The copy drops the change: computed on the stored bar.
        PriceBars.push_back(b);
        PriceBars.back().ComputeChange();
        return PriceBars.back();
    }
    CChartSingleQuote& AddBar(int y, int mo, int d, double open, double high, double low,
                              double close, uint32_t volume = 1000) {
        auto& b = AddBar(y, mo, d, 0, 0, open, high, low, close, volume);
        char label[24];
        std::snprintf(label, sizeof label, "%04d%02d%02d", y, mo, d);
        b.SetTimeText(label);
        return b;
    }
};
