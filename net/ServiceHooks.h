#pragma once
// What the dispatcher and the subscription registry call in the parts of the program built
// above this folder: the trade engine (with its account record and price alerts), the chart
// data service, the quote-exchange (DDE) server, the session handler, the market hours and the
// top-list windows. Each is a small interface; the higher layer implements it and registers
// its object at start-up, before the dispatcher thread starts.
//
// Until then a default stands in: it does nothing, answers "no" to every question, and counts
// the calls it received so tests can see what would have been handed on.
//
// Threading: the Set functions are meant for start-up and tests (no dispatcher running); the
// getters are lock-free reads of an atomic pointer. The dispatcher's pass runs on the dispatcher
// thread, or on the socket reactor thread while the dispatcher sleeps; which calls may run on the
// reactor is declared below (DispatchConsumer): a call declared as one that never waits must
// never wait in any implementation, a call that may wait is made on the dispatcher thread (a
// session reply that may wait for the trader, on the session replies' own thread: ReplyMayWait).
// The questions (IsSymbolInPriceAlerts, FindActiveCache, IsDdeSymbol) may come from any thread.
#include <array>
#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "net/SendQueue.h"

class CFormViewUpdateWnd;

// Counts per call; each default service numbers its calls with its own enum.
template <size_t N>
class CCallCounters {
public:
    void Hit(size_t op) { counts_[op].fetch_add(1, std::memory_order_relaxed); }
    uint64_t Count(size_t op) const { return counts_[op].load(std::memory_order_relaxed); }
    void Reset() {
        for (auto& c : counts_) c.store(0, std::memory_order_relaxed);
    }

private:
    std::array<std::atomic<uint64_t>, N> counts_{};
};

// ---- where each consumer of the dispatcher's pass may run --------------------------------------
// Every consumer a frame can reach, named. The socket reactor runs the dispatcher's pass while the
// dispatcher sleeps; the reactor reads every connection and never waits, so it dispatches a frame
// only when every consumer the frame reaches is declared here as one that never waits (it copies,
// posts, or takes a lock only around a copy). Any other frame, and every frame after it, goes to
// the dispatcher thread in order. A new consumer is added here with what it does.
enum class DispatchConsumer : uint8_t {
    kWindows,              // OnServerMessage of subscribed windows and of windows of a kind: copies into the window's ring
    kDdeQuotes,            // IDdeQuoteService::OnServerMessage: copies the quote for the quote-exchange server
    kChartQuotes,          // IChartDataService::OnServerMessage of '2','3','4','6',']': copies into a cache's ring
    kChartReplies,         // IChartDataService::OnServerMessage of the chart server's replies (writes the chart log and cache
                           // files), and of the Level I markers '*' and '$' and complete snapshots (take the caches'
                           // subscriber locks, held across file I/O; a snapshot may write the quote service's chart export)
    kTradeEngineMessages,  // ITradeEngineService's message calls: the engine's lists, "TradeLog.txt", questions to the trader
    kPriceAlertCheck,      // ITradeEngineService::CheckAlerts: a fired alert beeps, writes its log, may confirm and send an order
    kPriceAlertStatus,     // ITradeEngineService::PassStatusToAlerts: sets a currency under the alert list's lock
    kPriceAlertQuestion,   // IPriceAlertService::IsSymbolInPriceAlerts: reads the alert list under its lock
    kAccountQuestions,     // ITradeEngineService::IsRouteAllowed / SessionFlag: read the account record
    kSessionReplies,       // ISessionService::HandleSessionReply: modal boxes and the log-in dialog
    kMarketClock,          // IMarketHoursService::SetClock: sets a region's clock under its lock
    kTopListRefresh,       // IQuoteWindowService::RefreshTopLists: posts or copies
    kTopListTable,         // the dispatcher's top-list table: a copy under its lock
    kServerAddresses,      // the gateway's server addresses: a copy under their lock
    kMainFrameNotes,       // messages posted to the main frame
    kSessionFlags,         // the server lock, log-in data done and stopping flags (atomics)
    kRouteTable,           // the available routes: a copy under their lock
    kPrintsHistoryLedger,  // counts an answer's end under the ledger's lock
    kCount
};

struct DispatchConsumerRule {
    DispatchConsumer consumer;
    const char* name;
    bool mayWait;  // shows a box or dialog, writes a file, sleeps, or takes a lock held across a wait
};

