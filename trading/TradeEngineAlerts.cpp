// Specific (price and P&L) alerts evaluated on every trade and quote: a fired alert is deleted
// at the server, reported, may beep and send its attached order, and leaves the list.
//
// The alert list is walked under m_AlertsLock only to decide which alerts fire; everything a
// fired alert does (requests, windows, the confirmation of its order) happens after the lock is
// released. The confirmation is asked on the user-interface thread without waiting, and the
// order leaves from there once the trader said yes.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

#include "net/FieldHelpers.h"
#include "net/SendQueue.h"
#include "net/ServerFrame.h"
#include "net/Subscriptions.h"
#include "platform/ui/Resource.h"
#include "platform/ui/WndTypes.h"
#include "platform/ui/dlg/MessageBox.h"
#include "res/ResourceIds.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowRegistry.h"
#include "trading/AlertRecords.h"
#include "trading/PostOrder.h"
#include "trading/TradeEngine.h"
#include "trading/TradeEngineEvents.h"
#include "trading/WindowMessages.h"

using namespace trade_events;

namespace {

char AccountKind(char type) { return (type == 'D' || type == 'P' || type == 'S') ? 'M' : type; }

struct CPnl {
    bool valid = false;
    double profitLoss = 0.0;
    int longQuantity = 0;
    int shortQuantity = 0;
    double cost = 0.0;
};

// Whether a P&L alert fires at these figures. Without a position (no quantity) or, for '%',
// without a cost there is no figure to compare: the alert waits. '%' values are percent as the
// user typed them, so the ratio is compared times 100.
bool PnlFires(const CPriceAlert& a, const CPnl& p, double& shown) {
    const int quantity = p.longQuantity + p.shortQuantity;
    if (quantity == 0) return false;
    double x = 0.0;
    if (a.GetValueUnit() == 'P') {
        x = a.GetPriceKind() == kAlertSharePnl ? p.profitLoss / quantity : p.profitLoss;
    } else if (a.GetValueUnit() == '%') {
        if (p.cost == 0.0) return false;
        x = p.profitLoss / p.cost * 100.0;
    } else {
        return false;
    }
    if (!std::isfinite(x)) return false;
    shown = p.profitLoss;
    if (a.GetCondition() == kAlertGains) return x >= a.GetValue();
    if (a.GetCondition() == kAlertLoses) return x <= -a.GetValue();
    return false;
}

bool PriceFires(const CPriceAlert& a, double p) {
    if (p == 0.0) return false;
    switch (a.GetCondition()) {
    case kAlertIncreasesBy: return p >= a.GetTriggerPrice();
    case kAlertDecreasesBy: return p <= a.GetTriggerPrice();
    case kAlertEquals: return p == a.GetTriggerPrice();
    default: return false;
    }
}

}  // namespace

// ---- position figures -------------------------------------------------------------------------

void CTradeEngine::GetShareProfitLoss(std::string_view symbol, double bid, double ask, double& profitLoss,
                                      int& longQuantity, int& shortQuantity, double& cost) const {
    auto cash = GetStockCashLongs(), margin = GetStockMarginLongs(), shorts = GetStockShorts();
    const double qc = cash->GetQuantity(symbol), ac = cash->GetAveragePrice(symbol);
    const double qm = margin->GetQuantity(symbol), am = margin->GetAveragePrice(symbol);
    const double qs = shorts->GetQuantity(symbol), as = shorts->GetAveragePrice(symbol);
    const double longCost = qc * ac + qm * am;
    const double shortCost = qs * as;
    profitLoss = (qc + qm) * bid - longCost + shortCost - qs * ask;
    longQuantity = static_cast<int>(qc + qm);
    shortQuantity = static_cast<int>(qs);
    cost = longCost + shortCost;
}

// ---- the check --------------------------------------------------------------------------------

