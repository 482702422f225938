// The index info bar: its ".inf" document byte for byte, the worker's handling of every message
// type (index texts and colours, position quotes, unrealised profit and loss, account figures),
// and the window headless: subscriptions, the hand-over to the user-interface thread, the two
// layouts and closing.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "net/Dispatcher.h"
#include "net/SendQueue.h"
#include "net/Subscriptions.h"
#include "quotes/InfoBarDoc.h"
#include "quotes/InfoBarFeed.h"
#include "quotes/InfoBarView.h"
#include "quotes/QuoteKinds.h"
#include "res/ResourceIds.h"
#include "res/ids/InfoBar.h"
#include "shell/MarketHours.h"
#include "shell/controls/FractionPrice.h"
#include "shell/controls/SessionState.h"
#include "tests/support/DataWindowTest.h"
#include "tests/support/Level1Record.h"
#include "tests/support/WaitUntil.h"
#include "trading/AccountRecord.h"
#include "trading/TradeEngine.h"

namespace {

using namespace std::string_literals;

// ---------------------------------------------------------------- the document

TEST(InfoBarDocTest, FileIsAlwaysOnTopThenHorizontalAndDamagedFilesAreRefused) {
    // Both settings default to 0, so a fresh document is eight zero bytes: two little-endian
    // 32-bit integers with nothing before or after them.
    CInfoBarViewDoc doc;
    EXPECT_EQ(doc.StoreToBytes(), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0}));
    const std::vector<uint8_t> file = {1, 0, 0, 0, 1, 0, 0, 0};
    std::string err;
    ASSERT_TRUE(doc.LoadFromBytes(file, &err)) << err;
    EXPECT_EQ(doc.Settings().alwaysOnTop, 1);
    EXPECT_EQ(doc.Settings().horizontal, 1);
    EXPECT_EQ(doc.StoreToBytes(), file);
    // With both flags at 1 the two halves of the file look alike. Clearing only the first setting
    // shows which four bytes belong to which.
    doc.Settings().alwaysOnTop = 0;
    EXPECT_EQ(doc.StoreToBytes(), (std::vector<uint8_t>{0, 0, 0, 0, 1, 0, 0, 0}));

    // Nothing at all, one byte short and one byte over: sizes on both sides of the eight a file
    // must have.
    for (const std::vector<uint8_t>& bad : {std::vector<uint8_t>{}, std::vector<uint8_t>{1, 0, 0, 0, 1, 0, 0},
                                            std::vector<uint8_t>{1, 0, 0, 0, 1, 0, 0, 0, 0}}) {
        CInfoBarViewDoc d;
        // 7 is neither the default nor a value in the refused bytes, so a load that reset or
        // partly filled the settings before failing would show here.
        d.Settings().horizontal = 7;
        EXPECT_FALSE(d.LoadFromBytes(bad, &err)) << bad.size();
        EXPECT_EQ(d.Settings().horizontal, 7);
    }
}

// ---------------------------------------------------------------- frames

std::string Level1(const std::string& key, const std::string& code, const std::string& close, const std::string& last,
                   const std::string& bid = "", const std::string& ask = "", bool full = true) {
    // Builds a record of 26 comma-separated fields and fills only those the tests need; the rest
    // stay empty. Out of the last field, TUSD, the position is later expected to hold the currency
    // USD.
    std::vector<std::string> f(26);
    f[0] = key;
    f[1] = code;
    f[5] = close;
    f[6] = last;
    f[7] = bid;
    f[8] = ask;
    f[25] = "TUSD";
    // The literal is split because a hex escape takes every hex digit that follows it: written as
    // one piece, the 6 would become part of the escape and the message type would be lost.
    std::string m = "\x01" "6";
    for (size_t i = 0; i < f.size(); ++i) m += (i ? "," : "") + f[i];
    // A full record carries an extra 0x04 before the closing 0x03; a partial one ends with 0x03
    // alone.
    return m + (full ? "\x04\x03" : "\x03");
}
std::string Trade(const std::string& key, const std::string& price) {
    return "\x01" "22" + key + ",Q," + price + ",100,\x36\x4B\x32,5000\x03";
}
std::string BidAsk(const std::string& key, const std::string& code, const std::string& bid, const std::string& ask) {
    return "\x01" "3" + key + "," + code + "," + bid + ",100," + ask + ",200\x03";
}

