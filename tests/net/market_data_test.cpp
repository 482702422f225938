/*
 * Feeds hand-written byte frames to the market-data readers and compares the records that come
 * back, then runs the composers and reads their output again. A reader takes a view of the frame
 * and a record to fill, and returns whether it accepted the frame; a composer returns a frame, or
 * nothing when it refuses the record. F supplies the SOH and ETX around a body, so cases about
 * those bytes spell the frame out. Records are often reused from one read to the next, which also
 * checks that old values do not survive. The tests share only the reject counter, which is
 * compared by difference, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "net/MarketData.h"

namespace {

// The result is a temporary that dies at the end of the statement calling the reader, while the
// tests look at the record later, so they rely on records keeping their own text.
std::string F(const std::string& body) { return "\x01" + body + "\x03"; }

// Every reader on frames it must refuse: wrong type, no SOH/ETX, too few fields, non-numbers
// where numbers belong, values out of range. Each refusal is counted.
TEST(MarketData, MalformedFramesAreRejectedAndCounted) {
    // std::function hides the different record type of each reader, so one table can hold them
    // all.
    struct Case {
        const char* name;
        std::function<bool(std::string_view)> read;
        std::string frame;
    };
    // Binds a reader to a private copy of an empty record. The lambda is mutable because readers
    // write to the record, and a captured copy would otherwise be const.
    auto R = [](auto fn, auto rec) { return [fn, rec](std::string_view f) mutable { return fn(f, rec); }; };
    // Most rows break one thing in an otherwise plausible frame. Some limits are encoded: a time
    // byte is the value plus 45, so '~' (126) gives hour 81; a level byte is the level plus 5, so
    // \x0a gives 5 and \x04 gives -1, both outside 0 to 4; a top-list row is a character counted
    // from '0', so 'D' gives 20, one past the last row.
    const Case cases[] = {
        {"trade wrong type", R(ReadTrade, CTradeMsg{}), F("31USIBM,N,1,2,xyz")},
        {"trade bad sub-kind", R(ReadTrade, CTradeMsg{}), F("23USIBM,N,1,2,6K-")},
        {"trade no ETX", R(ReadTrade, CTradeMsg{}), "\x01" "21USIBM,N,1,2,6K-"},
        {"trade no SOH", R(ReadTrade, CTradeMsg{}), "21USIBM,N,1,2,6K-\x03"},
        {"trade few fields", R(ReadTrade, CTradeMsg{}), F("21USIBM,N,1,2")},
        {"trade price text", R(ReadTrade, CTradeMsg{}), F("21USIBM,N,abc,2,6K-")},
        {"trade time short", R(ReadTrade, CTradeMsg{}), F("21USIBM,N,1,2,6K")},
        {"trade time range", R(ReadTrade, CTradeMsg{}), F("21USIBM,N,1,2,~K-")},
        {"trade empty symbol", R(ReadTrade, CTradeMsg{}), F("21,N,1,2,6K-")},
        {"trade ETX inside", R(ReadTrade, CTradeMsg{}), F("21USIBM\x03,N,1,2,6K-")},
        {"trade inf", R(ReadTrade, CTradeMsg{}), F("21USIBM,N,inf,2,6K-")},
        {"trade overlong", R(ReadTrade, CTradeMsg{}), F("21USIBM,N,1,2,6K-," + std::string(520, '1'))},
        {"bidask few", R(ReadBidAsk, CBidAskMsg{}), F("3USIBM,Q,1,2,3")},
        {"bidask size float", R(ReadBidAsk, CBidAskMsg{}), F("3USIBM,Q,1,2.5,3,4")},
        {"field update value", R(ReadFieldUpdate, CFieldUpdateMsg{}), F("4GUSIBM,,x")},
        {"level1 complete short", R(ReadLevel1, CLevel1Msg{}), F("6USIBM,N,1,2\x04")},
        {"level1 bid text", R(ReadLevel1, CLevel1Msg{}), F("6USIBM,N,,,,,,bid")},
        {"level1 only symbol", R(ReadLevel1, CLevel1Msg{}), F("6USIBM")},
        {"l2 snapshot side", R(ReadLevel2Snapshot, CLevel2SnapshotMsg{}), F("JXUSIBM,MMID,1,2")},
        {"l2 snapshot few", R(ReadLevel2Snapshot, CLevel2SnapshotMsg{}), F("JBUSIBM,MMID,1")},
        {"mm quote few", R(ReadMmQuote, CMmQuoteMsg{}), F("PUSIBM,MMID,1,2,3")},
        {"prints no size", R(ReadPrintsHistory, CPrintMsg{}), F("IUSIBM,N,6K-,1")},
        {"futures prints size in f4", R(ReadFuturesPrintsHistory, CPrintMsg{}), F("W\\ES,Af,6K-,1,100")},
        {"ecn few", R(ReadEcnBook, CEcnBookMsg{}), F("BUSIBM,ISLD,1,100,")},
        {"ecn side", R(ReadEcnBook, CEcnBookMsg{}), F("RUSIBM,ISLD,1,100,,REF,Q")},
        {"ecn snapshot side", R(ReadEcnBookSnapshot, CEcnBookSnapshotMsg{}), F("KSUSIBM,REF,1,2")},
        {"nyse side", R(ReadNyseBook, CNyseBookMsg{}), F("93USIBM,,1,2,R")},
        {"nyse snapshot few", R(ReadNyseBookSnapshot, CNyseBookSnapshotMsg{}), F("HBUSIBM,R1,1")},
        {"book level byte", R(ReadBookLevel, CBookLevelMsg{}), F("8BUSIBM,0\x0a,1,2")},
        {"book level missing", R(ReadBookLevel, CBookLevelMsg{}), F("8BUSIBM,0,1,2")},
        {"book snapshot text", R(ReadBookLevel, CBookLevelMsg{}), F("GBUSIBM,X,1,2")},
        {"axe no colon", R(ReadAxeQuote, CAxeQuoteMsg{}), F("h000USIBM,1,2")},
        {"axe empty symbol", R(ReadAxeQuote, CAxeQuoteMsg{}), F("h000:1,2")},
        {"top list row", R(ReadTopList, CTopListMsg{}), F("TSD00USIBM,Q,,a,b,c,d,e")},
        {"top list market", R(ReadTopList, CTopListMsg{}), F("TS000USIBM,Z,,a,b,c,d,e")},
        {"top list list", R(ReadTopList, CTopListMsg{}), F("TX000USIBM,Q,,a,b,c,d,e")},
        {"clock short", R(ReadMarketClock, CMarketClockMsg{}), F("M09:30:00 1214")},
        {"clock hour", R(ReadMarketClock, CMarketClockMsg{}), F("M25:30:00 12142026")},
        {"clock digits", R(ReadMarketClock, CMarketClockMsg{}), F("M0a:30:00 12142026")},
        {"lock byte", R(ReadServerLock, CServerLockMsg{}), F("!X")},
        {"futures depth level", R(ReadFuturesDepth, CFuturesDepthMsg{}), F("81\\ES,0\x04,1,2")},
        {"futures depth both few", R(ReadFuturesDepth, CFuturesDepthMsg{}), F("83\\ES,\x05,1,2")},
        {"futures snapshot level", R(ReadFuturesDepthSnapshot, CFuturesDepthSnapshotMsg{}), F("J\x0a\\ES,1,2,3,4")},
        {"option chain prev close", R(ReadOptionChainRow, COptionChainRowMsg{}), F("O0USIBM,IBMAB,a,b,c,d,x,1")},
        {"margin few", R(ReadFuturesMargin, CFuturesMarginMsg{}), F("Y\\ES,ACC,1")},
        {"empty", R(ReadTrade, CTradeMsg{}), ""},
        {"just SOH ETX", R(ReadBidAsk, CBidAskMsg{}), "\x01\x03"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter runs on through the whole process, so it is read afresh before each case.
        const uint64_t before = MarketDataRejects();
        EXPECT_FALSE(c.read(c.frame));
        // Exactly one more: a reader that refuses without counting fails here, and so does one
        // that counts the same frame twice.
        EXPECT_EQ(MarketDataRejects(), before + 1);
    }
}

TEST(MarketData, TradeSizesAndTimes) {
    CTradeMsg t;
    // Index 0 is SOH, so replacing two characters at index 1 turns the leading "11" into "21":
    // type 2, sub-kind 1.
    ASSERT_TRUE(ReadTrade(F("11USIBM,NYSE,123.5,10500,6K-").replace(1, 2, "21"), t));
    EXPECT_EQ(t.subKind, '1');
    EXPECT_EQ(t.symbol, "USIBM");
    EXPECT_EQ(t.marketCentre, "NYSE");
    EXPECT_DOUBLE_EQ(*t.price, 123.5);
    EXPECT_EQ(t.time, (CTradeTime{9, 30, 0}));  // bytes 54, 75, 45
    // In sub-kind 1 the fourth field is the day's running volume, and the argument is the volume
    // known before: 10500 - 10000 = 500 for this print.
    EXPECT_EQ(t.PrintSize(10000), 500);
    EXPECT_EQ(t.Volume(10000), 10500);

    ASSERT_TRUE(ReadTrade(F("22USIBM,N,1.25,300,6K-,9000"), t));
    // In sub-kind 2 the fourth field is the print's own size, so the earlier volume plays no part;
    // the running volume comes from the optional last field.
    EXPECT_EQ(t.PrintSize(8000), 300);
    EXPECT_EQ(t.Volume(8000), 9000);
    ASSERT_TRUE(ReadTrade(F("22USIBM,N,1.25,300,6K-"), t));
    // The record still held 9000 from the read before, so the reader has to clear a field the
    // frame leaves out. Volume then falls back to the earlier volume plus the size, 8000 + 300.
    EXPECT_FALSE(t.cumulativeVolume);
    EXPECT_EQ(t.Volume(8000), 8300);
}

TEST(MarketData, Level1CompleteAndPartial) {
    CLevel1Msg l;
    // The \x04 just before ETX is what makes a record complete. Counting "Nb" as the first field
    // after the symbol, the bid is the seventh and the ask the eighth.
    std::string all = "6USIBM,Nb,1,2,3,4,5,6,7,100,200,3000,9,0.5,x,15,16,0.25,18,12.5,International Business,,,T,5.5,TUSD\x04";
    ASSERT_TRUE(ReadLevel1(F(all), l));
    EXPECT_TRUE(l.complete);
    // The exchange field carries two things: the exchange letter, then the fraction code.
    EXPECT_EQ(l.FractionCode(), 'b');
    EXPECT_DOUBLE_EQ(*l.bid, 6);
    EXPECT_EQ(*l.volume, 3000);
    EXPECT_DOUBLE_EQ(*l.eps, 0.25);
    EXPECT_DOUBLE_EQ(*l.tickValue, 12.5);
    EXPECT_EQ(l.companyName, "International Business");
    EXPECT_EQ(l.shortSaleCode, 'T');
    EXPECT_EQ(l.status, "TUSD");
    // The currency is the status text without its first character.
    EXPECT_EQ(l.Currency(), "USD");

    ASSERT_TRUE(ReadLevel1(F("6USIBM,N,,,,,,,101.5"), l));
    EXPECT_FALSE(l.complete);
    // The complete record read before left a bid of 6 here, so an empty field must clear the old
    // value; otherwise a stale bid would look like a new one.
    EXPECT_FALSE(l.bid);  // empty: unchanged
    EXPECT_DOUBLE_EQ(*l.ask, 101.5);

    ASSERT_TRUE(ReadLevel1(F("6USXYZ,*"), l));
    EXPECT_EQ(l.Marker(), '*');
    // Behind a marker the remaining text is not held to the number rules, so "garbage" does not
    // cause a refusal.
    ASSERT_TRUE(ReadLevel1(F("6USXYZ,$,garbage"), l));
    EXPECT_EQ(l.Marker(), '$');
}

TEST(MarketData, BookKindsReadTheirFields) {
    CEcnBookMsg e;
    ASSERT_TRUE(ReadEcnBook(F("XUSIBM,ISLD,,-200,,ORD123,B"), e));
    EXPECT_EQ(e.action, 'X');
    // Share counts may be negative here, so the sign has to survive the read.
    EXPECT_EQ(*e.shares, -200);
    EXPECT_FALSE(e.price);
    EXPECT_EQ(e.reference, "ORD123");
    EXPECT_EQ(e.side, 'B');
    ASSERT_TRUE(ReadEcnBook(F("BUSIBM,INCA,OPEN,100,,R1"), e));
    // A price text such as "OPEN" sets a flag instead of failing as a non-number.
    EXPECT_TRUE(e.priceIsO);
    // The side field is missing from this frame, and the 'B' of the previous read must not remain.
    EXPECT_EQ(e.side, 0);
    ASSERT_TRUE(ReadEcnBook(F("SUSIBM,ARCA,1,2,," + std::string(30, 'r')), e));
    EXPECT_EQ(e.reference.size(), kSymbolWidth);  // cut, not refused

    CNyseBookMsg n;
    ASSERT_TRUE(ReadNyseBook(F("91USIBM,,20.00,,-1"), n));
    EXPECT_EQ(n.side, '1');
    EXPECT_DOUBLE_EQ(*n.price, 20.0);
    EXPECT_FALSE(n.shares);
    // The reference is kept as text even when it looks like a number.
    EXPECT_EQ(n.reference, "-1");

    CBookLevelMsg b;
    ASSERT_TRUE(ReadBookLevel(F("8AUSIBM,x\x07,10.5,300"), b));
    // The level is in the second byte of the field, after 'x': 7 - 5 = 2.
    EXPECT_EQ(b.level, 2);
    EXPECT_EQ(b.side, 'A');
    ASSERT_TRUE(ReadBookLevel(F("GBUSIBM,\x05,10.5,300"), b));
    EXPECT_TRUE(b.snapshot);
    // The snapshot form has the level byte alone, without a byte before it: 5 - 5 = 0.
    EXPECT_EQ(b.level, 0);
    // A marker in place of the level ends the data, so the missing price and size are no reason to
    // refuse.
    ASSERT_TRUE(ReadBookLevel(F("GBUSIBM,@"), b));
    EXPECT_EQ(b.marker, '@');

    CEcnBookSnapshotMsg s;
    ASSERT_TRUE(ReadEcnBookSnapshot(F("OBUSIBM,R9,1,2,xO"), s));
    EXPECT_EQ(s.f4, "xO");
    ASSERT_TRUE(ReadEcnBookSnapshot(F("KAUSIBM,@"), s));
    EXPECT_EQ(s.Marker(), '@');

    CFuturesDepthMsg d;
    ASSERT_TRUE(ReadFuturesDepth(F("83\\ESZ6,0\x09,1,2,3,4"), d));
    // Both sides in one frame, at level 9 - 5 = 4, the deepest one accepted.
    EXPECT_EQ(d.level, 4);
    EXPECT_EQ(*d.askSize, 4);
    // Only the ask side is sent here, and the level byte may come without a leading character: 6 -
    // 5 = 1. The empty price and the whole bid side must be cleared of the values read just
    // before.
    ASSERT_TRUE(ReadFuturesDepth(F("82\\ESZ6,\x06,,7"), d));
    EXPECT_EQ(d.level, 1);
    EXPECT_FALSE(d.askPrice);
    EXPECT_EQ(*d.askSize, 7);
    EXPECT_FALSE(d.bidSize);
}

TEST(MarketData, OtherKinds) {
    CTopListMsg t;
    ASSERT_TRUE(ReadTopList(F("TVC00USIBM,N,,09:31,10.5,0.5,5%,1000"), t));
    EXPECT_EQ(t.list, 'V');
    // 'C' is 67 and '0' is 48, so the row is 19, the last one accepted.
    EXPECT_EQ(t.row, 19);
    EXPECT_EQ(t.market, 'N');
    EXPECT_EQ(t.texts[4], "1000");

    CMarketClockMsg c;
    ASSERT_TRUE(ReadMarketClock(F("M09:30:05 12142026"), c));
    EXPECT_EQ(c.hour, 9);
    EXPECT_EQ(c.second, 5);
    EXPECT_EQ(c.day, 14);
    EXPECT_EQ(c.year, 2026);
    // The regional clock puts two region letters before the time, which moves every later position
    // by two.
    ASSERT_TRUE(ReadMarketClock(F("&EU16:00:00 01022027"), c));
    EXPECT_EQ(c.region, "EU");
    EXPECT_EQ(c.hour, 16);
    EXPECT_EQ(c.month, 1);

    CRouteAvailabilityMsg r;
    ASSERT_TRUE(ReadRouteAvailability(F("ixT"), r));  // byte 3 only, everything past the frame is off
    // Flags are indexed by position in the frame with SOH as 0, so 'T' is byte 3.
    EXPECT_TRUE(r.flagged[3]);
    EXPECT_FALSE(r.flagged[5]);

    COptionChainRowMsg o;
    ASSERT_TRUE(ReadOptionChainRow(F("O0USIBM,IBMAB,a,b,c,d,2.0,2.5,x"), o));
    EXPECT_DOUBLE_EQ(o.Change(), 0.5);
    // The change of 0.5 is taken against the previous close of 2.0, not the last price of 2.5,
    // which would give 20.
    EXPECT_DOUBLE_EQ(o.PercentChange(), 25.0);
    EXPECT_TRUE(o.IsCall());
    o.optionSymbol = "IBMXB";
    EXPECT_FALSE(o.IsCall());
    o.previousClose = 0;
    // With a zero previous close the percentage is defined as 0, so no infinity or NaN reaches a
    // caller.
    EXPECT_DOUBLE_EQ(o.PercentChange(), 0.0);

    CAxeQuoteMsg a;
    ASSERT_TRUE(ReadAxeQuote(F("h123USIBM:a,b," + std::string(25, 'z')), a));
    EXPECT_EQ(a.symbol, "USIBM");
    EXPECT_EQ(a.columnCount, 3);
    // Column text that is too long is cut to the width, and the frame is still accepted.
    EXPECT_EQ(a.columns[2].size(), CAxeQuoteMsg::kColumnWidth);
}

// The composer of each kind and its reader agree: compose -> read gives back the record.
TEST(MarketData, ComposeThenReadRoundTrips) {
    {
        CTradeMsg m{'2', "USIBM", "N", 101.25, 300, {15, 59, 59}, 12000};
        CTradeMsg r;
        ASSERT_TRUE(ReadTrade(*ComposeTrade(m), r));
        EXPECT_EQ(r.price, m.price);
        EXPECT_EQ(r.time, m.time);
        EXPECT_EQ(r.cumulativeVolume, m.cumulativeVolume);
    }
    {
        CBidAskMsg m{"USIBM", "NQ", 1.5, 100, std::nullopt, 200};
        CBidAskMsg r;
        ASSERT_TRUE(ReadBidAsk(*ComposeBidAsk(m), r));
        EXPECT_EQ(r.bid, m.bid);
        EXPECT_FALSE(r.ask);
        EXPECT_EQ(r.askSize, m.askSize);
    }
    {
        CLevel1Msg m;
        m.complete = true;
        m.symbol = "USIBM";
        m.exchange = "N";
        // 0.0001 has no exact binary form and is compared exactly below, so the composer must
        // write enough digits to restore the same double.
        m.last = 0.0001;
        // Too large for 32 bits, so a narrower integer on either path would show.
        m.volume = 123456789012;
        // In UTF-8 these characters use only bytes of 0x80 and above, so none can be taken for a
        // comma or a control byte.
        m.companyName = "日本株式会社";
        m.shortSaleCode = 't';
        m.status = "FJPY";
        const auto f = ComposeLevel1(m);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->at(f->size() - 2), '\x04');
        CLevel1Msg r;
        ASSERT_TRUE(ReadLevel1(*f, r));
        EXPECT_TRUE(r.complete);
        EXPECT_EQ(r.last, m.last);
        EXPECT_EQ(r.volume, m.volume);
        EXPECT_EQ(r.companyName, m.companyName);
        EXPECT_EQ(r.Currency(), "JPY");
    }
    {
        CBookLevelMsg m{false, 'B', "USIBM", 3, 0, 10.5, 200};
        CBookLevelMsg r;
        ASSERT_TRUE(ReadBookLevel(*ComposeBookLevel(m), r));
        EXPECT_EQ(r.level, 3);
        // The same record now goes out in the snapshot layout, whose level field differs; the
        // level must come back as 3 from both.
        m.snapshot = true;
        ASSERT_TRUE(ReadBookLevel(*ComposeBookLevel(m), r));
        EXPECT_EQ(r.level, 3);
        EXPECT_TRUE(r.snapshot);
    }
    {
        CFuturesDepthSnapshotMsg m{0, 2, "\\ESZ6", 1, 2, 3, 4};
        CFuturesDepthSnapshotMsg r;
        ASSERT_TRUE(ReadFuturesDepthSnapshot(*ComposeFuturesDepthSnapshot(m), r));
        EXPECT_EQ(r.level, 2);
        EXPECT_EQ(r.askSize, 4);
        m.marker = '@';
        ASSERT_TRUE(ReadFuturesDepthSnapshot(*ComposeFuturesDepthSnapshot(m), r));
        EXPECT_EQ(r.marker, '@');
    }
    {
        CFuturesDepthMsg m{'3', "\\ESZ6", 0, 1, 2, 3, 4};
        CFuturesDepthMsg r;
        ASSERT_TRUE(ReadFuturesDepth(*ComposeFuturesDepth(m), r));
        EXPECT_EQ(r.bidPrice, 1);
        EXPECT_EQ(r.askSize, 4);
    }
    {
        CPrintMsg m{"\\ESZ6", "Ab", {9, 30, 1}, 1234, 5};
        CPrintMsg r;
        ASSERT_TRUE(ReadFuturesPrintsHistory(*ComposeFuturesPrintsHistory(m), r));
        EXPECT_EQ(r.size, 5);
        // The two history layouts place the size differently, so one record is sent through both
        // to catch a mix-up.
        ASSERT_TRUE(ReadPrintsHistory(*ComposePrintsHistory(m), r));
        EXPECT_EQ(r.size, 5);
    }
    {
        CMarketClockMsg m{true, "GB", 8, 1, 2, 3, 4, 2027};
        CMarketClockMsg r;
        ASSERT_TRUE(ReadMarketClock(*ComposeMarketClock(m), r));
        EXPECT_EQ(r.region, "GB");
        EXPECT_EQ(r.year, 2027);
        m.regional = false;
        ASSERT_TRUE(ReadMarketClock(*ComposeMarketClock(m), r));
        // The previous read left this flag true, so the plain clock must reset it.
        EXPECT_FALSE(r.regional);
    }
    {
        CRouteAvailabilityMsg m;
        // Flag 67 needs a frame reaching past byte 67, which checks that the composer makes it
        // long enough.
        m.flagged[19] = m.flagged[67] = true;
        CRouteAvailabilityMsg r;
        ASSERT_TRUE(ReadRouteAvailability(*ComposeRouteAvailability(m), r));
        EXPECT_EQ(r.flagged, m.flagged);
    }
    {
        CEcnBookMsg m{'R', "USIBM", "ARCA", 5.5, false, 100, "REF1", 'S'};
        CEcnBookMsg r;
        ASSERT_TRUE(ReadEcnBook(*ComposeEcnBook(m), r));
        EXPECT_EQ(r.side, 'S');
        EXPECT_EQ(r.price, 5.5);
    }
    {
        CTopListMsg m;
        m.symbol = "USIBM";
        // Row 12 travels as the character 48 + 12, '<'. List and market stay at the record's
        // defaults, which the composer has to accept.
        m.row = 12;
        m.texts = {"a", "b", "c", "d", "e"};
        CTopListMsg r;
        ASSERT_TRUE(ReadTopList(*ComposeTopList(m), r));
        EXPECT_EQ(r.row, 12);
        EXPECT_EQ(r.texts, m.texts);
    }
    {
        CServerLockMsg r;
        ASSERT_TRUE(ReadServerLock(*ComposeServerLock({true}), r));
        EXPECT_TRUE(r.locked);
    }
}

TEST(MarketData, ComposersRefuseSeparatorsAndOutOfRangeValues) {
    // A comma inside a field would shift every field after it, and an ETX would end the frame
    // early, so composers refuse such text instead of sending it.
    EXPECT_FALSE(ComposeTrade({'2', "US,IBM", "N", 1.0, 1, {}, {}}));
    EXPECT_FALSE(ComposeTrade({'2', "USIBM", "N\x03", 1.0, 1, {}, {}}));
    EXPECT_FALSE(ComposeTrade({'2', "USIBM", "N", 1.0, 1, {24, 0, 0}, {}}));
    EXPECT_FALSE(ComposeBidAsk({"", "Q", 1.0, 1, 1.0, 1}));
    // Levels run from 0 to 4, the range the reader takes, so 5 is the first one refused.
    EXPECT_FALSE(ComposeBookLevel({false, 'B', "USIBM", 5, 0, 1.0, 1}));
    CLevel1Msg l;
    l.symbol = "USIBM";
    l.companyName = "A,B";
    EXPECT_FALSE(ComposeLevel1(l));
    // An overlong symbol is refused when composing; cutting it could name a different symbol.
    EXPECT_FALSE(ComposeMmQuote({std::string(20, 'S'), "MM", 1.0, 1, 1.0, 1}));
}

TEST(MarketData, RequestFrames) {
    // The literal is split after \x01 because 'A' is a hex digit and would otherwise be read as
    // part of the escape.
    EXPECT_EQ(*ComposeSubscribeRequest(0x01, "USIBM"), "\x01" "A,1,1,USIBM\x03");
    EXPECT_EQ(*ComposeUnsubscribeRequest(0x40, "USIBM"), "\x01" "D,7,1,USIBM\x03");
    // The wire number cannot be worked out from the bit: 0x40 gives 7 while 0x200 gives 5. The
    // last argument fills the third field, which is 1 when left out.
    EXPECT_EQ(*ComposeSubscribeRequest(0x200, "\\ESZ6", 0), "\x01" "A,5,0,\\ESZ6\x03");
    EXPECT_EQ(SubscriptionKindOf(0x80)->target, 2);
    // A bit that belongs to no subscription kind yields no request.
    EXPECT_FALSE(ComposeSubscribeRequest(0x800, "USIBM"));
    EXPECT_FALSE(ComposeSubscribeRequest(0x01, "US,IBM"));
    EXPECT_FALSE(ComposeSubscribeRequest(0x01, ""));
    EXPECT_EQ(*ComposePrintsHistoryRequest('0', "USIBM"), "\x01" "T0USIBM\x03");
    EXPECT_FALSE(ComposePrintsHistoryRequest('3', "USIBM"));
}

}  // namespace
