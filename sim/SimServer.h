#pragma once
// CSimServer: the brokerage's gateway, main, option and chart servers on loopback, in one
// object, for tests and for running the client on one machine.
//
// The gateway hands out the addresses of the other three, which this object also runs. Every
// connection undoes the client's wire scrambling with the configured constants (the gateway's
// traffic is plain). The main server answers the log-in with a session; the main and option
// servers answer subscriptions with snapshots and a random-walk feed at a configurable rate, and
// unknown or refused symbols with their markers. Tests read counters, see every request, inject
// faults and run exact scenario scripts.
//
// Threading: Start() binds the four listeners on the caller's thread (so the ports are known
// when it returns) and starts one network thread that owns every socket, the feed and the
// connections' state. Every public method may be called from any thread; faults and frames are
// handed to the network thread, counters are read under a lock.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "net/ServerFrame.h"
#include "net/WireScrambler.h"
#include "sim/OrderServer.h"
#include "sim/Scenario.h"

// One entry of the main server's user table.
struct SimUser {
    std::string name;
    std::string password;
    std::vector<std::string> accounts;  // offered at log-in, in order
    // A session reply code that answers every log-in of this user in place of the acceptance:
    // '2' '3' '4' '7' '8' 'D' 'E' 'F' 'G' 'H' or 'Z'; 0 accepts.
    char refuseWith = 0;
    std::string refusalText;        // 'D': the days left ("0" when empty); 'Z': the text
    bool passwordExpired = false;   // the selection comes as '9': then a forced password change
    int passwordDaysLeft = 0;       // above 0: a 'D' notice with these days before the acceptance
    bool passwordChangeFails = false;  // a well-formed password change is answered 'C'
    std::map<std::string, char> selectRefusals;  // account -> reply code answering its selection
};

struct SimConfig {
    // Loopback only: any address outside 127.0.0.0/8 makes Start() fail.
    std::string bindAddress = "127.0.0.1";
    int gatewayPort = 39898;  // 0: any free port
    int mainPort = 0, optionPort = 0, chartPort = 0;
    double ratePerSecond = 10;  // update frames per second per subscription (symbol and kind), at most 1000; 0: none
    // Update frames per second over all subscriptions together, each fed an equal share (no
    // cap per subscription); 0: `ratePerSecond` each. SetMarketRate changes it while serving.
    double marketRate = 0;
    uint64_t seed = 1;
    CWireSettings wire;

    // The session. With an empty user table every log-in is accepted and offered `accounts`;
    // with one, an unknown user or a wrong password is answered '2'.
    std::vector<SimUser> users;
    std::vector<std::string> accounts{"SIM00001"};
    bool askAccountSelection = true;    // reply '6' after the acceptance; the session follows 's'
    uint32_t permissions = 0x04000000;  // bit 26: the account's permission flag
    char sessionFlag = '0';
    char sessionClass = 'A';
    std::string currency = "USD";
    // Routes flagged available in the 'i' frame that follows each session record (names as the
    // client looks them up: "ARCA", "INET", "SIAC", ...); none: no 'i' frame.
    std::vector<std::string> availableRoutes;
    // The market clock: the machine's local time (moved by `clockShift`), or this fixed moment when not 0. It goes out
    // in the acceptance and in the clock frames: every `clockPeriod` (0: only on demand) to each
    // main connection that holds a session, one frame per region ("US": 'M', others: '&').
    std::time_t fixedClock = 0;
    // Seconds added to the machine's time for the market clock (see SimClock.h).
    std::time_t clockShift = 0;
    std::chrono::milliseconds clockPeriod{0};
    std::vector<std::string> clockRegions{"US"};
    // The top lists: every `topListPeriod` (0: never) a whole cycle of 'T' rows (fifteen lists of
    // 20, AMEX price losers' row 19 last) to each main connection that holds a session.
    std::chrono::milliseconds topListPeriod{0};

    // Symbols answered as unknown ('*') or not permitted ('$'); all others are known.
    std::set<std::string> unknownSymbols;
    std::set<std::string> refusedSymbols;

    // Futures margins of an account, as a share of the exchange's (0.5: half): a futures Level I
    // snapshot on the option server is followed by a margin message 'Y' for the account of the
    // connection's session. Accounts not listed get none and keep the product record's.
    std::map<std::string, double> futuresMarginRates;

    // Prints-history answers ("T0", "T1", "T2"): this many recent prints seven seconds apart, or
    // with 0 the day so far, every print along the symbol's minute path of the chart server
    // (thousands on a whole day; CMarketFeed::DayPrintsHistory). Either way a "ZZ" symbol has
    // no prints yet and a 32nds future's prints are compact on the futures history.
    int printsHistoryRows = 5;
    // Every `badPrintEvery`th live trade of a subscription is a bad print 3% off the market
    // (0: none).
    int badPrintEvery = 0;

