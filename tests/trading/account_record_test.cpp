// The account record: closed-trade statistics by hand, every account message kind with the
// windows it tells, the record's limits, and malformed messages dropped and counted.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "shell/controls/FormViewUpdateWnd.h"
#include "shell/controls/WindowRegistry.h"
#include "trading/AccountRecord.h"

namespace {

using V = std::vector<std::string>;

// Builds a frame from a body by putting SOH in front and ETX behind. The body is a std::string, so
// a NUL inside it survives and counts towards the length: F("a,D") gives five bytes.
std::string F(const std::string& body) { return "\x01" + body + "\x03"; }

// A data window that keeps what it was handed.
class Recorder : public CFormViewUpdateWnd {
public:
    void OnServerMessage(const char* message, short* length, int32_t source) override {
        // Copied by the given length, not up to a NUL, because the signals and frames hold control
        // bytes and the text must still be there after the handler has returned.
        got.emplace_back(message, static_cast<size_t>(*length));
        EXPECT_EQ(source, 0);
    }
    // Hands over what has arrived and leaves the list empty, so the next check sees only newer
    // messages. A test that skips this call finds the old messages in its next comparison.
    V Take() { return std::exchange(got, {}); }
    V got;
};

// One record and six windows, each registered under its own kind. HandleAccountMessage receives
// only the record and the frame, so it has to reach the windows through their registration, and
// the tests read the result from the recorders.
class AccountRecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed registration ends SetUp at once and the test body is not run. TearDown still
        // runs then, and calls UnregisterFromKind on windows that were never registered as well.
        for (auto& [w, kind] : windows()) ASSERT_TRUE(w->RegisterInKind(kind));
        // The count does not belong to the record but is shared by the whole process. Without the
        // reset, the checks for exact counts would depend on which tests ran before.
        ResetDroppedAccountMessageCount();
    }
    // Runs before the fixture's members are destroyed, so each window leaves its kind while it
    // still exists.
    void TearDown() override {
        for (auto& [w, kind] : windows()) w->UnregisterFromKind();
    }
    // The single table that both SetUp and TearDown walk: a window added here is registered and
    // taken out again without a further change. The pointers refer to the fixture's own members.
    std::vector<std::pair<Recorder*, WindowKind>> windows() {
        return {{&manager, WindowKind::AccountManager}, {&infoBar, WindowKind::InfoBarView},
                {&stockBox, WindowKind::Stocks},        {&optionView, WindowKind::Options},
                {&optionBox, WindowKind::OptionOrderBox}, {&tradeManager, WindowKind::TradeManager}};
    }
    // Passes the frame by pointer and length, so frames with an embedded NUL or without an ETX
    // arrive unchanged. With no second argument the handler gets an empty std::function, which it
    // must accept even for 'aD', the kind that calls it.
    AccountMessageResult Apply(const std::string& frame, const std::function<void()>& recompute = {}) {
        return HandleAccountMessage(record, frame.data(), static_cast<int>(frame.size()), recompute);
    }

    CAccountRecord record;
    Recorder manager, infoBar, stockBox, optionView, optionBox, tradeManager;
};

