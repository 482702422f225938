// Position lists: tranche closing first in first out, values in the base currency, the setters'
// refusals, covered calls, subscriptions, the account values worked out by hand, the exit rows
// built from the lists, and the list under several threads.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "net/SendQueue.h"
#include "net/ServiceHooks.h"
#include "net/Subscriptions.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "trading/AccountRecord.h"
#include "trading/ExchangeRates.h"
#include "trading/PositionList.h"
#include "trading/StockBoxRow.h"

namespace {

using V = std::vector<std::string>;

// Puts SOH and ETX around a body to give a whole frame. The body is joined at run time, so a body
// starting with A or D cannot be swallowed by the hex escape, as it would be inside one literal.
std::string F(const std::string& body) { return "\x01" + body + "\x03"; }

// Empties the queue and returns its frames in sending order. The lock is held over the whole loop,
// so no other thread can add or take a frame between Peek and Pop. The fixture also calls it just
// to throw away leftovers.
V Drain(CSendQueue& q) {
    V out;
    pf::CsGuard g(q.Lock());
    CSendSlot slot;
    while (q.Peek(slot)) {
        // Copies by length and does not look for a terminator. The copy has to be made before Pop
        // gives up the slot.
        out.emplace_back(slot.text, static_cast<size_t>(slot.length));
        q.Pop();
    }
    return out;
}

// The defaults give a plain tranche: no bullet flag, no open/close code and a blank trade type.
// Only the bullet and covered call tests need more.
CPositionTranche Tranche(int quantity, double price, int bullet = 0, const char* openClose = "", char tradeType = ' ') {
    CPositionTranche t;
    t.quantity = quantity;
    t.price = price;
    t.bulletFlag = bullet;
    t.SetOpenClose(openClose);
    t.tradeType = tradeType;
    return t;
}

// The list returns tranches newest first, so they are walked backwards here to match the closing
// order. An unknown symbol gives an empty vector, the same as a position without tranches.
std::vector<int> Quantities(const CPositionList& l, const char* symbol) {  // oldest first
    std::vector<int> q;
    auto t = l.GetTranches(symbol);
    if (t)
        for (auto it = t->rbegin(); it != t->rend(); ++it) q.push_back(it->quantity);
    return q;
}

// The exchange rates are global. They are reset before and after each test so that a rate set by
// one cannot change the values of the next.
class PositionListTest : public ::testing::Test {
protected:
    void SetUp() override { g_ExchangeRates.Reset(); }
    void TearDown() override { g_ExchangeRates.Reset(); }
};

TEST_F(PositionListTest, ClosingUsesTheOldestTranchesFirst) {
    struct Case {
        int q;
        double p;
        // The requested count less each tranche in turn, stopping once it is below zero. For 150
        // that is 150 - 100 = 50, then 50 - 100 = -50. A negative value is what remains in the
        // tranche where closing stopped, not in the whole position: closing 30 gives -70 although
        // 170 are still held. A positive value is the part that could not be closed.
        int returned;
        // For 150 closed at 12 the result is 100 * (12 - 10) + 50 * (12 - 11) = 250, and the cost
        // is 100 * 10 + 50 * 11 = 1550. The cost covers only the closed part.
        double result, cost;
        std::vector<int> left;  // oldest first
        // Counts only shares closed out of tranches with the bullet flag. Closing 150 gives 100,
        // because the other 50 come from the newer, unflagged tranche.
        int bulletShares;
    };
    // Tranches: 100 at 10 (older, bullet shares) and 100 at 11.
    const Case cases[] = {
        {150, 12, -50, 250, 1550, {0, 50}, 100},
        {250, 12, 50, 300, 2100, {0, 0}, 100},
        {100, 12, -100, 200, 1000, {0, 100}, 100},  // the newer tranche is untouched
        {30, 9, -70, -30, 300, {70, 100}, 30},
        {0, 12, -100, 0, 0, {100, 100}, 0},
        {-5, 12, -100, 0, 0, {100, 100}, 0},         // a negative count closes nothing
    };
    for (const Case& c : cases) {
        CPositionList l;
        l.AddTranche(Tranche(100, 10, 1), "USMSFT");
        l.AddTranche(Tranche(100, 11), "USMSFT");
        // Starts from -1 so that the cases that close nothing prove the outputs are set to 0 and
        // not merely left alone.
        double result = -1, cost = -1;
        int bullet = -1;
        EXPECT_EQ(l.CloseTranches("USMSFT", "USD", c.q, c.p, result, cost, bullet), c.returned) << c.q;
        EXPECT_DOUBLE_EQ(result, c.result) << c.q;
        EXPECT_DOUBLE_EQ(cost, c.cost) << c.q;
        EXPECT_EQ(bullet, c.bulletShares) << c.q;
        EXPECT_EQ(Quantities(l, "USMSFT"), c.left) << c.q;
    }

    // A used-up tranche is stepped over and stays; a second close goes on where the first stopped.
    CPositionList l;
    l.AddTranche(Tranche(100, 10), "USMSFT");
    l.AddTranche(Tranche(100, 11), "USMSFT");
    double result = 0, cost = 0;
    EXPECT_EQ(l.CloseTranches("USMSFT", "USD", 150, 12, result, cost), -50);
    // The first tranche is at 0 and passes the 30 on, then 30 - 50 = -20. Result and cost are
    // replaced by those of this call, 30 and 330, so a caller who wants totals must add them up.
    EXPECT_EQ(l.CloseTranches("USMSFT", "USD", 30, 12, result, cost), -20);
    EXPECT_DOUBLE_EQ(result, 30);
    EXPECT_DOUBLE_EQ(cost, 330);
    EXPECT_EQ(Quantities(l, "USMSFT"), (std::vector<int>{0, 20}));
    // An unknown symbol returns no value, which keeps it apart from every real count, including
    // zero.
    EXPECT_FALSE(l.CloseTranches("USIBM", "USD", 10, 1, result, cost).has_value());

    // Result and cost come in the base currency.
    g_ExchangeRates.SetRateAt(0, 1, 1.25);  // GBP into USD
    CPositionList gbp;
    gbp.AddTranche(Tranche(100, 10), "GBVOD");
    EXPECT_EQ(gbp.CloseTranches("GBVOD", "GBP", 40, 12, result, cost), -60);
    EXPECT_DOUBLE_EQ(result, 40 * 2 * 1.25);
    EXPECT_DOUBLE_EQ(cost, 40 * 10 * 1.25);
}

// The average is weighted by quantity: (100 * 10 + 300 * 12) / 400 = 11.5.
TEST_F(PositionListTest, TrancheTotalsHaveNoAverageWithoutQuantity) {
    CPositionList l;
    l.AddTranche(Tranche(100, 10), "USMSFT");
    l.AddTranche(Tranche(300, 12), "USMSFT");
    auto t = l.GetTrancheTotals("USMSFT");
    ASSERT_TRUE(t && t->average);
    EXPECT_EQ(t->quantity, 400);
    EXPECT_DOUBLE_EQ(*t->average, 11.5);
    double r, c;
    // Closing everything leaves both tranches in the list with quantity 0. The totals still exist
    // then, but an average would divide by zero, so only the average is missing. An unknown symbol
    // has no totals at all.
    l.CloseTranches("USMSFT", "USD", 400, 12, r, c);
    t = l.GetTrancheTotals("USMSFT");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->quantity, 0);
    EXPECT_FALSE(t->average.has_value());
    EXPECT_FALSE(l.GetTrancheTotals("USIBM").has_value());
}

