// CStudyPane drawing: the chart layer (lines, volume bars, MACD histogram, candle and signal
// marks, pivot levels), the newest segment of the live layer, legends, the caption line or the
// last-value markers, and the value labels of a stacked study.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "chartdata/ChartDataService.h"
#include "charts/ChartHost.h"
#include "charts/ChartSymbols.h"
#include "charts/StudyPane.h"
#include "charts/StudyPaneInternal.h"

using namespace studypane;

namespace {

// Colour values are 0x00BBGGRR, blue in the high byte: hence kBlue is 0xFF0000, and pure red would
// be 0x0000FF.
constexpr pf::COLORREF kWhite = 0xFFFFFF;
constexpr pf::COLORREF kGreen = 0x00FF00;
constexpr pf::COLORREF kBlue = 0xFF0000;

// Restores the pen, brush, font and text colours a drawing step changed.
class DcKeep {
public:
    // Saves the DC state and remembers its level; the destructor goes back to exactly that level,
    // so each early return in a drawing step still leaves the caller's pen, brush and text colour
    // as they were. Create it before the first SelectObject of the scope.
    explicit DcKeep(pf::DC& dc) : dc_(dc), level_(dc.SaveDC()) {}
    ~DcKeep() { dc_.RestoreDC(level_); }
    DcKeep(const DcKeep&) = delete;
    DcKeep& operator=(const DcKeep&) = delete;

private:
    pf::DC& dc_;
    int level_;
};

// Truncates toward zero (2.9 gives 2, -2.9 gives -2). NaN fails the self-comparison and gives 0,
// and the clamp keeps infinities and huge values inside int, where a bare cast would be undefined.
int Trunc(double v) {
    if (!(v == v)) return 0;
    return static_cast<int>(std::clamp(v, -1e9, 1e9));
}

// Kinds drawn purely as two, three or six lines. Kind 19 stays out because its third series is a
// histogram with its own drawing path. DrawStudy and DrawLastBar both branch on this test and then
// work out the line count themselves, so a new kind needs both places.
bool IsSeveralLineKind(int kind) {
    return (kind >= 15 && kind <= 18) || kind == 36 || kind == 37 || kind == 52 || kind == 53;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Geometry

int CStudyPane::ColumnOf(int index) const {
    // Outside compressed mode each bar has its own column. In compressed mode the index is divided
    // by the bars per slot and rounded to the nearest column: with 4 bars per slot, bars 6 to 9
    // give column 2 and bar 10 gives 3. A ratio of zero or less counts as 1, which avoids the
    // division by zero.
    if (!Host->IsCompressed()) return index;
    const double per = Host->BarsPerSlot();
    return Trunc(index / (per > 0 ? per : 1.0) + 0.5);
}

// Takes a column, not a bar index; an index has to be converted first, or the x is wrong as soon
// as several bars share a slot.
int CStudyPane::SlotLeft(int column) const { return BarToX(column); }

int CStudyPane::CentreOf(int column) const {
    // The middle of the bar body, leaving the gap out: with spacing 8 and gap 2 it lies 3 pixels
    // right of the slot's left edge.
    return SlotLeft(column) + (Host->BarSpacing - Host->BarGap) / 2;
}

// Answers the first bar a line is drawn from, never before `first`. Kinds 12 and 13 have no
// warm-up here; the three lines of kinds 36 and 37 share the first valid bar of series 0. With a
// first valid bar of 19, a view from bar 5 starts at 19 and a view from bar 100 at 100.
int CStudyPane::StartIndex(int line, int first) const {
    if (Kind == 12 || Kind == 13) return first;
    if (Kind == 36 || Kind == 37) return std::max(first, FirstValid[0]);
    // Every line from its first valid bar: a warm-up zero before it is no value.
    return std::max(first, FirstValid[static_cast<size_t>(line)]);
}

// The y a histogram stroke starts from. When the range spans zero, strokes start one pixel above
// or below the zero row (y grows downwards, so -1 is up), which keeps them off the zero line. With
// no positive part in the range they hang from the top, otherwise they stand on the bottom.
int CStudyPane::HistogramBase(double value) const {
    if (MinValue < 0 && MaxValue > 0) return value >= 0 ? PriceToY(0) - 1 : PriceToY(0) + 1;
    if (MinValue < 0) return Top + 1;
    return Bottom - 1;
}

// ---------------------------------------------------------------------------------------------
// Chart layer

void CStudyPane::DrawLine(pf::DC& dc, int line, int start, int first, bool centres) {
    const auto& s = Series[static_cast<size_t>(line)];
    const int n = static_cast<int>(ActiveBars(*Host).size());
    // `end` is exclusive and stops at n - 1, leaving the newest bar to DrawLastBar on the live
    // layer. With 500 bars, first 400 and 120 visible, it is 499, so bar 498 is the last point
    // here. The series size is in the minimum so that a shorter series isn't read past its end.
    const int end = std::min({static_cast<int>(s.size()), n - 1, first + std::max(Host->VisibleBarCount, 0)});
    DcKeep keep(dc);
    dc.SelectObject(pf::Pen(pf::PS_SOLID, 0, GetParamColor(Kind, line)));
    // One polyline per run of values: the picture of a move and line-tos, in one command.
    std::vector<pf::POINT> run;
    run.reserve(static_cast<size_t>(std::max(end - start, 0)));
    // A run of one point has no segment, so an isolated value between two gaps draws nothing.
    auto flush = [&] {
        if (run.size() >= 2) dc.Polyline(run);
        run.clear();
    };
    for (int i = std::max(start, 0); i < end; ++i) {
        const double v = s[static_cast<size_t>(i)];
        if (!HasStudyValue(v)) {
            flush();  // a gap: the line starts again after it
            continue;
        }
        const int c = ColumnOf(i);
        const int y = PriceToY(v);
        // With `centres` set, each run begins at the left edge of its first slot and then goes
        // through the bar centres. Without it every point sits on the left edge, as the MACD lines
        // do.
        run.push_back({run.empty() || !centres ? SlotLeft(c) : CentreOf(c), y});
    }
    // The last run ends with the loop and not at a gap, so it has to be drawn here.
    flush();
}

void CStudyPane::DrawMacd(pf::DC& dc, int first) {
    // Series 0 gates the whole picture; the signal line is then tested by itself. The lines go
    // first, the histogram over them and the zero line last.
    if (!IsComplete(0)) return;
    for (int line = 0; line < 2; ++line)
        if (IsComplete(line)) DrawLine(dc, line, first, first, false);
    const auto& h = Series[2];
    const int n = static_cast<int>(ActiveBars(*Host).size());
    // The size bound also covers a histogram that is still empty: `end` becomes 0, the loop
    // doesn't run and the final flush finds nothing collected.
    const int end = std::min({static_cast<int>(h.size()), n - 1, first + std::max(Host->VisibleBarCount, 0)});
    {
        DcKeep keep(dc);
        dc.SelectObject(pf::Pen(pf::PS_SOLID, 0, GetParamColor(Kind, 2)));
        // Bars that share a column (fit mode) overlap from the same base: the longest on each
        // side of zero covers the others.
        int column = 0;
        double up = 0, down = 0;
        // Separate flags are needed because 0 is a real value, counted on the upper side, so `up`
        // or `down` being 0 can't mean that nothing was collected.
        bool hasUp = false, hasDown = false;
        // Draws at most one stroke per side for the collected column and empties it. Values 0.4,
        // 0.9 and -0.2 in one column become two strokes, to 0.9 and to -0.2.
        auto flush = [&] {
            const int x = CentreOf(column);
            for (int side = 0; side < 2; ++side) {
                if (!(side == 0 ? hasUp : hasDown)) continue;
                const double v = side == 0 ? up : down;
                dc.MoveTo(x, HistogramBase(v));
                dc.LineTo(x, PriceToY(v));
            }
            hasUp = hasDown = false;
        };
        for (int i = first; i < end; ++i) {
            const double v = h[static_cast<size_t>(i)];
            if (!HasStudyValue(v)) continue;
            const int c = ColumnOf(i);
            // The flush uses the old `column`, so it must come before the assignment. On the first
            // bar nothing is collected yet and it does nothing, whatever column the view starts
            // at.
            if (c != column) flush();
            column = c;
            if (v >= 0) {
                up = hasUp ? std::max(up, v) : v;
                hasUp = true;
            } else {
                down = hasDown ? std::min(down, v) : v;
                hasDown = true;
            }
        }
        flush();
    }
    // The zero line needs zero strictly inside the range; when zero is an end of the range or lies
    // outside it, none is drawn.
    if (MinValue < 0 && MaxValue > 0) {
        DcKeep keep(dc);
        dc.SelectObject(pf::Pen(pf::PS_SOLID, 1, Host->ScaleColor));
        const int y = PriceToY(0);
        dc.MoveTo(Host->PlotLeft + 2, y);
        dc.LineTo(Host->PlotRight - 2, y);
    }
}

void CStudyPane::DrawVolume(pf::DC& dc, int first) {
    if (!IsComplete(0)) return;
    const auto& s = Series[0];
    // IsComplete has shown that the series has one value per bar, so size - 1 stops before the
    // newest bar, which DrawLastBar draws.
    const int end = std::min(static_cast<int>(s.size()) - 1, first + std::max(Host->VisibleBarCount, 0));
    const int w = Host->BarSpacing - Host->BarGap;
    const pf::COLORREF colour = GetParamColor(Kind, 0);
    DcKeep keep(dc);
    dc.SelectObject(pf::Pen(pf::PS_SOLID, 0, colour));
    dc.SelectObject(pf::Brush::Solid(colour));
    // Bars sharing a column (fit mode) stand on the same bottom: the tallest covers the rest.
    int column = 0;
    double tallest = 0;
    auto flush = [&] {
        if (!(tallest > 0)) return;
        const int x = SlotLeft(column);
        // The box leaves a quarter of the body free on the left and about a fifth on the right, in
        // integer steps: with w = 8 it runs from x + 2 to x + 8 - 6 / 4 = x + 7. DrawLastBar
        // repeats this formula, so change both together or the newest bar gets another width.
        dc.Rectangle(x + w / 4, PriceToY(tallest), x + w - (w - w / 4) / 4, Bottom - 1);
        tallest = 0;
    };
    for (int i = first; i < end; ++i) {
        const int c = ColumnOf(i);
        if (c != column) flush();
        column = c;
        // Starting from 0 leaves zero volumes undrawn, and a NaN loses the comparison inside
        // std::max, so it can't replace the tallest value.
        tallest = std::max(tallest, s[static_cast<size_t>(i)]);
    }
    flush();
}

int CStudyPane::DrawBarMark(pf::DC& dc, int index, const std::string& text, int previousY,
                            pf::COLORREF colour, int gap) {
    const ChartBars bars = ActiveBars(*Host);
    // A mark needs the bar itself: an index equal to the bar count is out too.
    if (index < 0 || index >= static_cast<int>(bars.size())) return -1;
    const int c = ColumnOf(index);
    // Repaints the price bar itself in the mark's colour before the text is placed beside it.
    Host->DrawPriceBar(dc, index, colour);
    dc.SetTextColor(colour);
    int x = SlotLeft(c);
    const CChartSingleQuote& bar = bars[static_cast<size_t>(index)];
    int yH = PriceToY(bar.GetHigh()), yL = PriceToY(bar.GetLow());
    // A bar whose high and low fall on one row is widened by two pixels each way, so that the two
    // candidate places still differ.
    if (yH == yL) yH -= 2, yL += 2;
    // Takes the place farther from the previous mark, so labels of neighbouring bars tend to
    // alternate instead of running into each other. With the high at 100, the low at 120 and gap
    // 13, a previous mark at 130 gives 100 - 13 = 87 above the bar; one at 90 gives 120 below it.
    // A tie goes below.
    int y = std::abs(yH - previousY) > std::abs(yL - previousY) ? yH - gap : yL;
    // Keeps the text inside the pane. The bottom test runs last and so wins when the pane is too
    // low for both. With Bottom 300 and gap 13, a y of 290 becomes 286.
    if (y < Top + 2) y = Top + 2;
    if (y + gap >= Bottom) y = Bottom - gap - 1;
    const int right = Host->PlotRight;
    // Text that would cross the right edge of the plot is put out character by character, stopping
    // once the next one would start within 10 pixels of the edge. The label is cut there instead
    // of running into the scale.
    if (x + dc.GetTextExtent(text).cx <= right) {
        dc.TextOut(x, y, text);
    } else {
        for (size_t k = 0; k < text.size() && x < right - 10; ++k) {
            const std::string ch(1, text[k]);
            dc.TextOut(x, y, ch);
            x += dc.GetTextExtent(ch).cx;
        }
    }
    // The clamped y goes back to the caller, which passes it in as previousY for the next mark.
    return y;
}

void CStudyPane::DrawPatterns(pf::DC& dc, int first) {
    const int n = static_cast<int>(ActiveBars(*Host).size());
    // The newest bar is left out, and DrawLastBar has no branch for this kind, so a pattern is
    // marked only once a later bar exists.
    const int end = std::min(n - 1, first + std::max(Host->VisibleBarCount, 0));
    const int ints0 = GetParamInt(38, 0), ints1 = GetParamInt(38, 1);
    DcKeep keep(dc);
    // Row of the last mark. From 0, the top of the drawing area, the low of a bar is farther away
    // than its high, so the first mark goes below its bar.
    int p = 0;
    for (int i = first; i < end && i < static_cast<int>(Patterns.size()); ++i) {
        const std::string& text = Patterns[static_cast<size_t>(i)].GetText();
        const std::string label = CandlePatternLabel(text, ints0, ints1);
        // A pattern without a label leaves `p` alone, so alternation follows the marks drawn and
        // not the bars.
        if (label.empty()) continue;
        const std::string word = GetCommaField(text, 1);
        // Field 1 of the pattern text picks the colour: 0 for Bearish, 1 for Bullish and 2 for any
        // other word, including an empty one.
        const int colourIndex = word == "Bearish" ? 0 : word == "Bullish" ? 1 : 2;
        p = DrawBarMark(dc, i, label, p, GetParamColor(38, colourIndex), kMarkGap);
    }
}

void CStudyPane::DrawSignals(pf::DC& dc, int first) {
    const int n = static_cast<int>(ActiveBars(*Host).size());
    // Stops one bar earlier than the patterns on both bounds. With 500 bars, first 400 and 50
    // visible, `end` is min(498, 449) = 449, so bar 448 is the last one looked at.
    const int end = std::min(n - 2, first + std::max(Host->VisibleBarCount, 0) - 1);
    // Lives outside the loop on purpose: SignalLabel changes it only when it adds a family, so the
    // colour carries over from bar to bar, beginning with colour 0.
    pf::COLORREF colour = GetParamColor(39, 0);
    DcKeep keep(dc);
    int p = 0;
    for (int i = first; i < end && i < static_cast<int>(Signals.size()); ++i) {
        const std::string text = SignalLabel(i, colour);
        // Texts of two characters or fewer draw nothing and leave the previous mark's row as it
        // was.
        if (text.size() > 2) p = DrawBarMark(dc, i, text, p, colour, kMarkGap);
    }
}

void CStudyPane::DrawPivots(pf::DC& dc) {
    double levels[5] = {};
    // The levels are fetched on each draw and not kept in Series. When the service has none for
    // the symbol, nothing is drawn.
    if (!g_ChartDataService.GetPivotLevels(Host->Symbol.c_str(), levels,
                                           static_cast<int>(GetParamDouble(51, 1))))
        return;
    static const char* const kLabels[5] = {"(R1)%.2f", "(R2)%.2f", "(P)%.2f", "(S1)%.2f", "(S2)%.2f"};
    // Line colours in the order of kLabels. The last two come from the integer parameters 0 and 2,
    // because integer 1 is the mask read below.
    const pf::COLORREF pens[5] = {GetParamColor(51, 0), GetParamColor(51, 1), GetParamColor(51, 2),
                                  static_cast<pf::COLORREF>(GetParamInt(51, 0)),
                                  static_cast<pf::COLORREF>(GetParamInt(51, 2))};
    // Bit k shows level k in the order R1, R2, P, S1, S2: a mask of 4 shows P alone, and 21 (1 + 4
    // + 16) shows R1, P and S2.
    const int mask = GetParamInt(51, 1);
    DcKeep keep(dc);
    for (int k = 0; k < 5; ++k) {
        const double v = levels[k];
        // A level outside the pane's range is skipped, not moved to the edge, where it would be
        // read as a wrong price.
        if (!(mask & (1 << k)) || v < MinValue || v > MaxValue) continue;
        const int y = PriceToY(v);
        dc.SelectObject(pf::Pen(pf::PS_SOLID, 0, pens[k]));
        dc.MoveTo(Host->PlotLeft + 2, y);
        dc.LineTo(Host->PlotRight, y);
        dc.SetTextColor(GetParamColor(51, k));
        dc.TextOut(Host->PlotRight + 5, y - Host->TextHeight / 2, Fmt(kLabels[k], v));
    }
}

void CStudyPane::DrawStudy(pf::DC& dc, int first) {
    if (!Host->IsValid || !Para.GetShown()) return;
    const int n = static_cast<int>(ActiveBars(*Host).size());
    // `first` may equal the bar count; the loops below then have nothing to do.
    if (n <= 0 || first < 0 || first > n) return;
    // Set before the drawing steps open their DcKeep, so this background colour stays on the DC
    // after the call.
    dc.SetBkColor(Host->BackColor);
    if (IsOneLineKind(Kind)) {
        if (IsComplete(0)) DrawLine(dc, 0, StartIndex(0, first), first, true);
    } else if (IsSeveralLineKind(Kind)) {
        // Six lines for the moving average sets, three for kinds 18, 36 and 37, two for the rest.
        // DrawLastBar holds the same two expressions; keep them equal, or a line loses its newest
        // segment.
        const int lines = Kind == 52 || Kind == 53 ? 6 : Kind == 18 || Kind == 36 || Kind == 37 ? 3 : 2;
        const bool needsEnabled = Kind == 18 || Kind == 52 || Kind == 53;
        for (int i = 0; i < lines; ++i) {
            // Each line is tested by itself, so one unfinished or switched-off line doesn't hide
            // the others.
            if (!IsComplete(i) || (needsEnabled && !GetParamEnabled(Kind, i))) continue;
            DrawLine(dc, i, StartIndex(i, first), first, true);
        }
    } else if (Kind == 19) {
        DrawMacd(dc, first);
    } else if (Kind == 20) {
        DrawVolume(dc, first);
    } else if (Kind == 38) {
        DrawPatterns(dc, first);
    } else if (Kind == 39) {
        DrawSignals(dc, first);
    } else if (Kind == 51) {
        DrawPivots(dc);
    }
}

// ---------------------------------------------------------------------------------------------
// Live layer

int CStudyPane::DrawLastBar(pf::DC& dc, int first) {
    if (!Host->IsValid || !Para.GetShown() || first < 0) return 0;
    const int n = static_cast<int>(ActiveBars(*Host).size());
    // Nothing to do when the newest bar is scrolled out to the right. With the first visible bar
    // at 100 and 50 visible, 150 bars still draw and 151 don't.
    if (n < 1 || first > n || n > Host->FirstVisibleBar + Host->VisibleBarCount) return 0;
    const int bandTop = Top + 2, bandBottom = Bottom - 2;
    // The band is the pane less two pixels at each end. A newest value beyond it makes the method
    // answer 1, as the present scale no longer fits.
    auto outside = [&](int y) { return y > bandBottom || y < bandTop; };
    // `e` is the column of the newest bar, `f` the column the segment starts from and `d` the bar
    // whose value it starts with. Normally `f` and `d` are both the bar before the newest, where
    // DrawLine stopped.
    int e = n - 1, f = n - 2, d = n - 2;
    if (Host->IsCompressed() && Host->BarSpacing == 1) {
        const double fs = Host->BarsPerSlot();
        // Same rounding as ColumnOf. With 1,000 bars at 4 per slot, `e` is Trunc(249.75 + 0.5) =
        // 250 and ceil(1 / 4) = 1 makes `f` 250 as well, so the segment stays within one column.
        // At half a bar per slot `f` is one column left of `e`.
        e = Trunc((n - 1) / fs + 0.5);
        f = e - static_cast<int>(std::ceil(1 / fs)) + 1;
        // The cap at n - 2 keeps the start value from being the newest bar itself.
        d = std::min(Trunc((Host->CompressedColumnCount() - 1) * fs + 0.5), n - 2);
    }
    // Reads without a bounds check: test IsComplete first, which guarantees a value at n - 1.
    auto at = [&](int line, int k) { return Series[static_cast<size_t>(line)][static_cast<size_t>(k)]; };
    if (IsOneLineKind(Kind)) {
        // A segment needs two bars, with the earlier one in view and past the warm-up; otherwise
        // it would begin at a value that doesn't count.
        if (n - 2 < 0 || d < 0 || !IsComplete(0) || StartIndex(0, first) > n - 2) return 0;
        const double v = at(0, n - 1), p = at(0, d);
        if (!HasStudyValue(v) || !HasStudyValue(p)) return 0;
        const int yv = PriceToY(v);
        // Tested before the pen is chosen, so an answer of 1 leaves this line undrawn for the
        // redraw that follows.
        if (outside(yv)) return 1;
        DcKeep keep(dc);
        dc.SelectObject(pf::Pen(pf::PS_SOLID, 0, GetParamColor(Kind, 0)));
        dc.MoveTo(CentreOf(f), PriceToY(p));
        dc.LineTo(CentreOf(e), yv);
        return 0;
    }
    if (IsSeveralLineKind(Kind)) {
        if (n - 2 < 0 || d < 0) return 0;
        const int lines = Kind == 52 || Kind == 53 ? 6 : Kind == 18 || Kind == 36 || Kind == 37 ? 3 : 2;
        const bool needsEnabled = Kind == 18 || Kind == 52 || Kind == 53;
        DcKeep keep(dc);
        for (int i = 0; i < lines; ++i) {
            if (needsEnabled && !GetParamEnabled(Kind, i)) continue;
            if (!IsComplete(i)) continue;
            if (StartIndex(i, first) > n - 2) break;
            const double v = at(i, n - 1), p = at(i, d);
            if (!HasStudyValue(v) || !HasStudyValue(p)) continue;
            const int yv = PriceToY(v);
            // Lines before this one may already be drawn when 1 is answered; the full redraw
            // replaces them.
            if (outside(yv)) return 1;
            dc.SelectObject(pf::Pen(pf::PS_SOLID, 0, GetParamColor(Kind, i)));
            dc.MoveTo(CentreOf(f), PriceToY(p));
            dc.LineTo(CentreOf(e), yv);
        }
        return 0;
    }
    if (Kind == 19) {
        if (!IsComplete(0) || !IsComplete(1) || !IsComplete(2)) return 0;
        // All three newest values are checked before anything is drawn, the histogram included,
        // since each of them can stretch the range.
        for (int i = 0; i < 3; ++i) {
            const double v = at(i, n - 1);
            if (HasStudyValue(v) && outside(PriceToY(v))) return 1;
        }
        DcKeep keep(dc);
        if (n >= 2 && d >= 0)
            for (int i = 0; i < 2; ++i) {
                const double v = at(i, n - 1), p = at(i, d);
                if (!HasStudyValue(v) || !HasStudyValue(p)) continue;
                dc.SelectObject(pf::Pen(pf::PS_SOLID, 0, GetParamColor(Kind, i)));
                // Starts at the left edge of the slot because DrawMacd runs its lines through left
                // edges; from the centre there would be a break between the two layers.
                dc.MoveTo(SlotLeft(f), PriceToY(p));
                dc.LineTo(CentreOf(e), PriceToY(v));
            }
        const double h = at(2, n - 1);
        if (HasStudyValue(h)) {
            dc.SelectObject(pf::Pen(pf::PS_SOLID, 0, GetParamColor(Kind, 2)));
            // Uses the same base as the chart layer, so the newest stroke lines up with the ones
            // already drawn.
            dc.MoveTo(CentreOf(e), HistogramBase(h));
            dc.LineTo(CentreOf(e), PriceToY(h));
        }
        return 0;
    }
    if (Kind == 20) {
        if (!IsComplete(0)) return 0;
        const double v = at(0, n - 1);
        if (!(v > 0)) return 0;
        const int y = PriceToY(v);
        // Only the top is tested, because volume bars stand on the bottom and can outgrow the pane
        // only upwards.
        if (y < bandTop) return 1;
        const int w = Host->BarSpacing - Host->BarGap;
        const int x = SlotLeft(e);
        const pf::COLORREF colour = GetParamColor(Kind, 0);
        DcKeep keep(dc);
        dc.SelectObject(pf::Pen(pf::PS_SOLID, 0, colour));
        dc.SelectObject(pf::Brush::Solid(colour));
        dc.Rectangle(x + w / 4, y, x + w - (w - w / 4) / 4, Bottom - 1);
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Legends

void CStudyPane::DrawCaptionValues(pf::DC& dc, int index) {
    if (!Host->IsValid || !Para.GetShown()) return;
    int y = Top;
    // For an own pane the x and y passed here are replaced by the caption box; what matters is the
    // y that comes back, where the child studies' lines go on.
    DrawLegendValues(dc, index, 0, y);
    const pf::RECT box = CaptionRect.Normalized();
    // The same height test as in DrawLegendValues: if the box is higher than the pane, neither
    // this study nor its children write values.
    if (box.Height() <= Bottom - Top) DrawChildrenCaptionValues(dc, index, box.left + 3, y);
}

// `y` is a copy here, so the advance made by DrawLegendValues doesn't reach the caller.
void CStudyPane::DrawValueLines(pf::DC& dc, int index, int x, int y) {
    DrawLegendValues(dc, index, x, y);
}

int CStudyPane::DrawLegendValues(pf::DC& dc, int index, int x, int& y) {
    if (!Host->IsValid) return 0;
    const pf::RECT box = CaptionRect.Normalized();
    const bool own = Role == 0;
    if (own && box.Height() > Bottom - Top) return 0;
    const int n = static_cast<int>(ActiveBars(*Host).size());
    // An index equal to the bar count gets through; the length tests further down then reject it
    // line by line.
    if (index < 0 || index > n) return 0;
    const int lh = Host->LineHeight;
    auto length = [&](int line) { return static_cast<int>(Series[static_cast<size_t>(line)].size()); };
    auto value = [&](int line, int k) { return Series[static_cast<size_t>(line)][static_cast<size_t>(k)]; };
    // Repaints the box with background and frame, which wipes the values of the previous crosshair
    // position. Used for an own pane alone; stacked and overlay studies write into space the
    // caller provides.
    auto fillBox = [&] {
        dc.FillSolidRect(box, Host->TipBackColor);
        dc.FrameRect(box, pf::Brush::Solid(0x000000));
    };
    DcKeep keep(dc);
    int drawn = 0;
    if (IsOneLineKind(Kind) || Kind == 20) {
        // Over the warm-up the first valid value is shown instead: with a first valid bar of 13,
        // the crosshair at bar 5 shows bar 13. Kinds 12 and 13 use the index as it is.
        const int b = Kind == 12 || Kind == 13 ? index : std::max(index, FirstValid[0]);
        if (b >= length(0)) return 0;
        const double v = value(0, b);
        if (!HasStudyValue(v)) return 0;
        dc.SetTextColor(GetParamColor(Kind, 0));
        const std::string text = FormatValue(v, 0, false);
        if (own) {
            fillBox();
            dc.TextOut(box.left + 3, box.top + 1, text);
            y = box.top + lh;
        } else {
            dc.TextOut(x, y, text);
            y += lh;
        }
        return 1;
    }
    if (Kind >= 15 && Kind <= 19) {
        const int lines = Kind >= 18 ? 3 : 2;
        if (own) {
            fillBox();
            y = box.top + 1;
        }
        for (int i = 0; i < lines; ++i) {
            if (index >= length(i)) continue;
            const double v = value(i, index);
            if (HasStudyValue(v)) {
                dc.SetTextColor(GetParamColor(Kind, i));
                dc.TextOut(own ? box.left + 3 : x, y, FormatValue(v, i, false));
                ++drawn;
            }
            // The row is used up even when the value is missing, so the other lines keep their
            // places while the crosshair moves. The answer counts lines drawn, so it can be lower
            // than the number of rows `y` moved.
            y += lh;
        }
        return drawn;
    }
    if (Kind == 36 || Kind == 37) {
        // Kind 36 gets a heading row with its parameters, which counts as a drawn line; kind 37
        // begins directly with its values.
        if (Kind == 36) {
            dc.SetTextColor(GetParamColor(Kind, 0));
            dc.TextOut(x, y, Fmt("Bollinger (%d,%.1f)", GetParamInt(Kind, 0), GetParamDouble(Kind, 0)));
            y += lh;
            ++drawn;
        }
        static const char* const kBollinger[3] = {"Top:", "Middle:", "Bottom:"};
        static const char* const kKeltner[3] = {"KeltAvg:", "Upper:", "Lower:"};
        for (int i = 0; i < 3; ++i) {
            if (!IsComplete(i) || index >= length(i)) continue;
            const double v = value(i, index);
            if (HasStudyValue(v)) {
                dc.SetTextColor(GetParamColor(Kind, i));
                // Decimals follow the top of the pane's range and not the single value, so the
                // three lines always show the same precision.
                dc.TextOut(x, y, Fmt(MaxValue >= 100 ? "%s %.2f" : "%s %.4f",
                                     Kind == 36 ? kBollinger[i] : kKeltner[i], v));
                ++drawn;
            }
            y += lh;
        }
        return drawn;
    }
    if (Kind == 52 || Kind == 53) {
        const char* fmt = MaxValue > 10000 ? (Kind == 53 ? "EMA(%d):%.2f" : "MA(%d):%.2f")
                                           : (Kind == 53 ? "EMA(%d):%.4f" : "MA(%d):%.4f");
        for (int i = 0; i < kLines; ++i) {
            // A line that is switched off or too short takes no row, so the rows below it move up.
            if (!GetParamEnabled(Kind, i) || index >= length(i)) continue;
            const double v = value(i, index);
            if (HasStudyValue(v)) {
                dc.SetTextColor(GetParamColor(Kind, i));
                dc.TextOut(x, y, Fmt(fmt, GetParamInt(Kind, i), v));
                ++drawn;
            }
            y += lh;
        }
    }
    return drawn;
}

std::string CStudyPane::FormatValue(double v, int line, bool shortForm) const {
    auto ip = [this](int i) { return GetParamInt(Kind, i); };
    // With the legend box on, the long form is used even when the short one was asked for.
    if (!shortForm || LegendBoxOn()) {
        // Used by kinds 12 and 14 to switch to millions in both directions: -2,500,000 is shown as
        // -2.50M.
        const bool big = v > 1000000 || v < -1000000;
        switch (Kind) {
            case 4: return Fmt("BB(%d,%.1f): %.2f", ip(0), GetParamDouble(Kind, 0), v);
            case 5: return Fmt("CMO(%d): %.2f", ip(0), v);
            case 6: return Fmt("RSI(%d): %.2f", ip(0), v);
            case 7: return Fmt("UOS(%d): %.2f", ip(1), v);
            case 8: return Fmt("VHF(%d): %.2f", ip(0), v);
            case 9: return Fmt("PVO(%d,%d): %.2f", ip(0), ip(1), v);
            case 10: return Fmt("WR(%d): %.2f", ip(0), v);
            case 11: return Fmt("WSAD: %.2f", v);
            case 12: return big ? Fmt("OBV: %.2fM", v / 1000000) : Fmt("OBV: %.0f", v);
            case 13: return Fmt("PPO(%d,%d): %.3f", ip(0), ip(1), v);
            case 14: return big ? Fmt("PVT: %.2fM", v / 1000000) : Fmt("PVT: %.2f", v);
            case 15: return line == 0 ? Fmt("K%%(%d): %.2f", ip(0), v) : Fmt("J%%(%d): %.2f", ip(2), v);
            case 16: return Fmt("RMI(%d,%d): %.2f", ip(0), line == 0 ? ip(0) : ip(1), v);
            case 17:
                // Integer 5 selects the fast, slow or full wording, and with it which parameters
                // are printed: the full form takes its %D length from integer 2, the other two
                // from integer 1.
                switch (ip(5)) {
                    case 0:
                        return line == 0 ? Fmt("%%K(fast %d):%.2f", ip(0), v) : Fmt("%%D(fast %d):%.2f", ip(1), v);
                    case 1:
                        return line == 0 ? Fmt("%%K(slow%d 3):%.2f", ip(0), v) : Fmt("%%D(slow %d):%.2f", ip(1), v);
                    default:
                        return line == 0 ? Fmt("%%K(full %d %d):%.2f", ip(0), ip(1), v)
                                         : Fmt("%%D(full %d):%.2f", ip(2), v);
                }
            case 18: return Fmt(line == 0 ? "+DI: %.2f" : line == 1 ? "-DI: %.2f" : "ADX: %.2f", v);
            case 19:
                if (line == 0) return Fmt("MACD(%d,%d):%.3f", ip(0), ip(1), v);
                if (line == 1) return Fmt("Signal(%d):%.3f", ip(2), v);
                return Fmt("Histogram:%.3f", v);
            // The limit is exclusive: 1,000,000 is still written out in digits, 1,500,000 becomes
            // 1.50M.
            case 20: return v > 1000000 ? Fmt("VOLUME: %.2fM", v / 1000000) : Fmt("VOLUME: %d", Trunc(v));
            case 24: return Fmt("CCI(%d): %.2f", ip(0), v);
            case 56:
                return Fmt("%s*%.2f: %.2f", SymbolKeyToDisplayText(Para.GetName()).c_str(),
                           Para.GetDoubleParam(0), v);
            case 57: return Fmt("VWAP: %.4f", v);
            default: return " ";
        }
    }
    // Short forms mostly end in a space, because DrawCaptionText sets the pieces directly one
    // after another.
    switch (Kind) {
        case 15: return line == 0 ? Fmt("K%%(%d):%.2f ", ip(0), v) : Fmt("J%%(%d):%.2f", ip(2), v);
        case 16: return Fmt("%.2f ", v);
        case 17:
            if (ip(5) == 0 || ip(5) == 1)
                return line == 0 ? Fmt("%%K(%d):%.2f ", ip(0), v) : Fmt("%%D(%d):%.2f ", ip(1), v);
            return line == 0 ? Fmt("%%K(%d %d):%.2f ", ip(0), ip(1), v) : Fmt("%%D(%d):%.2f ", ip(2), v);
        case 18: return Fmt(line == 0 ? "+DI:%.2f " : line == 1 ? "-DI:%.2f " : "%.2f ", v);
        case 19:
            if (line == 0) return Fmt("%.3f ", v);
            if (line == 1) return Fmt("Signal(%d):%.3f ", ip(2), v);
            return Fmt("Histogram:%.3f ", v);
        case 56:
        case 57: return Fmt("%.4f ", v);
        default: return " ";
    }
}

// ---------------------------------------------------------------------------------------------
// Caption line and last-value markers

void CStudyPane::DrawMarker(pf::DC& dc, double value, pf::COLORREF box, pf::COLORREF text,
                            const std::string& label) {
    const int h = Host->TextHeight;
    const int y0 = PriceToY(value);
    // Centres the marker on the value's row, then moves it inside the pane so that a value at the
    // edge of the range stays readable.
    int t = y0 - h / 2;
    if (t < Top) t = Top;
    if (t + h > Bottom) t = Bottom - h;
    dc.SetTextColor(text);
    // An own pane has its marker in the right margin, pointing left at the plot. The other roles
    // use the left margin, where the text is measured first so that it ends one pixel before the
    // plot.
    if (Role == 0) {
        dc.FillSolidRect(Host->PlotRight + 2, t, Host->ChartRect.right - Host->PlotRight - 4, h, box);
        dc.TextOut(Host->PlotRight + 5, t, "<<" + label);
    } else {
        dc.FillSolidRect(Host->ChartRect.left + 2, t, Host->PlotLeft - Host->ChartRect.left - 4, h, box);
        const std::string s = label + ">>";
        dc.TextOut(Host->PlotLeft - 1 - dc.GetTextExtent(s).cx, t, s);
    }
}

int CStudyPane::DrawCaptionLine(pf::DC& dc, int x) {
    // A stacked or overlay caption goes on 15 pixels after the previous one. The answers 0 and -1
    // of an earlier call aren't positive, so they send the next caption back to the left edge.
    CaptionX = Role != 0 && x > 0 ? x + 15 : Host->PlotLeft + 4;
    if (!Host->IsValid || !Para.GetShown()) return CaptionX;
    if (!LegendBoxOn()) return DrawCaptionText(dc);
    DcKeep keep(dc);
    const auto& s0 = Series[0];
    if ((Kind >= 4 && Kind <= 14) || Kind == 20 || Kind == 24) {
        // Two values are needed to tell rising from falling; -1 means the series isn't ready, as
        // opposed to 0 for a finished marker pass.
        if (!IsComplete(0) || s0.size() < 2) return -1;
        const double v = s0.back(), prev = s0[s0.size() - 2];
        // Strictly lower counts as falling, so an unchanged value gets the rising colours.
        const bool falling = prev > v;
        std::string label;
        if (std::fabs(v) > 1000000)
            label = Fmt("%.2fM", v / 1000000);
        else
            label = Fmt(Kind == 20 ? "%.0f" : Kind == 13 ? "%.4f" : "%.2f", v);
        DrawMarker(dc, v, falling ? Host->DownColor : kGreen, falling ? kWhite : kBlue, label);
        return 0;
    }
    if (Kind >= 15 && Kind <= 19) {
        // Kind 19 marks its two lines only; the histogram gets no marker.
        const int lines = Kind == 18 ? 3 : 2;
        // A pass of its own before drawing, so that either all the lines are ready or no marker
        // appears.
        for (int i = 0; i < lines; ++i)
            if (!IsComplete(i) || Series[static_cast<size_t>(i)].size() < 2) return -1;
        for (int i = 0; i < lines; ++i) {
            const double v = Series[static_cast<size_t>(i)].back();
            if (!HasStudyValue(v)) continue;
            // Values below 1 get a third decimal, and that includes every negative one: -5.2 is
            // written as -5.200.
            DrawMarker(dc, v, Host->TipBackColor, GetParamColor(Kind, i), Fmt(v >= 1 ? "%.2f" : "%.3f", v));
        }
    }
    return 0;
}

int CStudyPane::DrawCaptionText(pf::DC& dc) {
    const int y = Top + 2;
    // Starts with no width; the right edge is set at the end, once the pieces have moved CaptionX.
    CaptionLineRect = {CaptionX, y, CaptionX, y + Host->LineHeight};
    DcKeep keep(dc);
    auto piece = [&](const std::string& text, pf::COLORREF colour) {
        const int w = dc.GetTextExtent(text).cx;
        // A piece that doesn't fit is left out but still moves CaptionX past the plot's right
        // edge. Later pieces then fail the test too, so a short value can't appear after a missing
        // one.
        if (CaptionX + w < Host->PlotRight) {
            dc.SetTextColor(colour);
            dc.TextOut(CaptionX, y, text);
        }
        CaptionX += w;
    };
    auto caption = [&] {
        Host->SelectCaptionFont(dc);
        // Subtracting from white inverts each colour byte, so the caption stands out on dark and
        // light backgrounds alike.
        piece(Fmt("%s", GetCaption()), 0xFFFFFF - Host->BackColor);
        // Must follow the caption: `piece` measures with the font selected at the time, and the
        // values would otherwise be spaced for the caption font.
        Host->SelectValueFont(dc);
    };
    auto newest = [&](int line) { return Series[static_cast<size_t>(line)].back(); };
    if (IsOneLineKind(Kind) || Kind == 20) {
        if (IsComplete(0)) {
            caption();
            const double v = newest(0);
            if (HasStudyValue(v)) {
                std::string text;
                if (std::fabs(v) > 1000000)
                    text = Fmt("%.2fM", v / 1000000);
                else
                    text = Fmt(Kind == 13 || Kind == 56 || Kind == 57 ? "%.4f" : Kind == 20 ? "%.0f" : "%.2f", v);
                piece(text, GetParamColor(Kind, 0));
            }
        }
    } else if (Kind == 15 || Kind == 16 || Kind == 17 || Kind == 18 || Kind == 19) {
        caption();
        // Kind 18 puts its third line, the ADX, before +DI and -DI; the other kinds keep the order
        // of their series.
        static const int kOrder18[3] = {2, 0, 1};
        static const int kOrder[2] = {0, 1};
        const int* order = Kind == 18 ? kOrder18 : kOrder;
        const int lines = Kind == 18 ? 3 : 2;
        for (int k = 0; k < lines; ++k) {
            const int i = order[k];
            if (!IsComplete(i) || !HasStudyValue(newest(i))) continue;
            piece(FormatValue(newest(i), i, true), GetParamColor(Kind, i));
        }
    } else if (Kind == 36 || Kind == 37) {
        caption();
        for (int i = 0; i < 3; ++i)
            if (IsComplete(i) && HasStudyValue(newest(i))) piece(Fmt("%.2f ", newest(i)), GetParamColor(Kind, i));
    } else if (Kind == 52 || Kind == 53) {
        // These kinds have no caption of their own; each value carries its name and period, so
        // just the font is needed.
        Host->SelectValueFont(dc);
        for (int i = 0; i < kLines; ++i) {
            if (GetParamEnabled(Kind, i) != 1 || !IsComplete(i) || !HasStudyValue(newest(i))) continue;
            piece(Fmt(Kind == 53 ? "EMA(%d):%.2f  " : "MA(%d):%.2f  ", GetParamInt(Kind, i), newest(i)),
                  GetParamColor(Kind, i));
        }
    }
    // Closes the rectangle around what was laid out, including pieces that were too wide to draw.
    CaptionLineRect.right = CaptionX;
    return CaptionX;
}

// ---------------------------------------------------------------------------------------------
// Axis labels of a stacked study

std::string CStudyPane::AxisLabelText(double v) const {
    switch (Kind) {
        case 6:
        case 10:
        case 16:
        case 17: return Fmt("%.0f%%", v);
        case 12:
        case 14: return std::fabs(v) > 1000000 ? Fmt("%.2fM", v / 1000000) : Fmt("%.0f", v);
        case 20: return v > 1000000 ? Fmt("%.2fM", v / 1000000) : Fmt("%d", Trunc(v));
        default:
            // Decimals grow as the range shrinks: two from a maximum of 100, four when the minimum
            // is more than 0.01 away from zero, else six. A range of 0.005 to 0.02 gets six, and
            // so does one from 0 to 50.
            if (MaxValue >= 100) return Fmt("%.2f", v);
            if (std::fabs(MinValue) > 0.01) return Fmt("%.4f", v);
            return Fmt("%.6f", v);
    }
}

void CStudyPane::DrawAxisLabels(const std::vector<int>& rows, pf::DC& dc) {
    DcKeep keep(dc);
    dc.SetTextColor(Host->ScaleColor);
    const int h = Host->TextHeight;
    for (size_t k = 0; k < rows.size(); ++k) {
        const int row = rows[k];
        // The rows come from the parent's scale, so each is turned back into a value with this
        // study's own range.
        const std::string text = AxisLabelText(YToValue(row));
        const int x = Host->PlotLeft - 2 - dc.GetTextExtent(text).cx;
        // The first label sits higher than centred: with a text height of 12 it starts at row - 8,
        // the others at row - 6.
        dc.TextOut(x, k == 0 ? row - h + 4 : row - h / 2, text);
    }
}
