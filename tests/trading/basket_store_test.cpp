// The basket store with its save sequence and line reader, the bullet share map and the
// symbol-list set.
#include "trading/BasketStore.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/base/Codepage.h"
#include "trading/OrderList.h"
#include "trading/OrderTicket.h"
#include "trading/PositionList.h"
#include "trading/SymbolListSet.h"

namespace {

using namespace std::string_literals;

// Makes a line with only symbol, side and quantity set, so the rest shows the start values that
// appear in the saved frames. The caller owns the line until it passes it to the store.
std::unique_ptr<CBasketLine> Line(const char* symbol, char side = 'B', int quantity = 100) {
    auto l = std::make_unique<CBasketLine>();
    CBasketLine::SetText(l->symbol, symbol);
    l->side = side;
    l->quantity = quantity;
    return l;
}

TEST(BasketStore, LinesJoinTheirBasketByExactName) {
    CSymbolArrayMap store;
    store.Add("Tech", Line("USMSFT"));
    store.Add("Tech", Line("USIBM"));
    store.Add("tech", Line("USAAPL"));
    // Names that differ only in letter case are two baskets, so removing "tech" later must leave
    // "Tech" out of it.
    EXPECT_EQ(store.Names(), (std::vector<std::string>{"Tech", "tech"}));
    auto tech = store.Lines("Tech");
    ASSERT_TRUE(tech);
    ASSERT_EQ(tech->size(), 2u);
    EXPECT_STREQ((*tech)[0].symbol, "USMSFT");
    EXPECT_STREQ((*tech)[1].symbol, "USIBM");
    // Runs the function on the store's map and hands back its result. A basket created by its
    // first line starts with tag 0.
    EXPECT_TRUE(store.WithBaskets([](CSymbolArrayMap::Map& m) { return m.at("Tech")->GetTag() == 0; }));
    EXPECT_TRUE(store.RemoveBasket("tech"));
    EXPECT_FALSE(store.Lines("tech"));
    store.Clear();
    EXPECT_EQ(store.Count(), 0);
}

// The side 'T' has no letter of its own in the frame. It goes out as 'S' with an 'S' after the
// order condition, while a plain sale has 'S' with an 'M' there. The reader below uses the same
// pair to tell the two apart.
TEST(BasketStore, SaveSendsQThenOneRPerLineWithShortSalesMarked) {
    CSymbolArrayMap store;
    store.Add("A", Line("USMSFT", 'T', 200));
    store.Add("A", Line("USIBM", 'S'));
    ASSERT_TRUE(store.AddBasket("Empty"));
    const CBasketSave save = ComposeBasketSave(store, "ACC1");
    EXPECT_EQ(save.skipped, 0);
    // One Q and two R frames. The basket without lines adds no frame and does not count as skipped
    // either.
    ASSERT_EQ(save.frames.size(), 3u);
    EXPECT_EQ(save.frames[0], "\x01Q,ACC1\x03"s);
    EXPECT_EQ(save.frames[1],
              "\x01R,ACC1,A,0,S,200,USMSFT,0.0000000,ARCA,MKT,S,D,ANY,S,N,,0,0.0000000,,100\x03"s);
    EXPECT_EQ(save.frames[2], "\x01R,ACC1,A,1,S,100,USIBM,0.0000000,ARCA,MKT,M,D,ANY,S,N,,0,0.0000000,,100\x03"s);
}

TEST(BasketStore, SaveLeavesOutALineThatWouldShiftTheServersFields) {
    CSymbolArrayMap store;
    store.Add("A", Line("US,MSFT"));
    store.Add("A", Line("USIBM"));
    const CBasketSave save = ComposeBasketSave(store, "ACC1");
    EXPECT_EQ(save.skipped, 1);
    ASSERT_EQ(save.frames.size(), 2u);
    // The line that is left out uses up no index: the next one is saved as 0, so the numbers run
    // without a gap.
    EXPECT_NE(save.frames[1].find(",A,0,B,100,USIBM,"), std::string::npos);
}

TEST(BasketStore, NamesAndTextsCrossTheWireInTheServersCodePage) {
    const std::string name = "日本株バスケット";
    const std::string wireName = pf::Utf8ToCp932(name);
    CSymbolArrayMap store;
    store.Add(name, Line("USMSFT"));
    store.Add("\xF0\x9F\x98\x80", Line("USIBM"));   // no character of the code page: left out
    const CBasketSave save = ComposeBasketSave(store, "ACC1");
    // The name of the second basket cannot be converted, so its line is counted as skipped and
    // only the Q and one R remain.
    EXPECT_EQ(save.skipped, 1);
    ASSERT_EQ(save.frames.size(), 2u);
    const std::string& saved = save.frames[1];
    // Covers everything up to the line's index, so cutting it off leaves the fields from the side
    // on, with the ETX still in place.
    const std::string head = "\x01R,ACC1," + wireName + ",0,";
    ASSERT_EQ(saved.compare(0, head.size(), head), 0) << saved;

    // The server hands the line back as it filed it: the R fields from the name on, less the index.
    const std::string back = "\x01r," + wireName + "," + saved.substr(head.size());
    auto r = ReadBasketLine(back.data(), static_cast<int>(back.size()));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->basket, name);
    EXPECT_STREQ(r->line.symbol, "USMSFT");

