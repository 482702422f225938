#pragma once
// The market data of the simulated servers: a seeded random walk per symbol and, for each
// data kind a client can subscribe, the frames of its snapshot, of its updates and of its
// answer for an unknown or refused symbol. Frames are composed with the wire core's
// composers, so they read back with its readers.
//
// Not thread-safe: one feed belongs to the simulator's network thread.
#include <algorithm>
#include <array>
#include <cstdint>
#include <ctime>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "net/MarketData.h"
#include "net/ServerFrame.h"
#include "sim/ChartPacking.h"
#include "sim/OptionSeries.h"
#include "sim/SimEuroFeed.h"

enum class FeedKind {
    Level1,         // main 'A,1': '6' snapshot; '2', '3', '4', '6' updates
    Level2,         // main 'A,2': 'J' snapshot; 'P' updates
    IsldBook,       // main 'A,3': 'K' snapshot; 'B', 'S', 'R', 'X' updates of "ISLD"
    ArcaBook,       // main 'A,4': 'N' snapshot; the same for "ARCA"
    IncaBook,       // main 'A,5': 'O' snapshot; the same for "INCA"
    AdapBook,       // main 'A,6': 'G' snapshot; '8' updates
    NyseBook,       // main 'A,7': 'H' snapshot; '9' updates
    OptionLevel2,   // option 'A,2': 'H' snapshot; 'P' updates
    OptionLevel1,   // option 'A,3': as Level1
    FuturesLevel1,  // option 'A,5': as Level1
    FuturesDepth,   // option 'A,6': 'J' snapshot; '8' updates
};

// The kind a subscription digit stands for on a server; nullopt when the server has none.
std::optional<FeedKind> FeedKindOf(ServerConnection server, char kindDigit);
const char* FeedKindName(FeedKind k);

enum class SymbolStatus { Known, Unknown, Refused };

class CMarketFeed {
public:
    // Level I's field 1 of an option: listed on 'C', two decimals, the class 'O' third.
    static constexpr const char* kOptionCode = "C2O";
    explicit CMarketFeed(uint64_t seed);

    // The frames that answer a subscription: the snapshot for a known symbol, the marker
    // answer ('*' unknown, '$' refused) otherwise.
    std::vector<std::string> Subscribed(FeedKind kind, const std::string& symbol, SymbolStatus status);
    // The next update of a subscription; consecutive calls cycle through the kind's frames.
    std::string Update(FeedKind kind, const std::string& symbol, uint64_t step);
    // Answer of a prints-history request: `count` prints and the end marker ('I' for stocks on
    // the main server, 'W' on the option server), or the marker answer alone.
    std::vector<std::string> PrintsHistory(char kind, const std::string& symbol, SymbolStatus status, int count = 5);
    // Answer of a prints-history request with the day so far: the prints along `dayMinutes`, the
    // one-minute bars of the symbol's newest trading day as the chart server sends them (oldest
    // first). Each minute has 4 to 12 prints (no more than its shares) at distinct seconds: the
    // first at the bar's open, the last at its close, one at its high and one at its low, the
    // rest in between, their sizes adding up to the bar's volume. Newest first (as
    // PrintsHistory), then the end marker. A symbol with no prints yet answers the end marker
    // alone; a fraction-priced future's prints are on its grid and compact on the option
    // server's futures history.
    std::vector<std::string> DayPrintsHistory(char kind, const std::string& symbol, SymbolStatus status,
                                              const std::vector<SimChartBar>& dayMinutes);
    // A listing that has not traded yet today: "ZZ" after the market code ("USZZTOP"), the same
    // symbols the chart server keeps no history for. The feed still quotes and trades it live.
    static bool HasNoPrints(const std::string& symbol);
    // Every `n`th live trade of a subscription (0: none) is a bad print: 3% off the market,
    // alternately above and below, which moves neither the walk nor the quotes, so a chart's
    // bad-tick filter has something to refuse.
    void SetBadPrintEvery(int n) { badPrintEvery_ = std::max(n, 0); }
    // The inside market of a symbol now, where orders fill and what Level I sends: the walk's
    // price a cent either side, improved by any maker or book quote that stands better.
    std::pair<double, double> Inside(const std::string& symbol);
    // The last subscription of `kind` to `symbol` is gone: its makers, orders or levels no
    // longer hold the walk.
    void Unsubscribed(FeedKind kind, const std::string& symbol);
    // A book message of another ECN (`code`, e.g. "ISLD" on an ARCA subscription) for the same
    // symbol: an add of an order (reference "F<n>") that no book of the subscribed ECN holds,
    // which its book windows must not show. The caller sends it only where no book of `code` is
    // fed, so no window that takes `code` sees it.
    std::string ForeignEcnUpdate(const std::string& symbol, const std::string& code);
    // The day of a symbol so far: previous close, open and last price (the chart history ends
    // here), the day's high and low and its volume.
    struct DayQuote {
        double previousClose = 0, open = 0, last = 0;
        double high = 0, low = 0;
        int64_t volume = 0;
    };
    DayQuote Day(const std::string& symbol);
    // Liquid symbols (keys as subscribed, e.g. "USMSFT") walk in trends: a few seconds up, then
    // a few down, so a price a few cents away is reached in seconds rather than minutes. Set
    // before the symbols are first used.
    void SetLiquidSymbols(std::set<std::string> symbols) { liquid_ = std::move(symbols); }
    // The walk of `symbol` heads for `price` (on its grid, within its range) at one to three
    // ticks an update, as far as the standing quotes let it, and walks on from there; 0 stops
    // the steering. Options follow their underlying and are not steered.
    void SteerTo(const std::string& symbol, double price);
    // A trade that no subscription is told of (the rest of the market moving): one step of the
    // walk and a print's shares on the day's volume.
    void TradeUnseen(const std::string& symbol);

