// Requests the gate let out that a lost connection took unsent. Each ends as the server holds
// it: a new order as refused, a cancel or change by withdrawing its version, an alert's set,
// change or delete and a reserve's cancel by undoing what the client changed when it let the
// request out. The trader is told of every one in the trade managers' activity rows, and the
// trade log has its line.
#include <algorithm>

#include "net/ConnectionRegistry.h"
#include "net/SendQueue.h"
#include "net/ServerFrame.h"
#include "net/Subscriptions.h"
#include "platform/ui/Resource.h"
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

// Alert names are keys of their own form: a general and a specific alert may share one.
std::string AlertKey(char form, std::string_view name) { return std::string(1, form) + ":" + std::string(name); }

// An alert's request belongs to the account it was set for: after a switch the engine and the
// windows hold the new account's alerts, and its undo leaves them as they are (the old
// account's are listed again at its next log-in).
bool IsSelectedAccount(const std::string& account) { return g_SelectedAccount.Get() == account; }

}  // namespace

// ---- reports of the sender ----------------------------------------------------------------------

void CTradeEngine::OnOrderSent(const COrderTag& order) {
    if (CUnsentUndo::Due done = m_Unsent.Report(order.serial, true); done.run) done.run();
}

void CTradeEngine::OnOrdersNotSent(const std::vector<COrderTag>& orders) {
    const std::string why = pf::LoadString(IDS_ORDER_NOT_SENT_CONNECTION_LOST);
    std::vector<CUnsentUndo::Undo> undos;
    for (const COrderTag& tag : orders) {
        const std::string id = tag.orderId;
        Log("Not sent (%c), connection lost, ID:%s", tag.kind, id.c_str());
        if (CUnsentUndo::Due undo = m_Unsent.Report(tag.serial, false); undo.run) undos.push_back(std::move(undo.run));
        switch (tag.kind) {
        case 'N': OrderNotSent(id, why); break;
        case 'A':
        case 'R': ChangeNotSent(tag.kind, id); break;
        default: break;   // 'W': its undo restores the alert and tells the trader
        }
    }
    // Newest first: a key with several requests unsent ends as it was before the oldest.
    std::reverse(undos.begin(), undos.end());
    m_Unsent.RunOrPark(std::move(undos));
}

void CTradeEngine::OrderNotSent(const std::string& id, const std::string& why) {
    auto working = GetWorkingOrders();
    auto versions = working->FindEntry(id);
    CTicketPtr newest = versions ? versions->GetNewest() : nullptr;
    if (!newest) return;
    COrderTicket v = *newest;
    const char kind = v.GetOrderKind();
    // The server never saw it: it ends here as a refused order would, so no window keeps it as
    // working.
    v.SetStatus('J');
    v.SetServerText(why);
    versions->AddFront(v);
    working->SetEntryStatus(id, 'D');
    DropReserve(id);
    if (IsBulletBuy(kind, v)) {
        ToBullets(BulletEvent(0x06, v, Int(v.GetFilledQty()), v.GetStatusTime(), v.GetOrderId()));
        return;
    }
    if (v.GetListed() == 1) {
        COrderRow row = RowOf(v, kWmOrderRow);
        row.orderId = id;
        row.serverText = why;
        ToTradeManagers(WriteOrderRow(row));
        ToTradeManagers(OpenOrderChange(v, id));
        row.type = kWmEndRow;
        row.serverText.clear();
        ToTradeManagers(WriteOrderRow(row));
    }
    if (kind == 'F') NotifyFuturesWindows(v, id);
    if (const std::string_view market = MarketOf(v); !market.empty()) {
        COrderConfirmEvent e{v.GetStatus(), id, id, v.FormatDescription()};
        NotifyOrderBoxes(WriteOrderConfirmEvent(e), kind, market);
    }
}

