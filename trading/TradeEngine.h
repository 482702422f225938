#pragma once
// CTradeEngine: the hub of the order and account model. It owns the working, reserve and
// trigger orders, the nine position lists, the account record, the baskets, the bullet share
// map, the option-order throttle, the named symbol lists and the two alert lists, and it takes
// every order and account message of the main server from the dispatcher (it implements the
// dispatcher's ITradeEngineService and IPriceAlertService and registers itself with Register).
//
// Ownership and resets: each list is shared-owned. An accessor hands out a std::shared_ptr
// copy taken under the engine's member lock, and a reset puts a new empty object in its place
// under the same lock, so a window or handler that still uses the old object keeps it alive
// until it lets go; nobody ever reaches freed memory through a reset.
//
// Threading: the message handlers run on the dispatcher thread. The accessors, the resets and
// the list operations may be called from any thread; every list takes its own lock inside each
// operation. The alert lists are guarded by m_AlertsLock. The engine holds at most one window
// registry lock at a time while windows copy a message into their rings.
//
// No handler waits for the trader: a question the engine asks (the confirmation of a fired
// alert's order or of a reserve's next slice, a notice) goes to the user-interface thread
// (pf::AfxMessageBoxAsync), the feed goes on, and the engine acts on the answer there, after
// checking again what may have changed meanwhile. The engine is deleted on the user-interface
// thread; an answer that comes after it is dropped.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "net/ServiceHooks.h"
#include "platform/threads/CriticalSection.h"
#include "trading/AccountRecord.h"
#include "trading/OrderList.h"
#include "trading/PositionList.h"
#include "trading/UnsentUndo.h"

class CFormViewUpdateWnd;
class COrderTicket;
class CBulletShareMap;
class CSymbolArrayMap;
class CSymbolListSet;
class CAlertDefinition;
class CPriceAlert;
struct PostOutcome;

// The last send times of one underlying's option orders: one slot per exchange (AMEX, PHIL,
// PSE) and direction (a buy of a call or sell of a put; a buy of a put or sell of a call), in
// whole seconds of the local clock.
class COptionSendTimes {
public:
    static constexpr int kSlots = 6;
    explicit COptionSendTimes(int64_t initial = 0) { m_SendTimes.fill(initial); }
    virtual ~COptionSendTimes() = default;
    std::array<int64_t, kSlots> m_SendTimes{};
};

// Limits option orders of one underlying, exchange and direction to one per 15 seconds on
// AMEX, PHIL and PSE. The engine owns one; the option order windows ask it after the user has
// confirmed an order.
class COptionOrderThrottle {
public:
    static constexpr int64_t kWaitSeconds = 15;
    // Whole seconds of the local clock; the default reads the platform's local time (which
    // tests move with a ManualClock).
    using Clock = std::function<int64_t()>;

    explicit COptionOrderThrottle(Clock clock = {});
    virtual ~COptionOrderThrottle();

    // The slot of an order: -1 (never throttled) for another exchange or a side other than
    // 'B' or 'S'. Right '0' is a put; any other right counts as a call.
    static int SlotOf(std::string_view exchange, char side, char right);
    // 1 when the order may be sent, 0 when fewer than 15 whole seconds have passed since the
    // last one of its slot. Changes nothing.
    int Allows(std::string_view symbol, std::string_view exchange, char side, char right) const;
    // The order was posted: its slot's time becomes now. A window calls it only once PostOrder
    // has sent the order, so a refused or unsent one takes no slot.
    void Take(std::string_view symbol, std::string_view exchange, char side, char right);
    // Allows, then Take when it does.
    int Check(std::string_view symbol, std::string_view exchange, char side, char right);
    // Every underlying starts afresh (the account switch).
    void Clear();
    size_t Count() const;

private:
    int64_t Now() const;

    mutable std::mutex lock_;
    std::map<std::string, COptionSendTimes, std::less<>> m_Times;
    Clock m_Clock;
};

// What the engine needs from the layers above it; the application fills these at start-up.
struct CTradeEngineHooks {
    // [ConfirmBox] Enable: ask before the engine sends an order of its own (the next child of a
    // reserve). Unset: ask.
    std::function<bool()> confirmOrders;
    // The position monitor's symbol list (kind 0 stock, 1 option, 2 futures for the snapshot;
    // the fill effects pass their subscription kinds 0, 1, 3).
    std::function<void(CFormViewUpdateWnd* window, std::string_view symbol, int kind)> positionMonitorAdd;
    std::function<void(CFormViewUpdateWnd* window, std::string_view symbol, int kind)> positionMonitorRemove;
};

