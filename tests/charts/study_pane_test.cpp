// CStudyPane: recompute events, incremental updates, the aligned compare/VWAP line, ranges,
// texts and marks, and drawing on the recording DC with a host filled by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "chartdata/CandlePattern.h"
#include "chartdata/Indicators.h"
#include "charts/StudyPane.h"
#include "platform/gdi/DisplayList.h"
#include "tests/charts/ChartTestHost.h"

namespace {

// Follows a study pane from recompute to paint. Recalculate takes an event number and turns the
// host's bars into the line series, patterns or signals; a range is then computed from the series
// or set by hand, and the text and drawing calls read both. Many tests write the series directly,
// to check a later stage without the arithmetic of the earlier one. Settings live in two places,
// the pane's own parameters and the host's table of overlay defaults, so the table is filled
// before an overlay pane is used. Updated panes are checked against freshly built ones.
template <typename Cmd>
std::vector<const Cmd*> All(const pf::RecordingDC& dc) {
    std::vector<const Cmd*> out;
    for (auto& c : dc.Commands())
        if (auto* p = std::get_if<Cmd>(&c)) out.push_back(p);
    return out;
}

// The comparison covers the whole text, so the blanks that separate values in a caption count.
// Null means that the text was not drawn, which some checks here expect.
const pf::TextCmd* Text(const pf::RecordingDC& dc, const std::string& s) {
    for (const pf::TextCmd* t : pf::FindText(dc.List()))
        if (t->text == s) return t;
    return nullptr;
}

// The framework builds a new fixture for each test, so host changes do not pass from one test to
// another. Within a test they do carry over, which is why some loops restore the bars.
class StudyPaneTest : public ::testing::Test {
protected:
    ChartTestHost host;