    // A text longer than its field in UTF-8 is cut between characters.
    const std::string mmid = "\x01r,B,B,1,USMSFT,1,ARCA,LMT,M,D,ANY,S,N," + pf::Utf8ToCp932("日本株") + "\x03";
    auto cut = ReadBasketLine(mmid.data(), static_cast<int>(mmid.size()));
    ASSERT_TRUE(cut);
    EXPECT_STREQ(cut->line.mmid, "日本");
}

TEST(BasketStore, ReaderFillsALineAndIgnoresMarkers) {
    // The letter after the order condition separates the sales: 'S' makes a 'T' line, 'M' a plain
    // 'S'. An unknown side such as 'X' is read as a buy.
    struct Case {
        std::string frame;
        char side;
    } cases[] = {
        {"\x01r,Tech,S,300,USMSFT,25.5,INET,STP,S,I,AON,S,R,GSCO,5,25.75,OP,1000\x03", 'T'},
        {"\x01r,Tech,S,300,USMSFT,25.5,INET,STL,M,I,AON,S,R,GSCO,5,25.75,OP,1000\x03", 'S'},
        {"\x01r,Tech,B,300,USMSFT,25.5,INET,LMT,M,I,AON,S,R,GSCO,5,25.75,OP,1000\x03", 'B'},
        {"\x01r,Tech,X,300,USMSFT,25.5,INET,LMT,M,I,AON,S,R,GSCO,5,25.75,OP,1000\x03", 'B'},
    };
    for (const Case& c : cases) {
        auto r = ReadBasketLine(c.frame.data(), static_cast<int>(c.frame.size()));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->line.side, c.side) << c.frame;
    }
    auto r = ReadBasketLine(cases[0].frame.data(), static_cast<int>(cases[0].frame.size()));
    // Refers into the result above, which has to stay alive through the checks.
    const CBasketLine& l = r->line;
    EXPECT_EQ(r->basket, "Tech");
    EXPECT_EQ(l.quantity, 300);
    EXPECT_STREQ(l.symbol, "USMSFT");
    EXPECT_DOUBLE_EQ(l.price, 25.5);
    EXPECT_STREQ(l.route, "INET");
    EXPECT_STREQ(l.condition, "STP");
    EXPECT_EQ(l.tif, 'I');
    EXPECT_STREQ(l.qualifier, "AON");
    EXPECT_EQ(l.symbolType, 'S');
    EXPECT_EQ(l.orderType, 'R');
    EXPECT_STREQ(l.mmid, "GSCO");
    EXPECT_EQ(l.period, 5);
    EXPECT_DOUBLE_EQ(l.stopLimitPrice, 25.75);
    EXPECT_STREQ(l.openClose, "OP");
    EXPECT_EQ(l.reserveQuantity, 1000);
    EXPECT_STREQ(l.currency, "USD");   // filled once the window sees a quote
    EXPECT_EQ(l.listingCode, ' ');

    // These frames share the 'r' type but carry no line, so the reader returns nothing. They hold
    // no NUL, which is why strlen gives their length.
    for (const char* marker : {"\x01r,*\x03", "\x01r,@,x\x03"})
        EXPECT_FALSE(ReadBasketLine(marker, static_cast<int>(std::strlen(marker))));
    // Over-long texts are cut to the line's widths; missing letters keep their start values.
    const std::string longRoute = "\x01r,B1,B,1,US" + std::string(80, 'Z') + ",1,ROUTETOOLONG\x03";
    auto cut = ReadBasketLine(longRoute.data(), static_cast<int>(longRoute.size()));
    ASSERT_TRUE(cut);
    // Seven characters of the route are kept and 63 of the 82 in the symbol, and the line is still
    // accepted.
    EXPECT_EQ(std::string(cut->line.route), "ROUTETO");
    EXPECT_EQ(std::string(cut->line.symbol).size(), 63u);
    EXPECT_EQ(cut->line.tif, 'D');
    EXPECT_EQ(cut->line.symbolType, 'S');
}

