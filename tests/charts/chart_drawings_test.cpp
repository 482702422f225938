// User drawings of a chart window: gestures becoming records, stored drawings on the recording
// DC with their hit pieces, the XOR preview, and the drawing-tool commands over a host filled
// by hand and a chart document.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "chartdata/ChartSymbolCache.h"
#include "charts/ChartDrawings.h"
#include "charts/ChartIniSettings.h"
#include "charts/ChartPane.h"
#include "charts/ChartSmallDialogs.h"
#include "charts/ChartViewDoc.h"
#include "charts/ChartViewOps.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/DisplayList.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/dlg/CommonDialogs.h"
#include "platform/ui/dlg/Dialog.h"
#include "platform/ui/dlg/ModalHost.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"
#include "tests/charts/ChartTestHost.h"

namespace {

// The minute charts below use code 5 and expect key 105 for one minute, so both keys fit minutes x
// 100 + code.
constexpr int kDaily = 61;  // period code 61, 0 minutes: key 61

// The pointers refer to commands held by dc, so they must not be used after Clear or another
// Paint; the tests call Lines again after each repaint.
std::vector<const pf::LineCmd*> Lines(const pf::RecordingDC& dc) {
    std::vector<const pf::LineCmd*> out;
    for (const pf::Command& c : dc.Commands())
        if (const auto* l = std::get_if<pf::LineCmd>(&c)) out.push_back(l);
    return out;
}
std::vector<const pf::TextCmd*> Texts(const pf::RecordingDC& dc) {
    std::vector<const pf::TextCmd*> out;
    for (const pf::Command& c : dc.Commands())
        if (const auto* t = std::get_if<pf::TextCmd>(&c)) out.push_back(t);
    return out;
}
// The horizontal line at row y, or null.
const pf::LineCmd* RowLine(const pf::RecordingDC& dc, int y) {
    // The first match in drawing order is returned. A zero-length line does not count, and callers
    // that dereference the result at once rely on the line having been drawn.
    for (const pf::LineCmd* l : Lines(dc))
        if (l->points.size() == 2 && l->points[0].y == y && l->points[1].y == y && l->points[0].x != l->points[1].x)
            return l;
    return nullptr;
}

// Plot 50..600 x 0..400, 7 px per bar; the price pane (id 1) on rows 10..290 showing 10..38,
// a study pane (id 7) on rows 300..400 showing 0..100. Daily bars, symbol USMSFT.
class ChartDrawingsTest : public ::testing::Test {
protected:
    // The Fibonacci defaults are globals that new records read, so each test starts from the
    // initial levels and width 1. The old values are put back in TearDown, otherwise a test that
    // changes them would affect later ones.
    void SetUp() override {
        savedLevels_ = g_FibonacciDefaults;
        savedWidth_ = g_FibonacciWidth;
        g_FibonacciDefaults = kInitialFibonacciLevels;
        g_FibonacciWidth = 1;
        host.BarSpacing = 7;
        host.PeriodCode = kDaily;
        host.BarMinutes = 0;
        host.DrawingColor = 0x123456;
        // 80 bars at 7 px need 560 px, enough to cover the 550 px wide plot. Only the count
        // matters here: the prices are all alike and the dates start over after 28 bars.
        for (int i = 0; i < 80; ++i) host.AddBar(2026, 1, 1 + i % 28, 20, 21, 19, 20.5);
        // Order matters: Price() is Panes[0], and the tests reach the study pane as Panes[1].
        AddPane(1, 1, 10, 290, 10, 38);
        AddPane(4, 7, 300, 400, 0, 100);
    }
    void TearDown() override {
        g_FibonacciDefaults = savedLevels_;
        g_FibonacciWidth = savedWidth_;
    }
    // The pane is held by unique_ptr, so the returned reference stays valid when a later call
    // makes the vector grow.
    CChartPane& AddPane(int kind, uint32_t id, int top, int bottom, double lo, double hi) {
        host.Panes.push_back(std::make_unique<CChartPane>(&host));
        CChartPane& p = *host.Panes.back();
        p.Kind = kind;
        p.Para.SetKind(kind);
        p.Para.SetId(id);
        p.Para.SetShown(1);
        p.SetVerticalExtent(top, bottom);
        p.MinValue = lo;
        p.MaxValue = hi;
        return p;
    }
    CChartPane& Price() { return *host.Panes[0]; }
    // a is the press and b the release. The result is the index of the new record in List(), or -1
    // when the gesture is dropped. The host's ToolAnchor and ToolEnd are not set here; a test that
    // checks their reset sets them itself.
    int Drag(int tool, pf::POINT a, pf::POINT b) {
        host.DrawTool = tool;
        return AddDrawingFromDrag(host, doc, a, b);
    }
    // Follows host.Symbol, so changing the symbol switches lists. Asking for a symbol without
    // drawings gives an empty list.
    ChartDrawingList& List() { return doc.drawings[host.Symbol]; }
    // Each call starts from an empty command list, and drawing also rebuilds segments. DrawingAt
    // therefore answers for the latest Paint only, not for records changed since.
    void Paint(pf::RecordingDC& dc) {
        dc.Clear();
        DrawAllDrawings(host, dc, doc, segments);
    }

