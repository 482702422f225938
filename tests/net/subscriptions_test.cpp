// The symbol subscription registry: tables, requests with their exact bytes, vetoes,
// resubscription and leaving on close.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/ConnectionRegistry.h"
#include "net/Dispatcher.h"
#include "net/InboundRing.h"
#include "net/SendQueue.h"
#include "net/ServiceHooks.h"
#include "net/Subscriptions.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "shell/controls/MessageRing.h"
#include "shell/controls/SessionState.h"

namespace {

using V = std::vector<std::string>;

// Frames a body the way the queued requests are framed: 0x01 in front, 0x03 behind.
// F("A,1,1,USMSFT") is therefore 14 bytes long, and the tests compare every one of them.
std::string F(const std::string& body) { return "\x01" + body + "\x03"; }

// Empties the queue under its own lock and returns the frames oldest first. Because nothing is
// left behind, each check in a test sees only what was sent since the previous Drain.
V Drain(CSendQueue& q) {
    V out;
    pf::CsGuard g(q.Lock());
    CSendSlot slot;
    while (q.Peek(slot)) {
        // The text is copied by its length before Pop gives the slot back.
        out.emplace_back(slot.text, static_cast<size_t>(slot.length));
        q.Pop();
    }
    return out;
}

class Win : public CFormViewUpdateWnd {
public:
    // Leaves the tables in this destructor's body, while `ring`, `received` and the
    // OnServerMessage override still exist. Left to the base class, a dispatcher on another thread
    // could still reach a window whose members are already gone.
    ~Win() override { UnsubscribeWindowEverywhere(this); }
    void OnServerMessage(const char* message, short* length, int32_t) override {
        received.fetch_add(1);
        ring.Put(message, *length);
    }
    // Atomic because the router thread counts up while the test thread polls the value.
    std::atomic<int> received{0};
    CMessageRing ring{CMessageRing::kMinCapacity};
};

// Answers the three "does anybody else need Level I" questions as the test says.
class Vetoes : public IPriceAlertService, public IChartDataService, public IDdeQuoteService {
public:
    // Compares the text, not the pointer, so a veto covers exactly one symbol and no symbol that
    // merely starts with it.
    bool IsSymbolInPriceAlerts(const char* s) override { return alert == s; }
    void OnServerMessage(const char*, short*, int, char) override {}
    void ResubscribeLive(int) override {}
    void ResetNotPermitted() override {}
    bool FindActiveCache(const char* s) override { return chart == s; }
    bool IsDdeSymbol(const char* s) override { return dde == s; }
    std::string alert, chart, dde;
};

// The tables, send queues and hooks are globals shared by all the tests, so they are emptied both
// before and after each one.
class SubscriptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSessionState();
        ResetServiceHooks();
        // The hooks are given the address of a fixture member, so TearDown has to reset them
        // before the fixture is destroyed.
        SetPriceAlertService(&vetoes);
        SetChartDataService(&vetoes);
        SetDdeQuoteService(&vetoes);
        g_MainSubscriptions.Clear();
        g_OptionSubscriptions.Clear();
        Drain(g_MainSendQueue);
        Drain(g_OptionSendQueue);
    }
    void TearDown() override {
        g_MainSubscriptions.Clear();
        g_OptionSubscriptions.Clear();
        ResetServiceHooks();
        Drain(g_MainSendQueue);
        Drain(g_OptionSendQueue);
        ConnectionHooks() = CConnectionHooks{};
    }

    Vetoes vetoes;
    // These are destroyed after TearDown, so their destructors find the two global tables already
    // cleared.
    Win a, b, c;
};