// ---- bullet shares ----

COrderTicket PendingBulletSell(const char* symbol, int quantity, int filled) {
    COrderTicket t;
    t.SetOrderKind('S');
    t.SetSide('S');
    t.SetTradeType('S');
    t.SetBullet(1);
    t.SetSymbol(symbol);
    t.SetQuantity(quantity);
    t.SetUnfilledQty(quantity - filled);
    return t;
}

struct BulletLists {
    CPositionList bullets, shorts;
    COrderList working;
    // Adds a tranche and raises the symbol's quantity in a separate step, as the list is given
    // both. Repeated calls for one symbol add up.
    void Grant(const char* symbol, int n) {
        CPositionTranche t;
        t.kind = 'B';
        t.quantity = n;
        bullets.AddTranche(t, symbol);
        bullets.SetQuantity(symbol, bullets.GetQuantity(symbol) + n);
    }
    // Sets the quantity and the locked quantity instead of adding to them, so it is meant for one
    // call per symbol. The tranche carries the bullet flag.
    void LockShort(const char* symbol, int n) {
        CPositionTranche t;
        t.kind = 'S';
        t.quantity = n;
        t.bulletFlag = 1;
        shorts.AddTranche(t, symbol);
        shorts.SetQuantity(symbol, n);
        shorts.SetLockedQuantity(symbol, n);
    }
};

// Used is the locked short plus the unfilled part of pending sells: 300 + 200 = 500, which leaves
// 500 of 1000. With 900 locked the sum is 1100, so used stops at the total of 1000 and nothing is
// available. The 40 shares of the other symbol enter only its own entry.
TEST(BulletShareMap, RebuildCountsLockedShortsAndPendingSellsOfTheSymbolOnly) {
    struct Case {
        int locked;
        int used, available;
    } cases[] = {{300, 500, 500}, {900, 1000, 0}};
    for (const Case& c : cases) {
        BulletLists l;
        l.Grant("USMSFT", 1000);
        l.Grant("USIBM", 100);
        l.LockShort("USMSFT", c.locked);
        l.working.AddFront(PendingBulletSell("USMSFT", 250, 50), "1");
        l.working.AddFront(PendingBulletSell("USIBM", 40, 0), "2");
        CBulletShareMap map;
        map.Rebuild(&l.bullets, &l.shorts, &l.working);
        auto e = map.Get("USMSFT");
        ASSERT_TRUE(e);
        EXPECT_EQ(e->total, 1000);
        EXPECT_EQ(e->used, c.used);
        EXPECT_EQ(e->available, c.available);
        EXPECT_EQ(map.Get("USIBM")->used, 40);
    }
}

TEST(BulletShareMap, RebuildWithoutPositionsOnlyRecomputesEntriesPresent) {
    CBulletShareMap map;
    map.AddTotal("USMSFT", 300);
    CPositionList bullets, shorts;
    COrderList working;
    working.AddFront(PendingBulletSell("USMSFT", 100, 0), "1");
    // With empty position lists the rebuild neither removes the entry nor changes its total of
    // 300. It only works out the pending sell again: 100 used, 200 available.
    map.Rebuild(&bullets, &shorts, &working);
    EXPECT_EQ(map.Count(), 1);
    EXPECT_EQ(map.Get("USMSFT")->used, 100);
    EXPECT_EQ(map.Get("USMSFT")->available, 200);
}

