// The stock box's order entry: the buttons' refusals in their order, the tickets and bytes they
// send, the confirmation, cancel, the route rules, Level II clicks, price keys, stop and reserve.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "books/MontageListCtrl.h"
#include "hotkeys/AccelOrderOb.h"
#include "platform/base/Clock.h"
#include "net/FieldHelpers.h"
#include "net/SendQueue.h"
#include "net/Subscriptions.h"
#include "ordertools/ReserveOrderDlg.h"
#include "ordertools/StopOrderDlg.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Resource.h"
#include "platform/ui/dlg/MessageBox.h"
#include "platform/ui/dlg/ModalHost.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"
#include "shell/ClientApp.h"
#include "shell/MarketHours.h"
#include "shell/controls/OrderEdits.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowRegistry.h"
#include "stockbox/StockBox.h"
#include "trading/AccountRecord.h"
#include "trading/BasketStore.h"
#include "trading/OrderList.h"
#include "trading/PositionList.h"
#include "trading/PostOrder.h"
#include "trading/TradeEngine.h"
#include "tests/support/HotkeyFiles.h"
#include "tests/support/OrderGateConditions.h"
#include "tests/support/SendQueueDrain.h"

namespace {

// A box whose Level I state and clock the test sets.
class TestBox : public CStockBox {
public:
    // QuoteForOrders hands out a copy of this, so a test changes bid, ask, last, downtick or
    // shortStatus by plain assignment and the next order decision sees the new figures.
    CStockBoxLevel1 quote;
    // Seconds on the scale of LocalSeconds below. The SNET cancel test moves it to make an order
    // look five or six seconds old; elsewhere it stays 0.
    int64_t now = 0;
    CStockBoxLevel1 QuoteForOrders() const override { return quote; }
    int64_t OrderClockNow() const override { return now; }
};

// One message box that the fixture's responder has already answered, kept so a test can check its
// wording, caption and icon after the command has returned.
struct Shown {
    std::string text;
    std::string caption;
    unsigned flags = 0;
};

using test_support::DrainMainQueue;

// The order and cancel frames among the queued ones (the box's own data requests left out).
std::vector<std::string> Orders() {
    // The queue is emptied by this call, so a result holds just the frames queued since the
    // previous one. Tests also call it and ignore the result, to throw away the frame of a buy
    // before they count the cancel that follows.
    std::vector<std::string> out;
    // Byte 0 is the start byte and byte 1 the kind: S for a plain order, B for a bullet sell (not
    // for a buy, whose side stands in a later field), C for a cancel. The size test comes first so
    // that a one-byte frame is not indexed past its end.
    for (auto& f : DrainMainQueue())
        if (f.size() > 1 && (f[1] == 'S' || f[1] == 'B' || f[1] == 'C')) out.push_back(f);
    return out;
}

// Empty fields are kept, so a field's index does not depend on its neighbours: n commas give n + 1
// entries, and an empty frame gives one empty entry. The start byte stays on entry 0, which is why
// tests compare the kind with the byte included.
std::vector<std::string> Split(const std::string& frame) {
    std::vector<std::string> out(1);
    for (char c : frame) {
        if (c == ',') out.emplace_back();
        else out.back() += c;
    }
    return out;
}

// Fields of a new-order frame.
enum Field { kKind = 0, kSymbol = 1, kPrice = 4, kQty = 5, kSide = 6, kTif = 7, kTifPeriod = 8, kTradeType = 9,
             kMmid = 10, kCondition = 11, kRoute = 12, kQualifier = 13, kStop = 14, kOpenClose = 15, kUser = 16,
             kRight = 17, kOrderId = 18 };

// Calendar time with no zone applied. It can be set against a ticket's send time given as text:
// 10:00:06 is the day's start plus 36006, six more than a ticket sent at 10:00:00.
int64_t LocalSeconds(int year, int mon, int day, int h, int m, int s) {
    return pf::DaysFromCivil(year, mon, day) * 86400 + h * 3600 + m * 60 + s;
}

// A real stock box window inside a parent window, with the process-wide session state set for
// trading and a trade engine of its own. A test fills the pane, fires a button or handler, then
// reads the queued frames through Orders(), the status line through Status() and the message boxes
// from boxes_.
class OrderEntryTest : public ::testing::Test {
public:   // the tables' setups reach the fixture
    // The order matters: SetAccount goes through engine_, and the box is created after the engine
    // is published and the responder is in place, so that neither is missing while the box sets
    // itself up.
    void SetUp() override {
        res::RegisterAll();
        pf::BindModalUiThread();
        ResetSessionState();
        g_MainSubscriptions.Clear();
        // The send queue is shared by the whole program, so frames left by an earlier test would
        // otherwise be counted in this one.
        DrainMainQueue();
        // These values open the order gate: log-in data complete, main server connected, no server
        // lock. With confirmations off as well, an order goes out without a question unless a test
        // turns them on.
        g_LoginDataDone.store(1);
        g_MainConnected.store(1);
        g_ServerLock.store(0);
        g_ConfirmOrders.store(0);
        g_SelectedAccount.Set("ACC1");
        g_UserName.Set("trader1");
        g_MarketHours.Reset();
        SetAvailableRoutes({"ARCA", "INET", "SNET", "NYSE", "NITE", "SMON", "REDI"});
        engine_ = std::make_unique<CTradeEngine>();
        g_TradeEngine = engine_.get();
        SetAccount('M', 5.0);
        GetWindowRegistry(WindowKind::Stocks).Reset();
        GetWindowRegistry(WindowKind::Stocks).SetLimit(4);
        // Message boxes are recorded and answered at once; dialogs are counted and passed to
        // onDialog_. A dialog for which a test has set no answer is cancelled, so it cannot hold
        // up the run.
        responder_ = std::make_unique<pf::ScopedModalResponder>([this](pf::ModalRequest& r) -> pf::INT_PTR {
            if (r.kind == pf::ModalKind::MessageBox) {
                boxes_.push_back({r.text, r.caption, r.flags});
                // The flags carry the icon as well as the button set, so they are masked before
                // the comparison. A yes/no question gets answer_, the others OK.
                return (r.flags & pf::MB_TYPEMASK) == pf::MB_YESNO ? answer_ : pf::IDOK;
            }
            ++dialogs_;
            return onDialog_ ? onDialog_(r) : pf::IDCANCEL;
        });

        ASSERT_TRUE(parent_.Create(nullptr, pf::MakeRect(0, 0, 900, 700), 0, pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE));
        box_ = std::make_unique<TestBox>();
        ASSERT_TRUE(box_->Create(&parent_, pf::MakeRect(0, 0, 880, 680), 100));
        // What opening the box with its document puts into the pane.
        box_->m_TifPeriodEdit.SetWindowText("3");
        // The starting market is 9.99 to 10.01 with a last price of 10.00. That is above the
        // account's 5.00 margin threshold, so an ordinary buy at these prices goes out as margin
        // (M), not cash (C).
        box_->quote.last = 10.0;
        box_->quote.bid = 9.99;
        box_->quote.ask = 10.01;
        box_->quote.listingExchange = 'Q';
        box_->quote.downtick = 0;
        // The quote key carries the country prefix and the typed text does not. The two still
        // agree, because the typed text is normalised to USMSFT before the comparison.
        Quote("USMSFT", "MSFT");
        Pane("10");
        // Creating and filling the box may queue data requests of its own; the test starts with an
        // empty queue.
        DrainMainQueue();
    }

    // Runs even when an ASSERT in SetUp failed, hence the test for a missing box. The box goes
    // before its parent window and before the engine it trades through.
    void TearDown() override {
        if (box_ && box_->GetSafeHwnd()) box_->DestroyWindow();
        box_.reset();
        parent_.DestroyWindow();
        responder_.reset();
        // The global pointer is cleared before the engine is freed, so it does not point at a dead
        // object in between.
        g_TradeEngine = nullptr;
        engine_.reset();
        SetAvailableRoutes({});
        DrainMainQueue();
        g_MainSubscriptions.Clear();
        pf::UnbindModalUiThread();
        ResetSessionState();
        // A market clock set by a test would hold the program's later tests to its session
        // (a short sale on a downtick refused in mid-session).
        g_MarketHours.Reset();
    }

    // A limit buy priced below threshold turns from margin to cash on account types M and S: with
    // 5.0, a buy at 4.99 is sent as C and one at 5.00 as M. A call without pnpShort puts that flag
    // back to 1, so a test that needs 0 must pass it again.
    void SetAccount(char type, double threshold, int pnpShort = 1) {
        engine_->GetAccount()->Update([&](CAccountFigures& f) {
            f.accountType = type;
            f.marginPriceThreshold = threshold;
            f.pnpShortAllowed = pnpShort;
        });
    }

