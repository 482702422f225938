// The European markets of the simulated main server: Level I as the European boxes read it,
// the five-level book (snapshot rows, end, level updates that follow the quote), and orders on
// ENXT and XTRA that carry the symbol's suffix and fill at the book.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "SimTestClient.h"
#include "net/MarketData.h"
#include "sim/MarketFeed.h"
#include "sim/OrderProtocol.h"
#include "sim/SimEuroFeed.h"
#include "sim/SimProtocol.h"
#include "sim/SimServer.h"

namespace {

using namespace std::chrono_literals;

bool OnTick(double price, double tick) {
    const double n = price / tick;
    return std::fabs(n - std::round(n)) < 1e-6;
}

TEST(EuroFeed, LevelOneIsTheFullEuroRecordThenUpdatesWithABlankClass) {
    // A shortSale of 0 is the null character, not the digit '0', so those rows expect a record
    // without a code. The suffixes here carry their dot, unlike the orders further down, which
    // send "PA" or "DE".
    const struct {
        const char* key;
        char exchange;
        const char* suffix;
        const char* route;
        const char* name;
        char shortSale;
    } cases[] = {
        {"FRXYZ", 'E', ".PA", "ENXT", "XYZ SA", 0},
        {"NLABC", 'E', ".AS", "ENXT", "ABC NV", 0},
        {"BENSQ", 'E', ".BR", "ENXT", "NSQ SA", 'T'},
        {"DESXAP", 'X', ".DE", "XTRA", "SXAP AG", '4'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_STREQ(EuroRouteOf(c.key), c.route);
        CMarketFeed feed(5);
        const auto snap = feed.Subscribed(FeedKind::Level1, c.key, SymbolStatus::Known);
        ASSERT_EQ(snap.size(), 1u);
        CLevel1Msg m;
        ASSERT_TRUE(ReadLevel1(snap[0], m)) << snap[0];
        ASSERT_TRUE(m.complete);
        // The length is asserted before the single characters are indexed. An ASSERT leaves the
        // whole test, so the remaining cases do not run after one fails.
        ASSERT_EQ(m.exchange.size(), 3u);
        EXPECT_EQ(m.exchange[0], c.exchange);
        EXPECT_EQ(m.exchange[2], ' ');
        EXPECT_EQ(m.companyName, c.name);
        EXPECT_EQ(m.f21, c.suffix);
        EXPECT_EQ(m.f22.substr(0, 2), std::string(c.key, 2));
        EXPECT_EQ(m.f22.size(), 12u);
        EXPECT_EQ(m.shortSaleCode, c.shortSale);
        EXPECT_EQ(m.Currency(), "EUR");
        // Each of these is optional and is dereferenced below, so a record that lacks one must end
        // the test here.
        ASSERT_TRUE(m.vwap && m.open && m.high && m.low && m.previousClose && m.last && m.bid && m.ask && m.volume);
        const double tick = EuroTick(*m.previousClose);
        // The second character follows the tick size: a tick of 0.005 expects '3', a tick of 0.01
        // or more expects '2'.
        EXPECT_EQ(m.exchange[1], tick < 0.01 ? '3' : '2');
        for (double p : {*m.open, *m.last, *m.bid, *m.ask}) EXPECT_TRUE(OnTick(p, tick)) << p << " on " << tick;
        EXPECT_LT(*m.bid, *m.ask);

        // Updates: trades, quotes, field updates and partial records, each marked as a stock.
        std::array<int, 256> seen{};
        // Forty steps must be enough for each of the four frame types to turn up at least once;
        // the counts in `seen` are checked after the loop. The cast to unsigned char keeps the
        // index from going negative.
        for (uint64_t step = 0; step < 40; ++step) {
            const std::string f = feed.Update(FeedKind::Level1, c.key, step);
            ASSERT_GT(f.size(), 3u);
            ++seen[static_cast<unsigned char>(f[1])];
            switch (f[1]) {
            case '2': {
                CTradeMsg t;
                ASSERT_TRUE(ReadTrade(f, t)) << f;
                EXPECT_TRUE(OnTick(*t.price, tick)) << f;
                break;
            }
            case '3': {
                CBidAskMsg q;
                ASSERT_TRUE(ReadBidAsk(f, q)) << f;
                ASSERT_EQ(q.condition.size(), 3u);
                EXPECT_EQ(q.condition[2], ' ');
                EXPECT_LT(*q.bid, *q.ask);
                break;
            }
            case '4': {
                CFieldUpdateMsg u;
                ASSERT_TRUE(ReadFieldUpdate(f, u)) << f;
                // Comparing the rest from index 2 with one blank fixes both the length, exactly
                // three characters, and the last character.
                EXPECT_EQ(u.unread.substr(2), " ");
                // A missing value becomes 0 here, so an absent value and a zero value both fail.
                EXPECT_NE(u.value.value_or(0), 0);
                break;
            }
            case '6': {
                CLevel1Msg p;
                ASSERT_TRUE(ReadLevel1(f, p)) << f;
                EXPECT_FALSE(p.complete);
                EXPECT_EQ(p.exchange.substr(2), " ");
                break;
            }
            default: FAIL() << "unexpected frame " << f;
            }
        }
        for (char t : {'2', '3', '4', '6'}) EXPECT_GT(seen[static_cast<unsigned char>(t)], 0) << t;
    }
}

// One side of a book as the box shows it: the cells of rows 0..4.
struct Cells {
    // The cells stay as wire text, so comparing two books is textual: "12.30" and "12.3" would
    // count as different.
    std::string price, volume, participants;
    bool operator==(const Cells&) const = default;
};
struct BookView {
    std::array<Cells, 5> bid, ask;
    bool operator==(const BookView&) const = default;
    // As the box applies an update: a cell only when its field is not empty.
    void Update(const CEuroBookMsg& m) {
        // An empty field means unchanged, so an update can overwrite a cell but not clear it. A
        // side with only a volume of "300" leaves the price and participants as they were.
        auto put = [](Cells& c, const CEuroBookSide& s) {
            if (!s.price.empty()) c.price = s.price;
            if (!s.volume.empty()) c.volume = s.volume;
            if (!s.participants.empty()) c.participants = s.participants;
        };
        put(bid[static_cast<size_t>(m.level)], m.bid);
        put(ask[static_cast<size_t>(m.level)], m.ask);
    }
};

// The snapshot's rows, or nullopt when the frames are not rows 0..4 and the end.
std::optional<BookView> ReadSnapshot(const std::vector<std::string>& frames) {
    // Five rows and one end frame make six; a lone marker frame for an unknown or refused symbol
    // is therefore not a snapshot.
    if (frames.size() != 6) return std::nullopt;
    BookView v;
    for (size_t i = 0; i < frames.size(); ++i) {
        CEuroBookMsg m;
        if (!ReadEuroBook(frames[i], m) || !m.snapshot) return std::nullopt;
        // The end frame is tested before the row checks because it carries a marker, which those
        // checks reject.
        if (i == 5) return m.marker == kMarkerEnd ? std::optional<BookView>(v) : std::nullopt;
        // The level must equal the frame's position, so rows that arrive out of order or twice
        // give nullopt rather than a rearranged book.
        if (m.marker || m.level != static_cast<int>(i) || !m.IsStockClass()) return std::nullopt;
        v.bid[i] = {m.bid.price, m.bid.volume, m.bid.participants};
        v.ask[i] = {m.ask.price, m.ask.volume, m.ask.participants};
    }
    // With six frames the pass for i == 5 has already returned; this only gives the path after the
    // loop a value.
    return std::nullopt;
}

// No two levels of a side at one price: each level below the one above it.
void ExpectOrdered(const BookView& v) {
    // The comparison is strict, so two equal neighbours fail as well as a reversed pair. Every
    // price cell must be filled, since std::stod throws on an empty string.
    for (size_t i = 1; i < 5; ++i) {
        EXPECT_GT(std::stod(v.bid[i - 1].price), std::stod(v.bid[i].price)) << "bid level " << i + 1;
        EXPECT_LT(std::stod(v.ask[i - 1].price), std::stod(v.ask[i].price)) << "ask level " << i + 1;
    }
    EXPECT_LT(std::stod(v.bid[0].price), std::stod(v.ask[0].price));
}

// One update's frames (a move sends every row it changed together).
std::vector<std::string> Frames(const std::string& batch) {
    std::vector<std::string> out;
    // Each piece keeps its closing ETX, as the readers expect whole frames. For two frames of
    // three bytes, the first end is 2, giving bytes 0 to 2, and the search resumes at 3. Bytes
    // after the last ETX are dropped.
    for (size_t at = 0; at < batch.size();) {
        const size_t end = batch.find('\x03', at);
        if (end == std::string::npos) break;
        out.push_back(batch.substr(at, end + 1 - at));
        at = end + 1;
    }
    return out;
}

// Applies one update to `live`; false when a frame is not a level update of the stock book.
bool ApplyUpdate(BookView& live, const std::string& batch, int* priced = nullptr, int* volumeOnly = nullptr) {
    const auto frames = Frames(batch);
    if (frames.empty()) return false;
    for (const std::string& f : frames) {
        CEuroBookMsg m;
        // Frames before a rejected one have already been applied to `live`, so a caller should not
        // go on using the view after false.
        if (!ReadEuroBook(f, m) || m.snapshot || !m.IsStockClass()) return false;
        // The conditional picks which counter to raise. A frame counts as priced when either side
        // has a price; with both prices empty it counts as volume only, even if just the
        // participants changed.
        if (priced && volumeOnly) (m.bid.price.empty() && m.ask.price.empty() ? *volumeOnly : *priced) += 1;
        live.Update(m);
    }
    return true;
}

TEST(EuroFeed, BookSnapshotThenLevelUpdatesThatFollowTheQuote) {
    CMarketFeed feed(11);
    const std::string key = "NLABC";
    const auto first = ReadSnapshot(feed.Subscribed(FeedKind::AdapBook, key, SymbolStatus::Known));
    ASSERT_TRUE(first);
    BookView live = *first;
    ExpectOrdered(live);
    // The top row is the inside that Level I quotes and orders fill at.
    const auto inside = feed.Inside(key);
    // The inside is a raw double while the row is decimal text, so it is rounded to three places
    // first: 12.3450001 becomes 12345 after scaling and rounding, then 12.345.
    EXPECT_DOUBLE_EQ(std::stod(live.bid[0].price), std::round(inside.first * 1000) / 1000);
    EXPECT_DOUBLE_EQ(std::stod(live.ask[0].price), std::round(inside.second * 1000) / 1000);

    int priced = 0, volumeOnly = 0;
    for (uint64_t step = 0; step < 400; ++step) {
        // Level I walks the same symbol in between, as a box holding both kinds sees it.
        feed.Update(FeedKind::Level1, key, step);
        const std::string f = feed.Update(FeedKind::AdapBook, key, step);
        ASSERT_TRUE(ApplyUpdate(live, f, &priced, &volumeOnly)) << f;
        ExpectOrdered(live);
        // The EXPECTs inside ExpectOrdered do not stop the test, so this return keeps one bad step
        // from repeating its failure for the rest of the 400.
        if (HasFailure()) return;
    }
    // Without both kinds of update in some number, the final comparison could pass with one kind
    // hardly exercised.
    EXPECT_GT(priced, 10);
    EXPECT_GT(volumeOnly, 10);

    // After every update the box holds what a fresh snapshot sends.
    const auto fresh = ReadSnapshot(feed.Subscribed(FeedKind::AdapBook, key, SymbolStatus::Known));
    // No update runs between the last step and this snapshot, so both views describe the same
    // state. A change the feed made without sending it would show up as a difference here.
    ASSERT_TRUE(fresh);
    ASSERT_EQ(live, *fresh);
    const auto now = feed.Inside(key);
    EXPECT_DOUBLE_EQ(std::stod(live.bid[0].price), std::round(now.first * 1000) / 1000);
    EXPECT_DOUBLE_EQ(std::stod(live.ask[0].price), std::round(now.second * 1000) / 1000);
}

TEST(EuroFeed, UnknownAndRefusedSymbolsGetTheBooksMarkers) {
    CMarketFeed feed(3);
    for (auto [status, marker] : {std::pair{SymbolStatus::Unknown, '*'}, std::pair{SymbolStatus::Refused, '$'}}) {
        const auto frames = feed.Subscribed(FeedKind::AdapBook, "FRNOPE", status);
        ASSERT_EQ(frames.size(), 1u);
        CEuroBookMsg m;
        ASSERT_TRUE(ReadEuroBook(frames[0], m)) << frames[0];
        EXPECT_TRUE(m.snapshot);
        EXPECT_EQ(m.marker, marker);
    }
    // A US symbol's "A,6" is still the ADAP book.
    CBookLevelMsg adap;
    // The same feed kind answers in another format depending on the symbol, so its first frame
    // must parse with the ADAP reader.
    EXPECT_TRUE(ReadBookLevel(feed.Subscribed(FeedKind::AdapBook, "USMSFT", SymbolStatus::Known)[0], adap));
}

// ---- orders over the wire --------------------------------------------------------------------

bool Type(const std::string& f, char t) { return f.size() > 2 && f[1] == t; }

class EuroOrderTest : public ::testing::Test {
protected:
    void SetUp() override {
        SimConfig c;
        c.gatewayPort = 0;
        c.ratePerSecond = 0;  // no walk: the book stays where its snapshot put it
        c.accounts = {"ACC1"};
        c.askAccountSelection = false;
        // This assignment and the one to accountMessages replace whole lists, so they come before
        // the helpers that add the European entries. `book` refers into `c` and must not be used
        // once `c` is moved into the server.
        c.availableRoutes = {"ARCA"};
        SimAccountBook& book = c.orders.accounts["ACC1"];
        book.accountMessages = {{'B', {"ACC1", "Trader", "1 St", "0", "5", "t@e", "ARCA", ""}}};
        AddEuroRoutes(c);
        AddEuroPositions(book);
        server_ = std::make_unique<CSimServer>(std::move(c));
        std::string error;
        ASSERT_TRUE(server_->Start(&error)) << error;
        ASSERT_TRUE(main_.Connect(server_->Port(ServerConnection::Main)));
        ASSERT_TRUE(main_.Send(*ComposeLoginRequest("alice", "pw")));
        // Reading up to 'k' keeps the login frames for the session test and leaves the connection
        // ready for each test's own answers. If the frames run out first, set-up fails.
        while (auto f = main_.Next()) {
            login_.push_back(*f);
            if (Type(*f, 'k')) return;
        }
        FAIL() << "no 'k'";
    }
    COrderRequest Buy(const std::string& token, const std::string& symbol, const std::string& suffix,
                      const std::string& route, double price) {
        COrderRequest r;
        r.symbol = symbol;
        r.symbolSuffix = suffix;
        r.account = "ACC1";
        r.price = price;
        r.quantity = 150;
        r.side = 'B';
        r.condition = "LMT";
        r.route = route;
        r.user = "alice";
        r.orderId = token;
        r.currency = "EUR";
        return r;
    }
    // The answer that ends the order's exchange: its fill 'e' or its refusal 'o' '1'.
    std::optional<std::string> Outcome() {
        // Other 'o' frames are skipped, so an order's acknowledgement does not pass for its
        // outcome. Type only guarantees three characters, but reading index 3 of a three-character
        // string yields the null character, which simply does not match.
        return main_.NextMatching([](const std::string& f) { return Type(f, 'e') || (Type(f, 'o') && f[3] == '1'); });
    }
    std::unique_ptr<CSimServer> server_;
    SimTestClient main_{ServerConnection::Main};
    std::vector<std::string> login_;
};

TEST_F(EuroOrderTest, RoutesAndTheEuronextPositionComeWithTheSession) {
    bool routes = false, position = false, identity = false;
    for (const auto& f : login_) {
        CRouteAvailabilityMsg r;
        // Each 'i' frame that parses overwrites `routes`, so the last one decides, while the two
        // flags below stay set once found.
        if (Type(f, 'i') && ReadRouteAvailability(f, r)) routes = r.flagged[5] && r.flagged[7];  // XTRA, ENXT
        if (f.find("t,PD,FRXYZ,") != std::string::npos) position = true;
        if (f.find("ARCA,ENXT,XTRA") != std::string::npos) identity = true;
    }
    EXPECT_TRUE(routes);
    EXPECT_TRUE(position);
    EXPECT_TRUE(identity);
}

TEST_F(EuroOrderTest, AnEnxtOrderWithTheSuffixFillsAtTheBooksAsk) {
    ASSERT_TRUE(main_.Send(*ComposeSubscribeRequest(0x20, "FRXYZ")));
    std::vector<std::string> frames;
    // If frames stop coming, the loop ends with fewer than six and ReadSnapshot returns nullopt,
    // which fails the assertion below instead of hanging.
    while (frames.size() < 6) {
        const auto f = main_.NextMatching([](const std::string& x) { return Type(x, '8'); });
        if (!f) break;
        frames.push_back(*f);
    }
    const auto book = ReadSnapshot(frames);
    ASSERT_TRUE(book);
    const double ask = std::stod(book->ask[0].price);

    // The limit is half a euro above the ask so that the two can be told apart: with an ask of
    // 20.10 the limit is 20.60, and the fill must read ",20.1000,150,". The commas stop a match
    // inside a longer number such as 120.1000.
    ASSERT_TRUE(main_.Send(*ComposeOrderRequest(Buy("31", "FRXYZ", "PA", "ENXT", ask + 0.5))));
    const auto fill = Outcome();
    ASSERT_TRUE(fill);
    char price[32];
    std::snprintf(price, sizeof price, ",%.4f,150,", ask);
    EXPECT_TRUE(Type(*fill, 'e')) << *fill;
    EXPECT_NE(fill->find(price), std::string::npos) << *fill << " want " << price;
    EXPECT_NE(fill->find(",ENXT,"), std::string::npos) << *fill;
    const auto orders = server_->Orders();
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].request.symbol, "FRXYZ");
    EXPECT_EQ(orders[0].request.symbolSuffix, "PA");
    EXPECT_EQ(orders[0].state, 'E');
}