    // Daily bars of a wave with a drift; volumes vary and never repeat a pattern of zeros.
    void Fill(int n) {
        for (int i = 0; i < n; ++i) AddDay(i);
    }
    // The bar depends on its index alone: removing bar i and adding it again gives the same bar,
    // and two runs see the same data.
    void AddDay(int i) {
        const double c = 50 + 8 * std::sin(i * 0.35) + i * 0.05;
        // The open follows the wave of the bar before, so bars both rise and fall as the wave
        // turns. High and low are set outside open and close, which keeps each bar consistent.
        const double o = 50 + 8 * std::sin((i - 1) * 0.35) + i * 0.05;
        // Months have 28 days here, so no date can be invalid and a year takes 12 * 28 = 336 bars:
        // bar 28 is February 1st and bar 336 opens the next year. Volumes stay within 1000..1499.
        host.AddBar(2020 + i / 336, 1 + (i / 28) % 12, 1 + i % 28, o, std::max(o, c) + 0.8,
                    std::min(o, c) - 0.6, c, 1000 + static_cast<uint32_t>((i * 37) % 500));
    }
    // The overlay table's record of a kind from that kind's study defaults.
    void UseDefaults(int kind) { host.OverlayDefaults[static_cast<size_t>(kind)].FromPara(CChartPara(kind)); }
    // Asking for an overlay pane rewrites that kind's record in the host's table, so a test must
    // make its own changes to the record after this call. The pane keeps the host's address and
    // must not outlive the fixture.
    std::unique_ptr<CStudyPane> Pane(int kind, int role = 0) {
        if (kind >= 36) UseDefaults(kind);
        auto p = std::make_unique<CStudyPane>(&host, kind, role);
        p->SetVerticalExtent(10, 300);
        return p;
    }
    // Everything a recompute leaves behind, for comparing an updated pane with a fresh one.
    static std::vector<std::string> State(const CStudyPane& p) {
        // Values become text with six decimals, so rounding differences below that do not count as
        // a mismatch. First valid indexes and the built bar count are not part of it and are
        // checked separately where they matter.
        std::vector<std::string> out;
        for (const auto& s : p.Series) {
            std::string row;
            for (double v : s) row += std::to_string(v) + ",";
            out.push_back(row);
        }
        for (const auto& r : p.Patterns) out.push_back(r.GetText());
        for (const auto& f : p.Signals) {
            std::string row;
            // One number per signal, in index order, so that a signal at the wrong place shows as
            // well as a missing one.
            for (int k = 0; k < CCandleFlags::kSignalCount; ++k) row += std::to_string(f.Get(k));
            out.push_back(row);
        }
        return out;
    }
};

// --- Recompute -------------------------------------------------------------------------------

TEST_F(StudyPaneTest, FullBuildFillsEveryLineOfEachKind) {
    Fill(120);
    // Lines is the number of series that must hold a value for the bars after a full build.
    struct Case {
        int kind, lines;
    };
    const Case cases[] = {{4, 1},  {5, 1},  {6, 1},  {7, 1},  {8, 1},  {9, 1},  {10, 1}, {11, 1},
                          {12, 1}, {13, 1}, {14, 1}, {15, 2}, {16, 2}, {17, 2}, {18, 3}, {19, 3},
                          {20, 1}, {24, 1}, {36, 3}, {37, 3}, {52, 2}, {53, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        auto p = Pane(c.kind, c.kind >= 36 ? 2 : 0);
        if (c.kind >= 52) {  // lines 0 and 3 only; the others stay empty
            auto& d = host.OverlayDefaults[static_cast<size_t>(c.kind)];
            // Leaves a gap between the enabled lines, which shows that each line is stored under
            // its own number and not packed to the front.
            for (int i = 0; i < 6; ++i) d.SetEnabled(i, i == 0 || i == 3);
        }
        ASSERT_EQ(p->Recalculate(CStudyPane::kDataReady), 1);
        int complete = 0;
        // IsComplete counts as 0 or 1, so the sum is the number of finished lines.
        for (int i = 0; i < 6; ++i) complete += p->IsComplete(i);
        EXPECT_EQ(complete, c.lines);
        if (c.kind >= 52) {
            EXPECT_TRUE(p->IsComplete(0) && p->IsComplete(3));
            // The line's own integer is its period and also the index where its values start.
            EXPECT_EQ(p->FirstValid[3], host.OverlayDefaults[static_cast<size_t>(c.kind)].GetInt(3));
        }
    }
}

// Every study computes, in full and bar by bar, with each integer parameter at the edges the
// dialogs take and at the edges of an int (a chart file may hold any): the sanitizer build
// checks that no sum or product of them overflows and no index leaves the bars.
TEST_F(StudyPaneTest, EveryStudyComputesWithItsParametersAtTheirLimits) {
    Fill(120);
    // Beside the dialog limits, the smallest int matters because it has no positive counterpart,
    // and 0 because a period may be used as a divisor.
    const int32_t limits[] = {kStudyParamMax, -kStudyParamMax, std::numeric_limits<int32_t>::max(),
                              std::numeric_limits<int32_t>::min(), 0, 1};
    for (int kind : {4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 24, 36, 37, 52, 53}) {
        for (const int32_t v : limits) {
            for (int only = -1; only < CStudyPane::kLines; ++only) {   // -1: every parameter at once
                SCOPED_TRACE(std::to_string(kind) + " param " + std::to_string(only) + " = " + std::to_string(v));
                auto p = Pane(kind, kind >= 36 ? 2 : 0);
                auto& defaults = host.OverlayDefaults[static_cast<size_t>(kind)];
                // Writes to the place from which this kind takes its integers: the host's table
                // for overlays, the pane's own parameters otherwise. With a single parameter
                // chosen the others keep their defaults.
                for (int i = 0; i < CStudyPane::kLines; ++i) {
                    if (only >= 0 && i != only) continue;
                    if (kind >= 36) {
                        defaults.SetInt(i, v);
                        // A line that is switched off would not be computed and its limit would go
                        // untested.
                        defaults.SetEnabled(i, 1);
                    } else {
                        p->Para.SetIntParam(i, v);
                    }
                }
                // The results are not compared: extreme parameters may well give empty lines, and
                // the test is about getting through both paths.
                p->Recalculate(CStudyPane::kDataReady);
                AddDay(static_cast<int>(host.PriceBars.size()));
                p->Recalculate(CStudyPane::kBarUpdate);
                // Takes the extra bar away again, so the next round starts from 120 bars.
                host.PriceBars.pop_back();
            }
        }
    }
}

TEST_F(StudyPaneTest, StartIndexesSetByThePane) {
    Fill(80);
    auto rsi = Pane(6);
    auto rmi = Pane(16);
    auto pvo = Pane(9);
    rsi->Recalculate(1224);
    rmi->Recalculate(1224);
    pvo->Recalculate(1224);
    // The study's period is where its first value stands; the two-line study has one start per
    // line, and the last kind starts at 1 whatever its parameters are.
    EXPECT_EQ(rsi->FirstValid[0], rsi->Para.GetIntParam(0));
    EXPECT_EQ(rmi->FirstValid[0], rmi->Para.GetIntParam(0));
    EXPECT_EQ(rmi->FirstValid[1], rmi->Para.GetIntParam(1));
    EXPECT_EQ(pvo->FirstValid[0], 1);
}

TEST_F(StudyPaneTest, MacdTakesFastSlowSignalFromIntegersZeroOneTwo) {
    Fill(100);
    auto p = Pane(19);
    // The pane takes fast, slow and signal from integers 0, 1 and 2, while the compute function
    // below wants fast, signal and slow. The expected call therefore passes 8, 5, 21.
    p->Para.SetIntParams(8, 21, 5, 0, 0, 0);
    ASSERT_EQ(p->Recalculate(1224), 1);
    StudySeries m, s, h;
    ComputeMacd(host.PriceBars, m, s, h, 8, 5, 21);
    EXPECT_EQ(p->Series[0], m);
    EXPECT_EQ(p->Series[1], s);
    EXPECT_EQ(p->Series[2], h);
    EXPECT_EQ(p->FirstValid[0] + p->FirstValid[1] + p->FirstValid[2], 0);

    // Fast equal to slow, fast above slow, and a fast period of zero. The lines must come out
    // empty although the build above filled them, so no stale values stay behind.
    for (auto ints : {std::array<int, 2>{21, 21}, std::array<int, 2>{30, 21}, std::array<int, 2>{0, 21}}) {
        p->Para.SetIntParams(ints[0], ints[1], 5, 0, 0, 0);
        p->Recalculate(1224);
        EXPECT_TRUE(p->Series[0].empty() && p->Series[1].empty() && p->Series[2].empty()) << ints[0];
    }
}

TEST_F(StudyPaneTest, EventsThatDoNotConcernThePaneAnswerZero) {
    Fill(40);
    auto rsi = Pane(6);
    auto vol = Pane(20);
    auto vwap = Pane(57, 2);
    // These events belong to the VWAP data, so other kinds answer 0 and keep what they have.
    EXPECT_EQ(rsi->Recalculate(1233), 0);
    EXPECT_EQ(rsi->Recalculate(1234), 0);
    EXPECT_EQ(vol->Recalculate(1233), 0);
    EXPECT_EQ(rsi->Recalculate(1300), 1);  // not a build event: nothing built
    // An answer of 1 alone does not prove a build, so the series is checked as well.
    EXPECT_TRUE(rsi->Series[0].empty());
    EXPECT_EQ(vwap->Recalculate(1224), 0);  // no VWAP bars

    // A hidden pane skips the work; the same event would otherwise build it.
    rsi->Para.SetShown(0);
    EXPECT_EQ(rsi->Recalculate(1224), 0);
    host.IsValid = 0;
    EXPECT_EQ(vol->Recalculate(1224), 0);
    EXPECT_TRUE(vol->Series[0].empty());
}

TEST_F(StudyPaneTest, BarUpdateRevisesOrAppendsLikeAFullBuild) {
    Fill(90);
    for (int kind : {20, 24, 38, 39, 52, 53, 6}) {
        SCOPED_TRACE(kind);
        // Removes the bar added by the previous round. The revision of the 90th bar stays and
        // grows with each kind, which does no harm because the comparison pane is built from the
        // same bars.
        host.PriceBars.erase(host.PriceBars.begin() + 90, host.PriceBars.end());
        auto p = Pane(kind, kind >= 36 ? 2 : 0);
        ASSERT_EQ(p->Recalculate(1224), 1);
        // The newest bar is revised: same count, last value rewritten (volume not doubled).
        auto& last = host.PriceBars.back();
        last.SetClose(last.GetClose() + 2.5);
        // Raised along with the close, so the revised bar still has its high above its close.
        last.SetHigh(last.GetClose() + 1);
        last.SetVolume(last.GetVolume() + 111);
        ASSERT_EQ(p->Recalculate(1227), 1);
        auto fresh = Pane(kind, p->Role);
        // The reference: a full build over the same bars, which the incremental result must equal.
        fresh->Recalculate(1224);
        EXPECT_EQ(State(*p), State(*fresh));
        if (kind == 20) {
            // The volume is stated outright here: it must be the revised figure alone.
            EXPECT_EQ(p->Series[0].back(), last.GetVolume());
        }
        // A bar is added.
        AddDay(90);
        ASSERT_EQ(p->Recalculate(1227), 1);
        fresh->Recalculate(1224);
        EXPECT_EQ(State(*p), State(*fresh));
        // Kind 6 keeps no count of built bars and stays at 0; the others must have moved on to 91
        // with the new bar, or the next update would treat it as new again.
        EXPECT_EQ(p->BuiltBarCount, kind == 6 ? 0 : 91);
    }
}

TEST_F(StudyPaneTest, UpdateAfterSeveralNewBarsRebuildsInsteadOfDrifting) {
    Fill(60);
    auto p = Pane(20);
    p->Recalculate(1224);
    // Three bars arrive before a single update event. Appending only the newest value would leave
    // the series two short and shift it against the bars.
    AddDay(60);
    AddDay(61);
    AddDay(62);
    p->Recalculate(1227);
    // Confirms the length first, so that the index below exists.
    ASSERT_TRUE(p->IsComplete(0));
    // Looks at the middle one of the new bars, which an update of the last value alone would miss.
    EXPECT_EQ(p->Series[0][61], host.PriceBars[61].GetVolume());
}

// --- Compare and VWAP lines ------------------------------------------------------------------

class AlignTest : public StudyPaneTest {
protected:
    void SetUp() override {
        host.PeriodCode = 5;
        host.BarMinutes = 5;
        // Six bars at five-minute steps from 9:30 to 9:55; their minutes are what the other series
        // is matched against.
        for (int m : {30, 35, 40, 45, 50, 55}) host.AddBar(2026, 3, 2, 9, m, 10, 11, 9, 10);
    }
    // Each row is a minute after nine and a close, so gaps are made by leaving a minute out.
    static std::vector<CChartSingleQuote> Other(std::initializer_list<std::pair<int, double>> rows) {
        std::vector<CChartSingleQuote> out;
        for (auto [minute, close] : rows) {
            CChartSingleQuote b(close, close, close, close, 100);
            b.SetClose(close);
            b.SetDate(2026, 3, 2);
            b.SetTime(9, minute, 0);
            out.push_back(b);
        }
        return out;
    }
};

TEST_F(AlignTest, GappedSeriesCarriesThePreviousCloseNeverALaterOne) {
    // 9:20 lies before the chart; 9:40 is missing; the series ends at 9:50.
    const auto other = Other({{20, 9}, {35, 1}, {45, 3}, {50, 4}});
    auto p = Pane(56, 2);
    // With the multiplier 2, 9:35 gives 2, 9:40 carries that 2, 9:45 gives 6, 9:50 gives 8 and
    // 9:55 carries 8. The quote from 9:20 is not taken into 9:30, which would show 18; that bar
    // stays 0 and lies before the first valid index.
    p->AlignSeries(other, 2.0);
    EXPECT_EQ(p->FirstValid[0], 1);
    EXPECT_EQ(p->Series[0], (StudySeries{0, 2, 2, 6, 8, 8}));

    // Same length: the last value is replaced; one bar more: appended.
    p->UpdateAlignedLast(other, 2.0);
    EXPECT_EQ(p->Series[0].size(), 6u);
    EXPECT_EQ(p->Series[0].back(), 8);
    host.AddBar(2026, 3, 2, 10, 0, 10, 11, 9, 10);
    // A single quote is enough, since only the newest value is needed: 5 * 2 = 10 is appended for
    // the bar at 10:00.
    p->UpdateAlignedLast(Other({{50, 5}}), 2.0);
    EXPECT_EQ(p->Series[0].back(), 10);
    EXPECT_EQ(p->Series[0].size(), 7u);

    // No overlap in time: every chart bar is before the first value.
    p->AlignSeries(Other({{0, 1}}), 1.0);
    EXPECT_EQ(p->Series[0], (StudySeries{1, 1, 1, 1, 1, 1, 1}));
    // An empty series does not clear the line; its seven values remain.
    p->AlignSeries({}, 1.0);  // nothing: left as it was
    EXPECT_EQ(p->Series[0].size(), 7u);
}

TEST_F(AlignTest, RecomputeUsesTheHostBarsAndTheRecordMultiplier) {
    host.CompareBars = Other({{30, 1}, {35, 2}, {40, 3}, {45, 4}, {50, 5}, {55, 6}});
    host.VwapBars = host.CompareBars;
    auto cmp = Pane(56, 2);
    // The compare line is scaled by this factor, while the VWAP line takes its closes as they are.
    cmp->Para.SetDoubleParam(0, 0.5);
    auto vwap = Pane(57, 2);
    ASSERT_EQ(cmp->Recalculate(1224), 1);
    ASSERT_EQ(vwap->Recalculate(1234), 1);
    EXPECT_EQ(cmp->Series[0], (StudySeries{0.5, 1, 1.5, 2, 2.5, 3}));
    EXPECT_EQ(vwap->Series[0].back(), 6);
    EXPECT_EQ(cmp->BuiltBarCount, 6);

    // Only the closes change, not the number of bars, so a correct update replaces the last value
    // and does not append.
    host.CompareBars.back().SetClose(8);
    host.VwapBars.back().SetClose(9);
    EXPECT_EQ(cmp->Recalculate(1234), 1);  // leaves the compare line as it is
    // Still 6 * 0.5 = 3: the event was accepted but the new close of 8 has not been read.
    EXPECT_EQ(cmp->Series[0].back(), 3);
    EXPECT_EQ(cmp->Recalculate(1227), 1);
    EXPECT_EQ(vwap->Recalculate(1233), 1);
    // Now 8 * 0.5 = 4, while the VWAP line shows the plain 9.
    EXPECT_EQ(cmp->Series[0].back(), 4);
    EXPECT_EQ(vwap->Series[0].back(), 9);
    EXPECT_EQ(vwap->Series[0].size(), 6u);
}

// --- Range -----------------------------------------------------------------------------------

TEST_F(StudyPaneTest, RangeTable) {
    Fill(10);
    host.VisibleBarCount = 100;
    // FirstValid is where the line's values start and first is the first bar in view; the range
    // normally runs from the later of the two.
    struct Case {
        const char* what;
        int kind;
        StudySeries s0;
        int firstValid, first;
        double max, min;
    };
    const double no = kStudyNoValue;
    // In the RSI row bars 5 to 9 count, so the 90 at index 3 is out and the range is 30..70. OBV
    // ignores its first valid index of 7 and so finds -5 at bar 0. Lines that are too short, or a
    // view that starts past the bars, leave the preset range of 0..1, or 0..10 for volume, so a
    // range is never without height.
    const Case cases[] = {
        {"single line from its first valid bar", 8, {0, 0, 40, 60, 50, 45, 42, 41, 55, 44}, 2, 0, 60, 40},
        {"RSI from max(first, period)", 6, {0, 0, 0, 90, 20, 30, 40, 50, 60, 70}, 3, 5, 70, 30},
        {"OBV from the first bar", 12, {-5, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 7, 0, 9, -5},
        {"no-value points skipped", 5, {0, no, 10, no, 20, 5, 6, 7, 8, 9}, 1, 0, 20, 5},
        {"incomplete line keeps 0 to 1", 5, {3, 4}, 0, 0, 1, 0},
        {"first past the bars keeps 0 to 1", 5, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 0, 11, 1, 0},
        {"volume: only the maximum moves", 20, {5, 300, 20, 7, 8, 9, 1, 2, 3, 4}, 0, 0, 300, 0},
        {"volume without bars in view keeps 0 to 10", 20, {5, 300, 20, 7, 8, 9, 1, 2, 3, 4}, 0, 10, 10, 0},
        {"zero volumes keep 0 to 10", 20, StudySeries(10, 0.0), 0, 0, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto p = Pane(c.kind);
        // Written by hand, so the range does not depend on the study's arithmetic.
        p->Series[0] = c.s0;
        p->FirstValid[0] = c.firstValid;
        p->ComputeValueRange(c.first);
        EXPECT_EQ(p->MaxValue, c.max);
        EXPECT_EQ(p->MinValue, c.min);
    }
}

TEST_F(StudyPaneTest, OverlayRangesStartFromTheParentAndSkipWhatIsMissing) {
    Fill(6);
    auto ma = Pane(52, 2);
    auto& d = host.OverlayDefaults[52];
    for (int i = 0; i < 6; ++i) d.SetEnabled(i, i == 1);
    ma->Series[0] = {100, 100, 100, 100, 100, 100};  // not enabled: ignored
    ma->Series[1] = {0, 0, 7, 8, 9, 6};
    // The zeros before index 2 are fillers and would otherwise pull the minimum to 0.
    ma->FirstValid[1] = 2;
    ma->ComputeValueRange(0);
    EXPECT_EQ(ma->MaxValue, 9);
    EXPECT_EQ(ma->MinValue, 6);

    auto cmp = Pane(56, 2);  // no compare bars: the range stays the parent's
    // The arguments are maximum first, then minimum.
    cmp->SetValueRange(12, 3);
    // The line has values, but without compare bars in the host they do not count.
    cmp->Series[0] = {1, 2, 3, 4, 5, 6};
    cmp->ComputeValueRange(0);
    EXPECT_EQ(cmp->MaxValue, 12);
    EXPECT_EQ(cmp->MinValue, 3);
}

// --- Texts -----------------------------------------------------------------------------------

TEST_F(StudyPaneTest, ValueTexts) {
    Fill(3);
    struct Case {
        int kind;
        // Integers that a row leaves out are zero.
        std::array<int, 6> ints;
        int line;
        double v;
        bool shortForm;
        const char* text;
    };
    // For kind 17 the sixth integer picks the wording: 0 fast, 1 slow, 2 full; only the full form
    // takes its %D period from the third integer, which is the 5. Volumes are cut and not rounded,
    // so 999.9 reads 999. The short forms end in a blank that separates them from the next value.
    const Case cases[] = {
        {12, {}, 0, 2500000, false, "OBV: 2.50M"},
        {12, {}, 0, -1234, false, "OBV: -1234"},
        {14, {}, 0, 12.5, false, "PVT: 12.50"},
        {13, {26, 12}, 0, 0.12345, false, "PPO(26,12): 0.123"},
        {17, {14, 3, 5, 0, 0, 1}, 0, 55, false, "%K(slow14 3):55.00"},
        {17, {14, 3, 5, 0, 0, 1}, 1, 45, false, "%D(slow 3):45.00"},
        {17, {14, 3, 5, 0, 0, 0}, 1, 45, false, "%D(fast 3):45.00"},
        {17, {14, 3, 5, 0, 0, 2}, 0, 55, false, "%K(full 14 3):55.00"},
        {17, {14, 3, 5, 0, 0, 2}, 1, 45, true, "%D(5):45.00 "},
        {15, {9, 3, 3}, 1, 1, true, "J%(3):1.00"},
        {15, {9, 3, 3}, 0, 1, false, "K%(9): 1.00"},
        {16, {14, 7}, 1, 40, false, "RMI(14,7): 40.00"},
        {18, {}, 2, 25, true, "25.00 "},
        {19, {12, 26, 9}, 0, 0.1234, false, "MACD(12,26):0.123"},
        {19, {12, 26, 9}, 1, 0.1234, true, "Signal(9):0.123 "},
        {19, {12, 26, 9}, 2, -0.5, false, "Histogram:-0.500"},
        {20, {}, 0, 2500000, false, "VOLUME: 2.50M"},
        {20, {}, 0, 999.9, false, "VOLUME: 999"},
        {57, {}, 0, 12.34, false, "VWAP: 12.3400"},
        {57, {}, 0, 12.34, true, "12.3400 "},
        {6, {14}, 0, 55, true, " "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto p = Pane(c.kind, c.kind >= 36 ? 2 : 0);
        for (int i = 0; i < 6; ++i) {
            // Stored in both places, because it depends on the kind which of the two the pane
            // reads.
            p->Para.SetIntParam(i, c.ints[static_cast<size_t>(i)]);
            host.OverlayDefaults[static_cast<size_t>(c.kind)].SetInt(i, c.ints[static_cast<size_t>(i)]);
        }
        EXPECT_EQ(p->FormatValue(c.v, c.line, c.shortForm), c.text);
    }
    auto cmp = Pane(56, 2);
    // The text drops the first two characters of the name. The factor appears in the label only:
    // the value is written as 30.00, since it was already scaled when the line was built.
    cmp->Para.SetName("USMSFT");
    cmp->Para.SetDoubleParam(0, 1.5);
    EXPECT_EQ(cmp->FormatValue(30, 0, false), "MSFT*1.50: 30.00");
    host.LegendBox = 1;  // the legend box takes the long form everywhere
    EXPECT_EQ(Pane(18)->FormatValue(25, 2, true), "ADX: 25.00");
}

TEST_F(StudyPaneTest, AxisLabelTexts) {
    Fill(3);
    struct Case {
        int kind;
        double max, min, v;
        const char* text;
    };
    // Percentages are rounded (49.6 gives 50) while volumes are cut (999.7 gives 999). For the
    // plain kind the range picks the decimals: two when it reaches 150, four for 0.5..1, six when
    // its minimum is 0.001.
    const Case cases[] = {
        {6, 100, 0, 49.6, "50%"},        {12, 1, 0, -2500000, "-2.50M"},
        {20, 1, 0, 2500000, "2.50M"},    {20, 1, 0, 999.7, "999"},
        {4, 150, 0, 120.126, "120.13"},  {4, 1, 0.5, 0.75, "0.7500"},
        {4, 1, 0.001, 0.5, "0.500000"},
    };
    for (const Case& c : cases) {
        auto p = Pane(c.kind);
        // Has to come before the label, whose decimals depend on the range.
        p->SetValueRange(c.max, c.min);
        EXPECT_EQ(p->AxisLabelText(c.v), c.text);
    }
}

TEST(CandlePatternLabelTest, EnabledLabelsOnly) {
    struct Case {
        const char* text;
        int ints0, ints1;
        const char* label;
    };
    // The text is split at its commas: direction, class, name, bar count and a suffix that goes
    // into the label. A pattern is shown only when its own bit is set, in the first or the second
    // integer. The hammer gives no label even with every bit set, and texts with too few fields
    // give an empty label.
    const Case cases[] = {
        {"Bearish,Reversal,Dark Cloud Cover,2, (R)", 0x1, 0, "Dark Cloud Cover (R)"},
        {"Bearish,Reversal,Dark Cloud Cover,2, (R)", 0x10, 0, ""},
        {"Indecision, Indecision,Doji,1, (I)", 0x10, 0, "Doji (I)"},
        {"Bullish,Reverdal,Engulfing,2, (R)", 0x100, 0, "Engulfing (R)"},
        {"Bearish,Reversal,Shooting Star,1, (R)", 0, 0x100, "Shooting Star (R)"},
        {"Bearish,Reversal,Shooting Star,1, (R)", 0x100, 0, ""},
        {"Bullish,Reversal,Hammer,1, (R)", -1, -1, ""},
        {"ab", -1, -1, ""},
        {"", -1, -1, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(CandlePatternLabel(c.text, c.ints0, c.ints1), c.label) << c.text;
}

TEST_F(StudyPaneTest, PatternTipAndSignalText) {
    Fill(10);
    auto pat = Pane(38, 2);
    // One entry per bar, as a recompute would leave it.
    pat->Patterns.resize(10);
    pat->Patterns[4].SetText("Bearish,Reversal,Harami,2, (R)");
    pat->Patterns[5].SetText("Bullish,Reversal,Hammer,1, (R)");
    // Enables the pattern at bar 4 but not the one at bar 5, whose tip must then stay empty
    // although its text is stored.
    host.OverlayDefaults[38].SetInt(0, 0x10000);
    EXPECT_EQ(pat->GetPatternTip(4), "Bearish,Reversal,Harami,2, (R)");
    EXPECT_EQ(pat->GetDataText(4), "Bearish,Reversal,Harami,2, (R)");
    EXPECT_EQ(pat->GetPatternTip(5), "");
    // Ten entries end at index 9; the index past them gives an empty text.
    EXPECT_EQ(pat->GetPatternTip(10), "");
    EXPECT_EQ(Pane(39, 2)->GetPatternTip(4), "");

    auto sig = Pane(39, 2);
    sig->Signals.resize(3);
    sig->Signals[1].Set(CCandleFlags::kCprBuy, 1);
    // Two signals fire on the same bar, so the order of the texts and the choice of colour can be
    // seen.
    sig->Signals[1].Set(CCandleFlags::kKrSell, 1);
    auto& d = host.OverlayDefaults[39];
    d.SetInt(2, 0x123456);  // KR colour
    struct Case {
        double mask;
        const char* text;
    };
    // The mask is stored as a number whose bits switch the signals: 1 lets the CPR text through, 8
    // the KR one, and 6 neither of them.
    for (const Case& c : {Case{63, "KRsell CPRbuy "}, Case{1, "CPRbuy "}, Case{8, "KRsell "}, Case{6, ""}}) {
        d.SetDouble(0, c.mask);
        EXPECT_EQ(sig->GetSignalText(1), c.text) << c.mask;
    }
    // The loop ended with a mask that hides both signals, so they are switched on again.
    d.SetDouble(0, 63);
    pf::COLORREF colour = 7;
    // Both signals are on here, and the KR colour is the one that must come back.
    sig->SignalLabel(1, colour);
    EXPECT_EQ(colour, 0x123456u);
    colour = 7;
    sig->SignalLabel(0, colour);  // nothing fires: the colour carries over
    EXPECT_EQ(colour, 7u);
}

// --- Drawing ---------------------------------------------------------------------------------

TEST_F(StudyPaneTest, MacdHistogramBaseByRange) {
    Fill(4);
    host.VisibleBarCount = 10;
    struct Case {
        // V is the histogram value of the bars and max and min the pane's range.
        double max, min, v;
        int base;  // -1: one above the zero line, -2: one below it
    };
    auto p = Pane(19);
    // Six different colours, so the histogram's lines can be told from those of the other two
    // series.
    p->Para.SetColors(1, 2, 3, 4, 5, 6);
    for (int i = 0; i < 3; ++i) p->Series[static_cast<size_t>(i)] = StudySeries(4, 0.0);
    // When zero is in the range, bars start one pixel off the zero line on their own side. When
    // the range lies below zero they hang from just inside the top, 10 + 1 = 11; when it lies
    // above zero they stand just inside the bottom, 300 - 1 = 299.
    for (const Case& c : {Case{3, -2, 1, -1}, Case{3, -2, -1, -2}, Case{-1, -5, -2, 11}, Case{3, 0.5, 1, 299}}) {
        SCOPED_TRACE(c.v);
        p->Series[2] = StudySeries(4, c.v);
        p->SetValueRange(c.max, c.min);
        pf::RecordingDC dc(800, 500);
        p->DrawStudy(dc, 0);
        const int expected = c.base == -1 ? p->ValueToY(0) - 1 : c.base == -2 ? p->ValueToY(0) + 1 : c.base;
        int bars = 0;
        for (auto* l : All<pf::LineCmd>(dc))
            if (l->pen.color == p->GetParamColor(19, 2)) {
                EXPECT_EQ(l->points.front().y, expected);
                EXPECT_EQ(l->points.back().y, p->ValueToY(c.v));
                ++bars;
            }
        EXPECT_EQ(bars, 3);  // the newest bar is the live layer's
    }
}

TEST_F(StudyPaneTest, VolumeBarsSkipZeroAndNeverAskForARedraw) {
    Fill(5);
    host.VisibleBarCount = 10;
    auto p = Pane(20);
    // The newest volume is zero, so the two bodies come from bars 1 and 3 and the live drawing has
    // nothing to add.
    p->Series[0] = {0, 100, 0, 50, 0};
    p->SetValueRange(100, 0);
    pf::RecordingDC dc(800, 500);
    p->DrawStudy(dc, 0);
    EXPECT_EQ(All<pf::RectCmd>(dc).size(), 2u);
    pf::RecordingDC live(800, 500);
    EXPECT_EQ(p->DrawLastBar(live, 0), 0);
    EXPECT_TRUE(live.Commands().empty());
}

TEST_F(StudyPaneTest, NewestSegmentAsksForARedrawOnlyOutsideTheBand) {
    Fill(6);
    host.VisibleBarCount = 10;
    auto p = Pane(5);
    p->Series[0] = {1, 2, 3, 4, 5, 6};
    // The newest value lies exactly on the upper limit, which still counts as inside.
    p->SetValueRange(6, 1);
    pf::RecordingDC dc(800, 500);
    EXPECT_EQ(p->DrawLastBar(dc, 0), 0);
    EXPECT_EQ(All<pf::LineCmd>(dc).size(), 1u);
    p->SetValueRange(5, 1);  // the newest value is above the range
    EXPECT_EQ(p->DrawLastBar(dc, 0), 1);

    host.PriceBars.erase(host.PriceBars.begin() + 1, host.PriceBars.end());  // one bar: no segment
    // Cut to one value along with the bars, so the line stays complete and the missing second
    // point is the only reason for drawing nothing.
    p->Series[0] = {1};
    pf::RecordingDC one(800, 500);
    EXPECT_EQ(p->DrawLastBar(one, 0), 0);
    p->DrawStudy(one, 0);
    EXPECT_TRUE(one.Commands().empty());
}

TEST_F(StudyPaneTest, MarksAlternateSidesAndAreCutAtTheRightEdge) {
    // High and low are chosen so that each mark takes another branch; the returned y is passed on
    // as the previous mark's position for the next bar.
    host.AddBar(2026, 1, 5, 10, 12, 8, 11);
    host.AddBar(2026, 1, 6, 11, 11.8, 7.5, 10);
    host.AddBar(2026, 1, 7, 10, 10, 10, 10);  // high and low on one row
    auto p = Pane(38, 2);
    p->SetValueRange(12, 4);
    pf::RecordingDC dc(800, 500);
    const int y1 = p->DrawBarMark(dc, 0, "A", 0, 0xFF, 13);
    EXPECT_EQ(y1, p->ValueToY(8));  // previous y 0: below the bar, at its low
    const int y2 = p->DrawBarMark(dc, 1, "B", y1, 0xFF, 13);
    // Text is placed from its top edge, so a mark above the bar starts a text height of 13 higher
    // than the high.
    EXPECT_EQ(y2, p->ValueToY(11.8) - 13);  // the high is farther from the first mark
    const int y3 = p->DrawBarMark(dc, 2, "C", 0, 0xFF, 13);
    EXPECT_EQ(y3, p->ValueToY(10) + 2);
    // The index is past the three bars, which gives -1 and not a position.
    EXPECT_EQ(p->DrawBarMark(dc, 3, "D", 0, 0xFF, 13), -1);

    host.FirstVisibleBar = -97;  // bar 0 sits 15 px left of the plot's right edge
    pf::RecordingDC edge(800, 500);
    p->DrawBarMark(edge, 0, "Dark Cloud Cover (R)", 0, 0xFF, 13);
    const auto texts = pf::FindText(edge.List());
    // Without this check the loop below would pass on an empty list.
    ASSERT_FALSE(texts.empty());
    for (auto* t : texts) {
        // The label is written character by character, so it can stop at the first one that comes
        // within ten pixels of the scale.
        EXPECT_EQ(t->text.size(), 1u);
        EXPECT_LT(t->box.left, host.PlotRight - 10);
    }
}

TEST_F(StudyPaneTest, LastValueMarkersAndCaptionLine) {
    Fill(3);
    auto p = Pane(5);
    p->SetValueRange(10, 0);
    // With the legend box on, the caption call draws only the marker of the last value on the axis
    // and returns 0.
    host.LegendBox = 1;
    struct Case {
        StudySeries s;
        pf::COLORREF box, text;
    };
    // The marker compares the last two values: 6 to 4 is a fall, with the falling colour and white
    // text, while 4 to 4 counts as no fall and gets green with blue text.
    for (const Case& c : {Case{{1, 6, 4}, host.DownColor, 0xFFFFFF}, Case{{1, 4, 4}, 0x00FF00, 0xFF0000}}) {
        p->Series[0] = c.s;
        pf::RecordingDC dc(800, 500);
        EXPECT_EQ(p->DrawCaptionLine(dc, 0), 0);
        auto fills = All<pf::FillCmd>(dc);
        ASSERT_EQ(fills.size(), 1u);
        EXPECT_EQ(fills[0]->brush.color, c.box);
        const pf::TextCmd* t = Text(dc, "<<4.00");
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->color, c.text);
    }
    p->Series[0] = {4};
    // One bar leaves no earlier value to compare with, so no marker is drawn and the answer is -1.
    host.PriceBars.erase(host.PriceBars.begin() + 1, host.PriceBars.end());
    pf::RecordingDC none(800, 500);
    EXPECT_EQ(p->DrawCaptionLine(none, 0), -1);

    // Legend box off: the caption line with the newest values.
    host.PriceBars.clear();
    Fill(3);
    host.LegendBox = 0;
    auto ma = Pane(52, 2);
    auto& d = host.OverlayDefaults[52];
    for (int i = 0; i < 6; ++i) d.SetEnabled(i, i == 0);
    d.SetInt(0, 20);
    ma->Series[0] = {23, 23.2, 23.45};
    pf::RecordingDC cap(800, 500);
    const int end = ma->DrawCaptionLine(cap, 100);
    EXPECT_NE(Text(cap, "MA(20):23.45  "), nullptr);
    // The line starts 15 pixels after the x passed in, and the x it returns is where the next
    // overlay's caption goes on.
    EXPECT_EQ(ma->CaptionLineRect.left, 115);
    EXPECT_EQ(end, ma->CaptionLineRect.right);
    EXPECT_GT(end, 115);

    auto obv = Pane(12);
    obv->Series[0] = {1, 2, 2500000};
    pf::RecordingDC cap2(800, 500);
    obv->DrawCaptionLine(cap2, 0);
    // Here label and value are separate texts, unlike the moving average above, which is written
    // in one piece.
    EXPECT_NE(Text(cap2, "2.50M"), nullptr);
    EXPECT_NE(Text(cap2, "OBV: "), nullptr);
}

// Every kind the pane serves, built from bars and drawn through each drawing entry.
TEST_F(StudyPaneTest, EveryKindDrawsSomething) {
    Fill(150);
    host.VisibleBarCount = 100;
    // Puts bars 50 to 149 in view, so the pattern and signal planted at bar 60 are visible.
    host.FirstVisibleBar = 50;
    host.CompareBars = host.PriceBars;
    host.VwapBars = host.PriceBars;
    const int kinds[] = {4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 24,
                         36, 37, 38, 39, 51, 52, 53, 56, 57};
    for (int kind : kinds) {
        for (int legendBox : {0, 1}) {
            // Encodes both loop values in one number: 561 is kind 56 with the legend box on.
            SCOPED_TRACE(kind * 10 + legendBox);
            host.LegendBox = legendBox;
            const int role = kind >= 36 ? 2 : 0;
            auto p = Pane(kind, role);
            // This kind's three lines are switched on explicitly, so that the result does not
            // depend on its defaults.
            if (kind == 18)
                for (int i = 0; i < 3; ++i) p->Para.SetEnabled(i, 1);
            if (kind == 56) p->Para.SetDoubleParam(0, 1.0);
            p->Recalculate(1224);
            if (kind == 38) {
                // A pattern is planted because the wave need not form one that is enabled. This
                // has to follow the recompute, which sizes the list and would overwrite the entry.
                host.OverlayDefaults[38].SetInt(0, 0x1);
                p->Patterns[60].SetText("Bearish,Reversal,Dark Cloud Cover,2, (R)");
            }
            if (kind == 39) {
                host.OverlayDefaults[39].SetDouble(0, 63);
                p->Signals[60].Set(CCandleFlags::kHrSell, 1);
            }
            // An overlay draws in its parent's range. Without a parent here, 20..80 is set by hand
            // and takes in the whole wave; other kinds find their own range.
            if (role == 2)
                p->SetValueRange(80, 20);
            else
                p->ComputeValueRange(host.FirstVisibleBar);
            // The layout measures on a separate DC, so nothing it records can be counted as chart
            // output.
            pf::RecordingDC scratch(10, 10);
            p->LayoutCaptionRect(scratch);
            pf::RecordingDC dc(800, 500);
            p->DrawStudy(dc, host.FirstVisibleBar);
            // Taken before the live layer, captions and axis are added, so the check below
            // concerns the study's own drawing only.
            const size_t chartLayer = dc.Commands().size();
            p->DrawLastBar(dc, host.FirstVisibleBar);
            p->DrawCaptionValues(dc, 120);
            p->DrawCaptionLine(dc, 0);
            p->DrawAxisLabels({50, 100, 150}, dc);
            // This kind still runs through the calls above; only the check for output is skipped.
            if (kind == 51) continue;  // no pivot data in the service: nothing to draw
            EXPECT_GT(chartLayer, 0u);
        }
    }
}

}  // namespace
