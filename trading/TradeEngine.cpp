/*
 * Takes the order and account messages of the main server, sorts them by their type byte and keeps
 * the lists they change. OnOrderServerMessage and OnOrderEcho check the frame and pass order
 * events to DispatchOrderEvent, but only once g_OrderSnapshotStarted is set. OnPositionSnapshot
 * sets that flag, fills the position lists row by row and subscribes windows to them. Handlers
 * hold a list through the shared_ptr an accessor gave them, so a reset in the middle of a message
 * cannot free it. COptionOrderThrottle stands apart: it keeps send times per underlying, is asked
 * before an option order goes and is told afterwards.
 */
#include "trading/TradeEngine.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "net/FieldHelpers.h"
#include "net/ServerFrame.h"
#include "platform/base/Clock.h"
#include "platform/threads/CriticalSection.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowRegistry.h"
#include "trading/BasketStore.h"
#include "trading/OrderEchoes.h"
#include "trading/SymbolListSet.h"
#include "trading/TradeEngineEvents.h"
#include "trading/WindowMessages.h"

CTradeEngine* g_TradeEngine = nullptr;

// ---- option throttle --------------------------------------------------------------------------

COptionOrderThrottle::COptionOrderThrottle(Clock clock) : m_Clock(std::move(clock)) {}

COptionOrderThrottle::~COptionOrderThrottle() { Clear(); }

// An injected clock wins. Otherwise the local date and time become one running count of seconds;
// the day number is part of it, so a difference taken across midnight is still right.
int64_t COptionOrderThrottle::Now() const {
    if (m_Clock) return m_Clock();
    const pf::LocalDateTime t = pf::GetLocalTime();
    return pf::DaysFromCivil(t.year, t.month, t.day) * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
}

// Each exchange has two neighbouring slots, and the side and right choose between them by market
// direction. On PHIL (base 2) a buy of a call and a sell of a put both give 2, while a buy of a
// put and a sell of a call both give 3.
int COptionOrderThrottle::SlotOf(std::string_view exchange, char side, char right) {
    int base = 0;
    if (exchange == "AMEX")
        base = 0;
    else if (exchange == "PHIL")
        base = 2;
    else if (exchange == "PSE")
        base = 4;
    else
        return -1;
    const bool put = right == '0';
    if (side == 'B') return put ? base + 1 : base;
    if (side == 'S') return put ? base : base + 1;
    return -1;
}

// An order without a slot is let through before the lock or the map is touched. With a last send
// at second 100, second 114 gives 14 and is refused; second 115 gives 15 and is allowed.
int COptionOrderThrottle::Allows(std::string_view symbol, std::string_view exchange, char side, char right) const {
    const int slot = SlotOf(exchange, side, right);
    if (slot < 0) return 1;
    // The clock is read before the lock is taken, so an injected clock never runs under lock_.
    const int64_t now = Now();
    std::lock_guard g(lock_);
    const auto it = m_Times.find(symbol);
    // A new underlying starts as if its last orders were long enough ago.
    if (it == m_Times.end()) return 1;
    return now - it->second.m_SendTimes[static_cast<size_t>(slot)] < kWaitSeconds ? 0 : 1;
}

void COptionOrderThrottle::Take(std::string_view symbol, std::string_view exchange, char side, char right) {
    const int slot = SlotOf(exchange, side, right);
    if (slot < 0) return;
    const int64_t now = Now();
    std::lock_guard g(lock_);
    auto it = m_Times.find(symbol);
    // The entry's six slots all start 20 seconds back, more than kWaitSeconds, so the first order
    // blocks only its own slot. Taken at 1000, the other five hold 980 and are free at once. A
    // start value less than 15 seconds back would hold up directions that were never traded.
    if (it == m_Times.end()) it = m_Times.emplace(std::string(symbol), COptionSendTimes(now - 20)).first;
    it->second.m_SendTimes[static_cast<size_t>(slot)] = now;
}

// An order refused here leaves the old send time alone, so repeated tries do not lengthen the
// wait.
int COptionOrderThrottle::Check(std::string_view symbol, std::string_view exchange, char side, char right) {
    if (Allows(symbol, exchange, side, right) == 0) return 0;
    Take(symbol, exchange, side, right);
    return 1;
}