TEST_F(PositionListTest, PositionsKeepTheirFieldsAndRefuseZeroPrices) {
    CPositionList l;
    EXPECT_FALSE(l.SetTickSizeBySecondKey("USMSFT", 0.25));  // empty list
    EXPECT_TRUE(l.AddTranche(Tranche(5, 1), ".MSFQA", "USMSFT"));
    EXPECT_TRUE(l.AddTranche(Tranche(5, 1), ".MSFQA", "USOTHER"));  // an existing position keeps its key
    EXPECT_TRUE(l.AddTranche(Tranche(1, 1), "USIBM"));
    EXPECT_FALSE(l.AddTranche(Tranche(1, 1), ""));
    // A symbol that is too long is refused and not cut, since a cut symbol could match a different
    // position.
    EXPECT_FALSE(l.AddTranche(Tranche(1, 1), std::string(64, 'X')));
    EXPECT_EQ(l.Symbols(), (V{"USIBM", ".MSFQA"}));  // newest position first

    auto p = l.GetPosition(".MSFQA");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->secondKey, "USMSFT");
    EXPECT_EQ(p->currency, "USD");
    EXPECT_EQ(p->quoteStatus, ' ');
    EXPECT_EQ(p->quantity, 0);  // the caller sets quantity and average

    EXPECT_TRUE(l.SetLastPrice("USIBM", 120));
    // A zero price is refused and the earlier price stays, as the next line shows with 120.
    EXPECT_FALSE(l.SetLastPrice("USIBM", 0));
    EXPECT_EQ(l.GetLastPrice("USIBM"), 120);
    EXPECT_FALSE(l.SetBid("USXX", 1));
    // An unknown symbol reads as -1 for price, tick value and tick size, but as 0 for the
    // quantities below. A quantity of 0 therefore does not tell whether the position exists.
    for (double v : {l.GetLastPrice("USXX"), l.GetTickValue("USXX"), l.GetTickSize("USXX")}) EXPECT_EQ(v, -1);
    EXPECT_EQ(l.GetQuantity("USXX"), 0);
    EXPECT_EQ(l.GetLockedQuantity("USXX"), 0);
    char code = 'x';
    EXPECT_EQ(l.GetPriceFormat("USXX", code), -1);
    // The format value is not kept as given: 5 reads back as 1, while the code character comes
    // back unchanged.
    EXPECT_TRUE(l.SetPriceFormat("USIBM", 5, 'Q'));
    EXPECT_EQ(l.GetPriceFormat("USIBM", code), 1);
    EXPECT_EQ(code, 'Q');

    EXPECT_TRUE(l.SetTickSizeBySecondKey("USNONE", 0.25));  // no match is not a failure
    // The last argument chooses what the name is matched against: 0 the second key, 1 the
    // position's own symbol. Here USMSFT reaches the option .MSFQA through its second key.
    EXPECT_TRUE(l.SetTickSize("USMSFT", 0.5, 0));
    EXPECT_EQ(l.GetTickSize(".MSFQA"), 0.5);
    EXPECT_TRUE(l.SetTickSize("USIBM", 0.01, 1));
    EXPECT_EQ(l.GetTickSize("USIBM"), 0.01);
    EXPECT_FALSE(l.SetTickSize("USIBM", 0, 1));
    l.SetCurrency("USIBM", "GBPXXXXXX");
    EXPECT_EQ(l.GetPosition("USIBM")->currency, "GBPXXXX");
    EXPECT_TRUE(l.RemovePosition("USIBM"));
    EXPECT_FALSE(l.RemovePosition("USIBM"));
    EXPECT_EQ(l.Count(), 1);
}

