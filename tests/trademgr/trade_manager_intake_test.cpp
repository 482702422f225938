// The trade manager's intake and drain: each internal message reaches its page or pane, order
// messages queued before the view is ready survive a full ring (quotes do not), and the quotes
// of held symbols keep the position lists and the Last, Currency, Cost, P&L and %P&L cells
// current, with the futures formats, tick factors and zero guards.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "net/SendQueue.h"
#include "net/Subscriptions.h"
#include "platform/ui/doc/Frame.h"
#include "shell/controls/FractionPrice.h"
#include "shell/controls/SessionState.h"
#include "tests/support/DataWindowTest.h"
#include "trademgr/TradeManager.h"
#include "trademgr/TradeManagerDoc.h"
#include "trademgr/TradeMgrKinds.h"
#include "trademgr/TradeMgrSheet.h"
#include "trading/PositionList.h"
#include "trading/TradeEngine.h"
#include "trading/WindowMessages.h"

namespace {

using namespace std::string_literals;

class TradeManagerIntakeTest : public test_support::DataWindowTest {
protected:
    TradeManagerIntakeTest() : DataWindowTest(31831, "TradeManagerIntakeTest") {}
    void RegisterKinds() override {
        RegisterTradeMgrKinds();
        g_OptionSubscriptions.Clear();
    }
    void SetUp() override {
        DataWindowTest::SetUp();
        CTradeManager::ForgetClosedNames();
        ForgetFuturesNotations();
        engine_ = std::make_unique<CTradeEngine>();
        g_TradeEngine = engine_.get();
        g_ServerLock.store(0);
    }
    void TearDown() override {
        DataWindowTest::TearDown();
        g_TradeEngine = nullptr;
        engine_.reset();
        g_OptionSubscriptions.Clear();
        g_ServerLock.store(0);
        CTradeManager::ForgetClosedNames();
    }

    static CTradeManager* View() {
        CWindowRegistry& reg = GetWindowRegistry(WindowKind::TradeManager);
        pf::CsGuard g(reg.Lock());
        return dynamic_cast<CTradeManager*>(reg.WindowAtLocked(0));
    }
    CTradeManager* Open() { return OpenWindowWithinLimit(WindowKind::TradeManager) == 1 ? View() : nullptr; }

    // Every hook writes one line to calls_.
    void Record(CTradeManager& v) {
        CTradeIntakeHooks& h = v.IntakeHooks();
        auto s = [](std::string_view t) { return std::string(t); };
        h.replaceOrderRow = [this, s](std::string_view t, std::string_view n, std::string_view o, char st) {
            calls_.push_back("replace " + s(t) + "|" + s(n) + "|" + s(o) + "|" + st);
        };
        h.updateOrderRow = [this, s](std::string_view t, std::string_view id, char st, int keep) {
            calls_.push_back("update " + s(t) + "|" + s(id) + "|" + st + "|" + std::to_string(keep));
        };
        h.appendOrderRow = [this, s](std::string_view t, std::string_view id, char st, int keep) {
            calls_.push_back("append " + s(t) + "|" + s(id) + "|" + st + "|" + std::to_string(keep));
        };
        h.clearOpenOrders = [this] { calls_.push_back("clear open"); };
        h.addActivityRow = [this](const COrderRow& r) { calls_.push_back("activity " + r.orderId); };
        h.appendActivityRow = [this](const COrderRow& r) { calls_.push_back("activity end " + r.orderId); };
        h.clearActivityRows = [this] { calls_.push_back("clear activity"); };
        h.fillAutoOrderList = [this] { calls_.push_back("fill auto"); };
        h.setAutoOrderTradeId = [this, s](std::string_view o, std::string_view n) {
            calls_.push_back("auto id " + s(o) + "|" + s(n));
        };
        h.removeAutoOrder = [this, s](std::string_view id) { calls_.push_back("auto remove " + s(id)); };
        h.reduceReserveOrder = [this, s](std::string_view o, std::string_view n) {
            calls_.push_back("reserve " + s(o) + "|" + s(n));
        };
        h.setAutoOrderPrice = [this, s](std::string_view id, std::string_view p) {
            calls_.push_back("auto price " + s(id) + "|" + s(p));
        };
        h.addAutoOrder = [this](std::string_view m) { calls_.push_back("auto add " + std::to_string(m.size())); };
        h.setCancelButtonsEnabled = [this](bool on) { calls_.push_back(on ? "cancel on" : "cancel off"); };
    }