    ChartTestHost host{50, 0, 600, 400};
    ChartViewDocData doc;
    DrawingSegments segments;

private:
    std::array<int, kFibonacciLevelCount> savedLevels_{};
    int savedWidth_ = 1;
};

// ---- gestures ---------------------------------------------------------------------------

TEST_F(ChartDrawingsTest, GestureSizeLimitsPerTool) {
    struct Case {
        const char* name;
        int tool;
        pf::POINT a, b;
        bool added;
    };
    // Lines are measured by their length, retracements and fans by height alone: 100 px wide but 5
    // px high is dropped. For time zones 20 px is 2.86 bars and 28 px exactly 4; the table does
    // not fix the limit between them.
    const Case cases[] = {
        {"segment 5 px", 1, {200, 100}, {205, 100}, false},
        {"segment 6 px", 1, {200, 100}, {206, 100}, true},
        {"segment 7 px", 1, {200, 100}, {207, 100}, true},
        {"time zone 20 px at 7 px a bar", 8, {200, 100}, {220, 160}, false},
        {"time zone four bars", 8, {200, 100}, {228, 100}, true},
        {"retracement 5 px high", 5, {200, 100}, {300, 105}, false},
        {"retracement 6 px high", 5, {200, 100}, {300, 106}, true},
        {"fan 5 px high", 7, {200, 100}, {300, 95}, false},
        {"arcs need no height", 6, {200, 100}, {300, 100}, true},
        {"anchor left of the plot", 1, {40, 100}, {200, 150}, false},
        {"anchor between the panes", 1, {200, 295}, {300, 150}, false},
        {"no tool", 0, {200, 100}, {300, 150}, false},
    };
    for (const Case& c : cases) {
        // Emptied for each case so that the list size is 1 or 0 whatever the earlier cases added.
        doc.drawings.clear();
        // Real points are set first so that the reset to -1 after an added drawing can be seen.
        host.ToolAnchor = c.a;
        host.ToolEnd = c.b;
        const int index = Drag(c.tool, c.a, c.b);
        EXPECT_EQ(index >= 0, c.added) << c.name;
        EXPECT_EQ(List().size(), c.added ? 1u : 0u) << c.name;
        // A dropped gesture leaves the tool points for the view to reset.
        EXPECT_EQ(host.ToolAnchor.x, c.added ? -1 : c.a.x) << c.name;
    }
    // The same drag would be long enough on a valid chart; the invalid chart alone makes it fail.
    host.IsValid = 0;
    EXPECT_EQ(Drag(1, {200, 100}, {300, 150}), -1);
}

TEST_F(ChartDrawingsTest, NewRecordsKeepLinesLeftFirstAndFibonacciPressFirst) {
    // Differs from the line width of 1, so the checks below can tell that only the Fibonacci
    // record takes this global.
    g_FibonacciWidth = 3;
    CChartPane& pane = Price();
    // Dragged from right to left. The line swaps its ends, so the release at (200,150) becomes
    // point 1; the retracement below makes the same drag and keeps the press at (300,100) as point
    // 1.
    ASSERT_EQ(Drag(1, {300, 100}, {200, 150}), 0);
    const CChartDrawObjInfo& line = *List()[0];
    EXPECT_EQ(line.mode, 0);
    EXPECT_EQ(line.kind, 1);
    EXPECT_EQ(line.barIndex1, pane.XToBar(200));
    EXPECT_DOUBLE_EQ(line.price1, pane.YToValue(150));
    EXPECT_EQ(line.barIndex2, pane.XToBar(300));
    EXPECT_EQ(line.lineWidth, 1);
    EXPECT_EQ(line.paneId, 1);
    EXPECT_EQ(line.periodKey, kDaily);
    EXPECT_EQ(line.colour, 0x123456u);

    ASSERT_EQ(Drag(5, {300, 100}, {200, 150}), 1);
    const CChartDrawObjInfo& fib = *List()[1];
    EXPECT_EQ(fib.mode, 1);
    EXPECT_EQ(fib.kind, 5);
    EXPECT_EQ(fib.barIndex1, pane.XToBar(300));
    EXPECT_DOUBLE_EQ(fib.price1, pane.YToValue(100));
    EXPECT_EQ(fib.lineWidth, 3);
    // A new drawing becomes the selected one, and the tool points are reset. Later tests rely on
    // this selection when they recolour or edit right after a drag.
    EXPECT_EQ(host.SelectedDrawing, 1);
    EXPECT_EQ(host.ToolEnd.x, -1);

    // A drag that ended over another pane belongs to the pane it started in.
    host.PeriodCode = 5;
    host.BarMinutes = 1;
    // The press at row 350 is in the study pane and the release at row 200 in the price pane. Both
    // the pane id and the price scale must come from the press.
    ASSERT_EQ(Drag(1, {200, 350}, {260, 200}), 2);
    EXPECT_EQ(List()[2]->paneId, 7);
    EXPECT_EQ(List()[2]->periodKey, 105);
    EXPECT_DOUBLE_EQ(List()[2]->price1, host.Panes[1]->YToValue(350));
}

TEST_F(ChartDrawingsTest, ExtensionsRunToThePlotEdgeOrThePaneEdge) {
    struct Case {
        const char* name;
        bool left;
        pf::POINT p1, p2, want1, want2;
    };
    // Worked slopes: (100,100)-(200,150) falls 0.5 px per px, so 50 px further left is row 75, and
    // the 190 rows down to 290 take 380 px, giving x 480. (100,50)-(110,150) falls 10 per px, so
    // the 40 rows up to 10 take 4 px, giving x 96. A vertical line has no left or right:
    // ExtendLeft takes it to the pane's top, ExtendRight to its bottom.
    const Case cases[] = {
        {"left, shallow", true, {100, 100}, {200, 150}, {50, 75}, {200, 150}},
        {"left, drawn right to left", true, {200, 150}, {100, 100}, {200, 150}, {50, 75}},
        {"left, leaves by the top", true, {100, 50}, {110, 150}, {96, 10}, {110, 150}},
        {"left, vertical", true, {100, 50}, {100, 150}, {100, 10}, {100, 150}},
        {"right, leaves by the bottom", false, {100, 100}, {200, 150}, {100, 100}, {480, 290}},
        {"right, shallow", false, {100, 100}, {200, 110}, {100, 100}, {600, 150}},
        {"right, vertical", false, {100, 50}, {100, 150}, {100, 50}, {100, 290}},
    };
    for (const Case& c : cases) {
        // Copies, because the functions move a point in place. The end that moves is chosen by
        // position, not by argument order, as the right-to-left case shows.
        pf::POINT a = c.p1, b = c.p2;
        EXPECT_TRUE(c.left ? ExtendLeft(host, a, b) : ExtendRight(host, a, b)) << c.name;
        EXPECT_EQ(a, c.want1) << c.name;
        EXPECT_EQ(b, c.want2) << c.name;
    }
    // Both points lie left of the plot's edge at 50, so there is nothing to extend to: the call
    // reports false and leaves the point alone.
    pf::POINT a{10, 100}, b{20, 100};
    EXPECT_FALSE(ExtendLeft(host, a, b));
    EXPECT_EQ(a, (pf::POINT{10, 100}));

    // Both ways: the stored line spans the plot; drawn, it starts at the plot's left edge.
    ASSERT_EQ(Drag(4, {200, 110}, {300, 110}), 0);
    pf::RecordingDC dc(700, 450);
    Paint(dc);
    const pf::LineCmd* l = RowLine(dc, 110);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->points[0].x, 50);
    EXPECT_EQ(l->points[1].x, 600);
}

