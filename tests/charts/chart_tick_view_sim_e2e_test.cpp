// The tick chart against the simulated main and option servers, headless: the window opened as
// the chart window's command opens it, its requests taken from the send queues and answered by
// the simulator's feed (Level I, the day's prints along the chart server's minute path, live
// trades with bad prints among them), delivered on a second thread to the windows the
// subscription table names, as the dispatcher delivers them, and drained on this thread.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "charts/ChartIniSettings.h"
#include "charts/ChartKinds.h"
#include "charts/ChartTickView.h"
#include "net/PrintsHistoryLedger.h"
#include "net/SendQueue.h"
#include "net/Subscriptions.h"
#include "shell/controls/WindowKinds.h"
#include "shell/controls/WindowRegistry.h"
#include "sim/ChartServer.h"
#include "sim/MarketFeed.h"
#include "tests/charts/ChartSimFixture.h"

namespace {

using namespace chart_sim;

constexpr int kBadPrintEvery = 5;

class TickChartSimTest : public ChartSimTest {
protected:
    TickChartSimTest() : ChartSimTest(31913, "TickChartSimTest", false) {}

    void SetUp() override {
        ChartSimTest::SetUp();
        g_OptionSubscriptions.Clear();
        g_PendingChartOpen = CPendingCompareChart{};
        Drain(g_MainSendQueue);
        Drain(g_OptionSendQueue);
        ResetPrintsHistoryLedger();
        feed_.SetBadPrintEvery(kBadPrintEvery);
    }
    void TearDown() override {
        ChartSimTest::TearDown();
        g_PendingChartOpen = CPendingCompareChart{};
        g_OptionSubscriptions.Clear();
    }

    static CWindowRegistry& Reg() { return GetWindowRegistry(WindowKind::ChartTickView); }
    static CChartTickView* Open(const std::string& key, int kind) {
        if (OpenTickChart(key, kind) != 1) return nullptr;
        pf::CsGuard g(Reg().Lock());
        for (int i = 0; i < CWindowRegistry::kSlots; ++i)
            if (auto* v = dynamic_cast<CChartTickView*>(Reg().WindowAtLocked(i)); v != nullptr && v->Symbol == key) return v;
        return nullptr;
    }

    // The frames to every window the table subscribes for `key`, from a second thread, a
    // history end counted first as the dispatcher counts it.
    static void Deliver(CSymbolSubscriptions& table, const std::string& key, const std::vector<std::string>& frames) {
        const ServerConnection server = &table == &g_MainSubscriptions ? ServerConnection::Main : ServerConnection::Option;
        std::thread dispatcher([&] {
            for (const std::string& f : frames) {
                if (f.size() > 1 && f[1] == (server == ServerConnection::Main ? 'I' : 'W')) NotePrintsHistoryRow(server, f);
                table.ForEachSubscriber(key, [&](CFormViewUpdateWnd* w, uint32_t) {
                    short len = static_cast<short>(f.size());
                    w->OnServerMessage(f.data(), &len, 0);
                });
            }
        });
        dispatcher.join();
    }

    // Answers what the windows sent: prints histories ("T0", "T1", "T2") with the day so far,
    // Level I subscriptions with the feed's snapshot. Returns the requests, in order.
    std::vector<std::string> Answer() {
        std::vector<std::string> seen;
        for (CSendQueue* q : {&g_MainSendQueue, &g_OptionSendQueue}) {
            CSymbolSubscriptions& table = q == &g_MainSendQueue ? g_MainSubscriptions : g_OptionSubscriptions;
            for (std::string f : Drain(*q)) {
                f = f.substr(1, f.size() - 2);
                seen.push_back(f);
                if (f.size() > 2 && f[0] == 'T') {
                    const std::string key = f.substr(2);
                    const auto answer = feed_.DayPrintsHistory(f[1], key, SymbolStatus::Known, sim_.DayPath(ChartPlainKey(key), now_));
                    rows_ = answer.size() - 1;
                    Deliver(table, key, answer);
                } else if (f.rfind("A,", 0) == 0 && f.size() > 6) {
                    const auto kind = FeedKindOf(q == &g_MainSendQueue ? ServerConnection::Main : ServerConnection::Option, f[2]);
                    if (kind) Deliver(table, f.substr(6), feed_.Subscribed(*kind, f.substr(6), SymbolStatus::Known));
                }
            }
        }
        return seen;
    }

    // `steps` live updates of the key's Level I; the trades among them and the bad prints.
    struct Live {
        int trades = 0, bad = 0;
        double lastAtMarket = 0;  // the market when the last good trade went out
    };
    Live Trade(CSymbolSubscriptions& table, FeedKind kind, const std::string& key, int steps) {
        Live live;
        std::vector<std::string> frames;
        for (int i = 0; i < steps; ++i, ++step_) {
            frames.push_back(feed_.Update(kind, key, step_));
            if (frames.back()[1] != '2') continue;
            ++live.trades;
            if ((step_ / 4) % kBadPrintEvery == kBadPrintEvery - 1) ++live.bad;
            else live.lastAtMarket = feed_.Day(key).last;
        }
        Deliver(table, key, frames);
        return live;
    }

    static void DrainView(CChartTickView* v) {
        v->DrainLevel1();
        v->OnServerData();
    }
    static std::vector<CChartSingleQuote> Ticks(CChartTickView* v) {
        pf::CsGuard g(v->dataLock);
        return v->ticks;
    }