// The best and the worst trade are set aside and the rest forms the middle. For the five trades:
// 100 - 50 + 20 + 0 + 150 = 220 in total, less the best 150 and the worst -50, leaves 120 from
// three trades.
TEST_F(AccountRecordTest, ClosedTradesByHand) {
    record.RecordClosedTrade(100, 1000, 'S');  // a long closed by a sell
    CAccountFigures a = record.Snapshot();
    EXPECT_EQ(a.bestTrade, 100);
    // One winning trade sets only the best. The worst keeps its 0 until a trade loses.
    EXPECT_EQ(a.worstTrade, 0);
    EXPECT_EQ(a.profitLossWithoutBestWorst, 0);

    record.RecordClosedTrade(-50, 500, 'B');  // a short closed by a buy
    a = record.Snapshot();
    EXPECT_EQ(a.worstTrade, -50);
    // Two trades, one the best and the other the worst, leave nothing in the middle, so both the
    // sum and the count are 0.
    EXPECT_EQ(a.profitLossWithoutBestWorst, 0);
    EXPECT_EQ(a.tradesWithoutBestWorst, 0);

    record.RecordClosedTrade(20, 200, 'S');
    record.RecordClosedTrade(0, 10, 'B');      // not a winner
    record.RecordClosedTrade(150, 300, 'S');   // a new best: the old one joins the middle
    a = record.Snapshot();
    EXPECT_EQ(a.profitLossWithoutBestWorst, 20 + 0 + 100);
    EXPECT_EQ(a.bestTrade, 150);
    EXPECT_EQ(a.trades, 5);
    EXPECT_EQ(a.tradesWithoutBestWorst, 3);
    EXPECT_DOUBLE_EQ(a.totalProfitLoss, 220);
    // The second argument adds up whatever the result of the trade: 1000 + 500 + 200 + 10 + 300.
    EXPECT_DOUBLE_EQ(a.closedCost, 2010);
    EXPECT_EQ(a.winningTrades, 3);
    EXPECT_DOUBLE_EQ(a.winnersTotal, 270);
    // The trade that closed at 0 counts as a loser beside the one at -50, so winners and losers
    // together still make up the five trades.
    EXPECT_EQ(a.losingTrades, 2);
    EXPECT_DOUBLE_EQ(a.losersTotal, -50);
    // The closing side decides the group: the three trades closed by 'S' (100, 20, 150) are longs,
    // the two closed by 'B' (-50, 0) are shorts.
    EXPECT_EQ(a.longTrades, 3);
    EXPECT_EQ(a.winningLongTrades, 3);
    EXPECT_DOUBLE_EQ(a.longProfitLoss, 270);
    EXPECT_EQ(a.shortTrades, 2);
    EXPECT_EQ(a.winningShortTrades, 0);
    EXPECT_DOUBLE_EQ(a.shortProfitLoss, -50);

    record.RecordFuturesTrade(12.5, 'S', 1);
    // The last argument is added to the trade count. With 0 the amount still goes into the profit,
    // so 12.5 - 2.5 = 10 is booked on a single trade.
    record.RecordFuturesTrade(-2.5, 'S', 0);
    record.RecordOptionTrade(7, 'B', 1);
    a = record.Snapshot();
    EXPECT_EQ(a.futuresTrades, 1);
    EXPECT_DOUBLE_EQ(a.futuresProfitLoss, 10);
    EXPECT_EQ(a.optionTrades, 1);
    EXPECT_DOUBLE_EQ(a.optionProfitLoss, 7);
}

// What the record holds before a message arrives. The threshold of 5.0 and the short flag of 1
// matter later too: a settings message with an empty threshold must leave exactly these values.
TEST_F(AccountRecordTest, RecordStartsWithItsDefaults) {
    const CAccountFigures a = record.Snapshot();
    EXPECT_EQ(a.accountType, ' ');
    EXPECT_EQ(a.marginPriceThreshold, 5.0);
    EXPECT_EQ(a.baseCurrency, "USD");
    EXPECT_EQ(a.pnpShortAllowed, 1);
    EXPECT_EQ(a.permissionFlag, 1);
    EXPECT_EQ(a.sessionFlag, 0);
    EXPECT_EQ(a.routes.size(), 0u);
}

