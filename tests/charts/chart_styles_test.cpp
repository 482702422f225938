// Chart styles and point-and-figure columns: box levels, the column build and its live
// update, the style switch on a host with panes and overlays, and the parameter checks of
// the sheet and the document.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "charts/ChartStyles.h"
#include "charts/PricePane.h"
#include "charts/StudyPane.h"
#include "tests/charts/ChartTestHost.h"

namespace {

// One expected column. Direction 1 is a rising column and 0 a falling one; top and bottom are box
// levels that both belong to the column, so 110 to 104 with box 1 covers seven levels.
struct Col {
    int direction;
    double top, bottom;
};

// Compares in order, oldest column first. A wrong count ends only this helper, before got is
// indexed past its end; the calling test carries on with its remaining checks.
void ExpectColumns(const std::vector<CPointFigureColumn>& got, const std::vector<Col>& want) {
    // Everything below relies on equal sizes, because the loop runs over want and indexes got with
    // the same i.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].GetDirection(), want[i].direction);
        EXPECT_NEAR(got[i].GetTop(), want[i].top, 1e-9);
        EXPECT_NEAR(got[i].GetBottom(), want[i].bottom, 1e-9);
    }
}

// The level is the whole number of boxes in the price times the box size: 12.345 / 0.05 = 246.9,
// cut to 246, gives 12.3. The negative row separates truncation from rounding down, which would
// give -12.35 instead of -12.3.
TEST(PointFigureLevelTest, TruncatesTowardZero) {
    struct Case {
        double price, box, level;
    } const cases[] = {
        {12.345, 0.05, 12.3},  // not the nearest box (12.35)
        {110.99, 1.0, 110.0},
        {107.0, 1.0, 107.0},
        {-12.345, 0.05, -12.3},
        {0.0249, 0.025, 0.0},
    };
    for (const Case& c : cases) EXPECT_NEAR(PointFigureLevel(c.price, c.box), c.level, 1e-9) << c.price;
    // An unusable box leaves the price as it is instead of dividing by it.
    EXPECT_EQ(PointFigureLevel(12.345, 0.0), 12.345);
    // The comparison is exact, since an unusable box must hand back the very same price with no
    // arithmetic on it.
    EXPECT_EQ(PointFigureLevel(12.345, -1.0), 12.345);
}

class PointFigureTest : public ::testing::Test {
protected:
    ChartTestHost host;
    std::vector<CPointFigureColumn> cols;

    // Each call rewrites cols, so a test that needs earlier columns has to check them before
    // building again. The defaults give a fixed box of 1 and a reversal of 3, which keeps the
    // expected levels whole numbers.
    PointFigureBuild Build(double box = 1.0, int reversal = 3, int fixed = 1) {
        return BuildPointFigureColumns(host.PriceBars, box, reversal, fixed, 61, cols);
    }
};

