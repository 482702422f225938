// The chart window against the simulated chart server, headless: the program's chart data
// service with its worker, the simulator's chart history answering the requests the service
// queues for the chart server, and chart windows opened through their document template,
// receiving the service's notifications on the user-interface loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "chartdata/ChartDataService.h"
#include "chartdata/ChartPara.h"
#include "chartdata/ChartSingleQuote.h"
#include "charts/ChartBarBuilders.h"
#include "charts/ChartKinds.h"
#include "charts/ChartPane.h"
#include "charts/ChartView.h"
#include "charts/ChartViewDoc.h"
#include "net/MarketData.h"
#include "platform/base/File.h"
#include "shell/controls/WindowKinds.h"
#include "shell/controls/WindowRegistry.h"
#include "sim/ChartServer.h"
#include "tests/charts/ChartSimFixture.h"

namespace {

using namespace chart_sim;

// A bar merged from one-minute bars, as expected on the chart.
struct Bucket {
    int date = 0, bucket = 0;  // bucket: 5-minute steps counted from 06:00 (negative before it)
    double open = 0, high = 0, low = 0, close = 0;
    int64_t volume = 0;
};

// Outside the market region's session (open..close, both included: 09:30-16:30 for "US" by
// default), where a chart without extended hours shows nothing.
bool OutOfSession(int hour, int minute) {
    const ChartSessionMinutes s = ChartSessionOf("USMSFT");
    const int m = hour * 60 + minute;
    return m < s.open || m > s.close;
}

int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The simulator's own minute bars merged into 5-minute bars.
std::vector<Bucket> MergeFive(const std::vector<SimChartBar>& minutes, bool extendedHours) {
    std::vector<Bucket> out;
    for (const SimChartBar& b : minutes) {
        if (!extendedHours && OutOfSession(b.hour, b.minute)) continue;
        const int date = b.year * 10000 + b.month * 100 + b.day;
        const int bucket = FloorDiv(b.hour * 60 + b.minute - 6 * 60, 5);
        if (!out.empty() && out.back().date == date && out.back().bucket == bucket) {
            Bucket& x = out.back();
            x.high = std::max(x.high, b.high);
            x.low = std::min(x.low, b.low);
            x.close = b.close;
            x.volume += b.volume;
        } else {
            out.push_back({date, bucket, b.open, b.high, b.low, b.close, b.volume});
        }
    }
    return out;
}

class ChartViewSimTest : public ChartSimTest {
protected:
    ChartViewSimTest() : ChartSimTest(31878, "ChartViewSimTest", false) {}

    // A new chart window on USMSFT, 5-minute bars, loaded from the simulator.
    CChartView2* OpenLoadedMsft() {
        if (OpenNewWindow(CChartView2::kKindName) != 1) return nullptr;
        CChartView2* v = InSlot(0);
        if (v == nullptr) return nullptr;
        v->SetSymbol("USMSFT", 0);
        v->SelectBarMinutes(5);
        // The symbol change and the minutes change each asked for the history: the view may first
        // build from a series the second request is still refilling, and rebuilds when it ends.
        const size_t want = MergeFive(sim_.MinuteBars("USMSFT", now_), v->extendedHours != 0).size();
        if (!ServeUntil([&] {
                return v->IsDataLoaded() && v->Symbol == "USMSFT" && !g_ChartDataService.RequestOutstanding() &&
                       BarsOf(v).size() == want;
            })) {
            ADD_FAILURE() << "no history: " << Describe(v);
            return nullptr;
        }
        return v;
    }

