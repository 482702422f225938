// The basket window headless: the name list and its baskets, lines added and deleted, the
// store sent to the server after each change, the window's counted subscriptions, quotes into
// the lines, the cost column, the log-in data's rebuild, closing, and the window's document.
#include "tests/baskets/baskets_fixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/controls/ListBox.h"
#include "res/ids/Baskets.h"

namespace {

using baskettest::BasketsWindowTest;
using baskettest::Frame;
using baskettest::MakeLine;

// The tests call the window's handlers directly and then compare three places: the grid's text,
// the store's lines, and the frames waiting for the server. The helpers below read the grid as
// text, so formatting is checked along with the values.
class BasketsWindow : public BasketsWindowTest {
protected:
    BasketsWindow() : BasketsWindowTest(31990, "BasketsWindowTest") {}

    // Returns the cells in column index order, so a kCol constant indexes the result directly.
    static std::vector<std::string> Row(CBaskets* w, int row) {
        std::vector<std::string> out;
        for (int c = 0; c < CBasketListCtrl::kColumnCount; ++c) out.push_back(w->Grid().GetItemText(row, c));
        return out;
    }
    // Goes down the rows in the order they are shown. An empty grid gives an empty vector.
    static std::vector<std::string> Column(CBaskets* w, int col) {
        std::vector<std::string> out;
        for (int r = 0; r < w->Grid().GetItemCount(); ++r) out.push_back(w->Grid().GetItemText(r, col));
        return out;
    }
    // Row -1 stands for all rows: the old selection is cleared first, so exactly one row is
    // selected when OnDeleteLine looks for its line.
    static void SelectRow(CBaskets* w, int row) {
        w->Grid().SetItemState(-1, 0, pf::LVIS_SELECTED | pf::LVIS_FOCUSED);
        w->Grid().SetItemState(row, pf::LVIS_SELECTED | pf::LVIS_FOCUSED, pf::LVIS_SELECTED | pf::LVIS_FOCUSED);
    }
    // Works on its own copy. It is used for D frames, where the tests leave the order of the
    // releases open; A frames are compared in the order they were sent.
    static std::vector<std::string> Sorted(std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    }
    // True only if all five buttons are enabled. A false result does not say which one is off, so
    // the test for an emptied list asks for single buttons instead.
    static bool LineButtonsEnabled(CBaskets* w) {
        bool all = true;
        for (int id : {CBaskets::IDC_ADD_LINE, CBaskets::IDC_DELETE_LINE, CBaskets::IDC_SEND_ALL,
                       CBaskets::IDC_SEND_TARGET, CBaskets::IDC_SEND_SELECTED})
            all = all && w->IsControlEnabled(id);
        return all;
    }
};

TEST_F(BasketsWindow, OpensOnTheStoresFirstBasketAndSubscribesItsLines) {
    CBaskets* w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->ListedNames(), (std::vector<std::string>{"DEMO", "RESV"}));
    EXPECT_EQ(w->ShownName(), "DEMO");
    EXPECT_TRUE(LineButtonsEnabled(w));
    EXPECT_EQ(w->ControlText(CBaskets::IDC_IMPORT_LIST), "NONE");
    ASSERT_EQ(w->Grid().GetItemCount(), 4);
    // The symbol USMSFT is split over two cells, "US" and "MSFT". The row number starts at 1,
    // while the store and the frames count lines from 0.
    EXPECT_EQ(Row(w, 0), (std::vector<std::string>{"1", "US", "MSFT", "NORMAL", "BUY", "ARCA", "LMT", "DAY", "0", "ANY",
                                                   "0.0000000", "25.5000000", "100", "100", "", "NONE", "", ""}));
    EXPECT_EQ(Row(w, 1)[CBasketListCtrl::kColSource], "OPEN");
    EXPECT_EQ(Column(w, CBasketListCtrl::kColSide), (std::vector<std::string>{"BUY", "BUY", "BUY", "SELL"}));