// Two positions: 100 USMSFT (USD) bought at 10, last 12, bid 11.9, ask 12.1; 50 GBVOD (GBP)
// bought at 2, last 3, bid 2.9, ask 3.1; GBP counts 1.5 in USD.
void FillTwoCurrencies(CPositionList& l) {
    // The tranche has to come first because it creates the position. The setters only change a
    // position that exists and return false for an unknown symbol.
    l.AddTranche(Tranche(100, 10), "USMSFT");
    l.SetQuantity("USMSFT", 100);
    l.SetAveragePrice("USMSFT", 10);
    l.SetLastPrice("USMSFT", 12);
    l.SetBid("USMSFT", 11.9);
    l.SetAsk("USMSFT", 12.1);
    l.AddTranche(Tranche(50, 2), "GBVOD");
    l.SetQuantity("GBVOD", 50);
    l.SetAveragePrice("GBVOD", 2);
    l.SetLastPrice("GBVOD", 3);
    l.SetBid("GBVOD", 2.9);
    l.SetAsk("GBVOD", 3.1);
    l.SetCurrency("GBVOD", "GBP");
}

// By hand the market value is 1200 + 50 * 3 * 1.5 = 1425, the cost 1000 + 150 = 1150 and twelve
// percent of the market value 171. Each position is converted before it is added, as a sum of
// mixed currencies could not be converted afterwards.
TEST_F(PositionListTest, ValuesConvertEachPositionIntoTheBaseCurrency) {
    g_ExchangeRates.SetRateAt(0, 1, 1.5);
    CPositionList empty, l;
    EXPECT_EQ(empty.GetMarketValue(), 0);
    EXPECT_EQ(empty.GetUnrealizedProfitLoss(0), 0);
    FillTwoCurrencies(l);
    EXPECT_DOUBLE_EQ(l.GetMarketValue(), 100 * 12 + 50 * 3 * 1.5);
    EXPECT_DOUBLE_EQ(l.GetCostValue(), 100 * 10 + 50 * 2 * 1.5);
    EXPECT_DOUBLE_EQ(l.GetTwelvePercentValue(), (100 * 12 + 50 * 3 * 1.5) * 0.12);
    // Kinds 0 and 1 value longs at the bid less the average: 100 * 1.9 + 50 * 0.9 * 1.5 = 257.5.
    EXPECT_DOUBLE_EQ(l.GetUnrealizedProfitLoss(0), 100 * 1.9 + 50 * 0.9 * 1.5);
    EXPECT_DOUBLE_EQ(l.GetUnrealizedProfitLoss(1), l.GetUnrealizedProfitLoss(0));
    // Kind 2 values shorts, which are bought back at the ask, so the difference is average less
    // ask: 10 - 12.1 = -2.1 and 2 - 3.1 = -1.1. A kind outside the known range gives 0, which
    // looks the same as no profit.
    EXPECT_DOUBLE_EQ(l.GetUnrealizedProfitLoss(2), 100 * -2.1 + 50 * -1.1 * 1.5);
    EXPECT_EQ(l.GetUnrealizedProfitLoss(5), 0);
    EXPECT_EQ(l.GetUnrealizedProfitLoss(-1), 0);

    // With USD as nothing but a column: a GBP base turns the USD position by rate[GBP][USD].
    g_ExchangeRates.SetRateAt(1, 0, 0.5);
    g_ExchangeRates.SetRateAt(1, 1, 1.0);
    g_ExchangeRates.SetBaseCurrency("GBP");
    // The first rate index is the base currency and the second the position's currency. With GBP
    // as base the USD position counts 1200 * 0.5 = 600 and the GBP position its plain 150.
    EXPECT_DOUBLE_EQ(l.GetMarketValue(), 100 * 12 * 0.5 + 50 * 3);
}