TEST(ChartDrawingGeometry, ClipSegmentCases) {
    const pf::RECT rc{50, 10, 600, 290};
    struct Case {
        const char* name;
        int x1, y1, x2, y2;
        bool kept;
        int wx1, wy1, wx2, wy2;
    };
    // "Across the left edge" has slope 1, so it enters at x 50, row 150. "Past a corner" has one
    // end left of the rectangle and the other above it, so no single edge excludes both; at x 50
    // it is already at row 0, above the top row 10, and must be dropped.
    const Case cases[] = {
        {"inside", 100, 100, 200, 200, true, 100, 100, 200, 200},
        {"wholly left", 10, 100, 40, 200, false, 0, 0, 0, 0},
        {"wholly below", 100, 300, 200, 350, false, 0, 0, 0, 0},
        {"across the left edge", 0, 100, 100, 200, true, 50, 150, 100, 200},
        {"across the top", 100, 0, 100, 100, true, 100, 10, 100, 100},
        {"across both x edges", 0, 100, 700, 100, true, 50, 100, 600, 100},
        {"past a corner", 0, 50, 100, -50, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        int x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
        EXPECT_EQ(ClipSegment(x1, y1, x2, y2, rc), c.kept) << c.name;
        // For a dropped segment the coordinates carry no promise, so they are not compared.
        if (!c.kept) continue;
        EXPECT_EQ((std::array{x1, y1, x2, y2}), (std::array{c.wx1, c.wy1, c.wx2, c.wy2})) << c.name;
    }
}

// ---- hit test ---------------------------------------------------------------------------

TEST(ChartDrawingHitTest, WithinTwoPixelsOfAnyPiece) {
    // The numbers run: drawing index, a value that is 1 only for the vertical piece, then both x
    // and both y. Ends may come in either order.
    const DrawingSegments segs = {
        {0, 0, 100, 300, 200, 200},  // flat
        {1, 0, 100, 200, 100, 200},  // 45 degrees down
        {2, 1, 400, 400, 150, 50},   // vertical, stored bottom first
        {3, 0, 450, 452, 100, 200},  // nearly vertical
        {4, 0, 500, 502, 100, 100},  // short and flat: no y gives an x
    };
    struct Case {
        pf::POINT p;
        int want;
    };
    // The distance is taken along y for flat and 45 degree pieces: at x 150 the second has row
    // 150, so 152 hits and 153 misses. For steep pieces it is taken along x: at row 150 the fourth
    // has x 451, so 453 hits and 454 misses. The two pixels also reach past an end, as x 498 shows
    // for a piece starting at 500.
    const Case cases[] = {
        {{150, 198}, 0}, {{150, 202}, 0}, {{150, 197}, -1}, {{150, 203}, -1}, {{310, 200}, -1},
        {{150, 152}, 1}, {{150, 153}, -1},
        {{402, 100}, 2}, {{398, 100}, 2}, {{403, 100}, -1}, {{400, 160}, -1},
        {{453, 150}, 3}, {{454, 150}, -1},
        {{501, 102}, 4}, {{501, 103}, -1}, {{498, 100}, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DrawingAt(segs, c.p), c.want) << c.p.x << "," << c.p.y;
    // Overlapping pieces: the earlier drawing wins.
    const DrawingSegments twice = {{5, 0, 0, 100, 50, 50}, {6, 0, 0, 100, 50, 50}};
    EXPECT_EQ(DrawingAt(twice, {10, 50}), 5);
}

// ---- stored drawings --------------------------------------------------------------------

TEST_F(ChartDrawingsTest, LinesShowInTheirPeriodAndSymbolPriceLinesInEvery) {
    ASSERT_EQ(Drag(1, {100, 100}, {300, 200}), 0);
    // Adding a price line leaves the selection on drawing 0, which the pen width check below
    // depends on.
    AddSupportLine(host, doc, 24.0, 0x00FF00);
    const int supportY = Price().PriceToY(24.0);

    pf::RecordingDC dc(700, 450);
    Paint(dc);
    const std::vector<const pf::LineCmd*> lines = Lines(dc);
    ASSERT_EQ(lines.size(), 2u);
    // The points come back to the pixel although records hold bars and prices. 200 px is 28.57
    // bars, so this needs bar positions that keep their fraction.
    EXPECT_EQ(lines[0]->points, (std::vector<pf::POINT>{{100, 100}, {300, 200}}));
    EXPECT_EQ(lines[0]->pen.width, 2);  // selected: one wider
    // The line passes x 200 at row 150. Price 24.0 is halfway up the scale, 126.5 rows above row
    // 280, so its line lies at about row 153 and is also within two pixels of row 152; drawing 0
    // wins as the earlier one. One row below the price line is too far from the sloped line, so
    // there drawing 1 answers.
    EXPECT_EQ(DrawingAt(segments, {200, 152}), 0);
    EXPECT_EQ(DrawingAt(segments, {200, supportY + 1}), 1);
    const std::vector<const pf::TextCmd*> texts = Texts(dc);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->text, "24.0000");
    EXPECT_EQ(texts[0]->color, 0x00FF00u);

    host.SelectedDrawing = -1;
    Paint(dc);
    EXPECT_EQ(Lines(dc)[0]->pen.width, 1);

    // Five-minute chart: only the price line; back on the daily chart the line returns.
    host.PeriodCode = 5;
    host.BarMinutes = 5;
    Paint(dc);
    ASSERT_EQ(Lines(dc).size(), 1u);
    EXPECT_NE(RowLine(dc, supportY), nullptr);
    EXPECT_EQ(DrawingAt(segments, {200, 150}), -1);
    host.PeriodCode = kDaily;
    host.BarMinutes = 0;
    Paint(dc);
    EXPECT_EQ(Lines(dc).size(), 2u);

    // Another symbol has none of them; a price outside the pane's range is neither drawn nor hit.
    host.Symbol = "USIBM";
    Paint(dc);
    EXPECT_TRUE(dc.Commands().empty());
    host.Symbol = "USMSFT";
    // 40.0 is above the pane's maximum of 38, so only the sloped line still leaves a piece.
    List()[1]->price1 = 40.0;
    Paint(dc);
    ASSERT_EQ(segments.size(), 1u);
    // A line on a hidden pane is not drawn either.
    Price().Para.SetShown(0);
    Paint(dc);
    EXPECT_TRUE(segments.empty());
}

// dy 60 from row 150 to 210 puts the default levels at 150 (1.0), 172, 180, 187, 195 and 210
// (0.0); dy 76 from row 24 to 100 puts them at 24, 53, 62, 70, 82 and 100; dy 37 from row 163
// to 200 at 163, 177 (14 px below: no label), 181, 185, 191 and 200.
TEST_F(ChartDrawingsTest, RetracementLabelsSkipCrowdedLevelsAndThePaneTop) {
    struct Case {
        int y1, y2;
        std::vector<int> labelledRows;
    };
    // A level gets a label only if it is at least 15 px below the previous level, whether or not
    // that one has a label. From 150 to 210 the gaps are 22, 8, 7, 8 and 15, so 172 and 210 get
    // one. From 163 to 200 no gap exceeds 14, so even row 200, 37 px below the only label, gets
    // none.
    const Case cases[] = {{150, 210, {150, 172, 210}}, {24, 100, {53, 100}}, {163, 200, {163}}};
    for (const Case& c : cases) {
        doc.drawings.clear();
        ASSERT_EQ(Drag(5, {200, c.y1}, {300, c.y2}), 0);
        // A selected drawing is one pixel wider, which would shift all the widths checked below.
        host.SelectedDrawing = -1;
        pf::RecordingDC dc(700, 450);
        Paint(dc);
        std::vector<int> rows;
        for (const pf::TextCmd* t : Texts(dc)) {
            const bool edge = t->text.find("(100.0%)") != std::string::npos ||
                              t->text.find("(0.0%)") != std::string::npos;
            // Turns the text box back into the row of its level. Labels stand above their line,
            // and those of 0.0 and 1.0 one pixel higher because that line is thicker. For the
            // level at row 24 the box would start at row 10, the pane's own top row, which is why
            // it has no label.
            rows.push_back(t->box.top + 1 + (edge ? 13 : 12));
            EXPECT_EQ(t->color, 0x123456u);
        }
        EXPECT_EQ(rows, c.labelledRows) << c.y1;
        // 0.0 and 1.0 are one pixel thicker than the other levels; the base line is dotted.
        EXPECT_EQ(RowLine(dc, c.y1)->pen.width, 2);
        EXPECT_EQ(RowLine(dc, c.y2)->pen.width, 2);
        // The 50% level, rounded down like the code's rows: 163 + 37 / 2 is 181.
        EXPECT_EQ(RowLine(dc, c.y1 + (c.y2 - c.y1) / 2)->pen.width, 1);
        EXPECT_EQ(Lines(dc)[0]->pen.style, pf::PS_DOT);
        // Levels stop one pixel short of the plot's right edge at 600.
        EXPECT_EQ(RowLine(dc, c.y2)->points.back().x, 599);
        // Base line plus six levels can be hit.
        EXPECT_EQ(segments.size(), 7u);
    }
    // Reuses the drawing the last case left behind, the one from row 163 to row 200.
    pf::RecordingDC dc(700, 450);
    Paint(dc);
    // The pane's value at the level's row, and the level: 10 + 117 / 253 x 28 at row 163.
    EXPECT_EQ(Texts(dc)[0]->text, "22.95(100.0%)");
}

TEST_F(ChartDrawingsTest, TimeZonesArcsAndFan) {
    // Zones at 0, 1, 2, 4, 7 and 12 bars after the left point; the next (20) passes the right.
    ASSERT_EQ(Drag(8, {184, 100}, {100, 120}), 0);
    pf::RecordingDC dc(700, 450);
    Paint(dc);
    std::vector<int> xs;
    for (const pf::LineCmd* l : Lines(dc))
        if (l->points[0].x == l->points[1].x) {
            xs.push_back(l->points[0].x);
            // Zone lines stay one row inside the pane, which spans 10 to 290.
            EXPECT_EQ(l->points[0].y, 11);
            EXPECT_EQ(l->points[1].y, 289);
        }
    EXPECT_EQ(xs, (std::vector<int>{100, 107, 114, 128, 149, 184}));
    EXPECT_EQ(DrawingAt(segments, {129, 250}), 0);

    doc.drawings.clear();
    ASSERT_EQ(Drag(6, {200, 150}, {300, 150}), 0);
    Paint(dc);
    std::vector<int> radii;
    for (const pf::Command& c : dc.Commands())
        if (const auto* a = std::get_if<pf::ArcCmd>(&c)) radii.push_back((a->rc.right - a->rc.left) / 2);
    // The radii are 38.2%, 50% and 61.8% of the 100 px base line, cut to whole pixels. A level
    // drag is enough since arcs need only the length.
    EXPECT_EQ(radii, (std::vector<int>{38, 50, 61}));

    // Fan from the left point through 38.2%, 50% and 61.8% of the height at the right point.
    doc.drawings.clear();
    ASSERT_EQ(Drag(7, {300, 170}, {200, 150}), 0);
    Paint(dc);
    const std::vector<const pf::LineCmd*> lines = Lines(dc);
    ASSERT_EQ(lines.size(), 4u);
    // The first line is the base line between the two points; the rays follow and share the left
    // point, although the press was on the right.
    for (size_t i = 1; i < 4; ++i) EXPECT_EQ(lines[i]->points[0], (pf::POINT{200, 150}));
    // The right point is 20 px lower over 100 px, so the 50% ray falls 10 px per 100 and is 40 px
    // down after the 400 px to the plot's edge.
    EXPECT_EQ(lines[2]->points[1], (pf::POINT{600, 190}));  // the 50% line reaches the plot's right
    EXPECT_EQ(segments.size(), 4u);
}

TEST_F(ChartDrawingsTest, PreDayLinesComeFromTheSymbolCache) {
    // The symbol matches the host's. Until the cache is attached to the host further down, the
    // stored lines have no price to stand at.
    CChartSymbolCache cache{"USMSFT", 1, std::make_shared<CChartCacheContext>()};
    std::array<double, 16> prior{};
    prior[4] = 20.0;   // open
    prior[5] = 50.0;   // high, above the pane's range
    prior[7] = 25.5;   // close
    ASSERT_TRUE(cache.SetPriorDay(prior));

    // The argument picks the line: 1 is the high and 3 the close. The records get kinds 3 and 5,
    // two more than the argument. A retracement is kind 5 too, so kind alone does not tell the two
    // apart.
    OnPreviousDayLine(host, doc, 3);
    OnPreviousDayLine(host, doc, 1);
    ASSERT_EQ(List().size(), 2u);
    EXPECT_EQ(List()[0]->kind, 5);
    EXPECT_EQ(List()[0]->paneId, 0);
    EXPECT_EQ(List()[0]->colour, 0x123456u);

    // Cleared to show that painting sets the flags again from the stored records, even when no
    // line can be drawn.
    host.PreDayLineShown = {};
    pf::RecordingDC dc(700, 450);
    Paint(dc);  // no cache yet: nothing drawn, flags still set
    EXPECT_TRUE(Lines(dc).empty());
    EXPECT_EQ(host.PreDayLineShown, (std::array<int, 4>{0, 1, 0, 1}));

    host.SymbolCache = &cache;
    Paint(dc);
    const int y = Price().PriceToY(25.5);
    // Two records but one line: the high of 50.0 is outside the pane's 10 to 38. Its flag and its
    // record stay all the same.
    ASSERT_EQ(Lines(dc).size(), 1u);
    EXPECT_EQ(Lines(dc)[0]->points, (std::vector<pf::POINT>{{51, y}, {599, y}}));
    ASSERT_EQ(Texts(dc).size(), 1u);
    EXPECT_EQ(Texts(dc)[0]->text, "Pre-day Close(25.5000)");
    EXPECT_EQ(Texts(dc)[0]->box.left, 52);

    // Toggled again: the line is gone and its flag clear; the high line stays.
    OnPreviousDayLine(host, doc, 3);
    ASSERT_EQ(List().size(), 1u);
    EXPECT_EQ(List()[0]->kind, 3);
    EXPECT_EQ(host.PreDayLineShown[3], 0);
    OnPreviousDayLine(host, doc, 4);  // no such line
    EXPECT_EQ(List().size(), 1u);
}

// ---- preview ----------------------------------------------------------------------------

TEST_F(ChartDrawingsTest, RetracementPreviewThickensZeroAndOneLikeTheDrawing) {
    host.DrawTool = 5;
    pf::RecordingDC dc(700, 450);
    // The preview works from host and the two points alone: no record is added, and neither the
    // document nor the hit pieces are passed in.
    DrawRubberBand(host, dc, {200, 100}, {300, 200}, 0xABCDEF);
    const std::vector<const pf::LineCmd*> lines = Lines(dc);
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0]->pen.style, pf::PS_DOT);
    std::vector<std::pair<int, int>> rowsAndWidths;
    for (size_t i = 1; i < lines.size(); ++i) {
        rowsAndWidths.emplace_back(lines[i]->points[0].y, lines[i]->pen.width);
        EXPECT_EQ(lines[i]->points[0].x, 200);
        EXPECT_EQ(lines[i]->points[1].x, 599);
    }
    // The press at row 100 is level 1.0 and the current end at row 200 is 0.0. Level 0.236 is 23.6
    // px above the end, at 176.4, cut to 176. A GDI pen of width 0 draws one pixel, so the preview
    // looks as thick as the stored drawing with its widths 2 and 1.
    EXPECT_EQ(rowsAndWidths,
              (std::vector<std::pair<int, int>>{{200, 2}, {176, 0}, {161, 0}, {150, 0}, {138, 0}, {100, 2}}));
    // With this mode, drawing the same line a second time restores the pixels beneath, which is
    // how a preview is taken away. It works only if colour, width and points are the same both
    // times.
    for (const pf::LineCmd* l : lines) {
        EXPECT_EQ(l->rop2, pf::R2_NOTXORPEN);
        EXPECT_EQ(l->pen.color, 0xABCDEFu);
    }

    // Lines preview the plain segment; no end yet or an anchor in no pane draws nothing.
    dc.Clear();
    host.DrawTool = 3;
    DrawRubberBand(host, dc, {200, 100}, {300, 200}, 0xABCDEF);
    ASSERT_EQ(Lines(dc).size(), 1u);
    EXPECT_EQ(Lines(dc)[0]->points, (std::vector<pf::POINT>{{200, 100}, {300, 200}}));
    dc.Clear();
    // An x of -1 means that there is no end point yet. Row 295 in the next call lies between the
    // panes, which end at 290 and start at 300.
    DrawRubberBand(host, dc, {200, 100}, {-1, -1}, 0xABCDEF);
    DrawRubberBand(host, dc, {200, 295}, {300, 200}, 0xABCDEF);
    EXPECT_TRUE(dc.Commands().empty());
}