    // Showing another basket gives the shown one's symbols back and takes the new one's.
    ASSERT_TRUE(w->SelectBasketByName("RESV"));
    EXPECT_EQ(Row(w, 0)[CBasketListCtrl::kColOrderType], "RESERVE");
    EXPECT_EQ(Row(w, 0)[CBasketListCtrl::kColReserve], "500");
    // Sent() empties the queue, so its result is kept for both checks. The frames of the opening
    // are already gone here, otherwise MSFT and IBM would appear among the A frames.
    const std::vector<std::string> main = Sent();
    EXPECT_EQ(OfKind(main, "A"), (std::vector<std::string>{Frame("A,1,1,USAAPL")}));
    EXPECT_EQ(Sorted(OfKind(main, "D")), (std::vector<std::string>{Frame("D,1,1,USIBM"), Frame("D,1,1,USMSFT")}));
    // Options and futures go through the other queue. The first number of the frame tells them
    // apart: 1 for a stock, 3 for an option, 5 for a future.
    EXPECT_EQ(Sorted(OfKind(OptionSent(), "D")),
              (std::vector<std::string>{Frame("D,3,1,USMSFTA"), Frame("D,5,1,USESM5")}));

    ASSERT_TRUE(w->SelectBasketByName("DEMO"));
    // Coming back to DEMO requests its symbols again in line order: MSFT is the first line, IBM
    // the fourth.
    EXPECT_EQ(OfKind(Sent(), "A"), (std::vector<std::string>{Frame("A,1,1,USMSFT"), Frame("A,1,1,USIBM")}));
    EXPECT_EQ(OfKind(OptionSent(), "A"), (std::vector<std::string>{Frame("A,3,1,USMSFTA"), Frame("A,5,1,USESM5")}));
    // Options and futures share one subscription table and differ only in the mask.
    EXPECT_TRUE(g_OptionSubscriptions.HasMask("USMSFTA", kSubOptionLevel1));
    EXPECT_TRUE(g_OptionSubscriptions.HasMask("USESM5", kSubFuturesLevel1));
    EXPECT_FALSE(g_MainSubscriptions.HasMask("USAAPL", kSubLevel1));
}

TEST_F(BasketsWindow, AddingABasketRefusesEmptyTakenAndReservedNames) {
    CBaskets* w = Open();
    ASSERT_NE(w, nullptr);
    // A refusal may be silent: boxShown is kept apart from added because the empty and the taken
    // name are turned down without a message.
    struct Case {
        const char* typed;
        bool added;
        bool boxShown;
    };
    // One character more than the 59 that CheckBasketName accepts.
    const std::string tooLong(60, 'x');
    // The cases run against one window and one store, so Alpha stays listed when the too long name
    // is tried after it. A comma in a name would split the name's field in the comma separated R
    // frame.
    const Case cases[] = {
        {"", false, false},   {"DEMO", false, false},      {"*List", false, true}, {"@End", false, true},
        {"a,b", false, true}, {"tab\there", false, true}, {"Alpha", true, false}, {tooLong.c_str(), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Emptied for each case, so the count below belongs to this name alone.
        ClearBoxes();
        // Read inside the loop, since the list grows once Alpha has been added.
        const std::vector<std::string> before = w->ListedNames();
        w->SetControlText(CBaskets::IDC_NAME_EDIT, c.typed);
        w->OnAddBasket();
        EXPECT_EQ(Boxes().size(), c.boxShown ? 1u : 0u);
        // DEMO is refused as a new name but is in the store all the same, hence the exception.
        EXPECT_EQ(Store().Contains(c.typed), c.added || std::string(c.typed) == "DEMO");
        const std::vector<std::string> frames = Sent();
        if (!c.added) {
            EXPECT_EQ(w->ListedNames(), before);
            EXPECT_TRUE(OfKind(frames, "Q").empty());
            continue;
        }
        // Listed in order, selected, shown empty, and the store went to the server.
        EXPECT_EQ(w->ListedNames(), (std::vector<std::string>{"Alpha", "DEMO", "RESV"}));
        // Alpha sorts before DEMO, so the new entry lands at index 0 and the selection has to
        // follow it there.
        EXPECT_EQ(w->SelectedNameIndex(), 0);
        EXPECT_EQ(w->ShownName(), "Alpha");
        EXPECT_EQ(w->Grid().GetItemCount(), 0);
        EXPECT_TRUE(LineButtonsEnabled(w));
        EXPECT_EQ(OfKind(frames, "Q"), (std::vector<std::string>{Frame("Q,ACC1")}));
    }
    // The refusals say why.
    w->SetControlText(CBaskets::IDC_NAME_EDIT, "*X");
    ClearBoxes();
    w->OnAddBasket();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, pf::LoadString(IDS_BK_NAME_RESERVED));
    EXPECT_FALSE(w->AddBasket("@quiet"));   // the other callers are refused too, without a box
}