// Futures profit is the price difference divided by the tick size, times tick value and quantity.
// Kind 3 takes bid less average, kind 4 average less ask.
TEST_F(PositionListTest, FuturesProfitNeedsATickSize) {
    CPositionList longs;
    longs.AddTranche(Tranche(2, 100), "\\ESZ6");
    longs.SetQuantity("\\ESZ6", 2);
    longs.SetAveragePrice("\\ESZ6", 100);
    longs.SetBid("\\ESZ6", 101);
    longs.SetAsk("\\ESZ6", 101.5);
    longs.SetTickValue("\\ESZ6", 12.5);
    longs.AddTranche(Tranche(1, 50), "\\NQZ6");  // no tick size yet: no money value
    longs.SetQuantity("\\NQZ6", 1);
    longs.SetAveragePrice("\\NQZ6", 50);
    longs.SetBid("\\NQZ6", 60);
    longs.SetAsk("\\NQZ6", 40);
    // Neither position has a tick size yet, and dividing by it would be a division by zero. Such a
    // position adds nothing to the sum, even though its prices have moved.
    EXPECT_EQ(longs.GetUnrealizedProfitLoss(3), 0);
    EXPECT_EQ(longs.GetUnrealizedProfitLoss(4), 0);
    longs.SetTickSize("\\ESZ6", 0.25, 1);
    // One point is 1 / 0.25 = 4 ticks, and 4 * 12.5 * 2 contracts makes 100. The short side below
    // gives -6 ticks and -150. \NQZ6 still has no tick size and stays out of both sums.
    EXPECT_DOUBLE_EQ(longs.GetUnrealizedProfitLoss(3), 1 * 12.5 / 0.25 * 2);
    EXPECT_DOUBLE_EQ(longs.GetUnrealizedProfitLoss(4), -1.5 * 12.5 / 0.25 * 2);
}