void CTradeEngine::CheckAlerts(const char* symbol, double last, double bid, double ask) {
    if (symbol == nullptr) return;
    if (last == 0.0 && bid == 0.0 && ask == 0.0) return;
    const std::string_view sym(symbol);

    // The position figures are read before the alert lock is taken (no lock nests in it).
    CPnl pnl;
    bool anyPnl = false;
    {
        pf::CsGuard g(m_AlertsLock);
        for (const auto& a : m_PriceAlerts)
            if (sym == a->GetSymbol() && (a->GetPriceKind() == kAlertSharePnl || a->GetPriceKind() == kAlertTradePnl))
                anyPnl = true;
    }
    if (anyPnl && bid != 0.0 && ask != 0.0) {
        GetShareProfitLoss(sym, bid, ask, pnl.profitLoss, pnl.longQuantity, pnl.shortQuantity, pnl.cost);
        pnl.valid = true;
    }

    struct Fired {
        CPriceAlert alert;
        double price = 0.0;   // the compared price (price kinds)
        double shown = 0.0;   // the P&L of the event text (P&L kinds)
    };
    std::vector<Fired> fired;
    {
        pf::CsGuard g(m_AlertsLock);
        for (const auto& a : m_PriceAlerts) {
            if (sym != a->GetSymbol() || a->IsTriggered()) continue;
            Fired f;
            bool fires = false;
            switch (a->GetPriceKind()) {
            case kAlertLastTrade: f.price = last; fires = PriceFires(*a, last); break;
            case kAlertBid: f.price = bid; fires = PriceFires(*a, bid); break;
            case kAlertAsk: f.price = ask; fires = PriceFires(*a, ask); break;
            case kAlertSharePnl:
            case kAlertTradePnl: fires = pnl.valid && PnlFires(*a, pnl, f.shown); break;
            default: break;
            }
            if (!fires) continue;
            a->SetTriggered(1);
            f.alert = *a;
            fired.push_back(std::move(f));
        }
        // A fired alert fires once: it leaves the list in this same step.
        m_PriceAlerts.erase(std::remove_if(m_PriceAlerts.begin(), m_PriceAlerts.end(),
                                           [](const std::shared_ptr<CPriceAlert>& a) { return a->IsTriggered() != 0; }),
                            m_PriceAlerts.end());
    }
    if (fired.empty()) return;

    const std::string account = g_SelectedAccount.Get();
    for (Fired& f : fired) {
        const CPriceAlert& a = f.alert;
        if (auto del = ComposePriceAlertDelete(account, a.GetName())) {
            SendFiredAlertDelete(*del, a.GetName());
            DeliverToWindows(WindowKind::AlertSetupView, *del);
        }
        const bool priceKind = a.GetPriceKind() <= kAlertAsk;
        std::string event;
        if (a.GetMessageFlag() == 'T') event = priceKind ? FormatPriceAlertEvent(a) : FormatPnlAlertEvent(a, f.shown);
        if (a.GetSoundFlag() == 'T') AlertBeep();
        if (a.GetAutoOrderFlag() == 'T') {
            if (priceKind) {
                PlaceAlertOrder(a, f.price, a.GetSide(), a.GetQuantity());
            } else {
                bool placed = false;
                if (pnl.longQuantity > 0) {
                    PlaceAlertOrder(a, bid, 'S', pnl.longQuantity);
                    placed = true;
                }
                if (pnl.shortQuantity > 0) {
                    // Two orders never share one order id: the cover gets an id of its own.
                    CPriceAlert cover = a;
                    if (placed) cover.SetRefId(std::to_string(NextOrderRefId()));
                    PlaceAlertOrder(cover, ask, 'B', pnl.shortQuantity);
                }
            }
        }
        if (!event.empty()) {
            g_SpecificAlertLog.WriteLine(event);
            DeliverToWindows(WindowKind::Alerts, event);
        }
    }
    std::set<std::string> symbols;
    for (const Fired& f : fired) symbols.insert(f.alert.GetSymbol());
    for (const std::string& s : symbols) g_MainSubscriptions.UnsubscribeUnused(s, kSubLevel1);
}

// ---- the attached order -----------------------------------------------------------------------

