// The option side of the simulated feed: option Level I, the five exchanges' montage and the
// chain answer, priced from the underlying's walk.
#include <algorithm>
#include <cmath>

#include "sim/MarketFeed.h"

namespace {

// One letter per exchange, in the same order: the second character of the quote's marker.
constexpr char kExchangeLetters[] = {'C', 'A', 'P', 'X', 'I'};

// Rounding to whole cents clears the binary residue a tick multiplication leaves, so prices
// reached by the same steps can be compared with != later.
double Cents(double v) { return std::round(v * 100.0) / 100.0; }
// Nearest tick, not the one below: 2.37 at 0.05 is 47.4 ticks, rounded to 47, which gives 2.35.
double ToTick(double v, double tick) { return Cents(std::round(v / tick) * tick); }

// Stable across runs and compilers (the same hash the walk seeds with).
uint64_t KeyHash(const std::string& s) {
    uint64_t h = 1469598103934665603ull;
    // Reading bytes as unsigned char keeps those above 0x7f from being sign-extended, which would
    // make the hash depend on the platform's char.
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// Gives 1 to most, so a size is never 0. A most of 0 would divide by zero.
int64_t Draw(std::mt19937_64& rng, int most) { return 1 + static_cast<int64_t>(rng() % static_cast<uint64_t>(most)); }

// The braces build the string from three characters: exchange 'A' gives "CAO".
std::string Marker(char exchange) { return std::string{'C', exchange, 'O'}; }

std::string DateText(const SimExpiration& e) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", e.year, e.month, e.day);
    return buf;
}

}  // namespace

// An exchange is an index everywhere in this code. These names, kExchangeLetters and an option's
// montage share that index, so reordering one means reordering the others.
const std::array<const char*, CMarketFeed::kOptionExchanges>& CMarketFeed::OptionExchanges() {
    // "ISE " keeps the blank its MMID has on the wire.
    static const std::array<const char*, kOptionExchanges> names{"CBOE", "AMEX", "PACF", "PHIL", "ISE "};
    return names;
}

// Admits a key as an option, building its starting state the first time. A refused key leaves
// nothing in options_, because the insertion is the last step. An admitted one keeps its strike,
// expiration and random stream on later calls.
bool CMarketFeed::AsOption(const std::string& key) {
    if (options_.count(key)) return true;
    // A stock's key may read as an option's too ("USMSFT": "USMS", month 'F', strike 'T'). One
    // already quoted as a stock stays one, as a server's symbol table has it: the option server
    // also quotes underlyings, and the client asks for them again there after every reconnect.
    if (symbols_.count(FeedKey(key))) return false;
    const auto code = DecodeOptionKey(key);
    if (!code) return false;
    Symbol& u = State(code->underlying);
    // DecodeOptionKey limits strikeIndex to 0..19, so it fits the ladder. A rung that is not
    // listed holds 0, and the next check refuses it.
    const double strike = OptionStrikeLadder(u.previousClose)[static_cast<size_t>(code->strikeIndex)];
    if (!(strike > 0)) return false;
    const std::time_t now = std::time(nullptr);
    Option o;
    o.series.key = key;
    o.series.underlying = code->underlying;
    o.series.call = code->call;
    o.series.strike = strike;
    // The twelve listed expirations are consecutive months, so the month number matches exactly
    // one of them.
    for (const SimExpiration& e : OptionExpirations(now))
        if (e.month == code->month) o.series.expiration = e;
    o.close = ExpirationClose(o.series.expiration);
    // Seeding from the feed's seed and the key gives each option its own repeatable stream,
    // whatever order options are asked for in. The draws below depend on their sequence: adding or
    // moving one changes the values that follow.
    o.rng.seed(seed_ ^ KeyHash(key));
    const double years = YearsToExpiration(o.close, now);
    auto value = [&](double spot, double t) {
        const double v = OptionTheoreticalValue(o.series.call, spot, strike, t);
        // The tick comes from the unrounded value, so each price uses the increment of its own
        // range.
        return ToTick(v, OptionTick(v));
    };
    // Yesterday's close is priced with one more day to run than today's open and last.
    o.previousClose = value(u.previousClose, years + 1.0 / 365);
    o.open = value(u.open, years);
    o.last = value(u.last, years);
    o.high = std::max(o.open, o.last);
    o.low = std::min(o.open, o.last);
    // Busier near the money.
    const double away = std::fabs(strike - u.previousClose) / std::max(OptionStrikeStep(u.previousClose), 0.01);
    o.volume = static_cast<int64_t>(o.rng() % static_cast<uint64_t>(std::max(10.0, 4000.0 / (1.0 + away))));
    o.openInterest = 100 + static_cast<int64_t>(o.rng() % 20000);
    const int best = static_cast<int>(o.rng() % kOptionExchanges);
    for (int e = 0; e < kOptionExchanges; ++e) {
        OptionQuote& q = o.montage[static_cast<size_t>(e)];
        // The chosen exchange has no offset on either side, so the montage starts with someone at
        // the inside. The others stand 0 to 2 ticks behind it.
        q.bidTicks = e == best ? 0 : static_cast<int>(o.rng() % 3);
        q.askTicks = e == best ? 0 : static_cast<int>(o.rng() % 3);
        q.bidSize = Draw(o.rng, 250);
        q.askSize = Draw(o.rng, 250);
    }
    options_.emplace(key, std::move(o));
    return true;
}