// The rule of each consumer, indexed by DispatchConsumer.
const std::array<DispatchConsumerRule, static_cast<size_t>(DispatchConsumer::kCount)>& DispatchConsumerRules();
bool ConsumerMayWait(DispatchConsumer c);
const char* ConsumerName(DispatchConsumer c);

// A set of consumers, one bit each.
class CConsumerSet {
public:
    constexpr CConsumerSet() = default;
    constexpr CConsumerSet(std::initializer_list<DispatchConsumer> cs) {
        for (DispatchConsumer c : cs) Add(c);
    }
    constexpr void Add(DispatchConsumer c) { bits_ |= Bit(c); }
    constexpr void Add(CConsumerSet s) { bits_ |= s.bits_; }
    constexpr bool Has(DispatchConsumer c) const { return (bits_ & Bit(c)) != 0; }
    constexpr bool Empty() const { return bits_ == 0; }
    constexpr bool operator==(const CConsumerSet&) const = default;
    // Whether one of them may wait.
    bool AnyMayWait() const;

private:
    static constexpr uint32_t Bit(DispatchConsumer c) { return 1u << static_cast<unsigned>(c); }
    uint32_t bits_ = 0;
};

// ---- trade engine ------------------------------------------------------------------------------
// Every handler receives the dispatcher's buffer: SOH .. ETX, NUL-terminated, valid only for the
// call (a handler copies what it keeps). The message calls and CheckAlerts may wait and come on
// the dispatcher thread only; PassStatusToAlerts and the questions never wait.
class ITradeEngineService {
public:
    virtual ~ITradeEngineService() = default;
    virtual void OnAccountBalance(const char* message, short* length) = 0;       // 0x11
    virtual void OnAccountMessage(const char* message, short* length) = 0;       // 'a'
    virtual void OnOrderServerMessage(const char* message, short* length) = 0;   // 'b','c','e','f','g','m','o', "TL"/"HS"
    virtual void OnPositionSnapshot(const char* message, short* length) = 0;     // "PD"
    virtual void OnDropCopy(const char* message, short* length) = 0;             // 'd'
    virtual void OnBasketLine(const char* message, short* length) = 0;           // 'r'
    virtual void OnAlertMessage(const char* message, short* length) = 0;         // 'w'
    virtual void OnBulletShares(const char* message, short* length) = 0;         // 'x'
    virtual void OnOrderEcho(const char* message, short* length, int listed) = 0;  // '{' 1, 0xC6 0
    // 'k': rebuild the bullet availability map from the working bullet orders.
    virtual void RebuildBulletShares() = 0;
    // Price alerts on a trade ('2': last, 0, 0) or a quote ('3': 0, bid, ask).
    virtual void CheckAlerts(const char* symbol, double last, double bid, double ask) = 0;
    // The status text (last field) of a complete Level I record.
    virtual void PassStatusToAlerts(const char* symbol, const char* status) = 0;
    // The account record: is the route permitted to the account, and its session flag.
    virtual bool IsRouteAllowed(const char* route) = 0;
    virtual int SessionFlag() = 0;
    // Orders, cancels and changes taken out of the main queue unsent, as the connection they
    // were let out on was lost. Called on the sender thread, outside the queue's lock.
    virtual void OnOrdersNotSent(const std::vector<COrderTag>& /*orders*/) {}
    // A tagged request went out whole. Called on the sender thread, outside the queue's lock.
    //
    // Neither waits for a person or a window: what they run (the undos of requests taken unsent,
    // what waited for a request to leave) takes only locks whose other holders keep them for a
    // copy or a list change (the engine's lists and its alert lists, its undo entries, the
    // subscription tables, the send queues, the window registries and rings), never across a
    // box, a send or a file write; a command of the user-interface thread that is running when
    // an undo is due gets it parked instead of being waited for. The one wait is the trade log's
    // lock, held by another thread while it writes one line.
    virtual void OnOrderSent(const COrderTag& /*order*/) {}
    // 'k' once g_LoginDataDone is set: the log-in's lists are in. May wait (dispatcher thread).
    virtual void OnLogInDataDone() {}
};

