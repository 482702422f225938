// The dispatcher: frames put into the receive ring reach the right takers in the right order.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ConnectionTestUtil.h"
#include "net/DispatchGateway.h"
#include "net/DispatchRoutes.h"
#include "net/Dispatcher.h"
#include "net/FieldHelpers.h"
#include "net/InboundRing.h"
#include "net/ServiceHooks.h"
#include "net/Subscriptions.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "shell/controls/MessageRing.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowRegistry.h"

namespace {

using conntest::Posted;

std::string F(const std::string& body) { return "\x01" + body + "\x03"; }
// The body of a frame (without SOH and ETX) for readable expectations.
std::string Body(const char* m, int len) {
    // The markers are stripped when both are present, so a frame that lost one shows up whole in
    // an expectation. SOH and ETX alone give an empty string.
    if (len >= 2 && m[0] == '\x01' && m[len - 1] == '\x03') return std::string(m + 1, static_cast<size_t>(len - 2));
    return std::string(m, static_cast<size_t>(len));
}

// One ordered record of what every taker saw, shared by the windows and the services.
class Events {
public:
    void Add(std::string e) {
        std::lock_guard g(lock_);
        events_.push_back(std::move(e));
    }
    // Hands over what was recorded since the last Take, so a test can check one group of frames at
    // a time. The clear puts the moved-from vector back into a known empty state.
    std::vector<std::string> Take() {
        std::lock_guard g(lock_);
        auto out = std::move(events_);
        events_.clear();
        return out;
    }

private:
    std::mutex lock_;
    std::vector<std::string> events_;
};

// A window that writes what it is told to the shared event list as name/source:body and also puts
// it into its own ring. The ring is a shared_ptr because a CRingWorker can be given it too, to
// read on another thread.
class TestWindow : public CFormViewUpdateWnd {
public:
    TestWindow(std::string name, Events* events, int ringCapacity = CMessageRing::kDefaultCapacity)
        : ring(std::make_shared<CMessageRing>(ringCapacity)), name_(std::move(name)), events_(events) {}
    // The subscription tables are given raw window pointers, so a destroyed window has to be taken
    // out of them before the dispatcher can look its symbol up again.
    ~TestWindow() override { UnsubscribeWindowEverywhere(this); }

    void OnServerMessage(const char* message, short* length, int32_t source) override {
        if (events_) events_->Add(name_ + "/" + std::to_string(source) + ":" + Body(message, *length));
        // Reads the flag at the moment of delivery, which proves that the dispatcher had stored it
        // before telling the window; checking g_ServerLock after the run could not show that
        // order.
        if (message[1] == '!') lockSeen = g_ServerLock.load();
        ring->Put(message, *length);
        *length = 0;  // a careless window must not change what the next taker sees
    }

