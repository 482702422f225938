// The bullet window headless: its lists following the engine's bullet messages and the log-in
// end, the exposure from trades and Level I, the bullet order and its refusals, the document
// and its file, the context menu and the quote subscriptions. Messages come from the test
// thread through OnServerMessage, as the engine and the dispatcher hand them over.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "baskets/Bullet.h"
#include "baskets/BulletDoc.h"
#include "net/FieldHelpers.h"
#include "net/Subscriptions.h"
#include "platform/ui/Resource.h"
#include "platform/ui/dlg/MessageBox.h"
#include "res/ResourceIds.h"
#include "res/ids/Bullet.h"
#include "shell/ClientApp.h"
#include "shell/Layouts.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowKinds.h"
#include "tests/support/DataWindowTest.h"
#include "tests/support/OrderGateConditions.h"
#include "tests/support/SendQueueDrain.h"
#include "trading/AccountRecord.h"
#include "trading/BasketStore.h"
#include "trading/OrderList.h"
#include "trading/OrderTicket.h"
#include "trading/PositionList.h"
#include "trading/TradeEngine.h"
#include "trading/WindowMessages.h"

// Declared outside the unnamed namespace, so that it names the program's function; inside, it
// would declare a different one local to this file.
void RegisterBulletKind();

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Wraps a body in the start and end bytes that every hand-made frame here carries.
std::string Frame(const std::string& body) { return "\x01" + body + "\x03"; }

// The message names only the symbol. The window reads the figures from the engine's share map, so
// a test has to change the map before feeding this.
std::string Shares(const std::string& symbol) { return WriteBulletAvailability(symbol); }

// Type 5 reports the state of an open order and goes to the open list; type 6 reports an outcome
// and goes to the outcome list.
std::string OrderEvent(uint8_t type, char status, const std::string& text, const std::string& qty,
                       const std::string& symbol, const std::string& time, const std::string& id) {
    return WriteBulletOrderEvent(CBulletOrderEvent{type, status, text, qty, symbol, time, id});
}

// The price is the third field; the other figures are fixed, as no test here looks at them.
std::string Trade(const std::string& symbol, const std::string& price) {
    return Frame("2 " + symbol + ",0," + price + ",100,0,5000");
}

// Builds a record of 26 fields of which only the symbol, the listing code and the last price at
// index 6 are filled. The \x04 before the frame's end byte closes the record.
std::string Level1(const std::string& symbol, const std::string& last) {
    std::vector<std::string> f(26);
    f[0] = symbol;
    f[1] = "Q  ";
    f[6] = last;
    std::string body = "6";
    // No comma before the first field: the symbol follows the leading 6 directly.
    for (size_t i = 0; i < f.size(); ++i) body += (i != 0 ? "," : "") + f[i];
    return Frame(body + "\x04");
}

// Reads every column, also column 0, which has no width on screen in the open list but carries the
// status letter.
Rows RowsOf(const pf::ListCtrl& list) {
    Rows out;
    for (int i = 0; i < list.GetItemCount(); ++i) {
        std::vector<std::string> row;
        for (int c = 0; c < list.GetColumnCount(); ++c) row.push_back(list.GetItemText(i, c));
        out.push_back(row);
    }
    return out;
}

// Splits at each comma and keeps empty fields, so positions match the frame. The first field still
// contains the start byte and the kind, the last one the end byte.
std::vector<std::string> Fields(const std::string& frame) {
    std::vector<std::string> out(1);
    for (char c : frame) {
        if (c == ',') out.emplace_back();
        else out.back() += c;
    }
    return out;
}

// The bullet orders among the queued frames (subscription requests left out).
std::vector<std::string> BulletOrders() {
    std::vector<std::string> out;
    // Draining empties the queue, so a second call returns only later orders. The literal below is
    // split because "\x01B" would be read as the single character 0x1B.
    for (const std::string& f : test_support::DrainMainQueue())
        if (f.rfind("\x01" "B,", 0) == 0) out.push_back(f);
    return out;
}

// Gives each test an engine of its own and a session in which an order may go out: log-in data
// complete, server connected and unlocked, BULL among the routes and no confirmation. Tests of a
// refusal then spoil one of these conditions.
class BulletWindowTest : public test_support::DataWindowTest {
protected:
    BulletWindowTest() : DataWindowTest(31461, "BulletWindowTest") {}
    void RegisterKinds() override { RegisterBulletKind(); }

    void SetUp() override {
        ResetSessionState();
        DataWindowTest::SetUp();
        engine_ = std::make_unique<CTradeEngine>();
        // The global only points to the engine; engine_ owns it, and TearDown clears the global
        // before the engine is destroyed.
        g_TradeEngine = engine_.get();
        // The send test relies on this account type: it makes the order go out with 'M' in its
        // account field.
        engine_->GetAccount()->Update([](CAccountFigures& f) { f.accountType = 'D'; });
        g_LoginDataDone.store(1);
        g_MainConnected.store(1);
        g_ServerLock.store(0);
        // The confirmation setting outlives the test, so its value is kept and put back in
        // TearDown. With it at 0, OnSend asks nothing.
        confirm_ = g_ConfirmOrders.load();
        g_ConfirmOrders.store(0);
        g_SelectedAccount.Set("ACC1");
        g_UserName.Set("trader1");
        SetAvailableRoutes({"ARCA", "BULL"});
    }

