// The DOM window's quote feed, scripted: frames come from a second thread as the dispatcher
// sends them and the test waits until the window has applied them. Prices in 32nds and in
// decimals, the product record and its repetition, empty fields, trades, field updates, the
// new-day reset, margins, another symbol's messages and the wait for the panes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "res/ResourceIds.h"
#include "shell/controls/FractionPrice.h"
#include "tests/futures/FuturesDomeFixture.h"
#include "tests/support/Pump.h"

namespace {

using namespace futures_dome_test;

constexpr pf::UINT kFeedTitle = 64803;
const std::string kKey = "USZBZ6";
constexpr pf::COLORREF kGreen = pf::RGB(0, 128, 0);
constexpr pf::COLORREF kRed = pf::RGB(255, 0, 0);

// The product record of a 32nds contract: close 105 00, last 105 16, margins 1000 / 1500.
std::string Product32(const std::string& last = "10516", const std::string& close = "10500") {
    return Level1(kKey, "OcF",
                  {{2, "10420"}, {3, "10520"}, {4, "10410"}, {5, close}, {6, last}, {7, "10515"}, {8, "10517"},
                   {9, "12"}, {10, "7"}, {11, "3400"}, {15, "1000"}, {16, "1500"}, {17, "0.03125"}, {19, "31.25"},
                   {20, "30Y T-BOND DEC6"}, {24, "105.3"}, {25, "TUSD"}},
                  true);
}

class FuturesDomeFeedTest : public DomeWindowTest {
protected:
    FuturesDomeFeedTest() : DomeWindowTest(kFeedTitle, "FuturesDomeFeed", false) {}