void CTradeEngine::ChangeNotSent(char kind, const std::string& id) {
    auto versions = GetWorkingOrders()->FindEntry(id);
    CTicketPtr newest = versions ? versions->GetNewest() : nullptr;
    if (!newest) return;
    // The order stands as it was before the request: its version goes, unless the server's
    // answer to something else came on top of it meanwhile.
    const bool ours = kind == 'A' ? newest->GetStatus() == 'A' : newest->GetReplacePending() == 1;
    if (ours && versions->Count() >= 2 && versions->Withdraw(newest)) {
        if (CTicketPtr before = versions->GetNewest()) {
            COrderTicket v = *before;
            ToTradeManagers(OpenOrderChange(v, id));
            if (v.GetOrderKind() == 'F') NotifyFuturesWindows(v, id);
            newest = before;
        }
    }
    AddUnsentActivityRow(kind == 'A' ? IDS_CANCEL_NOT_SENT_CONNECTION_LOST : IDS_CHANGE_NOT_SENT_CONNECTION_LOST,
                newest->GetSymbol(), id);
}

void CTradeEngine::AddUnsentActivityRow(uint32_t textId, std::string_view symbol, std::string_view id) {
    COrderRow row;
    row.type = kWmOrderRow;
    row.symbol = std::string(symbol);
    row.orderId = std::string(id);
    row.eventTime = OrderTimeNow();
    row.serverText = pf::LoadString(textId);
    ToTradeManagers(WriteOrderRow(row));
}

// ---- keeping the undo ---------------------------------------------------------------------------

PostOutcome CTradeEngine::PostUndoable(std::function<void()> undo, const std::function<PostOutcome()>& post,
                                       std::function<void()> sent) {
    // Kept first: the sender may report the request before `post` returns.
    const CUnsentUndo::Pending pending = m_Unsent.Expect(std::move(undo), std::move(sent));
    const PostOutcome out = post();
    if (!out.Sent()) {
        m_Unsent.Forget(pending);
        return out;
    }
    // Reported already: what the report asked for is done now.
    CUnsentUndo::Due due = m_Unsent.Bind(pending, out.serial);
    if (due.run && due.unsent) m_Unsent.RunOrPark({std::move(due.run)});
    else if (due.run) due.run();
    return out;
}

PostOutcome CTradeEngine::PostPriceAlertRequest(std::string_view frame, std::string_view name,
                                                const std::optional<CPriceAlert>& before) {
    const std::string key = AlertKey('s', name);
    auto undo = [this, n = std::string(name), before, account = g_SelectedAccount.Get()] {
        if (IsSelectedAccount(account)) RestorePriceAlert(n, before);
        AddUnsentActivityRow(IDS_ALERT_NOT_SENT_CONNECTION_LOST, before ? before->GetSymbol() : "", n);
    };
    return PostUndoable(std::move(undo), [&] { return PostGatedRequest(frame, key); });
}

PostOutcome CTradeEngine::PostGeneralAlertRequest(std::string_view frame, std::string_view name,
                                                  const std::optional<CAlertDefinition>& before) {
    const std::string key = AlertKey('g', name);
    auto undo = [this, n = std::string(name), before, account = g_SelectedAccount.Get()] {
        if (IsSelectedAccount(account)) RestoreGeneralAlert(n, before);
        AddUnsentActivityRow(IDS_ALERT_NOT_SENT_CONNECTION_LOST, "", n);
    };
    return PostUndoable(std::move(undo), [&] { return PostGatedRequest(frame, key); });
}

void CTradeEngine::SendFiredAlertDelete(const std::string& frame, const std::string& name) {
    const std::string key = AlertKey('s', name);
    {
        pf::CsGuard g(m_AlertsLock);
        m_FiredDeletes.insert(name);
    }
    // One mark per delete under way: a later one of the same name keeps its own.
    auto settled = [this, name] {
        pf::CsGuard g(m_AlertsLock);
        if (const auto it = m_FiredDeletes.find(name); it != m_FiredDeletes.end()) m_FiredDeletes.erase(it);
    };
    // The alert has fired: taken unsent, its delete goes again on the next connection, behind
    // the log-in, whose list of the server's alerts still holds it and is not taken.
    auto again = [this, frame, name, settled] {
        SendFiredAlertDelete(frame, name);
        settled();
    };
    const PostOutcome posted = PostUndoable(
        std::move(again),
        [&] { return SendTaggedFrame(frame, COrderTag::Make('W', ConnectEpoch(ServerConnection::Main), key)); },
        settled);
    if (posted.Sent()) return;
    // It never went: the server keeps the alert, and its rows at the next log-in are taken.
    Log("Alert delete not sent, name:%s", name.c_str());
    settled();
}