    std::string Describe(CChartView2* v) {
        std::string out = "symbol " + v->Symbol + ", period " + std::to_string(v->PeriodCode) + ", minutes " +
                          std::to_string(v->BarMinutes) + ", requests seen:";
        for (const auto& r : requests_) out += std::string(" ") + r.code + "," + r.key;
        out += "; subscriptions:";
        for (const auto& s : v->subscriptionLog)
            out += std::string(s.subscribe ? " +" : " -") + s.key + "/" + std::to_string(s.period);
        out += "; queued " + std::to_string(g_ChartDataService.QueuedCount());
        if (const auto c = g_ChartDataService.FindCache(v->Symbol))
            out += "; cache minute bars " + std::to_string(c->BarCount(kChartClassMinute)) + ", complete " +
                   std::to_string(c->Complete(kChartClassMinute).load());
        out += "; dropped " + std::to_string(g_ChartDataService.DroppedCount());
        return out;
    }

    static void ExpectSameBars(const std::vector<CChartSingleQuote>& bars, const std::vector<Bucket>& want) {
        ASSERT_EQ(bars.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            const CChartSingleQuote& b = bars[i];
            SCOPED_TRACE("bar " + std::to_string(i) + " " + std::to_string(want[i].date) + " bucket " +
                         std::to_string(want[i].bucket));
            ASSERT_EQ(DateOf(b), want[i].date);
            ASSERT_EQ(FloorDiv(b.GetHour() * 60 + b.GetMinute() - 6 * 60, 5), want[i].bucket);
            ASSERT_NEAR(b.GetOpen(), want[i].open, 1e-6);
            ASSERT_NEAR(b.GetHigh(), want[i].high, 1e-6);
            ASSERT_NEAR(b.GetLow(), want[i].low, 1e-6);
            ASSERT_NEAR(b.GetClose(), want[i].close, 1e-6);
            ASSERT_EQ(static_cast<int64_t>(b.GetVolume()), want[i].volume);
        }
    }
};

TEST_F(ChartViewSimTest, MinuteHistoryMergesToFiveMinutesWithABarBeforeSixInItsOwnBucket) {
    CChartView2* v = OpenLoadedMsft();
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->extendedHours, 1);
    const auto want = MergeFive(sim_.MinuteBars("USMSFT", now_), true);
    const auto bars = BarsOf(v);
    ExpectSameBars(bars, want);
    // 05:57 is not merged into the 06:00 bar (nor the bar before it into a later one).
    const auto early = std::find_if(bars.begin(), bars.end(), [](const CChartSingleQuote& b) {
        return b.GetHour() == 5 && b.GetMinute() >= 55;
    });
    ASSERT_NE(early, bars.end());
    ASSERT_NE(early + 1, bars.end());
    EXPECT_GE((early + 1)->GetHour(), 6);
}

TEST_F(ChartViewSimTest, ATradeMovesTheLastBarAndDailySendsOnlyTheDailyRequest) {
    CChartView2* v = OpenLoadedMsft();
    ASSERT_NE(v, nullptr);
    auto before = BarsOf(v);
    ASSERT_FALSE(before.empty());
    int64_t volumeBefore = 0;
    for (const auto& b : before) volumeBefore += b.GetVolume();

    // A print a cent above the simulator's last price, at the market clock's minute.
    const double price = std::round((feed_.Day("USMSFT").last + 0.01) * 100) / 100;
    CTradeMsg t;
    t.subKind = '2';
    t.symbol = "USMSFT";
    t.marketCentre = "Q";
    t.price = price;
    t.size = 700;
    t.time = CTradeTime{static_cast<uint8_t>(kHour), static_cast<uint8_t>(kMinute), 30};
    const auto frame = ComposeTrade(t);
    ASSERT_TRUE(frame);
    Feed(*frame);
    ASSERT_TRUE(ServeUntil([&] {
        const auto bars = BarsOf(v);
        return !bars.empty() && std::abs(bars.back().GetClose() - price) < 1e-9;
    }));
    const auto after = BarsOf(v);
    int64_t volumeAfter = 0;
    for (const auto& b : after) volumeAfter += b.GetVolume();
    EXPECT_EQ(volumeAfter, volumeBefore + 700);   // counted once
    EXPECT_EQ(after.size(), before.size());       // 11:02 falls in the 11:00 bar
    EXPECT_GE(after.back().GetHigh(), price);

    // "Daily": the simulator sees the daily request and nothing else.
    requests_.clear();
    v->SelectPeriod(61);
    ASSERT_TRUE(ServeUntil([v] { return v->IsDataLoaded() && v->PeriodCode == 61; }));
    Serve();
    ASSERT_EQ(requests_.size(), 1u);
    EXPECT_EQ(requests_[0].code, '2');
    EXPECT_EQ(requests_[0].key, "USMSFT");
    const auto daily = BarsOf(v);
    ASSERT_FALSE(daily.empty());
    // Five years of the simulator's daily bars.
    EXPECT_GE(daily.size(), 5u * 250u);
    EXPECT_GE(daily.back().GetYear() - daily.front().GetYear(), 4);
}