    // Futures whose symbol (after a "US" market code) begins "ZB", "ZN" or "ZF" are priced in
    // fractions: 32nds ('c'), quarter 32nds ('e') and half 32nds ('d'). 0 for any other symbol.
    static char FractionCodeOf(const std::string& symbol);
    // The futures contracts the simulated exchanges list: CME ('C': ES, NQ) and CBOT ('O': YM,
    // ZB, ZN, ZF). A decimal contract is its root, a month letter and one or two year digits
    // ("USESZ6", "\ESZ6", "ESZ6"); the fraction roots keep their prefix rule above.
    struct FuturesContract {
        const char* root;
        const char* description;
        char exchange;       // descriptor character 0: 'C' CME, 'O' CBOT
        double tick;         // price step
        double tickValue;    // money per tick
        double maintenance;  // exchange margins per contract
        double initial;
        double startLevel;   // where a decimal contract's day starts (0: the fraction rule)
    };
    static const FuturesContract* FuturesContractOf(const std::string& symbol);
    // One walk per contract whichever way the key is written: "\ESZ6" and "US\ESZ6" are
    // "USESZ6". Other symbols stay as they are.
    static std::string FeedKey(const std::string& symbol);
    // A new trading day for a futures contract: the last price becomes the previous close,
    // the day's values and volume start again, and the field update 'L' that tells a futures
    // Level I subscriber so (value: the new previous close).
    std::string NewTradingDay(const std::string& symbol);
    // Level I field 25 of a complete snapshot: 'T' and the currency of the symbol's market
    // ("DE", "FR" EUR, "JP" JPY, "GB" GBP, "CA" CAD, "HK" HKD; anything else USD).
    static std::string Level1Status(const std::string& symbol);
    // PENY, CENT and DIME trade below one dollar.
    static bool IsSubDollar(const std::string& symbol);
    // The three indices the info bar shows ("USINDUA$", "USCOMP", "USINX$") start near their
    // real levels (about 44,000, 19,000 and 6,000); 0 for any other symbol.
    static double IndexStartLevel(const std::string& symbol);
    // A price on a fraction grid in the compact notation the server sends (105.5 under 'c' is
    // 10516), as a number the composers print without decimals.
    static double CompactPrice(double value, char code);

