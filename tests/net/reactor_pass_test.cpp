// The socket reactor reads every connection and never waits. While the dispatcher sleeps the
// reactor runs the dispatcher's pass for what it just read, so every consumer that pass can reach
// on it is named here and must be one declared as never waiting; a frame that reaches one that
// may wait goes to the dispatcher thread. And a handler that does wait stops no connection from
// being read.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ConnectionTestUtil.h"
#include "net/DispatchRoutes.h"
#include "net/Dispatcher.h"
#include "net/FieldHelpers.h"
#include "net/InboundRing.h"
#include "net/ServerSocket.h"
#include "net/ServiceHooks.h"
#include "net/Subscriptions.h"
#include "platform/net/BlockingSocket.h"
#include "platform/threads/Event.h"
#include "platform/threads/ShortTurns.h"
#include "platform/ui/dlg/MessageBox.h"
#include "platform/ui/dlg/ModalHost.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowRegistry.h"

namespace {

using C = DispatchConsumer;

std::string F(const std::string& body) { return "\x01" + body + "\x03"; }

bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Which consumer was reached, on which thread.
struct Reach {
    C consumer;
    std::thread::id thread;
};

class Reaches {
public:
    void Add(C c) {
        std::lock_guard g(m_);
        reaches_.push_back({c, std::this_thread::get_id()});
    }
    std::vector<Reach> Take() {
        std::lock_guard g(m_);
        return std::exchange(reaches_, {});
    }

private:
    std::mutex m_;
    std::vector<Reach> reaches_;
};

class ReachWindow : public CFormViewUpdateWnd {
public:
    explicit ReachWindow(Reaches* r) : r_(r) {}
    ~ReachWindow() override { UnsubscribeWindowEverywhere(this); }
    void OnServerMessage(const char*, short*, int32_t) override {
        r_->Add(C::kWindows);
        got.fetch_add(1);
    }
    std::atomic<uint64_t> got{0};

private:
    Reaches* r_;
};

// Every service notes the consumer each call belongs to. The symbol "WATCH" has a price alert.
class ReachServices : public ITradeEngineService,
                      public IChartDataService,
                      public ISessionService,
                      public IMarketHoursService,
                      public IQuoteWindowService,
                      public IPriceAlertService {
public:
    explicit ReachServices(Reaches* r) : r_(r) {}
    void OnAccountBalance(const char*, short*) override { r_->Add(C::kTradeEngineMessages); }
    void OnAccountMessage(const char*, short*) override { r_->Add(C::kTradeEngineMessages); }
    void OnOrderServerMessage(const char*, short*) override { r_->Add(C::kTradeEngineMessages); }
    void OnPositionSnapshot(const char*, short*) override { r_->Add(C::kTradeEngineMessages); }
    void OnDropCopy(const char*, short*) override { r_->Add(C::kTradeEngineMessages); }
    void OnBasketLine(const char*, short*) override { r_->Add(C::kTradeEngineMessages); }
    void OnAlertMessage(const char*, short*) override { r_->Add(C::kTradeEngineMessages); }
    void OnBulletShares(const char*, short*) override { r_->Add(C::kTradeEngineMessages); }
    void OnOrderEcho(const char*, short*, int) override { r_->Add(C::kTradeEngineMessages); }
    void RebuildBulletShares() override { r_->Add(C::kTradeEngineMessages); }
    void CheckAlerts(const char*, double, double, double) override { r_->Add(C::kPriceAlertCheck); }
    void PassStatusToAlerts(const char*, const char*) override { r_->Add(C::kPriceAlertStatus); }
    bool IsRouteAllowed(const char*) override {
        r_->Add(C::kAccountQuestions);
        return true;
    }
    int SessionFlag() override {
        r_->Add(C::kAccountQuestions);
        return 0;
    }
    void OnServerMessage(const char*, short*, int, char type) override {
        const bool quote = type == '2' || type == '3' || type == '4' || type == '6' || type == ']';
        r_->Add(quote ? C::kChartQuotes : C::kChartReplies);
    }
    void ResubscribeLive(int) override {}
    bool FindActiveCache(const char*) override { return false; }
    void ResetNotPermitted() override {}
    void HandleSessionReply(const char*, short*) override { r_->Add(C::kSessionReplies); }
    void SetClock(const char*, int, int, int, int, int, int) override { r_->Add(C::kMarketClock); }
    void RefreshTopLists(CFormViewUpdateWnd*) override { r_->Add(C::kTopListRefresh); }
    bool IsSymbolInPriceAlerts(const char* symbol) override {
        r_->Add(C::kPriceAlertQuestion);
        return std::string(symbol) == "WATCH";
    }

private:
    Reaches* r_;
};

class ReachDde : public IDdeQuoteService {
public:
    explicit ReachDde(Reaches* r) : r_(r) {}
    void OnServerMessage(const char*, short*, int, char) override { r_->Add(C::kDdeQuotes); }
    bool IsDdeSymbol(const char*) override { return false; }

private:
    Reaches* r_;
};

// A consumer that blocks the thread it runs on, until released; or, as the trade engine does
// when it asks the trader, one that asks on the user-interface thread and returns at once.
class BlockingServices : public CDefaultTradeEngineService, public ISessionService {
public:
    explicit BlockingServices(bool asks = false) : asks_(asks) {}
    void OnOrderServerMessage(const char*, short*) override {
        if (!asks_) return Block();
        pf::AfxMessageBoxAsync("send the next order?", pf::MB_YESNO, [this](int a) {
            answer = a;
            answerThread = std::this_thread::get_id();
        });
        entered.Set();
    }
    void HandleSessionReply(const char*, short*) override { Block(); }
    pf::Event entered{pf::Event::ResetMode::Manual, false};
    pf::Event release{pf::Event::ResetMode::Manual, false};
    int answer = 0;
    std::thread::id answerThread;

private:
    void Block() {
        entered.Set();
        release.Wait(30000);
    }
    bool asks_;
};

class ReactorPassTest : public conntest::SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        g_StopEvent.Reset();
        ResetServiceHooks();
        for (int k = 0; k < kWindowKindCount; ++k) GetWindowRegistry(static_cast<WindowKind>(k)).Reset();
        g_MainSubscriptions.Clear();
        g_OptionSubscriptions.Clear();
        g_TopLists.Clear();
        SetAvailableRoutes({});
    }
    void TearDown() override {
        for (auto& b : blocking) b->release.Set();
        if (dispatcherThread) {
            g_StopEvent.Set();
            EXPECT_TRUE(StopPutDataThread(*dispatcherThread, 10000));
        }
        windows.clear();
        ResetServiceHooks();
        for (int k = 0; k < kWindowKindCount; ++k) GetWindowRegistry(static_cast<WindowKind>(k)).Reset();
        g_MainSubscriptions.Clear();
        g_OptionSubscriptions.Clear();
        SessionFixture::TearDown();
    }
    ReachWindow* Window() {
        windows.push_back(std::make_unique<ReachWindow>(&reaches));
        return windows.back().get();
    }

    // Before the windows: a window that goes unsubscribes, which asks the alert service.
    Reaches reaches;
    ReachServices reachServices{&reaches};
    ReachDde reachDde{&reaches};
    std::vector<std::unique_ptr<BlockingServices>> blocking;
    std::vector<std::unique_ptr<ReachWindow>> windows;
    std::unique_ptr<pf::Thread> dispatcherThread;
};

