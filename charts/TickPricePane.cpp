/*
 * Draws a chart's prices as candles or as a line of closes, along with the data window for a
 * point, the last-value marker and the caption line. Both price drawings call FitValueRange first,
 * as it checks the bars and sets MinValue and MaxValue; then they draw the scale and date axis and
 * walk the bars through ForVisibleBars. In fit mode that helper squeezes bars into columns, and
 * DrawDataWindow applies the reverse mapping to find the bar at a point. Bars and settings are
 * fetched from Host on each call.
 */
#include "charts/TickPricePane.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "chartdata/ChartSingleQuote.h"
#include "charts/ChartHost.h"
#include "charts/DcState.h"

namespace {

constexpr pf::COLORREF kWhite = pf::RGB(255, 255, 255);
constexpr pf::COLORREF kBlack = pf::RGB(0, 0, 0);
constexpr pf::COLORREF kMarkerGreen = pf::RGB(0, 255, 0);
constexpr pf::COLORREF kMarkerBlue = pf::RGB(0, 0, 255);
constexpr int kMarkerHeight = 15;  // the marker box spans y - 7 .. y + 8

// A row or column from a double that may lie far off (or be not a number).
int ToInt(double v) {
    // Only a NaN differs from itself. The clamp would let it through to a cast that is undefined,
    // while 1e9 either way fits a 32-bit int.
    if (!(v == v)) return 0;
    return static_cast<int>(std::clamp(v, -1e9, 1e9));
}

template <typename... Args>
std::string Format(const char* fmt, Args... args) {
    char buf[160];
    std::snprintf(buf, sizeof buf, fmt, args...);
    return buf;
}

std::string VolumeText(uint32_t volume, bool millions) {
    // The short form starts above one million: 2500000 gives "2.50M", but exactly 1000000 is still
    // written out in full.
    if (millions && volume > 1000000) return Format("%0.2fM", volume / 1000000.0);
    return Format("%ld", static_cast<long>(volume));
}

}  // namespace

int AlignRightX(pf::DC& dc, int x, int width, const std::string& text) {
    // With a width of 30 and a text 22 wide the text starts at x + 8; a text wider than the column
    // starts left of x.
    return x + width - dc.GetTextExtent(text).cx;
}

CTickPricePane::CTickPricePane(CChartHost* host) : CChartPane(host) { Kind = kKind; }

CTickPricePane::~CTickPricePane() = default;

std::string CTickPricePane::PriceText(double value) const {
    const int q = Host->PriceDenominator;
    if (q == 1) return Format("%.4f", value);
    // The floor keeps "%.0f" from rounding up: 27.75 must give 27 before its fraction, not 28.
    return Format("%.0f %s", std::floor(value), FormatPriceFraction(value, q).c_str());
}

int CTickPricePane::GetLineCount() { return Host->IsCandleStyle() ? kCandleLines : kLineLines; }

// ---------------------------------------------------------------------------------------------
// Range