    // The box quotes `key` and its symbol field shows `typed`; the route list is filled.
    void Quote(const char* key, const char* typed) {
        // Sets both sides of the typed-symbol check: the key the box quotes and the text in its
        // symbol field. When the two disagree, an order is refused with a message box.
        CopyBoxText(box_->m_szSymbol, key);
        box_->m_SymbolEdit.SetWindowText(typed);
        box_->FillRouteList('Q');
    }

    // The pane as the user left it.
    void Pane(const char* price, const char* qty = "100") {
        // Setting the text is enough to change the order: the box takes over the quantity as the
        // edit changes. The price is written even while a market order has the edit disabled.
        box_->m_PriceEdit.SetWindowText(price);
        box_->m_QuantityEdit.SetWindowText(qty);
    }

    // The route must be in the filled list. PickItem has the effect of a user's choice, so the new
    // route's rules for type, time in force and MMID are applied too. A failed ASSERT leaves this
    // helper but not the calling test.
    void PickRoute(const char* route) {
        const int at = box_->m_RouteCombo.FindStringExact(-1, route);
        ASSERT_GE(at, 0) << route;
        box_->m_RouteCombo.PickItem(at);
    }

    // The list depends on the current route, so pick the route first: PNP can be found under ARCA
    // but not under NYSE.
    void PickType(const char* type) {
        const int at = box_->m_OrderTypeCombo.FindStringExact(-1, type);
        ASSERT_GE(at, 0) << type;
        box_->m_OrderTypeCombo.PickItem(at);
    }

    // Back to the state after SetUp, for tables of cases.
    void SetUp_Reset() {
        // Bid, ask, last, the market clock, the downtick mode, the confirmation switch and the
        // dialog answer are not touched here. A table that changes one of them must set it again
        // for each case.
        g_LoginDataDone.store(1);
        g_MainConnected.store(1);
        g_ServerLock.store(0);
        SetAccount('M', 5.0);
        engine_->ResetWorkingOrders();
        box_->quote.shortStatus = ' ';
        box_->quote.downtick = 0;
        // -1 stands for no order sent yet. The refusal tests compare against it afterwards to see
        // that no reference was stored.
        box_->m_nLastOrderRef = -1;
        box_->m_strServerOrderId.clear();
        box_->m_StatusEdit.SetWindowText("");
        box_->m_SymbolEdit.SetWindowText("MSFT");
        // Written straight into the settings, because the cases without a route blank this same
        // field and leave the combo alone.
        CopyBoxText(box_->m_Settings.route, "ARCA");
        Pane("10");
        boxes_.clear();
        DrainMainQueue();
    }

    std::string Status() const { return box_->m_StatusEdit.GetWindowText(); }
    static std::string Msg(uint32_t id) { return pf::LoadString(id); }