// Only looks up: null until AsOption has admitted the key.
CMarketFeed::Option* CMarketFeed::OptionOf(const std::string& key) {
    const auto it = options_.find(key);
    return it == options_.end() ? nullptr : &it->second;
}

std::optional<SimOptionSeries> CMarketFeed::OptionSeriesOf(const std::string& key) const {
    const auto it = options_.find(key);
    if (it == options_.end()) return std::nullopt;
    return it->second.series;
}

// Priced afresh from the underlying's last and the clock, so an option has no walk of its own. Its
// quotes follow the stock and lose time value between calls, while o.last changes only when
// OptionUpdate makes a trade.
double CMarketFeed::Value(Option& o) {
    const double spot = State(o.series.underlying).last;
    return OptionTheoreticalValue(o.series.call, spot, o.series.strike, YearsToExpiration(o.close, std::time(nullptr)));
}

double CMarketFeed::OptionValue(const std::string& key) {
    Option* o = OptionOf(key);
    return o ? Value(*o) : 0;
}

std::pair<double, double> CMarketFeed::ExchangeQuote(Option& o, int e) {
    const double value = Value(o);
    const double tick = OptionTick(value);
    // The inside brackets the value: bid at or below it, ask a tick above the bid.
    const double bid = Cents(std::floor(value / tick + 1e-9) * tick);
    const double ask = Cents(bid + tick);
    const OptionQuote& q = o.montage[static_cast<size_t>(e)];
    // Offsets move an exchange away from the inside, bid down and ask up. A cheap option's bid
    // stops at 0: with an inside bid of 0.05, two ticks back would be -0.05. The ask stays at
    // least one tick above 0.
    return {std::max(0.0, Cents(bid - q.bidTicks * tick)), Cents(ask + q.askTicks * tick)};
}

std::pair<double, double> CMarketFeed::OptionInside(Option& o) {
    // The start values lose to any real quote, so the loop needs no special first case.
    double bid = 0, ask = 1e18;
    for (int e = 0; e < kOptionExchanges; ++e) {
        const auto [b, a] = ExchangeQuote(o, e);
        bid = std::max(bid, b);
        ask = std::min(ask, a);
    }
    return {bid, ask};
}

