// The chart data service driven headless: its requests and queue, the replies through the
// dispatcher's entry and the worker's passes, notifications, the quote-service hand-over and
// the disk cache.
#include <gtest/gtest.h>

#include "tests/support/WaitUntil.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <span>
#include <thread>

#include "net/Dispatcher.h"
#include "net/InboundRing.h"
#include "tests/chartdata/chart_service_fixture.h"

namespace {

using namespace charttest;
using Fixture = ChartServiceFixture;

const HWND kW1 = HWND::FromValue(101);
const HWND kW2 = HWND::FromValue(102);

// Feeds `n` minute bars from 09:30 on and the end marker.
void FeedMinuteHistory(Fixture& f, const std::string& key, int n, bool end = true) {
    for (int i = 0; i < n; ++i) {
        const int m = 9 * 60 + 30 + i;
        f.Feed(BarReply('T', key, 2026, 2, 13, m / 60, m % 60, 20.0, 20.0, 20.01, 19.99, 100), 'T');
    }
    if (end) f.Feed(EndReply('T', key, '@'), 'T');
}

class ChartServiceTest : public Fixture {};

TEST_F(ChartServiceTest, FirstSubscriptionSendsPreambleLiveAndHistory) {
    Subscribe("USQQQ", kChartKindStock, kW1, 5);
    EXPECT_EQ(Texts(1), (std::vector<std::string>{"d,1,1,USQQQ", "A,1,0,USQQQ"}));
    EXPECT_EQ(Texts(3), (std::vector<std::string>{"A,1,1,USQQQ"}));
    EXPECT_TRUE(service->RequestOutstanding());
    EXPECT_EQ(service->IsCharted("USQQQ"), 1);
    // Live and history frames go to the chart log; the preamble does not.
    std::ifstream log(dir + "/data/buf/log.txt");
    const std::string logText((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(logText.find("A,1,1,USQQQ"), std::string::npos);
    EXPECT_NE(logText.find("A,1,0,USQQQ"), std::string::npos);
    EXPECT_EQ(logText.find("d,1,1,USQQQ"), std::string::npos);
    EXPECT_EQ(service->IsCharted("USMSFT"), 0);

    // A live-only window sends the live frame alone and does not count as charted.
    ClearCaptured();
    Subscribe("USIBM", kChartKindStock, kW2, 100);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"A,1,0,USIBM"}));
    EXPECT_EQ(service->IsCharted("USIBM"), 0);
}

TEST_F(ChartServiceTest, WorkerSleepsUntilThePaceOrThePrefetchIsDue) {
    using S = CChartDataService;
    EXPECT_EQ(service->NextWorkerWaitMs(), S::kPrefetchStartMs + 1);
    Subscribe("USAAA", kChartKindStock, kW1, 1);  // a request out: its reply, or the pace
    EXPECT_EQ(service->NextWorkerWaitMs(), S::kRequestPaceMs + 1);
    Advance(S::kRequestPaceMs);
    EXPECT_EQ(service->NextWorkerWaitMs(), 1u);
    Advance(1);
    EXPECT_EQ(service->NextWorkerWaitMs(), 0u);
    service->RunWorkerPass();  // paced on: nothing queued, so nothing outstanding
    EXPECT_FALSE(service->RequestOutstanding());
    EXPECT_EQ(service->NextWorkerWaitMs(), S::kPrefetchStartMs - S::kRequestPaceMs);
}

TEST_F(ChartServiceTest, QueueSendsUserRequestsNewestFirstAndPacesFiveSeconds) {
    Subscribe("USAAA", kChartKindStock, kW1, 1);
    Subscribe("USBBB", kChartKindStock, kW1, 1);
    Subscribe("USCCC", kChartKindStock, kW1, 1);
    EXPECT_EQ(service->QueuedCount(), 2u);
    ClearCaptured();

    Advance(5000);
    service->RunWorkerPass();
    EXPECT_TRUE(Texts(3).empty());  // not more than 5,000 ms yet
    Advance(1);
    service->RunWorkerPass();
    EXPECT_EQ(Texts(3), (std::vector<std::string>{"A,1,1,USCCC"}));

    // An end of history moves the queue on at once.
    Feed(EndReply('T', "USCCC", '@'), 'T');
    EXPECT_EQ(Texts(3), (std::vector<std::string>{"A,1,1,USCCC", "A,1,1,USBBB"}));
    // The queue is empty; the next end clears the outstanding mark and nothing is repeated.
    Feed(EndReply('T', "USBBB", '$'), 'T');
    EXPECT_FALSE(service->RequestOutstanding());
    Advance(20000);
    service->RunWorkerPass();
    EXPECT_EQ(Texts(3).size(), 2u);
}

