/*
 * Turns the host's bars or point-and-figure columns into a value range, then into pixels.
 * FitValueRange sets MaxValue, MinValue and the place of CaptionRect, and DrawPrices runs it
 * before anything is drawn. DrawLastBar, the price tag and the data window do no fitting of their
 * own and work with what the last fit left, so they belong after a DrawPrices. When DrawLastBar
 * returns 1 the newest bar has outgrown that range and only a new fit helps. SlotOf and CloseX
 * turn bar numbers into horizontal positions, and DrawDataWindow goes the other way, from a pixel
 * to a bar.
 */
#include "charts/PricePane.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "chartdata/ChartSingleQuote.h"
#include "charts/ChartHost.h"
#include "charts/DcState.h"

namespace {

constexpr int kMaxBoxes = 10000;  // a box far too small for its column draws no more
constexpr pf::COLORREF kWhite = pf::RGB(255, 255, 255);
constexpr pf::COLORREF kBlack = pf::RGB(0, 0, 0);
constexpr pf::COLORREF kTagGreen = pf::RGB(0, 255, 0);
constexpr pf::COLORREF kTagBlue = pf::RGB(0, 0, 255);

// Keeps the sign: 1.25 gives 0.25 and -1.25 gives -0.25.
double Frac(double v) { return v - std::trunc(v); }

// A row or slot from a double that may lie far off (or be not a number).
int ToInt(double v) {
    // Only a NaN differs from itself. std::clamp would hand it through, and casting it to int is
    // undefined.
    if (!(v == v)) return 0;
    // The limit of 1e9 fits a 32-bit int, so the cast is defined for infinities too.
    return static_cast<int>(std::clamp(v, -1e9, 1e9));
}

// Halves go up, towards positive infinity: 2.5 becomes 3 and -2.5 becomes -2.
int RoundToInt(double v) { return ToInt(std::floor(v + 0.5)); }

// Text beyond 127 characters is cut off. The arguments pass through unchecked, so each must match
// its conversion in fmt.
template <typename... Args>
std::string Format(const char* fmt, Args... args) {
    char buf[128];
    std::snprintf(buf, sizeof buf, fmt, args...);
    return buf;
}

// The order of the tests matters: code 30 is picked out as a date with hour and minute before the
// test below 110 would reduce it to a bare date. Codes from 110 up also show seconds.
std::string ColumnDateText(int periodCode, int y, int mo, int d, int h, int mi, int s) {
    if (periodCode <= 5 || periodCode == 30)
        return Format("%04d%02d%02d %02d:%02d", y, mo, d, h, mi);
    if (periodCode < 110) return Format("%04d%02d%02d", y, mo, d);
    return Format("%04d%02d%02d %02d:%02d:%02d", y, mo, d, h, mi, s);
}

}  // namespace

CPricePane::CPricePane(CChartHost* host, int kind) : CChartPane(host) { Kind = kind; }

CPricePane::~CPricePane() = default;

// A denominator of 1 means decimal prices. Otherwise the whole part is floored and the rest is
// left to FormatPriceFraction.
std::string CPricePane::PriceText(double value) const {
    const int q = Host->PriceDenominator;
    if (q == 1) return Format("%.4f", value);
    return Format("%.0f %s", std::floor(value), FormatPriceFraction(value, q).c_str());
}

// In a compressed chart several bars share a slot: at 2.5 bars per slot, bar 7 gives 2.8 and lands
// in slot 3. A ratio of zero or less falls back to the bar number instead of dividing by it.
int CPricePane::SlotOf(int index) const {
    if (!Host->IsCompressed()) return index;
    const double perSlot = Host->BarsPerSlot();
    return perSlot > 0 ? RoundToInt(index / perSlot) : index;
}

// The middle of the bar without its gap: a spacing of 8 and a gap of 2 put the close 3 pixels
// right of the slot's left edge.
int CPricePane::CloseX(int slot) const {
    return BarToX(slot) + (Host->BarSpacing - Host->BarGap) / 2;
}

// ---------------------------------------------------------------------------------------------
// Range

