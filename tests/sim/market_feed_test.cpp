#include <gtest/gtest.h>

#include <algorithm>
#include <map>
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

namespace {

// What a client holds of one symbol from the frames of every main-server kind.
struct ClientViews {
    double l1Bid = 0, l1Ask = 0;
    std::map<std::string, std::pair<double, double>> makers;
    std::map<FeedKind, std::map<std::string, std::pair<bool, double>>> books;  // reference: bid?, price
    double adapBid[5] = {}, adapAsk[5] = {};

    void Apply(FeedKind kind, const std::string& f) {
        switch (f[1]) {
        case '6': { CLevel1Msg m; ASSERT_TRUE(ReadLevel1(f, m)); l1Bid = *m.bid; l1Ask = *m.ask; break; }
        case '3': { CBidAskMsg m; ASSERT_TRUE(ReadBidAsk(f, m)); l1Bid = *m.bid; l1Ask = *m.ask; break; }
        case 'J': {
            CLevel2SnapshotMsg m;
            ASSERT_TRUE(ReadLevel2Snapshot(f, m));
            if (!m.Marker()) (m.side == 'B' ? makers[m.mmid].first : makers[m.mmid].second) = *m.price;
            break;
        }
        case 'P': { CMmQuoteMsg m; ASSERT_TRUE(ReadMmQuote(f, m)); makers[m.mmid] = {*m.bid, *m.ask}; break; }
        case 'K': case 'N': case 'O': {
            CEcnBookSnapshotMsg m;
            ASSERT_TRUE(ReadEcnBookSnapshot(f, m));
            if (!m.Marker()) books[kind][m.reference] = {m.side == 'B', *m.price};
            break;
        }
        case 'B': case 'S': case 'R': case 'X': {
            CEcnBookMsg m;
            ASSERT_TRUE(ReadEcnBook(f, m));
            auto& book = books[kind];
            if (m.action == 'X') book.erase(m.reference);
            else if (m.action == 'R') book.at(m.reference).second = *m.price;
            else book[m.reference] = {m.action == 'B', *m.price};
            break;
        }
        case 'G': case '8': {
            CBookLevelMsg m;
            ASSERT_TRUE(ReadBookLevel(f, m));
            if (!m.marker) (m.side == 'B' ? adapBid : adapAsk)[m.level] = *m.price;
            break;
        }
        case 'H': {
            CNyseBookSnapshotMsg m;
            ASSERT_TRUE(ReadNyseBookSnapshot(f, m));
            if (!m.Marker()) books[kind][m.reference] = {m.side == 'B', *m.price};
            break;
        }
        case '9': {
            CNyseBookMsg m;
            ASSERT_TRUE(ReadNyseBook(f, m));
            if (m.shares.value_or(1) == 0) books[kind].erase(m.reference);
            else books[kind][m.reference] = {m.side == '1', *m.price};
            break;
        }
        default: break;
        }
    }
};

struct Best {
    double bid = 0, ask = 1e9;
    void Take(bool isBid, double price) { isBid ? bid = std::max(bid, price) : ask = std::min(ask, price); }
};

// Level I and every maker and book a client shows stay uncrossed at every update, whatever mix
// of kinds walks the price.
TEST(MarketFeed, NoQuoteCrossesAnotherOrTheInsideAtAnyUpdate) {
    const FeedKind kinds[] = {FeedKind::Level1,   FeedKind::Level2,   FeedKind::IsldBook, FeedKind::ArcaBook,
                              FeedKind::IncaBook, FeedKind::AdapBook, FeedKind::NyseBook};
    for (uint64_t seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE(seed);
        CMarketFeed feed(seed);
        ClientViews v;
        for (FeedKind k : kinds)
            for (const auto& f : feed.Subscribed(k, "MSFT", SymbolStatus::Known)) v.Apply(k, f);
        for (uint64_t step = 0; step < 500; ++step) {
            for (FeedKind k : kinds) {
                const std::string f = feed.Update(k, "MSFT", step);
                v.Apply(k, f);
                Best all;
                for (const auto& [mmid, q] : v.makers) {
                    ASSERT_LT(q.first, q.second) << mmid << " after " << f;
                    all.Take(true, q.first);
                    all.Take(false, q.second);
                }
                for (const auto& [kind, book] : v.books) {
                    Best b;
                    for (const auto& [ref, o] : book) b.Take(o.first, o.second), all.Take(o.first, o.second);
                    ASSERT_LT(b.bid, b.ask) << FeedKindName(kind) << " after " << f;
                }
                Best adap;
                for (int i = 0; i < 5; ++i) adap.Take(true, v.adapBid[i]), adap.Take(false, v.adapAsk[i]);
                ASSERT_LT(adap.bid, adap.ask) << "ADAP after " << f;
                all.Take(true, adap.bid);
                all.Take(false, adap.ask);
                ASSERT_LT(all.bid, all.ask) << "montage after " << f;
                ASSERT_LT(v.l1Bid, v.l1Ask) << f;
                ASSERT_LT(v.l1Bid, all.ask) << "Level I bid against the montage after " << f;
                ASSERT_LT(all.bid, v.l1Ask) << "Level I ask against the montage after " << f;
                const auto [bid, ask] = feed.Inside("MSFT");
                ASSERT_LT(bid, ask);
                ASSERT_LT(bid, all.ask);
                ASSERT_LT(all.bid, ask);
            }
        }
    }
}

// A kind nobody is fed any more does not hold the price: the walk moves past where its quotes stood.
TEST(MarketFeed, QuotesOfAKindNoLongerFedStopHoldingTheWalk) {
    CMarketFeed feed(9);
    feed.Subscribed(FeedKind::IsldBook, "QQQ", SymbolStatus::Known);
    const auto [bid0, ask0] = feed.Inside("QQQ");
    feed.Unsubscribed(FeedKind::IsldBook, "QQQ");
    double low = bid0, high = ask0;
    for (uint64_t step = 0; step < 3000; ++step) {
        feed.Update(FeedKind::Level1, "QQQ", step);
        const auto [bid, ask] = feed.Inside("QQQ");
        low = std::min(low, bid);
        high = std::max(high, ask);
    }
    EXPECT_GT(high - low, 0.5);  // held by the book, it would stay within a cent of where it began
}

}  // namespace
