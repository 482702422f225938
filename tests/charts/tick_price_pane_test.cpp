// The tick chart's price pane on the recording DC, with a host filled by hand: the range
// margin, the close line, the data window, the last-value marker and the caption line.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "chartdata/ChartSingleQuote.h"
#include "charts/TickPricePane.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/DisplayList.h"
#include "tests/charts/ChartTestHost.h"

namespace {

constexpr pf::COLORREF kDown = 0x0000AA;
constexpr pf::COLORREF kUp = 0x00AA00;
constexpr pf::COLORREF kGreen = 0x00FF00;
constexpr pf::COLORREF kBlue = 0xFF0000;
constexpr pf::COLORREF kWhite = 0xFFFFFF;

// The market clock of the tests: a fixed day, so the data window's date is known.
struct FixedClock : IChartMarketClock {
    pf::LocalDateTime MarketNow(std::string_view) const override {
        pf::LocalDateTime t;
        t.year = 2026;
        t.month = 3;
        t.day = 4;
        return t;
    }
};

struct Fixture {
    ChartTestHost host;
    CTickPricePane pane{&host};
    pf::RecordingDC dc{700, 450};
    FixedClock clock;
    Fixture() {
        host.DownColor = kDown;
        host.UpColor = kUp;
        host.ChartStyle = 3;
        pane.SetVerticalExtent(10, 300);
        SetChartMarketClock(&clock);
    }
    ~Fixture() { SetChartMarketClock(nullptr); }
    // A tick: one price, with its volume and time text.
    CChartSingleQuote& Tick(double price, uint32_t volume = 100) {
        auto& b = host.AddBar(2026, 1, 5, 9, 30, price, price, price, price, volume);
        b.SetTimeText("09:30:15");
        return b;
    }
    std::vector<const pf::TextCmd*> Texts() const {
        std::vector<const pf::TextCmd*> out;
        for (auto& c : dc.Commands())
            if (auto* t = std::get_if<pf::TextCmd>(&c)) out.push_back(t);
        return out;
    }
    const pf::TextCmd* Text(const std::string& s) const {
        for (auto* t : Texts())
            if (t->text == s) return t;
        return nullptr;
    }
    std::vector<const pf::FillCmd*> Fills() const {
        std::vector<const pf::FillCmd*> out;
        for (auto& c : dc.Commands())
            if (auto* f = std::get_if<pf::FillCmd>(&c)) out.push_back(f);
        return out;
    }
    // The lines in the down colour, joined into one path.
    std::vector<pf::POINT> ClosePath() const {
        std::vector<pf::POINT> path;
        for (auto& c : dc.Commands())
            if (auto* l = std::get_if<pf::LineCmd>(&c); l && l->pen.color == kDown) {
                EXPECT_TRUE(path.empty() || path.back() == l->points.front());
                path.insert(path.end(), l->points.begin() + (path.empty() ? 0 : 1), l->points.end());
            }
        return path;
    }
    // x inside the slot of visible bar k.
    int SlotX(int k) const { return host.PlotLeft + 2 + k * host.BarSpacing + 1; }
};

TEST(TickPricePane, RangeMarginDecimalAndFractions) {
    struct Case {
        int denominator;
        double low, high;
        double expectMin, expectMax;
    };
    const Case cases[] = {
        {1, 9.00, 12.00, 8.00, 13.00},          // a third of 3.00 is 1.00
        {1, 10.00, 10.10, 9.96, 10.14},         // 0.0333.. rounded up to a cent
        {1, 10.00, 10.00, 9.99, 10.01},         // a flat range still gets a cent
        {32, 10.00, 10.75, 9.875, 10.875},      // 0.5 .. 1: an eighth
        {32, 10.00, 10.50, 9.875, 10.625},
        {32, 10.00, 10.25, 9.9375, 10.3125},    // below 0.5: a sixteenth
        {32, 10.00, 12.00, 9.00, 13.00},        // above 1: one
    };
    for (const Case& c : cases) {
        Fixture f;
        f.host.PriceDenominator = c.denominator;
        f.Tick(c.low);
        f.Tick(c.high);
        ASSERT_TRUE(f.pane.FitValueRange());
        EXPECT_NEAR(f.pane.MinValue, c.expectMin, 1e-9) << c.denominator << " " << c.low << ".." << c.high;
        EXPECT_NEAR(f.pane.MaxValue, c.expectMax, 1e-9) << c.denominator << " " << c.low << ".." << c.high;
    }
    // Only the visible bars count; nothing to fit without data or past the bars.
    Fixture f;
    f.Tick(50.0);
    f.Tick(9.0);
    f.Tick(12.0);
    f.host.FirstVisibleBar = 1;
    ASSERT_TRUE(f.pane.FitValueRange());
    EXPECT_NEAR(f.pane.MaxValue, 13.0, 1e-9);
    f.host.FirstVisibleBar = 3;
    EXPECT_FALSE(f.pane.FitValueRange());
    f.host.FirstVisibleBar = 0;
    f.host.IsValid = 0;
    EXPECT_FALSE(f.pane.FitValueRange());
}

TEST(TickPricePane, CloseLineJoinsEveryVisibleTickAtItsSlotCentre) {
    Fixture f;
    for (double p : {10.0, 10.5, 10.25, 11.0}) f.Tick(p);
    f.host.VisibleBarCount = 3;
    f.pane.DrawPrices(f.dc);   // close-line style
    const std::vector<pf::POINT> path = f.ClosePath();
    ASSERT_EQ(path.size(), 3u);   // the page holds three ticks; the fourth is not drawn
    const int centre = (f.host.BarSpacing - f.host.BarGap) / 2;
    for (int k = 0; k < 3; ++k) EXPECT_EQ(path[static_cast<size_t>(k)].x, f.host.PlotLeft + 2 + k * 6 + centre);
    EXPECT_EQ(path[0].y, f.pane.PriceToY(10.0));
    EXPECT_EQ(path[2].y, f.pane.PriceToY(10.25));
}

// Squeezed to pixel columns of several ticks each, the line covers exactly the pixels of a
// segment through every tick, with at most four points a column.
TEST(TickPricePane, AFittedCloseLineKeepsThePixelsOfTheTickByTickLine) {
    struct Case {
        const char* name;
        unsigned seed;
        std::vector<int> newest;   // the closes of the newest column, in cents above 10.00
    };
    // 96 ticks: eight a column, the newest column holding the last four. The others are drawn
    // from the seed, with flat runs and repeated extremes among them.
    const Case cases[] = {
        {"the newest column ends inside", 1, {5, 0, 9, 4}},
        {"the newest column ends on an extreme it reached before", 2, {5, 0, 9, 0}},
        {"the newest column ends on an extreme reached once", 3, {5, 4, 6, 9}},
        {"a flat newest column", 4, {3, 3, 3, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> cents;
        unsigned r = c.seed;
        while (cents.size() < 92) {
            r = r * 1103515245u + 12345u;
            const int v = static_cast<int>((r >> 16) % 10);
            const int repeat = 1 + static_cast<int>((r >> 8) % 3);
            for (int k = 0; k < repeat && cents.size() < 92; ++k) cents.push_back(v);
        }
        cents.insert(cents.end(), c.newest.begin(), c.newest.end());
        ChartTestHost host(0, 0, 28, 120);
        host.DownColor = kDown;
        host.ChartStyle = 3;
        host.FitMode = 1;
        host.BarSpacing = 1;
        host.BarGap = 0;
        CTickPricePane pane(&host);
        pane.SetVerticalExtent(10, 110);
        for (int v : cents) host.AddBar(2026, 1, 5, 9, 30, 10 + v / 100.0, 10 + v / 100.0, 10 + v / 100.0, 10 + v / 100.0, 100);
        const int n = static_cast<int>(cents.size());
        host.VisibleBarCount = n;
        ASSERT_EQ(host.CompressedColumnCount(), 12);
        pf::RecordingDC dc(60, 140);
        pane.DrawPrices(dc);

        pf::DisplayList drawn;
        std::vector<pf::POINT> points;
        for (auto& cmd : dc.Commands())
            if (auto* l = std::get_if<pf::LineCmd>(&cmd); l && l->pen.color == kDown) {
                drawn.commands.push_back(cmd);
                points.insert(points.end(), l->points.begin(), l->points.end());
            }
        // The line through every tick at its squeezed column.
        pf::RecordingDC reference(60, 140);
        reference.SelectObject(pf::Pen(pf::PS_SOLID, 0, kDown));
        for (int i = 0; i < n; ++i) {
            const int column = static_cast<int>(std::floor(i / host.BarsPerSlot() + 0.5));
            const pf::POINT p{pane.BarToX(column), pane.PriceToY(10 + cents[static_cast<size_t>(i)] / 100.0)};
            if (i == 0)
                reference.MoveTo(p.x, p.y);
            else
                reference.LineTo(p.x, p.y);
        }
        int inked = 0;
        // The plot's columns lie at x 2 to 14.
        for (int y = 0; y < 140; ++y)
            for (int x = 0; x < 20; ++x) {
                const pf::COLORREF want = pf::ColorAt(reference.List(), {x, y}, kWhite);
                inked += want == kDown;
                ASSERT_EQ(pf::ColorAt(drawn, {x, y}, kWhite), want) << x << "," << y;
            }
        EXPECT_GT(inked, 60);
        // No column holds more than four points (the newest one, drawn tick by tick, aside).
        std::map<int, int> perColumn;
        for (const pf::POINT& p : points) ++perColumn[p.x];
        perColumn.erase(std::prev(perColumn.end()));
        EXPECT_EQ(perColumn.size(), 12u);
        for (const auto& [x, count] : perColumn) EXPECT_LE(count, 4) << "column " << x;
    }
}

TEST(TickPricePane, ReadoutInCandleStyle) {
    struct Case {
        uint32_t volume;
        const char* text;
    };
    const Case cases[] = {{1000000, "1000000"}, {1000001, "1.00M"}, {2500000, "2.50M"}};
    for (const Case& c : cases) {
        Fixture g;
        g.host.ChartStyle = 2;
        g.Tick(10.0);
        auto& candle = g.host.AddBar(2026, 1, 5, 9, 31, 10.5, 11.0, 10.0, 10.25, c.volume);
        candle.SetTimeText("09:31:00");
        g.pane.LayoutCaptionRect(g.dc);
        g.dc.Clear();
        EXPECT_EQ(g.pane.LegendLineCount(), 8);
        EXPECT_EQ(g.pane.DrawReadout(g.dc, {g.SlotX(1), 50}), 1);
        EXPECT_NE(g.Text(c.text), nullptr) << c.text;
        EXPECT_NE(g.Text("20260304 09:31:00"), nullptr);   // the market's day, the bar's time
        EXPECT_NE(g.Text("10.5000"), nullptr);
        // The candle's own change (close less open), in the down colour while negative.
        const auto* ch = g.Text("-0.2500");
        ASSERT_NE(ch, nullptr);
        EXPECT_EQ(ch->color, kDown);
        ASSERT_NE(g.Text("-2.3810"), nullptr);
        EXPECT_EQ(g.Text("10.2500")->color, g.host.TipTextColor);
        const auto* op = g.Text("Op:");
        const auto* pct = g.Text("%CH:");
        ASSERT_NE(op, nullptr);
        ASSERT_NE(pct, nullptr);
        EXPECT_EQ(op->box.right, pct->box.right);   // labels end in one column
        EXPECT_EQ(op->box.top, g.pane.CaptionRect.top + g.host.LineHeight);
    }
}

TEST(TickPricePane, ReadoutInCloseLineStyleAndItsMisses) {
    Fixture f;
    f.Tick(10.0, 1000001);
    f.Tick(10.25, 300);
    f.pane.LayoutCaptionRect(f.dc);
    f.dc.Clear();
    EXPECT_EQ(f.pane.LegendLineCount(), 3);
    EXPECT_EQ(f.pane.DrawReadout(f.dc, {f.SlotX(0), 50}), 0);
    EXPECT_NE(f.Text("1000001"), nullptr);   // no millions in close-line style
    EXPECT_NE(f.Text("10.0000"), nullptr);
    const auto* date = f.Text("20260304 09:30:15");
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(date->box.left, f.pane.CaptionRect.left + 1);
    const auto* c = f.Text("C:");
    const auto* vol = f.Text("VOL:");
    ASSERT_NE(c, nullptr);
    ASSERT_NE(vol, nullptr);
    EXPECT_EQ(c->box.right, vol->box.right);

    // Misses: left of the first slot, past the newest bar, no data.
    f.dc.Clear();
    EXPECT_EQ(f.pane.DrawReadout(f.dc, {f.host.PlotLeft + 1, 50}), -1);
    EXPECT_EQ(f.pane.DrawReadout(f.dc, {f.SlotX(2), 50}), -1);
    f.host.FirstVisibleBar = 1;
    EXPECT_EQ(f.pane.DrawReadout(f.dc, {f.SlotX(1), 50}), -1);
    EXPECT_EQ(f.pane.DrawReadout(f.dc, {f.SlotX(0), 50}), 1);
    f.dc.Clear();
    f.host.IsValid = 0;
    EXPECT_EQ(f.pane.DrawReadout(f.dc, {f.SlotX(0), 50}), -1);
    EXPECT_TRUE(f.Texts().empty());

    // A box taller than the pane: the bar is answered, nothing drawn.
    f.host.IsValid = 1;
    f.pane.SetVerticalExtent(10, 30);
    f.dc.Clear();
    EXPECT_EQ(f.pane.DrawReadout(f.dc, {f.SlotX(0), 20}), 1);
    EXPECT_TRUE(f.Texts().empty());
}

TEST(TickPricePane, LastValueMarkerColours) {
    struct Case {
        const char* name;
        int style;
        double prevClose, open, close;
        pf::COLORREF box, text;
    };
    const Case cases[] = {
        {"line rising", 3, 10.0, 10.0, 10.5, kGreen, kBlue},
        {"line falling", 3, 10.5, 10.5, 10.0, kDown, kWhite},
        {"line unchanged", 3, 10.0, 10.0, 10.0, kGreen, kBlue},
        {"candle unchanged", 2, 9.0, 10.0, 10.0, kGreen, kBlue},
        {"candle below its open", 2, 9.0, 10.5, 10.0, kDown, kWhite},   // above the previous close
    };
    for (const Case& c : cases) {
        Fixture f;
        f.host.ChartStyle = c.style;
        f.host.LegendBox = 1;
        f.host.AddBar(2026, 1, 5, 9, 30, c.prevClose, c.prevClose, c.prevClose, c.prevClose);
        f.host.AddBar(2026, 1, 5, 9, 31, c.open, std::max(c.open, c.close), std::min(c.open, c.close), c.close);
        ASSERT_TRUE(f.pane.FitValueRange());
        f.dc.Clear();
        EXPECT_EQ(f.pane.DrawLastValueMarker(f.dc, 0), 0) << c.name;
        const auto fills = f.Fills();
        ASSERT_EQ(fills.size(), 1u) << c.name;
        EXPECT_EQ(fills[0]->brush.color, c.box) << c.name;
        EXPECT_EQ(fills[0]->rc.left, f.host.PlotRight + 2) << c.name;
        const auto texts = f.Texts();
        ASSERT_EQ(texts.size(), 1u) << c.name;
        EXPECT_EQ(texts[0]->color, c.text) << c.name;
        EXPECT_EQ(texts[0]->text.substr(0, 2), "<<") << c.name;
    }
    // One tick in close-line style has nothing to compare with; no ticks, nothing at all.
    Fixture f;
    f.host.LegendBox = 1;
    EXPECT_EQ(f.pane.DrawLastValueMarker(f.dc, 0), 0);
    f.Tick(10.0);
    ASSERT_TRUE(f.pane.FitValueRange());
    EXPECT_EQ(f.pane.DrawLastValueMarker(f.dc, 0), 0);
    EXPECT_TRUE(f.dc.Commands().empty());

    // The marker text: two decimals from 100 on; the box stays inside the pane.
    f.Tick(150.0);
    ASSERT_TRUE(f.pane.FitValueRange());
    f.pane.MaxValue = 150.0;   // the newest close on the pane's top edge
    f.dc.Clear();
    f.pane.DrawLastValueMarker(f.dc, 0);
    ASSERT_NE(f.Text("<<150.00"), nullptr);
    EXPECT_GE(f.Fills()[0]->rc.top, f.pane.Top);
}

TEST(TickPricePane, CaptionCloseDecimalsSwitchAtOneHundred) {
    struct Case {
        double low, high;
        const char* close;
    };
    // Visible minimum after the margin: 99.79 (below 100) and 100.34.
    const Case cases[] = {{99.95, 100.40, "100.4000"}, {100.50, 101.00, "101.00"}};
    for (const Case& c : cases) {
        Fixture f;
        f.Tick(c.low);
        f.Tick(c.high);
        ASSERT_TRUE(f.pane.FitValueRange());
        const int end = f.pane.DrawCaptionLine(f.dc, 0);   // legend box off: the caption line
        const auto* close = f.Text(c.close);
        ASSERT_NE(close, nullptr) << c.close;
        const auto* caption = f.Text("MSFT: ");
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(caption->box.left, f.host.PlotLeft + 4);
        EXPECT_EQ(close->box.left, caption->box.right);
        EXPECT_EQ(end, close->box.right);
        EXPECT_EQ(f.pane.CaptionLineRect.right, end);
    }
}

}  // namespace
