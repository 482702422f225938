#pragma once
// Chart windows against the simulated chart server, headless: the program's chart data service
// with its worker, the simulator answering what the service queues, chart windows opened
// through their templates. A suite derives from ChartSimTest and calls ServeUntil where the
// network would answer.
#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "chartdata/ChartDataService.h"
#include "chartdata/ChartSingleQuote.h"
#include "charts/ChartKinds.h"
#include "charts/ChartView.h"
#include "net/SendQueue.h"
#include "shell/controls/WindowKinds.h"
#include "shell/controls/WindowRegistry.h"
#include "sim/ChartServer.h"
#include "sim/MarketFeed.h"
#include "tests/support/DataWindowTest.h"

namespace chart_sim {

// Wednesday 11 February 2026, 11:02 at the market: four earlier days and today's morning.
constexpr int kYear = 2026, kMonth = 2, kDay = 11, kHour = 11, kMinute = 2;

class SimMarketClock : public IChartMarketClock {
public:
    pf::LocalDateTime MarketNow(std::string_view) const override {
        return pf::LocalDateTime{kYear, kMonth, kDay, kHour, kMinute, 0, 0, 3};
    }
};

inline std::tm MarketTm() {
    std::tm t{};
    t.tm_year = kYear - 1900;
    t.tm_mon = kMonth - 1;
    t.tm_mday = kDay;
    t.tm_hour = kHour;
    t.tm_min = kMinute;
    t.tm_wday = 3;
    t.tm_isdst = -1;
    return t;
}

inline std::vector<std::string> Drain(CSendQueue& q) {
    std::vector<std::string> out;
    pf::CsGuard guard(q.Lock());
    CSendSlot slot;
    while (q.Peek(slot) == 1) {
        out.emplace_back(slot.text, static_cast<size_t>(slot.length));
        q.Pop();
    }
    return out;
}

inline int DateOf(const CChartSingleQuote& q) { return q.GetYear() * 10000 + q.GetMonth() * 100 + q.GetDay(); }
inline int DateOf(const SimChartBar& b) { return b.year * 10000 + b.month * 100 + b.day; }

class ChartSimTest : public test_support::DataWindowTest {
protected:
    // `priorDay`: a Level I subscription is answered also with the stock's prior-day figures,
    // as the simulator's server does.
    ChartSimTest(pf::UINT mainId, std::string name, bool priorDay)
        : DataWindowTest(mainId, std::move(name)), priorDay_(priorDay) {}

    void RegisterKinds() override { RegisterChartKinds(); }

    void SetUp() override {
        DataWindowTest::SetUp();
        SetChartMarketClock(&clock_);
        Drain(g_ChartSendQueue);
        g_ChartDataService.Clear();
        g_ChartDataService.Start();
    }
    void TearDown() override {
        DataWindowTest::TearDown();
        g_ChartDataService.Stop();
        g_ChartDataService.Clear();
        Drain(g_ChartSendQueue);
        SetChartMarketClock(nullptr);
    }

    // The simulator's network side: every request the service queued for the chart server is
    // answered, reply by reply, as the dispatcher hands them over.
    void Serve() {
        for (const std::string& frame : Drain(g_ChartSendQueue)) {
            const auto request = ReadChartRequest(frame);
            if (!request) continue;
            requests_.push_back(*request);
            for (const std::string& reply : sim_.Answer(*request, now_)) Feed(reply);
        }
        // Live subscriptions ("A,1,0,KEY"): the feed's Level I snapshot, which the chart data
        // waits for before it reports a history.
        for (std::string frame : Drain(g_MainSendQueue)) {
            if (!frame.empty() && frame.front() == '\x01') frame.erase(0, 1);
            if (!frame.empty() && frame.back() == '\x03') frame.pop_back();
            if (frame.size() <= 6 || (frame[0] != 'A' && frame[0] != 'a') || frame.compare(1, 3, ",1,") != 0) continue;
            const std::string key = frame.substr(6);
            for (const std::string& reply : feed_.Subscribed(FeedKind::Level1, key, SymbolStatus::Known)) Feed(reply);
            if (!priorDay_) continue;
            if (auto prior = sim_.PriorDayFrame(key, now_)) Feed(*prior);
        }
    }
    static void Feed(const std::string& frame) {
        short len = static_cast<short>(frame.size());
        g_ChartDataService.OnServerReply(frame.data(), &len, 1, frame.size() > 1 ? frame[1] : 0);
    }
    bool ServeUntil(const std::function<bool()>& done) {
        return PumpUntil([&] {
            Serve();
            return done();
        });
    }

    static CChartView2* InSlot(int slot) {
        CWindowRegistry& reg = GetWindowRegistry(WindowKind::Chart);
        pf::CsGuard g(reg.Lock());
        return dynamic_cast<CChartView2*>(reg.WindowAtLocked(slot));
    }
    static std::vector<CChartSingleQuote> BarsOf(CChartView2* v) {
        pf::CsGuard g(v->barLock);
        return v->PriceBars;
    }

    SimMarketClock clock_;
    std::tm now_ = MarketTm();
    CMarketFeed feed_{17};
    CSimChartServer sim_{SimChartConfig{}, [this](const std::string& key) {
                             const auto d = feed_.Day(key);
                             return SimDayQuote{d.previousClose, d.open, d.last};
                         }};
    std::vector<SimChartRequest> requests_;

private:
    bool priorDay_;
};

}  // namespace chart_sim