int CMarketFeed::BestExchange(Option& o, bool bid) {
    int best = 0;
    for (int e = 1; e < kOptionExchanges; ++e) {
        const auto q = ExchangeQuote(o, e), b = ExchangeQuote(o, best);
        // Strict comparisons leave a tie with the lowest index, so the exchange named for a side
        // is stable while quotes are level.
        if (bid ? q.first > b.first : q.second < b.second) best = e;
    }
    return best;
}

std::string CMarketFeed::OptionLevel1Record(Option& o) {
    CLevel1Msg m;
    m.complete = true;
    m.symbol = o.series.key;
    m.exchange = kOptionCode;
    const auto [bid, ask] = OptionInside(o);
    m.bid = bid;
    m.ask = ask;
    // The size is that of the one exchange picked for the side, not the sum of those quoting the
    // same price.
    m.bidSize = o.montage[static_cast<size_t>(BestExchange(o, true))].bidSize;
    m.askSize = o.montage[static_cast<size_t>(BestExchange(o, false))].askSize;
    m.volume = o.volume;
    m.last = o.last;
    m.open = o.open;
    m.high = o.high;
    m.low = o.low;
    m.previousClose = o.previousClose;
    m.f14 = o.series.ContractText();
    m.dividend = static_cast<double>(o.openInterest);  // f18: open interest
    m.tickValue = o.series.strike;                     // f19: strike
    m.companyName = o.series.underlying;               // f20: underlying
    m.f21 = DateText(o.series.expiration);
    m.f22 = o.series.call ? "CALL" : "PUT";
    m.status = Level1Status(o.series.key);
    auto f = ComposeLevel1(m);
    // An empty string means the record could not be composed.
    return f ? *f : std::string{};
}

std::vector<std::string> CMarketFeed::OptionSnapshot(FeedKind kind, Option& o) {
    std::vector<std::string> out;
    if (kind == FeedKind::OptionLevel1) {
        out.push_back(OptionLevel1Record(o));
        return out;
    }
    std::array<int, kOptionExchanges> order{};
    for (int e = 0; e < kOptionExchanges; ++e) {
        order[static_cast<size_t>(e)] = e;
        const auto [b, a] = ExchangeQuote(o, e);
        // Remembers the prices this snapshot sends. OptionUpdate compares against them to find
        // exchanges whose quote has moved since, and the sort and rows below read them so that
        // both see one set of prices.
        o.montage[static_cast<size_t>(e)].sentBid = b;
        o.montage[static_cast<size_t>(e)].sentAsk = a;
    }
    // The ask pass sorts the order the bid pass left, and the sort is stable, so exchanges with
    // equal asks stay in bid order.
    for (const char side : {'B', 'A'}) {
        // Best first on each side.
        std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
            const auto& qx = o.montage[static_cast<size_t>(x)];
            const auto& qy = o.montage[static_cast<size_t>(y)];
            return side == 'B' ? qx.sentBid > qy.sentBid : qx.sentAsk < qy.sentAsk;
        });
        for (const int e : order) {
            const OptionQuote& q = o.montage[static_cast<size_t>(e)];
            CLevel2SnapshotMsg m;
            m.side = side;
            m.symbol = o.series.key;
            m.mmid = OptionExchanges()[static_cast<size_t>(e)];
            m.price = side == 'B' ? q.sentBid : q.sentAsk;
            m.size = side == 'B' ? q.bidSize : q.askSize;
            if (auto f = ComposeOptionLevel2Snapshot(m)) out.push_back(std::move(*f));
        }
    }
    CLevel2SnapshotMsg end;
    end.symbol = o.series.key;
    end.mmid = std::string(1, kMarkerEnd);
    if (auto f = ComposeOptionLevel2Snapshot(end)) out.push_back(std::move(*f));
    return out;
}