// The limit counts characters, not bytes: 59 of these characters take 177 bytes in UTF-8 and still
// pass, one more is too long. The emoji is valid UTF-8 and is refused all the same, because the
// server's code page has no place for it.
TEST(BasketNames, CountCharactersAndMustFitTheServersCodePage) {
    std::string jp59, jp60;
    for (int i = 0; i < 59; ++i) jp59 += "株";
    jp60 = jp59 + "株";
    const struct {
        std::string name;
        CBaskets::NameCheck check;
    } cases[] = {
        {"日本株バスケット", CBaskets::NameCheck::Ok},
        {jp59, CBaskets::NameCheck::Ok},
        {jp60, CBaskets::NameCheck::TooLong},
        {std::string(59, 'x'), CBaskets::NameCheck::Ok},
        {"\xF0\x9F\x98\x80", CBaskets::NameCheck::BadCharacter},
        {"\xFF\xFE", CBaskets::NameCheck::BadCharacter},   // not UTF-8
    };
    // The name is printed on failure, since the table has no description for its cases.
    for (const auto& c : cases) EXPECT_EQ(CBaskets::CheckBasketName(c.name), c.check) << c.name;
}

TEST_F(BasketsWindow, DeletingBasketsMovesTheSelectionAndEmptiesTheGridAtTheEnd) {
    // Added before the window opens, so the list is filled with DEMO, RESV and ZED.
    Store().AddBasket("ZED");
    CBaskets* w = Open();
    ASSERT_NE(w, nullptr);
    // The test moves the selection itself and then calls the handler that shows the selected
    // basket.
    w->NameList()->SetCurSel(2);   // the last entry
    w->OnSelectBasket();
    w->OnDeleteBasket();
    EXPECT_FALSE(Store().Contains("ZED"));
    EXPECT_EQ(w->ListedNames(), (std::vector<std::string>{"DEMO", "RESV"}));
    // The deleted entry was the last, at index 2, so the selection falls back to the new last
    // entry at index 1.
    EXPECT_EQ(w->SelectedNameIndex(), 1);
    EXPECT_EQ(w->ShownName(), "RESV");
    // One deletion sends the store once.
    EXPECT_EQ(OfKind(Sent(), "Q").size(), 1u);

    // The selection moves to DEMO without OnSelectBasket, so RESV is still the shown basket. The
    // deletion must take the selected entry: had it taken the shown one, DEMO would be left.
    w->NameList()->SetCurSel(0);
    w->OnDeleteBasket();   // the first: the entry now at its place is shown
    EXPECT_EQ(w->ShownName(), "RESV");
    w->OnDeleteBasket();
    EXPECT_TRUE(w->ListedNames().empty());
    EXPECT_EQ(w->ShownName(), "");
    EXPECT_EQ(w->Grid().GetItemCount(), 0);
    EXPECT_FALSE(w->IsControlEnabled(CBaskets::IDC_ADD_LINE));
    EXPECT_FALSE(w->IsControlEnabled(CBaskets::IDC_SEND_SELECTED));
    EXPECT_EQ(Store().Count(), 0);
    // Nothing left to show holds a subscription.
    EXPECT_EQ(g_MainSubscriptions.SymbolCount(), 0);
    EXPECT_EQ(g_OptionSubscriptions.SymbolCount(), 0);
    // An empty store goes out as the Q frame alone.
    EXPECT_EQ(Sent().back(), Frame("Q,ACC1"));
}