    // The order server: behaviour per order, each account's positions, day orders and account
    // data for the lists at log-in (sent after the session record, before 'k').
    SimOrderConfig orders;

    // General alerts: each definition a session's account holds is evaluated on the market at
    // most once a period (0: only on demand, SendGeneralAlertEvent), SimAlerts.h.
    std::chrono::milliseconds generalAlertPeriod{5000};
    // Symbols whose walk swings in trends (CMarketFeed::SetLiquidSymbols), so a price alert a few
    // cents away fires within seconds.
    std::set<std::string> liquidSymbols;

    // The server lock: while it is on, each session's log-in data ends with '!' 'L' (after
    // 'k'); SetServerLock and the scenario word "lock" turn it on and off.
    bool serverLocked = false;

    bool autoAnswers = true;                     // off: only scripted frames go out
    size_t maxOutboundBytes = 1u << 20;          // per connection; market data past it is dropped
    size_t maxSubscriptionsPerConnection = 4096;
    size_t requestLogLimit = 100000;             // newest requests kept for Requests()

    // Every live feed update as it is queued for a connection (snapshots and answers not), with
    // its symbol and the frame, on the network thread; none when empty.
    std::function<void(std::string_view symbol, std::string_view frame)> feedObserver;

    // Log lines (connections, malformed requests, faults); none when empty.
    std::function<void(std::string_view)> log;
};

// One request a client sent, as the server read it.
// Lets every configured account trade futures: "CME" and "CBOT" join the route list of each
// account's identity message ('a' 'B'), and with `available` the available routes (when the
// configuration names any, so a run without the route frame keeps none).
void AddFuturesRoutes(SimConfig& config, bool available = true);
// The same for option orders, which go to the route "SIS".
void AddOptionRoutes(SimConfig& config, bool available = true);
// The same for the European order boxes' routes "ENXT" (FR, NL, BE) and "XTRA" (DE).
void AddEuroRoutes(SimConfig& config, bool available = true);
// The same for the bullet window's orders, which go to the route "BULL".
void AddBulletRoutes(SimConfig& config, bool available = true);

struct SimRequest {
    uint64_t seq = 0;  // from 1, in order of arrival over all servers
    ServerConnection server = ServerConnection::Main;
    uint64_t connection = 0;  // id of the connection, from 1
    std::string frame;        // SOH..ETX, descrambled
    char Type() const { return frame.size() > 1 ? frame[1] : 0; }
};

struct SimConnectionStats {
    uint64_t id = 0;
    ServerConnection server = ServerConnection::Main;
    bool open = false;
    uint64_t heartbeats = 0;
    uint64_t requests = 0;  // heartbeats included
    uint64_t malformed = 0;
    uint64_t framesSent = 0;
    uint64_t framesDropped = 0;  // market data over the outbound limit
    size_t subscriptions = 0;
};

struct ScenarioResult {
    bool ok = true;
    int failedLine = 0;  // script line of the failing step
    std::string message;
};

class CSimServer {
public:
    explicit CSimServer(SimConfig config = {});
    ~CSimServer();
    CSimServer(const CSimServer&) = delete;
    CSimServer& operator=(const CSimServer&) = delete;

    // Binds the four listeners and starts the network thread. False (with a reason) when an
    // address is not loopback or a port cannot be bound.
    bool Start(std::string* error = nullptr);
    // Closes every socket and joins the network thread; waits in progress return false.
    void Stop();
    bool Running() const { return running_.load(); }

    int Port(ServerConnection server) const;

    // ---- counters ----
    uint64_t Heartbeats(ServerConnection server) const;
    uint64_t RequestCount(ServerConnection server, char type) const;
    uint64_t MalformedRequests() const;
    uint64_t FramesSent(ServerConnection server) const;
    size_t SubscriptionsHeld(ServerConnection server) const;
    // The rows (end marker not counted) of the last prints history answered for `symbol` as
    // the request named it; 0 before any.
    size_t PrintsHistoryRows(const std::string& symbol) const;
    size_t OpenConnections(ServerConnection server) const;
    std::vector<SimConnectionStats> Connections() const;
    std::vector<SimRequest> Requests() const;

    // Called on the network thread for every request, after it was counted and before it is
    // answered. Must not call back into Stop().
    void SetRequestHook(std::function<void(const SimRequest&)> hook);

