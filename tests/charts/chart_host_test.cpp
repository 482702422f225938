// The chart host's own operations: standard pane ratios, divider drag, study moves between
// panes, overlays kept in step with the main study record, legend hit tests and crosshair
// readouts. Hosts filled by hand, drawing on the recording DC.
#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <variant>
#include <vector>

#include "charts/ChartPane.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/DisplayList.h"
#include "tests/charts/ChartTestHost.h"

namespace {

CChartPane& AddPane(CChartHost& host, int kind, bool shown = true) {
    host.Panes.push_back(std::make_unique<CChartPane>(&host));
    CChartPane& p = *host.Panes.back();
    p.Kind = kind;
    p.Para.SetKind(kind);
    p.Para.SetShown(shown ? 1 : 0);
    return p;
}

double Weight(const CChartHost& host, int i) { return host.Panes[static_cast<size_t>(i)]->Para.GetPaneWeight(); }

std::vector<const pf::LineCmd*> Lines(const pf::RecordingDC& dc) {
    std::vector<const pf::LineCmd*> out;
    for (const pf::Command& c : dc.Commands())
        if (const auto* l = std::get_if<pf::LineCmd>(&c)) out.push_back(l);
    return out;
}

TEST(ChartHostRatios, OneToElevenPanes) {
    // Price pane share by pane count; the studies split the rest evenly.
    const double price[] = {1.0, 2.0 / 3, 0.5, 0.5, 0.5, 1.0 / 3, 1.0 / 3, 0.25, 0.25, 0.2, 0.2};
    for (int n = 1; n <= 11; ++n) {
        ChartTestHost host;
        for (int i = 0; i < n; ++i) AddPane(host, i == 0 ? 1 : 20);
        host.ResetPaneRatios();
        EXPECT_NEAR(Weight(host, 0), price[n - 1], 1e-12) << n;
        double sum = Weight(host, 0);
        for (int i = 1; i < n; ++i) {
            EXPECT_NEAR(Weight(host, i), (1 - price[n - 1]) / (n - 1), 1e-12) << n;
            sum += Weight(host, i);
        }
        EXPECT_NEAR(sum, 1.0, 1e-12) << n;
        // Stacked without gaps or overlaps, inside the chart rectangle.
        for (int i = 2; i < n; ++i)
            EXPECT_EQ(host.Panes[static_cast<size_t>(i)]->Top, host.Panes[static_cast<size_t>(i - 1)]->Bottom);
        EXPECT_LE(host.Panes.back()->Bottom, host.ChartRect.bottom);
    }
}

// Four panes on a chart 0..420 (h = trunc(419 x ratio)): price 3..209, then 209..313,
// 313..365 and 365..417 at ratios 0.5, 0.25, 0.125, 0.125.
void BuildFourPanes(ChartTestHost& host) {
    AddPane(host, 1);
    for (int i = 0; i < 3; ++i) AddPane(host, 20);
    host.ResetPaneRatios();
    host.Panes[1]->Para.SetPaneWeight(0.25);
    host.Panes[2]->Para.SetPaneWeight(0.125);
    host.Panes[3]->Para.SetPaneWeight(0.125);
    host.LayoutPanes();
}

class ChartHostSplitter : public ::testing::Test {
protected:
    void SetUp() override { BuildFourPanes(host); }
    ChartTestHost host;
};

TEST_F(ChartHostSplitter, LineStaysTwentyPixelsInsideBothNeighbours) {
    ASSERT_EQ(host.Panes[1]->Top, 209);
    ASSERT_EQ(host.Panes[2]->Top, 313);
    ASSERT_EQ(host.Panes[2]->Bottom, 365);
    pf::RecordingDC dc(700, 450);
    host.SplitterPane = 2;
    host.SplitterFresh = 1;
    // Limits: above 209 + 20, below 365 - 20, both exclusive.
    for (int y : {229, 345, 100, 400}) host.DrawSplitterLine({50, y}, false, dc);
    EXPECT_TRUE(Lines(dc).empty());
    EXPECT_EQ(host.SplitterFresh, 1);

    host.DrawSplitterLine({50, 230}, false, dc);  // first line: nothing to erase
    host.DrawSplitterLine({60, 344}, false, dc);  // erases 230, draws 344
    host.DrawSplitterLine({60, 400}, false, dc);  // out of range: the line stays at 344
    host.DrawSplitterLine({0, 0}, true, dc);      // release: erases the last line
    const auto lines = Lines(dc);
    ASSERT_EQ(lines.size(), 4u);
    const int ys[] = {230, 230, 344, 344};
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i]->points.front().y, ys[i]);
        EXPECT_EQ(lines[i]->points.front().x, host.ChartRect.left);
        EXPECT_EQ(lines[i]->points.back().x, host.ChartRect.right);
        EXPECT_EQ(lines[i]->rop2, pf::R2_NOTXORPEN);
        EXPECT_EQ(lines[i]->pen.color, 0xFFFFFFu - (host.BackColor ^ host.FrameColor));
    }
    EXPECT_EQ(host.SplitterPoint.y, 344);
    EXPECT_EQ(host.SplitterFresh, 1);

    host.SplitterPane = -1;  // no drag: nothing at all
    host.DrawSplitterLine({50, 300}, true, dc);
    EXPECT_EQ(Lines(dc).size(), 4u);
}

