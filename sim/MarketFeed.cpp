#include "sim/MarketFeed.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace {

// Nasdaq market makers and, among them, exchanges that quote as Level 1 participants.
constexpr const char* kMarketMakers[] = {"NITE", "GSCO", "MLCO", "SBSH", "ARCA", "NYSE", "CINN", "AMEX"};
constexpr int kMarketMakerCount = static_cast<int>(sizeof(kMarketMakers) / sizeof(kMarketMakers[0]));
// Orders per side of a book snapshot: more than the five levels a montage shows.
constexpr int kBookSnapshotOrders = 7;

double Cents(double v) { return std::round(v * 100.0) / 100.0; }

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

CTradeTime TradeTimeNow() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return {static_cast<uint8_t>(tm.tm_hour), static_cast<uint8_t>(tm.tm_min), static_cast<uint8_t>(std::min(tm.tm_sec, 59))};
}

CMarketFeed::CMarketFeed(uint64_t seed) : seed_(seed) {}

CMarketFeed::Symbol& CMarketFeed::State(const std::string& symbol) {
    auto it = symbols_.find(symbol);
    if (it != symbols_.end()) return it->second;
    Symbol s;
    s.rng.seed(seed_ ^ Fnv1a(symbol));
    s.previousClose = Cents(10.0 + static_cast<double>(s.rng() % 19000) / 100.0);
    s.open = Cents(s.previousClose + (static_cast<double>(s.rng() % 101) - 50.0) / 100.0);
    s.last = s.high = s.low = s.open;
    s.volume = static_cast<int64_t>(100 * (1000 + s.rng() % 9000));
    s.turnover = s.last * static_cast<double>(s.volume);
    return symbols_.emplace(symbol, std::move(s)).first->second;
}

void CMarketFeed::Walk(Symbol& s) {
    const int move = static_cast<int>(s.rng() % 7) - 3;  // -3..3 cents
    s.last = std::max(1.0, Cents(s.last + move / 100.0));
    s.high = std::max(s.high, s.last);
    s.low = std::min(s.low, s.last);
}

int64_t CMarketFeed::Size(Symbol& s, int lo, int hi) {
    return 100 * static_cast<int64_t>(lo + static_cast<int>(s.rng() % static_cast<uint64_t>(hi - lo + 1)));
}

double CMarketFeed::Bid(const Symbol& s, int level) const { return std::max(0.01, Cents(s.last - 0.01 * (level + 1))); }
double CMarketFeed::Ask(const Symbol& s, int level) const { return Cents(s.last + 0.01 * (level + 1)); }

std::pair<double, double> CMarketFeed::Inside(const std::string& symbol) {
    const Symbol& s = State(symbol);
    return {Bid(s, 0), Ask(s, 0)};
}

CMarketFeed::DayQuote CMarketFeed::Day(const std::string& symbol) {
    const Symbol& s = State(symbol);
    return {s.previousClose, s.open, s.last};
}