TEST_F(SubscriptionsTest, AddMergesMasksPerWindowAndKeepsOrder) {
    // Add returns 1 when the symbol is new to the table, 2 when the table already holds it,
    // whichever window asks, and 0 when it refuses the key.
    EXPECT_EQ(g_MainSubscriptions.Add("USMSFT", &a, 0x01), 1);
    EXPECT_EQ(g_MainSubscriptions.Add("USMSFT", &a, 0x02), 2);
    EXPECT_EQ(g_MainSubscriptions.Add("USMSFT", &b, 0x04), 2);
    EXPECT_EQ(g_MainSubscriptions.Add("USIBM", &b, 0x01), 1);
    {
        // Find returns a pointer into the table, so the lock is held for as long as `list` is
        // read. The scope ends before the next calls.
        pf::CsGuard g(g_MainSubscriptions.Lock());
        const CSubscriberList* list = g_MainSubscriptions.Find("USMSFT");
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->Subscribers().size(), 2u);
        EXPECT_EQ(list->Subscribers()[0].window, &a);
        EXPECT_EQ(list->Subscribers()[0].mask, 0x03u);
        EXPECT_EQ(list->Subscribers()[1].window, &b);
        EXPECT_EQ(g_MainSubscriptions.Find("USMSF"), nullptr);
        EXPECT_EQ(g_OptionSubscriptions.Find("USMSFT"), nullptr);
    }
    EXPECT_EQ(g_MainSubscriptions.Symbols(), (V{"USMSFT", "USIBM"}));
    // No single window holds both bits of 0x06: `a` has 0x03 and `b` has 0x04. The question is put
    // to the symbol's subscribers together.
    EXPECT_TRUE(g_MainSubscriptions.HasMask("USMSFT", 0x06));
    EXPECT_FALSE(g_MainSubscriptions.HasMask("USMSFT", 0x08));
    // SetMask replaces where Add merges: the mask of `a` goes from 0x03 to 0x08, so bit 0x01 is
    // gone from the symbol.
    g_MainSubscriptions.SetMask("USMSFT", &a, 0x08);
    EXPECT_TRUE(g_MainSubscriptions.HasMask("USMSFT", 0x08));
    EXPECT_FALSE(g_MainSubscriptions.HasMask("USMSFT", 0x01));
    EXPECT_TRUE(Drain(g_MainSendQueue).empty()) << "Add sends nothing";

    // Keys the servers cannot carry are refused.
    for (const char* bad : {"", "USABCDEFGHIJKLMNOPQR", "US,X", "US\x03X"})
        EXPECT_EQ(g_MainSubscriptions.Add(bad, &c, 0x01), 0) << bad;
    // The refused keys left no entry. A comma would split a request's fields, and 0x03 would end
    // its frame early.
    EXPECT_EQ(g_MainSubscriptions.SymbolCount(), 2);
    // The longest key accepted; one more letter makes the 20-character key refused above.
    EXPECT_EQ(g_MainSubscriptions.Add("USABCDEFGHIJKLMNOPQ", &c, 0x01), 1);  // 19 characters
}

TEST_F(SubscriptionsTest, SubscribeSendsEachKindToItsServer) {
    // Three bits but only two frames: kSubAxe is recorded in the mask and has no request on this
    // server.
    EXPECT_EQ(g_MainSubscriptions.Subscribe("USMSFT", &a, kSubLevel1 | kSubLevel2 | kSubAxe), 1);
    // 0x180 is two bits, each with its own request: 0x100 sends kind 3 and 0x80 sends kind 2, in
    // that order.
    EXPECT_EQ(g_OptionSubscriptions.Subscribe(".MSFQA", &b, 0x180), 1);
    EXPECT_EQ(g_OptionSubscriptions.Subscribe("\\ESZ6", &c, 0x600), 1);
    SubscribeQuoteForWindow(&c, "USIBM", 0);
    SubscribeQuoteForWindow(&c, "USIBM", 0);  // sent again: the server answers with a snapshot
    SubscribeQuoteForWindow(&c, ".IBMQA", 1);
    SubscribeQuoteForWindow(&c, "\\NQZ6", 3);
    // Kind 2 sends nothing to either server and leaves no entry in the main table, as the last
    // check shows.
    SubscribeQuoteForWindow(&c, "USXX", 2);
    EXPECT_EQ(Drain(g_MainSendQueue),
              (V{F("A,1,1,USMSFT"), F("A,2,1,USMSFT"), F("A,1,1,USIBM"), F("A,1,1,USIBM")}));
    EXPECT_EQ(Drain(g_OptionSendQueue), (V{F("A,3,1,.MSFQA"), F("A,2,1,.MSFQA"), F("A,5,1,\\ESZ6"),
                                           F("A,6,1,\\ESZ6"), F("A,3,1,.IBMQA"), F("A,5,1,\\NQZ6")}));
    EXPECT_FALSE(g_MainSubscriptions.HasMask("USXX", ~0u));
}