    CFuturesDome* OpenOn(const std::string& key = kKey) {
        CFuturesDome* dome = Open();
        if (dome != nullptr) dome->SetSymbol(key.c_str(), 2);
        return dome;
    }
    static std::string Text(CFuturesDome* d, int id) { return d->ControlText(id); }
};

TEST_F(FuturesDomeFeedTest, ThirtySecondsShowWithTheirBlankAndAGreenChange) {
    CFuturesDome* d = OpenOn();
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(FeedAndApply(d, {Product32()}, 1));
    EXPECT_EQ(d->fractionMode, 1);
    EXPECT_EQ(d->fractionCode, 'c');
    EXPECT_DOUBLE_EQ(d->tickSize, 0.03125);
    EXPECT_DOUBLE_EQ(d->lastPrice, 105.5);
    EXPECT_DOUBLE_EQ(d->prevClose, 105.0);
    EXPECT_EQ(Text(d, IDC_FD_LAST), "105 16");
    EXPECT_EQ(Text(d, IDC_FD_CLOSE), "105 00");
    EXPECT_EQ(Text(d, IDC_FD_CHANGE), "0 16");
    EXPECT_EQ(d->changeColor, kGreen);
    EXPECT_EQ(Text(d, IDC_FD_SIZE), "12x7");
    EXPECT_EQ(Text(d, IDC_FD_VOLUME), "3400");
    EXPECT_EQ(d->contractText, "30Y T-BOND DEC6");
    EXPECT_STREQ(d->Currency(), "USD");
    EXPECT_EQ(d->exchangeCode, 'O');
    EXPECT_DOUBLE_EQ(d->tickValue, 31.25);
    EXPECT_DOUBLE_EQ(d->stopPrice, 105.5);
    EXPECT_EQ(Text(d, IDC_FD_STOP), "10516");
    EXPECT_EQ(Text(d, IDC_FD_INITIAL), "1500.0000000");
    EXPECT_EQ(Text(d, IDC_FD_MAINT), "1000.0000000");
    EXPECT_EQ(Text(d, IDC_FD_SPREAD), "500.");
    EXPECT_EQ(Text(d, IDC_FD_VWAP), "105.3000");
    EXPECT_EQ(d->vwapColor, kGreen);   // last above the VWAP
}

// Before the window's own record: a trade names its contract's notation itself, and a contract
// another window's quotes made known reads right from the moment it is picked.
TEST_F(FuturesDomeFeedTest, QuotesBeforeTheOwnRecordReadInTheContractsNotation) {
    CFuturesDome* d = OpenOn();
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(FeedAndApply(d, {Frame("22" + kKey + ",OcF,10508,3,,0")}, 1));
    EXPECT_DOUBLE_EQ(d->lastPrice, 105.25);
    EXPECT_EQ(Text(d, IDC_FD_LAST), "105 08");
    NoteFuturesNotation("USZNZ6", "CeF", true);
    d->SetSymbol("USZNZ6", 2);
    EXPECT_EQ(d->fractionMode, 1);
    EXPECT_EQ(d->fractionCode, 'e');
    ASSERT_TRUE(FeedAndApply(d, {Trade("USZNZ6", '2', "110127", "3")}, 1));
    EXPECT_DOUBLE_EQ(d->lastPrice, 110 + 12.75 / 32);
    EXPECT_EQ(Text(d, IDC_FD_LAST), "110 127");
}

TEST_F(FuturesDomeFeedTest, DecimalPricesAndTheirCodes) {
    struct Case {
        char code;
        std::string last, close, change;
        pf::COLORREF color;
    };
    const Case cases[] = {
        {'2', "105.25", "105.5", "-0.25", kRed},
        {'4', "105.2500", "105", "0.2500", kGreen},   // the digit names the decimals of every price
        {'a', "105.25", "105", "0.", kGreen},   // not a fraction code here: no decimals
        {'g', "105.25", "105", "0.", kGreen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ForgetFuturesNotations();
        CFuturesDome* d = Open();
        ASSERT_NE(d, nullptr);
        d->SetSymbol(kKey.c_str(), 2);
        ASSERT_TRUE(FeedAndApply(d, {Level1(kKey, std::string("C") + c.code + "F", {{5, c.close}, {6, c.last}}, true)}, 1));
        EXPECT_EQ(d->fractionMode, 0);
        EXPECT_EQ(Text(d, IDC_FD_LAST), c.last);
        EXPECT_EQ(Text(d, IDC_FD_CHANGE), c.change);
        EXPECT_EQ(d->changeColor, c.color);
        d->GetParentFrame()->SendMessage(pf::WM_CLOSE, 0, 0);
        loop_.PumpPending();
    }
}

// A decimal contract's Level I keeps one notation, the decimals its record names, whatever
// form each message wrote its price in: record, trades, quotes, field updates, VWAP and the
// spread of the account's margins; its time and sales too.
TEST_F(FuturesDomeFeedTest, ADecimalContractShowsEveryPriceWithItsDecimals) {
    ForgetFuturesNotations();
    const std::string es = "USESZ6";
    CFuturesDome* d = OpenOn(es);
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(FeedAndApply(d, {Level1(es, "C2F",
                                        {{2, "6010"}, {3, "6030.5"}, {4, "6001.25"}, {5, "6020"}, {6, "6027"},
                                         {15, "11400"}, {16, "12000"}, {17, "0.25"}, {24, "6027"}},
                                        true)},
                             1));
    EXPECT_EQ(Text(d, IDC_FD_LAST), "6027.00");
    EXPECT_EQ(Text(d, IDC_FD_OPEN), "6010.00");
    EXPECT_EQ(Text(d, IDC_FD_HIGH), "6030.50");
    EXPECT_EQ(Text(d, IDC_FD_LOW), "6001.25");
    EXPECT_EQ(Text(d, IDC_FD_CLOSE), "6020.00");
    EXPECT_EQ(Text(d, IDC_FD_CHANGE), "7.00");
    EXPECT_EQ(Text(d, IDC_FD_VWAP), "6027.00");
    EXPECT_EQ(Text(d, IDC_FD_SPREAD), "600.00");
    // The simulator's trades name 'g': the digit of the record still holds.
    ASSERT_TRUE(FeedAndApply(d, {Frame("22" + es + ",CgF,6026.25,3,,0"), FieldUpdate(es, 'E', "6031"),
                                 Margins(es, "ACC1", "12100", "11500")},
                             3));
    EXPECT_EQ(Text(d, IDC_FD_LAST), "6026.25");
    EXPECT_EQ(Text(d, IDC_FD_HIGH), "6031.00");
    EXPECT_EQ(Text(d, IDC_FD_SPREAD), "600.00");
    ForgetFuturesNotations();
}

TEST_F(FuturesDomeFeedTest, SecondProductRecordChangesNothing) {
    CFuturesDome* d = OpenOn();
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(FeedAndApply(d, {Product32(), Product32("10600", "10400")}, 2));
    EXPECT_DOUBLE_EQ(d->lastPrice, 105.5);
    EXPECT_EQ(Text(d, IDC_FD_LAST), "105 16");
    // An ordinary Level I record after it still applies.
    ASSERT_TRUE(FeedAndApply(d, {Level1(kKey, "OcF", {{6, "10520"}})}, 1));
    EXPECT_EQ(Text(d, IDC_FD_LAST), "105 20");
}

TEST_F(FuturesDomeFeedTest, EmptyFieldsKeepTheStoredValues) {
    CFuturesDome* d = OpenOn();
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(FeedAndApply(d, {Product32()}, 1));
    // A trade without a price changes only the volume; a bid/ask without sizes shows the stored ones.
    ASSERT_TRUE(FeedAndApply(d, {Trade(kKey, '2', "", "5"), BidAsk(kKey, "10514", "", "10518", "")}, 2));
    EXPECT_EQ(d->totalVolume, 3405);
    EXPECT_EQ(Text(d, IDC_FD_VOLUME), "3405");
    EXPECT_DOUBLE_EQ(d->lastPrice, 105.5);
    EXPECT_EQ(Text(d, IDC_FD_LAST), "105 16");
    EXPECT_EQ(Text(d, IDC_FD_SIZE), "12x7");
    EXPECT_DOUBLE_EQ(d->bidPrice, 105 + 14.0 / 32);
    // A Level I record with empty fields leaves the labels as they were.
    ASSERT_TRUE(FeedAndApply(d, {Level1(kKey, "OcF", {{9, "3"}})}, 1));
    EXPECT_EQ(Text(d, IDC_FD_HIGH), "105 20");
    EXPECT_EQ(Text(d, IDC_FD_SIZE), "3x7");
}

TEST_F(FuturesDomeFeedTest, NewDayResetThenTheNextTradeSetsOpenHighLow) {
    CFuturesDome* d = OpenOn();
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(FeedAndApply(d, {Product32(), FieldUpdate(kKey, 'L', "10510")}, 2));
    EXPECT_EQ(Text(d, IDC_FD_OPEN), "0");
    EXPECT_EQ(Text(d, IDC_FD_HIGH), "0");
    EXPECT_EQ(Text(d, IDC_FD_LOW), "0");
    EXPECT_EQ(Text(d, IDC_FD_SIZE), "0x0");
    EXPECT_EQ(Text(d, IDC_FD_VOLUME), "0");
    EXPECT_EQ(Text(d, IDC_FD_CLOSE), "105 10");
    // The last price and its change stay until the next trade.
    EXPECT_EQ(Text(d, IDC_FD_LAST), "105 16");
    EXPECT_EQ(Text(d, IDC_FD_CHANGE), "0 16");

    ASSERT_TRUE(FeedAndApply(d, {Trade(kKey, '2', "10512", "4")}, 1));
    for (int id : {IDC_FD_OPEN, IDC_FD_HIGH, IDC_FD_LOW, IDC_FD_LAST}) EXPECT_EQ(Text(d, id), "105 12") << id;
    EXPECT_EQ(Text(d, IDC_FD_CHANGE), "0 02");
    EXPECT_EQ(Text(d, IDC_FD_VOLUME), "4");
}

TEST_F(FuturesDomeFeedTest, LastTradeUpdatesMoveTheHighOnlyUpward) {
    CFuturesDome* d = OpenOn();
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(FeedAndApply(d, {Product32(), FieldUpdate(kKey, 'J', "10600")}, 2));
    EXPECT_EQ(Text(d, IDC_FD_HIGH), "106 00");
    EXPECT_EQ(Text(d, IDC_FD_LAST), "106 00");
    ASSERT_TRUE(FeedAndApply(d, {FieldUpdate(kKey, 'J', "10524")}, 1));
    EXPECT_EQ(Text(d, IDC_FD_HIGH), "106 00");
    EXPECT_EQ(Text(d, IDC_FD_LAST), "105 24");
    // A value of 0 is no update.
    ASSERT_TRUE(FeedAndApply(d, {FieldUpdate(kKey, 'J', "0"), FieldUpdate(kKey, 'V', "9999")}, 1));
    EXPECT_EQ(Text(d, IDC_FD_LAST), "105 24");
    EXPECT_EQ(Text(d, IDC_FD_VOLUME), "9999");
}

TEST_F(FuturesDomeFeedTest, AccountMargins) {
    CFuturesDome* d = OpenOn();
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(FeedAndApply(d, {Product32()}, 1));
    struct Case {
        std::string account, initial, maintenance;
        std::string initialText, maintenanceText, spreadText;
    };
    const Case cases[] = {
        // Another account's margins: nothing.
        {"OTHER", "9", "9", "1500.0000000", "1000.0000000", "500."},
        // Both below 0: nothing.
        {"ACC1", "-1", "-1", "1500.0000000", "1000.0000000", "500."},
        // Empty fields: nothing either.
        {"ACC1", "", "", "1500.0000000", "1000.0000000", "500."},
        // Only the maintenance margin: the spread of the stored initial margin and the new one.
        // The spread shortened to the contract's decimals, as the product record shows it.
        {"ACC1", "-1", "1200", "1500.0000000", "1200", "300."},
        {"ACC1", "2000", "", "2000", "1200", "800."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.account + "," + c.initial + "," + c.maintenance);
        ASSERT_TRUE(FeedAndApply(d, {Margins(kKey, c.account, c.initial, c.maintenance)}, 1));
        EXPECT_EQ(Text(d, IDC_FD_INITIAL), c.initialText);
        EXPECT_EQ(Text(d, IDC_FD_MAINT), c.maintenanceText);
        EXPECT_EQ(Text(d, IDC_FD_SPREAD), c.spreadText);
    }
    // Fixed by the account, margins are no longer taken from a product record of the symbol.
    EXPECT_DOUBLE_EQ(d->InitialMargin(), 2000);
    EXPECT_DOUBLE_EQ(d->MaintenanceMargin(), 1200);
}

TEST_F(FuturesDomeFeedTest, OldSymbolMessagesAreNotApplied) {
    CFuturesDome* d = OpenOn();
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(FeedAndApply(d, {Product32()}, 1));
    d->SetSymbol("USZNZ6", 2);
    EXPECT_EQ(Text(d, IDC_FD_LAST), "");   // the new symbol starts empty
    const std::string next = Level1("USZNZ6", "OdF", {{6, "110160"}}, true);
    ASSERT_TRUE(FeedAndApply(d, {Trade(kKey, '2', "10600", "1"), FieldUpdate(kKey, 'E', "10700"), next}, 1));
    EXPECT_EQ(Text(d, IDC_FD_LAST), "110 160");
    EXPECT_EQ(Text(d, IDC_FD_HIGH), "");
    EXPECT_EQ(d->Applied(), 2u);   // the old symbol's two never reached the window
}

TEST_F(FuturesDomeFeedTest, MessagesWaitForBothPanes) {
    CFuturesDome* d = Open(/*ready=*/false);
    ASSERT_NE(d, nullptr);
    d->SetSymbol(kKey.c_str(), 2);
    SendFromDispatcher(d, {Product32(), Trade(kKey, '2', "10520", "1")});
    ASSERT_TRUE(PumpUntil([&] { return d->HandedOver() >= 2; }));
    test_support::PumpFor(loop_, 20);
    EXPECT_EQ(d->Applied(), 0u);
    d->SetDepthReady();
    test_support::PumpFor(loop_, 20);
    EXPECT_EQ(d->Applied(), 0u);
    d->TimeOfSalePaneReady();
    ASSERT_TRUE(PumpUntil([&] { return d->Applied() >= 2; }));
    // In arrival order: the trade came after the product record.
    EXPECT_EQ(Text(d, IDC_FD_LAST), "105 20");
}

// Past the waiting list's limit only market data a later message replaces goes: the product
// record, the margins and the order notices from before stay.
TEST_F(FuturesDomeFeedTest, LongWaitDropsOnlyReplaceableMarketData) {
    CFuturesDome* d = Open(/*ready=*/false);
    ASSERT_NE(d, nullptr);
    d->SetSymbol(kKey.c_str(), 2);
    SendFromDispatcher(d, {Product32(), Margins(kKey, "ACC1", "2000", "1200"), Frame("\x05"), Frame("\x04"),
                           Frame("mE")});
    ASSERT_TRUE(PumpUntil([&] { return d->HandedOver() >= 5; }));
    const uint64_t limit = CFuturesDome::kRingSlots;
    for (uint64_t sent = 0; sent < limit;) {
        std::vector<std::string> batch;
        for (int i = 0; i < 100; ++i, ++sent) batch.push_back(BidAsk(kKey, "10515", std::to_string(sent + 1), "10517", "1"));
        SendFromDispatcher(d, batch);
        ASSERT_TRUE(PumpUntil([&] { return d->HandedOver() >= 5 + sent; }));
    }
    d->SetDepthReady();
    d->TimeOfSalePaneReady();
    ASSERT_TRUE(PumpUntil([&] { return d->Applied() >= limit; }));
    test_support::PumpFor(loop_, 20);
    EXPECT_EQ(d->Applied(), limit);
    EXPECT_EQ(d->DroppedWaiting(), 5u);   // 1,005 handed over, 1,000 kept: the five oldest quotes
    EXPECT_EQ(Text(d, IDC_FD_LAST), "105 16");
    EXPECT_EQ(Text(d, IDC_FD_INITIAL), "2000");
    EXPECT_EQ(Text(d, IDC_FD_MAINT), "1200");
    EXPECT_EQ(Text(d, IDC_FD_SIZE), std::to_string(limit) + "x1");   // the newest quote came through
}

TEST_F(FuturesDomeFeedTest, UnknownSymbolIsReportedAndLeft) {
    CFuturesDome* d = OpenOn();
    ASSERT_NE(d, nullptr);
    ClearBoxes();
    ASSERT_TRUE(FeedAndApply(d, {Level1(kKey, "*  ", {})}, 1));
    EXPECT_EQ(MaskOf(kKey, d), 0u);
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "'" + kKey + "' " + pf::LoadString(IDS_SYMBOL_NOT_FOUND));
    EXPECT_EQ(d->GetSymbol(), kKey);   // the window keeps showing it
}

TEST_F(FuturesDomeFeedTest, ParserDropsWhatNeverApplies) {
    const std::vector<std::string> dropped = {
        Level1(kKey, "CcX", {{6, "1"}}),              // not a futures record
        FieldUpdate(kKey, 'J', "0"),                  // a value of 0
        Frame("o" + kKey),                            // queued kinds without effect
        Frame("8" + kKey + ",x"),
        Frame("mA"),                                  // order status without position change
        Frame("t,XX,@"),
        "\x01",                                       // too short
        std::string("6") + kKey,                      // no SOH
    };
    for (const std::string& f : dropped) {
        CFuturesDomeMessage m;
        EXPECT_FALSE(ParseFuturesDomeMessage(f.data(), static_cast<int>(f.size()), m)) << f;
    }
    CFuturesDomeMessage m;
    const std::string end = Frame("t,PD,@");
    EXPECT_TRUE(ParseFuturesDomeMessage(end.data(), static_cast<int>(end.size()), m));
    EXPECT_TRUE(m.positionListEnd);
    // An over-long field is cut, never overruns.
    const std::string longField = Level1(kKey, "OcF", {{20, std::string(300, 'x')}}, true);
    ASSERT_TRUE(ParseFuturesDomeMessage(longField.data(), static_cast<int>(longField.size()), m));
    EXPECT_TRUE(m.full);
    EXPECT_EQ(m.Field(20).size(), 63u);
}

}  // namespace
