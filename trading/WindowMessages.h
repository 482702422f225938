#pragma once
// Internal window messages: frames shaped like server messages (SOH, a type byte, fields, ETX)
// that the trade engine and the order windows hand to other windows through
// CFormViewUpdateWnd::OnServerMessage. They never go on the wire.
//
// Each layout has a writer and a reader. Writers take texts as the caller formatted them (prices
// "%.7f" unless the layout formats them) and put a blank in place of any comma, SOH, ETX or NUL
// inside a field, so no text can shift the fields the receiver reads. Readers take the whole
// message (SOH..ETX) and return nothing when it does not have their layout or holds an SOH,
// ETX or NUL inside.
//
// Type bytes 4..9 and 16..29 never occur as server types; 'a', 'm', 'o', '!' and 'M' reuse
// server letters with layouts of their own. The same type byte carries different layouts for
// different receiving window kinds; each receiver reads the layout meant for it.
//
// Threading: writers and readers are pure. DeliverToWindows holds the kind's registry lock while
// it calls the windows, which only copy the message into their rings.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class WindowKind : int;

// Type bytes.
inline constexpr uint8_t kWmOrderRow = 0x04;          // trade manager: activity row
inline constexpr uint8_t kWmOrderIdChange = 0x05;     // trade manager: open order renamed
inline constexpr uint8_t kWmOpenOrderChange = 0x06;   // trade manager: open order changed
inline constexpr uint8_t kWmEndRow = 0x07;            // trade manager: order reached an end state
inline constexpr uint8_t kWmStockPositions = 0x08;    // trade manager: refresh stock positions
inline constexpr uint8_t kWmReserveOrders = 0x09;     // trade manager: refresh reserve orders
inline constexpr uint8_t kWmHistoryRow = 0x10;        // trade manager: history row, or its '*'/'@' marks
inline constexpr uint8_t kWmOptionPositions = 0x11;   // trade manager: refresh option positions
inline constexpr uint8_t kWmFuturesPositions = 0x12;  // trade manager: refresh futures positions
inline constexpr uint8_t kWmAutoOrderIdChange = 0x15;
inline constexpr uint8_t kWmAutoOrderRemove = 0x16;
inline constexpr uint8_t kWmReserveContinues = 0x17;
inline constexpr uint8_t kWmListedOrder = 0x19;
inline constexpr uint8_t kWmListedOpenOrder = 0x1A;
inline constexpr uint8_t kWmListedEndedOrder = 0x1B;
inline constexpr uint8_t kWmAutoOrderAdd = 0x1C;
inline constexpr uint8_t kWmAccountSwitched = 0x1D;   // trade manager: refresh every page
inline constexpr uint8_t kWmAccountChange = 'a';      // account manager
inline constexpr uint8_t kWmMarketEvent = 'm';        // order windows
inline constexpr uint8_t kWmOrderConfirm = 'o';       // order windows
inline constexpr uint8_t kWmServerLockOff = '!';
inline constexpr uint8_t kWmMarketClock = 'M';

// ---- signals: "\x01<type>\x03" ----------------------------------------------------------------
// Types 8, 9, 0x11, 0x12, 0x1D (trade manager), 4 (futures order display refresh), 5 (info
// bar: account values), 7 (info bar: account switched), 'M' (market clock).
std::string WriteSignal(uint8_t type);
bool IsSignal(std::string_view message, uint8_t type);

// ---- comma signals: "\x01<type>,\x03" ---------------------------------------------------------
// Type 4 to the stock box: market hours changed; 5 to the info bar: account statistics; 6 to
// the info bar: buying power.
std::string WriteCommaSignal(uint8_t type);
bool IsCommaSignal(std::string_view message, uint8_t type);

// ---- the order row (types 4, 7, 0x10, 0x19, 0x1B) ---------------------------------------------
// SOH, type, status code, then 18 comma fields, ETX.
struct COrderRow {
    uint8_t type = kWmOrderRow;
    char status = ' ';
    std::string statusText;    // status text or action word
    std::string sideAndType;
    std::string quantity;
    std::string filled;        // filled or last-fill quantity
    std::string unfilled;
    std::string symbol;
    std::string price;
    std::string mmid;
    std::string route;
    std::string qualifier;
    std::string tif;           // "DAY", "MIN", ...
    std::string eventTime;
    std::string orderId;
    std::string serverText;
    std::string condition;
    std::string liquidity;     // a character, or empty
    std::string stopPrice;
    std::string currency;
};
std::string WriteOrderRow(const COrderRow& row);
std::optional<COrderRow> ReadOrderRow(std::string_view message);
// "%.7f" of a price, as the rows carry numbers.
std::string RowPrice(double price);
// A letter field: the letter, or empty for NUL.
std::string RowLetter(char c);

// ---- type 4 to the bullet window: "\x01\x04,<symbol>,\x03" ------------------------------------
std::string WriteBulletAvailability(std::string_view symbol);
std::optional<std::string> ReadBulletAvailability(std::string_view message);

// ---- type 4 to the info bar: "\x01\x04,<stock>,<futures>,<options>\x03" -----------------------
struct CExecutedCounts {
    long stockShares = 0;
    long futuresContracts = 0;
    long optionContracts = 0;
};
std::string WriteExecutedCounts(const CExecutedCounts& counts);
std::optional<CExecutedCounts> ReadExecutedCounts(std::string_view message);