TEST_F(SubscriptionsTest, LeavingCancelsOnlyWhatNobodyElseHolds) {
    g_MainSubscriptions.Add("USMSFT", &a, 0x03);
    g_MainSubscriptions.Add("USMSFT", &b, 0x01);
    // `b` still holds 0x01, so of the two bits in 0x03 only 0x02 is cancelled, as D,2. The result
    // 1 says the symbol stays for others; 2 says the last window has left.
    EXPECT_EQ(g_MainSubscriptions.Remove("USMSFT", &a, 0x03), 1);
    EXPECT_EQ(Drain(g_MainSendQueue), V{F("D,2,1,USMSFT")});
    EXPECT_EQ(g_MainSubscriptions.Remove("USMSFT", &b, 0x01), 2);
    EXPECT_EQ(Drain(g_MainSendQueue), V{F("D,1,1,USMSFT")});
    EXPECT_EQ(g_MainSubscriptions.SymbolCount(), 0);

    // A window that is not registered for the symbol cancels nothing the others still need.
    g_MainSubscriptions.Add("USIBM", &a, 0x01);
    // The cancels follow the mask passed in, not what `b` ever held: 0x01 is kept for `a`, while
    // 0x02, which nobody holds, is cancelled.
    EXPECT_EQ(g_MainSubscriptions.Remove("USIBM", &b, 0x03), 1);
    EXPECT_EQ(Drain(g_MainSendQueue), V{F("D,2,1,USIBM")});

    EXPECT_EQ(g_MainSubscriptions.Remove("", &a, 0x01), 2);
    // An unknown symbol gives 0 and an empty one gives 2; neither sends a frame.
    EXPECT_EQ(g_MainSubscriptions.Remove("USNONE", &a, 0x01), 0);
    EXPECT_TRUE(Drain(g_MainSendQueue).empty());
}

TEST_F(SubscriptionsTest, LevelOneIsKeptWhileAnAlertAChartOrADdeClientUsesIt) {
    struct Case {
        std::string* veto;
        const char* name;
    } cases[] = {{&vetoes.alert, "price alert"}, {&vetoes.chart, "chart"}, {&vetoes.dde, "DDE"}};
    for (const auto& cs : cases) {
        *cs.veto = "USMSFT";
        g_MainSubscriptions.Add("USMSFT", &a, 0x03);
        g_MainSubscriptions.Remove("USMSFT", &a, 0x03);
        EXPECT_EQ(Drain(g_MainSendQueue), V{F("D,2,1,USMSFT")}) << cs.name;  // only Level I is vetoed
        g_OptionSubscriptions.Add("USMSFT", &a, 0x380);
        // 0x380 is 0x80, 0x100 and 0x200 together. Only 0x80 gets its cancel, D,2; the other two
        // stay silent while the veto stands.
        g_OptionSubscriptions.Remove("USMSFT", &a, 0x380);
        EXPECT_EQ(Drain(g_OptionSendQueue), V{F("D,2,1,USMSFT")}) << cs.name;
        // Withdrawn before the next case, so each service is shown to veto on its own.
        cs.veto->clear();
    }
}

TEST_F(SubscriptionsTest, ResubscribeAllSendsEverySubscriptionAgain) {
    g_MainSubscriptions.Add("USMSFT", &a, 0x01);
    g_MainSubscriptions.Add("USMSFT", &b, 0x41);
    g_MainSubscriptions.Add("USIBM", &c, 0x800);  // no request of its own
    // The result counts requests, not symbols or windows: one for `a`, two for `b` (0x41 is 0x01
    // and 0x40), none for `c`. Windows are not merged, so A,1,1,USMSFT goes out twice.
    EXPECT_EQ(g_MainSubscriptions.ResubscribeAll(), 3);
    EXPECT_EQ(Drain(g_MainSendQueue), (V{F("A,1,1,USMSFT"), F("A,1,1,USMSFT"), F("A,7,1,USMSFT")}));

    g_OptionSubscriptions.Add(".MSFQA", &a, 0x180);
    g_OptionSubscriptions.Add("\\ESZ6", &b, 0x600);
    EXPECT_EQ(g_OptionSubscriptions.ResubscribeAll(), 4);
    EXPECT_EQ(Drain(g_OptionSendQueue),
              (V{F("A,3,1,.MSFQA"), F("A,2,1,.MSFQA"), F("A,5,1,\\ESZ6"), F("A,6,1,\\ESZ6")}));
    EXPECT_TRUE(Drain(g_MainSendQueue).empty());
}

