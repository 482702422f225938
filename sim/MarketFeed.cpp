#include "sim/MarketFeed.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <set>

#include "sim/SimClock.h"

namespace {

// Nasdaq market makers and, among them, exchanges that quote as Level 1 participants.
constexpr const char* kMarketMakers[] = {"NITE", "GSCO", "MLCO", "SBSH", "ARCA", "NYSE", "CINN", "AMEX"};
constexpr int kMarketMakerCount = static_cast<int>(sizeof(kMarketMakers) / sizeof(kMarketMakers[0]));
// Orders per side of a book snapshot: more than the five levels a montage shows.
constexpr int kBookSnapshotOrders = 7;

double Cents(double v) { return std::round(v * 100.0) / 100.0; }

// INCA size codes, '0' standing for none: each has a threshold below which the client shows
// "(f)" in place of the code.
constexpr char kIncaSizeCodes[] = "123456789abcdeF0";
constexpr const char* kOpeningPrice = "OPNG";

std::string PriceText(double v) {
    char buf[64];
    const auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return ec == std::errc{} ? std::string(buf, p) : std::string{};
}

// INCA's book messages carry flags the other ECNs' lack: 'B' and 'S' in field 6 (routed mark,
// size code), 'R' in field 7 after the side (the same, plus an opening order's placement code).
std::string ComposeIncaBook(char action, const std::string& symbol, const std::string& price, int64_t shares,
                            const std::string& reference, char side, const std::string& flags) {
    std::string f;
    f += '\x01';
    f += action;
    f += symbol + ",INCA," + price + "," + std::to_string(shares) + ",," + reference + ",";
    if (action == 'B' || action == 'S') {
        f += flags;
    } else {
        f += side;
        if (action == 'R') f += "," + flags;
    }
    f += '\x03';
    return f;
}

// Stable across runs and compilers, unlike std::hash.
uint64_t Fnv1a(const std::string& s) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

void Add(std::vector<std::string>& out, std::optional<std::string> frame) {
    if (frame) out.push_back(std::move(*frame));
}

bool IsLevel1Kind(FeedKind k) {
    return k == FeedKind::Level1 || k == FeedKind::OptionLevel1 || k == FeedKind::FuturesLevel1;
}

bool IsEcnKind(FeedKind k) { return k == FeedKind::IsldBook || k == FeedKind::ArcaBook || k == FeedKind::IncaBook; }

const char* EcnName(FeedKind k) {
    switch (k) {
    case FeedKind::IsldBook: return "ISLD";
    case FeedKind::ArcaBook: return "ARCA";
    default: return "INCA";
    }
}

char EcnSnapshotType(FeedKind k) {
    switch (k) {
    case FeedKind::IsldBook: return 'K';
    case FeedKind::ArcaBook: return 'N';
    default: return 'O';
    }
}

}  // namespace

// A book side as a client shows it, best first and opening orders above every price: what a
// snapshot sends, so the rows a client appends stand in order.
template <class Order>
std::vector<const Order*> SortedSide(const std::vector<Order>& book, bool bid) {
    std::vector<const Order*> side;
    for (const Order& o : book)
        if (o.bid == bid) side.push_back(&o);
    std::stable_sort(side.begin(), side.end(), [bid](const Order* a, const Order* b) {
        if (a->opening != b->opening) return a->opening;
        return bid ? a->price > b->price : a->price < b->price;
    });
    return side;
}

std::optional<FeedKind> FeedKindOf(ServerConnection server, char d) {
    if (server == ServerConnection::Main) {
        switch (d) {
        case '1': return FeedKind::Level1;
        case '2': return FeedKind::Level2;
        case '3': return FeedKind::IsldBook;
        case '4': return FeedKind::ArcaBook;
        case '5': return FeedKind::IncaBook;
        case '6': return FeedKind::AdapBook;
        case '7': return FeedKind::NyseBook;
        default: return std::nullopt;
        }
    }
    if (server == ServerConnection::Option) {
        switch (d) {
        case '2': return FeedKind::OptionLevel2;
        case '3': return FeedKind::OptionLevel1;
        case '5': return FeedKind::FuturesLevel1;
        case '6': return FeedKind::FuturesDepth;
        default: return std::nullopt;
        }
    }
    return std::nullopt;
}

const char* FeedKindName(FeedKind k) {
    switch (k) {
    case FeedKind::Level1: return "Level I";
    case FeedKind::Level2: return "Level II";
    case FeedKind::IsldBook: return "ISLD book";
    case FeedKind::ArcaBook: return "ARCA book";
    case FeedKind::IncaBook: return "INCA book";
    case FeedKind::AdapBook: return "ADAP book";
    case FeedKind::NyseBook: return "NYSE book";
    case FeedKind::OptionLevel2: return "option Level II";
    case FeedKind::OptionLevel1: return "option Level I";
    case FeedKind::FuturesLevel1: return "futures Level I";
    case FeedKind::FuturesDepth: return "futures depth";
    }
    return "?";
}

CTradeTime TradeTimeNow() { return TradeTimeAgo(0); }

CTradeTime TradeTimeAgo(int seconds) {
    const std::time_t t = SimTimeNow() - seconds;
    std::tm tm{};
    localtime_r(&t, &tm);
    return {static_cast<uint8_t>(tm.tm_hour), static_cast<uint8_t>(tm.tm_min), static_cast<uint8_t>(std::min(tm.tm_sec, 59))};
}

CMarketFeed::CMarketFeed(uint64_t seed) : seed_(seed) {}