    std::shared_ptr<CMessageRing> ring;
    int lockSeen = -1;

private:
    std::string name_;
    Events* events_;
};

// Every service records into the shared event list.
class RecordingServices : public ITradeEngineService,
                          public IChartDataService,
                          public IDdeQuoteService,
                          public ISessionService,
                          public IMarketHoursService,
                          public IQuoteWindowService,
                          public IPriceAlertService {
public:
    explicit RecordingServices(Events* e) : e_(e) {}

    void OnAccountBalance(const char* m, short* l) override { Rec("balance", m, l); }
    void OnAccountMessage(const char* m, short* l) override { Rec("account", m, l); }
    void OnOrderServerMessage(const char* m, short* l) override { Rec("order", m, l); }
    void OnPositionSnapshot(const char* m, short* l) override { Rec("positions", m, l); }
    void OnDropCopy(const char* m, short* l) override { Rec("dropcopy", m, l); }
    void OnBasketLine(const char* m, short* l) override { Rec("basket", m, l); }
    void OnAlertMessage(const char* m, short* l) override { Rec("alert", m, l); }
    void OnBulletShares(const char* m, short* l) override { Rec("bullet", m, l); }
    void OnOrderEcho(const char* m, short* l, int listed) override { Rec("echo" + std::to_string(listed), m, l); }
    void RebuildBulletShares() override { e_->Add("rebuild-bullets"); }
    void CheckAlerts(const char* symbol, double last, double bid, double ask) override {
        char b[128];
        std::snprintf(b, sizeof b, "check-alerts %s %g %g %g", symbol, last, bid, ask);
        e_->Add(b);
    }
    void PassStatusToAlerts(const char* symbol, const char* status) override {
        e_->Add(std::string("status ") + symbol + " " + status);
    }
    bool IsRouteAllowed(const char*) override { return allowAllRoutes; }
    int SessionFlag() override { return sessionFlag; }

    // The chart and DDE interfaces declare this method with the same signature, so one override
    // serves both bases. In the recorded name the number is `which` and the last character the
    // frame type: dde13 is a '3' frame from connection 1.
    void OnServerMessage(const char* m, short* l, int which, char type) override {
        // Both the chart and the DDE service come through here; `inDde` tells them apart.
        Rec(std::string(inDde ? "dde" : "chart") + std::to_string(which) + type, m, l);
    }
    void ResubscribeLive(int) override {}
    void ResetNotPermitted() override {}
    bool FindActiveCache(const char*) override { return false; }
    bool IsDdeSymbol(const char*) override { return false; }
    void HandleSessionReply(const char* m, short* l) override { Rec("session", m, l); }
    void SetClock(const char* region, int h, int mi, int s, int mo, int d, int y) override {
        char b[96];
        std::snprintf(b, sizeof b, "clock %s %02d:%02d:%02d %02d/%02d/%04d", region, h, mi, s, mo, d, y);
        e_->Add(b);
    }
    void RefreshTopLists(CFormViewUpdateWnd*) override { e_->Add("refresh-toplists"); }
    bool IsSymbolInPriceAlerts(const char*) override { return false; }

    bool allowAllRoutes = true;
    int sessionFlag = 0;
    bool inDde = false;

private:
    void Rec(const std::string& what, const char* m, short* l) {
        EXPECT_EQ(m[*l], '\0') << what << ": the buffer is NUL-terminated after the frame";
        e_->Add(what + ":" + Body(m, *l));
    }
    Events* e_;
};

// The DDE service shares the recorder but says who it is.
class DdeFacade : public IDdeQuoteService {
public:
    explicit DdeFacade(RecordingServices* r) : r_(r) {}
    void OnServerMessage(const char* m, short* l, int which, char type) override {
        // The flag is set just for the length of the forwarded call. That works because the
        // dispatcher calls the services one after another; a chart call in between would be
        // recorded as dde.
        r_->inDde = true;
        r_->OnServerMessage(m, l, which, type);
        r_->inDde = false;
    }
    bool IsDdeSymbol(const char*) override { return false; }

private:
    RecordingServices* r_;
};

class DispatcherTest : public conntest::SessionFixture {
protected:
    void SetUp() override {
        // The base goes first because it resets the session, empties the receive ring and opens
        // the log. The hooks are reset before the recorders are installed, or the reset would
        // remove them again.
        conntest::SessionFixture::SetUp();
        ResetServiceHooks();
        for (int k = 0; k < kWindowKindCount; ++k) GetWindowRegistry(static_cast<WindowKind>(k)).Reset();
        g_MainSubscriptions.Clear();
        g_OptionSubscriptions.Clear();
        g_TopLists.Clear();
        ClearServerAddresses();
        SetAvailableRoutes({});
        SetTradeEngineService(&services);
        SetChartDataService(&services);
        SetDdeQuoteService(&dde);
        SetSessionService(&services);
        SetMarketHoursService(&services);
        SetQuoteWindowService(&services);
        SetPriceAlertService(&services);
    }
    void TearDown() override {
        // Windows go first, so their destructors unsubscribe them. The hooks are then reset while
        // services and dde still exist, since those members are destroyed after TearDown and the
        // hooks must not be left pointing at them.
        windows.clear();
        ResetServiceHooks();
        for (int k = 0; k < kWindowKindCount; ++k) GetWindowRegistry(static_cast<WindowKind>(k)).Reset();
        g_MainSubscriptions.Clear();
        g_OptionSubscriptions.Clear();
        conntest::SessionFixture::TearDown();
    }

    TestWindow* Window(const std::string& name, int ringCapacity = CMessageRing::kDefaultCapacity) {
        windows.push_back(std::make_unique<TestWindow>(name, &events, ringCapacity));
        return windows.back().get();
    }
    TestWindow* WindowOfKind(const std::string& name, WindowKind kind) {
        TestWindow* w = Window(name);
        EXPECT_TRUE(w->RegisterInKind(kind));
        return w;
    }
    static void Put(char tag, const std::string& frame) {
        // The tag names the connection: '0' gateway, '1' main, '2' option, '3' chart. A rejected
        // frame is a fatal failure that leaves this function alone; the calling test goes on.
        ASSERT_NE(PutInboundFrame(frame.data(), static_cast<int>(frame.size()), tag), RingPut::Rejected) << frame;
    }
    // Dispatches everything waiting in the ring.
    int Run() {
        // Counts passes that handled a frame, including frames nobody takes, such as the
        // heartbeat. A pass that finds the ring empty returns false and ends the loop.
        int n = 0;
        while (dispatcher.RunOnePass()) ++n;
        return n;
    }