// ---- commands ---------------------------------------------------------------------------

TEST_F(ChartDrawingsTest, ToolCommandsSetAndCheckTheTool) {
    for (int tool = 0; tool < 9; ++tool) {
        // The table is indexed by tool number, so its order is part of the contract: entry 0
        // selects no tool.
        const int id = kDrawingToolCommands[static_cast<size_t>(tool)];
        EXPECT_TRUE(OnDrawingToolCommand(host, id));
        EXPECT_EQ(host.DrawTool, tool);
        // Exactly one command is checked at any time, including the one for no tool.
        for (int other : kDrawingToolCommands) EXPECT_EQ(IsDrawingToolChecked(host, other), other == id);
    }
    // An id outside the table is refused and the tool keeps the value from the loop's last turn.
    EXPECT_FALSE(OnDrawingToolCommand(host, 33146));
    EXPECT_EQ(host.DrawTool, 8);
}

// The chart shows its own period's lines and figures and the price lines; "全てのアイテムを削除"
// removes exactly those. Lines and figures of other periods, which it cannot show, stay.
TEST_F(ChartDrawingsTest, DeleteAllRemovesWhatThisPeriodShows) {
    ASSERT_EQ(Drag(1, {100, 100}, {300, 200}), 0);   // daily line
    ASSERT_EQ(Drag(5, {100, 100}, {300, 200}), 1);   // daily retracement
    // Switching to the one-minute chart gives the next records key 105, so the delete on the daily
    // chart has both kinds to choose from.
    host.PeriodCode = 5;
    host.BarMinutes = 1;
    ASSERT_EQ(Drag(1, {100, 100}, {300, 200}), 2);   // intraday line
    ASSERT_EQ(Drag(7, {100, 100}, {300, 200}), 3);   // intraday fan
    AddSupportLine(host, doc, 20.0, 0);
                // price lines, made intraday
    OnPreviousDayLine(host, doc, 2);
    host.PeriodCode = kDaily;
    host.BarMinutes = 0;
    doc.drawings["USIBM"].push_back(std::make_shared<CChartDrawObjInfo>());

    // The four are the daily line, the daily retracement, the support line and the pre-day line.
    // The last two were added on the minute chart but show in every period, so they go too.
    EXPECT_EQ(OnDeleteAllDrawings(host, doc), 4);
    ASSERT_EQ(List().size(), 2u);
    // The survivors keep their order, and the other symbol's list is not touched.
    EXPECT_EQ(List()[0]->kind, 1);
    EXPECT_EQ(List()[0]->periodKey, 105);
    EXPECT_EQ(List()[1]->kind, 7);
    EXPECT_EQ(host.PreDayLineShown[2], 0);
    EXPECT_EQ(host.SelectedDrawing, -1);
    EXPECT_EQ(doc.drawings["USIBM"].size(), 1u);
}

