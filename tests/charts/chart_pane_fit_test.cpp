// Pane contents that must fit: date-axis labels over sparse bars, and the pane stack laid out
// from ratios read from a settings file.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "charts/ChartHost.h"
#include "charts/ChartPane.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/DisplayList.h"
#include "tests/charts/ChartTestHost.h"

namespace {

// Pen widths of the vertical lines from the pane's bottom to its top at x.
std::vector<int> GridWidthsAt(const pf::RecordingDC& dc, int x) {
    std::vector<int> widths;
    for (const pf::Command& c : dc.Commands())
        if (const auto* l = std::get_if<pf::LineCmd>(&c))
            if (l->points.size() == 2 && l->points[0].x == x && l->points[1].x == x)
                widths.push_back(l->pen.width);
    return widths;
}

std::vector<const pf::TextCmd*> ByLeft(const pf::RecordingDC& dc) {
    std::vector<const pf::TextCmd*> texts = pf::FindText(dc.List());
    std::sort(texts.begin(), texts.end(),
              [](const pf::TextCmd* a, const pf::TextCmd* b) { return a->box.left < b->box.left; });
    return texts;
}

bool Has(const std::vector<const pf::TextCmd*>& texts, const std::string& s) {
    return std::any_of(texts.begin(), texts.end(), [&](const pf::TextCmd* t) { return t->text == s; });
}

}  // namespace

TEST(ChartPaneDateAxisFit, SparseBarsLabelsNeverTouch) {
    ChartTestHost host;
    host.PeriodCode = 1;
    host.BarMinutes = 5;
    host.BarSpacing = 8;
    host.VisibleBarCount = 75;
    // A regular afternoon, then trades hours apart overnight, then the next session.
    for (int k = 0; k < 24; ++k) host.AddBar(2026, 12, 14, 15 + k / 12, k % 12 * 5, 10, 11, 9, 10);
    const int night[][3] = {{14, 17, 0}, {14, 18, 2}, {14, 19, 23}, {15, 5, 7},
                            {15, 6, 2},  {15, 7, 0},  {15, 8, 0},   {15, 9, 0}};
    for (auto& b : night) host.AddBar(2026, 12, b[0], b[1], b[2], 10, 11, 9, 10);
    for (int k = 0; k < 19; ++k) {
        const int minutes = 9 * 60 + 30 + k * 5;
        host.AddBar(2026, 12, 15, minutes / 60, minutes % 60, 10, 11, 9, 10);
    }
    host.FirstVisibleBar = 0;
    CChartPane pane(&host);
    pane.SetVerticalExtent(10, 300);
    pf::RecordingDC dc(700, 450);
    pane.DrawDateAxis(dc, true);

    const auto texts = ByLeft(dc);
    ASSERT_GE(texts.size(), 3u);
    for (size_t i = 1; i < texts.size(); ++i)
        EXPECT_GE(texts[i]->box.left, texts[i - 1]->box.right + CChartPane::kDateLabelGap)
            << texts[i - 1]->text << " / " << texts[i]->text;
    // The new day wins its place over the hour labels crowding it.
    EXPECT_TRUE(Has(texts, "Dec 15"));
    EXPECT_TRUE(Has(texts, "10:00"));
    auto barX = [&](int i) { return pane.BarToX(i) + (host.BarSpacing - host.BarGap) / 2; };
    // The day line stays; a plain hour label skipped for room draws no grid line.
    EXPECT_EQ(GridWidthsAt(dc, barX(27)), std::vector<int>{3});
    EXPECT_TRUE(GridWidthsAt(dc, barX(25)).empty());
    EXPECT_TRUE(GridWidthsAt(dc, barX(31)).empty());
}

