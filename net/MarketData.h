#pragma once
// The market-data messages of the main server (tag '1') and the option server (tag '2'):
// a plain record per kind, a reader (frame -> record) and a composer (record -> frame) so the
// client, the simulated servers and the tests share one definition.
//
// Readers take one whole frame, SOH to ETX, as the receive ring holds it. A frame that is not
// SOH..ETX of the expected type, longer than a ring slot, with too few fields, with a
// non-number where a number belongs or with a value outside its range is rejected: the reader
// returns false and MarketDataRejects() counts it. An empty field carries no value (nullopt).
// Text fields are cut to their width (symbols and order references 19 characters, other texts
// 63). Prices are the numbers as sent: a futures contract with a fraction code (Level I f1's
// second character 'b'..'f') sends fraction notation, which its windows convert.
//
// Composers return nullopt when a text holds a comma, SOH, ETX or another control byte, or a
// value is out of range (a level outside 0..4, a time past 23:59:59).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

inline constexpr size_t kSymbolWidth = 19;
inline constexpr size_t kTextWidth = 63;

uint64_t MarketDataRejects();

// Markers in the first character of a field.
inline constexpr char kMarkerUnknownSymbol = '*';
inline constexpr char kMarkerNotPermitted = '$';
inline constexpr char kMarkerEnd = '@';
// 0 when `field` does not start with one of the three markers.
char MarkerOf(std::string_view field);

// Time of a trade: three bytes, each the value plus 45.
struct CTradeTime {
    uint8_t hour = 0, minute = 0, second = 0;
    bool operator==(const CTradeTime&) const = default;
};

// '2' SRV_TRADE, main and option server.
struct CTradeMsg {
    char subKind = '2';  // '1': size is the day's cumulative volume; '2': size of this trade
    std::string symbol;
    std::string marketCentre;
    std::optional<double> price;
    std::optional<int64_t> size;             // f3
    CTradeTime time;
    std::optional<int64_t> cumulativeVolume;  // f5, sub-kind '2' only

    // The print's size and the day's volume given the volume known before this trade.
    int64_t PrintSize(int64_t previousVolume) const;
    int64_t Volume(int64_t previousVolume) const;
};

// '3' SRV_BIDASK.
struct CBidAskMsg {
    std::string symbol;
    std::string condition;
    std::optional<double> bid;
    std::optional<int64_t> bidSize;
    std::optional<double> ask;
    std::optional<int64_t> askSize;
};

// '4' SRV_FIELD_UPDATE. Codes: 'G' open, 'E' high, 'F' low, 'I' previous close, 'A'/'J' last,
// 'W' VWAP, 'V' volume, 'L' (futures).
struct CFieldUpdateMsg {
    char code = 'A';
    std::string symbol;
    std::string unread;  // f1
    std::optional<double> value;
};

// '6' SRV_LEVEL1. `complete` when the byte before ETX is 0x04 (all 26 fields present);
// otherwise a partial update in which empty or 0 values of f2..f11 mean "unchanged".
struct CLevel1Msg {
    static constexpr int kFieldCount = 26;
    bool complete = false;
    std::string symbol;        // f0
    std::string exchange;      // f1: first char exchange code or marker; second the fraction code
    std::optional<double> open, high, low, previousClose, last, bid, ask;  // f2..f8
    std::optional<int64_t> bidSize, askSize, volume;                       // f9..f11
    std::optional<double> yearHigh, yearLow;                               // f12, f13
    std::string f14;
    std::optional<double> peRatio;     // f15; futures: maintenance margin
    std::optional<double> yield;       // f16; futures: initial margin
    std::optional<double> eps;         // f17; futures with decimal prices: tick size
    std::optional<double> dividend;    // f18
    std::optional<double> tickValue;   // f19 (futures)
    std::string companyName;           // f20, UTF-8 (code page 932 on the wire)
    std::string f21, f22;
    char shortSaleCode = 0;            // f23
    std::optional<double> vwap;        // f24
    std::string status;                // f25: optional 'T'/'F', then the currency