// A new connection of the option server, once ready to send while logged in, asks for the
// option table again, once, ahead of the hooked-in services; the main table is left alone.
TEST_F(SubscriptionsTest, TheOptionServersConnectResendsItsSubscriptions) {
    // Makes the socket's handlers public, so the test can play connection events without a
    // network.
    struct OptionSocket : COptionServerSocket {
        using COptionServerSocket::OnConnect;
        using COptionServerSocket::OnSend;
    };
    ConnectionHooks() = CConnectionHooks{};
    ConnectionHooks().optionResubscribers.push_back([] { SendFrameToServer("\x01hooked\x03", kTargetOption); });
    g_OptionSubscriptions.Add(".MSFQA", &a, 0x100);
    g_MainSubscriptions.Add("USMSFT", &a, 0x01);
    OptionSocket socket;
    socket.OnConnect(0);
    socket.OnSend(0);
    EXPECT_TRUE(Drain(g_OptionSendQueue).empty());  // not logged in: the log-in brings them

    g_LoggedIn.store(1);
    // Only a new connect arms the resend; the first OnSend after it uses it up, and the second
    // finds nothing to do.
    socket.OnConnect(0);
    socket.OnSend(0);
    socket.OnSend(0);  // ready again on the same connection: nothing more
    EXPECT_EQ(Drain(g_OptionSendQueue), (V{F("A,3,1,.MSFQA"), F("hooked")}));
    EXPECT_TRUE(Drain(g_MainSendQueue).empty());
    // TearDown touches neither of these flags, so they are put back here.
    g_LoggedIn.store(0);
    g_OptionConnected.store(0);
    ConnectionHooks() = CConnectionHooks{};
}

TEST_F(SubscriptionsTest, AClosingWindowLeavesEveryTable) {
    g_MainSubscriptions.Add("USMSFT", &a, 0x01);
    g_MainSubscriptions.Add("USMSFT", &b, 0x02);
    g_MainSubscriptions.Add("USIBM", &a, 0x04);
    g_OptionSubscriptions.Add(".MSFQA", &a, 0x100);
    // `b` holds only 0x02 on USMSFT, so the 0x01 of `a` is cancelled while the symbol stays. USIBM
    // and .MSFQA lose their only window and go altogether.
    UnsubscribeWindowEverywhere(&a);
    EXPECT_EQ(Drain(g_MainSendQueue), (V{F("D,1,1,USMSFT"), F("D,3,1,USIBM")}));
    EXPECT_EQ(Drain(g_OptionSendQueue), V{F("D,3,1,.MSFQA")});
    EXPECT_EQ(g_MainSubscriptions.Symbols(), V{"USMSFT"});
    EXPECT_EQ(g_OptionSubscriptions.SymbolCount(), 0);

    CPutDataToWindowThread d;
    // Dispatched on the test's own thread, so the counters can be read straight afterwards.
    d.DispatchFrame('1', F("3USMSFT,Q,1,1,1,1"));
    EXPECT_EQ(a.received.load(), 0);
    EXPECT_EQ(b.received.load(), 1);
    EXPECT_TRUE(HasSubscriberWithMask("USMSFT", 0x02));
    EXPECT_FALSE(HasLevel1Subscriber("USMSFT"));
}