TEST_F(BasketsWindow, LinesAddedAndDeletedRenumberAndTheStoreGoesOutWhole) {
    CBaskets* w = Open();
    ASSERT_NE(w, nullptr);
    // A new line gets its defaults at once and is stored without a symbol, so it is numbered and
    // sent like the others.
    w->OnAddLine();
    ASSERT_EQ(w->Grid().GetItemCount(), 5);
    // The price cells stay blank for a line without a symbol, although its frame carries
    // 0.0000000.
    EXPECT_EQ(Row(w, 4), (std::vector<std::string>{"5", "US", "", "NORMAL", "BUY", "ARCA", "MKT", "DAY", "0", "ANY", "",
                                                   "", "100", "100", "", "NONE", "", ""}));
    // The whole queue is compared, not just one kind of frame. This also shows that the unchanged
    // RESV basket is sent again and that a line without a symbol asks for no quotes.
    EXPECT_EQ(Sent(), (std::vector<std::string>{
                          Frame("Q,ACC1"),
                          Frame("R,ACC1,DEMO,0,B,100,USMSFT,25.5000000,ARCA,LMT,M,D,ANY,S,N,,0,0.0000000,,100"),
                          Frame("R,ACC1,DEMO,1,B,2,USMSFTA,1.2500000,SIS,LMT,M,D,ANY,O,N,,0,0.0000000,OP,2"),
                          Frame("R,ACC1,DEMO,2,B,1,USESM5,0.0000000,CME,MKT,M,D,ANY,F,N,,0,0.0000000,,1"),
                          Frame("R,ACC1,DEMO,3,S,200,USIBM,0.0000000,ARCA,MKT,M,D,ANY,S,N,,0,0.0000000,,200"),
                          Frame("R,ACC1,DEMO,4,B,100,,0.0000000,ARCA,MKT,M,D,ANY,S,N,,0,0.0000000,,100"),
                          Frame("R,ACC1,RESV,0,B,100,USAAPL,150.0000000,INET,LMT,M,D,ANY,S,R,,0,0.0000000,,500"),
                      }));

    // Line 2 of 5 goes: the rows after it move up and take their new numbers.
    SelectRow(w, 1);
    w->OnDeleteLine();
    EXPECT_EQ(Column(w, CBasketListCtrl::kColNo), (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(Column(w, CBasketListCtrl::kColSymbol), (std::vector<std::string>{"MSFT", "ESM5", "IBM", ""}));
    // Index 1 of the store now holds the future: the line is removed from the store as well as
    // from the grid.
    EXPECT_EQ(Line("DEMO", 1).symbolType, 'F');
    EXPECT_FALSE(g_OptionSubscriptions.HasMask("USMSFTA", kSubOptionLevel1));
    const std::vector<std::string> r = OfKind(Sent(), "R");
    // Four lines are left in DEMO, and RESV adds its one.
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(r[1], Frame("R,ACC1,DEMO,1,B,1,USESM5,0.0000000,CME,MKT,M,D,ANY,F,N,,0,0.0000000,,1"));

    // Without a selected row, or without the shown basket in the store, nothing happens.
    w->Grid().SetItemState(-1, 0, pf::LVIS_SELECTED);
    w->OnDeleteLine();
    // Removed behind the window's back: the grid still shows the four rows, but the handlers must
    // find no basket to change.
    Store().RemoveBasket("DEMO");
    w->OnAddLine();
    SelectRow(w, 0);
    w->OnDeleteLine();
    // Covers all three calls above: the deletion without a selection, and the addition and
    // deletion without a basket.
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(w->Grid().GetItemCount(), 4);
}

// Each line that needs a symbol holds one claim on it, and the server is told to stop only when
// the last claim is gone. An option line can hold two: its own symbol and its underlying.
TEST_F(BasketsWindow, SubscriptionsAreCountedPerSymbol) {
    // Add creates the basket PAIR with its first line; it needs no AddBasket before.
    Store().Add("PAIR", std::make_unique<CBasketLine>(MakeLine("USXYZ", 'S', 'B', 10, "MKT", 0)));
    Store().Add("PAIR", std::make_unique<CBasketLine>(MakeLine("USXYZ", 'S', 'S', 10, "MKT", 0)));
    Store().Add("PAIR", std::make_unique<CBasketLine>(MakeLine("USXYZQ", 'O', 'B', 1, "MKT", 0)));
    CBaskets* w = Open();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->SelectBasketByName("PAIR"));
    // Both queues are emptied, so the checks below see only what the later steps send.
    Sent();
    OptionSent();
    EXPECT_EQ(w->SubscriptionCount("USXYZ", CBaskets::kStock), 2);

    // One of two lines of a symbol goes: the other keeps its quotes.
    SelectRow(w, 0);
    w->OnDeleteLine();
    EXPECT_EQ(w->SubscriptionCount("USXYZ", CBaskets::kStock), 1);
    EXPECT_TRUE(g_MainSubscriptions.HasMask("USXYZ", kSubLevel1));
    EXPECT_TRUE(OfKind(Sent(), "D").empty());

    // The option's quote names its underlying: the option line holds it as well.
    Feed(w, baskettest::Level1Option("USXYZQ", "1.5", "1.4", "1.6", "USXYZ", "30"));
    EXPECT_EQ(w->SubscriptionCount("USXYZ", CBaskets::kStock), 2);
    // The new claim sends an A frame although the symbol is already held; D frames, by contrast,
    // wait for the count to reach zero.
    EXPECT_EQ(OfKind(Sent(), "A"), (std::vector<std::string>{Frame("A,1,1,USXYZ")}));
    // The same quote again changes nothing.
    Feed(w, baskettest::Level1Option("USXYZQ", "1.5", "1.4", "1.6", "USXYZ", "30"));
    EXPECT_EQ(w->SubscriptionCount("USXYZ", CBaskets::kStock), 2);

    // The option line goes: the stock line keeps the underlying's quotes.
    SelectRow(w, 1);
    w->OnDeleteLine();
    EXPECT_EQ(w->SubscriptionCount("USXYZ", CBaskets::kStock), 1);
    EXPECT_TRUE(g_MainSubscriptions.HasMask("USXYZ", kSubLevel1));
    EXPECT_TRUE(OfKind(Sent(), "D").empty());
    // The option's own symbol had one claim, so it is released while its underlying stays.
    EXPECT_EQ(OfKind(OptionSent(), "D"), (std::vector<std::string>{Frame("D,3,1,USXYZQ")}));

    // The last one goes: so does the subscription.
    SelectRow(w, 0);
    w->OnDeleteLine();
    EXPECT_EQ(OfKind(Sent(), "D"), (std::vector<std::string>{Frame("D,1,1,USXYZ")}));
    EXPECT_FALSE(g_MainSubscriptions.HasMask("USXYZ", kSubLevel1));

    // Another window's subscription of a symbol is never taken away by this one.
    CFormViewUpdateWnd other;
    // The subscription table keeps holders apart: DEMO makes this window a second holder of
    // USMSFT, and going back to PAIR removes only that one.
    g_MainSubscriptions.Add("USMSFT", &other, kSubLevel1);
    ASSERT_TRUE(w->SelectBasketByName("DEMO"));
    ASSERT_TRUE(w->SelectBasketByName("PAIR"));
    EXPECT_TRUE(g_MainSubscriptions.Find("USMSFT") != nullptr);
    // Taken back before the local window object goes out of scope, so the table keeps no reference
    // to it.
    g_MainSubscriptions.Remove("USMSFT", &other, kSubLevel1);
}

TEST_F(BasketsWindow, QuotesReachTheShownLines) {
    CBaskets* w = Open();
    ASSERT_NE(w, nullptr);
    // Without the record's end mark nothing is taken; with it, zeros too.
    Feed(w, baskettest::Level1Stock("USMSFT", "25.6", "0", "25.7", false));
    EXPECT_EQ(Line("DEMO", 0).listingCode, ' ');
    EXPECT_EQ(Line("DEMO", 0).last, 0);
    // The zero bid is taken as a value here. That differs from the bid and ask update further
    // down, where a zero leaves the old price.
    Feed(w, baskettest::Level1Stock("USMSFT", "25.6", "0", "25.7"));
    // This is a copy of the stored line, so it has to be read again after each Feed.
    CBasketLine l = Line("DEMO", 0);
    EXPECT_EQ(l.listingCode, 'Q');
    EXPECT_DOUBLE_EQ(l.last, 25.6);
    EXPECT_EQ(l.bid, 0);
    EXPECT_DOUBLE_EQ(l.ask, 25.7);
    EXPECT_STREQ(l.stockText, "ABCD");
    EXPECT_STREQ(l.symbolSuffix, "SFX");
    EXPECT_STREQ(l.secondText, "TXT");
    EXPECT_DOUBLE_EQ(l.quoteValue, 7.5);

    // Three frames in one batch. The ask of 0 must leave 25.7 in place, and the field update 'A'
    // with 99 must not touch any of the three prices.
    Feed(w, {baskettest::Trade("USMSFT", "0"), baskettest::BidAsk("USMSFT", "25.9", "0"),
             baskettest::FieldUpdate('A', "USMSFT", "99")});
    l = Line("DEMO", 0);
    EXPECT_DOUBLE_EQ(l.last, 25.6);   // a trade at 0 changes nothing
    EXPECT_DOUBLE_EQ(l.bid, 25.9);
    EXPECT_DOUBLE_EQ(l.ask, 25.7);
    // The field code 'W' is the one that changes quoteValue here; the trade changes last.
    Feed(w, {baskettest::Trade("USMSFT", "26"), baskettest::FieldUpdate('W', "USMSFT", "8.25")});
    EXPECT_DOUBLE_EQ(Line("DEMO", 0).last, 26);
    EXPECT_DOUBLE_EQ(Line("DEMO", 0).quoteValue, 8.25);
    EXPECT_EQ(Line("RESV", 0).last, 0);   // lines of another basket are not quoted

    // Options: contract terms, then the underlying's last from the underlying's trades.
    Feed(w, baskettest::Level1Option("USMSFTA", "1.3", "1.2", "1.4", "USMSFT", "30"));
    l = Line("DEMO", 1);
    EXPECT_EQ(l.listingCode, 'A');
    EXPECT_STREQ(l.contractText, "JAN25 30 C");
    EXPECT_DOUBLE_EQ(l.strike, 30);
    EXPECT_STREQ(l.underlying, "USMSFT");
    // One stock trade serves two lines: the stock line takes it as its own last, the option line
    // as underlyingLast. The link is the underlying stored by the quote before.
    Feed(w, baskettest::Trade("USMSFT", "27"));
    EXPECT_DOUBLE_EQ(Line("DEMO", 1).underlyingLast, 27);

    // A symbol the server does not know keeps its line and loses its subscription.
    Feed(w, baskettest::Level1("USIBM", "*", {}, false));
    EXPECT_EQ(w->SubscriptionCount("USIBM", CBaskets::kStock), 0);
    EXPECT_FALSE(g_MainSubscriptions.HasMask("USIBM", kSubLevel1));
    EXPECT_STREQ(Line("DEMO", 3).symbol, "USIBM");
}

TEST_F(BasketsWindow, FuturesQuotesTakeTheirFormatAndFractions) {
    CBaskets* w = Open();
    ASSERT_NE(w, nullptr);
    struct Case {
        char code;
        int flag;
        char fraction;
        char priceFormat;
        double tick;
        const char* bid;
        double bidValue;
    };
    const Case cases[] = {
        {'d', 1, 'd', '0', 0.015625, "105160", 105.5},   // 160/320
        {'c', 1, 'c', '0', 0.03125, "10516", 105.5},      // 16/32
        {'h', 0, ' ', '0', 0.25, "105.25", 105.25},
        {'5', 0, ' ', '5', 0.25, "105.25", 105.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Feed(w, baskettest::Level1Futures("USESM5", "0", c.bid, "0", c.code, "1200"));
        // The future is the third line of DEMO, index 2.
        const CBasketLine l = Line("DEMO", 2);
        EXPECT_EQ(l.fractionFlag, c.flag);
        EXPECT_EQ(l.fractionCode, c.fraction);
        EXPECT_EQ(l.priceFormat, c.priceFormat);
        EXPECT_DOUBLE_EQ(l.tickSize, c.tick);
        EXPECT_DOUBLE_EQ(l.bid, c.bidValue);
        EXPECT_EQ(l.listingCode, 'C');
        EXPECT_DOUBLE_EQ(l.maintenancePrice, 1200);
        EXPECT_DOUBLE_EQ(l.secondPrice, 12.5);
        EXPECT_DOUBLE_EQ(l.tickValue, 12.5);
        EXPECT_STREQ(l.currency, "USD");
    }
    // Later prices of a line quoted in fractions are read in them.
    Feed(w, baskettest::Level1Futures("USESM5", "0", "10516", "0", 'c', "1200"));
    // These updates carry no code, so the one stored with the line decides: 106 + 8/32 = 106.25
    // and 106 + 10/32 = 106.3125.
    Feed(w, baskettest::BidAsk("USESM5", "10608", "10610"));
    EXPECT_DOUBLE_EQ(Line("DEMO", 2).bid, 106.25);
    EXPECT_DOUBLE_EQ(Line("DEMO", 2).ask, 106.3125);
}

TEST_F(BasketsWindow, CostsFollowTheConditionAndTheLineKind) {
    CBasketLine stopLimit = MakeLine("USAAA", 'S', 'B', 100, "STL", 10);
    // For a reserve order the reserve quantity counts instead of the shown one: 300 x 10 = 3000,
    // not 100 x 10.
    stopLimit.orderType = 'R';
    stopLimit.reserveQuantity = 300;
    Store().Add("COST", std::make_unique<CBasketLine>(stopLimit));
    Store().Add("COST", std::make_unique<CBasketLine>(MakeLine("USBBB", 'S', 'B', 50, "MKT", 0)));
    Store().Add("COST", std::make_unique<CBasketLine>(MakeLine("USCCC", 'S', 'B', 10, "LMT", 2.5)));
    Store().Add("COST", std::make_unique<CBasketLine>(MakeLine("USDDD", 'S', 'B', 10, "XYZ", 2.5)));
    CBaskets* w = Open();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->SelectBasketByName("COST"));
    // A market line has no price of its own and costs its last: 50 x 20 = 1000. Bid or ask would
    // give 995 or 1005, so the expected value tells them apart.
    Feed(w, baskettest::Level1Stock("USBBB", "20", "19.9", "20.1"));
    w->OnCalculateCost();
    // The limit line gives 10 x 2.5 = 25. A condition the calculation does not know leaves the
    // cell blank rather than showing a zero.
    EXPECT_EQ(Column(w, CBasketListCtrl::kColCost),
              (std::vector<std::string>{"3000.0000", "1000.0000", "25.0000", ""}));
}

TEST_F(BasketsWindow, TheLogInDataRebuildsTheListsOnceWhateverTheRepeats) {
    CBaskets* w = Open();
    ASSERT_NE(w, nullptr);
    Store().AddBasket("NEW");
    // Both frames are handed over before the loop runs. The counts of 1 below show that the
    // rebuild leaves no doubled claims, and the four rows that DEMO is still the shown basket.
    Feed(w, {baskettest::LoginDataDone(), baskettest::LoginDataDone()});
    EXPECT_EQ(w->ListedNames(), (std::vector<std::string>{"DEMO", "NEW", "RESV"}));
    EXPECT_EQ(w->Grid().GetItemCount(), 4);
    EXPECT_EQ(w->SubscriptionCount("USMSFT", CBaskets::kStock), 1);
    EXPECT_EQ(w->SubscriptionCount("USMSFTA", CBaskets::kOption), 1);

    // The server's copy replaced the store: the window follows it and lets the old symbols go.
    Sent();
    // The store is replaced without telling the window, which learns of it only from the next
    // log-in end.
    Store().Clear();
    Store().Add("ONLY", std::make_unique<CBasketLine>(MakeLine("USQQQ", 'S', 'B', 1, "MKT", 0)));
    Feed(w, baskettest::LoginDataDone());
    EXPECT_EQ(w->ListedNames(), (std::vector<std::string>{"ONLY"}));
    EXPECT_EQ(Column(w, CBasketListCtrl::kColSymbol), (std::vector<std::string>{"QQQ"}));
    const std::vector<std::string> frames = Sent();
    // The old symbols can no longer be read from the store, which was cleared, so the window must
    // release them from its own counts.
    EXPECT_EQ(Sorted(OfKind(frames, "D")), (std::vector<std::string>{Frame("D,1,1,USIBM"), Frame("D,1,1,USMSFT")}));
    EXPECT_EQ(OfKind(frames, "A"), (std::vector<std::string>{Frame("A,1,1,USQQQ")}));
    EXPECT_EQ(w->SubscriptionCount("USMSFT", CBaskets::kStock), 0);
}

TEST_F(BasketsWindow, AFullRingDropsQuotesButNeverTheLogInDataEnd) {
    CBaskets* w = Open();
    ASSERT_NE(w, nullptr);
    Store().AddBasket("LATE");
    // Nothing is drained while the frames come in: the ring overflows.
    const std::string trade = baskettest::Trade("USMSFT", "30");
    const std::string done = baskettest::LoginDataDone();
    // Unlike Feed, this hands over a frame without running the loop, so the ring fills up.
    auto put = [&](const std::string& f) {
        short n = static_cast<short>(f.size());
        w->OnServerMessage(f.data(), &n, 0);
    };
    // The log-in end lies between two floods of trades: it has to get into the ring after the
    // first and must not be pushed out by the second.
    for (int i = 0; i < 700; ++i) put(trade);
    put(done);
    for (int i = 0; i < 1200; ++i) put(trade);
    // Frames of other kinds are not the window's.
    put(Frame("rDEMO,B,1,USX"));
    // Without a dropped quote the ring was not full and the test would prove nothing.
    EXPECT_GT(w->Ring()->GetStats().droppedMarketData, 0u);
    ASSERT_TRUE(PumpUntil([&] { return w->Ring()->Pending() == 0; }));
    // LATE was added after the window had opened, so it can be listed only if the log-in end was
    // handled.
    EXPECT_EQ(w->ListedNames(), (std::vector<std::string>{"DEMO", "LATE", "RESV"}));
}

TEST_F(BasketsWindow, ClosingSavesTheStoreAndLetsEverySymbolGo) {
    CBaskets* w = Open();
    ASSERT_NE(w, nullptr);
    // USUND is in no line of any basket; only the option's quote brought it in, so closing has to
    // release underlyings too.
    Feed(w, baskettest::Level1Option("USMSFTA", "1.3", "1.2", "1.4", "USUND", "30"));
    ASSERT_TRUE(g_MainSubscriptions.HasMask("USUND", kSubLevel1));
    Sent();
    Close(w);
    EXPECT_EQ(Find(), nullptr);
    const std::vector<std::string> frames = Sent();
    // Nothing was edited, yet closing sends the whole store: four lines of DEMO and one of RESV.
    EXPECT_EQ(OfKind(frames, "Q"), (std::vector<std::string>{Frame("Q,ACC1")}));
    EXPECT_EQ(OfKind(frames, "R").size(), 5u);
    EXPECT_EQ(g_MainSubscriptions.SymbolCount(), 0);
    EXPECT_EQ(g_OptionSubscriptions.SymbolCount(), 0);
}

TEST_F(BasketsWindow, OneWindowOpensAndItsDocumentIsWritten) {
    EXPECT_EQ(OpenWindowWithinLimit(WindowKind::Baskets), 1);
    loop_.PumpPending();
    // The result is the number of windows opened; the second call meets the limit and opens none.
    EXPECT_EQ(OpenWindowWithinLimit(WindowKind::Baskets), 0);
    CBaskets* w = Find();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->GetWindowName(), "Baskets1");
    const std::filesystem::path file = dir_ / "data" / "Baskets1.bas";
    ASSERT_TRUE(std::filesystem::exists(file));
    // Read as binary, since the size and each byte count below.
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    CBasketsDoc read;
    ASSERT_TRUE(read.LoadFromBytes(bytes));
    EXPECT_EQ(read.columnWidths, BasketsDocData::kDefaultWidths);
    // The file is a row of four byte integers: 18 column widths, 50 entries of column order and
    // the always-on-top switch, 69 x 4 = 276 bytes.
    EXPECT_EQ(bytes.size(), (18u + 50u + 1u) * 4u);

    // The always-on-top switch lives in the document.
    w->OnAlwaysOnTop();
    EXPECT_EQ(w->GetBasketsDoc()->GetAlwaysOnTop(), 1);
    w->OnAlwaysOnTop();
    EXPECT_EQ(w->GetBasketsDoc()->GetAlwaysOnTop(), 0);
}

