#include "sim/SimEuroFeed.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "sim/MarketFeed.h"
#include "sim/OrderServer.h"

namespace {

struct EuroMarket {
    const char* code;
    const char* route;
    const char* suffix;
    const char* form;  // the company's legal form, for its name
    char exchange;     // Level I field 1, character 0
};
// Three codes share the route ENXT, so a route alone does not tell the market; EuroOrderRouteOk
// compares the suffix as well.
constexpr EuroMarket kEuroMarkets[] = {
    {"FR", "ENXT", ".PA", "SA", 'E'},
    {"NL", "ENXT", ".AS", "NV", 'E'},
    {"BE", "ENXT", ".BR", "SA", 'E'},
    {"DE", "XTRA", ".DE", "AG", 'X'},
};

// Only the first two characters decide, and at least one more must follow: "FR" alone gives
// nullptr, "FRXYZ" the FR row.
const EuroMarket* MarketOf(std::string_view key) {
    if (key.size() <= 2) return nullptr;
    for (const EuroMarket& m : kEuroMarkets)
        if (key.substr(0, 2) == m.code) return &m;
    return nullptr;
}

std::string_view Bare(std::string_view key) { return key.substr(2); }

// Stable across runs, as the feed's own hash.
uint64_t Hash(std::string_view s) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// Ticks of 0.001, 0.002 and 0.005 give three decimals; 0.01 and up give two, even when a hair
// under 0.01.
int Decimals(double tick) { return tick < 0.01 - 1e-12 ? 3 : 2; }

// Prices leave on their decimals: the walk's grid values carry binary noise past them.
double Rounded(double v, double tick) {
    const double scale = Decimals(tick) == 3 ? 1000.0 : 100.0;
    return std::round(v * scale) / scale;
}

std::string PriceText(double v, double tick) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.*f", Decimals(tick), Rounded(v, tick));
    return buf;
}

// Level I field 1 and the marker field of '3' and '4': the exchange letter, the decimals and
// the blank class of a stock.
std::string ClassField(std::string_view key, double tick) {
    const EuroMarket* m = MarketOf(key);
    return {m ? m->exchange : 'E', static_cast<char>('0' + Decimals(tick)), ' '};
}

// Orders standing at a level: a few, and no more than its volume leaves room for.
int EuroOrders(uint64_t draw, int64_t volume) {
    // Volume 650 allows 1 to 6 orders, volume 50 just 1, and from 1200 up the cap of 12 holds. The
    // lower bound of 1 also keeps the remainder below from dividing by zero.
    const int64_t most = std::clamp<int64_t>(volume / 100, 1, 12);
    return 1 + static_cast<int>(draw % static_cast<uint64_t>(most));
}

}  // namespace

bool IsEuroKey(std::string_view key) { return MarketOf(key) != nullptr; }

const char* EuroRouteOf(std::string_view key) {
    const EuroMarket* m = MarketOf(key);
    return m ? m->route : nullptr;
}

std::string EuroSymbolSuffix(std::string_view key) {
    const EuroMarket* m = MarketOf(key);
    return m ? m->suffix : "";
}

std::string EuroIsin(std::string_view key) {
    if (!MarketOf(key)) return {};
    char digits[16];
    // The remainder has at most ten digits and is padded with zeros to ten, so the result is 12
    // characters for any key, and the same key gives the same text in each run.
    std::snprintf(digits, sizeof digits, "%010llu", static_cast<unsigned long long>(Hash(key) % 10000000000ull));
    return std::string(key.substr(0, 2)) + digits;
}

char EuroShortSaleCode(std::string_view key) {
    if (!MarketOf(key)) return 0;
    const std::string_view bare = Bare(key);
    if (bare.starts_with("NS")) return 'T';
    if (bare.starts_with("SX")) return '4';
    return 0;
}

double EuroTick(double price) {
    if (price < 10) return 0.001;
    if (price < 20) return 0.002;
    if (price < 50) return 0.005;
    if (price < 100) return 0.01;
    if (price < 200) return 0.02;
    return 0.05;
}

bool EuroOrderRouteOk(const COrderRequest& r) {
    if (r.route != "ENXT" && r.route != "XTRA") return true;
    const char* route = EuroRouteOf(r.symbol);
    if (!route || r.route != route) return false;
    // The order carries the suffix without its dot: FRXYZ on ENXT passes with "PA" and is refused
    // with "AS". substr(1) is valid because a key with a route has a suffix.
    return r.symbolSuffix == EuroSymbolSuffix(r.symbol).substr(1);
}

