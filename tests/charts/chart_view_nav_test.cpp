// The chart view's layout, zoom, scroll, fit mode, links and end of subscriptions, its scroll
// strip, and its two paint layers on the recording DC. Most cases run on a view without a
// window: the geometry is set by hand as the window's layout would.
#include <gtest/gtest.h>

#include <algorithm>

#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "chartdata/ChartDataService.h"
#include "chartdata/ChartPara.h"
#include "charts/ChartKinds.h"
#include "charts/ChartPane.h"
#include "charts/ChartScrollStrip.h"
#include "charts/ChartView.h"
#include "charts/ChartViewDoc.h"
#include "charts/PricePane.h"
#include "charts/StudyPane.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/DisplayList.h"
#include "platform/ui/CmdTarget.h"
#include "platform/ui/Messages.h"
#include "platform/ui/controls/ControlTypes.h"
#include "shell/controls/WindowKinds.h"
#include "shell/controls/WindowRegistry.h"
#include "tests/support/DataWindowTest.h"

namespace {

// The view's protected handlers, for a view without a window.
class NavView : public CChartView2 {
public:
    using CChartView2::OnDestroy;
    using CChartView2::OnHScroll;
    using CChartView2::OnSize;

    // A plot whose fit width (CompressedColumnCount) is `width` with the current gap, laid out
    // the way RecalcChartLayout places it, on a client of height 420.
    void SetFitWidth(int width) {
        // The first layout only serves to measure the column count. Line by line the right edge
        // then moves by the difference: if 800 pixels gave 740 columns and 600 are wanted, it goes
        // to 660. This relies on one pixel of chart width being one column, and the second layout
        // brings the plot edges into line with the moved edge.
        clientRect = {0, 0, 800, 420};
        ChartRect = {0, 0, 800, 400};
        RecalcChartLayout();
        ChartRect.right += width - CompressedColumnCount();
        clientRect.right = ChartRect.right;
        RecalcChartLayout();
    }
    void Bars(int n) {
        // The bar vector and the active count must agree, so they are set together. Nothing is
        // laid out here: a case that needs a first bar or a page calls FitOrScroll afterwards.
        PriceBars.assign(static_cast<size_t>(n), CChartSingleQuote(10, 11, 12, 9, 100));
        activeBarCount = n;
    }
};

// Measures with the font the host itself selects, so the expected widths follow the font in use
// instead of being fixed pixel numbers.
pf::SIZE ScaleExtent(const CChartHost& host, const char* text) {
    pf::MemoryDC dc;
    host.SelectScaleFont(dc);
    return dc.GetTextExtent(text);
}

// ---- bar gap, zoom, fit ------------------------------------------------------------------------

TEST(ChartViewNavTest, BarGapFollowsSpacingAndPointAndFigureHasNone) {
    // The pairs sit at the edges of the steps: for style 2, spacing 3 still has no gap, 4 and 6
    // give 1, 7 and 10 give 2, 11 and 19 give 3. From 20 on it is half the spacing rounded down,
    // so 25 gives 12. Style 4 has no gap even at 25.
    struct Case {
        int style, spacing, gap;
    } cases[] = {{2, 1, 0},  {2, 3, 0},  {2, 4, 1},   {2, 6, 1},   {2, 7, 2},  {2, 10, 2},
                 {2, 11, 3}, {2, 19, 3}, {2, 20, 10}, {2, 25, 12}, {4, 25, 0}, {4, 7, 0}};
    for (const Case& c : cases) {
        NavView v;
        v.SetFitWidth(600);
        v.ChartStyle = c.style;
        v.BarSpacing = c.spacing;
        // Starts from 0 so that the 1 expected at wider spacings must come from UpdateBarGap
        // itself.
        v.canZoomOut = 0;
        v.UpdateBarGap();
        SCOPED_TRACE("style " + std::to_string(c.style) + " spacing " + std::to_string(c.spacing));
        EXPECT_EQ(v.BarGap, c.gap);
        // The count is read again after the update because it depends on the gap. The integer
        // division drops a last bar that would fit only in part.
        EXPECT_EQ(v.PageBars, v.CompressedColumnCount() / c.spacing);
        EXPECT_EQ(v.VisibleBarCount, v.PageBars);
        EXPECT_EQ(v.canZoomOut, c.spacing > 1 ? 1 : 0);
    }
}

TEST(ChartViewNavTest, FitModeSpacingAndScrollRange) {
    // In fit mode the spacing is the width over the bars, held to 1..100: 600 / 300 = 2, 600 /
    // 1000 goes up to 1, 600 / 3 = 200 comes down to 100, and no bars at all give 1. In scroll
    // mode the first bar is bars less page, 80 - 30 = 50, and never below 0 when 20 bars do not
    // fill the page.
    struct Case {
        int fit, bars, width, spacing, scrollMax, first, page;
        bool stripShown;
    } cases[] = {
        {1, 300, 600, 2, 0, 0, 300, false},
        {1, 1000, 600, 1, 0, 0, 1000, false},
        {1, 3, 600, 100, 0, 0, 3, false},
        {1, 0, 600, 1, 0, 0, 0, false},
        // Spacing 7: a page of 213 / 7 = 30 bars; the newest bar at the right edge.
        {0, 80, 213, 7, 80, 50, 30, true},
        {0, 20, 213, 7, 20, 0, 30, true},
    };
    for (const Case& c : cases) {
        NavView v;
        // Spacing and gap come before the width, since SetFitWidth aims at a column count that
        // holds for the current gap only.
        v.BarSpacing = c.fit == 1 ? 1 : 7;
        v.UpdateBarGap();
        v.SetFitWidth(c.width);
        v.FitMode = c.fit;
        v.Bars(c.bars);
        // Runs last because it works from the mode, the bar count and the width set above.
        v.FitOrScroll();
        SCOPED_TRACE("fit " + std::to_string(c.fit) + " bars " + std::to_string(c.bars));
        EXPECT_EQ(v.BarSpacing, c.spacing);
        EXPECT_EQ(v.scrollMax, c.scrollMax);
        EXPECT_EQ(v.FirstVisibleBar, c.first);
        EXPECT_EQ(v.PageBars, c.page);
        EXPECT_EQ(v.VisibleBarCount, c.page);
        EXPECT_EQ(v.scrollBar.IsVisible(), c.stripShown);
        // The strip takes range, page and position in one call; its last position shows the
        // newest bar at the right edge, no further.
        EXPECT_EQ(v.scrollBar.GetMax(), std::max(0, c.scrollMax - 1));
        // With 80 bars the maximum is 79 and the page 30, so the last position is 79 - 30 + 1 =
        // 50. With 20 bars the page is larger than the range and the last position is 0.
        if (c.stripShown) EXPECT_EQ(v.scrollBar.MaxPos(), std::max(0, c.bars - c.page));
        EXPECT_EQ(v.scrollBar.GetPage(), c.page);
        EXPECT_EQ(v.scrollBar.GetPos(), c.first);
        // Fit mode gives the strip's 20 pixels to the chart.
        EXPECT_EQ(v.ChartRect.bottom, c.stripShown ? 400 : 420);
        EXPECT_EQ(v.PlotBottom, v.ChartRect.bottom - v.DateAxisHeight);
    }
}

TEST(ChartViewNavTest, ZoomAtTheLimitsAndTheFitCommand) {
    // Each row names the command as a member pointer, so one loop body runs zoom in, zoom out and
    // fit from a given style, spacing and mode. Zooming out from 2 to 1 leaves zoom out enabled,
    // because on a candle chart one more step is left: the one into fit mode.
    struct Case {
        const char* name;
        int style, spacing, fit;
        void (CChartView2::*command)();
        int spacingAfter, fitAfter, zoomIn, zoomOut;
    } cases[] = {
        // Zoom out at 1 on a candle chart: fit mode (1,000 bars stay at spacing 1).
        {"candle out at 1", 2, 1, 0, &CChartView2::OnZoomOut, 1, 1, 1, 0},
        // On a point-and-figure chart it stays at 1 with zoom out disabled.
        {"p&f out at 1", 4, 1, 0, &CChartView2::OnZoomOut, 1, 0, 1, 0},
        {"out at 2", 2, 2, 0, &CChartView2::OnZoomOut, 1, 0, 1, 1},
        {"in at 99", 2, 99, 0, &CChartView2::OnZoomIn, 100, 0, 0, 1},
        // Zooming in leaves fit mode at spacing 1; the fit command leaves it at 7.
        {"in from fit", 2, 1, 1, &CChartView2::OnZoomIn, 1, 0, 1, 1},
        {"fit off", 2, 1, 1, &CChartView2::OnFitToWindow, 7, 0, 1, 1},
        {"fit on", 2, 9, 0, &CChartView2::OnFitToWindow, 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        NavView v;
        v.SetFitWidth(600);
        v.ChartStyle = c.style;
        v.BarSpacing = c.spacing;
        v.FitMode = c.fit;
        // With 1,000 bars on 600 columns fit mode comes out at spacing 1, which is why "fit on"
        // goes from 9 to 1.
        v.Bars(1000);
        v.IsValid = 1;
        (v.*c.command)();
        SCOPED_TRACE(c.name);
        EXPECT_EQ(v.BarSpacing, c.spacingAfter);
        EXPECT_EQ(v.FitMode, c.fitAfter);
        EXPECT_EQ(v.canZoomIn, c.zoomIn);
        EXPECT_EQ(v.canZoomOut, c.zoomOut);
        // The strip must follow the mode the command ended in, not the one it started from.
        EXPECT_EQ(v.scrollBar.IsVisible(), c.fitAfter == 0);
    }
}

// ---- scrolling ---------------------------------------------------------------------------------

// 80 bars, page 30: scroll maximum 80, first bar 50, which is the strip's last position.
void EightyBars(NavView& v) {
    // The gap is settled before the width is set, as the width depends on it. 213 / 7 gives 30
    // whole bars with 3 pixels over, and 80 - 30 puts the first visible bar at 50.
    v.BarSpacing = 7;
    v.UpdateBarGap();
    v.SetFitWidth(213);
    v.Bars(80);
    v.FitOrScroll();
    // A failed ASSERT returns from this helper only; the calling test goes on with whatever state
    // the view has.
    ASSERT_EQ(v.FirstVisibleBar, 50);
    ASSERT_EQ(v.scrollMax, 80);
    ASSERT_EQ(v.PageBars, 30);
    ASSERT_EQ(v.scrollBar.MaxPos(), 50);
}

TEST(ChartViewNavTest, ScrollCommandsAtTheEndsOnlyDisableThemselves) {
    NavView v;
    EightyBars(v);
    // The view starts at its last position, so each of these steps must leave the first bar alone
    // and not count up beyond 50.
    for (int i = 0; i < 20; ++i) v.OnScrollRight();
    EXPECT_EQ(v.FirstVisibleBar, 50);  // the newest bar is at the right edge already
    EXPECT_EQ(v.canScrollRight, 0);
    EXPECT_EQ(v.canScrollLeft, 1);
    // The update handlers write into these objects, which shows that the menu state comes from the
    // same flags the scroll commands set.
    pf::CmdUI right, left, fit;
    v.OnUpdateScrollRight(&right);
    v.OnUpdateScrollLeft(&left);
    v.OnUpdateFitToWindow(&fit);
    EXPECT_FALSE(right.enabled);
    EXPECT_TRUE(left.enabled);
    EXPECT_EQ(fit.check, 0);
    EXPECT_EQ(v.scrollBar.GetPos(), 50);
    // Seventy steps against the fifty available: the last twenty run against the start and must
    // not take the first bar below 0.
    for (int i = 0; i < 70; ++i) v.OnScrollLeft();
    EXPECT_EQ(v.FirstVisibleBar, 0);
    EXPECT_EQ(v.canScrollLeft, 0);
    EXPECT_EQ(v.canScrollRight, 1);
    EXPECT_EQ(v.scrollBar.GetPos(), 0);
}

TEST(ChartViewNavTest, ScrollCodesMoveTheFirstBarWithinTheStrip) {
    // Each code starts from first bar 50 with a page of 30, so a page left gives 20 and steps to
    // the right stay at 50. The position counts for the two thumb codes only: 90 is cut back to
    // 50, while the 7 sent with the end code must be ignored.
    struct Case {
        pf::UINT code, pos;
        int first, canLeft;
    } cases[] = {
        {pf::SB_LINELEFT, 0, 49, 1},     {pf::SB_LINERIGHT, 0, 50, 1},   {pf::SB_PAGELEFT, 0, 20, 1},
        {pf::SB_PAGERIGHT, 0, 50, 1},    {pf::SB_LEFT, 0, 0, 0},          {pf::SB_RIGHT, 0, 50, 1},
        {pf::SB_THUMBTRACK, 10, 10, 1},  {pf::SB_THUMBPOSITION, 90, 50, 1}, {pf::SB_ENDSCROLL, 7, 50, 1},
    };
    for (const Case& c : cases) {
        NavView v;
        EightyBars(v);
        v.OnHScroll(c.code, c.pos, nullptr);
        SCOPED_TRACE("code " + std::to_string(c.code));
        EXPECT_EQ(v.FirstVisibleBar, c.first);
        EXPECT_EQ(v.scrollBar.GetPos(), c.first);
        EXPECT_EQ(v.canScrollLeft, c.canLeft);
    }
    // Page left near the start stops at 0.
    NavView v;
    EightyBars(v);
    // From bar 12 a full page back would be 12 - 30 = -18, so the result has to be held at 0.
    v.OnHScroll(pf::SB_THUMBTRACK, 12, nullptr);
    v.OnHScroll(pf::SB_PAGELEFT, 0, nullptr);
    EXPECT_EQ(v.FirstVisibleBar, 0);
    EXPECT_EQ(v.canScrollLeft, 0);
}

TEST(ChartScrollStripTest, HitTestAndThumbDrag) {
    CChartScrollStrip s;
    const pf::RECT strip{0, 380, 400, 400};
    // The range 0..95 with a page of 30 gives 95 - 30 + 1 = 66 as the last position; position 50
    // leaves room for the thumb to move both ways.
    s.SetScrollInfo(0, 95, 30, 50);
    EXPECT_EQ(s.MaxPos(), 66);
    // The thumb's place is taken from the strip's own layout, so the points below stay right if
    // the thumb's size is worked out differently.
    const CChartScrollStrip::Parts p = s.Layout(strip);
    const int mid = (p.thumb.left + p.thumb.right) / 2;
    // Three pixels to either side of the thumb lie on the track and page; five pixels from either
    // end lie on the arrows. The last point is over the thumb in x but ten rows above the strip,
    // which must count as a miss.
    struct Case {
        int x, y;
        pf::UINT code;
    } cases[] = {{5, 390, pf::SB_LINELEFT},
                 {395, 390, pf::SB_LINERIGHT},
                 {p.thumb.left - 3, 390, pf::SB_PAGELEFT},
                 {p.thumb.right + 3, 390, pf::SB_PAGERIGHT},
                 {mid, 390, pf::SB_THUMBTRACK},
                 {mid, 370, CChartScrollStrip::kNone}};
    for (const Case& c : cases) EXPECT_EQ(s.HitTest(strip, {c.x, c.y}), c.code) << c.x << "," << c.y;

    // The thumb follows the pointer from where it was grabbed, to both ends.
    ASSERT_TRUE(s.BeginDrag(strip, {mid, 390}));
    // Grabbing alone must not move anything: the pointer at the grab point gives back position 50.
    // Points far outside the strip are held to 0 and 66.
    EXPECT_EQ(s.DragPos(strip, {mid, 390}), 50);
    EXPECT_EQ(s.DragPos(strip, {-500, 390}), 0);
    EXPECT_EQ(s.DragPos(strip, {2000, 390}), 66);
    s.EndDrag();
    // Only a press on the thumb starts a drag; this one is on the left arrow, so it is left to the
    // caller to treat as a step.
    EXPECT_FALSE(s.BeginDrag(strip, {5, 390}));

    // Hidden, it neither draws nor answers.
    s.Show(false);
    EXPECT_EQ(s.HitTest(strip, {mid, 390}), CChartScrollStrip::kNone);
    pf::RecordingDC dc(400, 400);
    s.Draw(dc, strip);
    EXPECT_TRUE(dc.Commands().empty());
    s.Show(true);
    s.Draw(dc, strip);
    EXPECT_FALSE(dc.Commands().empty());
}

// ---- layout ------------------------------------------------------------------------------------

TEST(ChartViewNavTest, PriceAxisWidthFromTheScaleFontAndStackedStudiesWidenTheLeft) {
    // The legend box setting picks the longer probe text and so a wider price axis. A stacked
    // study on the price pane adds an axis of the same width on the left, where the plot otherwise
    // starts at 2.
    struct Case {
        int legendBox;
        const char* probe;
        bool stacked;
    } cases[] = {{0, "<<99.999", false}, {1, "<<99.99999", false}, {0, "<<99.999", true}};
    for (const Case& c : cases) {
        NavView v;
        v.LegendBox = c.legendBox;
        v.ChartRect = {0, 0, 700, 400};
        v.Panes.push_back(std::make_unique<CPricePane>(&v));
        if (c.stacked) v.Panes[0]->AddTabStudy(CChartPara(19));
        v.RecalcChartLayout();
        const pf::SIZE ext = ScaleExtent(v, c.probe);
        SCOPED_TRACE(c.probe);
        EXPECT_EQ(v.PriceAxisWidth, ext.cx);
        // The date axis is one row higher than the text of the scale font.
        EXPECT_EQ(v.DateAxisHeight, ext.cy + 1);
        EXPECT_EQ(v.PlotRight, 700 - ext.cx);
        EXPECT_EQ(v.PlotBottom, 400 - (ext.cy + 1));
        EXPECT_EQ(v.PlotLeft, c.stacked ? ext.cx : 2);
    }
    // Guards the cases above: if both probe texts had the same width, the legend box rows would
    // pass whichever text the layout used.
    EXPECT_LT(ScaleExtent(CChartHost(), "<<99.999").cx, ScaleExtent(CChartHost(), "<<99.99999").cx);
}

TEST(ChartViewNavTest, SizeLaysOutOnlyOnceInitialisedAndGivesTheStripItsRows) {
    NavView v;
    // Size messages can arrive before the view is set up; until Initialised is set the chart
    // rectangle has to stay at zero.
    v.OnSize(0, 640, 480);
    EXPECT_EQ(v.ChartRect.right, 0);  // not initialised yet
    // The mode alone decides on the strip: scroll mode takes 20 rows, 480 - 20 = 460, and fit mode
    // keeps all 480. Whether data is loaded makes no difference to the layout.
    struct Case {
        int fit, loaded, chartBottom;
        bool strip;
    } cases[] = {{0, 0, 460, true}, {1, 0, 480, false}, {0, 1, 460, true}, {1, 1, 480, false}};
    for (const Case& c : cases) {
        NavView w;
        w.Initialised = 1;
        w.FitMode = c.fit;
        w.IsValid = c.loaded;
        w.Bars(c.loaded ? 200 : 0);
        w.OnSize(0, 640, 480);
        SCOPED_TRACE("fit " + std::to_string(c.fit) + " loaded " + std::to_string(c.loaded));
        EXPECT_EQ(w.ChartRect.bottom, c.chartBottom);
        EXPECT_EQ(w.scrollBar.IsVisible(), c.strip);
        EXPECT_EQ(w.PlotTop, 3);
        EXPECT_EQ(w.PlotRight, 640 - w.PriceAxisWidth);
        EXPECT_EQ(w.PlotBottom, c.chartBottom - w.DateAxisHeight);
        // The chart layer is built while painting, so sizing alone must not leave one behind.
        EXPECT_TRUE(w.chartLayer.IsNull());
    }
}

// ---- links and the end -------------------------------------------------------------------------

TEST(ChartViewNavTest, LinkedSymbolSameOrShortChangesNothingAnotherEmptiesAndWaits) {
    NavView v;
    // The loaded state is set by hand, not through a subscription, so the log starts empty and any
    // entry must come from ReceiveLinkedSymbol.
    v.Symbol = "USMSFT";
    v.SymbolKind = 1;
    v.PeriodCode = 5;
    v.Bars(40);
    v.loadedBarCount = 40;
    v.IsValid = 1;
    // The same symbol, a short one, and what the link server may hand over but no chart
    // server frame can carry: a separator in the key, a type outside 0..2.
    struct Ignored {
        const char* key;
        int32_t type;
    } ignored[] = {{"USMSFT", 0}, {"AB", 0}, {"", 0}, {"US,IBM", 0}, {"USIBM", 7}, {"USIBM", -1}};
    for (const Ignored& c : ignored) {
        // The rejected calls run one after another on the same view, so a change let through by
        // one would also show in the rows after it.
        v.ReceiveLinkedSymbol(c.key, c.type);
        EXPECT_EQ(v.Symbol, "USMSFT") << c.key << " " << c.type;
        EXPECT_EQ(v.PriceBars.size(), 40u) << c.key << " " << c.type;
        EXPECT_TRUE(v.subscriptionLog.empty()) << c.key << " " << c.type;
        EXPECT_EQ(v.IsValid, 1);
    }
    v.ReceiveLinkedSymbol("USIBM", 1);
    EXPECT_EQ(v.Symbol, "USIBM");
    // The link's type is translated into the view's own kind: type 1 becomes 3 here and type 2
    // becomes 15 further down.
    EXPECT_EQ(v.SymbolKind, 3);
    EXPECT_TRUE(v.PriceBars.empty());
    EXPECT_EQ(v.loadedBarCount, 0);
    EXPECT_EQ(v.IsValid, 0);
    // The old series is given up first, under its old kind 1, and then the new one is asked for.
    // The period 5 carries over, since a link changes the symbol only.
    const std::vector<ChartViewSubscription> expected = {{false, "USMSFT", 1, 5}, {true, "USIBM", 3, 5}};
    EXPECT_EQ(v.subscriptionLog, expected);
    v.ReceiveLinkedSymbol("USESM6", 2);
    EXPECT_EQ(v.SymbolKind, 15);
    v.OnDestroy();
    EXPECT_EQ(v.LiveSubscriptionCount(), 0);
    // The data service is a global shared by the tests of this program, so it is emptied to keep
    // this test's series out of the next one.
    g_ChartDataService.Clear();
}

TEST(ChartViewNavTest, DestroyUnsubscribesSymbolVwapAndCompareSeries) {
    NavView v;
    v.Symbol = "USMSFT";
    v.SymbolKind = 1;
    v.PeriodCode = 3;
    v.Panes.push_back(std::make_unique<CPricePane>(&v));
    v.IsValid = 1;
    CChartPara vwap(57);
    v.Panes[0]->AddOverlay(vwap);
    CChartPara compare(56);
    compare.SetName("USQQQ");
    compare.SetFlag(1);
    v.Panes[0]->AddOverlay(compare);
    v.SubscribeSeries(v.Symbol, v.SymbolKind, v.PeriodCode);
    v.SubscribeVwap();
    v.SubscribeSeries("USQQQ", 1, v.PeriodCode);
    v.CompareBars.assign(5, CChartSingleQuote(1, 1, 1, 1, 1));
    // Checked before the view goes away, so that the zero afterwards proves subscriptions were
    // given up and not that none were made.
    ASSERT_EQ(v.LiveSubscriptionCount(), 4);
    v.OnDestroy();
    EXPECT_EQ(v.LiveSubscriptionCount(), 0);
    // Ending the subscriptions is not enough: the compare bars and the VWAP key must go as well,
    // or the view would still appear to hold that series.
    EXPECT_TRUE(v.CompareBars.empty());
    EXPECT_TRUE(v.VwapKey.empty());
    g_ChartDataService.Clear();
}

// ---- the two paint layers ---------------------------------------------------------------------

// A pane that records the view's calls and can fail or lose its scale on demand.
class ProbePane : public CChartPane {
public:
    // The log belongs to the caller and is shared by several panes, which is what makes the order
    // of calls across panes visible.
    ProbePane(CChartHost* host, std::string name, std::vector<std::string>* log)
        : CChartPane(host), name_(std::move(name)), log_(log) {}
    // Writes the pane's name as text, so a test can tell from a picture whether the chart layer of
    // this pane is in it. DrawStudy does the same for panes below the price pane.
    void DrawPrices(pf::DC& dc) override {
        Note("prices");
        dc.TextOut(10, Top + 5, name_);
    }
    void ComputeValueRange(int) override { Note("range"); }
    void DrawPriceScale(pf::DC&) override { Note("scale"); }
    void DrawDateGrid(pf::DC&, bool) override { Note("grid"); }
    void DrawStudy(pf::DC& dc, int) override {
        Note("series");
        dc.TextOut(10, Top + 5, name_);
    }
    // Returning 1 tells the view that the newest value no longer fits the scale the chart layer
    // was drawn with; 0 means the layer can stay.
    int DrawLastBar(pf::DC& dc, int) override {
        Note("newest");
        if (throwOnNewest) {
            // Draws before it throws, so a test can see whether half-finished output reaches the
            // picture.
            dc.TextOut(10, Top + 20, "PARTIAL");
            throw std::runtime_error("newest");
        }
        if (markLegend) {
            // One pixel inside the legend box, one below it.
            dc.SetPixel(CaptionRect.left + 3, CaptionRect.top + 3, pf::RGB(1, 2, 3));
            dc.SetPixel(CaptionRect.left + 3, CaptionRect.bottom + 3, pf::RGB(1, 2, 3));
        }
        return scaleLost ? 1 : 0;
    }
    int GetLineCount() override { return 2; }
    int DrawCaptionLine(pf::DC&, int) override {
        Note("marker");
        return 0;
    }
    bool throwOnNewest = false;
    bool scaleLost = false;
    bool markLegend = false;

private:
    void Note(const char* what) { log_->push_back(name_ + ":" + what); }
    std::string name_;
    std::vector<std::string>* log_;
};

// The two pointers look into panes owned by v.Panes and hold only while those panes stay there.
// The panes in turn point back at v and log, so the object must stay where it was built.
struct PaintedView {
    NavView v;
    std::vector<std::string> log;
    ProbePane* price = nullptr;
    ProbePane* study = nullptr;

    PaintedView() {
        v.clientRect = {0, 0, 600, 420};
        v.ChartRect = {0, 0, 600, 400};
        v.RecalcChartLayout();
        auto p = std::make_unique<ProbePane>(&v, "PRICE", &log);
        auto s = std::make_unique<ProbePane>(&v, "STUDY", &log);
        price = p.get();
        study = s.get();
        v.Panes.push_back(std::move(p));
        v.Panes.push_back(std::move(s));
        // Shares out the height among the panes, so it has to wait until both are in the list.
        v.ResetPaneRatios();
        v.Bars(50);
        v.IsValid = 1;
    }
    pf::DisplayList Paint() {
        // Emptied for each paint, so the log describes the latest paint alone.
        log.clear();
        pf::RecordingDC dc(600, 420);
        v.PaintTo(dc);
        return dc.TakeList();
    }
};

TEST(ChartViewPaintTest, ChartLayerOnlyAfterRedrawAndLiveLayerOnEveryPaint) {
    PaintedView p;
    const pf::DisplayList first = p.Paint();
    // A full paint finishes series and legends for all panes before the live layer starts. The
    // live layer then goes pane by pane, newest bar first and legend marker after it.
    const std::vector<std::string> full = {
        "PRICE:prices", "STUDY:range", "STUDY:scale", "STUDY:grid", "STUDY:series",  // series
        "PRICE:marker", "STUDY:marker",                                              // legends
        "PRICE:newest", "PRICE:marker", "STUDY:newest", "STUDY:marker",              // live layer
    };
    EXPECT_EQ(p.log, full);
    EXPECT_FALSE(pf::FindText(pf::Flatten(first), "STUDY").empty());
    // The strip is drawn below the chart.
    EXPECT_FALSE(pf::CommandsIn(first, pf::RECT{0, 401, 600, 420}).empty());

    // A tick: the live layer over the kept chart layer, whose picture is shared, not copied.
    const auto layerOf = [](const pf::DisplayList& l) -> const pf::DisplayList* {
        // Returns the address of the first nested list. Comparing addresses shows whether two
        // paints share one layer, which comparing their contents could not.
        for (const pf::Command& c : l.commands)
            if (const auto* layer = std::get_if<pf::LayerCmd>(&c)) return layer->list.get();
        return nullptr;
    };
    ASSERT_NE(layerOf(first), nullptr);
    const pf::DisplayList tick = p.Paint();
    const std::vector<std::string> live = {"PRICE:newest", "PRICE:marker", "STUDY:newest", "STUDY:marker"};
    EXPECT_EQ(p.log, live);
    EXPECT_EQ(layerOf(tick), layerOf(first));

    p.v.RedrawChart();
    const pf::DisplayList rebuilt = p.Paint();
    EXPECT_EQ(p.log, full);
    // The first picture still holds its list, so the new layer cannot have been given the same
    // address by chance.
    EXPECT_NE(layerOf(rebuilt), layerOf(first));
}

TEST(ChartViewPaintTest, ALostScaleRebuildsInsteadOfFinishingTheLiveLayer) {
    PaintedView p;
    p.Paint();
    p.price->scaleLost = true;
    p.Paint();
    // The price pane reports the loss and the paint stops there: the study pane is not asked for
    // its newest bar, and the layer is dropped so that the next paint builds it anew.
    EXPECT_EQ(p.log, std::vector<std::string>{"PRICE:newest"});
    EXPECT_TRUE(p.v.chartLayer.IsNull());
    p.price->scaleLost = false;
    p.Paint();
    EXPECT_EQ(p.log.front(), "PRICE:prices");
}

TEST(ChartViewPaintTest, AStudyPaneTooShortForItsValueKeepsTheLayerItWasBuiltWith) {
    // A real study pane 15 pixels high: its newest value never fits the band of its scale.
    PaintedView p;
    auto short_ = MakeStudyPane(&p.v, 5, 0);
    ASSERT_NE(short_, nullptr);
    CChartPane* cmo = short_.get();
    // The second value cycles through 10 to 14 so that the study has changing input rather than a
    // flat series.
    for (int k = 0; k < 50; ++k)
        p.v.PriceBars[static_cast<size_t>(k)] = CChartSingleQuote(10, 10 + k % 5, 16, 9, 100);
    p.v.Panes[1] = std::move(short_);
    // Replacing the pane destroyed the probe this pointer referred to.
    p.study = nullptr;
    p.v.FitOrScroll();
    // Only rows 385 to 400 are left to the pane. The extent is set before the recalculation and
    // the range, so both work with the small height.
    cmo->SetVerticalExtent(385, 400);
    cmo->Recalculate(CChartPane::kFullRecalc);
    {
        pf::MemoryDC probe;
        cmo->ComputeValueRange(p.v.FirstVisibleBar);
        // Confirms the setup first: drawn on its own, this pane does report a lost scale. Without
        // that the rest would prove nothing.
        ASSERT_EQ(cmo->DrawLastBar(probe, p.v.FirstVisibleBar), 1);
    }
    p.Paint();
    ASSERT_FALSE(p.v.chartLayer.IsNull());
    // The address of the layer's data stands for this build; the same address after the second
    // paint means the layer was kept. Were the layer dropped on each report, this pane would force
    // a rebuild on every tick.
    const void* built = p.v.chartLayer.Data();
    p.Paint();
    EXPECT_FALSE(p.v.chartLayer.IsNull());
    EXPECT_EQ(p.v.chartLayer.Data(), built);
    EXPECT_TRUE(p.log.empty() || p.log.front() != "PRICE:prices");

    // A pane that loses its scale on a later tick still has the layer rebuilt.
    p.price->scaleLost = true;
    p.Paint();
    EXPECT_TRUE(p.v.chartLayer.IsNull());
}

TEST(ChartViewPaintTest, TheLiveLayerKeepsOffTheLegendBoxes) {
    PaintedView p;
    p.Paint();
    // Set after the first paint, so the pixels can only come from the live layer drawn over the
    // kept one.
    p.study->markLegend = true;
    const pf::DisplayList shown = p.Paint();
    int pixels = 0;
    for (const pf::Command& c : shown.commands)
        if (const auto* px = std::get_if<pf::PixelCmd>(&c)) {
            ++pixels;
            EXPECT_EQ(px->pt.y, p.study->CaptionRect.bottom + 3);
        }
    // Of the two pixels set, the one inside the legend box is clipped away. The count also fails
    // the test if neither arrives, which the check in the loop would miss.
    EXPECT_EQ(pixels, 1);
}

TEST(ChartViewPaintTest, ToolPreviewAndDividerAreDrawnInXorOverTheFrame) {
    // The tool row previews a line from the anchor to the end point; the divider row expects a
    // line across the full width of 600 at the row of the drag point.
    struct Case {
        const char* name;
        int tool, dragging;
        pf::POINT from, to;
    } cases[] = {{"tool preview", 1, 0, {40, 60}, {200, 90}}, {"divider", 0, 1, {0, 250}, {600, 250}}};
    for (const Case& c : cases) {
        PaintedView p;
        p.v.DrawTool = c.tool;
        p.v.ToolAnchor = c.from;
        p.v.ToolEnd = c.to;
        p.v.SplitterDragging = c.dragging;
        p.v.SplitterPane = c.dragging ? 1 : -1;
        p.v.SplitterPoint = c.from;
        const pf::DisplayList shown = p.Paint();
        bool found = false;
        for (const pf::Command& cmd : shown.commands)
            if (const auto* line = std::get_if<pf::LineCmd>(&cmd))
                found = found || (line->rop2 == pf::R2_NOTXORPEN && line->points.size() == 2 &&
                                  line->points[0] == c.from && line->points[1] == c.to);
        EXPECT_TRUE(found) << c.name << "\n" << pf::Describe(shown);
    }
}

TEST(ChartViewPaintTest, AFailingPaneLeavesThePreviousFrame) {
    PaintedView p;
    p.Paint();
    // Switched on only after a good paint, so there is a chart layer to fall back on.
    p.study->throwOnNewest = true;
    // Without a window the kept chart layer is shown, without the half-drawn live layer.
    const pf::DisplayList shown = pf::Flatten(p.Paint());
    EXPECT_FALSE(pf::FindText(shown, "STUDY").empty());
    EXPECT_FALSE(pf::FindText(shown, "PRICE").empty());
    EXPECT_TRUE(pf::FindText(shown, "PARTIAL").empty());
}

// ---- the window ---------------------------------------------------------------------------------

class ChartViewWindowTest : public test_support::DataWindowTest {
protected:
    ChartViewWindowTest() : DataWindowTest(31877, "ChartViewWindowTest") {}
    void RegisterKinds() override { RegisterChartKinds(); }

    CChartView2* Open() {
        if (OpenNewWindow(CChartView2::kKindName) != 1) return nullptr;
        CWindowRegistry& reg = GetWindowRegistry(WindowKind::Chart);
        pf::CsGuard g(reg.Lock());
        // Takes the first chart window, so a test is expected to open just one. The cast gives
        // null for any other kind of window, and the tests check for that.
        return dynamic_cast<CChartView2*>(reg.WindowAtLocked(0));
    }
    // Bars as a history load leaves them, then one paint of the window.
    static std::shared_ptr<const pf::DisplayList> Loaded(CChartView2* v, int bars) {
        {
            // The lock covers only the exchange of the bars and is released before the layout and
            // the paint run.
            pf::CsGuard g(v->barLock);
            v->PriceBars.assign(static_cast<size_t>(bars), CChartSingleQuote(10, 11, 12, 9, 100));
        }
        v->activeBarCount = bars;
        v->IsValid = 1;
        // Settles spacing and first bar for the new count before RedrawChart discards the old
        // layer; the paint then builds the layer from the new bars.
        v->FitOrScroll();
        v->RedrawChart();
        return Paint(v);
    }
    static std::shared_ptr<const pf::DisplayList> Paint(CChartView2* v) {
        // UpdateWindow paints before it returns, so the picture fetched next is the result of this
        // paint and not an earlier one.
        v->Invalidate(false);
        v->UpdateWindow();
        return v->GetPicture();
    }
};

TEST_F(ChartViewWindowTest, StripClicksScrollZoomIsStoredAndAFailedRebuildKeepsThePicture) {
    CChartView2* v = Open();
    ASSERT_NE(v, nullptr);
    const auto first = Loaded(v, 400);
    ASSERT_NE(first, nullptr);
    const pf::RECT client = v->GetClientRect();
    const pf::RECT strip = CChartScrollStrip::StripRect(client);
    EXPECT_FALSE(pf::CommandsIn(*first, strip).empty());
    const int start = v->FirstVisibleBar;
    // Leaves room for the step to the left and makes the later jump to bar 0 a different result
    // from that step.
    ASSERT_GT(start, 1);

    // The left arrow steps one bar back; a drag of the thumb to the far left reaches bar 0.
    const auto at = [&](int x) {
        return pf::MAKELPARAM(static_cast<uint16_t>(x), static_cast<uint16_t>(strip.top + 5));
    };
    v->SendMessage(pf::WM_LBUTTONDOWN, 1, at(strip.left + 3));
    v->SendMessage(pf::WM_LBUTTONUP, 0, at(strip.left + 3));
    EXPECT_EQ(v->FirstVisibleBar, start - 1);
    // Laid out after the arrow click, because that click has moved the thumb.
    const CChartScrollStrip::Parts parts = v->scrollBar.Layout(strip);
    v->SendMessage(pf::WM_LBUTTONDOWN, 1, at((parts.thumb.left + parts.thumb.right) / 2));
    v->SendMessage(pf::WM_MOUSEMOVE, 1, at(parts.track.left + 1));
    v->SendMessage(pf::WM_LBUTTONUP, 0, at(parts.track.left + 1));
    EXPECT_EQ(v->FirstVisibleBar, 0);
    EXPECT_EQ(v->canScrollLeft, 0);
    EXPECT_FALSE(v->scrollBar.IsDragging());

    // Zoom, fit and the period are written into the document and its file at once.
    const auto onDisk = [&] {
        CChartViewDoc d;
        std::ifstream in(v->GetChartDoc()->GetPathName(), std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_TRUE(d.LoadFromBytes(bytes));
        // The lambda returns a copy of the data part, so the result outlives the document it was
        // read into. Each call reads the file afresh and so sees what was really written.
        return static_cast<const ChartViewDocData&>(d);
    };
    const int spacing = v->BarSpacing;
    v->OnZoomIn();
    EXPECT_EQ(v->GetChartDoc()->barSpacing, spacing + 1);
    EXPECT_EQ(onDisk().barSpacing, spacing + 1);
    v->OnFitToWindow();
    EXPECT_EQ(v->GetChartDoc()->fitMode, 1);
    EXPECT_EQ(v->GetChartDoc()->barSpacing, v->BarSpacing);
    EXPECT_EQ(onDisk().fitMode, 1);
    EXPECT_FALSE(v->scrollBar.IsVisible());
    // Picks whichever of the two periods is not in use, so that SelectPeriod has a real change to
    // make.
    const int period = v->PeriodCode == kChartPeriodDaily ? kChartPeriodWeekly : kChartPeriodDaily;
    v->SelectPeriod(period);
    ASSERT_EQ(v->PeriodCode, period);
    EXPECT_EQ(onDisk().periodCode, period);
    // The period change dropped the bars: loaded again for the rest.
    Loaded(v, 400);

    // A pane that fails while the chart is rebuilt: the window keeps the picture it showed.
    const auto shown = Paint(v);
    ASSERT_NE(shown, nullptr);
    // The number of texts serves as a fingerprint of the picture shown before the failure.
    const size_t texts = pf::FindText(pf::Flatten(*shown)).size();
    ASSERT_GT(texts, 0u);
    std::vector<std::string> log;
    auto failing = std::make_unique<ProbePane>(v, "FAIL", &log);
    failing->throwOnNewest = true;
    {
        pf::CsGuard g(v->PaneLock);
        v->Panes.push_back(std::move(failing));
    }
    v->RedrawChart();
    const auto kept = Paint(v);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(pf::FindText(pf::Flatten(*kept)).size(), texts);
    // The failing pane writes its name while the series are drawn, before it throws, so finding it
    // would mean that part of the failed rebuild was shown.
    EXPECT_TRUE(pf::FindText(pf::Flatten(*kept), "FAIL").empty());
}

}  // namespace