void CTradeEngine::PlaceAlertOrder(const CPriceAlert& alert, double price, char side, int quantity) {
    std::string refId = alert.GetRefId();
    if (alert.GetSendOrderFlag() == 'T' && IsRouteAvailable(alert.GetRoute()) && quantity > 0) {
        const std::string orderId = refId.empty() ? std::to_string(NextOrderRefId()) : refId;
        COrderTicket t;
        t.SetOrderKind('S');
        t.SetCurrency(alert.GetCurrency());
        t.SetSymbol(alert.GetSymbol());
        t.SetTradeCondition(alert.GetOrderType());
        t.SetRoute(alert.GetRoute());
        t.SetQualifier(alert.GetQualifier());
        t.SetTIFType(alert.GetTif());
        t.SetAccount(g_SelectedAccount.Get());
        t.SetUserName(g_UserName.Get());
        t.SetPrice(price);
        t.SetPreviousPrice(price);
        // Where a change of the order starts, as for an order from the order windows.
        t.SetEntryPrice(price);
        t.SetQuantity(quantity);
        t.SetUnfilledQty(quantity);
        t.SetLastFill(0);
        t.SetSide(side);
        t.SetTIFPeriod(0);
        t.SetTradeType(AccountKind(GetAccount()->GetAccountType()));
        t.SetMMID("");
        t.SetOrderId(orderId);

        // The gate first, so nobody is asked to confirm an order that cannot leave.
        const OrderGateReason why = CheckOrderGate(t);
        if (why != OrderGateReason::None) {
            // The alert has fired and is gone: its order not leaving is told, as the trader
            // would otherwise believe it working.
            BoxOwnOrderNotSent("Alert", GateOutcome(why), t);
        } else if (ConfirmOrders()) {
            // Asked on the user-interface thread while the feed goes on; the alert's row stays
            // until the answer says what became of its order.
            AskTrader(OrderConfirmText(t.FormatDescription()), pf::MB_ICONERROR | pf::MB_YESNO,
                      [this, t, refId](int answer) { SendAlertOrder(t, refId, answer == pf::IDYES); });
            return;
        } else {
            SendAlertOrder(t, refId, true);
            return;
        }
    }
    if (!refId.empty()) ToTradeManagers(WriteAutoOrderRemove(refId));
}

void CTradeEngine::SendAlertOrder(COrderTicket t, const std::string& refId, bool yes) {
    // The gate is asked again: the session may have changed while the trader read.
    if (yes)
        if (const PostOutcome out = SendOwnOrder(t); !out.Sent()) BoxOwnOrderNotSent("Alert", out, t);
    if (!refId.empty()) ToTradeManagers(WriteAutoOrderRemove(refId));
}

// ---- questions from the dispatcher and the subscriptions --------------------------------------

bool CTradeEngine::IsSymbolInPriceAlerts(const char* symbol) {
    if (symbol == nullptr) return false;
    pf::CsGuard g(m_AlertsLock);
    for (const auto& a : m_PriceAlerts)
        if (std::strcmp(a->GetSymbol(), symbol) == 0) return true;
    return false;
}

bool CTradeEngine::IsSymbolInAutoOrders(const char* symbol) {
    if (symbol == nullptr) return false;
    const auto triggers = GetTriggerOrders();
    return triggers && triggers->HasSymbol(symbol);
}

void CTradeEngine::PassStatusToAlerts(const char* symbol, const char* status) {
    if (symbol == nullptr || status == nullptr) return;
    // The record's last field carries the currency behind a one-letter 'T'/'F' mark.
    std::string_view text(status);
    if (text.size() > 3 && (text[0] == 'T' || text[0] == 'F')) text.remove_prefix(1);
    pf::CsGuard g(m_AlertsLock);
    for (auto& a : m_PriceAlerts)
        if (std::strcmp(a->GetSymbol(), symbol) == 0) a->SetCurrency(text);
}

void CTradeEngine::UnsubscribePriceAlerts() {
    std::set<std::string> symbols;
    {
        pf::CsGuard g(m_AlertsLock);
        for (const auto& a : m_PriceAlerts)
            if (*a->GetSymbol() != '\0') symbols.insert(a->GetSymbol());
    }
    for (const std::string& s : symbols)
        if (auto frame = ComposeFrame("D,1,1,", {s})) SendFrameToServer(*frame, kTargetMain);
}

// ---- the lists --------------------------------------------------------------------------------

void CTradeEngine::AddPriceAlert(const CPriceAlert& alert) {
    pf::CsGuard g(m_AlertsLock);
    m_PriceAlerts.push_back(std::make_shared<CPriceAlert>(alert));
}

std::vector<CPriceAlert> CTradeEngine::GetPriceAlerts() const {
    pf::CsGuard g(m_AlertsLock);
    std::vector<CPriceAlert> out;
    out.reserve(m_PriceAlerts.size());
    for (const auto& a : m_PriceAlerts) out.push_back(*a);
    return out;
}

bool CTradeEngine::UpdatePriceAlert(std::string_view name, const std::function<void(CPriceAlert&)>& fn) {
    pf::CsGuard g(m_AlertsLock);
    for (auto& a : m_PriceAlerts)
        if (name == a->GetName()) {
            fn(*a);
            return true;
        }
    return false;
}

bool CTradeEngine::RemovePriceAlert(std::string_view name) {
    pf::CsGuard g(m_AlertsLock);
    for (auto it = m_PriceAlerts.begin(); it != m_PriceAlerts.end(); ++it)
        if (name == (*it)->GetName()) {
            m_PriceAlerts.erase(it);
            return true;
        }
    return false;
}