    std::vector<Shown> boxes_;
    int dialogs_ = 0;
    // The reply to yes/no questions. Tests set it to No to decline a confirmation.
    pf::INT_PTR answer_ = pf::IDYES;
    // While this is empty, dialogs are cancelled. The gate table also reads it to see whether a
    // case has already chosen its dialog answer.
    std::function<pf::INT_PTR(pf::ModalRequest&)> onDialog_;
    pf::MessageLoop loop_;
    pf::Wnd parent_;
    std::unique_ptr<CTradeEngine> engine_;
    std::unique_ptr<TestBox> box_;
    std::unique_ptr<pf::ScopedModalResponder> responder_;
};

// ---------------------------------------------------------------- the buttons

TEST_F(OrderEntryTest, BuySendsTheTicketAndKeepsItUnderItsReference) {
    // 10.5 is typed to show the price format on the wire: the frame carries four decimals,
    // 10.5000.
    Pane("10.5");
    box_->m_BuyButton.Click();
    const auto frames = Orders();
    ASSERT_EQ(frames.size(), 1u);
    const auto f = Split(frames[0]);
    // One number ties the pieces together: the box's last reference is also the id in the frame,
    // the box's server order id and the key of the entry in the working orders.
    const std::string ref = std::to_string(box_->m_nLastOrderRef);
    EXPECT_EQ(f[kKind], "\x01S");
    EXPECT_EQ(f[kSymbol], "USMSFT");
    EXPECT_EQ(f[3], "ACC1");
    EXPECT_EQ(f[kPrice], "10.5000");
    EXPECT_EQ(f[kQty], "100");
    EXPECT_EQ(f[kSide], "B");
    EXPECT_EQ(f[kTif], "D");
    EXPECT_EQ(f[kTradeType], "M");
    EXPECT_EQ(f[kCondition], "LMT");
    EXPECT_EQ(f[kRoute], "ARCA");
    EXPECT_EQ(f[kQualifier], "ANY");
    EXPECT_EQ(f[kUser], "trader1");
    EXPECT_EQ(f[kOrderId], ref);
    EXPECT_EQ(box_->m_strServerOrderId, ref);
    auto entry = engine_->GetWorkingOrders()->FindEntry(ref);
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->GetNewest()->GetOrigin(), "Manually");
    EXPECT_EQ(entry->GetNewest()->GetUnfilledQty(), 100);
    EXPECT_EQ(box_->m_crStatus, pf::RGB(128, 0, 0));
    EXPECT_FALSE(Status().empty());
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(OrderEntryTest, MarketOrdersCarryTheLastPrice) {
    PickType("MKT");
    // The last price is 12.34, so a 3 in the frame would show that the field had been used for a
    // market order.
    Pane("3");   // whatever the field shows
    box_->quote.last = 12.34;
    box_->m_SellButton.Click();
    const auto frames = Orders();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(Split(frames[0])[kPrice], "12.3400");
    EXPECT_EQ(Split(frames[0])[kCondition], "MKT");
}

TEST_F(OrderEntryTest, RefusalsComeInTheirOrderAndLeaveNoTicket) {
    // One refused order: setup breaks a rule, button names the handler to call, and inBox says
    // whether the message comes as a message box or on the status line.
    struct Case {
        const char* name;
        std::function<void(OrderEntryTest&)> setup;
        char button;          // 'B', 'S', 'T'
        uint32_t message;
        bool inBox;           // message box rather than status line
    };
    // The first four rows break two rules at once to fix the order of the checks. Quantity 0 with
    // missing log-in data reports the log-in data, a lost connection comes before the lock, the
    // lock before the quantity, and the quantity before the price. A missing route is told on the
    // status line for a buy but in a message box for a sell.
    const Case cases[] = {
        {"login data", [](OrderEntryTest& t) { g_LoginDataDone.store(0); t.Pane("10", "0"); }, 'B',
         IDS_LOGIN_DATA_PENDING, false},
        {"main server down", [](OrderEntryTest&) { g_MainConnected.store(0); g_ServerLock.store(1); }, 'S',
         IDS_LOGIN_DATA_PENDING, false},
        {"server lock", [](OrderEntryTest& t) { g_ServerLock.store(1); t.Pane("10", "0"); }, 'B', IDS_SERVER_LOCKED,
         false},
        {"quantity", [](OrderEntryTest& t) { t.Pane("0", "0"); }, 'S', IDS_QUANTITY_ZERO, false},
        {"buy price 0", [](OrderEntryTest& t) { t.Pane("0"); }, 'B', IDS_PRICE_ZERO, false},
        {"buy price -1", [](OrderEntryTest& t) { t.Pane("-1"); }, 'B', IDS_PRICE_ZERO, false},
        {"sell price -1", [](OrderEntryTest& t) { t.Pane("-1"); }, 'S', IDS_PRICE_ZERO, false},
        {"short price -1", [](OrderEntryTest& t) { t.SetAccount('S', 5); t.Pane("-1"); }, 'T', IDS_PRICE_ZERO, false},
        {"typed symbol", [](OrderEntryTest& t) { t.Pane("10"); t.box_->m_SymbolEdit.SetWindowText("AAPL"); }, 'B',
         IDS_SYMBOL_NOT_ENTERED, true},
        {"buy no route", [](OrderEntryTest& t) { t.Pane("10"); t.box_->m_Settings.route[0] = '\0'; }, 'B',
         IDS_ROUTE_UNAVAILABLE, false},
        {"sell no route", [](OrderEntryTest& t) { t.Pane("10"); t.box_->m_Settings.route[0] = '\0'; }, 'S',
         IDS_ROUTE_UNAVAILABLE, true},
        {"cash account short", [](OrderEntryTest& t) { t.SetAccount('C', 5); t.Pane("10"); }, 'T',
         IDS_SHORT_NOT_ALLOWED, false},
        {"not shortable", [](OrderEntryTest& t) { t.SetAccount('D', 5); t.Pane("10"); t.box_->quote.shortStatus = 't'; },
         'T', IDS_NOT_SHORTABLE, false},
        {"downtick", [](OrderEntryTest& t) {
             // The price equals the bid of 9.99 while the last move was down, and the clock stands
             // at 10:00 on a Monday, inside the period where the tick test applies. This row comes
             // last because SetUp_Reset does not put the clock back.
             t.SetAccount('S', 5);
             t.Pane("9.99");
             t.box_->quote.downtick = 1;
             g_MarketHours.SetClock("US", 10, 0, 0, 2026, 12, 14);
         }, 'T', IDS_SHORT_ON_DOWNTICK, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp_Reset();
        c.setup(*this);
        // Reading the counter also advances it. If this call returns 41 and the refusal takes no
        // reference, the second call below returns 42.
        const unsigned next = NextOrderRefId();
        // The handlers are called directly, so the refusal itself is tested and not the greying of
        // a button, as with Short on a cash account.
        if (c.button == 'B') box_->OnBuy();
        else if (c.button == 'S') box_->OnSell();
        else box_->OnShort();
        if (c.inBox) {
            ASSERT_EQ(boxes_.size(), 1u);
            EXPECT_EQ(boxes_[0].text, Msg(c.message));
            EXPECT_EQ(boxes_[0].caption, pf::GetAppTitle());
            EXPECT_EQ(boxes_[0].flags & pf::MB_ICONMASK, pf::MB_ICONERROR);
        } else {
            // A status line refusal must not open a box as well.
            EXPECT_TRUE(boxes_.empty());
            EXPECT_EQ(Status(), Msg(c.message));
        }
        EXPECT_TRUE(Orders().empty());
        EXPECT_EQ(box_->m_nLastOrderRef, -1);
        EXPECT_EQ(NextOrderRefId(), next + 1) << "a refusal takes no reference";
        EXPECT_EQ(engine_->GetWorkingOrders()->Count(), 0);
    }
}

TEST_F(OrderEntryTest, TypedSymbolIsNormalisedToTheQuoteKey) {
    EXPECT_EQ(CStockBox::NormaliseTypedSymbol("MSFT"), "USMSFT");
    EXPECT_EQ(CStockBox::NormaliseTypedSymbol("US:MSFT"), "USMSFT");
    EXPECT_EQ(CStockBox::NormaliseTypedSymbol("DE:MSFT"), "DEMSFT");
    // Both spellings become USMSFT, the quoted key. The loop must raise no message, because the
    // count after the DE:MSFT refusal below is exactly 1.
    for (const char* typed : {"MSFT", "US:MSFT"}) {
        box_->m_SymbolEdit.SetWindowText(typed);
        EXPECT_TRUE(box_->CheckTypedSymbol()) << typed;
    }
    box_->m_SymbolEdit.SetWindowText("DE:MSFT");
    EXPECT_FALSE(box_->CheckTypedSymbol());
    EXPECT_EQ(boxes_.size(), 1u);
}

TEST_F(OrderEntryTest, ConfirmationYesSendsAndNoSendsNothingButUsesAReference) {
    g_ConfirmOrders.store(1);
    Pane("10");
    answer_ = pf::IDNO;
    box_->OnBuy();
    ASSERT_EQ(boxes_.size(), 1u);
    // A backward search limited to position 0 can match at the very start alone, so this checks
    // that the text begins with the heading and a blank line.
    EXPECT_EQ(boxes_[0].text.rfind(Msg(IDS_ORDER_CONFIRM_HEAD) + "\r\n\r\n", 0), 0u);
    EXPECT_NE(boxes_[0].text.find("\r\n\r\n" + Msg(IDS_ORDER_CONFIRM_TAIL)), std::string::npos);
    EXPECT_EQ(boxes_[0].flags & pf::MB_TYPEMASK, pf::MB_YESNO);
    EXPECT_TRUE(Orders().empty());
    EXPECT_EQ(engine_->GetWorkingOrders()->Count(), 0);
    // The reference is taken before the question is asked. After a No it is used up, so if the
    // declined order had 41, the next one goes out as 42.
    const int declined = box_->m_nLastOrderRef;
    EXPECT_GT(declined, 0);

    answer_ = pf::IDYES;
    box_->OnBuy();
    const auto frames = Orders();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(box_->m_nLastOrderRef, declined + 1);
    EXPECT_EQ(Split(frames[0])[kOrderId], std::to_string(declined + 1));
}

TEST_F(OrderEntryTest, BuyBelowTheMarginThresholdGoesOutAsCash) {
    // The comparison is strict: at a threshold of 5.00, 4.99 is cash and 5.00 is margin. Account
    // types D and P keep M at lower prices. A market order is judged by the last price, not by the
    // field: 9 typed with a last of 4.5 is cash, 1 typed with a last of 5.5 is margin.
    struct Case {
        char account;
        const char* type;
        const char* price;
        double last;
        const char* tradeType;
    } cases[] = {
        {'M', "LMT", "4.99", 10, "C"}, {'M', "LMT", "5.00", 10, "M"}, {'S', "LMT", "4.99", 10, "C"},
        {'D', "LMT", "4.99", 10, "M"}, {'P', "LMT", "1", 10, "M"},     {'M', "MKT", "9", 4.5, "C"},
        {'M', "MKT", "1", 5.5, "M"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(1, c.account) + c.type + c.price);
        SetAccount(c.account, 5.0);
        box_->quote.last = c.last;
        PickType(c.type);
        Pane(c.price);
        box_->OnBuy();
        const auto frames = Orders();
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(Split(frames[0])[kTradeType], c.tradeType);
    }
}

TEST_F(OrderEntryTest, SellWithoutFreeLongSharesBecomesABulletSell) {
    Pane("10");
    // The account holds no long position here, but 500 bullet shares cover the 100 to be sold, so
    // the sell goes out as a bullet frame.
    engine_->GetBulletShares().AddTotal("USMSFT", 500);
    box_->OnSell();
    auto frames = Orders();
    ASSERT_EQ(frames.size(), 1u);
    // The literal is split because B is a hexadecimal digit: written together, the escape would
    // swallow it and give the single byte 0x1B. S is not one, so the plain order's literal needs
    // no split.
    EXPECT_EQ(Split(frames[0])[kKind], "\x01" "B");
    auto entry = engine_->GetWorkingOrders()->FindEntry(box_->m_strServerOrderId);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetNewest()->GetBullet(), 1);
    // The ticket is marked S like a short sale; the plain sell further down goes out as M.
    EXPECT_EQ(entry->GetNewest()->GetTradeType(), 'S');

    // Shares that no bullet record covers: a plain sell.
    engine_->GetBulletShares().Clear();
    box_->OnSell();
    frames = Orders();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(Split(frames[0])[kKind], "\x01S");
    EXPECT_EQ(Split(frames[0])[kTradeType], "M");
}

TEST_F(OrderEntryTest, ShortTickTestFollowsTheShortRulePeriod) {
    SetAccount('S', 5.0);
    box_->quote.downtick = 1;
    box_->quote.bid = 10.0;
    struct Case {
        // The limit is 10, equal to the bid, on a downtick. In mode 0 the tick test holds strictly
        // between 9:29:00 and 16:01:00: 9:29:01 and 16:00:59 are refused, the two end points are
        // sent. An exempt symbol is sent at noon unchanged. Mode 1 sends one cent above the bid,
        // 10.01, and does so at 8:00 too.
        int h, m, s;
        int mode;
        int exempt;
        bool sent;
        const char* price;
    } cases[] = {
        {9, 29, 1, 0, 0, false, ""},         {16, 0, 59, 0, 0, false, ""},
        {9, 29, 0, 0, 0, true, "10.0000"},   {16, 1, 0, 0, 0, true, "10.0000"},
        {17, 0, 0, 0, 0, true, "10.0000"},   {12, 0, 0, 0, 1, true, "10.0000"},
        {12, 0, 0, 1, 0, true, "10.0100"},   {8, 0, 0, 1, 0, true, "10.0100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.h) + ":" + std::to_string(c.m) + ":" + std::to_string(c.s) + " mode " +
                     std::to_string(c.mode));
        ASSERT_TRUE(g_MarketHours.SetClock("US", c.h, c.m, c.s, 2026, 12, 14));
        box_->m_Settings.downtickMode = c.mode;
        box_->quote.tickTestExempt = c.exempt;
        Pane("10");
        // Cleared for each case, so the text of an earlier refusal cannot pass for this one.
        box_->m_StatusEdit.SetWindowText("");
        box_->OnShort();
        const auto frames = Orders();
        if (!c.sent) {
            EXPECT_TRUE(frames.empty());
            EXPECT_EQ(Status(), Msg(IDS_SHORT_ON_DOWNTICK));
            continue;
        }
        ASSERT_EQ(frames.size(), 1u);
        const auto f = Split(frames[0]);
        // A short sale has the same side letter as a sell; the trade type S is what marks it as
        // short.
        EXPECT_EQ(f[kSide], "S");
        EXPECT_EQ(f[kTradeType], "S");
        EXPECT_EQ(f[kPrice], c.price);
    }
}

TEST_F(OrderEntryTest, ArcaPnpShortSkipsTheTickTestWhenTheAccountSaysSo) {
    // The third argument is the account's PNP short flag. With 0 the PNP order goes out on ARCA
    // although it is priced at the bid on a downtick at noon.
    SetAccount('S', 5.0, 0);
    box_->quote.downtick = 1;
    box_->quote.bid = 10.0;
    ASSERT_TRUE(g_MarketHours.SetClock("US", 12, 0, 0, 2026, 12, 14));
    PickRoute("ARCA");
    PickType("PNP");
    Pane("10");
    box_->OnShort();
    EXPECT_EQ(Orders().size(), 1u);
}

TEST_F(OrderEntryTest, InetOrderCarriesTheDisplayChoice) {
    PickRoute("INET");
    // Index 2 is the third display choice. It travels as the tagged field ?10=S, and the search
    // below includes both commas so that a longer value would not match.
    box_->m_DisplayCombo.SetCurSel(2);
    Pane("10");
    box_->OnBuy();
    const auto frames = Orders();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_NE(frames[0].find(",?10=S,"), std::string::npos) << frames[0];
}

// ---------------------------------------------------------------- cancel

TEST_F(OrderEntryTest, CancelFindsTheOrderByReferenceAndByTradeId) {
    // Nothing sent yet: nothing to cancel.
    box_->OnCancelOrder();
    EXPECT_TRUE(Orders().empty());

    Pane("10");
    box_->OnBuy();
    // Discards the buy's own frame, so the next count sees the cancel alone.
    Orders();
    const std::string ref = box_->m_strServerOrderId;
    box_->OnCancelOrder();
    auto frames = Orders();
    ASSERT_EQ(frames.size(), 1u);
    // After the reference come three empty fields and the end byte. The literal is split after the
    // start byte because C is a hexadecimal digit.
    EXPECT_EQ(frames[0], "\x01" "C," + ref + ",,,,\x03");
    auto entry = engine_->GetWorkingOrders()->FindEntry(ref);
    ASSERT_NE(entry, nullptr);
    // An entry keeps the versions of one order with the newest in front. The cancel adds a second
    // version with status A, while the number of orders stays at 1.
    EXPECT_EQ(entry->Count(), 2);
    EXPECT_EQ(entry->GetNewest()->GetStatus(), 'A');
    EXPECT_EQ(engine_->GetWorkingOrders()->Count(), 1) << "a cancel is a version, not a new order";

    // The order server confirmed the order: the entry and its newest version go by the TradeID.
    box_->OnBuy();
    Orders();
    const std::string ref2 = box_->m_strServerOrderId;
    auto orders = engine_->GetWorkingOrders();
    // The confirmation is played by hand: a copy of the newest version gets the id T777, goes in
    // front, and the entry is then renamed to match. The test does not touch the box's own order
    // id, yet the cancel must find the entry and send T777.
    COrderTicket confirmed(*orders->FindEntry(ref2)->GetNewest());
    confirmed.SetOrderId("T777");
    orders->FindEntry(ref2)->AddFront(confirmed);
    ASSERT_EQ(orders->RenameEntry(ref2, "T777"), 1);
    box_->OnCancelOrder();
    frames = Orders();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0], "\x01" "C,T777,,,,\x03");
}