TEST_F(ChartServiceTest, PrefetchStartsAfterOneMinuteWithBackgroundRequests) {
    service->AddPrefetchSymbol("USPF", kChartKindStock);
    Advance(60000);
    service->RunWorkerPass();
    EXPECT_EQ(service->FindCache("USPF"), nullptr);
    Advance(1);
    service->RunWorkerPass();
    ASSERT_NE(service->FindCache("USPF"), nullptr);
    EXPECT_EQ(Texts(1), (std::vector<std::string>{"d,1,1,USPF", "a,1,0,USPF"}));
    EXPECT_EQ(Texts(3), (std::vector<std::string>{"A,1,1,USPF"}));
    EXPECT_EQ(service->QueuedCount(), 2u);  // thirty-minute and daily at the tail

    // A user request goes ahead of the background ones.
    Subscribe("USUSR", kChartKindStock, kW1, 61);
    Feed(EndReply('T', "USPF", '$'), 'T');
    EXPECT_EQ(Texts(3).back(), "A,2,0,USUSR");
    Feed(EndReply('H', "USUSR", '@'), 'H');
    EXPECT_EQ(Texts(3).back(), "A,9,0,USPF");

    // The prefetched minute history completes without subscribers: saved and released.
    ClearCaptured();
    FeedMinuteHistory(*this, "USPF", 3);
    service->RunWorkerPass();
    auto c = service->FindCache("USPF");
    EXPECT_FALSE(c->HasRing(kChartClassMinute));
    EXPECT_EQ(c->IsSavedToDisk(kChartClassMinute), 1);
    EXPECT_TRUE(std::filesystem::exists(dir + "/data/buf/USPF.m"));
}

TEST_F(ChartServiceTest, MinuteHistoryWaitsForLevel1ThenNotifies) {
    Subscribe("USQQQ", kChartKindStock, kW1, 1);
    FeedMinuteHistory(*this, "USQQQ", 3);
    EXPECT_FALSE(service->RequestOutstanding());  // the '@' moved the queue on
    service->RunWorkerPass();

    auto c = service->FindCache("USQQQ");
    EXPECT_EQ(c->IsComplete(kChartClassMinute), 1);
    EXPECT_EQ(c->GetHistoryCount(kChartClassMinute), 3);
    EXPECT_TRUE(NotesTo(kW1).empty());
    ASSERT_EQ(dde.size(), 1u);
    EXPECT_EQ(dde[0].symbol, "USQQQ");
    EXPECT_EQ(dde[0].period, 5);
    EXPECT_FALSE(dde[0].loading);
    ASSERT_EQ(dde[0].bars.size(), 3u);
    EXPECT_EQ(dde[0].bars[2].hour, 9);
    EXPECT_EQ(dde[0].bars[2].minute, 32);
    EXPECT_DOUBLE_EQ(dde[0].bars[2].high, 20.01);

    FeedLevel1("USQQQ", 20.0);
    auto n = NotesTo(kW1);
    ASSERT_EQ(n.size(), 1u);
    EXPECT_EQ(n[0].message, WM_CHART_DATA_READY);
    EXPECT_EQ(n[0].wParam, 1u);
    EXPECT_EQ(n[0].lParam, reinterpret_cast<LPARAM>(c.get()));
    EXPECT_EQ(c->Name(), "Example Corp");

    // A second window on the complete class is answered at once; nothing is sent.
    ClearCaptured();
    Subscribe("USQQQ", kChartKindStock, kW2, 3);
    n = NotesTo(kW2);
    ASSERT_EQ(n.size(), 1u);
    EXPECT_EQ(n[0].message, WM_CHART_DATA_READY);
    EXPECT_EQ(n[0].wParam, 3u);
    EXPECT_TRUE(Texts().empty());

    // Windows read the bars under the class lock.
    std::lock_guard<pf::CriticalSection> g(*c->GetPeriodLock(1));
    EXPECT_EQ(c->Bars(kChartClassMinute).size(), 3u);
}

TEST_F(ChartServiceTest, Level1FirstGivesPendingAndSecondWindowWhileLoadingReloadsOnlyAfterFiveSeconds) {
    Subscribe("USQQQ", kChartKindStock, kW1, 30);
    FeedLevel1("USQQQ", 20.0);
    auto n = NotesTo(kW1);
    ASSERT_EQ(n.size(), 1u);
    EXPECT_EQ(n[0].message, WM_CHART_HISTORY_PENDING);
    EXPECT_EQ(n[0].wParam, 30u);

    ClearCaptured();
    Subscribe("USQQQ", kChartKindStock, kW2, 30);
    EXPECT_TRUE(Texts().empty());  // within 5,000 ms of the request
    Advance(5001);
    Subscribe("USQQQ", kChartKindStock, kW2, 30);
    // Requested again from scratch (queued behind nothing: the first is still outstanding).
    EXPECT_EQ(service->QueuedCount(), 1u);
}

