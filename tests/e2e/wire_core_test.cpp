// The client's wire core (sockets, sender, dispatcher, subscriptions, a data window's ring)
// against the simulated servers on loopback. The test thread is the user-interface thread; a
// small main-frame window plays the connection state machine: on code 20 it connects the
// servers at the addresses the gateway gave, on code 21 it starts over at the gateway.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "net/ConnectionRegistry.h"
#include "net/DispatchGateway.h"
#include "net/Dispatcher.h"
#include "net/InboundRing.h"
#include "net/KeepConnectThread.h"
#include "net/MarketData.h"
#include "net/SendQueue.h"
#include "net/ServiceHooks.h"
#include "net/Subscriptions.h"
#include "platform/net/SocketTypes.h"
#include "platform/ui/MessageLoop.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "shell/controls/MessageRing.h"
#include "shell/controls/SessionState.h"
#include "sim/SimProtocol.h"
#include "sim/SimServer.h"
#include "tests/support/Pump.h"

namespace {

constexpr int kWaitMs = 8000;  // every bounded wait; a loaded machine stays well inside it

// Adds the start byte 0x01 and the end byte 0x03, so a frame is two bytes longer than its body.
// Tests that work with exact frame lengths have to count both.
std::string Frame(const std::string& body) { return "\x01" + body + "\x03"; }

// Session replies as the dispatcher hands them on; the session record is kept the way the
// session handler keeps it, so the sender forwards it after each option or chart connect.
class RecordingSession : public ISessionService {
public:
    // Keeps the whole frame, built from the pointer and `length` and not from a terminating zero.
    // On code 'q' the ticket is stored before the logged-in flag is set, so a test that wakes on
    // the flag finds the ticket. The frame itself enters the list last, so the flag alone does not
    // promise that Frames() already holds it.
    void HandleSessionReply(const char* message, short* length) override {
        std::string frame(message, static_cast<size_t>(*length));
        if (SessionReplyCode(frame) == 'q') {
            g_SessionTicket.Set(frame);
            g_LoggedIn.store(1);
        }
        std::lock_guard<std::mutex> lock(mutex_);
        frames_.push_back(std::move(frame));
    }
    // Returns a copy made under the lock, so Codes() and Has() walk a fixed snapshot while replies
    // may still be arriving.
    std::vector<std::string> Frames() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return frames_;
    }
    // Joins the reply codes in order of arrival. A log-in with account selection reads "1565q",
    // which lets a test check the order with one string comparison.
    std::string Codes() const {
        std::string codes;
        for (const auto& f : Frames()) codes += SessionReplyCode(f);
        return codes;
    }
    // Compares whole frames, start and end bytes included, so the argument must be framed as well.
    bool Has(const std::string& frame) const {
        for (const auto& f : Frames())
            if (f == frame) return true;
        return false;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> frames_;
};

// A data window: the dispatcher copies into its ring; the test drains it on this thread.
class CTestDataWnd : public CFormViewUpdateWnd {
public:
    void OnServerMessage(const char* message, short* length, int32_t) override { ring->Put(message, *length); }
    // Takes frames until the ring is empty and hands each one out once. A caller that waits for a
    // number of frames must add up the results of several calls.
    std::vector<std::string> Drain() {
        std::vector<std::string> out;
        std::string m;
        while (ring->Take(m)) out.push_back(m);
        return out;
    }
    std::shared_ptr<CMessageRing> ring = std::make_shared<CMessageRing>(CMessageRing::kCapacityStandard);
};

// The symbol of a main-server Level I kind, read with the catalogue's readers.
bool ReadLevel1Symbol(const std::string& f, std::string& symbol) {
    // The shortest frame worth reading has a start byte, a kind and an end byte. The kind is
    // therefore at index 1, not 0. An unknown kind or a failed read returns false and leaves
    // `symbol` as it was.
    if (f.size() < 3) return false;
    switch (f[1]) {
    case '2': { CTradeMsg m; if (!ReadTrade(f, m)) return false; symbol = m.symbol; return true; }
    case '3': { CBidAskMsg m; if (!ReadBidAsk(f, m)) return false; symbol = m.symbol; return true; }
    case '4': { CFieldUpdateMsg m; if (!ReadFieldUpdate(f, m)) return false; symbol = m.symbol; return true; }
    case '6': { CLevel1Msg m; if (!ReadLevel1(f, m)) return false; symbol = m.symbol; return true; }
    default: return false;
    }
}

// The defaulted comparison lets a test check message, wParam and lParam in one step. A state
// message carries its state in lParam, while a notice carries its kind in wParam.
struct Posted {
    pf::UINT message;
    pf::WPARAM wParam;
    pf::LPARAM lParam;
    bool operator==(const Posted&) const = default;
};

// The queue's lock is held over the whole loop, so nothing that respects the lock can add a frame
// between two pops.
void DrainQueue(CSendQueue& q) {
    pf::CsGuard g(q.Lock());
    while (q.Pop()) {
    }
}

// Throws away the inbound frames an earlier test may have left, which the next dispatcher would
// otherwise deliver to the new session hook.
void DrainRing() {
    CInboundMessage m;
    while (TakeInboundFrame(m)) {
    }
}

// The sockets, queues, subscriptions and flags are global to the process, so the fixture resets
// them both before and after a test. Sender and dispatcher run on their own threads, while the
// frame callback does its connecting on the test thread. Tests must therefore wait with PumpUntil:
// a plain blocking wait would stall the connects they are waiting for.
class WireCoreTest : public ::testing::Test {
protected:
    // The order matters: globals are cleaned first, then the log, the session hook and the frame
    // are put in place, then the server starts, and the two threads come last, when everything
    // they may touch exists.
    void SetUp() override {
        ResetSessionState();
        ResetServiceHooks();
        for (CSendQueue* q : {&g_MainSendQueue, &g_OptionSendQueue, &g_ChartSendQueue}) DrainQueue(*q);
        DrainRing();
        g_DisconnectedEvent.Reset();
        ConnectionHooks() = CConnectionHooks{};
        ClearServerAddresses();
        g_MainSubscriptions.Clear();
        g_OptionSubscriptions.Clear();

        // mkdtemp writes the generated name over the X's, so it needs a writable array and not a
        // string literal.
        char dirTemplate[] = "/tmp/kv_e2e_XXXXXX";
        ASSERT_NE(mkdtemp(dirTemplate), nullptr);
        dir_ = dirTemplate;
        logPath_ = dir_ + "/ConnectionStatus.txt";
        ASSERT_TRUE(g_ConnectionLog.Open(logPath_, pf::LogStream::Mode::Truncate));

        // Must come after ResetServiceHooks(), which would put the default session service back.
        SetSessionService(&session);
        // Each message is recorded before it is acted on, so `posted` keeps the order of arrival
        // even when connecting causes further messages. The callback captures `this`, which is why
        // TearDown unregisters it before the fixture goes.
        frame_ = pf::RegisterTarget([this](pf::HWND, pf::UINT m, pf::WPARAM w, pf::LPARAM l) -> pf::LRESULT {
            if (m != WM_CONNECTION_STATE && m != WM_CONNECTION_NOTICE) return 0;
            posted.push_back({m, w, l});
            if (m == WM_CONNECTION_STATE && l == kConnStateConnectServers) ConnectServers();
            if (m == WM_CONNECTION_STATE && l == kConnStateReconnect) ConnectGateway();
            return 0;
        });
        SetMainFrameWnd(frame_);

        // Port 0 lets the system choose a free port, so test runs do not collide. The real number
        // is read back with sim->Port().
        SimConfig config;
        config.gatewayPort = 0;
        config.ratePerSecond = 50;
        config.seed = 7;
        sim = std::make_unique<CSimServer>(std::move(config));
        std::string error;
        ASSERT_TRUE(sim->Start(&error)) << error;

        // Taken at the log-in; the main server's first connect hands it to the sender.
        ASSERT_EQ(g_SendMutex.Wait(0), pf::WaitResult::Signalled);
        // The sender starts only after this thread holds the mutex; started earlier, it could take
        // the mutex itself and send before the main server is connected. If no main connect hands
        // the mutex over, TearDown releases it.
        sender = std::make_shared<CClientKeepConnectThread>();
        senderThread = StartKeepConnectThread(sender);
        ASSERT_TRUE(senderThread);
        dispatcher = std::make_shared<CPutDataToWindowThread>();
        dispatcherThread = StartPutDataThread(dispatcher);
        ASSERT_TRUE(dispatcherThread);
    }

