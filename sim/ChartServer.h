#pragma once
// The simulated chart server's history: it reads the chart requests of the client, makes the
// bars of a symbol and answers with SRV_CHART_DATA frames (sim/ChartPacking.h).
//
// Bars are deterministic per symbol and market day. A symbol's daily closes walk back from the
// previous close the live feed quotes for it, and each day's one-minute path runs from that
// day's open to its close (today: from the feed's open to its last price, up to the market
// clock), so minute, thirty-minute and daily bars, the prior-day message and the live feed
// agree. Trading days are Monday to Friday, 09:30 to 16:00 (390 one-minute bars); a bar is
// stamped with the minute it starts.
//
// Not thread-safe: one object belongs to the simulator's network thread.
#include <ctime>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "sim/ChartPacking.h"

// A chart-server request: "A,1,1,KEY" minute, "A,8,0,KEY,YYYYMMDD,HH:MM" minute from that
// minute on, "A,9,0,KEY" thirty-minute, "A,A,0,KEY,YYYYMMDD,HH:MM" thirty-minute from that
// bar on, "A,2,0,KEY" daily, "A,F,1,<letter>..." composite (with ",YYYYMMDD,HH:MM:SS" an update).
struct SimChartRequest {
    char code = '1';  // '1', '8', '9', 'A', '2' or 'F'
    std::string key;  // the history key as sent ("USQQQ", "US.XYZ...", "US\ESZ6") or the composite key
    bool hasFrom = false;
    int fromDate = 0;    // YYYYMMDD
    int fromMinute = 0;  // hour * 60 + minute
    // Composite only.
    char letter = 'N';         // 'N' last, 'B' bid, 'S' ask, 'V' VWAP, 'W' VWAP spread
    std::string ticker;        // the chart's own ticker ("sUSQQQ")
    std::string otherTicker;   // the spread's other ticker, empty for one ticker
    double multiplier1 = 1;    // of the other ticker
    double multiplier2 = 1;    // of the own ticker
    int barSeconds = 60;
};

// Reads one request frame (SOH..ETX); nullopt for anything that is not a chart request.
std::optional<SimChartRequest> ReadChartRequest(std::string_view frame);

// The key the client keeps for a history key: the separator after the market code ('.' of an
// option, '\' of a futures key) taken out.
std::string ChartPlainKey(std::string_view historyKey);

// The VWAP range request "H<kind digit><key>,YYYYMMDD,HHMMSS,YYYYMMDD,HHMMSS" (kind 1 stock,
// 2 futures): the start and end as YYYYMMDDHHMMSS numbers.
struct SimVwapRequest {
    int kindDigit = 1;
    std::string key;
    long long from = 0;
    long long to = 0;
};
// Reads one VWAP request frame (SOH..ETX); nullopt for anything else.
std::optional<SimVwapRequest> ReadVwapRequest(std::string_view frame);

// What the live feed quotes for a symbol today.
struct SimDayQuote {
    double previousClose = 0, open = 0, last = 0;
};

// The candle demonstration symbol: its daily bars carry a bearish key reversal, a shooting
// star and a bullish engulfing pair (the engulfing bar's number) at these numbers of bars
// back from the newest daily bar (0 = the newest).
inline constexpr const char* kSimCandleDemoSymbol = "USCNDL";
inline constexpr int kSimCandleReversalBack = 55, kSimShootingStarBack = 40, kSimEngulfingBack = 15;

struct SimChartConfig {
    // Keys (plain form) answered '*' no data. Keys whose symbol begins "ZZ" after the two-letter
    // market code ("USZZTOP", "US.ZZ...") have no history either, although the feed quotes them.
    std::set<std::string> unknownSymbols;
    std::set<std::string> refusedSymbols;  // answered '$'
    int minuteDays = 5;
    int thirtyDays = 20;
    int dailyBars = 250;
    int compositeDays = 2;
};

class CSimChartServer {
public:
    using QuoteSource = std::function<SimDayQuote(const std::string& plainKey)>;
    CSimChartServer(SimChartConfig config, QuoteSource quotes);

    // The reply frames of a request at market time `now`, the end marker last.
    std::vector<std::string> Answer(const SimChartRequest& request, const std::tm& now);

    // The bars behind the replies (plain key), oldest first.
    std::vector<SimChartBar> MinuteBars(const std::string& key, const std::tm& now);
    // The minute bars of the newest day the minute history holds: today's so far, or before
    // today's open (and at a weekend) the last session's whole day. The day's prints follow it.
    std::vector<SimChartBar> DayPath(const std::string& key, const std::tm& now);
    std::vector<SimChartBar> ThirtyBars(const std::string& key, const std::tm& now);
    std::vector<SimChartBar> DailyBars(const std::string& key, const std::tm& now);
    // The last daily bar (the previous trading day), whose close is the feed's previous close.
    SimChartBar PriorDay(const std::string& key, const std::tm& now);

    // SRV_CHART_CONTROL: SOH ']' key, a status field, then 16 numbers in four groups of four
    // (open, high, low, close): today so far, the previous day, the previous week, the last 20
    // trading days. nullopt for a key without history.
    std::optional<std::string> PriorDayFrame(const std::string& key, const std::tm& now);

    // The answer to a VWAP range request: SOH 'h', the kind digit, then the key, the volume
    // traded in the range and the VWAP of the one-minute bars that start in it (each bar's
    // volume at its typical price), ETX. The VWAP is empty when nothing traded in the range
    // or the symbol has no history.
    std::string VwapReply(const SimVwapRequest& request, const std::tm& now);

    // '*' no data, '$' refused, 0 known.
    char StatusOf(const std::string& plainKey) const;

private:
    struct Day {
        int date = 0;  // YYYYMMDD
        int year = 0, month = 0, day = 0;
        double open = 0, close = 0;
    };
    std::vector<Day> Days(const std::string& key, const std::tm& now, int count);
    std::vector<SimChartBar> DayMinutes(const std::string& key, const Day& d, int bars);
    std::vector<SimChartBar> Intraday(const std::string& key, const std::tm& now, int days);
    std::vector<std::string> Composite(const SimChartRequest& r, const std::tm& now);

    SimChartConfig cfg_;
    QuoteSource quotes_;
};