// The last but one letter of the option symbol tells calls from puts, and the second key ties the
// option to its underlying. Only tranches with the code CV count, so one position can hold covered
// and uncovered contracts.
TEST_F(PositionListTest, CoveredCallsCountOnlyCallsWrittenAgainstTheUnderlying) {
    CPositionList l;
    l.AddTranche(Tranche(3, 1, 0, "CV", 'C'), ".MSFAD", "USMSFT");   // call ('A' < 'M'), cash
    l.AddTranche(Tranche(2, 1, 0, "CV", 'M'), ".MSFAD", "USMSFT");   // same call, margin
    l.AddTranche(Tranche(4, 1, 0, "CV", 'S'), ".MSFBE", "USMSFT");   // margin through 'S'
    l.AddTranche(Tranche(5, 1, 0, "OP", 'C'), ".MSFCF", "USMSFT");   // not covered
    l.AddTranche(Tranche(7, 1, 0, "CV", 'C'), ".MSFMD", "USMSFT");   // put ('M'): nothing
    l.AddTranche(Tranche(9, 1, 0, "CV", 'C'), ".IBMAD", "USIBM");    // other underlying
    // The sums are in shares, 100 to a contract: 3 cash contracts make 300. The margin sum takes
    // trade types M and S together, (2 + 4) * 100 = 600.
    EXPECT_EQ(l.SumCoveredCallsCash("USMSFT"), 300);
    EXPECT_EQ(l.SumCoveredCallsMargin("USMSFT"), 600);
    EXPECT_EQ(l.SumCoveredCallsCash("USIBM"), 900);
    EXPECT_EQ(l.SumCoveredCallsCash("USAAPL"), 0);
}