TEST_F(ChartViewSimTest, AReopenedChartFileKeepsPeriodStudiesAndHidesOutOfHoursBars) {
    // A chart file as a layout leaves it: USMSFT in 5-minute bars, extended hours off, a moving
    // average over the prices, a volume pane and a MACD pane.
    const std::string path = CChartViewDoc::DocumentPath(false, 7);
    {
        CChartViewDoc doc;
        doc.symbol = "USMSFT";
        doc.periodCode = 5;
        doc.barMinutes = 5;
        doc.extendedHours = 0;
        // The identity of the window that wrote it: any int32 but -1 and 0 (clock-seeded, so
        // as often negative as not).
        doc.linkId = -23243995;
        doc.settings.mainStudy.AddOverlay(std::make_shared<CChartPara>(52));
        doc.settings.studies.push_back(std::make_shared<CChartPara>(20));
        doc.settings.studies.push_back(std::make_shared<CChartPara>(19));
        ASSERT_TRUE(doc.WriteToFile(path));
    }
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "opened" : "reopened");
        {
            // The file reads back (else the window would open from the defaults).
            const auto bytes = pf::ReadFileBytes(path);
            ASSERT_TRUE(bytes.has_value());
            CChartViewDoc check;
            std::string error;
            ASSERT_TRUE(check.LoadFromBytes(*bytes, &error)) << error;
        }
        ASSERT_EQ(OpenWindowFile(CChartView2::kKindName, path), 1);
        CChartView2* v = InSlot(0);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->GetChartDoc()->GetPathName(), path);
        ASSERT_TRUE(ServeUntil([v] { return v->IsDataLoaded(); }));
        EXPECT_EQ(v->Symbol, "USMSFT");
        EXPECT_EQ(v->PeriodCode, 5);
        EXPECT_EQ(v->BarMinutes, 5);
        EXPECT_EQ(v->extendedHours, 0);
        {
            pf::CsGuard g(v->PaneLock);
            ASSERT_EQ(v->Panes.size(), 3u);
            EXPECT_NE(v->Panes[0]->FindOverlay(52), nullptr);
            EXPECT_EQ(v->Panes[1]->Kind, 20);
            EXPECT_EQ(v->Panes[2]->Kind, 19);
        }
        const auto bars = BarsOf(v);
        const auto minutes = sim_.MinuteBars("USMSFT", now_);
        ASSERT_TRUE(std::any_of(minutes.begin(), minutes.end(), [](const SimChartBar& b) { return b.hour < 6; }));
        ASSERT_TRUE(std::any_of(minutes.begin(), minutes.end(), [](const SimChartBar& b) { return b.hour >= 17; }));
        for (const auto& b : bars) {
            const int m = b.GetHour() * 60 + b.GetMinute();
            ASSERT_TRUE(m >= 9 * 60 + 30 && m <= ChartSessionOf("USMSFT").close) << b.GetTimeText();
        }
        ExpectSameBars(bars, MergeFive(minutes, false));
        pf::GetDocManager()->CloseAllDocuments(true);
        ASSERT_TRUE(PumpUntil([] { return InSlot(0) == nullptr; }));
    }
}

}  // namespace