TEST_F(ChartServiceTest, LiveTradesMergeAndCumulativeVolumeGivesBarVolume) {
    Subscribe("USQQQ", kChartKindStock, kW1, 1);
    FeedMinuteHistory(*this, "USQQQ", 2);  // 09:30, 09:31
    service->RunWorkerPass();
    FeedLevel1("USQQQ", 20.0, 10000);
    ClearCaptured();

    auto c = service->FindCache("USQQQ");
    Feed(Trade("USQQQ", '1', 20.01, 10500, 9, 31), '2');  // cumulative 10,500 after 10,000
    service->RunWorkerPass();
    {
        std::lock_guard<pf::CriticalSection> g(*c->GetPeriodLock(1));
        ASSERT_EQ(c->Bars(kChartClassMinute).size(), 2u);
        EXPECT_EQ(c->Bars(kChartClassMinute).back().GetVolume(), 100u + 500u);
        EXPECT_DOUBLE_EQ(c->Bars(kChartClassMinute).back().GetClose(), 20.01);
    }
    EXPECT_EQ(c->cumulativeVolume.load(), 10500);
    auto n = NotesTo(kW1);
    ASSERT_EQ(n.size(), 1u);
    EXPECT_EQ(n[0].message, WM_CHART_BARS_CHANGED);
    EXPECT_EQ(n[0].wParam, 1u);

    // A new minute appends; an outlier is refused and changes nothing.
    Feed(Trade("USQQQ", '2', 20.02, 300, 9, 33), '2');
    Feed(Trade("USQQQ", '2', 25.00, 300, 9, 34), '2');
    service->RunWorkerPass();
    EXPECT_EQ(c->BarCount(kChartClassMinute), 3u);
    EXPECT_EQ(c->BarCount(kChartClassLive), 2u);
    EXPECT_EQ(c->cumulativeVolume.load(), 10500 + 300 + 300);
}

// A history longer than its class ring, then a burst of live trades past the live ring, while
// the worker is away: the rows and trades lost are the oldest and counted, the end marker
// still completes the history, and the day's volume counts the lost trades all the same (each
// trade carries the volume so far).
TEST_F(ChartServiceTest, FullRingsDropCountedMarketDataAndKeepTheHistoryEnd) {
    Subscribe("USQQQ", kChartKindStock, kW1, 1);
    auto c = service->FindCache("USQQQ");
    FeedLevel1("USQQQ", 20.0, 10000);
    const int rows = CChartRing::kClassSlots + 50;
    for (int i = 0; i < rows; ++i) {
        const int m = 4 * 60 + i / 10;  // ten rows a minute from 04:00 on
        Feed(BarReply('T', "USQQQ", 2026, 2, 13, m / 60, m % 60, 20.0, 20.0, 20.01, 19.99, 100), 'T');
    }
    Feed(EndReply('T', "USQQQ", '@'), 'T');
    const int trades = CChartRing::kLiveSlots + 100;
    for (int i = 0; i < trades; ++i) Feed(Trade("USQQQ", '1', 20.0, 10001 + i, 15, 59), '2');

    EXPECT_EQ(c->RingStats(kChartClassMinute).droppedMarketData, static_cast<uint64_t>(rows + 1 - CChartRing::kClassSlots));
    EXPECT_EQ(c->RingStats(kChartClassLive).droppedMarketData, static_cast<uint64_t>(trades - CChartRing::kLiveSlots));
    while (service->RunWorkerPass() > 0) {
    }
    EXPECT_EQ(c->IsComplete(kChartClassMinute), 1);
    EXPECT_EQ(c->GetHistoryCount(kChartClassMinute), CChartRing::kClassSlots - 1);
    EXPECT_EQ(c->cumulativeVolume.load(), 10000 + trades);
    bool ready = false;
    for (const auto& n : NotesTo(kW1)) ready |= n.message == WM_CHART_DATA_READY && n.wParam == 1u;
    EXPECT_TRUE(ready);
}

TEST_F(ChartServiceTest, FieldUpdatesBidAskAndW) {
    Subscribe("USQQQ", kChartKindStock, kW1, 61);
    Subscribe("USQQQ", kChartKindStock, kW2, 100);
    Feed(BarReply('H', "USQQQ", 2026, 2, 12, -1, 0, 30.0, 30.5, 31.0, 29.5, 5000), 'H');
    Feed(EndReply('H', "USQQQ", '@'), 'H');
    service->RunWorkerPass();
    FeedLevel1("USQQQ", 30.5);
    ClearCaptured();

    auto c = service->FindCache("USQQQ");
    Feed(FieldUpdate("USQQQ", 'E', 31.25), '4');
    Feed(FieldUpdate("USQQQ", 'E', 0), '4');  // zero changes nothing
    Feed(FieldUpdate("USQQQ", 'W', 30.7), '4');
    Feed(FieldUpdate("USQQQ", 'W', 0), '4');
    CBidAskMsg ba;
    ba.symbol = "USQQQ";
    ba.bid = 30.4;
    ba.ask = 0;
    Feed(*ComposeBidAsk(ba), '3');
    service->RunWorkerPass();

    {
        std::lock_guard<pf::CriticalSection> g(*c->GetPeriodLock(61));
        EXPECT_DOUBLE_EQ(c->Bars(kChartClassDaily).back().GetHigh(), 31.25);
    }
    EXPECT_DOUBLE_EQ(c->dayHigh.load(), 31.25);
    EXPECT_DOUBLE_EQ(c->wValue.load(), 30.7);
    EXPECT_DOUBLE_EQ(c->bid.load(), 30.4);
    EXPECT_DOUBLE_EQ(c->ask.load(), 30.51);  // a zero ask keeps the Level I one
    auto n1 = NotesTo(kW1);
    ASSERT_EQ(n1.size(), 1u);
    EXPECT_EQ(n1[0].message, WM_CHART_BARS_CHANGED);
    EXPECT_EQ(n1[0].wParam, 61u);
    auto n2 = NotesTo(kW2);
    ASSERT_EQ(n2.size(), 2u);
    EXPECT_EQ(n2[0].message, WM_CHART_W_FIELD);
    EXPECT_EQ(n2[1].message, WM_CHART_BIDASK);
    EXPECT_EQ(n2[1].wParam, 101u);
}

