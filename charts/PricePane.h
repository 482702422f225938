#pragma once
// CPricePane: the top pane of a chart window. It draws the charted bars in one of four styles
// (OHLC bars, candles, close line, point and figure), fits its value range to the visible bars
// and its overlays, shows the last price as a caption line above the plot or as a tag on the
// price scale, and draws the data window (the values of the bar under the mouse). The newest
// bar is left to DrawLastBar so a live update repaints only that bar.
//
// Threading: UI thread, under the host's PaneLock.
#include <string>

#include "charts/ChartPane.h"

class CPointFigureColumn;

class CPricePane : public CChartPane {
public:
    static constexpr int kLineCount = 8;  // rows of the data window before the overlays'

    CPricePane(CChartHost* host, int kind = 1);
    ~CPricePane() override;

    // Fits the range, places the data window, draws scale, date axis and every visible bar
    // except the newest.
    void DrawPrices(pf::DC& dc) override;
    // The newest bar alone. 1: it no longer fits the range and the pane must be repainted.
    int DrawLastBar(pf::DC& dc, int index) override;
    // The caption line (returns where it ended, -1 without bars) or the price tag (0).
    int DrawCaptionLine(pf::DC& dc, int x) override;
    // The data window of the bar under the point; that bar's index, or -1.
    int DrawDataWindow(pf::DC& dc, pf::POINT point) override;
    int GetLineCount() override { return kLineCount; }

    // One column of X (rising) or O (falling) boxes at slot `index`.
    void DrawPointFigureColumn(pf::DC& dc, const CPointFigureColumn& column, int index);

    // The price texts of the pane, shared with the data window and the tag.
    std::string PriceText(double value) const;  // "%.4f" or "%.0f %s"
    // The range fit DrawPrices performs (steps 1 and 2), without drawing. False when the bars
    // give no range (nothing visible, invalid host).
    bool FitValueRange();

private:
    int SlotOf(int index) const;  // the pixel slot of a bar, compressed or not
    int CloseX(int slot) const;
};