void COptionOrderThrottle::Clear() {
    std::lock_guard g(lock_);
    m_Times.clear();
}

size_t COptionOrderThrottle::Count() const {
    std::lock_guard g(lock_);
    return m_Times.size();
}

// ---- lifetime ---------------------------------------------------------------------------------

CTradeEngine::CTradeEngine()
    : m_BulletShares(std::make_unique<CBulletShareMap>()),
      m_WorkingOrders(std::make_shared<COrderList>()),
      m_TriggerOrders(std::make_shared<COrderList>()),
      m_ReserveOrders(std::make_shared<COrderList>()),
      m_Baskets(std::make_shared<CSymbolArrayMap>()),
      m_Account(std::make_shared<CAccountRecord>()),
      m_StockCashLongs(std::make_shared<CPositionList>()),
      m_StockMarginLongs(std::make_shared<CPositionList>()),
      m_StockShorts(std::make_shared<CPositionList>()),
      m_OptionCashLongs(std::make_shared<CPositionList>()),
      m_OptionMarginLongs(std::make_shared<CPositionList>()),
      m_OptionShorts(std::make_shared<CPositionList>()),
      m_FuturesLongs(std::make_shared<CPositionList>()),
      m_FuturesShorts(std::make_shared<CPositionList>()),
      m_BulletPositions(std::make_shared<CPositionList>()),
      m_OptionThrottle(std::make_shared<COptionOrderThrottle>()),
      m_SymbolLists(std::make_unique<CSymbolListSet>()) {}

// The order of the steps matters. The engine leaves the service slots first, so that the
// dispatcher no longer finds it there while its lists are emptied.
CTradeEngine::~CTradeEngine() {
    Unregister();
    m_Baskets->Clear();
    {
        pf::CsGuard g(m_AlertsLock);
        m_GeneralAlerts.clear();
    }
    // Has to come before m_PriceAlerts is cleared, because the symbols to unsubscribe are read
    // from that list. It is called with m_AlertsLock released.
    UnsubscribePriceAlerts();
    {
        pf::CsGuard g(m_AlertsLock);
        m_PriceAlerts.clear();
    }
    m_BulletShares->Clear();
}

// The constructor does not do this, so an engine receives nothing from the dispatcher until
// Register is called.
void CTradeEngine::Register() {
    SetTradeEngineService(this);
    SetPriceAlertService(this);
    m_Registered = true;
}

// Can be called twice: the destructor calls it again after an explicit call, and m_Registered
// turns the second one into a no-op.
void CTradeEngine::Unregister() {
    if (!m_Registered) return;
    // Each slot is given back only while it still points to this engine, so an engine registered
    // later keeps its place.
    if (&TradeEngineService() == this) SetTradeEngineService(nullptr);
    if (&PriceAlertService() == this) SetPriceAlertService(nullptr);
    m_Registered = false;
}

// Stored without a lock, while the message handlers read m_Hooks on their own thread, so the hooks
// belong in place before messages flow.
void CTradeEngine::SetHooks(CTradeEngineHooks hooks) { m_Hooks = std::move(hooks); }

bool CTradeEngine::ConfirmOrders() const { return m_Hooks.confirmOrders ? m_Hooks.confirmOrders() : true; }

// ---- members and resets -----------------------------------------------------------------------

