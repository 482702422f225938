// Symbol and period texts, bar builders, [CHART] settings, the line sample and the chart
// frames' tool bar.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <variant>
#include <vector>

#include "chartdata/ChartSingleQuote.h"
#include "charts/ChartBarBuilders.h"
#include "charts/ChartFrame.h"
#include "charts/ChartIniSettings.h"
#include "charts/ChartSymbols.h"
#include "charts/LineSampleStatic.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/DisplayList.h"
#include "platform/ui/MessageLoop.h"

namespace {

// ---- symbols and period texts ----------------------------------------------------------------

TEST(ChartSymbolsTest, ParseAndTextRoundTrip) {
    // Each row pairs typed text with the market-prefixed key, the data kind and the text the pair
    // is turned back into. The last column need not equal the input: "ibm" comes back as "IBM",
    // and "US:IBM" loses its market because US is the default.
    struct Case {
        const char* typed;
        const char* key;
        int kind;
        const char* text;   // what ChartSymbolText gives back
    };
    // A leading "." gives kind 3, a leading backslash kind 15, and plain text kind 1. The key is
    // upper case and starts with a two-letter market, US unless the text names another, so
    // "ln:vod" becomes "LNVOD".
    const Case cases[] = {
        {"ibm", "USIBM", 1, "IBM"},
        {".ibm", "USIBM", 3, ".IBM"},
        {"\\es", "USES", 15, "\\ES"},
        {"ln:vod", "LNVOD", 1, "LN:VOD"},
        {"US:IBM", "USIBM", 1, "IBM"},
        {"BRK.B", "USBRK.B", 1, "BRK.B"},     // a dot inside the symbol is no option
        {"A", "USA", 1, "A"},
        {"", "", 1, ""},
        {".", "", 3, ""},
        {"LN:", "", 1, ""},                   // a market without a symbol names nothing
    };
    for (const Case& c : cases) {
        std::string key;
        // Starts at a value no row expects, so a parse that leaves the kind unset fails the check.
        int kind = -1;
        ParseChartSymbol(c.typed, key, kind);
        EXPECT_EQ(key, c.key) << c.typed;
        EXPECT_EQ(kind, c.kind) << c.typed;
        EXPECT_EQ(ChartSymbolText(key, kind), c.text) << c.typed;
    }
    std::string key;
    int kind = 0;
    // The length limit covers the whole key including the market, so an overlong symbol is cut to
    // kChartSymbolKeyMax characters that still begin with "US".
    ParseChartSymbol(std::string(200, 'x'), key, kind);
    EXPECT_EQ(key.size(), kChartSymbolKeyMax);
    EXPECT_EQ(key.substr(0, 3), "USX");
}

TEST(ChartSymbolsTest, DisplaySymbolAndPeriodTexts) {
    // The first two characters of a key are its market. A key with nothing after them, or no key
    // at all, has no symbol to show and gives an empty text.
    EXPECT_EQ(FormatDisplaySymbol(""), "");
    EXPECT_EQ(FormatDisplaySymbol("US"), "");
    EXPECT_EQ(FormatDisplaySymbol("USX"), "X");
    EXPECT_EQ(FormatDisplaySymbol("USQQQ"), "QQQ");
    EXPECT_EQ(FormatDisplaySymbol("LNVOD"), "LN:VOD");
    EXPECT_EQ(SymbolKeyToDisplay("USQQQ", 3), ".QQQ");

    struct Case {
        int minutes, code;
        const char* text;
    };
    // Codes 1, 3, 5 and 30 take their text from the minutes, with the singular for 1. Codes 61 to
    // 64 have fixed names whatever the minutes are. The remaining codes give a single space, not
    // an empty string.
    const Case cases[] = {{1, 1, "1 Min"},   {5, 1, "5 Mins"},   {1, 5, "1 Min"},       {13, 3, "13 Mins"},
                          {30, 30, "30 Mins"}, {1, 61, "Daily"}, {1, 62, "Weekly"},     {1, 63, "Monthly"},
                          {1, 64, "Quarterly"}, {1, 0, " "},     {1, 6, " "},           {5, 65, " "},
                          {1, 100, " "},      {1, 101, " "}};
    for (const Case& c : cases) EXPECT_EQ(FormatPeriodText(c.minutes, c.code), c.text) << c.code;
}

TEST(ChartSymbolsTest, RightAlignFontAndEmptySubscription) {
    pf::RecordingDC dc(200, 50);   // the system font: 8 px a character
    // The text ends at the right edge, 10 + 100 = 110. Three characters take 24 pixels, so it
    // starts at 86; an empty text starts at the edge itself.
    EXPECT_EQ(RightAlignTextX(dc, 10, 100, "abc"), 86);
    EXPECT_EQ(RightAlignTextX(dc, 10, 100, ""), 110);

    const pf::Font f = CreateFontByFace("ＭＳ ゴシック", -12, pf::FW_BOLD, 1);
    EXPECT_EQ(f.lf.faceName, "ＭＳ ゴシック");
    EXPECT_EQ(f.lf.height, -12);
    EXPECT_EQ(f.lf.weight, pf::FW_BOLD);
    EXPECT_EQ(f.lf.italic, 1);
    EXPECT_EQ(f.lf.charSet, pf::DEFAULT_CHARSET);
    EXPECT_EQ(f.lf.quality, pf::PROOF_QUALITY);
    EXPECT_EQ(f.lf.pitchAndFamily, pf::VARIABLE_PITCH);

    int period = 5;
    // With an empty symbol there is nothing to subscribe to, so the answer is 0 even though the
    // first argument is null.
    EXPECT_EQ(SubscribeChartSymbol(nullptr, "", 1, &period), 0);
}

// ---- bar builders ----------------------------------------------------------------------------

CChartSingleQuote Bar(int y, int mo, int d, int h, int mi, double open, double high, double low, double close,
                      uint32_t volume) {
    // The constructor takes open, close, high, low, while this helper takes open, high, low,
    // close. Keep the reordering here when either list changes.
    CChartSingleQuote b(open, close, high, low, volume);
    b.SetDate(y, mo, d);
    b.SetTime(h, mi, 0);
    return b;
}
CChartSingleQuote Day(int y, int mo, int d, double open, double high, double low, double close, uint32_t volume) {
    CChartSingleQuote b = Bar(y, mo, d, 0, 0, open, high, low, close, volume);
    // A label no date would produce. It shows whether a builder wrote its own text (weeks and
    // quarters carry their first day's date) or passed the source bar through.
    b.SetTimeText("daily");
    return b;
}

TEST(ChartBarBuildersTest, WeeksSplitAtTheYearAsPercentWDoes) {
    // Mon 22 Dec 2025 .. Fri 9 Jan 2026: "%W" weeks 51, 52, then 0 (1-2 Jan) and 1.
    std::vector<CChartSingleQuote> days;
    const int dates[][3] = {{2025, 12, 22}, {2025, 12, 23}, {2025, 12, 26}, {2025, 12, 29}, {2025, 12, 31},
                            {2026, 1, 2},   {2026, 1, 5},   {2026, 1, 9}};
    double p = 100;
    for (const auto& dt : dates) {
        // Prices climb by 2 a day while the range stays 5 either way, so a week's low comes from
        // its first day and its high from its last. The first week has opens 100, 102 and 104,
        // giving low 95, high 109 and close 105.
        days.push_back(Day(dt[0], dt[1], dt[2], p, p + 5, p - 5, p + 1, 10));
        p += 2;
    }
    std::vector<CChartSingleQuote> weeks;
    ASSERT_EQ(BuildDailyBars(days, weeks, nullptr, 62), 4);
    const char* labels[] = {"20251222", "20251229", "20260102", "20260105"};
    // Indexes into days of the first and last day of each week. The week of 2 January holds one
    // day, index 5, because the new year splits it from 29-31 December.
    const size_t firsts[] = {0, 3, 5, 6}, lasts[] = {2, 4, 5, 7};
    for (size_t i = 0; i < 4; ++i) {
        const CChartSingleQuote& w = weeks[i];
        EXPECT_STREQ(w.GetTimeText(), labels[i]);
        EXPECT_DOUBLE_EQ(w.GetOpen(), days[firsts[i]].GetOpen());
        EXPECT_DOUBLE_EQ(w.GetClose(), days[lasts[i]].GetClose());
        EXPECT_DOUBLE_EQ(w.GetLow(), days[firsts[i]].GetLow());
        EXPECT_DOUBLE_EQ(w.GetHigh(), days[lasts[i]].GetHigh());
        EXPECT_EQ(w.GetVolume(), 10u * static_cast<uint32_t>(lasts[i] - firsts[i] + 1));
        EXPECT_DOUBLE_EQ(w.GetChange(), w.GetClose() - w.GetOpen());
    }
}

TEST(ChartBarBuildersTest, MonthsQuartersAndDays) {
    std::vector<CChartSingleQuote> days = {
        Day(2024, 1, 30, 10, 12, 9, 11, 1), Day(2024, 3, 29, 11, 15, 10, 14, 2),
        Day(2024, 4, 1, 14, 14, 8, 9, 3),   Day(2025, 1, 2, 9, 10, 9, 10, 4),   // a year-long gap
    };
    // One output vector serves several builds, so the exact counts below also show that a build
    // replaces what was there instead of adding to it.
    std::vector<CChartSingleQuote> out;
    ASSERT_EQ(BuildDailyBars(days, out, nullptr, 63), 4);   // Jan, Mar, Apr, Jan of the next year

    // January and March 2024 merge into one bar: high 15 and close 14 come from the March day,
    // volume is 1 + 2 = 3, and the label is the date of the first day present, not the first of
    // the quarter.
    ASSERT_EQ(BuildDailyBars(days, out, nullptr, 64), 3);   // Q1, Q2, Q1 of the next year
    EXPECT_STREQ(out[0].GetTimeText(), "20240130");
    EXPECT_DOUBLE_EQ(out[0].GetHigh(), 15);
    EXPECT_DOUBLE_EQ(out[0].GetClose(), 14);
    EXPECT_EQ(out[0].GetVolume(), 3u);

    ASSERT_EQ(BuildDailyBars(days, out, nullptr, 61), 4);   // daily bars as they are
    EXPECT_STREQ(out[1].GetTimeText(), "daily");
    // The March day's own close less its open, 14 - 11, not the difference from the day before.
    EXPECT_DOUBLE_EQ(out[1].GetChange(), 3);

    // Code 5 is an intraday period, which the daily builder does not handle. It returns 0 and also
    // empties the output, which still held four bars from the previous call.
    EXPECT_EQ(BuildDailyBars(days, out, nullptr, 5), 0);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(BuildDailyBars({}, out, nullptr, 62), 0);
}

TEST(ChartBarBuildersTest, IntradayKeepsTheLastDaysAndTheSession) {
    // Session limits are minutes since midnight: 570 for 9:30 and 960 for 16:00.
    const ChartSessionMinutes session{9 * 60 + 30, 16 * 60};
    std::vector<CChartSingleQuote> minutes;
    for (int d = 8; d <= 10; ++d) {   // three days: 9:29 (before the open), 9:30-9:36, 16:00, 16:01
        minutes.push_back(Bar(2026, 1, d, 9, 29, 50, 50, 50, 50, 1));
        // The price is the minute number, so the expected values tell which minutes went into a
        // bar.
        for (int m = 30; m <= 36; ++m) minutes.push_back(Bar(2026, 1, d, 9, m, m, m + 0.5, m - 0.5, m + 0.25, 1));
        minutes.push_back(Bar(2026, 1, d, 16, 0, 60, 61, 59, 60, 1));
        minutes.push_back(Bar(2026, 1, d, 16, 1, 70, 70, 70, 70, 1));
    }
    std::vector<CChartSingleQuote> out;
    pf::CriticalSection lock;
    // 5-minute bars, two days: 9:30-9:34, 9:35-9:36 and 16:00 per day.
    ASSERT_EQ(BuildIntradayBars(minutes, out, &lock, 5, 2, session, 0), 6);
    // Three days go in and two are asked for, so the oldest, the 8th, is dropped.
    EXPECT_EQ(out.front().GetDay(), 9);
    const CChartSingleQuote& first = out.front();
    // The bar covers 9:30 to 9:34: open 30 from the first minute, high 34 + 0.5, low 30 - 0.5,
    // close 34 + 0.25, and change 34.25 - 30 = 4.25. A price of 50 would mean that 9:29 had
    // slipped in.
    EXPECT_DOUBLE_EQ(first.GetOpen(), 30);
    EXPECT_DOUBLE_EQ(first.GetHigh(), 34.5);
    EXPECT_DOUBLE_EQ(first.GetLow(), 29.5);
    EXPECT_DOUBLE_EQ(first.GetClose(), 34.25);
    EXPECT_EQ(first.GetVolume(), 5u);
    EXPECT_DOUBLE_EQ(first.GetChange(), 4.25);
    EXPECT_EQ(out[1].GetVolume(), 2u);

    // Extended hours keep 9:29 (a bar of its own) and 16:01 (with 16:00); one day, three days
    // and more than there are.
    EXPECT_EQ(BuildIntradayBars(minutes, out, nullptr, 5, 1, session, 1), 4);
    EXPECT_EQ(out.back().GetVolume(), 2u);
    EXPECT_EQ(BuildIntradayBars(minutes, out, nullptr, 5, 3, session, 1), 12);
    EXPECT_EQ(BuildIntradayBars(minutes, out, nullptr, 5, 30, session, 1), 12);
    // One-minute bars without extended hours: seven from 9:30 to 9:36 and the one at 16:00, since
    // the closing minute belongs to the session.
    EXPECT_EQ(BuildIntradayBars(minutes, out, nullptr, 1, 1, session, 0), 8);
    EXPECT_EQ(BuildIntradayBars({}, out, nullptr, 5, 1, session, 0), 0);
}

TEST(ChartBarBuildersTest, EdgesOfTheBuckets) {
    const ChartSessionMinutes session;
    // 05:58 lies before the 06:00 origin: its own bar, not the 06:00 bucket.
    std::vector<CChartSingleQuote> src = {Bar(2026, 1, 8, 5, 58, 1, 1, 1, 1, 1), Bar(2026, 1, 8, 6, 1, 2, 2, 2, 2, 1)};
    std::vector<CChartSingleQuote> out;
    // Counted from 06:00 these minutes are -2 and 1, and integer division by 5 truncates both to
    // 0. The case pins that bars before the origin are still kept apart from those after it.
    EXPECT_EQ(BuildIntradayBars(src, out, nullptr, 5, 1, session, 1), 2);
    // The same minute on another date starts a new bar; a bar length of 0 divides by nothing.
    src = {Bar(2026, 1, 8, 10, 0, 1, 1, 1, 1, 1), Bar(2026, 2, 8, 10, 0, 2, 2, 2, 2, 1)};
    EXPECT_EQ(BuildIntradayBars(src, out, nullptr, 0, 5, session, 0), 2);
    // Dates and months out of range give a marker value: -1 for a week, because 0 is a real week
    // number, and 0 for a quarter, because quarters start at 1.
    EXPECT_EQ(WeekOfYear(2026, 13, 1), -1);
    EXPECT_EQ(QuarterOfMonth(0), 0);
    EXPECT_EQ(QuarterOfMonth(12), 4);
}

// ---- [CHART] settings -----------------------------------------------------------------------

class ChartIniTest : public ::testing::Test {
protected:
    // The settings are globals shared by the whole test program. Loading an empty text puts the
    // defaults back, so a test's values do not reach the next one.
    void TearDown() override { LoadChartIniSettingsFromText(""); }
};

TEST_F(ChartIniTest, MinuteListAndDefaults) {
    LoadChartIniSettingsFromText("[CHART]\nMinSelectString=5\n");
    EXPECT_EQ(g_ChartMinuteList, DefaultChartMinuteList());
    // The section name is matched without regard to case.
    LoadChartIniSettingsFromText("[chart]\nMinSelectString=1,3,7\n");
    EXPECT_EQ(g_ChartMinuteList, (std::vector<int>{1, 3, 7}));
    // Both names refer to one object, so a change through either is seen through the other.
    EXPECT_EQ(&g_MinuteList, &g_ChartMinuteList);
    LoadChartIniSettingsFromText("");
    EXPECT_EQ(g_ChartMinuteList, (std::vector<int>{1, 2, 3, 4, 5, 10, 13, 15, 20, 30, 60, 90}));
    // Values that are no bar lengths are left out; one usable value is not a list.
    LoadChartIniSettingsFromText("[CHART]\nMinSelectString=0,abc,-5,7,\n");
    // Of these fields just 7 is usable, and a list needs at least two values, so the defaults
    // apply.
    EXPECT_EQ(g_ChartMinuteList, DefaultChartMinuteList());
    LoadChartIniSettingsFromText("[CHART]\nMinSelectString=2,0,9\n");
    EXPECT_EQ(g_ChartMinuteList, (std::vector<int>{2, 9}));
}

TEST_F(ChartIniTest, MinuteListStopsAtFiftyValuesAndTwoHundredFiftyFiveCharacters) {
    std::string value;
    for (int i = 1; i <= 60; ++i) value += (i > 1 ? "," : "") + std::to_string(i);
    std::string note;
    // The note reports why a list was shortened. The first fifty values are kept in order and the
    // rest dropped.
    std::vector<int> list = ParseMinuteList(value, &note);
    ASSERT_EQ(list.size(), 50u);
    EXPECT_EQ(list.back(), 50);
    EXPECT_NE(note.find("more than 50 values"), std::string::npos);

    // 63 fields of "100," are 252 characters; the value cut at 255 ends inside "1234".
    value.clear();
    for (int i = 0; i < 63; ++i) value += "100,";
    value += "1234";
    list = ParseMinuteList(value, &note);
    EXPECT_EQ(list.size(), 50u);   // the fifty-value stop comes first here
    value = std::string(250, '0') + ",1234";   // 250 zeros read as 0; "1234" is cut to "1"
    list = ParseMinuteList("5," + value, &note);
    // The zeros make no bar length, and the number the length limit cuts through is dropped
    // instead of being read as a shorter one. That leaves the 5.
    EXPECT_EQ(list, (std::vector<int>{5}));
    EXPECT_NE(note.find("255 characters"), std::string::npos);

    list = ParseMinuteList("1,2,3", &note);
    // The same string held a message from the parse before, so a list read without trouble must
    // clear it.
    EXPECT_TRUE(note.empty());
    EXPECT_EQ(FormatMinuteList(list), "1,2,3");

    LoadChartIniSettingsFromText("[CHART]\nMinSelectString=" + std::string(300, '7') + "\n");
    EXPECT_EQ(g_ChartMinuteList, DefaultChartMinuteList());   // nothing whole is left
}

TEST_F(ChartIniTest, FibonacciAndPendingRequests) {
    EXPECT_EQ(g_FibonacciDefaults, kInitialFibonacciLevels);
    EXPECT_EQ(g_FibonacciWidth, 1);
    // Set to values other than the defaults, so that the checks after the load show that reading
    // the settings also resets pending chart requests.
    g_PendingSpreadChart.dataKind = 3;
    g_PendingSpreadChart.tickerA.key = "USIBM";
    g_PendingChartDataKind = 3;
    // Unlike the minute list, a level keeps its position: "1x" is read as 1 and the empty field as
    // 0, where the minute list would leave an empty field out. Levels after the sixth keep their
    // initial values.
    LoadChartIniSettingsFromText("[CHART]\nFibonacciLevels=1,0,1x,0,,0\nFibonacciWidth=3\n");
    std::array<int, kFibonacciLevelCount> expected = kInitialFibonacciLevels;
    expected[0] = 1;
    expected[1] = 0;
    expected[2] = 1;
    expected[3] = 0;
    expected[4] = 0;
    expected[5] = 0;
    EXPECT_EQ(g_FibonacciDefaults, expected);
    EXPECT_EQ(g_FibonacciWidth, 3);
    EXPECT_EQ(g_PendingSpreadChart.dataKind, 0);
    EXPECT_TRUE(g_PendingSpreadChart.tickerA.key.empty());
    EXPECT_EQ(g_PendingChartDataKind, 1);

    std::string all;
    for (int i = 0; i < 25; ++i) all += "1,";
    // The long list sets every level to 1, and a negative width falls back to 1.
    LoadChartIniSettingsFromText("[CHART]\nFibonacciLevels=" + all + "\nFibonacciWidth=-4\n");
    for (int f : g_FibonacciDefaults) EXPECT_EQ(f, 1);
    EXPECT_EQ(g_FibonacciWidth, 1);
}

TEST_F(ChartIniTest, ReadsTheSettingsFile) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "chart_ini_settings_test.ini";
    {
        // The inner block closes the stream, so the text is on disk before the loader opens the
        // file.
        std::ofstream f(path);
        // The same key under [Other] must be ignored, and spaces around "=" and a carriage return
        // at the line's end must not spoil the values.
        f << "[Other]\nMinSelectString=9,9\n[CHART]\nMinSelectString = 2,4\r\nFibonacciWidth=2\n";
    }
    LoadChartIniSettings(path.string());
    EXPECT_EQ(g_ChartMinuteList, (std::vector<int>{2, 4}));
    EXPECT_EQ(g_FibonacciWidth, 2);
    std::filesystem::remove(path);
}

