#pragma once
// The simulated order server of the main server: it takes the client's orders, cancels and
// cancel-replaces, answers each as its configured behaviour says (fill at once, fill in parts
// with a delay, hold until cancelled, refuse with a reason) at the simulated prices, renames the
// client's reference to its own TradeID, echoes each request and sends drop copies to the
// account's other sessions, and holds each account's positions, day orders and account data for
// the lists at log-in.
//
// Socket-free: the caller (CSimServer's network thread) hands in requests with the session they
// came from and delivers what comes out. Not thread-safe.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/OrderProtocol.h"
#include "sim/SimAlerts.h"
#include "sim/SimBaskets.h"

// Stop orders (open/close code "ST" or condition "LOS" on stocks, "STP"/"STL" on options and
// futures) wait for the market to reach the stop under Auto, Fill and FillInParts; then they
// act as market or limit orders.
enum class SimOrderAction {
    Auto,         // market and marketable limit orders fill at once; others rest until marketable
    Fill,         // fill at once
    FillInParts,  // `parts` fills, one every `delay`
    Hold,         // accepted and held until cancelled
    Refuse,       // refused by the order server with `reason`
    MarketRefuse, // accepted by the order server, refused by the market with `reason`
};

struct SimOrderBehaviour {
    SimOrderAction action = SimOrderAction::Auto;
    int parts = 1;                        // FillInParts
    std::chrono::milliseconds delay{0};   // before each fill of FillInParts
    int reason = -5;                      // Refuse, MarketRefuse
    int cancelRefusal = 0;                // not 0: cancels of the order are refused with this reason
    int replaceRefusal = 0;               // not 0: cancel-replaces are refused with this reason
};

// The first rule whose filters all match picks an order's behaviour; empty filters match all.
struct SimOrderRule {
    std::string symbol;   // symbol key, e.g. "USMSFT"
    char side = 0;        // 'B' or 'S'; 0 any
    std::string account;
    SimOrderBehaviour behaviour;
};

// What the server holds for an account and sends at each log-in (and account switch) after the
// session record: the "PD" positions, the "TL" day orders (the open ones can be cancelled,
// replaced and filled), then the account messages, the balance, alert rows, the basket list
// (when the account has a copy: these lines, or what the client saved since) and the bullet
// grants (when there are any), each list between its markers.
struct SimAccountBook {
    std::vector<SimPosition> positions;
    std::vector<SimListedOrder> orders;
    struct Message {
        char kind = 'D';
        std::vector<std::string> fields;
    };
    std::vector<Message> accountMessages;  // 'a' kinds with their fields
    struct Balance {
        double dayTrading = 0, overnight = 0, cash = 0;
    };
    std::optional<Balance> balance;
    // 'g' or 's' rows; the account is put in front of the fields. The server keeps them with
    // what the client sets and deletes since.
    std::vector<Message> alerts;
    std::vector<SimBasketLine> basketLines;  // the 17 fields of 'r', from the basket name
    SimBulletGrants bulletGrants;            // symbol key, shares
};

struct SimOrderConfig {
    // The lists at log-in. Without them the client never starts taking order events, so only
    // tests of the bare session turn them off.
    bool loginLists = true;
    SimOrderBehaviour defaultBehaviour;
    std::vector<SimOrderRule> rules;
    std::map<std::string, SimAccountBook> accounts;
    bool echoes = true;      // each request echoed ('{') to the account's other sessions
    bool dropCopies = true;  // accepted, executed and cancelled orders to the other sessions
    uint64_t firstTradeId = 700001;
};

// Where an answer goes.
enum class SimAudience {
    Sender,         // the session that sent the request
    OtherSessions,  // the account's sessions other than the sender
    Account,        // every session of the account
};

struct SimOut {
    SimAudience audience = SimAudience::Sender;
    uint64_t connection = 0;  // the sender
    std::string account;
    std::string frame;
};

// One order as the server keeps it.
struct SimOrderState {
    std::string tradeId;
    std::string tokenId;  // the client's reference; empty for orders of the log-in list
    std::string account;
    uint64_t connection = 0;
    COrderRequest request;  // current values (after any replace)
    int filled = 0;
    char state = 'W';  // 'W' working, 'E' filled, 'L' cancelled, 'J' refused
    double lastFillPrice = 0;
};

// What is left of an order: its quantity less everything filled, in every state. A cancelled
// order keeps what it left unfilled; the lists carry this as the order's open quantity, and the
// client reads the fill back from it.
inline int OpenQuantityOf(const SimOrderState& s) { return s.request.quantity - s.filled; }

// The inside market of a symbol: fills buy at the ask and sell at the bid.
struct SimInside {
    double bid = 0, ask = 0;
};

class COrderServer {
public:
    using Clock = std::chrono::steady_clock;
    using PriceSource = std::function<SimInside(const std::string& symbol)>;
    // The time of order events: "%m-%d-%Y %H:%M:%S" (configured orders' times of day are
    // dated with it).
    using TimeText = std::function<std::string()>;

    COrderServer(SimOrderConfig config, PriceSource prices, TimeText time);

    // Answers one main-server request of kind 'S' 'B' 'O' 'F' (new order), 'C' (cancel) or
    // 'L' (cancel-replace) from session `connection` on `account` ("" before a selection).
    // False for a request that cannot be answered (no order id to name); `why` tells.
    bool OnRequest(uint64_t connection, const std::string& account, std::string_view frame, Clock::time_point now,
                   std::vector<SimOut>& out, std::string& why);
    // Fills that are due.
    void Poll(Clock::time_point now, std::vector<SimOut>& out);
    // The price of `symbol` moved: its resting orders that the market has reached fill (stops
    // trigger first).
    void OnPriceMove(const std::string& symbol, Clock::time_point now, std::vector<SimOut>& out);
    std::optional<Clock::time_point> NextDue() const;

