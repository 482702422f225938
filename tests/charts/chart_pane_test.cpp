// The pane base on the recording DC, with a host filled by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "charts/ChartHost.h"
#include "charts/ChartPane.h"
#include "platform/gdi/DC.h"
#include "tests/charts/ChartTestHost.h"

namespace {

// One recorded text, copied out of the display list so that a test can clear the DC and still
// compare. x and y are the left and top of the text's box.
struct DrawnText {
    std::string text;
    pf::COLORREF color;
    int x;
    int y;
};

// Keeps the order in which FindText yields the texts. Several tests compare the whole list, so a
// label drawn out of turn fails them as surely as a missing one.
std::vector<DrawnText> Texts(const pf::RecordingDC& dc) {
    std::vector<DrawnText> out;
    for (const pf::TextCmd* t : pf::FindText(dc.List()))
        out.push_back({t->text, t->color, t->box.left, t->box.top});
    return out;
}

// For tests that care only about which labels appear and in what order, not about their place or
// colour.
std::vector<std::string> TextStrings(const pf::RecordingDC& dc) {
    std::vector<std::string> out;
    for (auto& t : Texts(dc)) out.push_back(t.text);
    return out;
}

// Returns the first match, or null when the text was not drawn. The pointer leads into the vector
// passed in, so that vector must be a named one that outlives the result; a temporary would leave
// it dangling at the end of the statement.
const DrawnText* FindDrawn(const std::vector<DrawnText>& texts, const std::string& s) {
    for (auto& t : texts)
        if (t.text == s) return &t;
    return nullptr;
}

// Vertical lines from Bottom to Top at x, with their pen widths.
std::vector<int> VerticalLineWidthsAt(const pf::RecordingDC& dc, int x) {
    // Each matching line adds an entry, so comparing with {3} checks two things at once: the
    // line's width, and that it was drawn exactly once. An empty result means no line at x.
    std::vector<int> widths;
    for (auto& c : dc.Commands())
        if (auto* l = std::get_if<pf::LineCmd>(&c))
            if (l->points.size() == 2 && l->points[0].x == x && l->points[1].x == x)
                widths.push_back(l->pen.width);
    return widths;
}

// A pane of rows 10 to 300, which gives the height of 290 that the expected numbers below are
// worked out from. host is declared before pane because pane takes its address on construction,
// and members are built in order of declaration.
struct PaneFixture {
    ChartTestHost host;
    CChartPane pane{&host};
    pf::RecordingDC dc{700, 450};
    PaneFixture() { pane.SetVerticalExtent(10, 300); }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Value <-> row

TEST(ChartPaneCoords, ValueToRowAndBack) {
    struct Case {
        int kind;
        int top, bottom;
        double min, max;
        double value;
        int row;
    };
    // For kind 6 the range spans 290 - 27 = 263 rows above row 290. The value 50 of 0 to 100 is
    // 131.5 rows up, rounded to 132, which gives row 158. A flat range puts its value on the same
    // row as a maximum: 27 for kind 6, 26 for VOLUME.
    const Case cases[] = {
        {6, 10, 300, 50, 50, 50, 27},        // flat range: Top + 17
        {20, 10, 300, 0, 0, 123, 26},        // flat VOLUME: Top + 16
        {6, 10, 300, 0, 100, 0, 290},        // minimum at Bottom - 10
        {6, 10, 300, 0, 100, 100, 27},       // maximum 263 rows above
        {6, 10, 300, 0, 100, 50, 290 - 132},  // floor(131.5 + 0.5)
        {20, 10, 300, 0, 1000, 1000, 297 - 271},
    };
    ChartTestHost host;
    for (const Case& c : cases) {
        CChartPane pane(&host);
        pane.Kind = c.kind;
        pane.SetVerticalExtent(c.top, c.bottom);
        pane.MinValue = c.min;
        pane.MaxValue = c.max;
        EXPECT_EQ(pane.PriceToY(c.value), c.row) << "kind " << c.kind << " value " << c.value;
    }
}

TEST(ChartPaneCoords, RowToValueEdges) {
    ChartTestHost host;
    CChartPane pane(&host);
    pane.MinValue = 5;
    pane.MaxValue = 15;
    // A pane exactly 27 (VOLUME 20) rows tall has no span to divide by.
    pane.SetVerticalExtent(0, 27);
    // With the span at 0 the result is MinValue, whatever row is asked for. The same holds below
    // for VOLUME at its own height of 20.
    EXPECT_EQ(pane.YToPrice(3), 5.0);
    pane.Kind = 20;
    pane.SetVerticalExtent(0, 20);
    EXPECT_EQ(pane.YToPrice(3), 5.0);

    // VOLUME never reads below 0 at the cursor, even under the lowest row.
    pane.SetVerticalExtent(0, 200);
    pane.MinValue = 0;
    pane.MaxValue = 1000;
    EXPECT_EQ(pane.YToPrice(199), 0.0);
    // The 180 usable rows share 1000 units, about 5.6 a row, so going to a whole row and back
    // can't return exactly 500. The tolerance of 10 allows for that rounding.
    EXPECT_NEAR(pane.YToPrice(pane.PriceToY(500)), 500, 10);

    // A value far off the range lands far off the pane, not on an undefined row.
    EXPECT_LT(pane.PriceToY(1e300), pane.Top);
    EXPECT_GT(pane.PriceToY(-1e300), pane.Bottom);

    // A row on a scale line reads the exact scale value.
    pane.GridValues[42] = 777.25;
    // GridValues is keyed by row, and a stored level takes the place of the value worked out from
    // the range. That is how the cursor reads a grid line without the rounding of a row.
    EXPECT_EQ(pane.YToPrice(42), 777.25);
}

TEST(ChartPaneCoords, BarColumns) {
    ChartTestHost host(20, 0, 620, 400);
    host.FirstVisibleBar = 10;
    host.BarSpacing = 6;
    CChartPane pane(&host);
    // The first visible bar starts 2 px right of the plot's left edge, 20 + 2 = 22, and each later
    // bar adds BarSpacing: 22 + 2 * 6 = 34 for bar 12.
    EXPECT_EQ(pane.BarToX(10), 22);
    EXPECT_EQ(pane.BarToX(12), 34);
    EXPECT_EQ(pane.XToBar(34), 12);
    // Column 39 is the last of bar 12's slot, 34 to 39, so the division must round down. Column 37
    // lies 3 of 6 px into the slot, hence the fraction 0.5 below.
    EXPECT_EQ(pane.XToBar(39), 12);
    EXPECT_DOUBLE_EQ(pane.XToBarFraction(37), 0.5);
}

TEST(ChartPaneCoords, VisibleRangeFromVisibleBarsAndFlatRangeWidened) {
    ChartTestHost host;
    for (int d = 1; d <= 5; ++d) host.AddBar(2026, 3, d, 10, 10 + d, 9 - d, 10);
    host.FirstVisibleBar = 2;
    host.VisibleBarCount = 2;  // bars 2 and 3
    CChartPane pane(&host);
    pane.ComputeVisibleRange();
    // Bars 2 and 3 are the days 3 and 4, with highs 13 and 14 and lows 6 and 5. Day 5, just
    // outside the window, has a high of 15 and a low of 4, so counting one bar too many would show
    // in both limits.
    EXPECT_EQ(pane.MaxValue, 14);
    EXPECT_EQ(pane.MinValue, 5);

    host.FirstVisibleBar = 9;  // beyond the bars: left as it was
    pane.ComputeVisibleRange();
    EXPECT_EQ(pane.MaxValue, 14);

    ChartTestHost flat;
    for (int d = 1; d <= 3; ++d) flat.AddBar(2026, 3, d, 20, 20, 20, 20);
    CChartPane flatPane(&flat);
    flatPane.ComputeVisibleRange();
    // Both limits must move away from 20. A range left flat would put every value on one row near
    // the top of the pane.
    EXPECT_GT(flatPane.MaxValue, 20);
    EXPECT_LT(flatPane.MinValue, 20);
}

// ---------------------------------------------------------------------------------------------
// Scale helpers

TEST(ChartPaneScale, StepSeries) {
    const std::pair<int, int> cases[] = {{1, 1},     {2, 2},     {3, 3},       {4, 5},
                                         {7, 10},    {10, 10},   {11, 15},     {16, 25},
                                         {26, 50},   {99, 100},  {150, 200},   {499, 500},
                                         {1000, 1000}, {1001, 1500}, {2999, 3000}, {3000, 3000},
                                         {3001, 4000}};
    // The step is rounded up to the next one in the series, and a number already in it stays: 1000
    // gives 1000 but 1001 gives 1500. Rounding down instead would yield more grid levels than were
    // asked for.
    for (auto [in, out] : cases) EXPECT_EQ(RoundScaleStep(in), out) << in;
}

TEST(ChartPaneScale, PriceFractions) {
    // Denominators 8, 16 and 32 are all written in 32nds with two digits: 0.25 * 32 = 8 gives
    // "08". 64 and 128 add a third digit, 0 here because a half is a whole number of 32nds. Other
    // denominators give an empty text.
    const struct {
        double value;
        int denominator;
        const char* text;
    } cases[] = {
        {10.5, 8, "16"},   {10.25, 16, "08"}, {10.5, 32, "16"}, {10.5, 64, "160"},
        {10.5, 128, "160"}, {10.0, 32, "00"},  {10.5, 10, ""},   {10.5, 1, ""},
    };
    for (auto& c : cases)
        EXPECT_EQ(FormatPriceFraction(c.value, c.denominator), c.text) << c.value << "/" << c.denominator;
}

TEST(ChartPaneScale, SmallRangeSinglePassFromMinimum) {
    PaneFixture f;
    f.pane.Kind = 4;
    f.pane.MinValue = 0;
    f.pane.MaxValue = 0.5;
    // Drawing the scale also fills GridValues, so the map can be read only after this call.
    f.pane.DrawPriceScale(f.dc);
    ASSERT_FALSE(f.pane.GridValues.empty());
    // The lowest level is the minimum itself, labelled with its text hung higher.
    const int y0 = f.pane.PriceToY(0);
    ASSERT_TRUE(f.pane.GridValues.count(y0));
    auto texts = Texts(f.dc);
    const DrawnText* zero = FindDrawn(texts, "0.00");
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(zero->y, y0 - f.host.TextHeight + 4);
    // YToPrice hands these values out as they are, so a level outside the range would make the
    // cursor show a price the pane doesn't cover.
    for (auto& [row, value] : f.pane.GridValues) {
        EXPECT_GE(value, 0);
        EXPECT_LE(value, 0.5);
    }
}

TEST(ChartPaneScale, RangeAcrossZeroTwoPassesFromZero) {
    PaneFixture f;
    f.pane.Kind = 4;
    f.pane.MinValue = -2;
    f.pane.MaxValue = 2;
    f.pane.DrawPriceScale(f.dc);
    std::vector<double> values;
    for (auto& [row, v] : f.pane.GridValues) values.push_back(v);
    // H 290 -> 36 steps wanted; 2000 units of 0.002 -> 55 -> 100: a step of 0.2 both ways
    // from 0, labelled every fifth.
    EXPECT_GE(values.size(), 19u);
    // Exact comparison works for this level because both passes start at 0 itself and not at a sum
    // of steps.
    EXPECT_TRUE(std::any_of(values.begin(), values.end(), [](double v) { return v == 0; }));
    // -1.8 is nine steps of 0.2 below 0, so it proves the downward pass ran almost to the minimum.
    // The tolerance is needed because 0.2 has no exact binary form.
    EXPECT_TRUE(std::any_of(values.begin(), values.end(), [](double v) { return std::fabs(v + 1.8) < 1e-9; }));
    auto strings = TextStrings(f.dc);
    for (const char* label : {"0.00", "1.00", "-1.00"})
        EXPECT_NE(std::find(strings.begin(), strings.end(), label), strings.end()) << label;
    EXPECT_GE(f.pane.GridRows.size(), 3u);
}

TEST(ChartPaneScale, RsiBelowFiftyStartsAtTwentySix) {
    PaneFixture f;
    f.pane.Kind = 6;
    // Parameters 1 and 2 hold the two reference levels, 70 and 30. Only 30 lies inside the range
    // of 20 to 45 set below.
    f.pane.Para.SetIntParam(1, 70);
    f.pane.Para.SetIntParam(2, 30);
    f.pane.MinValue = 20;
    f.pane.MaxValue = 45;
    f.pane.DrawPriceScale(f.dc);
    std::vector<double> values;
    for (auto& [row, v] : f.pane.GridValues) values.push_back(v);
    std::sort(values.begin(), values.end());
    // Steps of 4 run both ways from 26: down to 22, since 18 would fall under the minimum of 20,
    // and up to 42, since 46 would pass the maximum of 45.
    EXPECT_EQ(values, (std::vector<double>{22, 26, 30, 34, 38, 42}));
    // Only the base is labelled (every twentieth unit); 30 is the oversold reference line.
    auto strings = TextStrings(f.dc);
    EXPECT_EQ(std::count(strings.begin(), strings.end(), "26%"), 1);
    // 30 is a grid level and a reference line at once, yet its text must appear a single time. 70
    // is out of range and gets none.
    EXPECT_EQ(std::count(strings.begin(), strings.end(), "30%"), 1);
    EXPECT_EQ(std::count(strings.begin(), strings.end(), "70%"), 0);
    bool dotted = false;
    // The reference line is told from the grid by its dotted pen, its row and its start 7 px right
    // of the plot's left edge.
    for (auto& c : f.dc.Commands())
        if (auto* l = std::get_if<pf::LineCmd>(&c))
            dotted |= l->pen.style == pf::PS_DOT && l->points[0].y == f.pane.PriceToY(30) &&
                      l->points[0].x == f.host.PlotLeft + 7;
    EXPECT_TRUE(dotted);
}

TEST(ChartPaneScale, NothingForInvalidHostDeadPaneOrBoxOfZero) {
    PaneFixture f;
    f.pane.MinValue = 10;
    f.pane.MaxValue = 20;
    f.host.IsValid = 0;
    f.pane.DrawPriceScale(f.dc);
    EXPECT_TRUE(f.dc.Commands().empty());

    // The host is made valid again first, so that the hidden pane alone must stop the drawing. The
    // DC needs no clearing, as nothing has been recorded yet.
    f.host.IsValid = 1;
    f.pane.Para.SetShown(0);
    f.pane.DrawPriceScale(f.dc);
    EXPECT_TRUE(f.dc.Commands().empty());

    // Point and figure before a box size is chosen: no levels, and no endless loop.
    f.pane.Para.SetShown(1);
    f.host.ChartStyle = 4;
    f.host.BoxSize = 0;
    f.pane.DrawPriceScale(f.dc);
    EXPECT_TRUE(f.dc.Commands().empty());
    f.host.BoxSize = 1;
    f.pane.DrawPriceScale(f.dc);
    auto strings = TextStrings(f.dc);
    // With boxes of 1 the labels come five levels apart from the minimum, at 10 and 15. The
    // maximum of 20 gets no label.
    EXPECT_EQ(strings, (std::vector<std::string>{"10.00", "15.00"}));
}

// ---------------------------------------------------------------------------------------------
// Date axis

TEST(ChartPaneDateAxis, FiveMinuteBarsOverADayChange) {
    PaneFixture f;
    f.host.PeriodCode = 1;
    f.host.BarMinutes = 5;
    f.host.BarSpacing = 16;  // wide enough that "Jan 06" clears "Jan 05" four bars earlier
    // Afternoon of the 5th, then the morning of the 6th.
    for (int mi : {45, 50, 55}) f.host.AddBar(2026, 1, 5, 15, mi, 10, 11, 9, 10);
    f.host.AddBar(2026, 1, 5, 16, 0, 10, 11, 9, 10);
    // Six bars from 9:30 to 9:55 take indices 4 to 9, after the four of the afternoon. So the day
    // opens at bar 4 and 10:00 falls on bar 10, the two columns checked at the end.
    for (int mi = 30; mi <= 55; mi += 5) f.host.AddBar(2026, 1, 6, 9, mi, 10, 11, 9, 10);
    f.host.AddBar(2026, 1, 6, 10, 0, 10, 11, 9, 10);
    f.host.FirstVisibleBar = 0;
    f.pane.DrawDateAxis(f.dc, true);

    // Kept in a variable because the FindDrawn results below point into it.
    auto texts = Texts(f.dc);
    std::vector<std::string> strings;
    for (auto& t : texts) strings.push_back(t.text);
    // Bar 0 opens a day; 16:00 is not labelled (two bars on is the next morning); the new day
    // is forced; the hour labels in the frame colour.
    EXPECT_EQ(strings, (std::vector<std::string>{"Jan 05", "Jan 06", "10:00"}));
    EXPECT_EQ(FindDrawn(texts, "Jan 05")->color, CChartPane::kChangeColor);
    EXPECT_EQ(FindDrawn(texts, "Jan 06")->color, CChartPane::kChangeColor);
    EXPECT_EQ(FindDrawn(texts, "10:00")->color, f.host.FrameColor);
    // Labels sit below the pane; bar 0 at its x, later ones 10 px to the left.
    const int x4 = f.pane.BarToX(4) + (f.host.BarSpacing - f.host.BarGap) / 2;
    // x4 is the middle of the bar's body, where the grid line runs; the label starts 10 px to its
    // left. Row 301 is the first below the pane's bottom of 300.
    EXPECT_EQ(FindDrawn(texts, "Jan 06")->x, x4 - 10);
    EXPECT_EQ(FindDrawn(texts, "Jan 06")->y, 301);
    // Day boundaries get the 3-pixel grid line, hours the 1-pixel one.
    EXPECT_EQ(VerticalLineWidthsAt(f.dc, x4), std::vector<int>{3});
    const int x10 = f.pane.BarToX(10) + (f.host.BarSpacing - f.host.BarGap) / 2;
    EXPECT_EQ(VerticalLineWidthsAt(f.dc, x10), std::vector<int>{1});
}

TEST(ChartPaneDateAxis, HourSixteenLabelledOnlyWhenItContinues) {
    PaneFixture f;
    f.host.PeriodCode = 1;
    f.host.BarMinutes = 5;
    f.host.AddBar(2026, 1, 5, 15, 50, 10, 11, 9, 10);
    f.host.AddBar(2026, 1, 5, 15, 55, 10, 11, 9, 10);
    // The look-ahead is two bars: from 16:00 at index 2 it reaches 16:10 on the same day, so the
    // label stays. In the test above it went from bar 3 to bar 5, which is 9:35 the next morning.
    for (int mi : {0, 5, 10}) f.host.AddBar(2026, 1, 5, 16, mi, 10, 11, 9, 10);
    f.host.FirstVisibleBar = 1;  // the remembered day is the first visible bar's own
    f.pane.DrawDateAxis(f.dc, true);
    EXPECT_EQ(TextStrings(f.dc), std::vector<std::string>{"16:00"});

    // Every third hour only for 15-minute bars, and never the change into 16.
    PaneFixture g;
    g.host.PeriodCode = 2;
    g.host.BarMinutes = 15;
    // 12:00 is bar 2, so this spacing puts it 60 px from bar 0 and leaves room for it beside "Jan
    // 05".
    g.host.BarSpacing = 30;
    // Of these hours only 12 is a multiple of three, so 10, 11 and 13 stay without a label.
    for (int h : {10, 11, 12, 13}) g.host.AddBar(2026, 1, 5, h, 0, 10, 11, 9, 10);
    g.host.AddBar(2026, 1, 5, 16, 0, 10, 11, 9, 10);
    g.host.AddBar(2026, 1, 5, 16, 15, 10, 11, 9, 10);
    g.host.AddBar(2026, 1, 5, 16, 30, 10, 11, 9, 10);
    g.host.FirstVisibleBar = 0;
    g.pane.DrawDateAxis(g.dc, true);
    EXPECT_EQ(TextStrings(g.dc), (std::vector<std::string>{"Jan 05", "12:00"}));
}

TEST(ChartPaneDateAxis, DailyBarsOverJanuary) {
    PaneFixture f;
    f.host.PeriodCode = 61;
    f.host.BarSpacing = 8;
    f.host.VisibleBarCount = 75;
    // The twelve December bars take indices 0 to 11, so 1 January is bar 12 and, 31 bars later, 1
    // February is bar 43. All 53 bars fit in the 75 visible ones.
    for (int d = 20; d <= 31; ++d) f.host.AddBar(2025, 12, d, 10, 11, 9, 10);
    for (int d = 1; d <= 31; ++d) f.host.AddBar(2026, 1, d, 10, 11, 9, 10);
    for (int d = 1; d <= 10; ++d) f.host.AddBar(2026, 2, d, 10, 11, 9, 10);
    f.host.FirstVisibleBar = 0;
    f.pane.DrawDateAxis(f.dc, true);

    auto texts = Texts(f.dc);
    std::vector<std::string> strings;
    for (auto& t : texts) strings.push_back(t.text);
    EXPECT_EQ(strings, (std::vector<std::string>{"2025", "2026", "Feb '26"}));
    EXPECT_EQ(FindDrawn(texts, "2026")->color, CChartPane::kChangeColor);
    EXPECT_EQ(FindDrawn(texts, "Feb '26")->color, f.host.FrameColor);
    const int xJan = f.pane.BarToX(12) + (f.host.BarSpacing - f.host.BarGap) / 2;
    const int xFeb = f.pane.BarToX(43) + (f.host.BarSpacing - f.host.BarGap) / 2;
    // A year label is moved 4 px further left than the usual 10. The new year also gets the change
    // colour and the wide line, while a plain month gets the frame colour and the thin one.
    EXPECT_EQ(FindDrawn(texts, "2026")->x, xJan - 10 - 4);
    EXPECT_EQ(VerticalLineWidthsAt(f.dc, xJan), std::vector<int>{3});
    EXPECT_EQ(VerticalLineWidthsAt(f.dc, xFeb), std::vector<int>{1});

    // Scrolled so that January opens the window: the first two visible bars draw no change.
    PaneFixture g;
    g.host.PeriodCode = 61;
    for (int d = 30; d <= 31; ++d) g.host.AddBar(2025, 12, d, 10, 11, 9, 10);
    for (int d = 1; d <= 5; ++d) g.host.AddBar(2026, 1, d, 10, 11, 9, 10);
    // Bar 1 is 31 December and bar 2 is 1 January, so the change of year falls on the second
    // visible bar, where it is not drawn.
    g.host.FirstVisibleBar = 1;
    g.pane.DrawDateAxis(g.dc, true);
    EXPECT_TRUE(TextStrings(g.dc).empty());
}

TEST(ChartPaneDateAxis, WeeklyMarksOnlyTheYear) {
    PaneFixture f;
    f.host.PeriodCode = 62;
    const int days[][3] = {{2025, 12, 1}, {2025, 12, 8}, {2025, 12, 15}, {2025, 12, 22},
                           {2025, 12, 29}, {2026, 1, 5},  {2026, 1, 12},  {2026, 2, 2}};
    for (auto& d : days) f.host.AddBar(d[0], d[1], d[2], 10, 11, 9, 10);
    f.pane.DrawDateAxis(f.dc, true);
    // The year changes at the sixth bar, which is labelled with its full date. The first bar gets
    // no label, and neither does the change to February.
    EXPECT_EQ(TextStrings(f.dc), std::vector<std::string>{"2026-01-05"});
}

// ---------------------------------------------------------------------------------------------
// Frame, close box, candles

TEST(ChartPaneFrame, LastStudyRemovedLeavesFrameWithCloseBox) {
    PaneFixture f;
    f.pane.Kind = 6;
    f.pane.MinValue = 0;
    f.pane.MaxValue = 100;
    f.pane.RemoveTabStudy(nullptr);  // no tabs: the pane itself goes
    EXPECT_FALSE(f.pane.IsLive());

    f.pane.DrawFrame(f.dc);
    bool box = false;
    // A 10 px square in the pane's top right corner: the plot ends at column 600 and the pane
    // starts at row 10.
    for (auto& c : f.dc.Commands())
        if (auto* r = std::get_if<pf::RectCmd>(&c))
            box |= r->rc == pf::RECT{590, 10, 600, 20};
    EXPECT_TRUE(box);
    // Without this the frame's own commands would still be in the list, and the check for silence
    // below could not pass.
    f.dc.Clear();
    f.pane.DrawPriceScale(f.dc);
    f.pane.DrawDateAxis(f.dc, true);
    EXPECT_TRUE(f.dc.Commands().empty());

    const struct {
        pf::POINT p;
        int hit;
    } hits[] = {{{590, 10}, 1}, {{599, 19}, 1}, {{600, 10}, -1}, {{595, 20}, -1}, {{589, 15}, -1}};
    // Right and bottom edges are outside, as in the drawn rectangle: column 599 and row 19 hit,
    // column 600 and row 20 miss.
    for (auto& h : hits) EXPECT_EQ(f.pane.HitTestCloseBox(h.p), h.hit) << h.p.x << "," << h.p.y;
    f.pane.Para.SetShown(1);
    // The same spot no longer hits once the pane is shown again, because the close box belongs
    // only to a pane without a study.
    EXPECT_EQ(f.pane.HitTestCloseBox({595, 15}), -1);
}

TEST(ChartPaneFrame, CandleColoursByDirectionAndSwitches) {
    PaneFixture f;
    f.pane.MinValue = 0;
    f.pane.MaxValue = 100;
    f.host.UpColor = 0x00AA00;
    f.host.DownColor = 0x0000AA;
    f.host.OutlineColor = 0x111111;
    f.host.BackColor = 0xFFFFFE;
    struct Case {
        double open, close;
        int fill, outline;
        pf::COLORREF body, pen;
    };
    // The first two cases fill the body and draw it in the colour of its direction. The third is
    // hollow: the background colour fills it, and the outline colour replaces the direction's
    // colour on the pen.
    const Case cases[] = {
        {40, 60, 1, 0, 0x00AA00, 0x00AA00},
        {60, 40, 1, 0, 0x0000AA, 0x0000AA},
        {60, 40, 0, 1, 0xFFFFFE, 0x111111},
    };
    for (const Case& c : cases) {
        f.dc.Clear();
        f.host.FillCandles = c.fill;
        f.host.UseOutlineColor = c.outline;
        // The order here is open, close, high, low, unlike the host's AddBar, which takes open,
        // high, low, close.
        CChartSingleQuote bar(c.open, c.close, 80, 20, 100);
        f.pane.DrawCandle(f.dc, bar, 3);
        const pf::RectCmd* body = nullptr;
        for (auto& cmd : f.dc.Commands())
            if (auto* r = std::get_if<pf::RectCmd>(&cmd)) body = r;
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->brush.color, c.body);
        EXPECT_EQ(body->pen.color, c.pen);
        // The body's top is the higher of open and close, so a rising bar and a falling one
        // between 40 and 60 must give the same rectangle.
        EXPECT_EQ(body->rc.top, f.pane.PriceToY(60));
        EXPECT_EQ(body->rc.bottom, f.pane.PriceToY(40));
        EXPECT_EQ(body->rc.left, f.pane.BarToX(3));
        EXPECT_EQ(body->rc.Width(), f.host.BarSpacing - f.host.BarGap);
    }
    // Open equal to close: a line, no body.
    f.dc.Clear();
    CChartSingleQuote doji(50, 50, 80, 20, 100);
    f.pane.DrawCandle(f.dc, doji, 3);
    for (auto& cmd : f.dc.Commands()) EXPECT_FALSE(std::holds_alternative<pf::RectCmd>(cmd));
}

// ---------------------------------------------------------------------------------------------
// Captions and children

TEST(ChartPaneCaption, Texts) {
    ChartTestHost host;
    // The 20 and 2.0 of the Bollinger caption come from this host table and not from the pane's
    // own record.
    host.OverlayDefaults[36].SetInt(0, 20);
    host.OverlayDefaults[36].SetDouble(0, 2.0);
    struct Case {
        int priceOnAxis;
        int kind;
        const char* caption;
    };
    const Case cases[] = {
        {0, 1, "MSFT: "},    {0, 6, "RSI(14): "}, {0, 7, "UOS(14): "},
        {0, 9, "PVO(12,26): "}, {0, 36, "Bollinger(20,2.0):"}, {0, 57, "VWAP:"},
        {0, 21, " "},        {1, 1, "MSFT"},      {1, 18, "DMI"},
        {1, 17, "Stochastic"}, {1, 3, "VWAP"},
    };
    for (const Case& c : cases) {
        host.PriceOnAxis = c.priceOnAxis;
        CChartPane pane(&host);
        pane.Kind = c.kind;
        pane.Para.SetKind(c.kind);
        // The numbers in captions such as "RSI(14): " come from these defaults, which depend on
        // the kind, so SetKind has to run first.
        pane.Para.ApplyKindDefaults();
        EXPECT_STREQ(pane.GetCaption(), c.caption) << c.kind << "/" << c.priceOnAxis;
    }
    host.PriceOnAxis = 0;
    CChartPane vwap(&host);
    vwap.Kind = 3;
    host.SpreadBasis = 3;
    host.Symbol = "LNVOD";
    // In this mode the symbol joins the caption with a colon after its first two letters: LNVOD
    // becomes LN:VOD.
    EXPECT_STREQ(vwap.GetCaption(), "VWAP LN:VOD: ");
    CChartPane sto(&host);
    sto.Kind = 17;
    sto.Para.SetIntParam(5, 1);
    EXPECT_STREQ(sto.GetCaption(), "Slow STO: ");
}

TEST(ChartPaneCaption, OverlayParametersReadTheHostTableInSlotOrder) {
    ChartTestHost host;
    host.OverlayDefaults[40].ints = {10, 30, 20, 40, 50, 60};  // stored slots 0,2,1,3,4,5
    host.OverlayDefaults[40].doubles = {1.5, 2.5, 3.5};
    CChartPane pane(&host);
    // A decoy: parameter 1 of overlay kind 40 must still come from the host table as 20, while the
    // same slot asked for under kind 6 returns this 99.
    pane.Para.SetIntParam(1, 99);
    EXPECT_EQ(pane.GetParamInt(40, 0), 10);
    // Parameters 1 and 2 are stored swapped, so parameter 1 is read from ints[2] and parameter 2
    // from ints[1].
    EXPECT_EQ(pane.GetParamInt(40, 1), 20);
    EXPECT_EQ(pane.GetParamInt(40, 2), 30);
    // Parameter numbers are not indices into the array of doubles: number 4 reads the third one.
    // An int parameter past the last slot, 6 in the next line, reads as 0.
    EXPECT_EQ(pane.GetParamDouble(40, 4), 3.5);
    EXPECT_EQ(pane.GetParamInt(40, 6), 0);
    EXPECT_EQ(pane.GetParamInt(6, 1), 99);  // not an overlay kind: the pane's own record
}

TEST(ChartPaneChildren, TabsSelectionAndCaptionHitTest) {
    ChartTestHost host;
    host.PriceOnAxis = 1;
    CChartPane pane(&host);
    pane.Kind = 6;
    pane.SetVerticalExtent(10, 300);
    pf::RecordingDC dc(700, 450);
    pane.LayoutCaptionRect(dc);
    // Measured before there are tabs, with the pane's own one-line study, as the base for the
    // growth checked below.
    const int baseHeight = pane.CaptionRect.Height();

    CChartPane* macd = pane.AddTabStudy(CChartPara(19));
    CChartPane* cci = pane.AddTabStudy(CChartPara(24));
    ASSERT_NE(macd, nullptr);
    // The tab added last becomes the selected one. Each tab also leaves a record in Para, and
    // takes over the pane's vertical extent and the role 1.
    EXPECT_EQ(pane.SelectedTab, 1);
    EXPECT_EQ(pane.Para.GetStudies().size(), 2u);
    EXPECT_EQ(cci->Top, 10);
    EXPECT_EQ(cci->Role, 1);

    // Selecting MACD (three lines) over CCI (one) grows the caption block by two lines.
    pane.SelectTabByKind(19);
    EXPECT_EQ(pane.SelectedTab, 0);
    // No DC is passed to the selection, so it has to adjust the caption block's height by itself.
    EXPECT_EQ(pane.CaptionRect.Height(), baseHeight + 2 * host.LineHeight);

    const int s = pane.TabStripLeft();
    const struct {
        int dx;
        CChartPane* hit;
    } cases[] = {{0, nullptr}, {1, macd}, {68, macd}, {69, cci}, {136, cci},
                 {137, &pane}, {203, &pane}, {204, nullptr}};
    // The tabs cover columns 1 to 68 and 69 to 136, and the pane's own tab follows at 137 to 203.
    // The cases test both sides of each border; 0 and 204 lie outside the strip.
    for (auto& c : cases) EXPECT_EQ(pane.HitTestCaption({s + c.dx, 15}), c.hit) << c.dx;

    // Removing the selected tab selects tab 0 and shrinks the block back.
    pane.RemoveTabStudy(macd);
    EXPECT_EQ(pane.Tabs.size(), 1u);
    EXPECT_EQ(pane.SelectedTab, 0);
    EXPECT_EQ(pane.Para.GetStudies().size(), 1u);
    EXPECT_EQ(pane.CaptionRect.Height(), baseHeight);
    EXPECT_TRUE(pane.IsLive());
}

namespace {

// A study pane whose range is fixed, to see the merge.
class FixedRangePane : public CChartPane {
public:
    FixedRangePane(CChartHost* host, double lo, double hi) : CChartPane(host), lo_(lo), hi_(hi) {}
    // Widens the range it finds instead of replacing it, so the test can see several ranges join
    // into one.
    void ComputeValueRange(int) override {
        MinValue = std::min(MinValue, lo_);
        MaxValue = std::max(MaxValue, hi_);
    }

private:
    double lo_, hi_;
};

class RangeHost : public ChartTestHost {
public:
    // The pane gets its child panes from this factory of the host, which is how the test puts its
    // own class in their place. Kind and role are set here because the constructor takes neither.
    std::unique_ptr<CChartPane> CreateStudyPane(int kind, int role) override {
        auto p = std::make_unique<FixedRangePane>(this, kind == 36 ? 5.0 : 12.0,
                                                  kind == 36 ? 18.0 : 50.0);
        p->Kind = kind;
        p->Role = role;
        return p;
    }
};

}  // namespace

TEST(ChartPaneChildren, OverlaysOnePerKindAndSharedRange) {
    RangeHost host;
    CChartPane pane(&host);
    pane.Kind = 1;
    CChartPara bollinger(36), keltner(37);
    ASSERT_NE(pane.AddOverlay(bollinger), nullptr);
    // A second overlay of a kind already present is refused with null, and the pane and its record
    // both stay as they were.
    EXPECT_EQ(pane.AddOverlay(bollinger), nullptr);
    ASSERT_NE(pane.AddOverlay(keltner), nullptr);
    EXPECT_EQ(pane.Overlays.size(), 2u);
    EXPECT_EQ(pane.Para.GetOverlays().size(), 2u);
    EXPECT_EQ(pane.Overlays[0]->Role, 2);

    pane.MinValue = 10;
    pane.MaxValue = 20;
    // Overlay 36 brings 5 to 18 and overlay 37 brings 12 to 50, so the pane's 10 to 20 grows to 5
    // to 50: one limit from each.
    pane.MergeOverlayRanges(0);
    EXPECT_EQ(pane.MinValue, 5);
    EXPECT_EQ(pane.MaxValue, 50);
    // Overlays are drawn over the pane's own scale, so each must end with the final range. The
    // first one has to receive the 50 that only the second brought in.
    for (auto& o : pane.Overlays) {
        EXPECT_EQ(o->MinValue, 5);
        EXPECT_EQ(o->MaxValue, 50);
    }

    EXPECT_NE(pane.FindOverlayRecord(37), nullptr);
    // The child pane and its record in Para must go together. If the record stayed, the settings
    // would still list an overlay that is no longer there.
    pane.RemoveOverlay(37);
    EXPECT_EQ(pane.FindOverlayRecord(37), nullptr);
    ASSERT_EQ(pane.Para.GetOverlays().size(), 1u);
    EXPECT_EQ(pane.Para.GetOverlays()[0]->GetKind(), 36);
    pane.RemoveAllOverlays();
    EXPECT_TRUE(pane.Overlays.empty());
    EXPECT_TRUE(pane.Para.GetOverlays().empty());
}

TEST(ChartHostTest, FitScaleAndColumnCount) {
    ChartTestHost host(10, 0, 410, 300);
    for (int d = 1; d <= 28; ++d) host.AddBar(2026, 2, d, 1, 2, 0.5, 1.5);
    host.BarGap = 2;
    EXPECT_EQ(host.CompressedColumnCount(), 1 + 400 - 16);
    host.BarSpacing = 2;
    EXPECT_EQ(host.BarsPerSlot(), 1.0);
    host.BarSpacing = 1;
    // Only at a spacing of 1 does the fit scale apply: 28 bars over the 385 columns counted above.
    // At a spacing of 2 the answer was a plain 1.
    EXPECT_DOUBLE_EQ(host.BarsPerSlot(), 28.0 / 385);
    host.PlotRight = host.PlotLeft;  // no plot width: no division
    EXPECT_EQ(host.BarsPerSlot(), 1.0);

    host.ChartStyle = 4;
    host.Columns.resize(3);
    // In point and figure style the bars on screen are the columns, so the count is 3, while the
    // 28 price bars beneath them stay available.
    EXPECT_EQ(host.GetBarCount(), 3);
    EXPECT_EQ(host.GetPriceBars().size(), 28u);
}

TEST(ChartPaneChildren, TabStripColours) {
    ChartTestHost host;
    host.PriceOnAxis = 1;
    CChartPane pane(&host);
    pane.Kind = 6;
    pane.Para.SetColor(0, 0x123456);
    pane.SetVerticalExtent(10, 300);
    CChartPara rsi(6), cci(24);
    rsi.SetColor(0, 0x0000C0);
    cci.SetColor(0, 0x00C000);
    pane.AddTabStudy(rsi);
    pane.AddTabStudy(cci);  // selected
    pf::RecordingDC dc(700, 450);
    pane.DrawTabStrip(dc);

    std::vector<const pf::RectCmd*> tabs;
    for (auto& c : dc.Commands())
        if (auto* r = std::get_if<pf::RectCmd>(&c)) tabs.push_back(r);
    ASSERT_EQ(tabs.size(), 3u);
    const int s = pane.TabStripLeft();
    EXPECT_EQ(tabs[0]->rc, (pf::RECT{s, 10, s + 68, 26}));
    // Tabs are 68 px wide but start 66 px apart, so neighbours overlap by 2 px.
    EXPECT_EQ(tabs[1]->rc.left, s + 66);
    // A tab that isn't selected has the background colour with its text in the study's colour. The
    // selected one turns this round: the study's colour fills it and the text is white.
    EXPECT_EQ(tabs[0]->brush.color, host.BackColor);
    EXPECT_EQ(tabs[1]->brush.color, 0x00C000u);
    EXPECT_EQ(tabs[2]->brush.color, 0x123456u);  // own study with tabs: its colour
    auto texts = Texts(dc);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].text, "RSI");
    EXPECT_EQ(texts[0].color, 0x0000C0u);
    EXPECT_EQ(texts[1].color, pf::RGB(255, 255, 255));
    EXPECT_EQ(texts[2].color, pf::RGB(255, 255, 255));

    // Without tabs the own tab is plain, in the price caption colour; with prices at the top
    // there is no strip at all.
    CChartPane lone(&host);
    lone.Kind = 6;
    lone.SetVerticalExtent(10, 300);
    pf::RecordingDC dc2(700, 450);
    lone.DrawTabStrip(dc2);
    ASSERT_EQ(Texts(dc2).size(), 1u);
    EXPECT_EQ(Texts(dc2)[0].color, CChartPane::kPriceCaptionColor);
    host.PriceOnAxis = 0;
    pf::RecordingDC dc3(700, 450);
    pane.DrawTabStrip(dc3);
    EXPECT_TRUE(dc3.Commands().empty());
}