// A trade engine with an account, as the window and the feed read it.
class InfoBarEngine {
public:
    InfoBarEngine() {
        // The notations are reset without naming an engine, so a new engine alone may not clear
        // them. The futures tests share the symbol USZBZ6, and one of them needs its first quote
        // to meet an unknown notation.
        ForgetFuturesNotations();
        engine_ = std::make_unique<CTradeEngine>();
        g_TradeEngine = engine_.get();
        g_SelectedAccount.Set("ACC1");
        engine_->GetAccount()->Update([](CAccountFigures& f) {
            f.name = "Taro";
            f.dayTradingBuyingPower = 25000.5;
            // The three results differ in magnitude, so a displayed sum tells which of them went
            // in: 123 is all three, 120 is the first two.
            f.totalProfitLoss = 100.0;
            f.futuresProfitLoss = 20.0;
            f.optionProfitLoss = 3.0;
            f.stockSharesExecuted = 600;
            f.futuresContractsExecuted = 2;
        });
        engine_->GetAccount()->SetBaseCurrency("JPY");
    }
    // The global is a plain pointer that owns nothing. The destructor body runs before the members
    // are destroyed, so it is cleared while the engine still exists.
    ~InfoBarEngine() { g_TradeEngine = nullptr; }
    // Puts a position with an average price of 10.0 in the list, so a bid of 11 on 100 shares is a
    // profit of 100. The quantity and average are set separately from the tranche. A failed
    // assertion leaves only this helper, not the calling test.
    static void Hold(const std::shared_ptr<CPositionList>& list, const char* symbol, int quantity, char kind = 'S') {
        CPositionTranche t;
        t.quantity = quantity;
        t.price = 10.0;
        t.kind = kind;
        ASSERT_TRUE(list->AddTranche(t, symbol));
        list->SetQuantity(symbol, quantity);
        list->SetAveragePrice(symbol, 10.0);
    }
    CTradeEngine& operator*() { return *engine_; }
    CTradeEngine* operator->() { return engine_.get(); }

private:
    std::unique_ptr<CTradeEngine> engine_;
};

// Gives each message a new, empty update while keeping the same feed. What comes back is therefore
// only what that message changed, yet closes, last prices and notations from earlier messages
// still count.
struct Feed {
    CInfoBarFeed feed;
    InfoBarUpdate operator()(const std::string& m) {
        InfoBarUpdate u;
        feed.Handle(m.data(), static_cast<int>(m.size()), u);
        return u;
    }
};

// ---------------------------------------------------------------- the worker's handling

