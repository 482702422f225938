#pragma once
// What the main server keeps of each account's alerts, and how it watches the market for the
// general ones.
//
// Requests (the client composes them; nothing in them is escaped):
//   "\x01W,g,<19 fields>\x03"  a general alert: account, name, crossed, locked, intraday high,
//       intraday low ('T'/'F'), volume threshold, up amount, up unit ('P' dollars, '%'), down
//       amount, down unit, 'T', price filter ('0' between, '1' above, '2' below), first bound
//       (upper), second bound (lower), NYSE, NNM, small cap, OTCBB ('T'/'F');
//   "\x01W,s,<19 fields>\x03"  a specific alert: account, name, symbol key, sound, message,
//       automatic order ('T'/'F'), price kind (0-4), condition (0-4), trigger price, value, unit,
//       quantity, route, order type, TIF, side (one byte, blank when none), order box, send
//       order ('T'/'F'), qualifier;
//   "\x01W,d,g,<account>,<name>\x03", "\x01W,d,s,<account>,<name>\x03"  a removal.
// The server keeps the rows by kind and name, a set of a name it holds replacing that row where
// it stands, and hands them back at every log-in as SRV_ALERT rows ("w,g,..." and "w,s,...")
// with the request's fields byte for byte. A request the client's composer could not have
// written, or one for another account than the session's, is refused (the caller counts it)
// and changes nothing.
//
// General alerts are evaluated on a fixed set of listed stocks priced by the feed: an event
// "\x01w,e,g,<kind>,<symbol>,<bid or price>,<ask>,<price>,<volume>\x03" (fields a kind does
// not use stay empty) when a stock the definition's filter admits (its exchanges and price
// bounds; a bound of 0 leaves that side open) meets one of its conditions: 'c' crossed and 'l'
// locked quotes, 'h' a new intraday high and 'w' a new low (with the price at it), 'r' the day's
// volume at the threshold, 'u' and 'd' the price up or down from the previous close by the amount
// or percentage. Each stock's condition is told once until it stops holding (a high or low again
// when it goes further), and each definition gets at most one event a period (the next one up to
// a quarter period later, so an account's alerts do not all fire at once).
//
// Socket-free and not thread-safe: the simulator's network thread holds them.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

inline constexpr size_t kAlertRowFields = 19;
// Alerts one account may hold, general and specific together; more are refused.
inline constexpr size_t kMaxAlertsPerAccount = 1000;

// One kept row: 'g' or 's' and its 19 fields, the account first.
struct SimAlertRow {
    char kind = 'g';
    std::vector<std::string> fields;
};

// A request as read: a set (the 19 fields) or a removal (account and name).
struct SimAlertRequest {
    bool remove = false;
    char kind = 'g';  // 'g' general, 's' specific
    std::string account;
    std::string name;
    std::vector<std::string> fields;
};
// nullopt (with the reason in `why`) for a frame that is not a request the client writes.
std::optional<SimAlertRequest> ReadAlertRequest(std::string_view frame, std::string& why);

// A general alert as the server evaluates it.
struct SimGeneralAlert {
    std::string name;
    bool crossed = false, locked = false, high = false, low = false;
    int64_t volume = 0;  // 0: no volume condition
    double up = 0, down = 0;  // 0: no such condition
    bool upPercent = false, downPercent = false;
    char filter = '0';  // '0' between, '1' above, '2' below
    double upper = 0, lower = 0;  // the first and second bound; 0 leaves that side open
    bool nyse = false, nnm = false, smallCap = false, otcbb = false;
    std::string row;  // the row's fields joined: a changed definition starts afresh
};
// From a kept 'g' row (19 fields, account first); nullopt when it does not read.
std::optional<SimGeneralAlert> ReadGeneralAlert(const std::vector<std::string>& fields);

// Each account's kept rows.
class CSimAlertStore {
public:
    // A configured row (fields without the account), kept as given.
    void Seed(const std::string& account, char kind, const std::vector<std::string>& fields);
    // A 'W' request from a session on `account` ("" before it has one). False (with the reason)
    // when it is refused; a removal of a name not held is no fault and changes nothing.
    bool OnRequest(const std::string& account, std::string_view frame, std::string& why);
    const std::vector<SimAlertRow>& Rows(const std::string& account) const;
    // The SRV_ALERT rows of the account's log-in, in the order kept.
    std::vector<std::string> LoginFrames(const std::string& account) const;
    // The account's general alerts that read.
    std::vector<SimGeneralAlert> GeneralAlerts(const std::string& account) const;

private:
    std::map<std::string, std::vector<SimAlertRow>> rows_;
};

// ---- the market the general alerts watch --------------------------------------------------------

enum class SimListing { Nyse, Nnm, SmallCap, Otcbb };
struct SimListedSymbol {
    std::string symbol;  // key, e.g. "USIBM"
    SimListing listing;
};
// NYSE and NASDAQ NNM stocks (those of the top lists), small caps and OTC bulletin board
// stocks (sub-dollar ones).
const std::vector<SimListedSymbol>& GeneralAlertUniverse();

struct SimSymbolQuote {
    double previousClose = 0, open = 0, high = 0, low = 0, last = 0;
    double bid = 0, ask = 0;
    int64_t volume = 0;
};

class CSimGeneralAlertScanner {
public:
    using Clock = std::chrono::steady_clock;
    using QuoteSource = std::function<SimSymbolQuote(const std::string& symbol)>;

    CSimGeneralAlertScanner(uint64_t seed, std::chrono::milliseconds period);

    // The events of `account`'s alerts that are due now: one for each alert whose period (and up
    // to a quarter more) has passed since its last event and whose filter admits a stock that newly meets one of its conditions. A new or
    // changed alert is due at once.
    std::vector<std::string> Scan(const std::string& account, const std::vector<SimGeneralAlert>& alerts,
                                  Clock::time_point now, const QuoteSource& quote);
    // One event of `alert` now, whatever its period and what it told before: a stock its filter
    // admits with a condition that holds (a high or low it reached today counts). nullopt when
    // the filter admits none or none meets a condition.
    std::optional<std::string> EventNow(const std::string& account, const SimGeneralAlert& alert,
                                        Clock::time_point now, const QuoteSource& quote);

private:
    struct Memory {
        std::string row;
        Clock::time_point due{};
        std::set<std::string> told;           // kind and symbol of conditions told and holding
        std::map<std::string, double> highs;  // the high or low last told, per symbol
        std::map<std::string, double> lows;
    };
    struct Candidate {
        char kind;
        std::string symbol;
        std::string fields[4];
        double level = 0;  // 'h' 'w': the price told
    };
    std::vector<Candidate> Candidates(const SimGeneralAlert& a, Memory* m, const QuoteSource& quote);
    static void Remember(Memory& m, const Candidate& c);
    Clock::time_point NextDue(Clock::time_point now);
    Memory& MemoryOf(const std::string& account, const SimGeneralAlert& a, Clock::time_point now);

    std::mt19937_64 rng_;
    std::chrono::milliseconds period_;
    std::map<std::pair<std::string, std::string>, Memory> memory_;  // account, name
};

// ---- the demo accounts ----
struct SimAccountBook;
// General alerts that the demo market keeps busy: gappers up on NYSE and NNM above $5, a
// sell-off of NNM and small caps between $10 and $150, new highs and lows on the NYSE, crossed
// and locked NNM quotes under $100, and volume of 500,000 on every exchange.
void AddDemoGeneralAlerts(SimAccountBook& book);