TEST_F(AccountRecordTest, EachMessageStoresItsFieldsAndTellsItsWindows) {
    // The two short signals an info bar gets in place of the full frame. The comma after the hex
    // escape is no hex digit, so it ends the escape and is a character of its own.
    const std::string ib5 = "\x01\x05,\x03", ib6 = "\x01\x06,\x03";
    // One message kind per row: the frame, a check of the stored figures, and the windows that
    // must hear of it.
    struct Case {
        std::string frame;
        std::function<void(const CAccountFigures&)> check;
        bool manager;                 // the message itself to the account managers
        std::string infoBar;          // the signal to the info bars, or empty
        bool orderWindows;            // the message itself to the stock and option boxes
    };
    // The rows share one record that is not cleared between them, so a later kind may overwrite an
    // earlier figure: the cash balance is -20 after 'aD' and 9 after 'aE'. Each check therefore
    // runs directly after its own message.
    const std::vector<Case> cases = {
        {F("a,A,20010203,20240101,20240202,500.00,I,10,O,20,I"),
         [](const CAccountFigures& a) {
             EXPECT_EQ(a.accountOpenDate, "20010203");
             // The amount is kept as text, with its trailing zeros, and not turned into a number.
             EXPECT_EQ(a.pendingTransferAmount, "500.00");
             EXPECT_EQ(a.transferDirection, "I");
             EXPECT_EQ(a.dtcDirection, "I");
         },
         true, "", false},
        {F("a,D,1000.5,-20,3000"),
         [](const CAccountFigures& a) {
             EXPECT_EQ(a.dayTradingBuyingPower, 1000.5);
             EXPECT_EQ(a.cashBalance, -20);
             EXPECT_EQ(a.overnightBuyingPower, 3000);
         },
         true, ib6, false},
        {F("a,E,1,2,3,4,5,6,7,-1234.5,9,10,11,12,13,14,15,16,17"),
         [](const CAccountFigures& a) {
             // Apart from the eighth, each field holds its own position as its value, so a reader
             // that is off by one field shows up as a wrong number here.
             EXPECT_EQ(a.marginRisk, 1);
             EXPECT_EQ(a.shortOptionValue, 6);
             EXPECT_EQ(a.buyingPowerValue6, 7);
             // The eighth field arrives as -1234.5 and is stored without its minus sign.
             EXPECT_EQ(a.totalLiabilities, 1234.5);
             EXPECT_EQ(a.cashBalance, 9);
             EXPECT_EQ(a.fedCall, 13);
             EXPECT_EQ(a.dayTradingBuyingPower, 16);
             EXPECT_EQ(a.availableFunds, 17);
         },
         true, ib6, false},
        {F("a,F,4.9,-125.25"),
         [](const CAccountFigures& a) {
             // A count sent with a fraction is cut, not rounded: 4.9 becomes 4, while the profit
             // beside it keeps its decimals.
             EXPECT_EQ(a.futuresTrades, 4);
             EXPECT_EQ(a.futuresProfitLoss, -125.25);
         },
         true, ib5, false},
        {F("a,I,3,300,150,2,-80,-60"),
         [](const CAccountFigures& a) {
             EXPECT_EQ(a.winningTrades, 3);
             EXPECT_EQ(a.bestTrade, 150);
             EXPECT_EQ(a.losingTrades, 2);
             EXPECT_EQ(a.worstTrade, -60);
         },
         true, "", false},
        {F("a,L,12.7,1,2,3"),
         [](const CAccountFigures& a) {
             // Cut like the other counts, 12.7 to 12. This kind is stored but told to none of the
             // windows.
             EXPECT_EQ(a.listDouble, 12);
             EXPECT_EQ(a.listValues, (std::array<int, 3>{1, 2, 3}));
         },
         false, "", false},
        {F("a,O,6,75.5"),
         [](const CAccountFigures& a) {
             EXPECT_EQ(a.optionTrades, 6);
             EXPECT_EQ(a.optionProfitLoss, 75.5);
         },
         true, ib5, false},
        {F("a,P,5,3,120,4,1,-30"),
         [](const CAccountFigures& a) {
             EXPECT_EQ(a.longTrades, 5);
             EXPECT_EQ(a.longProfitLoss, 120);
             EXPECT_EQ(a.winningShortTrades, 1);
             EXPECT_EQ(a.shortProfitLoss, -30);
         },
         true, "", false},
        {F("a,R,1,2,3,4,5,6,7,8,Margin,2.5,F"),
         [](const CAccountFigures& a) {
             EXPECT_EQ(a.accountLimits[7], 8);
             // Of the type text "Margin" only the first letter is kept. The eight numbers before
             // it fill the limits, and the 'F' at the end clears the short flag.
             EXPECT_EQ(a.accountType, 'M');
             EXPECT_EQ(a.marginPriceThreshold, 2.5);
             EXPECT_EQ(a.pnpShortAllowed, 0);
         },
         false, "", true},
        {F("a,S,9,450.5,9000,7,300"),
         [](const CAccountFigures& a) {
             EXPECT_EQ(a.trades, 9);
             EXPECT_EQ(a.totalProfitLoss, 450.5);
             EXPECT_EQ(a.closedCost, 9000);
             EXPECT_EQ(a.tradesWithoutBestWorst, 7);
             EXPECT_EQ(a.profitLossWithoutBestWorst, 300);
         },
         true, ib5, false},
        {F("a,X,50000,3,48000,12000"),
         [](const CAccountFigures& a) {
             EXPECT_EQ(a.startingFunds, 50000);
             EXPECT_EQ(a.positionsHeld, 3);
             EXPECT_EQ(a.currentFunds, 48000);
             EXPECT_EQ(a.positionValuation, 12000);
         },
         true, "", false},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message. Starting at position 1 skips the SOH, which leaves
        // for example "a,D".
        SCOPED_TRACE(c.frame.substr(1, 3));
        EXPECT_EQ(Apply(c.frame), AccountMessageResult::Stored);
        c.check(record.Snapshot());
        // The whole list is compared, so a message delivered twice fails just like a missing one.
        // Take also empties the recorder for the next row.
        EXPECT_EQ(manager.Take(), c.manager ? V{c.frame} : V{});
        EXPECT_EQ(infoBar.Take(), c.infoBar.empty() ? V{} : V{c.infoBar});
        const V boxes = c.orderWindows ? V{c.frame} : V{};
        EXPECT_EQ(stockBox.Take(), boxes);
        EXPECT_EQ(optionView.Take(), boxes);
        EXPECT_EQ(optionBox.Take(), boxes);
        // The trade manager is registered like the others, only to show that none of these kinds
        // reaches it.
        EXPECT_TRUE(tradeManager.Take().empty());
    }

    // Kinds that store nothing only reach the account managers.
    for (const char* body : {"a,e,x", "a,i", "a,p,1,2", "a,s,"}) {
        const CAccountFigures before = record.Snapshot();
        // The letter case of the kind matters: 'aE' is stored while 'ae' is passed on. A passed
        // kind also needs no fields, as "a,i" shows, whereas "a,D" without fields is dropped.
        EXPECT_EQ(Apply(F(body)), AccountMessageResult::Passed) << body;
        EXPECT_EQ(manager.Take(), V{F(body)});
        EXPECT_TRUE(infoBar.Take().empty());
        EXPECT_EQ(record.Snapshot().trades, before.trades);
    }
    // Neither a stored nor a passed message may raise the count.
    EXPECT_EQ(DroppedAccountMessageCount(), 0u);
}