// The step alone picks what kind of record is made and the option's stream fills in the values. An
// empty string means composing failed.
std::string CMarketFeed::OptionUpdate(FeedKind kind, Option& o, uint64_t step) {
    std::optional<std::string> f;
    if (kind == FeedKind::OptionLevel2) {
        int e = static_cast<int>(step % kOptionExchanges);
        bool stale = false;
        for (int i = 0; i < kOptionExchanges && !stale; ++i) {
            // The search starts at the step's own exchange and wraps: step 7 tries 2, 3, 4, 0, 1.
            // One exchange is resent per call, so a move in the underlying that shifts all five
            // takes five calls to pass on.
            const int x = static_cast<int>((step + static_cast<uint64_t>(i)) % kOptionExchanges);
            const auto [b, a] = ExchangeQuote(o, x);
            const OptionQuote& q = o.montage[static_cast<size_t>(x)];
            if (q.sentBid != b || q.sentAsk != a) {
                e = x;
                stale = true;
            }
        }
        OptionQuote& q = o.montage[static_cast<size_t>(e)];
        if (!stale) {
            // A fresh quote; some exchange stays at the inside on each side.
            q.bidTicks = static_cast<int>(o.rng() % 3);
            q.askTicks = static_cast<int>(o.rng() % 3);
            auto atInside = [&](int OptionQuote::*ticks) {
                return std::any_of(o.montage.begin(), o.montage.end(), [&](const OptionQuote& x) { return x.*ticks == 0; });
            };
            // Runs after the redraw. If the exchange just changed was the last one at the inside,
            // it is put back there; otherwise the whole montage would drift away from the option's
            // value.
            if (!atInside(&OptionQuote::bidTicks)) q.bidTicks = 0;
            if (!atInside(&OptionQuote::askTicks)) q.askTicks = 0;
            q.bidSize = Draw(o.rng, 250);
            q.askSize = Draw(o.rng, 250);
        }
        // Quoted again because the offsets may have just changed. Storing the result as sent is
        // what stops this exchange from counting as stale next time.
        const auto [b, a] = ExchangeQuote(o, e);
        q.sentBid = b;
        q.sentAsk = a;
        CMmQuoteMsg m;
        m.symbol = o.series.key;
        m.mmid = OptionExchanges()[static_cast<size_t>(e)];
        m.bid = b;
        m.bidSize = q.bidSize;
        m.ask = a;
        m.askSize = q.askSize;
        f = ComposeMmQuote(m);
        return f ? *f : std::string{};
    }
    // Trades, quotes and field updates; no '6' records after the snapshot: the chain list takes
    // any record as a whole row (a partial one would blank its columns) and the box takes a
    // record's last as its order price.
    switch (step % 3) {
    case 0: {
        // A trade at the inside, in contracts.
        const auto [bid, ask] = OptionInside(o);
        // With no bid there is nobody to sell to, so the trade goes to the ask. The random draw is
        // skipped in that case.
        const bool atBid = bid > 0 && o.rng() % 2;
        const int64_t size = Draw(o.rng, 50);
        o.last = atBid ? bid : ask;
        o.high = std::max(o.high, o.last);
        // A low of 0 means not set yet; a plain minimum would hold it at 0 for good.
        o.low = o.low > 0 ? std::min(o.low, o.last) : o.last;
        if (o.open == 0) o.open = o.last;
        o.volume += size;
        CTradeMsg m;
        // Trades alternate by sub-kind: step 0 gives '2', step 3 gives '1'. A '1' puts the running
        // volume in the size field, a '2' carries the trade's own size and the running volume, so
        // the volume must be raised first.
        m.subKind = (step / 3) % 2 ? '1' : '2';
        m.symbol = o.series.key;
        m.marketCentre = Marker(kExchangeLetters[BestExchange(o, atBid)]);
        m.price = o.last;
        m.time = TradeTimeNow();
        if (m.subKind == '1') {
            m.size = o.volume;
        } else {
            m.size = size;
            m.cumulativeVolume = o.volume;
        }
        f = ComposeTrade(m);
        break;
    }
    case 1: {
        CBidAskMsg m;
        m.symbol = o.series.key;
        const int best = BestExchange(o, true);
        // The record has one marker for two sides; it names the best bidder, while the ask size
        // comes from the best offer's own exchange.
        m.condition = Marker(kExchangeLetters[best]);
        const auto [bid, ask] = OptionInside(o);
        m.bid = bid;
        m.bidSize = o.montage[static_cast<size_t>(best)].bidSize;
        m.ask = ask;
        m.askSize = o.montage[static_cast<size_t>(BestExchange(o, false))].askSize;
        f = ComposeBidAsk(m);
        break;
    }
    default: {
        static constexpr char kCodes[] = {'A', 'E', 'F', 'V', 'J', 'G', 'I'};
        CFieldUpdateMsg m;
        // Arrives here every third step, so dividing by 3 walks the codes in turn: step 2 sends
        // 'A', step 5 'E', and the cycle repeats after 21 steps.
        m.code = kCodes[(step / 3) % std::size(kCodes)];
        m.symbol = o.series.key;
        m.unread = kOptionCode;
        switch (m.code) {
        case 'A': case 'J': m.value = o.last; break;
        case 'E': m.value = o.high; break;
        case 'F': m.value = o.low; break;
        case 'G': m.value = o.open; break;
        case 'I': m.value = o.previousClose; break;
        // Of the codes listed, only 'V' ends up here.
        default: m.value = static_cast<double>(o.volume); break;
        }
        f = ComposeFieldUpdate(m);
        break;
    }
    }
    return f ? *f : std::string{};
}