void AddEuroPositions(SimAccountBook& book) {
    // symbol, underlying, price, quantity, trade type, long/short, open/close, instrument, locked
    book.positions.push_back({"FRXYZ", "", 42.50, 200, 'C', 'T', "", 'S', false});
}

// ---- the feed's European frames ---------------------------------------------------------------

void CMarketFeed::EuroStart(Symbol& s) {
    // 8 to 250 euros, on the tick of the band it starts in.
    const double start = 8.0 + static_cast<double>(s.rng() % 24200) / 100.0;
    s.onGrid = true;
    s.tick = EuroTick(start);
    s.previousClose = Snap(s, start);
    // Snapping may carry the price into the next band (199.99 on 0.02 is 200.00): its tick then.
    s.tick = EuroTick(s.previousClose);
    s.previousClose = Snap(s, s.previousClose);
    s.lowest = s.tick;
    // The remainder 0 to 40 less 20 opens the day at most 20 ticks either side of the previous
    // close: 0.10 for a 42.50 stock.
    s.open = Snap(s, s.previousClose + (static_cast<double>(s.rng() % 41) - 20.0) * s.tick);
}

int64_t CMarketFeed::EuroSize(Symbol& s) {
    // Shares, not round lots: mostly a few hundred, one in eight a block of thousands.
    const uint64_t draw = s.rng();
    // The upper half of the draw picks the case and the whole draw the size, so one draw serves
    // both: 1000 to 9999 for a block, 1 to 800 otherwise.
    if ((draw >> 32) % 8 == 0) return 1000 + static_cast<int64_t>(draw % 9000);
    return 1 + static_cast<int64_t>(draw % 800);
}

SimEuroBook& CMarketFeed::EuroBookOf(const std::string& symbol, Symbol& s) {
    // Levels are forgotten when the book's last subscription goes; its volumes with them.
    const bool fresh = s.levels.count(FeedKind::AdapBook) == 0;
    // fresh has to be read before this call: once the levels exist again, a book left from an
    // earlier subscription would look current and keep its old volumes.
    LevelsOf(s, FeedKind::AdapBook);
    SimEuroBook& b = euroBooks_[symbol];
    if (fresh || !b.made) {
        b = SimEuroBook{};
        for (int i = 0; i < SimEuroBook::kRows; ++i) {
            b.bidVolume[i] = EuroSize(s) + 200 * i;
            b.askVolume[i] = EuroSize(s) + 200 * i;
            b.bidOrders[i] = EuroOrders(s.rng(), b.bidVolume[i]);
            b.askOrders[i] = EuroOrders(s.rng(), b.askVolume[i]);
        }
        b.made = true;
    }
    return b;
}

std::string CMarketFeed::EuroLevel1Record(const std::string& symbol, Symbol& s, bool complete) {
    auto price = [&](double v) { return std::optional<double>(Rounded(v, s.tick)); };
    CLevel1Msg m;
    m.complete = complete;
    m.symbol = symbol;
    m.exchange = ClassField(symbol, s.tick);
    m.last = price(s.last);
    const auto [bid, ask] = InsideOf(s);
    m.bid = price(bid);
    m.ask = price(ask);
    s.level1[FeedKind::Level1] = {bid, ask};
    const auto book = euroBooks_.find(symbol);
    const bool withBook = book != euroBooks_.end() && book->second.made && s.levels.count(FeedKind::AdapBook);
    m.bidSize = withBook ? book->second.bidVolume[0] : EuroSize(s);
    m.askSize = withBook ? book->second.askVolume[0] : EuroSize(s);
    m.volume = s.volume;
    if (complete) {
        m.open = price(s.open);
        m.high = price(s.high);
        m.low = price(s.low);
        m.previousClose = price(s.previousClose);
        m.yearHigh = price(Snap(s, s.previousClose * 1.35));
        m.yearLow = price(Snap(s, s.previousClose * 0.7));
        m.peRatio = 14.2;
        m.yield = 2.8;
        m.eps = 3.1;
        m.dividend = 1.2;
        const EuroMarket* market = MarketOf(symbol);
        m.companyName = std::string(Bare(symbol)) + " " + (market ? market->form : "SA");
        m.f21 = EuroSymbolSuffix(symbol);
        m.f22 = EuroIsin(symbol);
        m.shortSaleCode = EuroShortSaleCode(symbol);
        m.vwap = price(Vwap(s));
        m.status = "TEUR";
    }
    auto f = ComposeLevel1(m);
    return f ? *f : std::string{};
}