TEST(ChartHostSplitterApply, MovesRatioBetweenTheTwoNeighboursOnly) {
    const struct {
        int pane;
        int y;
        double upper, lower;  // ratios of SplitterPane - 1 and SplitterPane afterwards
    } cases[] = {
        // Down by half of pane 2 (313..365): half of its 0.125 goes up.
        {2, 339, 0.25 + 0.0625, 0.0625},
        // Up into pane 1 (209..313): (313 - 261) / 104 of its 0.25 goes down.
        {2, 261, 0.125, 0.25},
        // First divider up: the price pane (3..209) counts 8 px above its top: 209 - (3 - 8).
        {1, 150, 0.5 - (209.0 - 150) / 214 * 0.5, 0.25 + (209.0 - 150) / 214 * 0.5},
    };
    for (const auto& c : cases) {
        ChartTestHost host;
        BuildFourPanes(host);
        std::vector<double> before;
        for (int i = 0; i < 4; ++i) before.push_back(Weight(host, i));
        host.SplitterPane = c.pane;
        host.SplitterPoint = {50, c.y};
        host.ApplySplitter();
        EXPECT_NEAR(Weight(host, c.pane - 1), c.upper, 1e-12) << c.y;
        EXPECT_NEAR(Weight(host, c.pane), c.lower, 1e-12) << c.y;
        for (int i = 0; i < 4; ++i) {
            if (i == c.pane || i == c.pane - 1) continue;
            EXPECT_EQ(Weight(host, i), before[static_cast<size_t>(i)]) << i;
        }
        host.LayoutPanes();
        EXPECT_NEAR(host.Panes[3]->Bottom, 417, 1);  // the stack keeps its height
    }
}

TEST_F(ChartHostSplitter, NoHeightOrNoDragChangesNothing) {
    host.Panes[2]->SetVerticalExtent(313, 313);  // a pane of no height
    host.SplitterPane = 2;
    host.SplitterPoint = {50, 320};
    host.ApplySplitter();
    EXPECT_EQ(Weight(host, 1), 0.25);
    EXPECT_EQ(Weight(host, 2), 0.125);
    for (int pane : {-1, 0, 4}) {
        host.SplitterPane = pane;
        host.ApplySplitter();
    }
    EXPECT_EQ(Weight(host, 0), 0.5);
    EXPECT_EQ(Weight(host, 3), 0.125);
}