    void TearDown() override {
        // Threads end before the sockets they write to go, the sockets before the server.
        g_StopEvent.Set();
        // GoogleTest calls TearDown even when SetUp stopped at a failed ASSERT, so the threads and
        // the server may be null here.
        if (senderThread) {
            EXPECT_TRUE(StopKeepConnectThread(*senderThread));
        }
        if (dispatcherThread) {
            EXPECT_TRUE(StopPutDataThread(*dispatcherThread));
        }
        // The four slots have different types, and the casts to the common base give the list one
        // element type.
        for (CSocketSlotBase* s : {static_cast<CSocketSlotBase*>(&g_GatewaySocket), static_cast<CSocketSlotBase*>(&g_MainSocket),
                                   static_cast<CSocketSlotBase*>(&g_OptionSocket), static_cast<CSocketSlotBase*>(&g_ChartSocket)})
            s->Destroy();
        while (g_SendMutex.IsOwnedByCurrentThread()) g_SendMutex.Release();
        if (sim) sim->Stop();
        // Subscriptions are made with raw window pointers, so the tables are emptied before the
        // windows are destroyed. The dispatcher has been stopped by then and no longer delivers to
        // them.
        g_MainSubscriptions.Clear();
        g_OptionSubscriptions.Clear();
        windows.clear();
        // The global handle is cleared before its target is unregistered, so later code does not
        // find a handle with nothing behind it.
        SetMainFrameWnd(nullptr);
        pf::UnregisterTarget(frame_);
        // `session` is a member of the fixture, so the hook must let go of it before the fixture
        // is destroyed.
        ResetServiceHooks();
        g_ConnectionLog.Close();
        ::unlink(logPath_.c_str());
        ::rmdir(dir_.c_str());
        ConnectionHooks() = CConnectionHooks{};
        ClearServerAddresses();
        ResetSessionState();
        for (CSendQueue* q : {&g_MainSendQueue, &g_OptionSendQueue, &g_ChartSendQueue}) DrainQueue(*q);
        DrainRing();
    }