// Every tag and type byte the dispatcher knows, each in a frame its readers accept, run as the
// reactor runs them: put in a reactor round (this thread) while the dispatcher sleeps. What this
// thread reached must be a consumer that never waits and one the frame's ConsumersOf names; a
// frame with a consumer that may wait reaches nothing here. The consumers the reactor's pass can
// reach are named: a route or a declaration that lets a waiting one in fails here.
TEST_F(ReactorPassTest, EveryConsumerTheReactorsPassCanReachIsNamedAndNeverWaits) {
    ReachServices& services = reachServices;
    SetTradeEngineService(&services);
    SetChartDataService(&services);
    SetDdeQuoteService(&reachDde);
    SetSessionService(&services);
    SetMarketHoursService(&services);
    SetQuoteWindowService(&services);
    SetPriceAlertService(&services);
    for (int k = 0; k < kWindowKindCount; ++k) ASSERT_TRUE(Window()->RegisterInKind(static_cast<WindowKind>(k)));
    ReachWindow* subscriber = Window();
    for (const char* symbol : {"xSYM", "SYM", "WATCH", "xxxSYM", "USMSFT"}) {
        g_MainSubscriptions.Add(symbol, subscriber, kSubLevel1);
        g_OptionSubscriptions.Add(symbol, subscriber, kSubLevel1);
    }

    // A body most readers accept (a symbol at offset 1 or 2, numbers where prices are read), and
    // the kinds whose readers want more.
    std::vector<std::pair<char, std::string>> frames;
    for (char tag : {'0', '1', '2', '3'}) {
        for (int type = 0; type < 256; ++type) {
            if (type == 0x01 || type == 0x03) continue;
            frames.emplace_back(tag, F(std::string(1, static_cast<char>(type)) + "xSYM,1,2.5,3,4.5,5,6"));
        }
    }
    std::string level1 = "6USMSFT";
    for (int i = 1; i < 25; ++i) level1 += "," + std::to_string(i);
    level1 += ",TUSD\x04";
    for (const std::string& body :
         {std::string("0main.example:40001"), std::string("1127.0.0.1:40002"), std::string("2127.0.0.1:40003")})
        frames.emplace_back('0', F(body));
    for (const std::string& body : {std::string("M09:30:05 06122026"), std::string("&HK10:15:20 12252026"), level1,
                                    std::string("TSC00IBM,A,x,1,2,3,4,5"), std::string("t,PD,*"), std::string("t,TL,1"),
                                    std::string("hxxxSYM:1,2"), std::string("i0T"), std::string("k"), std::string("j"),
                                    std::string("!L1"), std::string("2xWATCH,1,2.5"), std::string("3WATCH,1,2.5,3,4.5"),
                                    std::string("LZ0,text"), std::string("L5x")})
        frames.emplace_back('1', F(body));

    auto d = std::make_shared<CPutDataToWindowThread>();
    dispatcherThread = StartPutDataThread(d);
    const std::thread::id self = std::this_thread::get_id();
    CConsumerSet onReactor;        // what this thread reached
    CConsumerSet namedByRoutes;    // what ConsumersOf lets the reactor reach
    CConsumerSet waitingReached;   // consumers that may wait, reached on the dispatcher's side
    for (const auto& [tag, frame] : frames) {
        SCOPED_TRACE(std::string(1, tag) + " " + frame.substr(1, frame.size() - 2));
        CInboundMessage m;
        m.tag = tag;
        m.length = static_cast<int16_t>(frame.size());
        frame.copy(m.text, frame.size());
        (void)reaches.Take();
        const CConsumerSet consumers = CPutDataToWindowThread::ConsumersOf(m);
        const bool mayRun = CPutDataToWindowThread::MayRunOnReactor(m);
        if (mayRun) namedByRoutes.Add(consumers);
        (void)reaches.Take();   // the question ConsumersOf asked on this thread

        const uint64_t before = d->Dispatched();
        ASSERT_TRUE(WaitUntil([] { return g_InboundRing.ReaderSleeps() && g_InboundRing.Pending() == 0; }));
        BeginInboundRound();
        PutInboundFrame(frame.data(), static_cast<int>(frame.size()), tag);
        EndInboundRound();
        // Asleep again: the pass that took it has ended, on whichever thread.
        ASSERT_TRUE(WaitUntil([] { return g_InboundRing.ReaderSleeps(); }));
        ASSERT_EQ(d->Dispatched(), before + 1);
        // A session reply that may wait is handled on a thread of its own after the pass.
        if (tag == '1' && frame[1] == 'L') ASSERT_TRUE(WaitUntil([&] {
            const std::vector<Reach> r = reaches.Take();
            for (const Reach& x : r) {
                EXPECT_NE(x.thread, self);
                waitingReached.Add(x.consumer);
            }
            return !r.empty();
        }));
        for (const Reach& r : reaches.Take()) {
            SCOPED_TRACE(ConsumerName(r.consumer));
            if (r.thread == self && r.consumer == C::kPriceAlertQuestion) {
                // The reading thread asks it to know where a trade or a quote goes.
                onReactor.Add(r.consumer);
            } else if (r.thread == self) {
                EXPECT_TRUE(mayRun) << "a frame with a consumer that may wait was dispatched on the reading thread";
                EXPECT_TRUE(consumers.Has(r.consumer)) << "reached, but its route does not name it";
                EXPECT_FALSE(ConsumerMayWait(r.consumer));
                onReactor.Add(r.consumer);
            } else {
                // The dispatcher thread checks the alerts of every trade and quote.
                EXPECT_TRUE(consumers.Has(r.consumer) || r.consumer == C::kPriceAlertCheck) << "its route does not name it";
                if (ConsumerMayWait(r.consumer)) waitingReached.Add(r.consumer);
            }
        }
    }

    const CConsumerSet named{C::kWindows,           C::kDdeQuotes,        C::kChartQuotes,      C::kPriceAlertStatus,
                             C::kPriceAlertQuestion, C::kAccountQuestions, C::kMarketClock,      C::kTopListRefresh,
                             C::kTopListTable,       C::kServerAddresses,  C::kMainFrameNotes,   C::kSessionFlags,
                             C::kRouteTable,         C::kPrintsHistoryLedger};
    for (const DispatchConsumerRule& rule : DispatchConsumerRules()) {
        SCOPED_TRACE(rule.name);
        EXPECT_EQ(namedByRoutes.Has(rule.consumer), named.Has(rule.consumer));
        if (named.Has(rule.consumer)) EXPECT_FALSE(rule.mayWait);
    }
    // Observed on the reading thread: the services and windows among them (the alerts' status
    // comes only with a complete Level I record, which the chart service's part sends to the
    // dispatcher).
    EXPECT_EQ(onReactor, (CConsumerSet{C::kWindows, C::kDdeQuotes, C::kChartQuotes, C::kPriceAlertQuestion,
                                       C::kAccountQuestions, C::kMarketClock, C::kTopListRefresh}));
    // The consumers that may wait were all reached, on the dispatcher's side.
    EXPECT_EQ(waitingReached, (CConsumerSet{C::kChartReplies, C::kTradeEngineMessages, C::kPriceAlertCheck,
                                            C::kSessionReplies}));
}