    Events events;
    RecordingServices services{&events};
    DdeFacade dde{&services};
    CPutDataToWindowThread dispatcher;
    std::vector<std::unique_ptr<TestWindow>> windows;
};

using V = std::vector<std::string>;

TEST_F(DispatcherTest, MarketDataReachesTheSymbolsWindowsAfterTheServices) {
    TestWindow* a = Window("a");
    TestWindow* b = Window("b");
    TestWindow* other = Window("other");
    TestWindow* opt = Window("opt");
    g_MainSubscriptions.Add("USMSFT", a, kSubLevel1);
    g_MainSubscriptions.Add("USMSFT", b, kSubLevel2);  // masks are not consulted
    g_MainSubscriptions.Add("USIBM", other, kSubLevel1);
    g_OptionSubscriptions.Add(".MSFQA", opt, kSubOptionLevel1);

    Put('1', F("3USMSFT,Q,10.5,3,10.6,4"));
    Put('1', F("22USIBM,N,99.25,100,ABC,200"));
    Put('1', F("8BUSMSFT,\x05,10.4,200"));       // book level: symbol from byte 3
    Put('2', F("6.MSFQA,C,1,2,3,4,5,6,7"));     // option Level I: source 1, option table
    Put('1', F("6.MSFQA,C,1,2,3,4,5,6,7"));     // the main table does not hold it
    Put('1', F("3USAAPL,Q,1,1,1,1"));           // nobody holds it: services only
    EXPECT_EQ(Run(), 6);

    // The order of takers is part of what is tested. A '3' frame goes to DDE, chart, alert check
    // and then windows, a '2' or '6' frame to chart before DDE, and an '8' frame to windows alone.
    // Window b gets the full text although a has set the length to 0. The number after a window's
    // slash is 0 for the main connection and 1 for option.
    EXPECT_EQ(events.Take(), (V{
        "dde13:3USMSFT,Q,10.5,3,10.6,4", "chart13:3USMSFT,Q,10.5,3,10.6,4",
        "check-alerts USMSFT 0 10.5 10.6",
        "a/0:3USMSFT,Q,10.5,3,10.6,4", "b/0:3USMSFT,Q,10.5,3,10.6,4",
        "chart12:22USIBM,N,99.25,100,ABC,200", "dde12:22USIBM,N,99.25,100,ABC,200",
        "check-alerts USIBM 99.25 0 0",
        "other/0:22USIBM,N,99.25,100,ABC,200",
        "a/0:8BUSMSFT,\x05,10.4,200", "b/0:8BUSMSFT,\x05,10.4,200",
        "chart26:6.MSFQA,C,1,2,3,4,5,6,7", "dde26:6.MSFQA,C,1,2,3,4,5,6,7",
        "opt/1:6.MSFQA,C,1,2,3,4,5,6,7",
        "chart16:6.MSFQA,C,1,2,3,4,5,6,7", "dde16:6.MSFQA,C,1,2,3,4,5,6,7",
        "dde13:3USAAPL,Q,1,1,1,1", "chart13:3USAAPL,Q,1,1,1,1", "check-alerts USAAPL 0 1 1",
    }));
    EXPECT_EQ(a->ring->Pending(), 2);
    EXPECT_EQ(dispatcher.Malformed(), 0u);
    // Counted by connection and type for load reports.
    EXPECT_EQ(dispatcher.DispatchedOfType('1', '3'), 2u);
    EXPECT_EQ(dispatcher.DispatchedOfType('1', '6'), 1u);
    EXPECT_EQ(dispatcher.DispatchedOfType('2', '6'), 1u);
    EXPECT_EQ(dispatcher.DispatchedOfType('2', '3'), 0u);
    EXPECT_EQ(dispatcher.DispatchedOfType('x', '3'), 0u);
}

// '@' with a symbol clears that symbol's books in its windows; the bare '@' is the heartbeat.
TEST_F(DispatcherTest, BookClearReachesTheSymbolsWindowsAndTheHeartbeatNobody) {
    TestWindow* a = Window("a");
    g_MainSubscriptions.Add("USMSFT", a, kSubLevel1);
    Put('1', F("@USMSFT,ARCA"));
    Put('1', F("@"));
    EXPECT_EQ(Run(), 2);
    EXPECT_EQ(events.Take(), (V{"a/0:@USMSFT,ARCA"}));
    EXPECT_EQ(dispatcher.Malformed(), 0u);
}

TEST_F(DispatcherTest, CompleteLevelOnePassesItsStatusToTheAlerts) {
    std::string fields = "USMSFT";
    // The symbol, 24 numbers and TUSD make 26 fields, so the status is the last one, index 25. The
    // byte 4 before ETX marks the record complete.
    for (int i = 1; i < 25; ++i) fields += "," + std::to_string(i);
    fields += ",TUSD";
    Put('1', F("6" + fields + "\x04"));
    Put('1', F("6" + fields));  // without the marker: a partial update, no alert call
    Run();
    const V seen = events.Take();
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0], "status USMSFT TUSD");
    EXPECT_EQ(seen[1].rfind("chart16:", 0), 0u);
    EXPECT_EQ(seen[3].rfind("chart16:", 0), 0u);
    EXPECT_EQ(dispatcher.Malformed(), 0u);
}