TEST(InfoBarFeedTest, IndexTextAndColourFollowTheChangeAgainstThePreviousClose) {
    Feed in;
    InfoBarUpdate u = in(Level1("USINX$", "Q", "100", "100"));
    EXPECT_EQ(u.texts[kIbSp], "100.00 (0.00 : 0.00%)");
    // No change at all counts as up; the down colour needs a price below the close.
    EXPECT_EQ(u.colours[2], CInfoBarFeed::kUp);
    u = in(Trade("USINX$", "99.5"));
    EXPECT_EQ(u.texts[kIbSp], "99.50 (-0.50 : -0.50%)");
    EXPECT_EQ(u.colours[2], CInfoBarFeed::kDown);
    // The texts are optional values: a field the message did not touch has no text, which differs
    // from an empty one.
    EXPECT_FALSE(u.texts[kIbDjia]);
    u = in(Trade("USINX$", "100"));
    EXPECT_EQ(u.colours[2], CInfoBarFeed::kUp);
    // A trade at 0 and a Level I record of an unknown symbol change nothing.
    EXPECT_TRUE(in(Trade("USINX$", "0")).Empty());
    EXPECT_FALSE(in(Level1("USINX$", "*", "1", "1")).texts[kIbSp]);
    // The slot still holds the 100 of the last valid trade, neither the 0 nor the 1 of the two
    // ignored messages.
    EXPECT_EQ(in.feed.Slot(2).last, 100.0);

    // Before any previous close the change is the price itself and the percentage is blank.
    u = in(Trade("USINDUA$", "44012.5"));
    EXPECT_EQ(u.texts[kIbDjia], "44012.50 (44012.50 : )");
    // A Level I record without a previous close keeps the one known.
    in(Level1("USCOMP", "Q", "19000", "19000"));
    // 18810 against the kept close of 19000 is -190, and 190 / 19000 is 1.00%. Taking the 0 as a
    // new close would give the blank percentage seen above.
    u = in(Level1("USCOMP", "Q", "0", "18810", "", "", false));
    EXPECT_EQ(u.texts[kIbNasdaq], "18810.00 (-190.00 : -1.00%)");
    // Non-finite figures never reach the screen.
    const std::string huge = in(Trade("USINX$", "1e308")).texts[kIbSp].value_or("");
    EXPECT_EQ(huge.find("inf"), std::string::npos);
    EXPECT_TRUE(huge.ends_with(" : )")) << huge;
    EXPECT_EQ(CInfoBarFeed::Money(1.0 / 0.0), "");
}

TEST(InfoBarFeedTest, QuotesOfHeldSymbolsSetTheListsAndTheUnrealisedFigure) {
    InfoBarEngine engine;
    InfoBarEngine::Hold(engine->GetOptionCashLongs(), "USABCO", 1, 'O');
    InfoBarEngine::Hold(engine->GetStockCashLongs(), "USIBM", 100);
    // Both bids start at the average price of 10.0, so the unrealised figure begins at zero and
    // each later amount comes from the quotes alone.
    engine->GetOptionCashLongs()->SetBid("USABCO", 10.0);
    engine->GetStockCashLongs()->SetBid("USIBM", 10.0);
    Feed in;
    // A quote for a symbol nobody holds still redraws the figure.
    InfoBarUpdate u = in(BidAsk("USXYZ", "Q", "5", "6"));
    EXPECT_EQ(u.texts[kIbUnrealized], "0.0000");
    // Option cash long: bid 11 against 10 is 1.00, a contract of 100.
    u = in(BidAsk("USABCO", "  O", "11", "12"));
    EXPECT_EQ(u.texts[kIbUnrealized], "100.0000");
    // The option quote must leave the stock list alone.
    EXPECT_EQ(engine->GetStockCashLongs()->GetPosition("USIBM")->bid, 10.0);
    // A stock's code without an instrument character; a zero ask leaves the stored one.
    u = in(Level1("USIBM", "Q", "9", "10.5", "10.50", "0"));
    // The stock adds (10.50 - 10) x 100 = 50 to the 100 the option already shows: the figure
    // covers all held positions, not just the quoted one.
    EXPECT_EQ(u.texts[kIbUnrealized], "150.0000");
    EXPECT_EQ(engine->GetStockCashLongs()->GetPosition("USIBM")->currency, "USD");
    // Any other instrument stores nothing.
    in(BidAsk("USIBM", "  X", "20", "21"));
    EXPECT_EQ(engine->GetStockCashLongs()->GetPosition("USIBM")->bid, 10.5);
}