// A Level I reply that marks its symbol unknown or not permitted, and a complete snapshot, reach
// the chart caches' subscriber locks, which a cache file's read or write holds (a snapshot may also
// write the quote service's chart export): it goes to the dispatcher, on both connections; an
// update stays on the reading thread.
TEST(ReactorPassRoutes, ChartMarkerLevelOneRepliesWaitForTheDispatcher) {
    auto message = [](char tag, const std::string& body) {
        const std::string frame = F(body);
        CInboundMessage m;
        m.tag = tag;
        m.length = static_cast<int16_t>(frame.size());
        frame.copy(m.text, frame.size());
        return m;
    };
    for (char tag : {'1', '2'}) {
        SCOPED_TRACE(tag);
        for (const char* marker : {"6USMSFT,*", "6USMSFT,$", "6USMSFT,$,0", "6USMSFT,Q,10,11,9\x04"}) {
            const CInboundMessage m = message(tag, marker);
            EXPECT_TRUE(CPutDataToWindowThread::ConsumersOf(m).Has(C::kChartReplies)) << marker;
            EXPECT_FALSE(CPutDataToWindowThread::MayRunOnReactor(m)) << marker;
        }
        EXPECT_TRUE(CPutDataToWindowThread::MayRunOnReactor(message(tag, "6USMSFT,Q,10,11,9")));
        EXPECT_TRUE(CPutDataToWindowThread::MayRunOnReactor(message(tag, "6USMSFT")));
    }
}