TEST_F(OrderEntryTest, SnetCancelWaitsSixSecondsForAMarketMaker) {
    // The waiting time applies to a market maker's MMID: NITE is refused after 5 seconds and
    // accepted after 6. INET may be cancelled at once.
    struct Case {
        const char* mmid;
        int after;
        bool sent;
    } cases[] = {{"NITE", 5, false}, {"NITE", 6, true}, {"INET", 0, true}};
    Pane("10");
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mmid) + " +" + std::to_string(c.after));
        boxes_.clear();
        // The ticket is put straight into the working orders instead of being sent, which lets the
        // test choose its MMID and send time.
        COrderTicket t;
        t.SetOrderKind('S');
        t.SetSymbol("USMSFT");
        t.SetRoute("SNET");
        t.SetMMID(c.mmid);
        t.SetPrice(10);
        t.SetQuantity(100);
        t.SetUnfilledQty(100);
        t.SetSide('B');
        t.SetSendTime("12-14-2026 10:00:00");
        // Gives 90000, 90001 and 90002, so a case cannot find the entry an earlier one left in the
        // list.
        const std::string id = "9000" + std::to_string(n++);
        t.SetOrderId(id);
        engine_->GetWorkingOrders()->AddFront(t, id);
        box_->m_strServerOrderId = id;
        // The ticket was sent at 10:00:00, so the seconds passed here are the order's age.
        box_->now = LocalSeconds(2026, 12, 14, 10, 0, c.after);
        box_->OnCancelOrder();
        const auto frames = Orders();
        if (c.sent) {
            ASSERT_EQ(frames.size(), 1u);
            EXPECT_EQ(frames[0], "\x01" "C," + id + ",,,,\x03");
            EXPECT_TRUE(boxes_.empty());
        } else {
            EXPECT_TRUE(frames.empty());
            ASSERT_EQ(boxes_.size(), 1u);
            EXPECT_EQ(boxes_[0].text, Msg(IDS_CANCEL_TOO_SOON));
        }
    }
}

TEST_F(OrderEntryTest, CancelRefusalsAndDeclinedConfirmation) {
    Pane("10");
    box_->OnBuy();
    Orders();
    g_ServerLock.store(1);
    box_->OnCancelOrder();
    EXPECT_EQ(Status(), Msg(IDS_SERVER_LOCKED));
    g_ServerLock.store(0);
    box_->m_SymbolEdit.SetWindowText("IBM");
    box_->OnCancelOrder();
    // The count of 1 also shows that the lock refusal just before opened no box but used the
    // status line.
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, Msg(IDS_SYMBOL_NOT_ENTERED));
    box_->m_SymbolEdit.SetWindowText("MSFT");
    g_ConfirmOrders.store(1);
    answer_ = pf::IDNO;
    box_->OnCancelOrder();
    EXPECT_TRUE(Orders().empty());
    // A declined cancel adds no version: the entry still holds just the order itself.
    EXPECT_EQ(engine_->GetWorkingOrders()->FindEntry(box_->m_strServerOrderId)->Count(), 1);
}

TEST_F(OrderEntryTest, CancelTheQueueRefusesLeavesTheOrderAsItWas) {
    Pane("10");
    box_->OnBuy();
    Orders();
    auto entry = engine_->GetWorkingOrders()->FindEntry(box_->m_strServerOrderId);
    ASSERT_NE(entry, nullptr);
    const char before = entry->GetNewest()->GetStatus();
    // The button is enabled first, so the click reaches the handler whatever state the box left
    // the button in.
    auto clickCancel = [this] {
        box_->m_CancelButton.EnableWindow(true);
        box_->m_CancelButton.Click();
    };
    // A full send queue takes no cancel.
    int filler = 0;
    while (SendFrameToServer("\x01" "C,F" + std::to_string(filler) + ",,,,\x03", kTargetMain)) ++filler;
    // At least one frame was accepted, so the loop ended because the queue filled up and not
    // because sending was closed from the start.
    ASSERT_GT(filler, 0);
    clickCancel();
    EXPECT_EQ(entry->Count(), 1);
    // The cancel version must not be recorded before the queue has taken the frame. Otherwise the
    // order would show as being cancelled although nothing was sent.
    EXPECT_EQ(entry->GetNewest()->GetStatus(), before);
    EXPECT_EQ(Status(), pf::LoadString(IDS_ORDER_QUEUE_FULL));
    // The fillers are cancel frames themselves and Orders() would count them, so they are removed
    // before the click that should succeed.
    DrainMainQueue();

    clickCancel();
    ASSERT_EQ(Orders().size(), 1u);
    EXPECT_EQ(entry->Count(), 2);
    EXPECT_EQ(entry->GetNewest()->GetStatus(), 'A');
}

