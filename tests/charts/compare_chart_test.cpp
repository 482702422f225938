// The compare chart on fake caches: the ".chc" file, naming, alignment of offset and gapped
// histories, the base bar, live merge and append, zoom and scroll, an eleventh symbol.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "chartdata/ChartSymbolCache.h"
#include "charts/ChartCompareView.h"
#include "charts/ChartCompareViewDoc.h"
#include "charts/ChartIniSettings.h"
#include "charts/ChartKinds.h"
#include "platform/base/File.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/DisplayList.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/ui/dlg/ModalHost.h"
#include "res/ResourceIds.h"
#include "tests/support/DataWindowTest.h"

namespace {

// Feeds hand-made minute bars to the compare chart at two levels: straight into CCompareChartData,
// and through caches into a headless window. Symbols must be set first; each OnDataReady then
// hands over one symbol's history, and the first to arrive is the reference that later ones are
// aligned with. From then on all loaded slots have the same number of bars at the same times, and
// OnLiveBar keeps it so. Scrolling, ranges and drawing build on that common count. The document
// tests work on raw bytes, so a change of the file layout shows at once.
CChartSingleQuote MinuteBar(int day, int hour, int minute, double close) {
    CChartSingleQuote b(close - 0.5, close, close + 1.0, close - 1.0, 100);
    b.SetDate(2026, 3, day);
    b.SetTime(hour, minute);
    return b;
}

// Minute bars of one day from `h0:m0`, `n` of them, closes start, start + 1, ...; minutes in
// `skip` are missing (a halt).
std::vector<CChartSingleQuote> Minutes(int day, int h0, int m0, int n, double start, std::set<int> skip = {}) {
    std::vector<CChartSingleQuote> out;
    for (int k = 0; k < n; ++k) {
        // A skipped minute still uses up its price. Skipping 2 and 3 from a start of 50 gives
        // closes 50, 51, 54, 55, so a filled gap can be recognised by its price.
        if (skip.count(k) != 0) continue;
        // Going through minutes of the day carries over the hour: 14:50 plus 10 is 900, which is
        // 15:00.
        const int t = h0 * 60 + m0 + k;
        out.push_back(MinuteBar(day, t / 60, t % 60, start + k));
    }
    return out;
}

// Day, hour and minute in one string, such as "10 10:03", so a failed comparison prints a readable
// time. The month is left out because every bar here has the same one.
std::string Time(const CChartSingleQuote& b) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d %02d:%02d", b.GetDay(), b.GetHour(), b.GetMinute());
    return buf;
}

// USQQQ gets slot 0 and USMSFT slot 1, and the tests index `series` by that order whichever
// history arrives first. The mode is 2 unless a test needs the comparing mode 1.
void TwoSymbols(CCompareChartData& d, int mode = 2) {
    d.mode = mode;
    d.SetSymbols({{"USQQQ", 1}, {"USMSFT", 1}});
}

// ---- the ".chc" file -------------------------------------------------------------------------

struct Bytes {
    std::vector<uint8_t> v;
    void I(uint32_t x) {
        // Lowest byte first: 0x0000FF becomes FF 00 00 00.
        for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
    }
    void S(const char* s, size_t n) {
        const size_t len = std::strlen(s);
        // A field of fixed width, padded with zeros: "Arial" in 64 bytes is 5 letters and 59
        // zeros. Text of `n` bytes or more would be cut and have no terminator.
        for (size_t i = 0; i < n; ++i) v.push_back(i < len ? static_cast<uint8_t>(s[i]) : 0);
    }
};

TEST(CompareChartDocTest, DefaultFileBytes) {
    Bytes e;
    for (uint32_t c : {0x0000FFu, 0x008000u, 0x578B2Eu, 0x0000FFu, 0xFFFFFFu, 0xFF0000u, 0u, 0u, 0xC0C0C0u, 0xC0C0C0u})
        e.I(c);
    // The ten colours fill bytes 0 to 39, so this copy lies at bytes 40 to 43.
    e.I(0xFF0000u);                    // the sixth colour again
    for (uint32_t x : {1u, 1u, 1u, 0u}) e.I(x);   // Flag1, ShowGrid, ExtendedHours, PriceOnAxis
    // Each font takes 64 bytes for the name and 12 for three numbers, 76 in all.
    e.S("Arial", 64); e.I(13); e.I(400); e.I(0);
    e.S("Arial", 64); e.I(14); e.I(400); e.I(0);
    for (uint32_t x : {7u, 0u, 2u, 2u, 1u, 5u}) e.I(x);   // spacing, fit, mode, count, minutes, code
    // A symbol is 16 bytes of key and 4 of type. Both keys fit, so no trailer with whole keys
    // follows, and the file ends at byte 284.
    e.S("USQQQ", 16); e.I(1);
    e.S("USMSFT", 16); e.I(1);
    e.I(0); e.I(1);                    // AlwaysOnTop, ToolBarVisible
    CChartCompareViewDoc doc;
    EXPECT_EQ(doc.StoreToBytes(), e.v);

    CChartCompareViewDoc back;
    ASSERT_TRUE(back.LoadFromBytes(e.v));
    EXPECT_EQ(back.Loaded, 1);
    EXPECT_EQ(back.Settings().symbols.size(), 2u);
    EXPECT_EQ(back.Settings().symbols[1].key, "USMSFT");
}