    void TearDown() override {
        // The base goes first, while the engine is still there for whatever it takes down.
        DataWindowTest::TearDown();
        g_TradeEngine = nullptr;
        engine_.reset();
        SetAvailableRoutes({});
        g_ConfirmOrders.store(confirm_);
        ResetSessionState();
    }

    // Returns null if no window was opened. The result comes from Find, so with two windows open
    // it need not be the new one.
    CBullet* Open() {
        if (OpenNewWindow(GetWindowKindInfo(WindowKind::Bullet).kindName) == 0) return nullptr;
        loop_.PumpPending();
        return Find();
    }

    CBullet* Find() {
        CWindowRegistry& reg = GetWindowRegistry(WindowKind::Bullet);
        pf::CsGuard g(reg.Lock());
        // The registry lock covers the search only. The cast skips empty slots as well as windows
        // of other classes.
        for (int i = 0; i < CWindowRegistry::kSlots; ++i)
            if (auto* w = dynamic_cast<CBullet*>(reg.WindowAtLocked(i))) return w;
        return nullptr;
    }

    // Hands over all frames before the loop runs once, so several frames in one call are a batch,
    // while separate calls are handled one after the other.
    void Feed(CBullet* w, const std::vector<std::string>& frames) {
        for (const std::string& f : frames) {
            short n = static_cast<short>(f.size());
            w->OnServerMessage(f.data(), &n, 0);
        }
        loop_.PumpPending();
    }

    // Puts a position of kind 'B' into the engine with its price. The bullet share map is a
    // different store and stays as it is. An open window is not told.
    void AddBulletPosition(const std::string& symbol, int qty, double last) {
        auto positions = engine_->GetBulletPositions();
        CPositionTranche t;
        t.quantity = qty;
        t.kind = 'B';
        positions->AddTranche(t, symbol);
        positions->SetQuantity(symbol, qty);
        positions->SetLastPrice(symbol, last);
    }

    // Adds the order at the front, so orders added later come first in the engine's list. The
    // ticket's status and the entry's 'D' are separate: done marks the entry and leaves the ticket
    // alone.
    void AddBulletOrder(const std::string& id, int qty, int unfilled, char status, const std::string& time,
                        bool done, char kind = 'B') {
        COrderTicket t;
        t.SetOrderKind(kind);
        t.SetSymbol("USABC");
        t.SetQuantity(qty);
        t.SetUnfilledQty(unfilled);
        t.SetStatus(status);
        t.SetStatusTime(time);
        t.SetOrderId(id);
        engine_->GetWorkingOrders()->AddFront(t, id);
        if (done) engine_->GetWorkingOrders()->SetEntryStatus(id, 'D');
    }

    std::unique_ptr<CTradeEngine> engine_;
    // The confirmation setting found at SetUp.
    int confirm_ = 1;
};

// ---------------------------------------------------------------- lists

