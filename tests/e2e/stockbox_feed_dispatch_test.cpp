// The stock box's market-data path without sockets: frames of the simulated market feed go
// through the real dispatcher, which routes them to the box by its subscription; the box's
// workers fill its controls and its hooks reach the user-interface thread (this test thread).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "net/Dispatcher.h"
#include "net/ServiceHooks.h"
#include "shell/controls/SessionState.h"
#include "sim/MarketFeed.h"
#include "tests/stockbox/stockbox_box_fixture.h"

namespace {

class FeedDispatchTest : public boxtest::BoxTest {
protected:
    void SetUp() override {
        BoxTest::SetUp();
        ResetServiceHooks();
        g_ServerLock.store(0);
        // The workers' message boxes are answered here, on the test's user-interface thread.
        pf::BindModalUiThread();
    }
    void TearDown() override {
        g_ServerLock.store(0);
        pf::UnbindModalUiThread();
        BoxTest::TearDown();
    }

    void Dispatch(const std::vector<std::string>& frames) {
        for (const std::string& f : frames) ASSERT_TRUE(dispatcher_.DispatchFrame('1', f)) << f;
    }
    void Dispatch(const std::string& frame) { Dispatch(std::vector<std::string>{frame}); }

    // Pumps the user-interface thread until `done` holds; bounded for a loaded machine.
    bool PumpUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end) {
            loop_.PumpPending();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        loop_.PumpPending();
        return done();
    }

    CPutDataToWindowThread dispatcher_;
    CMarketFeed feed_{42};
};

TEST_F(FeedDispatchTest, SimulatedFramesReachTheBoxControlsThroughTheDispatcher) {
    SetAvailableRoutes({"ARCA"});
    CStockBox* box = OpenBox();
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->SetSymbol("USMSFT", 0), 1);
    boxtest::DrainMain();

    Dispatch(feed_.Subscribed(FeedKind::Level1, "USMSFT", SymbolStatus::Known));
    Dispatch(feed_.Subscribed(FeedKind::Level2, "USMSFT", SymbolStatus::Known));
    Dispatch(feed_.PrintsHistory('0', "USMSFT", SymbolStatus::Known, 5));
    // Market makers' updates are taken once the snapshot is in the montage.
    ASSERT_TRUE(PumpUntil([&] { return box->m_Feed.QuotePending() == 0 && box->m_BidList.GetRowCount() > 0; }));
    for (uint64_t step = 0; step < 40; ++step) {
        Dispatch(feed_.Update(FeedKind::Level1, "USMSFT", step));
        Dispatch(feed_.Update(FeedKind::Level2, "USMSFT", step));
    }
    EXPECT_EQ(dispatcher_.Malformed(), 0u);

    // Everything the dispatcher handed over is drained by the two workers: a message taken from
    // the ring is counted handled only once its handler has run.
    ASSERT_TRUE(PumpUntil([&] {
        const CStockBoxFeed::Counters n = box->m_Feed.GetCounters();
        return box->m_Feed.QuotePending() == 0 && box->m_Feed.BookPending() == 0 && n.quoteTaken == n.quoteHandled &&
               n.bookTaken == n.bookHandled;
    }));
    const CStockBoxFeed::Counters c = box->m_Feed.GetCounters();
    EXPECT_EQ(c.quoteTaken, c.quoteHandled);
    EXPECT_EQ(c.dropped, 0u);
    EXPECT_EQ(c.quoteTaken, dispatcher_.Dispatched());
    EXPECT_EQ(c.quoteRingDropped, 0u);

    const CStockBoxLevel1 l1 = box->m_Feed.Level1();
    ASSERT_GT(l1.last, 0.0);
    EXPECT_DOUBLE_EQ(std::atof(box->m_Last.GetWindowText().c_str()), l1.last) << box->m_Last.GetWindowText();
    EXPECT_FALSE(box->m_PrevClose.GetWindowText().empty());
    EXPECT_FALSE(box->m_VwapLine.GetWindowText().empty());
    EXPECT_GT(box->m_BidList.GetRowCount(), 0);
    EXPECT_GT(box->m_AskList.GetRowCount(), 0);
    EXPECT_GT(box->m_TimeSales.GetItemCount(), 0);

    // The route hook ran on the user-interface thread: the route list is filled and the order
    // buttons follow its rules.
    ASSERT_TRUE(PumpUntil([&] { return box->m_BuyButton.IsWindowEnabled(); }));
    EXPECT_EQ(box->m_RouteCombo.GetCount(), 1);
}

TEST_F(FeedDispatchTest, ServerLockFramesDisableAndRestoreTheOrderButtons) {
    SetAvailableRoutes({"ARCA"});
    CStockBox* box = OpenBox();
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->SetSymbol("USMSFT", 0), 1);
    Dispatch(feed_.Subscribed(FeedKind::Level1, "USMSFT", SymbolStatus::Known));
    ASSERT_TRUE(PumpUntil([&] { return box->m_BuyButton.IsWindowEnabled(); }));

    Dispatch(boxtest::Frame("!L"));
    EXPECT_EQ(g_ServerLock.load(), 1);
    ASSERT_TRUE(PumpUntil([&] { return !box->m_BuyButton.IsWindowEnabled() && !box->m_SellButton.IsWindowEnabled(); }));

    Dispatch(boxtest::Frame("!U"));
    ASSERT_TRUE(PumpUntil([&] { return box->m_BuyButton.IsWindowEnabled() && box->m_SellButton.IsWindowEnabled(); }));
}

TEST_F(FeedDispatchTest, AnUnknownSymbolClearsThePanelAndADifferentSymbolIsNotRouted) {
    CStockBox* box = OpenBox();
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->SetSymbol("USMSFT", 0), 1);
    // A frame of a symbol the box does not hold reaches no window.
    Dispatch(feed_.Subscribed(FeedKind::Level1, "USIBM", SymbolStatus::Known));
    Dispatch(feed_.Subscribed(FeedKind::Level1, "USMSFT", SymbolStatus::Unknown));
    ASSERT_TRUE(PumpUntil([&] { return box->m_Feed.QuotePending() == 0 && box->m_Feed.GetCounters().quoteHandled >= 1; }));
    EXPECT_EQ(box->m_Feed.GetCounters().quoteTaken, 1u);
    EXPECT_EQ(box->m_Feed.Level1().last, 0.0);
    EXPECT_TRUE(box->m_Last.GetWindowText().empty());
    // The unknown answer gives up the subscription.
    EXPECT_TRUE(g_MainSubscriptions.Symbols().empty());
}

}  // namespace