// Price pane, a volume pane with an RSI tab, and a pane whose study was closed.
class ChartHostStudyMove : public ::testing::Test {
protected:
    void SetUp() override {
        AddPane(host, 1);
        CChartPane& volume = AddPane(host, 20);
        volume.Para.SetId(700);
        CChartPara record(24);
        record.SetIntParam(0, 9);
        rsi = volume.AddTabStudy(record);
        ASSERT_NE(rsi, nullptr);
        AddPane(host, 0, false);
        host.ResetPaneRatios();
    }
    void Drag(CChartPane* study, int kind, int source) {
        host.DragStudy = study;
        host.DragStudyKind = kind;
        host.DragSourcePane = source;
    }
    ChartTestHost host;
    CChartPane* rsi = nullptr;
};

TEST_F(ChartHostStudyMove, DropOnAnEmptyPaneReplacesItWithTheSameHeight) {
    const CChartPane* old = host.Panes[2].get();
    const int top = old->Top, bottom = old->Bottom;
    const double weight = Weight(host, 2);
    Drag(rsi, 24, 1);
    ASSERT_TRUE(host.MoveStudyToPane(2));
    const CChartPane& now = *host.Panes[2];
    EXPECT_NE(&now, old);
    EXPECT_EQ(now.Kind, 24);
    EXPECT_EQ(now.Role, 0);
    EXPECT_TRUE(now.IsLive());
    EXPECT_EQ(now.Para.GetIntParam(0), 9);
    EXPECT_TRUE(now.Para.GetStudies().empty());
    EXPECT_EQ(now.Top, top);
    EXPECT_EQ(now.Bottom, bottom);
    EXPECT_EQ(Weight(host, 2), weight);
    // The source pane lost the tab but keeps its own study.
    EXPECT_TRUE(host.Panes[1]->Tabs.empty());
    EXPECT_TRUE(host.Panes[1]->Para.GetStudies().empty());
    EXPECT_TRUE(host.Panes[1]->IsLive());
    EXPECT_EQ(host.DragStudy, nullptr);
}

TEST_F(ChartHostStudyMove, DropOnAShownPaneAddsATabAndAnOwnStudyLeavesItsPaneBlank) {
    CChartPane* volume = host.Panes[1].get();
    volume->RemoveTabStudy(rsi);
    // The volume pane's own study onto the price pane.
    Drag(volume, 20, 1);
    ASSERT_TRUE(host.MoveStudyToPane(0));
    ASSERT_EQ(host.Panes[0]->Tabs.size(), 1u);
    EXPECT_EQ(host.Panes[0]->Tabs[0]->Kind, 20);
    EXPECT_EQ(host.Panes[0]->Para.GetStudies().size(), 1u);
    EXPECT_FALSE(volume->IsLive());
    EXPECT_EQ(host.Panes.size(), 3u);
}

TEST_F(ChartHostStudyMove, RefusedMoves) {
    CChartPane stray(&host);
    const struct {
        CChartPane* study;
        int source;
        int target;
    } cases[] = {
        {nullptr, 1, 2},  // nothing dragged
        {rsi, 1, 1},      // back onto its own pane
        {rsi, 1, 3},      // no such pane
        {rsi, 0, 2},      // not a study of that pane
        {&stray, 1, 2},   // a pointer that is no pane's study
        {rsi, -1, 2},
    };
    for (const auto& c : cases) {
        Drag(c.study, 24, c.source);
        EXPECT_FALSE(host.MoveStudyToPane(c.target)) << c.source << "->" << c.target;
    }
    EXPECT_EQ(host.Panes[1]->Tabs.size(), 1u);
    EXPECT_FALSE(host.Panes[2]->IsLive());
}