TEST(ChartPaneDateAxisFit, ADayPerBarKeepsEveryDayLine) {
    // One trade a day on a one-minute chart: every bar is a forced day label.
    ChartTestHost host;
    host.PeriodCode = 1;
    host.BarMinutes = 1;
    host.BarSpacing = 8;
    for (int d = 1; d <= 20; ++d) host.AddBar(2026, 3, d, 12, 0, 10, 11, 9, 10);
    host.FirstVisibleBar = 1;
    CChartPane pane(&host);
    pane.SetVerticalExtent(10, 300);
    pf::RecordingDC dc(700, 450);
    pane.DrawDateAxis(dc, true);

    const auto texts = ByLeft(dc);
    ASSERT_GE(texts.size(), 2u);
    for (size_t i = 1; i < texts.size(); ++i)
        EXPECT_GE(texts[i]->box.left, texts[i - 1]->box.right + CChartPane::kDateLabelGap)
            << texts[i - 1]->text << " / " << texts[i]->text;
    for (int i = 2; i < 20; ++i)
        EXPECT_EQ(GridWidthsAt(dc, pane.BarToX(i) + (host.BarSpacing - host.BarGap) / 2),
                  std::vector<int>{3})
            << i;
}

TEST(ChartHostLayoutFit, RatiosFromAFileFitTheChart) {
    const struct Case {
        const char* name;
        std::vector<double> ratios;
    } cases[] = {{"sum 1", {0.5, 0.25, 0.25}},
                 {"sum 2.5", {1.5, 0.5, 0.5}},
                 {"below 1", {0.3, 0.1, 0.1}},
                 {"one zero", {0.6, 0.0, 0.4}},
                 {"negative", {0.8, -0.2, 0.4}},
                 {"alone, above 1", {3.0}},
                 {"sum beyond the largest double", {1.7e308, 1.7e308, 0.5}}};
    for (const Case& c : cases) {
        ChartTestHost host;  // chart rect 0..420
        host.DateAxisHeight = 15;
        for (double r : c.ratios) {
            host.Panes.push_back(std::make_unique<CChartPane>(&host));
            host.Panes.back()->Para.SetPaneWeight(r);
        }
        host.LayoutPanes();

        const int usable = host.ChartRect.bottom - host.ChartRect.top - 1;
        double sum = 0;
        for (auto& p : host.Panes) sum += p->Para.GetPaneWeight();
        EXPECT_NEAR(sum, 1.0, 1e-9) << c.name;
        EXPECT_GE(host.Panes[0]->Top, host.ChartRect.top) << c.name;
        for (size_t i = 0; i < host.Panes.size(); ++i) {
            const CChartPane& p = *host.Panes[i];
            EXPECT_GT(p.Bottom - p.Top, 20) << c.name << " pane " << i;
            if (i > 0) {
                const int above = host.Panes[i - 1]->Bottom + (i == 1 ? host.DateAxisHeight : 0);
                EXPECT_GE(p.Top, above) << c.name << " pane " << i;
            }
        }
        // The stack fills the chart: no band lost under the last pane, nothing below it.
        const int end = host.Panes.back()->Bottom + (host.Panes.size() == 1 ? host.DateAxisHeight : 0);
        EXPECT_LE(end, usable) << c.name;
        EXPECT_GE(end, usable - static_cast<int>(c.ratios.size())) << c.name;
    }

    // Ratios that add up to 1 keep their exact rows.
    ChartTestHost host;
    host.DateAxisHeight = 15;
    for (double r : {0.5, 0.25, 0.25}) {
        host.Panes.push_back(std::make_unique<CChartPane>(&host));
        host.Panes.back()->Para.SetPaneWeight(r);
    }
    host.LayoutPanes();
    EXPECT_EQ(host.Panes[0]->Bottom, 209 - 15);
    EXPECT_EQ(host.Panes[1]->Top, 209);
    EXPECT_EQ(host.Panes[2]->Bottom, 417);
    // Scaled ratios keep their proportions: 3:1:1 of 2.5.
    ChartTestHost big;
    for (double r : {1.5, 0.5, 0.5}) {
        big.Panes.push_back(std::make_unique<CChartPane>(&big));
        big.Panes.back()->Para.SetPaneWeight(r);
    }
    big.LayoutPanes();
    EXPECT_NEAR(big.Panes[0]->Para.GetPaneWeight(), 0.6, 1e-12);
    EXPECT_NEAR(big.Panes[2]->Para.GetPaneWeight(), 0.2, 1e-12);
}