    char Marker() const { return MarkerOf(exchange); }  // '*', '$' (or 0)
    // 'b'..'f' for a futures contract with fraction prices, else 0.
    char FractionCode() const;
    // The currency of f25 without a leading 'T' or 'F'.
    std::string Currency() const;
};

// 'J' SRV_LEVEL2_SNAPSHOT (main) and 'H' SRV_OPTION_LEVEL2_SNAPSHOT (option).
struct CLevel2SnapshotMsg {
    char side = 'B';  // 'B' bid, 'A' ask
    std::string symbol;
    std::string mmid;  // or a marker text
    std::optional<double> price;
    std::optional<int64_t> size;
    char Marker() const { return MarkerOf(mmid); }
};

// 'P' SRV_MM_QUOTE (main) and SRV_OPTION_MM_QUOTE (option).
struct CMmQuoteMsg {
    std::string symbol;
    std::string mmid;
    std::optional<double> bid;
    std::optional<int64_t> bidSize;
    std::optional<double> ask;
    std::optional<int64_t> askSize;
};

// 'I' SRV_PRINTS_HISTORY (main) and 'W' SRV_FUTURES_PRINTS_HISTORY (option; size in f5).
struct CPrintMsg {
    std::string symbol;
    std::string exchange;  // exchange text, market code (futures) or a marker
    CTradeTime time;
    std::optional<double> price;
    std::optional<int64_t> size;
    char Marker() const { return MarkerOf(exchange); }
};

// 'B' add bid, 'S' add ask, 'R' replace, 'X' remove or reduce: SRV_ECN_BOOK.
struct CEcnBookMsg {
    char action = 'B';
    std::string symbol;
    std::string book;  // "ISLD", "ARCA" or "INCA"
    std::optional<double> price;
    bool priceIsO = false;  // the price text begins with 'O' (no row / ignored)
    std::optional<int64_t> shares;  // 'X': above 0 remaining, below 0 reduce by, 0 remove
    std::string reference;
    char side = 0;  // 'B', 'S' or 0 (absent)
};

// 'K' ISLD, 'N' ARCA, 'O' INCA: SRV_ECN_BOOK_SNAPSHOT.
struct CEcnBookSnapshotMsg {
    char book = 'K';
    char side = 'B';  // 'B' or 'A'
    std::string symbol;
    std::string reference;  // or a marker text
    std::optional<double> price;
    std::optional<int64_t> shares;
    std::string f4;  // INCA only; a second character 'O' skips the row
    char Marker() const { return MarkerOf(reference); }
};

// '9' SRV_NYSE_BOOK.
struct CNyseBookMsg {
    char side = '1';  // '1' bid, '2' ask
    std::string symbol;
    std::string unread;
    std::optional<double> price;
    std::optional<int64_t> shares;
    std::string reference;  // "-1": remove every order priced better than price
};

// 'H' SRV_NYSE_BOOK_SNAPSHOT (main).
struct CNyseBookSnapshotMsg {
    char side = 'B';
    std::string symbol;
    std::string reference;  // or a marker; "-1" rows are skipped by the book
    std::optional<double> price;
    std::optional<int64_t> shares;
    char Marker() const { return MarkerOf(reference); }
};

// '8' SRV_BOOK_LEVEL and 'G' SRV_BOOK_LEVEL_SNAPSHOT (main, ADAP book).
struct CBookLevelMsg {
    bool snapshot = false;  // 'G'
    char side = 'B';        // 'B' or 'A'
    std::string symbol;
    int level = 0;          // row 0..4 (byte 5..9 on the wire)
    char marker = 0;        // 'G' only: '@', '*' or '$' in place of the level
    std::optional<double> price;
    std::optional<int64_t> size;
};