class CDefaultTradeEngineService : public ITradeEngineService {
public:
    enum Op : size_t {
        kAccountBalance, kAccountMessage, kOrderServerMessage, kPositionSnapshot, kDropCopy,
        kBasketLine, kAlertMessage, kBulletShares, kOrderEchoListed, kOrderEchoUnlisted,
        kRebuildBulletShares, kCheckAlerts, kPassStatusToAlerts, kOpCount
    };
    void OnAccountBalance(const char*, short*) override { calls.Hit(kAccountBalance); }
    void OnAccountMessage(const char*, short*) override { calls.Hit(kAccountMessage); }
    void OnOrderServerMessage(const char*, short*) override { calls.Hit(kOrderServerMessage); }
    void OnPositionSnapshot(const char*, short*) override { calls.Hit(kPositionSnapshot); }
    void OnDropCopy(const char*, short*) override { calls.Hit(kDropCopy); }
    void OnBasketLine(const char*, short*) override { calls.Hit(kBasketLine); }
    void OnAlertMessage(const char*, short*) override { calls.Hit(kAlertMessage); }
    void OnBulletShares(const char*, short*) override { calls.Hit(kBulletShares); }
    void OnOrderEcho(const char*, short*, int listed) override {
        calls.Hit(listed ? kOrderEchoListed : kOrderEchoUnlisted);
    }
    void RebuildBulletShares() override { calls.Hit(kRebuildBulletShares); }
    void CheckAlerts(const char*, double, double, double) override { calls.Hit(kCheckAlerts); }
    void PassStatusToAlerts(const char*, const char*) override { calls.Hit(kPassStatusToAlerts); }
    // Nothing is permitted before the account record exists.
    bool IsRouteAllowed(const char*) override { return false; }
    int SessionFlag() override { return 0; }
    void OnOrdersNotSent(const std::vector<COrderTag>& orders) override {
        ordersNotSent.fetch_add(orders.size(), std::memory_order_relaxed);
    }
    std::atomic<uint64_t> ordersNotSent{0};

    CCallCounters<kOpCount> calls;
};

// ---- price alerts ------------------------------------------------------------------------------
class IPriceAlertService {
public:
    virtual ~IPriceAlertService() = default;
    // A price alert of the trade engine's list watches the symbol (keeps its Level I alive).
    virtual bool IsSymbolInPriceAlerts(const char* symbol) = 0;
    // A client-held trigger order of the trade engine is for the symbol.
    virtual bool IsSymbolInAutoOrders(const char* /*symbol*/) { return false; }
};