// The gate closes while the cancel's confirmation is open (the connection lost, the log-in data
// asked for again, a server lock, the queue filled): the status line says why, the order keeps
// its version, and nothing goes once the gate opens again.
TEST_F(OrderEntryTest, ACancelRefusedAfterItsConfirmationSaysWhy) {
    Pane("10");
    box_->OnBuy();
    Orders();
    auto entry = engine_->GetWorkingOrders()->FindEntry(box_->m_strServerOrderId);
    ASSERT_NE(entry, nullptr);
    g_ConfirmOrders.store(1);
    // The fixture's responder would answer the confirmation at once. It is removed so that the
    // gate can be closed while the question is open.
    responder_.reset();
    std::vector<std::string> asked;
    test_support::GateClosingConfirmations confirmations(asked);
    test_support::GateTable table;
    table.entries = {{"Cancel",
                      [this] {
                          box_->m_CancelButton.EnableWindow(true);
                          box_->m_CancelButton.Click();
                      },
                      nullptr}};
    table.arrange = [this] {
        test_support::TakeQueuedOrders();
        box_->m_StatusEdit.SetWindowText("");
    };
    table.said = [this] { return Status(); };
    table.pump = [this] { loop_.PumpPending(); };
    table.whileAsked = confirmations.Hook();
    // Returns the check to run for a case. It holds entry by reference, which is valid because the
    // table runs before this test returns.
    table.keeps = [&entry](const test_support::GateRefusal&, const test_support::GateEntry&) {
        return [&entry] { EXPECT_EQ(entry->Count(), 1); };
    };
    test_support::RunGateTable(table);
}

// ---------------------------------------------------------------- price keys and edits

TEST_F(OrderEntryTest, PriceKeysStepThePriceAndTheButtonsRefuseZeroOrBelow) {
    // The down key takes off 0.05 and does not stop at zero: 0.03 becomes -0.0200. The buttons do
    // the refusing.
    Pane("0.03");
    box_->SendMessage(WM_EDIT_KEY_DOWN, 0, 0);
    EXPECT_EQ(box_->m_PriceEdit.GetWindowText(), "-0.0200");
    box_->OnBuy();
    box_->OnSell();
    EXPECT_TRUE(Orders().empty());
    EXPECT_EQ(Status(), Msg(IDS_PRICE_ZERO));

    // Up and down move the price by 0.05, right and left by 0.01.
    struct Case {
        pf::UINT msg;
        const char* after;
    } cases[] = {{WM_EDIT_KEY_UP, "10.0500"}, {WM_EDIT_KEY_DOWN, "9.9500"}, {WM_EDIT_KEY_RIGHT, "10.0100"},
                 {WM_EDIT_KEY_LEFT, "9.9900"}};
    for (const auto& c : cases) {
        Pane("10");
        EXPECT_EQ(box_->SendMessage(c.msg, 0, 0), 1);
        EXPECT_EQ(box_->m_PriceEdit.GetWindowText(), c.after);
        // From the quantity edit: nothing here.
        EXPECT_EQ(box_->SendMessage(c.msg, 1, 0), 1);
        EXPECT_EQ(box_->m_PriceEdit.GetWindowText(), c.after);
    }
}

TEST_F(OrderEntryTest, QuantityAndMmidEdits) {
    box_->m_QuantityEdit.SetWindowText("250");
    EXPECT_EQ(box_->m_Settings.quantity, 250);
    // Text that is no number gives a quantity of 0, which the order buttons then refuse.
    box_->m_QuantityEdit.SetWindowText("abc");
    EXPECT_EQ(box_->m_Settings.quantity, 0);
    // SNET is the route that takes an MMID, so it must be picked before the edit is used.
    PickRoute("SNET");
    box_->m_MmidEdit.SetWindowText("NITE");
    EXPECT_EQ(box_->m_strMmid, "NITE");
    // A separator would shift the order frame's fields: the edit keeps its last good text.
    box_->m_MmidEdit.SetWindowText("A,B");
    EXPECT_EQ(box_->m_strMmid, "NITE");
    EXPECT_EQ(box_->m_MmidEdit.GetWindowText(), "NITE");
}

// ---------------------------------------------------------------- route rules

std::vector<std::string> Items(const pf::ComboBox& c) {
    std::vector<std::string> out;
    for (int i = 0; i < c.GetCount(); ++i) out.push_back(c.GetLBText(i));
    return out;
}