// '8' SRV_BOOK_LEVEL of the European books (main): byte 2 is 5 for an update, 6 for a snapshot
// row (the ADAP book's '8' has 'B' or 'A' there). From byte 3: symbol, a head field, then both
// sides of one level: bid price, volume, participants, ask price, volume, participants. The
// head field's first character is a marker on snapshot ends ('@', '*', '$'), its second the
// level byte (5..9 for rows 0..4), its third the instrument class (' ' stock). Cells are kept
// as sent, since the boxes show them so; an empty cell means "unchanged" in an update.
inline constexpr char kEuroBookUpdate = 5;
inline constexpr char kEuroBookSnapshot = 6;
struct CEuroBookSide {
    std::string price;         // empty or a decimal
    std::string volume;        // empty or an integer
    std::string participants;  // as sent, cut to 63
    std::optional<double> Price() const;
    std::optional<int64_t> Volume() const;
    bool operator==(const CEuroBookSide&) const = default;
};
struct CEuroBookMsg {
    bool snapshot = false;
    std::string symbol;
    char marker = 0;              // snapshot only: '@' end, '*' unknown symbol, '$' not permitted
    char head = '0';              // first character of the head field on level rows, not read
    int level = 0;                // row 0..4
    char instrumentClass = ' ';   // 0 when the head field has no third character
    CEuroBookSide bid, ask;
    // Updates are applied only for stocks.
    bool IsStockClass() const { return instrumentClass == ' '; }
    bool operator==(const CEuroBookMsg&) const = default;
};
// True when `frame` is a European '8' (type '8' with sub-kind byte 5 or 6), whatever its fields.
bool IsEuroBookFrame(std::string_view frame);

// 'h' SRV_AXE_QUOTE (main).
struct CAxeQuoteMsg {
    static constexpr int kColumns = 30;
    static constexpr size_t kColumnWidth = 19;
    std::string head = "000";  // bytes 2..4, not read
    std::string symbol;
    std::array<std::string, kColumns> columns;
    int columnCount = 0;
};

// 'T' SRV_TOP_LIST (main).
struct CTopListMsg {
    char list = 'S';   // 'S', 'W', 'V', 'L' or 'G'
    int row = 0;       // 0..19 ('0'..'C' on the wire)
    std::string gap = "00";  // bytes 4..5, not read
    std::string symbol;
    char market = 'Q';  // 'A', 'N' or 'Q'
    std::string unread;
    std::array<std::string, 5> texts;  // f3..f7
};

// 'M' SRV_US_MARKET_CLOCK and '&' SRV_MARKET_CLOCK (main).
struct CMarketClockMsg {
    bool regional = false;      // '&' (with a region code) rather than 'M'
    std::string region = "US";  // two characters; "US" for 'M'
    int hour = 0, minute = 0, second = 0, month = 1, day = 1, year = 2000;
};

// '!' SRV_SERVER_LOCK.
struct CServerLockMsg {
    bool locked = false;
};

// 'i' SRV_ROUTE_AVAILABILITY: 'T' at odd positions 3..67 marks a route available.
struct CRouteAvailabilityMsg {
    static constexpr int kFirst = 3;
    static constexpr int kLast = 67;
    std::array<bool, kLast + 1> flagged{};  // by byte position in the frame
};
struct CRouteFlagPosition {
    int position;
    const char* route;  // the route looked up in the account's permissions
    const char* code;   // the code entered into the available routes
};
inline constexpr std::array<CRouteFlagPosition, 31> kRouteFlagPositions{{
    {3, "ARCA", "ARCA"}, {5, "XTRA", "XTRA"}, {7, "ENXT", "ENXT"}, {9, "BRUT", "BRUT"},
    {11, "INET", "INET"}, {13, "ATDS", "ATDS"}, {15, "BAMM", "BAMM"}, {17, "NITE", "NITE"},
    {19, "REDI", "REDI"}, {21, "SNET", "SNET"}, {23, "SMON", "SMON"}, {25, "THRD", "THRD"},
    {27, "TRIM", "TRIM"}, {29, "HRZF", "HRZF"}, {33, "REDI", "REDI"}, {35, "CME", "CME"},
    {37, "SIS", "SIS"}, {39, "NYSE", "NYSE"}, {41, "AMEX", "AMEX"}, {43, "INCA", "INCA"},
    {45, "SGRD", "SGRD"}, {47, "CBOT", "CBOT"}, {49, "LIFF", "LIFF"}, {51, "TSX", "TSX"},
    {53, "NYS+", "NYS+"}, {55, "BULL", "BULL"}, {59, "SIAC", "NYSE"}, {61, "SIA+", "NYS+"},
    {63, "HELN", "HELN"}, {65, "HELA", "HELA"}, {67, "HEL+", "HEL+"},
}};