    // Waits for a request on `server` with seq > afterSeq that `match` accepts.
    bool WaitForRequest(ServerConnection server, const std::function<bool(const SimRequest&)>& match,
                        std::chrono::milliseconds timeout, uint64_t afterSeq = 0, SimRequest* out = nullptr);
    // Waits for an open connection on `server` whose id is above afterId; its id in *id. With
    // `evenIfClosed` a connection that came and has gone again counts too.
    bool WaitForConnection(ServerConnection server, std::chrono::milliseconds timeout, uint64_t afterId = 0,
                           uint64_t* id = nullptr, bool evenIfClosed = false);

    // Sends a frame (SOH..ETX) to every open connection of `server`, scrambled for it. Returns
    // the number of connections it was queued for.
    int SendFrame(ServerConnection server, std::string_view frame);

    // ---- session frames on demand ----
    // The forced log-off 'j' to every main connection; each is closed once it has gone out.
    // Returns the number of connections.
    int ForceLogoff();
    // A market-clock frame for `region` ("US": 'M', else '&' and the code) to every main
    // connection that holds a session. Returns the number of connections.
    int SendMarketClock(std::string_view region = "US");

    // The server lock '!' ('L' locked, 'U' unlocked) to every main connection that holds a
    // session; later sessions get it after their log-in data while it stays on. Returns the
    // number of connections.
    int SetServerLock(bool locked);
    bool ServerLocked() const;

    // ---- the order server ----
    // A frame to every main session on `account` ("" every session). Returns the sessions.
    int SendToAccount(std::string_view account, std::string_view frame);
    // A frame per main session, composed for its account; nullopt skips the session.
    int SendToSessions(const std::function<std::optional<std::string>(const std::string& account)>& compose);
    // A fill of an open order (`tradeId` empty: the newest open order) at `price` (0: the
    // simulated price). False when no such order is open.
    bool FillOrder(const std::string& tradeId, int shares, double price = 0);
    // A drop copy of an order entered elsewhere to every main session, for its account (the
    // account of `m` is replaced; an empty TradeID gets a fresh one). Returns the sessions.
    int SendDropCopy(CDropCopyMsg m);
    // The market cancels an open order on its own. False when no such order is open.
    bool CancelOrderAtMarket(const std::string& tradeId);
    // The behaviour of the orders that follow, in place of the configured one (nullopt: back).
    void SetOrderBehaviour(std::optional<SimOrderBehaviour> behaviour);
    std::vector<SimOrderState> Orders() const;
    // The simulated inside market of a symbol, where marketable orders fill.
    SimInside Quote(const std::string& symbol) const;
    // The account's basket copy as its log-in hands it back ('r' fields, from the basket name);
    // empty when it has none.
    std::vector<std::vector<std::string>> BasketCopy(const std::string& account) const;
    // The bullet grant of `symbol` grows by `shares` for the account of each main session (once
    // an account); each session gets its account's whole grant list between markers, then 'k'
    // so the client shows it. Returns the sessions told (0 for a symbol no frame can carry).
    int GrantBullets(const std::string& symbol, int shares);

    // ---- alerts ----
    // The alert rows the account's log-ins get (configured ones and those the client set since).
    std::vector<SimAlertRow> AlertRows(const std::string& account) const;
    // An event of the general alert `name` ("": each account's first) of every main session's
    // account, now, to the account's sessions: a stock its filter admits with a condition that
    // holds (CSimGeneralAlertScanner::EventNow). Returns the sessions told.
    int SendGeneralAlertEvent(const std::string& name = {});
    // The walk of `symbol` heads for `price` (0: walks freely again), CMarketFeed::SteerTo.
    void SteerPrice(const std::string& symbol, double price);
    // SimConfig::marketRate from now on (0: each subscription at `ratePerSecond` again).
    void SetMarketRate(double perSecond);

    // ---- futures ----
    // A new trading day for a futures contract: its day starts again from the last price, and
    // every futures Level I subscriber of `symbol` (as it subscribed it) gets the field update
    // 'L'. Returns the connections told.
    int NewTradingDay(const std::string& symbol);
    // A margin message 'Y' (symbol, account, initial, maintenance; a value below 0 leaves that
    // margin) to every futures Level I subscriber of `symbol`, whatever its account. Returns the
    // connections sent to.
    int SendFuturesMargins(const std::string& symbol, const std::string& account, double initial, double maintenance);

    // ---- faults ----
    void DropConnections(ServerConnection server);
    void RefuseConnects(ServerConnection server, std::chrono::milliseconds duration);
    void Stall(ServerConnection server, std::chrono::milliseconds duration);
    void SetAnswerDelay(ServerConnection server, std::chrono::milliseconds delay);
    void SetAutoAnswers(bool on);

    // Runs the steps on the caller's thread; stops at the first failing step.
    ScenarioResult RunScenario(const std::vector<ScenarioStep>& steps);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::atomic<bool> running_{false};
};