std::shared_ptr<COrderList> CTradeEngine::GetWorkingOrders() const { return Load(m_WorkingOrders); }
// Two calls can return different objects when a reset falls between them. Code that reads and then
// changes a list should fetch it once and keep that pointer.
std::shared_ptr<COrderList> CTradeEngine::GetReserveOrders() const { return Load(m_ReserveOrders); }
std::shared_ptr<COrderList> CTradeEngine::GetTriggerOrders() const { return Load(m_TriggerOrders); }
std::shared_ptr<CAccountRecord> CTradeEngine::GetAccount() const { return Load(m_Account); }
std::shared_ptr<CPositionList> CTradeEngine::GetStockCashLongs() const { return Load(m_StockCashLongs); }
std::shared_ptr<CPositionList> CTradeEngine::GetStockMarginLongs() const { return Load(m_StockMarginLongs); }
std::shared_ptr<CPositionList> CTradeEngine::GetStockShorts() const { return Load(m_StockShorts); }
std::shared_ptr<CPositionList> CTradeEngine::GetOptionCashLongs() const { return Load(m_OptionCashLongs); }
std::shared_ptr<CPositionList> CTradeEngine::GetOptionMarginLongs() const { return Load(m_OptionMarginLongs); }
std::shared_ptr<CPositionList> CTradeEngine::GetOptionShorts() const { return Load(m_OptionShorts); }
std::shared_ptr<CPositionList> CTradeEngine::GetFuturesLongs() const { return Load(m_FuturesLongs); }
std::shared_ptr<CPositionList> CTradeEngine::GetFuturesShorts() const { return Load(m_FuturesShorts); }
std::shared_ptr<CPositionList> CTradeEngine::GetBulletPositions() const { return Load(m_BulletPositions); }
std::shared_ptr<CSymbolArrayMap> CTradeEngine::GetBasketStore() const { return Load(m_Baskets); }
std::shared_ptr<COptionOrderThrottle> CTradeEngine::GetOptionThrottle() const { return Load(m_OptionThrottle); }

// A pointer fetched before a reset stays on the old list, and changes made through it no longer
// show in the engine. Call the accessor again afterwards.
void CTradeEngine::ResetStockCashLongs() { Replace(m_StockCashLongs); }
void CTradeEngine::ResetStockMarginLongs() { Replace(m_StockMarginLongs); }
void CTradeEngine::ResetStockShorts() { Replace(m_StockShorts); }
void CTradeEngine::ResetOptionCashLongs() { Replace(m_OptionCashLongs); }
void CTradeEngine::ResetOptionMarginLongs() { Replace(m_OptionMarginLongs); }
void CTradeEngine::ResetOptionShorts() { Replace(m_OptionShorts); }
void CTradeEngine::ResetFuturesLongs() { Replace(m_FuturesLongs); }
void CTradeEngine::ResetFuturesShorts() { Replace(m_FuturesShorts); }
void CTradeEngine::ResetBulletPositions() { Replace(m_BulletPositions); }
void CTradeEngine::ResetWorkingOrders() { Replace(m_WorkingOrders); }
void CTradeEngine::ResetTriggerOrders() { Replace(m_TriggerOrders); }
void CTradeEngine::ResetReserveOrders() { Replace(m_ReserveOrders); }
void CTradeEngine::ResetAccount() { Replace(m_Account); }
// Unlike the resets above, this and the throttle's clear empty the existing object, so everyone
// who holds it sees it empty.
void CTradeEngine::ClearBaskets() { GetBasketStore()->Clear(); }
void CTradeEngine::ClearOptionThrottle() { GetOptionThrottle()->Clear(); }

// The local pointers keep the account and the six lists alive for the whole computation, since the
// free function gets only raw pointers. The futures and bullet lists take no part.
void CTradeEngine::RecomputeAccountValues() {
    auto account = GetAccount();
    auto scl = GetStockCashLongs(), sml = GetStockMarginLongs(), ss = GetStockShorts();
    auto ocl = GetOptionCashLongs(), oml = GetOptionMarginLongs(), os = GetOptionShorts();
    ::RecomputeAccountValues(*account, {scl.get(), sml.get(), ss.get(), ocl.get(), oml.get(), os.get()});
}

// ---- service adapters -------------------------------------------------------------------------

void CTradeEngine::OnAccountMessage(const char* message, short* length) {
    if (message == nullptr || length == nullptr) return;
    auto account = GetAccount();
    // The recomputation is handed over as a callback, so HandleAccountMessage decides whether and
    // when the message calls for it.
    HandleAccountMessage(*account, message, *length, [this] { RecomputeAccountValues(); });
}

bool CTradeEngine::IsRouteAllowed(const char* route) {
    // A null route counts as not allowed.
    return route != nullptr && GetAccount()->IsRouteAllowed(route);
}

int CTradeEngine::SessionFlag() { return GetAccount()->GetSessionFlag(); }

// ---- dispatch ---------------------------------------------------------------------------------