TEST(InfoBarFeedTest, FuturesQuotesInFractionsTakeTheTickOfTheirCode) {
    InfoBarEngine engine;
    InfoBarEngine::Hold(engine->GetFuturesLongs(), "USZBZ6", 1, 'O');
    Feed in;
    // The second character of the code names the notation. Under 'c' the last two digits count
    // 32nds, so 10516 is 105 + 16/32 = 105.5.
    std::string full = Level1("USZBZ6", " cF", "0", "0", "10516", "10517");
    in(full);
    const auto p = engine->GetFuturesLongs()->GetPosition("USZBZ6");
    ASSERT_TRUE(p);
    EXPECT_DOUBLE_EQ(p->bid, 105.5);
    EXPECT_DOUBLE_EQ(engine->GetFuturesLongs()->GetTickSize("USZBZ6"), 1.0 / 32);
    // Starts at zero so that the 'c' checked below can only have come from the call, which passes
    // the code back through this argument.
    char code = 0;
    EXPECT_EQ(engine->GetFuturesLongs()->GetPriceFormat("USZBZ6", code), 1);
    EXPECT_EQ(code, 'c');
    // Later quotes are read with the stored code; 'a' keeps decimal prices with a tick of 1/8.
    in(BidAsk("USZBZ6", " cF", "10608", "10609"));
    EXPECT_DOUBLE_EQ(engine->GetFuturesLongs()->GetPosition("USZBZ6")->bid, 106.25);
    in(Level1("USZBZ6", " aF", "0", "0", "106.5", "106.625"));
    EXPECT_DOUBLE_EQ(engine->GetFuturesLongs()->GetPosition("USZBZ6")->bid, 106.5);
    EXPECT_DOUBLE_EQ(engine->GetFuturesLongs()->GetTickSize("USZBZ6"), 1.0 / 8);
}

TEST(InfoBarFeedTest, AShortFutureInFractionsIsValuedInDecimalsByEveryLaterQuote) {
    InfoBarEngine engine;
    const auto shorts = engine->GetFuturesShorts();
    InfoBarEngine::Hold(shorts, "USZBZ6", 1, 'O');
    // Replaces the 10.0 that Hold sets. The average is already decimal while the quotes arrive in
    // 32nds, so the two can be subtracted only after the quote is converted.
    shorts->SetAveragePrice("USZBZ6", 110.5);
    Feed in;
    // A quote before the record that names the notation is not taken at its raw figure.
    EXPECT_EQ(in(BidAsk("USZBZ6", "  F", "10508", "10509")).texts[kIbUnrealized], "0.0000");
    EXPECT_EQ(shorts->GetPosition("USZBZ6")->ask, 0.0);
    CLevel1Msg record = test_support::Level1Record("USZBZ6", "OcF", 10508, 10509);
    // With a tick of 1/32, 31.25 a tick makes one full point worth 1000, so the figures below are
    // simply points x 1000.
    record.tickValue = 31.25;
    // Short 1 at 110.50 against the ask of 105 9/32: 5.21875 x 31.25 / (1/32).
    EXPECT_EQ(in(ComposeLevel1(record).value()).texts[kIbUnrealized], "5218.7500");
    char code = 0;
    EXPECT_EQ(shorts->GetPriceFormat("USZBZ6", code), 1);
    EXPECT_EQ(code, 'c');
    // Later bids and asks and partial records, whatever their descriptor says, in the same way.
    EXPECT_EQ(in(BidAsk("USZBZ6", "  F", "10515", "10516")).texts[kIbUnrealized], "5000.0000");
    EXPECT_EQ(in(Level1("USZBZ6", "  F", "", "", "10600", "10601", false)).texts[kIbUnrealized], "4468.7500");
    EXPECT_DOUBLE_EQ(shorts->GetPosition("USZBZ6")->ask, 106.03125);
}

