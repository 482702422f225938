// The local link server: frames from a loopback client reach the first open window of the kind;
// one client at a time, of this user only, with the listener bound throughout; idle clients are
// closed; broken frames and floods are survived.
#include "net/LocalLinkServer.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/wait.h>
#include <netinet/in.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include "net/LinkFramer.h"
#include "platform/net/BlockingSocket.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/MessageMap.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowRegistry.h"
#include "tests/support/AnotherUser.h"

namespace {

std::string F(const std::string& body) { return "\x01" + body + "\x03"; }

// ---- framer and frame reader (no sockets) ----

TEST(LinkFramer, CutsFramesAcrossReadsAndDropsJunk) {
    CLinkFramer f;
    ASSERT_TRUE(f.Append("junk\x01" "C,S,AAA\x03\x01S,O,BB", 20));
    EXPECT_EQ(f.Next(), F("C,S,AAA"));
    EXPECT_EQ(f.Next(), std::nullopt);   // the second frame waits for its ETX
    ASSERT_TRUE(f.Append("B\x03 tail", 7));
    EXPECT_EQ(f.Next(), F("S,O,BBB"));
    EXPECT_EQ(f.Next(), std::nullopt);
    EXPECT_EQ(f.Pending(), 0u);          // text that holds no SOH can never be a frame
}

TEST(LinkFramer, SkipsOverlongFramesAndRefusesAFlood) {
    CLinkFramer f;
    const std::string longBody(CLinkFramer::kMaxFrame, 'x');   // SOH + body + ETX: 2 over
    const std::string exact(CLinkFramer::kMaxFrame - 2, 'y');
    ASSERT_TRUE(f.Append("\x01", 1));
    ASSERT_TRUE(f.Append(longBody.data(), 1000));
    const std::string rest = longBody.substr(1000) + "\x03" + F(exact);
    ASSERT_TRUE(f.Append(rest.data(), rest.size()));
    EXPECT_EQ(f.Next(), F(exact));   // the longest allowed frame is taken
    EXPECT_EQ(f.SkippedFrames(), 1u);

    // An unfinished frame that outgrows the longest frame can never end: a flood.
    CLinkFramer g;
    ASSERT_TRUE(g.Append("\x01", 1));
    const std::string more(CLinkFramer::kMaxFrame - 1, 'z');
    ASSERT_TRUE(g.Append(more.data(), more.size()));   // exactly kMaxFrame waiting
    EXPECT_FALSE(g.Append("z", 1));
    EXPECT_EQ(g.Pending(), 0u);
}

TEST(LinkFrame, ReadsCommandKindAndSymbol) {
    struct Case {
        std::string frame;
        bool ok;
        char command, kind;
        std::string symbol;
    };
    const std::vector<Case> cases = {
        {F("C,S,USMSFT"), true, 'C', 'S', "USMSFT"},
        {F("Sxyz,O,.MSFTAB"), true, 'S', 'O', ".MSFTAB"},       // text before the first comma ignored
        {F("S,FUT,\\ES"), true, 'S', 'F', "\\ES"},              // kind: its first character
        {F("C,S,ABCDEFGHIJKLMNOPQRST"), true, 'C', 'S', "ABCDEFGHIJKLMNO"},   // cut to 15
        {F("C,S,AAA,extra"), true, 'C', 'S', "AAA"},
        {F("C,S"), false, 0, 0, ""},
        {F("C,S,"), false, 0, 0, ""},
        {F("C,,AAA"), false, 0, 0, ""},
        {F("C,S,A\tB"), false, 0, 0, ""},
        {"C,S,AAA", false, 0, 0, ""},
        {F("C,S,A\x01" "B"), false, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        auto cmd = ParseLinkFrame(c.frame);
        ASSERT_EQ(cmd.has_value(), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(cmd->command, c.command);
        EXPECT_EQ(cmd->kind, c.kind);
        EXPECT_EQ(cmd->symbol, c.symbol);
    }
    EXPECT_EQ(LinkInstrumentType('S'), 0);
    EXPECT_EQ(LinkInstrumentType('O'), 1);
    EXPECT_EQ(LinkInstrumentType('F'), 2);
    EXPECT_EQ(LinkInstrumentType('Z'), -1);
}

// ---- the server over loopback ----

struct Received {
    std::string window;
    std::string symbol;
    int type;
    bool operator==(const Received&) const = default;
};

// A data window of a kind that passes WM_LINK_SYMBOL to its ReceiveLinkedSymbol hook.
class LinkWnd : public CFormViewUpdateWnd {
public:
    LinkWnd(std::string name, WindowKind kind, std::vector<Received>* log) : name_(std::move(name)), kind_(kind), log_(log) {}

    int OnCreate(pf::CREATESTRUCT* cs) override {
        if (CFormViewUpdateWnd::OnCreate(cs) == -1) return -1;
        RegisterInKind(kind_);
        return 0;
    }
    void ReceiveLinkedSymbol(const char* symbolKey, int32_t instrumentType) override {
        log_->push_back({name_, symbolKey, instrumentType});
    }

protected:
    pf::LRESULT OnLinkSymbol(pf::WPARAM wParam, pf::LPARAM lParam) {
        ReceiveLinkedSymbol(reinterpret_cast<const char*>(wParam), static_cast<int32_t>(lParam));
        return 1;
    }
    PF_DECLARE_MESSAGE_MAP()

private:
    std::string name_;
    WindowKind kind_;
    std::vector<Received>* log_;
};

PF_BEGIN_MESSAGE_MAP(LinkWnd, CFormViewUpdateWnd)
    ON_MESSAGE(WM_LINK_SYMBOL, OnLinkSymbol)
PF_END_MESSAGE_MAP()

class LinkServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSessionState();
        for (int k = 0; k < kWindowKindCount; ++k) GetWindowRegistry(static_cast<WindowKind>(k)).Reset();
        // The main frame opens a chart window when asked (only when the test allows it).
        frame_ = pf::RegisterTarget([this](pf::HWND, pf::UINT m, pf::WPARAM, pf::LPARAM) -> pf::LRESULT {
            opens.push_back(m);
            if (m == WM_OPEN_CHART && openCharts) Open("opened-chart", WindowKind::Chart);
            return 0;
        });
        SetMainFrameWnd(frame_);
        char dir[] = "/tmp/kv_link_XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        dir_ = dir;
        ASSERT_TRUE(g_ConnectionLog.Open(dir_ + "/ConnectionStatus.txt", pf::LogStream::Mode::Truncate));
        ASSERT_TRUE(server.Start(0));
        ASSERT_NE(server.Port(), 0);
    }
    void TearDown() override {
        server.Stop();
        for (auto& w : windows) w->DestroyWindow();
        windows.clear();
        SetMainFrameWnd(nullptr);
        pf::UnregisterTarget(frame_);
        for (int k = 0; k < kWindowKindCount; ++k) GetWindowRegistry(static_cast<WindowKind>(k)).Reset();
        ResetSessionState();
        g_ConnectionLog.Close();
        std::remove((dir_ + "/ConnectionStatus.txt").c_str());
        ::rmdir(dir_.c_str());
    }

    std::string Log() const {
        std::ifstream in(dir_ + "/ConnectionStatus.txt");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    LinkWnd* Open(const std::string& name, WindowKind kind) {
        windows.push_back(std::make_unique<LinkWnd>(name, kind, &received));
        EXPECT_TRUE(windows.back()->Create(nullptr, pf::MakeRect(0, 0, 200, 100), 0, pf::WS_OVERLAPPED));
        return windows.back().get();
    }
    // Runs this thread's messages (sends from the server, posts to the main frame) until done.
    bool PumpUntil(const std::function<bool()>& done, int ms = 3000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            loop_.PumpPending();
            if (done()) return true;
            if (pf::WaitHandlingSent(done, 5)) return true;
        }
        loop_.PumpPending();
        return done();
    }
    void Pump(int ms) { PumpUntil([] { return false; }, ms); }
    pf::BlockingSocket Connect() {
        pf::BlockingSocket s;
        EXPECT_TRUE(s.Connect("127.0.0.1", server.Port(), 2000));
        return s;
    }
    // Connects once the server listens again (the predicate runs until it holds, so it must
    // not reconnect a socket that is connected already).
    bool ConnectWhenListening(pf::BlockingSocket& s) {
        return PumpUntil([&] { return s.IsOpen() || s.Connect("127.0.0.1", server.Port(), 200); });
    }
    // Whether the server closed the client's connection (it reads 0 or an error).
    bool ClosedByServer(pf::BlockingSocket& s) {
        return PumpUntil([&] {
            if (s.WaitReadable(0) != pf::WaitStatus::Ready) return false;
            char c;
            return s.Receive(&c, 1) <= 0;
        });
    }

    std::string dir_;
    pf::MessageLoop loop_;
    pf::HWND frame_;
    CLocalLinkServer server;
    std::vector<std::unique_ptr<LinkWnd>> windows;
    std::vector<Received> received;
    std::vector<pf::UINT> opens;
    bool openCharts = false;
};

TEST_F(LinkServerTest, FramesReachTheFirstOpenWindowOfTheirKind) {
    Open("stocks-1", WindowKind::Stocks);
    Open("stocks-2", WindowKind::Stocks);
    Open("options-1", WindowKind::Options);
    Open("futures-1", WindowKind::Futures);
    Open("chart-1", WindowKind::Chart);

    pf::BlockingSocket c = Connect();
    // Two frames in one write, a third split over two writes, junk and ignored frames between.
    ASSERT_TRUE(c.Send(F("S,S,USMSFT") + "noise" + F("S,O,.MSFTAB") + F("X,S,IGN") + F("S,Z,IGN") + "\x01" "C,F,\\E"));
    ASSERT_TRUE(PumpUntil([&] { return received.size() == 2; }));
    Pump(50);
    ASSERT_TRUE(c.Send("S\x03" + F("C,O,.OPT")));
    ASSERT_TRUE(PumpUntil([&] { return received.size() == 4; }));

    const std::vector<Received> want = {
        {"stocks-1", "USMSFT", 0}, {"options-1", ".MSFTAB", 1}, {"chart-1", "\\ES", 2}, {"chart-1", ".OPT", 1}};
    EXPECT_EQ(received, want);
    EXPECT_TRUE(opens.empty());
    // Counted once the window's send has returned to the server.
    EXPECT_TRUE(PumpUntil([&] { return server.Counts().framesHandled == 4; }));
}

TEST_F(LinkServerTest, AMissingWindowIsOpenedByTheMainFrameAndThenGetsTheSymbol) {
    openCharts = true;
    pf::BlockingSocket c = Connect();
    ASSERT_TRUE(c.Send(F("C,S,USIBM")));
    ASSERT_TRUE(PumpUntil([&] { return received.size() == 1; }));
    EXPECT_EQ(received[0], (Received{"opened-chart", "USIBM", 0}));
    EXPECT_EQ(opens, std::vector<pf::UINT>{WM_OPEN_CHART});

    // No futures box opens: the frame and the rest of that read are left; the next read works.
    ASSERT_TRUE(c.Send(F("S,F,\\ES") + F("C,S,LOST")));
    ASSERT_TRUE(PumpUntil([&] { return opens.size() == 2; }));
    EXPECT_EQ(opens[1], WM_OPEN_FUTURES);
    Pump(static_cast<int>(CLocalLinkServer::kOpenWaitMs) + 200);
    ASSERT_TRUE(c.Send(F("C,S,AFTER")));
    ASSERT_TRUE(PumpUntil([&] { return received.size() == 2; }));
    EXPECT_EQ(received[1].symbol, "AFTER");
}

TEST_F(LinkServerTest, OneClientAtATimeWhileTheListenerStaysBound) {
    Open("chart-1", WindowKind::Chart);
    pf::BlockingSocket first = Connect();
    ASSERT_TRUE(first.Send(F("C,S,ONE")));
    ASSERT_TRUE(PumpUntil([&] { return received.size() == 1; }));
    EXPECT_TRUE(server.IsClientConnected());

    // The port stays the server's: nobody else can listen on it while a client is served.
    pf::BlockingSocket squatter;
    EXPECT_FALSE(squatter.Listen(pf::BlockingSocket::kLoopback, server.Port()));

    // A second client gets through to the listener and is closed at once; the first is kept.
    pf::BlockingSocket second;
    ASSERT_TRUE(second.Connect("127.0.0.1", server.Port(), 500));
    second.Send(F("C,S,SECOND"));
    EXPECT_TRUE(ClosedByServer(second));
    EXPECT_TRUE(PumpUntil([&] { return server.Counts().clientsBusy == 1; }));
    ASSERT_TRUE(first.Send(F("C,S,STILL")));
    ASSERT_TRUE(PumpUntil([&] { return received.size() == 2; }));
    EXPECT_EQ(received[1].symbol, "STILL");

    first.Close();
    ASSERT_TRUE(PumpUntil([&] { return !server.IsClientConnected(); }));
    pf::BlockingSocket third = Connect();
    ASSERT_TRUE(third.Send(F("C,S,THREE")));
    ASSERT_TRUE(PumpUntil([&] { return received.size() == 3; }));
    EXPECT_EQ(received[2].symbol, "THREE");
    EXPECT_EQ(server.Counts().clientsAccepted, 2u);
}

TEST_F(LinkServerTest, AnIdleClientIsClosedAndItsPlaceFreed) {
    server.Stop();
    ASSERT_TRUE(server.Start(0, 300));
    Open("chart-1", WindowKind::Chart);

    pf::BlockingSocket idle = Connect();
    ASSERT_TRUE(PumpUntil([&] { return server.IsClientConnected(); }));
    EXPECT_TRUE(ClosedByServer(idle));
    EXPECT_EQ(server.Counts().clientsIdle, 1u);
    EXPECT_NE(Log().find("Link server: client sent nothing for 300 ms; closed."), std::string::npos) << Log();

    // A client that talks is served past the time-out of one that does not.
    pf::BlockingSocket next = Connect();
    ASSERT_TRUE(next.Send(F("C,S,NEXT")));
    ASSERT_TRUE(PumpUntil([&] { return received.size() == 1; }));
    EXPECT_EQ(received[0].symbol, "NEXT");
}

// A client process of another user: it connects and reports whether the server hung up on it
// (exit 0) or kept it (exit 1). Only root can become another user.
pid_t ConnectAsAnotherUser(uint16_t port, bool sendFrame) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    const int fd = test_support::ConnectAsAnotherUserInChild(port);
    if (sendFrame) {
        const char frame[] = "\x01" "C,S,FOREIGN\x03";
        if (::send(fd, frame, sizeof frame - 1, MSG_NOSIGNAL) < 0) ::_exit(0);
    }
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 3000) != 1) ::_exit(1);
    char c;
    ::_exit(::recv(fd, &c, 1, 0) <= 0 ? 0 : 1);
}

