// The account manager: its ".acc" document byte for byte, the worker's handling of quotes
// (position lists and the account recomputation) and of account messages (which pages are
// refreshed), and the window headless: subscriptions, the limit of one, the hand-over of page
// refreshes to the user-interface thread and closing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "net/Dispatcher.h"
#include "net/SendQueue.h"
#include "net/Subscriptions.h"
#include "shell/controls/FractionPrice.h"
#include "shell/controls/SessionState.h"
#include "tests/support/DataWindowTest.h"
#include "tests/support/WaitUntil.h"
#include "trademgr/AccountManager.h"
#include "trademgr/AccountManagerDoc.h"
#include "trademgr/AccountManagerFeed.h"
#include "trademgr/AccountMgrSheet.h"
#include "trademgr/TradeMgrKinds.h"
#include "trading/AccountRecord.h"
#include "trading/TradeEngine.h"

namespace {

using namespace std::string_literals;

// ---------------------------------------------------------------- the document

TEST(AccountManagerDocTest, FileIsOneInt32AndDamagedFilesAreRefused) {
    CAccountManagerDoc doc;
    EXPECT_EQ(doc.StoreToBytes(), (std::vector<uint8_t>{0, 0, 0, 0}));
    // Little-endian: the bytes 01 00 00 00 read as 1, and storing the document again must give
    // back the same four bytes.
    const std::vector<uint8_t> file = {1, 0, 0, 0};
    std::string err;
    ASSERT_TRUE(doc.LoadFromBytes(file, &err)) << err;
    EXPECT_EQ(doc.Settings().alwaysOnTop, 1);
    EXPECT_EQ(doc.StoreToBytes(), file);
    // Empty, one byte short and one byte long: the length must be exactly four, so a trailing byte
    // is refused as well as a missing one.
    for (const std::vector<uint8_t>& bad :
         {std::vector<uint8_t>{}, std::vector<uint8_t>{1, 0, 0}, std::vector<uint8_t>{1, 0, 0, 0, 0}}) {
        CAccountManagerDoc d;
        // 7 is neither the default nor a number in the damaged files, so a refused load that reset
        // the flag or wrote part of it would show.
        d.Settings().alwaysOnTop = 7;
        EXPECT_FALSE(d.LoadFromBytes(bad, &err)) << bad.size();
        EXPECT_EQ(d.Settings().alwaysOnTop, 7);
    }
}

// ---------------------------------------------------------------- frames

std::string Level1(const std::string& key, const std::string& code, const std::string& last, const std::string& bid,
                   const std::string& ask, bool full = true, const std::string& tickValue = "") {
    // Fields count from 0 at the symbol key and the unset ones go out empty, so the positions the
    // parser relies on hold: 6 last, 7 bid, 8 ask, 19 tick value, 25 currency.
    std::vector<std::string> f(26);
    f[0] = key;
    f[1] = code;
    f[6] = last;
    f[7] = bid;
    f[8] = ask;
    f[19] = tickValue;
    f[25] = "TEUR";
    // The literal is split because a hex escape takes in every hex digit after it: written as one,
    // "\x016" would be the single character 0x16. The other frame literals are split for the same
    // reason.
    std::string m = "\x01" "6";
    for (size_t i = 0; i < f.size(); ++i) m += (i ? "," : "") + f[i];
    // The 0x04 before the closing 0x03 marks a full record; without it the same fields make an
    // update.
    return m + (full ? "\x04\x03" : "\x03");
}
std::string Trade(const std::string& key, const std::string& code, const std::string& price) {
    return "\x01" "22" + key + "," + code + "," + price + ",100,\x36\x4B\x32,5000\x03";
}
// The comma after the sub-kind stays even without fields: Account('A') is 0x01, "a,A,", 0x03. The
// s suffix makes the literal a std::string, since adding a char to a plain literal would move a
// pointer instead of appending.
std::string Account(char sub, const std::string& fields = "") { return "\x01" "a,"s + sub + "," + fields + "\x03"; }

// A trade engine with positions in every list the worker writes to.
class Engine {
public:
    Engine() {
        engine_ = std::make_unique<CTradeEngine>();
        // The feed code finds its position lists and account through this global, so a test needs
        // an Engine alive before it handles a message, and just one at a time.
        g_TradeEngine = engine_.get();
        g_SelectedAccount.Set("ACC1");
    }
    // The body runs before engine_ is destroyed, so the global stops pointing at the engine while
    // it still exists.
    ~Engine() { g_TradeEngine = nullptr; }
    // Adds a tranche, then sets the list's own quantity and average price for the symbol. The
    // ASSERT needs a void function and on failure leaves only Hold: the caller goes on.
    static void Hold(const std::shared_ptr<CPositionList>& list, const char* symbol, int quantity,
                     const char* underlying = "") {
        CPositionTranche t;
        t.quantity = quantity;
        t.price = 10.0;
        t.kind = 'S';
        ASSERT_TRUE(list->AddTranche(t, symbol, underlying));
        list->SetQuantity(symbol, quantity);
        list->SetAveragePrice(symbol, 10.0);
    }
    // Stocks USIBM in all three stock lists, two calls on it (cash long and short), a futures.
    void HoldAll() {
        for (const auto& l : {engine_->GetStockCashLongs(), engine_->GetStockMarginLongs(), engine_->GetStockShorts()})
            Hold(l, "USIBM", 100);
        // The last argument names the underlying, which ties these options to USIBM quotes. The
        // quantities 1, 2 and 3 differ, so an option taken for another would change the expected
        // sums.
        Hold(engine_->GetOptionCashLongs(), "USIBMA", 1, "USIBM");
        Hold(engine_->GetOptionCashLongs(), "USIBMB", 2, "USIBM");
        Hold(engine_->GetOptionShorts(), "USIBMC", 3, "USIBM");
        Hold(engine_->GetFuturesLongs(), "USESZ6", 1);
        // What quotes taught about a futures contract's notation is kept process-wide; a USESZ6
        // quote from an earlier test must not decide how this test's price is read.
        ForgetFuturesNotations();
    }
    CAccountFigures Figures() const { return engine_->GetAccount()->Snapshot(); }
    // Lets e-> reach the trade engine while e. reaches the helpers here; through the fixture's
    // unique_ptr the same call is written (*engine_)->.
    CTradeEngine* operator->() { return engine_.get(); }

private:
    std::unique_ptr<CTradeEngine> engine_;
};

// Runs the worker's handling of one message directly on the test thread, with no window, queue or
// worker. The result is a bit mask of the pages to refresh; `history` may be null when the caller
// does not look at it.
uint32_t Handle(const std::string& m, std::string* history = nullptr) {
    return CAccountManagerFeed::Handle(m.data(), static_cast<int>(m.size()), history);
}

// ---------------------------------------------------------------- the worker's handling

TEST(AccountManagerFeedTest, TradesReachTheirListsEveryOptionOnTheUnderlyingAndTheRecomputation) {
    Engine e;
    e.HoldAll();
    EXPECT_EQ(Handle(Trade("USIBM", "Q", "12.5")), kAmrBuyingPower | kAmrFunds);
    for (const auto& l : {e->GetStockCashLongs(), e->GetStockMarginLongs(), e->GetStockShorts()})
        EXPECT_DOUBLE_EQ(l->GetLastPrice("USIBM"), 12.5);
    // The underlying's price reaches every option on it, in every option list.
    EXPECT_DOUBLE_EQ(e->GetOptionCashLongs()->GetTickSize("USIBMA"), 12.5);
    // For an option, GetTickSize gives the underlying's last price here, not a price step: the
    // stock trade at 12.5 leaves 12.5 in it.
    EXPECT_DOUBLE_EQ(e->GetOptionCashLongs()->GetTickSize("USIBMB"), 12.5);
    EXPECT_DOUBLE_EQ(e->GetOptionShorts()->GetTickSize("USIBMC"), 12.5);
    // Recomputed: the cash long's value is its cash exposure.
    EXPECT_DOUBLE_EQ(e.Figures().cashExposure, 1250.0);

    EXPECT_NE(Handle(Trade("USIBMA", "  O", "2")), 0u);
    EXPECT_DOUBLE_EQ(e->GetOptionCashLongs()->GetLastPrice("USIBMA"), 2.0);
    // 100 shares at 12.5 plus one USIBMA contract x 100 x 2.0 makes 1450. Last prices count, not
    // the entry price of 10.0, and USIBMB, with no trade yet, adds nothing.
    EXPECT_DOUBLE_EQ(e.Figures().cashExposure, 1250.0 + 100 * 2.0);
    EXPECT_NE(Handle(Trade("USESZ6", "C2F", "6000.25")), 0u);   // its descriptor names decimals
    EXPECT_DOUBLE_EQ(e->GetFuturesLongs()->GetLastPrice("USESZ6"), 6000.25);

    // A price of 0 changes nothing and recomputes nothing; an unknown class stores nothing.
    e->GetStockCashLongs()->SetLastPrice("USIBM", 20.0);
    // The 20.0 was written straight into the list as a probe: it shows in the figures only after a
    // recomputation. The sum staying at 1450 therefore proves that this frame caused none.
    EXPECT_EQ(Handle(Trade("USIBM", "Q", "0")), 0u);
    EXPECT_DOUBLE_EQ(e.Figures().cashExposure, 1450.0);
    EXPECT_EQ(Handle(Trade("USIBM", "  X", "30")), kAmrPriceUpdate);
    EXPECT_DOUBLE_EQ(e->GetStockCashLongs()->GetLastPrice("USIBM"), 20.0);
    // The probe of 20.0 now counts, 100 x 20 + 200 = 2200, so the unknown class did recompute
    // although its own price of 30 was not stored.
    EXPECT_DOUBLE_EQ(e.Figures().cashExposure, 2000.0 + 200.0);
}

TEST(AccountManagerFeedTest, LevelOneRecordsSetPricesAndCurrencyAndAlwaysRecompute) {
    Engine e;
    e.HoldAll();
    EXPECT_EQ(Handle(Level1("USIBM", "Q", "11", "10.9", "11.1")), kAmrPriceUpdate);
    for (const auto& l : {e->GetStockCashLongs(), e->GetStockMarginLongs(), e->GetStockShorts()}) {
        const auto p = l->GetPosition("USIBM");
        ASSERT_TRUE(p);
        EXPECT_DOUBLE_EQ(p->last, 11.0);
        EXPECT_DOUBLE_EQ(p->bid, 10.9);
        EXPECT_DOUBLE_EQ(p->ask, 11.1);
        EXPECT_EQ(p->currency, "EUR");   // the leading 'T' skipped
    }
    EXPECT_DOUBLE_EQ(e->GetOptionShorts()->GetTickSize("USIBMC"), 11.0);

    Handle(Level1("USIBMB", "  O", "3", "2.9", "3.1", true, "150"));
    auto o = e->GetOptionCashLongs()->GetPosition("USIBMB");
    ASSERT_TRUE(o);
    EXPECT_DOUBLE_EQ(o->last, 3.0);
    EXPECT_DOUBLE_EQ(o->bid, 2.9);
    EXPECT_DOUBLE_EQ(o->tickValue, 150.0);
    EXPECT_EQ(o->currency, "EUR");
    // An update (no 0x04 trailer) leaves the tick value and currency.
    Handle(Level1("USIBMB", "  O", "4", "3.9", "4.1", false, "999"));
    o = e->GetOptionCashLongs()->GetPosition("USIBMB");
    EXPECT_DOUBLE_EQ(o->last, 4.0);
    // The update did carry 999 in field 19, so 150 shows that the field was ignored, not merely
    // absent.
    EXPECT_DOUBLE_EQ(o->tickValue, 150.0);

    Handle(Level1("USESZ6", "  F", "6001", "6000", "6002"));
    const auto f = e->GetFuturesLongs()->GetPosition("USESZ6");
    EXPECT_DOUBLE_EQ(f->last, 6001.0);
    EXPECT_EQ(f->currency, "EUR");

    // '*' and '$': dropped, no recomputation.
    e->GetStockCashLongs()->SetLastPrice("USIBM", 50.0);
    // Still the sum from before the 50 was written: 100 x 11 for the stock plus 2 x 100 x 4 for
    // USIBMB, 1900. A recomputation by either dropped frame would raise it to 5800.
    const double before = e.Figures().cashExposure;
    EXPECT_EQ(Handle(Level1("USIBM", "*", "60", "", "")), 0u);
    EXPECT_EQ(Handle(Level1("USIBM", "$", "60", "", "")), 0u);
    EXPECT_DOUBLE_EQ(e.Figures().cashExposure, before);
    // Last price 0: nothing stored, but recomputed (the 50 set above now counts).
    EXPECT_EQ(Handle(Level1("USIBM", "Q", "0", "70", "71")), kAmrPriceUpdate);
    // The bid of 70 came with a last price of 0 and was dropped with it, so the bid of the first
    // record remains.
    EXPECT_DOUBLE_EQ(e->GetStockCashLongs()->GetPosition("USIBM")->bid, 10.9);
    // 5000 for the stock, 800 for two USIBMB contracts at 4.0, and 0 for USIBMA, which has had no
    // quote in this test.
    EXPECT_DOUBLE_EQ(e.Figures().cashExposure, 100 * 50.0 + 2 * 100 * 4.0 + 100 * 0.0);
}

TEST(AccountManagerFeedTest, EachAccountMessageRefreshesExactlyItsPages) {
    Engine e;
    const uint32_t all5 = kAmrBuyingPower | kAmrFunds | kAmrStatistics | kAmrLongShort | kAmrTradeDetails;
    // The case of the sub-kind matters: 'S' refreshes the trade details but 's' the historical
    // trades, and E/e, I/i and P/p likewise part a current page from a historical one.
    const std::vector<std::pair<std::string, uint32_t>> table = {
        {Account('\x04'), all5},
        {Account('\x05'), kAmrFutures},
        {Account('F', "1,2"), kAmrFutures},
        {Account('A'), kAmrAccountInfo},
        {Account('B'), kAmrAccountInfo},
        {Account('D', "1,2,3"), kAmrBuyingPower | kAmrFunds},
        {Account('E'), kAmrBuyingPower},
        {Account('I'), kAmrStatistics},
        {Account('P'), kAmrLongShort},
        {Account('S'), kAmrTradeDetails},
        {Account('X'), kAmrFunds},
        {Account('e', "1,2,3"), kAmrAccountHistory},
        {Account('s', "4,5"), kAmrHistoricalTrades},
        {Account('i', "6"), kAmrHistoricalStatistics},
        {Account('p', "7"), kAmrHistoricalLongShort},
        {"\x01\x11" "ACC1,100,200,300\x03", kAmrBuyingPower | kAmrFunds},
        // Refresh nothing: other sub-kinds, '3', other kinds and broken frames.
        {Account('L'), 0}, {Account('O'), 0}, {Account('R'), 0}, {Account('\x06'), 0},
        {"\x01" "3USIBM,Q,1,1,1,1\x03", 0}, {"\x01P\x03", 0}, {"\x01" "a\x03", 0}, {"x2USIBM\x03", 0}, {"", 0},
    };
    for (const auto& [m, pages] : table) {
        std::string history;
        // The whole mask is compared, so a page refreshed needlessly fails just as a missing one
        // does.
        EXPECT_EQ(Handle(m, &history), pages) << m;
        // A history reply is handed over whole, for the page to take apart.
        EXPECT_EQ(history, (pages & kAmrHistoryBits) ? m : "") << m;
    }
}

// ---------------------------------------------------------------- the window

std::vector<std::string> Drain(CSendQueue& queue) {
    std::vector<std::string> out;
    // Held over the whole loop, so that the slot Peek gave is the one Pop removes, even if another
    // thread uses the queue meanwhile.
    pf::CsGuard g(queue.Lock());
    CSendSlot slot;
    while (queue.Peek(slot) == 1) {
        out.emplace_back(slot.text, static_cast<size_t>(slot.length));
        queue.Pop();
    }
    return out;
}

std::string Req(char op, int data, const std::string& key) {
    // The subscription request as expected on the wire: Req('A', 1, "USIBM") is "A,1,1,USIBM"
    // between 0x01 and 0x03. The checks below use data 1 for stocks, 3 for options and 5 for
    // futures.
    return "\x01"s + op + "," + std::to_string(data) + ",1," + key + "\x03";
}

bool Subscribed(CSymbolSubscriptions& table, const std::string& symbol, CFormViewUpdateWnd* w) {
    bool found = false;
    // `w` is only compared, not dereferenced, so the question can also be asked about a window
    // already closed. The walk goes on after a hit, hence `found ||` to keep it.
    table.ForEachSubscriber(symbol, [&](CFormViewUpdateWnd* s, uint32_t) { found = found || s == w; });
    return found;
}

class AccountManagerTest : public test_support::DataWindowTest {
protected:
    AccountManagerTest() : DataWindowTest(31901, "AccountManagerTest") {}
    void RegisterKinds() override { RegisterTradeMgrKinds(); }
    void SetUp() override {
        DataWindowTest::SetUp();
        engine_ = std::make_unique<Engine>();
    }
    void TearDown() override {
        // The base closes the windows first, while the engine their workers write to still exists;
        // releasing engine_ before that would take the position lists away under a running worker.
        DataWindowTest::TearDown();
        engine_.reset();
        // The base empties the main server's subscriptions and queue only; those of the option
        // server would otherwise carry over into the next test.
        g_OptionSubscriptions.Clear();
        Drain(g_OptionSendQueue);
    }
    static CAccountManager* View() {
        CWindowRegistry& reg = GetWindowRegistry(WindowKind::AccountManager);
        pf::CsGuard g(reg.Lock());
        // Slot 0 is enough because one account manager at most is open. An empty slot gives null,
        // which is how the tests see that the window has gone.
        return dynamic_cast<CAccountManager*>(reg.WindowAtLocked(0));
    }
    // Null also when the limit refuses the opening, even though the earlier window is still there
    // for View() to find.
    CAccountManager* Open() { return OpenWindowWithinLimit(WindowKind::AccountManager) == 1 ? View() : nullptr; }
    void Close(CAccountManager* v) {
        v->GetAccountDoc()->OnCloseDocument();
        loop_.PumpPending();
    }
    void Settle(CAccountManager* v) {
        // An empty ring is not enough: the worker may have taken the last message and still be
        // handling it, for example 0 pending, 1 taken, 0 handled. Both counts must agree before
        // the results can be read.
        ASSERT_TRUE(test_support::WaitUntil(
            [&] { return v->Ring()->Pending() == 0 && v->Handled() == v->Ring()->GetStats().taken; }));
        // Must follow the wait for the worker: asked earlier, it could find no refresh pending
        // simply because the worker had not requested it yet. The refresh runs on this thread, so
        // the loop has to be pumped.
        ASSERT_TRUE(PumpUntil([&] { return !v->RefreshPending(); }));
        loop_.PumpPending();
    }