TEST_F(BulletWindowTest, OpenOrdersFollowStatusFramesAndOutcomesGoOnTop) {
    CBullet* w = Open();
    ASSERT_NE(w, nullptr);
    // The lists show only the part after the date: "15:27:31".
    const std::string t = "12-13-2026 15:27:31";
    struct Step {
        const char* what;
        std::string frame;
        Rows open;
    };
    // The steps build on each other: each one expects the rows left by all frames so far. A row
    // goes for one of two reasons, no shares left or an ending status: the last step removes order
    // 111 although its frame still says 40 shares.
    const Step steps[] = {
        {"a new order comes first with all six cells",
         OrderEvent(5, 'M', "Confirmed", "100", "USABC", t, "111"),
         {{"M", "USABC", "100", "15:27:31", "Confirmed", "111"}}},
        {"a second new order goes above it",
         OrderEvent(5, 'M', "Confirmed", "50", "USXYZ", t, "222"),
         {{"M", "USXYZ", "50", "15:27:31", "Confirmed", "222"}, {"M", "USABC", "100", "15:27:31", "Confirmed", "111"}}},
        {"a status of a listed order changes its cells in place",
         OrderEvent(5, 'F', "Partial", "40", "USABC", "12-13-2026 15:28:00", "111"),
         {{"M", "USXYZ", "50", "15:27:31", "Confirmed", "222"}, {"F", "USABC", "40", "15:28:00", "Partial", "111"}}},
        {"no shares left removes the row",
         OrderEvent(5, 'E', "Executed", "0", "USXYZ", t, "222"),
         {{"F", "USABC", "40", "15:28:00", "Partial", "111"}}},
        {"an ending status for an unknown id adds nothing",
         OrderEvent(5, 'J', "Rejected", "100", "USQQQ", t, "333"),
         {{"F", "USABC", "40", "15:28:00", "Partial", "111"}}},
        {"a time without its time part shows none",
         OrderEvent(5, 'M', "Confirmed", "10", "USQQQ", "15:27", "444"),
         {{"M", "USQQQ", "10", "", "Confirmed", "444"}, {"F", "USABC", "40", "15:28:00", "Partial", "111"}}},
        {"an ending status removes the listed order",
         OrderEvent(5, 'X', "Cancelled", "40", "USABC", t, "111"),
         {{"M", "USQQQ", "10", "", "Confirmed", "444"}}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        Feed(w, {s.frame});
        EXPECT_EQ(RowsOf(w->openList), s.open);
    }
    // Executed, rejected and cancelled orders were among the steps, but type 5 frames leave the
    // outcome list alone.
    EXPECT_EQ(w->outcomeList.GetItemCount(), 0);

    // The cancelled outcome comes second and stands on top. Its 0 shares do not keep it out, as
    // they would in the open list.
    Feed(w, {OrderEvent(6, 'E', "Executed", "100", "USXYZ", t, "222"),
             OrderEvent(6, 'X', "Cancelled", "0", "USABC", "12-13-2026 16:00:01", "111")});
    EXPECT_EQ(RowsOf(w->outcomeList), (Rows{{"X", "USABC", "0", "16:00:01", "Cancelled", "111"},
                                            {"E", "USXYZ", "100", "15:27:31", "Executed", "222"}}));
}

TEST_F(BulletWindowTest, IdsMatchOnTheirFirst35Characters) {
    CBullet* w = Open();
    ASSERT_NE(w, nullptr);
    // Both ids are 36 characters long and differ only in the last one, so the second frame must
    // find the row of the first.
    const std::string base(35, '7');
    Feed(w, {OrderEvent(5, 'M', "Confirmed", "100", "USABC", "", base + "A")});
    Feed(w, {OrderEvent(5, 'F', "Partial", "60", "USABC", "", base + "B")});
    ASSERT_EQ(w->openList.GetItemCount(), 1);
    // The row has taken the second frame's figure, so it was updated and not merely left alone.
    EXPECT_EQ(w->openList.GetItemText(0, CBullet::kColShares), "60");
}

TEST_F(BulletWindowTest, CurrentBulletsFollowTheShareMapWithoutDoubling) {
    CBulletShareMap& map = engine_->GetBulletShares();
    // 500 granted and 200 used show as 300 left and 200 used.
    map.AddTotal("USABC", 500);
    map.AddUsed("USABC", 200);
    CBullet* w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(RowsOf(w->bulletList), (Rows{{"", "USABC", "300", "200"}}));

    // The map changes first and the frames follow. USABC then shows 500 - 300 = 200 left.
    map.AddTotal("USXYZ", 100);
    map.AddUsed("USABC", 100);
    // USXYZ comes first in the batch but ends up below USABC: a listed symbol keeps its row and a
    // new one is added at the bottom. USNONE is not in the map and gets a row of zeros.
    Feed(w, {Shares("USXYZ"), Shares("USABC"), Shares("USNONE")});
    EXPECT_EQ(RowsOf(w->bulletList),
              (Rows{{"", "USABC", "200", "300"}, {"", "USXYZ", "100", "0"}, {"", "USNONE", "0", "0"}}));

    // The end of the log-in data rebuilds every list from the engine, twice the same.
    for (int i = 0; i < 2; ++i) {
        Feed(w, {Frame("k")});
        // USNONE is gone, because the rebuild lists what the map holds and not what messages have
        // named.
        EXPECT_EQ(RowsOf(w->bulletList), (Rows{{"", "USABC", "200", "300"}, {"", "USXYZ", "100", "0"}}));
    }
}

TEST_F(BulletWindowTest, FillListsSortsBulletOrdersIntoOpenAndOutcome) {
    // The five orders cover the sorting rule: an order is open if its entry is not done and it has
    // shares unfilled; otherwise it is an outcome. All are added before the window opens, so the
    // lists come from the engine alone.
    AddBulletOrder("1", 100, 60, 'F', "12-13-2026 09:30:00", false);      // open: unfilled shown
    AddBulletOrder("2", 100, 0, 'E', "12-13-2026 09:31:00", true);        // outcome: quantity shown
    AddBulletOrder("3", 100, 100, 'M', "12-13-2026 09:32", false, 'S');   // a stock order: not here
    AddBulletOrder("4", 80, 0, 'E', "12-13-2026", false);                 // nothing open: outcome
    AddBulletOrder("5", 70, 70, 'J', "12-13-2026 09:33:00", true);        // done: outcome
    CBullet* w = Open();
    ASSERT_NE(w, nullptr);
    // An order read from the engine has no message text, so the last but one cells are compared
    // with the ticket's own text for the status.
    const std::string f = COrderTicket::GetStatusText('F'), e = COrderTicket::GetStatusText('E'),
                      j = COrderTicket::GetStatusText('J');
    EXPECT_EQ(RowsOf(w->openList), (Rows{{"F", "USABC", "60", "09:30:00", f, "1"}}));
    // The newest order comes first. The outcomes show the full quantity, 100 for order 2 although
    // nothing is unfilled, and order 4 has only a date, so its time cell is blank.
    EXPECT_EQ(RowsOf(w->outcomeList), (Rows{{"J", "USABC", "70", "09:33:00", j, "5"},
                                            {"E", "USABC", "80", "", e, "4"},
                                            {"E", "USABC", "100", "09:31:00", e, "2"}}));
    // A status that arrived meanwhile is replaced by the engine's picture at the log-in end.
    Feed(w, {OrderEvent(5, 'M', "Confirmed", "5", "USQQQ", "", "9"), Frame("k")});
    EXPECT_EQ(RowsOf(w->openList), (Rows{{"F", "USABC", "60", "09:30:00", f, "1"}}));
}

TEST_F(BulletWindowTest, EngineMessagesOutlastAFullRingWhileQuotesMayGo) {
    AddBulletPosition("USABC", 100, 10.0);
    CBullet* w = Open();
    ASSERT_NE(w, nullptr);
    // Nothing is drained until the loop runs: far more than the ring's slots wait.
    const int n = 3 * CBullet::kRingSlots;
    for (int i = 1; i <= n; ++i) {
        for (const std::string& f : {OrderEvent(5, 'M', "Confirmed", "1", "USABC", "", std::to_string(i)),
                                     Trade("USABC", std::to_string(10 + i))}) {
            // Calls the window directly instead of using Feed, which would run the loop and empty
            // the ring.
            short len = static_cast<short>(f.size());
            w->OnServerMessage(f.data(), &len, 0);
        }
    }
    loop_.PumpPending();
    ASSERT_EQ(w->openList.GetItemCount(), n);
    // New rows go on top, so the last id stands first and the first id last. With the count of n
    // this shows that no event was lost or handled out of turn.
    EXPECT_EQ(w->openList.GetItemText(0, CBullet::kColId), std::to_string(n));
    EXPECT_EQ(w->openList.GetItemText(n - 1, CBullet::kColId), "1");
    // Shows that the ring did overflow and that quotes paid for it.
    EXPECT_GT(w->Ring()->GetStats().droppedMarketData, 0u);
}

// ---------------------------------------------------------------- exposure

TEST_F(BulletWindowTest, ExposureFollowsTradesAndLevel1OfBulletPositions) {
    AddBulletPosition("USABC", 100, 10.0);
    AddBulletPosition("USXYZ", 50, 4.0);
    CBullet* w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->ControlText(IDC_BU_EXPOSURE), "144.00");   // (100 x 10 + 50 x 4) x 0.12
    struct Case {
        const char* what;
        std::string frame;
        const char* exposure;
    };
    // The prices carry over from case to case: (100 x 12.5 + 50 x 4) x 0.12 = 174, then (100 x
    // 12.5 + 50 x 5) x 0.12 = 180. The remaining frames must change nothing; "1e999" is too large
    // for a double and reads as infinity.
    const Case cases[] = {
        {"a trade of a bullet symbol", Trade("USABC", "12.5"), "174.00"},
        {"a Level I last of a bullet symbol", Level1("USXYZ", "5"), "180.00"},
        {"a Level I without a last price", Level1("USABC", "0"), "180.00"},
        {"a trade of another symbol", Trade("USOTHER", "99"), "180.00"},
        {"a price that is not a number", Trade("USABC", "nan"), "180.00"},
        {"an infinite price", Level1("USABC", "1e999"), "180.00"},
        {"a negative price", Trade("USABC", "-3"), "180.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Feed(w, {c.frame});
        EXPECT_EQ(w->ControlText(IDC_BU_EXPOSURE), c.exposure);
    }
    // The refused prices have not reached the engine either, where they would spoil the next
    // calculation.
    EXPECT_DOUBLE_EQ(engine_->GetBulletPositions()->GetLastPrice("USABC"), 12.5);
    // A status of a bullet order shows the exposure of the positions as they are now.
    engine_->GetBulletPositions()->SetLastPrice("USXYZ", 6.0);
    Feed(w, {OrderEvent(5, 'M', "Confirmed", "1", "USABC", "", "1")});
    EXPECT_EQ(w->ControlText(IDC_BU_EXPOSURE), "186.00");
}

// The exposure is the engine's one figure: a second bullet window (a layout may hold one beside
// a window opened from the menu) takes the same prices, finds each already held by the window that
// took it first, and still shows the figure that price made.
TEST_F(BulletWindowTest, ExposureOneWindowChangedShowsInEveryBulletWindow) {
    AddBulletPosition("USABC", 100, 10.0);
    // Room for two, so that the second opening below is not refused.
    GetWindowRegistry(WindowKind::Bullet).SetLimit(2);
    CBullet* first = Open();
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(OpenNewWindow(GetWindowKindInfo(WindowKind::Bullet).kindName), 1);
    loop_.PumpPending();
    CBullet* second = nullptr;
    {
        CWindowRegistry& reg = GetWindowRegistry(WindowKind::Bullet);
        pf::CsGuard g(reg.Lock());
        for (int i = 0; i < CWindowRegistry::kSlots; ++i)
            if (auto* w = dynamic_cast<CBullet*>(reg.WindowAtLocked(i)); w != nullptr && w != first) second = w;
    }
    ASSERT_NE(second, nullptr);
    // 100 x 10 x 0.12 = 120. The prices below give 12.5 x 12 = 150 and 15 x 12 = 180.
    EXPECT_EQ(second->ControlText(IDC_BU_EXPOSURE), "120.00");
    for (const auto& [frame, exposure] : {std::pair{Trade("USABC", "12.5"), "150.00"}, {Level1("USABC", "15"), "180.00"}}) {
        // Either window may handle the price first; the other then finds it held.
        for (CBullet* w : {first, second}) {
            SCOPED_TRACE(std::string(w == first ? "first" : "second") + " takes " + exposure);
            Feed(w, {frame});
            // Both windows are checked after each feed, so after the first one the window that has
            // not received the price must already show the new figure.
            EXPECT_EQ(first->ControlText(IDC_BU_EXPOSURE), exposure);
            EXPECT_EQ(second->ControlText(IDC_BU_EXPOSURE), exposure);
        }
        // The second price reaches the windows in the opposite order.
        std::swap(first, second);
    }
}

TEST_F(BulletWindowTest, BulletSymbolsAreSubscribedWhileTheWindowLives) {
    // The position is there before the window, so its symbol is subscribed at opening.
    AddBulletPosition("USABC", 100, 10.0);
    CBullet* w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(g_MainSubscriptions.HasMask("USABC", kSubLevel1));
    const std::vector<std::string> sent = test_support::DrainMainQueue();
    // Searched for rather than compared with the whole queue, which may hold other frames of the
    // opening.
    EXPECT_NE(std::find(sent.begin(), sent.end(), Frame("A,1,1,USABC")), sent.end());

    // A position granted later is subscribed at the log-in end.
    AddBulletPosition("USNEW", 10, 1.0);
    Feed(w, {Frame("k")});
    EXPECT_TRUE(g_MainSubscriptions.HasMask("USNEW", kSubLevel1));

    // Closing must also release USNEW, which joined after the window had opened.
    pf::GetDocManager()->CloseAllDocuments(true);
    loop_.PumpPending();
    EXPECT_EQ(Find(), nullptr);
    EXPECT_FALSE(g_MainSubscriptions.HasMask("USABC", kSubLevel1));
    EXPECT_FALSE(g_MainSubscriptions.HasMask("USNEW", kSubLevel1));
    EXPECT_EQ(GetWindowRegistry(WindowKind::Bullet).OpenCount(), 0);
}

TEST_F(BulletWindowTest, LayoutSplitsTheHeightBetweenTheLists) {
    CBullet* w = Open();
    ASSERT_NE(w, nullptr);
    // The rectangles stack without gaps: 90 + 101 = 191 for the label, 20 more is 211, 211 + 101 =
    // 312 for the exposure row, 20 more is 332, and the bullet list takes the remaining 383 - 332
    // = 51.
    w->RecalcLayout(400, 383);   // c = 101, d = 312
    // Gives left, top, width and height, measured from the parent's corner.
    auto rect = [&](int id) {
        const pf::RECT r = w->GetDlgItem(static_cast<pf::UINT>(id))->GetRectInParent();
        return std::vector<long>{r.left, r.top, r.right - r.left, r.bottom - r.top};
    };
    EXPECT_EQ(rect(IDC_BU_OPEN_LIST), (std::vector<long>{0, 90, 400, 101}));
    EXPECT_EQ(rect(IDC_BU_OUTCOME_LABEL), (std::vector<long>{0, 191, 400, 20}));
    EXPECT_EQ(rect(IDC_BU_OUTCOME_LIST), (std::vector<long>{0, 211, 400, 101}));
    EXPECT_EQ(rect(IDC_BU_EXPOSURE), (std::vector<long>{210, 312, 80, 20}));
    EXPECT_EQ(rect(IDC_BU_BULLETS_LIST), (std::vector<long>{0, 332, 400, 51}));
}

// ---------------------------------------------------------------- the bullet order

TEST_F(BulletWindowTest, SendPostsAMarketBuyOnTheBulletRoute) {
    CBullet* w = Open();
    ASSERT_NE(w, nullptr);
    // Empties the queue of what opening the window has sent.
    test_support::DrainMainQueue();
    w->SetControlText(IDC_BU_SYMBOL, "ABC");
    w->SetControlText(IDC_BU_SHARES, "300");
    w->OnSend();
    const std::vector<std::string> sent = BulletOrders();
    ASSERT_EQ(sent.size(), 1u);
    const std::vector<std::string> f = Fields(sent[0]);
    // The highest field read below is 18, the order id.
    ASSERT_GT(f.size(), 18u);
    // The user types the symbol without its market; the frame carries it with "US" in front.
    EXPECT_EQ(f[1], "USABC");
    EXPECT_EQ(f[3], "ACC1");
    EXPECT_EQ(f[5], "300");
    EXPECT_EQ(f[6], "B");
    EXPECT_EQ(f[7], "D");
    EXPECT_EQ(f[9], "M");    // a 'D' account trades as margin
    EXPECT_EQ(f[11], "MKT");
    EXPECT_EQ(f[12], "BULL");
    const auto entries = engine_->GetWorkingOrders()->Entries();
    ASSERT_EQ(entries.size(), 1u);
    // The id in the frame is the one the engine keeps the order under, which later status messages
    // need to find it.
    EXPECT_EQ(f[18], entries[0].id);
    const CTicketPtr t = entries[0].versions->GetNewest();
    EXPECT_EQ(t->GetOrderKind(), 'B');
    // Nothing is filled yet, so the unfilled quantity starts at the full 300.
    EXPECT_EQ(t->GetUnfilledQty(), 300);
    EXPECT_EQ(t->GetStatus(), 'S');
    EXPECT_EQ(std::string(t->GetUserName()), "trader1");
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(BulletWindowTest, SendIsRefusedWithItsMessageAndLeavesNothing) {
    CBullet* w = Open();
    ASSERT_NE(w, nullptr);
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::string shares;
        std::string message;
    };
    // Each case spoils one condition. Negative shares get the same message as zero, and a missing
    // connection the same one as missing log-in data.
    const Case cases[] = {
        {"before the log-in data", [] { g_LoginDataDone.store(0); }, "100", pf::LoadString(IDS_LOGIN_DATA_PENDING)},
        {"while the main server is down", [] { g_MainConnected.store(0); }, "100",
         pf::LoadString(IDS_LOGIN_DATA_PENDING)},
        {"under the server lock", [] { g_ServerLock.store(1); }, "100", pf::LoadString(IDS_SERVER_LOCKED)},
        {"without shares", [] {}, "0", pf::LoadString(IDS_QUANTITY_ZERO)},
        {"with negative shares", [] {}, "-5", pf::LoadString(IDS_QUANTITY_ZERO)},
        {"without the bullet route", [] { SetAvailableRoutes({"ARCA"}); }, "100",
         pf::LoadString(IDS_ROUTE_UNAVAILABLE)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every condition is put right again first, so a case does not inherit the fault of the
        // one before. This has to come ahead of arrange.
        g_LoginDataDone.store(1);
        g_MainConnected.store(1);
        g_ServerLock.store(0);
        SetAvailableRoutes({"ARCA", "BULL"});
        c.arrange();
        ClearBoxes();
        test_support::DrainMainQueue();
        w->SetControlText(IDC_BU_SYMBOL, "ABC");
        w->SetControlText(IDC_BU_SHARES, c.shares);
        w->OnSend();
        // Exactly one box: the first refusal ends the attempt.
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(Boxes()[0].text, c.message);
        EXPECT_EQ(Boxes()[0].flags & pf::MB_ICONMASK, static_cast<unsigned>(pf::MB_ICONERROR));
        EXPECT_TRUE(BulletOrders().empty());
        // The order must not stay among the working orders, where it would look as if it had been
        // sent.
        EXPECT_EQ(engine_->GetWorkingOrders()->Count(), 0);
    }
}

// The Send button against every refusal of the order gate (a bullet is a market buy: no price
// rule): the box says why, nothing is queued or kept, and nothing goes once the connection and
// the log-in data are back.
TEST_F(BulletWindowTest, SendIsRefusedByEveryGateConditionAndNothingGoesLater) {
    CBullet* w = Open();
    ASSERT_NE(w, nullptr);
    // The button itself is needed, as its handle goes into the click message below.
    pf::Wnd* send = w->GetDlgItem(IDC_BU_SEND);
    ASSERT_NE(send, nullptr);
    test_support::GateTable table;
    // The click goes through WM_COMMAND as from the real button, so the link from the button to
    // its handler is tested too, which calling OnSend would skip.
    table.entries = {{"Send",
                      [w, send] {
                          w->SendMessage(pf::WM_COMMAND, pf::MAKEWPARAM(IDC_BU_SEND, pf::BN_CLICKED),
                                         send->GetSafeHwnd().ToLParam());
                      },
                      nullptr}};
    // Fills in a complete order, so that the gate condition under test is the only reason for a
    // refusal.
    table.arrange = [this, w] {
        test_support::TakeQueuedOrders();
        ClearBoxes();
        w->SetControlText(IDC_BU_SYMBOL, "ABC");
        w->SetControlText(IDC_BU_SHARES, "100");
    };
    // Joins the texts of all boxes, so a second box would show up as well.
    table.said = [this] {
        std::string said;
        for (const auto& b : Boxes()) said += b.text + "|";
        return said;
    };
    table.pump = [this] { loop_.PumpPending(); };
    // Returns the check instead of running it. The expected text is copied into it, because the
    // refusal is passed by reference and may be gone when the check runs.
    table.keeps = [this](const test_support::GateRefusal& r, const test_support::GateEntry&) {
        return [this, text = OrderGateText(r.reason)] {
            EXPECT_EQ(engine_->GetWorkingOrders()->Count(), 0);
            ASSERT_EQ(Boxes().size(), 1u);
            EXPECT_EQ(Boxes()[0].text, text);
        };
    };
    test_support::RunGateTable(table);
}

TEST_F(BulletWindowTest, ConfirmationNoSendsNothingAndYesSends) {
    CBullet* w = Open();
    ASSERT_NE(w, nullptr);
    g_ConfirmOrders.store(1);
    std::vector<std::string> texts;
    // The responder refers to this variable, so changing it later changes the answer to the next
    // question.
    pf::INT_PTR answer = pf::IDNO;
    // The old responder is destroyed before the new one is built. Assignment alone would build the
    // new one first and destroy the old one after it.
    responder_.reset();
    responder_ = std::make_unique<pf::ScopedModalResponder>([&](pf::ModalRequest& r) -> pf::INT_PTR {
        texts.push_back(r.text);
        // Only a yes or no question gets the prepared answer; a plain message is closed with OK.
        return (r.flags & pf::MB_TYPEMASK) == pf::MB_YESNO ? answer : pf::IDOK;
    });
    test_support::DrainMainQueue();
    w->SetControlText(IDC_BU_SYMBOL, "ABC");
    w->SetControlText(IDC_BU_SHARES, "100");
    w->OnSend();
    ASSERT_EQ(texts.size(), 1u);
    // The question starts with the head and a blank line; the order's own text follows, then
    // another blank line and the tail.
    EXPECT_EQ(texts[0].rfind(pf::LoadString(IDS_ORDER_CONFIRM_HEAD) + "\r\n\r\n", 0), 0u);
    EXPECT_NE(texts[0].find("\r\n\r\n" + pf::LoadString(IDS_ORDER_CONFIRM_TAIL)), std::string::npos);
    EXPECT_TRUE(BulletOrders().empty());
    EXPECT_EQ(engine_->GetWorkingOrders()->Count(), 0);

    answer = pf::IDYES;
    // The fields are not filled in again: after a No the entries are still there and can be sent.
    w->OnSend();
    EXPECT_EQ(BulletOrders().size(), 1u);
    EXPECT_EQ(engine_->GetWorkingOrders()->Count(), 1);
}

TEST_F(BulletWindowTest, AnOrderTheWireRefusesLeavesNoWorkingOrder) {
    CBullet* w = Open();
    ASSERT_NE(w, nullptr);
    test_support::DrainMainQueue();
    g_UserName.Set("bad,name");   // a separator the frame cannot carry
    w->SetControlText(IDC_BU_SYMBOL, "ABC");
    w->SetControlText(IDC_BU_SHARES, "100");
    w->OnSend();
    EXPECT_TRUE(BulletOrders().empty());
    // The order must be taken back, or leave no entry at all, when its frame cannot be built.
    EXPECT_EQ(engine_->GetWorkingOrders()->Count(), 0);
    ASSERT_EQ(Boxes().size(), 1u);
    // Only the start is compared, as the message may go on with the reason.
    EXPECT_EQ(Boxes()[0].text.rfind(pf::LoadString(IDS_ORDER_NOT_SENT), 0), 0u);
}

// ---------------------------------------------------------------- context menu

TEST_F(BulletWindowTest, ContextMenuTogglesAlwaysOnTopIntoTheDocument) {
    CBullet* w = Open();
    ASSERT_NE(w, nullptr);
    // A global setting, put back at the end of the test.
    const int floating = g_FloatingWindows.load();
    for (int f : {0, 1}) {
        SCOPED_TRACE(f);
        g_FloatingWindows.store(f);
        // Loaded anew in each pass, so the grey state of the pass before cannot carry over.
        pf::Menu menu;
        ASSERT_TRUE(menu.LoadMenu(IDR_BULLET_CONTEXT));
        pf::Menu* popup = menu.GetSubMenu(0);
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->GetMenuString(ID_BU_ALWAYS_ON_TOP, pf::MF_BYCOMMAND), "常に上部に");
        w->PrepareContextMenu(*popup);
        // The entry can be chosen only while windows float; otherwise it is greyed.
        EXPECT_EQ((popup->GetMenuState(ID_BU_ALWAYS_ON_TOP, pf::MF_BYCOMMAND) & pf::MF_GRAYED) != 0, f == 0);
    }
    // Sent as a command, as the menu does it. The loop has left floating windows switched on at
    // this point.
    w->SendMessage(pf::WM_COMMAND, ID_BU_ALWAYS_ON_TOP, 0);
    EXPECT_EQ(w->GetBulletDoc()->alwaysOnTop, 1);
    pf::Menu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_BULLET_CONTEXT));
    // The check mark is set while the menu is prepared, from the flag the command has just
    // changed.
    w->PrepareContextMenu(*menu.GetSubMenu(0));
    EXPECT_NE(menu.GetSubMenu(0)->GetMenuState(ID_BU_ALWAYS_ON_TOP, pf::MF_BYCOMMAND) & pf::MF_CHECKED, 0u);
    w->OnAlwaysOnTop();
    EXPECT_EQ(w->GetBulletDoc()->alwaysOnTop, 0);
    g_FloatingWindows.store(floating);
}