bool CTradeEngine::IsFiredAlertDeletePending(std::string_view name) const {
    pf::CsGuard g(m_AlertsLock);
    return m_FiredDeletes.count(name) != 0;
}

PostOutcome CTradeEngine::CancelReserve(std::string_view id, const std::function<PostOutcome()>& cancel) {
    auto reserves = GetReserveOrders();
    const std::shared_ptr<CTicketList> versions = reserves->FindEntry(id);
    const CTicketPtr held = versions ? versions->GetNewest() : nullptr;
    reserves->Remove(id);
    if (!held) return cancel();
    const std::string key(id);
    auto restore = [this, key, ticket = *held] {
        auto list = GetReserveOrders();
        if (!list->FindEntry(key)) list->AddFront(ticket, key);
        ToTradeManagers(WriteSignal(kWmReserveOrders));
    };
    const PostOutcome out = PostUndoable(restore, cancel);
    // Not queued: the slice keeps working, and so does its reserve.
    if (!out.Sent() && !reserves->FindEntry(key)) reserves->AddFront(*held, key);
    return out;
}

// ---- putting alerts back ------------------------------------------------------------------------

void CTradeEngine::RestorePriceAlert(std::string_view name, const std::optional<CPriceAlert>& before) {
    std::string goneSymbol;
    {
        pf::CsGuard g(m_AlertsLock);
        auto it = m_PriceAlerts.begin();
        while (it != m_PriceAlerts.end() && name != (*it)->GetName()) ++it;
        if (it != m_PriceAlerts.end()) {
            goneSymbol = (*it)->GetSymbol();
            if (before) **it = *before;
            else m_PriceAlerts.erase(it);
        } else if (before) {
            m_PriceAlerts.push_back(std::make_shared<CPriceAlert>(*before));
        }
    }
    const std::string account = g_SelectedAccount.Get();
    if (before) {
        if (auto set = ComposePriceAlertSet(*before, account)) DeliverToWindows(WindowKind::AlertSetupView, *set);
        if (*before->GetSymbol() != '\0')
            if (auto frame = ComposeFrame("A,1,1,", {before->GetSymbol()})) SendFrameToServer(*frame, kTargetMain);
    } else if (auto del = ComposePriceAlertDelete(account, name)) {
        DeliverToWindows(WindowKind::AlertSetupView, *del);
    }
    // The automatic-order rows are built again from the engine's lists.
    ToTradeManagers(WriteSignal(kWmReserveOrders));
    if (!goneSymbol.empty() && (!before || goneSymbol != before->GetSymbol()) &&
        !IsSymbolInAutoOrders(goneSymbol.c_str()))
        g_MainSubscriptions.UnsubscribeUnused(goneSymbol, kSubLevel1);
}

void CTradeEngine::RestoreGeneralAlert(std::string_view name, const std::optional<CAlertDefinition>& before) {
    {
        pf::CsGuard g(m_AlertsLock);
        auto it = m_GeneralAlerts.begin();
        while (it != m_GeneralAlerts.end() && name != (*it)->GetName()) ++it;
        if (it != m_GeneralAlerts.end()) {
            if (before) **it = *before;
            else m_GeneralAlerts.erase(it);
        } else if (before) {
            m_GeneralAlerts.push_back(std::make_shared<CAlertDefinition>(*before));
        }
    }
    const std::string account = g_SelectedAccount.Get();
    const std::optional<std::string> frame =
        before ? ComposeGeneralAlertSet(*before, account, "", "") : ComposeGeneralAlertDelete(account, name);
    if (frame) DeliverToWindows(WindowKind::AlertSetupView, *frame);
}