    CPutDataToWindowThread dispatcher_;
    std::unique_ptr<Engine> engine_;
};

TEST_F(AccountManagerTest, OpensOnceSubscribedToEveryPositionAndClosingLeavesNoSubscription) {
    // The positions must exist before the window opens, since it subscribes to what the lists hold
    // at that moment.
    engine_->HoldAll();
    CAccountManager* v = Open();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(Open(), nullptr) << "one account manager at most";
    EXPECT_TRUE(v->IsInitialised());
    EXPECT_TRUE(v->WorkerRunning());
    EXPECT_EQ(v->GetWindowName(), "AccountManager1");
    {
        std::ifstream file(dir_ / "data" / "AccountManager1.acc", std::ios::binary);
        // The extra parentheres around the first iterator keep this from being parsed as a
        // function declaration.
        const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes, (std::vector<char>{0, 0, 0, 0})) << "written when laid out";
    }

    const std::vector<std::string> main = Drain(g_MainSendQueue);
    const std::vector<std::string> option = Drain(g_OptionSendQueue);
    // Each list entry subscribes on its own, without merging equal symbols: USIBM three times as a
    // stock and three times as an underlying. The refused second opening came before the drain, so
    // exactly six also shows that it sent none.
    EXPECT_EQ(std::count(main.begin(), main.end(), Req('A', 1, "USIBM")), 3 + 3) << "three stock lists, three options";
    for (const char* o : {"USIBMA", "USIBMB", "USIBMC"})
        EXPECT_NE(std::find(option.begin(), option.end(), Req('A', 3, o)), option.end()) << o;
    // Futures requests go through the option server's queue too, told apart by the data number.
    EXPECT_NE(std::find(option.begin(), option.end(), Req('A', 5, "USESZ6")), option.end());
    EXPECT_TRUE(Subscribed(g_MainSubscriptions, "USIBM", v));
    EXPECT_TRUE(Subscribed(g_OptionSubscriptions, "USIBMC", v));
    EXPECT_TRUE(Subscribed(g_OptionSubscriptions, "USESZ6", v));