TEST_F(DispatcherTest, OrderAndAccountKindsGoToTheTradeEngine) {
    // The first byte picks the taker, except for 't', where field 1 decides: PD goes to the
    // positions, TL and HS to the orders. Two literals are split after their hex escape because
    // the escape would otherwise swallow the characters that follow, such as A, C or 1, as more
    // digits.
    const struct {
        std::string body;
        std::string event;
    } cases[] = {
        {"\x11" "ACC,1", "balance"},      {"aB,ARCA", "account"},          {"o1,2", "order"},
        {"m1", "order"},                  {"e1", "order"},                 {"c1", "order"},
        {"b1", "order"},                  {"f1", "order"},                 {"gtext", "order"},
        {"d1", "dropcopy"},               {"r1", "basket"},                {"w,e,1", "alert"},
        {"x1", "bullet"},                 {"{1C", "echo1"},                {"\xC6" "1C", "echo0"},
        {"t,PD,*", "positions"},          {"t,TL,1", "order"},             {"t,HS,1", "order"},
        {"LAsession", "session"},
    };
    for (const auto& c : cases) {
        Put('1', F(c.body));
        Run();
        EXPECT_EQ(events.Take(), V{c.event + ":" + c.body}) << c.body;
    }
    // Ignored without a trace: heartbeat answers, 'p', 'q', an unknown list, unknown tags.
    for (const char* body : {"@", "p1", "q1", "t,ZZ,1"}) Put('1', F(body));
    // Two more frames that go nowhere: 'L' from the option connection, although the main one
    // delivers it to the session, and a tag the dispatcher does not know. With the four bodies
    // above that makes the 6 ignored frames, which are not counted as malformed.
    Put('2', F("LAsession"));
    Put('7', F("3USMSFT,Q,1,1,1,1"));
    Run();
    EXPECT_TRUE(events.Take().empty());
    EXPECT_EQ(dispatcher.Malformed(), 0u);
    EXPECT_EQ(dispatcher.Ignored(), 6u);
}

TEST_F(DispatcherTest, ServerLockIsSetBeforeItsSixKindsSeeIt) {
    TestWindow* box = WindowOfKind("stock", WindowKind::Stocks);
    WindowOfKind("options", WindowKind::Options);
    WindowOfKind("obox", WindowKind::OptionOrderBox);
    WindowOfKind("fut", WindowKind::Futures);
    WindowOfKind("dom", WindowKind::FuturesDome);
    WindowOfKind("tm", WindowKind::TradeManager);
    WindowOfKind("mv", WindowKind::MarketView);  // not one of them
    TestWindow* box2 = WindowOfKind("stock2", WindowKind::Stocks);

    Put('1', F("!L"));
    Run();
    EXPECT_EQ(g_ServerLock.load(), 1);
    EXPECT_EQ(box->lockSeen, 1);
    EXPECT_EQ(box2->lockSeen, 1);
    // Delivery goes kind by kind, and within a kind by order of registration, so stock2 comes
    // second although it was registered last. The market view is registered but gets nothing.
    EXPECT_EQ(events.Take(), (V{"stock/0:!L", "stock2/0:!L", "options/0:!L", "obox/0:!L", "fut/0:!L", "dom/0:!L",
                                "tm/0:!L"}));
    Put('1', F("!X"));  // leaves the flag, still told
    Put('1', F("!U"));
    Run();
    EXPECT_EQ(g_ServerLock.load(), 0);
    // Two frames for seven windows make 14 events.
    EXPECT_EQ(events.Take().size(), 14u);
}