// The inputs of one fill (an execution or an executed drop copy).
struct CFillInput {
    char kind = ' ';     // the order kind remembered from the ticket: 'B', 'S', 'O', 'F'
    char status = ' ';   // the message status character
    int volume = 0;
    double price = 0.0;
    int unfilled = 0;
};

class CTradeEngine : public ITradeEngineService, public IPriceAlertService {
public:
    CTradeEngine();
    ~CTradeEngine() override;
    CTradeEngine(const CTradeEngine&) = delete;
    CTradeEngine& operator=(const CTradeEngine&) = delete;

    // Registers the engine as the dispatcher's trade engine and price-alert service; the
    // destructor (or Unregister) puts the defaults back when it is still the one registered.
    void Register();
    void Unregister();

    void SetHooks(CTradeEngineHooks hooks);

    // ---- ITradeEngineService (dispatcher thread) ----
    // Implemented with the lists, drop copies, alerts, baskets and bullets (their own files):
    // OnAccountBalance, OnDropCopy, OnBasketLine, OnAlertMessage, OnBulletShares,
    // RebuildBulletShares, CheckAlerts, PassStatusToAlerts, IsSymbolInPriceAlerts and the
    // handlers of the block at the end of the class. The rest lives in TradeEngine*.cpp and
    // FillEffects.cpp.
    void OnAccountBalance(const char* message, short* length) override;       // 0x11
    void OnAccountMessage(const char* message, short* length) override;       // 'a'
    void OnOrderServerMessage(const char* message, short* length) override;   // 'b','c','e','f','g','m','o','t'
    void OnPositionSnapshot(const char* message, short* length) override;     // "PD"
    void OnDropCopy(const char* message, short* length) override;             // 'd'
    void OnBasketLine(const char* message, short* length) override;           // 'r'
    void OnAlertMessage(const char* message, short* length) override;         // 'w'
    void OnBulletShares(const char* message, short* length) override;         // 'x'
    void OnOrderEcho(const char* message, short* length, int listed) override;
    void RebuildBulletShares() override;                                      // 'k'
    void CheckAlerts(const char* symbol, double last, double bid, double ask) override;
    void PassStatusToAlerts(const char* symbol, const char* status) override;
    bool IsRouteAllowed(const char* route) override;
    int SessionFlag() override;
    // Sender thread: every request taken unsent ends as the server holds it (TradeEngineUnsent.cpp):
    // an order ends as refused, a cancel's or change's version is withdrawn, and what the client
    // changed when it let the request out is undone; the trader is told of each.
    void OnOrdersNotSent(const std::vector<COrderTag>& orders) override;
    // Sender thread: the undo kept for the request is no longer needed.
    void OnOrderSent(const COrderTag& order) override;

    // ---- requests whose undo is kept until they leave ----
    // Keeps `undo` for the one request `post` queues (under its tag's serial, PostOutcome::serial),
    // and drops it again when the post did not go. The undo runs on the sender thread should a
    // lost connection take the request unsent, `sent` once it left; neither may wait.
    PostOutcome PostUndoable(std::function<void()> undo, const std::function<PostOutcome()>& post,
                             std::function<void()> sent = {});
    // The set or delete of a price alert (`frame` "W,s" or "W,d,s") or of a general alert ("W,g",
    // "W,d,g") through the gate; `before` is the alert as the server holds it now (none for a
    // new one), put back with its rows should the request not leave.
    PostOutcome PostPriceAlertRequest(std::string_view frame, std::string_view name,
                                      const std::optional<CPriceAlert>& before);
    PostOutcome PostGeneralAlertRequest(std::string_view frame, std::string_view name,
                                        const std::optional<CAlertDefinition>& before);
    // The alert of that name as `before` again (taken out when none) in the engine, the alert
    // setup windows and the trade managers' automatic orders.
    void RestorePriceAlert(std::string_view name, const std::optional<CPriceAlert>& before);
    void RestoreGeneralAlert(std::string_view name, const std::optional<CAlertDefinition>& before);
    // The cancel of a reserve's slice: the reserve leaves the list before the cancel is queued
    // (no fill posts a further slice meanwhile) and comes back with its row when the cancel
    // does not leave. `cancel` queues the slice's cancel.
    PostOutcome CancelReserve(std::string_view id, const std::function<PostOutcome()>& cancel);
    // A command that lets requests out and then tells windows of them: the undos of its
    // requests wait until it ends (user-interface thread; the sender never waits for it).
    class CommandScope {
    public:
        explicit CommandScope(CTradeEngine& engine) : undo_(&engine.m_Unsent) { undo_->BeginCommand(); }
        ~CommandScope() { End(); }
        CommandScope(const CommandScope&) = delete;
        CommandScope& operator=(const CommandScope&) = delete;
        // Before a box that waits for the trader: undos reported meanwhile do not wait for the
        // answer. The command changes nothing after it.
        void End() {
            if (undo_ != nullptr) undo_->EndCommand();
            undo_ = nullptr;
        }