TEST(ChartPaneDateAxis, DateGridFromStoredLabels) {
    PaneFixture f;
    for (int d = 1; d <= 25; ++d) f.host.AddBar(2026, 3, d, 10, 11, 9, 10);
    f.pane.DrawDateGrid(f.dc, true);
    // Every tenth bar is labelled, counting from bar 0: the 1st, 11th and 21st of March, with the
    // dates as eight digits.
    EXPECT_EQ(TextStrings(f.dc), (std::vector<std::string>{"20260301", "20260311", "20260321"}));
    const int x10 = f.pane.BarToX(10) + (f.host.BarSpacing - 3) / 2;
    EXPECT_EQ(VerticalLineWidthsAt(f.dc, x10), std::vector<int>{1});

    f.dc.Clear();
    f.host.ShowGrid = 0;
    f.pane.DrawDateGrid(f.dc, false);
    // With the grid switched off and the flag false, neither lines nor texts are left to draw.
    EXPECT_TRUE(f.dc.Commands().empty());
}

namespace {

class TextPane : public CChartPane {
public:
    TextPane(CChartHost* host, std::string text) : CChartPane(host), text_(std::move(text)) {}
    // Gives the same text for any bar, so the expected lengths below depend only on joining.
    std::string GetDataText(int) override { return text_; }

private:
    std::string text_;
};

class TextHost : public ChartTestHost {
public:
    std::unique_ptr<CChartPane> CreateStudyPane(int kind, int role) override {
        auto p = std::make_unique<TextPane>(this, kind == 36 ? "BB 1.00" : "KC 2.00");
        p->Kind = kind;
        p->Role = role;
        return p;
    }
};

}  // namespace