TEST(CompareChartDocTest, WholeKeysKeptAndDamagedFilesRefused) {
    CChartCompareViewDoc doc;
    auto& d = doc.Settings();
    d.mode = 1;
    d.colors[CChartCompareViewDoc::kSixth] = 0x123456;
    d.symbols = {{"USABCDEFGHIJKLMNOPQRST", 1}, {"USIBM", 3}};   // a key past 16 bytes
    const std::vector<uint8_t> bytes = doc.StoreToBytes();
    CChartCompareViewDoc back;
    ASSERT_TRUE(back.LoadFromBytes(bytes));
    EXPECT_EQ(back.Settings().symbols[0].key, "USABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(back.Settings().symbols[1].type, 3);
    EXPECT_EQ(back.Settings().colors[CChartCompareViewDoc::kSixth], 0x123456u);

    // The same file without its trailer is the old layout: read, keys cut at 16 bytes.
    const size_t trailer = 4 + (4 + 22) + (4 + 5);
    std::vector<uint8_t> old(bytes.begin(), bytes.end() - static_cast<std::ptrdiff_t>(trailer));
    ASSERT_TRUE(back.LoadFromBytes(old));
    EXPECT_EQ(back.Settings().symbols[0].key, "USABCDEFGHIJKLMN");

    // The second copy of the sixth colour is the one kept.
    std::vector<uint8_t> sixth = CChartCompareViewDoc().StoreToBytes();
    // This is the lowest byte of the second copy. The first copy at byte 20 keeps 0xFF0000, so a
    // result of 0xFF0077 can only come from the second.
    sixth[40] = 0x77;
    ASSERT_TRUE(back.LoadFromBytes(sixth));
    EXPECT_EQ(back.Settings().colors[CChartCompareViewDoc::kSixth], 0xFF0077u);

    // Offset 224: eleven colours (44), four flags (16), two fonts (152), then spacing, fit and
    // mode (12) come before the symbol count.
    const size_t countAt = 44 + 16 + 152 + 12;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> bad;
    std::vector<uint8_t> eleven = CChartCompareViewDoc().StoreToBytes();
    eleven[countAt] = 11;
    bad.push_back({"count above 10", eleven});
    std::vector<uint8_t> negative = eleven;
    // The top byte of the count turns it into 0x8000000B, negative as a signed number. A check for
    // "above 10" alone would let it through.
    negative[countAt + 3] = 0x80;
    bad.push_back({"negative count", negative});
    // The cut at byte 100 falls inside the name of the first font.
    bad.push_back({"truncated", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 100)});
    std::vector<uint8_t> foreign = bytes;
    // Past the 4-byte head and the 4-byte length stands the first letter of the first whole key,
    // so 'U' becomes 'X' while the 16-byte field still starts with "US".
    foreign[bytes.size() - trailer + 8] = 'X';   // the whole key no longer continues the cut one
    bad.push_back({"trailer mismatch", foreign});
    // One byte more than the old layout is neither that layout nor a full trailer, so it must be
    // refused and not skipped.
    std::vector<uint8_t> extra = old;
    extra.push_back(1);
    bad.push_back({"stray byte", extra});
    for (const Case& c : bad) {
        CChartCompareViewDoc target;
        // The default spacing is 7, so 42 shows whether a failed load wrote anything into the
        // target, even its defaults.
        target.Settings().barSpacing = 42;
        std::string error;
        EXPECT_FALSE(target.LoadFromBytes(c.bytes, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_EQ(target.Settings().barSpacing, 42) << c.what;   // unchanged
    }
}

TEST(CompareChartDocTest, NamesAndTitles) {
    auto none = [](const std::string&) { return false; };
    // The slot counts from 0 and the name from 1, so slot 1 begins its search at "CompareChart2".
    EXPECT_EQ(GenerateCompareChartName(1, none, none), "CompareChart2");
    auto used = [](const std::string& n) { return n == "CompareChart2"; };
    EXPECT_EQ(GenerateCompareChartName(1, used, none), "CompareChart3");
    // A file left by an earlier session is never overwritten by a new window.
    auto onDisk = [](const std::string& f) { return f == "CompareChart3.chc"; };
    EXPECT_EQ(GenerateCompareChartName(1, used, onDisk), "CompareChart4");

    const std::vector<CompareChartSymbol> two{{"USQQQ", 1}, {"USMSFT", 1}};
    // Mode 2 names no symbols. The last two arguments are the bar length and the period code.
    EXPECT_EQ(CompareChartTitle("CompareChart1", 2, two, 1, 5), "CompareChart1 -- Technical Chart (1 Min)");
    // With the daily code 61 the bar length of 0 plays no part in the text.
    EXPECT_EQ(CompareChartTitle("C2", 1, two, 0, 61), "C2 -- Comparing USQQQ vs USMSFT (Daily)");
    // With a single symbol there is no partner yet, and "..." takes its place.
    EXPECT_EQ(CompareChartTitle("C2", 1, {{"USQQQ", 1}}, 5, 3), "C2 -- Comparing USQQQ vs ... (5 Mins)");
}

// ---- alignment -------------------------------------------------------------------------------

TEST(CompareChartAlignTest, LaterStartRemovesEarlierBarsAndGapIsFilled) {
    CCompareChartData d;
    TwoSymbols(d);
    // The reference from 10:00, 10 bars; the new symbol from 10:03 with 10:05 and 10:06 halted.
    ASSERT_TRUE(d.OnDataReady("USQQQ", Minutes(10, 10, 0, 10, 100.0), nullptr));
    // Seven minutes from 10:03 less the two halted ones are five bars, with closes 50, 51, 54, 55
    // and 56.
    ASSERT_TRUE(d.OnDataReady("USMSFT", Minutes(10, 10, 3, 7, 50.0, {2, 3}), nullptr));
    // The common span is 10:03 to 10:09, so the reference loses its first three bars and the new
    // symbol gains two.
    ASSERT_EQ(d.barCount, 7);
    const auto& q = d.series[0].bars;
    const auto& m = d.series[1].bars;
    ASSERT_EQ(q.size(), 7u);
    ASSERT_EQ(m.size(), 7u);
    for (size_t i = 0; i < 7; ++i) EXPECT_EQ(Time(q[i]), Time(m[i])) << i;
    EXPECT_EQ(Time(q[0]), "10 10:03");
    EXPECT_DOUBLE_EQ(q[0].GetClose(), 103.0);
    // 10:05 and 10:06 take the prices of 10:07, the next bar that came.
    EXPECT_EQ(Time(m[2]), "10 10:05");
    EXPECT_DOUBLE_EQ(m[2].GetClose(), 54.0);
    EXPECT_DOUBLE_EQ(m[3].GetClose(), 54.0);
    EXPECT_DOUBLE_EQ(m[4].GetClose(), 54.0);
    EXPECT_EQ(d.legend.size(), 2u);
}

TEST(CompareChartAlignTest, ShorterAndLongerSeriesAreExtended) {
    struct Case {
        const char* what;
        int newStartMinute, newCount;
        int count;               // bar count after alignment
        double newLast, refLast; // last closes of the new slot and the reference
    };
    // In the first case the new bars run from 9:58 to 10:03. The two before 10:00 are dropped, and
    // the close of 55 is repeated up to 10:09. In the second they run on to 10:13, and the
    // reference repeats its 109 for four more bars.
    const Case cases[] = {
        {"earlier new bars skipped, shorter new extended with its last prices", -2, 6, 10, 55.0, 109.0},
        {"longer new: the reference extended with its previous prices", 0, 14, 14, 63.0, 109.0},
    };
    for (const Case& c : cases) {
        CCompareChartData d;
    TwoSymbols(d);
        ASSERT_TRUE(d.OnDataReady("USQQQ", Minutes(10, 10, 0, 10, 100.0), nullptr));
        // The start is worked out in minutes of the day, because an offset of -2 goes back over
        // the hour: 598 is 9:58.
        const int start = 10 * 60 + c.newStartMinute;
        ASSERT_TRUE(d.OnDataReady("USMSFT", Minutes(10, start / 60, start % 60, c.newCount, 50.0), nullptr)) << c.what;
        EXPECT_EQ(d.barCount, c.count) << c.what;
        ASSERT_EQ(d.series[0].bars.size(), static_cast<size_t>(c.count)) << c.what;
        ASSERT_EQ(d.series[1].bars.size(), static_cast<size_t>(c.count)) << c.what;
        EXPECT_EQ(Time(d.series[0].bars.back()), Time(d.series[1].bars.back())) << c.what;
        EXPECT_DOUBLE_EQ(d.series[1].bars.back().GetClose(), c.newLast) << c.what;
        EXPECT_DOUBLE_EQ(d.series[0].bars.back().GetClose(), c.refLast) << c.what;
    }
}

TEST(CompareChartAlignTest, NoCommonBarsLeavesTheChartWholeAndEndsWaiting) {
    CCompareChartData d;
    TwoSymbols(d);
    ASSERT_TRUE(d.OnDataReady("USQQQ", Minutes(10, 10, 0, 10, 100.0), nullptr));
    EXPECT_FALSE(d.AllArrived());
    // The two histories are a day apart and share no minute. Trimming the reference to the common
    // span would leave it empty, so the new symbol is refused and the ten bars stay.
    EXPECT_FALSE(d.OnDataReady("USMSFT", Minutes(11, 10, 0, 10, 50.0), nullptr));
    // The slot is not loaded, yet its answer has come. AllArrived counts answers, so it can be
    // true with only one symbol in the legend.
    EXPECT_FALSE(d.series[1].loaded);
    EXPECT_EQ(d.series[0].bars.size(), 10u);
    EXPECT_EQ(d.barCount, 10);
    EXPECT_EQ(d.legend.size(), 1u);
    EXPECT_TRUE(d.AllArrived());   // the waiting cursor does not stay on
}

TEST(CompareChartAlignTest, FromFakeCachesWithHistoryTwoDaysLater) {
    auto ctx = std::make_shared<CChartCacheContext>();
    CChartSymbolCache early("USQQQ", 1, ctx), late("USMSFT", 1, ctx);
    for (int day = 9; day <= 11; ++day)
        for (const auto& b : Minutes(day, 10, 0, 5, 100.0 + day)) early.MutableBars(kChartClassMinute).push_back(b);
    for (const auto& b : Minutes(11, 10, 0, 5, 40.0)) late.MutableBars(kChartClassMinute).push_back(b);
    CCompareChartData d;
    TwoSymbols(d);
    // The longer history goes first and becomes the reference; its 15 bars then shrink to the five
    // of day 11.
    for (CChartSymbolCache* c : {&early, &late}) {
        // The bars are built with the chart's own period, length and hours setting, so that both
        // symbols are cut up alike before alignment.
        auto bars = CCompareChartData::BuildBarsFromCache(*c, d.periodCode, d.barMinutes, d.extendedHours);
        ASSERT_FALSE(bars.empty());
        ASSERT_TRUE(d.OnDataReady(c->Key(), std::move(bars), c->GetPeriodLock(d.periodCode)));
    }
    ASSERT_EQ(d.barCount, 5);
    EXPECT_EQ(Time(d.series[0].bars.front()), "11 10:00");
    EXPECT_TRUE(d.AllArrived());
    // The slot keeps the lock of its cache for the chart's period, passed in along with the bars.
    EXPECT_EQ(d.series[1].periodLock, late.GetPeriodLock(d.periodCode));
}

// ---- base bar and live bars --------------------------------------------------------------------

TEST(CompareChartBaseTest, BaseBarByPeriodAndRelativeChange) {
    EXPECT_EQ(CCompareChartData::BaseBarIndex(30, 5), 0);
    // The base lies 50 bars back from the end for codes 61 and 30 (120 - 50 = 70), and 7 back for
    // 62 and 64 (120 - 7 = 113). Where that would fall before the first bar, as with 30 bars, it
    // is bar 0.
    EXPECT_EQ(CCompareChartData::BaseBarIndex(120, 61), 70);
    EXPECT_EQ(CCompareChartData::BaseBarIndex(120, 62), 113);
    EXPECT_EQ(CCompareChartData::BaseBarIndex(120, 30), 70);
    EXPECT_EQ(CCompareChartData::BaseBarIndex(120, 64), 113);

    CCompareChartData d;
    TwoSymbols(d);
    ASSERT_TRUE(d.OnDataReady("USQQQ", Minutes(10, 10, 0, 60, 100.0), nullptr));
    // Sixty bars at the default period: 60 - 50 = 10, whose close is 110.
    EXPECT_EQ(d.baseBar, 10);
    EXPECT_DOUBLE_EQ(d.series[0].bars[10].GetValue(), 0.0);
    // Values are changes relative to the base close, so the last bar stands at 49 / 110, about
    // 0.445.
    EXPECT_DOUBLE_EQ(d.series[0].bars[59].GetValue(), (159.0 - 110.0) / 110.0);
}

TEST(CompareChartLiveTest, MergeThenAppendKeepsSlotsAligned) {
    CCompareChartData d;
    TwoSymbols(d);
    ASSERT_TRUE(d.OnDataReady("USQQQ", Minutes(10, 10, 0, 10, 100.0), nullptr));
    ASSERT_TRUE(d.OnDataReady("USMSFT", Minutes(10, 10, 0, 10, 50.0), nullptr));
    d.RecomputeScrollRange();
    // The ranges have to be computed before live bars arrive, since `outOfRange` compares against
    // them.
    d.ComputeRanges();

    // Same minute as the last bar: merged.
    CompareLiveResult r = d.OnLiveBar("USMSFT", MinuteBar(10, 10, 9, 58.0));
    EXPECT_TRUE(r.applied);
    EXPECT_FALSE(r.appended);
    EXPECT_EQ(d.barCount, 10);
    EXPECT_DOUBLE_EQ(d.series[1].bars.back().GetClose(), 58.0);
    EXPECT_DOUBLE_EQ(d.series[1].bars.back().GetValue(), (58.0 - 50.0) / 50.0);

    // A new minute: appended, the other slot gets a bar with its previous prices.
    r = d.OnLiveBar("USMSFT", MinuteBar(10, 10, 10, 59.0));
    EXPECT_FALSE(r.outOfRange);   // +18 % lies inside the range of the last paint
    EXPECT_TRUE(r.appended);
    EXPECT_EQ(d.barCount, 11);
    ASSERT_EQ(d.series[0].bars.size(), 11u);
    EXPECT_EQ(Time(d.series[0].bars.back()), "10 10:10");
    // The reference had no trade in the new minute, so it repeats its last close of 109, and both
    // slots keep equal lengths.
    EXPECT_DOUBLE_EQ(d.series[0].bars.back().GetClose(), 109.0);
    // +40 % leaves that range: the window redraws in full.
    r = d.OnLiveBar("USMSFT", MinuteBar(10, 10, 11, 70.0));
    EXPECT_TRUE(r.outOfRange);
    EXPECT_EQ(d.barCount, 12);

    // Unknown symbols and bars older than the chart change nothing.
    EXPECT_FALSE(d.OnLiveBar("USIBM", MinuteBar(10, 10, 12, 1.0)).applied);
    // A bar of 9:00 lies before the first bar at 10:00 and cannot be merged or appended without
    // breaking the alignment.
    EXPECT_FALSE(d.OnLiveBar("USQQQ", MinuteBar(10, 9, 0, 1.0)).applied);
    EXPECT_EQ(d.barCount, 12);
}

TEST(CompareChartLiveTest, ResubscribeForgetsBarsAndLegend) {
    CCompareChartData d;
    TwoSymbols(d);
    ASSERT_TRUE(d.OnDataReady("USQQQ", Minutes(10, 10, 0, 10, 100.0), nullptr));
    d.ResetForResubscribe();
    EXPECT_EQ(d.loadedCount, 0);
    EXPECT_TRUE(d.legend.empty());
    EXPECT_TRUE(d.series[0].bars.empty());
    // The symbols stay in their slots but wait for data again, so the history handed over next is
    // accepted as if it were the first.
    EXPECT_FALSE(d.AllArrived());
    EXPECT_TRUE(d.OnDataReady("USQQQ", Minutes(10, 10, 0, 10, 100.0), nullptr));
}

// ---- zoom and scroll, symbols --------------------------------------------------------------------

TEST(CompareChartScrollTest, ZoomAndScroll) {
    CCompareChartData d;
    d.plotLeft = 3;
    d.plotRight = 3 + 716;   // page (716 - 16) / 7 = 100
    // The count is set directly without any bars, because scrolling works on numbers alone.
    d.barCount = 300;
    d.RecomputeScrollRange();
    EXPECT_EQ(d.page, 100);
    // The view opens on the last page: 300 - 100 = 200, showing bars 200 to 299.
    EXPECT_EQ(d.firstBar, 200);
    // The newest bar is at the right edge: no page past the data.
    EXPECT_EQ(d.scrollMax, 200);
    d.PageRight();
    EXPECT_EQ(d.firstBar, 200);
    d.PageLeft();
    EXPECT_EQ(d.firstBar, 100);
    d.PageRight();
    EXPECT_EQ(d.firstBar, 200);
    // Three pages back from 200 give 100, 0 and again 0; the position stops at the first bar.
    d.PageLeft();
    d.PageLeft();
    d.PageLeft();
    EXPECT_EQ(d.firstBar, 0);
    EXPECT_EQ(d.scrollLeftEnabled, 0);
    d.ScrollLeft();
    EXPECT_EQ(d.firstBar, 0);
    d.ScrollRight();
    EXPECT_EQ(d.firstBar, 1);

    // Zoom out down to spacing 1, then once more into fit-to-window.
    for (int i = 0; i < 6; ++i) d.ZoomOut();
    EXPECT_EQ(d.barSpacing, 1);
    EXPECT_EQ(d.fitToWindow, 0);
    d.ZoomOut();
    EXPECT_EQ(d.fitToWindow, 1);
    EXPECT_EQ(d.zoomOutEnabled, 0);
    EXPECT_EQ(d.page, 300);
    EXPECT_EQ(d.firstBar, 0);
    // Leaving the fitted view returns to spacing 1 and does not go on to 2, so this step undoes
    // exactly the last zoom out.
    d.ZoomIn();
    EXPECT_EQ(d.fitToWindow, 0);
    EXPECT_EQ(d.barSpacing, 1);
    EXPECT_EQ(d.scrollMax, 0);   // the 300 bars fit on one page of 700
    EXPECT_EQ(d.zoomOutEnabled, 1);
    d.barSpacing = 99;
    // The spacing ends at 100: the step from 99 reaches it and switches the button off, and a
    // further step changes nothing.
    d.ZoomIn();
    EXPECT_EQ(d.barSpacing, 100);
    EXPECT_EQ(d.zoomInEnabled, 0);
    d.ZoomIn();
    EXPECT_EQ(d.barSpacing, 100);
    d.SnapToWindow();
    EXPECT_EQ(d.fitToWindow, 1);
    // A second call switches the fit off again and restores the default spacing of 7, not the 100
    // in use before.
    d.SnapToWindow();
    EXPECT_EQ(d.barSpacing, 7);
}

TEST(CompareChartSymbolsTest, EleventhSymbolRefused) {
    CCompareChartData d;
    d.SetSymbols({});
    // Two characters are too few; the shortest key accepted has more than the bare "US".
    EXPECT_EQ(d.AddSymbol("US", 0), CCompareChartData::AddResult::TooShort);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(d.AddSymbol("USS" + std::to_string(i), i % 3), CCompareChartData::AddResult::Added);
    // The second argument is mapped to a type: 1 becomes 3 and 2 becomes 15.
    EXPECT_EQ(d.series[1].type, 3);
    EXPECT_EQ(d.series[2].type, 15);
    // USS1 is already in the list, yet the answer is Full, so the limit is looked at before
    // duplicates.
    EXPECT_EQ(d.AddSymbol("USS1", 0), CCompareChartData::AddResult::Full);
    EXPECT_EQ(d.AddSymbol("USIBM", 0), CCompareChartData::AddResult::Full);
    EXPECT_EQ(d.series.size(), 10u);
    CCompareChartData e;
    TwoSymbols(e);
    EXPECT_EQ(e.AddSymbol("USMSFT", 0), CCompareChartData::AddResult::Duplicate);
}

// ---- drawing ---------------------------------------------------------------------------------

// The default colours and fonts in a window of 700 x 420.
CompareChartStyle DrawStyle() {
    CompareChartStyle style;
    // Taking the colours from a new document keeps the drawing tests in step with its defaults.
    style.colors = CChartCompareViewDoc::Data().colors;
    style.captionFont = {"Arial", 13, 400, 0};
    style.scaleFont = {"Arial", 14, 400, 0};
    style.client = {0, 0, 700, 420};
    return style;
}

// Two symbols in `mode`, plotted in a DrawStyle() window from `left`.
void PlotTwoSymbols(CCompareChartData& d, int mode, int left) {
    TwoSymbols(d, mode);
    d.plotLeft = left;
    d.plotTop = 8;
    d.plotRight = 630;
    d.plotBottom = 400;
}

TEST(CompareChartDrawTest, LegendInModeTwoAndCaptionsInModeOne) {
    const CompareChartStyle style = DrawStyle();
    for (int mode : {2, 1}) {
        CCompareChartData d;
        PlotTwoSymbols(d, mode, mode == 2 ? 3 : 70);
        ASSERT_TRUE(d.OnDataReady("USQQQ", Minutes(10, 10, 0, 60, 100.0), nullptr));
        ASSERT_TRUE(d.OnDataReady("USMSFT", Minutes(10, 10, 0, 60, 50.0), nullptr));
        // Without this the page and first bar would not match the plot just set. All 60 bars fit
        // here, so the newest one is in view.
        d.RecomputeScrollRange();
        // The recording device keeps what is drawn as a list, so texts and their boxes can be
        // looked up with no screen.
        pf::RecordingDC dc(700, 420);
        DrawCompareChart(dc, d, style);
        if (mode == 2) {
            EXPECT_FALSE(pf::FindText(dc.List(), "QQQ").empty());
            EXPECT_FALSE(pf::FindText(dc.List(), "MSFT").empty());
        } else {
            // The colon belongs to the caption of mode 1, which also gives the last close: 100 +
            // 59 = 159 and 50 + 59 = 109.
            EXPECT_FALSE(pf::FindText(dc.List(), "QQQ: ").empty());
            EXPECT_FALSE(pf::FindText(dc.List(), "159.0000").empty());   // the last close
            EXPECT_FALSE(pf::FindText(dc.List(), "109.0000").empty());
        }
        // Both lines stay inside the plot.
        EXPECT_TRUE(DrawCompareNewestSegments(dc, d)) << mode;
    }
}

// A time label starts 10 pixels left of its bar's slot: when the first visible bar is on the
// hour, that would be left of the window, and the label starts at the window's edge instead.
TEST(CompareChartDrawTest, DateLabelOfTheFirstVisibleBarStartsInsideTheWindow) {
    const CompareChartStyle style = DrawStyle();
    CCompareChartData d;
    PlotTwoSymbols(d, 2, 3);
    // 120 minutes from 14:50 reach 16:49, with the full hours at bars 10 and 70.
    ASSERT_TRUE(d.OnDataReady("USQQQ", Minutes(10, 14, 50, 120, 100.0), nullptr));
    ASSERT_TRUE(d.OnDataReady("USMSFT", Minutes(10, 14, 50, 120, 50.0), nullptr));
    d.RecomputeScrollRange();
    // The first bar is set after the recalculation, which would otherwise move it to the last
    // page. The 87 bars from here on include 16:00.
    d.firstBar = 10;   // 15:00
    pf::RecordingDC dc(700, 420);
    DrawCompareChart(dc, d, style);
    for (const char* label : {"15:00", "16:00"}) {
        const auto found = pf::FindText(dc.List(), label);
        ASSERT_EQ(found.size(), 1u) << label;
        EXPECT_GE(found[0]->box.left, 0) << label;
    }
}

// ---- the window, headless ---------------------------------------------------------------------

class CompareChartViewTest : public test_support::DataWindowTest {
protected:
    CompareChartViewTest() : DataWindowTest(31833, "CompareChartViewTest") {}
    void RegisterKinds() override {
        RegisterChartKinds();
        // The pending symbols are a global that the next new window takes over, so leftovers of an
        // earlier test must be cleared.
        g_PendingCompareChart = CPendingCompareChart{};
    }

    // The lookup is made under the registry's lock. A window of another class comes back as null,
    // which the tests check before using it.
    static CChartCompareView* InSlot(int slot) {
        CWindowRegistry& reg = GetWindowRegistry(WindowKind::ChartCompareView);
        pf::CsGuard g(reg.Lock());
        return dynamic_cast<CChartCompareView*>(reg.WindowAtLocked(slot));
    }
    static std::string Title(CChartCompareView* v) { return v->GetDocument()->GetTitle(); }
    bool HasBox(const std::string& text) {
        for (const auto& b : Boxes())
            if (b.text == text) return true;
        return false;
    }
};

TEST_F(CompareChartViewTest, NewWindowsAreNamedAndWrittenAroundExistingFiles) {
    ASSERT_EQ(OpenNewWindow(CChartCompareView::kKindName), 1);
    CChartCompareView* first = InSlot(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Title(first), "CompareChart1 -- Technical Chart (1 Min)");
    EXPECT_EQ(first->Data().mode, 2);
    ASSERT_EQ(first->Data().series.size(), 2u);
    EXPECT_EQ(first->Data().series[0].key, "USQQQ");
    // The symbols are requested but no history has come, so the wait begins on opening.
    EXPECT_TRUE(first->IsWaiting());
    // Written at once, through a temporary file, in the data folder.
    const auto bytes = pf::ReadFileBytes((dir_ / "data" / "CompareChart1.chc").string());
    ASSERT_TRUE(bytes.has_value());
    // The window writes the plain default document, which ties this file to the bytes spelled out
    // in DefaultFileBytes.
    EXPECT_EQ(*bytes, CChartCompareViewDoc().StoreToBytes());

    // A file of an earlier session is never overwritten: slot 1 skips CompareChart2.
    { std::ofstream(dir_ / "data" / "compareChart2.chc") << "keep"; }
    ASSERT_EQ(OpenNewWindow(CChartCompareView::kKindName), 1);
    CChartCompareView* second = InSlot(1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Title(second), "CompareChart3 -- Technical Chart (1 Min)");
    const auto kept = pf::ReadFileBytes((dir_ / "data" / "compareChart2.chc").string());
    ASSERT_TRUE(kept.has_value());
    // Still the four bytes of "keep", so the file was not written over.
    EXPECT_EQ(kept->size(), 4u);
}

TEST_F(CompareChartViewTest, PendingSymbolsOpenModeOneOnceAndNoSlotNoWindow) {
    ASSERT_EQ(OpenCompareChart("USIBM", "USAAPL", 1, 5, 3), 1);
    CChartCompareView* v = InSlot(0);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(Title(v), "CompareChart1 -- Comparing USIBM vs USAAPL (5 Mins)");
    // The last argument became the period code and the one before it the 5 minutes of the title.
    EXPECT_EQ(v->Data().periodCode, 3);
    // The opened window empties the pending entry; otherwise the next plain new window would open
    // with these symbols too.
    EXPECT_TRUE(g_PendingCompareChart.symbols[0].key.empty());   // taken once

    // Typing "." opens the symbol entry only in mode 2.
    v->SetFocus();
    pf::InputInjector().PressKey(pf::VK_OEM_PERIOD);
    EXPECT_FALSE(v->IsTyping());

    GetWindowRegistry(WindowKind::ChartCompareView).SetLimit(1);
    OpenNewWindow(CChartCompareView::kKindName);
    // The wait ends when the count is back at the limit, so a window that was created and then
    // refused has time to go.
    PumpUntil([] { return GetWindowRegistry(WindowKind::ChartCompareView).OpenCount() == 1; });
    EXPECT_EQ(GetWindowRegistry(WindowKind::ChartCompareView).OpenCount(), 1);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "data" / "CompareChart2.chc"));
}