TEST_F(DispatcherTest, LoginDataDoneAndClocksReachTheirKinds) {
    WindowOfKind("bullet", WindowKind::Bullet);
    WindowOfKind("baskets", WindowKind::Baskets);
    WindowOfKind("info", WindowKind::InfoBarView);
    WindowOfKind("ax1", WindowKind::TradeIdeasAlerts);
    WindowOfKind("ax2", WindowKind::TradeIdeasAlerts);  // only the first one
    WindowOfKind("stock", WindowKind::Stocks);

    Put('1', F("k"));
    Run();
    EXPECT_EQ(g_LoginDataDone.load(), 1);
    EXPECT_EQ(events.Take(), (V{"rebuild-bullets", "bullet/0:k", "baskets/0:k", "info/0:k", "ax1/0:k"}));

    Put('1', F("M09:30:05 06122026"));  // hour at byte 2, minute 5, second 8, month 11, day 13, year 15
    // The region is the two letters after '&', which moves the hour to byte 4, while a plain 'M'
    // is reported as US. The digits of the date run month, day, year: 12252026 is 12/25/2026.
    Put('1', F("&HK10:15:20 12252026"));  // regional: no windows
    Run();
    EXPECT_EQ(events.Take(), (V{"clock US 09:30:05 06/12/2026", "stock/0:M09:30:05 06122026",
                                "info/0:M09:30:05 06122026", "clock HK 10:15:20 12/25/2026"}));
}

TEST_F(DispatcherTest, ForcedLogoffStopsTheProgram) {
    Put('1', F("j"));
    Run();
    // The state message is posted to the main frame's window, so `posted` stays empty until the
    // loop is pumped.
    loop.PumpPending();
    EXPECT_EQ(g_Stopping.load(), 1);
    EXPECT_EQ(posted, (std::vector<Posted>{State(kConnStateStop, 1)}));
}

TEST_F(DispatcherTest, GatewayAddressesAreStoredAndTheChartsOnePostsCode20) {
    Put('0', F("0main.example:40001"));
    Put('0', F("1127.0.0.1:40002"));
    Run();
    loop.PumpPending();
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(GetServerAddress(ServerConnection::Main).host, "main.example");
    EXPECT_EQ(GetServerAddress(ServerConnection::Option).port, 40002);

    Put('0', F("2127.0.0.1:40003"));
    Run();
    ASSERT_TRUE(conntest::PumpUntil(loop, [&] { return !posted.empty(); }));
    EXPECT_EQ(posted, (std::vector<Posted>{State(kConnStateConnectServers)}));
    const CServerAddress chart = GetServerAddress(ServerConnection::Chart);
    EXPECT_EQ(chart.host, "127.0.0.1");
    EXPECT_EQ(chart.port, 40003);

    // Malformed addresses change nothing and post nothing.
    posted.clear();
    // In turn: no colon, no host, no port, a port above 65535, letters after the port, and a host
    // of 26 letters. The chart port checked afterwards is still 40003, so a bad address does not
    // wipe out a good one.
    for (const char* body : {"2nohost", "2:80", "2host:", "2host:99999", "2host:12x", "2abcdefghijklmnopqrstuvwxyz:1"})
        Put('0', F(body));
    Put('0', F("9host:1"));  // unknown type: ignored
    Run();
    loop.PumpPending();
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(GetServerAddress(ServerConnection::Chart).port, 40003);
    EXPECT_EQ(dispatcher.Malformed(), 6u);
    EXPECT_EQ(dispatcher.Ignored(), 1u);
}