TEST(ChartPaneChildren, OverlayDataTextJoinedWithinSize) {
    TextHost host;
    host.AddBar(2026, 3, 2, 50, 80, 20, 60);
    CChartPane pane(&host);
    pane.Kind = 1;
    pane.SetVerticalExtent(10, 300);
    pane.MinValue = 0;
    pane.MaxValue = 100;
    pane.AddOverlay(CChartPara(36));
    pane.AddOverlay(CChartPara(37));
    char buf[64];
    int hi = 0, lo = 0;
    const int mid = pane.PriceToY(50);
    // Seven characters, a line break and seven more make 15. hi and lo come back as rows, not
    // prices.
    EXPECT_EQ(pane.GetOverlayDataText(0, mid, buf, sizeof buf, hi, lo), 15);
    EXPECT_STREQ(buf, "BB 1.00\nKC 2.00");
    EXPECT_EQ(hi, pane.PriceToY(80));
    EXPECT_EQ(lo, pane.PriceToY(20));
    // The second text would leave fewer than 3 characters spare.
    EXPECT_EQ(pane.GetOverlayDataText(0, mid, buf, 17, hi, lo), 7);
    EXPECT_STREQ(buf, "BB 1.00");
    // Above the bar's high, or no such bar: nothing.
    EXPECT_EQ(pane.GetOverlayDataText(0, hi - 1, buf, sizeof buf, hi, lo), 0);
    EXPECT_EQ(pane.GetOverlayDataText(1, mid, buf, sizeof buf, hi, lo), 0);
}