TEST_F(ChartServiceTest, Level1AppendsTodaysDailyBarFromSevenOClock) {
    struct Row {
        int hour, minute;
        size_t bars;
    };
    for (const Row r : {Row{6, 59, 1}, Row{7, 0, 2}}) {
        service.reset();
        MakeService();
        clock.Set(2026, 2, 13, r.hour, r.minute);
        Subscribe("USQQQ", kChartKindStock, kW1, 61);
        Feed(BarReply('H', "USQQQ", 2026, 2, 12, -1, 0, 30.0, 30.5, 31.0, 29.5, 5000), 'H');
        Feed(EndReply('H', "USQQQ", '@'), 'H');
        service->RunWorkerPass();
        FeedLevel1("USQQQ", 30.5, 1000, "TUSD");
        EXPECT_EQ(Bars("USQQQ", kChartClassDaily), r.bars) << r.hour << ":" << r.minute;
    }
}

TEST_F(ChartServiceTest, PriorDayPivotsFromFirstMessageOnly) {
    Subscribe("USQQQ", kChartKindStock, kW1, 61);
    double out[5];
    EXPECT_EQ(service->GetPivotLevels("USQQQ", out, 0), 0);
    // Fields 3..18; group 2 (fields 7..10) is open 10, high 12, low 8, close 11.
    const std::string first = "\x01]USQQQ,x,1,2,3,4,10,12,8,11,5,6,7,9,0,0,0,0\x03";
    const std::string second = "\x01]USQQQ,x,1,2,3,4,50,60,40,55,5,6,7,9,0,0,0,0\x03";
    Feed(first, ']');
    Feed(second, ']');
    ASSERT_EQ(service->GetPivotLevels("USQQQ", out, 0), 1);
    const double p = (12.0 + 8.0 + 11.0) / 3;
    EXPECT_DOUBLE_EQ(out[0], 2 * p - 8);   // R1
    EXPECT_DOUBLE_EQ(out[1], p + 4);       // R2
    EXPECT_DOUBLE_EQ(out[2], p);           // P
    EXPECT_DOUBLE_EQ(out[3], 2 * p - 12);  // S1
    EXPECT_DOUBLE_EQ(out[4], p - 4);       // S2
    ASSERT_EQ(service->GetPivotLevels("USQQQ", out, 2), 1);
    EXPECT_DOUBLE_EQ(out[2], (10.0 + 6 + 7 + 9) / 4);
    double close = 0;
    EXPECT_EQ(service->FindCache("USQQQ")->GetPriorDayValue(&close, 3), 1);
    EXPECT_DOUBLE_EQ(close, 11.0);
}

TEST_F(ChartServiceTest, DiskRoundTripKeepsHistoryCountAndAsksForTheRest) {
    Subscribe("USQQQ", kChartKindStock, kW1, 1);
    FeedLevel1("USQQQ", 20.0, 0);
    // Ten live minutes while the history loads, all after its last bar (15:59).
    for (int i = 0; i < 10; ++i) Feed(Trade("USQQQ", '2', 20.0, 100, 16, i), '2');
    service->RunWorkerPass();
    FeedMinuteHistory(*this, "USQQQ", 390);
    service->RunWorkerPass();
    auto c = service->FindCache("USQQQ");
    EXPECT_EQ(c->GetHistoryCount(kChartClassMinute), 400);
    for (int i = 10; i < 15; ++i) Feed(Trade("USQQQ", '2', 20.0, 100, 16, i), '2');
    service->RunWorkerPass();
    EXPECT_EQ(c->BarCount(kChartClassMinute), 405u);

    Unsubscribe("USQQQ", kChartKindStock, kW1, 1);
    EXPECT_EQ(c->IsSavedToDisk(kChartClassMinute), 1);
    EXPECT_FALSE(c->HasRing(kChartClassMinute));
    EXPECT_EQ(c->BarCount(kChartClassMinute), 0u);
    const auto onDisk = ReadBarFile(dir + "/data/buf/USQQQ.m");
    ASSERT_TRUE(onDisk.has_value());
    EXPECT_EQ(onDisk->size(), 400u);

    ClearCaptured();
    Subscribe("USQQQ", kChartKindStock, kW2, 1);
    EXPECT_EQ(c->BarCount(kChartClassMinute), 399u);
    EXPECT_EQ(Texts(3), (std::vector<std::string>{"A,8,0,USQQQ,20260213,16:09"}));
    EXPECT_EQ(Texts(1), (std::vector<std::string>{"A,1,0,USQQQ"}));

    // A no-data marker on a class that has bars from disk ends its history.
    Feed(EndReply('T', "USQQQ", '*'), 'T');
    service->RunWorkerPass();
    EXPECT_EQ(c->IsComplete(kChartClassMinute), 1);
    EXPECT_EQ(c->IsNoData(kChartClassMinute), 0);
    auto n = NotesTo(kW2);
    ASSERT_EQ(n.size(), 1u);
    EXPECT_EQ(n[0].message, WM_CHART_DATA_READY);
}