// A complete Level I snapshot goes to the dispatcher thread and the updates after it stay behind
// it: while its handling waits (a cache's subscriber lock held across a file's write), the
// updates read meanwhile reach neither the chart service nor the windows, and once it returns
// every record reaches both in the order the server sent it (an update never lands before its
// snapshot).
TEST_F(ReactorPassTest, UpdatesReadWhileASnapshotWaitsForTheDispatcherComeAfterIt) {
    struct Recorder : IChartDataService {
        void OnServerMessage(const char* msg, short* len, int, char type) override {
            const std::string frame(msg, static_cast<size_t>(*len));
            if (type == '6' && frame.size() > 2 && frame[frame.size() - 2] == '\x04') {
                entered.Set();
                release.Wait(30000);
            }
            std::lock_guard g(m);
            seen.push_back(frame);
        }
        void ResubscribeLive(int) override {}
        bool FindActiveCache(const char*) override { return true; }
        void ResetNotPermitted() override {}
        std::vector<std::string> Seen() {
            std::lock_guard g(m);
            return seen;
        }
        pf::Event entered{pf::Event::ResetMode::Manual, false};
        pf::Event release{pf::Event::ResetMode::Manual, false};
        std::mutex m;
        std::vector<std::string> seen;
    } chart;
    struct OrderWindow : CFormViewUpdateWnd {
        ~OrderWindow() override { UnsubscribeWindowEverywhere(this); }
        void OnServerMessage(const char* msg, short* len, int32_t) override {
            std::lock_guard g(m);
            seen.emplace_back(msg, static_cast<size_t>(*len));
        }
        std::vector<std::string> Seen() {
            std::lock_guard g(m);
            return seen;
        }
        std::mutex m;
        std::vector<std::string> seen;
    } window;
    // Both outlive the dispatcher, however the test ends.
    struct StopFirst {
        std::unique_ptr<pf::Thread>& thread;
        Recorder& chart;
        ~StopFirst() {
            chart.release.Set();
            if (thread) {
                g_StopEvent.Set();
                EXPECT_TRUE(StopPutDataThread(*thread, 10000));
                thread.reset();
                g_StopEvent.Reset();
            }
            ResetServiceHooks();
        }
    } stopFirst{dispatcherThread, chart};
    SetChartDataService(&chart);
    g_MainSubscriptions.Add("USMSFT", &window, kSubLevel1);
    dispatcherThread = StartPutDataThread(std::make_shared<CPutDataToWindowThread>());

    std::string snapshot = "6USMSFT";
    for (int i = 1; i < 25; ++i) snapshot += "," + std::to_string(i);
    snapshot = F(snapshot + ",TUSD\x04");
    const auto update = [](int i) { return F("6USMSFT,Q," + std::to_string(i)); };
    std::vector<std::string> sent;
    const auto read = [&](const std::string& frame) {
        BeginInboundRound();
        PutInboundFrame(frame.data(), static_cast<int>(frame.size()), '1');
        EndInboundRound();
        sent.push_back(frame);
    };
    // One update before it, on the reading thread.
    ASSERT_TRUE(WaitUntil([] { return g_InboundRing.ReaderSleeps(); }));
    read(update(0));
    ASSERT_TRUE(WaitUntil([&] { return window.Seen().size() == 1 && g_InboundRing.ReaderSleeps(); }));
    read(snapshot);
    ASSERT_EQ(chart.entered.Wait(10000), pf::WaitResult::Signalled);
    const uint64_t received = g_InboundRing.Received();
    for (int i = 1; i <= 20; ++i) read(update(i));
    ASSERT_TRUE(WaitUntil([&] { return g_InboundRing.Received() - received == 20; }));
    // Every round the reader ran meanwhile has ended: none of them dispatched an update.
    EXPECT_EQ(chart.Seen(), std::vector<std::string>{update(0)});
    EXPECT_EQ(window.Seen(), std::vector<std::string>{update(0)});

    chart.release.Set();
    ASSERT_TRUE(WaitUntil([&] { return window.Seen().size() == sent.size(); })) << window.Seen().size();
    EXPECT_EQ(window.Seen(), sent);
    EXPECT_EQ(chart.Seen(), sent);
}