// '8' SRV_FUTURES_DEPTH (option).
struct CFuturesDepthMsg {
    char sides = '1';  // '1' bid, '2' ask, '3' both
    std::string symbol;
    int level = 0;  // 0..4
    std::optional<double> bidPrice;
    std::optional<int64_t> bidSize;
    std::optional<double> askPrice;
    std::optional<int64_t> askSize;
};

// 'J' SRV_FUTURES_DEPTH_SNAPSHOT (option).
struct CFuturesDepthSnapshotMsg {
    char marker = 0;  // '$', '*', '@' in place of the level
    int level = 0;
    std::string symbol;
    std::optional<double> bidPrice;
    std::optional<int64_t> bidSize;
    std::optional<double> askPrice;
    std::optional<int64_t> askSize;
};

// 'O' SRV_OPTION_CHAIN_ROW (option).
struct COptionChainRowMsg {
    char unread = '0';  // byte 2
    std::string underlying;
    std::string optionSymbol;  // or a marker
    std::array<std::string, 19> columns;  // f2..f20 as sent
    int columnCount = 0;                  // how many of f2..f20 were present
    std::optional<double> previousClose;  // f6
    std::optional<double> last;           // f7
    char Marker() const { return MarkerOf(optionSymbol); }
    double Change() const;         // last - previous close; 0 when last is 0 or absent
    double PercentChange() const;  // change * 100 / previous close; 0 when that is 0
    bool IsCall() const;           // second-to-last character of the option symbol below 'M'
};

// 'Y' SRV_FUTURES_MARGIN (option).
struct CFuturesMarginMsg {
    std::string symbol;
    std::string account;
    std::optional<double> initialMargin;
    std::optional<double> maintenanceMargin;
};

// Readers. The option-server variants of shared kinds use the same readers; where one type
// byte means different kinds on the two servers the reader's name says which.
bool ReadTrade(std::string_view frame, CTradeMsg& out);
bool ReadBidAsk(std::string_view frame, CBidAskMsg& out);
bool ReadFieldUpdate(std::string_view frame, CFieldUpdateMsg& out);
bool ReadLevel1(std::string_view frame, CLevel1Msg& out);
bool ReadLevel2Snapshot(std::string_view frame, CLevel2SnapshotMsg& out);        // 'J' main
bool ReadOptionLevel2Snapshot(std::string_view frame, CLevel2SnapshotMsg& out);  // 'H' option
bool ReadMmQuote(std::string_view frame, CMmQuoteMsg& out);                      // 'P' both
bool ReadPrintsHistory(std::string_view frame, CPrintMsg& out);                  // 'I' main
bool ReadFuturesPrintsHistory(std::string_view frame, CPrintMsg& out);           // 'W' option
bool ReadEcnBook(std::string_view frame, CEcnBookMsg& out);                      // 'B','S','R','X'
bool ReadEcnBookSnapshot(std::string_view frame, CEcnBookSnapshotMsg& out);      // 'K','N','O' main
bool ReadNyseBook(std::string_view frame, CNyseBookMsg& out);                    // '9'
bool ReadNyseBookSnapshot(std::string_view frame, CNyseBookSnapshotMsg& out);    // 'H' main
bool ReadBookLevel(std::string_view frame, CBookLevelMsg& out);                  // '8','G' main
bool ReadEuroBook(std::string_view frame, CEuroBookMsg& out);                    // '8' main, European
bool ReadAxeQuote(std::string_view frame, CAxeQuoteMsg& out);
bool ReadTopList(std::string_view frame, CTopListMsg& out);
bool ReadMarketClock(std::string_view frame, CMarketClockMsg& out);              // 'M' and '&'
bool ReadServerLock(std::string_view frame, CServerLockMsg& out);
bool ReadRouteAvailability(std::string_view frame, CRouteAvailabilityMsg& out);
bool ReadFuturesDepth(std::string_view frame, CFuturesDepthMsg& out);            // '8' option
bool ReadFuturesDepthSnapshot(std::string_view frame, CFuturesDepthSnapshotMsg& out);  // 'J' option
bool ReadOptionChainRow(std::string_view frame, COptionChainRowMsg& out);        // 'O' option
bool ReadFuturesMargin(std::string_view frame, CFuturesMarginMsg& out);          // 'Y' option

