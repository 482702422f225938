/*
 * Keeps two things for the dispatcher: a compile-time table telling which consumers of a frame may
 * wait, and one slot per service holding the object a higher layer registered. A getter reads its
 * slot's atomic pointer and falls back to the default built into the slot when that is null, so
 * callers need no null check. A Set function swaps only the pointer and takes no ownership. The
 * table is constant, so it can be read from any thread without a lock.
 */
#include "net/ServiceHooks.h"

namespace {
using C = DispatchConsumer;
// Lookups index this by the enum's value, so a row's position matters as much as its content. A
// true in the last column makes AnyMayWait report any set holding that consumer.
constexpr std::array<DispatchConsumerRule, static_cast<size_t>(C::kCount)> kRules = {{
    {C::kWindows, "windows", false},
    {C::kDdeQuotes, "quote-exchange quotes", false},
    {C::kChartQuotes, "chart data quotes", false},
    {C::kChartReplies, "chart server replies", true},
    {C::kTradeEngineMessages, "trade engine messages", true},
    {C::kPriceAlertCheck, "price alert check", true},
    {C::kPriceAlertStatus, "price alert status", false},
    {C::kPriceAlertQuestion, "price alert question", false},
    {C::kAccountQuestions, "account questions", false},
    {C::kSessionReplies, "session replies", true},
    {C::kMarketClock, "market clock", false},
    {C::kTopListRefresh, "top-list refresh", false},
    {C::kTopListTable, "top-list table", false},
    {C::kServerAddresses, "server addresses", false},
    {C::kMainFrameNotes, "main frame notes", false},
    {C::kSessionFlags, "session flags", false},
    {C::kRouteTable, "route table", false},
    {C::kPrintsHistoryLedger, "prints history ledger", false},
}};
// Also catches a forgotten row: the array has kCount elements, so a missing last one is
// zero-filled, reads as consumer 0 (kWindows) at index 17 and fails the comparison.
constexpr bool RulesInOrder() {
    for (size_t i = 0; i < kRules.size(); ++i)
        if (static_cast<size_t>(kRules[i].consumer) != i) return false;
    return true;
}
static_assert(RulesInOrder(), "one rule per consumer, in the enum's order");
// CConsumerSet shifts 1u by the enum's value; a shift of 32 or more is undefined. With 18
// consumers the highest bit used is 17.
static_assert(static_cast<size_t>(C::kCount) <= 32, "a consumer set is 32 bits");
}  // namespace

const std::array<DispatchConsumerRule, static_cast<size_t>(DispatchConsumer::kCount)>& DispatchConsumerRules() {
    return kRules;
}
// No range check: `c` must be a real consumer, as kCount itself would index one past the end.
bool ConsumerMayWait(DispatchConsumer c) { return kRules[static_cast<size_t>(c)].mayWait; }
const char* ConsumerName(DispatchConsumer c) { return kRules[static_cast<size_t>(c)].name; }

bool CConsumerSet::AnyMayWait() const {
    // One waiting consumer decides for the whole set: {kWindows, kPriceAlertCheck} gives true
    // because of the second. An empty set gives false.
    for (const DispatchConsumerRule& r : kRules)
        if (r.mayWait && Has(r.consumer)) return true;
    return false;
}

namespace {

// `I` is the interface, `D` its default implementation. The default lives inside the slot, so it
// exists as long as the slot does.
template <class I, class D>
struct Slot {
    D fallback;
    std::atomic<I*> current{nullptr};