    // Pages 1, 2 and 4 exist after the layout; page 3 only once it is shown.
    CAccountMgrSheet* sheet = v->GetSheet();
    EXPECT_NE(sheet->m_page1.GetSafeHwnd(), nullptr);
    EXPECT_NE(sheet->m_page2.GetSafeHwnd(), nullptr);
    EXPECT_EQ(sheet->m_page3.GetSafeHwnd(), nullptr);
    EXPECT_NE(sheet->m_page4.GetSafeHwnd(), nullptr);
    EXPECT_EQ(sheet->GetActiveIndex(), 0);

    // A position opened later is subscribed by the trade engine, one symbol at a time.
    SubscribeQuoteForWindow(v, "USMSFT", 0);
    Close(v);
    EXPECT_EQ(View(), nullptr);
    // USMSFT is in no position list, so closing must also drop what was subscribed after the
    // window opened, not just what the lists name.
    for (const char* s : {"USIBM", "USMSFT"}) EXPECT_FALSE(Subscribed(g_MainSubscriptions, s, v)) << s;
    for (const char* s : {"USIBMA", "USIBMB", "USIBMC", "USESZ6"}) EXPECT_FALSE(Subscribed(g_OptionSubscriptions, s, v)) << s;
    // This window is left open on purpose for TearDown to close.
    EXPECT_EQ(Open() != nullptr, true) << "the slot is free again";
}