TEST_F(DispatcherTest, RouteAvailabilityFollowsTheAccountAndItsSessionFlag) {
    // SOH and 'i' take the first two bytes, so filling up to 68 gives 66 route flags, each 'T',
    // before ETX is added.
    std::string frame = "\x01i";
    while (frame.size() < 68) frame += 'T';
    frame += '\x03';
    WindowOfKind("stock", WindowKind::Stocks);
    WindowOfKind("xetra", WindowKind::Xetra);
    WindowOfKind("mv", WindowKind::MarketView);

    const struct {
        int flag;
        int count;
        bool nyseFromSiac;
    } cases[] = {{0, 29, false}, {1, 29, true}, {2, 27, false}};
    for (const auto& c : cases) {
        // The flag is read again for each 'i' frame, and each frame replaces the whole list. With
        // flag 2 the same 66 route flags give 27 routes instead of 29, NYSE among the missing.
        // SIAC is not listed under its own name with any of the three flags.
        services.sessionFlag = c.flag;
        Put('1', frame);
        Run();
        EXPECT_EQ(AvailableRouteCount(), c.count) << c.flag;
        EXPECT_TRUE(IsRouteAvailable("REDI"));
        EXPECT_EQ(IsRouteAvailable("NYSE"), c.flag <= 1) << c.flag;
        EXPECT_FALSE(IsRouteAvailable("SIAC"));
        EXPECT_EQ(events.Take().size(), 2u);  // the stock box and the Xetra box, not the market view
    }
    // Not permitted to the account, or a short frame: nothing available.
    services.sessionFlag = 0;
    Put('1', F("i0T"));
    Run();
    // The first route flag is '0' and the second 'T', so ARCA belongs to the second position.
    // Positions past the end of the frame count as not available.
    EXPECT_EQ(AvailableRouteCount(), 1);
    EXPECT_TRUE(IsRouteAvailable("ARCA"));
    services.allowAllRoutes = false;
    Put('1', frame);
    Run();
    EXPECT_EQ(AvailableRouteCount(), 0);
}

TEST_F(DispatcherTest, TopListRowsAreStoredAndTheLastRowRefreshesTheWindows) {
    WindowOfKind("top1", WindowKind::TopList);
    WindowOfKind("top2", WindowKind::TopList);
    Put('1', F("TS300MSFT,A,x,09:31,27.5,+0.25,0.9%,1200"));
    Run();
    EXPECT_TRUE(events.Take().empty());
    // TS300MSFT reads as list 'S', row 3, with the symbol from the sixth byte of the body. Field 1
    // is the market, field 2 is not stored, and the remaining five fields follow the symbol in the
    // row.
    EXPECT_EQ(g_TopLists.Get('A', 'S', 3), (CTopListTable::Row{"MSFT", "09:31", "27.5", "+0.25", "0.9%", "1200"}));

    Put('1', F("TSC00IBM,N,x,1,2,3,4,5"));  // last row, but market 'N'
    Run();
    EXPECT_TRUE(events.Take().empty());
    Put('1', F("TSC00IBM,A,x,1,2,3,4," + std::string(40, 'v')));
    Run();
    EXPECT_EQ(events.Take(), (V{"refresh-toplists", "refresh-toplists"}));
    // The row character counts on from '0' in ASCII, so 'C' is 67 - 48 = 19, the last row. The 40
    // letters of the last field were cut to 29.
    EXPECT_EQ(g_TopLists.Get('A', 'S', 19)[5], std::string(29, 'v'));

    for (const char* bad : {"TX000IBM,A", "TSD00IBM,A", "TS000IBM,Z", "TS000IBM", "TS0"}) Put('1', F(bad));
    Run();
    EXPECT_EQ(dispatcher.Malformed(), 5u);
}

TEST_F(DispatcherTest, ChartServerAndVwapReplies) {
    WindowOfKind("vwap", WindowKind::VWAPCalculation);
    Put('3', F("BUSMSFT,1"));
    Put('3', F("h1,2"));
    Put('3', F("L1"));
    Put('2', F("]x"));
    Run();
    // From the chart server 'B' is passed to the chart service with connection number 2, 'h' goes
    // to the VWAP window and 'L' to no recorder. The ']' frame came from the option connection yet
    // is passed with number 1, unlike the '6' frames, whose option number is 2.
    EXPECT_EQ(events.Take(), (V{"chart2B:BUSMSFT,1", "vwap/0:h1,2", "chart1]:]x"}));
}

TEST_F(DispatcherTest, AxeQuotesGoToTheSymbolsWindows) {
    TestWindow* axe = Window("axe");
    g_MainSubscriptions.Add("USMSFT", axe, kSubAxe);
    // Three characters follow the 'h' and the symbol runs from there to the colon. On the main
    // connection 'h' is an Axe quote; on the chart connection the same letter is a VWAP reply.
    Put('1', F("h000USMSFT:1,2,3"));
    Put('1', F("h000:1,2,3"));  // empty symbol: nobody
    Run();
    EXPECT_EQ(events.Take(), V{"axe/0:h000USMSFT:1,2,3"});
}