    static void Send(CTradeManager& v, const std::string& m) {
        short n = static_cast<short>(m.size());
        v.OnServerMessage(m.data(), &n, 0);
    }
    // Sends and drains at once (the posted WM_TRADE_DATA then finds the ring empty).
    static void Apply(CTradeManager& v, const std::string& m) {
        Send(v, m);
        v.DrainTradeMessages();
    }

    static void Hold(const std::shared_ptr<CPositionList>& list, const char* symbol, int quantity, double average,
                     char kind = 'S') {
        CPositionTranche t;
        t.quantity = quantity;
        t.price = average;
        t.kind = kind;
        ASSERT_TRUE(list->AddTranche(t, symbol));
        list->SetQuantity(symbol, quantity);
        list->SetAveragePrice(symbol, average);
    }

    static std::string Row(COrderRow r, uint8_t type, const std::string& id) {
        r.type = type;
        r.status = 'S';
        r.symbol = "USAAPL";
        r.quantity = "100";
        r.orderId = id;
        return WriteOrderRow(r);
    }
    // A Level I of 26 fields; `extended` adds the 0x04 marker.
    static std::string Level1(const std::string& key, const std::string& code, const std::string& last,
                              const std::string& bid, const std::string& ask, bool extended,
                              const std::string& tickSize = "", const std::string& tickValue = "",
                              const std::string& currency = "") {
        std::vector<std::string> f(26);
        f[0] = key;
        f[1] = code;
        f[6] = last;
        f[7] = bid;
        f[8] = ask;
        f[17] = tickSize;
        f[19] = tickValue;
        f[25] = currency;
        std::string m = "\x01" "6";
        for (size_t i = 0; i < f.size(); ++i) m += (i ? "," : "") + f[i];
        if (extended) m += '\x04';
        return m + '\x03';
    }
    static std::string BidAsk(const std::string& key, char cls, const std::string& bid, const std::string& ask) {
        return "\x01" "3"s + key + ",  " + cls + "," + bid + ",100," + ask + ",200\x03";
    }
    static std::string Trade(const std::string& key, char cls, const std::string& price) {
        return "\x01" "22"s + key + ",  " + cls + "," + price + "\x03";
    }
    static int FindRow(pf::ListCtrl& list, const char* side, const char* shown) {
        for (int i = 0; i < list.GetItemCount(); ++i)
            if (list.GetItemText(i, 0) == side && list.GetItemText(i, 1) == shown) return i;
        return -1;
    }
    // Columns Currency, Cost, Last, P&L, %P&L, Bid, Ask of a row.
    static std::vector<std::string> Cells(pf::ListCtrl& list, int row) {
        std::vector<std::string> out;
        for (int c = 5; c <= 11; ++c) out.push_back(list.GetItemText(row, c));
        return out;
    }

