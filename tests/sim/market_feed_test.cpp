/*
 * Drives a CMarketFeed without sockets: a subscription yields snapshot frames, numbered steps
 * yield updates, and both go through the client's wire readers. Some tests check single frames,
 * others fold them into a client's picture of the market and compare that with the feed's inside
 * price or a fresh snapshot. Snapshots have to be applied before updates, because replacements and
 * removals name orders the client must already hold. Feeds are built from fixed seeds, so runs
 * repeat; the loops are long enough for the rarer frames to turn up.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "sim/MarketFeed.h"

namespace {

// The comma fields of a frame from byte `from` to the byte before ETX.
std::vector<std::string> SplitFields(const std::string& f, size_t from) {
    // Starting with one empty string makes n commas give n + 1 fields, so empty fields keep their
    // place: "a,,b" becomes "a", "" and "b". The field numbers used throughout rely on that.
    std::vector<std::string> out(1);
    for (size_t i = from; i + 1 < f.size(); ++i) {
        if (f[i] == ',') out.emplace_back();
        else out.back() += f[i];
    }
    return out;
}

// What ReadFrame reports whatever the frame's type. `marker` stays 0 where the reader offers none,
// so it can be compared for snapshots but says nothing about updates.
struct Read {
    bool ok = false;
    char marker = 0;  // the marker the frame carries, if any
    std::string symbol;
};

// Reads a frame of `kind` with the wire core's reader for its type byte.
Read ReadFrame(FeedKind kind, const std::string& f) {
    Read r;
    if (f.size() < 3) return r;
    // Type bytes are reused between servers: 'H' is an option Level II snapshot or a NYSE book
    // snapshot, and '8' and 'J' are split in the same way. The frame alone can't tell, so the kind
    // picks the reader.
    const bool option = kind == FeedKind::OptionLevel2 || kind == FeedKind::OptionLevel1 || kind == FeedKind::FuturesLevel1 ||
                        kind == FeedKind::FuturesDepth;
    switch (f[1]) {
    case '2': { CTradeMsg m; r.ok = ReadTrade(f, m); r.symbol = m.symbol; break; }
    case '3': { CBidAskMsg m; r.ok = ReadBidAsk(f, m); r.symbol = m.symbol; break; }
    case '4': { CFieldUpdateMsg m; r.ok = ReadFieldUpdate(f, m); r.symbol = m.symbol; break; }
    case '6': { CLevel1Msg m; r.ok = ReadLevel1(f, m); r.marker = m.Marker(); r.symbol = m.symbol; break; }
    case 'P': { CMmQuoteMsg m; r.ok = ReadMmQuote(f, m); r.symbol = m.symbol; break; }
    case 'B': case 'S': case 'R': case 'X':
        // INCA updates are checked by their fields here: symbol first, then the book code, with at
        // least seven fields. The other ECN books go through ReadEcnBook.
        if (kind == FeedKind::IncaBook) {
            const auto e = SplitFields(f, 2);
            r.ok = e.size() >= 7 && e[1] == "INCA";
            if (r.ok) r.symbol = e[0];
        } else {
            CEcnBookMsg m;
            r.ok = ReadEcnBook(f, m);
            r.symbol = m.symbol;
        }
        break;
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

// What one kind is expected to send. The strings are sets of type bytes, so their order doesn't
// matter.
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
        // The steps must be enough for each update type to occur at least once. The sets are
        // compared for equality, so a type missing from the table fails just as one that was not
        // sent.
        for (uint64_t step = 0; step < 80; ++step) {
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
            // A symbol that can't be served gets one frame holding only the marker: no rows before
            // it and no '@' after it.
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
    // The count asked for covers prints alone; the end marker comes on top, so 4 prints make 5
    // frames.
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
    // `a` and `b` share a seed and must agree frame for frame, while `c` shows that the seed has
    // an effect at all.
    CMarketFeed a(42), b(42), c(43);
    EXPECT_EQ(a.Subscribed(FeedKind::IsldBook, "AAPL", SymbolStatus::Known),
              b.Subscribed(FeedKind::IsldBook, "AAPL", SymbolStatus::Known));
    EXPECT_NE(a.Subscribed(FeedKind::Level2, "QQQ", SymbolStatus::Known), c.Subscribed(FeedKind::Level2, "QQQ", SymbolStatus::Known));
    for (uint64_t i = 0; i < 2000; ++i) {
        CMmQuoteMsg m;
        // PENNY is updated without a subscription first, so the feed has to set up a symbol on its
        // first update. Over 2000 steps the walk must neither reach zero nor let bid and ask meet.
        ASSERT_TRUE(ReadMmQuote(a.Update(FeedKind::Level2, "PENNY", i), m));
        ASSERT_GT(*m.bid, 0);
        ASSERT_LT(*m.bid, *m.ask);
    }
}

// 'R' and 'X' only name orders the book holds: a client book never sees an unknown reference.
TEST(MarketFeed, EcnUpdatesReplaceAndRemoveOnlyLiveOrders) {
    CMarketFeed feed(5);
    // References the client would hold at this moment, filled from the snapshot and then kept in
    // step with each update.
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
            // insert reports false for a reference already present, so an add that reuses the name
            // of a live order fails here.
            EXPECT_TRUE(live.insert(m.reference).second);
        } else {
            EXPECT_TRUE(live.count(m.reference)) << m.action << " " << m.reference;
            // 'R' keeps its reference alive under new terms; only 'X' retires it. A later 'R' or
            // 'X' naming a retired order then fails the check above.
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

// What a client holds of one symbol from the frames of every main-server kind, applied as the
// book windows apply them: INCA opening orders and reductions, NYSE marker entries.
struct BookOrder {
    bool bid = true;
    double price = 0;
    int64_t shares = 0;
    bool opening = false;
    // Compares all four members, which lets whole books be compared with one ASSERT_EQ.
    bool operator==(const BookOrder&) const = default;
};
using Book = std::map<std::string, BookOrder>;

// A client's state for one symbol, built up only through Apply. Books are kept per kind, so equal
// references in two books don't collide; makers hold a bid and ask pair under their id.
struct ClientViews {
    double l1Bid = 0, l1Ask = 0;
    std::map<std::string, std::pair<double, double>> makers;
    std::map<FeedKind, Book> books;
    double adapBid[5] = {}, adapAsk[5] = {};
    double nyseMarker[2] = {};  // bid, ask

    // Applies one frame, which must belong to `kind`. The ASSERT macros return only from this
    // function, so a caller that wants to stop on a bad frame has to ask HasFatalFailure
    // afterwards.
    void Apply(FeedKind kind, const std::string& f) {
        switch (f[1]) {
        case '6': { CLevel1Msg m; ASSERT_TRUE(ReadLevel1(f, m)); l1Bid = *m.bid; l1Ask = *m.ask; break; }
        case '3': { CBidAskMsg m; ASSERT_TRUE(ReadBidAsk(f, m)); l1Bid = *m.bid; l1Ask = *m.ask; break; }
        case 'J': {
            CLevel2SnapshotMsg m;
            ASSERT_TRUE(ReadLevel2Snapshot(f, m));
            // Each snapshot record gives one side of one maker, so only that half of the pair is
            // written. The 'P' update replaces both halves together.
            if (!m.Marker()) (m.side == 'B' ? makers[m.mmid].first : makers[m.mmid].second) = *m.price;
            break;
        }
        case 'P': { CMmQuoteMsg m; ASSERT_TRUE(ReadMmQuote(f, m)); makers[m.mmid] = {*m.bid, *m.ask}; break; }
        case 'K': case 'N': case 'O': {
            CEcnBookSnapshotMsg m;
            ASSERT_TRUE(ReadEcnBookSnapshot(f, m));
            if (!m.Marker())
                books[kind][m.reference] = {m.side == 'B', *m.price, *m.shares, m.f4.size() > 1 && m.f4[1] == 'O'};
            break;
        }
        case 'B': case 'S': case 'R': case 'X': {
            const auto e = SplitFields(f, 2);
            // 'R' and 'X' carry the order's side in field 6, so they need seven fields where an
            // add needs six.
            ASSERT_GE(e.size(), f[1] == 'B' || f[1] == 'S' ? 6u : 7u) << f;
            ASSERT_EQ(e[1], EcnCode(kind)) << f;
            Book& book = books[kind];
            // An opening order has text such as OPNG in its price field. std::stod would throw on
            // it, so the price is stored as 0 and the flag tells readers to ignore it.
            const bool opening = !e[2].empty() && e[2][0] == 'O';
            const double price = opening ? 0 : std::stod(e[2]);
            const int64_t shares = std::stoll(e[3]);
            const std::string& ref = e[5];
            if (f[1] == 'B' || f[1] == 'S') {
                ASSERT_FALSE(book.count(ref)) << f;
                book[ref] = {f[1] == 'B', price, shares, opening};
                break;
            }
            ASSERT_TRUE(book.count(ref)) << "unknown reference in " << f;
            BookOrder& o = book[ref];
            // A replacement or removal must repeat the side of the order it names, and an order
            // may not change between opening and priced.
            ASSERT_EQ(e[6], o.bid ? "B" : "S") << f;
            ASSERT_EQ(opening, o.opening) << f;
            if (f[1] == 'R') {
                o.price = price;
                o.shares = shares;
            } else if (shares < 0) {
                o.shares += shares;
                ASSERT_GT(o.shares, 0) << "a reduction past the order's shares: " << f;
            } else {
                ASSERT_EQ(shares, 0) << f;
                book.erase(ref);
            }
            break;
        }
        case 'G': case '8': {
            CBookLevelMsg m;
            ASSERT_TRUE(ReadBookLevel(f, m));
            // The level is used directly as an index, so it must lie in 0 to 4. Each record
            // replaces one price on one side.
            if (!m.marker) (m.side == 'B' ? adapBid : adapAsk)[m.level] = *m.price;
            break;
        }
        case 'H': {
            CNyseBookSnapshotMsg m;
            ASSERT_TRUE(ReadNyseBookSnapshot(f, m));
            // Reference "-1" is the side's marker, not an order, and must stay out of the book.
            // Price 0 leaves the marker held so far.
            if (m.reference == "-1") {
                if (*m.price != 0) nyseMarker[m.side == 'B' ? 0 : 1] = *m.price;
            } else if (!m.Marker()) {
                books[kind][m.reference] = {m.side == 'B', *m.price, *m.shares, false};
            }
            break;
        }
        case '9': {
            CNyseBookMsg m;
            ASSERT_TRUE(ReadNyseBook(f, m));
            // Updates name the sides differently from snapshots: '1' is the bid here, where the
            // snapshot says 'B'.
            const bool bid = m.side == '1';
            Book& book = books[kind];
            if (m.reference == "-1") {
                // A marker entry removes the side's orders past its price; price 0 stands for the last.
                double& marker = nyseMarker[bid ? 0 : 1];
                if (*m.price != 0) marker = *m.price;
                // With a bid marker of 100.10, a bid at 100.12 goes and one at 100.10 stays; for
                // asks, those below the marker go. The client must do this itself, as no removal
                // frame is needed for those orders.
                std::erase_if(book, [&](const auto& e) {
                    return e.second.bid == bid && (bid ? e.second.price > marker : e.second.price < marker);
                });
            } else if (m.shares.value_or(1) == 0) {
                // Zero shares remove the order. Other counts add it or overwrite it under the same
                // reference, so NYSE updates need no separate replace type.
                book.erase(m.reference);
            } else {
                book[m.reference] = {bid, *m.price, *m.shares, false};
            }
            break;
        }
        default: break;
        }
    }
    static std::string EcnCode(FeedKind k) { return k == FeedKind::IsldBook ? "ISLD" : k == FeedKind::ArcaBook ? "ARCA" : "INCA"; }
};

// The best bid and ask over whatever is fed in. The starting values of 0 and 1e9 mean that a side
// without quotes can't look crossed.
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
        // All snapshots go in before the first update, so each book holds its references and all
        // later quotes are checked against a complete picture.
        for (FeedKind k : kinds)
            for (const auto& f : feed.Subscribed(k, "MSFT", SymbolStatus::Known)) v.Apply(k, f);
        for (uint64_t step = 0; step < 500; ++step) {
            // Everything is checked after each single frame, not once per step: a price move
            // caused by one kind may cross a quote another kind sent earlier, and the next frame
            // might hide it.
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
                    // Opening orders have no price of their own; their stored 0 would pull the
                    // best ask down to zero.
                    for (const auto& [ref, o] : book)
                        if (!o.opening) b.Take(o.bid, o.price), all.Take(o.bid, o.price);
                    ASSERT_LT(b.bid, b.ask) << FeedKindName(kind) << " after " << f;
                }
                Best adap;
                // All ten cells are used, so the snapshot must have filled five levels on each
                // side. An ask still at its initial 0 would count as crossed.
                for (int i = 0; i < 5; ++i) adap.Take(true, v.adapBid[i]), adap.Take(false, v.adapAsk[i]);
                ASSERT_LT(adap.bid, adap.ask) << "ADAP after " << f;
                all.Take(true, adap.bid);
                all.Take(false, adap.ask);
                // A stricter check than those per book: a bid from one source must also lie below
                // the asks of all others.
                ASSERT_LT(all.bid, all.ask) << "montage after " << f;
                ASSERT_LT(v.l1Bid, v.l1Ask) << f;
                ASSERT_LT(v.l1Bid, all.ask) << "Level I bid against the montage after " << f;
                ASSERT_LT(all.bid, v.l1Ask) << "Level I ask against the montage after " << f;
                // The feed's own inside must fit between the quotes as well, since new prices are
                // judged against it elsewhere in these tests.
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
    // Subscribing places ISLD orders around the price. The starting inside is read before they are
    // released, so the later range is measured from where they stood.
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

// A client that applies every update as the book windows do holds what a second subscriber's
// snapshot shows: no reduction, marker entry or opening order lets the two drift apart.
TEST(MarketFeed, BooksAppliedUpdateByUpdateMatchAFreshSnapshot) {
    // These books need state to follow: replacements by reference for all three, reductions for
    // INCA, and marker entries that delete orders for NYSE.
    for (FeedKind kind : {FeedKind::ArcaBook, FeedKind::IncaBook, FeedKind::NyseBook}) {
        SCOPED_TRACE(FeedKindName(kind));
        CMarketFeed feed(21);
        ClientViews live;
        for (const auto& f : feed.Subscribed(kind, "MSFT", SymbolStatus::Known)) live.Apply(kind, f);
        for (uint64_t step = 0; step < 1500; ++step) {
            live.Apply(kind, feed.Update(kind, "MSFT", step));
            // A failed ASSERT inside Apply ends only that call; without this check the loop would
            // go on with a book that has already diverged.
            if (HasFatalFailure()) return;
            // Compares after updates 300, 600 and so on to 1500, so an error that builds up slowly
            // shows without a snapshot at each step.
            if (step % 300 != 299) continue;
            ClientViews fresh;
            // The second subscription must only report the book. If it changed anything, the live
            // view would miss the change and fail at a later comparison.
            for (const auto& f : feed.Subscribed(kind, "MSFT", SymbolStatus::Known)) fresh.Apply(kind, f);
            ASSERT_EQ(live.books[kind], fresh.books[kind]) << "at step " << step;
            if (kind == FeedKind::NyseBook) {
                EXPECT_EQ(live.nyseMarker[0], fresh.nyseMarker[0]);
                EXPECT_EQ(live.nyseMarker[1], fresh.nyseMarker[1]);
            }
        }
    }
}

TEST(MarketFeed, IncaFramesCarryRoutedMarksSizeCodesAndOpeningOrders) {
    CMarketFeed feed(4);
    // The size codes accepted as the last flag character. The test asks for membership only and
    // ties no code to a share count.
    const std::string codes = "123456789abcdeF0";
    // Snapshot: three-character flags, each side's opening order first, then prices best first.
    for (char side : {'B', 'A'}) {
        std::vector<std::vector<std::string>> rows;
        // The byte after the type is the side, 'B' or 'A', so the split starts at byte 3. That
        // puts the price in field 2 and the flags in field 4; marker rows are left out.
        for (const auto& f : feed.Subscribed(FeedKind::IncaBook, "MSFT", SymbolStatus::Known))
            if (f[2] == side && f.find(",@") == std::string::npos) rows.push_back(SplitFields(f, 3));
        ASSERT_GE(rows.size(), 2u);
        EXPECT_EQ(rows[0][4][1], 'O') << "opening order first";
        for (size_t i = 0; i < rows.size(); ++i) {
            ASSERT_EQ(rows[i][4].size(), 3u);
            EXPECT_TRUE(rows[i][4][0] == 'T' || rows[i][4][0] == '0');
            EXPECT_NE(codes.find(rows[i][4][2]), std::string::npos);
            // Row 0 is the opening order and has no number to parse, so the first pair compared is
            // rows 1 and 2. Equal neighbouring prices are allowed.
            if (i > 1) {
                const double a = std::stod(rows[i - 1][2]), b = std::stod(rows[i][2]);
                EXPECT_TRUE(side == 'B' ? a >= b : a <= b) << "row " << i;
            }
        }
    }
    // Collected over the whole run, because no single update has to show a given code. They are
    // judged once the loop has ended.
    std::set<char> sizeCodes, routed, placements;
    bool openingAdd = false, reduction = false;
    for (uint64_t step = 0; step < 800; ++step) {
        const std::string f = feed.Update(FeedKind::IncaBook, "MSFT", step);
        const auto e = SplitFields(f, 2);
        ASSERT_EQ(e[1], "INCA") << f;
        switch (f[1]) {
        case 'B': case 'S':
            ASSERT_EQ(e.size(), 7u) << f;
            ASSERT_EQ(e[6].size(), 2u) << f;
            routed.insert(e[6][0]);
            sizeCodes.insert(e[6][1]);
            openingAdd |= e[2] == "OPNG";
            break;
        case 'R':
            ASSERT_EQ(e.size(), 8u) << f;
            // Flags on a replacement have two characters, with a third only for an opening order;
            // the length tells the two apart.
            ASSERT_EQ(e[7].size(), e[2] == "OPNG" ? 3u : 2u) << "placement code only on opening orders: " << f;
            if (e[7].size() == 3) placements.insert(e[7][2]);
            break;
        case 'X':
            ASSERT_EQ(e.size(), 7u) << f;
            reduction |= std::stoll(e[3]) < 0;
            break;
        default: FAIL() << f;
        }
    }
    // Both values of the routed flag must occur and no other, while for the size codes it is
    // enough that 8 different ones turn up.
    EXPECT_EQ(routed, (std::set<char>{'0', 'T'}));
    EXPECT_GE(sizeCodes.size(), 8u);
    for (char c : sizeCodes) EXPECT_NE(codes.find(c), std::string::npos) << c;
    EXPECT_TRUE(openingAdd);
    EXPECT_EQ(placements, (std::set<char>{'F', 'L'}));
    EXPECT_TRUE(reduction);
}

TEST(MarketFeed, NyseMarkerEntriesOpenEachSnapshotSideAndFollowThePrice) {
    CMarketFeed feed(8);
    const auto snap = feed.Subscribed(FeedKind::NyseBook, "IBM", SymbolStatus::Known);
    char lastSide = 0;
    for (const auto& f : snap) {
        // Frames of one side follow each other, so only the first after a change of side is looked
        // at. A frame that is itself a status marker is exempt from the "-1" rule.
        if (f[2] == lastSide) continue;
        lastSide = f[2];
        CNyseBookSnapshotMsg m;
        ASSERT_TRUE(ReadNyseBookSnapshot(f, m));
        if (!m.Marker()) {
            EXPECT_EQ(m.reference, "-1") << "side " << f[2] << " opens with its marker";
        }
    }
    // Counts the two forms of marker entry: one that states a new price, and one with 0 that
    // refers back to the last. Both have to occur repeatedly.
    int priced = 0, zero = 0;
    for (uint64_t step = 0; step < 3000; ++step) {
        CNyseBookMsg m;
        ASSERT_TRUE(ReadNyseBook(feed.Update(FeedKind::NyseBook, "IBM", step), m));
        if (m.reference != "-1") continue;
        (*m.price == 0 ? zero : priced)++;
    }
    EXPECT_GT(priced, 5);
    EXPECT_GT(zero, 5);
}

// Another ECN's message for the symbol: an add on the right side of the walk, under a reference
// no book of the subscribed ECN holds, and without a draw from the walk's generator.
TEST(MarketFeed, ForeignEcnMessagesLeaveTheSubscribedFramesAsTheyWere) {
    // Two feeds with one seed; only `mixed` is asked for foreign messages. As long as their ARCA
    // updates stay identical, the foreign calls have neither drawn a random number nor touched the
    // book.
    CMarketFeed plain(3), mixed(3);
    plain.Subscribed(FeedKind::ArcaBook, "AAPL", SymbolStatus::Known);
    mixed.Subscribed(FeedKind::ArcaBook, "AAPL", SymbolStatus::Known);
    for (uint64_t step = 0; step < 50; ++step) {
        const std::string foreign = mixed.ForeignEcnUpdate("AAPL", step % 2 ? "ISLD" : "INCA");
        CEcnBookMsg m;
        ASSERT_TRUE(ReadEcnBook(foreign, m)) << foreign;
        EXPECT_EQ(m.book, step % 2 ? "ISLD" : "INCA");
        // The leading 'F' keeps these references apart from the subscribed book's, so a client
        // that applied one by mistake would not overwrite an order.
        EXPECT_EQ(m.reference[0], 'F');
        const auto [bid, ask] = mixed.Inside("AAPL");
        // A foreign bid may touch the inside bid but not improve it, and likewise for an ask, so
        // such a message can't cross the subscribed quotes.
        EXPECT_TRUE(m.action == 'B' ? *m.price <= bid : *m.price >= ask) << foreign;
        ASSERT_EQ(plain.Update(FeedKind::ArcaBook, "AAPL", step), mixed.Update(FeedKind::ArcaBook, "AAPL", step));
    }
}

}  // namespace

// ---- Level I content a quote grid reads: fraction-priced futures, sub-dollar stocks, every
// '4' code and both trade sub-kinds -------------------------------------------------------

namespace {

// The compact notation read back as a client does (integer text, whole part and count).
double FromCompact(const std::string& text, char code) {
    // The digits hold a whole part and a count of fractions, the count taking two digits or, for
    // 'd', 'e' and 'f', three. "10516" under 'c' is 105 and 16/32, so 105.5; "105025" under 'd' is
    // 105 and 2.5/32, so 105.078125.
    const long n = std::stol(text);
    const bool three = code == 'd' || code == 'e' || code == 'f';
    const long whole = three ? n / 1000 : n / 100;
    const long count = three ? n % 1000 : n % 100;
    switch (code) {
    case 'b': return static_cast<double>(whole) + static_cast<double>(count) * 0.0625;
    case 'c': return static_cast<double>(whole) + static_cast<double>(count) * 0.03125;
    case 'e':
        // Under 'e' a final 2 or 7 stands for a quarter or three quarters whose second decimal is
        // dropped. "112" is 11.2 plus 0.05, so 11.25/32 = 0.3515625. Other endings need no
        // correction and fall through.
        if (n % 10 == 2 || n % 10 == 7) return static_cast<double>(whole) + (static_cast<double>(count) * 0.1 + 0.05) * 0.03125;
        [[fallthrough]];
    default: return static_cast<double>(whole) + static_cast<double>(count) * 0.003125;
    }
}

// The price fields a Level I frame carries, by type: trade price, bid and ask, the '4' value
// (not 'V'), and the '6' prices.
std::vector<std::string> PriceFields(const std::string& f) {
    // Trades and field updates have one more byte before the symbol, the sub-kind or field code.
    // Skipping it puts the symbol in field 0 and the price in field 2 for these types too.
    const auto v = SplitFields(f, f[1] == '2' || f[1] == '4' ? 3 : 2);
    switch (f[1]) {
    case '2': return {v[2]};
    case '3': return {v[2], v[4]};
    // 'V' is a volume and 'W' an average that stays decimal, so neither may be held to the price
    // grid or parsed as compact.
    case '4': return f[2] == 'V' || f[2] == 'W' ? std::vector<std::string>{} : std::vector<std::string>{v[2]};
    default: {
        std::vector<std::string> out;
        // Positions of the price fields in a '6' record. Updates may leave some empty or end
        // early, hence the two checks before a field is taken.
        for (int i : {2, 3, 4, 5, 6, 7, 8, 12, 13})
            if (static_cast<size_t>(i) < v.size() && !v[static_cast<size_t>(i)].empty()) out.push_back(v[static_cast<size_t>(i)]);
        return out;
    }
    }
}

}  // namespace

TEST(MarketFeed, CompactPricesFollowTheFractionTable) {
    const struct { double value; char code; double compact; } cases[] = {
        {105.5, 'c', 10516},  {105.75, 'b', 10512},   {0.3515625, 'e', 112},
        {0.3671875, 'e', 117}, {105.078125, 'd', 105025}, {118.0, 'c', 11800},
    };
    // Each value goes both ways: to the compact number, then printed without decimals and read
    // back. This also proves FromCompact, on which the futures test below depends.
    for (const auto& c : cases) {
        EXPECT_EQ(CMarketFeed::CompactPrice(c.value, c.code), c.compact) << c.value << ' ' << c.code;
        char text[32];
        std::snprintf(text, sizeof text, "%.0f", c.compact);
        EXPECT_DOUBLE_EQ(FromCompact(text, c.code), c.value) << text;
    }
}

// A fraction-priced future says its code in field 1 of every Level I frame and sends every
// price compact, on its grid; the same contract on a stock's Level I stays decimal.
TEST(MarketFeed, FractionPricedFuturesSendCompactPricesOnTheirGrid) {
    // The ticks are powers of two, so dividing by them and multiplying back is exact in a double,
    // and the grid check further down needs no tolerance.
    for (auto [symbol, code, tick] : {std::tuple{"USZBZ6", 'c', 1.0 / 32}, std::tuple{"USZNH7", 'e', 1.0 / 128},
                                      std::tuple{"USZFM7", 'd', 1.0 / 64}}) {
        SCOPED_TRACE(symbol);
        EXPECT_EQ(CMarketFeed::FractionCodeOf(symbol), code);
        CMarketFeed feed(5);
        const auto snap = feed.Subscribed(FeedKind::FuturesLevel1, symbol, SymbolStatus::Known);
        ASSERT_EQ(snap.size(), 1u);
        CLevel1Msg l1;
        ASSERT_TRUE(ReadLevel1(snap[0], l1));
        EXPECT_EQ(l1.FractionCode(), code);
        EXPECT_EQ(l1.exchange, std::string("O") + code + "F");  // CBOT contracts
        // The snapshot's last is where the feed's day stands.
        EXPECT_DOUBLE_EQ(FromCompact(SplitFields(snap[0], 2)[6], code), feed.Day(symbol).last);
        // The snapshot is checked together with the updates, so all of them obey the same rules
        // for code, notation and grid.
        std::vector<std::string> frames = snap;
        for (uint64_t step = 0; step < 400; ++step) frames.push_back(feed.Update(FeedKind::FuturesLevel1, symbol, step));
        int prices = 0;
        for (const auto& f : frames) {
            ASSERT_TRUE(ReadFrame(FeedKind::FuturesLevel1, f).ok) << f;
            const auto fields = SplitFields(f, f[1] == '2' || f[1] == '4' ? 3 : 2);
            EXPECT_EQ(fields[1], std::string("O") + code + "F") << f;
            for (const std::string& p : PriceFields(f)) {
                ASSERT_EQ(p.find('.'), std::string::npos) << f;  // compact: whole numbers only
                const double v = FromCompact(p, code);
                EXPECT_GT(v, 50.0) << f;
                // A price on the grid survives rounding to whole ticks: 105.5 is 3376 ticks of
                // 1/32. A number converted with the wrong code would tend to land between two
                // ticks.
                EXPECT_DOUBLE_EQ(std::round(v / tick) * tick, v) << f;
                ++prices;
            }
        }
        // Guards against an empty pass: were PriceFields to return nothing, the checks inside the
        // loop would never run.
        EXPECT_GT(prices, 400);
        // The VWAP is a decimal average in every notation (field 24 and '4' 'W').
        int vwaps = 0;
        for (const auto& f : frames) {
            const auto fields = SplitFields(f, f[1] == '4' ? 3 : 2);
            std::string vwap;
            if (f[1] == '4' && f[2] == 'W') vwap = fields[2];
            else if (f[1] == '6' && fields.size() > 24) vwap = fields[24];
            // Frames without a VWAP are passed over. The bounds of 50 and 1000 tell a decimal
            // average near the price from a compact number, which would run to thousands, such as
            // 10516.
            if (vwap.empty()) continue;
            EXPECT_GT(std::stod(vwap), 50.0) << f;
            EXPECT_LT(std::stod(vwap), 1000.0) << f;
            ++vwaps;
        }
        EXPECT_GT(vwaps, 10);
        CLevel1Msg stock;
        ASSERT_TRUE(ReadLevel1(feed.Subscribed(FeedKind::Level1, symbol, SymbolStatus::Known)[0], stock));
        EXPECT_EQ(stock.FractionCode(), 0);
        EXPECT_DOUBLE_EQ(*stock.last, feed.Day(symbol).last);
    }
    EXPECT_EQ(CMarketFeed::FractionCodeOf("USESZ6"), 0);  // other futures stay decimal
}

TEST(MarketFeed, SubDollarSymbolsStayBelowOneDollarInEveryPrice) {
    for (const char* symbol : {"USPENY", "USCENT", "USDIME"}) {
        SCOPED_TRACE(symbol);
        CMarketFeed feed(3);
        // The snapshot's prices are held to the limit too, not only those the walk reaches later.
        std::vector<std::string> frames = feed.Subscribed(FeedKind::Level1, symbol, SymbolStatus::Known);
        for (uint64_t step = 0; step < 2000; ++step) frames.push_back(feed.Update(FeedKind::Level1, symbol, step));
        bool zeroLeadingUpdate = false;
        for (const auto& f : frames) {
            ASSERT_TRUE(ReadFrame(FeedKind::Level1, f).ok) << f;
            for (const std::string& p : PriceFields(f)) {
                const double v = std::stod(p);
                EXPECT_GT(v, 0.0) << f;
                EXPECT_LT(v, 1.0) << f;
                // Makes sure that values with a leading zero really occur among the field updates,
                // so that reading them is exercised.
                if (f[1] == '4' && p.starts_with("0.")) zeroLeadingUpdate = true;
            }
        }
        EXPECT_TRUE(zeroLeadingUpdate);  // '4' values such as 0.95 reach the client
    }
    EXPECT_FALSE(CMarketFeed::IsSubDollar("USMSFT"));
}

// Every '4' code goes out, trades of sub-kind '1' carry the day's volume, and a client that
// follows the trades' volumes holds the volume the next 'V' update states.
TEST(MarketFeed, LevelOneUpdatesCarryEveryFieldCodeAndBothTradeSubKinds) {
    CMarketFeed feed(11);
    CLevel1Msg snap;
    ASSERT_TRUE(ReadLevel1(feed.Subscribed(FeedKind::Level1, "USIBM", SymbolStatus::Known)[0], snap));
    // The running volume starts from the snapshot and then follows the trades alone. '6' frames
    // are left aside in this test.
    int64_t volume = *snap.volume;
    std::set<char> codes, subKinds;
    int volumeChecks = 0;
    for (uint64_t step = 0; step < 200; ++step) {
        const std::string f = feed.Update(FeedKind::Level1, "USIBM", step);
        if (f[1] == '2') {
            CTradeMsg t;
            ASSERT_TRUE(ReadTrade(f, t)) << f;
            subKinds.insert(t.subKind);
            // Volume takes the total before the trade and returns the one after it, for both
            // sub-kinds. It has to grow, so a trade of no shares fails.
            const int64_t next = t.Volume(volume);
            EXPECT_GT(next, volume) << f;
            volume = next;
        } else if (f[1] == '4') {
            CFieldUpdateMsg u;
            ASSERT_TRUE(ReadFieldUpdate(f, u)) << f;
            codes.insert(u.code);
            if (u.code == 'V') {
                // The stated volume must equal the client's own sum exactly; one trade lost or
                // counted twice since the snapshot would show here.
                EXPECT_EQ(static_cast<int64_t>(*u.value), volume);
                ++volumeChecks;
            }
            if (u.code == 'G') {
                // 'G' and 'I' repeat the day's open and previous close, which must not move while
                // the price walks.
                EXPECT_DOUBLE_EQ(*u.value, *snap.open);
            }
            if (u.code == 'I') {
                EXPECT_DOUBLE_EQ(*u.value, *snap.previousClose);
            }
        }
    }
    // Equality in both directions: each code has to occur within the 200 steps, and an unlisted
    // one fails.
    EXPECT_EQ(codes, (std::set<char>{'A', 'J', 'E', 'F', 'G', 'I', 'V', 'W'}));
    EXPECT_EQ(subKinds, (std::set<char>{'1', '2'}));
    EXPECT_GT(volumeChecks, 3);
}

// A stock's prints, read as a tape window reads them (the size of a sub-kind '1' trade is its
// day's volume less the volume known before it, from the snapshot, the '6' records and the
// trades): every size is one print's, odd lots, round lots and blocks all occur, and prices
// fall both on and off a 5-cent step, so the size and step filters have work.
TEST(MarketFeed, StockPrintsMixOddLotsRoundLotsAndBlocksOnAndOffANickel) {
    CMarketFeed feed(5);
    CLevel1Msg snap;
    ASSERT_TRUE(ReadLevel1(feed.Subscribed(FeedKind::Level1, "USMSFT", SymbolStatus::Known)[0], snap));
    int64_t volume = *snap.volume;
    int oddLots = 0, roundLots = 0, blocks = 0, onNickel = 0, offNickel = 0, fromVolume = 0;
    for (uint64_t step = 0; step < 1600; ++step) {
        const std::string f = feed.Update(FeedKind::Level1, "USMSFT", step);
        if (f[1] == '6') {
            CLevel1Msg l;
            ASSERT_TRUE(ReadLevel1(f, l)) << f;
            // A '6' record resets the known volume only if it states one; missing or zero means it
            // has nothing to say, and taking it would make the next print look enormous.
            if (l.volume.value_or(0) != 0) volume = *l.volume;
            continue;
        }
        if (f[1] != '2') continue;
        CTradeMsg t;
        ASSERT_TRUE(ReadTrade(f, t)) << f;
        // The size must be worked out before `volume` moves on: with 1000 known and a trade
        // stating 1300, the print is 300. After the update below the difference would be 0.
        const int64_t size = t.PrintSize(volume);
        if (t.subKind == '1') ++fromVolume;
        volume = t.Volume(volume);
        // The three ranges leave gaps on purpose: 150 or 5000 shares belong to none and fail. A
        // size that covers two prints at once would often land in such a gap.
        if (size >= 1 && size <= 99) ++oddLots;
        else if (size >= 100 && size <= 1000 && size % 100 == 0) ++roundLots;
        else if (size >= 10000 && size <= 50000 && size % 100 == 0) ++blocks;
        else ADD_FAILURE() << "a print of " << size << " shares: " << f;
        // Rounds to whole cents before the test for 5, as a price like 25.35 times 100 may fall
        // just short of 2535 in a double.
        const long cents = std::lround(*t.price * 100);
        (cents % 5 == 0 ? onNickel : offNickel)++;
    }
    EXPECT_GT(fromVolume, 100);
    EXPECT_GT(oddLots, 5);
    EXPECT_GT(blocks, 3);
    // Round lots must outnumber the other two groups together, and most prices must lie off the
    // 5-cent step, so a filter has something to keep as well as to drop.
    EXPECT_GT(roundLots, oddLots + blocks);
    EXPECT_GT(onNickel, 5);
    EXPECT_GT(offNickel, onNickel);

    // The history's prints come newest first, seven seconds apart (over midnight too), with the
    // same mix of sizes.
    const auto history = feed.PrintsHistory('0', "USMSFT", SymbolStatus::Known, 40);
    ASSERT_EQ(history.size(), 41u);
    int previous = -1;
    bool small = false;
    // Stops before the last frame, which is the end marker and has no time or size to compare.
    for (size_t i = 0; i + 1 < history.size(); ++i) {
        CPrintMsg p;
        ASSERT_TRUE(ReadPrintsHistory(history[i], p));
        const int second = p.time.hour * 3600 + p.time.minute * 60 + p.time.second;
        if (previous >= 0) {
            // Adding a day before the remainder handles midnight: 00:00:03 after 23:59:56 in the
            // list gives 3 - 86396 + 86400 = 7.
            EXPECT_EQ((previous - second + 86400) % 86400, 7) << i;
        }
        previous = second;
        small = small || p.size.value_or(0) < 100;
    }
    EXPECT_TRUE(small);
}

// Two windows asking for the ADAP book at different moments see the book as it stands: a later
// snapshot repeats every row's price and size as last sent, updates included.
TEST(MarketFeed, AnAdapSnapshotRepeatsTheRowsAsLastSent) {
    CMarketFeed feed(7);
    const auto first = feed.Subscribed(FeedKind::AdapBook, "MSFT", SymbolStatus::Known);
    // With no update in between, the second snapshot must equal the first, so asking for one
    // neither moves the price nor redraws sizes.
    EXPECT_EQ(feed.Subscribed(FeedKind::AdapBook, "MSFT", SymbolStatus::Known), first);
    std::string update;
    // Keeps only the last of the three updates. Its row can't have been overwritten since, so it
    // must appear in the next snapshot as it was sent.
    for (uint64_t step = 0; step < 3; ++step) update = feed.Update(FeedKind::AdapBook, "MSFT", step);
    const auto later = feed.Subscribed(FeedKind::AdapBook, "MSFT", SymbolStatus::Known);
    ASSERT_EQ(later.size(), first.size());
    EXPECT_NE(later, first);   // three rows changed
    // The last update's row, price and size, is in the snapshot as sent.
    // "\x01" '8' side "MSFT," '0' level ",price,size": the snapshot's row is "\x01" 'G' side
    // "MSFT," level ",price,size".
    const size_t comma = update.find(',');
    // Checks the layout before the frame is cut up by position: a comma after the symbol, then the
    // '0' ahead of the level.
    ASSERT_TRUE(comma != std::string::npos && update.size() > comma + 2 && update[comma + 1] == '0') << update;
    // Rebuilds the snapshot row from the update by changing the type and dropping the '0'. An
    // update with side B and "MSFT,03,100.05,200" becomes 'G', B and "MSFT,3,100.05,200". The end
    // byte comes along with the last piece, so the row can be compared as a whole frame.
    const std::string row = std::string("\x01G") + update[2] + update.substr(3, comma - 2) + update.substr(comma + 2);
    EXPECT_NE(std::find(later.begin(), later.end(), row), later.end()) << update;
    // Snapshots taken after updates must be repeatable as well, not just the first one.
    EXPECT_EQ(feed.Subscribed(FeedKind::AdapBook, "MSFT", SymbolStatus::Known), later);
}