TEST_F(AccountRecordTest, BuyingPowerRecomputesBeforeTheWindowsAreTold) {
    int recomputed = 0;
    // The callback runs between storing and telling. It reads the new balance through the record's
    // own getter, and the managers' list must still be empty, so what the callback works out is
    // ready before a manager hears of the message.
    Apply(F("a,D,1,2,3"), [&] {
        ++recomputed;
        EXPECT_EQ(record.GetCashBalance(), 2);  // stored first, and the record is not locked
        EXPECT_TRUE(manager.got.empty());
    });
    EXPECT_EQ(recomputed, 1);
    // 'aE' also brings a day trading buying power and a cash balance but does not call the
    // function, so the count stays at 1.
    Apply(F("a,E,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17"), [&] { ++recomputed; });
    EXPECT_EQ(recomputed, 1);
}

TEST_F(AccountRecordTest, SettingsMessageKeepsWhatItDoesNotName) {
    // The threshold field is empty here, so the 5.0 from the start stays. The 'T' changes nothing
    // because the short flag is already 1.
    Apply(F("a,R,0,0,0,0,0,0,0,0,C,,T"));
    CAccountFigures a = record.Snapshot();
    EXPECT_EQ(a.marginPriceThreshold, 5.0);
    EXPECT_EQ(a.pnpShortAllowed, 1);
    EXPECT_EQ(a.accountType, 'C');
    // The mirrored case: an empty type and a given threshold. The word "False" clears the flag
    // just as a lone 'F' does.
    Apply(F("a,R,0,0,0,0,0,0,0,0,,3,False"));
    a = record.Snapshot();
    EXPECT_EQ(a.accountType, 'C');  // an empty type field keeps the type
    EXPECT_EQ(a.marginPriceThreshold, 3);
    EXPECT_EQ(a.pnpShortAllowed, 0);
    // The flag moves one way only. It went from 1 to 0 with the message before, and the 'T' here
    // does not bring it back.
    Apply(F("a,R,0,0,0,0,0,0,0,0,M,4,T"));
    EXPECT_EQ(record.GetPnpShortAllowed(), 0);  // only a new record allows it again
}