    // The frames that follow the session record for `account`.
    std::vector<std::string> LoginFrames(const std::string& account) const;

    // REQ_BASKET_SAVE ('Q', 'R') from session `connection` on `account`: the account's copy,
    // which its later log-ins get. False (with the reason) for a frame that is not filed.
    bool OnBasketSave(uint64_t connection, const std::string& account, std::string_view frame, std::string& why) {
        return baskets_.OnSave(connection, account, frame, why);
    }
    std::optional<std::vector<SimBasketLine>> BasketCopy(const std::string& account) const {
        return baskets_.Copy(account);
    }
    // REQ_ALERT_SET and REQ_ALERT_DELETE ('W') from a session on `account`: the account's alert
    // rows, which its later log-ins get. False (with the reason) for a frame that is refused.
    bool OnAlertRequest(const std::string& account, std::string_view frame, std::string& why) {
        return alerts_.OnRequest(account, frame, why);
    }
    const CSimAlertStore& Alerts() const { return alerts_; }
    // The account's bullet grant of `symbol` grows by `shares`; the whole list as it now goes out.
    std::vector<std::string> GrantBullets(const std::string& account, const std::string& symbol, int shares);

    // A fill of an open order on demand (`tradeId` empty: the newest open order); `price` 0: the
    // simulated price. False when there is no such open order.
    bool Fill(const std::string& tradeId, int shares, double price, std::vector<SimOut>& out);
    // The market cancels an open order on its own (e.g. at the close). False when not open.
    bool CancelAtMarket(const std::string& tradeId, std::vector<SimOut>& out);
    // Replaces the configured behaviour for the orders that follow; nullopt restores it.
    void SetOverride(std::optional<SimOrderBehaviour> b) { override_ = std::move(b); }

    std::vector<SimOrderState> Orders() const;
    // Drop copies of an order entered elsewhere: a fresh TradeID on `account`.
    std::string NextTradeId();

private:
    struct Scheduled {
        Clock::time_point due;
        std::string tradeId;
        int shares;
        uint64_t generation;  // a replace or cancel makes older fills stale
    };
    struct Order {
        SimOrderState s;
        SimOrderBehaviour behaviour;
        uint64_t generation = 0;
        bool resting = false;    // waits for the price to reach it
        bool triggered = false;  // a stop the market has reached
    };

    const SimOrderBehaviour& BehaviourFor(const COrderRequest& r, const std::string& account) const;
    // True when the order takes the market now (a stop once it has triggered); `price` the
    // quote it fills at.
    bool Marketable(Order& o, double& price);
    // False for a stop the market has not reached; triggers it when it has.
    bool Triggered(Order& o);
    double FillPrice(Order& o);
    void OnNewOrder(uint64_t connection, const std::string& account, std::string_view frame, const COrderRequest& r,
                    Clock::time_point now, std::vector<SimOut>& out);
    void OnCancel(uint64_t connection, const std::string& account, std::string_view frame, const std::string& id,
                  std::vector<SimOut>& out);
    void OnReplace(uint64_t connection, const std::string& account, std::string_view frame, const COrderRequest& r,
                   Clock::time_point now, std::vector<SimOut>& out);
    void StartFills(Order& o, Clock::time_point now, std::vector<SimOut>& out);
    void Execute(Order& o, int shares, double price, char liquidity, std::vector<SimOut>& out);
    void Cancelled(Order& o, std::vector<SimOut>& out);
    void DropCopy(const Order& o, char operation, int shares, double price, char liquidity, std::vector<SimOut>& out);
    Order* Find(const std::string& tradeId);
    std::string ExecId() { return "X" + std::to_string(nextExec_++); }

    static void Push(std::vector<SimOut>& out, SimAudience a, uint64_t connection, const std::string& account,
                     const std::optional<std::string>& frame);

    SimOrderConfig cfg_;
    PriceSource prices_;
    TimeText time_;
    std::optional<SimOrderBehaviour> override_;
    std::map<std::string, Order> orders_;  // by TradeID
    std::vector<std::string> arrival_;      // TradeIDs in order of arrival
    std::vector<Scheduled> scheduled_;
    uint64_t nextTradeId_;
    uint64_t nextExec_ = 1;
    CSimBasketCopies baskets_;
    CSimAlertStore alerts_;
};

// A price alert that carries an order (a limit sell of 100 AAPL at ARCA when the last trade
// reaches 9,999, so it stays set), among the book's alert rows sent at log-in: the client lists
// it among its automatic orders.
void AddAlertWithOrder(SimAccountBook& book);
// An option (the front month's at-the-money MSFT call, OptionSeries.h), two futures (ZB in 32nds held short, ES in decimals held long) and a stock of
// another market and currency, each a position the trade manager values from its Level I.
void AddMultiAssetPositions(SimAccountBook& book);

// What a fill of `shares` at `price` does to an account's position rows, as the server reports
// them at the next log-in: a buy covers shorts first (stock shorts, option shorts on a closing
// code, futures shorts) and holds the rest long; a sell closes longs (its own trade type's
// first) and holds the rest short. Closed rows are removed; an added row takes the weighted
// average price of the shares it holds.
void ApplyFillToPositions(std::vector<SimPosition>& positions, const COrderRequest& order, int shares, double price);