    // ---- the main frame's part ----
    void ConnectGateway() {
        // Creates the socket the first time and reuses it afterwards, because the same path serves
        // the first connect and every start-over after a loss.
        CGatewaySocket& g = g_GatewaySocket ? *g_GatewaySocket.Get() : g_GatewaySocket.Create();
        EXPECT_TRUE(g.Reconnect("127.0.0.1", static_cast<unsigned>(sim->Port(ServerConnection::Gateway))));
    }
    template <class T>
    static void ConnectSlot(CSocketSlot<T>& slot, ServerConnection server) {
        // The address is the one the gateway's answer stored, so this works only after a gateway
        // round trip. A failed ASSERT leaves this function but not the test that led to it.
        const CServerAddress a = GetServerAddress(server);
        ASSERT_FALSE(a.host.empty());
        T& s = slot ? *slot.Get() : slot.Create();
        EXPECT_TRUE(s.Reconnect(a.host, static_cast<unsigned>(a.port)));
    }
    // A loss on one connection comes through here too, so Reconnect is called on all the slots and
    // not just on the lost one.
    void ConnectServers() {
        if (connectMain) ConnectSlot(g_MainSocket, ServerConnection::Main);
        ConnectSlot(g_OptionSocket, ServerConnection::Option);
        ConnectSlot(g_ChartSocket, ServerConnection::Chart);
    }