std::vector<std::string> CMarketFeed::EuroBookRefusal(const std::string& symbol, char marker) {
    CEuroBookMsg m;
    m.snapshot = true;
    m.symbol = symbol;
    m.marker = marker;
    std::vector<std::string> out;
    if (auto f = ComposeEuroBook(m)) out.push_back(std::move(*f));
    return out;
}

std::vector<std::string> CMarketFeed::EuroSnapshot(FeedKind kind, const std::string& symbol, Symbol& s) {
    std::vector<std::string> out;
    if (kind == FeedKind::Level1) {
        out.push_back(EuroLevel1Record(symbol, s, true));
        return out;
    }
    // EuroBookOf goes before LevelsOf: it must see whether the levels were missing to know that
    // the volumes need making.
    SimEuroBook& b = EuroBookOf(symbol, s);
    const Levels& l = LevelsOf(s, FeedKind::AdapBook);
    for (int i = 0; i < kLevels; ++i) {
        CEuroBookMsg m;
        m.snapshot = true;
        m.symbol = symbol;
        m.level = i;
        m.bid = {PriceText(l.bid[i], s.tick), std::to_string(b.bidVolume[i]), std::to_string(b.bidOrders[i])};
        m.ask = {PriceText(l.ask[i], s.tick), std::to_string(b.askVolume[i]), std::to_string(b.askOrders[i])};
        if (auto f = ComposeEuroBook(m)) out.push_back(std::move(*f));
    }
    CEuroBookMsg end;
    end.snapshot = true;
    end.symbol = symbol;
    end.marker = kMarkerEnd;
    if (auto f = ComposeEuroBook(end)) out.push_back(std::move(*f));
    return out;
}

// Walks the price, marks the rows that changed by side in b.pending and returns all their frames
// joined in one string. If neither best price moved, one level gets a new volume instead, so a
// quiet price still gives an update.
std::string CMarketFeed::EuroBookUpdate(const std::string& symbol, Symbol& s, uint64_t step) {
    SimEuroBook& b = EuroBookOf(symbol, s);
    Levels& l = LevelsOf(s, FeedKind::AdapBook);
    auto firstPending = [&] {
        // kLevels indexes arrays sized by SimEuroBook::kRows, so it must not exceed kRows.
        for (int i = 0; i < kLevels; ++i)
            if (b.pending[i]) return i;
        return -1;
    };
    int row = firstPending();
    bool volumeOnly = false;
    if (row < 0) {
        // Each side stands a tick and more from the price; when the price comes to a side's
        // best level (or leaves it), the side moves with it. A level whose price stays keeps
        // its volume, as it would on the exchange.
        Walk(s);
        // Volumes follow their price, not their row. With bids from 42.500 down by 0.005 and a
        // best bid falling to 42.495, the old rows 1 to 4 become rows 0 to 3 with their volumes,
        // and row 4, now 42.475, draws a new one.
        auto restack = [&](double* prices, int64_t* volumes, int* orders, bool bid, uint8_t bit) {
            double newPrices[kLevels];
            int64_t newVolumes[kLevels];
            int newOrders[kLevels];
            for (int i = 0; i < kLevels; ++i) {
                newPrices[i] = bid ? Bid(s, i) : Ask(s, i);
                // The comparison is exact: a price off in its last binary digit would count as a
                // new level and lose its volume.
                const double* same = std::find(prices, prices + kLevels, newPrices[i]);
                if (same != prices + kLevels) {
                    newVolumes[i] = volumes[same - prices];
                    newOrders[i] = orders[same - prices];
                } else {
                    newVolumes[i] = EuroSize(s);
                    newOrders[i] = EuroOrders(s.rng(), newVolumes[i]);
                }
            }
            // The old arrays are overwritten only now, after every row has been looked up; writing
            // them in the first loop could destroy volumes that later rows still need.
            for (int i = 0; i < kLevels; ++i) {
                if (newPrices[i] != prices[i] || newVolumes[i] != volumes[i] || newOrders[i] != orders[i])
                    b.pending[i] |= bit;
                prices[i] = newPrices[i];
                volumes[i] = newVolumes[i];
                orders[i] = newOrders[i];
            }
        };
        // A side is compared by its best price alone, and a move there marks row 0 at least, so
        // firstPending below finds a row whenever a side moved.
        if (Bid(s, 0) != l.bid[0]) restack(l.bid, b.bidVolume, b.bidOrders, true, 1);
        if (Ask(s, 0) != l.ask[0]) restack(l.ask, b.askVolume, b.askOrders, false, 2);
        row = firstPending();
        if (row < 0) {
            // The price held: orders come and go at one level of one side.
            row = static_cast<int>(step % kLevels);
            const bool bid = (step / kLevels) % 2 == 0;
            (bid ? b.bidVolume : b.askVolume)[row] = EuroSize(s) + 100;
            (bid ? b.bidOrders : b.askOrders)[row] = EuroOrders(s.rng(), (bid ? b.bidVolume : b.askVolume)[row]);
            b.pending[row] = bid ? 1 : 2;
            volumeOnly = true;
        }
    }
    // Every row a move changed goes out in the same batch: sent one row per tick, a side that
    // moved a level would show the level's price twice until the rows below caught up.
    std::string out;
    for (; row >= 0 && row < kLevels; row = firstPending()) {
        CEuroBookMsg m;
        m.symbol = symbol;
        m.level = row;
        // Cells of a side that did not change go out empty: the box keeps what it shows.
        if (b.pending[row] & 1)
            m.bid = {volumeOnly ? "" : PriceText(l.bid[row], s.tick), std::to_string(b.bidVolume[row]), std::to_string(b.bidOrders[row])};
        if (b.pending[row] & 2)
            m.ask = {volumeOnly ? "" : PriceText(l.ask[row], s.tick), std::to_string(b.askVolume[row]), std::to_string(b.askOrders[row])};
        // Cleared before the next search, as firstPending would otherwise return this row for
        // ever.
        b.pending[row] = 0;
        if (auto f = ComposeEuroBook(m)) out += *f;
    }
    return out;
}