TEST_F(EuroOrderTest, OrdersOnTheEuropeanRoutesNeedTheirMarketAndSuffix) {
    // The refused rows vary the route, key or suffix but keep the price and quantity. The "A" row
    // shows that part of a suffix is not enough.
    const struct {
        const char* name;
        COrderRequest order;
        bool fills;
    } cases[] = {
        {"XTRA, DE key with its suffix", Buy("41", "DEBAY", "DE", "XTRA", 500), true},
        {"ENXT without the suffix", Buy("42", "FRXYZ", "", "ENXT", 500), false},
        {"ENXT with another market's suffix", Buy("43", "FRXYZ", "AS", "ENXT", 500), false},
        {"ENXT with the suffix cut short", Buy("44", "FRXYZ", "A", "ENXT", 500), false},
        {"XTRA for a Euronext key", Buy("45", "FRXYZ", "PA", "XTRA", 500), false},
        {"ENXT for a US key", Buy("46", "USMSFT", "", "ENXT", 500), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(main_.Send(*ComposeOrderRequest(c.order)));
        const auto out = Outcome();
        ASSERT_TRUE(out);
        EXPECT_EQ(Type(*out, 'e'), c.fills) << *out;
        if (!c.fills) {
            // The refusal must name its own order, for example ",42,150,-2,", so a late answer to
            // an earlier case cannot satisfy this one.
            EXPECT_NE(out->find("," + c.order.orderId + ",150,-2,"), std::string::npos) << *out;
        }
    }
}

}  // namespace