std::vector<std::string> CMarketFeed::OptionChain(const SimChainRequest& request, SymbolStatus status) {
    std::vector<std::string> out;
    COptionChainRowMsg end;
    end.underlying = request.underlying;
    if (status != SymbolStatus::Known) {
        // A refused request is answered by one row, with the marker in place of an option symbol.
        end.optionSymbol = std::string(1, status == SymbolStatus::Unknown ? kMarkerUnknownSymbol : kMarkerNotPermitted);
        if (auto f = ComposeOptionChainRow(end)) out.push_back(std::move(*f));
        return out;
    }
    const Symbol& u = State(request.underlying);
    // AsOption builds the same ladder from the same previous close, so the indexes chosen here
    // name the same strikes there. Only the window around them follows the last price.
    const auto ladder = OptionStrikeLadder(u.previousClose);
    const auto strikes = ChainStrikes(ladder, u.last, request.count);
    for (const SimExpiration& e : ChainExpirations(request.monthCode, OptionExpirations(std::time(nullptr)))) {
        for (const int i : strikes) {
            for (const bool call : {true, false}) {
                const std::string key = OptionKey(request.underlying, e.month, call, i);
                // Skips keys too long for the wire and those already quoted as stocks. AsOption
                // also creates the options it admits, so listing a chain leaves them ready to
                // quote.
                if (key.empty() || !AsOption(key)) continue;
                const std::string record = OptionLevel1Record(*OptionOf(key));
                // The row carries Level I's fields 1 to 19 as the record has them.
                COptionChainRowMsg row;
                row.underlying = request.underlying;
                row.optionSymbol = key;
                const std::string_view text = std::string_view(record).substr(2, record.size() - 3);
                size_t pos = 0;
                for (int field = 0; field <= 19; ++field) {
                    const size_t comma = text.find(',', pos);
                    // Field 0, the text before the first comma, is passed over; field 1 goes to
                    // column 0 and field 19 to column 18. At the last field comma is npos and
                    // substr stops at the end of the text.
                    if (field >= 1) row.columns[static_cast<size_t>(field - 1)] = std::string(text.substr(pos, comma - pos));
                    if (comma == std::string_view::npos) break;
                    pos = comma + 1;
                }
                row.columnCount = 19;
                if (auto f = ComposeOptionChainRow(row)) out.push_back(std::move(*f));
            }
        }
    }
    end.optionSymbol = std::string(1, kMarkerEnd);
    if (auto f = ComposeOptionChainRow(end)) out.push_back(std::move(*f));
    return out;
}