std::string CMarketFeed::Level1Record(const std::string& symbol, Symbol& s, bool complete, FeedKind kind) {
    CLevel1Msg m;
    m.complete = complete;
    m.symbol = symbol;
    // Futures: decimal prices ('g') and the futures class 'F', which the chart service needs to
    // know the contract's prices are plain decimals.
    m.exchange = kind == FeedKind::Level1 ? "Q" : kind == FeedKind::OptionLevel1 ? "O" : "CgF";
    m.last = s.last;
    m.bid = Bid(s, 0);
    m.ask = Ask(s, 0);
    m.bidSize = Size(s, 1, 20);
    m.askSize = Size(s, 1, 20);
    m.volume = s.volume;
    if (complete) {
        m.open = s.open;
        m.high = s.high;
        m.low = s.low;
        m.previousClose = s.previousClose;
        m.yearHigh = Cents(s.previousClose * 1.4);
        m.yearLow = Cents(s.previousClose * 0.6);
        m.peRatio = 18.5;
        m.yield = 1.2;
        m.eps = kind == FeedKind::FuturesLevel1 ? 0.25 : 2.4;
        m.dividend = 0.5;
        if (kind == FeedKind::FuturesLevel1) m.tickValue = 12.5;
        m.companyName = "SIM " + symbol;
        m.shortSaleCode = 'T';
        m.vwap = Cents(s.turnover / static_cast<double>(std::max<int64_t>(s.volume, 1)));
        m.status = "TUSD";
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
    return Snapshot(kind, symbol);
}

std::vector<std::string> CMarketFeed::Refusal(FeedKind kind, const std::string& symbol, char marker) {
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
        for (char side : {'B', 'A'}) {
            int level = 0;
            for (const char* mm : kMarketMakers) {
                CLevel2SnapshotMsg m;
                m.side = side;
                m.symbol = symbol;
                m.mmid = mm;
                m.price = side == 'B' ? Bid(s, level) : Ask(s, level);
                m.size = Size(s, 1, 10);
                if (kind == FeedKind::Level2) {
                    auto& quote = s.makerQuotes[mm];
                    (side == 'B' ? quote.first : quote.second) = m.price.value_or(0.0);
                }
                ++level;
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
        book.clear();
        for (bool bid : {true, false}) {
            for (int level = 0; level < kBookSnapshotOrders; ++level) {
                Order o{std::to_string(s.nextReference++), bid, bid ? Bid(s, level) : Ask(s, level), Size(s, 1, 10)};
                CEcnBookSnapshotMsg m;
                m.book = EcnSnapshotType(kind);
                m.side = bid ? 'B' : 'A';
                m.symbol = symbol;
                m.reference = o.reference;
                m.price = o.price;
                m.shares = o.shares;
                if (m.book == 'O') m.f4 = "0";
                Add(out, ComposeEcnBookSnapshot(m));
                book.push_back(std::move(o));
            }
        }
        CEcnBookSnapshotMsg m;
        m.book = EcnSnapshotType(kind);
        m.symbol = symbol;
        m.reference = end;
        Add(out, ComposeEcnBookSnapshot(m));
        break;
    }
    case FeedKind::AdapBook:
        for (char side : {'B', 'A'}) {
            for (int level = 0; level < 5; ++level) {
                CBookLevelMsg m;
                m.snapshot = true;
                m.side = side;
                m.symbol = symbol;
                m.level = level;
                m.price = side == 'B' ? Bid(s, level) : Ask(s, level);
                m.size = Size(s, 1, 10);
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
    case FeedKind::NyseBook: {
        auto& book = s.books[kind];
        book.clear();
        for (bool bid : {true, false}) {
            for (int level = 0; level < kBookSnapshotOrders; ++level) {
                Order o{"N" + std::to_string(s.nextReference++), bid, bid ? Bid(s, level) : Ask(s, level), Size(s, 1, 10)};
                CNyseBookSnapshotMsg m;
                m.side = bid ? 'B' : 'A';
                m.symbol = symbol;
                m.reference = o.reference;
                m.price = o.price;
                m.shares = o.shares;
                Add(out, ComposeNyseBookSnapshot(m));
                book.push_back(std::move(o));
            }
        }
        CNyseBookSnapshotMsg m;
        m.symbol = symbol;
        m.reference = end;
        Add(out, ComposeNyseBookSnapshot(m));
        break;
    }
    case FeedKind::FuturesDepth:
        for (int level = 0; level < 5; ++level) {
            CFuturesDepthSnapshotMsg m;
            m.level = level;
            m.symbol = symbol;
            m.bidPrice = Bid(s, level);
            m.bidSize = Size(s, 1, 5) / 100;
            m.askPrice = Ask(s, level);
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
    return out;
}

std::string CMarketFeed::EcnUpdate(FeedKind kind, const std::string& symbol, Symbol& s, uint64_t step) {
    auto& book = s.books[kind];
    CEcnBookMsg m;
    m.symbol = symbol;
    m.book = EcnName(kind);
    int action = static_cast<int>(step % 4);
    if (action >= 2 && book.empty()) action = 0;
    if (action < 2 && book.size() >= 12) action = 3;
    if (action < 2) {
        const bool bid = action == 0;
        Order o{std::to_string(s.nextReference++), bid, bid ? Bid(s, static_cast<int>(s.rng() % 3)) : Ask(s, static_cast<int>(s.rng() % 3)),
                Size(s, 1, 10)};
        m.action = bid ? 'B' : 'S';
        m.price = o.price;
        m.shares = o.shares;
        m.reference = o.reference;
        book.push_back(std::move(o));
    } else {
        const size_t i = static_cast<size_t>(s.rng() % book.size());
        Order& o = book[i];
        m.reference = o.reference;
        m.side = o.bid ? 'B' : 'S';
        if (action == 2) {
            m.action = 'R';
            o.price = o.bid ? Bid(s, static_cast<int>(s.rng() % 3)) : Ask(s, static_cast<int>(s.rng() % 3));
            o.shares = Size(s, 1, 10);
            m.price = o.price;
            m.shares = o.shares;
        } else {
            m.action = 'X';
            m.price = o.price;
            m.shares = 0;  // removed
            book.erase(book.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    auto f = ComposeEcnBook(m);
    return f ? *f : std::string{};
}

std::string CMarketFeed::Update(FeedKind kind, const std::string& symbol, uint64_t step) {
    Symbol& s = State(symbol);
    Walk(s);
    std::optional<std::string> f;
    switch (kind) {
    case FeedKind::Level1:
    case FeedKind::OptionLevel1:
    case FeedKind::FuturesLevel1:
        switch (step % 4) {
        case 0: {
            CTradeMsg m;
            m.subKind = '2';
            m.symbol = symbol;
            m.marketCentre = kind == FeedKind::Level1 ? "Q" : "O";
            m.price = s.last;
            m.size = Size(s, 1, 10);
            s.volume += *m.size;
            s.turnover += s.last * static_cast<double>(*m.size);
            m.time = TradeTimeNow();
            m.cumulativeVolume = s.volume;
            f = ComposeTrade(m);
            break;
        }
        case 1: {
            CBidAskMsg m;
            m.symbol = symbol;
            m.condition = "RQ";
            m.bid = Bid(s, 0);
            m.bidSize = Size(s, 1, 20);
            m.ask = Ask(s, 0);
            m.askSize = Size(s, 1, 20);
            f = ComposeBidAsk(m);
            break;
        }
        case 2: {
            static constexpr char kCodes[] = {'A', 'E', 'F', 'V', 'W'};
            CFieldUpdateMsg m;
            m.code = kCodes[(step / 4) % 5];
            m.symbol = symbol;
            m.unread = "0";
            switch (m.code) {
            case 'A': m.value = s.last; break;
            case 'E': m.value = s.high; break;
            case 'F': m.value = s.low; break;
            case 'V': m.value = static_cast<double>(s.volume); break;
            default: m.value = Cents(s.turnover / static_cast<double>(std::max<int64_t>(s.volume, 1))); break;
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
        CMmQuoteMsg m;
        m.symbol = symbol;
        m.mmid = kMarketMakers[step % kMarketMakerCount];
        // A maker whose quote the walk has crossed moves first, as real makers would.
        for (const auto& [mmid, quote] : s.makerQuotes)
            if (quote.first >= Ask(s, 0) || quote.second <= Bid(s, 0)) {
                m.mmid = mmid;
                break;
            }
        m.bid = Bid(s, static_cast<int>(s.rng() % 3));
        m.bidSize = Size(s, 1, 10);
        m.ask = Ask(s, static_cast<int>(s.rng() % 3));
        m.askSize = Size(s, 1, 10);
        if (kind == FeedKind::Level2) s.makerQuotes[m.mmid] = {m.bid.value_or(0.0), m.ask.value_or(0.0)};
        f = ComposeMmQuote(m);
        break;
    }
    case FeedKind::IsldBook:
    case FeedKind::ArcaBook:
    case FeedKind::IncaBook:
        return EcnUpdate(kind, symbol, s, step);
    case FeedKind::AdapBook: {
        CBookLevelMsg m;
        m.side = step % 2 ? 'A' : 'B';
        m.symbol = symbol;
        m.level = static_cast<int>((step / 2) % 5);
        m.price = m.side == 'B' ? Bid(s, m.level) : Ask(s, m.level);
        m.size = Size(s, 1, 10);
        f = ComposeBookLevel(m);
        break;
    }
    case FeedKind::NyseBook: {
        auto& book = s.books[kind];
        CNyseBookMsg m;
        m.symbol = symbol;
        m.unread = "0";
        if (book.empty() || step % 3 == 0) {
            const bool bid = step % 2 == 0;
            Order o{"N" + std::to_string(s.nextReference++), bid, bid ? Bid(s, 1) : Ask(s, 1), Size(s, 1, 10)};
            m.side = bid ? '1' : '2';
            m.price = o.price;
            m.shares = o.shares;
            m.reference = o.reference;
            book.push_back(std::move(o));
            if (book.size() > 12) book.erase(book.begin());
        } else {
            Order& o = book[static_cast<size_t>(s.rng() % book.size())];
            o.shares = Size(s, 1, 10);
            m.side = o.bid ? '1' : '2';
            m.price = o.price;
            m.shares = o.shares;
            m.reference = o.reference;
        }
        f = ComposeNyseBook(m);
        break;
    }
    case FeedKind::FuturesDepth: {
        CFuturesDepthMsg m;
        m.sides = '3';
        m.symbol = symbol;
        m.level = static_cast<int>(step % 5);
        m.bidPrice = Bid(s, m.level);
        m.bidSize = Size(s, 1, 5) / 100;
        m.askPrice = Ask(s, m.level);
        m.askSize = Size(s, 1, 5) / 100;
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
    const CTradeTime now = TradeTimeNow();
    for (int i = 0; i < std::clamp(count, 0, 1000); ++i) {
        Walk(s);
        m.exchange = futures ? "Cg" : "Q";
        m.time = now;
        m.price = s.last;
        m.size = futures ? Size(s, 1, 5) / 100 : Size(s, 1, 10);
        Add(out, compose(m));
    }
    m = CPrintMsg{};
    m.symbol = symbol;
    m.exchange = std::string(1, kMarkerEnd);
    Add(out, compose(m));
    return out;
}