namespace {

std::string_view Bare(const std::string& symbol) {
    std::string_view v(symbol);
    if (v.size() > 2 && v.substr(0, 2) == "US") v.remove_prefix(2);
    return v;
}

// The grid step of a fraction code's prices.
double FractionTick(char code) {
    switch (code) {
    case 'b': return 1.0 / 16;
    case 'c': return 1.0 / 32;
    case 'd': return 1.0 / 64;
    case 'e': return 1.0 / 128;
    default: return 0.01;
    }
}

constexpr CMarketFeed::FuturesContract kFuturesContracts[] = {
    {"ES", "E-mini S&P 500", 'C', 0.25, 12.5, 12000, 13200, 6000},
    {"NQ", "E-mini NASDAQ 100", 'C', 0.25, 5.0, 17000, 18700, 21000},
    {"YM", "E-mini Dow", 'O', 1.0, 5.0, 9000, 9900, 44000},
    {"ZB", "30 Year US Treasury Bond", 'O', 1.0 / 32, 31.25, 4000, 4400, 0},
    {"ZN", "10 Year US Treasury Note", 'O', 1.0 / 128, 7.8125, 2000, 2200, 0},
    {"ZF", "5 Year US Treasury Note", 'O', 1.0 / 64, 15.625, 1400, 1540, 0},
};

// The contract code without its market prefix: "USESZ6", "US\ESZ6" and "\ESZ6" give "ESZ6".
std::string_view ContractCode(const std::string& symbol) {
    std::string_view v = Bare(symbol);
    if (!v.empty() && v.front() == '\\') v.remove_prefix(1);
    return v;
}

bool IsMonthCode(std::string_view rest) {
    static constexpr std::string_view kMonths = "FGHJKMNQUVXZ";
    if (rest.ends_with(".G")) rest.remove_suffix(2);  // the electronic session's contract
    if (rest.size() < 2 || rest.size() > 3 || kMonths.find(rest[0]) == std::string_view::npos) return false;
    return std::all_of(rest.begin() + 1, rest.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "DEC 2026" for "ESZ6": the year of the digit in this decade or the next.
std::string ContractMonthText(std::string_view code, size_t rootLength) {
    static constexpr std::string_view kMonths = "FGHJKMNQUVXZ";
    static constexpr const char* kNames[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    if (code.size() < rootLength + 2) return {};
    const size_t month = kMonths.find(code[rootLength]);
    if (month == std::string_view::npos) return {};
    std::string_view digits = code.substr(rootLength + 1);
    if (digits.ends_with(".G")) digits.remove_suffix(2);
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return {};
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    const int now = tm.tm_year + 1900;
    int year = 0;
    if (digits.size() == 1) {
        year = now - now % 10 + (digits[0] - '0');
        if (year < now) year += 10;
    } else {
        year = 2000 + (digits[0] - '0') * 10 + (digits[1] - '0');
    }
    return std::string(kNames[month]) + " " + std::to_string(year);
}

// The number of decimals a decimal contract's prices need: 2 for 0.25, 0 for whole points.
char DecimalsCode(double tick) {
    for (int d = 0; d < 7; ++d) {
        const double scaled = tick * std::pow(10.0, d);
        if (std::fabs(scaled - std::round(scaled)) < 1e-9) return static_cast<char>('0' + d);
    }
    return '7';
}

// Futures sizes are counted in contracts: 1 to `most`, one draw.
int64_t Contracts(std::mt19937_64& rng, int most) { return 1 + static_cast<int64_t>(rng() % static_cast<uint64_t>(most)); }

}  // namespace

const CMarketFeed::FuturesContract* CMarketFeed::FuturesContractOf(const std::string& symbol) {
    const std::string_view code = ContractCode(symbol);
    for (const FuturesContract& c : kFuturesContracts) {
        const std::string_view root(c.root);
        if (!code.starts_with(root)) continue;
        // The fraction roots keep their prefix rule; a decimal root needs a month and a year.
        if (c.startLevel == 0 || IsMonthCode(code.substr(root.size()))) return &c;
    }
    return nullptr;
}

std::string CMarketFeed::FeedKey(const std::string& symbol) {
    if (symbol.starts_with("US\\")) return "US" + symbol.substr(3);
    if (symbol.starts_with("\\")) return "US" + symbol.substr(1);
    return symbol;
}

char CMarketFeed::FractionCodeOf(const std::string& symbol) {
    const std::string_view b = ContractCode(symbol);
    if (b.starts_with("ZB")) return 'c';
    if (b.starts_with("ZN")) return 'e';
    if (b.starts_with("ZF")) return 'd';
    return 0;
}

std::string CMarketFeed::Level1Status(const std::string& symbol) {
    // A stock of another market trades in that market's currency; a key without a market code
    // ('.' options, '\\' futures, short keys) is a US one.
    static const std::pair<const char*, const char*> kCurrencies[] = {
        {"DE", "TEUR"}, {"FR", "TEUR"}, {"NL", "TEUR"}, {"BE", "TEUR"}, {"JP", "TJPY"}, {"GB", "TGBP"}, {"CA", "TCAD"}, {"HK", "THKD"}};
    if (symbol.size() > 2)
        for (const auto& [market, status] : kCurrencies)
            if (symbol.compare(0, 2, market) == 0) return status;
    return "TUSD";
}

bool CMarketFeed::IsSubDollar(const std::string& symbol) {
    const std::string_view b = Bare(symbol);
    return b == "PENY" || b == "CENT" || b == "DIME";
}

double CMarketFeed::IndexStartLevel(const std::string& symbol) {
    if (symbol == "USINDUA$") return 44000.0;
    if (symbol == "USCOMP") return 19000.0;
    if (symbol == "USINX$") return 6000.0;
    return 0.0;
}

double CMarketFeed::CompactPrice(double value, char code) {
    const bool threeDigits = code == 'd' || code == 'e' || code == 'f';
    const double denominator = code == 'a' ? 8 : code == 'b' ? 16 : code == 'c' ? 32 : 320;
    const double whole = std::trunc(value);
    // Grid prices are exact binary fractions, so the count comes out whole; the nudge only
    // keeps a value a hair below a step from losing it.
    const double count = std::trunc((value - whole) * denominator + 1e-7);
    return whole * (threeDigits ? 1000 : 100) + count;
}

double CMarketFeed::Snap(const Symbol& s, double v) {
    return s.onGrid ? std::round(v / s.tick) * s.tick : Cents(v);
}

CMarketFeed::Symbol& CMarketFeed::State(const std::string& given) {
    const std::string symbol = FeedKey(given);
    auto it = symbols_.find(symbol);
    if (it != symbols_.end()) return it->second;
    Symbol s;
    s.rng.seed(seed_ ^ Fnv1a(symbol));
    s.liquid = liquid_.count(given) != 0 || liquid_.count(symbol) != 0;
    s.contract = FuturesContractOf(symbol);
    if (s.contract && s.contract->startLevel > 0) {
        s.onGrid = true;
        s.tick = s.contract->tick;
        // Within half a percent of the level, on the contract's grid.
        s.previousClose = Snap(s, s.contract->startLevel * (1.0 + (static_cast<double>(s.rng() % 1001) - 500.0) / 100000.0));
        s.open = Snap(s, s.previousClose + (static_cast<double>(s.rng() % 33) - 16.0) * s.tick);
    } else if (const char code = FractionCodeOf(symbol)) {
        s.fractionCode = code;
        s.onGrid = true;
        s.tick = FractionTick(code);
        s.previousClose = 105.0 + static_cast<double>(s.rng() % 640) * s.tick / 4;
        s.previousClose = Snap(s, s.previousClose);
        s.open = Snap(s, s.previousClose + (static_cast<double>(s.rng() % 33) - 16.0) * s.tick);
    } else if (const double level = IndexStartLevel(symbol); level > 0) {
        // Within half a percent of the level, so each run's figures differ a little.
        s.previousClose = Cents(level * (1.0 + (static_cast<double>(s.rng() % 1001) - 500.0) / 100000.0));
        s.open = Cents(s.previousClose + (static_cast<double>(s.rng() % 2001) - 1000.0) / 100.0);
    } else if (IsEuroKey(symbol)) {
        EuroStart(s);
    } else if (IsSubDollar(symbol)) {
        s.lowest = 0.01;
        s.highest = 0.98;  // the ask a cent above stays below a dollar
        s.previousClose = Cents(0.10 + static_cast<double>(s.rng() % 80) / 100.0);
        s.open = Cents(s.previousClose + (static_cast<double>(s.rng() % 11) - 5.0) / 100.0);
    } else {
        s.previousClose = Cents(10.0 + static_cast<double>(s.rng() % 19000) / 100.0);
        s.open = Cents(s.previousClose + (static_cast<double>(s.rng() % 101) - 50.0) / 100.0);
    }
    s.last = s.high = s.low = s.open;
    s.volume = static_cast<int64_t>(100 * (1000 + s.rng() % 9000));
    s.turnover = s.last * static_cast<double>(s.volume);
    return symbols_.emplace(symbol, std::move(s)).first->second;
}

std::pair<double, double> CMarketFeed::Standing(const Symbol& s, bool withLevel1) {
    double bid = 0, ask = 1e18;
    auto take = [&](double b, double a) {
        if (b > 0) bid = std::max(bid, b);
        if (a > 0) ask = std::min(ask, a);
    };
    for (const auto& [kind, makers] : s.makers)
        for (const auto& [mmid, q] : makers) take(q.first, q.second);
    for (const auto& [kind, book] : s.books)
        for (const Order& o : book) o.bid ? take(o.price, 0) : take(0, o.price);
    for (const auto& [kind, l] : s.levels)
        for (int i = 0; i < kLevels; ++i) take(l.bid[i], l.ask[i]);
    if (withLevel1)
        for (const auto& [kind, q] : s.level1) take(q.first, q.second);
    return {bid, ask};
}

std::pair<double, double> CMarketFeed::InsideOf(const Symbol& s) {
    // A standing quote at the price itself is the inside; no bid and ask can both stand there.
    const auto [bid, ask] = Standing(s, false);
    return {std::max(std::max(s.tick, Snap(s, s.last - s.tick)), bid), std::min(Snap(s, s.last + s.tick), ask)};
}

void CMarketFeed::Walk(Symbol& s) {
    int move = 0;
    if (s.steer > 0 && std::abs(s.steer - s.last) < s.tick / 2) s.steer = 0;  // arrived
    if (s.steer > 0) {
        // Steered: one to three ticks a step towards the price asked for, then back to the walk.
        const int toward = s.steer > s.last ? 1 : -1;
        const int ticks = static_cast<int>(std::ceil(std::abs(s.steer - s.last) / s.tick - 1e-6));
        move = toward * std::min(ticks, 1 + static_cast<int>(s.rng() % 3));
    } else if (s.liquid) {
        // Swings a tick or so a step along a trend about a centre that follows the price slowly:
        // a trend fifteen ticks past the centre turns back, others turn at random after one to
        // three seconds at 10 updates a second. So the price comes to most levels a few cents
        // away, either way, within seconds.
        if (s.center == 0) s.center = s.last;
        const double swing = 15 * s.tick;
        if (s.last > s.center + swing) {
            s.trend = -1;
        } else if (s.last < s.center - swing) {
            s.trend = 1;
        } else if (s.trendSteps-- <= 0) {
            s.trend = s.rng() % 2 ? 1 : -1;
            s.trendSteps = 10 + static_cast<int>(s.rng() % 21);
        }
        s.center += (s.last - s.center) * 0.005;
        move = s.trend * (1 + static_cast<int>(s.rng() % 2)) + static_cast<int>(s.rng() % 3) - 1;  // 0..3 ticks along it
    } else {
        move = static_cast<int>(s.rng() % 7) - 3;  // -3..3 ticks
    }
    const auto [bid, ask] = Standing(s, true);
    const double step = s.onGrid ? move * s.tick : move / 100.0;
    const double moved = std::clamp(Snap(s, s.last + step), std::min(bid, s.last), std::max(ask, s.last));
    s.last = std::clamp(moved, s.lowest, s.highest);
    s.high = std::max(s.high, s.last);
    s.low = std::min(s.low, s.last);
}

int64_t CMarketFeed::Size(Symbol& s, int lo, int hi) {
    return 100 * static_cast<int64_t>(lo + static_cast<int>(s.rng() % static_cast<uint64_t>(hi - lo + 1)));
}

int64_t CMarketFeed::StockPrintSize(Symbol& s) {
    const uint64_t draw = s.rng();
    const uint64_t kind = (draw >> 32) % 16;
    if (kind < 2) return 1 + static_cast<int64_t>(draw % 99);                  // odd lot
    if (kind == 2) return 100 * (100 + static_cast<int64_t>(draw % 401));      // block
    return 100 * (1 + static_cast<int64_t>(draw % 10));                        // round lot
}

double CMarketFeed::Bid(const Symbol& s, int level) const { return std::max(s.tick, Snap(s, s.last - s.tick * (level + 1))); }
double CMarketFeed::Ask(const Symbol& s, int level) const { return Snap(s, s.last + s.tick * (level + 1)); }

std::pair<double, double> CMarketFeed::Inside(const std::string& symbol) {
    if (Option* o = OptionOf(symbol)) return OptionInside(*o);
    return InsideOf(State(symbol));
}

void CMarketFeed::Unsubscribed(FeedKind kind, const std::string& symbol) {
    const auto it = symbols_.find(FeedKey(symbol));
    if (it == symbols_.end()) return;
    it->second.books.erase(kind);
    it->second.makers.erase(kind);
    it->second.levels.erase(kind);
    it->second.level1.erase(kind);
}

std::map<std::string, std::pair<double, double>>& CMarketFeed::Makers(Symbol& s, FeedKind kind) {
    auto& makers = s.makers[kind];
    if (makers.empty()) {
        int level = 0;
        for (const char* mm : kMarketMakers) {
            makers[mm] = {Bid(s, level), Ask(s, level)};
            ++level;
        }
    }
    return makers;
}

CMarketFeed::Levels& CMarketFeed::LevelsOf(Symbol& s, FeedKind kind) {
    const auto it = s.levels.find(kind);
    if (it != s.levels.end()) return it->second;
    Levels l;
    for (int i = 0; i < kLevels; ++i) {
        l.bid[i] = Bid(s, i);
        l.ask[i] = Ask(s, i);
    }
    return s.levels.emplace(kind, l).first->second;
}

CMarketFeed::DayQuote CMarketFeed::Day(const std::string& symbol) {
    if (const Option* o = OptionOf(symbol)) return {o->previousClose, o->open, o->last, o->high, o->low, o->volume};
    const Symbol& s = State(symbol);
    return {s.previousClose, s.open, s.last, s.high, s.low, s.volume};
}

void CMarketFeed::SteerTo(const std::string& symbol, double price) {
    if (OptionOf(symbol)) return;
    Symbol& s = State(symbol);
    s.steer = price > 0 && std::isfinite(price) ? std::clamp(Snap(s, price), s.lowest, s.highest) : 0;
}

void CMarketFeed::TradeUnseen(const std::string& symbol) {
    if (OptionOf(symbol)) return;
    Symbol& s = State(symbol);
    Walk(s);
    const int64_t size = s.contract ? 1 + static_cast<int64_t>(s.rng() % 50) : StockPrintSize(s);
    s.volume += size;
    s.turnover += s.last * static_cast<double>(size);
}

char CMarketFeed::CompactCode(const Symbol& s, FeedKind kind) {
    // The ladder reads depth prices as it reads Level I's, so both go out compact.
    return kind == FeedKind::FuturesLevel1 || kind == FeedKind::FuturesDepth ? s.fractionCode : 0;
}

std::optional<double> CMarketFeed::Wire(const Symbol& s, FeedKind kind, double price) {
    const char code = CompactCode(s, kind);
    return code ? CompactPrice(price, code) : price;
}

std::string CMarketFeed::InstrumentCode(const Symbol& s, FeedKind kind) {
    if (kind == FeedKind::Level1) return "Q";
    if (kind == FeedKind::OptionLevel1) return kOptionCode;
    // Futures: the exchange, the fraction code (a listed decimal contract: its decimals; any
    // other 'g') and the futures class 'F', which the chart service reads to know how the
    // contract's prices are written.
    if (!s.contract) return std::string("C") + (s.fractionCode ? s.fractionCode : 'g') + "F";
    return std::string(1, s.contract->exchange) + (s.fractionCode ? s.fractionCode : DecimalsCode(s.tick)) + "F";
}

std::string CMarketFeed::Level1Record(const std::string& symbol, Symbol& s, bool complete, FeedKind kind) {
    CLevel1Msg m;
    m.complete = complete;
    m.symbol = symbol;
    m.exchange = InstrumentCode(s, kind);
    m.last = Wire(s, kind, s.last);
    const auto [bid, ask] = InsideOf(s);
    m.bid = Wire(s, kind, bid);
    m.ask = Wire(s, kind, ask);
    s.level1[kind] = {bid, ask};
    const bool futures = kind == FeedKind::FuturesLevel1;
    m.bidSize = futures && s.contract ? Contracts(s.rng, 200) : Size(s, 1, 20);
    m.askSize = futures && s.contract ? Contracts(s.rng, 200) : Size(s, 1, 20);
    m.volume = s.volume;
    if (complete) {
        m.open = Wire(s, kind, s.open);
        m.high = Wire(s, kind, s.high);
        m.low = Wire(s, kind, s.low);
        m.previousClose = Wire(s, kind, s.previousClose);
        m.yearHigh = Wire(s, kind, Snap(s, s.previousClose * 1.4));
        m.yearLow = Wire(s, kind, Snap(s, s.previousClose * 0.6));
        m.peRatio = 18.5;
        m.yield = 1.2;
        // Futures: the tick size.
        m.eps = kind == FeedKind::FuturesLevel1 ? (s.fractionCode ? s.tick : 0.25) : 2.4;
        m.dividend = 0.5;
        if (kind == FeedKind::FuturesLevel1) m.tickValue = s.fractionCode ? 1000 * s.tick : 12.5;
        m.companyName = "SIM " + symbol;
        if (futures && s.contract) {
            // The product record: the exchange's margins, the contract's tick and its text.
            m.peRatio = s.contract->maintenance;
            m.yield = s.contract->initial;
            m.eps = s.tick;
            m.tickValue = s.contract->tickValue;
            const std::string_view code = ContractCode(symbol);
            const std::string month = ContractMonthText(code, std::string_view(s.contract->root).size());
            m.companyName = std::string(s.contract->description) + (month.empty() ? "" : " " + month);
        } else if (futures) {
            // An unlisted contract has no exchange margins: the fields stay empty.
            m.peRatio.reset();
            m.yield.reset();
        }
        m.shortSaleCode = 'T';
        m.vwap = Vwap(s);   // a decimal average in every notation
        m.status = Level1Status(symbol);
        if (kind == FeedKind::FuturesLevel1) {  // the trade date, as the chart service reads it
            const std::time_t t = std::time(nullptr);
            std::tm tm{};
            localtime_r(&t, &tm);
            char date[48];
            std::snprintf(date, sizeof date, "%04d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
            m.f22 = date;
        }
    }
    auto f = ComposeLevel1(m);
    return f ? *f : std::string{};
}

std::vector<std::string> CMarketFeed::Subscribed(FeedKind kind, const std::string& symbol, SymbolStatus status) {
    if (status == SymbolStatus::Unknown) return Refusal(kind, symbol, kMarkerUnknownSymbol);
    if (status == SymbolStatus::Refused) return Refusal(kind, symbol, kMarkerNotPermitted);
    if ((kind == FeedKind::OptionLevel1 || kind == FeedKind::OptionLevel2) && AsOption(symbol))
        return OptionSnapshot(kind, *OptionOf(symbol));
    return Snapshot(kind, symbol);
}

std::vector<std::string> CMarketFeed::Refusal(FeedKind kind, const std::string& symbol, char marker) {
    if (kind == FeedKind::AdapBook && IsEuroKey(symbol)) return EuroBookRefusal(symbol, marker);
    std::vector<std::string> out;
    const std::string mark(1, marker);
    if (IsLevel1Kind(kind)) {
        CLevel1Msg m;
        m.symbol = symbol;
        m.exchange = mark;
        Add(out, ComposeLevel1(m));
    } else if (kind == FeedKind::Level2 || kind == FeedKind::OptionLevel2) {
        CLevel2SnapshotMsg m;
        m.side = 'B';
        m.symbol = symbol;
        m.mmid = mark;
        Add(out, kind == FeedKind::Level2 ? ComposeLevel2Snapshot(m) : ComposeOptionLevel2Snapshot(m));
    } else if (IsEcnKind(kind)) {
        CEcnBookSnapshotMsg m;
        m.book = EcnSnapshotType(kind);
        m.side = 'B';
        m.symbol = symbol;
        m.reference = mark;
        Add(out, ComposeEcnBookSnapshot(m));
    } else if (kind == FeedKind::AdapBook) {
        CBookLevelMsg m;
        m.snapshot = true;
        m.symbol = symbol;
        m.marker = marker;
        Add(out, ComposeBookLevel(m));
    } else if (kind == FeedKind::NyseBook) {
        CNyseBookSnapshotMsg m;
        m.symbol = symbol;
        m.reference = mark;
        Add(out, ComposeNyseBookSnapshot(m));
    } else if (kind == FeedKind::FuturesDepth) {
        CFuturesDepthSnapshotMsg m;
        m.marker = marker;
        m.symbol = symbol;
        Add(out, ComposeFuturesDepthSnapshot(m));
    }
    return out;
}

std::vector<std::string> CMarketFeed::Snapshot(FeedKind kind, const std::string& symbol) {
    Symbol& s = State(symbol);
    if ((kind == FeedKind::Level1 || kind == FeedKind::AdapBook) && IsEuroKey(symbol)) return EuroSnapshot(kind, symbol, s);
    std::vector<std::string> out;
    const std::string end(1, kMarkerEnd);
    switch (kind) {
    case FeedKind::Level1:
    case FeedKind::OptionLevel1:
    case FeedKind::FuturesLevel1:
        out.push_back(Level1Record(symbol, s, true, kind));
        break;
    case FeedKind::Level2:
    case FeedKind::OptionLevel2: {
        auto compose = kind == FeedKind::Level2 ? ComposeLevel2Snapshot : ComposeOptionLevel2Snapshot;
        // The makers as they stand: another subscriber may be holding them already.
        auto& makers = Makers(s, kind);
        for (char side : {'B', 'A'}) {
            for (const char* mm : kMarketMakers) {
                CLevel2SnapshotMsg m;
                m.side = side;
                m.symbol = symbol;
                m.mmid = mm;
                m.price = side == 'B' ? makers[mm].first : makers[mm].second;
                m.size = Size(s, 1, 10);
                Add(out, compose(m));
            }
        }
        CLevel2SnapshotMsg m;
        m.symbol = symbol;
        m.mmid = end;
        Add(out, compose(m));
        break;
    }
    case FeedKind::IsldBook:
    case FeedKind::ArcaBook:
    case FeedKind::IncaBook: {
        auto& book = s.books[kind];
        const bool inca = kind == FeedKind::IncaBook;
        if (book.empty()) {
            for (bool bid : {true, false}) {
                if (inca) book.push_back(NewIncaOrder(s, bid, true));
                for (int level = 0; level < kBookSnapshotOrders; ++level) {
                    if (inca) {
                        book.push_back(NewIncaOrder(s, bid, false));
                        book.back().price = bid ? Bid(s, level) : Ask(s, level);
                    } else {
                        book.push_back({std::to_string(s.nextReference++), bid, bid ? Bid(s, level) : Ask(s, level), Size(s, 1, 10)});
                    }
                }
            }
        }
        for (bool bid : {true, false}) {
            for (const Order* o : SortedSide(book, bid)) {
                CEcnBookSnapshotMsg m;
                m.book = EcnSnapshotType(kind);
                m.side = bid ? 'B' : 'A';
                m.symbol = symbol;
                m.reference = o->reference;
                m.price = o->price;
                m.shares = o->shares;
                if (inca) m.f4 = {o->routed, o->opening ? 'O' : '0', o->sizeCode};
                Add(out, ComposeEcnBookSnapshot(m));
            }
        }
        CEcnBookSnapshotMsg m;
        m.book = EcnSnapshotType(kind);
        m.symbol = symbol;
        m.reference = end;
        Add(out, ComposeEcnBookSnapshot(m));
        break;
    }
    case FeedKind::AdapBook: {
        Levels& l = LevelsOf(s, kind);
        for (char side : {'B', 'A'}) {
            for (int level = 0; level < kLevels; ++level) {
                CBookLevelMsg m;
                m.snapshot = true;
                m.side = side;
                m.symbol = symbol;
                m.level = level;
                m.price = side == 'B' ? l.bid[level] : l.ask[level];
                // Every window that asks sees the book as it stands: the sizes last sent.
                int64_t& size = side == 'B' ? l.bidSize[level] : l.askSize[level];
                if (size == 0) size = Size(s, 1, 10);
                m.size = size;
                Add(out, ComposeBookLevel(m));
            }
        }
        {
            CBookLevelMsg m;
            m.snapshot = true;
            m.symbol = symbol;
            m.marker = kMarkerEnd;
            Add(out, ComposeBookLevel(m));
        }
        break;
    }
    case FeedKind::NyseBook: {
        auto& book = s.books[kind];
        if (book.empty())
            for (bool bid : {true, false})
                for (int level = 0; level < kBookSnapshotOrders; ++level)
                    book.push_back({"N" + std::to_string(s.nextReference++), bid, bid ? Bid(s, level) : Ask(s, level), Size(s, 1, 10)});
        for (bool bid : {true, false}) {
            const auto side = SortedSide(book, bid);
            // Each side opens with its marker entry ("-1"): the price a later marker entry of
            // price 0 stands for. Until one was sent it is the side's best order, which removes
            // nothing.
            double& marker = s.nyseMarker[bid ? 0 : 1];
            if (marker == 0) marker = side.empty() ? (bid ? Bid(s, 0) : Ask(s, 0)) : side.front()->price;
            CNyseBookSnapshotMsg mark;
            mark.side = bid ? 'B' : 'A';
            mark.symbol = symbol;
            mark.reference = "-1";
            mark.price = marker;
            mark.shares = 0;
            Add(out, ComposeNyseBookSnapshot(mark));
            for (const Order* o : side) {
                CNyseBookSnapshotMsg m;
                m.side = bid ? 'B' : 'A';
                m.symbol = symbol;
                m.reference = o->reference;
                m.price = o->price;
                m.shares = o->shares;
                Add(out, ComposeNyseBookSnapshot(m));
            }
        }
        CNyseBookSnapshotMsg m;
        m.symbol = symbol;
        m.reference = end;
        Add(out, ComposeNyseBookSnapshot(m));
        break;
    }
    case FeedKind::FuturesDepth: {
        const Levels& l = LevelsOf(s, kind);
        for (int level = 0; level < kLevels; ++level) {
            CFuturesDepthSnapshotMsg m;
            m.level = level;
            m.symbol = symbol;
            m.bidPrice = Wire(s, kind, l.bid[level]);
            m.bidSize = Size(s, 1, 5) / 100;
            m.askPrice = Wire(s, kind, l.ask[level]);
            m.askSize = Size(s, 1, 5) / 100;
            Add(out, ComposeFuturesDepthSnapshot(m));
        }
        {
            CFuturesDepthSnapshotMsg m;
            m.marker = kMarkerEnd;
            m.symbol = symbol;
            Add(out, ComposeFuturesDepthSnapshot(m));
        }
        break;
    }
    }
    return out;
}

CMarketFeed::Order CMarketFeed::NewIncaOrder(Symbol& s, bool bid, bool opening) {
    Order o;
    o.reference = std::to_string(s.nextReference++);
    o.bid = bid;
    o.opening = opening;
    if (!opening) o.price = bid ? Bid(s, static_cast<int>(s.rng() % 3)) : Ask(s, static_cast<int>(s.rng() % 3));
    // Up to 10,000 shares, so a size code's threshold (1,000 to 100,000) falls either side.
    o.shares = Size(s, 1, 100);
    o.routed = s.rng() % 4 == 0 ? 'T' : '0';
    o.sizeCode = kIncaSizeCodes[s.rng() % (sizeof kIncaSizeCodes - 1)];
    return o;
}

std::string CMarketFeed::EcnUpdate(FeedKind kind, const std::string& symbol, Symbol& s, uint64_t step) {
    auto& book = s.books[kind];
    const bool inca = kind == FeedKind::IncaBook;
    CEcnBookMsg m;
    m.symbol = symbol;
    m.book = EcnName(kind);
    std::string flags;  // INCA
    int action = static_cast<int>(step % 4);
    if (action >= 2 && book.empty()) action = 0;
    // Opening orders stand aside from the priced book and its limit.
    if (action < 2 && std::count_if(book.begin(), book.end(), [](const Order& o) { return !o.opening; }) >= 12) action = 3;
    // An order the price has reached moves first, so the walk is not held there for long.
    const auto held = std::find_if(book.begin(), book.end(), [&](const Order& o) { return !o.opening && o.price == s.last; });
    if (held != book.end()) action = 2;
    if (action < 2) {
        const bool bid = action == 0;
        // Now and then an INCA opening order, at most one a side.
        const bool opening = inca && step % 16 == 8 &&
                             std::none_of(book.begin(), book.end(), [&](const Order& o) { return o.opening && o.bid == bid; });
        Order o = inca ? NewIncaOrder(s, bid, opening)
                       : Order{std::to_string(s.nextReference++), bid,
                               bid ? Bid(s, static_cast<int>(s.rng() % 3)) : Ask(s, static_cast<int>(s.rng() % 3)), Size(s, 1, 10)};
        m.action = bid ? 'B' : 'S';
        m.price = o.price;
        m.priceIsO = o.opening;
        m.shares = o.shares;
        m.reference = o.reference;
        flags = {o.routed, o.sizeCode};
        book.push_back(std::move(o));
    } else {
        size_t i = static_cast<size_t>(s.rng() % book.size());
        if (held != book.end()) i = static_cast<size_t>(held - book.begin());
        Order& o = book[i];
        m.reference = o.reference;
        m.side = o.bid ? 'B' : 'S';
        m.priceIsO = o.opening;
        if (action == 2) {
            m.action = 'R';
            if (!o.opening) o.price = o.bid ? Bid(s, static_cast<int>(s.rng() % 3)) : Ask(s, static_cast<int>(s.rng() % 3));
            o.shares = Size(s, 1, inca ? 100 : 10);
            m.price = o.price;
            m.shares = o.shares;
            flags = {o.routed, o.sizeCode};
            // An opening order says where among the other opening orders it goes: 'F' first.
            if (o.opening) flags += s.rng() % 2 ? 'F' : 'L';
        } else if (inca && o.shares >= 200 && s.rng() % 2) {
            // INCA reduces an order by negative shares.
            m.action = 'X';
            const int64_t by = 100 * (1 + static_cast<int64_t>(s.rng() % static_cast<uint64_t>(o.shares / 100 - 1)));
            o.shares -= by;
            m.price = o.price;
            m.shares = -by;
        } else {
            m.action = 'X';
            m.price = o.price;
            m.shares = 0;  // removed
            book.erase(book.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    if (inca)
        return ComposeIncaBook(m.action, symbol, m.priceIsO ? std::string(kOpeningPrice) : PriceText(m.price.value_or(0)),
                               m.shares.value_or(0), m.reference, m.side, flags);
    auto f = ComposeEcnBook(m);
    return f ? *f : std::string{};
}

std::string CMarketFeed::ForeignEcnUpdate(const std::string& symbol, const std::string& code) {
    Symbol& s = State(symbol);
    // No draw from the walk's generator: the subscribed kinds' frames stay as they were.
    const uint64_t n = s.nextForeign++;
    const bool bid = n % 2 == 1;
    CEcnBookMsg m;
    m.action = bid ? 'B' : 'S';
    m.symbol = symbol;
    m.book = code;
    m.price = bid ? Bid(s, 1) : Ask(s, 1);
    m.shares = 100 * static_cast<int64_t>(1 + n % 10);
    m.reference = "F" + std::to_string(n);
    auto f = ComposeEcnBook(m);
    return f ? *f : std::string{};
}

std::string CMarketFeed::NyseUpdate(const std::string& symbol, Symbol& s, uint64_t step) {
    auto& book = s.books[FeedKind::NyseBook];
    CNyseBookMsg m;
    m.symbol = symbol;
    m.unread = "0";
    const auto held = std::find_if(book.begin(), book.end(), [&](const Order& o) { return o.price == s.last; });
    // Orders of a side the marker price passes: a client's book removes them on a marker entry.
    auto passed = [&](bool bid, double marker) {
        return [bid, marker](const Order& o) { return o.bid == bid && (bid ? o.price > marker : o.price < marker); };
    };
    if (held != book.end() && step % 2 == 0) {
        // The price has come to an order: a marker entry a cent inside retires it and every
        // order of its side at the price, as the exchange does when the price moves.
        const bool bid = held->bid;
        const double marker = bid ? Cents(s.last - 0.01) : Cents(s.last + 0.01);
        std::erase_if(book, passed(bid, marker));
        s.nyseMarker[bid ? 0 : 1] = marker;
        m.side = bid ? '1' : '2';
        m.price = marker;
        m.shares = 0;
        m.reference = "-1";
    } else if (held != book.end()) {
        // Or it is re-placed under its own reference.
        held->price = held->bid ? Bid(s, 1) : Ask(s, 1);
        held->shares = Size(s, 1, 10);
        m.side = held->bid ? '1' : '2';
        m.price = held->price;
        m.shares = held->shares;
        m.reference = held->reference;
    } else if (const bool bid = step % 2 == 1;
               step % 7 == 3 && s.nyseMarker[bid ? 0 : 1] > 0 && std::none_of(book.begin(), book.end(), passed(bid, s.nyseMarker[bid ? 0 : 1]))) {
        // A marker entry of price 0 stands for the side's last marker price; sent only while no
        // order passes it, so a client that ignores such entries keeps the same book.
        m.side = bid ? '1' : '2';
        m.price = 0.0;
        m.shares = 0;
        m.reference = "-1";
    } else if (book.size() >= 12 && step % 3 == 0) {
        // The oldest order goes, and the client is told, so its book holds what this one does.
        const Order o = book.front();
        book.erase(book.begin());
        m.side = o.bid ? '1' : '2';
        m.price = o.price;
        m.shares = 0;
        m.reference = o.reference;
    } else if (book.empty() || step % 3 == 0) {
        const bool bid = step % 2 == 0;
        Order o{"N" + std::to_string(s.nextReference++), bid, bid ? Bid(s, 1) : Ask(s, 1), Size(s, 1, 10)};
        m.side = bid ? '1' : '2';
        m.price = o.price;
        m.shares = o.shares;
        m.reference = o.reference;
        book.push_back(std::move(o));
    } else {
        Order& o = book[static_cast<size_t>(s.rng() % book.size())];
        o.shares = Size(s, 1, 10);
        m.side = o.bid ? '1' : '2';
        m.price = o.price;
        m.shares = o.shares;
        m.reference = o.reference;
    }
    auto f = ComposeNyseBook(m);
    return f ? *f : std::string{};
}

std::string CMarketFeed::Update(FeedKind kind, const std::string& symbol, uint64_t step) {
    if (kind == FeedKind::OptionLevel1 || kind == FeedKind::OptionLevel2)
        if (Option* o = OptionOf(symbol)) return OptionUpdate(kind, *o, step);
    Symbol& s = State(symbol);
    if ((kind == FeedKind::Level1 || kind == FeedKind::AdapBook) && IsEuroKey(symbol)) return EuroUpdate(kind, symbol, s, step);
    Walk(s);
    std::optional<std::string> f;
    switch (kind) {
    case FeedKind::Level1:
    case FeedKind::OptionLevel1:
    case FeedKind::FuturesLevel1:
        switch (step % 4) {
        case 0: {
            CTradeMsg m;
            const int64_t size = kind == FeedKind::Level1                          ? StockPrintSize(s)
                                 : kind == FeedKind::FuturesLevel1 && s.contract ? Contracts(s.rng, 50)
                                                                                 : Size(s, 1, 10);
            s.volume += size;
            s.turnover += s.last * static_cast<double>(size);
            // Every other trade is of sub-kind '1', which carries the day's volume in place of
            // the trade's size.
            m.subKind = (step / 4) % 2 ? '1' : '2';
            m.symbol = symbol;
            m.marketCentre = kind == FeedKind::Level1 ? "Q" : InstrumentCode(s, kind);
            m.price = Wire(s, kind, s.last);
            if (const uint64_t trade = step / 4; badPrintEvery_ > 0 && trade % static_cast<uint64_t>(badPrintEvery_) ==
                                                                          static_cast<uint64_t>(badPrintEvery_ - 1)) {
                // A bad print: off the market, gone again with the next trade. The wire has no
                // condition to mark it, so it is a print like any other: the day's high and low
                // take it, as every window showing the prints does, and later records agree.
                const double off = (trade / static_cast<uint64_t>(badPrintEvery_)) % 2 ? 0.97 : 1.03;
                const double bad = std::clamp(Snap(s, s.last * off), s.lowest, s.highest);
                s.high = std::max(s.high, bad);
                s.low = std::min(s.low, bad);
                m.price = Wire(s, kind, bad);
            }
            m.time = TradeTimeNow();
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
            m.condition = kind == FeedKind::Level1 ? "RQ" : InstrumentCode(s, kind);
            const auto [bid, ask] = InsideOf(s);
            m.bid = Wire(s, kind, bid);
            m.bidSize = kind == FeedKind::FuturesLevel1 && s.contract ? Contracts(s.rng, 200) : Size(s, 1, 20);
            m.ask = Wire(s, kind, ask);
            s.level1[kind] = {bid, ask};
            m.askSize = kind == FeedKind::FuturesLevel1 && s.contract ? Contracts(s.rng, 200) : Size(s, 1, 20);
            f = ComposeBidAsk(m);
            break;
        }
        case 2: {
            // Every code a Level I window reads: last ('A', 'J'), high, low, open, previous
            // close, volume and VWAP.
            static constexpr char kCodes[] = {'A', 'E', 'F', 'V', 'W', 'J', 'G', 'I'};
            CFieldUpdateMsg m;
            m.code = kCodes[(step / 4) % 8];
            m.symbol = symbol;
            m.unread = kind == FeedKind::FuturesLevel1 ? InstrumentCode(s, kind) : "0";
            switch (m.code) {
            case 'A': case 'J': m.value = Wire(s, kind, s.last); break;
            case 'E': m.value = Wire(s, kind, s.high); break;
            case 'F': m.value = Wire(s, kind, s.low); break;
            case 'G': m.value = Wire(s, kind, s.open); break;
            case 'I': m.value = Wire(s, kind, s.previousClose); break;
            case 'V': m.value = static_cast<double>(s.volume); break;
            default: m.value = Vwap(s); break;   // VWAP: decimal in every notation
            }
            f = ComposeFieldUpdate(m);
            break;
        }
        default:
            return Level1Record(symbol, s, false, kind);
        }
        break;
    case FeedKind::Level2:
    case FeedKind::OptionLevel2: {
        auto& makers = Makers(s, kind);
        CMmQuoteMsg m;
        m.symbol = symbol;
        m.mmid = kMarketMakers[step % kMarketMakerCount];
        // A maker the price has reached moves first, as real makers would.
        for (const char* mm : kMarketMakers)
            if (makers[mm].first == s.last || makers[mm].second == s.last) {
                m.mmid = mm;
                break;
            }
        m.bid = Bid(s, static_cast<int>(s.rng() % 3));
        m.bidSize = Size(s, 1, 10);
        m.ask = Ask(s, static_cast<int>(s.rng() % 3));
        m.askSize = Size(s, 1, 10);
        makers[m.mmid] = {*m.bid, *m.ask};
        f = ComposeMmQuote(m);
        break;
    }
    case FeedKind::IsldBook:
    case FeedKind::ArcaBook:
    case FeedKind::IncaBook:
        return EcnUpdate(kind, symbol, s, step);
    case FeedKind::AdapBook: {
        Levels& l = LevelsOf(s, kind);
        CBookLevelMsg m;
        m.side = step % 2 ? 'A' : 'B';
        m.symbol = symbol;
        m.level = static_cast<int>((step / 2) % kLevels);
        for (int i = 0; i < kLevels; ++i)  // a row the price has reached moves first
            if (l.bid[i] == s.last || l.ask[i] == s.last) {
                m.side = l.bid[i] == s.last ? 'B' : 'A';
                m.level = i;
                break;
            }
        double& price = m.side == 'B' ? l.bid[m.level] : l.ask[m.level];
        price = m.side == 'B' ? Bid(s, m.level) : Ask(s, m.level);
        m.price = price;
        m.size = Size(s, 1, 10);
        (m.side == 'B' ? l.bidSize[m.level] : l.askSize[m.level]) = *m.size;
        f = ComposeBookLevel(m);
        break;
    }
    case FeedKind::NyseBook:
        return NyseUpdate(symbol, s, step);
    case FeedKind::FuturesDepth: {
        Levels& l = LevelsOf(s, kind);
        CFuturesDepthMsg m;
        // Both sides of a level, then its bid alone, then its ask alone.
        static constexpr char kSides[] = {'3', '1', '2'};
        m.sides = kSides[(step / kLevels) % 3];
        m.symbol = symbol;
        m.level = static_cast<int>(step % kLevels);
        for (int i = 0; i < kLevels; ++i)  // a row the price has reached moves first
            if (l.bid[i] == s.last || l.ask[i] == s.last) {
                m.level = i;
                m.sides = l.bid[i] == s.last ? (m.sides == '2' ? '3' : m.sides) : (m.sides == '1' ? '3' : m.sides);
                break;
            }
        if (m.sides != '2') {
            l.bid[m.level] = Bid(s, m.level);
            m.bidPrice = Wire(s, kind, l.bid[m.level]);
            m.bidSize = Size(s, 1, 5) / 100;
        }
        if (m.sides != '1') {
            l.ask[m.level] = Ask(s, m.level);
            m.askPrice = Wire(s, kind, l.ask[m.level]);
            m.askSize = Size(s, 1, 5) / 100;
        }
        f = ComposeFuturesDepth(m);
        break;
    }
    }
    return f ? *f : std::string{};
}

std::vector<std::string> CMarketFeed::PrintsHistory(char kind, const std::string& symbol, SymbolStatus status, int count) {
    const bool futures = kind != '0';
    auto compose = futures ? ComposeFuturesPrintsHistory : ComposePrintsHistory;
    std::vector<std::string> out;
    CPrintMsg m;
    m.symbol = symbol;
    if (status != SymbolStatus::Known) {
        m.exchange = std::string(1, status == SymbolStatus::Unknown ? kMarkerUnknownSymbol : kMarkerNotPermitted);
        Add(out, compose(m));
        return out;
    }
    Symbol& s = State(symbol);
    const int prints = HasNoPrints(symbol) ? 0 : std::clamp(count, 0, 1000);
    const FeedKind wire = kind == '2' ? FeedKind::FuturesLevel1 : FeedKind::OptionLevel1;
    for (int i = 0; i < prints; ++i) {
        Walk(s);
        m.exchange = !futures ? "Q" : kind == '2' && s.fractionCode ? std::string("C") + s.fractionCode : "Cg";
        // The day's last prints, newest first, some seconds apart: a window appends each below
        // the one before, so the history reads newest on top, as the live prints that follow.
        m.time = TradeTimeAgo(7 * (i + 1));
        m.price = futures ? Wire(s, wire, s.last) : s.last;
        m.size = futures ? Size(s, 1, 5) / 100 : StockPrintSize(s);
        Add(out, compose(m));
    }
    m = CPrintMsg{};
    m.symbol = symbol;
    m.exchange = std::string(1, kMarkerEnd);
    Add(out, compose(m));
    return out;
}

std::string CMarketFeed::NewTradingDay(const std::string& symbol) {
    Symbol& s = State(symbol);
    s.previousClose = s.last;
    s.open = s.high = s.low = s.last;
    s.volume = 0;
    s.turnover = 0;
    CFieldUpdateMsg m;
    m.code = 'L';
    m.symbol = symbol;
    m.unread = InstrumentCode(s, FeedKind::FuturesLevel1);
    m.value = Wire(s, FeedKind::FuturesLevel1, s.previousClose);
    auto f = ComposeFieldUpdate(m);
    return f ? *f : std::string{};
}

bool CMarketFeed::HasNoPrints(const std::string& symbol) { return symbol.size() >= 4 && symbol.compare(2, 2, "ZZ") == 0; }

std::vector<std::string> CMarketFeed::DayPrintsHistory(char kind, const std::string& symbol, SymbolStatus status,
                                                       const std::vector<SimChartBar>& dayMinutes) {
    if (status != SymbolStatus::Known) return PrintsHistory(kind, symbol, status, 0);
    const bool futures = kind != '0';
    auto compose = futures ? ComposeFuturesPrintsHistory : ComposePrintsHistory;
    Symbol& s = State(symbol);
    const bool compact = kind == '2' && s.fractionCode;
    CPrintMsg m;
    m.symbol = symbol;
    m.exchange = !futures ? "Q" : compact ? std::string("C") + s.fractionCode : "Cg";
    std::vector<std::string> out;
    if (!HasNoPrints(symbol)) {
        // A generator of its own per symbol and minute: the day's prints do not take draws from
        // the live walk, and the same path always gives the same prints.
        std::vector<CPrintMsg> day;
        day.reserve(dayMinutes.size() * 8);
        for (const SimChartBar& b : dayMinutes) {
            std::mt19937_64 rng(Fnv1a(symbol) ^ (static_cast<uint64_t>(b.year * 10000 + b.month * 100 + b.day) << 20) ^
                                static_cast<uint64_t>(b.hour * 60 + b.minute));
            // A thin bar (out of hours: a few shares) has no more prints than shares; a bar
            // without volume has none.
            const int n = static_cast<int>(std::min<int64_t>(4 + static_cast<int64_t>(rng() % 9), b.volume));
            if (n <= 0) continue;
            // Distinct seconds, in order.
            std::vector<int> seconds(60);
            for (int i = 0; i < 60; ++i) seconds[static_cast<size_t>(i)] = i;
            std::shuffle(seconds.begin(), seconds.end(), rng);
            seconds.resize(static_cast<size_t>(n));
            std::sort(seconds.begin(), seconds.end());
            // Prices: open first, close last, the high and the low at two inner prints. Fewer
            // prints keep the close last, then the open, then the extreme farther from both.
            std::vector<double> prices(static_cast<size_t>(n));
            prices.front() = b.open;
            prices.back() = b.close;
            if (n >= 4) {
                for (int i = 1; i + 1 < n; ++i)
                    prices[static_cast<size_t>(i)] = b.low + (b.high - b.low) * static_cast<double>(rng() % 1001) / 1000.0;
                const size_t high = 1 + rng() % static_cast<size_t>(n - 2);
                size_t low = 1 + rng() % static_cast<size_t>(n - 3);
                if (low >= high) ++low;
                prices[high] = b.high;
                prices[low] = b.low;
            } else if (n == 3) {
                const bool highFarther = b.high - std::max(b.open, b.close) >= std::min(b.open, b.close) - b.low;
                prices[1] = highFarther ? b.high : b.low;
            }
            // Sizes adding up to the volume: round lots when the volume holds a lot for each
            // print (a bar too thin for one share each gets single shares).
            const int64_t lot = b.volume >= 100 * n ? 100 : 1;
            const int64_t units = b.volume / lot;
            std::vector<int64_t> sizes(static_cast<size_t>(n), 1);
            if (units >= n) {
                std::set<int64_t> cuts;
                while (static_cast<int>(cuts.size()) < n - 1)
                    cuts.insert(1 + static_cast<int64_t>(rng() % static_cast<uint64_t>(units - 1)));
                int64_t previous = 0;
                size_t i = 0;
                for (int64_t c : cuts) {
                    sizes[i++] = (c - previous) * lot;
                    previous = c;
                }
                sizes[i] = (units - previous) * lot + (b.volume - units * lot);
            }
            for (int i = 0; i < n; ++i) {
                CPrintMsg p = m;
                p.time = {static_cast<uint8_t>(b.hour), static_cast<uint8_t>(b.minute),
                          static_cast<uint8_t>(seconds[static_cast<size_t>(i)])};
                const double price = Snap(s, prices[static_cast<size_t>(i)]);
                p.price = compact ? CompactPrice(price, s.fractionCode) : price;
                p.size = sizes[static_cast<size_t>(i)];
                day.push_back(std::move(p));
            }
        }
        out.reserve(day.size() + 1);
        for (auto it = day.rbegin(); it != day.rend(); ++it) Add(out, compose(*it));
    }
    m.exchange = std::string(1, kMarkerEnd);
    Add(out, compose(m));
    return out;
}