TEST(InfoBarFeedTest, AccountMessagesShowTheirFigures) {
    InfoBarEngine engine;
    Feed in;
    // This message brings its own counts for shares, futures and options.
    InfoBarUpdate u = in("\x01\x04,600,2,0\x03");
    EXPECT_EQ(u.texts[kIbShares], "600");
    EXPECT_EQ(u.texts[kIbFutures], "2");
    EXPECT_EQ(u.texts[kIbOptions], "0");
    // This one carries no figures, with or without the comma. The 123 is read from the account:
    // 100 + 20 + 3.
    for (const std::string& m : {"\x01\x05,\x03"s, "\x01\x05\x03"s}) {
        u = in(m);
        EXPECT_EQ(u.texts[kIbProfitLoss], "123.0000");
        EXPECT_EQ(u.texts[kIbUnrealized], "0.0000");
    }
    EXPECT_EQ(in("\x01\x06,\x03").texts[kIbBuyingPower], "25000.5000");
    // The name and number alone; the base currency joins them only with the 'k' message below.
    EXPECT_EQ(in("\x01\x07\x03").texts[kIbAccount], "Taro ACC1");
    EXPECT_EQ(in("\x01k\x03").texts[kIbAccount], "Taro ACC1 JPY");
    // The 'M' message holds no time, so the clock has to be set before it is handled.
    g_MarketHours.SetClock("US", 9, 31, 7, 2026, 12, 15);
    EXPECT_EQ(in("\x01M\x03").texts[kIbMarketTime], "09:31:07");
    // Other kinds and broken frames: nothing.
    for (const std::string& m : {"\x01P\x03"s, "\x01"s, "x6USIBM\x03"s, ""s})
        EXPECT_TRUE(in(m).Empty()) << m;
}

// ---------------------------------------------------------------- the window

std::vector<std::string> Drain(CSendQueue& queue) {
    // Empties a send queue and returns its frames in order, holding the queue's lock throughout.
    // Each text is copied out before its slot is popped. Teardown calls it just to discard what is
    // left.
    std::vector<std::string> out;
    pf::CsGuard g(queue.Lock());
    CSendSlot slot;
    while (queue.Peek(slot) == 1) {
        out.emplace_back(slot.text, static_cast<size_t>(slot.length));
        queue.Pop();
    }
    return out;
}

// The s suffix matters: adding a char to a plain literal would move the pointer instead of
// appending. The tests use 'A' to subscribe and 'D' to cancel.
std::string Req(char op, const std::string& key) { return "\x01"s + op + ",1,1," + key + "\x03"; }

class InfoBarTest : public test_support::DataWindowTest {
protected:
    InfoBarTest() : DataWindowTest(31795, "InfoBarTest") {}
    void RegisterKinds() override { RegisterQuoteKinds(); }
    void SetUp() override {
        // The base set-up comes first because the log is opened in its directory. The engine is
        // created before any test opens a bar, since the bar reads its figures on opening.
        DataWindowTest::SetUp();
        ASSERT_TRUE(g_TradeLog.Open((dir_ / "TradeLog.txt").string(), pf::LogStream::Mode::Truncate));
        engine_ = std::make_unique<InfoBarEngine>();
    }
    void TearDown() override {
        // The engine outlives the base teardown, so the global pointer stays valid until that is
        // done. Option subscriptions and their queue are shared between tests and are emptied here
        // for the next one.
        DataWindowTest::TearDown();
        engine_.reset();
        g_TradeLog.Close();
        g_OptionSubscriptions.Clear();
        Drain(g_OptionSendQueue);
    }
    // Returns null when no bar is registered, which is how a test sees that closing removed it.
    // The lock is held for the lookup only.
    static CInfoBarView* Bar() {
        CWindowRegistry& reg = GetWindowRegistry(WindowKind::InfoBarView);
        pf::CsGuard g(reg.Lock());
        return dynamic_cast<CInfoBarView*>(reg.WindowAtLocked(0));
    }
    CInfoBarView* Open() { return OpenWindowWithinLimit(WindowKind::InfoBarView) == 1 ? Bar() : nullptr; }
    // The pump lets the messages posted by closing run. Afterwards the pointer must not be used;
    // callers fetch the bar again with Bar().
    void Close(CInfoBarView* v) {
        v->GetInfoBarDoc()->OnCloseDocument();
        loop_.PumpPending();
    }
    // The frames go through the dispatcher; the test waits until the worker is done and the
    // user-interface thread has shown what it handed over.
    void Feed(CInfoBarView* v, const std::vector<std::string>& frames) {
        for (const std::string& f : frames) ASSERT_TRUE(dispatcher_.DispatchFrame('1', f)) << f;
        Settle(v);
    }
    // An empty ring is not enough, because the worker may still be busy with the last frame it
    // took; its handled count must also reach the taken count. Only then is it certain that an
    // update has been handed over, and pumping this thread until none is pending shows it.
    // Checking in the other order could miss an update.
    void Settle(CInfoBarView* v) {
        ASSERT_TRUE(test_support::WaitUntil(
            [&] { return v->Ring()->Pending() == 0 && v->Handled() == v->Ring()->GetStats().taken; }));
        ASSERT_TRUE(PumpUntil([&] { return !v->UpdatePending(); }));
        loop_.PumpPending();
    }
    pf::RECT RectOf(CInfoBarView* v, pf::UINT id) {
        pf::Wnd* w = v->GetDlgItem(id);
        EXPECT_NE(w, nullptr);
        // The control's rectangle is in screen coordinates; both corners are converted so the
        // layout checks do not depend on where the bar stands.
        const pf::RECT r = w->GetWindowRect();
        pf::POINT a{r.left, r.top}, b{r.right, r.bottom};
        v->ScreenToClient(&a);
        v->ScreenToClient(&b);
        return pf::RECT{a.x, a.y, b.x, b.y};
    }