TEST(ChartHostOverlays, SyncFollowsTheMainStudyRecord) {
    ChartTestHost host;
    CChartPane& price = AddPane(host, 1);
    price.AddOverlay(CChartPara(36));
    price.AddOverlay(CChartPara(40));
    host.MainStudy.AddOverlay(std::make_shared<CChartPara>(40));
    host.MainStudy.AddOverlay(std::make_shared<CChartPara>(45));
    host.MainStudy.AddOverlay(std::make_shared<CChartPara>(45));  // a duplicate kind shows once
    host.SyncOverlays();
    std::vector<int> kinds, records;
    for (auto& o : price.Overlays) kinds.push_back(o->Kind);
    for (auto& r : price.Para.GetOverlays()) records.push_back(r->GetKind());
    EXPECT_EQ(kinds, (std::vector<int>{40, 45}));
    EXPECT_EQ(records, (std::vector<int>{40, 45}));

    host.MainStudy.ClearOverlays();
    host.SyncOverlays();
    EXPECT_TRUE(price.Overlays.empty());
    EXPECT_TRUE(price.Para.GetOverlays().empty());
}

TEST(ChartHostHitTests, StudyLabelAndVisiblePane) {
    ChartTestHost host;
    CChartPane& price = AddPane(host, 1);
    price.Para.SetId(1);
    price.CaptionLineRect = {0, 5, 100, 20};
    CChartPane& macd = AddPane(host, 18);
    macd.Para.SetId(2);
    macd.CaptionLineRect = {0, 215, 100, 230};
    CChartPane& volume = AddPane(host, 20);
    volume.Para.SetId(3);
    volume.CaptionLineRect = {0, 315, 100, 330};
    CChartPane* tab = volume.AddTabStudy(CChartPara(24));
    tab->Para.SetId(4);
    tab->CaptionLineRect = {100, 315, 200, 330};

    const struct {
        pf::POINT p;
        int pane;
        CChartPane* study;
    } cases[] = {
        {{10, 10}, -1, nullptr},   // the price pane's own entry is not a study
        {{10, 220}, 1, &macd},     // own study of a pane without tabs
        {{10, 320}, -1, nullptr},  // own study of a pane with tabs stays
        {{150, 320}, 2, tab},
        {{300, 320}, -1, nullptr},
    };
    for (const auto& c : cases) {
        CChartPane* study = reinterpret_cast<CChartPane*>(1);
        EXPECT_EQ(host.StudyLabelAt(c.p, &study), c.pane) << c.p.x << "," << c.p.y;
        EXPECT_EQ(study, c.study);
    }

    CChartPane* found = nullptr;
    EXPECT_EQ(host.FindVisiblePane(3, &found), 2);
    EXPECT_EQ(found, &volume);
    macd.Para.SetShown(0);
    EXPECT_EQ(host.FindVisiblePane(2, &found), -1);
    EXPECT_EQ(found, nullptr);
}

// Records the readout calls the host makes.
class ReadoutPane : public CChartPane {
public:
    ReadoutPane(CChartHost* host, int answer) : CChartPane(host), answer_(answer) {}
    int DrawDataWindow(pf::DC&, pf::POINT) override { return answer_; }
    void DrawCaptionValues(pf::DC&, int index) override { values.push_back(index); }
    std::vector<int> values;

private:
    int answer_;
};

TEST(ChartHostCrosshair, ReadoutsOnlyForABarInRange) {
    for (int answer : {-1, 0, 2, 3}) {
        ChartTestHost host;
        for (int d = 1; d <= 3; ++d) host.AddBar(2026, 3, d, 1, 2, 0.5, 1.5);
        for (int i = 0; i < 3; ++i) host.Panes.push_back(std::make_unique<ReadoutPane>(&host, answer));
        pf::RecordingDC dc(700, 450);
        const pf::Font before = dc.GetCurrentFont();
        EXPECT_EQ(host.DrawCrosshairInfo(dc, {30, 40}), answer);
        const bool inRange = answer >= 0 && answer < 3;
        for (int i = 1; i < 3; ++i)
            EXPECT_EQ(static_cast<ReadoutPane&>(*host.Panes[static_cast<size_t>(i)]).values,
                      inRange ? std::vector<int>{answer} : std::vector<int>{})
                << answer;
        EXPECT_TRUE(static_cast<ReadoutPane&>(*host.Panes[0]).values.empty());
        EXPECT_EQ(dc.GetCurrentFont(), before);
    }
}

}  // namespace