    // ---- options (OptionSeries.h) ----
    // Takes `key` as an option series when it is written as one; from then on its Level I,
    // montage and inside are the option's, priced from its underlying's walk (intrinsic plus
    // time value), in contracts. False for any other key, which stays an ordinary symbol, and
    // for a key already quoted as a stock, which stays that stock.
    bool AsOption(const std::string& key);
    bool IsOption(const std::string& key) const { return options_.count(key) != 0; }
    std::optional<SimOptionSeries> OptionSeriesOf(const std::string& key) const;
    // The option's theoretical value now; 0 for a key that is not an option.
    double OptionValue(const std::string& key);
    // The chain answer: an 'O' row for the call and the put of each asked strike of each asked
    // expiration (expirations in order, strikes ascending, the call first), each carrying the
    // option's Level I fields 1 to 19, then the end row '@'. An unknown or refused underlying
    // gets the one row '*' or '$'.
    std::vector<std::string> OptionChain(const SimChainRequest& request, SymbolStatus status);
    // The five exchanges of an option's montage, as their MMIDs go out.
    static constexpr int kOptionExchanges = 5;
    static const std::array<const char*, kOptionExchanges>& OptionExchanges();

private:
    struct Order {
        std::string reference;
        bool bid = true;
        double price = 0;  // 0 for an INCA opening order, which has no price yet
        int64_t shares = 0;
        bool opening = false;  // INCA: an opening order, sent with the price text "OPNG"
        char routed = '0';     // INCA: 'T' routed away
        char sizeCode = '0';   // INCA: '1'-'9', 'a'-'e', 'F'; '0' none
    };
    static constexpr int kLevels = 5;
    struct Levels {  // ADAP book and futures depth: rows 0..4 as last sent
        double bid[kLevels] = {};
        double ask[kLevels] = {};
        // ADAP: each row's size as last sent (0 before one was); a later snapshot repeats it.
        int64_t bidSize[kLevels] = {};
        int64_t askSize[kLevels] = {};
    };
    // Every quote a subscription was sent stays on the right side of the walk's price: bids at
    // or below it, asks at or above it. The walk never passes a standing quote, and a new quote
    // is made a cent or more away from the price, so no two quotes of a symbol ever cross.
    struct Symbol {
        std::mt19937_64 rng;
        // Fraction-priced futures ('b'..'e') walk on their fraction grid and send compact
        // prices on futures Level I; 0 for decimal prices.
        char fractionCode = 0;
        double tick = 0.01;
        // A listed futures contract: prices on its tick grid, its product record's values.
        const FuturesContract* contract = nullptr;
        bool onGrid = false;  // prices step by `tick` rather than by cents
        double lowest = 1.0, highest = 1e9;  // where the walk stays (sub-dollar symbols: 0.01..0.98)
        double previousClose = 0, open = 0, high = 0, low = 0, last = 0;
        int64_t volume = 0;
        double turnover = 0;  // sum of price * size, for the VWAP
        uint64_t nextReference = 1;
        std::map<FeedKind, std::vector<Order>> books;  // ECN and NYSE books
        std::map<FeedKind, std::map<std::string, std::pair<double, double>>> makers;  // MMID: bid, ask
        std::map<FeedKind, Levels> levels;
        std::map<FeedKind, std::pair<double, double>> level1;  // bid, ask last sent
        // NYSE: the last non-zero price of a "-1" marker entry per side (0 bid, 1 ask), which a
        // marker entry of price 0 stands for.
        double nyseMarker[2] = {0, 0};
        uint64_t nextForeign = 1;
        bool liquid = false;  // walks in trends
        int trend = 0;        // +1 up, -1 down
        int trendSteps = 0;   // steps left in the trend
        double center = 0;    // where the swings turn about
        double steer = 0;     // a price the walk heads for (SteerTo); 0 none
    };

