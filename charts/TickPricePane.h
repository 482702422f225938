#pragma once
// CTickPricePane: the price pane (pane 0) of the tick chart window. It draws the host's bars
// as a line through the closes (one point per tick; a pixel column holding several ticks as its
// first close, extremes and last close, the same pixels) or as candles of N ticks, fits its value
// range to them with a margin, shows the newest close as a caption line above the plot or as
// a marker on the value axis, and draws the data window of the bar under the crosshair. Its
// overlays and tab studies are the base's children. It keeps no state of its own.
//
// It reads the bars through the host's GetBars() (the tick view hands out ticks or candles)
// and the style through IsCandleStyle().
//
// Names kept once (the base's slot on the left, the tick chart's name on the right):
//   DrawPrices                -> DrawCandles in candle style, DrawCloseLine otherwise
//   DrawDataWindow            -> DrawReadout
//   GetLineCount              -> LegendLineCount
//   DrawCaptionLine (dc, x)   -> DrawLastValueMarker; the caption line itself is
//                                DrawCaptionText (DrawCaptionLine (DC) of the windows)
//   ComputeValueRange + margin -> FitValueRange;  MergeOverlayRanges -> SyncChildRanges
//   DrawPriceScale / DrawDateAxis -> DrawValueAxis / DrawTimeGrid
//   DrawCandle -> DrawBar;  DrawChildrenCaptionValues -> DrawChildLegends
//   CaptionRect -> legendRect;  CaptionLineRect -> captionRect;  CaptionX -> captionX
//   FormatPriceFraction -> FormatFractionDigits;  host LineHeight / TextHeight -> font1Height
//   / font2Height;  host VisibleBarCount -> pageBars;  host LegendBox -> legendBox
//
// Threading: UI thread, under the host's PaneLock and the tick view's data lock.
#include <string>

#include "charts/ChartPane.h"
#include "platform/gdi/DC.h"

class CTickPricePane : public CChartPane {
public:
    static constexpr int kKind = 2;
    static constexpr int kCandleLines = 8;  // rows of the data window in candle style
    static constexpr int kLineLines = 3;    // in close-line style

    explicit CTickPricePane(CChartHost* host);
    ~CTickPricePane() override;

    // Range, value axis, time grid and the bars in the host's style.
    void DrawPrices(pf::DC& dc) override;
    void DrawCloseLine(pf::DC& dc);
    void DrawCandles(pf::DC& dc);

    // The data window of the bar under the point; that bar's index, or -1.
    int DrawDataWindow(pf::DC& dc, pf::POINT point) override;
    int DrawReadout(pf::DC& dc, pf::POINT point) { return DrawDataWindow(dc, point); }
    int GetLineCount() override;
    int LegendLineCount() { return GetLineCount(); }

    // The value-axis marker of the newest close (legend box on, answers 0), else the caption
    // line (answers where it ended). 0 without bars.
    int DrawCaptionLine(pf::DC& dc, int x) override;
    int DrawLastValueMarker(pf::DC& dc, int x) { return DrawCaptionLine(dc, x); }
    // Caption and newest close above the plot; the x where the line ended.
    int DrawCaptionText(pf::DC& dc);

    // The range of the visible bars with its margin (decimal: a third of the range rounded up
    // to the cent; fractions: 1, 1/8 or 1/16), then the children's. False when there is
    // nothing to fit (no data, first bar past the bars).
    bool FitValueRange();
    // "%.4f", or "%.0f %s" with the fraction digits of the host's denominator.
    std::string PriceText(double value) const;
};

// The x at which `text` ends at x + width in the DC's font.
int AlignRightX(pf::DC& dc, int x, int width, const std::string& text);