// ---------------------------------------------------------------- the document

std::vector<uint8_t> Ints(std::initializer_list<int32_t> v) {
    // Writes each value as four bytes, lowest first. The conversion to unsigned comes before the
    // shift, so -8 becomes F8 FF FF FF.
    std::vector<uint8_t> out;
    for (int32_t x : v)
        for (int b = 0; b < 4; ++b) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(x) >> (8 * b)));
    return out;
}

TEST(BulletDocTest, FileHoldsThirteenWidthsAndTheFlag) {
    CBulletDoc doc;
    // Five widths for the open list, five for the outcome list, three for the bullet list, then
    // the always-on-top flag.
    EXPECT_EQ(doc.StoreToBytes(), Ints({60, 60, 80, 100, 120, 60, 60, 80, 100, 120, 60, 100, 80, 0}));
    // Each width is different, so a value read into the wrong list or place would show.
    const std::vector<uint8_t> bytes = Ints({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 1});
    CBulletDoc read;
    std::string err;
    ASSERT_TRUE(read.LoadFromBytes(bytes, &err)) << err;
    EXPECT_EQ(read.openWidths, (std::array<int32_t, 5>{1, 2, 3, 4, 5}));
    EXPECT_EQ(read.outcomeWidths, (std::array<int32_t, 5>{6, 7, 8, 9, 10}));
    EXPECT_EQ(read.bulletWidths, (std::array<int32_t, 3>{11, 12, 13}));
    EXPECT_EQ(read.alwaysOnTop, 1);
    EXPECT_EQ(read.StoreToBytes(), bytes);
}