// A chart closes and its cache file is written on a disk that does not answer; a "not permitted"
// Level I reply for the same symbol arrives on the socket reactor meanwhile and clears the bars.
// The reactor never waits for the disk, and the file still gets the bars the chart had.
TEST_F(ChartServiceTest, NotPermittedClearsBarsWhileAClosingChartWritesItsFile) {
    std::promise<void> writing, release;
    std::shared_future<void> released = release.get_future().share();
    writeBars = [&, released](const std::string& path, std::span<const CChartSingleQuote> bars) {
        writing.set_value();
        released.wait();
        return WriteBarFile(path, bars);
    };
    service.reset();
    MakeService();
    Subscribe("USQQQ", kChartKindStock, kW1, 1);
    FeedLevel1("USQQQ", 20.0, 0);
    FeedMinuteHistory(*this, "USQQQ", 3);
    service->RunWorkerPass();
    auto c = service->FindCache("USQQQ");
    ASSERT_EQ(c->BarCount(kChartClassMinute), 3u);

    std::thread ui([&] { Unsubscribe("USQQQ", kChartKindStock, kW1, 1); });
    ASSERT_EQ(writing.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    std::promise<void> cleared;
    std::thread reactor([&] {
        Feed(Level1Marker("USQQQ", '$'), '6');
        cleared.set_value();
    });
    EXPECT_EQ(cleared.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready)
        << "the reactor waited for the disk";
    release.set_value();
    ui.join();
    reactor.join();

    EXPECT_EQ(c->IsSavedToDisk(kChartClassMinute), 1);
    const auto onDisk = ReadBarFile(dir + "/data/buf/USQQQ.m");
    ASSERT_TRUE(onDisk.has_value());
    EXPECT_EQ(onDisk->size(), 3u);
}

// A Level I reply whose chart handling notifies a cache's subscribers (under the cache's
// subscriber lock, which a cache file's read or write holds) or hands a chart to the quote
// service (which writes its export file) may wait: the dispatcher's routes keep every such reply,
// from either server, off the socket reactor. A plain update reaches neither and stays on it.
TEST_F(ChartServiceTest, LevelOneRepliesThatMayWaitAreNotTheSocketReactors) {
    struct Case {
        const char* name;
        std::function<void(ChartServiceTest&)> before;
        std::string frame;
        bool waits;
    };
    auto minuteChart = [](ChartServiceTest& t) { t.Subscribe("USQQQ", kChartKindStock, kW1, 1); };
    auto dailyChart = [](ChartServiceTest& t) {
        t.Subscribe("USQQQ", kChartKindStock, kW1, 61);
        t.Feed(BarReply('H', "USQQQ", 2026, 2, 12, -1, 0, 30.0, 30.5, 31.0, 29.5, 5000), 'H');
        t.Feed(EndReply('H', "USQQQ", '@'), 'H');
        t.service->RunWorkerPass();
        t.FeedLevel1("USQQQ", 30.5);
    };
    const Case cases[] = {
        {"unknown symbol", minuteChart, Level1Marker("USQQQ", '*'), true},
        {"not permitted", minuteChart, Level1Marker("USQQQ", '$'), true},
        {"first snapshot", minuteChart, Level1("USQQQ", 20, 21, 19, 20.5, 1000), true},
        {"snapshot over daily bars", dailyChart, Level1("USQQQ", 30, 31.5, 29, 31, 9000), true},
        {"update", dailyChart, Level1Update("USQQQ", 31.25), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.reset();
        MakeService();
        c.before(*this);
        ClearCaptured();
        Feed(c.frame, '6');
        bool reached;
        {
            std::lock_guard<std::mutex> g(lock);
            reached = !notes.empty() || !dde.empty();
        }
        EXPECT_EQ(reached, c.waits);
        for (char tag : {'1', '2'}) {
            CInboundMessage m;
            m.tag = tag;
            m.length = static_cast<int16_t>(c.frame.size());
            c.frame.copy(m.text, c.frame.size());
            EXPECT_EQ(CPutDataToWindowThread::MayRunOnReactor(m), !reached) << tag;
        }
    }
}

// A reconnect asks every cache for its subscribers while one cache's subscriber lock is held (as
// across its file's write): a trade the socket reactor hands the service meanwhile is not held up
// behind it (the reactor looks caches up under the map's lock, which the reconnect must not keep).
TEST_F(ChartServiceTest, AReconnectWaitingOnACachesSubscriberLockHoldsUpNoTrade) {
    std::promise<void> inside;
    bool told = false;
    onSend = [&](const std::string& frame) {
        if (!told && frame == "A,1,0,USAAA") {
            told = true;
            inside.set_value();
        }
    };
    Subscribe("USAAA", kChartKindStock, kW1, 1);
    Subscribe("USZZZ", kChartKindStock, kW2, 1);
    ClearCaptured();
    auto held = service->FindCache("USZZZ");
    std::unique_lock<pf::CriticalSection> writing(held->SubscriberLock());
    std::thread reconnect([&] { service->ResubscribeLive(0); });
    ASSERT_EQ(inside.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    std::promise<void> fed;
    std::thread reactor([&] {
        Feed(Trade("USAAA", '1', 20.01, 100, 9, 31), '2');
        fed.set_value();
    });
    EXPECT_EQ(fed.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready)
        << "the reactor waited behind the reconnect";
    writing.unlock();
    reconnect.join();
    reactor.join();
    EXPECT_EQ(Texts(1), (std::vector<std::string>{"A,1,0,USAAA", "A,1,0,USZZZ"}));
}

TEST_F(ChartServiceTest, NoDataMarkerOnEmptyClassParksItAndTellsTheQuoteService) {
    Subscribe("USNONE", kChartKindStock, kW1, 30);
    Feed(EndReply('I', "USNONE", '*'), 'I');
    auto c = service->FindCache("USNONE");
    EXPECT_EQ(c->IsNoData(kChartClassThirty), 1);
    EXPECT_FALSE(c->HasRing(kChartClassThirty));
    EXPECT_FALSE(service->RequestOutstanding());
    ASSERT_EQ(dde.size(), 1u);
    EXPECT_EQ(dde[0].period, 30);
    EXPECT_FALSE(dde[0].loading);
    EXPECT_TRUE(dde[0].bars.empty());

    // The next window asks again.
    ClearCaptured();
    Subscribe("USNONE", kChartKindStock, kW2, 30);
    EXPECT_EQ(c->IsNoData(kChartClassThirty), 0);
    EXPECT_EQ(Texts(3), (std::vector<std::string>{"A,9,0,USNONE"}));
}

TEST_F(ChartServiceTest, Level1MarkersNoSuchSymbolAndNotPermitted) {
    Subscribe("USBAD", kChartKindStock, kW1, 1);
    Feed(Level1Marker("USBAD", '*'), '6');
    auto n = NotesTo(kW1);
    ASSERT_EQ(n.size(), 1u);
    EXPECT_EQ(n[0].message, WM_CHART_NO_SUCH_SYMBOL);
    EXPECT_EQ(n[0].wParam, 1u);

    Subscribe("USNOP", kChartKindStock, kW2, 61);
    ClearCaptured();
    Feed(Level1Marker("USNOP", '$'), '6');
    Feed(Level1Marker("USNOP", '$'), '6');  // once only
    n = NotesTo(kW2);
    ASSERT_EQ(n.size(), 1u);
    EXPECT_EQ(n[0].message, WM_CHART_NOT_PERMITTED);
    EXPECT_EQ(n[0].wParam, 61u);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"D,1,0,USNOP"}));

    // A stock flagged not permitted is answered at Subscribe; nothing goes out.
    ClearCaptured();
    Subscribe("USNOP", kChartKindStock, kW1, 5);
    n = NotesTo(kW1);
    ASSERT_EQ(n.size(), 1u);
    EXPECT_EQ(n[0].message, WM_CHART_NOT_PERMITTED);
    EXPECT_EQ(n[0].wParam, 5u);
    EXPECT_TRUE(Texts().empty());

    service->ResetNotPermitted();
    const size_t queued = service->QueuedCount();
    Subscribe("USNOP", kChartKindStock, kW1, 5);
    EXPECT_EQ(service->QueuedCount(), queued + 1);  // behind the unanswered USBAD request
}