    CPutDataToWindowThread dispatcher_;
    // The arrow of the inner class leads to the trade engine, hence the (*engine_)-> in the tests.
    std::unique_ptr<InfoBarEngine> engine_;
};

TEST_F(InfoBarTest, OpensSubscribedWithFiguresAndShowsQuotesOnItsOwnThread) {
    // Held before the bar opens, so that opening has a position to subscribe besides the indices.
    InfoBarEngine::Hold((*engine_)->GetStockCashLongs(), "USIBM", 100);
    CInfoBarView* v = Open();
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->WorkerRunning());
    EXPECT_EQ(OpenWindowWithinLimit(WindowKind::InfoBarView), 0);   // one bar at most
    EXPECT_EQ(v->GetWindowName(), "InfoBar1");
    EXPECT_TRUE(std::filesystem::exists(dir_ / "data" / "InfoBar1.inf"));
    const std::vector<std::string> sent = Drain(g_MainSendQueue);
    // The three index requests must come first and in this order; the held symbol may follow
    // anywhere.
    EXPECT_EQ(std::vector<std::string>(sent.begin(), sent.begin() + 3),
              (std::vector<std::string>{Req('A', "USINDUA$"), Req('A', "USCOMP"), Req('A', "USINX$")}));
    EXPECT_NE(std::find(sent.begin(), sent.end(), Req('A', "USIBM")), sent.end());
    EXPECT_EQ(v->FieldText(kIbBuyingPower), "25000.5000");
    // 100 + 20: the opening text does not include the option result of 3.
    EXPECT_EQ(v->FieldText(kIbProfitLoss), "120.0000");
    EXPECT_EQ(v->FieldText(kIbShares), "600");
    EXPECT_EQ(v->FieldText(kIbAccount), "Taro ACC1 JPY");
    EXPECT_EQ(v->GetDlgItem(IDC_IB_NA)->GetWindowText(), "N/A");
    // No index price has arrived yet, and the slot already has the up colour.
    EXPECT_EQ(v->SlotColour(2), CInfoBarFeed::kUp);

    Feed(v, {Level1("USINX$", "Q", "100", "100"), Trade("USINX$", "99.5")});
    EXPECT_EQ(v->FieldText(kIbSp), "99.50 (-0.50 : -0.50%)");
    EXPECT_EQ(v->SlotColour(2), CInfoBarFeed::kDown);
    Feed(v, {Trade("USINX$", "100")});
    EXPECT_EQ(v->SlotColour(2), CInfoBarFeed::kUp);
    // (11 - 10) x 100 shares.
    Feed(v, {BidAsk("USIBM", "Q", "11", "11.1")});
    EXPECT_EQ(v->FieldText(kIbUnrealized), "100.0000");

    // The trade engine's messages and the dispatcher's clock and log-in notices.
    NotifyInfoBars("\x01\x04,700,3,4\x03");
    Settle(v);
    EXPECT_EQ(v->FieldText(kIbOptions), "4");
    g_MarketHours.SetClock("US", 10, 0, 1, 2026, 12, 15);
    NotifyInfoBars("\x01M\x03");   // as the log-in acceptance and the dispatcher hand it over
    Settle(v);
    EXPECT_EQ(v->FieldText(kIbMarketTime), "10:00:01");
    (*engine_)->GetAccount()->SetBaseCurrency("EUR");
    Feed(v, {"\x01k\x03"});   // log-in data complete, routed by the dispatcher
    EXPECT_EQ(v->FieldText(kIbAccount), "Taro ACC1 EUR");

    Close(v);
    EXPECT_EQ(Bar(), nullptr);
    EXPECT_EQ(g_MainSubscriptions.SymbolCount(), 0);
    // The queue was drained after opening, so these cancellations were sent since then.
    const std::vector<std::string> cancels = Drain(g_MainSendQueue);
    for (const char* key : {"USINDUA$", "USCOMP", "USINX$", "USIBM"})
        EXPECT_NE(std::find(cancels.begin(), cancels.end(), Req('D', key)), cancels.end()) << key;
}