    private:
        CUnsentUndo* undo_;
    };
    // The delete of a fired price alert: it goes without the gate (the alert has fired), and
    // one a lost connection takes unsent goes again on the next connection; until it has left,
    // the server's row of that alert is not listed again.
    void SendFiredAlertDelete(const std::string& frame, const std::string& name);
    bool IsFiredAlertDeletePending(std::string_view name) const;
    // Undo entries kept for requests not yet reported sent or unsent.
    size_t UnsentUndoCount() const { return m_Unsent.Count(); }
    // Reserves kept over a new log-in to the same account: a slice the log-in lists as filled
    // sends the next one, a slice listed as ended otherwise ends its reserve.
    void OnLogInDataDone() override;

    // ---- IPriceAlertService ----
    bool IsSymbolInPriceAlerts(const char* symbol) override;
    bool IsSymbolInAutoOrders(const char* symbol) override;

    // ---- order events (each takes the whole frame, SOH .. ETX, `length` bytes) ----
    void OnOrderConfirm(const char* message, int length);          // 'o'
    void OnMarketConfirm(const char* message, int length);         // 'm'
    void OnExecution(const char* message, int length);             // 'e'
    void OnCancelConfirm(const char* message, int length);         // 'c'
    void OnMarketCancelConfirm(const char* message, int length);   // 'b'
    void OnMarketCancelExecute(const char* message, int length);   // 'f'
    void OnOrderText(const char* message, int length);             // 'g'

    // Passes an internal message to the order boxes of one market: kind 'S' by market code
    // ("US" stock boxes; "FR", "NL", "BE" Euronext; "DE" Xetra), 'O' option boxes then option
    // chain boxes, 'F' futures boxes then futures DOMs; anything else nobody.
    void NotifyOrderBoxes(std::string_view line, char kind, std::string_view market);

    // A closed stock trade into the account statistics; the account managers and info bars
    // are told.
    void RecordClosedTrade(double profit, double cost, char side);
    // Futures and option results; `counted` 1 counts a closed trade. The account managers
    // ('a' 5 or 6) and info bars are told.
    void RecordFuturesTrade(double profit, char side, int counted);
    void RecordOptionTrade(double profit, char side, int counted);

    // The positions, volumes, tranches and subscriptions a fill changes; `v` is the order's new
    // version (its carried P&L, cost and close flags change). Dispatcher thread.
    void ApplyFillEffects(const CFillInput& fill, COrderTicket& v);

    // ---- members ----
    std::shared_ptr<COrderList> GetWorkingOrders() const;
    std::shared_ptr<COrderList> GetReserveOrders() const;
    std::shared_ptr<COrderList> GetTriggerOrders() const;
    std::shared_ptr<CAccountRecord> GetAccount() const;
    std::shared_ptr<CPositionList> GetStockCashLongs() const;
    std::shared_ptr<CPositionList> GetStockMarginLongs() const;
    std::shared_ptr<CPositionList> GetStockShorts() const;
    std::shared_ptr<CPositionList> GetOptionCashLongs() const;
    std::shared_ptr<CPositionList> GetOptionMarginLongs() const;
    std::shared_ptr<CPositionList> GetOptionShorts() const;
    std::shared_ptr<CPositionList> GetFuturesLongs() const;
    std::shared_ptr<CPositionList> GetFuturesShorts() const;
    std::shared_ptr<CPositionList> GetBulletPositions() const;
    std::shared_ptr<CSymbolArrayMap> GetBasketStore() const;
    std::shared_ptr<COptionOrderThrottle> GetOptionThrottle() const;
    CBulletShareMap& GetBulletShares() { return *m_BulletShares; }
    CSymbolListSet& GetSymbolLists() { return *m_SymbolLists; }

    // The six lists the account values are made of, and the recomputation from them.
    void RecomputeAccountValues();

    // ---- resets: a new empty object in place of the old one ----
    void ResetStockCashLongs();
    void ResetStockMarginLongs();
    void ResetStockShorts();
    void ResetOptionCashLongs();
    void ResetOptionMarginLongs();
    void ResetOptionShorts();
    void ResetFuturesLongs();
    void ResetFuturesShorts();
    void ResetBulletPositions();
    void ResetWorkingOrders();
    void ResetTriggerOrders();
    void ResetReserveOrders();
    void ResetAccount();
    void ClearBaskets();
    void ClearOptionThrottle();