TEST_F(AccountManagerTest, QuotesThroughTheDispatcherReachTheListsAndRefreshOnTheUserInterfaceThread) {
    engine_->HoldAll();
    CAccountManager* v = Open();
    ASSERT_NE(v, nullptr);
    // Opening may refresh pages itself; the counts must start from the trade alone.
    v->ResetRefreshCounts();
    ASSERT_TRUE(dispatcher_.DispatchFrame('1', Trade("USIBM", "Q", "12.5")));
    Settle(v);
    EXPECT_DOUBLE_EQ((*engine_)->GetStockMarginLongs()->GetLastPrice("USIBM"), 12.5);
    EXPECT_DOUBLE_EQ((*engine_)->GetOptionShorts()->GetTickSize("USIBMC"), 12.5);
    EXPECT_DOUBLE_EQ(engine_->Figures().cashExposure, 1250.0);
    EXPECT_GE(v->RefreshCount(kAmrBuyingPower), 1);
    // A trade raises both bits together, so the two counts must match whatever their number.
    EXPECT_EQ(v->RefreshCount(kAmrBuyingPower), v->RefreshCount(kAmrFunds));
    EXPECT_EQ(v->RefreshCount(kAmrStatistics), 0);
    Close(v);
}

TEST_F(AccountManagerTest, EachAccountMessageRefreshesExactlyThePagesOfItsKind) {
    CAccountManager* v = Open();
    ASSERT_NE(v, nullptr);
    const uint32_t all5 = kAmrBuyingPower | kAmrFunds | kAmrStatistics | kAmrLongShort | kAmrTradeDetails;
    const std::vector<std::pair<std::string, uint32_t>> table = {
        {Account('\x04'), all5},           {Account('\x05'), kAmrFutures},
        {Account('F', "1,2"), kAmrFutures}, {Account('A'), kAmrAccountInfo},
        {Account('B'), kAmrAccountInfo},   {Account('D', "1,2,3"), kAmrBuyingPower | kAmrFunds},
        {Account('E'), kAmrBuyingPower},   {Account('I'), kAmrStatistics},
        {Account('P'), kAmrLongShort},     {Account('S'), kAmrTradeDetails},
        {Account('X'), kAmrFunds},         {Account('e', "1,2"), kAmrAccountHistory},
        {Account('s', "3,1000,10,1,900"), kAmrHistoricalTrades},
        {Account('i', "1"), kAmrHistoricalStatistics},
        {Account('p', "1"), kAmrHistoricalLongShort},
        {"\x01\x11" "ACC1,1,2,3\x03", kAmrBuyingPower | kAmrFunds},
        {Account('L'), 0},                 {Account('O'), 0},
        {Account('R'), 0},
    };
    for (const auto& [m, pages] : table) {
        // Reset for each row, or the refreshes of earlier messages would add up and break the
        // exact counts below.
        v->ResetRefreshCounts();
        NotifyAccountManagers(m);   // as the trade engine passes them on
        Settle(v);
        // The shift turns the mask into an expected count per page, 1 if named and 0 if not, so a
        // page refreshed twice for one message fails too.
        for (int bit = 0; bit < kAmrBitCount; ++bit)
            EXPECT_EQ(v->RefreshCount(1u << bit), (pages >> bit) & 1u) << "message " << m << " page bit " << bit;
    }
    Close(v);
}