TEST_F(ChartDrawingsTest, DeleteSelectedAndMenus) {
    // Becomes drawing 0, so the retracement is drawing 1 and is selected when the first menu is
    // asked for.
    OnPreviousDayLine(host, doc, 0);
    ASSERT_EQ(Drag(5, {100, 100}, {300, 200}), 1);
    EXPECT_EQ(DrawingContextMenu(host, doc), kFibonacciDrawingMenu);
    host.SelectedDrawing = 0;
    EXPECT_EQ(DrawingContextMenu(host, doc), kDrawingMenu);
    EXPECT_TRUE(OnDeleteSelectedDrawing(host, doc));
    // Deleting the record must also clear its flag; otherwise the line would still be reported as
    // shown.
    EXPECT_EQ(host.PreDayLineShown[0], 0);
    EXPECT_EQ(host.SelectedDrawing, -1);
    // No selection gives 0, meaning no menu.
    EXPECT_EQ(DrawingContextMenu(host, doc), 0);
    // One record is left, so 5 is past the end. A stale selection must be refused without removing
    // anything.
    host.SelectedDrawing = 5;
    EXPECT_FALSE(OnDeleteSelectedDrawing(host, doc));
    EXPECT_EQ(List().size(), 1u);

    EXPECT_EQ(FindSupportStudy(host.MainStudy), -1);
    host.MainStudy.AddStudy(std::make_shared<CChartPara>(20));
    host.MainStudy.AddStudy(std::make_shared<CChartPara>(51));
    // The result is the position in the study list, not the kind: the study of kind 51 was added
    // second, after one of kind 20 that does not count.
    EXPECT_EQ(FindSupportStudy(host.MainStudy), 1);
}