TEST_F(OrderEntryTest, EachRouteOffersItsQualifiersTypesAndTimesInForce) {
    using V = std::vector<std::string>;
    // The lists are compared in order, so an item's position counts: BAMM has MOO before MOC, NITE
    // the reverse. XYZW stands for a code without rules of its own and shows the defaults.
    struct Case {
        const char* route;
        V qualifiers, types, tifs;
    } cases[] = {
        {"ARCA", {"ANY"}, {"LMT", "MKT", "PNP"}, {"DAY", "MIN", "IOC"}},
        {"SNET", {"AON"}, {"LMT"}, {"DAY", "MIN", "IOC"}},
        {"INET", {"ANY"}, {"LMT"}, {"DAY", "SEC", "IOC"}},
        {"REDI", {"ANY"}, {"LMT", "MKT"}, {"DAY", "MIN", "IOC"}},
        {"GNET", {"ANY"}, {"LMT", "MKT"}, {"DAY", "MIN", "IOC"}},
        {"MLNJ", {"ANY", "AON"}, {"LMT", "MKT", "MOC"}, {"DAY", "MIN", "IOC"}},
        {"NITE", {"ANY", "AON"}, {"LMT", "MKT", "MOC", "MOO"}, {"DAY", "MIN", "IOC"}},
        {"AMEX", {"ANY", "AON"}, {"LMT", "MKT", "MOC", "MOO"}, {"DAY", "MIN", "IOC"}},
        {"HELA", {"ANY", "AON"}, {"LMT", "MKT", "MOC", "MOO"}, {"DAY", "MIN", "IOC"}},
        {"NYSE", {"ANY", "AON"}, {"LMT", "MKT", "MOC", "MOO", "LOO"}, {"DAY", "MIN", "IOC"}},
        {"HELN", {"ANY", "AON"}, {"LMT", "MKT", "MOC", "MOO", "LOO", "LOC"}, {"DAY", "MIN", "IOC"}},
        {"SMON", {"ANY", "AON"}, {"LMT", "MKT"}, {"DAY", "IOC"}},
        {"BRUT", {"ANY", "AON"}, {"LMT", "MKT", "PNP"}, {"DAY", "MIN", "IOC"}},
        {"BAMM", {"ANY", "AON"}, {"LMT", "MKT", "MOO", "MOC"}, {"DAY", "MIN", "IOC"}},
        {"INCA", {"ANY"}, {"LMT", "MKT", "PNP"}, {"DAY", "MIN", "IOC"}},
        {"XYZW", {"ANY", "AON"}, {"LMT", "MKT"}, {"DAY", "MIN", "IOC"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.route);
        // Called with the code directly, so routes outside the fixture's list, such as GNET or
        // AMEX, can be checked as well.
        box_->ApplyRouteRules(c.route);
        EXPECT_EQ(Items(box_->m_QualifierCombo), c.qualifiers);
        EXPECT_EQ(Items(box_->m_OrderTypeCombo), c.types);
        EXPECT_EQ(Items(box_->m_TifCombo), c.tifs);
        EXPECT_EQ(box_->m_MmidEdit.IsWindowEnabled(), std::string(c.route) == "SNET");
        EXPECT_EQ(box_->m_DisplayCombo.IsWindowEnabled(), std::string(c.route) == "INET");
    }
}

TEST_F(OrderEntryTest, RouteChangeKeepsWhatTheNewRouteAcceptsAndFallsBackOtherwise) {
    PickRoute("ARCA");
    PickType("MKT");
    // MKT exists on both routes and is kept. PNP, tried next, is missing on NYSE and falls back to
    // LMT, which also brings the price edit back.
    box_->ApplyRouteRules("NYSE");
    EXPECT_STREQ(box_->m_Settings.orderType, "MKT");
    EXPECT_FALSE(box_->m_PriceEdit.IsWindowEnabled());
    box_->ApplyRouteRules("ARCA");
    PickType("PNP");
    box_->ApplyRouteRules("NYSE");
    EXPECT_STREQ(box_->m_Settings.orderType, "LMT");
    EXPECT_TRUE(box_->m_PriceEdit.IsWindowEnabled());

    // TIF "MIN" does not exist on INET: back to "DAY", minutes edit off; "SEC" turns it on.
    box_->ApplyRouteRules("ARCA");
    box_->m_TifCombo.PickItem(box_->m_TifCombo.FindStringExact(-1, "MIN"));
    EXPECT_TRUE(box_->m_TifPeriodEdit.IsWindowEnabled());
    PickRoute("INET");
    EXPECT_STREQ(box_->m_Settings.tif, "DAY");
    EXPECT_FALSE(box_->m_TifPeriodEdit.IsWindowEnabled());
    box_->m_TifCombo.PickItem(box_->m_TifCombo.FindStringExact(-1, "SEC"));
    // Applying the same route again must keep SEC and leave the period edit on.
    box_->ApplyRouteRules("INET");
    EXPECT_TRUE(box_->m_TifPeriodEdit.IsWindowEnabled());

    // Only SNET keeps a typed MMID.
    PickRoute("SNET");
    box_->m_MmidEdit.SetWindowText("NITE");
    box_->ApplyRouteRules("SNET");
    EXPECT_EQ(box_->m_strMmid, "NITE");
    PickRoute("ARCA");
    EXPECT_EQ(box_->m_strMmid, "");
    EXPECT_EQ(box_->m_MmidEdit.GetWindowText(), "");
}

TEST_F(OrderEntryTest, OrderButtonsFollowSymbolLockAndAccount) {
    auto enabled = [this] {
        // One digit per button in the order Buy, Sell, Short, Stop, Cancel, Reserve: 110111 means
        // that Short alone is off.
        std::string s;
        for (pf::Wnd* w : {static_cast<pf::Wnd*>(&box_->m_BuyButton), static_cast<pf::Wnd*>(&box_->m_SellButton),
                           static_cast<pf::Wnd*>(&box_->m_ShortButton), static_cast<pf::Wnd*>(&box_->m_StopButton),
                           static_cast<pf::Wnd*>(&box_->m_CancelButton), static_cast<pf::Wnd*>(&box_->m_ReserveButton)})
            s += w->IsWindowEnabled() ? '1' : '0';
        return s;
    };
    SetAccount('S', 5);
    box_->ReapplyRouteRules();
    EXPECT_EQ(enabled(), "111111");
    box_->quote.shortStatus = 'T';
    box_->ReapplyRouteRules();
    EXPECT_EQ(enabled(), "110111");
    box_->DisableOrderButtons();
    EXPECT_EQ(enabled(), "000000");
    // A cash account never gets Short from the rule.
    SetAccount('C', 5);
    box_->quote.shortStatus = ' ';
    box_->ReapplyRouteRules();
    EXPECT_EQ(enabled(), "110111");
    g_ServerLock.store(1);
    box_->ReapplyRouteRules();
    EXPECT_EQ(enabled(), "000000");
    g_ServerLock.store(0);
    // An empty key means the box quotes nothing, and then there is nothing to order or cancel.
    box_->m_szSymbol[0] = '\0';
    box_->ReapplyRouteRules();
    EXPECT_EQ(enabled(), "000000");
}

// ---------------------------------------------------------------- Level II double clicks

TEST_F(OrderEntryTest, Level2DoubleClickTakesRouteMmidAndPrice) {
    // A double click turns the row's MMID into a route: GSCO gives SMON, PACF gives ARCA, CINN
    // gives INET. On SNET the MMID is carried over as well; on the other three it is left empty.
    struct Case {
        const char* mmid;
        const char* route;
        const char* mmidAfter;
    } cases[] = {{"GSCO", "SMON", ""}, {"PACF", "ARCA", ""}, {"SNET", "SNET", "SNET"}, {"CINN", "INET", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mmid);
        box_->m_BidList.ClearRows();
        box_->m_BidList.UpdateMarketMaker(c.mmid, "10.25", "5", 'B');
        // Row -1 addresses the whole list. The selection is cleared first, so that row 0 is the
        // one selected row the handler can pick.
        box_->m_BidList.SetItemState(-1, 0, pf::LVIS_SELECTED);
        box_->m_BidList.SetItemState(0, pf::LVIS_SELECTED, pf::LVIS_SELECTED);
        // The notification is built by hand and sent to the box, so the message routing is tested
        // too. The ask list below calls its handler directly.
        pf::NMHDR hdr{};
        hdr.hwndFrom = box_->m_BidList.GetSafeHwnd();
        hdr.idFrom = IDC_SB_BID_LIST;
        hdr.code = pf::NM_DBLCLK;
        box_->SendMessage(pf::WM_NOTIFY, IDC_SB_BID_LIST, reinterpret_cast<pf::LPARAM>(&hdr));
        EXPECT_STREQ(box_->m_Settings.route, c.route);
        EXPECT_EQ(box_->m_RouteCombo.GetLBText(box_->m_RouteCombo.GetCurSel()), c.route);
        EXPECT_EQ(box_->m_strMmid, c.mmidAfter);
        EXPECT_EQ(box_->m_PriceEdit.GetWindowText(), "10.2500");
        EXPECT_DOUBLE_EQ(box_->m_dPrice, 10.25);
    }
    // A market order keeps its disabled price edit but takes the row's price.
    PickRoute("ARCA");
    PickType("MKT");
    box_->m_AskList.UpdateMarketMaker("ARCA", "10.30", "5", 'S');
    box_->m_AskList.SetItemState(0, pf::LVIS_SELECTED, pf::LVIS_SELECTED);
    // Starts at 7, so the 0 checked afterwards must have been written by the handler.
    pf::LRESULT result = 7;
    box_->OnAskListDoubleClick(nullptr, &result);
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(box_->m_PriceEdit.IsWindowEnabled());
    EXPECT_EQ(box_->m_PriceEdit.GetWindowText(), "10.3000");
}

// ---------------------------------------------------------------- stop and reserve

class StopReserveTest : public OrderEntryTest {
public:   // the tables' entries reach the fixture
    // The dialog answers OK with what `fill` sets.
    template <class D>
    void Answer(std::function<void(D&)> fill) {
        // The dialog is answered without being run: fill writes its members and OK is returned. A
        // dialog of another type is cancelled. The answer stays in force until it is replaced, so
        // a later command gets it again.
        onDialog_ = [fill](pf::ModalRequest& r) -> pf::INT_PTR {
            D* d = dynamic_cast<D*>(r.dialog);
            if (d == nullptr) return pf::IDCANCEL;
            fill(*d);
            return pf::IDOK;
        };
    }
    static void Stop(CStopOrderDlg& d, char side, const char* code, double stop, double limit = 0) {
        d.m_side = side;
        d.m_typeCode = code;
        d.m_stopPrice = stop;
        d.m_limitPrice = limit;
        // 300 differs from the pane's 100, so a frame with 300 shows that the quantity came from
        // the dialog.
        d.m_quantity = 300;
        d.m_route = "ARCA";
    }
};

TEST_F(StopReserveTest, StopsAreCheckedAgainstTheMarket) {
    box_->quote.bid = 10.00;
    box_->quote.ask = 10.10;
    SetAccount('S', 5);
    // A buy stop is held against the bid and a sell or short stop against the ask, and equality
    // passes: with 10.00 to 10.10, a buy at 10.00 and a sell at 10.10 are sent, while 9.99 and
    // 10.11 are refused.
    struct Case {
        char side;
        double stop;
        uint32_t refusal;   // 0: sent
    } cases[] = {{'B', 10.00, 0}, {'B', 9.99, IDS_BUY_STOP_BELOW_BID}, {'S', 10.10, 0},
                 {'S', 10.11, IDS_SELL_STOP_ABOVE_ASK}, {'T', 10.11, IDS_SELL_STOP_ABOVE_ASK}, {'T', 10.05, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(1, c.side) + std::to_string(c.stop));
        boxes_.clear();
        Answer<CStopOrderDlg>([c](CStopOrderDlg& d) { Stop(d, c.side, "STP", c.stop); });
        box_->OnStop();
        const auto frames = Orders();
        if (c.refusal != 0) {
            EXPECT_TRUE(frames.empty());
            ASSERT_EQ(boxes_.size(), 1u);
            const double market = c.side == 'B' ? 10.00 : 10.10;
            EXPECT_EQ(boxes_[0].text, CStockBox::FormatPriceMessage(c.refusal, c.stop, market));
            continue;
        }
        ASSERT_EQ(frames.size(), 1u);
        const auto f = Split(frames[0]);
        EXPECT_EQ(f[kCondition], "LOS");
        EXPECT_EQ(f[kSide], c.side == 'B' ? "B" : "S");
        EXPECT_EQ(f[kTradeType], c.side == 'T' ? "S" : "M");
        EXPECT_EQ(f[kQty], "300");
        EXPECT_EQ(f[kOpenClose], "ST");
    }
    // The stop price comes first in the text and the market price second, both with four decimals.
    EXPECT_NE(CStockBox::FormatPriceMessage(IDS_BUY_STOP_BELOW_BID, 9.99, 10).find("9.9900, best bidは 10.0000."),
              std::string::npos);
}

TEST_F(StopReserveTest, StopLimitAndCashRule) {
    box_->quote.bid = 4.0;
    box_->quote.ask = 4.1;
    // The plain buy leaves account type D at M even at 4.99. The buy stop does not look at the
    // type, so 4.5 under the threshold of 5 goes out as C.
    SetAccount('D', 5);
    Answer<CStopOrderDlg>([](CStopOrderDlg& d) { Stop(d, 'B', "STL", 4.5, 4.6); });
    box_->OnStop();
    const auto frames = Orders();
    ASSERT_EQ(frames.size(), 1u);
    const auto f = Split(frames[0]);
    EXPECT_EQ(f[kCondition], "LMT");
    // The price field holds the stop, 4.5, and the stop field holds the limit, 4.6.
    EXPECT_EQ(f[kPrice], "4.5000");
    EXPECT_EQ(f[kStop], "4.6000");
    EXPECT_EQ(f[kTradeType], "C") << "a buy stop below the threshold is cash whatever the account";
}

TEST_F(StopReserveTest, TrailingSellStartsAtTheBid) {
    box_->quote.bid = 10.0;
    box_->quote.ask = 10.2;
    Answer<CStopOrderDlg>([](CStopOrderDlg& d) {
        Stop(d, 'S', "TRL", 0);
        // Start price kind 1 takes the bid, so the frame's price is 10.0000 and its stop field
        // carries the trailing distance of 0.10.
        d.m_startPriceKind = 1;
        d.m_dollarFlag = 1;
        d.m_trailAmount = 0.10;
    });
    box_->OnStop();
    const auto frames = Orders();
    ASSERT_EQ(frames.size(), 1u);
    const auto f = Split(frames[0]);
    EXPECT_EQ(f[kCondition], "TSS");
    EXPECT_EQ(f[kPrice], "10.0000");
    EXPECT_EQ(f[kStop], "0.1000");
    EXPECT_EQ(f[kRight], "P");
    auto entry = engine_->GetWorkingOrders()->FindEntry(box_->m_strServerOrderId);
    ASSERT_NE(entry, nullptr);
    // The ticket remembers both sides of the market at the moment of sending.
    EXPECT_DOUBLE_EQ(entry->GetNewest()->GetTrailLastBid(), 10.0);
    EXPECT_DOUBLE_EQ(entry->GetNewest()->GetTrailLastAsk(), 10.2);
}

TEST_F(StopReserveTest, OcoTargetIsCheckedAndCarried) {
    box_->quote.bid = 10.0;
    box_->quote.ask = 10.2;
    // A buy target may equal the ask of 10.20 but not exceed it, so 10.21 is refused before
    // anything is sent.
    for (double target : {10.21, 10.20}) {
        boxes_.clear();
        Answer<CStopOrderDlg>([target](CStopOrderDlg& d) {
            Stop(d, 'B', "OCO", 10.5);
            d.m_targetPrice = target;
            d.m_targetType = "LMT";
            d.m_targetLimitPrice = 10.19;
        });
        box_->OnStop();
        const auto frames = Orders();
        if (target > 10.2) {
            EXPECT_TRUE(frames.empty());
            ASSERT_EQ(boxes_.size(), 1u);
            EXPECT_EQ(boxes_[0].text, CStockBox::FormatPriceMessage(IDS_BUY_TARGET_ABOVE_ASK, 10.21, 10.2));
            continue;
        }
        ASSERT_EQ(frames.size(), 1u);
        // The target travels in three tagged fields: its price, its type and its limit price.
        EXPECT_NE(frames[0].find(",?16=10.2000,?17=LMT,?18=10.1900,"), std::string::npos) << frames[0];
        EXPECT_EQ(Split(frames[0])[kCondition], "OCO");
    }
}

TEST_F(StopReserveTest, StopOpensWithoutAPaneRouteWhileRoutesExistAndCancelSendsNothing) {
    box_->m_Settings.route[0] = '\0';
    box_->OnStop();
    // The dialog carries a route of its own, so a blank one in the pane does not prevent it from
    // opening. No answer is set, so it is cancelled and nothing is sent.
    EXPECT_EQ(dialogs_, 1);
    EXPECT_TRUE(boxes_.empty());
    EXPECT_TRUE(Orders().empty());
    SetAvailableRoutes({});
    box_->OnStop();
    // Still 1: with no routes at all, the refusal comes before the dialog opens.
    EXPECT_EQ(dialogs_, 1);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, Msg(IDS_ROUTE_UNAVAILABLE));
}

