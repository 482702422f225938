#pragma once
// The order server's side of the wire: readers of the order requests a client sends (new order,
// cancel, cancel-replace) and composers of every order, account, alert, basket, bullet and
// balance message the main server sends back. Pure functions; readers return false for anything
// that is not the request they read, composers nullopt for a field that would shift the
// client's fields (a comma or control byte) or a frame longer than the client's main-server
// limit (506 bytes).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Longest frame the client keeps from the main server, SOH and ETX included.
inline constexpr size_t kMaxMainFrame = 506;

// ---- requests (client to server) --------------------------------------------------------------

// REQ_ORDER: SOH kind ',' 20 fields ',' tags ETX; kind 'S' stock, 'B' bullet, 'O' option,
// 'F' futures. The tags "?NN=value" follow field 20; "?19" is the currency.
struct COrderRequest {
    char kind = 'S';
    std::string symbol;  // up to the first '|' (the rest is a route's symbol suffix)
    std::string symbolSuffix;  // after the '|' (ENXT, XTRA), as sent
    std::string underlying;
    std::string account;
    double price = 0;
    int quantity = 0;
    char side = 'B';
    char tif = 'D';
    int tifPeriod = 0;
    char tradeType = 'C';
    std::string mmid, condition, route, qualifier;
    double stopPrice = 0;
    std::string openClose, user;
    char optionRight = ' ';
    std::string orderId;
    std::string contract = "@0.0000";  // contract text and strike, as sent
    std::string currency = "USD";
};

// True for a well-formed new order. On false, `out.orderId` still holds the order id when the
// frame got that far, so the server can refuse it by name.
bool ReadOrderRequest(std::string_view frame, COrderRequest& out);
// REQ_CANCEL_REPLACE: "\x01L," and the new-order message from its kind letter on.
bool ReadCancelReplaceRequest(std::string_view frame, COrderRequest& out);
// REQ_CANCEL: "\x01C,<id>,,,,\x03" or the option form "\x01C,<id>,<contract>,<strike>,<right>,<oc>\x03".
bool ReadCancelRequest(std::string_view frame, std::string& orderId);

// REQ_ORDER as the client writes it: prices with four decimals, seven for option and futures
// orders.
std::optional<std::string> ComposeOrderRequest(const COrderRequest& r);
std::optional<std::string> ComposeCancelReplaceRequest(const COrderRequest& r);
std::optional<std::string> ComposeCancelRequest(std::string_view orderId);

// True for the kinds of new-order message.
inline bool IsOrderKind(char c) { return c == 'S' || c == 'B' || c == 'O' || c == 'F'; }
// Conditions that carry no limit price: the order takes the market.
bool IsMarketCondition(std::string_view condition);

// ---- order events (server to client) ----------------------------------------------------------

// 'o': status '0' accepted (the order is known by `tradeId` from now on), '1' refused.
std::optional<std::string> ComposeOrderConfirm(char status, std::string_view tradeId, std::string_view tokenId,
                                               int quantity, int reason, std::string_view time);
// 'm': status '0' accepted by the market, '1' refused, '2' ended.
std::optional<std::string> ComposeMarketConfirm(char status, std::string_view tradeId, std::string_view reference,
                                                std::string_view execId, std::string_view time, int reason,
                                                std::string_view text);
// 'e': one fill. Status '0' (fill), '2' expired, '4' cancelled at the market, 'J' busted,
// 'K' corrected, 'T' ended.
struct CExecutionMsg {
    char status = '0';
    std::string tradeId, reference, execId;
    double price = 0;
    int volume = 0;
    int unfilled = 0;
    double commission = 0;
    std::string time, mmid;
    char liquidity = 'X';  // 'T' added, 'F' taken, 'X' other
};
std::optional<std::string> ComposeExecution(const CExecutionMsg& m);
// 'c': the order server's answer to a cancel ('0' confirmed, '1' refused) or to a
// cancel-replace ('2' refused: the order keeps its previous values).
std::optional<std::string> ComposeCancelConfirm(char status, std::string_view tradeId, std::string_view reference,
                                                int reason);
