#include <gtest/gtest.h>

#include <set>

#include "sim/MarketFeed.h"

namespace {

struct Read {
    bool ok = false;
    char marker = 0;  // the marker the frame carries, if any
    std::string symbol;
};

// Reads a frame of `kind` with the wire core's reader for its type byte.
Read ReadFrame(FeedKind kind, const std::string& f) {
    Read r;
    if (f.size() < 3) return r;
    const bool option = kind == FeedKind::OptionLevel2 || kind == FeedKind::OptionLevel1 || kind == FeedKind::FuturesLevel1 ||
                        kind == FeedKind::FuturesDepth;
    switch (f[1]) {
    case '2': { CTradeMsg m; r.ok = ReadTrade(f, m); r.symbol = m.symbol; break; }
    case '3': { CBidAskMsg m; r.ok = ReadBidAsk(f, m); r.symbol = m.symbol; break; }
    case '4': { CFieldUpdateMsg m; r.ok = ReadFieldUpdate(f, m); r.symbol = m.symbol; break; }
    case '6': { CLevel1Msg m; r.ok = ReadLevel1(f, m); r.marker = m.Marker(); r.symbol = m.symbol; break; }
    case 'P': { CMmQuoteMsg m; r.ok = ReadMmQuote(f, m); r.symbol = m.symbol; break; }
    case 'B': case 'S': case 'R': case 'X': { CEcnBookMsg m; r.ok = ReadEcnBook(f, m); r.symbol = m.symbol; break; }
    case 'K': case 'N': case 'O': { CEcnBookSnapshotMsg m; r.ok = ReadEcnBookSnapshot(f, m); r.marker = m.Marker(); r.symbol = m.symbol; break; }
    case '9': { CNyseBookMsg m; r.ok = ReadNyseBook(f, m); r.symbol = m.symbol; break; }
    case 'G': { CBookLevelMsg m; r.ok = ReadBookLevel(f, m); r.marker = m.marker; r.symbol = m.symbol; break; }
    case '8':
        if (option) { CFuturesDepthMsg m; r.ok = ReadFuturesDepth(f, m); r.symbol = m.symbol; }
        else { CBookLevelMsg m; r.ok = ReadBookLevel(f, m); r.symbol = m.symbol; }
        break;
    case 'J':
        if (option) { CFuturesDepthSnapshotMsg m; r.ok = ReadFuturesDepthSnapshot(f, m); r.marker = m.marker; r.symbol = m.symbol; }
        else { CLevel2SnapshotMsg m; r.ok = ReadLevel2Snapshot(f, m); r.marker = m.Marker(); r.symbol = m.symbol; }
        break;
    case 'H':
        if (option) { CLevel2SnapshotMsg m; r.ok = ReadOptionLevel2Snapshot(f, m); r.marker = m.Marker(); r.symbol = m.symbol; }
        else { CNyseBookSnapshotMsg m; r.ok = ReadNyseBookSnapshot(f, m); r.marker = m.Marker(); r.symbol = m.symbol; }
        break;
    default: break;
    }
    return r;
}

struct KindCase {
    FeedKind kind;
    std::string snapshotTypes;  // type bytes of the snapshot
    std::string updateTypes;    // type bytes the updates cycle through
};

const KindCase kCases[] = {
    {FeedKind::Level1, "6", "2346"},       {FeedKind::Level2, "J", "P"},     {FeedKind::IsldBook, "K", "BSRX"},
    {FeedKind::ArcaBook, "N", "BSRX"},     {FeedKind::IncaBook, "O", "BSRX"}, {FeedKind::AdapBook, "G", "8"},
    {FeedKind::NyseBook, "H", "9"},        {FeedKind::OptionLevel2, "H", "P"}, {FeedKind::OptionLevel1, "6", "2346"},
    {FeedKind::FuturesLevel1, "6", "2346"}, {FeedKind::FuturesDepth, "J", "8"},
};

TEST(MarketFeed, EveryKindsSnapshotAndUpdatesReadBackWithTheWireCoresReaders) {
    for (const KindCase& k : kCases) {
        SCOPED_TRACE(FeedKindName(k.kind));
        CMarketFeed feed(7);
        const auto snap = feed.Subscribed(k.kind, "MSFT", SymbolStatus::Known);
        ASSERT_FALSE(snap.empty());
        for (const auto& f : snap) {
            EXPECT_NE(k.snapshotTypes.find(f[1]), std::string::npos) << f;
            const Read r = ReadFrame(k.kind, f);
            EXPECT_TRUE(r.ok) << f;
            EXPECT_EQ(r.symbol, "MSFT");
        }
        if (k.snapshotTypes != "6") {
            EXPECT_EQ(ReadFrame(k.kind, snap.back()).marker, '@');  // books end with the end marker
        } else {
            CLevel1Msg l1;
            ASSERT_TRUE(ReadLevel1(snap.front(), l1));
            EXPECT_TRUE(l1.complete);
            EXPECT_TRUE(l1.last && l1.bid && l1.ask && *l1.bid < *l1.ask);
        }
        std::set<char> seen;
        for (uint64_t step = 0; step < 40; ++step) {
            const std::string f = feed.Update(k.kind, "MSFT", step);
            ASSERT_FALSE(f.empty());
            EXPECT_TRUE(ReadFrame(k.kind, f).ok) << f;
            seen.insert(f[1]);
        }
        EXPECT_EQ(seen, std::set<char>(k.updateTypes.begin(), k.updateTypes.end()));
    }
}

TEST(MarketFeed, UnknownAndRefusedSymbolsGetTheirMarkerInEveryKind) {
    CMarketFeed feed(1);
    for (const KindCase& k : kCases) {
        SCOPED_TRACE(FeedKindName(k.kind));
        for (auto [status, marker] : {std::pair{SymbolStatus::Unknown, '*'}, std::pair{SymbolStatus::Refused, '$'}}) {
            const auto frames = feed.Subscribed(k.kind, "ZZZZ", status);
            ASSERT_EQ(frames.size(), 1u);
            const Read r = ReadFrame(k.kind, frames[0]);
            EXPECT_TRUE(r.ok) << frames[0];
            EXPECT_EQ(r.marker, marker) << frames[0];
        }
    }
    const auto prints = feed.PrintsHistory('0', "ZZZZ", SymbolStatus::Refused);
    ASSERT_EQ(prints.size(), 1u);
    CPrintMsg p;
    ASSERT_TRUE(ReadPrintsHistory(prints[0], p));
    EXPECT_EQ(p.Marker(), '$');
}

TEST(MarketFeed, PrintsHistoryEndsWithTheEndMarkerOnEachServer) {
    CMarketFeed feed(3);
    const auto stock = feed.PrintsHistory('0', "IBM", SymbolStatus::Known, 4);
    ASSERT_EQ(stock.size(), 5u);
    CPrintMsg p;
    for (size_t i = 0; i < 4; ++i) {
        ASSERT_TRUE(ReadPrintsHistory(stock[i], p));
        EXPECT_FALSE(p.Marker());
        EXPECT_GT(p.price.value_or(0), 0);
    }
    ASSERT_TRUE(ReadPrintsHistory(stock.back(), p));
    EXPECT_EQ(p.Marker(), '@');
    const auto futures = feed.PrintsHistory('2', "ESZ6", SymbolStatus::Known, 2);
    ASSERT_EQ(futures.size(), 3u);
    ASSERT_TRUE(ReadFuturesPrintsHistory(futures[0], p));
    EXPECT_GT(p.size.value_or(0), 0);
}

TEST(MarketFeed, SameSeedSameBooksAndPricesStayPositive) {
    CMarketFeed a(42), b(42), c(43);
    EXPECT_EQ(a.Subscribed(FeedKind::IsldBook, "AAPL", SymbolStatus::Known),
              b.Subscribed(FeedKind::IsldBook, "AAPL", SymbolStatus::Known));
    EXPECT_NE(a.Subscribed(FeedKind::Level2, "QQQ", SymbolStatus::Known), c.Subscribed(FeedKind::Level2, "QQQ", SymbolStatus::Known));
    for (uint64_t i = 0; i < 2000; ++i) {
        CMmQuoteMsg m;
        ASSERT_TRUE(ReadMmQuote(a.Update(FeedKind::Level2, "PENNY", i), m));
        ASSERT_GT(*m.bid, 0);
        ASSERT_LT(*m.bid, *m.ask);
    }
}

// 'R' and 'X' only name orders the book holds: a client book never sees an unknown reference.
TEST(MarketFeed, EcnUpdatesReplaceAndRemoveOnlyLiveOrders) {
    CMarketFeed feed(5);
    std::set<std::string> live;
    for (const auto& f : feed.Subscribed(FeedKind::ArcaBook, "SPY", SymbolStatus::Known)) {
        CEcnBookSnapshotMsg m;
        ASSERT_TRUE(ReadEcnBookSnapshot(f, m));
        if (!m.Marker()) live.insert(m.reference);
    }
    for (uint64_t i = 0; i < 200; ++i) {
        CEcnBookMsg m;
        ASSERT_TRUE(ReadEcnBook(feed.Update(FeedKind::ArcaBook, "SPY", i), m));
        EXPECT_EQ(m.book, "ARCA");
        if (m.action == 'B' || m.action == 'S') {
            EXPECT_TRUE(live.insert(m.reference).second);
        } else {
            EXPECT_TRUE(live.count(m.reference)) << m.action << " " << m.reference;
            if (m.action == 'X') live.erase(m.reference);
        }
    }
}

TEST(MarketFeed, KindsFollowTheServerTheRequestCameOn) {
    EXPECT_EQ(FeedKindOf(ServerConnection::Main, '1'), FeedKind::Level1);
    EXPECT_EQ(FeedKindOf(ServerConnection::Main, '7'), FeedKind::NyseBook);
    EXPECT_EQ(FeedKindOf(ServerConnection::Option, '2'), FeedKind::OptionLevel2);
    EXPECT_EQ(FeedKindOf(ServerConnection::Option, '6'), FeedKind::FuturesDepth);
    EXPECT_FALSE(FeedKindOf(ServerConnection::Option, '1'));
    EXPECT_FALSE(FeedKindOf(ServerConnection::Option, '4'));
    EXPECT_FALSE(FeedKindOf(ServerConnection::Chart, '1'));
}

}  // namespace
