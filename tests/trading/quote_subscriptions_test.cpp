// Level I subscriptions of the windows that value positions: a window joins a held symbol and
// the request goes out again; leaving stops its quotes at once while other windows keep theirs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/Dispatcher.h"
#include "net/SendQueue.h"
#include "net/ServiceHooks.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "trading/QuoteSubscriptions.h"

namespace {

using V = std::vector<std::string>;

// Wraps a body in the start and end bytes. Joining at run time also avoids the hex-escape trap:
// written as one literal, "\x01A" would be a single byte.
std::string F(const std::string& body) { return "\x01" + body + "\x03"; }

// Empties the queue under its lock and returns the frames in order. Peek leaves the slot in place,
// so without the Pop the loop would not end. Some callers use it merely to discard.
V Drain(CSendQueue& q) {
    V out;
    pf::CsGuard g(q.Lock());
    CSendSlot slot;
    while (q.Peek(slot)) {
        out.emplace_back(slot.text, static_cast<size_t>(slot.length));
        q.Pop();
    }
    return out;
}

class Win : public CFormViewUpdateWnd {
public:
    // The tables refer to windows by pointer, so a window takes itself out of them before it is
    // gone.
    ~Win() override { UnsubscribeWindowEverywhere(this); }
    void OnServerMessage(const char*, short*, int32_t) override { ++received; }
    int received = 0;
};

class QuoteSubscriptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetServiceHooks();
        g_MainSubscriptions.Clear();
        g_OptionSubscriptions.Clear();
        Drain(g_MainSendQueue);
        Drain(g_OptionSendQueue);
    }
    // The tables and queues are global, so the same reset afterwards keeps this test's windows and
    // frames away from later tests.
    void TearDown() override { SetUp(); }

    // A trade of the symbol routed as the dispatcher routes market data.
    int Route(const std::string& symbol, CSymbolSubscriptions& table) {
        const std::string frame = F("2," + symbol + ",10.5");
        // The result is the number of windows reached, which the tests compare with the number of
        // holders.
        return CPutDataToWindowThread::RouteToSubscribers(frame.data(), static_cast<short>(frame.size()), 2, table, 0);
    }

    Win tradeManager, accountManager;
};

TEST_F(QuoteSubscriptionsTest, JoiningAHeldSymbolRequestsItAgain) {
    SubscribeQuoteForWindow(&tradeManager, "USMSFT", 0);
    SubscribeQuoteForWindow(&accountManager, "USMSFT", 0);
    // Two identical requests: the second window's join is sent too, although the symbol is already
    // held.
    EXPECT_EQ(Drain(g_MainSendQueue), (V{F("A,1,1,USMSFT"), F("A,1,1,USMSFT")}));
    SubscribeQuoteForWindow(&accountManager, ".MSFAD", 1);
    SubscribeQuoteForWindow(&accountManager, "\\ESZ6", 3);
    SubscribeQuoteForWindow(&accountManager, "USIBM", 2);  // futures are kind 3: 2 is nothing
    // Options and futures share one queue and table, apart from stocks; kind 1 is requested as 3
    // and kind 3 as 5.
    EXPECT_EQ(Drain(g_OptionSendQueue), (V{F("A,3,1,.MSFAD"), F("A,5,1,\\ESZ6")}));
    EXPECT_TRUE(Drain(g_MainSendQueue).empty());
    EXPECT_EQ(Route("USMSFT", g_MainSubscriptions), 2);
    EXPECT_EQ(tradeManager.received, 1);
    EXPECT_EQ(accountManager.received, 1);
    EXPECT_TRUE(g_OptionSubscriptions.HasMask(".MSFAD", kSubOptionLevel1));
    EXPECT_TRUE(g_OptionSubscriptions.HasMask("\\ESZ6", kSubFuturesLevel1));
}

TEST_F(QuoteSubscriptionsTest, LeavingStopsQuotesAndSendsOnlyWhatNobodyNeeds) {
    SubscribeQuoteForWindow(&tradeManager, "USMSFT", 0);
    SubscribeQuoteForWindow(&accountManager, "USMSFT", 0);
    SubscribeQuoteForWindow(&accountManager, ".MSFAD", 1);
    SubscribeQuoteForWindow(&accountManager, "\\ESZ6", 3);
    // Discards the subscribe requests, so that only what leaving sends is compared below.
    Drain(g_MainSendQueue);
    Drain(g_OptionSendQueue);

    // Kind 2 (and any unknown kind) changes nothing.
    UnsubscribeQuoteForWindow(&accountManager, ".MSFAD", 2);
    UnsubscribeQuoteForWindow(&accountManager, "USMSFT", 9);
    EXPECT_TRUE(g_OptionSubscriptions.HasMask(".MSFAD", kSubOptionLevel1));
    EXPECT_EQ(Route("USMSFT", g_MainSubscriptions), 2);

    UnsubscribeQuoteForWindow(&accountManager, "USMSFT", 0);
    EXPECT_TRUE(Drain(g_MainSendQueue).empty()) << "the trade manager still holds it";
    // The routing check above already delivered a quote, so the count is compared with this value
    // rather than with 0.
    const int before = accountManager.received;
    EXPECT_EQ(Route("USMSFT", g_MainSubscriptions), 1);
    EXPECT_EQ(accountManager.received, before);

    UnsubscribeQuoteForWindow(&accountManager, ".MSFAD", 1);
    UnsubscribeQuoteForWindow(&accountManager, "\\ESZ6", 3);
    // Nobody else holds these two, so the first window to leave sends the removal at once.
    EXPECT_EQ(Drain(g_OptionSendQueue), (V{F("D,3,1,.MSFAD"), F("D,5,1,\\ESZ6")}));
    UnsubscribeQuoteForWindow(&tradeManager, "USMSFT", 0);
    // Only the last holder's leaving sends the removal for the stock.
    EXPECT_EQ(Drain(g_MainSendQueue), V{F("D,1,1,USMSFT")});
    UnsubscribeQuoteForWindow(&tradeManager, "USMSFT", 0);  // nothing left: nothing happens
    EXPECT_TRUE(Drain(g_MainSendQueue).empty());
}

}  // namespace