// ---- line sample ----------------------------------------------------------------------------

const pf::LineCmd* OnlyLine(const pf::DisplayList& list) {
    // Gives null both for no line and for more than one, so a non-null result proves that exactly
    // one was drawn. The pointer refers into the list, which must stay alive while it is used.
    const pf::LineCmd* line = nullptr;
    for (const pf::Command& c : list.commands)
        if (const auto* l = std::get_if<pf::LineCmd>(&c)) {
            if (line != nullptr) return nullptr;
            line = l;
        }
    return line;
}

TEST(LineSampleStaticTest, DrawsAThickLineAtHalfHeightOnWhite) {
    CLineSampleStatic sample;
    sample.SetColor(0x0000FF);
    // An odd and an even height: 9 / 2 and 8 / 2 are both 4 in integer division, so the line sits
    // on the same row.
    for (int height : {9, 8}) {
        pf::RecordingDC dc(60, height);
        const pf::RECT client{0, 0, 60, height};
        sample.DrawSample(dc, client);
        const pf::LineCmd* line = OnlyLine(dc.List());
        ASSERT_NE(line, nullptr);
        ASSERT_EQ(line->points.size(), 2u);
        // The line stops 2 pixels short of either side, from 2 to 60 - 2 = 58.
        EXPECT_EQ(line->points[0].x, 2);
        EXPECT_EQ(line->points[0].y, 4) << height;
        EXPECT_EQ(line->points[1].x, 58);
        EXPECT_EQ(line->points[1].y, 4) << height;
        EXPECT_EQ(line->pen.width, 3);
        EXPECT_EQ(line->pen.color, 0x0000FFu);
        EXPECT_EQ(pf::ColorAt(dc.List(), pf::POINT{1, 1}, 0), 0xFFFFFFu);
        // The pen of the DC is given back.
        EXPECT_EQ(dc.SelectObject(pf::Pen{}).width, 1);
    }
}