std::vector<CPriceAlert> CTradeEngine::CancelPriceAlerts(const std::vector<std::string>& names, PostOutcome* notSent) {
    // The windows hear of each delete after it was queued; an undo comes after them.
    const CommandScope command(*this);
    std::vector<CPriceAlert> cancelled;
    const std::string account = g_SelectedAccount.Get();
    for (const std::string& name : names) {
        // Out of the list before the delete leaves, so the alert cannot fire in between; put
        // back in its place when the delete did not go, as the server still holds it.
        std::shared_ptr<CPriceAlert> taken;
        size_t at = 0;
        {
            pf::CsGuard g(m_AlertsLock);
            for (auto it = m_PriceAlerts.begin(); it != m_PriceAlerts.end(); ++it)
                if (name == (*it)->GetName()) {
                    taken = *it;
                    at = static_cast<size_t>(it - m_PriceAlerts.begin());
                    m_PriceAlerts.erase(it);
                    break;
                }
        }
        if (!taken) continue;
        const std::optional<std::string> del = ComposePriceAlertDelete(account, name);
        // A name no frame can carry was never set at the server either.
        const PostOutcome out = del ? PostPriceAlertRequest(*del, name, *taken) : PostOutcome{};
        if (!out.Sent()) {
            {
                pf::CsGuard g(m_AlertsLock);
                bool listed = false;
                for (const auto& a : m_PriceAlerts) listed = listed || name == a->GetName();
                if (!listed) m_PriceAlerts.insert(m_PriceAlerts.begin() + static_cast<std::ptrdiff_t>(std::min(at, m_PriceAlerts.size())), taken);
            }
            if (notSent != nullptr) *notSent = out;
            // The others would meet the same gate: they stay as they are.
            break;
        }
        if (del) DeliverToWindows(WindowKind::AlertSetupView, *del);
        if (taken->GetAutoOrderFlag() == 'T' && *taken->GetRefId() != '\0')
            ToTradeManagers(WriteAutoOrderRemove(taken->GetRefId()));
        cancelled.push_back(*taken);
    }
    // After every alert has left, so a symbol two of them watched goes once.
    std::set<std::string> symbols;
    for (const CPriceAlert& a : cancelled)
        if (*a.GetSymbol() != '\0') symbols.insert(a.GetSymbol());
    for (const std::string& s : symbols)
        if (!IsSymbolInAutoOrders(s.c_str())) g_MainSubscriptions.UnsubscribeUnused(s, kSubLevel1);
    return cancelled;
}

void CTradeEngine::ClearPriceAlerts() {
    pf::CsGuard g(m_AlertsLock);
    m_PriceAlerts.clear();
}

int CTradeEngine::PriceAlertCount() const {
    pf::CsGuard g(m_AlertsLock);
    return static_cast<int>(m_PriceAlerts.size());
}

void CTradeEngine::AddGeneralAlert(const CAlertDefinition& alert) {
    pf::CsGuard g(m_AlertsLock);
    m_GeneralAlerts.push_back(std::make_shared<CAlertDefinition>(alert));
}

std::vector<CAlertDefinition> CTradeEngine::GetGeneralAlerts() const {
    pf::CsGuard g(m_AlertsLock);
    std::vector<CAlertDefinition> out;
    out.reserve(m_GeneralAlerts.size());
    for (const auto& a : m_GeneralAlerts) out.push_back(*a);
    return out;
}

bool CTradeEngine::UpdateGeneralAlert(std::string_view name, const std::function<void(CAlertDefinition&)>& fn) {
    pf::CsGuard g(m_AlertsLock);
    for (auto& a : m_GeneralAlerts)
        if (name == a->GetName()) {
            fn(*a);
            return true;
        }
    return false;
}

bool CTradeEngine::RemoveGeneralAlert(std::string_view name) {
    pf::CsGuard g(m_AlertsLock);
    for (auto it = m_GeneralAlerts.begin(); it != m_GeneralAlerts.end(); ++it)
        if (name == (*it)->GetName()) {
            m_GeneralAlerts.erase(it);
            return true;
        }
    return false;
}

void CTradeEngine::ClearGeneralAlerts() {
    pf::CsGuard g(m_AlertsLock);
    m_GeneralAlerts.clear();
}

int CTradeEngine::GeneralAlertCount() const {
    pf::CsGuard g(m_AlertsLock);
    return static_cast<int>(m_GeneralAlerts.size());
}