TEST_F(CompareChartViewTest, TypedSymbolsDataArrivalAndTheEleventhSymbol) {
    ASSERT_EQ(OpenNewWindow(CChartCompareView::kKindName), 1);
    CChartCompareView* v = InSlot(0);
    ASSERT_NE(v, nullptr);
    v->SetFocus();
    pf::InputInjector().PressKey(pf::VK_OEM_PERIOD);
    EXPECT_TRUE(v->IsTyping());
    // The entry starts with the character that opened it, so the first key pressed is not lost.
    EXPECT_EQ(v->SymbolEntry().GetWindowText(), ".");
    v->CancelSymbolEntry();

    // Both histories arrive from their caches: aligned, the wait over.
    auto ctx = std::make_shared<CChartCacheContext>();
    CChartSymbolCache qqq("USQQQ", 1, ctx), msft("USMSFT", 1, ctx);
    for (const auto& b : Minutes(10, 10, 0, 20, 100.0)) qqq.MutableBars(kChartClassMinute).push_back(b);
    // Nineteen bars from 10:05 to 10:24; 10:08 is left out and has to be filled by the alignment.
    for (const auto& b : Minutes(10, 10, 5, 20, 50.0, {3})) msft.MutableBars(kChartClassMinute).push_back(b);
    v->OnDataReady(qqq);
    // One of two histories is not enough to end the wait.
    EXPECT_TRUE(v->IsWaiting());
    v->OnDataReady(msft);
    EXPECT_FALSE(v->IsWaiting());
    EXPECT_EQ(v->Data().barCount, 20);   // 10:05 to 10:24, QQQ extended past 10:19
    EXPECT_EQ(Time(v->Data().series[0].bars.front()), "10 10:05");
    pf::RecordingDC dc(700, 450);
    // Painting once with aligned data covers the view's own drawing path; nothing drawn is
    // compared here.
    v->PaintTo(dc);

    // A symbol the server does not know ends its wait with message 304.
    EXPECT_EQ(v->SetSymbol("USZZNONE", 0), 1);
    EXPECT_TRUE(v->IsWaiting());
    CChartSymbolCache none("USZZNONE", 1, ctx);
    v->OnSymbolRefused(none, false);
    EXPECT_FALSE(v->IsWaiting());
    // This window shows the whole key including "US".
    EXPECT_TRUE(HasBox("'USZZNONE' シンボルが見つかりません."));

    // Two default symbols, the refused one and these seven make ten, so a refused symbol goes on
    // holding its slot.
    for (int i = 3; i < 10; ++i) EXPECT_EQ(v->SetSymbol(("USS" + std::to_string(i)).c_str(), 0), 1);
    EXPECT_EQ(v->SetSymbol("USELEVEN", 0), 0);
    EXPECT_TRUE(HasBox("Maximal tickers arrive!"));
    // The refused eleventh must not reach the settings either, as these are what the file stores.
    EXPECT_EQ(v->GetCompareDoc()->Settings().symbols.size(), 10u);
}

