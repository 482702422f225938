/*
 * Draws one pane of a chart and manages the study panes inside it. Top, Bottom, MinValue and
 * MaxValue fix the mapping between prices and rows, and the host supplies the bars, the scroll
 * position and the colours, so extents and ranges must be set before anything is drawn. Children
 * sit in two owned lists: Tabs, of which one is selected, and Overlays, which share the pane's
 * price range. Para keeps a record for each child beside them. DrawPriceScale also stores the rows
 * it used, which YToPrice and the selected tab's axis labels read afterwards.
 */
#include "charts/ChartPane.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "charts/ChartHost.h"
#include "charts/DcState.h"
#include "charts/ChartSymbols.h"

namespace {

constexpr int kVolume = 20;
constexpr int kMacd = 19;
constexpr int kMaxScaleLevels = 200;
constexpr int kMaxBoxLevels = 10000;  // a box far too small for its range draws no more

void Line(pf::DC& dc, int x0, int y0, int x1, int y1) {
    dc.MoveTo(x0, y0);
    dc.LineTo(x1, y1);
}

// trunc goes towards zero, so the sign stays: Frac(-1.25) is -0.25.
double Frac(double v) { return v - std::trunc(v); }

// Rows and counts from doubles: a value far off the range (or not a number) must not make the
// conversion undefined.
int ToInt(double v) {
    // Only NaN differs from itself, and clamp would hand it on unchanged. The limit of 1e9 fits an
    // int and leaves room for the pixel offsets that callers add.
    if (!(v == v)) return 0;
    return static_cast<int>(std::clamp(v, -1e9, 1e9));
}

// Parameters of these kinds are read from the host's OverlayDefaults, indexed by the kind itself,
// instead of from the pane's own Para.
bool IsOverlayKind(int kind) { return kind >= 36 && kind <= 57; }

template <typename... Args>
std::string Format(const char* fmt, Args... args) {
    // Text past 255 characters is cut. The arguments go straight to a C variadic function, so
    // strings have to be passed with c_str().
    char buf[256];
    std::snprintf(buf, sizeof buf, fmt, args...);
    return buf;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Free helpers

std::string FormatPriceFraction(double value, int denominator) {
    // k counts units of the denominator, rounded up. Up to 32 the digits are thirty-seconds:
    // 100.375 in eighths gives k = 3 and "12". For 64 and 128 a third digit holds tenths of a
    // thirty-second: 100.015625 in sixty-fourths gives k = 1 and "005", and 3/128 gives 30 / 4 =
    // 7, so "007". Any other denominator gives an empty text.
    const int k = ToInt(std::ceil((value - std::trunc(value)) * denominator));
    switch (denominator) {
        case 8: return Format("%02d", 4 * k);
        case 16: return Format("%02d", 2 * k);
        case 32: return Format("%02d", k);
        case 64: return Format("%03d", 5 * k);
        case 128: return Format("%03d", (10 * k) / 4);
        default: return {};
    }
}

const char* ChartMonthName(int month) {
    static const char* const kNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // A month out of range falls back to Jan rather than reading past the table.
    return month >= 1 && month <= 12 ? kNames[month - 1] : kNames[0];
}

// Rounds a step count up to a readable one: 4 becomes 5, 60 becomes 100, 3200 becomes 4000. It
// never goes down, so the scale gets no more levels than the count was worked out for.
int RoundScaleStep(int c) {
    if (c <= 3) return c;
    if (c <= 5) return 5;
    if (c <= 10) return 10;
    if (c <= 15) return 15;
    if (c <= 25) return 25;
    if (c <= 50) return 50;
    if (c <= 100) return 100;
    if (c <= 200) return 200;
    if (c <= 500) return 500;
    if (c <= 1000) return 1000;
    if (c <= 1500) return 1500;
    if (c <= 3000) return 3000;
    return (c / 1000 + 1) * 1000;
}

// ---------------------------------------------------------------------------------------------
// Construction

CChartPane::CChartPane(CChartHost* host) : Host(host) {}

CChartPane::~CChartPane() = default;

// ---------------------------------------------------------------------------------------------
// Base slots

int CChartPane::DrawLastBar(pf::DC&, int) { return 1; }
void CChartPane::DrawCaptionValues(pf::DC&, int) {}
int CChartPane::DrawDataWindow(pf::DC&, pf::POINT) { return -1; }
void CChartPane::DrawStudy(pf::DC&, int) {}
void CChartPane::DrawPrices(pf::DC&) {}
void CChartPane::ComputeValueRange(int) {}
// The 0 tells DrawChildrenCaptionLines that nothing was written, so the next child starts at the
// same x.
int CChartPane::DrawCaptionLine(pf::DC&, int) { return 0; }
int CChartPane::Recalculate(int) { return 1; }
void CChartPane::DrawValueLines(pf::DC&, int, int, int) {}
std::string CChartPane::GetDataText(int) { return {}; }
void CChartPane::DrawAxisLabels(const std::vector<int>&, pf::DC&) {}

// ---------------------------------------------------------------------------------------------
// Coordinates

int CChartPane::PriceToY(double value) const {
    // Rows grow downwards, so the maximum lands 17 rows below Top and the minimum 10 above Bottom;
    // volume panes use 16 and 3. With Top 0, Bottom 127 and a range of 10 to 20, the price 20
    // gives row 17, 15 gives 67 and 10 gives 117. Prices outside the range give rows outside those
    // margins. A flat range would divide by zero, so it returns the row of the maximum.
    const int h = Bottom - Top;
    const double d = MaxValue - MinValue;
    if (Kind == kVolume) {
        if (d == 0) return Top + 16;
        return Bottom - 3 - ToInt(std::floor((h - 19) * (value - MinValue) / d + 0.5));
    }
    if (d == 0) return Top + 17;
    return Bottom - 10 - ToInt(std::floor((h - 27) * (value - MinValue) / d + 0.5));
}

// A row on which DrawPriceScale put a level returns exactly that level, not a value recomputed
// from the rounded pixel. Other rows use the inverse of PriceToY: with Bottom 127, height 127 and
// a range of 10 to 20, row 67 gives 15. A volume never comes out of the formula below 0, and a
// height that leaves no usable rows gives MinValue instead of a division by zero.
double CChartPane::YToPrice(int y) const {
    if (auto it = GridValues.find(y); it != GridValues.end()) return it->second;
    const int h = Bottom - Top;
    const double d = MaxValue - MinValue;
    if (Kind == kVolume) {
        if (h - 20 == 0) return MinValue;
        double v = MinValue + static_cast<double>(Bottom - y - 3) / (h - 20) * d;
        return v < 0 ? 0.0 : v;
    }
    if (h - 27 == 0) return MinValue;
    return MinValue + static_cast<double>(Bottom - y - 10) / (h - 27) * d;
}

int CChartPane::BarToX(int index) const {
    // Gives the left edge of the bar's slot. With FirstVisibleBar 100, BarSpacing 8 and PlotLeft
    // 50, bar 103 starts at 3 * 8 + 52 = 76. Bars scrolled out to the left give positions before
    // the plot.
    return (index - Host->FirstVisibleBar) * Host->BarSpacing + Host->PlotLeft + 2;
}

// Inverse of BarToX: in its example x from 76 to 83 gives bar 103. Truncation goes towards zero,
// so a point less than one slot left of the first bar still counts as that bar. The result is not
// checked against the number of bars, which callers have to do.
int CChartPane::XToBar(int x) const {
    if (Host->BarSpacing <= 0) return Host->FirstVisibleBar;
    double q = static_cast<double>(x - Host->PlotLeft - 2) / Host->BarSpacing;
    return Host->FirstVisibleBar + ToInt(std::trunc(q));
}

// How far into its slot x lies: with spacing 8 and PlotLeft 50, x = 80 is 28 / 8 = 3.5 slots in
// and gives 0.5. Left of the first slot the result is negative.
double CChartPane::XToBarFraction(int x) const {
    if (Host->BarSpacing <= 0) return 0.0;
    double q = static_cast<double>(x - Host->PlotLeft - 2) / Host->BarSpacing;
    return q - std::trunc(q);
}

void CChartPane::SetVerticalExtent(int top, int bottom) {
    // The caption moves by the difference to the old Top, so this has to come before Top is
    // overwritten. The children get the same extent, which keeps their rows aligned with the
    // pane's.
    CaptionRect.Offset(0, top - Top);
    Top = top;
    Bottom = bottom;
    for (auto& t : Tabs) t->SetVerticalExtent(top, bottom);
    for (auto& o : Overlays) o->SetVerticalExtent(top, bottom);
}

// Takes the highest high and lowest low of the bars on screen, or of the columns in a point and
// figure chart. With no bar in view MaxValue and MinValue keep their previous values. The range
// covers only the pane's own prices; MergeOverlayRanges widens it afterwards for the overlays.
void CChartPane::ComputeVisibleRange() {
    const ChartActiveBars bars = Host->GetBars();
    const int count = bars.size();
    const int first = Host->FirstVisibleBar;
    if (first < 0 || first >= count) return;
    const int end = std::min(count, first + std::max(Host->VisibleBarCount, 0));
    if (end <= first) return;
    double hi = 0, lo = 0;
    for (int i = first; i < end; ++i) {
        double h, l;
        if (bars.isColumns) {
            h = bars.columns[static_cast<size_t>(i)].GetTop();
            l = bars.columns[static_cast<size_t>(i)].GetBottom();
        } else {
            h = bars.bars[static_cast<size_t>(i)].GetHigh();
            l = bars.bars[static_cast<size_t>(i)].GetLow();
        }
        if (i == first || h > hi) hi = h;
        if (i == first || l < lo) lo = l;
    }
    // A flat range would put every price on one row and leave the scale without steps.
    if (hi == lo) {
        // One percent to each side: a flat price of 50 gives 49.5 to 50.5. A price of 0 has no
        // percentage, so it gets a width of 1, and the lower end is held at 0 to keep the scale
        // from going negative: 0 to 1.
        const double widen = lo != 0 ? std::fabs(lo) * 0.01 : 1.0;
        hi += widen;
        lo = (lo >= 0 && lo - widen < 0) ? 0.0 : lo - widen;
    }
    MaxValue = hi;
    MinValue = lo;
}

// ---------------------------------------------------------------------------------------------
// Price scale

std::string CChartPane::ScaleText(double level) const {
    // Only the price kinds 1 and 2 print fractions: 110.5 with denominator 32 becomes "110 16".
    const bool fractional = (Kind == 1 || Kind == 2) && Host->PriceDenominator != 1;
    if (fractional)
        return Format("%.0f %s", std::floor(level),
                      FormatPriceFraction(level, Host->PriceDenominator).c_str());
    switch (Kind) {
        case kVolume:
            // 2500000 prints as "2.50M", while exactly 1000000 is still written out in full.
            if (level > 1000000) return Format("%.2fM", level * 0.000001);
            return Format("%d", ToInt(level));
        case 12:
        case 14:
            if (level > 1000000 || level < -1000000) return Format("%.2fM", level * 0.000001);
            return Format("%.0f", level);
        case 6:
        case 10:
        case 16:
        case 17: return Format("%.0f%%", level);
        case 24: return Format("%.0f", level);
        default: return Format("%.2f", level);
    }
}

// Draws the tick at both plot edges, 10 pixels long for a labelled level and 5 for a plain one.
// Unlabelled levels stop there, so they get neither text nor grid line from here. With `firstText`
// the text sits mostly above its row instead of centred on it, which suits the lowest level of an
// upward scale.
void CChartPane::ScaleLevel(pf::DC& dc, double level, bool labelled, bool grid, bool firstText,
                            const std::string& text) {
    const int left = Host->PlotLeft + 2;
    const int right = Host->PlotRight - 2;
    const int y = PriceToY(level);
    const pf::Pen tick(pf::PS_SOLID, 1, Host->ScaleColor);
    dc.SelectObject(tick);
    const int len = labelled ? 10 : 5;
    Line(dc, left, y, left + len, y);
    Line(dc, right, y, right - len, y);
    if (!labelled) return;
    const int ty = firstText ? y - Host->TextHeight + 4 : y - Host->TextHeight / 2;
    dc.TextOut(right + 5, ty, text);
    if (grid && Host->ShowGrid) {
        dc.SelectObject(pf::Pen(pf::PS_SOLID, 1, Host->GridColor));
        Line(dc, left, y, right, y);
    }
}

// Works out a step from the pane's height and value range, then draws levels at multiples of it
// with every fifth one labelled. The early returns, for an invalid host or a pane that is not
// live, leave GridRows and GridValues as they were.
void CChartPane::DrawPriceScale(pf::DC& dc) {
    if (!Host->IsValid || !IsLive()) return;
    CDcState keep(dc);
    Host->SelectScaleFont(dc);
    dc.SetTextColor(Host->ScaleColor);
    dc.SetBkColor(Host->BackColor);

    // 1. Point and figure: one level per box; the caches keep what they held.
    if (Host->ChartStyle == 4) {
        const double box = Host->BoxSize;
        // Written as a negation so that NaN is turned away along with zero and negative sizes.
        if (!(box > 0)) return;
        for (int j = 0; j < kMaxBoxLevels; ++j) {
            // Multiplying from the minimum, instead of adding the box size up, keeps rounding
            // errors from building over many levels.
            const double level = MinValue + j * box;
            if (!(level < MaxValue)) break;
            const bool labelled = j % 5 == 0;
            std::string text;
            if (labelled) {
                if (Host->PriceDenominator != 1)
                    text = Format("%.0f %s", std::floor(level),
                                  FormatPriceFraction(level, Host->PriceDenominator).c_str());
                else
                    text = Format(MinValue >= 10 ? "%.2f" : "%.4f", level);
            }
            ScaleLevel(dc, level, labelled, true, j == 0, text);
            // ScaleLevel draws grid lines for labelled levels only. The lines of the other boxes
            // are added here, so each box has its own.
            if (!labelled && Host->ShowGrid) {
                const int y = PriceToY(level);
                dc.SelectObject(pf::Pen(pf::PS_SOLID, 1, Host->GridColor));
                Line(dc, Host->PlotLeft + 2, y, Host->PlotRight - 2, y);
            }
        }
        return;
    }

    // Entries of the last scale must go before new ones are added, or YToPrice would return old
    // prices for rows that are no longer levels.
    GridRows.clear();
    GridValues.clear();

    // 2. Units wanted.
    const int h = Bottom - Top;
    const double d = MaxValue - MinValue;
    // Aims at one level for about every 8 pixels of height, and at least 2 so the division below
    // works in a very low pane.
    const int n = std::max(h / 8, 2);
    const bool fractional = (Kind == 1 || Kind == 2) && Host->PriceDenominator != 1;
    // Negative values and NaN become 0, and the cap at 1e15 keeps the conversion to a 64-bit
    // integer defined.
    auto clampCount = [](double v) {
        if (!(v > 0)) return static_cast<int64_t>(0);
        return static_cast<int64_t>(std::min(v, 1e15));
    };
    // `units` is the range counted in the smallest step, `unit`. For prices from 100 to 110 in a
    // pane 400 pixels high, units is 10 * 500 = 5000 and n is 50, so c is 100 and the step 100 *
    // 0.002 = 0.2. Every fifth level then carries a label, one whole point apart.
    int64_t units = 0;
    double unit = 0.002;
    if (Kind == kVolume) {
        // Volume levels start at 0, so the count comes from MaxValue alone and not from the range.
        units = clampCount(std::trunc(MaxValue * 0.1));
        unit = 10;
    } else if (!fractional) {
        const int64_t w = clampCount(std::trunc(d));
        // A range over 100 counts in tens: 500 in a pane 400 pixels high gives 50 units, c = 1 and
        // a step of 10.
        if (w > 100) {
            units = clampCount(std::trunc(d * 0.1));
            unit = 10;
        } else if (Kind == 9) {
            units = w / 2;
            unit = 2;
        } else {
            units = clampCount(std::trunc(d * 500));
            unit = 0.002;
        }
    } else {
        // Counts fifths of a price unit. With denominator 32 and a range of 110.5 to 112.25 the
        // bracket is 64 - 16 + 8 = 56, so raw is 280, and 280 * 0.00625 gives back the range of
        // 1.75. The factor 5 matches the label on every fifth level: labels then lie c
        // thirty-seconds apart. For the same reason c is not put through RoundScaleStep, which
        // could not keep to the price's own fraction.
        const double q = Host->PriceDenominator;
        const double raw = 5 * (q * std::trunc(std::floor(MaxValue) - std::floor(MinValue)) -
                                std::ceil(q * Frac(MinValue)) + std::ceil(q * Frac(MaxValue)));
        units = clampCount(raw);
        unit = 0.2 * 0.03125;
    }

    // 3. Step count.
    int64_t c64 = std::max<int64_t>(units / n, 1);
    int c = static_cast<int>(std::min<int64_t>(c64, 1000000000));
    if (!fractional) c = RoundScaleStep(c);
    double step = c * unit;

    // `spans` is strict and leaves out the two ends, while `inRange` includes them.
    auto spans = [&](double v) { return MinValue < v && MaxValue > v; };
    auto inRange = [&](double v) { return v >= MinValue && v <= MaxValue; };
    // Draws the level and records its row. If two levels round to the same row, the later value
    // replaces the earlier one in GridValues. GridRows gets the labelled rows only, for the
    // selected tab's labels. The zero level of a volume pane gets no grid line.
    auto addLevel = [&](double level, int j, bool firstText) {
        const bool labelled = j % 5 == 0;
        const int y = PriceToY(level);
        GridValues[y] = level;
        if (labelled) GridRows.push_back(y);
        const bool grid = !(Kind == kVolume && j == 0);
        ScaleLevel(dc, level, labelled, grid, firstText, labelled ? ScaleText(level) : "");
    };

    // Ranges that lie wholly within -1 to 1 are too small for a whole-number base and take the
    // single pass further down; MACD always comes here because it is scaled around zero.
    if (MinValue < -1 || MaxValue > 1 || Kind == kMacd) {
        // 4. Two passes from a base.
        double base = std::ceil(MinValue);
        if (!inRange(base)) base = std::trunc(MaxValue * 100) * 0.01;
        if (!inRange(base)) base = MinValue;
        if (spans(0)) base = 0;
        switch (Kind) {
            case 6:
                base = 50;
                step = 4;
                // When 50 is out of view the base moves by whole steps of 4, so the levels stay on
                // the same grid. A minimum of 61 gives 50 + 8 + 4 = 62.
                if (MaxValue < 50 || MinValue > 50)
                    base = 50 + 4 * std::trunc((MinValue - 50) / 4) + 4;
                break;
            case 7:
                if (spans(50)) { base = 50; step = 4; }
                break;
            case 10:
                if (spans(-50)) { base = -50; step = 6; }
                break;
            case 13:
                if (spans(0)) {
                    base = 0;
                    if (MaxValue < 4) step = 0.4;
                    else if (MaxValue <= 6) step = 0.8;
                }
                break;
            case 17:
                if (spans(50)) {
                    base = 50;
                    // A fifth of the distance from 50 to this parameter, so that the fifth,
                    // labelled level falls on it. With the parameter at 20 the step is 6, and the
                    // labels come at 20, 50 and 80.
                    const double u = (50 - GetParamInt(17, 4)) * 0.2;
                    if (u > 0) step = u;  // a level of 50 or more would make no step
                }
                break;
            case 24:
                if (spans(0)) { base = 0; step = 20; }
                break;
            default: break;
        }
        // Upward pass including the base. MACD and volume count from 0 and ignore `base`. The loop
        // limit bounds the drawing when the step is tiny compared with the range.
        for (int j = 0; j < kMaxScaleLevels; ++j) {
            const double level = (Kind == kMacd || Kind == kVolume) ? j * step : base + j * step;
            if (level < MinValue || level > MaxValue) break;
            addLevel(level, j, false);
        }
        if (Kind != kVolume) {
            // Downward pass. It starts at 1 because the base itself was drawn by the first pass;
            // volume has no levels below zero and skips it.
            for (int j = 1; j < kMaxScaleLevels; ++j) {
                const double level = Kind == kMacd ? -(j * step) : base - j * step;
                if (!inRange(level)) break;
                addLevel(level, j, false);
            }
        }
    } else {
        // 5. One pass upward from the minimum.
        for (int j = 0; j < kMaxScaleLevels; ++j) {
            const double level = Kind == kVolume ? j * step : MinValue + j * step;
            // Stops two rows short of the pane's top as well as at the maximum. The lowest level
            // has j = 0 and takes the raised text position.
            if (PriceToY(level) < Top + 2 || level > MaxValue) break;
            addLevel(level, j, j == 0);
        }
    }

    // 7. Reference lines.
    if (Kind == 24 || Kind == 6 || Kind == 17) {
        // Dotted lines at fixed levels for kind 24 and at the configured ones for kinds 6 and 17.
        // A level on or outside the edge of the range is skipped, since its line would touch or
        // leave the scaled area.
        int levels[2] = {100, -100};
        if (Kind == 6) levels[0] = GetParamInt(6, 1), levels[1] = GetParamInt(6, 2);
        if (Kind == 17) levels[0] = GetParamInt(17, 3), levels[1] = GetParamInt(17, 4);
        for (int lv : levels) {
            if (!spans(lv)) continue;
            const int y = PriceToY(lv);
            dc.SelectObject(pf::Pen(pf::PS_DOT, 1, Host->GridColor));
            Line(dc, Host->PlotLeft + 7, y, Host->PlotRight - 7, y);
            dc.TextOut(Host->PlotRight - 2 + 5, y - Host->TextHeight / 2,
                       Format(Kind == 24 ? "%d" : "%d%%", lv));
        }
    }

    // 8. The selected tab prints its values at the labelled rows.
    if (CChartPane* tab = SelectedTabPane()) tab->DrawAxisLabels(GridRows, dc);
}

// ---------------------------------------------------------------------------------------------
// Date axis

int CChartPane::DateLabelX(int index) const {
    // In a compressed chart several bars share a slot, so the bar index is first turned into a
    // slot: bar 100 at 4 bars per slot is slot 25. A ratio of zero or less counts as 1. The result
    // is the middle of the drawn bar, not of the whole slot with its gap.
    int slot = index;
    if (Host->IsCompressed()) {
        const double per = Host->BarsPerSlot();
        slot = ToInt(std::round(index / (per > 0 ? per : 1.0)));
    }
    return BarToX(slot) + (Host->BarSpacing - Host->BarGap) / 2;
}

namespace {

// Labels along the date axis. Where bars are sparse (hours apart outside the session) the
// labels' bars lie closer than the labels are wide: a label that would not start at least a
// small gap right of the previous one's end is skipped. A forced label (a new day) takes the
// place of the plain labels it would overlap and keeps its grid line even when it has to give
// way to an earlier forced one. Texts are held until the end so that a forced label can still
// take its room back.
class DateLabels {
public:
    DateLabels(pf::DC& dc, const CChartHost& host, int top, int bottom, bool withLabels)
        : dc_(dc), host_(host), top_(top), bottom_(bottom), withLabels_(withLabels) {}
    DateLabels(const DateLabels&) = delete;
    DateLabels& operator=(const DateLabels&) = delete;
    // Prints the labels that were kept. DrawDateAxis declares this object after its CDcState, so
    // it is destroyed first, while the scale font used to measure the texts is still selected.
    ~DateLabels() {
        if (!withLabels_) return;
        for (const Pending& p : kept_) {
            dc_.SetTextColor(p.colour);
            dc_.TextOut(p.x, bottom_ + 1, p.text);
        }
    }

    // Returns whether the label counts as drawn (and so gets its grid line).
    bool Label(int x, const std::string& text, pf::COLORREF colour, bool force = false) {
        // The width depends on the font selected at this moment, so the font has to be set before
        // the first label is added.
        const int end = x + dc_.GetTextExtent(text).cx;
        // A plain label that is too close is refused. A forced one first removes plain labels from
        // the end until it fits or meets another forced label. Grid lines of removed labels stay,
        // because they were drawn when those labels were accepted.
        if (!force) {
            if (Crowds(x)) return false;
        } else {
            while (!kept_.empty() && !kept_.back().forced && Crowds(x)) kept_.pop_back();
            // What is still in the way here is an earlier forced label. The new text is dropped,
            // but the result is true so that its day keeps the grid line.
            if (Crowds(x)) return true;
        }
        kept_.push_back({x, end, text, colour, force});
        return true;
    }
    void Grid(int x) {
        if (host_.ShowGrid) Line(dc_, x, bottom_, x, top_);
    }
    void ThinPen() { dc_.SelectObject(pf::Pen(pf::PS_SOLID, 1, host_.DateGridColor)); }
    void ThickPen() { dc_.SelectObject(pf::Pen(pf::PS_SOLID, 3, host_.DateGridColor)); }

private:
    struct Pending {
        int x;
        int end;
        std::string text;
        pf::COLORREF colour;
        bool forced;
    };
    // Kept labels start left to right, each past the previous one's end: only the last can
    // be in the way.
    bool Crowds(int x) const {
        return !kept_.empty() && x < kept_.back().end + CChartPane::kDateLabelGap;
    }

    pf::DC& dc_;
    const CChartHost& host_;
    int top_;
    int bottom_;
    bool withLabels_;
    std::vector<Pending> kept_;
};

}  // namespace

// The labelling depends first on whether the bars are point and figure columns, then on the period
// code: below 61, exactly 61, or above. With `withLabels` false the same decisions are made and
// the same grid lines drawn; only the text is left out.
void CChartPane::DrawDateAxis(pf::DC& dc, bool withLabels) {
    if (!Host->IsValid || !IsLive()) return;
    const ChartActiveBars bars = Host->GetBars();
    const int count = bars.size();
    const int first = Host->FirstVisibleBar;
    if (first < 0 || first >= count) return;
    const int end = std::min(count, first + std::max(Host->VisibleBarCount, 0));
    CDcState keep(dc);
    Host->SelectScaleFont(dc);
    dc.SetBkMode(pf::TRANSPARENT);
    DateLabels labels(dc, *Host, Top, Bottom, withLabels);
    const pf::COLORREF fixed = kChangeColor;
    const pf::COLORREF frame = Host->FrameColor;
    const int spacing = Host->BarSpacing;
    const int period = Host->PeriodCode;

    // 1. Point and figure.
    if (bars.isColumns) {
        labels.ThinPen();
        if (spacing > 0)
            for (int x = Host->PlotLeft + 2 + spacing; x < Host->PlotRight; x += spacing)
                Line(dc, x, Bottom, x, Top);
        // Chooses month and day only for these period codes; the others put the year in front.
        const bool shortDate = period <= 5 || period == 30 || period >= 110;
        for (int i = first; i < end; ++i) {
            // The test uses the column's index and not its place on screen, so the labels travel
            // with their columns when the chart is scrolled.
            if (i % 10 != 0) continue;
            const CPointFigureColumn& col = bars.columns[static_cast<size_t>(i)];
            const int x = DateLabelX(i);
            labels.Grid(x);
            const std::string text =
                shortDate ? Format("%s%02d", ChartMonthName(col.GetStartMonth()), col.GetStartDay())
                          : Format("%04d%s%02d", col.GetStartYear(),
                                   ChartMonthName(col.GetStartMonth()), col.GetStartDay());
            // Labels start 20 pixels left of their column, except at column 0, where that would
            // reach over the left edge.
            labels.Label(i == 0 ? x : x - 20, text, fixed);
        }
        return;
    }

    const ChartBars& b = bars.bars;
    auto bar = [&](int i) -> const CChartSingleQuote& { return b[static_cast<size_t>(i)]; };

    if (period < 61) {
        // 2. Intraday.
        const int m = Host->BarMinutes;
        // Bars of these lengths take little width per hour, so their hour labels are limited to
        // hours divisible by 3, such as 9, 12 and 15.
        const bool everyThird = m == 10 || m == 13 || m == 15;
        // For the first bar of the data the stored day is one too low, which makes that bar count
        // as a new day and get its date. When the chart is scrolled, the first visible bar is
        // compared with its own day and gets no date.
        int day = bar(first).GetDay() - (first == 0 ? 1 : 0);
        int month = bar(first).GetMonth();
        int hour = bar(first).GetHour();
        for (int i = first; i < end; ++i) {
            const CChartSingleQuote& q = bar(i);
            const int x = DateLabelX(i);
            const int lx = i == 0 ? x : x - 10;
            labels.ThinPen();
            bool drawn = false;
            if (m < 20) {
                // A new day draws a thick line and its label is forced, so it pushes away hour
                // labels that stand too close.
                if (q.GetDay() != day) {
                    labels.ThickPen();
                    drawn = labels.Label(lx, Format("%s %02d", ChartMonthName(q.GetMonth()), q.GetDay()),
                                         fixed, true);
                } else if (q.GetHour() != hour) {
                    bool label = false;
                    if (q.GetHour() != 16) {
                        label = !everyThird || q.GetHour() % 3 == 0;
                    } else if (!everyThird) {
                        // Hour 16 is labelled only at the last bar or when the bar two places on
                        // is still in that hour, so one or two bars in it get no label. The check
                        // against `count` comes first to keep the index inside the data.
                        label = i == count - 1 || (i + 2 < count && bar(i + 2).GetHour() == 16);
                    }
                    if (label)
                        drawn = labels.Label(lx, Format("%02d:%02d", q.GetHour(), q.GetMinute()), frame);
                } else if (i == first + 1 && q.GetMinute() > 3 && q.GetMinute() < 30 &&
                           q.GetHour() != 9) {
                    // Reached only by the second visible bar, with minutes from 4 to 29 and an
                    // hour other than 9. It gives a view that begins inside an hour a time near
                    // its left edge.
                    drawn = labels.Label(lx, Format("%02d:%02d", q.GetHour(), q.GetMinute()), frame);
                }
            } else {
                // Bars of 20 minutes and more show dates only. These labels are not forced, so a
                // day too close to the last label gets neither text nor grid line.
                const bool newMonth = q.GetMonth() != month;
                if (newMonth) labels.ThickPen();
                if (newMonth || q.GetDay() != day)
                    drawn = labels.Label(lx,
                                         Format(m == 90 ? "%s%02d" : "%s %02d",
                                                ChartMonthName(q.GetMonth()), q.GetDay()),
                                         fixed);
            }
            if (drawn) labels.Grid(x);
            // Updated for each bar, also when its label was refused, so a change is always
            // measured against the neighbouring bar.
            day = q.GetDay();
            month = q.GetMonth();
            hour = q.GetHour();
        }
        return;
    }

    if (period == 61) {
        // 3. Daily.
        for (int i = first; i < end; ++i) {
            const CChartSingleQuote& q = bar(i);
            const int x = DateLabelX(i);
            labels.ThinPen();
            if (i == 0) labels.Label(x - spacing / 2, Format("%04d", q.GetYear()), fixed);
            // Leaves out the first two visible bars, whose labels would crowd the left edge. It
            // also means that bar(i - 1) is not read at index -1.
            if (i < first + 2 || q.GetMonth() == bar(i - 1).GetMonth()) continue;
            const bool january = q.GetMonth() == 1;
            if (january) labels.ThickPen();
            // Unlike the intraday part, the line is drawn before the label is tried, so a month
            // whose text finds no room still shows its line.
            labels.Grid(x);
            // Two-digit year for the month labels: 1998 gives 98, as in "Feb '98". January shows
            // the full year instead.
            const int yy = q.GetYear() - (q.GetYear() >= 2000 ? 2000 : 1900);
            const std::string text = january ? Format("%04d", q.GetYear())
                                             : Format("%s '%02d", ChartMonthName(q.GetMonth()), yy);
            labels.Label(x - 10 - spacing / 2, text, january ? fixed : frame);
        }
        return;
    }

    // 4. Weekly and longer: only the turn of the year.
    for (int i = first + 2; i < end; ++i) {
        const CChartSingleQuote& q = bar(i);
        // Passes only for a January bar whose predecessor lies in another month, so several weekly
        // bars in one January give a single label.
        if (q.GetMonth() != 1 || bar(i - 1).GetMonth() == 1) continue;
        const int x = DateLabelX(i);
        labels.ThinPen();
        labels.Grid(x);
        const pf::COLORREF colour = Host->ShowGrid ? fixed : frame;
        if (period == 62)
            labels.Label(x - 25 - spacing / 2,
                         Format("%04d-%02d-%02d", q.GetYear(), q.GetMonth(), q.GetDay()), colour);
        else
            labels.Label(x - 10 - spacing / 2, Format("%04d", q.GetYear()), colour);
    }
}

// A simpler date axis: a line and the bar's own time text at every 10th bar, or every 50th when
// the chart is compressed. The positions follow the bar index, so they scroll with the bars. Point
// and figure columns get lines but no text.
void CChartPane::DrawDateGrid(pf::DC& dc, bool withLabels) {
    if (!Host->IsValid || !IsLive()) return;
    const ChartActiveBars bars = Host->GetBars();
    const int count = bars.size();
    const int first = Host->FirstVisibleBar;
    if (first < 0 || first >= count) return;
    const int end = std::min(count, first + std::max(Host->VisibleBarCount, 0));
    CDcState keep(dc);
    Host->SelectScaleFont(dc);
    dc.SetBkMode(pf::TRANSPARENT);
    dc.SetTextColor(Host->FrameColor);
    dc.SelectObject(pf::Pen(pf::PS_SOLID, 1, Host->DateGridColor));
    const bool compressed = Host->IsCompressed();
    const int every = compressed ? 50 : 10;
    // Far enough left for the first label to pass the gap test. The value moves on only when a
    // text is printed, so skipped labels do not block later ones.
    int prevEnd = INT_MIN;
    for (int i = first; i < end; ++i) {
        if (i % every != 0) continue;
        int slot = i;
        if (compressed) slot = ToInt(std::round(i / Host->BarsPerSlot()));
        const int x = BarToX(slot) + (Host->BarSpacing - 3) / 2;
        if (Host->ShowGrid) Line(dc, x, Bottom, x, Top);
        if (withLabels && !bars.isColumns && x >= prevEnd + kDateLabelGap) {
            const char* text = bars.bars[static_cast<size_t>(i)].GetTimeText();
            dc.TextOut(x, Bottom + 1, text);
            prevEnd = x + dc.GetTextExtent(text).cx;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Frame, bars, candles

void CChartPane::DrawFrame(pf::DC& dc) {
    CDcState keep(dc);
    const int l = Host->PlotLeft, r = Host->PlotRight;
    dc.SelectObject(pf::Pen(pf::PS_SOLID, 1, Host->FrameColor));
    Line(dc, l, Top, r + 1, Top);
    Line(dc, l, Bottom, r, Bottom);
    dc.SelectObject(pf::Pen(pf::PS_SOLID, 1, Host->ScaleColor));
    Line(dc, l, Bottom, l, Top);
    Line(dc, r, Bottom, r, Top);
    // A pane that is not live gets a box with a cross in its top right corner, if there is room
    // for it. HitTestCloseBox tests the same 10 by 10 square, so the two must change together. The
    // rectangle comes first because its fill would cover the cross.
    if (!IsLive() && r - l > 10 && Bottom - Top > 10) {
        dc.SelectObject(pf::Pen(pf::PS_SOLID, 1, Host->FrameColor));
        dc.SelectObject(pf::Brush(Host->BackColor));
        dc.Rectangle(r - 10, Top, r, Top + 10);
        Line(dc, r - 9, Top + 9, r - 1, Top + 1);
        Line(dc, r - 9, Top + 1, r - 1, Top + 9);
    }
}

// `index` is a position on the bar axis, as BarToX takes it, while the prices come from `bar`
// itself; compressed bars can therefore be drawn at their slot.
void CChartPane::DrawCandle(pf::DC& dc, const CChartSingleQuote& bar, int index) {
    CDcState keep(dc);
    const int w = Host->BarSpacing - Host->BarGap;
    const int x0 = BarToX(index);
    const int x1 = x0 + w;
    const int xc = x0 + w / 2;
    // Equal open and close count as rising.
    const bool rising = !(bar.GetClose() < bar.GetOpen());
    const pf::COLORREF body = rising ? Host->UpColor : Host->DownColor;
    const pf::COLORREF outline = Host->UseOutlineColor ? Host->OutlineColor : body;
    const pf::COLORREF fill = Host->FillCandles ? body : Host->BackColor;
    const pf::COLORREF wick = rising ? Host->UpWickColor : Host->DownWickColor;
    const int yo = PriceToY(bar.GetOpen());
    const int yc = PriceToY(bar.GetClose());
    // The smaller row is the higher price. The wick is drawn in two pieces that end at the body,
    // so it does not run through a candle filled with the background colour.
    const int top = std::min(yo, yc);
    const int bottom = std::max(yo, yc);
    dc.SelectObject(pf::Pen(pf::PS_SOLID, 1, wick));
    Line(dc, xc, PriceToY(bar.GetHigh()), xc, top);
    Line(dc, xc, PriceToY(bar.GetLow()) - 1, xc, bottom - 1);
    dc.SelectObject(pf::Pen(pf::PS_SOLID, 1, outline));
    // Open and close on the same row would give a rectangle without height, so a single line
    // stands for the body.
    if (top == bottom) {
        Line(dc, x0, top, x1, top);
    } else {
        dc.SelectObject(pf::Brush(fill));
        dc.Rectangle(x0, top, x1, bottom);
    }
}

void CChartPane::DrawBar(pf::DC& dc, const CChartSingleQuote& bar, int index) {
    CDcState keep(dc);
    const int w = Host->BarSpacing - Host->BarGap;
    const int xc = BarToX(index) + w / 2;
    dc.SelectObject(pf::Pen(pf::PS_SOLID, 1, Host->UpWickColor));
    Line(dc, xc, PriceToY(bar.GetLow()), xc, PriceToY(bar.GetHigh()));
    // At a spacing of 1 or 2 pixels there is no room for the side ticks, and only the line from
    // low to high is drawn. Otherwise the open points left and the close right, each two thirds of
    // the bar width: 4 pixels for a width of 6.
    if (Host->BarSpacing > 2) {
        const int yo = PriceToY(bar.GetOpen());
        const int yc = PriceToY(bar.GetClose());
        dc.SelectObject(pf::Pen(pf::PS_SOLID, 1, Host->UpColor));
        Line(dc, xc, yo, xc - (2 * w) / 3, yo);
        dc.SelectObject(pf::Pen(pf::PS_SOLID, 1, Host->DownColor));
        Line(dc, xc, yc, xc + (2 * w) / 3, yc);
    }
}

// Redraws one price bar in a single colour, in the shape of the current style: 1 as a bar, 2 as a
// candle. An index outside the data or another style draws nothing.
void CChartPane::DrawHighlightedBar(pf::DC& dc, int index, pf::COLORREF colour) {
    if (!Host->IsValid) return;
    const ChartBars bars = Host->GetPriceBars();
    if (index < 0 || index >= static_cast<int>(bars.size())) return;
    const CChartSingleQuote& bar = bars[static_cast<size_t>(index)];
    const int yh = PriceToY(bar.GetHigh());
    const int yl = PriceToY(bar.GetLow());
    // A bar that reaches past the upper or lower margin is left out entirely rather than cut off.
    if (yh < Top + 2 || yl > Bottom - 2) return;
    if (Host->ChartStyle != 1 && Host->ChartStyle != 2) return;
    CDcState keep(dc);
    const int w = Host->BarSpacing - Host->BarGap;
    const int x0 = BarToX(index);
    const int x1 = x0 + w;
    const int xc = x0 + w / 2;
    const int yo = PriceToY(bar.GetOpen());
    const int yc = PriceToY(bar.GetClose());
    dc.SelectObject(pf::Pen(pf::PS_SOLID, 1, colour));
    if (Host->ChartStyle == 1) {
        Line(dc, xc, yl, xc, yh);
        Line(dc, xc, yo, x0, yo);
        Line(dc, xc, yc, x1, yc);
        return;
    }
    const int top = std::min(yo, yc);
    const int bottom = std::max(yo, yc);
    Line(dc, xc, yh, xc, top);
    Line(dc, xc, yl - 1, xc, bottom - 1);
    if (top == bottom) {
        Line(dc, x0, top, x1, top);
    } else {
        dc.SelectObject(pf::Brush(colour));
        dc.Rectangle(x0, top, x1, bottom);
    }
}

// ---------------------------------------------------------------------------------------------
// Captions

const char* CChartPane::GetCaption() {
    // The text goes into the pane's CaptionText member and is cut to its size. The returned
    // pointer therefore shows the new text after the next GetCaption call on the same pane; a
    // caller that needs it longer has to copy it.
    auto put = [this](const std::string& s) {
        std::snprintf(CaptionText, sizeof CaptionText, "%s", s.c_str());
        return CaptionText;
    };
    auto ip = [this](int i) { return GetParamInt(Kind, i); };
    // In this mode the captions are the tab strip's labels, so they are short names without
    // parameters.
    if (Host->PriceOnAxis == 1) {
        switch (Kind) {
            case 1:
            case 2: return put(FormatDisplaySymbol(Host->Symbol));
            case 3: return put(Host->Symbol2.empty() ? "VWAP" : "Spread");
            case 4: return put("BB");
            case 5: return put("CMO");
            case 6: return put("RSI");
            case 7: return put("UOS");
            case 8: return put("VHF");
            case 9: return put("PVO");
            case 10: return put("WR");
            case 11: return put("WSAD");
            case 12: return put("OBV");
            case 13: return put("PPO");
            case 14: return put("PVT");
            case 15: return put("KDJ");
            case 16: return put("RMI");
            case 17: return put("Stochastic");
            case 18: return put("DMI");
            case 19: return put("MACD");
            case 20: return put("VOLUME");
            case 24: return put("CCI");
            default: return put(" ");
        }
    }
    switch (Kind) {
        case 1:
        case 2: return put(Format("%s: ", FormatDisplaySymbol(Host->Symbol).c_str()));
        case 3: {
            // The second symbol stands first and takes Multiplier1. With Symbol A, Symbol2 B and
            // multipliers 1 and 2 the caption is "B*1.00 - A*2.00 Last: ".
            const char* s2 = Host->Symbol2.c_str();
            const char* s1 = Host->Symbol.c_str();
            const double m1 = Host->Multiplier1, m2 = Host->Multiplier2;
            switch (Host->SpreadBasis) {
                case 0: return put(Format("%s*%.2f - %s*%.2f Ask: ", s2, m1, s1, m2));
                case 1: return put(Format("%s*%.2f - %s*%.2f Bid: ", s2, m1, s1, m2));
                case 3:
                    // Basis 3 without a second symbol is the VWAP of one symbol, not a spread, so
                    // the formula is left out.
                    if (Host->Symbol2.empty())
                        return put(Format("VWAP %s: ", FormatDisplaySymbol(Host->Symbol).c_str()));
                    return put(Format("%s*%.2f - %s*%.2f VWAP: ", s2, m1, s1, m2));
                default: return put(Format("%s*%.2f - %s*%.2f Last: ", s2, m1, s1, m2));
            }
        }
        case 4: return put(Format("BB(%d,%.2f): ", ip(0), GetParamDouble(Kind, 0)));
        case 5: return put(Format("CMO(%d):", ip(0)));
        case 6: return put(Format("RSI(%d): ", ip(0)));
        case 7: return put(Format("UOS(%d): ", ip(1)));
        case 8: return put(Format("VHF(%d): ", ip(0)));
        case 9: return put(Format("PVO(%d,%d): ", ip(0), ip(1)));
        case 10: return put(Format("WR(%d): ", ip(0)));
        case 11: return put("WSAD: ");
        case 12: return put("OBV: ");
        case 13: return put(Format("PPO(%d,%d): ", ip(0), ip(1)));
        case 14: return put("PVT: ");
        case 15: return put("KDJ: ");
        case 16: return put(Format("RMI(%d,%d): ", ip(0), ip(1)));
        case 17:
            switch (ip(5)) {
                case 0: return put("Fast STO: ");
                case 1: return put("Slow STO: ");
                case 2: return put("Full STO: ");
                default: return put(" ");
            }
        case 18: return put(Format("ADX(%d): ", ip(0)));
        case 19: return put(Format("MACD(%d, %d): ", ip(0), ip(1)));
        case 20: return put("VOLUME: ");
        case 24: return put(Format("CCI(%d): ", ip(0)));
        case 36: return put(Format("Bollinger(%d,%.1f):", ip(0), GetParamDouble(Kind, 0)));
        case 37: return put(Format("Keltner(%d,%.1f):", ip(0), GetParamDouble(Kind, 0)));
        // Name and factor come from this pane's own Para. GetParamDouble would read the host's
        // shared defaults for this kind.
        case 56:
            return put(Format("%s*%.3f:", FormatDisplaySymbol(Para.GetName()).c_str(),
                              Para.GetDoubleParam(0)));
        case 57: return put("VWAP:");
        default: return put(" ");
    }
}

pf::COLORREF CChartPane::GetCaptionColor() {
    if (Kind >= 1 && Kind <= 3) return kPriceCaptionColor;
    return GetParamColor(Kind, 0);
}

// The number of value lines the pane prints. LayoutCaptionRect, ResizeCaptionForLines and
// DrawChildrenCaptionValues rely on it for heights and offsets, so it has to match what the pane
// really draws. Kinds 52 and 53 have one line for each enabled entry among their six.
int CChartPane::GetLineCount() {
    if ((Kind >= 4 && Kind <= 14) || Kind == 20 || Kind == 24 || Kind == 56 || Kind == 57) return 1;
    if (Kind >= 15 && Kind <= 17) return 2;
    if (Kind == 18 || Kind == 19 || Kind == 37) return 3;
    if (Kind == 36) return 4;
    if (Kind == 52 || Kind == 53) {
        int n = 0;
        for (int i = 0; i < 6; ++i) n += GetParamEnabled(Kind, i) != 0;
        return n;
    }
    return 0;
}

int CChartPane::DrawPriceCaptionLine(pf::DC& dc, int x, int y, const double* close) {
    CDcState keep(dc);
    Host->SelectCaptionFont(dc);
    dc.SetBkMode(pf::TRANSPARENT);
    // Each colour byte is taken from 255, so a black background gives white text and a white one
    // black.
    dc.SetTextColor(0xFFFFFF - Host->BackColor);
    const std::string caption = GetCaption();
    const int captionWidth = dc.GetTextExtent(caption).cx;
    std::string value;
    int width = 0;
    if (close != nullptr) {
        const int q = Host->PriceDenominator;
        value = q != 1 ? Format("%.0f %s", std::floor(*close), FormatPriceFraction(*close, q).c_str())
                       : Format(MinValue >= 100 ? "%.2f" : "%.4f", *close);
        Host->SelectValueFont(dc);
        width = dc.GetTextExtent(value).cx;
        Host->SelectCaptionFont(dc);
    }
    // A value that would reach the right plot edge is not printed and takes no part in the area
    // cleared below. The returned x still counts its width.
    const bool valueFits = close != nullptr && x + captionWidth + width < Host->PlotRight;
    const int right = x + captionWidth + (valueFits ? width : 0);
    // Clears to the farther of the new and the previous right end. If the last line ended at 300
    // and this one ends at 280, the area up to 300 is wiped, so no digits of the longer text
    // remain; 280 is then remembered for the next call.
    const int end = std::min(std::max(right, captionLineEnd_), Host->PlotRight);
    captionLineEnd_ = right;
    if (end > x) dc.FillSolidRect(x, y, end - x, Host->LineHeight, Host->BackColor);
    dc.TextOut(x, y, caption);
    x += captionWidth;
    if (close == nullptr) return x;
    Host->SelectValueFont(dc);
    if (valueFits) dc.TextOut(x, y, value);
    return x + width;
}

void CChartPane::LayoutCaptionRect(pf::DC& dc) {
    const pf::Font old = Host->SelectValueFont(dc);
    // A long sample text sets the width, so the rectangle does not change with the values shown.
    // The font is switched only for this measurement and put back right after.
    const int width = dc.GetTextExtent("RMI(99,99): -999.999 ").cx;
    dc.SelectObject(old);
    int lines = GetLineCount();
    // The height has room for the pane's own lines, those of each overlay and those of the
    // selected tab; tabs that are not selected print no values.
    for (auto& o : Overlays) lines += o->GetLineCount();
    if (CChartPane* tab = SelectedTabPane()) lines += tab->GetLineCount();
    CaptionRect = {Host->PlotLeft, Top, Host->PlotLeft + width, Top + lines * Host->LineHeight + 2};
}

// Copies the pixels under the caption so that RestoreCaptionBackground can wipe old values without
// a redraw of the chart. It has to run after the chart is drawn and before values are printed, or
// the copy would contain text. An empty rectangle keeps the previous copy.
void CChartPane::SaveCaptionBackground(pf::DC& dc) {
    const pf::RECT r = CaptionRect.Normalized();
    if (r.IsEmpty()) return;
    pf::Bitmap bmp(r.Width(), r.Height());
    pf::MemoryDC mem(&dc);
    mem.SelectObject(bmp);
    mem.BitBlt(0, 0, r.Width(), r.Height(), &dc, r.left, r.top, pf::SRCCOPY);
    CaptionBackground = bmp;
}

void CChartPane::RestoreCaptionBackground(pf::DC& dc) {
    if (CaptionBackground.IsNull()) return;
    // The copy is put at the present CaptionRect, so a rectangle changed since saving needs a new
    // copy first. A pane lower than the rectangle is skipped, as the bitmap would spill into its
    // neighbour.
    const pf::RECT r = CaptionRect.Normalized();
    if (Bottom - Top < r.Height()) return;
    dc.DrawBitmap(r.left, r.top, CaptionBackground, pf::SRCCOPY);
}

// ---------------------------------------------------------------------------------------------
// Children forwarders: a child that throws stops the rest.

CChartPane* CChartPane::SelectedTabPane() const {
    // With no tabs SelectedTab may still be 0; the upper check then gives null, which the callers
    // test for.
    if (SelectedTab < 0 || SelectedTab >= static_cast<int>(Tabs.size())) return nullptr;
    return Tabs[static_cast<size_t>(SelectedTab)].get();
}

// Asks the tabs first and then the overlays, and stops at the first child that returns 1.
// DrawLastBar of the base class returns 1, so a child without its own version ends the walk. The
// result is 0 when no child returned 1 or one of them threw.
int CChartPane::DrawChildrenLastBar(pf::DC& dc, int index) {
    if (!Host->IsValid || !IsLive()) return 0;
    try {
        for (auto& t : Tabs)
            if (t->DrawLastBar(dc, index) == 1) return 1;
        for (auto& o : Overlays)
            if (o->DrawLastBar(dc, index) == 1) return 1;
    } catch (...) {
    }
    return 0;
}

void CChartPane::DrawChildren(pf::DC& dc, int flags) {
    if (!Host->IsValid || !IsLive()) return;
    try {
        // The selected tab is drawn after the other tabs so that it lies on top of them; the
        // overlays follow last.
        CChartPane* selected = SelectedTabPane();
        for (auto& t : Tabs)
            if (t.get() != selected) t->DrawStudy(dc, flags);
        if (selected) selected->DrawStudy(dc, flags);
        for (auto& o : Overlays) o->DrawStudy(dc, flags);
    } catch (...) {
    }
}

void CChartPane::DrawChildrenCaptionLines(pf::DC& dc) {
    if (!Host->IsValid || !IsLive()) return;
    try {
        // In tab mode only the selected study writes its line, from x = 0, and CaptionX is not
        // touched.
        if (Host->PriceOnAxis == 1) {
            if (CChartPane* tab = SelectedTabPane()) tab->DrawCaptionLine(dc, 0);
            return;
        }
        // Each child starts where the previous one ended, beginning at CaptionX, which the caller
        // must have set to the end of the pane's own caption. CaptionX is stored after each child,
        // so it still holds the last finished position if a later child throws.
        int x = CaptionX;
        auto next = [&](CChartPane& child) {
            const int end = child.DrawCaptionLine(dc, x);
            if (end > 0) x = end;
            CaptionX = x;
        };
        for (auto& o : Overlays) next(*o);
        for (auto& t : Tabs) next(*t);
    } catch (...) {
    }
}

void CChartPane::RecalculateChildren(int reason) {
    if (!Host->IsValid || !IsLive()) return;
    try {
        for (auto& t : Tabs) t->Recalculate(reason);
        for (auto& o : Overlays) o->Recalculate(reason);
    } catch (...) {
    }
}

void CChartPane::DrawChildrenCaptionValues(pf::DC& dc, int index, int x, int y) {
    if (!Host->IsValid || !IsLive()) return;
    try {
        // Each overlay moves y down by its own line count, and the selected tab comes below the
        // last one.
        for (auto& o : Overlays) {
            o->DrawValueLines(dc, index, x, y);
            y += o->GetLineCount() * Host->LineHeight;
        }
        if (CChartPane* tab = SelectedTabPane()) tab->DrawValueLines(dc, index, x, y);
    } catch (...) {
    }
}

// Brings the pane and its overlays to one common range, so the pane's own range must be computed
// first. Each overlay starts from the range so far and may widen it: from 100 to 110, one overlay
// reaching down to 98 and the next up to 112 give 98 to 112. Tabs compute a range of their own and
// do not affect this one.
void CChartPane::MergeOverlayRanges(int first) {
    if (!Host->IsValid || !IsLive()) return;
    try {
        for (auto& t : Tabs) t->ComputeValueRange(first);
        for (auto& o : Overlays) {
            o->MaxValue = MaxValue;
            o->MinValue = MinValue;
            o->ComputeValueRange(first);
            MinValue = std::min(MinValue, o->MinValue);
            MaxValue = std::max(MaxValue, o->MaxValue);
        }
        // A second round is needed because an overlay handled early does not yet know how far the
        // later ones widened the range; its curve would not match the price scale.
        for (auto& o : Overlays) {
            o->MaxValue = MaxValue;
            o->MinValue = MinValue;
        }
    } catch (...) {
    }
}

// ---------------------------------------------------------------------------------------------
// Children

void CChartPane::ResizeCaptionForLines(int oldLines, int newLines) {
    // The difference may be negative: going from 3 lines to 1 at a line height of 14 gives -28.
    const int delta = (newLines - oldLines) * Host->LineHeight;
    if (CaptionRect.top < CaptionRect.bottom)
        CaptionRect.bottom += delta;
    else
        CaptionRect.top -= delta;
}

// Returns null and changes nothing when the host has no pane for the kind. Otherwise Tabs owns the
// new pane, which becomes the selected tab, and the returned pointer is good until RemoveTabStudy
// deletes it.
CChartPane* CChartPane::AddTabStudy(const CChartPara& para) {
    std::unique_ptr<CChartPane> child = Host->CreateStudyPane(para.GetKind(), 1);
    if (!child) return nullptr;
    child->Kind = para.GetKind();
    child->Role = 1;
    child->Para.CopyFrom(para);
    child->Para.ClearStudies();
    child->Para.ClearOverlays();
    child->SetVerticalExtent(Top, Bottom);
    // Comes after the parameters and the extent are set, since the calculation belongs to the
    // finished pane. With an invalid host it is left out.
    if (Host->IsValid) child->Recalculate(kFullRecalc);
    // The address is taken before the move, after which `child` is empty.
    CChartPane* raw = child.get();
    Tabs.push_back(std::move(child));
    SelectedTab = static_cast<int>(Tabs.size()) - 1;
    // Para gets a copy of its own, so later changes to the child's parameters do not reach this
    // record by themselves.
    Para.AddStudy(std::make_shared<CChartPara>(para));
    return raw;
}

// Without any tabs the request is for the pane itself, which is marked as not shown. A pointer
// that is not among the tabs changes nothing.
void CChartPane::RemoveTabStudy(CChartPane* child) {
    if (Tabs.empty()) {
        Para.SetShown(0);
        return;
    }
    auto it = std::find_if(Tabs.begin(), Tabs.end(), [&](auto& t) { return t.get() == child; });
    if (it == Tabs.end()) return;
    // The selected pane and its line count have to be read before the erase, which may delete that
    // pane.
    CChartPane* selected = SelectedTabPane();
    const int oldLines = selected ? selected->GetLineCount() : 0;
    Para.RemoveStudy(child->Para);
    const bool removedSelected = child == selected;
    Tabs.erase(it);  // deletes the child
    // Erasing shifts the indexes, so the selected pane is looked up again by address: with A, B
    // and C and C selected, removing A moves the selection from 2 to 1. If the selected tab itself
    // was removed, the first one takes over.
    SelectedTab = 0;
    if (!removedSelected && selected)
        for (size_t i = 0; i < Tabs.size(); ++i)
            if (Tabs[i].get() == selected) SelectedTab = static_cast<int>(i);
    CChartPane* now = SelectedTabPane();
    ResizeCaptionForLines(oldLines, now ? now->GetLineCount() : 0);
}

// Selects the first tab of the kind and adjusts the caption height to its line count; the old
// count must be read before SelectedTab changes. If no tab has the kind, the selection stays.
void CChartPane::SelectTabByKind(int kind) {
    for (size_t i = 0; i < Tabs.size(); ++i) {
        if (Tabs[i]->Kind != kind) continue;
        CChartPane* selected = SelectedTabPane();
        const int oldLines = selected ? selected->GetLineCount() : 0;
        SelectedTab = static_cast<int>(i);
        ResizeCaptionForLines(oldLines, Tabs[i]->GetLineCount());
        return;
    }
}

CChartPane* CChartPane::FindOverlay(int kind) {
    for (auto& o : Overlays)
        if (o->Kind == kind) return o.get();
    return nullptr;
}

// There is at most one overlay of a kind, because RemoveOverlay and FindOverlay look them up by
// it. Null means either that the kind is already there or that the host could not make the pane.
// Unlike AddTabStudy, this makes no call to Recalculate.
CChartPane* CChartPane::AddOverlay(const CChartPara& para) {
    const int kind = para.GetKind();
    if (FindOverlay(kind)) return nullptr;
    std::unique_ptr<CChartPane> child = Host->CreateStudyPane(kind, 2);
    if (!child) return nullptr;
    child->Kind = kind;
    child->Role = 2;
    child->SetVerticalExtent(Top, Bottom);
    // The fields are copied one by one, so studies and overlays nested in `para` do not reach the
    // child.
    CChartPara& p = child->Para;
    p.SetShown(para.GetShown());
    p.SetKind(kind);
    p.SetName(para.GetName());
    p.SetCompareFlag(para.GetCompareFlag());
    for (int i = 0; i < CChartPara::kEntries; ++i) {
        p.SetEnabled(i, para.GetEnabled(i));
        p.SetIntParam(i, para.GetIntParam(i));
        p.SetDoubleParam(i, para.GetDoubleParam(i));
        p.SetColor(i, para.GetColor(i));
    }
    CChartPane* raw = child.get();
    Overlays.push_back(std::move(child));
    Para.AddOverlay(std::make_shared<CChartPara>(para));
    return raw;
}

void CChartPane::RemoveOverlay(int kind) {
    auto it = std::find_if(Overlays.begin(), Overlays.end(), [&](auto& o) { return o->Kind == kind; });
    if (it == Overlays.end()) return;
    // The record is searched by kind and not by the pane's position, so the two lists need not be
    // in the same order. The loop ends right after the removal because the list it walks has just
    // changed.
    const auto& records = Para.GetOverlays();
    for (size_t i = 0; i < records.size(); ++i)
        if (records[i] && records[i]->GetKind() == kind) {
            Para.RemoveOverlayAt(i);
            break;
        }
    Overlays.erase(it);
}

void CChartPane::RemoveAllOverlays() {
    Para.ClearOverlays();
    Overlays.clear();
}

// Points into the overlay pane and becomes invalid when that overlay is removed. Changes made
// through it do not reach the copy held in Para's overlay list.
CChartPara* CChartPane::FindOverlayRecord(int kind) {
    CChartPane* o = FindOverlay(kind);
    return o ? &o->Para : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Parameters

int32_t CChartPane::GetParamEnabled(int kind, int i) const {
    // Overlay kinds share one set of parameters at the host, so a change there shows in each pane
    // with that overlay. The pane's own Para serves the other kinds. The getters below follow the
    // same rule.
    if (IsOverlayKind(kind)) return Host->OverlayDefaults[static_cast<size_t>(kind)].GetEnabled(i);
    return Para.GetEnabled(i);
}
int32_t CChartPane::GetParamInt(int kind, int i) const {
    if (IsOverlayKind(kind)) return Host->OverlayDefaults[static_cast<size_t>(kind)].GetInt(i);
    return Para.GetIntParam(i);
}
pf::COLORREF CChartPane::GetParamColor(int kind, int i) const {
    if (IsOverlayKind(kind)) return Host->OverlayDefaults[static_cast<size_t>(kind)].GetColor(i);
    return Para.GetColor(i);
}
double CChartPane::GetParamDouble(int kind, int i) const {
    if (IsOverlayKind(kind)) {
        // An index outside 0 to 5 gives 0.0 without touching the host's entry.
        if (i < 0 || i > 5) return 0.0;
        return Host->OverlayDefaults[static_cast<size_t>(kind)].GetDouble(i);
    }
    return Para.GetDoubleParam(i);
}

// ---------------------------------------------------------------------------------------------
// Hit tests and the tab strip

int CChartPane::HitTestCloseBox(pf::POINT p) const {
    // Only a pane that is not live has the box. With PlotRight at 500 a hit lies from 490 to 499;
    // the result is 1 for a hit and -1 otherwise.
    if (IsLive()) return -1;
    const int r = Host->PlotRight;
    return p.x >= r - 10 && p.x < r && p.y >= Top && p.y < Top + 10 ? 1 : -1;
}

// Centres room for one tab per study plus one for the pane itself. DrawTabStrip and HitTestCaption
// both start from here, so drawing and clicking agree on the origin.
int CChartPane::TabStripLeft() const {
    const int n = static_cast<int>(Tabs.size());
    const int width = Host->PlotRight - Host->PlotLeft;
    return Host->PlotLeft + (width - kTabPitch * (n + 1)) / 2 - 1;
}

void CChartPane::DrawTabStrip(pf::DC& dc) {
    const int n = static_cast<int>(Tabs.size());
    const int width = Host->PlotRight - Host->PlotLeft;
    // The strip is left out when the pane is too low or the tabs would not fit in the plot's
    // width.
    if (Host->PriceOnAxis != 1 || !IsLive() || Bottom - Top <= 14 || (n + 1) * kTabWidth >= width ||
        Host->PlotBottom - Host->PlotTop <= 16)
        return;
    CDcState keep(dc);
    Host->SelectCaptionFont(dc);
    dc.SetBkMode(pf::TRANSPARENT);
    dc.SetTextAlign(pf::TA_CENTER | pf::TA_TOP);
    dc.SelectObject(pf::Pen(pf::PS_SOLID, 1, Host->FrameColor));
    const int s = TabStripLeft();
    const pf::COLORREF white = pf::RGB(255, 255, 255);
    for (int k = 0; k <= n; ++k) {
        const int left = s + kTabPitch * k;
        // The last position, k == n, stands for the pane itself, to the right of its studies.
        CChartPane& pane = k < n ? *Tabs[static_cast<size_t>(k)] : *this;
        pf::COLORREF fill, text;
        // The selected study is filled with its caption colour and has white text; the others show
        // that colour on the background. The pane's own tab is filled only when there are studies
        // beside it.
        if (k < n) {
            const bool selected = k == SelectedTab;
            fill = selected ? pane.GetCaptionColor() : Host->BackColor;
            text = selected ? white : pane.GetCaptionColor();
        } else if (n == 0) {
            fill = Host->BackColor;
            text = kPriceCaptionColor;
        } else {
            fill = GetCaptionColor();
            text = white;
        }
        dc.SelectObject(pf::Brush(fill));
        dc.Rectangle(left, Top, left + kTabWidth, Top + kTabHeight);
        dc.SetTextColor(text);
        dc.TextOut(left + kTabWidth / 2, Top + 1, pane.GetCaption());
    }
}

CChartPane* CChartPane::HitTestCaption(pf::POINT p) {
    if (!IsLive()) return nullptr;
    if (Host->PriceOnAxis == 1) {
        const int n = static_cast<int>(Tabs.size());
        const int s = TabStripLeft();
        if (!(p.x > s && p.x < s + kTabWidth * (n + 1) && p.y > Top && p.y < Top + kTabHeight))
            return nullptr;
        // Counts tabs from 1: a point just right of the strip's start gives 1 and so Tabs[0]. The
        // value n + 1 is the pane's own tab and falls through to `this`.
        const int k = ToInt(std::ceil(static_cast<double>(p.x - s) / kTabWidth));
        if (k >= 1 && k <= n) return Tabs[static_cast<size_t>(k - 1)].get();
        return this;
    }
    // Without the strip, the caption lines themselves are the targets, the pane's own before those
    // of the tabs. Overlays are not tested.
    if (CaptionLineRect.Contains(p)) return this;
    for (auto& t : Tabs)
        if (t->CaptionLineRect.Contains(p)) return t.get();
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Data text

int CChartPane::GetOverlayDataText(int index, int y, char* buffer, int size, int& highY, int& lowY) {
    // Emptied before any check, so the caller finds a valid, empty text after each early return
    // that had a buffer.
    if (buffer && size > 0) buffer[0] = '\0';
    if (!IsLive() || !buffer || size <= 0) return 0;
    const ChartBars bars = Host->GetPriceBars();
    if (index < 0 || index >= static_cast<int>(bars.size())) return 0;
    const CChartSingleQuote& bar = bars[static_cast<size_t>(index)];
    // Set as soon as the bar is known, even if y then misses it; earlier returns leave the
    // caller's values alone. Rows grow downwards, so highY is the smaller number, and text is
    // given only for a y between the two.
    highY = PriceToY(bar.GetHigh());
    lowY = PriceToY(bar.GetLow());
    if (y < highY || y > lowY) return 0;
    std::string out;
    for (auto& o : Overlays) {
        std::string text = o->GetDataText(index);
        if (text.size() > 2048) text.resize(2048);
        // Counts the line break that goes between two texts; the first one needs none.
        const size_t add = text.size() + (out.empty() ? 0 : 1);
        // A text goes in whole or not at all, and the first that does not fit ends the list. A
        // buffer of 100 takes up to 97 characters, which leaves room for the terminator. The
        // comparison is made in int because size - 3 is negative for a buffer of 1 or 2.
        if (static_cast<int>(out.size() + add) > size - 3) break;
        if (!out.empty()) out += '\n';
        out += text;
    }
    std::memcpy(buffer, out.c_str(), out.size() + 1);
    return static_cast<int>(out.size());
}