std::string CMarketFeed::EuroUpdate(FeedKind kind, const std::string& symbol, Symbol& s, uint64_t step) {
    // Returns before the Walk below because EuroBookUpdate walks the price itself; a second walk
    // would move it twice in one step.
    if (kind == FeedKind::AdapBook) return EuroBookUpdate(symbol, s, step);
    Walk(s);
    const std::string classField = ClassField(symbol, s.tick);
    std::optional<std::string> f;
    switch (step % 4) {
    case 0: {
        const int64_t size = EuroSize(s);
        s.volume += size;
        s.turnover += s.last * static_cast<double>(size);
        CTradeMsg m;
        m.subKind = (step / 4) % 2 ? '1' : '2';
        m.symbol = symbol;
        m.marketCentre = classField.substr(0, 1);
        m.price = Rounded(s.last, s.tick);
        m.time = TradeTimeNow();
        // Kind '1' carries the running volume as its size; kind '2' has the trade's own size with
        // the running volume beside it. Step 0 sends '2', step 4 sends '1'.
        if (m.subKind == '1') {
            m.size = s.volume;
        } else {
            m.size = size;
            m.cumulativeVolume = s.volume;
        }
        f = ComposeTrade(m);
        break;
    }
    case 1: {
        CBidAskMsg m;
        m.symbol = symbol;
        m.condition = classField;
        const auto [bid, ask] = InsideOf(s);
        s.level1[FeedKind::Level1] = {bid, ask};
        m.bid = Rounded(bid, s.tick);
        m.ask = Rounded(ask, s.tick);
        const auto book = euroBooks_.find(symbol);
        const bool withBook = book != euroBooks_.end() && book->second.made && s.levels.count(FeedKind::AdapBook);
        m.bidSize = withBook ? book->second.bidVolume[0] : EuroSize(s);
        m.askSize = withBook ? book->second.askVolume[0] : EuroSize(s);
        f = ComposeBidAsk(m);
        break;
    }
    case 2: {
        static constexpr char kCodes[] = {'A', 'E', 'F', 'V', 'W', 'J', 'G', 'I'};
        CFieldUpdateMsg m;
        // A full round takes 32 steps: step 2 sends 'A', step 6 'E', step 30 'I' and step 34 'A'
        // again.
        m.code = kCodes[(step / 4) % 8];
        m.symbol = symbol;
        m.unread = classField;
        switch (m.code) {
        case 'A': case 'J': m.value = Rounded(s.last, s.tick); break;
        case 'E': m.value = Rounded(s.high, s.tick); break;
        case 'F': m.value = Rounded(s.low, s.tick); break;
        case 'G': m.value = Rounded(s.open, s.tick); break;
        case 'I': m.value = Rounded(s.previousClose, s.tick); break;
        case 'V': m.value = static_cast<double>(s.volume); break;
        default: m.value = Rounded(Vwap(s), s.tick); break;
        }
        f = ComposeFieldUpdate(m);
        break;
    }
    default:
        return EuroLevel1Record(symbol, s, false);
    }
    return f ? *f : std::string{};
}