TEST_F(AccountManagerTest, AlwaysOnTopComesFromTheFileAndADamagedFileOpensFromTheDefault) {
    {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // it is opened below. The length is given because the data contains zero bytes.
        std::ofstream(dir_ / "data" / "AccountManager7.acc", std::ios::binary).write("\x01\x00\x00\x00", 4);
        ASSERT_EQ(OpenWindowFile("AccountManager", (dir_ / "data" / "AccountManager7.acc").string()), 1);
        CAccountManager* v = View();
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->GetAlwaysOnTop(), 1);
        // The name follows the file's, not the next free number.
        EXPECT_EQ(v->GetWindowName(), "AccountManager7");
        // Without floating frames the command still toggles and stores the flag.
        v->OnAlwaysOnTop();
        EXPECT_EQ(v->GetAccountDoc()->Settings().alwaysOnTop, 0);
        EXPECT_EQ(v->GetAlwaysOnTop(), 0);
        // Needed before the second half: with a limit of one, the next file could not open beside
        // this window.
        Close(v);
    }
    // One byte short but starting with 1: the flag reading 0 below shows that nothing of the
    // refused file was used, while the window still opens.
    std::ofstream(dir_ / "data" / "AccountManager8.acc", std::ios::binary).write("\x01\x00\x00", 3);
    ASSERT_EQ(OpenWindowFile("AccountManager", (dir_ / "data" / "AccountManager8.acc").string()), 1);
    CAccountManager* v = View();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->GetAlwaysOnTop(), 0);
    Close(v);
}

}  // namespace