TEST(ChartPaneFrame, CaptionBackgroundRestoredOnlyWhenItFits) {
    PaneFixture f;
    f.pane.Kind = 6;
    f.pane.LayoutCaptionRect(f.dc);
    EXPECT_EQ(f.pane.CaptionRect.left, f.host.PlotLeft);
    EXPECT_EQ(f.pane.CaptionRect.Height(), f.host.LineHeight + 2);
    f.dc.FillSolidRect(f.pane.CaptionRect, 0x00FF00);
    // The order matters: the layout sets the rectangle, green is painted and saved, then red
    // covers it. Reading green afterwards shows that the saved pixels came back.
    f.pane.SaveCaptionBackground(f.dc);
    ASSERT_FALSE(f.pane.CaptionBackground.IsNull());
    f.dc.FillSolidRect(f.pane.CaptionRect, 0x0000FF);
    f.pane.RestoreCaptionBackground(f.dc);
    const pf::POINT inside{f.pane.CaptionRect.left + 3, f.pane.CaptionRect.top + 3};
    EXPECT_EQ(pf::ColorAt(f.dc.List(), inside, 0xFFFFFF), 0x00FF00u);

    // A pane shorter than the block leaves the screen alone.
    f.pane.SetVerticalExtent(f.pane.Top, f.pane.Top + 5);
    // The list already holds the earlier drawing, so an unchanged count is what shows that nothing
    // was restored.
    const size_t before = f.dc.Commands().size();
    f.pane.RestoreCaptionBackground(f.dc);
    EXPECT_EQ(f.dc.Commands().size(), before);
}

