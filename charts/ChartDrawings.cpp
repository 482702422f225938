/*
 * Turns drags and menu commands into drawing records kept per symbol, paints them and finds the
 * one at a point. A drag is stored as bar, bar fraction and value, and each paint maps these back
 * to client points, so a drawing follows scrolling and scaling. DrawAllDrawings rebuilds the hit
 * segments and the previous-day flags; DrawingAt then reads the segments. A segment holds a
 * position in the symbol's list, so after a deletion a paint has to come before the next hit test.
 * Most commands act on host.SelectedDrawing, and functions that read panes hold host.PaneLock
 * meanwhile.
 */
#include "charts/ChartDrawings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "chartdata/ChartSymbolCache.h"
#include "charts/ChartIniSettings.h"
#include "charts/ChartPane.h"
#include "charts/ChartSmallDialogs.h"
#include "charts/ChartViewOps.h"
#include "charts/DcState.h"
#include "platform/gdi/DisplayList.h"
#include "platform/threads/CriticalSection.h"
#include "platform/ui/dlg/CommonDialogs.h"

namespace {

constexpr unsigned kSolidColour = 0x80;  // CC_SOLIDCOLOR
// Positions in kRetracementLevels, not level values. They pick the two lines drawn thicker, so
// inserting a level into that table means moving these as well.
constexpr int kLevelZero = 3;            // 0.0 in the level table
constexpr int kLevelOne = 12;            // 1.0
constexpr int kLabelGap = 14;

// Rounds toward zero: 223.6 gives 223 and -0.5 gives 0.
int Trunc(double v) { return static_cast<int>(std::trunc(v)); }

CChartPane* PaneOf(CChartHost& host, int index) {
    if (index < 0 || index >= static_cast<int>(host.Panes.size())) return nullptr;
    return host.Panes[static_cast<size_t>(index)].get();
}

// Orders the ends so that x1 <= x2, which DrawingAt needs for its width test and its bands. The y
// values travel with their x and may run either way. The struct takes both x values before both y
// values, unlike the parameters here.
void AddSegment(DrawingSegments& out, int index, int mode, int x1, int y1, int x2, int y2) {
    if (x1 > x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    out.push_back(DrawingSegment{index, mode, x1, x2, y1, y2});
}

void Line(pf::DC& dc, int x1, int y1, int x2, int y2) {
    dc.MoveTo(x1, y1);
    dc.LineTo(x2, y2);
}

// Client point of a stored end point on a pane.
pf::POINT PointOf(const CChartHost& host, const CChartPane& pane, int bar, double fraction, double price) {
    // The fraction is a share of one bar's spacing: with the bar at x 200, a spacing of 8 and a
    // fraction of 0.25 the point lies at 202.
    const double x = pane.BarToX(bar) + host.BarSpacing * fraction;
    return {static_cast<int>(std::lround(x)), pane.PriceToY(price)};
}

bool BothAbove(const CChartPane& pane, int y1, int y2) { return y1 < pane.Top && y2 < pane.Top; }
bool BothBelow(const CChartPane& pane, int y1, int y2) { return y1 > pane.Bottom && y2 > pane.Bottom; }

// The end point where a line from `from` through `to` leaves the pane at its right (or the
// plot's right edge); the fan lines and the right extension share it.
pf::POINT RightEnd(const CChartHost& host, const CChartPane& pane, pf::POINT from, pf::POINT to) {
    // A vertical line has no slope to divide by, so it runs straight down to the pane's bottom.
    if (from.x == to.x) return {to.x, pane.Bottom};
    const double s = static_cast<double>(to.y - from.y) / (to.x - from.x);
    // The height at the plot's right edge decides which edge is met first. From (100,200) through
    // (200,150) the slope is -0.5; with PlotRight 500 the line would reach y 0. If the pane's top
    // is 100, it leaves there instead, at x = (100 - 150) / -0.5 + 200 = 300.
    const int y0 = Trunc(s * (host.PlotRight - to.x) + to.y);
    if (y0 < pane.Top && s != 0) return {Trunc((pane.Top - to.y) / s + to.x), pane.Top};
    if (y0 > pane.Bottom && s != 0) return {Trunc((pane.Bottom - to.y) / s + to.x), pane.Bottom};
    return {host.PlotRight, y0};
}

// Mirror of RightEnd, measured from `from`, which has to be the left point. A vertical line goes
// up to the pane's top, so that extending both ways spans the whole pane.
pf::POINT LeftEnd(const CChartHost& host, const CChartPane& pane, pf::POINT from, pf::POINT to) {
    if (from.x == to.x) return {from.x, pane.Top};
    const double s = static_cast<double>(to.y - from.y) / (to.x - from.x);
    const int y0 = Trunc(s * (host.PlotLeft - from.x) + from.y);
    if (y0 < pane.Top && s != 0) return {Trunc((pane.Top - from.y) / s + from.x), pane.Top};
    if (y0 > pane.Bottom && s != 0) return {Trunc((pane.Bottom - from.y) / s + from.x), pane.Bottom};
    return {host.PlotLeft, y0};
}

int PaneHolding(CChartHost& host, pf::POINT p1, pf::POINT p2) {
    // The first point decides; the second counts only when the first lies in no pane. The result
    // is -1 or another negative index when neither does, which PaneOf turns into null.
    const int i = host.PaneAt(p1);
    return i >= 0 ? i : host.PaneAt(p2);
}

// The time-zone lines from `left` while they stay at or before `right`.
template <class F>
void ForEachTimeZone(const CChartHost& host, int left, int right, F&& f) {
    // The steps add up: each is the distance in bars from the line before, not from `left`. With a
    // spacing of 10, steps of 1 and 2 would give lines at left + 10 and left + 30.
    int x = left;
    for (int step : kTimeZoneSteps) {
        x += step * host.BarSpacing;
        if (x > right) break;
        f(x);
    }
}

void Label(pf::DC& dc, int x, int y, pf::COLORREF colour, const char* text) {
    dc.SetTextColor(colour);
    dc.SetBkMode(pf::TRANSPARENT);
    dc.TextOut(x, y, text);
}

void DrawFibonacci(CChartHost& host, pf::DC& dc, const CChartDrawObjInfo& d, int index, int width,
                   bool selected, DrawingSegments& segments) {
    CChartPane* pane = nullptr;
    // The pane is looked up by its id, so a drawing stays with its pane when the order of panes
    // changes, and is not painted while that pane is not visible.
    const int paneIndex = host.FindVisiblePane(static_cast<uint32_t>(d.paneId), &pane);
    if (paneIndex < 0 || pane == nullptr) return;
    const pf::POINT p1 = PointOf(host, *pane, d.barIndex1, d.barFraction1, d.price1);
    const pf::POINT p2 = PointOf(host, *pane, d.barIndex2, d.barFraction2, d.price2);
    const pf::Pen mainPen(pf::PS_SOLID, width, d.colour);

    CDcState state(dc);
    pf::Region clip;
    host.ClipToPane(dc, paneIndex, clip);
    // The base line between the two stored points is dotted until the drawing is selected. It is
    // drawn ahead of the switch, so the size limits in the cases below hold back only the levels,
    // fans and zones.
    dc.SelectObject(pf::Pen(selected ? pf::PS_SOLID : pf::PS_DOT, width, d.colour));
    Line(dc, p1.x, p1.y, p2.x, p2.y);

    switch (d.kind) {
        case kDrawToolFibRetracement: {
            const int dy = p2.y - p1.y;
            // Below 6 px of height the levels would fall on top of each other. MakeDrawingFromDrag
            // uses the same limit, but a stored drawing can still shrink below it when the value
            // scale changes.
            if (std::abs(dy) < 6 || BothAbove(*pane, p1.y, p2.y) || BothBelow(*pane, p1.y, p2.y)) return;
            AddSegment(segments, index, d.mode, p1.x, p1.y, p2.x, p2.y);
            int left = std::min(p1.x, p2.x);
            if (left < host.PlotLeft) left = host.PlotLeft + 1;
            const int right = host.PlotRight - 1;
            const pf::Pen thick(pf::PS_SOLID, d.lineWidth + 1, d.colour);
            pf::Font oldFont = host.SelectValueFont(dc);
            int lastY = 0;
            for (int i = CChartDrawObjInfo::kLevels - 1; i >= 0; --i) {
                if (d.levelEnabled[static_cast<size_t>(i)] == 0) continue;
                const double level = CChartDrawObjInfo::kRetracementLevels[static_cast<size_t>(i)];
                // Level 0 lies on the second point and level 1 on the first. With p1.y 100 and
                // p2.y 300, dy is 200 and level 0.382 lands on 300 - 76.4, truncated to 223.
                // Negative levels lie beyond the second point, levels above 1 beyond the first.
                const int y = Trunc(p2.y - dy * level);
                if (y < pane->Top || y > pane->Bottom) continue;
                const bool edge = i == kLevelZero || i == kLevelOne;
                dc.SelectObject(edge ? thick : mainPen);
                Line(dc, left, y, right, y);
                // A label needs more than 14 px to the line drawn just before and to the pane's
                // top. lastY also moves for lines without a label, so of lines at 200, 190 and 180
                // only the first is labelled. The value shown is that of the pixel row, so it can
                // differ slightly from the exact level.
                if (std::abs(y - lastY) > kLabelGap && y - kLabelGap > pane->Top) {
                    char text[96];
                    std::snprintf(text, sizeof text, "%.2f(%.1f%%)", pane->YToValue(y), level * 100);
                    Label(dc, left, y - d.lineWidth - (edge ? 13 : 12), d.colour, text);
                }
                lastY = y;
                AddSegment(segments, index, d.mode, left, y, right, y);
            }
            // The value font goes out of use before the state object puts the rest of the device
            // context back.
            dc.SelectObject(oldFont);
            return;
        }
        case kDrawToolFibArcs: {
            dc.SelectObject(mainPen);
            for (double r : kFibonacciRatios) {
                pf::POINT out{};
                // p1 is the centre and the distance to p2 the full radius, scaled by each ratio.
                // Start and end of the arc are the same point, which GDI draws as a complete
                // circle.
                const int radius = Trunc(ExtendToCircle(p1, p2, r, out));
                const pf::RECT box{p1.x - radius, p1.y - radius, p1.x + radius, p1.y + radius};
                dc.Arc(box, out, out);
            }
            // Only the base line is recorded, so the circles do not answer a hit test.
            AddSegment(segments, index, d.mode, p1.x, p1.y, p2.x, p2.y);
            return;
        }
        case kDrawToolFibFan: {
            // The fan opens from the left point whichever way the drag went, since RightEnd
            // extends to the right only.
            const pf::POINT l = p1.x <= p2.x ? p1 : p2;
            const pf::POINT r = p1.x <= p2.x ? p2 : p1;
            if (std::abs(l.y - r.y) < 6 || BothAbove(*pane, l.y, r.y) || BothBelow(*pane, l.y, r.y)) return;
            AddSegment(segments, index, d.mode, p1.x, p1.y, p2.x, p2.y);
            dc.SelectObject(mainPen);
            for (double ratio : kFibonacciRatios) {
                // Each ray aims at a share of the height difference at the right point's x. With
                // l.y 300 and r.y 100, a ratio of 0.5 aims at y 200; RightEnd then carries the ray
                // on to the edge of the pane.
                const pf::POINT target{r.x, Trunc(l.y - (l.y - r.y) * ratio)};
                const pf::POINT end = RightEnd(host, *pane, l, target);
                Line(dc, l.x, l.y, end.x, end.y);
                AddSegment(segments, index, d.mode, l.x, l.y, end.x, end.y);
            }
            return;
        }
        case kDrawToolFibTimeZones: {
            const int l = std::min(p1.x, p2.x);
            const int r = std::max(p1.x, p2.x);
            // The same minimum of four bars as for a new drag, tested again because the stored
            // points are mapped anew on each paint.
            if (r - l < 4 * host.BarSpacing) return;
            AddSegment(segments, index, d.mode, p1.x, p1.y, p2.x, p2.y);
            dc.SelectObject(mainPen);
            ForEachTimeZone(host, l, r, [&](int x) {
                Line(dc, x, pane->Top + 1, x, pane->Bottom - 1);
                AddSegment(segments, index, d.mode, x, pane->Top + 1, x, pane->Bottom - 1);
            });
            return;
        }
        default:
            return;
    }
}

const char* const kPreDayNames[4] = {"Pre-day Open", "Pre-day High", "Pre-day Low", "Pre-day Close"};

}  // namespace

// ---- Tool state -----------------------------------------------------------------------------

int DrawingToolForCommand(int commandId) {
    // The position in the command table is itself the tool number. MakeDrawingFromDrag compares it
    // with the kDrawTool constants, so the table has to keep their order.
    const auto it = std::find(kDrawingToolCommands.begin(), kDrawingToolCommands.end(), commandId);
    return it == kDrawingToolCommands.end() ? -1 : static_cast<int>(it - kDrawingToolCommands.begin());
}

bool OnDrawingToolCommand(CChartHost& host, int commandId) {
    const int tool = DrawingToolForCommand(commandId);
    if (tool < 0) return false;
    host.DrawTool = tool;
    return true;
}

bool IsDrawingToolChecked(const CChartHost& host, int commandId) {
    const int tool = DrawingToolForCommand(commandId);
    return tool >= 0 && tool == host.DrawTool;
}

// Joins period code and minutes into one number: code 2 with 5 minutes per bar gives 502. Keys
// stay distinct as long as the code is within 0..99. Drawings placed by bar are painted only while
// this key equals the stored one, because bar positions mean nothing at another period.
int ChartPeriodKey(const CChartHost& host) { return host.PeriodCode + 100 * host.BarMinutes; }

// ---- Geometry -------------------------------------------------------------------------------

bool ExtendLeft(CChartHost& host, pf::POINT& p1, pf::POINT& p2) {
    pf::CsGuard g(host.PaneLock);
    CChartPane* pane = PaneOf(host, PaneHolding(host, p1, p2));
    if (pane == nullptr) return false;
    // For a vertical line p1 goes to the top here and p2 to the bottom in ExtendRight, so both
    // calls together span the pane.
    if (p1.x == p2.x) {
        p1.y = pane->Top;
        return true;
    }
    // References, so the assignment below moves whichever of the caller's points lies to the left
    // and leaves the other alone.
    pf::POINT& l = p1.x < p2.x ? p1 : p2;
    const pf::POINT& r = p1.x < p2.x ? p2 : p1;
    l = LeftEnd(host, *pane, l, r);
    return true;
}

bool ExtendRight(CChartHost& host, pf::POINT& p1, pf::POINT& p2) {
    pf::CsGuard g(host.PaneLock);
    CChartPane* pane = PaneOf(host, PaneHolding(host, p1, p2));
    if (pane == nullptr) return false;
    if (p1.x == p2.x) {
        p2.y = pane->Bottom;
        return true;
    }
    const pf::POINT& l = p1.x < p2.x ? p1 : p2;
    pf::POINT& r = p1.x < p2.x ? p2 : p1;
    r = RightEnd(host, *pane, l, r);
    return true;
}

// Cuts the line to the rectangle, first at the x edges, then at the y edges. In a rectangle of
// 0..100 both ways, (-50,0)-(150,200) becomes (0,50)-(100,150) after the x steps and
// (0,50)-(50,100) after the y steps. When the result is false the arguments may already have been
// moved, so a caller must not draw them.
bool ClipSegment(int& x1, int& y1, int& x2, int& y2, const pf::RECT& rc) {
    auto outside = [&] {
        return (x1 < rc.left && x2 < rc.left) || (x1 > rc.right && x2 > rc.right) ||
               (y1 < rc.top && y2 < rc.top) || (y1 > rc.bottom && y2 > rc.bottom);
    };
    if (outside()) return false;
    // Moves (ax, ay) along the line to (bx, by) onto the x edge / y edge.
    auto toX = [](int& ax, int& ay, int bx, int by, int edge) {
        ay = Trunc(ay + static_cast<double>(by - ay) * (edge - ax) / (bx - ax));
        ax = edge;
    };
    auto toY = [](int& ax, int& ay, int bx, int by, int edge) {
        ax = Trunc(ax + static_cast<double>(bx - ax) * (edge - ay) / (by - ay));
        ay = edge;
    };
    // Both ends cannot lie past the same edge here, so the divisions have a width.
    if (x1 < rc.left) toX(x1, y1, x2, y2, rc.left);
    else if (x1 > rc.right) toX(x1, y1, x2, y2, rc.right);
    if (x2 < rc.left) toX(x2, y2, x1, y1, rc.left);
    else if (x2 > rc.right) toX(x2, y2, x1, y1, rc.right);
    // The x steps can leave both ends above or both below the rectangle. Testing again here keeps
    // such a line out of the y steps, where equal y values would mean a division by zero.
    if (outside()) return false;
    if (y1 < rc.top) toY(x1, y1, x2, y2, rc.top);
    else if (y1 > rc.bottom) toY(x1, y1, x2, y2, rc.bottom);
    if (y2 < rc.top) toY(x2, y2, x1, y1, rc.top);
    else if (y2 > rc.bottom) toY(x2, y2, x1, y1, rc.bottom);
    // A line passing outside a corner ends up beyond an x edge after the y step.
    return x1 >= rc.left && x1 <= rc.right && x2 >= rc.left && x2 <= rc.right;
}

// Returns the distance from centre to point times the ratio and sets `out` to the circle's
// rightmost point. Centre (100,100), point (130,140) and ratio 0.5 give a distance of 50, a radius
// of 25 and (125,100).
double ExtendToCircle(pf::POINT centre, pf::POINT point, double ratio, pf::POINT& out) {
    const double dx = point.x - centre.x;
    const double dy = point.y - centre.y;
    const double radius = std::sqrt(dx * dx + dy * dy) * ratio;
    out = {centre.x + Trunc(radius), centre.y};
    return radius;
}

// ---- Gesture --------------------------------------------------------------------------------

std::shared_ptr<CChartDrawObjInfo> MakeDrawingFromDrag(CChartHost& host, pf::POINT p, pf::POINT q) {
    const int tool = host.DrawTool;
    if (host.IsValid == 0 || tool < kDrawToolSegment || tool > kDrawToolFibTimeZones) return nullptr;
    // ExtendLeft and ExtendRight take PaneLock again on this thread while it is held here, so the
    // lock has to be recursive.
    pf::CsGuard g(host.PaneLock);
    CChartPane* pane = PaneOf(host, host.PaneAt(p));
    if (pane == nullptr) return nullptr;

    const long dx = p.x - q.x;
    const long dy = p.y - q.y;
    // Compares squares to avoid a root: a drag shorter than 6 px counts as a click and makes no
    // drawing.
    if (dx * dx + dy * dy < 36) return nullptr;
    if (tool == kDrawToolFibTimeZones && std::abs(dx) < 4L * host.BarSpacing) return nullptr;
    if ((tool == kDrawToolFibRetracement || tool == kDrawToolFibFan) && std::abs(dy) < 6) return nullptr;

    auto d = std::make_shared<CChartDrawObjInfo>();
    d->colour = host.DrawingColor;
    d->paneId = static_cast<int32_t>(pane->Para.GetId());
    d->periodKey = ChartPeriodKey(host);

    // The extension is worked out once, from the pane as it is now. The record keeps the extended
    // end points as a plain line of kind 1, so later scrolling does not extend it again. For the
    // tool that goes both ways, the second call starts from the points already moved by the first.
    if (tool == kDrawToolExtendLeft || tool == kDrawToolExtendBoth) ExtendLeft(host, p, q);
    if (tool == kDrawToolExtendRight || tool == kDrawToolExtendBoth) ExtendRight(host, p, q);

    // Fibonacci tools keep the order of the drag, because the retracement puts level 0 on the
    // second point and the circles centre on the first. Plain lines are stored left to right.
    pf::POINT first = p;
    pf::POINT second = q;
    if (tool >= kDrawToolFibRetracement) {
        d->mode = 1;
        d->kind = tool;
        d->lineWidth = g_FibonacciWidth;
    } else {
        d->mode = 0;
        d->kind = 1;
        if (q.x < p.x) std::swap(first, second);
    }
    d->barIndex1 = pane->XToBar(first.x);
    d->barFraction1 = pane->XToBarFraction(first.x);
    d->price1 = pane->YToValue(first.y);
    d->barIndex2 = pane->XToBar(second.x);
    d->barFraction2 = pane->XToBarFraction(second.x);
    d->price2 = pane->YToValue(second.y);
    return d;
}

int AddDrawingFromDrag(CChartHost& host, ChartViewDocData& doc, pf::POINT anchor, pf::POINT end) {
    auto d = MakeDrawingFromDrag(host, anchor, end);
    if (!d) return -1;
    // Creates the symbol's list on its first drawing. The null test above comes first, so a
    // refused drag adds no empty list and leaves selection and tool points as they were.
    ChartDrawingList& list = doc.drawings[host.Symbol];
    list.push_back(std::move(d));
    host.SelectedDrawing = static_cast<int>(list.size()) - 1;
    // The drag is over; DrawRubberBand takes an end x of -1 as nothing to draw.
    host.ToolAnchor = {-1, -1};
    host.ToolEnd = {-1, -1};
    return host.SelectedDrawing;
}

// ---- Paint and hit test ---------------------------------------------------------------------

void DrawDrawing(CChartHost& host, pf::DC& dc, const CChartDrawObjInfo& d, int index, DrawingSegments& segments) {
    pf::CsGuard g(host.PaneLock);
    const bool selected = index == host.SelectedDrawing;
    const int width = d.lineWidth + (selected ? 1 : 0);
    const int periodKey = ChartPeriodKey(host);

    // Mode has to be tested before kind, since kind 5 exists in both modes: a previous-day line
    // here, a Fibonacci tool there.
    if (d.mode == 1) {
        if (d.periodKey != periodKey) return;
        DrawFibonacci(host, dc, d, index, width, selected, segments);
        return;
    }

    CDcState state(dc);
    dc.SelectObject(pf::Pen(pf::PS_SOLID, width, d.colour));
    CChartPane* pricePane = PaneOf(host, 0);
    // Also false when there is no pane 0, so the cases below may use pricePane once this has
    // returned true. A price outside the visible range gives neither a line nor a hit segment.
    const auto inRange = [&](double v) {
        return pricePane != nullptr && v >= pricePane->MinValue && v <= pricePane->MaxValue;
    };
    switch (d.kind) {
        // A horizontal price line depends on no bar, so it has no test of the period key and shows
        // at each period.
        case 0: {
            if (host.IsValid == 0 || !inRange(d.price1)) return;
            const int y = pricePane->PriceToY(d.price1);
            Line(dc, host.PlotLeft, y, host.PlotRight, y);
            if (y - kLabelGap > host.PlotTop) {
                char text[64];
                std::snprintf(text, sizeof text, "%.4f", d.price1);
                pf::Font old = host.SelectValueFont(dc);
                Label(dc, host.PlotLeft + 1, y - kLabelGap, d.colour, text);
                dc.SelectObject(old);
            }
            AddSegment(segments, index, d.mode, host.PlotLeft, y, host.PlotRight, y);
            return;
        }
        case 1: {
            if (d.periodKey != periodKey) return;
            CChartPane* pane = nullptr;
            if (host.FindVisiblePane(static_cast<uint32_t>(d.paneId), &pane) < 0 || pane == nullptr) return;
            pf::POINT a = PointOf(host, *pane, d.barIndex1, d.barFraction1, d.price1);
            pf::POINT b = PointOf(host, *pane, d.barIndex2, d.barFraction2, d.price2);
            // Clipping the coordinates, not the device context, makes the recorded segment match
            // exactly the part that is visible.
            if (!ClipSegment(a.x, a.y, b.x, b.y, pf::RECT{host.PlotLeft, pane->Top, host.PlotRight, pane->Bottom}))
                return;
            Line(dc, a.x, a.y, b.x, b.y);
            AddSegment(segments, index, d.mode, a.x, a.y, b.x, b.y);
            return;
        }
        case 2:
        case 3:
        case 4:
        case 5: {
            const int which = d.kind - 2;
            // Set ahead of the price lookup: the flag tells that the record exists, even while no
            // price can be had or the line lies out of range.
            host.PreDayLineShown[static_cast<size_t>(which)] = 1;
            double price = 0.0;
            // The price comes from the symbol's cache at each paint; the record's own price1 plays
            // no part for these kinds.
            if (host.IsValid == 0 || host.SymbolCache == nullptr ||
                host.SymbolCache->GetPriorDayValue(&price, which) == 0 || !inRange(price))
                return;
            const int y = pricePane->PriceToY(price);
            Line(dc, host.PlotLeft + 1, y, host.PlotRight - 1, y);
            if (y - kLabelGap > host.PlotTop) {
                char text[96];
                std::snprintf(text, sizeof text, "%s(%.4f)", kPreDayNames[which], price);
                pf::Font old = host.SelectValueFont(dc);
                Label(dc, host.PlotLeft + 2, y - kLabelGap, d.colour, text);
                dc.SelectObject(old);
            }
            AddSegment(segments, index, d.mode, host.PlotLeft + 1, y, host.PlotRight - 1, y);
            return;
        }
        default:
            return;
    }
}

void DrawAllDrawings(CChartHost& host, pf::DC& dc, const ChartViewDocData& doc, DrawingSegments& segments) {
    // The flags are cleared even when the symbol has no drawings, so those of the symbol shown
    // before do not linger. DrawDrawing sets them again for the records it meets.
    host.PreDayLineShown = {};
    segments.clear();
    const ChartDrawingList* list = FindDrawings(host, doc);
    if (list == nullptr) return;
    for (size_t i = 0; i < list->size(); ++i)
        if ((*list)[i]) DrawDrawing(host, dc, *(*list)[i], static_cast<int>(i), segments);
}

// Segments are tried in the order they were painted, so where drawings cross, the one earlier in
// the list is found.
int DrawingAt(const DrawingSegments& segments, pf::POINT p) {
    // Within 2 px on either side of a piece: the far edges of the bands are exclusive at 3.
    for (const DrawingSegment& s : segments) {
        pf::RECT rc{};
        if (s.x1 == s.x2) {
            rc = {s.x1 - 2, std::min(s.y1, s.y2), s.x1 + 3, std::max(s.y1, s.y2)};
        } else if (s.x2 - s.x1 >= 4) {
            // The line's height at the point's x, multiplied before dividing to keep integer
            // precision. For (100,50)-(200,150) and p.x 130 this is 80, so rows 78 to 82 hit. An x
            // beyond the ends is turned away by the box's own left and right.
            const int yl = s.y1 - (s.y1 - s.y2) * (s.x1 - p.x) / (s.x1 - s.x2);
            rc = {s.x1, yl - 2, s.x2, yl + 3};
        } else if (s.y1 == s.y2) {
            // A short flat piece (left by clipping) has no x for a y: its own box, 2 px around.
            rc = {s.x1 - 2, s.y1 - 2, s.x2 + 3, s.y1 + 3};
        } else {
            // Pieces under 4 px wide are too steep for a band by height, so the band is laid
            // around the x found at the point's y. The flat case above keeps the divisor from
            // being zero.
            const int xl = s.x1 - (s.y1 - p.y) * (s.x1 - s.x2) / (s.y1 - s.y2);
            rc = {xl - 2, std::min(s.y1, s.y2), xl + 3, std::max(s.y1, s.y2)};
        }
        if (rc.Contains(p)) return s.drawingIndex;
    }
    return -1;
}

void DrawRubberBand(CChartHost& host, pf::DC& dc, pf::POINT p, pf::POINT q, pf::COLORREF colour) {
    if (q.x == -1) return;
    pf::CsGuard g(host.PaneLock);
    const int paneIndex = host.PaneAt(p);
    CChartPane* pane = PaneOf(host, paneIndex);
    if (pane == nullptr) return;
    CDcState state(dc);
    // With this raster operation, drawing the same shape a second time restores the pixels, so a
    // caller can erase the band by repeating the call with the same points and colour.
    dc.SetROP2(pf::R2_NOTXORPEN);
    const pf::Pen solid(pf::PS_SOLID, 0, colour);
    const pf::Pen dotted(pf::PS_DOT, 0, colour);
    const int tool = host.DrawTool;
    if (tool >= kDrawToolSegment && tool <= kDrawToolExtendBoth) {
        dc.SelectObject(solid);
        // The extending tools also show just the dragged line; the extension is added when
        // MakeDrawingFromDrag builds the record.
        Line(dc, p.x, p.y, q.x, q.y);
        return;
    }
    if (tool < kDrawToolFibRetracement || tool > kDrawToolFibTimeZones) return;
    dc.SelectObject(dotted);
    Line(dc, p.x, p.y, q.x, q.y);
    const pf::POINT l = p.x <= q.x ? p : q;
    const pf::POINT r = p.x <= q.x ? q : p;
    switch (tool) {
        case kDrawToolFibRetracement: {
            if (std::abs(q.y - p.y) <= 5) return;
            // The levels look as the stored drawing will: 0.0 and 1.0 thicker.
            const pf::Pen thick(pf::PS_SOLID, 2, colour);
            const int left = std::min(p.x, q.x);
            for (int i = 0; i < CChartDrawObjInfo::kLevels; ++i) {
                // These are the flags a new record copies, so the preview picks its levels from
                // the same set as the drawing to come.
                if (g_FibonacciDefaults[static_cast<size_t>(i)] == 0) continue;
                const double level = CChartDrawObjInfo::kRetracementLevels[static_cast<size_t>(i)];
                const int y = Trunc(q.y - (q.y - p.y) * level);
                if (y < pane->Top || y > pane->Bottom) break;
                dc.SelectObject(i == kLevelZero || i == kLevelOne ? thick : solid);
                Line(dc, left, y, host.PlotRight - 1, y);
            }
            return;
        }
        case kDrawToolFibArcs: {
            pf::Region clip;
            host.ClipToPane(dc, paneIndex, clip);
            dc.SelectObject(solid);
            for (double ratio : kFibonacciRatios) {
                pf::POINT out{};
                const int radius = Trunc(ExtendToCircle(p, q, ratio, out));
                dc.Arc(pf::RECT{p.x - radius, p.y - radius, p.x + radius, p.y + radius}, out, out);
            }
            return;
        }
        case kDrawToolFibFan: {
            // At most 5 px of height is refused here, the same limit as `< 6` in
            // MakeDrawingFromDrag.
            if (std::abs(q.y - p.y) <= 5) return;
            dc.SelectObject(solid);
            for (double ratio : kFibonacciRatios) {
                const pf::POINT target{r.x, Trunc(l.y - (l.y - r.y) * ratio)};
                const pf::POINT end = RightEnd(host, *pane, l, target);
                Line(dc, l.x, l.y, end.x, end.y);
            }
            return;
        }
        case kDrawToolFibTimeZones: {
            if (r.x - l.x < 4 * host.BarSpacing) return;
            dc.SelectObject(solid);
            ForEachTimeZone(host, l.x, r.x, [&](int x) { Line(dc, x, pane->Top + 1, x, pane->Bottom - 1); });
            return;
        }
        default:
            return;
    }
}

// ---- Commands -------------------------------------------------------------------------------

const ChartDrawingList* FindDrawings(const CChartHost& host, const ChartViewDocData& doc) {
    // Uses find, not operator[], so that asking does not add an empty list for the symbol.
    const auto it = doc.drawings.find(host.Symbol);
    return it == doc.drawings.end() ? nullptr : &it->second;
}

ChartDrawingList* FindDrawings(const CChartHost& host, ChartViewDocData& doc) {
    const auto it = doc.drawings.find(host.Symbol);
    return it == doc.drawings.end() ? nullptr : &it->second;
}

CChartDrawObjInfo* SelectedDrawingRecord(const CChartHost& host, ChartViewDocData& doc) {
    ChartDrawingList* list = FindDrawings(host, doc);
    const int i = host.SelectedDrawing;
    // The selection may be -1 or point past the end after the symbol has changed, so it is checked
    // against the current list. The pointer returned stays owned by the list.
    if (list == nullptr || i < 0 || i >= static_cast<int>(list->size())) return nullptr;
    return (*list)[static_cast<size_t>(i)].get();
}

int DrawingContextMenu(const CChartHost& host, ChartViewDocData& doc) {
    const CChartDrawObjInfo* d = SelectedDrawingRecord(host, doc);
    if (d == nullptr) return 0;
    return d->mode == 1 && d->kind == kDrawToolFibRetracement ? kFibonacciDrawingMenu : kDrawingMenu;
}

int FindSupportStudy(const CChartPara& mainStudy) {
    const auto& studies = mainStudy.GetStudies();
    for (size_t i = 0; i < studies.size(); ++i)
        if (studies[i] && studies[i]->GetKind() == 51) return static_cast<int>(i);
    return -1;
}

// Appends without selecting the new line. Painting uses pane 0 for this kind, so paneId 0 is not
// looked up, and the stored period key does not limit where the line shows.
int AddSupportLine(CChartHost& host, ChartViewDocData& doc, double price, pf::COLORREF colour) {
    auto d = std::make_shared<CChartDrawObjInfo>();
    d->mode = 0;
    d->kind = 0;
    d->price1 = price;
    d->price2 = 0;
    d->colour = colour;
    d->paneId = 0;
    d->periodKey = ChartPeriodKey(host);
    ChartDrawingList& list = doc.drawings[host.Symbol];
    list.push_back(std::move(d));
    return static_cast<int>(list.size()) - 1;
}

double SupportLineInitialPrice(CChartHost& host) {
    pf::CsGuard g(host.PaneLock);
    const CChartPane* pane = PaneOf(host, 0);
    // The middle of the visible range: 90 to 110 starts the dialog at 100. Without a pane it
    // starts at 0.
    return pane == nullptr ? 0.0 : (pane->MaxValue + pane->MinValue) / 2;
}

bool OnSupportLine(CChartHost& host, IChartViewOps& view, pf::Wnd* parent) {
    if (host.IsValid == 0) return false;
    CSupportLineDlg dlg(view, parent);
    // The lock is held only inside this call and is free again before the modal dialog runs.
    dlg.m_price = SupportLineInitialPrice(host);
    dlg.DoModal();
    // True means the dialog was shown, whether or not a line was added.
    return true;
}

namespace {

// What the support-line dialog needs of a window: only AddSupportLine.
class SupportLineTarget final : public IChartViewOps {
public:
    SupportLineTarget(CChartHost& host, ChartViewDocData& doc, std::function<void()> redraw)
        : host_(host), doc_(doc), redraw_(std::move(redraw)) {}
    // The leading :: in the body is needed: this member hides the free function of the same name.
    // The redraw runs after the line is in the list, and an empty callback is allowed.
    void AddSupportLine(double price, pf::COLORREF colour) override {
        ::AddSupportLine(host_, doc_, price, colour);
        if (redraw_) redraw_();
    }
    void SetChartStyle(int) override {}
    void AddOverlay(const CChartPara&) override {}
    void RemoveOverlay(int) override {}
    void AddStudyPane(const CChartPara&) override {}
    void RemoveStudyPane(int) override {}
    void RecomputeStudies() override {}
    void ReloadChartData() override {}
    CChartHost& GetHost() override { return host_; }
    std::vector<CChartPara> GetOverlayRecords() override { return {}; }
    std::vector<CChartPara> GetStudyPaneRecords() override { return {}; }
    bool IsTickChart() const override { return false; }
    bool IsChartValid() override { return host_.IsValid != 0; }

private:
    CChartHost& host_;
    ChartViewDocData& doc_;
    std::function<void()> redraw_;
};

}  // namespace

bool OnSupportLine(CChartHost& host, ChartViewDocData& doc, pf::Wnd* parent, std::function<void()> redraw) {
    // Lives on the stack, which suffices because the call below returns only after the modal
    // dialog has closed.
    SupportLineTarget target(host, doc, std::move(redraw));
    return OnSupportLine(host, target, parent);
}

void OnPreviousDayLine(CChartHost& host, ChartViewDocData& doc, int which) {
    if (which < 0 || which > 3) return;
    // A reference to the host's flag, so the toggle takes effect at once. The next paint sets the
    // flag again from the records in the list.
    int& shown = host.PreDayLineShown[static_cast<size_t>(which)];
    shown = shown != 0 ? 0 : 1;
    if (shown != 0) {
        auto d = std::make_shared<CChartDrawObjInfo>();
        d->mode = 0;
        d->kind = which + 2;
        d->price1 = 0;
        d->colour = host.DrawingColor;
        d->paneId = 0;
        d->periodKey = ChartPeriodKey(host);
        doc.drawings[host.Symbol].push_back(std::move(d));
        return;
    }
    const ChartDrawingList* list = FindDrawings(host, doc);
    if (list == nullptr) return;
    for (size_t i = 0; i < list->size(); ++i) {
        const auto& d = (*list)[i];
        if (d && d->mode == 0 && d->kind == which + 2) {
            // Deleting goes through the selection, so switching a previous-day line off also drops
            // whatever was selected before.
            host.SelectedDrawing = static_cast<int>(i);
            OnDeleteSelectedDrawing(host, doc);
            return;
        }
    }
}

bool OnDeleteSelectedDrawing(CChartHost& host, ChartViewDocData& doc) {
    ChartDrawingList* list = FindDrawings(host, doc);
    const int i = host.SelectedDrawing;
    if (list == nullptr || i < 0 || i >= static_cast<int>(list->size())) return false;
    const auto& d = (*list)[static_cast<size_t>(i)];
    // The flag is cleared before the erase because `d` refers to the list's own element, which the
    // erase removes.
    if (d && d->mode == 0 && d->kind >= 2 && d->kind <= 5) host.PreDayLineShown[static_cast<size_t>(d->kind - 2)] = 0;
    list->erase(list->begin() + i);
    host.SelectedDrawing = -1;
    return true;
}

int OnDeleteAllDrawings(CChartHost& host, ChartViewDocData& doc) {
    ChartDrawingList* list = FindDrawings(host, doc);
    if (list == nullptr) return 0;
    const int key = ChartPeriodKey(host);
    // Picks what the user can see at this period: price and previous-day lines, which belong to
    // each period, and drawings whose key matches. Empty entries go as well. With one price line,
    // two segments of this period and two of another, three are removed and two stay.
    const auto shownHere = [key](const std::shared_ptr<CChartDrawObjInfo>& d) {
        if (!d) return true;
        const bool priceLine = d->mode == 0 && d->kind != 1;
        return priceLine || d->periodKey == key;
    };
    const size_t before = list->size();
    // The flags have to be reset first, while the records that name them are still in the list.
    for (const auto& d : *list)
        if (d && shownHere(d) && d->mode == 0 && d->kind >= 2 && d->kind <= 5)
            host.PreDayLineShown[static_cast<size_t>(d->kind - 2)] = 0;
    list->erase(std::remove_if(list->begin(), list->end(), shownHere), list->end());
    host.SelectedDrawing = -1;
    return static_cast<int>(before - list->size());
}

bool SetSelectedDrawingColour(CChartHost& host, ChartViewDocData& doc, pf::COLORREF colour) {
    CChartDrawObjInfo* d = SelectedDrawingRecord(host, doc);
    if (d == nullptr) return false;
    d->colour = colour;
    return true;
}

bool OnDrawingColour(CChartHost& host, ChartViewDocData& doc, pf::Wnd* parent) {
    if (FindDrawings(host, doc) == nullptr || host.SelectedDrawing == -1) return false;
    pf::ColorDialog dlg(0, pf::CC_RGBINIT | kSolidColour, parent);
    if (dlg.DoModal() != pf::IDOK) return false;
    // The record is looked up again after the dialog has closed, so a selection that is gone by
    // then gives false.
    return SetSelectedDrawingColour(host, doc, dlg.GetColor());
}

bool OnFibonacciLevels(CChartHost& host, ChartViewDocData& doc, pf::Wnd* parent) {
    CChartDrawObjInfo* d = SelectedDrawingRecord(host, doc);
    if (d == nullptr || d->mode != 1 || d->kind != kDrawToolFibRetracement) return false;
    // The dialog works on this copy, so Cancel leaves the record untouched. On OK only the level
    // flags and the width go back; the prices are not written.
    ChartFibonacciLevels edit;
    edit.price1 = d->price1;
    edit.price2 = d->price2;
    std::copy(d->levelEnabled.begin(), d->levelEnabled.end(), edit.levels.begin());
    edit.width = d->lineWidth;
    CFibonacciDlg dlg(edit, parent);
    if (dlg.DoModal() != pf::IDOK) return false;
    std::copy(edit.levels.begin(), edit.levels.end(), d->levelEnabled.begin());
    d->lineWidth = edit.width;
    // Dropping the selection lets the next paint show the drawing at its new width, without the
    // extra pixel of a selected one.
    host.SelectedDrawing = -1;
    return true;
}