    // ---- waiting ----
    bool PumpUntil(const std::function<bool()>& done, int timeoutMs = kWaitMs) {
        return test_support::PumpUntil(loop, done, timeoutMs);
    }
    // Only where something must NOT happen.
    void PumpFor(int ms) { test_support::PumpFor(loop, ms); }

    static bool AllConnected() { return g_MainConnected.load() && g_OptionConnected.load() && g_ChartConnected.load(); }
    void ConnectAll() {
        ConnectGateway();
        ASSERT_TRUE(PumpUntil(AllConnected));
    }
    // Log-in queued before the connects (it waits for the main server), then the account.
    void LogIn() {
        // The log-in is answered with codes 1, 5 and 6. The account may be selected once 6 has
        // come, and the selection is answered with 5 and q. RecordingSession sets g_LoggedIn on q,
        // which ends the last wait.
        ASSERT_TRUE(SendFrameToServer(*ComposeLoginRequest("alice", "secret"), kTargetMain));
        ConnectAll();
        ASSERT_TRUE(PumpUntil([&] { return session.Codes().find('6') != std::string::npos; }));
        ASSERT_TRUE(SendFrameToServer(*ComposeSelectAccountRequest("SIM00001"), kTargetMain));
        ASSERT_TRUE(PumpUntil([] { return g_LoggedIn.load() != 0; }));
    }

    // Requests (heartbeats aside) the sim read on `server`, optionally on one connection.
    std::vector<SimRequest> RequestsOn(ServerConnection server, uint64_t connection = 0) const {
        // Connection 0 stands for any connection. With heartbeats left out, index 0 is the first
        // real request, whenever a heartbeat happened to go out.
        std::vector<SimRequest> out;
        for (const auto& r : sim->Requests())
            if (r.server == server && !IsHeartbeat(r.frame) && (connection == 0 || r.connection == connection))
                out.push_back(r);
        return out;
    }

    // Owner thread only (this one).
    static const CServerSocketBase& SocketOf(ServerConnection s) {
        // The slot is dereferenced without a check, so the sockets must exist: call ConnectAll()
        // first. The reference is good until the slot is destroyed.
        switch (s) {
        case ServerConnection::Option: return *g_OptionSocket.Get();
        case ServerConnection::Chart: return *g_ChartSocket.Get();
        default: return *g_MainSocket.Get();
        }
    }

    // Windows are held by pointer, so a reference returned earlier stays valid when the vector
    // grows.
    CTestDataWnd& NewWindow() {
        windows.push_back(std::make_unique<CTestDataWnd>());
        return *windows.back();
    }