TEST(BulletDocTest, DamagedFilesAreRefusedWhole) {
    // Its widths differ from the defaults, so anything taken over from a damaged copy can be seen.
    const std::vector<uint8_t> good = Ints({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 1});
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    const Case cases[] = {
        {"empty", {}},
        {"cut in the flag", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"bytes after the flag", longer},
        {"a negative width", Ints({1, 2, 3, 4, 5, 6, 7, -8, 9, 10, 11, 12, 13, 1})},
        {"a width past any screen", Ints({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 16385, 1})},
        {"a flag other than 0 or 1", Ints({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 2})},
    };
    const std::vector<uint8_t> defaults = CBulletDoc().StoreToBytes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CBulletDoc doc;
        std::string err;
        EXPECT_FALSE(doc.LoadFromBytes(c.bytes, &err));
        EXPECT_FALSE(err.empty());
        // All values are compared as bytes, so a refused file must not leave behind even the good
        // widths that came before the bad one.
        EXPECT_EQ(doc.StoreToBytes(), defaults);
    }
}

TEST_F(BulletWindowTest, DocumentFileIsWrittenOpensFromLayoutsAndFileOpen) {
    CBullet* w = Open();
    ASSERT_NE(w, nullptr);
    const std::filesystem::path file = dir_ / "data" / "Bullet1.bul";
    ASSERT_TRUE(std::filesystem::exists(file));
    // Fourteen integers of four bytes.
    EXPECT_EQ(std::filesystem::file_size(file), 56u);
    EXPECT_EQ(w->GetWindowName(), "Bullet1");
    EXPECT_EQ(LayoutEntryKind("Bullet1.bul"), WindowKind::Bullet);
    // Closed first, so that Find below can only return the window of the file opened next.
    pf::GetDocManager()->CloseAllDocuments(true);
    loop_.PumpPending();

    // A file of our own, opened as "ファイル > 開く" opens it: by its extension.
    const std::filesystem::path mine = dir_ / "data" / "Bullet7.bul";
    {
        const std::vector<uint8_t> bytes = Ints({61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 1});
        // The stream is a temporary and closes at the end of the statement, so the file is
        // complete before it is opened.
        std::ofstream(mine, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
    }
    ASSERT_NE(pf::GetDocManager()->OpenDocumentFile(mine.string()), nullptr);
    loop_.PumpPending();
    w = Find();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->GetWindowName(), "Bullet7");
    // The first stored width belongs to column 1. Column 0 is not in the file and keeps width 0,
    // as checked below.
    EXPECT_EQ(w->openList.GetColumnWidth(1), 61);
    EXPECT_EQ(w->outcomeList.GetColumnWidth(5), 70);
    EXPECT_EQ(w->bulletList.GetColumnWidth(3), 73);
    EXPECT_EQ(w->openList.GetColumnWidth(0), 0);
    EXPECT_EQ(w->GetAlwaysOnTop(), 1);
    pf::GetDocManager()->CloseAllDocuments(true);
    loop_.PumpPending();

    // A damaged file, as a layout opens it: the window starts from its defaults under a new
    // name and the file stays as it was.
    const std::filesystem::path bad = dir_ / "data" / "Bullet3.bul";
    // Seven bytes, far from the 56 of a good file; the size check at the end looks for the same
    // seven.
    std::ofstream(bad, std::ios::binary) << "damaged";
    ASSERT_EQ(OpenWindowFile(GetWindowKindInfo(WindowKind::Bullet).kindName, bad.string()), 1);
    loop_.PumpPending();
    w = Find();
    ASSERT_NE(w, nullptr);
    // The name Bullet1 is free again since its window was closed. The new window must not take the
    // name Bullet3, or saving would overwrite the damaged file.
    EXPECT_EQ(w->GetWindowName(), "Bullet1");
    EXPECT_EQ(w->openList.GetColumnWidth(1), 60);
    EXPECT_EQ(std::filesystem::file_size(bad), 7u);
}