TEST_F(InfoBarTest, HorizontalLaysOutOneRowAndIsStoredAndReopened) {
    CInfoBarView* v = Open();
    ASSERT_NE(v, nullptr);
    const pf::RECT column = RectOf(v, IDC_IB_SP);
    // In the column layout the rows are 20 apart: the index is in the fourth row at 60, the
    // account in the twelfth at 220.
    EXPECT_EQ(column.top, 3 * 20);
    EXPECT_EQ(RectOf(v, IDC_IB_ACCOUNT).top, 220);
    // Each command flips the layout. The first gives the row, the second must restore the column
    // exactly, and the third leaves the row set for the file.
    v->SendMessage(pf::WM_COMMAND, ID_IB_HORIZONTAL, 0);
    EXPECT_EQ(v->GetHorizontal(), 1);
    const pf::RECT sp = RectOf(v, IDC_IB_SP);
    // The widths to its left add up to 340.
    EXPECT_EQ(sp.left, 55 + 30 + 95 + 40 + 90 + 30);
    EXPECT_EQ(sp.top, 0);
    EXPECT_EQ(sp.right - sp.left, 80);
    EXPECT_EQ(sp.bottom - sp.top, 60);
    EXPECT_EQ(RectOf(v, IDC_IB_COMBO).right - RectOf(v, IDC_IB_COMBO).left, 0);
    EXPECT_EQ(v->GetInfoBarDoc()->Settings().horizontal, 1);
    v->SendMessage(pf::WM_COMMAND, ID_IB_HORIZONTAL, 0);
    EXPECT_EQ(RectOf(v, IDC_IB_SP).top, column.top);
    EXPECT_EQ(RectOf(v, IDC_IB_SP).left, column.left);
    v->SendMessage(pf::WM_COMMAND, ID_IB_HORIZONTAL, 0);
    // Written before closing, so the file that is reopened below holds the horizontal flag.
    ASSERT_TRUE(v->WriteWindowDocument(*v->GetInfoBarDoc()));
    Close(v);

    ASSERT_EQ(OpenWindowFile("InfoBarView", (dir_ / "data" / "InfoBar1.inf").string()), 1);
    v = Bar();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->GetHorizontal(), 1);
    // Checks the position as well as the flag: the stored layout must really be applied on
    // opening.
    EXPECT_EQ(RectOf(v, IDC_IB_SP).top, 0);
    Close(v);
}

}  // namespace