bool CTickPricePane::FitValueRange() {
    if (!Host->IsValid) return false;
    const ChartActiveBars bars = Host->GetBars();
    const int first = Host->FirstVisibleBar;
    const int n = bars.size();
    // On false the old MinValue and MaxValue stay as they are, and the callers draw nothing, not
    // even the scale.
    if (bars.isColumns || first < 0 || first >= n) return false;
    // At least one bar is measured even when the visible count is 0, so hi and lo always come from
    // a real bar.
    const int end = std::min(n, first + std::max(Host->VisibleBarCount, 1));
    double hi = bars.bars[static_cast<size_t>(first)].GetHigh();
    double lo = bars.bars[static_cast<size_t>(first)].GetLow();
    for (int i = first + 1; i < end; ++i) {
        hi = std::max(hi, bars.bars[static_cast<size_t>(i)].GetHigh());
        lo = std::min(lo, bars.bars[static_cast<size_t>(i)].GetLow());
    }
    const double r = hi - lo;
    if (Host->PriceDenominator == 1) {
        // A third of the range, rounded up to the cent; a flat range still gets a cent, so the
        // scale has steps and the prices do not sit on one row at the top.
        double m = std::ceil(r / 3 * 100) / 100;
        if (!(m > 0)) m = 0.01;
        hi += m;
        lo = std::floor((lo - m) * 100) / 100;
    } else {
        // Fractional prices get a fixed margin by range: 3 gives 1, 0.75 gives 0.125 and 0.25
        // gives 0.0625. A range of exactly 1 falls in the middle case, and a flat one still gets
        // 0.0625.
        const double m = r > 1 ? 1.0 : r >= 0.5 ? 0.125 : 0.0625;
        hi += m;
        lo -= m;
    }
    MaxValue = hi;
    MinValue = lo;
    MergeOverlayRanges(first);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Bars

void CTickPricePane::DrawPrices(pf::DC& dc) {
    if (Host->IsCandleStyle())
        DrawCandles(dc);
    else
        DrawCloseLine(dc);
}

namespace {

// The columns of the visible bars: the bar index itself, or in fit mode the squeezed column.
template <typename F>
void ForVisibleBars(const CChartHost& host, int n, F&& f) {
    const int first = host.FirstVisibleBar;
    const int end = std::min(n, first + std::max(host.VisibleBarCount, 0));
    const double perColumn = host.BarsPerSlot();
    for (int i = first; i < end; ++i) {
        // With 4 bars per column, bars 6 to 9 all give column 2 (6 / 4 + 0.5 = 2.0, 9 / 4 + 0.5 =
        // 2.75) and bar 10 starts column 3. The perColumn test keeps out a division by zero.
        const int column = host.IsFitMode() && perColumn > 0 ? ToInt(i / perColumn + 0.5) : i;
        f(i, column);
    }
}

}  // namespace

void CTickPricePane::DrawCloseLine(pf::DC& dc) {
    if (!FitValueRange()) return;
    DrawPriceScale(dc);
    DrawDateAxis(dc, true);
    const ChartActiveBars bars = Host->GetBars();
    CDcState keep(dc);
    dc.SelectObject(pf::Pen(pf::PS_SOLID, 0, Host->DownColor));
    // Moves the point to the middle of the bar's drawn width: a spacing of 8 with a gap of 2 gives
    // 3.
    const int offset = (Host->BarSpacing - Host->BarGap) / 2;
    // A fitted chart puts many ticks into one pixel column. Their segments are vertical at one
    // x, so the column is drawn as its first close, its two extremes and its last close: the
    // same pixels as a segment per tick. The newest column is drawn tick by tick, as a line
    // leaves out its last point and which one that is depends on the order of the ticks.
    std::vector<pf::POINT> path;
    // A flushed column adds at most four points: first, two extremes and last. This is only a
    // reservation, so the newest column may outgrow it.
    path.reserve(static_cast<size_t>(std::max(0, std::min(bars.size(), Host->CompressedColumnCount() * 4 + 8))));
    auto add = [&](int x, int y) {
        // Drops a point equal to the one before it, so a column whose ticks share one row shrinks
        // to a single point.
        if (path.empty() || path.back().x != x || path.back().y != y) path.push_back({x, y});
    };
    int columnX = 0;
    // Index of the first bar in the open column; -1 until a bar has been seen.
    int columnStart = -1;
    int firstY = 0, lowY = 0, highY = 0, lastY = 0;
    auto flush = [&] {
        // The first close joins the line to the column before and the last close to the one after,
        // so both keep their places. Closes at rows 50, 40, 70, 60 give just those four points;
        // 50, 70, 40 ends on its low row and gives 50, 70, 40.
        add(columnX, firstY);
        // The extreme reached last leads on to the last close.
        if (lastY == lowY) {
            add(columnX, highY);
        } else if (lastY == highY) {
            add(columnX, lowY);
        } else {
            add(columnX, lowY);
            add(columnX, highY);
        }
        add(columnX, lastY);
    };
    ForVisibleBars(*Host, bars.size(), [&](int i, int column) {
        const int x = BarToX(column) + offset;
        const int y = PriceToY(bars.bars[static_cast<size_t>(i)].GetClose());
        if (columnStart >= 0 && x == columnX) {
            lowY = std::min(lowY, y);
            highY = std::max(highY, y);
            lastY = y;
            return;
        }
        // A column is flushed only once a bar with another x arrives, so the newest one is still
        // open when the walk ends and is added by the loop below.
        if (columnStart >= 0) flush();
        columnX = x;
        columnStart = i;
        firstY = lowY = highY = lastY = y;
    });
    if (columnStart < 0) return;
    // Must be the same end as in ForVisibleBars, or the newest column would lose ticks or take in
    // bars that are not visible.
    const int end = std::min(bars.size(), Host->FirstVisibleBar + std::max(Host->VisibleBarCount, 0));
    for (int i = columnStart; i < end; ++i) {
        const int y = PriceToY(bars.bars[static_cast<size_t>(i)].GetClose());
        // Tick by tick: a repeated close is no point of its own, as a segment of no length draws nothing.
        add(columnX, y);
    }
    // One point makes no line: a polyline needs at least two. The path can't be empty here, since
    // the loop above ran for at least one bar.
    if (path.size() == 1) return;
    dc.Polyline(path);
}

void CTickPricePane::DrawCandles(pf::DC& dc) {
    if (!FitValueRange()) return;
    DrawPriceScale(dc);
    DrawDateAxis(dc, true);
    const ChartActiveBars bars = Host->GetBars();
    CDcState keep(dc);
    // The pen and brush are selected once for the whole walk, ahead of the DrawCandle calls.
    dc.SelectObject(pf::Pen(pf::PS_SOLID, 1, Host->DownColor));
    dc.SelectObject(pf::Brush(Host->DownColor));
    ForVisibleBars(*Host, bars.size(),
                   [&](int i, int column) { DrawCandle(dc, bars.bars[static_cast<size_t>(i)], column); });
}

// ---------------------------------------------------------------------------------------------
// Data window

int CTickPricePane::DrawDataWindow(pf::DC& dc, pf::POINT point) {
    // Returns the index of the bar at the point, or -1 when there is none. The spacing test also
    // guards the division below.
    if (!Host->IsValid || Host->BarSpacing <= 0) return -1;
    // A point left of the first slot is no bar (integer division alone would give slot 0).
    const int dx = point.x - Host->PlotLeft - 2;
    if (dx < 0) return -1;
    int index = Host->FirstVisibleBar + dx / Host->BarSpacing;
    // Up to here index is a column; this turns it back into a bar. With 4 bars per column, column
    // 2 gives 8.5, cut to bar 8, which is one of the bars 6 to 9 drawn there.
    if (Host->IsFitMode()) index = ToInt(Host->BarsPerSlot() * index + 0.5);
    const ChartActiveBars bars = Host->GetBars();
    if (bars.isColumns || index < 0 || index >= bars.size()) return -1;
    const pf::RECT box = CaptionRect.Normalized();
    // A box taller than the pane is not drawn, but the caller still learns which bar the point is
    // on.
    if (box.Height() > Bottom - Top) return index;

    const CChartSingleQuote& bar = bars.bars[static_cast<size_t>(index)];
    CDcState keep(dc);
    dc.FillSolidRect(box, Host->TipBackColor);
    dc.FrameRect(box, pf::Brush(kBlack));
    Host->SelectValueFont(dc);
    dc.SetBkColor(Host->TipBackColor);
    dc.SetBkMode(pf::TRANSPARENT);

    const int lh = Host->LineHeight;
    auto row = [&](int k) { return box.top + k * lh; };
    // The bar supplies only its time text here, so the date in front of it is the current one of
    // the market chosen by the symbol's first two characters.
    const pf::LocalDateTime today = ChartMarketNow(std::string_view(Host->Symbol).substr(0, 2));
    const std::string date =
        Format("%04d%02d%02d %s", today.year, today.month, today.day, bar.GetTimeText());
    const bool candles = Host->IsCandleStyle();
    // This text sets the width of the label column: labels end at its right edge and values start
    // just past it, so both line up on every row.
    const char* widest = candles ? "%CH:" : "VOL:";
    const int w = dc.GetTextExtent(widest).cx;
    auto label = [&](int k, const std::string& text) {
        dc.SetTextColor(Host->DataWindowLabelColor);
        dc.TextOut(AlignRightX(dc, box.left + 2, w, text), row(k), text);
    };
    auto value = [&](int k, const std::string& text, pf::COLORREF colour) {
        dc.SetTextColor(colour);
        dc.TextOut(box.left + w + 3, row(k), text);
    };
    const pf::COLORREF text = Host->TipTextColor;

    if (candles) {
        const char* labels[] = {"Op:", "Hi:", "Lo:", "C:", "CH:", "%CH:", "VOL:"};
        for (int k = 0; k < 7; ++k) label(k + 1, labels[k]);
        dc.SetTextColor(text);
        dc.TextOut(box.left + (box.Width() - dc.GetTextExtent(date).cx) / 2, box.top + 1, date);
        const double prices[] = {bar.GetOpen(), bar.GetHigh(), bar.GetLow(), bar.GetClose()};
        for (int k = 0; k < 4; ++k) value(k + 1, PriceText(prices[k]), text);
        // An unchanged price counts as up.
        const pf::COLORREF changeColour = bar.GetChange() < 0 ? Host->DownColor : Host->UpColor;
        value(5, Format("%.4f", bar.GetChange()), changeColour);
        value(6, Format("%.4f", bar.GetPercentChange()), changeColour);
        value(7, VolumeText(bar.GetVolume(), true), text);
        // Row 0 holds the date and rows 1 to 7 the values, so the children continue at row 8; the
        // line style has two values and continues at row 3. Adding a row means moving this start
        // too.
        DrawChildrenCaptionValues(dc, index, box.left + 2, row(8));
    } else {
        label(1, "C:");
        label(2, "VOL:");
        dc.SetTextColor(text);
        dc.TextOut(box.left + 1, box.top + 1, date);
        value(1, PriceText(bar.GetClose()), text);
        value(2, VolumeText(bar.GetVolume(), false), text);
        DrawChildrenCaptionValues(dc, index, box.left + 2, row(3));
    }
    return index;
}

// ---------------------------------------------------------------------------------------------
// Last-value marker and caption line

int CTickPricePane::DrawCaptionLine(pf::DC& dc, int) {
    if (!Host->IsValid) return 0;
    const ChartActiveBars bars = Host->GetBars();
    const int n = bars.size();
    if (bars.isColumns || n < 1) return 0;
    // Without a legend box the caption text takes the marker's place, and its end x is returned;
    // the marker path returns 0.
    if (Host->LegendBox == 0) return DrawCaptionText(dc);

    const CChartSingleQuote& newest = bars.bars[static_cast<size_t>(n - 1)];
    const double v = newest.GetClose();
    // Candles compare the newest close with its own open. The line style compares it with the
    // close before, so it needs two bars. An equal price counts as rising.
    double reference = newest.GetOpen();
    if (!Host->IsCandleStyle()) {
        if (n < 2) return 0;
        reference = bars.bars[static_cast<size_t>(n - 2)].GetClose();
    }
    const bool rising = v >= reference;
    const int q = Host->PriceDenominator;
    std::string label;
    if (q != 1)
        label = Format("<<%.0f %s", std::floor(v), FormatPriceFraction(v, q).c_str());
    else
        label = Format(v >= 100 ? "<<%.2f" : "<<%.4f", v);

    int top = PriceToY(v) - 7;
    // Keeps the marker inside the pane. With Top 100 and Bottom 300, a price at row 103 moves the
    // top from 96 to 100, and one at row 298 moves it from 291 to 285. The bottom test comes last,
    // so it wins in a pane lower than the marker.
    if (top < Top) top = Top;
    if (top + kMarkerHeight > Bottom) top = Bottom - kMarkerHeight;
    CDcState keep(dc);
    dc.FillSolidRect(Host->PlotRight + 2, top, Host->ChartRect.right - Host->PlotRight - 4, Host->TextHeight,
                     rising ? kMarkerGreen : Host->DownColor);
    Host->SelectValueFont(dc);
    dc.SetBkMode(pf::TRANSPARENT);
    dc.SetTextColor(rising ? kMarkerBlue : kWhite);
    dc.TextOut(Host->PlotRight + 5, top, label);
    return 0;
}

int CTickPricePane::DrawCaptionText(pf::DC& dc) {
    const int y = Host->PlotTop + 2;
    CaptionX = Host->PlotLeft + 4;
    // Starts with no width; the right edge is set once the drawing has told where the text ends.
    CaptionLineRect = {CaptionX, y, CaptionX, y + Host->LineHeight};
    const ChartActiveBars bars = Host->GetBars();
    const bool shown = Host->IsValid && !bars.isColumns && bars.size() > 0;
    const double close = shown ? bars.bars[static_cast<size_t>(bars.size() - 1)].GetClose() : 0.0;
    // Null stands for "no close to show", which keeps it apart from a real price of 0. The pointer
    // is to a local, so it is good only during this call.
    CaptionX = DrawPriceCaptionLine(dc, CaptionX, y, shown ? &close : nullptr);
    CaptionLineRect.right = CaptionX;
    return CaptionX;
}