TEST_F(StopReserveTest, ReserveOnArcaIsOneExchangeOrderAndElsewhereTheClientHoldsTheRest) {
    auto reserve = [](const char* route) {
        return [route](CReserveOrderDlg& d) {
            d.m_side = 'B';
            d.m_route = route;
            d.m_typeText = "LMT";
            d.m_qualifier = "ANY";
            d.m_tifLetter = 'D';
            d.m_price = 10.0;
            d.m_reserveQuantity = 1000;
            d.m_displayQuantity = 100;
        };
    };
    Answer<CReserveOrderDlg>(reserve("ARCA"));
    box_->OnReserve();
    auto frames = Orders();
    ASSERT_EQ(frames.size(), 1u);
    auto f = Split(frames[0]);
    // On ARCA the full 1000 goes out as one order with the 100 to be shown in a tagged field, and
    // the client holds nothing back.
    EXPECT_EQ(f[kCondition], "RSL");
    EXPECT_EQ(f[kQty], "1000");
    EXPECT_NE(frames[0].find(",?14=100,"), std::string::npos) << frames[0];
    EXPECT_EQ(engine_->GetReserveOrders()->Count(), 0);

    Answer<CReserveOrderDlg>(reserve("NITE"));
    box_->OnReserve();
    frames = Orders();
    ASSERT_EQ(frames.size(), 1u);
    f = Split(frames[0]);
    EXPECT_EQ(f[kCondition], "LMT");
    EXPECT_EQ(f[kQty], "100");
    EXPECT_EQ(f[kRoute], "NITE");
    // Elsewhere the shown 100 goes out as an ordinary limit order. The other 900 are held under
    // that order's reference, which links them to the part at the market.
    auto held = engine_->GetReserveOrders()->FindEntry(box_->m_strServerOrderId);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->GetNewest()->GetQuantity(), 900);
    EXPECT_EQ(held->GetNewest()->GetLastFill(), 100);
}

TEST_F(StopReserveTest, ReserveShortFollowsTheShortRules) {
    SetAccount('S', 5);
    box_->quote.shortStatus = 'T';
    Answer<CReserveOrderDlg>([](CReserveOrderDlg& d) {
        d.m_side = 'T';
        d.m_route = "ARCA";
        d.m_typeText = "LMT";
        d.m_qualifier = "ANY";
        d.m_price = 10.0;
        d.m_reserveQuantity = 500;
        d.m_displayQuantity = 100;
    });
    box_->OnReserve();
    EXPECT_TRUE(Orders().empty());
    EXPECT_EQ(Status(), Msg(IDS_NOT_SHORTABLE));

    // The dialog answer set above is still in force. Now the symbol can be shorted, and downtick
    // mode 1 lifts the price from 10.00 to one cent above the bid, 10.01.
    box_->quote.shortStatus = ' ';
    box_->quote.bid = 10.0;
    box_->quote.downtick = 1;
    box_->m_Settings.downtickMode = 1;
    box_->OnReserve();
    const auto frames = Orders();
    ASSERT_EQ(frames.size(), 1u);
    const auto f = Split(frames[0]);
    EXPECT_EQ(f[kPrice], "10.0100");
    EXPECT_EQ(f[kSide], "S");
    EXPECT_EQ(f[kTradeType], "S");
}

// ---------------------------------------------------------------- the order gate