// Composers.
std::optional<std::string> ComposeTrade(const CTradeMsg& m);
std::optional<std::string> ComposeBidAsk(const CBidAskMsg& m);
std::optional<std::string> ComposeFieldUpdate(const CFieldUpdateMsg& m);
std::optional<std::string> ComposeLevel1(const CLevel1Msg& m);
std::optional<std::string> ComposeLevel2Snapshot(const CLevel2SnapshotMsg& m);
std::optional<std::string> ComposeOptionLevel2Snapshot(const CLevel2SnapshotMsg& m);
std::optional<std::string> ComposeMmQuote(const CMmQuoteMsg& m);
std::optional<std::string> ComposePrintsHistory(const CPrintMsg& m);
std::optional<std::string> ComposeFuturesPrintsHistory(const CPrintMsg& m);
std::optional<std::string> ComposeEcnBook(const CEcnBookMsg& m);
std::optional<std::string> ComposeEcnBookSnapshot(const CEcnBookSnapshotMsg& m);
std::optional<std::string> ComposeNyseBook(const CNyseBookMsg& m);
std::optional<std::string> ComposeNyseBookSnapshot(const CNyseBookSnapshotMsg& m);
std::optional<std::string> ComposeBookLevel(const CBookLevelMsg& m);
std::optional<std::string> ComposeEuroBook(const CEuroBookMsg& m);
std::optional<std::string> ComposeAxeQuote(const CAxeQuoteMsg& m);
std::optional<std::string> ComposeTopList(const CTopListMsg& m);
std::optional<std::string> ComposeMarketClock(const CMarketClockMsg& m);
std::optional<std::string> ComposeServerLock(const CServerLockMsg& m);
std::optional<std::string> ComposeRouteAvailability(const CRouteAvailabilityMsg& m);
std::optional<std::string> ComposeFuturesDepth(const CFuturesDepthMsg& m);
std::optional<std::string> ComposeFuturesDepthSnapshot(const CFuturesDepthSnapshotMsg& m);
std::optional<std::string> ComposeOptionChainRow(const COptionChainRowMsg& m);
std::optional<std::string> ComposeFuturesMargin(const CFuturesMarginMsg& m);
std::string ComposeLoginDataDone();  // 'k'
std::string ComposeForcedLogoff();   // 'j'

// Requests of market data.
// Data-kind bits of the subscription registry and the request each one stands for.
struct CSubscriptionKind {
    uint32_t bit;
    char kindDigit;  // second field of "A,<digit>,1,<symbol>"
    int target;      // server the request goes to
};
inline constexpr std::array<CSubscriptionKind, 11> kSubscriptionKinds{{
    {0x01, '1', 1}, {0x02, '2', 1}, {0x04, '3', 1}, {0x08, '4', 1}, {0x10, '5', 1}, {0x20, '6', 1},
    {0x40, '7', 1}, {0x80, '2', 2}, {0x100, '3', 2}, {0x200, '5', 2}, {0x400, '6', 2},
}};
// The kind of one bit, or nullptr (0x800 and unknown bits have no request).
const CSubscriptionKind* SubscriptionKindOf(uint32_t bit);
// "\x01A,<digit>,<flag>,<symbol>\x03" and "\x01D,...": nullopt for a bit without a request, an
// empty symbol, one longer than 19 characters or holding a separator. `flag` is 1 for windows,
// 0 for the variant some services use.
std::optional<std::string> ComposeSubscribeRequest(uint32_t bit, std::string_view symbol, int flag = 1);
std::optional<std::string> ComposeUnsubscribeRequest(uint32_t bit, std::string_view symbol, int flag = 1);
// REQ_PRINTS_HISTORY "\x01T<kind><symbol>\x03": kind '0' stock (main), '1' option, '2' futures (option).
std::optional<std::string> ComposePrintsHistoryRequest(char kind, std::string_view symbol);