    std::unique_ptr<CTradeEngine> engine_;
    std::vector<std::string> calls_;
};

TEST_F(TradeManagerIntakeTest, EachInternalMessageReachesItsPageOrPane) {
    CTradeManager* v = Open();
    ASSERT_NE(v, nullptr);
    Record(*v);
    pf::ListCtrl& log = v->GetSheet()->m_page1.m_list;
    const int logRows = log.GetItemCount();

    COrderRow r;
    const std::vector<std::pair<std::string, std::string>> cases = {
        {WriteOrderIdChange({"changed", "T2", "T1", 'S'}), "replace changed|T2|T1|S"},
        {WriteOpenOrderChange({kWmOpenOrderChange, "BUY 100", "T3", 'S', 100}), "update BUY 100|T3|S|100"},
        {WriteOpenOrderChange({kWmListedOpenOrder, "SELL 5", "T4", 'E', 0}), "append SELL 5|T4|E|0"},
        {Row(r, kWmEndRow, "T5"), "activity T5"},
        {Row(r, kWmListedEndedOrder, "T6"), "activity end T6"},
        {WriteSignal(kWmReserveOrders), "fill auto"},
        {"\x01\x14\x03", "fill auto"},
        {WriteAutoOrderIdChange({"K1", "K2"}), "auto id K1|K2"},
        {WriteAutoOrderRemove("K3"), "auto remove K3"},
        {WriteReserveContinues({"R1", "R2"}), "reserve R1|R2"},
        {"\x01\x18,K4,12.5000,\x03", "auto price K4|12.5000"},
        {"\x01\x13\x03", ""},
    };
    for (const auto& [message, expected] : cases) {
        calls_.clear();
        Apply(*v, message);
        EXPECT_EQ(calls_, expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{expected})
            << static_cast<int>(message[1]);
    }

    // 0x1C hands the whole message over.
    CAutoOrderRow add;
    add.side = 'B';
    add.symbol = "USAAPL";
    const std::string addMessage = WriteAutoOrderAdd(add);
    calls_.clear();
    Apply(*v, addMessage);
    EXPECT_EQ(calls_, std::vector<std::string>{"auto add " + std::to_string(addMessage.size())});

    // Order rows: 4 on top of the trade log, 25 at its end.
    Apply(*v, Row(r, kWmOrderRow, "T7"));
    Apply(*v, Row(r, kWmListedOrder, "T8"));
    ASSERT_EQ(log.GetItemCount(), logRows + 2);
    EXPECT_EQ(log.GetItemText(0, 17), "T7");
    EXPECT_EQ(log.GetItemText(logRows + 1, 17), "T8");

    // '!' acts on the lock as it is when drained: on disables, off enables; nothing else.
    calls_.clear();
    g_ServerLock.store(1);
    Apply(*v, "\x01!L\x03");
    g_ServerLock.store(0);
    for (const std::string& m : WriteServerLockOff()) Apply(*v, m);
    EXPECT_EQ(calls_, (std::vector<std::string>{"cancel off", "cancel on", "cancel on"}));

    // The account switch empties the order lists of the pages and panes.
    calls_.clear();
    Apply(*v, WriteSignal(kWmAccountSwitched));
    EXPECT_EQ(calls_, (std::vector<std::string>{"clear open", "clear activity"}));
    EXPECT_EQ(log.GetItemText(0, 17), "");

    // A malformed order message is counted and dropped.
    const uint64_t bad = v->IntakeStats().malformed;
    Apply(*v, "\x01\x05only-one-field\x03");
    EXPECT_EQ(v->IntakeStats().malformed, bad + 1);
}

// The log-in's order list comes again at every log-in after a reconnect and describes the same
// orders: the trade log shows each order's listed state once, also when the page was filled
// from the working orders in between, while a fill or a cancel still adds its row.
TEST_F(TradeManagerIntakeTest, TheLogInListAtAReconnectAddsNoSecondRowPerOrder) {
    CTradeManager* v = Open();
    ASSERT_NE(v, nullptr);
    CTradeMgrPage1& page = v->GetSheet()->m_page1;
    pf::ListCtrl& log = page.m_list;
    ASSERT_EQ(log.GetItemCount(), 0);
    g_SelectedAccount.Set("SIM00001");
    g_OrderSnapshotStarted.store(1);
    auto server = [&](const std::string& frame) {
        short n = static_cast<short>(frame.size());
        engine_->OnOrderServerMessage(frame.data(), &n);
        v->DrainTradeMessages();
    };
    auto logIn = [&] {
        server("\x01t,TL,S,S,USAAPL,B,,5.0000,100,100,,09:30:00,600001,R600001,D,0,,C,LMT,0.0000,ARCA,,S, ,?4=USD\x03");
        server("\x01t,TL,E,E,USMSFT,S,,10.0000,50,0,,09:31:00,600002,R600002,D,0,,C,LMT,0.0000,ARCA,,S,T,?4=USD\x03");
        server("\x01t,TL,*\x03");
    };
    auto ids = [&] {
        std::vector<std::string> out;
        for (int i = 0; i < log.GetItemCount(); ++i) out.push_back(log.GetItemText(i, 17) + log.GetItemText(i, 0));
        return out;
    };
    const std::vector<std::string> listed = {"600001M", "600002E"};
    logIn();
    ASSERT_EQ(ids(), listed);
    logIn();
    EXPECT_EQ(ids(), listed);
    page.FillOrders();
    logIn();
    EXPECT_EQ(ids(), listed);

    server("\x01" "e,0,600001,R,E,5.00,40,60,0,09:40:00,ARCA,F\x03");
    logIn();
    EXPECT_EQ(ids(), (std::vector<std::string>{"600001F", "600001M", "600002E"}));
    server("\x01" "c,0,600001,R,0\x03");
    logIn();
    EXPECT_EQ(ids(), (std::vector<std::string>{"600001B", "600001F", "600001M", "600002E"}));
    g_OrderSnapshotStarted.store(0);
    g_SelectedAccount.Set("");
}

TEST_F(TradeManagerIntakeTest, OrderMessagesQueuedBeforeTheViewIsReadyAreAllAppliedInOrder) {
    CTradeManagerDoc doc;
    pf::Wnd parent;
    ASSERT_TRUE(parent.Create(nullptr, pf::RECT{0, 0, 600, 400}, 0, pf::WS_OVERLAPPEDWINDOW));
    pf::CreateContext ctx;
    ctx.m_pCurrentDoc = &doc;
    auto* view = new CTradeManager;
    ASSERT_TRUE(view->Create(&parent, pf::RECT{0, 0, 500, 300}, pf::AFX_IDW_PANE_FIRST, pf::WS_CHILD | pf::WS_VISIBLE,
                             {}, 0, &ctx));
    view->m_bAutoDelete = true;
    Record(*view);

    // 500 quotes, then 1,001 order rows: the ring holds 999, so 502 must make room.
    for (int i = 0; i < 500; ++i) Send(*view, BidAsk("USMSFT", ' ', "11.00", "11.50"));
    COrderRow r;
    for (int i = 0; i < 1001; ++i) Send(*view, Row(r, kWmEndRow, std::to_string(i)));
    loop_.PumpPending();
    EXPECT_TRUE(calls_.empty());   // nothing before the initial update

    view->OnInitialUpdate();
    ASSERT_TRUE(PumpUntil([&] { return calls_.size() == 1001; }));
    for (int i = 0; i < 1001; ++i) ASSERT_EQ(calls_[static_cast<size_t>(i)], "activity " + std::to_string(i));
    const CMessageRing::Stats st = view->Ring()->GetStats();
    EXPECT_EQ(st.droppedMarketData, 500u);
    EXPECT_EQ(st.overflowed, 2u);
    EXPECT_EQ(view->Ring()->Pending(), 0);
    parent.DestroyWindow();
    loop_.PumpPending();
}

TEST_F(TradeManagerIntakeTest, BidAndAskRecomputeThePositionRowsOfEachClass) {
    Hold(engine_->GetStockCashLongs(), "USMSFT", 100, 10.0);
    Hold(engine_->GetStockMarginLongs(), "USMSFT", 100, 12.0);
    Hold(engine_->GetStockShorts(), "FRABC", 10, 20.0);
    Hold(engine_->GetStockCashLongs(), "USZERO", 0, 0.0);
    Hold(engine_->GetOptionCashLongs(), "USOPT", 100, 10.0, 'O');
    Hold(engine_->GetOptionMarginLongs(), "USOPT", 100, 12.0, 'O');
    Hold(engine_->GetFuturesLongs(), "USESZ6", 2, 100.0, 'F');
    engine_->GetFuturesLongs()->SetTickValue("USESZ6", 12.5);
    engine_->GetFuturesLongs()->SetTickSize("USESZ6", 0.25, 1);
    Hold(engine_->GetFuturesLongs(), "USNQZ6", 2, 100.0, 'F');   // tick figures unknown
    CTradeManager* v = Open();
    ASSERT_NE(v, nullptr);
    CSheet& sheet = *v->GetSheet();
    for (uint8_t s : {kWmStockPositions, kWmOptionPositions, kWmFuturesPositions}) Apply(*v, WriteSignal(s));
    pf::ListCtrl& stocks = sheet.m_page2.m_list;
    pf::ListCtrl& options = sheet.m_page3.m_list;
    pf::ListCtrl& futures = sheet.m_page6.m_list;
    const int msft = FindRow(stocks, "L", "MSFT");
    const int abc = FindRow(stocks, "S", "FR:ABC");
    const int zero = FindRow(stocks, "L", "ZERO");
    ASSERT_GE(msft, 0);
    ASSERT_GE(abc, 0);
    ASSERT_GE(zero, 0);

    Apply(*v, BidAsk("USMSFT", ' ', "11.50", "11.60"));
    Apply(*v, BidAsk("FRABC", ' ', "18.90", "19.00"));
    Apply(*v, BidAsk("USZERO", ' ', "1.00", "1.10"));
    Apply(*v, BidAsk("USOPT", 'O', "11.50", "11.60"));
    // The futures' records named decimal prices before.
    for (const char* key : {"USESZ6", "USNQZ6"}) NoteFuturesNotation(key, "C2F");
    Apply(*v, BidAsk("USESZ6", 'F', "101", "101.25"));
    Apply(*v, BidAsk("USNQZ6", 'F', "101", "101.25"));

    struct Case {
        pf::ListCtrl* list;
        int row;
        std::vector<std::string> cells;   // Currency, Cost, Last, P&L, %P&L, Bid, Ask
    };
    const std::string usd = stocks.GetItemText(msft, 5);
    const std::vector<Case> cases = {
        // Cash 100 at 10 and margin 100 at 12 against a bid of 11.50.
        {&stocks, msft, {usd, "11.0000", stocks.GetItemText(msft, 7), "100.0000", "4.5455", "11.50", "11.60"}},
        // Short 10 at 20 against an ask of 19: the key FRABC shows as FR:ABC.
        {&stocks, abc, {stocks.GetItemText(abc, 5), "20.0000", stocks.GetItemText(abc, 7), "10.0000", "5.0000",
                        "18.90", "19.00"}},
        // No cost: Cost and %P&L stay blank, never inf or nan.
        {&stocks, zero, {stocks.GetItemText(zero, 5), "", stocks.GetItemText(zero, 7), "0.0000", "", "1.00", "1.10"}},
        // Options: P&L per contract of 100, %P&L from the price difference.
        {&options, FindRow(options, "L", "OPT"),
         {options.GetItemText(FindRow(options, "L", "OPT"), 5), "11.0000",
          options.GetItemText(FindRow(options, "L", "OPT"), 7), "10000.0000", "4.5455", "11.50", "11.60"}},
        // Futures: (202 - 200) x 12.5 / 0.25; %P&L 2 / 200 unscaled.
        {&futures, FindRow(futures, "L", "ESZ6"),
         {futures.GetItemText(FindRow(futures, "L", "ESZ6"), 5), "100.0000000",
          futures.GetItemText(FindRow(futures, "L", "ESZ6"), 7), "100.0000000", "1.0000000", "101.0000000",
          "101.2500000"}},
        // Tick figures not known (-1): no factor.
        {&futures, FindRow(futures, "L", "NQZ6"),
         {futures.GetItemText(FindRow(futures, "L", "NQZ6"), 5), "100.0000000",
          futures.GetItemText(FindRow(futures, "L", "NQZ6"), 7), "2.0000000", "1.0000000", "101.0000000",
          "101.2500000"}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        ASSERT_GE(cases[i].row, 0) << i;
        EXPECT_EQ(Cells(*cases[i].list, cases[i].row), cases[i].cells) << i;
    }
    EXPECT_DOUBLE_EQ(engine_->GetStockMarginLongs()->GetPosition("USMSFT")->bid, 11.5);

    // A bid of 0 leaves the long row's figures and Bid cell; only the Ask cell changes.
    Apply(*v, BidAsk("USMSFT", ' ', "0", "11.70"));
    EXPECT_EQ(stocks.GetItemText(msft, 8), "100.0000");
    EXPECT_EQ(stocks.GetItemText(msft, 10), "11.50");
    EXPECT_EQ(stocks.GetItemText(msft, 11), "11.70");
}

TEST_F(TradeManagerIntakeTest, LevelOneAndTradesFollowEachFuturesFormat) {
    Hold(engine_->GetFuturesShorts(), "USZBZ6", 1, 110.0, 'F');   // 32nds, held only short
    Hold(engine_->GetFuturesLongs(), "USCLZ6", 1, 70.0, 'F');     // decimal
    Hold(engine_->GetStockCashLongs(), "DEBAY", 10, 50.0);
    CTradeManager* v = Open();
    ASSERT_NE(v, nullptr);
    CSheet& sheet = *v->GetSheet();
    for (uint8_t s : {kWmStockPositions, kWmFuturesPositions}) Apply(*v, WriteSignal(s));
    pf::ListCtrl& futures = sheet.m_page6.m_list;
    pf::ListCtrl& stocks = sheet.m_page2.m_list;
    const int zb = FindRow(futures, "S", "ZBZ6");
    const int cl = FindRow(futures, "L", "CLZ6");
    const int bay = FindRow(stocks, "L", "DE:BAY");
    ASSERT_GE(zb, 0);
    ASSERT_GE(cl, 0);
    ASSERT_GE(bay, 0);
    auto shorts = engine_->GetFuturesShorts();
    auto longs = engine_->GetFuturesLongs();

    // Extended Level I in 32nds: format, tick size 1/32, tick value and currency stored; prices
    // read as fractions.
    Apply(*v, Level1("USZBZ6", " cF", "11016", "11008", "11024", true, "", "31.25", "TUSD"));
    char code = 0;
    EXPECT_EQ(shorts->GetPriceFormat("USZBZ6", code), 1);
    EXPECT_EQ(code, 'c');
    EXPECT_DOUBLE_EQ(shorts->GetTickSize("USZBZ6"), 0.03125);
    EXPECT_DOUBLE_EQ(shorts->GetTickValue("USZBZ6"), 31.25);
    EXPECT_DOUBLE_EQ(shorts->GetPosition("USZBZ6")->ask, 110.75);
    EXPECT_EQ(futures.GetItemText(zb, 5), "USD");
    EXPECT_EQ(futures.GetItemText(zb, 7), "110.5000000");
    // Short 1 at 110 against 110.75: -0.75 x 31.25 / (1/32); %P&L -0.75 / 110 unscaled.
    EXPECT_EQ(futures.GetItemText(zb, 8), "-750.0000000");
    EXPECT_EQ(futures.GetItemText(zb, 9), "-0.6818182");

    // A trade for the position held only short takes the short list's 32nds.
    Apply(*v, Trade("USZBZ6", 'F', "11116"));
    EXPECT_EQ(futures.GetItemText(zb, 7), "111.5000000");
    EXPECT_DOUBLE_EQ(shorts->GetPosition("USZBZ6")->last, 111.5);
    // A plain Level I with a last of 0 keeps the Last cell; its prices still read as 32nds.
    Apply(*v, Level1("USZBZ6", " cF", "0", "11100", "11108", false));
    EXPECT_EQ(futures.GetItemText(zb, 7), "111.5000000");
    EXPECT_DOUBLE_EQ(shorts->GetPosition("USZBZ6")->ask, 111.25);

    // Fraction code 'a': decimal prices with tick size 1/8, stored as decimal.
    Apply(*v, Level1("USCLZ6", " aF", "71.5", "71.25", "71.75", true, "0.01", "10", "USD"));
    EXPECT_EQ(longs->GetPriceFormat("USCLZ6", code), 0);
    EXPECT_DOUBLE_EQ(longs->GetTickSize("USCLZ6"), 0.125);
    EXPECT_EQ(futures.GetItemText(cl, 7), "71.5000000");
    // Any other code: the tick size of field 17.
    Apply(*v, Level1("USCLZ6", "  F", "71.5", "71.25", "71.75", true, "0.01", "10", "USD"));
    EXPECT_DOUBLE_EQ(longs->GetTickSize("USCLZ6"), 0.01);
    // Long 1 at 70 against 71.25: 1.25 x 10 / 0.01.
    EXPECT_EQ(futures.GetItemText(cl, 8), "1250.0000000");

    // '*' changes nothing; without the marker currency and tick figures stay.
    Apply(*v, Level1("USCLZ6", "* F", "99", "99", "99", true, "0.5", "1", "EUR"));
    EXPECT_EQ(futures.GetItemText(cl, 7), "71.5000000");
    Apply(*v, Level1("USCLZ6", "  F", "72", "71.5", "72.5", false, "0.5", "1", "EUR"));
    EXPECT_EQ(futures.GetItemText(cl, 5), "USD");
    EXPECT_DOUBLE_EQ(longs->GetTickSize("USCLZ6"), 0.01);
    EXPECT_DOUBLE_EQ(longs->GetTickValue("USCLZ6"), 10.0);
    EXPECT_EQ(futures.GetItemText(cl, 7), "72.0000000");

    // A stock of another market: the marker brings its status and currency.
    Apply(*v, Level1("DEBAY", "X  ", "52.10", "52.00", "52.20", true, "", "", "TEUR"));
    EXPECT_EQ(stocks.GetItemText(bay, 5), "EUR");
    EXPECT_EQ(stocks.GetItemText(bay, 7), "52.10");
    EXPECT_EQ(stocks.GetItemText(bay, 8), "20.0000");
    EXPECT_EQ(engine_->GetStockCashLongs()->GetPosition("DEBAY")->quoteStatus, 'X');
}

}  // namespace