// Stock cash longs 100 at 10 (last 12); stock margin longs 200 at 20 (last 25); stock shorts
// 50 sold at 30 (last 28); option cash longs 2 at 1.5 (last 2); option margin longs 1 at 3
// (last 4); option shorts 3 sold at 5 (last 4.5), one of them in GBP at 2 to the dollar.
TEST_F(PositionListTest, AccountValuesFromTheListsByHand) {
    g_ExchangeRates.SetRateAt(0, 1, 2.0);
    CPositionList sc, sm, ss, oc, om, os;
    // Builds one complete position. AddTranche must stay first, since the setters after it need
    // the position to exist.
    auto put = [](CPositionList& l, const char* sym, int q, double avg, double last, const char* cur = "USD") {
        l.AddTranche(Tranche(q, avg), sym);
        l.SetQuantity(sym, q);
        l.SetAveragePrice(sym, avg);
        l.SetLastPrice(sym, last);
        l.SetCurrency(sym, cur);
    };
    put(sc, "USA", 100, 10, 12);
    put(sm, "USB", 200, 20, 25);
    put(ss, "USC", 50, 30, 28);
    put(oc, ".AAD", 2, 1.5, 2);
    put(om, ".BBD", 1, 3, 4);
    put(os, ".CCD", 2, 5, 4.5);
    put(os, ".DDD", 1, 5, 4.5, "GBP");
    // The order of the pointers matters: stock cash, stock margin, stock short, option cash,
    // option margin, option short. All six have the same type, so the compiler would not notice
    // two that were swapped. The struct points to the lists and they must outlive it.
    const CAccountPositionLists lists{&sc, &sm, &ss, &oc, &om, &os};

    const double SC = 1200, SM = 5000, SS = 1400;
    // An option contract counts 100 times its price, while stock counts once. The GBP short is
    // doubled by the rate of 2, so OS is 100 * (9 + 9) = 1800.
    const double OC = 100 * 4.0, OM = 100 * 4.0, OS = 100 * (2 * 4.5 + 1 * 4.5 * 2);  // 1800
    // What the shorts were sold for less what they cost now: 2000 - 1800 = 200 for options and
    // 1500 - 1400 = 100 for stocks.
    const double shortRisk = (100 * (2 * 5 + 1 * 5 * 2) - OS) + (50 * 30 - SS);      // 200 + 100

    struct Case {
        double liabilities, cash, marginRisk;
    };
    // The margin risk falls by the amount by which liabilities exceed cash: 1000 - 400 = 600
    // leaves 5400 - 600 = 4800. Liabilities below or equal to cash take nothing off, and the spare
    // cash is not added.
    for (const Case& c : {Case{1000, 400, SM + OM - 600}, Case{100, 400, SM + OM}, Case{400, 400, SM + OM}}) {
        CAccountRecord account;
        account.Update([&](CAccountFigures& a) {
            a.totalLiabilities = c.liabilities;
            a.cashBalance = c.cash;
        });
        RecomputeAccountValues(account, lists);
        const CAccountFigures a = account.Snapshot();
        EXPECT_DOUBLE_EQ(a.optionMarketValue, OC + OS + OM);
        EXPECT_DOUBLE_EQ(a.shortOptionValue, OS);
        EXPECT_DOUBLE_EQ(a.marginRisk, c.marginRisk) << c.liabilities;
        EXPECT_DOUBLE_EQ(a.cashExposure, SC + OC);
        EXPECT_DOUBLE_EQ(a.shortRisk, shortRisk);
        // For the first case this is 300 + 1200 + 400 + 4800 = 6700. The market value total below
        // stays at 10200 in all cases, as it does not depend on cash or liabilities.
        EXPECT_DOUBLE_EQ(a.totalRisk, shortRisk + SC + OC + c.marginRisk);
        EXPECT_DOUBLE_EQ(a.marketValueTotal, OC + OS + OM + SC + SS + SM);
        EXPECT_DOUBLE_EQ(a.currentFunds, a.totalRisk);
        EXPECT_DOUBLE_EQ(a.positionValuation, a.marketValueTotal);
    }

    // Missing lists count as empty.
    CAccountRecord account;
    // Only the first pointer is given, and aggregate initialization leaves the other five null.
    RecomputeAccountValues(account, CAccountPositionLists{&sc});
    EXPECT_DOUBLE_EQ(account.Snapshot().totalRisk, SC);
}

// The subscription tables refer to windows by pointer. A window must leave them in its destructor,
// or an entry would point to an object that is gone.
class Win : public CFormViewUpdateWnd {
public:
    ~Win() override { UnsubscribeWindowEverywhere(this); }
};