TEST_F(AccountRecordTest, IdentityAndRoutes) {
    // Six identity texts come first, then the routes. The empty field after INET closes the table,
    // so the NSDQ behind it is not taken in.
    Apply(F("a,B,ACC123,Taro Yamada,Tokyo,123-45-6789,03-1234,taro@example.com,ARCA,INET,,NSDQ"));
    CAccountFigures a = record.Snapshot();
    EXPECT_EQ(a.accountNumber, "ACC123");
    EXPECT_EQ(a.email, "taro@example.com");
    EXPECT_EQ(a.routes, (V{"ARCA", "INET", ""}));  // up to and including the first empty one
    EXPECT_TRUE(record.IsRouteAllowed("ARCA"));
    EXPECT_FALSE(record.IsRouteAllowed("NSDQ"));
    // Route names are compared with their letter case.
    EXPECT_FALSE(record.IsRouteAllowed("arca"));
    EXPECT_FALSE(record.IsRouteAllowed(""));  // an empty entry is no route

    // A new 'aB' replaces the table; the end of the message ends it like an empty field.
    // Names longer than four characters would be cut into another route's name: left out.
    Apply(F("a,B,ACC123,n,a,s,p,e,NYSE,ARCAX,SIAC"));
    // ARCAX is left out without ending the table, so SIAC behind it still gets in. The closing
    // empty entry here comes from the end of the message.
    EXPECT_EQ(record.Snapshot().routes, (V{"NYSE", "SIAC", ""}));
    EXPECT_FALSE(record.IsRouteAllowed("ARCA"));

    // At most 50 routes; identity texts up to 100 characters, account numbers of any length
    // up to that.
    std::string many = "a,B," + std::string(120, 'N') + ",n,a,s,p,e";
    // Sixty names, R0 to R59, ten more than the table holds.
    for (int i = 0; i < 60; ++i) many += ",R" + std::to_string(i);
    Apply(F(many));
    a = record.Snapshot();
    // R0 to R49 fill the table, and no empty entry is added behind them, so the size is 50 and not
    // 51.
    EXPECT_EQ(a.routes.size(), 50u);
    EXPECT_EQ(a.routes[49], "R49");
    EXPECT_EQ(a.accountNumber, std::string(100, 'N'));

    record.ClearRoutes();
    EXPECT_EQ(record.GetRouteCount(), 0);
    EXPECT_TRUE(record.AddRoute("EDGX"));
    // Five characters are refused outright. Cut to four, the name would become EDGX, a different
    // route that is already in the table.
    EXPECT_FALSE(record.AddRoute("EDGXX"));
    EXPECT_TRUE(record.IsRouteAllowed("EDGX"));
}