    I& Get() {
        // Loaded once, so the null test and the dereference use the same pointer even if Set runs
        // in between. The acquire pairs with the release in Set: a thread that sees the new
        // pointer also sees the object as it was built before registration.
        I* p = current.load(std::memory_order_acquire);
        return p ? *p : fallback;
    }
    // Doesn't wait for callers that already hold the reference Get returned, so the old object
    // must outlive their calls.
    void Set(I* s) { current.store(s, std::memory_order_release); }
};

// Function-local statics: usable from other globals' constructors and destructors.
Slot<ITradeEngineService, CDefaultTradeEngineService>& TradeSlot() {
    static Slot<ITradeEngineService, CDefaultTradeEngineService> s;
    return s;
}
Slot<IPriceAlertService, CDefaultPriceAlertService>& AlertSlot() {
    static Slot<IPriceAlertService, CDefaultPriceAlertService> s;
    return s;
}
Slot<IChartDataService, CDefaultChartDataService>& ChartSlot() {
    static Slot<IChartDataService, CDefaultChartDataService> s;
    return s;
}
Slot<IDdeQuoteService, CDefaultDdeQuoteService>& DdeSlot() {
    static Slot<IDdeQuoteService, CDefaultDdeQuoteService> s;
    return s;
}
Slot<ISessionService, CDefaultSessionService>& SessionSlot() {
    static Slot<ISessionService, CDefaultSessionService> s;
    return s;
}
Slot<IMarketHoursService, CDefaultMarketHoursService>& HoursSlot() {
    static Slot<IMarketHoursService, CDefaultMarketHoursService> s;
    return s;
}
Slot<IQuoteWindowService, CDefaultQuoteWindowService>& QuoteSlot() {
    static Slot<IQuoteWindowService, CDefaultQuoteWindowService> s;
    return s;
}

}  // namespace

ITradeEngineService& TradeEngineService() { return TradeSlot().Get(); }
IPriceAlertService& PriceAlertService() { return AlertSlot().Get(); }
IChartDataService& ChartDataService() { return ChartSlot().Get(); }
IDdeQuoteService& DdeQuoteService() { return DdeSlot().Get(); }
ISessionService& SessionService() { return SessionSlot().Get(); }
IMarketHoursService& MarketHoursService() { return HoursSlot().Get(); }
IQuoteWindowService& QuoteWindowService() { return QuoteSlot().Get(); }

void SetTradeEngineService(ITradeEngineService* s) { TradeSlot().Set(s); }
void SetPriceAlertService(IPriceAlertService* s) { AlertSlot().Set(s); }
void SetChartDataService(IChartDataService* s) { ChartSlot().Set(s); }
void SetDdeQuoteService(IDdeQuoteService* s) { DdeSlot().Set(s); }
void SetSessionService(ISessionService* s) { SessionSlot().Set(s); }
void SetMarketHoursService(IMarketHoursService* s) { HoursSlot().Set(s); }
void SetQuoteWindowService(IQuoteWindowService* s) { QuoteSlot().Set(s); }

CDefaultTradeEngineService& DefaultTradeEngineService() { return TradeSlot().fallback; }
CDefaultPriceAlertService& DefaultPriceAlertService() { return AlertSlot().fallback; }
CDefaultChartDataService& DefaultChartDataService() { return ChartSlot().fallback; }
CDefaultDdeQuoteService& DefaultDdeQuoteService() { return DdeSlot().fallback; }
CDefaultSessionService& DefaultSessionService() { return SessionSlot().fallback; }
CDefaultMarketHoursService& DefaultMarketHoursService() { return HoursSlot().fallback; }
CDefaultQuoteWindowService& DefaultQuoteWindowService() { return QuoteSlot().fallback; }

// The registered objects are only detached, not destroyed; their owners still have to do that. The
// steps are separate atomic stores, not one change, so a thread calling services meanwhile may see
// some already reset and others not.
void ResetServiceHooks() {
    SetTradeEngineService(nullptr);
    SetPriceAlertService(nullptr);
    SetChartDataService(nullptr);
    SetDdeQuoteService(nullptr);
    SetSessionService(nullptr);
    SetMarketHoursService(nullptr);
    SetQuoteWindowService(nullptr);
    DefaultTradeEngineService().calls.Reset();
    DefaultPriceAlertService().asked.store(0);
    DefaultChartDataService().calls.Reset();
    DefaultDdeQuoteService().calls.Reset();
    DefaultSessionService().replies.store(0);
    DefaultMarketHoursService().clocks.store(0);
    DefaultQuoteWindowService().refreshes.store(0);
}