TEST(BulletShareMap, TotalsAndUsedKeepAvailableWithinBounds) {
    CBulletShareMap map;
    // A negative total creates no entry for an unknown symbol, and neither does a used count.
    map.AddTotal("USX", -5);
    EXPECT_FALSE(map.Get("USX"));
    map.AddUsed("USX", 10);
    EXPECT_FALSE(map.Get("USX"));
    map.AddTotal("USMSFT", 300);
    EXPECT_EQ(map.Get("USMSFT")->available, 300);
    // 400 used of 300 gives 0 available, not -100. Unlike Rebuild, AddUsed keeps the excess.
    map.AddUsed("USMSFT", 400);
    EXPECT_EQ(map.Get("USMSFT")->used, 400);   // not capped
    EXPECT_EQ(map.Get("USMSFT")->available, 0);
    EXPECT_FALSE(map.HasAvailable("USMSFT"));
    // Because the excess was kept, giving back 250 leads to 400 - 250 = 150 used and 150
    // available. Had used been capped at 300, the result would be 50.
    map.AddUsed("USMSFT", -250);
    int available = -1, used = -1;
    map.GetShares("USMSFT", available, used);
    EXPECT_EQ(available, 150);
    EXPECT_EQ(used, 150);
    EXPECT_TRUE(map.HasAvailable("USMSFT"));
    // For an unknown symbol both outputs are written as 0, so the 150s from the call before do not
    // linger.
    map.GetShares("USNONE", available, used);
    EXPECT_EQ(available, 0);
    EXPECT_EQ(used, 0);
    EXPECT_FALSE(map.HasAvailable("USNONE"));
    // Counts from the server never overflow.
    map.AddTotal("USMSFT", INT32_MAX);
    map.AddUsed("USMSFT", INT32_MIN);
    EXPECT_GE(map.Get("USMSFT")->available, 0);
    map.Clear();
    EXPECT_EQ(map.Count(), 0);
}

// ---- symbol lists ----

TEST(SymbolListSet, CopiesKeepOrderAndFindTheFirstOfAName) {
    CSymbolListSet set;
    set.SetLoaded(1);
    CSymbolList* a = set.AddList("Watch", 7);
    a->SetLoaded(1);
    a->Append(CSymbolListEntry{"MSFT", 1});
    a->Append(CSymbolListEntry{"AAPL", 2});
    // A second list under the same name with another id, so the lookups by name can show which of
    // the two they find.
    set.AddList("Watch", 8);

    CSymbolListSet copy;
    copy.AppendCopiesOf(set);
    ASSERT_EQ(copy.Count(), 2);
    EXPECT_EQ(copy.At(0)->GetListId(), 7);
    // The copy takes over id, name and entries, but its loaded flag starts at 0 although the
    // original has 1.
    EXPECT_EQ(copy.At(0)->GetLoaded(), 0);
    ASSERT_EQ(copy.At(0)->Count(), 2);
    EXPECT_EQ(*copy.At(0)->At(1), (CSymbolListEntry{"AAPL", 2}));
    EXPECT_EQ(copy.FindFirst("Watch")->GetListId(), 7);

    EXPECT_TRUE(copy.At(0)->RemoveFirst([](const CSymbolListEntry& e) { return e.symbol == "MSFT"; }));
    EXPECT_EQ(set.At(0)->Count(), 2);   // the original is untouched
    // Removes only the list with id 7, after which the same name finds the one with id 8.
    EXPECT_TRUE(copy.RemoveFirst("Watch"));
    EXPECT_EQ(copy.FindFirst("Watch")->GetListId(), 8);
    // Appending a set to itself must copy just the lists present at the start: two become four,
    // and the loop does not chase its own additions.
    set.AppendCopiesOf(set);
    EXPECT_EQ(set.Count(), 4);
    set.RemoveAll();
    EXPECT_EQ(set.Count(), 0);
    // Removing the lists leaves the set's own loaded flag as it was.
    EXPECT_EQ(set.GetLoaded(), 1);
}

}  // namespace