TEST_F(AccountRecordTest, MalformedMessagesAreDroppedAndCounted) {
    // Gives the record known values and then empties both recorders, so the checks after the loop
    // can show that a dropped message changes neither the figures nor what the windows hold.
    Apply(F("a,D,1,2,3"));
    manager.Take();
    infoBar.Take();
    // The literals with a control byte are split in two because a hex escape takes in every hex
    // digit that follows: written in one piece, the 'a' would become part of the SOH.
    const std::string cases[] = {
        F("a,D,1,2"),                  // too few fields
        F("a,E,1,2,3"),
        F("a,R,1,2,3,4,5,6,7,8,M,5"),  // ten of eleven
        F("a,B,acct,name"),
        F("a,Q,1,2,3"),                // unknown kind
        F("a,D"),                      // no fields at all
        std::string("\x01" "a,D,1,2,3"),          // no ETX
        std::string("x" "a,D,1,2,3\x03"),         // no SOH
        F("b,D,1,2,3"),                // not an account message
        F("aD,1,2,3"),                 // no comma after the type
        F("a,D;1,2,3"),                // no comma after the kind
        F("a,"),                       // too short
        std::string(),
    };
    uint64_t n = 0;
    for (const std::string& c : cases) {
        EXPECT_EQ(Apply(c), AccountMessageResult::Dropped) << c;
        // Each dropped message raises the count by exactly one, whichever check refused it.
        EXPECT_EQ(DroppedAccountMessageCount(), ++n);
    }
    // A null pointer is refused even though the length claims ten bytes.
    EXPECT_EQ(HandleAccountMessage(record, nullptr, 10), AccountMessageResult::Dropped);
    EXPECT_EQ(record.GetDayTradingBuyingPower(), 1);
    EXPECT_EQ(record.GetCashBalance(), 2);
    EXPECT_TRUE(manager.got.empty());
    EXPECT_TRUE(infoBar.got.empty());

    // Text that is no finite number reads as 0; an over-long field is cut; an ETX or NUL
    // inside the message ends its fields.
    EXPECT_EQ(Apply(F("a,D,nan,inf,abc")), AccountMessageResult::Stored);
    CAccountFigures a = record.Snapshot();
    EXPECT_EQ(a.dayTradingBuyingPower, 0);
    EXPECT_EQ(a.cashBalance, 0);
    EXPECT_EQ(a.overnightBuyingPower, 0);
    Apply(F("a,A," + std::string(80, 'd') + ",2,3,4,5,6,7,8,9"));
    // 80 characters go in and 63 are kept, and the message is still accepted.
    EXPECT_EQ(record.Snapshot().accountOpenDate, std::string(63, 'd'));
    // The inner ETX ends the fields after the 2. That leaves two where 'aD' needs three, so the
    // message is dropped.
    EXPECT_EQ(Apply(F(std::string("a,D,1,2\x03,3"))), AccountMessageResult::Dropped);
    // The explicit length of 12 is needed, since without it the string would stop at the NUL.
    // Three fields stand before the NUL, which is enough, and the 5 behind it is ignored.
    EXPECT_EQ(Apply(F(std::string("a,D,7,8,9\0,5", 12))), AccountMessageResult::Stored);
    EXPECT_EQ(record.GetOvernightBuyingPower(), 9);
    // 1e400 is beyond the range of a double and would read as infinity, so it is stored as 0.
    EXPECT_EQ(Apply(F("a,D,99999999999999999999,1e400,-1e400")), AccountMessageResult::Stored);
    EXPECT_EQ(record.GetCashBalance(), 0);
    EXPECT_EQ(Apply(F("a,F,99999999999,1")), AccountMessageResult::Stored);
    EXPECT_EQ(record.Snapshot().futuresTrades, 0);  // no int holds it
}

// The dispatcher writes while windows read (run under the thread sanitizer too).
TEST_F(AccountRecordTest, ReadersNeverSeeHalfAnUpdate) {
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        while (!stop.load()) {
            const CAccountFigures a = record.Snapshot();
            EXPECT_EQ(a.dayTradingBuyingPower, a.overnightBuyingPower);
            (void)record.IsRouteAllowed("ARCA");
        }
    });
    for (int i = 0; i < 2000; ++i) {
        const std::string n = std::to_string(i);
        Apply(F("a,D," + n + ",0," + n));
        // Replaces the route table 20 times in the 2000 rounds while the reader searches it. The
        // reader ignores the answer, because the table may not have been filled yet.
        if (i % 100 == 0) Apply(F("a,B,1,n,a,s,p,e,ARCA,"));
        // Runs through -3 to 3, so winners, losers and trades at zero are all booked during the
        // reads.
        record.RecordClosedTrade(i % 7 - 3, 1, 'S');
    }
    stop = true;
    // The reader refers to locals and to the record, so it must have ended before the test
    // returns.
    reader.join();
    manager.Take();
    infoBar.Take();
}

}  // namespace