TEST_F(ChartDrawingsTest, NewRecordsTakeTheLevelsFromTheSettingsFile) {
    // Loading settings also replaces the global minute list, which the fixture does not restore,
    // so it is saved here and put back right after the load. The Fibonacci globals are left to
    // TearDown.
    const std::vector<int> minutes = g_ChartMinuteList;
    LoadChartIniSettingsFromText("[CHART]\nFibonacciLevels=0,1\nFibonacciWidth=2\n");
    g_ChartMinuteList = minutes;
    ASSERT_EQ(Drag(5, {100, 100}, {300, 200}), 0);
    // Only entry 1 is expected to differ from the built-in set; the entries the short list does
    // not reach keep their defaults.
    std::array<int32_t, 18> want = CChartDrawObjInfo::kDefaultLevelEnabled;
    want[1] = 1;
    EXPECT_EQ(List()[0]->levelEnabled, want);
    EXPECT_EQ(List()[0]->lineWidth, 2);
    // A record built directly takes the loaded levels as well, not just one made by a drag.
    EXPECT_EQ(CChartDrawObjInfo().levelEnabled, want);
}

// ---- dialogs ----------------------------------------------------------------------------

class ChartDrawingDialogsTest : public ChartDrawingsTest, public IChartViewOps {
protected:
    void SetUp() override {
        ChartDrawingsTest::SetUp();
        res::RegisterAll();
        pf::BindModalUiThread();
        // Stands in for the user at every modal request. Colour requests are answered at once from
        // nextColour; dialogs run the test's drive script and then go through the modal loop.
        pf::SetModalResponder([this](pf::ModalRequest& r) -> pf::INT_PTR {
            ++asked;
            if (r.kind == pf::ModalKind::Color) {
                // The colour dialog is opened on black, whatever colour the drawing has.
                EXPECT_EQ(r.color->color, 0u);
                if (nextColour < 0) return pf::IDCANCEL;
                r.color->color = static_cast<pf::COLORREF>(nextColour);
                return pf::IDOK;
            }
            if (r.kind != pf::ModalKind::Dialog) return pf::IDCANCEL;
            if (drive) drive(*r.dialog);
            // Ends a dialog that the script left open, or for which there is no script, so that
            // the modal loop cannot wait forever.
            if (!r.dialog->IsEnded()) r.dialog->EndDialog(pf::IDCANCEL);
            return pf::kModalRunLoop;
        });
    }
    void TearDown() override {
        // The responder captures this, so it is removed before the fixture goes away.
        pf::SetModalResponder({});
        pf::UnbindModalUiThread();
        ChartDrawingsTest::TearDown();
    }

