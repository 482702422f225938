// Marks of the price pane's overlays drawn in a pass: candlestick patterns (which labels, their
// colours, the newest bar left bare), reversal signals (the families of a mask, the two newest
// bars) and pivot levels against the pane's value range.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "chartdata/CandlePattern.h"
#include "chartdata/ChartDataService.h"
#include "charts/PricePane.h"
#include "charts/StudyPane.h"
#include "platform/gdi/DisplayList.h"
#include "tests/charts/ChartTestHost.h"

namespace {

constexpr pf::COLORREF kC0 = 0x000011, kC1 = 0x000022, kC2 = 0x000033, kC3 = 0x000044, kC4 = 0x000055;
constexpr pf::COLORREF kI0 = 0x110000, kI1 = 0x220000, kI2 = 0x330000;

struct Mark {
    std::string text;
    pf::COLORREF colour;
    int y;
};

class MarksTest : public ::testing::Test {
protected:
    ChartTestHost host;
    CPricePane* price = nullptr;

    void SetUp() override {
        for (int d = 1; d <= 6; ++d) host.AddBar(2026, 3, d, 10, 12 + d * 0.1, 8 - d * 0.1, 11);
        host.VisibleBarCount = 100;
        auto p = std::make_unique<CPricePane>(&host, 1);
        price = p.get();
        price->SetVerticalExtent(10, 300);
        price->MaxValue = 14;
        price->MinValue = 6;
        host.Panes.push_back(std::move(p));
    }
    std::unique_ptr<CStudyPane> Overlay(int kind) {
        auto& rec = host.OverlayDefaults[static_cast<size_t>(kind)];
        rec.FromPara(CChartPara(kind));
        for (int i = 0; i < 6; ++i) rec.SetColor(i, std::array{kC0, kC1, kC2, kC3, kC4, kC4}[static_cast<size_t>(i)]);
        auto o = std::make_unique<CStudyPane>(&host, kind, 2);
        o->SetVerticalExtent(10, 300);
        o->SetValueRange(14, 6);
        return o;
    }
    static std::vector<Mark> Marks(const pf::RecordingDC& dc) {
        std::vector<Mark> out;
        for (const pf::TextCmd* t : pf::FindText(dc.List())) out.push_back({t->text, t->color, t->box.top});
        return out;
    }
    // Whether the price pane redrew some bar in the colour.
    static bool BarDrawnIn(const pf::RecordingDC& dc, pf::COLORREF colour) {
        for (const auto& c : dc.Commands())
            if (auto* l = std::get_if<pf::LineCmd>(&c); l && l->pen.color == colour) return true;
        return false;
    }
};

TEST_F(MarksTest, PatternsShowEnabledLabelsInTheirDirectionsColourAndSkipTheNewestBar) {
    auto o = Overlay(38);
    host.OverlayDefaults[38].SetInt(0, 0x1 | 0x10 | 0x100);  // Dark Cloud, Doji, Engulfing
    host.OverlayDefaults[38].SetInt(1, 0x100);               // Shooting Star
    o->Patterns.resize(6);
    o->Patterns[0].SetText("Bearish,Reversal,Dark Cloud Cover,2, (R)");
    o->Patterns[1].SetText("Bullish,Reversal,Engulfing,2, (R)");
    o->Patterns[2].SetText("Indecision,Indecision,Doji,1, (I)");
    o->Patterns[3].SetText("Bullish,Reversal,Hammer,1, (R)");    // never shown
    o->Patterns[4].SetText("Bearish,Reversal,Harami,2, (R)");    // bit not set
    o->Patterns[5].SetText("Bearish,Reversal,Shooting Star,1, (R)");  // the newest bar
    pf::RecordingDC dc(800, 500);
    o->DrawStudy(dc, 0);
    const auto marks = Marks(dc);
    ASSERT_EQ(marks.size(), 3u);
    EXPECT_EQ(marks[0].text, "Dark Cloud Cover (R)");
    EXPECT_EQ(marks[0].colour, kC0);
    EXPECT_EQ(marks[0].y, o->ValueToY(host.PriceBars[0].GetLow()));  // the pass starts below
    EXPECT_EQ(marks[1].text, "Engulfing (R)");
    EXPECT_EQ(marks[1].colour, kC1);
    EXPECT_EQ(marks[2].text, "Doji (I)");
    EXPECT_EQ(marks[2].colour, kC2);
    for (pf::COLORREF c : {kC0, kC1, kC2}) EXPECT_TRUE(BarDrawnIn(dc, c)) << c;

    // Tips carry the whole record of an enabled pattern only.
    std::string tip;
    EXPECT_EQ(o->GetPatternTip(1, tip), 1);
    EXPECT_EQ(tip, "Bullish,Reversal,Engulfing,2, (R)");
    EXPECT_EQ(o->GetPatternTip(5, tip), 1);  // the newest bar has a tip, not a mark
    EXPECT_EQ(o->GetPatternTip(3, tip), 0);
    EXPECT_EQ(tip, "");
    EXPECT_EQ(o->GetPatternTip(4, tip), 0);
    EXPECT_EQ(o->GetPatternTip(6, tip), 0);
}

TEST_F(MarksTest, OnlyTheBarsOfThePageAreMarked) {
    auto o = Overlay(38);
    host.OverlayDefaults[38].SetInt(0, 0x10);
    o->Patterns.resize(6);
    for (auto& p : o->Patterns) p.SetText("Indecision,Indecision,Doji,1, (I)");
    host.VisibleBarCount = 2;  // bars 3 and 4 of a pass from 3
    pf::RecordingDC dc(800, 500);
    o->DrawStudy(dc, 3);
    EXPECT_EQ(Marks(dc).size(), 2u);
}

TEST_F(MarksTest, SignalMaskSixtyThreeShowsEveryFamilyAndTheTwoNewestBarsStayBare) {
    auto o = Overlay(39);
    auto& rec = host.OverlayDefaults[39];
    rec.SetDouble(0, 63);
    rec.SetInt(0, static_cast<int32_t>(kI0));
    rec.SetInt(1, static_cast<int32_t>(kI1));
    rec.SetInt(2, static_cast<int32_t>(kI2));
    o->Signals.resize(6);
    for (auto& f : o->Signals)
        for (int k = 0; k < CCandleFlags::kSignalCount; ++k) f.Set(k, 1);
    o->Signals[1] = CCandleFlags();  // nothing fires: no mark
    o->Signals[2] = CCandleFlags();
    o->Signals[2].Set(CCandleFlags::kCprBuy, 1);
    o->Signals[2].Set(CCandleFlags::kKrSell, 1);
    host.PlotRight = 1400;  // room for the longest text: not cut
    pf::RecordingDC dc(1500, 500);
    o->DrawStudy(dc, 0);
    const auto marks = Marks(dc);
    ASSERT_EQ(marks.size(), 3u);  // bars 0, 2, 3; never 4 or 5
    EXPECT_EQ(marks[0].text,
              "IRsell IRbuy HRsell HRbuy KRsell KRbuy PPRsell PPRbuy OCRsell OCRbuy CPRsell CPRbuy ");
    EXPECT_EQ(marks[0].colour, kI0);  // the last family added: IR
    EXPECT_EQ(marks[1].text, "KRsell CPRbuy ");
    EXPECT_EQ(marks[1].colour, kI2);
    EXPECT_EQ(marks[2].colour, kI0);
}

TEST_F(MarksTest, SignalFamiliesFollowTheirBits) {
    auto o = Overlay(39);
    o->Signals.resize(1);
    for (int k = 0; k < CCandleFlags::kSignalCount; ++k) o->Signals[0].Set(k, 1);
    struct Case {
        int mask;
        const char* text;
    } const cases[] = {
        {0x1, "CPRsell CPRbuy "}, {0x2, "OCRsell OCRbuy "}, {0x4, "PPRsell PPRbuy "},
        {0x8, "KRsell KRbuy "},   {0x10, "HRsell HRbuy "},  {0x20, "IRsell IRbuy "},
        {0x0, ""},
    };
    for (const Case& c : cases) {
        host.OverlayDefaults[39].SetDouble(0, c.mask + 0.7);  // truncated
        EXPECT_EQ(o->GetSignalText(0), c.text) << c.mask;
    }
}

// Pivot levels come from the chart data service for the chart's symbol.
class PivotMarksTest : public MarksTest {
protected:
    const pf::HWND window = pf::HWND::FromValue(0x7E51);
    int period = 61;
    double levels[5] = {};