TEST_F(ChartServiceTest, AnotherKindReplacesTheCacheAndTheOldOneStaysValid) {
    Subscribe("USXYZ", kChartKindStock, kW1, 1);
    auto old = service->FindCache("USXYZ");
    Feed(EndReply('T', "USXYZ", '$'), 'T');  // refused: the queue is free again
    ClearCaptured();
    Subscribe("USXYZ", kChartKindOption, kW2, 30);
    auto now = service->FindCache("USXYZ");
    ASSERT_NE(old, now);
    EXPECT_EQ(now->Kind(), kChartKindOption);
    EXPECT_EQ(old->Key(), "USXYZ");  // still readable through a window's pointer
    // The option request: both live frames to the option server, the history key with '.'.
    EXPECT_EQ(Texts(2), (std::vector<std::string>{"d,1,1,USXYZ", "A,3,0,USXYZ"}));
    EXPECT_EQ(Texts(3), (std::vector<std::string>{"A,9,0,US.XYZ"}));

    FeedLevel1("USXYZ", 5.0);
    EXPECT_TRUE(NotesTo(kW1).empty());
    EXPECT_EQ(NotesTo(kW2).size(), 1u);
    // An unsubscribe with the old kind touches nothing.
    Unsubscribe("USXYZ", kChartKindStock, kW2, 30);
    EXPECT_EQ(now->SubscriberCount(CChartSymbolCache::kListThirty), 1);
}