    // The view's side of the support-line dialog.
    void AddSupportLine(double price, pf::COLORREF colour) override { ::AddSupportLine(host, doc, price, colour); }
    // The dialogs tested here need only support lines, the host and the validity of the chart from
    // the view, so the other operations do nothing.
    void SetChartStyle(int) override {}
    void AddOverlay(const CChartPara&) override {}
    void RemoveOverlay(int) override {}
    void AddStudyPane(const CChartPara&) override {}
    void RemoveStudyPane(int) override {}
    void RecomputeStudies() override {}
    void ReloadChartData() override {}
    CChartHost& GetHost() override { return host; }
    std::vector<CChartPara> GetOverlayRecords() override { return {}; }
    std::vector<CChartPara> GetStudyPaneRecords() override { return {}; }
    bool IsTickChart() const override { return false; }
    bool IsChartValid() override { return host.IsValid != 0; }

    pf::MessageLoop loop;
    // Counts the modal requests; a value of 0 shows that a command was refused before it opened a
    // dialog.
    int asked = 0;
    // A negative value means cancel, which is why this is a signed long and not a COLORREF.
    long nextColour = -1;
    // Runs before the modal loop, with the dialog already created, and plays the user's input.
    std::function<void(pf::Dialog&)> drive;
};

TEST_F(ChartDrawingDialogsTest, ColourChangesOnlyTheSelectedDrawing) {
    EXPECT_FALSE(OnDrawingColour(host, doc, nullptr));  // no drawings: no dialog
    EXPECT_EQ(asked, 0);
    ASSERT_EQ(Drag(1, {100, 100}, {300, 200}), 0);
    // This second line is now the selected one, so the new colour must reach it and leave drawing
    // 0 alone.
    ASSERT_EQ(Drag(1, {100, 150}, {300, 250}), 1);
    nextColour = 0x0000FF;
    EXPECT_TRUE(OnDrawingColour(host, doc, nullptr));
    EXPECT_EQ(List()[1]->colour, 0x0000FFu);
    EXPECT_EQ(List()[0]->colour, 0x123456u);
    nextColour = -1;
    EXPECT_FALSE(OnDrawingColour(host, doc, nullptr));  // cancelled
    EXPECT_EQ(List()[1]->colour, 0x0000FFu);
    // One accepted and one cancelled request; the call without drawings added none.
    EXPECT_EQ(asked, 2);
}