TEST_F(CompareChartViewTest, TickerListHidesAndShowsSymbolsOfTheLegend) {
    ASSERT_EQ(OpenNewWindow(CChartCompareView::kKindName), 1);
    CChartCompareView* v = InSlot(0);
    ASSERT_NE(v, nullptr);
    // One command object serves both checks, so the second shows that the handler also switches
    // the command back on.
    pf::CmdUI ui(IDM_CMP_TICKER_LIST);
    v->OnUpdateTickerList(&ui);
    EXPECT_FALSE(ui.enabled);   // nothing in the legend yet

    auto ctx = std::make_shared<CChartCacheContext>();
    CChartSymbolCache qqq("USQQQ", 1, ctx), msft("USMSFT", 1, ctx);
    for (const auto& b : Minutes(10, 10, 0, 20, 100.0)) qqq.MutableBars(kChartClassMinute).push_back(b);
    for (const auto& b : Minutes(10, 10, 0, 20, 50.0)) msft.MutableBars(kChartClassMinute).push_back(b);
    v->OnDataReady(qqq);
    v->OnDataReady(msft);
    ASSERT_EQ(v->Data().legend.size(), 2u);
    v->OnUpdateTickerList(&ui);
    EXPECT_TRUE(ui.enabled);

    std::vector<std::string> names;
    pf::ScopedModalResponder r([&](pf::ModalRequest& req) -> pf::INT_PTR {
        if (req.kind != pf::ModalKind::Dialog) return pf::ModalDefaultResult(req);
        for (pf::Wnd* w : req.dialog->GetChildren())
            if (w->GetDlgCtrlID() >= CTickerListDlg::kFirstCheckId) names.push_back(w->GetWindowText());
        // The check boxes have consecutive ids in the order of the legend, so the first id plus 1
        // is the second symbol.
        req.dialog->ClickDlgButton(CTickerListDlg::kFirstCheckId + 1);   // MSFT off
        req.dialog->SendMessage(pf::WM_SYSCOMMAND, pf::SC_CLOSE, 0);
        // If the system close did not end the dialog, it is ended here, as its modal loop would
        // otherwise keep the test from finishing.
        if (!req.dialog->IsEnded()) req.dialog->EndDialog(pf::IDCANCEL);
        return pf::kModalRunLoop;
    });
    // The call returns only after the dialog has ended, so the responder has filled `names` by the
    // next line.
    v->OnTickerList();
    EXPECT_EQ(names, (std::vector<std::string>{"USQQQ", "USMSFT"}));
    EXPECT_TRUE(v->Data().IsShown("USQQQ"));
    // The dialog was closed without an OK, and the symbol is hidden all the same: the click on the
    // box takes effect by itself.
    EXPECT_FALSE(v->Data().IsShown("USMSFT"));
}

}  // namespace