TEST(BasketsDoc, ReadsWhatItWritesAndRefusesADamagedFileWhole) {
    CBasketsDoc doc;
    // One value is changed in each of the three parts of the file, so a part that was skipped
    // would show.
    doc.columnWidths[3] = 200;
    // A swap keeps every entry present once; a repeated entry would make the file unreadable, as
    // the cases below show.
    std::swap(doc.columnOrder[0], doc.columnOrder[49]);
    doc.alwaysOnTop = 1;
    const std::vector<uint8_t> good = doc.StoreToBytes();
    CBasketsDoc back;
    ASSERT_TRUE(back.LoadFromBytes(good));
    EXPECT_EQ(back.columnWidths, doc.columnWidths);
    EXPECT_EQ(back.columnOrder, doc.columnOrder);
    EXPECT_EQ(back.alwaysOnTop, 1);

    // Overwrites one four byte integer, lowest byte first. The index counts integers, so index 68
    // touches bytes 272 to 275, the last ones of the file.
    auto patched = [&](size_t index, int32_t value) {
        std::vector<uint8_t> b = good;
        for (int k = 0; k < 4; ++k) b[index * 4 + static_cast<size_t>(k)] = static_cast<uint8_t>(value >> (8 * k));
        return b;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    // Integers 0 to 17 are the widths, 18 to 67 the column order and 68 the switch. An order entry
    // may be 49 at most, so 50 is the first value out of range.
    const Case cases[] = {
        {"truncated", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"trailing byte", longer},
        {"negative width", patched(0, -1)},
        {"huge width", patched(5, 100000)},
        {"repeated order entry", patched(18 + 1, 0)},
        {"order entry out of range", patched(18 + 2, 50)},
        {"switch other than 0 or 1", patched(68, 2)},
        {"empty", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CBasketsDoc d;
        // A mark to recognise the untouched document by. In the switch case all widths in the file
        // are good, so the mark survives only if nothing is taken over before the last integer has
        // been checked.
        d.columnWidths[0] = 55;
        std::string error;
        EXPECT_FALSE(d.LoadFromBytes(c.bytes, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(d.columnWidths[0], 55);   // left as it was
    }
}

}  // namespace