    Symbol& State(const std::string& symbol);
    static double Snap(const Symbol& s, double v);  // onto the symbol's price grid
    void Walk(Symbol& s);                    // one step of the last price, within the standing quotes
    // Best standing bid (0 when none) and ask (a large number when none). Level I's own quote
    // holds the walk too, but not the next Level I quote.
    static std::pair<double, double> Standing(const Symbol& s, bool withLevel1);
    static std::pair<double, double> InsideOf(const Symbol& s);
    std::map<std::string, std::pair<double, double>>& Makers(Symbol& s, FeedKind kind);
    Levels& LevelsOf(Symbol& s, FeedKind kind);
    int64_t Size(Symbol& s, int lo, int hi);  // a random round lot count
    // A stock print's size: mostly round lots of 100 to 1,000, one in eight an odd lot (1 to 99
    // shares), one in sixteen a block (10,000 to 50,000), so a minimum-size filter has work.
    // One draw, as Size takes, so the walk's sequence stays what it was.
    int64_t StockPrintSize(Symbol& s);
    double Bid(const Symbol& s, int level) const;
    double Ask(const Symbol& s, int level) const;

    std::vector<std::string> Snapshot(FeedKind kind, const std::string& symbol);
    std::vector<std::string> Refusal(FeedKind kind, const std::string& symbol, char marker);
    double Vwap(const Symbol& s) const { return Snap(s, s.turnover / static_cast<double>(std::max<int64_t>(s.volume, 1))); }
    // Level I prices as sent: compact fraction text for a fraction-priced future, else decimal.
    static char CompactCode(const Symbol& s, FeedKind kind);
    static std::optional<double> Wire(const Symbol& s, FeedKind kind, double price);
    static std::string InstrumentCode(const Symbol& s, FeedKind kind);  // field 1 of Level I frames
    std::string Level1Record(const std::string& symbol, Symbol& s, bool complete, FeedKind kind);
    std::string EcnUpdate(FeedKind kind, const std::string& symbol, Symbol& s, uint64_t step);
    std::string NyseUpdate(const std::string& symbol, Symbol& s, uint64_t step);
    Order NewIncaOrder(Symbol& s, bool bid, bool opening);

    // An option: its day and its montage. Each exchange quotes a number of ticks outside the
    // inside made from the value now (at least one of them at the inside on each side); a
    // montage update re-sends first an exchange whose quote the value has moved, so a client's
    // montage catches up one exchange an update.
    struct OptionQuote {
        int bidTicks = 0, askTicks = 0;
        int64_t bidSize = 0, askSize = 0;
        double sentBid = -1, sentAsk = -1;
    };
    struct Option {
        SimOptionSeries series;
        std::time_t close = 0;  // the expiration's close
        std::mt19937_64 rng;
        double previousClose = 0, open = 0, high = 0, low = 0, last = 0;
        int64_t volume = 0, openInterest = 0;
        std::array<OptionQuote, kOptionExchanges> montage;
    };
    Option* OptionOf(const std::string& key);
    double Value(Option& o);
    // The model quote of exchange `e` now, and the best of all five.
    std::pair<double, double> ExchangeQuote(Option& o, int e);
    std::pair<double, double> OptionInside(Option& o);
    int BestExchange(Option& o, bool bid);
    std::string OptionLevel1Record(Option& o);  // the full record
    std::vector<std::string> OptionSnapshot(FeedKind kind, Option& o);
    std::string OptionUpdate(FeedKind kind, Option& o, uint64_t step);

    // European keys (SimEuroFeed.cpp): the day's start on a euro tick, Level I as the European
    // boxes read it and the European five-level book on "A,6".
    void EuroStart(Symbol& s);
    std::vector<std::string> EuroSnapshot(FeedKind kind, const std::string& symbol, Symbol& s);
    std::string EuroUpdate(FeedKind kind, const std::string& symbol, Symbol& s, uint64_t step);
    std::vector<std::string> EuroBookRefusal(const std::string& symbol, char marker);
    std::string EuroLevel1Record(const std::string& symbol, Symbol& s, bool complete);
    std::string EuroBookUpdate(const std::string& symbol, Symbol& s, uint64_t step);
    SimEuroBook& EuroBookOf(const std::string& symbol, Symbol& s);
    int64_t EuroSize(Symbol& s);
    std::map<std::string, SimEuroBook> euroBooks_;

    uint64_t seed_;
    int badPrintEvery_ = 0;
    std::set<std::string> liquid_;
    std::map<std::string, Symbol> symbols_;
    std::map<std::string, Option> options_;
};

// A trade time from the local clock now, and `seconds` before now.
CTradeTime TradeTimeNow();
CTradeTime TradeTimeAgo(int seconds);