    // Reads the file afresh on each call, so it shows what has been written up to now. A file that
    // cannot be opened gives an empty string.
    std::string Log() const {
        std::ifstream in(logPath_);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    pf::MessageLoop loop;
    RecordingSession session;
    std::unique_ptr<CSimServer> sim;
    std::shared_ptr<CClientKeepConnectThread> sender;
    std::unique_ptr<pf::Thread> senderThread;
    std::shared_ptr<CPutDataToWindowThread> dispatcher;
    std::unique_ptr<pf::Thread> dispatcherThread;
    std::vector<std::unique_ptr<CTestDataWnd>> windows;
    // Has no lock, because the frame callback fills it on the test thread. Tests note its size
    // before an event and index from there.
    std::vector<Posted> posted;
    // Set to false before the gateway connect to hold back the main server while the option and
    // chart servers connect.
    bool connectMain = true;
    std::string dir_, logPath_;
    pf::HWND frame_ = nullptr;
};

TEST_F(WireCoreTest, GatewayAddressesConnectTheServersAndNothingIsSentBeforeTheMainServer) {
    connectMain = false;
    ASSERT_TRUE(SendFrameToServer(*ComposeSubscribeRequest(kSubLevel1, "EARLY"), kTargetMain));
    ASSERT_TRUE(SendFrameToServer(*ComposeSubscribeRequest(kSubOptionLevel1, "OPT1"), kTargetOption));
    ConnectGateway();

    // Both ends are checked because the client's flag and the server's count need not change at
    // the same moment.
    ASSERT_TRUE(PumpUntil([&] {
        return g_OptionConnected.load() && g_ChartConnected.load() && sim->OpenConnections(ServerConnection::Option) == 1 &&
               sim->OpenConnections(ServerConnection::Chart) == 1;
    }));
    // The main server's address is expected as well: the gateway gives it even though the test has
    // not connected there yet.
    for (ServerConnection s : {ServerConnection::Main, ServerConnection::Option, ServerConnection::Chart}) {
        const CServerAddress a = GetServerAddress(s);
        EXPECT_EQ(a.host, "127.0.0.1");
        EXPECT_EQ(a.port, sim->Port(s));
    }
    EXPECT_EQ(posted.front(), (Posted{WM_CONNECTION_STATE, 0, kConnStateConnectServers}));

    // The option server is connected and has a request waiting, but the sender still waits for
    // the main server: not even a heartbeat may go out.
    PumpFor(300);
    // Looks at the raw request list, since RequestsOn() would hide a heartbeat that slipped out.
    EXPECT_TRUE(sim->Requests().empty());
    EXPECT_EQ(g_MainConnected.load(), 0);

    // Set back to true so that a later start-over would include the main server. The connect
    // itself is made directly, with the address already stored.
    connectMain = true;
    ConnectSlot(g_MainSocket, ServerConnection::Main);
    ASSERT_TRUE(PumpUntil([&] {
        return RequestsOn(ServerConnection::Main).size() >= 1 && RequestsOn(ServerConnection::Option).size() >= 1;
    }));
    EXPECT_TRUE(AllConnected());
    EXPECT_EQ(sim->OpenConnections(ServerConnection::Main), 1u);
    EXPECT_EQ(RequestsOn(ServerConnection::Main)[0].frame, *ComposeSubscribeRequest(kSubLevel1, "EARLY"));
    EXPECT_EQ(RequestsOn(ServerConnection::Option)[0].frame, *ComposeSubscribeRequest(kSubOptionLevel1, "OPT1"));
    EXPECT_NE(Log().find("Server Connection OK."), std::string::npos);
}

TEST_F(WireCoreTest, LogInGoesFirstAndSessionRepliesReachTheSessionHookInOrder) {
    LogIn();
    // LogIn() returns on a flag that is set before the 'q' frame is stored, so the test waits
    // further, for the recorded rebuild call, before it reads the frames.
    ASSERT_TRUE(PumpUntil([] {
        return DefaultTradeEngineService().calls.Count(CDefaultTradeEngineService::kRebuildBulletShares) == 1;
    }));

    const auto mainRequests = RequestsOn(ServerConnection::Main);
    ASSERT_EQ(mainRequests.size(), 2u);
    EXPECT_EQ(mainRequests[0].Type(), 'l');
    EXPECT_EQ(mainRequests[1].Type(), 's');
    // Account, acceptance, selection; acceptance again, session record.
    EXPECT_EQ(session.Codes(), "156" "5q");
    const auto frames = session.Frames();
    std::string account;
    ASSERT_TRUE(ReadAccountEntry(frames[0], account));
    EXPECT_EQ(account, "SIM00001");
    // The ticket is the whole 'q' frame, framing bytes included, so it equals the last recorded
    // reply.
    EXPECT_EQ(g_SessionTicket.Get(), frames.back());
    EXPECT_EQ(dispatcher->Malformed(), 0u);
}

TEST_F(WireCoreTest, SubscribedMarketDataReachesTheWindowRingUntilUnsubscribed) {
    ConnectAll();
    CTestDataWnd& msft = NewWindow();
    CTestDataWnd& ibm = NewWindow();
    EXPECT_EQ(g_MainSubscriptions.Subscribe("MSFT", &msft, kSubLevel1), 1);
    EXPECT_EQ(g_MainSubscriptions.Subscribe("IBM", &ibm, kSubLevel1), 1);

    std::vector<std::string> got;
    // Each pass empties the ring, so the frames are gathered in `got`. It may end up with more
    // than ten.
    ASSERT_TRUE(PumpUntil([&] {
        for (auto& m : msft.Drain()) got.push_back(m);
        return got.size() >= 10;
    }));
    // The snapshot first, then updates; every one of them whole and for this window's symbol.
    EXPECT_EQ(got.front()[1], '6');
    CLevel1Msg snapshot;
    ASSERT_TRUE(ReadLevel1(got.front(), snapshot));
    EXPECT_TRUE(snapshot.complete);
    for (const auto& f : got) {
        std::string symbol;
        ASSERT_TRUE(ReadLevel1Symbol(f, symbol)) << f;
        EXPECT_EQ(symbol, "MSFT");
    }

    EXPECT_EQ(g_MainSubscriptions.Remove("MSFT", &msft, kSubLevel1), 2);
    // Two symbols were subscribed, so one left on the server means the cancel for MSFT has arrived
    // and IBM's subscription still stands.
    ASSERT_TRUE(PumpUntil([&] { return sim->SubscriptionsHeld(ServerConnection::Main) == 1; }));
    SimRequest cancel;
    ASSERT_TRUE(sim->WaitForRequest(
        ServerConnection::Main, [](const SimRequest& r) { return r.Type() == 'D'; }, std::chrono::milliseconds(kWaitMs), 0,
        &cancel));
    CSubscriptionRequest req;
    ASSERT_TRUE(ReadSubscriptionRequest(cancel.frame, req));
    EXPECT_FALSE(req.subscribe);
    EXPECT_EQ(req.symbol, "MSFT");

    // IBM keeps flowing, so time passes through the whole path; MSFT stays quiet.
    msft.Drain();
    ibm.Drain();
    // Counting 20 further IBM frames serves as the clock here, which holds better on a slow
    // machine than a fixed delay.
    size_t ibmCount = 0;
    ASSERT_TRUE(PumpUntil([&] {
        ibmCount += ibm.Drain().size();
        return ibmCount >= 20;
    }));
    EXPECT_TRUE(msft.Drain().empty());
    // Shows that the ring is empty because nothing came, not because it had to drop frames.
    EXPECT_EQ(msft.ring->GetStats().droppedMarketData, 0u);
}

TEST_F(WireCoreTest, BurstsArriveWholeAcrossReads) {
    ConnectAll();
    // 300 frames of about 300 bytes in as few sends as the sim makes: reads of 1,024 bytes cut
    // through frames and hold several.
    std::vector<std::string> sent;
    // Frame sizes run from 256 bytes (i = 0: 4 + 250 + 2) to 307 (i = 299: 6 + 299 + 2), well
    // under the main connection's limit of 506. The number in each body makes every frame
    // different, so a lost, repeated or swapped frame breaks the comparison.
    for (int i = 0; i < 300; ++i) {
        std::string body = "LZ" + std::to_string(i) + ",";
        body += std::string(static_cast<size_t>(250 + i % 50), static_cast<char>('a' + i % 26));
        sent.push_back(Frame(body));
        ASSERT_EQ(sim->SendFrame(ServerConnection::Main, sent.back()), 1);
    }
    // No log-in is made in this test, so the session hook holds nothing but these frames and the
    // whole lists can be compared.
    ASSERT_TRUE(PumpUntil([&] { return session.Frames().size() >= sent.size(); }));
    EXPECT_EQ(session.Frames(), sent);
    EXPECT_EQ(g_MainSocket->Cutter().OverlongFrames(), 0u);
    EXPECT_EQ(dispatcher->Malformed(), 0u);
}

TEST_F(WireCoreTest, FrameLengthLimitsPerConnection) {
    ConnectAll();
    struct Case {
        ServerConnection server;
        size_t length;  // SOH and ETX included
        bool passes;
    };
    // Each pair sits on both sides of a limit: 506 bytes is the longest frame that passes on the
    // main connection, 508 on the option and chart connections.
    const Case cases[] = {
        {ServerConnection::Main, 506, true},   {ServerConnection::Main, 507, false},
        {ServerConnection::Option, 508, true}, {ServerConnection::Option, 509, false},
        {ServerConnection::Chart, 508, true},  {ServerConnection::Chart, 509, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "server " << static_cast<int>(c.server) << " length " << c.length);
        const CServerSocketBase& socket = SocketOf(c.server);
        // The counters keep running over the life of a socket and each server has two cases, so
        // changes are measured from here.
        const uint64_t cut0 = socket.Cutter().FramesCut();
        const uint64_t long0 = socket.Cutter().OverlongFrames();
        // An 'L' frame reaches the session hook on the main connection, where its content can be
        // checked. The other connections drop session replies, so they get a 'P' frame.
        const char type = c.server == ServerConnection::Main ? 'L' : 'P';
        // Start byte, type, 'Z' and end byte make four bytes; a length of 506 therefore takes 502
        // x's.
        const std::string big = Frame(std::string(1, type) + "Z" + std::string(c.length - 4, 'x'));
        ASSERT_EQ(big.size(), c.length);
        const std::string after = Frame(std::string(1, type) + "Zafter");
        ASSERT_EQ(sim->SendFrame(c.server, big), 1);
        ASSERT_EQ(sim->SendFrame(c.server, after), 1);
        // The frame after it always comes through: the stream finds its footing again.
        ASSERT_TRUE(PumpUntil([&] { return socket.Cutter().FramesCut() == cut0 + (c.passes ? 2 : 1); }));
        // An overlong frame is counted here and not among the frames cut, which is why the wait
        // above expects one more frame for a failing case and two for a passing one.
        EXPECT_EQ(socket.Cutter().OverlongFrames(), long0 + (c.passes ? 0 : 1));
        if (c.server == ServerConnection::Main) {
            // `after` was sent second, so once it has arrived the big frame has either been
            // delivered before it or been left out.
            ASSERT_TRUE(PumpUntil([&] { return session.Has(after); }));
            EXPECT_EQ(session.Has(big), c.passes);
        }
    }
}

TEST_F(WireCoreTest, SessionRepliesPassOnlyOnTheMainConnection) {
    ConnectAll();
    const std::string reply = Frame("Lq,04000000,FAKE");
    for (ServerConnection s : {ServerConnection::Option, ServerConnection::Chart}) {
        SCOPED_TRACE(static_cast<int>(s));
        const CServerSocketBase& socket = SocketOf(s);
        // The count rises by one for two frames sent: the dropped reply is not counted, and the
        // harmless frame behind it shows that the reply has been dealt with.
        const uint64_t cut0 = socket.Cutter().FramesCut();
        ASSERT_EQ(sim->SendFrame(s, reply), 1);
        ASSERT_EQ(sim->SendFrame(s, Frame("PZnext")), 1);
        ASSERT_TRUE(PumpUntil([&] { return socket.Cutter().FramesCut() == cut0 + 1; }));
        EXPECT_EQ(socket.Cutter().SessionRepliesDropped(), 1u);
    }
    ASSERT_EQ(sim->SendFrame(ServerConnection::Main, reply), 1);
    ASSERT_TRUE(PumpUntil([&] { return session.Has(reply); }));
    // One frame in all means that neither copy sent on the option and chart connections reached
    // the hook.
    EXPECT_EQ(session.Frames().size(), 1u);
    EXPECT_EQ(g_MainSocket->Cutter().SessionRepliesDropped(), 0u);
    EXPECT_EQ(g_SessionTicket.Get(), reply);
}

TEST_F(WireCoreTest, OptionServerReconnectSendsTheSessionRecordFirst) {
    LogIn();
    const std::string ticket = g_SessionTicket.Get();
    ASSERT_FALSE(ticket.empty());
    // The first option connection came before the log-in; the new one must start with the record.
    uint64_t oldId = 0;
    ASSERT_TRUE(sim->WaitForConnection(ServerConnection::Option, std::chrono::milliseconds(kWaitMs), 0, &oldId));
    // Its heartbeat must have gone through for a loss to be reported.
    ASSERT_TRUE(PumpUntil([&] { return sender->OptionHeartbeatOk(); }));
    // The connects and the log-in have already posted messages, so the loss is looked for from
    // this index on.
    const size_t postedBefore = posted.size();

    sim->DropConnections(ServerConnection::Option);
    ASSERT_TRUE(PumpUntil([] { return !g_OptionSocket->IsOpen(); }));
    // What the next failing heartbeat reports (heartbeats are 20 s apart, too slow to wait for).
    sender->OnConnectionError(CClientKeepConnectThread::kOption, pf::WSAECONNRESET);
    EXPECT_EQ(g_OptionConnected.load(), 0);

    uint64_t newId = 0;
    // The zero timeout makes this a quick look. The new connection is made by the frame callback
    // on this same thread, so blocking inside the call would keep it from ever being made.
    ASSERT_TRUE(PumpUntil([&] {
        return sim->WaitForConnection(ServerConnection::Option, std::chrono::milliseconds(0), oldId, &newId) &&
               !RequestsOn(ServerConnection::Option, newId).empty() && g_OptionConnected.load();
    }));
    EXPECT_EQ(RequestsOn(ServerConnection::Option, newId).front().frame, ticket);
    // At least two, because the start-over goes on to post its own message to connect the servers.
    ASSERT_GE(posted.size(), postedBefore + 2);
    EXPECT_EQ(posted[postedBefore], (Posted{WM_CONNECTION_NOTICE, kNoticeOptionLost, 0}));
    EXPECT_EQ(posted[postedBefore + 1], (Posted{WM_CONNECTION_STATE, 0, kConnStateReconnect}));
    EXPECT_NE(Log().find("Option Server Connection Error ..."), std::string::npos);
}

TEST_F(WireCoreTest, MainServerLossIsReportedToTheMainFrame) {
    ConnectAll();
    const size_t postedBefore = posted.size();
    sim->DropConnections(ServerConnection::Main);
    ASSERT_TRUE(PumpUntil([] { return !g_MainSocket->IsOpen(); }));
    // The loss shows when the server closes; a request made meanwhile waits for the next connection.
    ASSERT_TRUE(SendFrameToServer(*ComposeSubscribeRequest(kSubLevel1, "AFTER"), kTargetMain));
    ASSERT_TRUE(PumpUntil([&] { return posted.size() >= postedBefore + 2; }));
    EXPECT_EQ(posted[postedBefore], (Posted{WM_CONNECTION_NOTICE, kNoticeMainLost, 0}));
    EXPECT_EQ(posted[postedBefore + 1], (Posted{WM_CONNECTION_STATE, 0, kConnStateReconnect}));
    // The option server's message ends in the same words, so the bracket in front is needed to
    // match the main server's entry alone.
    EXPECT_NE(Log().find("]Server Connection Error ..."), std::string::npos);
    // The test main frame starts over at the gateway: the request that waited goes out on
    // the new connection.
    ASSERT_TRUE(PumpUntil([&] {
        // Searches the main server's requests over all its connections, because the position of
        // the delayed request on the new one does not matter here.
        for (const auto& r : RequestsOn(ServerConnection::Main))
            if (r.frame == *ComposeSubscribeRequest(kSubLevel1, "AFTER")) return true;
        return false;
    }));
}

}  // namespace