bool CPricePane::FitValueRange() {
    const ChartActiveBars bars = Host->GetBars();
    const int first = Host->FirstVisibleBar;
    const int count = bars.size();
    // One past the last visible bar. A negative page counts as 0, and the end of the data cuts the
    // page short.
    const int end = std::min(count, first + std::max(Host->VisibleBarCount, 0));
    if (count < first || !Host->IsValid) return false;

    // Point and figure reads bars.columns and the other styles read bars.bars. Each branch refuses
    // data of the other sort, so DrawPrices can index by style once the fit has succeeded.
    if (Host->ChartStyle == 4) {
        if (first < 0 || count == 0 || first > count || !bars.isColumns) return false;
        if (end <= first) return false;
        double hi = bars.columns[static_cast<size_t>(first)].GetTop();
        double lo = bars.columns[static_cast<size_t>(first)].GetBottom();
        for (int i = first + 1; i < end; ++i) {
            hi = std::max(hi, bars.columns[static_cast<size_t>(i)].GetTop());
            lo = std::min(lo, bars.columns[static_cast<size_t>(i)].GetBottom());
        }
        MaxValue = hi;
        MinValue = lo;
        const double box = Host->BoxSize;
        if (box > 0) {
            // DrawPointFigureColumn also draws the box that starts at the column's top, so the
            // range needs one more box above the highest top.
            MaxValue += box;
            // Boxes at least 10 pixels tall: a short range is padded to r rows of boxes.
            const double b = std::trunc((MaxValue - MinValue) / box);
            // With 200 pixels r is 20. For a box of 1, a low of 10 and a high of 15, MaxValue is
            // now 16 and b is 6. The range becomes 9 to 29, which is 20 boxes of 10 pixels.
            const int r = (Bottom - Top) / 10;
            if (b < r) {
                MinValue -= box;
                MaxValue += (r - b - 1) * box;
            }
        }
        return true;
    }

    // A first bar equal to count is refused here, because that bar seeds both extremes before the
    // loop.
    if (first < 0 || first >= count || bars.isColumns) return false;
    double hi = bars.bars[static_cast<size_t>(first)].GetHigh();
    double lo = bars.bars[static_cast<size_t>(first)].GetLow();
    // Kept apart because hi grows in the loop, while the placing of the data window below needs
    // the first bar's own high.
    const double firstHigh = hi;
    for (int i = first + 1; i < end; ++i) {
        hi = std::max(hi, bars.bars[static_cast<size_t>(i)].GetHigh());
        lo = std::min(lo, bars.bars[static_cast<size_t>(i)].GetLow());
    }
    MaxValue = hi;
    MinValue = lo;
    // Must follow the two assignments and precede the rounding and the flat-range test, which work
    // on the merged limits.
    MergeOverlayRanges(first);

    if (Host->InstrumentClass == 15 && Kind == 1) {
        const int q = Host->PriceDenominator;
        if (q == 1) {
            const double d = MaxValue - MinValue;
            if (d > 0.5) {
                MaxValue += 0.05;
                MinValue -= 0.05;
            } else if (d <= 0.01) {
                MaxValue += (0.011 - d) / 2;
                MinValue -= (0.011 - (MaxValue - MinValue)) / 2;
            }
        } else if (!Overlays.empty() && q > 0) {
            // Moves the limits to whole fractions with a step to spare. For q = 32 and 110.40, the
            // 12.8 parts round up to 13. As a maximum that becomes 14/32, or 110.4375, and as a
            // minimum 12/32, or 110.375. std::ceil returns a double, so the division keeps the
            // fraction.
            MaxValue = std::floor(MaxValue) + (std::ceil(q * Frac(MaxValue)) + 1) / q;
            MinValue = std::floor(MinValue) + (std::ceil(q * Frac(MinValue)) - 1) / q;
        }
    }
    // A flat range would leave the scale without steps and every price on one row.
    if (MaxValue == MinValue) {
        // One percent either way: a flat 200 becomes 198 to 202. A flat 0 has no percentage to
        // take, so it widens by 1 and keeps its floor, giving 0 to 1.
        const double widen = MinValue != 0 ? std::fabs(MinValue) * 0.01 : 1.0;
        MaxValue += widen;
        MinValue = (MinValue >= 0 && MinValue - widen < 0) ? 0.0 : MinValue - widen;
    }

    // The data window keeps clear of the first visible bar.
    const int h = CaptionRect.bottom - CaptionRect.top;
    // A first bar whose high lies above the middle of the range sends the window to the bottom of
    // the pane, otherwise it goes to the top. The height h is unchanged, and DrawDataWindow later
    // draws into this rectangle.
    if ((MaxValue + MinValue) / 2 < firstHigh) {
        CaptionRect.bottom = Bottom + 1;
        CaptionRect.top = CaptionRect.bottom - h;
    } else {
        CaptionRect.top = Top;
        CaptionRect.bottom = Top + h;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Bars

void CPricePane::DrawPrices(pf::DC& dc) {
    // The scale and the bars both depend on the limits set here. On failure nothing is drawn, not
    // even the scale.
    if (!FitValueRange()) return;
    DrawPriceScale(dc);
    DrawDateAxis(dc, true);

    const ChartActiveBars bars = Host->GetBars();
    const int first = Host->FirstVisibleBar;
    const int count = bars.size();
    // The loop stops before count - 1: with 100 bars, bar 98 is the last it can draw, and bar 99
    // belongs to DrawLastBar.
    const int end = std::min(count - 1, first + std::max(Host->VisibleBarCount, 0));
    const int style = Host->ChartStyle;
    // Tested after the scale and date axis, so those still appear when there is no box size.
    if (style == 4 && Host->BoxSize <= 0) return;  // no box size, no boxes
    CDcState keep(dc);
    // An exception ends the loop and goes no further; the bars drawn until then stay on the pane.
    try {
        dc.SelectObject(pf::Pen(pf::PS_SOLID, 1, Host->DownColor));
        dc.SelectObject(pf::Brush(Host->DownColor));
        for (int i = first; i < end; ++i) {
            const int slot = SlotOf(i);
            switch (style) {
                case 1: DrawBar(dc, bars.bars[static_cast<size_t>(i)], slot); break;
                case 2: DrawCandle(dc, bars.bars[static_cast<size_t>(i)], slot); break;
                case 3: {
                    const int y = PriceToY(bars.bars[static_cast<size_t>(i)].GetClose());
                    // The line hangs on the DC's current position: the first bar places it and
                    // each later one continues from the previous close. Nothing in this style may
                    // move it between bars.
                    if (i == first)
                        dc.MoveTo(CloseX(slot), y);
                    else
                        dc.LineTo(CloseX(slot), y);
                    break;
                }
                case 4:
                    DrawPointFigureColumn(dc, bars.columns[static_cast<size_t>(i)], slot);
                    break;
                default: break;
            }
        }
    } catch (...) {
    }
}

// The index is only checked for range; the bar drawn is the last one, n - 1. A return of 0 covers
// both a drawn bar and nothing to draw.
int CPricePane::DrawLastBar(pf::DC& dc, int index) {
    if (!Host->IsValid) return 0;
    const ChartActiveBars bars = Host->GetBars();
    const int n = bars.size();
    if (n < 1 || index < 0 || index >= n) return 0;
    // The newest bar lies right of the page: first bar 50 with 40 visible reaches 90, short of 100
    // bars.
    if (Host->FirstVisibleBar + Host->VisibleBarCount < n) return 0;
    const int style = Host->ChartStyle;
    // No fit runs here to match style and data, so both mismatches are refused before anything is
    // indexed.
    if (style == 4 && (!bars.isColumns || Host->BoxSize <= 0)) return 0;
    if (style != 4 && bars.isColumns) return 0;

    const size_t last = static_cast<size_t>(n - 1);
    const double high = bars.isColumns ? bars.columns[last].GetTop() : bars.bars[last].GetHigh();
    const double low = bars.isColumns ? bars.columns[last].GetBottom() : bars.bars[last].GetLow();
    // Rows grow downwards, so a low price has the larger y. A bar within 2 pixels of either edge
    // already asks for a repaint, before any drawing.
    if (PriceToY(low) > Bottom - 2 || PriceToY(high) < Top + 2) return 1;

    CDcState keep(dc);
    try {
        dc.SelectObject(pf::Pen(pf::PS_SOLID, 1, Host->DownColor));
        dc.SelectObject(pf::Brush(Host->DownColor));
        const bool squeezed = Host->IsCompressed() && Host->BarSpacing == 1;
        const double perSlot = Host->BarsPerSlot();
        const int slot = squeezed && perSlot > 0 ? RoundToInt((n - 1) / perSlot) : n - 1;
        switch (style) {
            case 1: DrawBar(dc, bars.bars[last], slot); break;
            case 2: DrawCandle(dc, bars.bars[last], slot); break;
            case 3: {
                // A single bar has no earlier close to draw from. The test also keeps the upper
                // limit n - 2 of the clamp below from going negative.
                if (n < 2) break;
                int fromSlot = slot - 1;
                int fromBar = n - 2;
                if (squeezed && perSlot > 0) {
                    fromSlot = slot - ToInt(std::ceil(1 / perSlot)) + 1;
                    const int w = Host->CompressedColumnCount();
                    fromBar = std::clamp(RoundToInt((w - 1) * perSlot), 0, n - 2);
                }
                dc.MoveTo(CloseX(fromSlot),
                          PriceToY(bars.bars[static_cast<size_t>(fromBar)].GetClose()));
                dc.LineTo(CloseX(slot), PriceToY(bars.bars[last].GetClose()));
                break;
            }
            case 4: DrawPointFigureColumn(dc, bars.columns[last], slot); break;
            default: break;
        }
    } catch (...) {
    }
    return 0;
}

void CPricePane::DrawPointFigureColumn(pf::DC& dc, const CPointFigureColumn& column, int index) {
    const double box = Host->BoxSize;
    // Written as a negation so that a NaN is refused as well. With a box of 0 the loop below would
    // never climb and would run to kMaxBoxes.
    if (!(box > 0)) return;
    CDcState keep(dc);
    const int x0 = BarToX(index);
    // The width is rounded down to an even number: a spacing of 7 gives 6, and a spacing of 1
    // gives 0.
    const int x1 = x0 + 2 * (Host->BarSpacing / 2);
    const bool rising = column.GetDirection() != 0;
    dc.SelectObject(pf::Pen(pf::PS_SOLID, 1, rising ? Host->UpColor : Host->DownColor));
    dc.SelectObject(pf::Brush(Host->BackColor));
    const double bottom = column.GetBottom();
    const double top = column.GetTop();
    // The tenth of a box absorbs rounding errors in the sum. From 10 to 12 with a box of 1, k = 2
    // tests 11.9 and is drawn, while k = 3 tests 12.9 and stops, so there are three boxes reaching
    // up to 13.
    for (int k = 0; k < kMaxBoxes && bottom + (k - 0.1) * box <= top; ++k) {
        const int yb = PriceToY(bottom + k * box);
        const int yt = PriceToY(bottom + (k + 1) * box) - 1;
        if (rising) {
            dc.MoveTo(x0, yt);
            dc.LineTo(x1, yb);
            dc.MoveTo(x0, yb);
            dc.LineTo(x1, yt);
        } else if (Host->BarSpacing >= 2) {
            // Below a spacing of 2 the ellipse would have no width, so a vertical stroke stands in
            // for it.
            dc.Ellipse(x0, yt, x1, yb);
        } else {
            dc.MoveTo(x1, yt);
            dc.LineTo(x1, yb);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Caption line and price tag

int CPricePane::DrawCaptionLine(pf::DC& dc, int x) {
    // Taken from the price bars and not from GetBars, which may hold columns. In tag mode the x
    // passed in goes unused, and in caption mode it is replaced.
    const ChartBars prices = Host->GetPriceBars();
    const int q = Host->PriceDenominator;
    if (Host->PriceOnAxis == 1) {
        if (prices.empty() || !Host->IsValid) return -1;
        CDcState keep(dc);
        try {
            const CChartSingleQuote& bar = prices.back();
            const double close = bar.GetClose();
            const int th = Host->TextHeight;
            // Centres the tag on the close and keeps it inside the pane. With Bottom 200, a text
            // height of 14 and a close at row 198, the top moves from 191 to 186. In a pane lower
            // than the text, Top wins.
            const int top = std::max(Top, std::min(PriceToY(close) - th / 2, Bottom - th));
            // An unchanged price counts as not falling. The decimals below follow the pane's
            // MinValue and not the close, so they stay the same from tick to tick until the range
            // is fitted again.
            const bool falling = bar.GetOpen() > close;
            std::string text;
            if (q != 1)
                text = Format("<<%.0f %s", std::floor(close), FormatPriceFraction(close, q).c_str());
            else if (MinValue > 10000)
                text = Format("<%.2f", close);
            else if (MinValue >= 100)
                text = Format("<<%.2f", close);
            else
                text = Format("<<%.4f", close);
            const int left = Host->PlotRight + 2;
            const pf::COLORREF fill = falling ? Host->DownColor : kTagGreen;
            // Starting 2 pixels right of the plot, the 4 taken off leave 2 pixels free at the
            // client's edge.
            dc.FillSolidRect(left, top, Host->ClientRight - Host->PlotRight - 4, th, fill);
            Host->SelectValueFont(dc);
            dc.SetBkMode(pf::TRANSPARENT);
            dc.SetTextColor(falling ? kWhite : kTagBlue);
            dc.TextOut(left, top, text);
        } catch (...) {
        }
        return 0;
    }

    x = Host->PlotLeft + 4;
    const int y = Host->PlotTop + 2;
    // Starts with no width; the right edge is known only after the line has been drawn.
    CaptionLineRect = {x, y, x, y + Host->LineHeight};
    const double close = prices.empty() ? 0.0 : prices.back().GetClose();
    x = DrawPriceCaptionLine(dc, x, y, prices.empty() ? nullptr : &close);
    CaptionLineRect.right = x;
    // The line is still drawn without bars, from a null close, but CaptionX keeps its former
    // value.
    if (prices.empty()) return -1;
    CaptionX = x;
    return x;
}

// ---------------------------------------------------------------------------------------------
// Data window

int CPricePane::DrawDataWindow(pf::DC& dc, pf::POINT point) {
    if (!Host->IsValid || Host->BarSpacing <= 0) return -1;
    const double q = static_cast<double>(point.x - Host->PlotLeft - 2) / Host->BarSpacing;
    // Tested before truncating, because -0.5 would become 0 and a point left of the plot would
    // pick the first bar.
    if (q < 0) return -1;
    int index = ToInt(std::trunc(q)) + Host->FirstVisibleBar;
    // Reverses SlotOf: at 2.5 bars per slot, slot 3 gives 7.5 and picks bar 8, which SlotOf puts
    // back in slot 3.
    if (Host->IsCompressed()) index = RoundToInt(index * Host->BarsPerSlot());
    const ChartActiveBars bars = Host->GetBars();
    if (index < 0 || index >= bars.size()) return -1;
    const pf::RECT box = CaptionRect.Normalized();
    if (Bottom - Top < box.Height()) return -1;

    CDcState keep(dc);
    dc.FillSolidRect(box, Host->DataWindowBackColor);
    dc.FrameRect(box, pf::Brush(kBlack));
    Host->SelectValueFont(dc);
    dc.SetBkMode(pf::TRANSPARENT);

    const int left = box.left;
    const int lh = Host->LineHeight;
    const int w = dc.GetTextExtent("%CH: ").cx;
    auto row = [&](int k) { return box.top + k * lh; };
    // Right-aligned through the DC, so a screen font wider than the measure keeps the column.
    auto label = [&](int k, const char* text) {
        dc.SetTextColor(Host->DataWindowLabelColor);
        // With right alignment x names the text's right edge. The former alignment is restored
        // because the other helpers place text by its left edge.
        const unsigned align = dc.SetTextAlign(pf::TA_RIGHT | pf::TA_TOP);
        dc.TextOut(left + 2 + w, row(k), text);
        dc.SetTextAlign(align);
    };
    // Leaves the colour alone. Since label sets its own, the caller must choose the value colour
    // between the two calls.
    auto value = [&](int k, const std::string& text) {
        dc.TextOut(left + w + 3, row(k), text);
    };
    auto centred = [&](int y, const std::string& text, pf::COLORREF colour) {
        dc.SetTextColor(colour);
        dc.TextOut(left + (box.Width() - dc.GetTextExtent(text).cx) / 2, y, text);
    };
    // Returns the x at which a value may follow, for labels too long for the shared column.
    auto plain = [&](int k, const char* text) {  // a label at the box's left
        dc.SetTextColor(Host->DataWindowLabelColor);
        dc.TextOut(left + 2, row(k), text);
        return left + dc.GetTextExtent(text).cx + 4;
    };
    const pf::COLORREF valueColor = Host->DataWindowValueColor;

    // Both layouts fill rows 0 to 7, the kLineCount rows ahead of the overlays' values at row 8.
    if (bars.isColumns) {
        const CPointFigureColumn& c = bars.columns[static_cast<size_t>(index)];
        const int period = Host->PeriodCode;
        plain(0, "From:");
        centred(row(1), ColumnDateText(period, c.GetStartYear(), c.GetStartMonth(),
                                       c.GetStartDay(), c.GetStartHour(), c.GetStartMinute(),
                                       c.GetStartSecond()), valueColor);
        plain(2, "To:");
        centred(row(3), ColumnDateText(period, c.GetEndYear(), c.GetEndMonth(), c.GetEndDay(),
                                       c.GetEndHour(), c.GetEndMinute(), c.GetEndSecond()),
                valueColor);
        label(4, "Hi:");
        dc.SetTextColor(valueColor);
        value(4, PriceText(c.GetTop()));
        label(5, "Lo:");
        dc.SetTextColor(valueColor);
        value(5, PriceText(c.GetBottom()));
        int vx = plain(6, "BoxSize:");
        dc.SetTextColor(valueColor);
        dc.TextOut(vx, row(6), Format("%.4f", Host->BoxSize));
        vx = plain(7, "ReversalAmount:");
        dc.SetTextColor(valueColor);
        dc.TextOut(vx, row(7), Format("%d", Host->ReversalAmount));
    } else {
        const CChartSingleQuote& bar = bars.bars[static_cast<size_t>(index)];
        centred(box.top + 1, bar.GetTimeText(), valueColor);
        const char* labels[4] = {"Op:", "Hi:", "Lo:", "C:"};
        const double prices[4] = {bar.GetOpen(), bar.GetHigh(), bar.GetLow(), bar.GetClose()};
        for (int k = 0; k < 4; ++k) {
            label(k + 1, labels[k]);
            dc.SetTextColor(valueColor);
            value(k + 1, PriceText(prices[k]));
        }
        double change = bar.GetChange();
        double percent = bar.GetPercentChange();
        // The change is measured against the previous bar on the chart: 50 to 51 gives 1 and 2
        // percent. The first bar has no predecessor and shows the figures it carries itself. A
        // previous close of 0 gives 0 percent instead of a division by zero.
        if (index > 0) {
            const double prev = bars.bars[static_cast<size_t>(index - 1)].GetClose();
            change = bar.GetClose() - prev;
            percent = prev != 0 ? change / prev * 100 : 0.0;
        }
        const pf::COLORREF changeColor = change >= 0 ? Host->UpColor : Host->DownColor;
        label(5, "CH:");
        dc.SetTextColor(changeColor);
        value(5, Format("%.4f", change));
        label(6, "%CH:");
        dc.SetTextColor(changeColor);
        value(6, Format("%.4f", percent));
        label(7, "VOL:");
        dc.SetTextColor(valueColor);
        const uint32_t vol = bar.GetVolume();
        // Exactly 1000000 is still written in full; 1234567 becomes 1.23M.
        value(7, vol <= 1000000 ? Format("%ld", static_cast<long>(vol))
                                : Format("%0.2fM", vol * 0.000001));
    }
    DrawChildrenCaptionValues(dc, index, left + 2, row(8));
    return index;
}