TEST_F(DispatcherTest, MalformedFramesAreDroppedAndCounted) {
    TestWindow* w = Window("w");
    g_MainSubscriptions.Add("USMSFT", w, kSubLevel1);
    g_OptionSubscriptions.Add("USMSFT", w, kSubOptionLevel1);
    std::string shortLevel1 = "6USMSFT";
    for (int i = 1; i < 20; ++i) shortLevel1 += ",1";
    const std::pair<char, std::string> bad[] = {
        {'1', F("3USMSFT,Q,abc,1,10.6,1")},  // bid not a number
        {'1', F("3USMSFT,Q,10.5")},          // too few fields for the ask
        {'1', F("2USMSFT,Q")},               // no trade price
        {'1', F("22USMSFT,N,1e999,1")},      // not a finite number
        {'1', F(shortLevel1 + "\x04")},      // "complete" with 20 fields
        {'1', F("3,Q,1,1,1,1")},             // empty symbol
        {'1', F("3" + std::string(25, 'S') + ",Q,1,1,1,1")},  // longer than any symbol key
        {'1', F("8")},                       // routed kind without a symbol
        {'1', F("M9:30")},                   // clock with non-digits
        {'1', F("h000USMSFT")},              // Axe quote without ':'
        {'1', F("t")},                       // order list without field 1
        {'2', F("3")},
        {'1', "\x01" "3USMSFT,Q,1,1,1,1"},   // no ETX
        {'1', "3USMSFT,Q,1,1,1,1\x03"},      // no SOH
    };
    for (const auto& [tag, frame] : bad) Put(tag, frame);
    Run();
    EXPECT_EQ(dispatcher.Malformed(), std::size(bad));
    EXPECT_TRUE(events.Take().empty()) << "a malformed frame reaches nobody";
    EXPECT_EQ(w->ring->Pending(), 0);

    // Too long for a ring slot.
    EXPECT_FALSE(dispatcher.DispatchFrame('1', F("3USMSFT," + std::string(600, '1'))));
    // The long frame went to DispatchFrame directly, because Put reports a failure when the
    // receive ring rejects a frame. It raises the count from 14 to 15.
    EXPECT_EQ(dispatcher.Malformed(), std::size(bad) + 1);
}

TEST_F(DispatcherTest, AFullWindowRingDropsMarketDataButKeepsProtectedMessages) {
    TestWindow* box = Window("box", CMessageRing::kMinCapacity);
    ASSERT_TRUE(box->RegisterInKind(WindowKind::Stocks));
    g_MainSubscriptions.Add("USMSFT", box, kSubLevel1);
    for (int i = 0; i < 40; ++i) Put('1', F("3USMSFT,Q," + std::to_string(i) + ",1,1,1"));
    Put('1', F("!L"));
    for (int i = 40; i < 120; ++i) Put('1', F("3USMSFT,Q," + std::to_string(i) + ",1,1,1"));
    Put('1', F("k"));
    Run();

    std::vector<std::string> kept;
    std::string m;
    while (box->ring->Take(m)) kept.push_back(Body(m.data(), static_cast<int>(m.size())));
    EXPECT_EQ(std::count(kept.begin(), kept.end(), "!L"), 1);
    EXPECT_EQ(std::count(kept.begin(), kept.end(), "k"), 0);  // the stock box is not told of 'k'
    EXPECT_EQ(kept.back(), "3USMSFT,Q,119,1,1,1");            // the newest market data is kept
    EXPECT_GT(box->ring->GetStats().droppedMarketData, 0u);
    // 120 quotes and one '!L' were sent to the box, 121 in total, so fewer kept means some quotes
    // were dropped. Nothing reads the ring during Run, which is what makes it overflow.
    EXPECT_LT(kept.size(), 121u);
}