class CDefaultPriceAlertService : public IPriceAlertService {
public:
    bool IsSymbolInPriceAlerts(const char*) override {
        asked.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    std::atomic<uint64_t> asked{0};
};

// ---- chart data service ------------------------------------------------------------------------
class IChartDataService {
public:
    virtual ~IChartDataService() = default;
    // Chart-server replies and the quotes '2', '3', '4', '6', ']'; `which` 1 or 2 as the
    // dispatcher's table gives it. Copies what it keeps. A quote never waits (it may come on the
    // socket reactor); a chart-server reply may, and comes on the dispatcher thread.
    virtual void OnServerMessage(const char* message, short* length, int which, char type) = 0;
    // Sends the live-data requests of its caches again: 0 main-server caches, 1 option server's.
    virtual void ResubscribeLive(int mode) = 0;
    // A cache for the symbol exists and has a subscriber.
    virtual bool FindActiveCache(const char* symbol) = 0;
    // An accepted log-in: symbols refused as not permitted may be asked for again.
    virtual void ResetNotPermitted() = 0;
};

class CDefaultChartDataService : public IChartDataService {
public:
    enum Op : size_t { kMessage, kResubscribe, kFindActiveCache, kResetNotPermitted, kOpCount };
    void OnServerMessage(const char*, short*, int, char) override { calls.Hit(kMessage); }
    void ResubscribeLive(int) override { calls.Hit(kResubscribe); }
    void ResetNotPermitted() override { calls.Hit(kResetNotPermitted); }
    bool FindActiveCache(const char*) override {
        calls.Hit(kFindActiveCache);
        return false;
    }
    CCallCounters<kOpCount> calls;
};

// ---- quote-exchange (DDE) server ---------------------------------------------------------------
class IDdeQuoteService {
public:
    virtual ~IDdeQuoteService() = default;
    // Quotes of the main (1) or option (2) server. Copies what it keeps and never waits.
    virtual void OnServerMessage(const char* message, short* length, int which, char type) = 0;
    // A quote record of the symbol exists (an outside program watches it).
    virtual bool IsDdeSymbol(const char* symbol) = 0;
};

class CDefaultDdeQuoteService : public IDdeQuoteService {
public:
    enum Op : size_t { kMessage, kIsDdeSymbol, kOpCount };
    void OnServerMessage(const char*, short*, int, char) override { calls.Hit(kMessage); }
    bool IsDdeSymbol(const char*) override {
        calls.Hit(kIsDdeSymbol);
        return false;
    }
    CCallCounters<kOpCount> calls;
};

// ---- session handler ---------------------------------------------------------------------------
class ISessionService {
public:
    virtual ~ISessionService() = default;
    // A session reply 'L' of the main server. May show modal boxes and the log-in dialog, and wait
    // for the trader: never called on the socket reactor (kSessionReplies).
    virtual void HandleSessionReply(const char* message, short* length) = 0;
    // Whether the reply with this code (the byte after 'L') may wait for the trader. Those are
    // handled in order on the session replies' own thread while the dispatcher runs, so a box
    // left open holds up no other frame; the others run in the dispatcher's pass, in the ring's
    // order with every other frame (what the account's data that follows them relies on).
    virtual bool ReplyMayWait(char /*code*/) { return true; }
};

class CDefaultSessionService : public ISessionService {
public:
    void HandleSessionReply(const char*, short*) override { replies.fetch_add(1, std::memory_order_relaxed); }
    std::atomic<uint64_t> replies{0};
};

// ---- market hours ------------------------------------------------------------------------------
class IMarketHoursService {
public:
    virtual ~IMarketHoursService() = default;
    // The server's clock of a region ("US" for 'M', the two-letter code of '&'). Never waits.
    virtual void SetClock(const char* region, int hour, int minute, int second, int month, int day,
                          int year) = 0;
};

class CDefaultMarketHoursService : public IMarketHoursService {
public:
    void SetClock(const char*, int, int, int, int, int, int) override {
        clocks.fetch_add(1, std::memory_order_relaxed);
    }
    std::atomic<uint64_t> clocks{0};
};

// ---- quote windows -----------------------------------------------------------------------------
class IQuoteWindowService {
public:
    virtual ~IQuoteWindowService() = default;
    // A top-list window refills its lists from the top-list table (mode 0). Called under the
    // top-list registry's lock, so it must only post or copy.
    virtual void RefreshTopLists(CFormViewUpdateWnd* window) = 0;
};

class CDefaultQuoteWindowService : public IQuoteWindowService {
public:
    void RefreshTopLists(CFormViewUpdateWnd*) override { refreshes.fetch_add(1, std::memory_order_relaxed); }
    std::atomic<uint64_t> refreshes{0};
};

// ---- registration ------------------------------------------------------------------------------
// The services in use; never null. A Set with nullptr puts the default back. The object set must
// outlive every thread that may call it (set at start-up, cleared after the dispatcher ended).
ITradeEngineService& TradeEngineService();
IPriceAlertService& PriceAlertService();
IChartDataService& ChartDataService();
IDdeQuoteService& DdeQuoteService();
ISessionService& SessionService();
IMarketHoursService& MarketHoursService();
IQuoteWindowService& QuoteWindowService();

void SetTradeEngineService(ITradeEngineService* s);
void SetPriceAlertService(IPriceAlertService* s);
void SetChartDataService(IChartDataService* s);
void SetDdeQuoteService(IDdeQuoteService* s);
void SetSessionService(ISessionService* s);
void SetMarketHoursService(IMarketHoursService* s);
void SetQuoteWindowService(IQuoteWindowService* s);

// The stand-ins used while nothing is set (their counters are what tests read).
CDefaultTradeEngineService& DefaultTradeEngineService();
CDefaultPriceAlertService& DefaultPriceAlertService();
CDefaultChartDataService& DefaultChartDataService();
CDefaultDdeQuoteService& DefaultDdeQuoteService();
CDefaultSessionService& DefaultSessionService();
CDefaultMarketHoursService& DefaultMarketHoursService();
CDefaultQuoteWindowService& DefaultQuoteWindowService();

// Every service back to its default, every default's counters to 0.
void ResetServiceHooks();