TEST(LineSampleStaticTest, SetColorRepaintsEvenWhenUnchanged) {
    pf::MessageLoop loop;
    pf::Wnd parent;
    ASSERT_TRUE(parent.Create(nullptr, pf::RECT{0, 0, 200, 100}, 0, pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE));
    CLineSampleStatic sample;
    ASSERT_TRUE(sample.Create(&parent, pf::RECT{10, 10, 110, 19}, 1001, pf::WS_CHILD | pf::WS_VISIBLE | pf::SS_NOTIFY));
    // The same colour twice: the second pass is the one that shows SetColor does not skip an
    // unchanged value.
    for (pf::COLORREF c : {0x00FF00u, 0x00FF00u}) {
        // Paints whatever is outstanding first. Otherwise the window could be dirty from its
        // creation, and the check after SetColor would prove nothing.
        sample.UpdateWindow();
        ASSERT_FALSE(sample.IsDirty());
        sample.SetColor(c);
        EXPECT_TRUE(sample.IsDirty());
        sample.UpdateWindow();
        auto pic = sample.GetPicture();
        ASSERT_NE(pic, nullptr);
        const pf::LineCmd* line = OnlyLine(*pic);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->pen.color, c);
        // The control is 100 wide and 9 high, so the line lies at 9 / 2 = 4 and ends at 100 - 2 =
        // 98, in the control's own coordinates and not the parent's.
        EXPECT_EQ(line->points[0].y, 4);
        EXPECT_EQ(line->points[1].x, 98);
    }
    sample.DestroyWindow();
    parent.DestroyWindow();
}