TEST_F(BulletWindowTest, ColumnChangesReachTheDocument) {
    CBullet* w = Open();
    ASSERT_NE(w, nullptr);
    w->openList.SetColumnWidth(2, 77);
    // Far too wide for the file, which would be refused when read back; the document has to cut it
    // down.
    w->bulletList.SetColumnWidth(3, 99999);
    // Position 1 now shows column 5 and the others move one to the right.
    w->outcomeList.SetColumnOrderArray(std::vector<int>{0, 5, 1, 2, 3, 4});
    // The document takes over widths and order when these messages arrive; the test sends them by
    // hand.
    w->SendMessage(WM_COLUMN_WIDTHS, 0, 0);
    w->SendMessage(WM_COLUMN_ORDER, 0, 0);
    const CBulletDoc* doc = w->GetBulletDoc();
    EXPECT_EQ(doc->openWidths[1], 77);
    EXPECT_EQ(doc->bulletWidths[2], CBulletDoc::kMaxPixels);   // a width the file can hold
    // The first index picks the list, here the outcome list, and the second the position in it.
    EXPECT_EQ(doc->columnOrders[1][1], 5);
    std::string err;
    // What the document stores must be readable again. The column order is not part of those
    // bytes: a file longer than the widths and the flag is refused.
    EXPECT_TRUE(CBulletDoc().LoadFromBytes(doc->StoreToBytes(), &err)) << err;
}

}  // namespace