TEST(ChartHostTest, StandardRatiosAndLayout) {
    // The study panes share evenly what the price pane leaves. With 6 panes the price takes 1/3,
    // and the other 2/3 over 5 studies is 2/15 each.
    const struct {
        int panes;
        double price;
        double study;
    } cases[] = {{1, 1.0, 0}, {2, 2.0 / 3, 1.0 / 3}, {3, 0.5, 0.25}, {5, 0.5, 0.125},
                 {6, 1.0 / 3, 2.0 / 15}, {8, 0.25, 0.75 / 7}, {11, 0.2, 0.08}};
    for (auto& c : cases) {
        ChartTestHost host;
        for (int i = 0; i < c.panes; ++i) host.Panes.push_back(std::make_unique<CChartPane>(&host));
        host.ResetPaneRatios();
        EXPECT_NEAR(host.Panes[0]->Para.GetPaneWeight(), c.price, 1e-12) << c.panes;
        for (int i = 1; i < c.panes; ++i)
            EXPECT_NEAR(host.Panes[static_cast<size_t>(i)]->Para.GetPaneWeight(), c.study, 1e-12);
    }

    ChartTestHost host;  // chart rect 0..420
    host.DateAxisHeight = 15;
    for (int i = 0; i < 3; ++i) host.Panes.push_back(std::make_unique<CChartPane>(&host));
    // No LayoutPanes call follows, so this one must set the weights and also place the panes.
    host.ResetPaneRatios();
    // h = trunc(419 * ratio): 209, 104, 104.
    EXPECT_EQ(host.Panes[0]->Top, 3);
    EXPECT_EQ(host.Panes[0]->Bottom, 209 - 15);
    // The date axis takes its 15 rows out of the first pane's share, rows 194 to 209. The second
    // pane therefore starts at 209 and not right under the first pane's bottom.
    EXPECT_EQ(host.Panes[1]->Top, 209);
    EXPECT_EQ(host.Panes[1]->Bottom, 313);
    EXPECT_EQ(host.Panes[2]->Top, 313);

    EXPECT_EQ(host.PaneAt({100, 250}), 1);
    EXPECT_EQ(host.PaneAt({100, 200}), -1);  // the date axis strip
    EXPECT_EQ(host.PaneAt({host.PlotRight + 1, 250}), -1);
    // The result is the index of the pane below the divider. The divider between panes 1 and 2 is
    // at row 313 and can also be caught one row above, but not one below.
    EXPECT_EQ(host.DividerAt({100, 313}), 2);
    EXPECT_EQ(host.DividerAt({100, 312}), 2);
    EXPECT_EQ(host.DividerAt({100, 314}), -1);

    pf::RecordingDC dc(700, 450);
    pf::Region rgn;
    // Valid indices here are 0 to 2, so 3 is refused. For pane 1 the clip is the pane's own rows
    // across the width up to the plot's right edge.
    EXPECT_FALSE(host.ClipToPane(dc, 3, rgn));
    ASSERT_TRUE(host.ClipToPane(dc, 1, rgn));
    EXPECT_EQ(dc.GetClipBox(), (pf::RECT{0, 209, 600, 313}));
}