TEST_F(DispatcherTest, TheThreadDeliversToAWindowWorkerAndStopsOnTheStopEvent) {
    auto recv = std::make_shared<std::atomic<int>>(0);
    TestWindow* w = Window("w");
    g_MainSubscriptions.Add("USMSFT", w, kSubLevel1);
    CRingWorker worker(w->ring, [recv](const char*, int) { recv->fetch_add(1); }, "test-window");
    // The stop event is a global that the base TearDown sets; left set, it would end the
    // dispatcher thread as soon as it started.
    g_StopEvent.Reset();
    ASSERT_TRUE(worker.Start());

    auto d = std::make_shared<CPutDataToWindowThread>();
    auto thread = StartPutDataThread(d);
    EXPECT_FALSE(g_PutDataEndedEvent.IsSet());
    for (int i = 0; i < 200; ++i) {
        const std::string f = F("3USMSFT,Q," + std::to_string(i) + ",1,1,1");
        PutInboundFrame(f.data(), static_cast<int>(f.size()), '1');
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (recv->load() < 200 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(recv->load(), 200);

    // Stopping goes from source to sink: the event ends the dispatcher, the wait and
    // StopPutDataThread make sure it no longer writes to the window's ring, and the worker is
    // stopped after that. Dispatched is read once the thread has ended.
    g_StopEvent.Set();
    EXPECT_EQ(g_PutDataEndedEvent.Wait(10000), pf::WaitResult::Signalled);
    EXPECT_TRUE(StopPutDataThread(*thread));
    EXPECT_TRUE(worker.Stop());
    EXPECT_EQ(d->Dispatched(), 200u);
}

// The quick reader of short decimals must give, bit for bit, what the general reader gives, and
// leave everything else to it.
TEST(NumberField, ReadsExactlyWhatTheGeneralReaderReads) {
    // The reference reader: an empty field is 0, one leading '+' is skipped because from_chars
    // does not accept it, and the rest must be used up in full. So +-5 gives -5 and 12a gives
    // nothing. The isfinite test is there for nan and inf, which from_chars would accept.
    auto general = [](std::string_view text) -> std::optional<double> {
        if (text.empty()) return 0.0;
        const char* first = text.data() + (text[0] == '+' ? 1 : 0);
        double v = 0;
        const auto [p, ec] = std::from_chars(first, text.data() + text.size(), v);
        if (ec != std::errc{} || p != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
        return v;
    };
    auto same = [&](const std::string& text) {
        const auto got = NumberField(text);
        const auto want = general(text);
        ASSERT_EQ(got.has_value(), want.has_value()) << text;
        // Bits are compared because == would call 0 and -0 equal and hide an error in the sign.
        if (got) EXPECT_EQ(std::bit_cast<uint64_t>(*got), std::bit_cast<uint64_t>(*want)) << text;
    };
    for (const char* text : {"", "0", "-0", "+5", "+-5", "1.", ".5", "0.1", "100.25", "-3.14159265358979",
                             "0.30000000000000004", "9007199254740992", "9007199254740993", "12345678901234567890",
                             "1.0000000000000000000000001", "0.0000000000000000000000001", "1e5", "1.2.3", "-", ".",
                             "+", "--5", "abc", "12a", " 1", "1e999", "nan", "inf"})
        same(text);
    // Prices as servers send them: every mantissa size and number of decimals.
    uint64_t x = 88172645463325252ull;
    // The generator starts from a fixed seed, so a failure repeats. The modulus grows from 2 to
    // 2^60 and the decimals run from 0 to 23.
    for (int i = 0; i < 20000; ++i) {
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        std::string digits = std::to_string(x % (uint64_t{1} << (1 + i % 60)));
        const size_t decimals = static_cast<size_t>(i % 24);
        // 12345 with 2 decimals becomes 123.45. A number with no more digits than decimals gets
        // the point in front, so 123 with 5 becomes .123 and not .00123.
        if (decimals > 0) digits.insert(digits.size() > decimals ? digits.size() - decimals : 0, ".");
        same((i % 3 == 0 ? "-" : "") + digits);
    }
}

TEST_F(DispatcherTest, DefaultServicesCountWhatWouldHaveBeenHandedOn) {
    // Removes the recorders installed by SetUp, so the frames reach the default services, which
    // count calls. The '3' frame accounts for three of the counts: DDE, chart and alert check.
    ResetServiceHooks();
    Put('1', F("3USMSFT,Q,1,1,1,1"));
    Put('1', F("o1"));
    Put('1', F("LAx"));
    Run();
    EXPECT_EQ(DefaultDdeQuoteService().calls.Count(CDefaultDdeQuoteService::kMessage), 1u);
    EXPECT_EQ(DefaultChartDataService().calls.Count(CDefaultChartDataService::kMessage), 1u);
    EXPECT_EQ(DefaultTradeEngineService().calls.Count(CDefaultTradeEngineService::kCheckAlerts), 1u);
    EXPECT_EQ(DefaultTradeEngineService().calls.Count(CDefaultTradeEngineService::kOrderServerMessage), 1u);
    EXPECT_EQ(DefaultSessionService().replies.load(), 1u);
}

}  // namespace