    void SetUp() override {
        MarksTest::SetUp();
        host.Symbol = "USPVTMK";
        g_ChartDataService.Subscribe(host.Symbol.c_str(), 1, window, &period);
        // The second row (10, 12, 8, 11) gives P = 31 / 3, R1 = 2P - 8, R2 = P + 4, S1 = 2P - 12, S2 = P - 4.
        const std::string frame = "\x01]" + host.Symbol + ",x,1,2,3,4,10,12,8,11,5,6,7,9,0,0,0,0\x03";
        short len = static_cast<short>(frame.size());
        g_ChartDataService.OnServerReply(frame.c_str(), &len, 1, ']');
        ASSERT_EQ(g_ChartDataService.GetPivotLevels(host.Symbol.c_str(), levels, 0), 1);
    }
    void TearDown() override { g_ChartDataService.Unsubscribe(host.Symbol.c_str(), 1, window, &period); }

    std::vector<Mark> Draw(CStudyPane& o) {
        pf::RecordingDC dc(800, 500);
        o.DrawStudy(dc, 0);
        return Marks(dc);
    }
};

TEST_F(PivotMarksTest, LevelsInsideTheRangeIncludingItsEndsAreDrawn) {
    auto o = Overlay(51);
    host.OverlayDefaults[51].SetInt(1, 0x1F);
    host.OverlayDefaults[51].SetInt(0, static_cast<int32_t>(kI0));
    host.OverlayDefaults[51].SetInt(2, static_cast<int32_t>(kI2));
    host.OverlayDefaults[51].SetDouble(1, 0);
    const double r1 = levels[0], s2 = levels[4];
    o->SetValueRange(r1, s2);  // R1 at the maximum, S2 at the minimum, R2 above
    pf::RecordingDC dc(800, 500);
    o->DrawStudy(dc, 0);
    const auto marks = Marks(dc);
    ASSERT_EQ(marks.size(), 4u);
    EXPECT_EQ(marks[0].text, "(R1)12.67");
    EXPECT_EQ(marks[1].text, "(P)10.33");
    EXPECT_EQ(marks[2].text, "(S1)8.67");
    EXPECT_EQ(marks[3].text, "(S2)6.33");
    // Label colours 0, 2, 3, 4; line pens colour 0, colour 2, integer 0, integer 2.
    EXPECT_EQ(marks[0].colour, kC0);
    EXPECT_EQ(marks[1].colour, kC2);
    EXPECT_EQ(marks[2].colour, kC3);
    EXPECT_EQ(marks[3].colour, kC4);
    for (pf::COLORREF c : {kC0, kC2, kI0, kI2}) EXPECT_TRUE(BarDrawnIn(dc, c)) << c;
    const int yR1 = o->ValueToY(r1);
    for (const auto& cmd : dc.Commands())
        if (auto* l = std::get_if<pf::LineCmd>(&cmd); l && l->pen.color == kC0) {
            EXPECT_EQ(l->points.front().y, yR1);
            EXPECT_EQ(l->points.front().x, host.PlotLeft + 2);
            EXPECT_EQ(l->points.back().x, host.PlotRight);
        }
    EXPECT_EQ(marks[0].y, yR1 - host.TextHeight / 2);

    // A cent below R1 as the maximum: R1 is no longer drawn (no clamping to the edge).
    o->SetValueRange(r1 - 0.01, s2);
    EXPECT_EQ(Draw(*o).size(), 3u);
    // The mask picks levels; the set selects the other arithmetic.
    host.OverlayDefaults[51].SetInt(1, 0x4);
    o->SetValueRange(20, 0);
    auto only = Draw(*o);
    ASSERT_EQ(only.size(), 1u);
    EXPECT_EQ(only[0].text, "(P)10.33");
    host.OverlayDefaults[51].SetDouble(1, 1.9);  // set 1: (6 + 7 + 9 + 10) / 4
    only = Draw(*o);
    ASSERT_EQ(only.size(), 1u);
    EXPECT_EQ(only[0].text, "(P)8.00");
}

TEST_F(PivotMarksTest, NoPivotDataDrawsNothing) {
    auto o = Overlay(51);
    host.OverlayDefaults[51].SetInt(1, 0x1F);
    o->SetValueRange(100, 0);
    host.Symbol = "USNOPIVOT";
    EXPECT_TRUE(Draw(*o).empty());
    host.Symbol = "USPVTMK";
    EXPECT_EQ(Draw(*o).size(), 5u);
}

}  // namespace