    // Order messages dropped as malformed since start (a frame too short for its layout).
    uint64_t DroppedMessageCount() const { return m_Dropped.load(); }
    // Sold shares that no long position held and no short could take (logged as a mismatch).
    uint64_t UnmatchedFillCount() const { return m_Unmatched.load(); }
    void CountUnmatchedFill() { ++m_Unmatched; }

private:
    friend class CTradeEngineAccess;

    // The internal message of shared step 8 ("\x01<8|17|18>\x03") for a kind.
    static void RefreshPositionPages(char kind);
    // Futures order boxes then futures DOMs get OnOrderUpdate and the refresh message 4.
    void NotifyFuturesWindows(const COrderTicket& version, std::string_view orderId);
    // Removes the reserve entry of the id; when one was removed its row goes (the trade managers
    // get 22). Every reserve that ends ends here.
    void DropReserve(std::string_view id);
    // The reserve step of a completely filled child order.
    void ContinueReserve(std::string_view tradeId, double fillPrice);
    // The next slice of the reserve under `tradeId` as the trader answered for it (true when not
    // asked): sent when the reserve is still there and the gate lets it, the reserve ended on a
    // No (user-interface thread when asked, else the caller's).
    void SendReserveSlice(const std::string& tradeId, COrderTicket slice, bool yes);
    // The one end of a slice the gate or the queue refused, on every path: the trader is told
    // why, and the reserve under `id` ends with its row, unless the server lock holds it.
    void ReserveSliceRefused(const PostOutcome& out, const COrderTicket& slice, std::string_view id);
    // A fired alert's order as the trader answered for it (true when not asked): it leaves when
    // the gate lets it (the trader is told when it cannot), then the alert's row goes.
    void SendAlertOrder(COrderTicket order, const std::string& refId, bool yes);
    // Asks the trader without waiting; `then` gets the button on the user-interface thread
    // while this engine lives.
    void AskTrader(const std::string& text, unsigned flags, std::function<void(int)> then);
    // An order of the engine's own the gate or the queue refused: logs "<what> order not sent"
    // with the reason and tells the trader in a box, without waiting, that `order` did not leave.
    static void BoxOwnOrderNotSent(const char* what, const PostOutcome& out, COrderTicket order);
    // An order of the engine's own leaves now: stamped with the time and followed among the
    // working orders while it goes (PostFollowedOrder asks the gate on its way out).
    PostOutcome SendOwnOrder(COrderTicket& order);
    void DispatchOrderEvent(const char* message, int length);
    // The steps of OnOrdersNotSent for an order and for a cancel or change.
    void OrderNotSent(const std::string& id, const std::string& why);
    void ChangeNotSent(char kind, const std::string& id);
    // A request a lost connection took unsent: one activity row in every trade manager says
    // which request did not leave.
    void AddUnsentActivityRow(uint32_t textId, std::string_view symbol, std::string_view id);
    bool ConfirmOrders() const;

    template <class T>
    std::shared_ptr<T> Load(const std::shared_ptr<T>& member) const {
        std::lock_guard<std::mutex> g(m_MembersLock);
        return member;
    }
    template <class T>
    void Replace(std::shared_ptr<T>& member) {
        auto fresh = std::make_shared<T>();
        std::lock_guard<std::mutex> g(m_MembersLock);
        member.swap(fresh);
    }  // the old object dies here, outside the lock, unless someone still holds it

    mutable std::mutex m_MembersLock;   // guards the member pointers below (not their objects)
    std::unique_ptr<CBulletShareMap> m_BulletShares;
    std::shared_ptr<COrderList> m_WorkingOrders;
    std::shared_ptr<COrderList> m_TriggerOrders;
    std::shared_ptr<COrderList> m_ReserveOrders;
    std::shared_ptr<CSymbolArrayMap> m_Baskets;
    std::shared_ptr<CAccountRecord> m_Account;
    std::shared_ptr<CPositionList> m_StockCashLongs;
    std::shared_ptr<CPositionList> m_StockMarginLongs;
    std::shared_ptr<CPositionList> m_StockShorts;
    std::shared_ptr<CPositionList> m_OptionCashLongs;
    std::shared_ptr<CPositionList> m_OptionMarginLongs;
    std::shared_ptr<CPositionList> m_OptionShorts;
    std::shared_ptr<CPositionList> m_FuturesLongs;
    std::shared_ptr<CPositionList> m_FuturesShorts;
    std::shared_ptr<CPositionList> m_BulletPositions;
    std::shared_ptr<COptionOrderThrottle> m_OptionThrottle;
    std::unique_ptr<CSymbolListSet> m_SymbolLists;