TEST_F(ChartDrawingDialogsTest, FibonacciLevelsEditTheSelectedRetracement) {
    ASSERT_EQ(Drag(1, {100, 100}, {300, 200}), 0);
    EXPECT_FALSE(OnFibonacciLevels(host, doc, nullptr));  // a line has no levels
    EXPECT_EQ(asked, 0);
    ASSERT_EQ(Drag(5, {100, 100}, {300, 200}), 1);
    drive = [](pf::Dialog& d) {
        d.CheckDlgButton(static_cast<int>(kFibonacciLevelBoxes[0]), pf::BST_CHECKED);
        d.SetDlgItemText(static_cast<int>(IDC_CFB_WIDTH), "3");
        d.ClickDlgButton(pf::IDOK);
    };
    EXPECT_TRUE(OnFibonacciLevels(host, doc, nullptr));
    EXPECT_EQ(List()[1]->levelEnabled[0], 1);
    // Set by default and not touched by the script, so OK must keep the boxes the user leaves
    // alone.
    EXPECT_EQ(List()[1]->levelEnabled[3], 1);
    EXPECT_EQ(List()[1]->lineWidth, 3);
    // Accepting the levels also clears the selection, so a second edit needs the drawing selected
    // again.
    EXPECT_EQ(host.SelectedDrawing, -1);
}

TEST_F(ChartDrawingDialogsTest, SupportLineDialogStartsMidRangeAndAddsLines) {
    host.IsValid = 0;
    EXPECT_FALSE(OnSupportLine(host, *this, nullptr));
    EXPECT_EQ(asked, 0);
    host.IsValid = 1;
    double shown = 0;
    drive = [&](pf::Dialog& d) {
        // The cast to a reference throws if a different dialog opens, so a wrong dialog fails the
        // test. The price is read before the first click.
        shown = dynamic_cast<CSupportLineDlg&>(d).m_price;
        d.ClickDlgButton(pf::IDOK);  // "引く": adds and stays open
        d.ClickDlgButton(pf::IDOK);
    };
    // True although the responder finally cancels the dialog: the lines were added by the clicks,
    // not by how the dialog ended.
    EXPECT_TRUE(OnSupportLine(host, *this, nullptr));
    // The middle of the price pane's range, (10 + 38) / 2.
    EXPECT_DOUBLE_EQ(shown, 24.0);
    ASSERT_EQ(List().size(), 2u);
    EXPECT_EQ(List()[0]->kind, 0);
    EXPECT_EQ(List()[0]->paneId, 0);
    EXPECT_DOUBLE_EQ(List()[0]->price1, 24.0);
    EXPECT_EQ(List()[0]->periodKey, kDaily);

    // A window that is no IChartViewOps: each line added also redraws.
    int redraws = 0;
    drive = [](pf::Dialog& d) { d.ClickDlgButton(pf::IDOK); };
    // This overload writes to the document itself and reports each line through the callback, so
    // one click gives one more record and one redraw.
    EXPECT_TRUE(OnSupportLine(host, doc, nullptr, [&] { ++redraws; }));
    EXPECT_EQ(List().size(), 3u);
    EXPECT_EQ(redraws, 1);
}

}  // namespace