// Windows come and go on other threads while the dispatcher routes: no window is reached after
// it left, nothing races (run under TSan). The rounds start once the router runs, and some
// windows stay until a frame reached them, so the two threads overlap whatever the load.
// Symbols come and go in every order: each look-up finds exactly the symbols held, with their
// windows, and the order of first subscription stays.
TEST_F(SubscriptionsTest, LookUpsFindExactlyTheSymbolsHeldAfterManyAddsAndRemoves) {
    CSymbolSubscriptions table("test");
    std::vector<std::string> names;
    // 7919 shares no factor with 1000, so the 300 numbers are all different: S0, S919, S838 and so
    // on. The model needs distinct names.
    for (int i = 0; i < 300; ++i) names.push_back("S" + std::to_string(i * 7919 % 1000));
    names.push_back(std::string(kMaxSubscriptionSymbol, 'Z'));
    std::map<std::string, CFormViewUpdateWnd*> held;   // the model
    std::vector<std::string> order;
    // Start value of a xorshift generator. It must not be zero, which would stay zero for ever;
    // being fixed, it repeats the same sequence on every run.
    uint32_t x = 2463534242u;
    for (int step = 0; step < 20000; ++step) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        const std::string& symbol = names[x % names.size()];
        CFormViewUpdateWnd* window = (x >> 16) % 2 ? static_cast<CFormViewUpdateWnd*>(&a) : &b;
        if (held.count(symbol)) {
            // Mask 0 still takes the window out. It is the symbol's only holder, so the symbol
            // goes too and the result is 2.
            ASSERT_EQ(table.Remove(symbol, held[symbol], 0), 2);
            held.erase(symbol);
            order.erase(std::find(order.begin(), order.end(), symbol));
        } else {
            ASSERT_EQ(table.Add(symbol, window, kSubLevel1), 1);
            held[symbol] = window;
            order.push_back(symbol);
        }
        // Looking up all 301 names at every step would be slow, so it is done at steps 0, 997,
        // 1994 and so on, and after the last one.
        if (step % 997 != 0 && step != 19999) continue;
        pf::CsGuard g(table.Lock());
        for (const std::string& name : names) {
            const CSubscriberList* list = table.Find(name);
            ASSERT_EQ(list != nullptr, held.count(name) == 1) << name << " at step " << step;
            if (list) EXPECT_TRUE(list->Contains(held[name]));
        }
        // "S" begins nearly every name but is never added, so a look-up that matched on a prefix
        // would show here.
        EXPECT_EQ(table.Find("S"), nullptr);
        EXPECT_EQ(table.Find(""), nullptr);
    }
    // A symbol removed and added again moves to the end, as it does in the model.
    EXPECT_EQ(table.Symbols(), order);
    table.Clear();
    EXPECT_EQ(table.SymbolCount(), 0);
    // The result 1 shows that Clear forgot the symbol, and that the table can be used again
    // afterwards.
    EXPECT_EQ(table.Add(names[0], &a, kSubLevel1), 1);
    pf::CsGuard g(table.Lock());
    EXPECT_NE(table.Find(names[0]), nullptr);
}

TEST_F(SubscriptionsTest, WindowsComeAndGoWhileTheDispatcherRoutes) {
    const auto waitFor = [](const auto& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
        // Asks once more after the deadline, so a condition met at the last moment still counts.
        return done();
    };
    std::atomic<int> dispatched{0};
    // A jthread stops and joins in its destructor, so a failed ASSERT that returns early leaves no
    // thread running. `dispatched` is declared first and outlives it.
    std::jthread router([&](std::stop_token stop) {
        CPutDataToWindowThread d;
        while (!stop.stop_requested()) {
            d.DispatchFrame('1', F("3USMSFT,Q,1,1,1,1"));
            d.DispatchFrame('2', F("6.MSFQA,C,1"));
            dispatched.fetch_add(1);
        }
    });
    ASSERT_TRUE(waitFor([&] { return dispatched.load() > 0; })) << "the router never ran";
    for (int round = 0; round < 200; ++round) {
        auto w = std::make_unique<Win>();
        g_MainSubscriptions.Subscribe("USMSFT", w.get(), 0x01);
        g_OptionSubscriptions.Subscribe(".MSFQA", w.get(), 0x100);
        std::this_thread::yield();
        // Rounds 0, 20, 40 up to 180 hold the window until a frame reaches it; the others may
        // leave before they get any.
        if (round % 20 == 0) {
            ASSERT_TRUE(waitFor([&] { return w->received.load() > 0; })) << "round " << round;
        }
        // In odd rounds the window has already left the main table when its destructor runs, so
        // leaving must also cope with a table that no longer holds it.
        if (round % 2) g_MainSubscriptions.Remove("USMSFT", w.get(), 0x01);
        w.reset();  // leaves every table in its destructor
        // Every round queues requests and cancels, so the queues are emptied now and then.
        if (round % 50 == 0) {
            Drain(g_MainSendQueue);
            Drain(g_OptionSendQueue);
        }
    }
    router.request_stop();
    router.join();
    // A symbol goes with its last window, so zero in both tables means that none of the 200
    // windows was left behind.
    EXPECT_EQ(g_MainSubscriptions.SymbolCount(), 0);
    EXPECT_EQ(g_OptionSubscriptions.SymbolCount(), 0);
}

}  // namespace