TEST_F(ChartServiceTest, RequestForDdeHandsBarsToTheQuoteService) {
    // A class a window keeps complete is answered at once.
    Subscribe("USWIN", kChartKindStock, kW1, 1);
    FeedMinuteHistory(*this, "USWIN", 4);
    service->RunWorkerPass();
    ClearCaptured();
    service->RequestForDde("USWIN", kChartKindStock, 5);
    ASSERT_EQ(dde.size(), 1u);
    EXPECT_EQ(dde[0].symbol, "USWIN");
    EXPECT_EQ(dde[0].period, 5);
    EXPECT_EQ(dde[0].bars.size(), 4u);
    EXPECT_TRUE(Texts().empty());

    // A key only the quote service asks for: requested, handed over, then parked on disk;
    // the next ask brings the disk bars up to date and hands them over again.
    ClearCaptured();
    service->RequestForDde("USDDE", kChartKindStock, 5);
    EXPECT_EQ(Texts(3), (std::vector<std::string>{"A,1,1,USDDE"}));
    FeedMinuteHistory(*this, "USDDE", 4);
    service->RunWorkerPass();
    ASSERT_EQ(dde.size(), 1u);
    EXPECT_EQ(dde[0].bars.size(), 4u);
    EXPECT_FALSE(service->FindActiveCache("USDDE"));  // no window counts

    ClearCaptured();
    service->RequestForDde("USDDE", kChartKindStock, 5);
    EXPECT_EQ(Texts(3), (std::vector<std::string>{"A,8,0,USDDE,20260213,09:33"}));
    Feed(BarReply('T', "USDDE", 2026, 2, 13, 9, 33, 20, 20, 20, 20, 1), 'T');
    Feed(EndReply('T', "USDDE", '@'), 'T');
    service->RunWorkerPass();
    ASSERT_EQ(dde.size(), 1u);
    EXPECT_EQ(dde[0].bars.size(), 4u);
}

TEST_F(ChartServiceTest, CompositeSeriesNotifiesWithoutLevel1AndReloadsAfterTenSeconds) {
    const std::string key = "___sUSQQQ_1_3";
    Subscribe(key, kChartKindComposite, kW1, 1);
    EXPECT_EQ(Texts(3), (std::vector<std::string>{"A,F,1,VsUSQQQ,,,,60," + key}));
    Feed(BarReply('V', key, 2026, 2, 13, 9, 30, 20, 20.1, 20.2, 19.9, 10), 'V');
    Feed(BarReply('V', key, 2026, 2, 13, 9, 31, 20, 20.1, 20.2, 19.9, 10), 'V');
    Feed(EndReply('V', key, '@'), 'V');
    service->RunWorkerPass();
    auto n = NotesTo(kW1);
    ASSERT_EQ(n.size(), 1u);
    EXPECT_EQ(n[0].message, WM_CHART_DATA_READY);
    EXPECT_EQ(n[0].wParam, 101u);
    auto c = service->FindCache(key);
    {
        std::lock_guard<pf::CriticalSection> g(*c->GetPeriodLock(101));
        ASSERT_EQ(c->Bars(kChartClassComposite).size(), 2u);
        EXPECT_EQ(c->Bars(kChartClassComposite)[1].GetYear(), 2026);
        EXPECT_EQ(c->Bars(kChartClassComposite)[1].GetMinute(), 31);
    }

    ClearCaptured();
    Advance(10000);
    service->Reload(key.c_str(), kChartKindComposite, 1);
    EXPECT_TRUE(Texts().empty());
    Advance(1);
    service->Reload(key.c_str(), kChartKindComposite, 1);
    EXPECT_EQ(Texts(3).size(), 1u);
    EXPECT_EQ(c->BarCount(kChartClassComposite), 0u);
}