    size_t rows_ = 0;
    uint64_t step_ = 0;
};

// MSFT: the history first, then Level I; the chart holds every print of the day, oldest first,
// ending at the feed's last price; live trades join it, the bad prints among them refused.
// A second window gets its own history; closing the windows leaves nothing subscribed.
TEST_F(TickChartSimTest, MsftShowsTheDaysPrintsThenLiveTradesAndClosingUnsubscribes) {
    CChartTickView* v = Open("USMSFT", 1);
    ASSERT_NE(v, nullptr);
    const auto sent = Answer();
    ASSERT_EQ(sent, (std::vector<std::string>{"T0USMSFT", "A,1,1,USMSFT"}));
    DrainView(v);
    ASSERT_TRUE(v->IsValid);
    ASSERT_GT(rows_, 4u * 92);
    auto ticks = Ticks(v);
    ASSERT_EQ(ticks.size(), rows_);
    EXPECT_DOUBLE_EQ(ticks.back().GetClose(), feed_.Day("USMSFT").last);
    const auto path = sim_.DayPath("USMSFT", now_);
    EXPECT_DOUBLE_EQ(ticks.front().GetClose(), path.front().open);
    EXPECT_EQ(ticks.front().GetHour() * 60 + ticks.front().GetMinute(), path.front().hour * 60 + path.front().minute);

    const Live live = Trade(g_MainSubscriptions, FeedKind::Level1, "USMSFT", 4 * 30);
    DrainView(v);
    ASSERT_EQ(live.trades, 30);
    ASSERT_EQ(live.bad, 30 / kBadPrintEvery);
    ticks = Ticks(v);
    EXPECT_EQ(ticks.size(), rows_ + static_cast<size_t>(live.trades - live.bad));
    const double market = feed_.Day("USMSFT").last;
    for (size_t i = rows_; i < ticks.size(); ++i) EXPECT_NEAR(ticks[i].GetClose() / market, 1.0, 0.01) << i;
    EXPECT_DOUBLE_EQ(ticks.back().GetClose(), live.lastAtMarket);

    // A second window on MSFT asks for its own history; the first, loaded, takes none of it.
    const size_t firstTicks = ticks.size();
    CChartTickView* second = nullptr;
    ASSERT_EQ(OpenTickChart("USMSFT", 1), 1);
    {
        pf::CsGuard g(Reg().Lock());
        for (int i = 0; i < CWindowRegistry::kSlots; ++i)
            if (auto* w = dynamic_cast<CChartTickView*>(Reg().WindowAtLocked(i)); w != nullptr && w != v) second = w;
    }
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Answer(), (std::vector<std::string>{"T0USMSFT", "A,1,1,USMSFT"}));
    DrainView(v);
    DrainView(second);
    EXPECT_EQ(Ticks(v).size(), firstTicks);
    EXPECT_EQ(Ticks(second).size(), rows_);

    pf::GetDocManager()->CloseAllDocuments(true);
    PumpUntil([] { return true; });
    {
        pf::CsGuard g(g_MainSubscriptions.Lock());
        EXPECT_EQ(g_MainSubscriptions.Find("USMSFT"), nullptr);
    }
    bool unsubscribed = false;
    for (const std::string& f : Drain(g_MainSendQueue)) unsubscribed = unsubscribed || f == "\x01" "D,1,1,USMSFT\x03";
    EXPECT_TRUE(unsubscribed);
}

// The 32nds contract: its compact prints wait for Level I's "CcF", then show as prices.
TEST_F(TickChartSimTest, ThirtySecondsContractShowsConvertedPrices) {
    CChartTickView* v = Open("USZBZ6", 15);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(Answer(), (std::vector<std::string>{"T2USZBZ6", "A,5,0,USZBZ6"}));
    DrainView(v);
    ASSERT_TRUE(v->IsValid);
    EXPECT_EQ(v->PriceDenominator, 32);
    const auto ticks = Ticks(v);
    ASSERT_EQ(ticks.size(), rows_);
    const double last = feed_.Day("USZBZ6").last;
    for (const auto& t : ticks) {
        ASSERT_NEAR(t.GetClose() / last, 1.0, 0.05) << t.GetClose();
        ASSERT_DOUBLE_EQ(std::round(t.GetClose() * 32) / 32, t.GetClose());
    }
    EXPECT_DOUBLE_EQ(ticks.back().GetClose(), last);

    const Live live = Trade(g_OptionSubscriptions, FeedKind::FuturesLevel1, "USZBZ6", 4 * 3);
    DrainView(v);
    const auto after = Ticks(v);
    ASSERT_EQ(after.size(), rows_ + 3);
    EXPECT_DOUBLE_EQ(after.back().GetClose(), live.lastAtMarket);
}

// A symbol with no prints yet: its history is the end alone, and its live trades draw.
TEST_F(TickChartSimTest, NoPrintsSymbolLoadsEmptyThenDrawsLiveTrades) {
    CChartTickView* v = Open("USZZTOP", 1);
    ASSERT_NE(v, nullptr);
    Answer();
    DrainView(v);
    EXPECT_EQ(rows_, 0u);
    EXPECT_TRUE(Ticks(v).empty());
    const Live live = Trade(g_MainSubscriptions, FeedKind::Level1, "USZZTOP", 4 * 3);
    DrainView(v);
    const auto ticks = Ticks(v);
    ASSERT_EQ(ticks.size(), 3u);
    EXPECT_DOUBLE_EQ(ticks.back().GetClose(), live.lastAtMarket);
}

}  // namespace