// ---- chart frames ---------------------------------------------------------------------------

TEST(ChartFrameTest, ToolbarTogglesPerFrame) {
    pf::MessageLoop loop;
    CChildTickChartFrm1 a, b;
    for (CChildTickChartFrm1* f : {&a, &b})
        ASSERT_TRUE(f->Create(nullptr, pf::RECT{0, 0, 400, 300}, 0, pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE));
    EXPECT_EQ(a.ToolBar().GetCount(), 6);
    EXPECT_EQ(IsFrameToolbarVisible(&a), 1);
    const int topWithBar = a.GetInnerClientRect().top;
    // The return value is the new state, 0 for hidden and 1 for shown, not a success flag.
    EXPECT_EQ(ToggleFrameToolbar(&a), 0);
    EXPECT_EQ(IsFrameToolbarVisible(&a), 0);
    EXPECT_LT(a.GetInnerClientRect().top, topWithBar);   // laid out at once
    EXPECT_EQ(IsFrameToolbarVisible(&b), 1);             // the other window keeps its bar
    EXPECT_EQ(ToggleFrameToolbar(&a), 1);
    EXPECT_EQ(IsFrameToolbarVisible(&a), 1);

    pf::FrameWnd bare;
    // A frame without a tool bar of this kind, or no frame at all, counts as having none visible.
    EXPECT_EQ(ToggleFrameToolbar(&bare), 0);
    EXPECT_EQ(IsFrameToolbarVisible(nullptr), 0);
    a.DestroyWindow();
    b.DestroyWindow();
}