void CTradeEngine::OnOrderServerMessage(const char* message, short* length) {
    // SOH, the type byte and one more byte are the least a frame can hold. Anything shorter, or
    // without the SOH, is counted and ignored.
    if (message == nullptr || length == nullptr || *length < 3 || message[0] != kFrameSoh) {
        ++m_Dropped;
        return;
    }
    const int len = *length;
    // Types 'g' and 't' are served before the snapshot flag is looked at. The "PD" rows that set
    // the flag arrive as 't', so testing it earlier would keep it at 0 for them.
    switch (message[1]) {
    case 'g':
        OnOrderText(message, len);
        return;
    case 't': {
        // Field 1 after the type byte names the list (at most three characters kept).
        const int textLength = trade_events::TextLength(message, len);
        // Zero-filled and one byte longer than the three characters copied, so strcmp finds a
        // terminator.
        char list[4] = {};
        ExtractField(message + 2, textLength - 2, 1, list, 3);
        if (std::strcmp(list, "TL") == 0)
            OnOrderList(message, len);
        else if (std::strcmp(list, "HS") == 0)
            OnOrderHistory(message, len);
        else if (std::strcmp(list, "PD") == 0)
            OnPositionSnapshot(message, length);
        return;
    }
    default:
        // Events that come too early are discarded without being counted in m_Dropped, which is
        // for malformed frames.
        if (g_OrderSnapshotStarted.load() == 0) return;   // the snapshot builds the state first
        DispatchOrderEvent(message, len);
    }
}

// Shared by direct frames and by events wrapped in an echo. It checks neither the snapshot flag
// nor the length; both callers have done so. An unknown type is ignored.
void CTradeEngine::DispatchOrderEvent(const char* message, int length) {
    switch (message[1]) {
    case 'o': OnOrderConfirm(message, length); break;
    case 'm': OnMarketConfirm(message, length); break;
    case 'e': OnExecution(message, length); break;
    case 'c': OnCancelConfirm(message, length); break;
    case 'b': OnMarketCancelConfirm(message, length); break;
    case 'f': OnMarketCancelExecute(message, length); break;
    default: break;
    }
}

void CTradeEngine::OnOrderText(const char* message, int length) {
    // The frame as it came, from its SOH up to and including its ETX; the server's text between
    // them goes through TradeLogText like every other text of the log, so no control byte of
    // it (a line break, ESC, BEL) reaches the file.
    int end = 1;
    while (end < length && message[end] != '\0' && message[end] != kFrameEtx) ++end;
    // The SOH and ETX are added outside TradeLogText because they are control bytes themselves.
    // For SOH, "gHi", ETX the scan stops at end = 4, and the 3 bytes from index 1 are the text.
    std::string line(1, message[0]);
    line += TradeLogText(std::string_view(message + 1, static_cast<size_t>(end - 1)));
    // A frame that ended at a NUL or at its length is logged without an ETX, so the log shows that
    // none came.
    if (end < length && message[end] == kFrameEtx) line.push_back(kFrameEtx);
    g_TradeLog.WriteLine(line);
}

void CTradeEngine::OnOrderEcho(const char* message, short* length, int listed) {
    if (message == nullptr || length == nullptr) return;
    if (g_OrderSnapshotStarted.load() == 0) return;
    const int len = *length;
    // Three bytes of wrapper and at least the inner type byte; this is what makes inner[1] below
    // valid.
    if (len < 4 || message[0] != kFrameSoh) {
        ++m_Dropped;
        return;
    }
    // The inner message from byte 3, behind an SOH of its own.
    const size_t innerLength = std::min<size_t>(static_cast<size_t>(len - 3), 1023);
    // The rebuilt frame has the layout of a direct one, with SOH at 0 and the type at 1, so the
    // same handlers can read it. An echo of 10 bytes gives 7 copied bytes and n = 8; the longest
    // result is 1024 bytes.
    std::string inner;
    inner.reserve(innerLength + 1);
    inner.push_back(kFrameSoh);
    inner.append(message + 3, innerLength);
    const int n = static_cast<int>(inner.size());
    switch (inner[1]) {
    case 'C': {
        auto working = GetWorkingOrders();
        OnCancelEcho(inner.data(), inner.size(), *working);
        break;
    }
    case 'F':
    case 'O':
    case 'S': {
        auto working = GetWorkingOrders();
        OnSentEcho(inner.data(), inner.size(), listed, *working);
        break;
    }
    case 'L': OnCancelReplaceEcho(inner.data(), n); break;
    // Wrapped events take the same path as direct ones. Types 'g' and 't' are not accepted inside
    // an echo and fall to the default.
    case 'b':
    case 'c':
    case 'e':
    case 'f':
    case 'm':
    case 'o': DispatchOrderEvent(inner.data(), n); break;
    default: break;
    }
}