TEST_F(LinkServerTest, AClientOfAnotherUserIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
    Open("chart-1", WindowKind::Chart);
    const pid_t child = ConnectAsAnotherUser(server.Port(), true);
    ASSERT_GT(child, 0);
    int status = -1;
    ASSERT_TRUE(PumpUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; }, 5000));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the server kept a client of another user";
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(server.Counts().clientsForeign, 1u);
    EXPECT_EQ(server.Counts().clientsAccepted, 0u);
    EXPECT_NE(Log().find("Link server: refused a client of another user"), std::string::npos) << Log();

    pf::BlockingSocket mine = Connect();
    ASSERT_TRUE(mine.Send(F("C,S,MINE")));
    ASSERT_TRUE(PumpUntil([&] { return received.size() == 1; }));
    EXPECT_EQ(received[0].symbol, "MINE");
}

TEST_F(LinkServerTest, BrokenFramesAreCountedAndAFloodDropsOnlyThatClient) {
    Open("stocks-1", WindowKind::Stocks);
    pf::BlockingSocket c = Connect();
    const std::string overlong = F("S,S," + std::string(CLinkFramer::kMaxFrame, 'A'));
    ASSERT_TRUE(c.Send(F("S,S") + overlong + F("S,S,GOOD")));
    ASSERT_TRUE(PumpUntil([&] { return received.size() == 1; }));
    EXPECT_EQ(received[0].symbol, "GOOD");
    EXPECT_EQ(server.Counts().framesBroken, 1u);   // the one without a symbol
    EXPECT_TRUE(server.IsClientConnected());

    // A frame that never ends: the client is dropped and the next one is served.
    std::string flood = "\x01" "S,S,";
    flood.append(4 * CLinkFramer::kMaxFrame, 'B');
    c.Send(flood);
    EXPECT_TRUE(ClosedByServer(c));
    EXPECT_EQ(server.Counts().clientsFlooding, 1u);

    pf::BlockingSocket next;
    ASSERT_TRUE(ConnectWhenListening(next));
    ASSERT_TRUE(next.Send(F("S,S,NEXT")));
    ASSERT_TRUE(PumpUntil([&] { return received.size() == 2; }));
    EXPECT_EQ(received[1].symbol, "NEXT");
}

TEST_F(LinkServerTest, StopsOnTheStopEventAndOnStop) {
    g_StopEvent.Set();   // wakes the worker, which ends by itself
    EXPECT_TRUE(PumpUntil([&] { return !server.IsRunning(); }, 1000));
    server.Stop();
    g_StopEvent.Reset();

    // A stopped server listens no more; it can be started again.
    pf::BlockingSocket c;
    const uint16_t old = server.Port();
    EXPECT_FALSE(c.Connect("127.0.0.1", old, 300));
    ASSERT_TRUE(server.Start(0));
    EXPECT_TRUE(server.IsRunning());
    EXPECT_FALSE(server.Start(0));
    const auto t0 = std::chrono::steady_clock::now();
    server.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
    EXPECT_FALSE(server.IsRunning());
}

}  // namespace