// Box 1, reversal 3, a rising column topped at 110: a low at level 107 reverses, 108 not.
TEST_F(PointFigureTest, ReversalNeedsMoreThanReversalMinusNineTenthsBoxes) {
    // 107.2 truncates to 107, and 110 - 107 = 3 boxes is enough to reverse; 108.3 truncates to
    // 108, and 2 boxes are not. The new falling column starts one box under the old top, at 109,
    // not at 110.
    struct Case {
        double low;
        std::vector<Col> want;
    } const cases[] = {
        {107.2, {{1, 110, 104}, {0, 109, 107}}},
        {108.3, {{1, 110, 104}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.low);
        host.PriceBars.clear();
        host.AddBar(2026, 1, 5, 105, 110.4, 104.6, 109);  // rising: close above open
        // The high of 109.5 is level 109, under the column's top of 110, so this bar cannot extend
        // the column and its low alone decides the outcome.
        host.AddBar(2026, 1, 6, 109, 109.5, c.low, 108.5);
        const PointFigureBuild b = Build();
        EXPECT_TRUE(b.built);
        EXPECT_EQ(b.box, 1.0);
        ExpectColumns(cols, c.want);
        // A reversal column starts and ends at the reversing bar; the first keeps its end.
        EXPECT_EQ(cols.back().GetStartDay(), cols.size() == 2 ? 6 : 5);
        EXPECT_EQ(cols[0].GetEndDay(), 5);
    }
}

TEST_F(PointFigureTest, BuildExtendsThenReversesInBothDirections) {
    host.AddBar(2026, 1, 5, 110, 110.5, 100.2, 101);  // falling: 110 .. 100
    host.AddBar(2026, 1, 6, 101, 101.5, 99.4, 100);   // extends down to 99
    host.AddBar(2026, 1, 7, 100, 102.6, 100.0, 102);  // 102 - 99 = 3 boxes: rising 102 .. 100
    host.AddBar(2026, 1, 8, 102, 104.5, 102.5, 104);  // extends up to 104 (104 - 102: no reversal)
    // One bar can do both: its high first lifts the rising column from 104 to 106, then its low is
    // measured from that new top. Measured from 104, level 102 would be 2 boxes away and no column
    // would start.
    host.AddBar(2026, 1, 9, 104, 106.2, 102.5, 103);  // up to 106, then 106 - 102 = 4: falling
    Build();
    ExpectColumns(cols, {{0, 110, 99}, {1, 106, 100}, {0, 105, 102}});
    // The bar of day 7 reverses the column without extending it, so the falling column still ends
    // on day 6.
    EXPECT_EQ(cols[0].GetEndDay(), 6);
    // Day 9 is both the end of this column, which it extended, and the start of the next, which it
    // opened.
    EXPECT_EQ(cols[1].GetEndDay(), 9);
    EXPECT_EQ(cols[2].GetStartDay(), 9);
}

TEST_F(PointFigureTest, UnusableParametersNeverReachTheLoops) {
    host.AddBar(2026, 1, 5, 105, 110.4, 104.6, 109);
    host.AddBar(2026, 1, 6, 109, 109.5, 107.2, 108.5);
    for (int reversal : {0, -3, 101}) {
        // Two leftover columns are put in so that the check for an empty result shows the rejected
        // build clearing them.
        cols.assign(2, CPointFigureColumn());
        const PointFigureBuild b = Build(1.0, reversal);
        EXPECT_FALSE(b.built) << reversal;
        EXPECT_TRUE(cols.empty()) << reversal;  // stale columns go too
    }
    // A fixed box of 0, below 0 or not finite is replaced by a chosen one.
    for (double box : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
        const PointFigureBuild b = Build(box, 3, 1);
        EXPECT_TRUE(b.built) << box;
        // The result reports the box really used. This check also rules out not-a-number, for
        // which any ordering comparison is false.
        EXPECT_GT(b.box, 0.0) << box;
        EXPECT_FALSE(cols.empty()) << box;
    }
    // Nothing to build from.
    host.PriceBars.clear();
    // The loop above left columns in cols, so this also shows that a build without bars empties
    // the list.
    EXPECT_FALSE(Build().built);
    EXPECT_TRUE(cols.empty());
}

// The host form works on the host's own fields: it reads the box size from the host, writes a
// chosen one back and fills the host's columns. The second argument tells whether the box is
// fixed.
TEST_F(PointFigureTest, AutomaticBoxIsChosenAndStoredByTheHostForm) {
    host.AddBar(2026, 1, 5, 105, 110.4, 104.6, 109);
    host.BoxSize = 0.01;  // a tiny fixed box...
    RebuildPointFigure(host, 1);
    EXPECT_EQ(host.BoxSize, 0.01);
    EXPECT_NEAR(host.Columns[0].GetTop(), 110.4, 1e-9);
    RebuildPointFigure(host, 0);  // ...replaced when not fixed
    // The choice is made from the high and low of the bars, here the single bar's 110.4 and 104.6;
    // the old 0.01 plays no part.
    EXPECT_EQ(host.BoxSize, ChooseBoxSize(110.4, 104.6, 61, 3));
    EXPECT_NEAR(host.Columns[0].GetTop(), PointFigureLevel(110.4, host.BoxSize), 1e-9);
}

// The live rule takes the close of the newest bar, never its high or low.
TEST_F(PointFigureTest, LiveUpdateFollowsTheClose) {
    host.AddBar(2026, 1, 5, 105, 110.4, 104.6, 109);
    Build();
    // Appends a bar that opens and closes at the same price, then applies the live rule to the
    // columns as the previous call left them. The calls therefore depend on their order. The
    // result says whether the columns changed.
    auto live = [&](int day, double high, double low, double close) {
        host.AddBar(2026, 1, day, close, high, low, close);
        return UpdatePointFigureColumns(host.PriceBars, 1.0, 3, cols);
    };
    EXPECT_FALSE(live(6, 115, 100, 110.5));  // level 110: a high of 115 and a low of 100 unused
    ExpectColumns(cols, {{1, 110, 104}});
    EXPECT_TRUE(live(7, 111.9, 111, 111.7));  // extends to 111
    ExpectColumns(cols, {{1, 111, 104}});
    EXPECT_EQ(cols[0].GetEndDay(), 7);
    EXPECT_TRUE(live(8, 110, 108, 108.5));  // 111 - 108 = 3 boxes: a falling column from 110
    ExpectColumns(cols, {{1, 111, 104}, {0, 110, 108}});
    EXPECT_EQ(cols[1].GetStartDay(), 8);
}

// Each row starts from one hand-made column and one close, box 1 and reversal 3. Falling from 110
// to 100, a close of 102.9 is level 102, 2 boxes up, and holds; 103.1 is level 103, 3 boxes up,
// and opens a rising column from 101, one box above the old bottom.
TEST_F(PointFigureTest, LiveUpdateTable) {
    struct Case {
        const char* name;
        Col start;
        double close;
        bool changed;
        std::vector<Col> want;
    } const cases[] = {
        {"rising extends", {1, 110, 104}, 111.7, true, {{1, 111, 104}}},
        {"rising holds", {1, 110, 104}, 108.5, false, {{1, 110, 104}}},
        {"rising reverses", {1, 110, 104}, 107.9, true, {{1, 110, 104}, {0, 109, 107}}},
        {"falling extends", {0, 110, 100}, 99.5, true, {{0, 110, 99}}},
        {"falling holds", {0, 110, 100}, 102.9, false, {{0, 110, 100}}},
        {"falling reverses", {0, 110, 100}, 103.1, true, {{0, 110, 100}, {1, 103, 101}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.PriceBars.clear();
        host.AddBar(2026, 1, 5, 100, 120, 90, c.close);  // high and low far away: unused
        cols.clear();
        // The column is made directly rather than built, because a build from this bar would use
        // its high of 120 and low of 90.
        cols.emplace_back(c.start.direction, host.PriceBars[0], c.start.top, c.start.bottom);
        EXPECT_EQ(UpdatePointFigureColumns(host.PriceBars, 1.0, 3, cols), c.changed);
        ExpectColumns(cols, c.want);
    }
}

TEST_F(PointFigureTest, LiveUpdateWithoutColumnsOrBarsOrWithBadParametersDoesNothing) {
    EXPECT_FALSE(UpdatePointFigureColumns(host.PriceBars, 1.0, 3, cols));
    // The close of 120 would extend a rising column topped at 110, so the refusals below come from
    // the missing column or the bad parameter and not from a quiet price.
    host.AddBar(2026, 1, 5, 105, 110.4, 104.6, 120);
    EXPECT_FALSE(UpdatePointFigureColumns(host.PriceBars, 1.0, 3, cols));  // no column
    EXPECT_TRUE(cols.empty());
    cols.emplace_back(1, host.PriceBars[0], 110.0, 104.0);
    EXPECT_FALSE(UpdatePointFigureColumns(host.PriceBars, 0.0, 3, cols));
    EXPECT_FALSE(UpdatePointFigureColumns(host.PriceBars, 1.0, 0, cols));
    // Bad parameters leave existing columns alone here, whereas a full build with a bad reversal
    // clears them.
    ExpectColumns(cols, {{1, 110, 104}});
    EXPECT_FALSE(UpdatePointFigureColumns(ChartBars{}, 1.0, 3, cols));
}

// --- Style switch ----------------------------------------------------------------------------

class ChartStyleTest : public ::testing::Test {
protected:
    ChartTestHost host;

    // The starting spacing of 6 and fit mode of 1 differ from what the point-and-figure switch
    // sets, so the tests can tell a changed field from an untouched one. The three bars give two
    // columns, which keeps the two counts apart.
    void SetUp() override {
        host.ChartStyle = 2;
        host.BarSpacing = 6;
        host.FitMode = 1;
        host.BoxSize = 1.0;
        host.AddBar(2026, 1, 5, 105, 110.4, 104.6, 109);
        host.AddBar(2026, 1, 6, 109, 109.5, 107.2, 108.5);
        host.AddBar(2026, 1, 7, 108, 108.2, 106.5, 107);
        host.Panes.push_back(std::make_unique<CPricePane>(&host, 1));
        host.Panes.push_back(host.CreateStudyPane(4, 0));
        host.Panes.push_back(host.CreateStudyPane(19, 0));
        host.Panes[0]->AddOverlay(CChartPara(36));
        host.Panes[0]->AddOverlay(CChartPara(38));
        // The main study keeps its own overlay list beside the price pane's, so a switch that
        // clears one must clear the other as well.
        host.MainStudy.AddOverlay(std::make_shared<CChartPara>(36));
    }
};

TEST_F(ChartStyleTest, PointFigureDropsStudiesAndOverlaysAndBuildsColumns) {
    pf::CriticalSection barLock;
    // This is a plain pointer to a pane that the switch destroys. It must be null afterwards, or
    // it would point at freed memory.
    host.DragStudy = host.Panes[2].get();  // a right-clicked study whose menu chose the style
    host.DragSourcePane = 2;
    const ChartStyleChange c = ApplyChartStyle(host, 4, 1, &barLock);
    EXPECT_TRUE(c.changed);
    EXPECT_TRUE(c.enteredPointFigure);
    EXPECT_EQ(host.ChartStyle, 4);
    EXPECT_EQ(host.BarSpacing, 10);
    EXPECT_EQ(host.FitMode, 0);
    ASSERT_EQ(host.Panes.size(), 1u);
    EXPECT_TRUE(host.Panes[0]->Overlays.empty());
    EXPECT_TRUE(host.Panes[0]->Para.GetOverlays().empty());
    EXPECT_TRUE(host.MainStudy.GetOverlays().empty());  // a later SyncOverlays brings none back
    EXPECT_EQ(host.DragStudy, nullptr);
    EXPECT_EQ(host.DragSourcePane, -1);
    // The second bar's low, level 107, reverses from 110 and opens a column at 109; the third
    // bar's low of 106.5 extends it to 106.
    ExpectColumns(host.Columns, {{1, 110, 104}, {0, 109, 106}});
    EXPECT_EQ(c.activeBarCount, 2);
    // In this style the active bars are one per column, so the count drops from three to two and
    // indexes taken from the price bars no longer fit.
    EXPECT_EQ(host.GetBars().size(), 2);

    // Back to candles: spacing 7, the bars active again, nothing restored.
    const ChartStyleChange back = ApplyChartStyle(host, 2, 1, &barLock);
    EXPECT_TRUE(back.leftPointFigure);
    EXPECT_EQ(host.BarSpacing, 7);
    EXPECT_EQ(host.FitMode, 0);
    EXPECT_EQ(back.activeBarCount, 3);
    EXPECT_EQ(host.GetBars().size(), 3);
    EXPECT_EQ(host.Panes.size(), 1u);
    EXPECT_TRUE(host.Panes[0]->Overlays.empty());
}

TEST_F(ChartStyleTest, WithoutDataTheColumnsWaitForTheSeries) {
    // The flag alone marks the data as absent; the three price bars from the setup are still there
    // and must not be used.
    host.IsValid = 0;
    host.Columns.emplace_back();
    const ChartStyleChange c = ApplyChartStyle(host, 4, 0);
    EXPECT_TRUE(c.changed);
    EXPECT_EQ(host.Panes.size(), 1u);
    EXPECT_EQ(host.Columns.size(), 1u);  // left alone until the series arrives
}

TEST_F(ChartStyleTest, BarCandleAndCloseLineOnlyChangeTheStyle) {
    // The order matters: the host starts in style 2, so each step is a real change, and ending on
    // 2 makes the first entry of the next loop a repeat.
    for (int style : {1, 3, 2}) {
        const ChartStyleChange c = ApplyChartStyle(host, style, 0);
        EXPECT_TRUE(c.changed) << style;
        EXPECT_FALSE(c.enteredPointFigure || c.leftPointFigure) << style;
        EXPECT_EQ(host.ChartStyle, style);
        EXPECT_EQ(host.BarSpacing, 6);
        EXPECT_EQ(host.FitMode, 1);
        EXPECT_EQ(host.Panes.size(), 3u);
        EXPECT_EQ(host.Panes[0]->Overlays.size(), 2u);
        EXPECT_EQ(c.activeBarCount, 3);
    }
    // The same style again, or none of the four: nothing.
    for (int style : {2, 0, 5}) {
        EXPECT_FALSE(ApplyChartStyle(host, style, 0).changed) << style;
        EXPECT_EQ(host.ChartStyle, 2);
    }
}

// --- Parameters ------------------------------------------------------------------------------

TEST(PointFigureSettingsTest, DocumentValuesAreMadeUsable) {
    struct Case {
        double box;
        int32_t reversal, fixed;
        bool changed;
        double wantBox;
        int32_t wantReversal, wantFixed;
    } const cases[] = {
        {0.5, 2, 1, false, 0.5, 2, 1},
        {0.0, 3, 1, true, 1.0, 3, 0},
        {-2.0, 3, 1, true, 1.0, 3, 0},
        {std::numeric_limits<double>::infinity(), 3, 1, true, 1.0, 3, 0},
        {0.5, 0, 1, true, 0.5, 3, 1},
        {0.5, 101, 1, true, 0.5, 3, 1},
    };
    for (const Case& c : cases) {
        double box = c.box;
        int32_t reversal = c.reversal, fixed = c.fixed;
        EXPECT_EQ(SanitizePointFigureSettings(box, reversal, fixed), c.changed) << c.box << " " << c.reversal;
        EXPECT_EQ(box, c.wantBox);
        EXPECT_EQ(reversal, c.wantReversal);
        EXPECT_EQ(fixed, c.wantFixed);
    }
}

// Storing a new box or reversal makes the box fixed, even when only the reversal changed. A box of
// 0 or below is stored as automatic: the flag is cleared while the old box size stays until a
// rebuild replaces it.
TEST(PointFigureSettingsTest, SheetStoresOnlyUsableChangesOfAPointFigureChart) {
    struct Case {
        const char* name;
        int style;
        int32_t fixedBefore;
        double box;
        int32_t reversal;
        bool autoChanged;
        bool stored;
        double wantBox;
        int wantReversal;
        int32_t wantFixed;
    } const cases[] = {
        {"new box", 4, 0, 0.5, 3, false, true, 0.5, 3, 1},
        {"new reversal", 4, 0, 1.0, 2, false, true, 1.0, 2, 1},
        {"unchanged", 4, 0, 1.0, 3, false, false, 1.0, 3, 0},
        {"unchanged, scale changed", 4, 0, 1.0, 3, true, true, 1.0, 3, 1},
        {"box 0 is automatic", 4, 1, 0.0, 3, false, true, 1.0, 3, 0},
        {"box below 0 is automatic", 4, 1, -1.0, 3, false, true, 1.0, 3, 0},
        {"reversal 0 keeps the old one", 4, 0, 1.0, 0, false, false, 1.0, 3, 0},
        {"not point and figure", 2, 0, 0.5, 2, true, false, 1.0, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh host for each row, because the sheet writes into it and bars are added at the
        // end.
        ChartTestHost host;
        host.ChartStyle = c.style;
        host.BoxSize = 1.0;
        host.ReversalAmount = 3;
        int32_t fixed = c.fixedBefore;
        const PointFigureSheetResult r = ApplyPointFigureSheet(host, fixed, c.box, c.reversal, c.autoChanged);
        EXPECT_EQ(r.stored, c.stored);
        // A rebuild is asked for even when nothing was stored, and also for a chart in another
        // style; it hangs on the host having valid data, as the idle host below shows.
        EXPECT_TRUE(r.rebuild);
        EXPECT_EQ(host.BoxSize, c.wantBox);
        EXPECT_EQ(host.ReversalAmount, c.wantReversal);
        EXPECT_EQ(fixed, c.wantFixed);
        // What the sheet leaves always builds.
        host.AddBar(2026, 1, 5, 105, 110.4, 104.6, 109);
        EXPECT_TRUE(RebuildPointFigure(host, fixed).built);
    }
    ChartTestHost idle;
    idle.IsValid = 0;
    int32_t fixed = 0;
    EXPECT_FALSE(ApplyPointFigureSheet(idle, fixed, 1.0, 3, false).rebuild);
}

}  // namespace