// ---- the "PD" position snapshot ---------------------------------------------------------------

namespace {

// Each pair is a list and the number under which every window of this kind subscribes to it. The
// pairs share ownership, so the lists outlive the walk.
void SubscribeKind(WindowKind kind, const std::vector<std::pair<std::shared_ptr<CPositionList>, int>>& lists) {
    GetWindowRegistry(kind).ForEachWindow([&](int, CFormViewUpdateWnd* w) {
        for (const auto& [list, k] : lists) list->SubscribeWindow(w, k);
    });
}

}  // namespace

// Three sorts of row come here, told apart by the first field: "*" only sets the snapshot flag,
// "@" sets it and connects the windows, and anything else is one position to add to a list.
void CTradeEngine::OnPositionSnapshot(const char* message, short* length) {
    if (message == nullptr || length == nullptr) return;
    const int len = *length;
    // Compares the six bytes SOH, 't', comma, 'P', 'D', comma and asks for at least one byte
    // behind them, so the split at message + 6 starts inside the frame.
    if (len < 7 || std::memcmp(message, "\x01t,PD,", 6) != 0) {
        ++m_Dropped;
        return;
    }
    const int textLength = trade_events::TextLength(message, len);
    CommaField f[10];
    SplitCommaFields(message + 6, textLength - 6, f, 10);

    if (std::strcmp(f[0], "*") == 0) {
        g_OrderSnapshotStarted.store(1);
        return;
    }
    if (std::strcmp(f[0], "@") == 0) {
        g_OrderSnapshotStarted.store(1);
        // Each list is fetched once for all windows, so a reset during the walks cannot leave some
        // windows on the old object and others on the new one.
        auto scl = GetStockCashLongs(), sml = GetStockMarginLongs(), ss = GetStockShorts();
        auto ocl = GetOptionCashLongs(), oml = GetOptionMarginLongs(), os = GetOptionShorts();
        auto fl = GetFuturesLongs(), fs = GetFuturesShorts();
        const std::string pages[] = {WriteSignal(kWmStockPositions), WriteSignal(kWmOptionPositions),
                                     WriteSignal(kWmFuturesPositions)};
        GetWindowRegistry(WindowKind::TradeManager).ForEachWindow([&](int, CFormViewUpdateWnd* w) {
            for (const auto& p : pages) {
                // The length goes by pointer, so every call gets a fresh copy and no window can
                // change it for the next.
                short l = static_cast<short>(p.size());
                w->OnServerMessage(p.data(), &l, 0);
            }
            for (auto* list : {&scl, &sml, &ss}) (*list)->SubscribeWindow(w, 0);
            for (auto* list : {&ocl, &oml, &os}) (*list)->SubscribeWindow(w, 2);
            for (auto* list : {&fl, &fs}) (*list)->SubscribeWindow(w, 3);
        });
        // The subscription number depends on the window kind as well as the list: account managers
        // take options as 1, trade managers and info bars as 2. Account managers get no futures
        // lists.
        SubscribeKind(WindowKind::AccountManager, {{scl, 0}, {sml, 0}, {ss, 0}, {ocl, 1}, {oml, 1}, {os, 1}});
        // These windows get the "@" frame itself, unchanged, rather than a subscription.
        const std::string_view end(message, static_cast<size_t>(len));
        for (WindowKind k : {WindowKind::Position, WindowKind::Stocks, WindowKind::Options, WindowKind::OptionOrderBox,
                             WindowKind::Futures, WindowKind::FuturesDome})
            DeliverToWindows(k, end);
        SubscribeKind(WindowKind::InfoBarView,
                      {{scl, 0}, {sml, 0}, {ss, 0}, {ocl, 2}, {oml, 2}, {os, 2}, {fl, 3}, {fs, 3}});
        return;
    }

    // A position row.
    const std::string_view symbol = f[0];
    // Row fields: 0 symbol, 1 a second text used for options only, 2 price, 3 quantity, 4 trade
    // type, 5 long 'T' or short 'F', 6 open/close, 7 instrument, 8 locked 'T'.
    const double price = trade_events::ToDouble(f[2]);
    int quantity = 0;
    // Checked before a list is chosen, so an unreadable quantity leaves every position as it was.
    if (!ReadServerQuantity(f[3], quantity)) {
        ++m_Dropped;
        return;
    }
    const char tradeType = f[4][0];
    const char longShort = f[5][0];
    const char instrument = f[7][0];
    const bool locked = f[8][0] == 'T';

    // Stays null until instrument, trade type and side name a list; an unknown combination is then
    // skipped further down.
    std::shared_ptr<CPositionList> list;
    CPositionTranche t;
    t.quantity = quantity;
    t.price = price;
    int monitorKind = 0;
    bool option = false;
    // For stocks the trade type alone picks the list, and the long/short field is not consulted.
    if (instrument == 'S') {
        t.kind = 'S';
        if (tradeType == 'C')
            list = GetStockCashLongs();
        else if (tradeType == 'M')
            list = GetStockMarginLongs();
        else if (tradeType == 'S') {
            // Only short stock rows carry open/close and the bullet flag into the tranche.
            list = GetStockShorts();
            t.SetOpenClose(f[6]);
            t.bulletFlag = locked ? 1 : 0;
        }
    } else if (instrument == 'O') {
        t.kind = 'O';
        t.SetOpenClose(f[6]);
        t.tradeType = tradeType;
        monitorKind = 1;
        option = true;
        // Short options share one list whatever their trade type; long ones need 'C' or 'M' to
        // find theirs.
        if (longShort == 'F')
            list = GetOptionShorts();
        else if (longShort == 'T' && tradeType == 'C')
            list = GetOptionCashLongs();
        else if (longShort == 'T' && tradeType == 'M')
            list = GetOptionMarginLongs();
    } else if (instrument == 'F') {
        t.kind = 'O';
        t.SetOpenClose(f[6]);
        t.tradeType = tradeType;
        monitorKind = 2;
        // Futures are split by side only; the trade type is merely kept in the tranche.
        if (longShort == 'T')
            list = GetFuturesLongs();
        else if (longShort == 'F')
            list = GetFuturesShorts();
    }
    if (!list) return;   // a combination no list takes
    {
        // Held over the whole read, add and write, so no other thread changes the totals in
        // between. The list's operations take the same lock inside, so it must let its own thread
        // in again.
        pf::CsGuard g(list->Lock());
        const bool added = option ? list->AddTranche(t, symbol, f[1]) : list->AddTranche(t, symbol);
        // The tranche goes in first: when it is refused, quantity and average have not been
        // touched.
        if (!added) {
            ++m_Dropped;
            return;
        }
        // The old quantity and average are read before SetQuantity, as the new average weighs
        // them. Holding 100 at 10.00, a row of 50 at 13.00 gives (650 + 1000) / 150 = 11.00. The
        // divisor is summed as double, so it stays exact even where the stored total saturates.
        const int oldQuantity = list->GetQuantity(symbol);
        const double oldAverage = list->GetAveragePrice(symbol);
        // Many rows of one symbol still add up: the total saturates rather than wraps.
        const int newQuantity = SaturatedSum(oldQuantity, quantity);
        list->SetQuantity(symbol, newQuantity);
        // No average without quantity: a row of 0 leaves the old one.
        if (newQuantity != 0)
            list->SetAveragePrice(symbol, (price * quantity + static_cast<double>(oldQuantity) * oldAverage) /
                                              (static_cast<double>(oldQuantity) + quantity));
        // Locked shares are counted within the total, not beside it: a locked row of 50 raises
        // both figures by 50.
        if (instrument == 'S' && tradeType == 'S' && locked)
            list->SetLockedQuantity(symbol, SaturatedSum(list->GetLockedQuantity(symbol), quantity));
    }
    // Runs after the list's lock is released, so the hook and the window registry are not entered
    // while holding it.
    if (m_Hooks.positionMonitorAdd) {
        GetWindowRegistry(WindowKind::Position).ForEachWindow([&](int, CFormViewUpdateWnd* w) {
            m_Hooks.positionMonitorAdd(w, symbol, monitorKind);
        });
    }
}