class PositionSubscriptionTest : public PositionListTest {
protected:
    void SetUp() override {
        // This SetUp overrides the base one, which would not run by itself, so the rates are reset
        // through an explicit call.
        PositionListTest::SetUp();
        ResetServiceHooks();
        // The tables are cleared before the queues are drained, so that any frame queued by the
        // clearing is thrown away too and each test starts with empty queues.
        g_MainSubscriptions.Clear();
        g_OptionSubscriptions.Clear();
        Drain(g_MainSendQueue);
        Drain(g_OptionSendQueue);
        // The second key names the underlying stock, and it is the symbol whose stock data is
        // requested along with the option.
        options.AddTranche(Tranche(1, 1), ".MSFAD", "USMSFT");
        options.AddTranche(Tranche(1, 1), ".IBMAD", "USIBM");
        stocks.AddTranche(Tranche(1, 1), "USMSFT");
    }
    void TearDown() override {
        g_MainSubscriptions.Clear();
        g_OptionSubscriptions.Clear();
        Drain(g_MainSendQueue);
        Drain(g_OptionSendQueue);
    }
    CPositionList options, stocks;
    Win a, b;
};

TEST_F(PositionSubscriptionTest, EachKindRegistersAndRequestsItsData) {
    stocks.SubscribeWindow(&b, 0);  // another window holds the stock already
    Drain(g_MainSendQueue);

    // The request goes out even though b already holds USMSFT. A frame on the queue therefore does
    // not mean that the symbol was new to the table.
    stocks.SubscribeWindow(&a, 0);
    EXPECT_EQ(Drain(g_MainSendQueue), V{F("A,1,1,USMSFT")});  // sent although held
    stocks.SubscribeWindow(&a, 4);
    EXPECT_EQ(Drain(g_MainSendQueue), (V{F("A,1,1,USMSFT"), F("A,2,1,USMSFT")}));
    // Kind 1 uses both queues: the options go to the option queue and their underlyings to the
    // main queue. The frames follow the list order, newest position first, so IBM comes before
    // MSFT.
    options.SubscribeWindow(&a, 1);
    EXPECT_EQ(Drain(g_OptionSendQueue), (V{F("A,3,1,.IBMAD"), F("A,3,1,.MSFAD")}));
    EXPECT_EQ(Drain(g_MainSendQueue), (V{F("A,1,1,USIBM"), F("A,1,1,USMSFT")}));
    options.SubscribeWindow(&b, 3);
    EXPECT_EQ(Drain(g_OptionSendQueue), (V{F("A,5,1,.IBMAD"), F("A,5,1,.MSFAD")}));
    // Kind 5 sends nothing on either queue, so the masks checked below come from the earlier kinds
    // 1 and 3.
    options.SubscribeWindow(&b, 5);
    EXPECT_TRUE(Drain(g_OptionSendQueue).empty());
    EXPECT_TRUE(Drain(g_MainSendQueue).empty());
    EXPECT_TRUE(g_OptionSubscriptions.HasMask(".MSFAD", kSubOptionLevel1));
    EXPECT_TRUE(g_OptionSubscriptions.HasMask(".MSFAD", kSubFuturesLevel1));

    // Leaving sends nothing itself; the table cancels what nobody holds any more.
    options.UnsubscribeWindow(&a, 1);
    EXPECT_FALSE(g_MainSubscriptions.HasMask("USIBM", ~0u));
    EXPECT_EQ(Drain(g_MainSendQueue), V{F("D,1,1,USIBM")});  // USMSFT is still b's
    EXPECT_FALSE(g_OptionSubscriptions.HasMask(".MSFAD", kSubOptionLevel1));
    // b holds the options for futures data only, so their option Level I goes.
    EXPECT_EQ(Drain(g_OptionSendQueue), (V{F("D,3,1,.IBMAD"), F("D,3,1,.MSFAD")}));
    options.UnsubscribeWindow(&b, 7);  // no such kind
    EXPECT_TRUE(g_OptionSubscriptions.HasMask(".MSFAD", kSubFuturesLevel1));
}

