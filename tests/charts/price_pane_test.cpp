// The price pane on the recording DC, with a host filled by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "charts/ChartHost.h"
#include "charts/PricePane.h"
#include "platform/gdi/DC.h"
#include "tests/charts/ChartTestHost.h"

namespace {

// Drives a price pane over a host whose fields are set by hand and checks the commands it leaves
// on a recording device context, so pixels, colours and paint order can be asserted without a
// screen. The usual path is to build the fixture, add bars or columns, fit the value range or set
// it by hand, call one drawing entry, then filter the command list by type, pen colour or text.
// The value range is state shared between calls: fitting and the full paint leave it in the pane,
// and the price-to-pixel mapping and the newest-bar drawing read it afterwards. Overlay tests use
// a host that hands out stub studies.
constexpr pf::COLORREF kUp = 0x00AA00;
constexpr pf::COLORREF kDown = 0x0000AA;
// The wick colours differ from the body colours, so a recorded line can be traced to its part of a
// bar by pen colour alone.
constexpr pf::COLORREF kUpWick = 0x010203;
constexpr pf::COLORREF kDownWick = 0x040506;

// The order of the members matters: the pane is constructed with the address of the host, so the
// host must be declared, and so built, before it.
struct Fixture {
    ChartTestHost host;
    CPricePane pane{&host};
    pf::RecordingDC dc{700, 450};
    Fixture() {
        host.UpColor = kUp;
        host.DownColor = kDown;
        host.UpWickColor = kUpWick;
        host.DownWickColor = kDownWick;
        pane.SetVerticalExtent(10, 300);
        pane.LayoutCaptionRect(dc);
        // Drops whatever the layout recorded, because several tests expect an empty command list
        // after a call that must draw nothing.
        dc.Clear();
    }
    // n bars of one January, each inside 10..12, alternately rising and falling.
    void Bars(int n) {
        // Even indexes rise and odd ones fall, so the first bar is a rising one. Days start at the
        // 5th, so n may be at most 27 before the dates leave January.
        for (int i = 0; i < n; ++i) {
            const bool up = i % 2 == 0;
            // The prices go in as open, high, low, close: a rising bar opens at 10.5 and closes at
            // 11.5. High 12 and low 10 are the same for both kinds, which makes the fitted range
            // 10..12 whatever n is.
            host.AddBar(2026, 1, 5 + i, up ? 10.5 : 11.5, 12.0, 10.0, up ? 11.5 : 10.5);
        }
    }
    // Measures a text as the pane would, to predict positions. Labels in the caption line use the
    // caption font and the numbers use the value font, so the flag must match the text or the
    // expected x is off.
    int Width(const std::string& s, bool caption = false) {
        // A separate DC keeps the font selection and the measuring away from the commands and
        // state of the DC under test.
        pf::RecordingDC m(10, 10);
        if (caption)
            host.SelectCaptionFont(m);
        else
            host.SelectValueFont(m);
        return m.GetTextExtent(s).cx;
    }
};

// Picks the commands of one type in the order they were recorded. The pointers lead into the DC's
// own list, so use them before the next Clear or drawing call.
template <typename Cmd>
std::vector<const Cmd*> All(const pf::RecordingDC& dc) {
    std::vector<const Cmd*> out;
    for (auto& c : dc.Commands())
        if (auto* p = std::get_if<Cmd>(&c)) out.push_back(p);
    return out;
}

// Counts line commands, not points: a polyline with many points adds one. The comparison yields 0
// or 1, which is added directly.
int LinesOfColour(const pf::RecordingDC& dc, pf::COLORREF colour) {
    int n = 0;
    for (auto* l : All<pf::LineCmd>(dc)) n += l->pen.color == colour;
    return n;
}

// Matches the whole text, trailing blanks included, and gives the first hit in the list. A miss
// gives null, so tests assert on the result before reading its box or colour.
const pf::TextCmd* Text(const pf::RecordingDC& dc, const std::string& s) {
    for (const pf::TextCmd* t : pf::FindText(dc.List()))
        if (t->text == s) return t;
    return nullptr;
}

// A study pane with a fixed range and one value line, for the overlay paths.
class StubStudy : public CChartPane {
public:
    using CChartPane::CChartPane;
    // Set by a test after the overlay has been created; until then the stub reports the range
    // 0..0.
    double lo = 0, hi = 0;
    // Ignores the first visible bar, so the parent pane gets exactly the range that the test
    // chose, independent of the bars.
    void ComputeValueRange(int) override {
        MinValue = lo;
        MaxValue = hi;
    }
    // The line count decides how many rows the data window reserves: one line here makes it nine
    // rows instead of eight.
    int GetLineCount() override { return 1; }
    void DrawValueLines(pf::DC& dc, int index, int x, int y) override {
        // The bar index is part of the text, so a test can tell which bar the parent asked for as
        // well as where the row went.
        dc.TextOut(x, y, "OV" + std::to_string(index));
    }
};

// Overrides the factory through which the price pane obtains its overlays. This is what makes the
// cast of AddOverlay's result to StubStudy valid, and it holds only with this host.
class StubHost : public ChartTestHost {
public:
    std::unique_ptr<CChartPane> CreateStudyPane(int kind, int role) override {
        auto p = std::make_unique<StubStudy>(this);
        p->Kind = kind;
        p->Role = role;
        return p;
    }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Bars: the full paint leaves the newest bar to DrawLastBar

TEST(PricePaneBars, NewestBarLeftToDrawLastBar) {
    // The painted and last counts together make up the complete chart: four bars give 3 + 1 wicks
    // or bodies, but only 2 + 1 close-line segments, since a segment needs two bars.
    struct Case {
        int style;
        int bars;
        int painted;  // marks of DrawPrices
        int last;     // marks DrawLastBar adds
    };
    // Marks: style 1 the wick line, 2 the body, 3 a close-line segment.
    const Case cases[] = {
        {1, 1, 0, 1}, {1, 4, 3, 1}, {2, 1, 0, 1}, {2, 4, 3, 1}, {3, 1, 0, 0}, {3, 2, 0, 1},
        {3, 4, 2, 1},
    };
    // A new fixture per case, so neither the range nor the commands of one style reach the next.
    for (const Case& c : cases) {
        Fixture f;
        f.host.ChartStyle = c.style;
        f.Bars(c.bars);
        auto marks = [&] {
            switch (c.style) {
                // Style 1 draws falling bars in the rising wick colour as well: of the three bars
                // painted in the four-bar case the second one falls, and still three lines of this
                // colour are expected.
                case 1: return LinesOfColour(f.dc, kUpWick);
                case 2: return static_cast<int>(All<pf::RectCmd>(f.dc).size());
                default: return LinesOfColour(f.dc, kDown);
            }
        };
        // Also fits the range, which DrawLastBar below relies on.
        f.pane.DrawPrices(f.dc);
        SCOPED_TRACE(testing::Message() << "style " << c.style << " bars " << c.bars);
        EXPECT_EQ(marks(), c.painted);
        // Even with a single bar, where no bar mark is painted, the full paint must still produce
        // the price scale.
        EXPECT_FALSE(pf::FindText(f.dc.List(), "12.").empty()) << "the scale is drawn";
        f.dc.Clear();
        // A result of 0 means the newest bar could be handled within the current range, so no full
        // repaint is wanted.
        EXPECT_EQ(f.pane.DrawLastBar(f.dc, c.bars - 1), 0);
        EXPECT_EQ(marks(), c.last);
        if (c.last == 1 && c.style == 2) {
            EXPECT_EQ(All<pf::RectCmd>(f.dc)[0]->rc.left, f.pane.BarToX(c.bars - 1));
        }
        if (c.last == 1 && c.style == 3) {
            const auto lines = All<pf::LineCmd>(f.dc);
            ASSERT_EQ(lines.size(), 1u);
            // The close line runs through the middle of the bars: half the body width, which is
            // the spacing less the gap, is added to the left edge of the bar.
            const int half = (f.host.BarSpacing - f.host.BarGap) / 2;
            EXPECT_EQ(lines[0]->points[0].x, f.pane.BarToX(c.bars - 2) + half);
            // The segment must start at the close of the bar before the newest one, so that it
            // joins the line already painted on the chart layer.
            EXPECT_EQ(lines[0]->points[0].y,
                      f.pane.PriceToY(f.host.PriceBars[static_cast<size_t>(c.bars - 2)].GetClose()));
        }
    }
}

TEST(PricePaneBars, NothingWithoutAValidHostOrVisibleBars) {
    Fixture f;
    f.Bars(3);
    // With the host invalid neither entry draws, not even the scale. DrawLastBar answers 0 here,
    // so it does not ask for a repaint that could not succeed.
    f.host.IsValid = 0;
    f.pane.DrawPrices(f.dc);
    EXPECT_EQ(f.pane.DrawLastBar(f.dc, 2), 0);
    EXPECT_TRUE(f.dc.Commands().empty());

    f.host.IsValid = 1;
    // Three bars have the indexes 0 to 2, so 3 is the first index without a bar.
    f.host.FirstVisibleBar = 3;  // past the bars
    f.pane.DrawPrices(f.dc);
    EXPECT_TRUE(f.dc.Commands().empty());
}

// A result of 1 asks the caller for a full repaint because the newest bar left the fitted range;
// nothing is drawn in that case. When the bar is not on screen or does not exist, the answer is 0
// and the list stays empty too.
TEST(PricePaneLastBar, RefusesWhatNoLongerFitsOrIsNotShown) {
    Fixture f;
    f.Bars(4);
    f.pane.DrawPrices(f.dc);  // range 10..12
    f.dc.Clear();
    struct Case {
        const char* what;
        double high, low;
        int first, visible, index;
        int result;
    };
    // In the scrolled case bars 0 to 2 are visible, so bar 3 may make a new high of 12.5 without a
    // repaint. The last case asks for index 4 of four bars.
    const Case cases[] = {
        {"fits", 12.0, 10.0, 0, 100, 3, 0},
        {"new high", 12.5, 10.0, 0, 100, 3, 1},
        {"new low", 12.0, 9.0, 0, 100, 3, 1},
        {"scrolled away", 12.5, 10.0, 0, 3, 3, 0},
        {"index outside", 12.5, 10.0, 0, 100, 4, 0},
    };
    for (const Case& c : cases) {
        f.dc.Clear();
        // Only the bar changes; the range stays at the 10..12 of the paint above, which is what
        // DrawLastBar compares with. A high equal to 12 or a low equal to 10 still fits.
        f.host.PriceBars.back().SetHigh(c.high);
        f.host.PriceBars.back().SetLow(c.low);
        f.host.FirstVisibleBar = c.first;
        f.host.VisibleBarCount = c.visible;
        EXPECT_EQ(f.pane.DrawLastBar(f.dc, c.index), c.result) << c.what;
        // Only the fitting case leaves commands behind.
        EXPECT_EQ(f.dc.Commands().empty(), c.result == 1 || std::string(c.what) != "fits")
            << c.what;
    }
}

TEST(PricePaneLastBar, CompressedDisplayPlacesTheLastBarBySlots) {
    Fixture f;
    // Closes cycle through 11.0, 11.1 and 11.2, so neighbouring bars differ: bar 998 closes at
    // 11.2 and bar 999 at 11.0. A segment taken from the wrong bar would therefore end at another
    // y.
    for (int i = 0; i < 1000; ++i) f.host.AddBar(2026, 1, 5, 10.5, 12.0, 10.0, 11.0 + (i % 3) * 0.1);
    // Fit mode with a spacing of one pixel puts several bars in one column. The x position then
    // comes from the slot and no longer from the bar index.
    f.host.FitMode = 1;
    f.host.BarSpacing = 1;
    f.host.BarGap = 0;
    f.host.VisibleBarCount = 1000;
    // No full paint runs in this test, so the range has to be set by hand before DrawLastBar can
    // judge the bar.
    f.pane.MinValue = 10;
    f.pane.MaxValue = 12;
    // 584 columns for 1,000 bars: the last bar's slot is round(999 / 1.7123) = 583.
    f.host.ChartStyle = 2;
    ASSERT_EQ(f.pane.DrawLastBar(f.dc, 999), 0);
    const auto lines = All<pf::LineCmd>(f.dc);
    // At a width of one pixel the candle is checked through its line commands, not through a body
    // rectangle.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0]->points[0].x, f.pane.BarToX(583));

    // The line comes from bar round(583 * 1.7123) = 998 at the same slot.
    f.dc.Clear();
    f.host.ChartStyle = 3;
    ASSERT_EQ(f.pane.DrawLastBar(f.dc, 999), 0);
    const auto seg = All<pf::LineCmd>(f.dc);
    ASSERT_EQ(seg.size(), 1u);
    EXPECT_EQ(seg[0]->points[0].x, f.pane.BarToX(583));
    EXPECT_EQ(seg[0]->points[0].y, f.pane.PriceToY(f.host.PriceBars[998].GetClose()));
    EXPECT_EQ(seg[0]->points.back().y, f.pane.PriceToY(f.host.PriceBars[999].GetClose()));
}

// ---------------------------------------------------------------------------------------------
// Range

TEST(PricePaneRange, FuturesAndFlatRanges) {
    // Low and high are those of the single bar; min and max are the range expected after fitting
    // it.
    struct Case {
        const char* what;
        int instrument, denominator;
        bool overlay;
        double low, high;
        double min, max;
    };
    // For the fraction overlay, 99.70 * 32 = 3190.4 rounds up to 3191, and one tick down gives
    // 3190 / 32 = 99.6875. At the top 100.30 * 32 = 3209.6 rounds up to 3210, and one tick up
    // gives 3211 / 32 = 100.34375. The wide futures row gains 5 % of its width at each end. A flat
    // range must be opened, or the price-to-pixel mapping would have no height to divide by.
    const Case cases[] = {
        // 0.004 wide: max + 0.0035, then min - 0.00175, so 0.004 + 0.00525 in all.
        {"narrow futures", 15, 1, false, 100.0, 100.004, 100.0 - 0.00175, 100.0075},
        {"wide futures", 15, 1, false, 100.0, 101.0, 99.95, 101.05},
        {"middle futures", 15, 1, false, 100.0, 100.2, 100.0, 100.2},
        {"narrow stock", 1, 1, false, 100.0, 100.004, 100.0, 100.004},
        // 32nds with an overlay: one tick out beyond the rounded-up fraction at each end.
        {"fraction overlay", 15, 32, true, 99.70, 100.30, 99.6875, 100.34375},
        {"fraction alone", 15, 32, false, 99.70, 100.30, 99.70, 100.30},
        {"flat stock", 1, 1, false, 50.0, 50.0, 49.5, 50.5},
        {"flat at zero", 1, 1, false, 0.0, 0.0, 0.0, 1.0},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.host.InstrumentClass = c.instrument;
        f.host.PriceDenominator = c.denominator;
        f.host.AddBar(2026, 1, 5, c.low, c.high, c.low, c.high);
        if (c.overlay) f.pane.AddOverlay(CChartPara(36));
        ASSERT_TRUE(f.pane.FitValueRange()) << c.what;
        // A tolerance is needed because sums such as 100 + 0.0075 have no exact binary form.
        EXPECT_NEAR(f.pane.MinValue, c.min, 1e-9) << c.what;
        EXPECT_NEAR(f.pane.MaxValue, c.max, 1e-9) << c.what;
    }
}

// The bar supplies the top of the range and the overlay the bottom: 10..12 and 8..11 merge to
// 8..12. Taking either source alone would fail one of the two checks.
TEST(PricePaneRange, OverlaysWidenTheRange) {
    StubHost host;
    CPricePane pane(&host);
    pane.SetVerticalExtent(10, 300);
    host.AddBar(2026, 1, 5, 10, 12, 10, 11);
    auto* o = static_cast<StubStudy*>(pane.AddOverlay(CChartPara(36)));
    ASSERT_NE(o, nullptr);
    // The range must be given before the fit, which asks the overlay for it.
    o->lo = 8;
    o->hi = 11;
    ASSERT_TRUE(pane.FitValueRange());
    EXPECT_EQ(pane.MinValue, 8);
    EXPECT_EQ(pane.MaxValue, 12);
}

// Fitting the range also places the data window, by comparing the first bar with the middle of the
// range. Only the position may change, so the height is remembered and checked after each move.
TEST(PricePaneRange, DataWindowKeepsClearOfTheFirstBar) {
    Fixture f;
    const int height = f.pane.CaptionRect.Height();
    ASSERT_GT(height, 0);
    // First bar high above the middle of the range: the box goes to the bottom.
    f.host.AddBar(2026, 1, 5, 19, 20, 18, 19);
    // Together the two bars span 10..20 with the middle at 15; the first one lies at 18..20, above
    // it.
    f.host.AddBar(2026, 1, 6, 11, 12, 10, 11);
    ASSERT_TRUE(f.pane.FitValueRange());
    // The bottom of the rectangle is exclusive, hence one more than the last row of the pane.
    EXPECT_EQ(f.pane.CaptionRect.bottom, f.pane.Bottom + 1);
    EXPECT_EQ(f.pane.CaptionRect.Height(), height);
    // First bar low: back to the top.
    f.host.PriceBars[0].SetHigh(12);
    // The first bar now spans 10..12 and the second 10..20, so the range is again 10..20 but the
    // first bar lies below its middle.
    f.host.PriceBars[0].SetLow(10);
    f.host.PriceBars[1].SetHigh(20);
    ASSERT_TRUE(f.pane.FitValueRange());
    EXPECT_EQ(f.pane.CaptionRect.top, f.pane.Top);
    EXPECT_EQ(f.pane.CaptionRect.Height(), height);
}

// ---------------------------------------------------------------------------------------------
// Point and figure

namespace {
// Direction 1 gives a column of Xs and 0 a column of Os. The quote carries the date and start time
// that the data window prints; top and bottom are also passed on their own as the limits of the
// column.
CPointFigureColumn Column(int direction, double top, double bottom, int hour = 9) {
    CChartSingleQuote bar(bottom, top, top, bottom, 0);
    bar.SetDate(2026, 1, 5);
    bar.SetTime(hour, 30, 0);
    return CPointFigureColumn(direction, bar, top, bottom);
}
}  // namespace

TEST(PricePanePointFigure, ShortRangePaddedToTenPixelBoxes) {
    // Height is the pane height in pixels. At 10 pixels per box, 200 gives 20 rows: 15 more than
    // the 5 needed, one of which goes below (10 - 1 = 9) and 14 above (15 + 14 = 29).
    struct Case {
        int height;
        double min, max;
    };
    // Highest top 14 plus one box = 15, lowest bottom 10: 5 boxes.
    const Case cases[] = {
        {200, 9, 29},  // 20 rows: one box below and 14 more above
        {50, 10, 15},  // 5 rows: already tall enough
    };
    for (const Case& c : cases) {
        Fixture f;
        f.host.ChartStyle = 4;
        f.host.BoxSize = 1.0;
        // The highest top comes from one column and the lowest bottom from the other, so both have
        // to be scanned.
        f.host.Columns = {Column(1, 13, 10), Column(0, 14, 11)};
        // The extent must be set before the fit, because the number of rows is derived from it.
        f.pane.SetVerticalExtent(10, 10 + c.height);
        ASSERT_TRUE(f.pane.FitValueRange());
        EXPECT_DOUBLE_EQ(f.pane.MinValue, c.min) << c.height;
        EXPECT_DOUBLE_EQ(f.pane.MaxValue, c.max) << c.height;
    }
}

TEST(PricePanePointFigure, XsAndOsStackedFromTheBottom) {
    Fixture f;
    f.host.ChartStyle = 4;
    f.host.BoxSize = 1.0;
    f.pane.MinValue = 0;
    f.pane.MaxValue = 20;
    // Bottom 10, top 12: boxes at 10, 11 and 12.
    f.pane.DrawPointFigureColumn(f.dc, Column(1, 12, 10), 2);
    EXPECT_EQ(LinesOfColour(f.dc, kUp), 6) << "two diagonals per box";

    f.dc.Clear();
    f.pane.DrawPointFigureColumn(f.dc, Column(0, 12, 10), 2);
    const auto os = All<pf::EllipseCmd>(f.dc);
    ASSERT_EQ(os.size(), 3u);
    EXPECT_EQ(os[0]->pen.color, kDown);
    // An O is filled with the background colour, so only its outline shows.
    EXPECT_EQ(os[0]->brush.color, f.host.BackColor);
    EXPECT_EQ(os[0]->rc.left, f.pane.BarToX(2));
    EXPECT_EQ(os[0]->rc.right, f.pane.BarToX(2) + 6);
    EXPECT_EQ(os[0]->rc.bottom, f.pane.PriceToY(10));
    // Y grows downwards: a box stands on its own price, and its top lies one pixel beyond the row
    // of the next price.
    EXPECT_EQ(os[0]->rc.top, f.pane.PriceToY(11) - 1);

    // A spacing of 1 has no room for an O: a vertical line at the right edge.
    f.dc.Clear();
    f.host.BarSpacing = 1;
    f.pane.DrawPointFigureColumn(f.dc, Column(0, 12, 10), 2);
    EXPECT_TRUE(All<pf::EllipseCmd>(f.dc).empty());
    const auto lines = All<pf::LineCmd>(f.dc);
    // One line per box, the same count as the Os it replaces; equal x at both ends shows that it
    // is vertical.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]->points[0].x, lines[0]->points[1].x);

    // No box size yet: nothing to stack (and no endless loop).
    f.dc.Clear();
    // The stacking steps by the box size, so a size of 0 would never get from 10 to 12.
    f.host.BoxSize = 0;
    f.pane.DrawPointFigureColumn(f.dc, Column(1, 12, 10), 2);
    EXPECT_TRUE(f.dc.Commands().empty());
}

// ---------------------------------------------------------------------------------------------
// Caption line and price tag

TEST(PricePaneCaption, CaptionLineWithTheLastClose) {
    Fixture f;
    f.host.BackColor = 0x102030;
    // -1 tells the caller that no line was drawn; otherwise the result is the x where the next
    // caption may start.
    EXPECT_EQ(f.pane.DrawCaptionLine(f.dc, 0), -1) << "no bars";

    f.host.AddBar(2026, 1, 5, 10, 12, 10, 11.25);
    // The lower end of the range picks the decimals: at 10 the close is written as 11.2500, and at
    // 100 further down the same close becomes 11.25.
    f.pane.MinValue = 10;
    f.dc.Clear();
    const int end = f.pane.DrawCaptionLine(f.dc, 0);
    const pf::TextCmd* caption = Text(f.dc, "MSFT: ");
    ASSERT_NE(caption, nullptr);
    // The caption is written in the inverse of the background: 0xFFFFFF - 0x102030 = 0xEFDFCF.
    EXPECT_EQ(caption->color, 0xFFFFFFu - 0x102030u);
    EXPECT_EQ(caption->box.left, f.host.PlotLeft + 4);
    EXPECT_EQ(caption->box.top, f.host.PlotTop + 2);
    ASSERT_NE(Text(f.dc, "11.2500"), nullptr);
    EXPECT_EQ(end, f.host.PlotLeft + 4 + f.Width("MSFT: ", true) + f.Width("11.2500"));
    EXPECT_EQ(f.pane.CaptionLineRect.right, end);
    EXPECT_EQ(f.pane.CaptionLineRect.Height(), f.host.LineHeight);

    // Above 100 two decimals; a value that would reach the scale is not written, x moves on.
    f.pane.MinValue = 100;
    // Leaves five pixels after the caption, too few for the value. The returned x must still count
    // the value's width, so later captions keep their places.
    f.host.PlotRight = f.host.PlotLeft + 4 + f.Width("MSFT: ", true) + 5;
    f.dc.Clear();
    const int narrow = f.pane.DrawCaptionLine(f.dc, 0);
    EXPECT_EQ(Text(f.dc, "11.25"), nullptr);
    EXPECT_EQ(narrow, f.host.PlotLeft + 4 + f.Width("MSFT: ", true) + f.Width("11.25"));
}

// The live layer draws the caption line over the chart layer, which still holds the line it
// was built with: each drawing first paints the band in the background, as far as the longer of
// the new line and the last one, and only then writes (a shorter value over a longer one).
TEST(PricePaneCaption, EachDrawingClearsTheBandTheLastLineTook) {
    Fixture f;
    f.host.BackColor = 0x102030;
    f.host.Symbol2 = "USQQQ";
    f.pane.Kind = 3;
    // Negative prices give texts of clearly different length: -138.6400 has nine characters, while
    // -8.5000 below has seven.
    f.host.AddBar(2026, 1, 5, -130, -120, -140, -138.64);
    f.pane.MinValue = -140;
    const int left = f.host.PlotLeft + 4;
    const int longEnd = f.pane.DrawCaptionLine(f.dc, 0);
    ASSERT_NE(Text(f.dc, "-138.6400"), nullptr);

    f.host.AddBar(2026, 1, 6, -130, -120, -140, -8.5);
    // Clears the recorded commands only; the pane still remembers how far the longer line reached.
    f.dc.Clear();
    const int shortEnd = f.pane.DrawCaptionLine(f.dc, 0);
    // A precondition of this test: if the second line were not shorter, the right edge of the band
    // would not show that the old line is covered.
    ASSERT_LT(shortEnd, longEnd);
    const auto& cmds = f.dc.Commands();
    const auto fill = std::find_if(cmds.begin(), cmds.end(), [&](const pf::Command& c) {
        const auto* fc = std::get_if<pf::FillCmd>(&c);
        return fc && fc->brush.color == 0x102030u;
    });
    ASSERT_NE(fill, cmds.end()) << "the band is not cleared";
    // Safe to unwrap, because the search above accepts fill commands only.
    const pf::RECT band = std::get<pf::FillCmd>(*fill).rc;
    EXPECT_EQ(band.left, left);
    EXPECT_EQ(band.top, f.host.PlotTop + 2);
    EXPECT_EQ(band.Height(), f.host.LineHeight);
    // The band reaches to the end of the previous line, not just to the end of the new one.
    EXPECT_EQ(band.right, longEnd);
    const auto firstText = std::find_if(cmds.begin(), cmds.end(), [](const pf::Command& c) {
        return std::holds_alternative<pf::TextCmd>(c);
    });
    // Compares positions in the recorded order. Had no text been written, the text search would
    // give the end and this check would hold by itself; the next assertion rules that out.
    EXPECT_LT(fill - cmds.begin(), firstText - cmds.begin()) << "cleared after writing";
    ASSERT_NE(Text(f.dc, "-8.5000"), nullptr);
}

TEST(PricePaneCaption, PriceTagOnTheAxis) {
    // Min is the lower end of the range, which again decides the decimals, and at the largest
    // value here also cuts the marker from two angle brackets to one.
    struct Case {
        double open, close, min;
        int denominator;
        const char* text;
        pf::COLORREF fill, ink;
    };
    // A close above the open gives a green box with blue text, one below it the host's falling
    // colour with white text. With a denominator of 32 the fraction is written in ticks: 100.5 is
    // 100 and 0.5 * 32 = 16.
    const Case cases[] = {
        {10, 11, 10, 1, "<<11.0000", pf::RGB(0, 255, 0), pf::RGB(0, 0, 255)},
        {12, 11, 10, 1, "<<11.0000", kDown, pf::RGB(255, 255, 255)},
        {100, 150, 100, 1, "<<150.00", pf::RGB(0, 255, 0), pf::RGB(0, 0, 255)},
        {100, 15000, 10000.5, 1, "<15000.00", pf::RGB(0, 255, 0), pf::RGB(0, 0, 255)},
        {100, 100.5, 99, 32, "<<100 16", pf::RGB(0, 255, 0), pf::RGB(0, 0, 255)},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.host.PriceOnAxis = 1;
        f.host.PriceDenominator = c.denominator;
        f.host.AddBar(2026, 1, 5, c.open, c.close, c.close, c.close);
        f.pane.MinValue = c.min;
        f.pane.MaxValue = c.close;
        // With the price on the axis the line takes no room beside other captions, so the returned
        // x is 0.
        EXPECT_EQ(f.pane.DrawCaptionLine(f.dc, 0), 0) << c.text;
        const pf::TextCmd* t = Text(f.dc, c.text);
        ASSERT_NE(t, nullptr) << c.text;
        EXPECT_EQ(t->color, c.ink) << c.text;
        EXPECT_EQ(t->box.left, f.host.PlotRight + 2);
        const auto fills = All<pf::FillCmd>(f.dc);
        ASSERT_EQ(fills.size(), 1u);
        EXPECT_EQ(fills[0]->brush.color, c.fill) << c.text;
        // The tag is centred on the row of the close, half the text height above it.
        EXPECT_EQ(fills[0]->rc.top, f.pane.PriceToY(c.close) - f.host.TextHeight / 2);
        EXPECT_EQ(fills[0]->rc.Height(), f.host.TextHeight);
        EXPECT_EQ(fills[0]->rc.right, f.host.ClientRight - 2);
    }
    // A close off the range: the tag is held within the pane.
    struct Held {
        double close;
        int top;
    };
    // The range is 20..30 in a pane from 10 to 300. A close of 10 lies below it, so the tag sits
    // on the bottom edge with its top at 300 - 12 = 288; a close of 40 lies above it and the tag
    // stops at the pane's top.
    for (const Held& h : {Held{10, 300 - 12}, Held{40, 10}}) {
        Fixture f;
        f.host.PriceOnAxis = 1;
        f.host.AddBar(2026, 1, 5, h.close, h.close, h.close, h.close);
        f.pane.MinValue = 20;
        f.pane.MaxValue = 30;
        EXPECT_EQ(f.pane.DrawCaptionLine(f.dc, 0), 0);
        EXPECT_EQ(All<pf::FillCmd>(f.dc)[0]->rc.top, h.top) << h.close;
        // An invalid host gives -1 in axis mode too, distinct from the 0 of a tag that was drawn.
        f.host.IsValid = 0;
        EXPECT_EQ(f.pane.DrawCaptionLine(f.dc, 0), -1);
    }
}

// ---------------------------------------------------------------------------------------------
// Data window

TEST(PricePaneDataWindow, RowsOfABar) {
    Fixture f;
    // The stored change is the bar's own (close - open); the host's copy drops it, so redo it.
    f.host.AddBar(2026, 1, 5, 10, 11, 9.5, 10.5, 1000000).ComputeChange();  // +0.5, 5 %
    f.host.AddBar(2026, 1, 6, 12, 12.5, 10.8, 11, 1000001).ComputeChange();  // -1; vs bar 0 +0.5
    f.host.AddBar(2026, 1, 7, 11, 11, 10, 10, 7);            // against bar 1 -1
    // Change and colour are measured against the previous close, not the bar's own open: bar 1
    // falls from 12 to 11 but closes 0.5 above the 10.5 before it, so it shows the rising colour
    // and 0.5 / 10.5 = 4.7619 %. Bar 0 has no predecessor and uses its own change. A volume of
    // exactly one million is written out; one more switches to the short form.
    struct Case {
        int bar;
        const char* change;
        const char* percent;
        pf::COLORREF colour;
        const char* volume;
    };
    const Case cases[] = {
        {0, "0.5000", "5.0000", kUp, "1000000"},
        {1, "0.5000", "4.7619", kUp, "1.00M"},
        {2, "-1.0000", "-9.0909", kDown, "7"},
    };
    const pf::RECT box = f.pane.CaptionRect;
    // This label's width sets the label column: values start to its right, and shorter labels are
    // aligned to its end.
    const int w = f.Width("%CH: ");
    for (const Case& c : cases) {
        f.dc.Clear();
        // Bars start two pixels inside the plot; the extra pixel puts the mouse within the bar's
        // slot.
        const int x = f.host.PlotLeft + 2 + c.bar * f.host.BarSpacing + 1;
        ASSERT_EQ(f.pane.DrawDataWindow(f.dc, {x, 50}), c.bar);
        const pf::TextCmd* ch = Text(f.dc, c.change);
        ASSERT_NE(ch, nullptr) << c.bar;
        EXPECT_EQ(ch->color, c.colour);
        EXPECT_EQ(ch->box.left, box.left + w + 3);
        EXPECT_EQ(ch->box.top, box.top + 5 * f.host.LineHeight);
        ASSERT_NE(Text(f.dc, c.percent), nullptr) << c.bar;
        ASSERT_NE(Text(f.dc, c.volume), nullptr) << c.bar;
    }
    // Bar 0's rows: the label centred, prices, right-aligned labels.
    f.dc.Clear();
    f.pane.DrawDataWindow(f.dc, {3, 50});
    const pf::TextCmd* label = Text(f.dc, "20260105");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->box.top, box.top + 1);
    EXPECT_EQ(label->box.left, box.left + (box.Width() - f.Width("20260105")) / 2);
    const pf::TextCmd* hi = Text(f.dc, "Hi:");
    ASSERT_NE(hi, nullptr);
    // Checks the right edge of the label, which is where right-aligned labels have to agree.
    EXPECT_EQ(hi->box.left + f.Width("Hi:"), box.left + 2 + w);
    EXPECT_EQ(hi->color, f.host.DataWindowLabelColor);
    const pf::TextCmd* high = Text(f.dc, "11.0000");
    ASSERT_NE(high, nullptr);
    EXPECT_EQ(high->color, f.host.DataWindowValueColor);
    EXPECT_EQ(high->box.top, box.top + 2 * f.host.LineHeight);
    const auto fills = All<pf::FillCmd>(f.dc);
    ASSERT_FALSE(fills.empty());
    // The background has to be the first fill, or it would cover what was drawn before it.
    EXPECT_EQ(fills[0]->brush.color, f.host.DataWindowBackColor);
}

TEST(PricePaneDataWindow, NothingOutsideTheBarsOrTheBox) {
    struct Case {
        const char* what;
        int x;
        int valid;
        int height;
    };
    // With three bars of six pixels from x = 2 on, 2 + 18 = 20 is the first pixel past the last
    // bar. In the last row the pane is 40 pixels high and the box does not fit, so it is left out
    // altogether and not cut.
    const Case cases[] = {
        {"left of the plot", 0, 1, 290},
        {"past the bars", 2 + 6 * 3, 1, 290},
        {"invalid host", 3, 0, 290},
        {"pane shorter than the box", 3, 1, 40},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.Bars(3);
        f.host.IsValid = c.valid;
        f.pane.SetVerticalExtent(10, 10 + c.height);
        EXPECT_EQ(f.pane.DrawDataWindow(f.dc, {c.x, 20}), -1) << c.what;
        EXPECT_TRUE(f.dc.Commands().empty()) << c.what;
    }
}

TEST(PricePaneDataWindow, PointFigureColumnRows) {
    struct Case {
        int period;
        const char* start;
    };
    // The period code decides how much of the column's start is printed: date and minutes, the
    // date alone, or the time down to the seconds.
    const Case cases[] = {
        {5, "20260105 09:30"},
        {61, "20260105"},
        {110, "20260105 09:30:00"},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.host.ChartStyle = 4;
        f.host.BoxSize = 0.5;
        f.host.ReversalAmount = 3;
        f.host.PeriodCode = c.period;
        f.host.Columns = {Column(1, 12, 10)};
        ASSERT_EQ(f.pane.DrawDataWindow(f.dc, {3, 20}), 0);
        const pf::RECT box = f.pane.CaptionRect;
        const pf::TextCmd* start = Text(f.dc, c.start);
        ASSERT_NE(start, nullptr) << c.period;
        EXPECT_EQ(start->box.top, box.top + f.host.LineHeight);
        ASSERT_NE(Text(f.dc, "From:"), nullptr);
        ASSERT_NE(Text(f.dc, "12.0000"), nullptr);
        ASSERT_NE(Text(f.dc, "10.0000"), nullptr);
        const pf::TextCmd* size = Text(f.dc, "0.5000");
        ASSERT_NE(size, nullptr);
        // The last two rows place the value four pixels after their own label and not in the
        // common value column, since their labels are longer.
        EXPECT_EQ(size->box.left, box.left + f.Width("BoxSize:") + 4);
        const pf::TextCmd* rev = Text(f.dc, "3");
        ASSERT_NE(rev, nullptr);
        EXPECT_EQ(rev->box.left, box.left + f.Width("ReversalAmount:") + 4);
        EXPECT_EQ(rev->box.top, box.top + 7 * f.host.LineHeight);
    }
}

TEST(PricePaneDataWindow, OverlayValueLinesFromRowEight) {
    StubHost host;
    CPricePane pane(&host);
    pf::RecordingDC dc(700, 450);
    pane.SetVerticalExtent(10, 300);
    host.AddBar(2026, 1, 5, 10, 12, 10, 11);
    host.AddBar(2026, 1, 6, 10, 12, 10, 11);
    // The overlay must be added before the layout, because the box height counts its value lines:
    // eight rows of the pane's own plus one, and two pixels.
    pane.AddOverlay(CChartPara(36));
    pane.LayoutCaptionRect(dc);
    EXPECT_EQ(pane.CaptionRect.Height(), 9 * host.LineHeight + 2);
    dc.Clear();
    // 2 + 6 + 1 = 9 is one pixel into bar 1, so the overlay must be asked for index 1.
    ASSERT_EQ(pane.DrawDataWindow(dc, {2 + 6 + 1, 20}), 1);
    const pf::TextCmd* t = Text(dc, "OV1");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->box.left, pane.CaptionRect.left + 2);
    // Rows count from 0, so the first overlay row lies directly below the pane's eight.
    EXPECT_EQ(t->box.top, pane.CaptionRect.top + 8 * host.LineHeight);
}