// Every order entry of the box against every refusal of the gate: the box says why, nothing
// is queued, no order or cancel version stays behind, and nothing goes once the connection and
// the log-in data are back. With the gate open each entry sends, so every row reaches a send.
TEST_F(StopReserveTest, EveryEntryIsRefusedByEveryGateConditionAndNothingGoesLater) {
    using Entry = test_support::GateEntryOf<StopReserveTest>;
    // The key text must match the template that arrange puts into the hotkey list, which is made
    // for F5 as well.
    auto key = [](void (CStockBox::*command)()) {
        return [command](StopReserveTest& t) {
            t.box_->m_strKeyText = "F5";
            (t.box_.get()->*command)();
        };
    };
    // Sets the dialog answer without opening the dialog. Start price kind 3 takes the custom start
    // price, so a trailing stop begins at the given price too, and 0 gives an order priced at
    // zero.
    auto stop = [](const char* code, double price) {
        return [code, price](StopReserveTest& t) {
            t.Answer<CStopOrderDlg>([code, price](CStopOrderDlg& d) {
                Stop(d, 'S', code, price);
                d.m_startPriceKind = 3;
                d.m_customStartPrice = price;
                d.m_trailAmount = 0.1;
            });
        };
    };
    auto reserve = [](const char* route, double price) {
        return [route, price](StopReserveTest& t) {
            t.Answer<CReserveOrderDlg>([route, price](CReserveOrderDlg& d) {
                d.m_side = 'B';
                d.m_route = route;
                d.m_typeText = "LMT";
                d.m_qualifier = "ANY";
                d.m_tifLetter = 'D';
                d.m_price = price;
                d.m_reserveQuantity = 1000;
                d.m_displayQuantity = 100;
            });
        };
    };
    auto level2Row = [](const char* price) {
        return [price](StopReserveTest& t) {
            t.box_->m_BidList.ClearRows();
            t.box_->m_BidList.UpdateMarketMaker("ARCA", price, "5", 'B');
            t.box_->m_BidList.SetItemState(0, pf::LVIS_SELECTED, pf::LVIS_SELECTED);
        };
    };
    // A template offset that drives any base price below 0.
    auto offsetBelowZero = [](StopReserveTest&) {
        // With a dollar offset of 20 to be taken off, a base of 10.00 ends at -10.00. The template
        // at the front of the list is changed in place, so arrange must have put one there first.
        CAccelOrderOb& t = *g_HotkeyOrderList.front();
        t.SetPlus(0);
        t.SetMinus(1);
        t.SetDollarMode(1);
        t.SetDollarOffset(20);
    };
    // A row has a name, the action that sends and, where there is one, the step that makes the
    // price zero or below. The stop and reserve actions set a good dialog answer only when none is
    // set yet, so the answer with price 0 chosen by that step is not overwritten.
    const std::vector<Entry> entries = {
        {"Buy", [](StopReserveTest& t) { t.box_->m_BuyButton.Click(); }, [](StopReserveTest& t) { t.Pane("0"); }},
        {"Sell", [](StopReserveTest& t) { t.box_->m_SellButton.Click(); }, [](StopReserveTest& t) { t.Pane("0"); }},
        {"Short", [](StopReserveTest& t) { t.box_->m_ShortButton.Click(); }, [](StopReserveTest& t) { t.Pane("0"); }},
        {"Level II click, then Buy",
         [level2Row](StopReserveTest& t) {
             // A row is added just when the list is empty, the state in which arrange leaves it.
             if (t.box_->m_BidList.GetRowCount() == 0) level2Row("10.0000")(t);
             t.box_->OnBidListDoubleClick(nullptr, nullptr);
             // Under a server lock the click greys the buttons: the handler behind Buy is asked.
             t.box_->OnBuy();
         },
         nullptr},
        {"hotkey buy", key(&CStockBox::OnHotkeyBuy), offsetBelowZero},
        {"hotkey sell", key(&CStockBox::OnHotkeySell), offsetBelowZero},
        {"hotkey short", key(&CStockBox::OnHotkeyShort), offsetBelowZero},
        {"sell all longs hotkey", key(&CStockBox::OnSellAllLongs), offsetBelowZero},
        {"buy all shorts hotkey", key(&CStockBox::OnBuyAllShorts), offsetBelowZero},
        {"exit all hotkey", key(&CStockBox::OnExitAllPositions), offsetBelowZero},
        {"Stop (stop loss)", [stop](StopReserveTest& t) { if (!t.onDialog_) stop("STP", 9.5)(t); t.box_->m_StopButton.Click(); },
         stop("STP", 0)},
        {"Stop (trailing)", [stop](StopReserveTest& t) { if (!t.onDialog_) stop("TRL", 9.5)(t); t.box_->m_StopButton.Click(); },
         stop("TRL", 0)},
        {"stop hotkey", [stop](StopReserveTest& t) { if (!t.onDialog_) stop("STP", 9.5)(t); t.box_->OnStopHotkey(); },
         stop("STP", 0)},
        {"Reserve (held by the client)",
         [reserve](StopReserveTest& t) { if (!t.onDialog_) reserve("NITE", 10)(t); t.box_->m_ReserveButton.Click(); },
         reserve("NITE", 0)},
        {"Reserve (held by the exchange)",
         [reserve](StopReserveTest& t) { if (!t.onDialog_) reserve("ARCA", 10)(t); t.box_->m_ReserveButton.Click(); },
         reserve("ARCA", 0)},
        {"reserve hotkey", [reserve](StopReserveTest& t) { if (!t.onDialog_) reserve("NITE", 10)(t); t.box_->OnReserveHotkey(); },
         reserve("NITE", 0)},
        {"Cancel", [](StopReserveTest& t) { t.box_->m_CancelButton.Click(); }, nullptr},
        {"cancel last hotkey", key(&CStockBox::OnCancelLastHotkey), nullptr},
        {"cancel first hotkey", key(&CStockBox::OnCancelFirstHotkey), nullptr},
        {"cancel all hotkey", key(&CStockBox::OnCancelAllHotkey), nullptr},
        {"cancel box orders hotkey", key(&CStockBox::OnCancelBoxOrdersHotkey), nullptr},
        {"cancel-replace hotkey", key(&CStockBox::OnCancelReplaceHotkey), nullptr},
    };
    // The state every cell starts from: a short-capable account, a long and a short position,
    // one working buy of the box, a hotkey template and no dialog answer yet.
    test_support::GateTable table;
    table.entries = test_support::BindGateEntries(*this, entries);
    table.arrange = [this] {
        SetUp_Reset();
        // Follows SetUp_Reset, which puts the account back to M, and precedes the route rules,
        // which read the account type to decide on the Short button.
        SetAccount('S', 5.0);
        // What the box does when a lock is lifted: the order buttons are enabled again.
        box_->ReapplyRouteRules();
        // The hotkey switch and both gates of the box are opened, so that a hotkey is not held
        // back before it meets the condition under test.
        g_HotkeysEnabled.store(1);
        box_->m_nHotkeyGate = 1;
        box_->m_nOrderHotkeyGate = 1;
        box_->quote.ask = 10.01;
        box_->m_BidList.ClearRows();
        onDialog_ = nullptr;
        engine_->GetReserveOrders()->Remove(box_->m_strServerOrderId);
        // A new template for each cell, because the step for prices below zero alters the one in
        // the list.
        g_HotkeyOrderList.clear();
        auto tmpl = test_support::AskLimitTemplate("F5");
        tmpl->SetRoute("ARCA");
        tmpl->SetQualifier("ANY");
        g_HotkeyOrderList.push_back(std::move(tmpl));
        for (auto [list, qty, type] : {std::tuple{engine_->GetStockCashLongs(), 300, 'C'},
                                       std::tuple{engine_->GetStockShorts(), 200, 'S'}}) {
            // The position is removed before it is built again, so tranches from an earlier cell
            // do not pile up beside the new one. The long side ends at 300 shares and the short
            // side at 200.
            list->RemovePosition("USMSFT");
            CPositionTranche tr;
            tr.price = 10;
            tr.quantity = qty;
            tr.kind = 'S';
            tr.tradeType = type;
            tr.SetOpenClose("OP");
            list->AddTranche(tr, "USMSFT");
            list->SetQuantity("USMSFT", qty);
            list->SetAveragePrice("USMSFT", 10);
            list->SetBid("USMSFT", 9.99);
            list->SetAsk("USMSFT", 10.01);
            list->SetLastPrice("USMSFT", 10);
        }
        COrderTicket w;
        w.SetOrderKind('S');
        w.SetSymbol("USMSFT");
        w.SetSide('B');
        w.SetTradeType('M');
        w.SetPrice(9.5);
        w.SetQuantity(100);
        w.SetUnfilledQty(100);
        w.SetTradeCondition("LMT");
        w.SetRoute("ARCA");
        w.SetTIFType('D');
        w.SetSendTime("12-14-2026 09:00:00");
        w.SetStatus('S');
        w.SetOrderId("5001");
        engine_->GetWorkingOrders()->AddFront(w, "5001");
        // The box takes the prepared order for its own, which gives the Cancel button something to
        // cancel although no buy was sent.
        box_->m_strServerOrderId = "5001";
        // Comes last, to drop the frames that the steps above may have queued.
        test_support::TakeQueuedOrders();
    };
    table.said = [this] {
        // Some refusals go to the status line and others to a message box, so both are joined: a
        // status of x and one box saying y give x|y.
        std::string said = Status();
        for (const Shown& b : boxes_) said += "|" + b.text;
        return said;
    };
    table.pump = [this] { loop_.PumpPending(); };
    table.working = [this] { return engine_->GetWorkingOrders().get(); };
    table.keeps = [this](const test_support::GateRefusal&, const test_support::GateEntry&) {
        // A refused reserve order must not leave its remainder behind, such as the 900 of 1000
        // that the client holds when 100 are shown.
        return [this] { EXPECT_EQ(engine_->GetReserveOrders()->Count(), 0); };
    };
    // The cancel-replace hotkey's dialog is answered Cancel.
    table.sendsWhenOpen = [](const test_support::GateEntry& e) { return e.name != "cancel-replace hotkey"; };
    test_support::RunGateTable(table);
}

}  // namespace