    CTradeEngineHooks m_Hooks;
    std::atomic<uint64_t> m_Dropped{0};
    std::atomic<uint64_t> m_Unmatched{0};
    bool m_Registered = false;
    CUnsentUndo m_Unsent;

    // ---- alert lists (guarded by m_AlertsLock; elements shared-owned so a lookup can hand one
    //      out past the lock) ----
    mutable pf::CriticalSection m_AlertsLock;
    std::vector<std::shared_ptr<CAlertDefinition>> m_GeneralAlerts;
    std::vector<std::shared_ptr<CPriceAlert>> m_PriceAlerts;
    std::multiset<std::string, std::less<>> m_FiredDeletes;   // names of fired alerts whose delete has not left

    // Alive as long as the engine: an answer that comes later finds it expired.
    std::shared_ptr<int> m_Life = std::make_shared<int>(0);
    // The reserves whose next slice is before the trader (their entry ids): a second report of
    // the same fill asks nothing more.
    std::mutex m_AskedLock;
    std::set<std::string, std::less<>> m_ReservesAsked;

public:
    // list, drop-copy, alert, basket and bullet handlers
    void OnOrderList(const char* message, int length);         // "TL"
    void OnOrderHistory(const char* message, int length);      // "HS"
    void OnCancelReplaceEcho(const char* message, int length); // echo 'L'
    // Sends the unsubscribe request of every price alert's symbol (the engine's end).
    void UnsubscribePriceAlerts();

    // Drop copies: the 15 fields of the frame (fields of CommaField width).
    void OnDropCopyAccepted(const char (*fields)[64]);
    void OnDropCopyExecuted(const char (*fields)[64]);
    void OnDropCopyCanceled(const char (*fields)[64]);

    // SRV_ALERT rows ('w' 'g' / 's'), whole frames.
    void OnGeneralAlertRow(const char* message, int length);
    void OnSpecificAlertRow(const char* message, int length);

    // The position figures of a stock symbol at bid and ask: P&L = (long qty) x bid - long cost
    // + short cost - (short qty) x ask; cost = long cost + short cost.
    void GetShareProfitLoss(std::string_view symbol, double bid, double ask, double& profitLoss, int& longQuantity,
                            int& shortQuantity, double& cost) const;
    // The attached order of a fired alert (sent when its send-order flag is 'T', the server is
    // not locked and the route is available; asked first when orders are confirmed, on the
    // user-interface thread without waiting); the trade managers always lose the alert's
    // automatic-order row, once the answer is in.
    void PlaceAlertOrder(const CPriceAlert& alert, double price, char side, int quantity);

    // The alert lists, each operation under m_AlertsLock. Readers get copies; a change is made
    // in place under the lock (the setup window's edit).
    void AddPriceAlert(const CPriceAlert& alert);
    std::vector<CPriceAlert> GetPriceAlerts() const;
    bool UpdatePriceAlert(std::string_view name, const std::function<void(CPriceAlert&)>& fn);
    bool RemovePriceAlert(std::string_view name);   // the first of that name
    // Cancels the price alerts of these names, the one way every window does it: each delete
    // ("W,d,s") passes the order gate (PostGatedRequest); a sent one leaves the list, the alert
    // setup windows get its frame and drop its row, the trade managers lose its automatic-order
    // row, and then the quotes of a symbol nothing watches any more are unsubscribed. The first
    // delete that cannot go stops the walk: that alert and the rest stay listed, and *notSent
    // says why. A name no longer listed (fired meanwhile, and the firing told the server) is
    // skipped. Returns the alerts cancelled, in the order asked.
    std::vector<CPriceAlert> CancelPriceAlerts(const std::vector<std::string>& names, PostOutcome* notSent = nullptr);
    void ClearPriceAlerts();                        // the account switch: nothing is sent
    int PriceAlertCount() const;
    void AddGeneralAlert(const CAlertDefinition& alert);
    std::vector<CAlertDefinition> GetGeneralAlerts() const;
    bool UpdateGeneralAlert(std::string_view name, const std::function<void(CAlertDefinition&)>& fn);
    bool RemoveGeneralAlert(std::string_view name);
    void ClearGeneralAlerts();
    int GeneralAlertCount() const;
};

// The one engine, created and deleted by the main frame; null before and after.
extern CTradeEngine* g_TradeEngine;