TEST(StockBoxRowTest, NewRowsAndOneRowPerSymbolAcrossLists) {
    CStockBoxRow fresh;
    EXPECT_EQ(fresh.m_side, ' ');
    EXPECT_STREQ(fresh.GetCurrency(), "USD");
    EXPECT_STREQ(fresh.GetSymbol(), "");
    EXPECT_EQ(std::string(fresh.GetRuntimeClass().name), "CStockBoxRow");
    EXPECT_EQ(fresh.GetRuntimeClass().schema, 1);

    CPositionList cash, margin;
    cash.AddTranche(Tranche(1, 1), "USMSFT");
    cash.SetBid("USMSFT", 1);
    cash.SetAsk("USMSFT", 2);
    cash.SetLastPrice("USMSFT", 3);
    cash.AddTranche(Tranche(1, 1), "USIBM");
    margin.AddTranche(Tranche(1, 1), "USMSFT");
    margin.SetBid("USMSFT", 11);
    margin.SetAsk("USMSFT", 12);
    margin.SetLastPrice("USMSFT", 13);
    margin.SetCurrency("USMSFT", "CAD");

    auto rows = std::make_unique<CStockBoxRowArray>();
    // The return value counts new rows, not positions read. The second call returns 0 because
    // USMSFT already has its row, yet it still updates that row.
    EXPECT_EQ(CollectPositionRows(*rows, cash), 2);
    EXPECT_EQ(CollectPositionRows(*rows, margin), 0);
    ASSERT_EQ(rows->size(), 2u);
    const CStockBoxRow* msft = nullptr;
    for (auto& r : *rows)
        if (std::string(r->GetSymbol()) == "USMSFT") msft = r.get();
    ASSERT_NE(msft, nullptr);
    // The later list wins: prices and currency are those of the margin list, 11, 12, 13 and CAD.
    // The order in which the lists are collected therefore decides what a row shows.
    EXPECT_EQ(msft->PriceBySource('B'), 11);
    EXPECT_EQ(msft->PriceBySource('A'), 12);
    EXPECT_EQ(msft->PriceBySource('L'), 13);
    EXPECT_EQ(msft->PriceBySource('X'), 0);
    EXPECT_STREQ(msft->GetCurrency(), "CAD");
    // Takes the owning pointer by reference and leaves it null, so msft and every other pointer
    // into the rows is invalid from here on.
    FreeObArray(rows);
    EXPECT_EQ(rows, nullptr);
}

// Quotes, fills and readers on one list at once (run under the thread sanitizer too).
TEST_F(PositionListTest, ConcurrentQuotesFillsAndReaders) {
    CPositionList l;
    std::atomic<bool> stop{false};
    std::thread quotes([&] {
        // Counts from 1 because a zero price is refused. Either symbol may be missing at that
        // moment, in which case the setter just returns false.
        for (int i = 1; !stop.load(); ++i) {
            l.SetLastPrice("USMSFT", i);
            l.SetBid("USIBM", i);
        }
    });
    std::thread readers([&] {
        while (!stop.load()) {
            (void)l.GetMarketValue();
            (void)l.Snapshot();
            (void)l.GetTrancheTotals("USMSFT");
        }
    });
    for (int i = 0; i < 2000; ++i) {
        // Odd passes add to USMSFT and even ones to USIBM, so both lists of tranches grow while
        // the other threads read them.
        l.AddTranche(Tranche(10, 1), i % 2 ? "USMSFT" : "USIBM");
        double r, c;
        l.CloseTranches("USMSFT", "USD", 5, 2, r, c);
        // Every 500th pass is an even one, so it removes the USIBM position just added, while the
        // quote thread may be writing to it. USMSFT is never removed, which is why it must still
        // be there at the end, even if all its tranches are used up.
        if (i % 500 == 0) l.RemovePosition("USIBM");
    }
    // Must come before the joins, as both threads loop until they see it.
    stop = true;
    quotes.join();
    readers.join();
    EXPECT_TRUE(l.Contains("USMSFT"));
}

}  // namespace