// ---- type 5 to the trade manager: "\x01\x05<description>,<TradeID>,<TokenID>,<status>\x03" ---
struct COrderIdChange {
    std::string description;
    std::string tradeId;
    std::string tokenId;
    char status = ' ';
};
std::string WriteOrderIdChange(const COrderIdChange& m);
std::optional<COrderIdChange> ReadOrderIdChange(std::string_view message);

// ---- types 5 and 6 to the bullet window --------------------------------------------------------
// "\x01<type><status>,<status text>,<quantity>,<symbol>,<time>,<order id>\x03"
struct CBulletOrderEvent {
    uint8_t type = 0x05;
    char status = ' ';
    std::string statusText;
    std::string quantity;
    std::string symbol;
    std::string time;
    std::string orderId;
};
std::string WriteBulletOrderEvent(const CBulletOrderEvent& m);
std::optional<CBulletOrderEvent> ReadBulletOrderEvent(std::string_view message);

// ---- types 6 and 0x1A to the trade manager -----------------------------------------------------
// "\x01<type><description>,<order id>,<status>,<unfilled>\x03"
struct COpenOrderChange {
    uint8_t type = kWmOpenOrderChange;
    std::string description;
    std::string orderId;
    char status = ' ';
    int unfilled = 0;
};
std::string WriteOpenOrderChange(const COpenOrderChange& m);
std::optional<COpenOrderChange> ReadOpenOrderChange(std::string_view message);

// ---- type 0x10 marks: "\x01\x10*,\x03" (start) and "\x01\x10@,\x03" (end) -----------------------
std::string WriteHistoryMark(char mark);
std::optional<char> ReadHistoryMark(std::string_view message);

// ---- type 0x15: "\x01\x15,<TokenID>,<TradeID>\x03" ----------------------------------------------
struct CAutoOrderIdChange {
    std::string tokenId;
    std::string tradeId;
};
std::string WriteAutoOrderIdChange(const CAutoOrderIdChange& m);
std::optional<CAutoOrderIdChange> ReadAutoOrderIdChange(std::string_view message);

// ---- type 0x16: "\x01\x16,<id>,\x03" ------------------------------------------------------------
std::string WriteAutoOrderRemove(std::string_view id);
std::optional<std::string> ReadAutoOrderRemove(std::string_view message);

// ---- type 0x17: "\x01\x17,<TradeID>,<new order id>,\x03" ----------------------------------------
struct CReserveContinues {
    std::string tradeId;
    std::string newOrderId;
};
std::string WriteReserveContinues(const CReserveContinues& m);
std::optional<CReserveContinues> ReadReserveContinues(std::string_view message);

// ---- type 0x1C: "\x01\x1C,A,<side>,<qty>,<qty>,<symbol>,<price>,<route>,<type>,<acct>,<tif>,
//      <qualifier>,<reference>\x03" --------------------------------------------------------------
struct CAutoOrderRow {
    char side = ' ';
    std::string quantity;
    std::string quantity2;
    std::string symbol;
    std::string triggerPrice;
    std::string route;
    std::string orderType;
    char accountKind = ' ';
    char tif = ' ';
    std::string qualifier;
    std::string referenceId;
};
std::string WriteAutoOrderAdd(const CAutoOrderRow& m);
std::optional<CAutoOrderRow> ReadAutoOrderAdd(std::string_view message);

// ---- 'a' to the account manager: "\x01a,<4|5|6>\x03" ---------------------------------------------
// 4 stock statistics, 5 futures results, 6 option results.
std::string WriteAccountChange(uint8_t which);
std::optional<uint8_t> ReadAccountChange(std::string_view message);

// ---- 'm' to the order windows: "\x01m<status>,<TradeID>,<description>\x03" ---------------------
struct CMarketEvent {
    char status = ' ';
    std::string tradeId;
    std::string description;
};
std::string WriteMarketEvent(const CMarketEvent& m);
std::optional<CMarketEvent> ReadMarketEvent(std::string_view message);

// ---- 'o' to the order windows: "\x01o<status>,<TokenID>,<TradeID>,<description>\x03" -----------
struct COrderConfirmEvent {
    char status = ' ';
    std::string tokenId;
    std::string tradeId;
    std::string description;
};
std::string WriteOrderConfirmEvent(const COrderConfirmEvent& m);
std::optional<COrderConfirmEvent> ReadOrderConfirmEvent(std::string_view message);

// ---- '!': the server lock is off, two messages "\x01!U\x03" then "\x01!,\x03" -------------------
std::array<std::string, 2> WriteServerLockOff();
// 0 for the first message, 1 for the second.
std::optional<int> ReadServerLockOff(std::string_view message);

// ---- delivery ---------------------------------------------------------------------------------
// Hands `message` to every window registered under `kind` through OnServerMessage (source 0),
// under the registry's lock, each call with its own copy of the length. Returns how many windows
// were called (0 for an empty message or one too long for a 16-bit length).
int DeliverToWindows(WindowKind kind, std::string_view message);