TEST_F(ChartServiceTest, FuturesWaitForTheirFractionCode) {
    Subscribe("USES", kChartKindFutures, kW1, 61);
    EXPECT_EQ(Texts(2), (std::vector<std::string>{"d,1,1,USES", "A,5,0,USES"}));
    EXPECT_EQ(Texts(3), (std::vector<std::string>{"A,2,0,US\\ES"}));
    // The reply names the contract as the history key did.
    Feed(BarReply('H', "US\\ES", 2026, 2, 12, -1, 0, 10016, 10016, 10016, 10016, 5), 'H');
    Feed(EndReply('H', "US\\ES", '@'), 'H');
    EXPECT_EQ(service->RunWorkerPass(), 0);  // price divisor still unknown
    Feed(Level1("USES", 100, 101, 99, 100, 500, "", "QcF"), '6');
    EXPECT_EQ(service->FindCache("USES")->priceDivisor.load(), 32);
    service->RunWorkerPass();
    auto c = service->FindCache("USES");
    EXPECT_EQ(c->IsComplete(kChartClassDaily), 1);
    std::lock_guard<pf::CriticalSection> g(*c->GetPeriodLock(61));
    ASSERT_EQ(c->Bars(kChartClassDaily).size(), 1u);
    EXPECT_DOUBLE_EQ(c->Bars(kChartClassDaily)[0].GetOpen(), 100.5);  // "10016": 100 and 16/32
}

TEST_F(ChartServiceTest, ResubscribeLiveByServer) {
    Subscribe("USSTK", kChartKindStock, kW1, 1);
    Subscribe("USOPT", kChartKindOption, kW1, 61);
    Subscribe("USLIVE", kChartKindStock, kW2, 100);
    ClearCaptured();
    service->ResubscribeLive(0);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"A,1,0,USSTK"}));
    ClearCaptured();
    service->ResubscribeLive(1);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"A,3,0,USOPT"}));
}

TEST_F(ChartServiceTest, MalformedAndUnknownFramesAreDroppedSafely) {
    Subscribe("USQQQ", kChartKindStock, kW1, 1);
    const uint64_t before = service->DroppedCount();
    const std::string noEtx = "\x01" "2" "2USQQQ,Q,20.0,100";
    Feed(noEtx, '2');
    Feed(std::string("\x01" "6") + std::string(200, 'A') + ",Q\x04\x03", '6');  // key too long
    short zero = 0;
    service->OnServerReply("", &zero, 1, 'T');
    EXPECT_EQ(service->DroppedCount(), before + 3);

    // A reply for a key without cache is dropped, but its end marker moves the queue.
    Subscribe("USNEXT", kChartKindStock, kW1, 1);
    ClearCaptured();
    Feed(BarReply('T', "USOTHER", 2026, 2, 13, 9, 30, 1, 1, 1, 1, 1), 'T');
    Feed(EndReply('T', "USOTHER", '*'), 'T');
    EXPECT_EQ(Texts(3), (std::vector<std::string>{"A,1,1,USNEXT"}));
    // A bar line with an over-long field is cut, never overflows.
    Feed(BarReply('T', "USQQQ", 2026, 2, 13, 9, 30, 123456789012345678.0, 1, 1, 1, 1), 'T');
    service->RunWorkerPass();
    EXPECT_EQ(Bars("USQQQ", kChartClassMinute), 1u);
}

TEST_F(ChartServiceTest, WorkerThreadWithConcurrentReplies) {
    service->Start();
    Subscribe("USQQQ", kChartKindStock, kW1, 1);
    Subscribe("USIBM", kChartKindStock, kW2, 61);
    std::atomic<bool> done{false};
    std::thread dispatcher([&] {
        for (int round = 0; round < 20; ++round) {
            FeedMinuteHistory(*this, "USQQQ", 20, round % 5 == 4);
            Feed(Trade("USQQQ", '2', 20.0, 100, 10, round % 60), '2');
            FeedLevel1("USQQQ", 20.0);
            Feed(BarReply('H', "USIBM", 2026, 2, 12, -1, 0, 30, 30, 30, 30, 1), 'H');
            Feed(EndReply('H', "USIBM", '@'), 'H');
            Feed(FieldUpdate("USIBM", 'E', 31.0), '4');
        }
        done = true;
    });
    // The user-interface side meanwhile reads bars and changes subscriptions.
    while (!done) {
        auto c = service->FindCache("USQQQ");
        {
            std::lock_guard<pf::CriticalSection> g(*c->GetPeriodLock(1));
            volatile size_t n = c->Bars(kChartClassMinute).size();
            (void)n;
        }
        Subscribe("USIBM", kChartKindStock, kW1, 30);
        Unsubscribe("USIBM", kChartKindStock, kW1, 30);
        std::this_thread::yield();
    }
    dispatcher.join();
    // The worker takes the replies from the rings on its own time.
    EXPECT_TRUE(test_support::WaitUntil([&] { return Bars("USQQQ", kChartClassMinute) > 0u; }));
    service->Stop();
}

}  // namespace