// A session reply that opens a box, an execution while "TradeLog.txt" sits on a slow disk, and
// an execution whose handling asks the trader: meanwhile the main and the option connections
// are read on (every frame reaches the ring). Only the file write may hold up the quotes on
// their way to the windows: a box waits on no feed thread (the session's runs on a thread of its
// own, the trade engine's question on the user-interface thread), so while one is open the
// windows go on. Once it returns or is answered, every frame reaches the window, none lost, in
// order.
TEST_F(ReactorPassTest, AHandlerThatWaitsStopsNoConnectionFromBeingRead) {
    struct Case {
        const char* what;
        std::string frame;
        bool windowsGoOn;   // the quotes reach the windows while it waits
        bool asks;          // the handler asks the trader instead of blocking
    };
    const Case cases[] = {
        {"a session reply that shows a box", F("LZ1,the server says"), true, false},
        {"an execution the trade engine logs", F("e1"), false, false},
        {"an execution whose next order the trade engine asks about", F("e1"), true, true},
    };
    pf::BlockingSocket listener;
    ASSERT_TRUE(listener.Listen(0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        blocking.push_back(std::make_unique<BlockingServices>(c.asks));
        // This thread answers the trader's questions.
        if (c.asks) ASSERT_TRUE(pf::BindModalUiThread());
        BlockingServices& services = *blocking.back();
        SetTradeEngineService(&services);
        SetSessionService(&services);
        ReachWindow* window = Window();
        g_MainSubscriptions.Add("MAIN", window, kSubLevel1);
        g_OptionSubscriptions.Add("OPT", window, kSubLevel1);
        dispatcherThread = StartPutDataThread(std::make_shared<CPutDataToWindowThread>());

        CServerSocketBase& main = g_MainSocket.Create();
        CServerSocketBase& option = g_OptionSocket.Create();
        pf::BlockingSocket mainPeer, optionPeer;
        ASSERT_TRUE(main.Reconnect("127.0.0.1", listener.LocalPort()));
        ASSERT_EQ(listener.Accept(mainPeer, 5000), pf::WaitStatus::Ready);
        ASSERT_TRUE(option.Reconnect("127.0.0.1", listener.LocalPort()));
        ASSERT_EQ(listener.Accept(optionPeer, 5000), pf::WaitStatus::Ready);
        ASSERT_TRUE(conntest::PumpUntil(loop, [&] { return main.IsOpen() && option.IsOpen(); }));
        auto send = [](ServerConnection conn, pf::BlockingSocket& peer, std::string plain) {
            CWireScrambler::Apply(CWireScrambler().ServerTable(conn, WireDirection::Receive), plain.data(), plain.size());
            return peer.Send(plain);
        };

        // The dispatcher sleeps: the reading thread would stand in for it.
        ASSERT_TRUE(WaitUntil([] { return g_InboundRing.ReaderSleeps(); }));
        const uint64_t received = g_InboundRing.Received();
        const uint64_t dropped = g_InboundRing.DroppedMarketData();
        ASSERT_TRUE(send(ServerConnection::Main, mainPeer, c.frame));
        ASSERT_EQ(services.entered.Wait(10000), pf::WaitResult::Signalled);

        constexpr int kQuotes = 500;
        std::string mainQuotes, optionQuotes;
        for (int i = 0; i < kQuotes; ++i) {
            mainQuotes += F("3MAIN,Q," + std::to_string(i) + ",1,1");
            optionQuotes += F("3OPT,Q," + std::to_string(i) + ",1,1");
        }
        ASSERT_TRUE(send(ServerConnection::Option, optionPeer, optionQuotes));
        ASSERT_TRUE(send(ServerConnection::Main, mainPeer, mainQuotes));
        EXPECT_TRUE(WaitUntil([&] { return g_InboundRing.Received() - received == 1 + 2 * kQuotes; }))
            << "read " << g_InboundRing.Received() - received << " of " << 1 + 2 * kQuotes << " frames while it waits";
        if (c.windowsGoOn)
            EXPECT_TRUE(WaitUntil([&] { return window->got.load() == 2 * kQuotes; })) << window->got.load();
        EXPECT_FALSE(services.release.IsSet());

        if (c.asks) {
            // Still open: answered only now, on this (the user-interface) thread.
            EXPECT_EQ(services.answer, 0);
            pf::ScopedModalResponder yes([](pf::ModalRequest&) -> pf::INT_PTR { return pf::IDYES; });
            EXPECT_TRUE(conntest::PumpUntil(loop, [&] { return services.answer != 0; }));
            EXPECT_EQ(services.answer, pf::IDYES);
            EXPECT_EQ(services.answerThread, std::this_thread::get_id());
        }
        services.release.Set();
        EXPECT_TRUE(WaitUntil([&] { return window->got.load() == 2 * kQuotes; })) << window->got.load();
        EXPECT_EQ(g_InboundRing.DroppedMarketData(), dropped);
        g_StopEvent.Set();
        EXPECT_TRUE(StopPutDataThread(*dispatcherThread, 10000));
        dispatcherThread.reset();
        g_StopEvent.Reset();
        g_MainSocket.Destroy();
        g_OptionSocket.Destroy();
        ResetServiceHooks();
        windows.clear();
        pf::UnbindModalUiThread();
    }
}

// The two threads a frame crosses before a window's ring, the reactor that reads and runs the pass
// of a quiet feed and the dispatcher thread that takes what may wait, asked for short turns: one
// woken on a busy core must not wait out another thread's turn.
TEST_F(ReactorPassTest, TheReactorAndTheDispatcherThreadRunWithShortTurns) {
    bool probe = false;
    std::thread([&] { probe = pf::RequestShortTurns(); }).join();
    if (!probe) GTEST_SKIP() << "this system's scheduler keeps no turn asked for by an ordinary thread";
    struct TurnWindow : ReachWindow {
        using ReachWindow::ReachWindow;
        void OnServerMessage(const char* m, short* n, int32_t s) override {
            turn.store(pf::CurrentTurnNs());
            ReachWindow::OnServerMessage(m, n, s);
        }
        std::atomic<unsigned long long> turn{0};
    };
    struct TurnEngine : CDefaultTradeEngineService {
        void OnOrderServerMessage(const char*, short*) override {
            turn.store(pf::CurrentTurnNs());
            seen.Set();
        }
        std::atomic<unsigned long long> turn{0};
        pf::Event seen{pf::Event::ResetMode::Manual, false};
    };
    TurnEngine engine;
    SetTradeEngineService(&engine);
    TurnWindow window(&reaches);
    g_MainSubscriptions.Add("MAIN", &window, kSubLevel1);
    dispatcherThread = StartPutDataThread(std::make_shared<CPutDataToWindowThread>());
    pf::BlockingSocket listener, peer;
    ASSERT_TRUE(listener.Listen(0));
    CServerSocketBase& main = g_MainSocket.Create();
    ASSERT_TRUE(main.Reconnect("127.0.0.1", listener.LocalPort()));
    ASSERT_EQ(listener.Accept(peer, 5000), pf::WaitStatus::Ready);
    ASSERT_TRUE(conntest::PumpUntil(loop, [&] { return main.IsOpen(); }));
    ASSERT_TRUE(WaitUntil([] { return g_InboundRing.ReaderSleeps(); }));
    const uint64_t onReactor = DispatchPassesOnReactor();
    // A quote the reactor's pass hands to the window, then an execution for the dispatcher thread.
    std::string frames = F("3MAIN,Q,1,1,1") + F("e1");
    CWireScrambler::Apply(CWireScrambler().ServerTable(ServerConnection::Main, WireDirection::Receive), frames.data(),
                          frames.size());
    ASSERT_TRUE(peer.Send(frames));
    ASSERT_EQ(engine.seen.Wait(10000), pf::WaitResult::Signalled);
    ASSERT_TRUE(WaitUntil([&] { return window.got.load() == 1; }));
    EXPECT_GT(DispatchPassesOnReactor(), onReactor);
    EXPECT_EQ(window.turn.load(), pf::kShortTurnNs);
    EXPECT_EQ(engine.turn.load(), pf::kShortTurnNs);
    g_StopEvent.Set();
    EXPECT_TRUE(StopPutDataThread(*dispatcherThread, 10000));
    dispatcherThread.reset();
    g_MainSocket.Destroy();
    g_MainSubscriptions.RemoveWindow(&window);
}

}  // namespace