TEST(ChartFrameTest, ChartFrameCombosFollowTheMinuteListAndTheSpreadBar) {
    pf::MessageLoop loop;
    // Must be set before the frame is created, because the minutes combo is filled from this list:
    // two lengths plus "Custom" make three entries.
    g_ChartMinuteList = {1, 7};
    CChildChartFrame1 frame;
    ASSERT_TRUE(frame.Create(nullptr, pf::RECT{0, 0, 900, 300}, 0, pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE));
    EXPECT_EQ(frame.ToolBar().GetWindowText(), "Chart ToolBar");
    pf::ComboBox& period = frame.PeriodCombo();
    pf::ComboBox& minutes = frame.MinutesCombo();
    ASSERT_EQ(period.GetCount(), 10);
    EXPECT_EQ(period.GetLBText(5), "30 IntraDay");
    EXPECT_EQ(period.GetCurSel(), 0);
    ASSERT_EQ(minutes.GetCount(), 3);
    EXPECT_EQ(minutes.GetLBText(0), "1 Min");
    EXPECT_EQ(minutes.GetLBText(1), "7 Mins");
    EXPECT_EQ(minutes.GetLBText(2), "Custom");
    EXPECT_EQ(period.GetFont().lf.faceName, "MS Sans Serif");
    const int pIndex = frame.ItemIndex(kChartPeriodComboId);
    EXPECT_EQ(frame.ToolBar().GetControl(pIndex), &period);
    EXPECT_EQ(frame.ToolBar().GetButton(pIndex).image, 90);

    // Loading the other bar keeps the combo objects, so the references taken above stay valid. The
    // period combo is refilled with five entries, and the minutes combo is attached to the new bar
    // again.
    ASSERT_TRUE(frame.ReloadToolbar(258));
    EXPECT_EQ(frame.ToolBar().CommandToIndex(33135), -1);   // no option chart on a spread bar
    EXPECT_EQ(frame.ToolBar().CommandToIndex(33227), -1);
    ASSERT_EQ(period.GetCount(), 5);
    EXPECT_EQ(period.GetCurSel(), 2);
    EXPECT_EQ(frame.ToolBar().GetControl(frame.ItemIndex(kChartMinutesComboId)), &minutes);
    frame.DestroyWindow();
    // These tests have no fixture to reset the settings, so the shared list is put back by hand.
    g_ChartMinuteList = DefaultChartMinuteList();
}

}  // namespace