// 'b': the market's answer to a cancel: '0' pending, '1' refused, '2' replace refused.
std::optional<std::string> ComposeMarketCancelConfirm(char status, std::string_view tradeId, std::string_view reference,
                                                      std::string_view execId, std::string_view time, int reason,
                                                      std::string_view text);
// 'f': the market's cancel: '0' cancelled, '2' expired, '4' cancelled at the market, 'M' the
// cancel-replace is done.
std::optional<std::string> ComposeMarketCancelExecute(char status, std::string_view tradeId, std::string_view reference,
                                                      std::string_view execId, std::string_view time);
// '{' (listed) or 0xC6 (not listed): a request of the account, sent from another session, as
// the server took it. `request` is the whole request frame.
std::optional<std::string> ComposeOrderEcho(std::string_view request, bool listed = true);

// 'd': an order of the account, entered anywhere. Operation 'U' accepted, 'T' executed,
// 'V' cancelled. Side 'B', 'S' or 'T' (short sale).
struct CDropCopyMsg {
    std::string account;
    char operation = 'U';
    std::string tradeId, symbol;
    char side = 'B';
    std::string condition, reference, execId, executedRef;
    double price = 0;
    int shares = 0;
    std::string time, text, route;
    char liquidity = 'X';
};
std::optional<std::string> ComposeDropCopy(const CDropCopyMsg& m);

// ---- lists at log-in ("t") ------------------------------------------------------------------

// "\x01t,<list>,<marker>\x03": '*' starts a list, '@' ends it; list "PD", "TL" or "HS".
std::optional<std::string> ComposeListMarker(std::string_view list, char marker);

// A row of the "PD" position list.
struct SimPosition {
    std::string symbol;      // symbol key
    std::string underlying;  // options
    double price = 0;
    int quantity = 0;
    char tradeType = 'C';    // 'C' cash, 'M' margin, 'S' short
    char longShort = 'T';    // options and futures: 'T' long, 'F' short
    std::string openClose;
    char instrument = 'S';   // 'S' stock, 'O' option, 'F' futures
    bool locked = false;     // stock shorts: the shares are locked
};
std::optional<std::string> ComposePositionRow(const SimPosition& p);

// A row of the "TL" order list: one order of the day with its server status letter ('P'
// pending, 'S' confirmed, 'E' filled, 'L' cancelled, ...).
struct SimListedOrder {
    char status = 'P';
    char kind = 'S';
    std::string symbol;
    char side = 'B';
    std::string qualifier;
    double price = 0;
    int quantity = 0;
    int open = 0;  // still unfilled
    std::string mmid, time;
    std::string orderId, reference;
    char tif = 'D';
    int tifPeriod = 0;
    std::string openClose;
    char tradeType = 'C';
    std::string condition = "LMT";
    double stopPrice = 0;
    std::string route = "ARCA";
    std::string underlying;
    char liquidity = ' ';
    std::string currency = "USD";
};
std::optional<std::string> ComposeOrderListRow(const SimListedOrder& o);

// ---- account, alert, basket, bullet and balance messages ----------------------------------------

// 'a': "\x01a,<kind>,<fields>\x03" (kinds 'A' 'B' 'D' 'E' 'F' 'I' 'L' 'O' 'P' 'R' 'S' 'X' ...).
std::optional<std::string> ComposeAccountMessage(char kind, const std::vector<std::string>& fields);
// 'w': "\x01w,<kind>,<fields>\x03": 'g' general alert row, 's' specific alert row (field 0 the
// account), 'e' an alert event.
std::optional<std::string> ComposeAlertMessage(char kind, const std::vector<std::string>& fields);
// 'r': one basket line, 17 fields from the basket name (missing ones go out empty).
std::optional<std::string> ComposeBasketLine(const std::vector<std::string>& fields);
// 'x': shares granted for bullet orders of a symbol.
std::optional<std::string> ComposeBulletGrant(std::string_view symbol, int shares);
// 0x11: day-trading buying power, overnight buying power, cash balance of an account.
std::optional<std::string> ComposeAccountBalance(std::string_view account, double dayTrading, double overnight,
                                                 double cash);

// Comma fields of `text` ("" gives no field); for configuration and scenario words.
std::vector<std::string> SplitFields(std::string_view text);
